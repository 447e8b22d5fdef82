/*
 * Samples CO2 temperature on an even enthalpy grid at one pressure, then answers temperature
 * queries from the samples by cubic interpolation. Building solves the state at each grid point
 * and limits the slopes so that the curve does not overshoot between points; queries use only the
 * stored arrays.
 */
#include "BraytonCycle/Isobar.hpp"

#include <algorithm>
#include <cmath>

#include "CO2Properties/CO2.hpp"

Isobar Isobar::build(int n, double P, double a, double b) {
    n = std::max(n, 2);
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    // Nearly equal ends would give a vanishing grid step and divisions by zero. Two ends at 300000
    // become 299999 and 300001.
    if (hi - lo < 1.0) {
        lo -= 1.0;
        hi += 1.0;
    }
    // Reach 1 % of the span beyond both requested ends.
    const double margin = 0.01 * (hi - lo);

    Isobar t;
    t.P = P;
    t.hLo = lo - margin;
    t.hHi = hi + margin;
    t.hs.resize(n);
    t.Ts.resize(n);
    t.ms.resize(n);
    const double span = t.hHi - t.hLo;
    for (int i = 0; i < n; ++i) {
        t.hs[i] = i * span / (n - 1) + t.hLo;
        t.Ts[i] = CO2::thermoPH(P, t.hs[i]).T;
    }

    std::vector<double> d(n - 1);
    for (int i = 0; i + 1 < n; ++i) d[i] = (t.Ts[i + 1] - t.Ts[i]) / (t.hs[i + 1] - t.hs[i]);

    std::vector<double>& m = t.ms;
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    // Where neighbouring secants change sign or one is flat, a zero slope keeps the curve from
    // overshooting the point.
    for (int j = 1; j + 1 < n; ++j) m[j] = d[j - 1] * d[j] <= 0 ? 0.0 : 0.5 * (d[j - 1] + d[j]);

    // Fritsch-Carlson limiting, in place, each interval seeing the slopes the
    // previous one left.
    for (int j = 0; j + 1 < n; ++j) {
        // A flat interval needs zero slopes at both ends, and the ratios below would divide by
        // zero.
        if (d[j] == 0) {
            m[j] = 0;
            m[j + 1] = 0;
            continue;
        }
        const double alpha = m[j] / d[j];
        const double beta = m[j + 1] / d[j];
        const double r2 = alpha * alpha + beta * beta;
        if (r2 > 9) {
            // Scales the pair back to a radius of 3: ratios 4 and 3 give tau 0.6 and become 2.4
            // and 1.8.
            const double tau = 3.0 / std::sqrt(r2);
            m[j] = tau * alpha * d[j];
            m[j + 1] = tau * beta * d[j];
        }
    }
    return t;
}

double Isobar::temperature(double h) const {
    const int n = static_cast<int>(Ts.size());
    if (h <= hLo) return Ts[0] + (h - hLo) * ms[0];
    if (h >= hHi) return Ts[n - 1] + (h - hHi) * ms[n - 1];
    const double delta = (hHi - hLo) / (n - 1);
    // The interval follows from the uniform spacing. Written so that a NaN
    // enthalpy falls to interval 0 instead of reaching an int conversion.
    const double q = (h - hLo) / delta;
    // The cap at n - 2 keeps k + 1 inside the arrays even when rounding lifts q to the last point.
    const int k = q >= n - 2 ? n - 2 : (q > 0 ? static_cast<int>(q) : 0);
    const double t = (h - hs[k]) / delta;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double h00 = 2 * t3 - 3 * t2 + 1;
    const double h10 = t3 - 2 * t2 + t;
    const double h01 = 3 * t2 - 2 * t3;
    const double h11 = t3 - t2;
    // The slopes are per J/kg while t runs from 0 to 1 over an interval, hence the factor delta.
    return h00 * Ts[k] + h10 * delta * ms[k] + h01 * Ts[k + 1] + h11 * delta * ms[k + 1];
}
