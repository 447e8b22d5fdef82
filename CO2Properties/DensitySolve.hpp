#pragma once
// Density of CO2 at a temperature and pressure, and completion of light states
// into full states.
#include <optional>

#include "CO2Properties/CO2.hpp"

namespace CO2 {

class HelmholtzAtTau;

struct DensityResult {
    bool liquidSide = false;  // the solve took the liquid branch
    double rho = 0;           // kg/m3
};

// Safeguarded Newton iteration with a bracket and start from the saturation
// line. A start density strictly inside the bracket replaces the default start.
// Throws CO2Error: temperature or pressure out of range, no convergence of the
// density, and the errors of saturationSolveT.
DensityResult densityTP(double T, double p, std::optional<double> start = std::nullopt);

// True when a Newton step `step` that followed a Newton step `previousStep`
// leaves an iterate whose next step would be far below `tol`: the iteration is
// then converged without evaluating that next step. No previous step (an
// infinite one) is never converged.
bool quadraticallyConverged(double step, double previousStep, double tol);

// The range checks of densityTP: the temperature first, then the pressure.
void checkTemperatureAndPressure(double T, double p);

// The same with the tau parts of the equation at T already formed.
DensityResult densityTP(double T, double p, std::optional<double> start, const HelmholtzAtTau& helmholtz);

// The completed single-phase state at (T, rho) with the given phase, the
// equation-of-state pressure and no quality. Never throws.
CO2State makeState(CO2Phase phase, double T, double rho);
CO2State makeState(CO2Phase phase, double T, double rho, const HelmholtzAtTau& helmholtz);

// A full state from a light one; a two-phase input is re-mixed from the
// saturation at its temperature. Throws the errors of saturationSolveT.
CO2State stateFromThermo(const CO2Thermo& thermo);

// Phase of a single-phase state by the critical values; below both, the
// liquid/gas decision of the caller.
CO2Phase classifyPhase(double T, double p, bool liquid);

} // namespace CO2
