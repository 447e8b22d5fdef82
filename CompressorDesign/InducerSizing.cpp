#include "CompressorDesign/InducerSizing.hpp"

#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>

namespace CompressorDesigner {

const InducerFlowCache::Entry* InducerFlowCache::find(double r, Iteration iteration) const {
    const auto& entries = iteration == Iteration::reference ? reference_ : converged_;
    const auto it = entries.find(r);
    return it == entries.end() ? nullptr : &it->second;
}

void InducerFlowCache::store(double r, Iteration iteration, Entry entry) {
    (iteration == Iteration::reference ? reference_ : converged_).emplace(r, entry);
}

namespace {

using Iteration = InducerFlowCache::Iteration;

struct EyeFlow {
    double cm = 0;  // m/s
    double W1s = 0; // m/s; 1e9 when a state failed
};

struct EyeModel {
    double rho01, omega, nu, m, h01, s01;
    InducerFlowCache* cache;

    EyeFlow at(double r, Iteration iteration = Iteration::converged) const {
        const auto flow = [&](InducerFlowCache::Entry e) {
            return EyeFlow{e.cm, e.failed ? 1e9 : std::sqrt(omega * r * omega * r + e.cm * e.cm)};
        };
        if (cache) {
            if (const auto* e = cache->find(r, iteration)) return flow(*e);
        }
        const InducerFlowCache::Entry e = iteration == Iteration::reference ? reference(r) : converged(r);
        if (cache) cache->store(r, iteration, e);
        return flow(e);
    }

    double area(double r) const { return std::numbers::pi * r * r * (1 - nu * nu) * 0.98; }

    // Static density at the eye for a trial density: the state at the
    // static enthalpy its axial velocity leaves. Empty when it cannot be formed.
    std::optional<double> staticDensity(double A, double rho, double& cm) const {
        cm = m / (A * rho);
        try {
            return CO2::thermoHS(h01 - cm * cm / 2, s01).rho;
        } catch (const CO2Error&) {
            return std::nullopt;
        }
    }

    // The half-step iteration from the inlet density, as the designer's
    // inducer forms its axial velocity; the margin decisions use it so that
    // the eye they accept keeps its margin with the velocity the design reports.
    InducerFlowCache::Entry reference(double r) const {
        const double A = area(r);
        double rho = rho01;
        double cm = 0;
        for (int pass = 0; pass < 30; ++pass) {
            const auto rhoNew = staticDensity(A, rho, cm);
            if (!rhoNew) return {cm, true};
            if (std::fabs(*rhoNew - rho) < 1e-10 * rho) break;
            rho = (rho + *rhoNew) / 2;
        }
        return {cm, false};
    }

    // The same fixed point by secant steps on rho − ρ(h01 − cm²/2, s01): its
    // slope is 1 − M², so the half steps above close only about half the gap
    // each pass (28 flashes a radius on the defaults), the secant needs about
    // five. The searches need the velocity at many radii, not the last digits
    // of a stopped iteration.
    InducerFlowCache::Entry converged(double r) const {
        // The (h, s) flash starts from the last state it solved, anywhere in
        // the process, and stops within its tolerance: its last digits depend
        // on what was solved before, and the golden sections of the flat
        // velocity minimum would follow them (cached and fresh radii would
        // size apart by 1e-8). Started from the inlet state, a radius keeps
        // its velocity to about 1e-13; rounded to 32 bits (2e-10, the
        // tolerance of either iteration) it comes out the same unless it
        // lies that close to a rounding boundary.
        try {
            CO2::thermoHS(h01, s01);
        } catch (const CO2Error&) {
        }
        const double A = area(r);
        double cm = 0;
        double rho0 = rho01;
        const auto f0 = staticDensity(A, rho0, cm);
        if (!f0) return {cm, true};
        double F0 = *f0 - rho0;
        double rho1 = *f0; // the plain substitution step gains M² a pass
        for (int pass = 0; pass < 30 && !(std::fabs(F0) < 1e-10 * rho0); ++pass) {
            const auto f1 = staticDensity(A, rho1, cm);
            if (!f1) return {cm, true};
            const double F1 = *f1 - rho1;
            if (std::fabs(F1) < 1e-10 * rho1 || F1 == F0) break;
            double next = rho1 - F1 * (rho1 - rho0) / (F1 - F0);
            // The static density lies below the total one; a secant step
            // that leaves (0, ρ01] falls back to the half step.
            if (!(next > 0 && next <= rho01)) next = (rho1 + *f1) / 2;
            rho0 = rho1;
            F0 = F1;
            rho1 = next;
        }
        int exponent = 0;
        const double mantissa = std::frexp(cm, &exponent);
        return {std::ldexp(std::round(std::ldexp(mantissa, 32)), exponent - 32), false};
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
    auto drop = [&](double r, Iteration iteration = Iteration::converged) {
        const EyeFlow f = eye.at(r, iteration);
        return f.cm * f.cm / 2 + ((1 + k) * (1 + k) - 1) * f.W1s * f.W1s / 2;
    };
    auto margin = [&](double r) { return h01 - drop(r, Iteration::reference) - dome->h; };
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
