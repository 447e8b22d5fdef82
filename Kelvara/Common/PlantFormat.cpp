#include "Kelvara/Common/PlantFormat.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"

#include <fmt/format.h>

#include <cmath>

namespace {

// A fixed-decimal number and its unit, "—" in place of a number that is not
// finite (printf would write "nan").
std::string fixed(double value, int decimals, const char* unit)
{
    if (!std::isfinite(value)) return std::string("—") + " " + unit;
    return fmt::format("{:.{}f} {}", value, decimals, unit);
}

} // namespace

std::string formatQuantity(UnitSystem units, Quantity quantity, double value)
{
    return EngineeringFormat::format(toDisplay(units, quantity, value), 4) + " " + unitLabel(units, quantity);
}

std::string formatGaugePressure(UnitSystem units, double value)
{
    // The psig divisor is the rounded psi (6894.757 Pa) these lists have
    // always used, not the exact one of the absolute-pressure conversion.
    if (units == UnitSystem::us) return fixed(value / 6894.757, 0, "psig");
    return fixed(value / 100000.0, 1, "bar g");
}

std::string formatPlantQuantity(PlantQuantity kind, UnitSystem units, double value)
{
    switch (kind) {
    case PlantQuantity::pressure: return formatQuantity(units, Quantity::pressure, value);
    case PlantQuantity::temperature: return formatQuantity(units, Quantity::temperature, value);
    case PlantQuantity::massFlow: return formatQuantity(units, Quantity::massFlow, value);
    case PlantQuantity::speed:
    case PlantQuantity::vibration:
    case PlantQuantity::percent: return fixed(value, 0, "%");
    case PlantQuantity::power: return fixed(value / 1000.0, 1, "kW");
    }
    return EngineeringFormat::format(value, 4);
}
