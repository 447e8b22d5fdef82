#pragma once
// Tabulated temperature-enthalpy relation of one CO2 isobar.
//
// The cycle model needs CO2 temperatures at hundreds of enthalpies on its two
// pressures for every trial pressure pair; solving the equation of state for
// each would dominate the optimiser's time. Each evaluation therefore tabulates
// T(h) once per isobar on a uniform enthalpy grid and interpolates with a
// monotone cubic Hermite spline (F. N. Fritsch and R. E. Carlson, "Monotone
// piecewise cubic interpolation", SIAM J. Numer. Anal. 17 (1980) 238-246).
#include <vector>

// Per-evaluation choice of table size: 40 points for the searches, 160 for the
// accurate scores and the final evaluation. Created for one evaluation, never
// shared between concurrent evaluations.
struct CO2Props {
    bool fast = true;

    int tablePoints() const { return fast ? 40 : 160; }
};

struct Isobar {
    double P = 0;           // Pa
    double hLo = 0;         // J/kg, first grid enthalpy
    double hHi = 0;         // J/kg, last grid enthalpy
    std::vector<double> hs; // J/kg, uniform from hLo to hHi
    std::vector<double> Ts; // K
    std::vector<double> ms; // K per J/kg, monotone Hermite slopes

    bool operator==(const Isobar&) const = default;

    // Table of n >= 2 points at pressure P spanning the enthalpies a and b (in
    // either order) plus 1 % of the span beyond both ends. Throws the CO2Error
    // of the (p, h) solve.
    static Isobar build(int n, double P, double a, double b);

    // Temperature (K) at enthalpy h (J/kg); linear with the end slopes beyond
    // the table. Never fails on a built table.
    double temperature(double h) const;
};
