/*
 * Turns pressures and geometry values into short texts, picking the unit and the decimals from the
 * size of the value.
 */
#include "Kelvara/Exchangers/ExchangerTexts.hpp"

#include "Kelvara/Common/DisplayText.hpp"

#include <cmath>

QString pressureText(double pascals)
{
    if (pascals >= 10000) return fixedText(pascals / 100000, 2) + QStringLiteral(" bar");
    return fixedText(pascals, 0) + QStringLiteral(" Pa");
}

QString dimensionText(const GeometryItem& item, bool us)
{
    if (item.kind != GeometryKind::length) return valueText(item, us ? UnitSystem::us : UnitSystem::si);
    const double x = item.value;
    // The limit is tested in metres for both systems: 0.0254 m reads "25.40 mm" or "1.0000 in".
    if (x < 0.1) return us ? fixedText(x / 0.0254, 4) + QStringLiteral(" in") : fixedText(x * 1000, 2) + QStringLiteral(" mm");
    return us ? fixedText(x / 0.3048, 2) + QStringLiteral(" ft") : fixedText(x, 3) + QStringLiteral(" m");
}

