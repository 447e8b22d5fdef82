/*
 * Computes CO2 states from density and temperature in closed form and inverts them by bisection.
 * Pressure, internal energy and entropy are direct formulas; density searches the pressure formula
 * for its root, and the functions of (p, s) call that search inside a second one over temperature.
 * Nothing is stored between calls. Densities must stay below 1/b, about 1650 kg/m³ with the
 * default constants, because v − b has to be positive.
 */
#include "CFD/PengRobinsonCO2.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include "CO2Properties/CO2.hpp"

namespace {

constexpr double sqrt2 = std::numbers::sqrt2;

} // namespace

double PengRobinsonCO2::pressure(double rho, double T) const {
    const double v = 1.0 / rho;
    // √α(T) is 1 at Tc and grows as T falls, which strengthens the attraction term.
    const double sq = 1.0 + k * (1.0 - std::sqrt(T / Tc));
    return R * T / (v - b) - a * sq * sq / (v * v + 2.0 * b * v - b * b);
}

namespace {

// ½ ln((1 + q)/(1 − q)), q = √2·bρ/(1 + bρ): the departure integral of the
// Peng–Robinson attraction term.
double departure(double b, double rho) {
    const double q = sqrt2 * b * rho / (1.0 + b * rho);
    return 0.5 * std::log((1.0 + q) / (1.0 - q));
}

} // namespace

double PengRobinsonCO2::internalEnergy(double rho, double T) const {
    // A constant ideal-gas cv: gamma 1.23 gives 188.9241/0.23, about 821 J/(kg·K).
    const double cv = R / (gamma - 1.0);
    // The bracket is T·d(aα)/dT − aα multiplied out, so the energy stays consistent with the
    // pressure formula.
    return cv * T + (a * k * (k + 1.0) * std::sqrt(T / Tc) - a * (k + 1.0) * (k + 1.0)) * departure(b, rho) / (sqrt2 * b);
}

double PengRobinsonCO2::enthalpy(double rho, double T) const { return internalEnergy(rho, T) + pressure(rho, T) / rho; }

double PengRobinsonCO2::entropy(double rho, double T) const {
    const double v = 1.0 / rho;
    const double cv = R / (gamma - 1.0);
    const double sq = 1.0 + k * (1.0 - std::sqrt(T / Tc)); // √α(T)
    return R * std::log(v - b) + cv * std::log(T) - a * k * sq * departure(b, rho) / (sqrt2 * b * std::sqrt(T * Tc));
}

std::optional<double> PengRobinsonCO2::density(double p, double T) const {
    const double pLow = pressure(1e-6, T);
    // Written as a negation so that a NaN pressure is rejected too.
    if (!(p > pLow)) return std::nullopt;
    // The ideal-gas start, kept below the co-volume limit 1/b: beyond it the
    // model's pressure has no meaning (at about 1000 bar near 300 K).
    const double cap = 0.999 / b;
    const double rhoIdeal = std::min(p / (R * T), 0.999 * cap);
    double lower, upper;
    if (p > pressure(rhoIdeal, T)) {
        upper = rhoIdeal;
        lower = rhoIdeal;
        for (int step = 0; step < 60; ++step) {
            // The last density that was too low becomes the lower end, so the bracket spans one
            // factor of 1.3. At the cap both ends meet, and a still higher pressure returns that
            // capped density.
            lower = upper;
            upper = upper * 1.3;
            if (upper >= cap) upper = 0.999 * cap;
            if (p <= pressure(upper, T)) break;
        }
    } else {
        lower = 1e-6;
        upper = rhoIdeal;
    }
    for (int step = 0; step < 100; ++step) {
        const double mid = 0.5 * (lower + upper);
        if (p > pressure(mid, T))
            lower = mid;
        else
            upper = mid;
        if (upper - lower < 1e-10 * upper) break;
    }
    return 0.5 * (lower + upper);
}

std::optional<PengRobinsonCO2::State> PengRobinsonCO2::stateTP(double p, double T) const {
    const auto rho = density(p, T);
    if (!rho) return std::nullopt;
    return State{*rho, enthalpy(*rho, T), entropy(*rho, T)};
}

double PengRobinsonCO2::temperatureFromEnergy(double rho, double u) const {
    // u rises with T at fixed density; an energy outside the range ends at the nearer limit.
    double lower = 120.0, upper = 2500.0;
    for (int step = 0; step < 80; ++step) {
        const double mid = 0.5 * (lower + upper);
        if (u > internalEnergy(rho, mid))
            lower = mid;
        else
            upper = mid;
        if (upper - lower < 1e-6) break;
    }
    return 0.5 * (lower + upper);
}

double PengRobinsonCO2::temperaturePS(double p, double s, double guess) const {
    // A guess of 400 K searches 182.5…800 K. The guess must exceed 0.3·Tc, about 91 K, to keep the
    // ends in order.
    double lower = std::max(0.4 * guess, 0.6 * Tc), upper = 2.0 * guess;
    for (int step = 0; step < 100; ++step) {
        const double mid = 0.5 * (lower + upper);
        const auto rho = density(p, mid);
        if (!rho || s > entropy(*rho, mid))
            lower = mid;
        else
            upper = mid;
        if (upper - lower < 1e-7) break;
    }
    return 0.5 * (lower + upper);
}

std::optional<double> PengRobinsonCO2::enthalpyPS(double p, double s, double guess) const {
    const double T = temperaturePS(p, s, guess);
    // The density is solved again because the temperature search returns only T.
    const auto rho = density(p, T);
    if (!rho) return std::nullopt;
    return enthalpy(*rho, T);
}

double PengRobinsonCO2::soundSpeed(double rho, double T) const {
    const double dRho = 1e-5 * rho;
    const double dpdrho = (pressure(rho + dRho, T) - pressure(rho - dRho, T)) / (2.0 * dRho);
    const double dpdT = (pressure(rho, T + 0.001) - pressure(rho, T - 0.001)) / 0.002;
    const double cvReal = (internalEnergy(rho, T + 0.001) - internalEnergy(rho, T - 0.001)) / 0.002;
    // c² = (∂p/∂ρ)_T + T·(∂p/∂T)_ρ²/(ρ²·cv), from central differences; the floor below keeps the
    // root real where ∂p/∂ρ is negative.
    const double c2 = dpdrho + T * dpdT * dpdT / (rho * rho * cvReal);
    return std::sqrt(std::max(c2, 1.0));
}

double PengRobinsonCO2::idealGamma(double T) {
    try {
        const double hMinus = CO2::thermoTP(T - 2.0, 1000.0).h;
        const double hPlus = CO2::thermoTP(T + 2.0, 1000.0).h;
        const double cp = (hPlus - hMinus) / 4.0;
        // For example, cp = 850 J/(kg·K) gives 850/661.08, about 1.286.
        const double g = cp / (cp - 188.9241);
        return std::isfinite(g) ? g : 1.23;
    } catch (const std::exception&) {
        return 1.23;
    }
}
