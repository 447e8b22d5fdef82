#pragma once
// States from (p, h), (p, s) and (h, s): a safeguarded Newton iteration on
// temperature at fixed pressure with the lever rule inside the dome, and for
// (h, s) a two-dimensional Newton flash on (T, rho) that falls back to a
// bracketed search on pressure. Warm starts kept per thread shorten repeated
// solves; they move only the starting point.
#include <optional>

#include "CO2Properties/CO2.hpp"

namespace CO2 {

enum class PropertyMode { enthalpy = 0, entropy = 1 };

// T from p and the enthalpy (J/kg) or entropy (J/(kg K)) y.
// Throws CO2Error: pressure out of range, the property below or above the
// valid range at this pressure, no convergence of T, and the errors of the
// density and saturation solves.
CO2Thermo thermoFromPAndProperty(PropertyMode mode, double p, double y);
// The same; a two-phase answer also leaves the saturation it was mixed from
// in *saturation (when given).
struct SatCore;
CO2Thermo thermoFromPAndProperty(PropertyMode mode, double p, double y, SatCore* saturation);

// Newton flash on (T, rho) from the last (h, s) result; nothing when there is
// no warm start, the flash fails or the point may be two-phase. Never throws.
std::optional<CO2Thermo> flashHS(double h, double s);

struct HSResidual {
    double residual;  // h(p, s) - h, J/kg
    double slope;     // (dh/dp) at constant s = 1/rho, m3/kg
};
// A (p, s) state below the valid range counts as residual -1e12, one above it
// as +1e12 (slope 1).
HSResidual hsResidual(double p, double s, double h);

// Bracketed Newton search on ln p for the isentrope through h.
// Throws CO2Error: the pair needs a pressure above 200 MPa or lies below the
// triple-point pressure, no convergence of p, and the (p, s) errors it does
// not absorb.
CO2Thermo pressureFromHS(double h, double s);

// The calling thread's warm starts as they stand (for tests and diagnostics).
std::optional<double> warmStartPH(PropertyMode mode);
struct FlashPoint {
    double T;    // K
    double rho;  // kg/m3
};
std::optional<FlashPoint> flashWarmStart();
// Forget the calling thread's warm starts and last solves, as in a new
// thread (for tests).
void resetWarmStarts();

} // namespace CO2
