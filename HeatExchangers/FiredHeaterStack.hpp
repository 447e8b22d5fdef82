#pragma once
// The last steps of the direct-fired heater, once its radiant section and
// convection bank are sized: the draft (natural, induced or balanced) and the
// stack; the mass, CO2 inventory, CO2 volume and envelope; and the dimension
// and check rows. Plain computations on fixed values; nothing here throws.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "BraytonCycle/Combustion.hpp"
#include "HeatExchangers/FiredHeaterConvection.hpp"
#include "HeatExchangers/FiredHeaterDesigner.hpp"
#include "HeatExchangers/HXMaterial.hpp"
#include "HeatExchangers/HXSettings.hpp"
#include "MachineCommon/MachineRecords.hpp"

namespace FiredHeaterDesigner {

enum class Draft {
    natural,  // the stack alone
    induced,  // an induced-draft fan, the natural stack being too tall
    balanced, // forced- and induced-draft fans, with an air preheater
};

inline constexpr double maxNaturalStack = 30; // m

// Balanced draft whenever the air is preheated; otherwise induced draft when
// a natural stack would be taller than 30 m.
Draft chooseDraft(double naturalHeight, bool preheated);

struct StackDraft {
    Draft draft = Draft::natural;
    bool preheated = false;   // the air leaves the preheater more than 5 K warmer
    double draftLoss = 0;     // Pa
    double boxDraft = 0;      // Pa, draft of the firebox and convection box
    double naturalHeight = 0; // m, stack a natural draft would need
    double stackHeight = 0;   // m, above the convection box
    double stackDiameter = 0; // m
    double fanPower = 0;      // W
    double boxHeight = 0;     // m, convection box

    bool fans() const { return draft != Draft::natural; }
};

// The stack and draft. T_fo is the flue leaving the convection bank.
StackDraft stackAndDraft(const RadiantSection& radiant, const ConvectionBank& bank, const FiredSummary& burner,
                         const Combustion& flue, double m_g, double T_fo);

// The warning of an induced-draft heater, naming the natural stack height.
std::string naturalDraftWarning(double naturalHeight);

// Everything the mass, the rows and the checks read.
struct FiredSizing {
    double T_f = 0;   // K, flame
    double T_fo = 0;  // K, flue leaving the bank
    double T_co = 0;  // K, CO2 leaving the heater
    double Q = 0;     // W, duty
    double p = 0;     // Pa, CO2 pressure
    double q_t = 0;   // W/m², average radiant flux
    double q_pk = 0;  // W/m², peak radiant flux
    double T_mpk = 0; // K, peak radiant tube metal
    std::optional<double> t_min; // m, wall the peak metal needs; none without an allowable stress
    double d_o = 0;   // m, radiant tube OD
    double D_c = 0;   // m, tube circle from whole tubes
    double D = 0;     // m, firebox inside diameter from whole tubes
    double pinch = 0; // K
    double dpCold = 0;// Pa, CO2 side of the whole heater
    double rho_out = 100, rho_ri = 100, rho_ci = 300; // kg/m³ CO2 at outlet, radiant inlet, inlet
    RadiantSection radiant;
    ConvectionBank bank;
    StackDraft stack;
    FiredSummary burner;
    Combustion flue;
    HXMaterial material;
    HXSettings settings;
};

struct FiredMass {
    double mass = 0;                   // kg
    double co2Inventory = 0;           // kg
    double co2Volume = 0;              // m³
    std::array<double, 3> envelope{};  // m, length × width × height
};

FiredMass massAndVolume(const FiredSizing& sizing);

// The 34 dimension rows, texts in °C; the text rows with numbers also carry
// them as a UnitMessage for pages in other units.
std::vector<GeometryItem> dimensionRows(const FiredSizing& sizing);

// The 13 check rows; texts in °C, tests in kelvin; values, limits and notes
// with quantities also carry them as UnitMessages.
std::vector<MechanicalCheck> checkRows(const FiredSizing& sizing);

} // namespace FiredHeaterDesigner
