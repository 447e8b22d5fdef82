/*
 * Turns SI values into the display texts shown to the user. Values are converted to the unit
 * system first, then formatted, then joined with the unit label. Pressure drops take an extra
 * step: the SI unit, Pa or bar, is chosen before any number is written, so that number and label
 * agree.
 */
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
    // The length is passed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString messageText(const UnitMessage& message, UnitSystem units) { return qtext(message.text(units)); }

QString errorText(const std::exception& error, UnitSystem units)
{
    if (const auto* typed = dynamic_cast<const UnitMessageError*>(&error)) return messageText(typed->unitMessage(), units);
    return QString::fromUtf8(error.what());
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

namespace {

// Written as a negation so that NaN, which fails every comparison, counts as pascals and reads "—
// Pa" in SI. The US branches of the helpers below ignore this choice.
bool dropInPascals(double pascals) { return !(pascals >= 10000); }

QString dropNumber(double pascals, UnitSystem units, bool pascalsUnit)
{
    if (units == UnitSystem::us)
        return QString::fromStdString(EngineeringFormat::format(toDisplay(units, Quantity::pressureDifference, pascals), 3));
    return pascalsUnit ? fixedText(pascals, 0) : fixedText(pascals / 100000, 2);
}

QString dropUnit(UnitSystem units, bool pascalsUnit)
{
    if (units == UnitSystem::us) return QString::fromStdString(unitLabel(units, Quantity::pressureDifference));
    return pascalsUnit ? QStringLiteral("Pa") : QStringLiteral("bar");
}

} // namespace

QString pressurePairText(double high, double low, UnitSystem units)
{
    return fixedText(toDisplay(units, Quantity::pressure, high), 0) + QStringLiteral(" / ") +
           fixedText(toDisplay(units, Quantity::pressure, low), 0) + QLatin1Char(' ') +
           QString::fromStdString(unitLabel(units, Quantity::pressure));
}

QString pressureDropText(double pascals, UnitSystem units)
{
    const bool pascalsUnit = dropInPascals(pascals);
    return dropNumber(pascals, units, pascalsUnit) + QLatin1Char(' ') + dropUnit(units, pascalsUnit);
}

QString pressureDropPairText(double first, double second, UnitSystem units)
{
    // Pascals are used only when both drops are below the limit. 5000 and 69000 Pa therefore read
    // "0.05 / 0.69 bar", not a mix of units.
    const bool pascalsUnit = dropInPascals(first) && dropInPascals(second);
    return dropNumber(first, units, pascalsUnit) + QStringLiteral(" / ") + dropNumber(second, units, pascalsUnit) +
           QLatin1Char(' ') + dropUnit(units, pascalsUnit);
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
        // Areas arrive in square metres: 0.00129032 reads "2.0000 in²" in US units and "1290.3
        // mm²" in SI.
        if (units == UnitSystem::us) return fixedText(item.value / squareMetresPerSquareInch, 4) + QStringLiteral(" in²");
        return fixedText(item.value * 1e6, 1) + QStringLiteral(" mm²");
    case GeometryKind::ratio:
        return fixedText(item.value, 3);
    case GeometryKind::text:
        return QString::fromStdString(item.textIn(units));
    }
    // Reached when the kind matches none of the cases; the row then shows no value.
    return QString();
}
