#pragma once
// The plain records every off-design computation and page exchanges: the
// part-load control strategies, the sweep variables, the shaft arrangements,
// one operating condition, one solved operating point and the error of the
// off-design and transient code.
//
// All quantities SI (K, Pa, kg/s, W, J/kg, m3/s); fractions and efficiencies
// are plain numbers (1 = 100 %, 0.85 = 85 %).
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Enumerations. The raw value is the title, which is also the identity shown
// in pickers and tables; *FromRaw accepts only an exact title.

// Part-load control strategies, in the order of part-load runs, tables,
// charts and CSV rows. Each acts on one field of OffDesignCondition:
// inventory on lowPressureFraction, bypass on bypassFraction, throttle on
// throttleDrop, speed on speedFraction.
enum class ControlStrategy { inventory, bypass, throttle, speed };

inline constexpr std::array<ControlStrategy, 4> allControlStrategies{
    ControlStrategy::inventory, ControlStrategy::bypass, ControlStrategy::throttle, ControlStrategy::speed};

// "Inventory control", "Turbine bypass", "Turbine inlet throttling", "Variable speed".
std::string_view rawValue(ControlStrategy strategy);
std::optional<ControlStrategy> controlStrategyFromRaw(std::string_view text);
// One sentence on how the strategy turns the plant down.
std::string_view explanation(ControlStrategy strategy);

// The variable of a sweep, in the order of the sweep-variable picker.
enum class OffDesignVariable {
    heatSourceTemperature,      // K
    heatSourceFlow,             // fraction of design
    coolingTemperature,         // K
    compressorInletTemperature, // K
};

inline constexpr std::array<OffDesignVariable, 4> allOffDesignVariables{
    OffDesignVariable::heatSourceTemperature, OffDesignVariable::heatSourceFlow,
    OffDesignVariable::coolingTemperature, OffDesignVariable::compressorInletTemperature};

// "Heat-source temperature", "Heat-source flow", "Cooling / ambient
// temperature", "Compressor inlet temperature".
std::string_view rawValue(OffDesignVariable variable);
std::optional<OffDesignVariable> offDesignVariableFromRaw(std::string_view text);

// single: compressor, turbine and generator on one shaft. split: a
// compressor-drive turbine turns the compressors on a free spool, a separate
// power turbine drives the generator.
enum class ShaftArrangement { single, split };

inline constexpr std::array<ShaftArrangement, 2> allShaftArrangements{ShaftArrangement::single,
                                                                      ShaftArrangement::split};

// "Single shaft", "Split shaft (free compressor spool)".
std::string_view rawValue(ShaftArrangement shafts);
std::optional<ShaftArrangement> shaftArrangementFromRaw(std::string_view text);

template <>
struct std::hash<ControlStrategy> {
    std::size_t operator()(ControlStrategy v) const noexcept { return std::hash<std::string_view>{}(rawValue(v)); }
};
template <>
struct std::hash<OffDesignVariable> {
    std::size_t operator()(OffDesignVariable v) const noexcept { return std::hash<std::string_view>{}(rawValue(v)); }
};
template <>
struct std::hash<ShaftArrangement> {
    std::size_t operator()(ShaftArrangement v) const noexcept { return std::hash<std::string_view>{}(rawValue(v)); }
};

// ---------------------------------------------------------------------------

// Boundary conditions and control settings of one operating point. Fields
// without a natural default start at 0 / false; the condition that reproduces
// the design point is OffDesignBasis::designCondition.
struct OffDesignCondition {
    double heatSourceTemperature = 0;        // K, heat-source fluid inlet (unused when fired)
    double heatSourceFlowFraction = 1.0;     // of design (unused when fired)
    bool holdTurbineInletTemperature = false; // bypass heat-source duty above turbineInletTemperature
    double turbineInletTemperature = 0;      // K; fired: always held (the fuel follows)
    double coolingTemperature = 0;           // K, cooling medium inlet
    double coolingFlowFraction = 1.0;        // of design, used when the compressor inlet is not held
    bool holdCompressorInletTemperature = false; // vary the cooling flow to hold compressorInletTemperature
    double compressorInletTemperature = 0;   // K
    double maxCoolingFlowFraction = 1.5;     // of design, largest flow the hold may use
    double lowPressureFraction = 1.0;        // compressor inlet pressure over design (inventory control)
    double speedFraction = 1.0;              // shaft speed over design (solved at 0.3 or more)
    double bypassFraction = 0;               // share of the loop flow led around the turbine
    double throttleDrop = 0;                 // Pa, valve before the turbine
    std::optional<double> spoolSpeedHint;    // split shaft: starting spool speed; none means 1.0

