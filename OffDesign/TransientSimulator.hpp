#pragma once
// The transient simulator: the designed plant (simple or recuperated, one
// shaft) moved through time in one of six scenarios, with controllers,
// actuators with rate limits, trips, a sequence of events and stored samples.
//
// The plant is a lumped model: machines on the off-design hardware of the
// basis, exchangers as closed-form effectiveness relations whose outlets lag
// behind through their metal heat capacity, pressures from the CO2 masses on
// each side. Free functions without state; a run is synchronous and may run
// on any thread, several at once on one basis.
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "CO2Properties/WarmStart.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/TransientRecords.hpp"

namespace TransientSimulator {

// One loop section: its CO2 volume (m3) and the state codes whose mean
// density fills it. Codes: 0 compressor inlet, 1 compressor outlet, 2 heater
// inlet, 3 turbine inlet, 4 turbine outlet, 5 cooler inlet, 6 recompressor
// outlet, 7 hot outlet of the high-temperature recuperator, 8 cold outlet of
// the low-temperature recuperator, 9 cold inlet of the high-temperature
// recuperator; 0, 4, 5, 7 lie on the low-pressure side, 1, 2, 3, 6, 8, 9 on
// the high-pressure side.
using LoopSection = std::pair<double, std::vector<int>>;

// The integrated values of the plant.
struct TransientState {
    double speed = 1;   // of design speed
    double P_hi = 0;    // Pa
    double P_lo = 0;    // Pa
    double T1 = 0;      // K, cooler outlet lump
    double T3 = 0;      // K, heater outlet lump
    double T5 = 0;      // K, recuperator cold outlet lump
    double T6 = 0;      // K, recuperator hot outlet lump
    double M_hi = 0;    // kg, CO2 on the high-pressure side
    double M_lo = 0;    // kg, CO2 on the low-pressure side
    double heatIntegral = 0;
    double coolingIntegral = 0;
    double generatorIntegral = 0;
    double inventoryIntegral = 0; // -1 ... 1
    double loadIntegral = 0;      // -2 ... 2
};

// One step's actuator positions and set points.
struct TransientControls {
    double heatInput = 0;   // fraction of design fuel or hot-fluid flow
    double coolingFlow = 0; // fraction of design cooling flow
    double bypass = 0;      // PV-103 opening
    double recycle = 0;     // anti-surge valve opening
    double tripValve = 0;   // XV-101 opening
    bool generatorConnected = true;
    bool motoring = false;  // the generator drives the shaft
    double speedSetPoint = 1;
    double turbineInletSetPoint = 0;    // K
    double compressorInletSetPoint = 0; // K
    double lowPressureSetPoint = 0;     // Pa
    double loadDemand = 1;  // fraction of the reference power
    double heatLimit = 1;   // largest heat command
    double coolingLimit = 1.5; // largest cooling command
    bool tripped = false;
};

// One evaluation of the plant: the derivatives of the state (in its field
// order, in the same record type) and the outputs and controller commands.
struct TransientStep {
    TransientState derivative;
    double heaterCommand = 0;
    double coolingCommand = 0;
    std::optional<double> bypassCommand;       // of the load controller
    double recycleDemand = 0;                  // anti-surge
    std::optional<double> lowPressureSetPoint; // Pa, of the load controller
    double T2 = 0;          // K
    double T4 = 0;          // K
    double mCompressor = 0; // kg/s
    double mTurbine = 0;
    double mBypass = 0;
    double mRecycle = 0;
    double mInventory = 0;
    double W_turbine = 0;   // W
    double W_compressor = 0;
    double W_generator = 0;
    double Q_heater = 0;
    double Q_cooler = 0;    // W, heat the cooler takes from the CO2
    double surgeMargin = 0;
    // Energy held back in the loop (W): the exchanger lumps (metal and the CO2
    // in them) and the CO2 mass moved between the sides and to the tank.
    double storedPower = 0;
    double tankEnthalpyFlow = 0; // W, enthalpy of the tank flow into the loop
};

// Quantities derived once from the design for a run (and the settings).
struct TransientDesign {
    double Wref = 1;          // W, reference power: design net power, at least 1 W
    double m = 0;             // kg/s, design-point flow
    double P_hi_d = 0;        // Pa
    double P_lo_d = 0;        // Pa
    double dP_hi_d = 0;       // Pa, dpRecC + dpHeat
    double dP_lo_d = 0;       // Pa, dpRecH + dpCool
    double K_rec = 0;         // recycle valve coefficient, m2
    double K_byp = 0;         // bypass valve coefficient, m2
    double cpCompressor = 0;  // J/(kg K), design mean values
    double cpTurbine = 0;
    double cpRecCold = 0;
    double cpRecHot = 0;
    double cpHeater = 0;
    double cpCooler = 0;
    double cpHeatSource = 0;
    double cpCooling = 0;
    double UA_rec = 0;        // W/K, effective conductances
    double UA_htr = 0;
    double UA_clr = 0;
    double heaterMetal = 0;   // kg
    double recuperatorMetal = 0;
    double coolerMetal = 0;
    double metalCp = 500;     // J/(kg K)
    bool recuperated = false;
    bool fired = false;
    double fuelInput = 0;     // W, design
    double furnaceEfficiency = 0.85;
    bool hasHotFluid = false;
    double T_hot_in = 0;      // K
    double T_cool_in = 0;     // K
    double inertiaH = 0.6;    // s
    LoadFollowing loadFollowing = LoadFollowing::combined;
};

// Where each CO2 property call of the plant model and of the pressure
// correction starts: its own last answer, so that the states of the four
// pressures a step alternates between (both sides, turbine inlet and outlet)
// each follow their node. They move only the starting points of the solves.
struct TransientWarmStarts {
    CO2::WarmStart compressorInlet;
    CO2::WarmStart compressorOutlet; // isentropic
    CO2::WarmStart turbineInlet;
    CO2::WarmStart turbineOutlet;    // isentropic
    CO2::WarmStart outletDensity;    // rho2 of the pressure correction
    CO2::WarmStart node5;
    CO2::WarmStart node6;
    // Per side, two per state code: at the side's pressure and 0.2 % above.
    std::vector<CO2::WarmStart> high;
    std::vector<CO2::WarmStart> low;
};

// Values the run shares with the plant model: fixed at the start (inventory
// rate) or updated by correctPressures.
struct TransientShared {
    double inventoryRate = 0; // kg/s
    double rho2 = 0;          // kg/m3, compressor outlet
    double dMdP_hi = 1e-9;    // kg/Pa
    double dMdP_lo = 1e-9;    // kg/Pa
    // CO2 enthalpy of the recuperator outlet lumps (heater inlet on the high
    // side, cooler inlet on the low side) as h + cp (T - T_ref) about their
    // states at the last correction, so that a step needs no property call
    // for them. Every term that turns such a node's enthalpy into a
    // temperature uses the same cp, so that heat, work and stored energy
    // balance.
    struct Node {
        double T = 0;     // K
        double h = 0;     // J/kg
        double cp = 1500; // J/(kg K)
        double enthalpy(double temperature) const { return h + cp * (temperature - T); }
    };
    Node node5;
    Node node6;
    // Starting points only: an evaluation that reads the shared values
    // otherwise unchanged moves them.
    mutable TransientWarmStarts warm;
};

// The loop sections split by pressure side.
struct SectionsBySide {
    std::vector<LoopSection> high;
    std::vector<LoopSection> low;
};

// Mean cp (J/(kg K)) between two design state points.
double designCp(const CycleStatePoint& i, const CycleStatePoint& j);

// The conductance (W/K) of a counter-flow exchanger that gives duty Q between
// capacity rates C1 and C2 at inlet temperature difference dT; the fallback
// when the rates or the difference leave no answer.
double designUA(double Q, double C1, double C2, double dT, double fallback);

// Sections with codes of both sides give half their volume to each side,
// with only that side's codes; unknown codes are ignored, and so are
// sections without a positive, finite volume.
SectionsBySide splitSections(const std::vector<LoopSection>& sections);

// The checks of a run and the quantities derived once from the design.
// Throws OffDesignError.
TransientDesign setUp(const OffDesignBasis& basis, const TransientSettings& settings);

// One evaluation of the plant model; none when a CO2 state of the compressor
// inlet, its isentropic outlet or the turbine inlet cannot be computed.
std::optional<TransientStep> plantDerivatives(const TransientState& state, const TransientControls& controls,
                                              const OffDesignBasis& basis, const TransientDesign& design,
                                              const TransientShared& shared);

// state + h x derivative, then speed at least 0.02, inventory integral within
// -1 ... 1 and load integral within -2 ... 2.
TransientState advance(const TransientState& state, const TransientState& derivative, double h);

// Temperature by state code 0 ... 9.
std::array<double, 10> stateTemperatures(const TransientState& state, double T2, double T4);

// CO2 mass (kg) of the sections at pressure P and its derivative dM/dP
// (kg/Pa, at least 1e-9); the property calls start from `warm` when given
// (two per state code, resized to 20 as needed).
std::pair<double, double> sideMass(const std::vector<LoopSection>& sections, const std::array<double, 10>& temperatures,
                                   double P, std::vector<CO2::WarmStart>* warm = nullptr);

// Pressures from the tracked masses by one Newton step per side (the masses
// themselves set on first use), with the dM/dP values and the compressor
// outlet density for the next steps.
void correctPressures(const std::optional<TransientStep>& last, const OffDesignPoint& designPoint,
                      TransientState& state, const SectionsBySide& sides, TransientShared& shared);

// The inventory part of the power controller: (low-side pressure set point,
// integral rate) for integral x, power error e and design low pressure.
std::pair<double, double> inventoryDemand(double x, double e, double P_lo_d);

// The design pressures of the two sides from the plant's run parameters (Pa
// gauge; 0 where not known). A side that goes above its design pressure is
// reported with the relief valve that would lift: PSV-101 on the high side,
// PSV-102 on the low side.
struct PressureRatings {
    double highSide = 0;
    double lowSide = 0;
};

// Simulates one scenario. Throws OffDesignError when the plant or the
// settings cannot be simulated; a property failure during the run ends it
// with an event instead.
TransientResult run(const OffDesignBasis& basis, const std::vector<LoopSection>& sections, TransientScenario scenario,
                    const TransientSettings& settings, const PressureRatings& ratings = {});

// Appends an event with a new identifier.
void addEvent(std::vector<TransientEvent>& events, double t, std::string text, int severity,
              std::optional<UnitMessage> inUnits = std::nullopt);

} // namespace TransientSimulator
