#pragma once
// Number texts of the compressor page's views. Numbers never follow the
// user's locale ("." always), and a value that could not be computed reads
// "—" (with its unit where it has one).
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <QString>

#include <string_view>

namespace CompressorText {

// UTF-8 text as a QString.
QString utf8(std::string_view text);

// `value` with `decimals` decimals, then `suffix` (" kW", " %"); "—" and the
// suffix when the value is not finite.
QString fixed(double value, int decimals, const QString& suffix = QString());

// An SI value in the display unit of `quantity`: `digits` significant
// digits, a blank and the unit label ("87.690 bar", "— mm").
QString quantity(double si, Quantity quantity, UnitSystem units, int digits);

} // namespace CompressorText