    bool operator==(const OffDesignCondition&) const = default;
};

// One solved operating point. States: 1 compressor inlet, 2 compressor
// outlet, 3 turbine inlet, 4 turbine exhaust, 5 heater inlet, 6 cooler inlet,
// 7 recompressor outlet, 8 low-pressure stream between the recuperators.
struct OffDesignPoint {
    // A new identifier for every point made, unique within the process.
    static std::uint64_t newId();

    std::uint64_t id = newId();
    std::string label;              // empty as solved; "Design" for a basis's design point
    double x = 0;                   // swept value of sweep and envelope points
    bool converged = false;
    OffDesignCondition condition;
    double W_net = 0;               // W, W_turbine - W_compressor
    double W_turbine = 0;           // W, both turbines for a split shaft
    double W_compressor = 0;        // W, main compressor plus recompressor
    double efficiency = 0;          // W_net / Q_heater; 0 when Q_heater is not positive
    double m = 0;                   // kg/s, loop CO2 flow through the heater
    double P_hi = 0;                // Pa, compressor delivery
    double P_lo = 0;                // Pa, compressor inlet
    double T1 = 0;                  // K
    double T2 = 0;                  // K
    double T3 = 0;                  // K
    double T4 = 0;                  // K, after the bypass flow has joined
    double T5 = 0;                  // K
    double T6 = 0;                  // K
    double Q_heater = 0;            // W
    double Q_recuperator = 0;       // W, both recuperators
    double Q_cooler = 0;            // W
    double etaCompressor = 0;       // main compressor
    double etaTurbine = 0;          // whole expansion
    double surgeMargin = 0;         // main compressor: Q / Qsurge - 1
    double chokeMargin = 0;         // 1 - Q / Qchoke; with a recompressor the smaller of both
    double heatSourceBypass = 0;    // share of the heater's available duty bypassed
    double coolingFlowFraction = 0; // of design, used
    double fuelInput = 0;           // W (LHV), direct-fired heater; 0 otherwise
    double hotOutletTemperature = 0; // K, heat-source return or stack
    std::vector<std::string> warnings;
    double loadFraction = 0;        // part-load points: W_net over the design point's
    std::optional<ControlStrategy> strategy; // part-load points
    double controlValue = 0;        // the strategy's control field at a part-load point
    double inletVolumeFlow = 0;     // m3/s, main compressor inlet
    double split = 0;               // recompression split; 0 for the other layouts
    double W_recompressor = 0;      // W
    std::optional<double> rcSurgeMargin;
    double etaRecompressor = 0;
    double T7 = 0;                  // K; 0 without recompressor
    double T8 = 0;                  // K; 0 without recompressor
    double T2b = 0;                 // K, main flow leaving the LT recuperator; 0 without recompressor
    double T2c = 0;                 // K, after the mixer, into the HT recuperator; 0 without recompressor
    double compressorSpeed = 1.0;   // of design (the spool speed for a split shaft)
    double intermediatePressure = 0; // Pa, between the two turbines; 0 for a single shaft
    double W_powerTurbine = 0;      // W; 0 for a single shaft

    // P_hi / P_lo, or 0 when P_lo is not positive.
    double pressureRatio() const { return P_lo > 0 ? P_hi / P_lo : 0.0; }
    // The inlet volume flow as a mass flow at `density` (kg/m3), kg/s: the
    // place of the point on a map drawn in design-inlet mass flow.
    double equivalentMassFlow(double density) const { return inletVolumeFlow * density; }
};

// The error of the off-design and transient code; what() is the message the
// user reads.
struct OffDesignError : std::exception {
    std::string message;

    explicit OffDesignError(std::string text) : message(std::move(text)) {}

    const char* what() const noexcept override { return message.c_str(); }
};
