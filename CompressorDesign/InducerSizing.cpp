#include "CompressorDesign/InducerSizing.hpp"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace CompressorDesigner {

const InducerFlowCache::Entry* InducerFlowCache::find(double r) const {
    const auto it = entries_.find(r);
    return it == entries_.end() ? nullptr : &it->second;
}

void InducerFlowCache::store(double r, Entry entry) { entries_.emplace(r, entry); }

namespace {

struct EyeFlow {
    double cm = 0;  // m/s
    double W1s = 0; // m/s; 1e9 when a state failed
};

struct EyeModel {
    double rho01, omega, nu, m, h01, s01;
    InducerFlowCache* cache;

    EyeFlow at(double r) const {
        if (cache) {
            if (const auto* e = cache->find(r)) return {e->cm, e->failed ? 1e9 : std::sqrt(omega * r * omega * r + e->cm * e->cm)};
        }
        const EyeFlow f = solve(r);
        if (cache) cache->store(r, {f.cm, f.W1s == 1e9});
        return f;
    }

    EyeFlow solve(double r) const {
        const double A = std::numbers::pi * r * r * (1 - nu * nu) * 0.98;
        double rho = rho01;
        double cm = 0;
        for (int pass = 0; pass < 30; ++pass) {
            cm = m / (A * rho);
            const double h = h01 - cm * cm / 2;
            double rhoNew;
            try {
                rhoNew = CO2::thermoHS(h, s01).rho;
            } catch (const CO2Error&) {
                return {cm, 1e9};
            }
            if (std::fabs(rhoNew - rho) < 1e-10 * rho) break;
            rho = (rho + rhoNew) / 2;
        }
        return {cm, std::sqrt(omega * r * omega * r + cm * cm)};
    }
};

// Golden-section minimum of f over [a, b] in 40 iterations; f1 < f2 shrinks
// from the right, ties from the left. Returns the final interval's midpoint.
template <class F>
double goldenMinimum(double a, double b, double g, F&& f) {
    double x1 = b - (b - a) * g;
    double x2 = a + (b - a) * g;
    double f1 = f(x1);
    double f2 = f(x2);
    for (int it = 0; it < 40; ++it) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - (b - a) * g;
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + (b - a) * g;
            f2 = f(x2);
        }
    }
    return (a + b) / 2;
}

// The sizing; with `decideOnly` an eye that must be enlarged is not sized
// (its radius is left at the least-drop eye's), as whether the margin is met
// is known before.
InducerSizing sizing(const CO2State& inlet, const std::optional<DomeCrossing>& dome, const CompressorInputs& inputs,
                     double omega, double nu, double massFlow, double h01, double s01, double g, double dhRequired,
                     InducerFlowCache* cache, bool decideOnly) {
    const EyeModel eye{inlet.rho, omega, nu, massFlow, h01, s01, cache};
    auto W = [&](double x) { return eye.at(std::exp(x)).W1s; };

    // Coarse scan, 1 mm to 400 mm evenly in ln r.
    double best = DBL_MAX;
    double xBest = std::log(0.01);
    const double x0 = std::log(0.001);
    const double dx = std::log(400.0) / 60;
    for (int i = 0; i <= 60; ++i) {
        const double x = x0 + i * dx;
        const double w = W(x);
        if (w < best) {
            best = w;
            xBest = x;
        }
    }
    const double rW = std::exp(goldenMinimum(xBest - 0.12, xBest + 0.12, g, W));
    if (!dome) return {rW, "minimum inducer relative velocity", true};

    const double k = inputs.localAcceleration;
    auto drop = [&](double r) {
        const EyeFlow f = eye.at(r);
        return f.cm * f.cm / 2 + ((1 + k) * (1 + k) - 1) * f.W1s * f.W1s / 2;
    };
    auto margin = [&](double r) { return h01 - drop(r) - dome->h; };
    if (margin(rW) >= dhRequired) return {rW, "minimum inducer relative velocity", true};

    const double rD = std::exp(
        goldenMinimum(std::log(rW) - 0.2, std::log(rW) + 1.2, g, [&](double x) { return drop(std::exp(x)); }));
    if (margin(rD) >= dhRequired) {
        if (decideOnly) return {rD, "eye enlarged for 1 bar margin to the two-phase dome", true};
        double lo = rW;
        double hi = rD;
        for (int i = 0; i < 50; ++i) {
            const double mid = (lo + hi) / 2;
            if (margin(mid) >= dhRequired) hi = mid;
            else lo = mid;
        }
        return {hi, "eye enlarged for 1 bar margin to the two-phase dome", true};
    }
    return {rD, "minimum local pressure drop (near-critical inlet)", false};
}

} // namespace

InducerSizing sizeInducer(const CO2State& inlet, const std::optional<DomeCrossing>& dome,
                          const CompressorInputs& inputs, double omega, double nu, double massFlow,
                          double h01, double s01, double g, double dhRequired,
                          InducerFlowCache* cache) {
    return sizing(inlet, dome, inputs, omega, nu, massFlow, h01, s01, g, dhRequired, cache, false);
}

bool inducerMarginMet(const CO2State& inlet, const std::optional<DomeCrossing>& dome,
                      const CompressorInputs& inputs, double omega, double nu, double massFlow, double h01,
                      double s01, double g, double dhRequired, InducerFlowCache* cache) {
    return sizing(inlet, dome, inputs, omega, nu, massFlow, h01, s01, g, dhRequired, cache, true).marginMet;
}

} // namespace CompressorDesigner
