#pragma once
// Input guards shared by the turbine designers: a value that would make a
// count, height or radius infinite or undefined is refused with a
// TurbineError naming the input, before anything is formed from it.
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "TurbineDesign/TurbineRecords.hpp"

namespace InputChecks {

inline void requireFinite(double x, std::string_view label) {
    if (!std::isfinite(x)) throw TurbineError::invalid(fmt::format("{} must be a finite number.", label));
}

inline void requirePositive(double x, std::string_view label) {
    requireFinite(x, label);
    if (!(x > 0)) throw TurbineError::invalid(fmt::format("{} must be greater than zero.", label));
}

} // namespace InputChecks
