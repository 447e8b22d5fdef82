#pragma once
// Second-order dual numbers in two variables (delta, tau): a value with its
// first and second partial derivatives, carried through sums, products,
// exponentials and powers by the chain rule. The residual Helmholtz energy is
// evaluated on these, so no derivative of a term is written by hand.
#include <cmath>

#include "CO2Properties/Helmholtz.hpp"

namespace CO2 {

struct Dual2 {
    double v = 0;   // value
    double d = 0;   // d/d delta
    double t = 0;   // d/d tau
    double dd = 0;  // d2/d delta2
    double dt = 0;  // d2/d delta d tau
    double tt = 0;  // d2/d tau2

    static constexpr Dual2 constant(double c) { return {c, 0, 0, 0, 0, 0}; }
    static constexpr Dual2 delta(double x) { return {x, 1, 0, 0, 0, 0}; }
    static constexpr Dual2 tau(double x) { return {x, 0, 1, 0, 0, 0}; }
};

constexpr Dual2 operator+(const Dual2& a, const Dual2& b) {
    return {a.v + b.v, a.d + b.d, a.t + b.t, a.dd + b.dd, a.dt + b.dt, a.tt + b.tt};
}
constexpr Dual2 operator-(const Dual2& a, const Dual2& b) {
    return {a.v - b.v, a.d - b.d, a.t - b.t, a.dd - b.dd, a.dt - b.dt, a.tt - b.tt};
}
constexpr Dual2 operator+(const Dual2& a, double c) { return {a.v + c, a.d, a.t, a.dd, a.dt, a.tt}; }
constexpr Dual2 operator-(double c, const Dual2& a) { return {c - a.v, -a.d, -a.t, -a.dd, -a.dt, -a.tt}; }
constexpr Dual2 operator*(double c, const Dual2& a) {
    return {c * a.v, c * a.d, c * a.t, c * a.dd, c * a.dt, c * a.tt};
}
constexpr Dual2 operator*(const Dual2& a, const Dual2& b) {
    return {a.v * b.v,
            a.d * b.v + a.v * b.d,
            a.t * b.v + a.v * b.t,
            a.dd * b.v + 2.0 * a.d * b.d + a.v * b.dd,
            a.dt * b.v + a.d * b.t + a.t * b.d + a.v * b.dt,
            a.tt * b.v + 2.0 * a.t * b.t + a.v * b.tt};
}

// f(a) from f, f' and f'' at a.v.
constexpr Dual2 chain(const Dual2& a, double f0, double f1, double f2) {
    return {f0,
            f1 * a.d,
            f1 * a.t,
            f1 * a.dd + f2 * a.d * a.d,
            f1 * a.dt + f2 * a.d * a.t,
            f1 * a.tt + f2 * a.t * a.t};
}

inline Dual2 exp(const Dual2& a) {
    const double e = std::exp(a.v);
    return chain(a, e, e, e);
}

// a^n for a fixed real exponent n. a.v^(n-2) is computed once, by repeated
// squaring when n is a whole number with |n| <= 16, else by std::pow.
inline Dual2 dualPower(const Dual2& a, double n) {
    if (n == 0.0) return Dual2::constant(1.0);
    if (n == 1.0) return a;
    const double m = n - 2.0;
    const double pm = (n == std::floor(n) && std::fabs(n) <= 16.0)
                          ? integerPower(a.v, static_cast<int>(m))
                          : std::pow(a.v, m);
    const double p1 = pm * a.v;
    return chain(a, p1 * a.v, n * p1, n * (n - 1.0) * pm);
}

} // namespace CO2
