#include "EngineeringUnits/EngineeringFormat.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace EngineeringFormat {

namespace {
// More decimals than the exact decimal expansion of any double needs: only
// keeps an absurd digit count from overflowing the arithmetic below.
constexpr long long maxDecimals = 1100;

int decimalsFor(long long wanted) {
    return static_cast<int>(std::clamp(wanted, 0LL, maxDecimals));
}
} // namespace

std::string format(double value, int digits) {
    if (!std::isfinite(value)) return "\u2014";
    if (value == 0.0) return "0";
    const double a = std::fabs(value);
    // {fmt} without the 'L' flag ignores the locale; its e and f follow printf.
    if (a >= 1e7 || a < 1e-4)
        return fmt::format("{:.{}e}", value, decimalsFor(static_cast<long long>(digits) - 1));
    const long long k = static_cast<long long>(std::floor(std::log10(a))) + 1;
    return fmt::format("{:.{}f}", value, decimalsFor(static_cast<long long>(digits) - k));
}

} // namespace EngineeringFormat
