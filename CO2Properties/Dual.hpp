#pragma once
// Second-order dual numbers in two variables (delta, tau): a value with its
// first and second partial derivatives, carried through sums, products,
// exponentials and powers by the chain rule. The residual Helmholtz energy is
// evaluated on these, so no derivative of a term is written by hand.
#include <cmath>
#include <type_traits>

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

// Duals of one variable: delta alone (value, d/d delta, d2/d delta2) and tau
// alone (value, d/d tau, d2/d tau2). Most terms of the equation are a product
// f(delta) g(tau); each factor is carried in its own variable and the two are
// joined by outer().
template <int Variable>
struct Dual1 {
    double v = 0;   // value
    double x = 0;   // first derivative
    double xx = 0;  // second derivative

    static constexpr Dual1 constant(double c) { return {c, 0, 0}; }
    static constexpr Dual1 variable(double value) { return {value, 1, 0}; }
};
using DualDelta = Dual1<0>;
using DualTau = Dual1<1>;

template <int V>
constexpr Dual1<V> operator+(const Dual1<V>& a, const Dual1<V>& b) {
    return {a.v + b.v, a.x + b.x, a.xx + b.xx};
}
template <int V>
constexpr Dual1<V> operator+(const Dual1<V>& a, double c) {
    return {a.v + c, a.x, a.xx};
}
template <int V>
constexpr Dual1<V> operator-(double c, const Dual1<V>& a) {
    return {c - a.v, -a.x, -a.xx};
}
template <int V>
constexpr Dual1<V> operator*(double c, const Dual1<V>& a) {
    return {c * a.v, c * a.x, c * a.xx};
}
template <int V>
constexpr Dual1<V> operator*(const Dual1<V>& a, const Dual1<V>& b) {
    return {a.v * b.v, a.x * b.v + a.v * b.x, a.xx * b.v + 2.0 * a.x * b.x + a.v * b.xx};
}
template <int V>
constexpr Dual1<V> chain(const Dual1<V>& a, double f0, double f1, double f2) {
    return {f0, f1 * a.x, f1 * a.xx + f2 * a.x * a.x};
}
template <int V>
inline Dual1<V> exp(const Dual1<V>& a) {
    const double e = std::exp(a.v);
    return chain(a, e, e, e);
}
// exp(a) / exp(a.v): the derivatives of an exponential without its value, so
// that the exponentials of a delta part and a tau part cost one exp together.
template <int V>
constexpr Dual1<V> expShape(const Dual1<V>& a) {
    return chain(a, 1.0, 1.0, 1.0);
}

// The product with a dual in delta alone (its tau derivatives zero).
constexpr Dual2 operator*(const Dual2& a, const DualDelta& b) {
    return {a.v * b.v,
            a.d * b.v + a.v * b.x,
            a.t * b.v,
            a.dd * b.v + 2.0 * a.d * b.x + a.v * b.xx,
            a.dt * b.v + a.t * b.x,
            a.tt * b.v};
}

// f(delta) g(tau) as a two-variable dual.
constexpr Dual2 outer(const DualDelta& a, const DualTau& b) {
    return {a.v * b.v, a.x * b.v, a.v * b.x, a.xx * b.v, a.x * b.x, a.v * b.xx};
}

// x^(n-2) of dualPower: by repeated squaring for whole exponents |n| <= 16.
// The fractional exponents of the equation (quarters, eighths and thirds of
// the tau powers and the non-analytic terms) are formed from square and cube
// roots, which agree with the real power function to a few units in the last
// place at a fraction of its cost; any other exponent uses std::pow.
[[gnu::always_inline]] inline double powerBelow(double x, double n) {
    const double m = n - 2.0;
    if (std::fabs(n) <= 16.0 && static_cast<double>(static_cast<int>(m)) == m) {
        return integerPower(x, static_cast<int>(m));
    }
    if (x > 0.0 && std::fabs(m) <= 16.0) {
        int k = static_cast<int>(m);
        if (static_cast<double>(k) > m) --k;  // floor
        const double fraction = m - k;
        const double eighths = fraction * 8.0;
        const int j = static_cast<int>(eighths);
        if (static_cast<double>(j) == eighths) {
            if (j == 0) return integerPower(x, k);
            if (j == 4) return integerPower(x, k) * std::sqrt(x);
            const double r4 = std::sqrt(std::sqrt(x));
            if (j % 2 == 0) return integerPower(x, k) * integerPower(r4, j / 2);
            return integerPower(x, k) * integerPower(std::sqrt(r4), j);
        }
        const double thirds = fraction * 3.0;
        const int j3 = static_cast<int>(thirds + 0.5);
        if (std::fabs(thirds - j3) < 1e-12) return integerPower(x, k) * integerPower(std::cbrt(x), j3);
    }
    return std::pow(x, m);
}

// a^n for a fixed real exponent n, given pm = a.v^(n-2).
template <class D>
[[gnu::always_inline]] inline D dualPowerFrom(const D& a, double n, double pm) {
    if (n == 0.0) return D::constant(1.0);
    if (n == 1.0) return a;
    const double p1 = pm * a.v;
    return chain(a, p1 * a.v, n * p1, n * (n - 1.0) * pm);
}

// a^n for a fixed real exponent n on any dual type.
template <class D>
[[gnu::always_inline]] inline D dualPower(const D& a, double n) {
    if (n == 0.0) return D::constant(1.0);
    if (n == 1.0) return a;
    return dualPowerFrom(a, n, powerBelow(a.v, n));
}

} // namespace CO2
