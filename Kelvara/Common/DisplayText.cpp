#include "Kelvara/Common/DisplayText.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"
#include "EngineeringUnits/NumberText.hpp"

#include <cmath>

namespace {

// Square metres per square inch (0.0254²), exact.
constexpr double squareMetresPerSquareInch = 0.00064516;

} // namespace

QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString fixedText(double value, int decimals)
{
    if (!std::isfinite(value)) return QStringLiteral("—");
    return QString::fromStdString(NumberText::fixed(value, decimals));
}

QString quantityText(double si, Quantity quantity, UnitSystem units, int digits)
{
    return QString::fromStdString(EngineeringFormat::format(toDisplay(units, quantity, si), digits)) + QLatin1Char(' ')
           + QString::fromStdString(unitLabel(units, quantity));
}

QString valueText(const GeometryItem& item, UnitSystem units)
{
    switch (item.kind) {
    case GeometryKind::length:
        return quantityText(item.value, Quantity::length, units, 4);
    case GeometryKind::angle:
        return fixedText(item.value, 1) + QStringLiteral("°");
    case GeometryKind::count:
        return fixedText(item.value, 0);
    case GeometryKind::area:
        if (units == UnitSystem::us) return fixedText(item.value / squareMetresPerSquareInch, 4) + QStringLiteral(" in²");
        return fixedText(item.value * 1e6, 1) + QStringLiteral(" mm²");
    case GeometryKind::ratio:
        return fixedText(item.value, 3);
    case GeometryKind::text:
        return QString::fromStdString(item.text);
    }
    return QString();
}
