#pragma once
// The operating point of a frozen plant: the loop CO2 flow at which the
// turbine swallows what the compressors deliver, with the gas cooler re-rated
// between passes and, on a split shaft, the free compressor spool balanced.
//
// Free functions without state; every one may run on any thread, several at
// once on one basis. solve() never throws: a point that cannot be found comes
// back with converged false and its message as the only warning.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/CycleResults.hpp"
#include "BraytonCycle/HeatFluid.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"

namespace OffDesignSolver {

// One side of an exchanger rating. A fluid or flue stream refers to the
// HeatFluid or Combustion it was made from, which must outlive the stream.
struct ExchangerStream {
    enum class Kind { co2, fluid, flue };

    Kind kind = Kind::co2;
    double pressure = 0;                 // Pa, CO2 streams
    const HeatFluid* heatFluid = nullptr; // fluid streams
    const Combustion* combustion = nullptr; // flue streams

    static ExchangerStream co2(double p) { return {Kind::co2, p, nullptr, nullptr}; }
    static ExchangerStream fluid(const HeatFluid& f) { return {Kind::fluid, 0, &f, nullptr}; }
    static ExchangerStream flue(const Combustion& c) { return {Kind::flue, 0, nullptr, &c}; }
};

// The values every trial of one solve starts from; the evaluation updates
// them in place after a successful trial.
struct WarmStart {
    double T1 = 0;   // K, compressor inlet (read only by the evaluation)
    double x = 0;    // recompression split
    double h3 = 0;   // J/kg, turbine inlet
    double h6 = 0;   // J/kg, cooler inlet
    double hMix = 0; // J/kg, after the two compressor flows mix
    double s = 1;    // compressor spool speed (read only by the evaluation)
    double P_int = 0; // Pa, between the two turbines
    // Set by a trial that failed because no recompression split lets the
    // recompressor deliver the main compressor's pressure; never cleared.
    bool splitUnmatched = false;
};

// One evaluated loop. Enthalpies J/kg, powers and duties W, pressures Pa.
struct LoopEvaluation {
    double residual = 0;      // kg/s, turbine swallowing flow - turbine flow
    double m = 0;             // kg/s, trial loop flow
    double P_hi = 0;          // main-compressor delivery
    double P_turbineIn = 0;   // after the throttle
    double P_turbineOut = 0;
    double P_heaterIn = 0;    // after the recuperator(s)
    double P_heaterOut = 0;   // before the throttle
    double h1 = 0;
    double h2 = 0;
    double h3 = 0;
    double h4 = 0;
    double h4mix = 0;         // turbine exhaust after the bypass has joined
    double h5 = 0;
    double h6 = 0;
    double h7 = 0;            // recompressor outlet; 0 without
    double h8 = 0;            // between the two recuperators; 0 unless recompression
    double h2b = 0;           // main flow leaving the LT recuperator; 0 unless recompression
    double h2c = 0;           // after the mixer, into the HT recuperator; 0 unless recompression
    double W_compressor = 0;
    double W_recompressor = 0;
    double W_turbine = 0;     // both turbines for a split shaft
    double W_driveTurbine = 0; // 0 for a single shaft
    double Q_heater = 0;
    double Q_recuperator = 0;
    double etaCompressor = 0;
    double etaRecompressor = 0;
    double etaTurbine = 0;    // whole expansion
    double surgeMargin = 0;
    std::optional<double> rcSurgeMargin;
    double chokeMargin = 0;   // with a recompressor the smaller of both
    double heatSourceBypass = 0;
    double fuelInput = 0;     // W
    double hotOutletTemperature = 0; // K
    double split = 0;
    double compressorSpeed = 0;
    double intermediatePressure = 0; // 0 for a single shaft
};

// The first state whose name begins with `prefix`. Throws OffDesignError
// "Cycle state <prefix> missing".
const CycleStatePoint& cycleState(StateRole role, const CycleResults& results);

// The closed loop at trial flow m (kg/s), compressor inlet at warm.T1 and
// P_lo, shaft speed N. None when a state cannot be computed or a compressor
// has no head; a turbine that passes no flow is an evaluation with residual
// -m that writes nothing back.
std::optional<LoopEvaluation> evaluateCycle(WarmStart& warm, const OffDesignBasis& basis,
                                            const OffDesignCondition& condition, double m, double P_lo, double N,
                                            bool recompression, bool splitShaft, bool hasRecuperator);

// Duty (W, >= 0) of a counter-flow exchanger of conductance UA (W/K, may be
// infinite) between a hot and a cold stream given by inlet enthalpy and flow.
double rateExchanger(const ExchangerStream& hot, const ExchangerStream& cold, double hHotIn, double mHot,
                     double hColdIn, double mCold, double UA);

// The conductance (W/K) at which rateExchanger gives duty Q between these
// streams; none when Q is not below the largest duty or the profiles touch.
std::optional<double> requiredConductance(const ExchangerStream& hot, const ExchangerStream& cold, double hHotIn,
                                          double mHot, double hColdIn, double mCold, double Q);

// Temperature (K) of a stream at enthalpy h; none when the CO2 call fails.
std::optional<double> fluidTemperature(double h, const ExchangerStream& stream);

// Why a condition cannot be solved: the first field outside its physical
// range, named with the range; none when every field the basis uses is
// inside. solve() refuses such a condition with this message.
std::optional<std::string> conditionProblem(const OffDesignBasis& basis, const OffDesignCondition& condition);

// The steady operating point under a condition. Never throws.
OffDesignPoint solve(const OffDesignBasis& basis, const OffDesignCondition& condition);

// A point that was not found: every number 0 but compressorSpeed 1, the
// message as the only warning.
OffDesignPoint failedPoint(const OffDesignCondition& condition, const std::string& message);

// The findings of a finished point, in their fixed order. P2_d and T3_d are
// the design compressor outlet pressure (Pa) and turbine inlet temperature (K).
std::vector<std::string> pointWarnings(const OffDesignPoint& point, CycleLayout layout, ShaftArrangement shafts,
                                       double P2_d, double T3_d);

// CO2 property calls made by the off-design code on the calling thread since
// it started; for measurements.
std::uint64_t propertyCallCount();

} // namespace OffDesignSolver
