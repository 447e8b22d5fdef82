#pragma once
// Vapour-liquid saturation of CO2 from the triple point to just below the
// critical point: ancillary equations for start values, the phase-equilibrium
// solve at a temperature and the saturation by pressure with a process-wide
// cache keyed by the exact pressure.
#include <cstddef>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/Helmholtz.hpp"

namespace CO2 {

// Ancillary equations (start values only), T in K, theta = 1 - T/Tc.
double ancillaryPsat(double T);            // Pa
double ancillaryLiquidDensity(double T);   // kg/m3
double ancillaryVaporDensity(double T);    // kg/m3
// The temperature at which the ancillary vapour pressure is p (Newton on its
// logarithm), ptriple <= p < pc; within a millikelvin of the saturation
// temperature of the equation of state below 7.36 MPa.
double ancillarySaturationTemperature(double p);

struct SaturationSolution {
    double p = 0;     // Pa, vapour pressure
    double rhoL = 0;  // kg/m3, saturated liquid
    double rhoV = 0;  // kg/m3, saturated vapour
};

// Equal pressure and Gibbs energy of both phases at T. Throws CO2Error:
// saturation temperature out of range, or no convergence of the saturation.
SaturationSolution saturationSolveT(double T);

// Saturation by pressure, as cached.
struct SatCore {
    double T = 0;  // K, saturation temperature
    double p = 0;  // Pa, the pressure asked for
    Core L;        // saturated liquid at T
    Core V;        // saturated vapour at T

    bool operator==(const SatCore&) const = default;
};

// Throws CO2Error: saturation pressure out of range, and no convergence of
// the saturation from its inner solves. Results are cached by pressure.
SatCore saturationCoreAtP(double p);

// Where a solve at a new pressure may start: the ancillary saturation
// temperature at that pressure and the states there at the ancillary liquid
// and vapour densities (the (p, h) and (p, s) solves form them to choose a
// side of the dome, and pass them on rather than have them formed again).
struct SaturationStart {
    double T = 0;  // K, ancillarySaturationTemperature(p)
    Core L;        // at T and ancillaryLiquidDensity(T)
    Core V;        // at T and ancillaryVaporDensity(T)
};
SatCore saturationCoreAtP(double p, const SaturationStart* start);

// Entries now in the saturation cache (for tests and diagnostics).
std::size_t saturationCacheSize();

} // namespace CO2
