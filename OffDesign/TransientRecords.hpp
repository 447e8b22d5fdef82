#pragma once
// The plain records of the transient simulator: the six scenarios, the modes
// of the power controller, the settings of one run and its result (stored
// samples, the sequence of events and a short summary).
//
// SI units (K, Pa, kg, kg/s, W, s) unless a field says otherwise; fractions
// are plain numbers (1 = 100 %).
#include "EngineeringUnits/UnitMessage.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TransientScenario { startUp, loadReduction, loadIncrease, generatorTrip, coolingLoss, heatSourceLoss };

inline constexpr std::array<TransientScenario, 6> allTransientScenarios{
    TransientScenario::startUp,       TransientScenario::loadReduction, TransientScenario::loadIncrease,
    TransientScenario::generatorTrip, TransientScenario::coolingLoss,   TransientScenario::heatSourceLoss};

// The title, also the scenario's identity: "Start-up (heat-up and loading)",
// "Load reduction 100 → 60 %", "Load increase 60 → 100 %", "Generator trip
// (load rejection)", "Loss of cooling", "Loss of heat source".
std::string_view rawValue(TransientScenario scenario);
// The scenario of exactly that title, or none.
std::optional<TransientScenario> transientScenarioFromRaw(std::string_view text);
// What happens in the scenario, for the page.
std::string_view explanation(TransientScenario scenario);

// Mode of the transient power controller.
enum class LoadFollowing { inventory, bypass, combined };

inline constexpr std::array<LoadFollowing, 3> allLoadFollowings{LoadFollowing::inventory, LoadFollowing::bypass,
                                                                LoadFollowing::combined};

// "Inventory", "Turbine bypass", "Bypass, then inventory".
std::string_view rawValue(LoadFollowing mode);
std::optional<LoadFollowing> loadFollowingFromRaw(std::string_view text);

template <>
struct std::hash<TransientScenario> {
    std::size_t operator()(TransientScenario v) const noexcept { return std::hash<std::string_view>{}(rawValue(v)); }
};
template <>
struct std::hash<LoadFollowing> {
    std::size_t operator()(LoadFollowing v) const noexcept { return std::hash<std::string_view>{}(rawValue(v)); }
};

// The settings of one run. An empty optional means the value the simulator
// derives from the design.
struct TransientSettings {
    double inertiaH = 0.6;                       // s, shaft kinetic energy at design speed over design net power
    std::optional<double> heaterMetal;           // kg; empty: UAh x 0.2 (fired) or x 0.06
    std::optional<double> recuperatorMetal;      // kg; empty: UAr x 0.004
    std::optional<double> coolerMetal;           // kg; empty: UAc x 0.006
    std::optional<double> inventoryRate;         // kg/s, fill pump and let-down; empty: loop charge / 900 s
    LoadFollowing loadFollowing = LoadFollowing::combined;
    double heatUpRate = 3;                       // K/min, start-up ramp of the turbine-inlet set point
    double overspeedTrip = 1.10;                 // fraction of design speed (ST-101 HH)
    double highPressureTrip = 1.08;              // fraction of the design high-side pressure (PT-102 HH)
    double turbineInletTripMargin = 25;          // K above the design turbine inlet (TT-103 HH)
    double compressorInletTripMargin = 8;        // K above the design compressor inlet (TT-101 HH)
    double timeStep = 0.05;                      // s; the start-up runs with twice this step
    std::optional<double> duration;              // s after t = 0; empty: the scenario's default

    bool operator==(const TransientSettings&) const = default;
};

// One stored time sample; its identity is its time t.
struct TransientSample {
    double t = 0;            // s after the disturbance reference t = 0
    double speed = 0;        // of design speed
    double P_hi = 0;         // Pa
    double P_lo = 0;         // Pa
    double T1 = 0;           // K, compressor inlet
    double T2 = 0;           // K, compressor outlet
    double T3 = 0;           // K, turbine inlet
    double T4 = 0;           // K, turbine outlet
    double T5 = 0;           // K, heater inlet
    double T6 = 0;           // K, cooler inlet
    double mCompressor = 0;  // kg/s, including recycled flow
    double mTurbine = 0;     // kg/s, through the trip valve
    double mBypass = 0;      // kg/s
    double mRecycle = 0;     // kg/s, anti-surge
    double mInventory = 0;   // kg/s from the tank into the loop (negative: let-down)
    double W_turbine = 0;    // W
    double W_compressor = 0; // W
    double W_generator = 0;  // W, negative while motoring
    double Q_heater = 0;     // W
    double Q_cooler = 0;     // W, heat rejected from the CO2 in the gas cooler
    double surgeMargin = 0;  // -1 when the compressor cannot make the pressure ratio
    double heatInput = 0;    // heat-input position, 1 = design
    double coolingFlow = 0;  // cooling-flow position, 1 = design
    double bypass = 0;       // PV-103 opening
    double recycle = 0;      // anti-surge valve opening
    double tripValve = 0;    // XV-101 opening
    double loadDemand = 0;   // of design net power
    double loopMass = 0;     // kg, both pressure sides

    double id() const { return t; }
};

// One entry of the sequence of events. Severity 0 information, 1
// disturbance or warning, 2 trip or stop of the run.
struct TransientEvent {
    static std::uint64_t newId();

    std::uint64_t id = newId();
    double t = 0;
    std::string text;
    int severity = 0;
    // The text's numbers with their quantities, for a page in other units
    // than the SI of `text`; none for a text without quantities.
    std::optional<UnitMessage> inUnits;
};

// The energy of the CO2 loop over the stored part of a run (t >= 0), J. The
// residual heatIn - workOut - heatRejected + tankEnthalpy - storedChange is
// what the plant model fails to account for.
struct TransientEnergyBooks {
    double heatIn = 0;       // into the CO2 in the heater
    double workOut = 0;      // turbine less compressor shaft work
    double heatRejected = 0; // in the gas cooler
    double tankEnthalpy = 0; // brought in by the fill pump (negative: let down)
    double storedChange = 0; // rise of the energy held in the loop
    double residual() const { return heatIn - workOut - heatRejected + tankEnthalpy - storedChange; }
};

struct TransientResult {
    TransientScenario scenario = TransientScenario::startUp;
    std::vector<TransientSample> samples;                 // time order
    std::vector<TransientEvent> events;                   // order of occurrence
    std::vector<std::pair<std::string, std::string>> summary; // label, value; six rows
    // The summary's values row for row with their quantities, for a page in
    // other units than the SI of `summary`.
    std::vector<UnitMessage> summaryValues;
    bool tripped = false;
    // Findings that do not stop the run, such as a side above its design
    // pressure; each is also an event.
    std::vector<std::string> warnings;
    TransientEnergyBooks energy;
};
