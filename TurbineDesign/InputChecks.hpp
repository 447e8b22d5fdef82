#pragma once
// Input guards shared by the turbine and compressor designers: a value that
// would make a count, height or radius infinite or undefined, or a loss or
// margin meaningless, is refused with the designer's error (TurbineError unless
// given) naming the input and its range, before anything is formed from it.
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "TurbineDesign/TurbineRecords.hpp"

namespace InputChecks {

template <class Error = TurbineError>
inline void requireFinite(double x, std::string_view label) {
    if (!std::isfinite(x)) throw Error(fmt::format("{} must be a finite number.", label));
}

template <class Error = TurbineError>
inline void requirePositive(double x, std::string_view label) {
    requireFinite<Error>(x, label);
    if (!(x > 0)) throw Error(fmt::format("{} must be greater than zero.", label));
}

// A finite value for which `inRange` holds; otherwise "<label> must be <range>."
template <class Error = TurbineError>
inline void requireRange(double x, std::string_view label, bool inRange, std::string_view range) {
    requireFinite<Error>(x, label);
    if (!inRange) throw Error(fmt::format("{} must be {}.", label, range));
}

// A whole number within [lo, hi]; otherwise "<label> must be between lo and hi."
template <class Error = TurbineError>
inline void requireCount(int n, std::string_view label, int lo, int hi) {
    if (n < lo || n > hi) throw Error(fmt::format("{} must be between {} and {}.", label, lo, hi));
}

// The largest flow a single machine of this program is designed for; beyond
// it the powers and sizes leave the range of finite numbers.
inline constexpr double maxMassFlow = 100000; // kg/s

// The duty, limits and margins every turbine kind reads.
inline void requireTurbineInputs(const TurbineInputs& in) {
    requireFinite(in.p01, "Inlet total pressure");
    requireFinite(in.T01, "Inlet total temperature");
    requireFinite(in.pExit, "Exit pressure");
    requireRange(in.massFlow, "Mass flow", in.massFlow > 0 && in.massFlow <= maxMassFlow,
                 "above 0 and at most 100000 kg/s");
    if (in.speedMode == SpeedMode::fixed) requirePositive(in.rpm, "Shaft speed (rpm)");
    requirePositive(in.maxRPM, "Shaft speed limit (rpm)");
    requirePositive(in.maxTipSpeed, "Tip speed limit");
    requirePositive(in.safetyFactor, "Safety factor");
    requireRange(in.lossMultiplier, "Loss multiplier", in.lossMultiplier >= 0, "0 or more");
    requireRange(in.tipClearance, "Tip clearance", in.tipClearance >= 0, "0 or more");
}

} // namespace InputChecks
