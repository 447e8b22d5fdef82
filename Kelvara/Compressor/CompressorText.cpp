#include "Kelvara/Compressor/CompressorText.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"

#include <fmt/format.h>

#include <cmath>

namespace CompressorText {

QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString fixed(double value, int decimals, const QString& suffix)
{
    if (!std::isfinite(value)) return QStringLiteral("—") + suffix;
    return QString::fromStdString(fmt::format("{:.{}f}", value, decimals)) + suffix;
}

QString quantity(double si, Quantity q, UnitSystem units, int digits)
{
    return QString::fromStdString(EngineeringFormat::format(toDisplay(units, q, si), digits) + " " + unitLabel(units, q));
}

} // namespace CompressorText
