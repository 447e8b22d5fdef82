#pragma once
// (T, p) and (p, s) states for a caller that follows one state through many
// small changes, as a time integration asks them at each of its nodes: the
// node keeps the answer of its last solve, and the next solve starts one
// first-order step from it, so that it usually takes a single evaluation of
// the equation of state. The answers agree with the ordinary solves' to
// 1e-10 (cp to 1e-7, as the (p, s) solve's near the critical point). Where
// the state may lie near the saturation dome, or the start does not settle
// at once, the ordinary solve decides (with its errors).
#include "CO2Properties/CO2.hpp"

namespace CO2 {

// The last answer at one call site with the slopes its next start needs.
// Empty until the first solve; never shared between threads.
struct WarmStart {
    bool valid = false;
    double T = 0;       // K
    double p = 0;       // Pa
    double rho = 0;     // kg/m3
    double s = 0;       // J/(kg K)
    double cv = 0;      // J/(kg K)
    double dpdT = 0;    // Pa/K, at constant rho
    double dpdrho = 0;  // Pa m3/kg, at constant T
};

// thermoTP(T, p) started from `warm`, which it then holds. Throws as thermoTP.
CO2Thermo thermoTP(double T, double p, WarmStart& warm);

// thermoPS(p, s) started from `warm`, which it then holds when the answer is a
// single-phase state. Throws as thermoPS.
CO2Thermo thermoPS(double p, double s, WarmStart& warm);

} // namespace CO2
