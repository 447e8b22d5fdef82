#pragma once
// Reduced Helmholtz energy of CO2, phi(delta, tau) = phi0 + phir, from the
// reference equation of state of R. Span and W. Wagner, J. Phys. Chem. Ref.
// Data 25 (1996) 1509, and the single-phase properties at one (T, rho).
// delta = rho / 467.6 kg/m3, tau = 304.1282 K / T. Pure functions, no shared
// state, no allocation: safe to call from any number of threads.
#include "CO2Properties/CO2.hpp"

// phi0 and phir with their derivatives at one (delta, tau), dimensionless.
struct HelmholtzDerivatives {
    double phi0 = 0;     // ideal-gas part
    double phi0_t = 0;   // d phi0 / d tau
    double phi0_tt = 0;  // d2 phi0 / d tau2
    double phir = 0;     // residual part
    double phir_d = 0;   // d phir / d delta
    double phir_dd = 0;  // d2 phir / d delta2
    double phir_t = 0;   // d phir / d tau
    double phir_tt = 0;  // d2 phir / d tau2
    double phir_dt = 0;  // d2 phir / d delta d tau

    // Requires delta > 0 and tau > 0 (not checked). |delta - 1| < 1e-9 is
    // evaluated at delta = 1.000000001, where the non-analytic terms are finite.
    static HelmholtzDerivatives evaluate(double delta, double tau);

    // The residual part only (phi0 fields left 0), for callers that need no
    // ideal-gas terms, such as the critical enhancement of the conductivity.
    static HelmholtzDerivatives evaluateResidual(double delta, double tau);

    // phir, phir_d and phir_dd only (every other field left 0): what the
    // pressure and its density slope need, at about half the cost.
    static HelmholtzDerivatives evaluateDelta(double delta, double tau);

    bool operator==(const HelmholtzDerivatives&) const = default;
};

namespace CO2 {

// Single-phase state at one (T, rho).
struct Core {
    double T = 0;       // K
    double rho = 0;     // kg/m3
    double p = 0;       // Pa
    double h = 0;       // J/kg
    double s = 0;       // J/(kg K)
    double u = 0;       // J/kg
    double cp = 0;      // J/(kg K)
    double cv = 0;      // J/(kg K)
    double w = 0;       // m/s, speed of sound
    double dpdrho = 0;  // Pa m3/kg, (dp/drho) at constant T
    double dpdT = 0;    // Pa/K, (dp/dT) at constant rho

    bool operator==(const Core&) const = default;
};

// Requires T > 0 and rho > 0 (not checked).
Core core(double T, double rho);

// Pressure at (T, rho) from the residual part alone: rho R T (1 + delta phir_d).
double pressure(double T, double rho);

// What the critical enhancement of the thermal conductivity needs at (T, rho).
struct TransportInputs {
    double p = 0;        // Pa
    double cp = 0;       // J/(kg K)
    double cv = 0;       // J/(kg K)
    double drhodpT = 0;  // kg/(m3 Pa), (drho/dp) at constant T
};
TransportInputs transportInputs(double T, double rho);

// x^k by repeated squaring; k = 0 gives 1, k < 0 gives 1 / x^-k.
constexpr double integerPower(double x, int k) {
    if (k == 0) return 1.0;
    if (k < 0) return 1.0 / integerPower(x, -k);
    double result = 1.0;
    double base = x;
    unsigned bits = static_cast<unsigned>(k);
    while (bits != 0) {
        if (bits & 1u) result *= base;
        bits >>= 1;
        if (bits != 0) base *= base;
    }
    return result;
}

} // namespace CO2
