#pragma once
// The one formatter for engineering numbers, so that tables, datasheets and
// reports look alike. The text never depends on the C locale: the decimal
// separator is always ".".
#include <string>

namespace EngineeringFormat {

// `value` (already converted for display) with `digits` significant digits:
// "—" for NaN and infinities, "0" for zero of either sign, exponent form
// ("1.23e+07") at or above 1e7 and below 1e-4 in magnitude, fixed form
// otherwise. The decimals are chosen from the unrounded value, so 999.96 with
// 4 digits gives "1000.0". Trailing zeros are kept; no grouping. Never throws.
std::string format(double value, int digits);

} // namespace EngineeringFormat
