#pragma once
// The kinds of displayed quantity, each with its unit label and conversion per
// unit system. Values are handed in and out in the internal unit of the kind
// (SI base units; the heat rate alone is held in kJ/kWh).
#include "EngineeringUnits/UnitSystem.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

enum class Quantity {
    temperature,            // K
    temperatureDifference,  // K
    pressure,               // Pa
    density,                // kg/m³
    specificVolume,         // m³/kg
    specificEnergy,         // J/kg
    specificEntropy,        // J/(kg·K)
    speed,                  // m/s
    viscosity,              // Pa·s
    kinematicViscosity,     // m²/s
    conductivity,           // W/(m·K)
    jouleThomson,           // K/Pa
    dimensionless,          // –
    massFlow,               // kg/s
    power,                  // W
    heatRate,               // kJ/kWh
    length,                 // m
    conductance,            // W/K
    volumeFlow,             // m³/s
    heatFlow,               // W
    pressureDifference,     // Pa, a drop or a margin: psi, never psia
    heatFlux,               // W/m²
    massVelocity,           // kg/(m²·s), a mass flow per flow area
    area,                   // m²
    mass,                   // kg
    volume,                 // m³
};

// Every quantity kind in declaration order.
inline constexpr std::array<Quantity, 26> allQuantities = {
    Quantity::temperature,    Quantity::temperatureDifference,
    Quantity::pressure,       Quantity::density,
    Quantity::specificVolume, Quantity::specificEnergy,
    Quantity::specificEntropy, Quantity::speed,
    Quantity::viscosity,      Quantity::kinematicViscosity,
    Quantity::conductivity,   Quantity::jouleThomson,
    Quantity::dimensionless,  Quantity::massFlow,
    Quantity::power,          Quantity::heatRate,
    Quantity::length,         Quantity::conductance,
    Quantity::volumeFlow,     Quantity::heatFlow,
    Quantity::pressureDifference, Quantity::heatFlux,
    Quantity::massVelocity,   Quantity::area,
    Quantity::mass,           Quantity::volume,
};

// The raw text is the case name itself ("temperature", "kinematicViscosity").
std::string rawValue(Quantity quantity);

// The kind whose case name is exactly `text`; any other text gives none.
std::optional<Quantity> quantityFromRaw(std::string_view text);

// Unit label shown beside a value of this kind (UTF-8, e.g. "°C", "kJ/(kg·K)";
// empty for dimensionless).
std::string unitLabel(UnitSystem system, Quantity quantity);

// Internal value -> displayed value.
double toDisplay(UnitSystem system, Quantity quantity, double internal);

// Displayed value -> internal value. Temperatures undo their offset; every
// other kind applies its scale factor the other way round (a whole number of
// bar gives an exact number of Pa), so a temperature difference of 18 °F is
// 10 K, never a temperature.
double fromDisplay(UnitSystem system, Quantity quantity, double displayed);
