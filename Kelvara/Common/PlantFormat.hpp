#pragma once
// Text of the plant's run-parameter values, shared by the P&ID page's
// tables and the design report. Plain text functions, free of Qt; number
// text never depends on the locale.
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "PlantDesign/RunParameters.hpp"

#include <string>

// An SI value of a display quantity to four significant digits with its unit
// label: "76.50 bar", "32.00 °C", "1800 kg/h"; "— bar" when not finite.
std::string formatQuantity(UnitSystem units, Quantity quantity, double value);

// A gauge pressure in Pa: "25.0 bar g" in SI, "363 psig" in US customary.
std::string formatGaugePressure(UnitSystem units, double value);

// An instrument or alarm value in the unit of its kind: pressures (absolute),
// temperatures and mass flows in the display units, speed, vibration and
// per cent as "%.0f %", power as "%.1f kW".
std::string formatPlantQuantity(PlantQuantity kind, UnitSystem units, double value);
