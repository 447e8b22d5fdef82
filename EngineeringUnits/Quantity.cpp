/*
 * Converts engineering values between their internal unit and the unit shown to the user, and
 * supplies the matching label and raw name. Numbers leave through toDisplay and come back through
 * fromDisplay; both pick a switch by unit system, while labels and names come from one table
 * indexed by the enumeration value. The table and the four switches are separate, so changing the
 * unit of a kind means changing its label, its display entry and its inverse together. No state is
 * kept between calls, so the functions can be called in any order.
 */
#include "EngineeringUnits/Quantity.hpp"

#include <cstddef>

namespace {

// One row of quantityTexts. The name is both what rawValue returns and what quantityFromRaw
// searches for, so renaming it changes the accepted text as well. The labels take no part in the
// conversion and must be kept in step with the switches by hand.
struct QuantityText {
    const char* name;
    const char* siLabel;
    const char* usLabel;
};

// In the order of the enumeration. Labels are UTF-8: degree sign, superscript
// two and three, middle dot and micro sign (U+00B5).
constexpr std::array<QuantityText, 26> quantityTexts = {{
    {"temperature", "°C", "°F"},
    {"temperatureDifference", "K", "°F"},
    {"pressure", "bar", "psia"},
    {"density", "kg/m³", "lb/ft³"},
    {"specificVolume", "m³/kg", "ft³/lb"},
    {"specificEnergy", "kJ/kg", "Btu/lb"},
    {"specificEntropy", "kJ/(kg·K)", "Btu/(lb·°F)"},
    {"speed", "m/s", "ft/s"},
    {"viscosity", "µPa·s", "cP"},
    {"kinematicViscosity", "mm²/s", "ft²/s"},
    {"conductivity", "mW/(m·K)", "Btu/(h·ft·°F)"},
    {"jouleThomson", "K/MPa", "°F/psi"},
    {"dimensionless", "", ""},
    {"massFlow", "kg/h", "lb/h"},
    {"power", "kW", "kW"},
    {"heatRate", "kJ/kWh", "Btu/kWh"},
    {"length", "mm", "in"},
    {"conductance", "kW/K", "Btu/(h·°F)"},
    {"volumeFlow", "m³/h", "ft³/min"},
    {"heatFlow", "kW", "kW"},
    {"pressureDifference", "bar", "psi"},
    {"heatFlux", "kW/m²", "Btu/(h·ft²)"},
    {"massVelocity", "kg/(m²·s)", "lb/(ft²·s)"},
    {"area", "m²", "ft²"},
    {"mass", "kg", "lb"},
    {"volume", "m³", "ft³"},
}};

// The enumerator's position is the row index: pressure has the value 2 and so reads the third row,
// "bar" and "psia". The argument must be a declared enumerator, because operator[] does not check
// the range. A kind inserted in the middle of the enumeration needs its row at the same place, or
// the kinds after it take their neighbour's texts.
const QuantityText& textOf(Quantity quantity) {
    return quantityTexts[static_cast<std::size_t>(quantity)];
}

// Exact definitions (NIST SP 811): psi = 6894.757293168 Pa, ft = 0.3048 m,
// in = 0.0254 m, lb = 0.45359237 kg, IT Btu = 1055.05585262 J; derived:
// lb/ft³ = 16.01846337 kg/m³, Btu/lb = 2326 J/kg, Btu/(lb·°F) = 4186.8 J/(kg·K),
// Btu/(h·ft·°F) = 1.730734666 W/(m·K), Btu/(h·°F) = 0.52752793 W/K,
// m³/s = 2118.880003 ft³/min, Btu/(h·ft²) = 1055.05585262 / (3600 · 0.09290304)
// W/m², lb/(ft²·s) = 0.45359237 / 0.09290304 kg/(m²·s), ft² = 0.09290304 m²,
// ft³ = 0.028316846592 m³.
constexpr double psi = 6894.757293168;
constexpr double lbPerFt3 = 16.01846337;
constexpr double squareFoot = 0.09290304;
// The 3600 turns Btu per hour into joules per second, giving about 3.1546 W/m² for one
// Btu/(h·ft²).
constexpr double btuPerHourSquareFoot = 1055.05585262 / (3600.0 * squareFoot);
constexpr double poundPerSquareFootSecond = 0.45359237 / squareFoot;
constexpr double pound = 0.45359237;
constexpr double cubicFoot = 0.028316846592;

// Takes the internal value and returns the number that belongs beside siLabel. Only temperature
// has an offset: 373.15 K reads 100 °C, while a temperature difference of 10 K stays 10.
double siDisplay(Quantity quantity, double x) {
    switch (quantity) {
    case Quantity::temperature: return x - 273.15;
    case Quantity::temperatureDifference: return x;
    case Quantity::pressure: return x / 100000.0;
    case Quantity::density: return x;
    case Quantity::specificVolume: return x;
    case Quantity::specificEnergy: return x / 1000.0;
    case Quantity::specificEntropy: return x / 1000.0;
    case Quantity::speed: return x;
    case Quantity::viscosity: return x * 1000000.0;
    case Quantity::kinematicViscosity: return x * 1000000.0;
    case Quantity::conductivity: return x * 1000.0;
    // The pressure unit is in the denominator, so going from Pa to MPa multiplies: 0.000002 K/Pa
    // is 2 K/MPa.
    case Quantity::jouleThomson: return x * 1000000.0;
    case Quantity::dimensionless: return x;
    case Quantity::massFlow: return x * 3600.0;
    case Quantity::power: return x / 1000.0;
    case Quantity::heatRate: return x;
    case Quantity::length: return x * 1000.0;
    case Quantity::conductance: return x / 1000.0;
    case Quantity::volumeFlow: return x * 3600.0;
    case Quantity::heatFlow: return x / 1000.0;
    case Quantity::pressureDifference: return x / 100000.0;
    case Quantity::heatFlux: return x / 1000.0;
    case Quantity::massVelocity: return x;
    case Quantity::area: return x;
    case Quantity::mass: return x;
    case Quantity::volume: return x;
    }
    // Reached only when the argument is not a declared enumerator. Having no default label lets
    // compiler warnings point out a kind that was added without a case.
    return x;
}

// Returns the number that belongs beside usLabel. Power and heat flow stay in kW here too, so
// their entries equal the SI ones.
double usDisplay(Quantity quantity, double x) {
    switch (quantity) {
    // Scales to degrees Rankine first and then takes off the offset, so 373.15 K becomes 671.67
    // and then 212 °F.
    case Quantity::temperature: return x * 9.0 / 5.0 - 459.67;
    case Quantity::temperatureDifference: return x * 1.8;
    case Quantity::pressure: return x / psi;
    case Quantity::density: return x / lbPerFt3;
    case Quantity::specificVolume: return x * lbPerFt3;
    case Quantity::specificEnergy: return x / 2326.0;
    case Quantity::specificEntropy: return x / 4186.8;
    case Quantity::speed: return x / 0.3048;
    // One cP is 0.001 Pa·s, hence a factor of 1000 where the SI display in µPa·s uses 1000000.
    case Quantity::viscosity: return x * 1000.0;
    case Quantity::kinematicViscosity: return x / 0.09290304;
    case Quantity::conductivity: return x / 1.730734666;
    // Two conversions in one: 1.8 turns kelvins into Fahrenheit steps and psi turns "per Pa" into
    // "per psi". 0.000001 K/Pa gives about 0.0124 °F/psi.
    case Quantity::jouleThomson: return x * 1.8 * psi;
    case Quantity::dimensionless: return x;
    case Quantity::massFlow: return x * 3600.0 / 0.45359237;
    case Quantity::power: return x / 1000.0;
    // The internal unit is already kJ/kWh, so the divisor is the Btu in kJ, not in J: 9000 kJ/kWh
    // reads about 8530 Btu/kWh.
    case Quantity::heatRate: return x / 1.05505585262;
    case Quantity::length: return x / 0.0254;
    case Quantity::conductance: return x / 0.52752793;
    case Quantity::volumeFlow: return x * 2118.880003;
    case Quantity::heatFlow: return x / 1000.0;
    // Same scale as an absolute pressure; the two kinds differ only in their label, psi against
    // psia.
    case Quantity::pressureDifference: return x / psi;
    case Quantity::heatFlux: return x / btuPerHourSquareFoot;
    case Quantity::massVelocity: return x / poundPerSquareFootSecond;
    case Quantity::area: return x / squareFoot;
    case Quantity::mass: return x / pound;
    case Quantity::volume: return x / cubicFoot;
    }
    return x;
}

// The inverses of the two tables above, each undoing its entry with the same
// constant: multiplying where the display divides and dividing where it
// multiplies. Dividing by the display value of one internal unit instead
// would turn a typed -5 bar into -499999.99999999994 Pa, since 1e-5 has no
// exact binary form.
double siInternal(Quantity quantity, double d) {
    switch (quantity) {
    case Quantity::temperature: return d + 273.15;
    case Quantity::temperatureDifference: return d;
    case Quantity::pressure: return d * 100000.0;
    case Quantity::density: return d;
    case Quantity::specificVolume: return d;
    case Quantity::specificEnergy: return d * 1000.0;
    case Quantity::specificEntropy: return d * 1000.0;
    case Quantity::speed: return d;
    case Quantity::viscosity: return d / 1000000.0;
    case Quantity::kinematicViscosity: return d / 1000000.0;
    case Quantity::conductivity: return d / 1000.0;
    case Quantity::jouleThomson: return d / 1000000.0;
    case Quantity::dimensionless: return d;
    case Quantity::massFlow: return d / 3600.0;
    case Quantity::power: return d * 1000.0;
    case Quantity::heatRate: return d;
    case Quantity::length: return d / 1000.0;
    case Quantity::conductance: return d * 1000.0;
    case Quantity::volumeFlow: return d / 3600.0;
    case Quantity::heatFlow: return d * 1000.0;
    case Quantity::pressureDifference: return d * 100000.0;
    case Quantity::heatFlux: return d * 1000.0;
    case Quantity::massVelocity: return d;
    case Quantity::area: return d;
    case Quantity::mass: return d;
    case Quantity::volume: return d;
    }
    return d;
}

// Each entry must use the same constant as its counterpart in usDisplay, or a value that is shown
// and then typed back would drift.
double usInternal(Quantity quantity, double d) {
    switch (quantity) {
    // The offset has to come off before the scale, the reverse of the display order: 212 °F
    // becomes 671.67 and then 373.15 K.
    case Quantity::temperature: return (d + 459.67) * 5.0 / 9.0;
    case Quantity::temperatureDifference: return d / 1.8;
    case Quantity::pressure: return d * psi;
    case Quantity::density: return d * lbPerFt3;
    case Quantity::specificVolume: return d / lbPerFt3;
    case Quantity::specificEnergy: return d * 2326.0;
    case Quantity::specificEntropy: return d * 4186.8;
    case Quantity::speed: return d * 0.3048;
    case Quantity::viscosity: return d / 1000.0;
    case Quantity::kinematicViscosity: return d * 0.09290304;
    case Quantity::conductivity: return d * 1.730734666;
    // The brackets matter: without them the value would be divided by 1.8 and then multiplied by
    // psi.
    case Quantity::jouleThomson: return d / (1.8 * psi);
    case Quantity::dimensionless: return d;
    case Quantity::massFlow: return d * 0.45359237 / 3600.0;
    case Quantity::power: return d * 1000.0;
    case Quantity::heatRate: return d * 1.05505585262;
    case Quantity::length: return d * 0.0254;
    case Quantity::conductance: return d * 0.52752793;
    case Quantity::volumeFlow: return d / 2118.880003;
    case Quantity::heatFlow: return d * 1000.0;
    case Quantity::pressureDifference: return d * psi;
    case Quantity::heatFlux: return d * btuPerHourSquareFoot;
    case Quantity::massVelocity: return d * poundPerSquareFootSecond;
    case Quantity::area: return d * squareFoot;
    case Quantity::mass: return d * pound;
    case Quantity::volume: return d * cubicFoot;
    }
    return d;
}

} // namespace

std::string rawValue(Quantity quantity) { return textOf(quantity).name; }

// Linear search over the table through allQuantities, so a kind left out of that array would never
// be found. The comparison is exact, including upper and lower case.
std::optional<Quantity> quantityFromRaw(std::string_view text) {
    for (Quantity quantity : allQuantities)
        if (text == textOf(quantity).name) return quantity;
    return std::nullopt;
}

std::string unitLabel(UnitSystem system, Quantity quantity) {
    const QuantityText& t = textOf(quantity);
    return system == UnitSystem::si ? t.siLabel : t.usLabel;
}

double toDisplay(UnitSystem system, Quantity quantity, double internal) {
    return system == UnitSystem::si ? siDisplay(quantity, internal)
                                    : usDisplay(quantity, internal);
}

// Takes the number as typed, without its label, so the caller must pass the same unit system in
// which the value was shown.
double fromDisplay(UnitSystem system, Quantity quantity, double displayed) {
    return system == UnitSystem::si ? siInternal(quantity, displayed)
                                    : usInternal(quantity, displayed);
}
