#pragma once
// Start temperatures and densities for the (p, h) and (p, s) solves: the
// enthalpy, entropy and density along isobars spaced evenly in ln p,
// tabulated once on first use of each isobar, read backwards and interpolated
// in ln p. Only a start: the
// solve converges on the equation of state from it.
#include "CO2Properties/InverseSolve.hpp"

namespace CO2 {

struct StartPoint {
    double T;    // K, within Ttriple ... Tmax
    double rho;  // kg/m3, an estimate of the density there (which may lie
                 // inside the dome next to the saturation line)
};

// Start for the target y of `mode` at p, 0 < p <= 8e8 Pa. Never throws.
StartPoint startPoint(PropertyMode mode, double p, double y);

} // namespace CO2
