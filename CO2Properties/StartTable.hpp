#pragma once
// Start temperatures for the (p, h) and (p, s) solves: the enthalpy and
// entropy along isobars spaced evenly in ln p, tabulated once on first use of
// each isobar, read backwards and interpolated in ln p. Only a start: the
// solve converges on the equation of state from it.
#include "CO2Properties/InverseSolve.hpp"

namespace CO2 {

// Start temperature (K) for the target y of `mode` at p, 0 < p <= 8e8 Pa.
// Within Ttriple ... Tmax; never throws.
double startTemperature(PropertyMode mode, double p, double y);

} // namespace CO2
