#include "CO2Properties/Helmholtz.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "CO2Properties/Dual.hpp"

// Coefficients of the reference equation of state for carbon dioxide:
// R. Span and W. Wagner, "A New Equation of State for Carbon Dioxide Covering
// the Fluid Region from the Triple-Point Temperature to 1100 K at Pressures up
// to 800 MPa", J. Phys. Chem. Ref. Data 25 (1996) 1509-1596.
// Ideal part: Table 27 (a1...a8, theta4...theta8). Residual part: Table 31,
// coefficients n_i written to twelve significant digits.

namespace {

using CO2::Dual2;
using CO2::DualDelta;
using CO2::DualTau;

// Ideal-gas part.
constexpr double a1 = 8.37304456;
constexpr double a2 = -3.70454304;
constexpr double a3 = 2.5;
constexpr std::array<double, 5> aPE{1.99427042, 0.62105248, 0.41195293, 1.04028922, 0.08327678};
constexpr std::array<double, 5> thetaPE{3.15163, 6.1119, 6.77708, 11.32384, 27.08792};

// Offsets that put the reference state at h = 200 kJ/kg and s = 1 kJ/(kg K)
// for saturated liquid at 273.15 K (the usual refrigeration reference).
constexpr double referenceConstant = -14.4979156224319;
constexpr double referenceTau = 8.82013935801453;

// Terms 1-34: n delta^d tau^t, times exp(-delta^c) when c != 0.
struct PolyTerm {
    double n;
    int d;
    double t;
    int c;
};
constexpr std::array<PolyTerm, 34> polyTerms{{
    {0.388568232032, 1, 0.00, 0},
    {2.93854759427, 1, 0.75, 0},
    {-5.5867188535, 1, 1.00, 0},
    {-0.767531995925, 1, 2.00, 0},
    {0.317290055804, 2, 0.75, 0},
    {0.548033158978, 2, 2.00, 0},
    {0.122794112203, 3, 0.75, 0},
    {2.16589615432, 1, 1.50, 1},
    {1.58417351097, 2, 1.50, 1},
    {-0.231327054055, 4, 2.50, 1},
    {0.0581169164314, 5, 0.00, 1},
    {-0.553691372054, 5, 1.50, 1},
    {0.489466159094, 5, 2.00, 1},
    {-0.0242757398435, 6, 0.00, 1},
    {0.0624947905017, 6, 1.00, 1},
    {-0.121758602252, 6, 2.00, 1},
    {-0.370556852701, 1, 3.00, 2},
    {-0.0167758797004, 1, 6.00, 2},
    {-0.11960736638, 4, 3.00, 2},
    {-0.0456193625088, 4, 6.00, 2},
    {0.0356127892703, 4, 8.00, 2},
    {-0.00744277271321, 7, 6.00, 2},
    {-0.00173957049024, 8, 0.00, 2},
    {-0.0218101212895, 2, 7.00, 3},
    {0.0243321665592, 3, 12.00, 3},
    {-0.0374401334235, 3, 16.00, 3},
    {0.143387157569, 5, 22.00, 4},
    {-0.134919690833, 5, 24.00, 4},
    {-0.0231512250535, 6, 16.00, 4},
    {0.0123631254929, 7, 24.00, 4},
    {0.00210583219729, 8, 8.00, 4},
    {-0.000339585190264, 10, 2.00, 4},
    {0.00559936517716, 4, 28.00, 5},
    {-0.000303351180556, 8, 14.00, 6},
}};

// Terms 35-39: n delta^d tau^t exp(-alpha (delta - eps)^2 - beta (tau - gamma)^2).
struct GaussTerm {
    double n;
    int d;
    double t;
    double alpha;
    double beta;
    double gamma;
    double eps;
};
constexpr std::array<GaussTerm, 5> gaussTerms{{
    {-213.654886883, 2, 1, 25, 325, 1.16, 1},
    {26641.5691493, 2, 0, 25, 300, 1.19, 1},
    {-24027.2122046, 2, 1, 25, 300, 1.19, 1},
    {-283.41603424, 3, 3, 15, 275, 1.25, 1},
    {212.472844002, 3, 3, 20, 275, 1.22, 1},
}};

// Terms 40-42: n Delta^b delta psi with
// theta = (1 - tau) + A ((delta - 1)^2)^(1/(2 beta)), Delta = theta^2 + B ((delta - 1)^2)^a,
// psi = exp(-C (delta - 1)^2 - D (tau - 1)^2).
struct NonAnalyticTerm {
    double n;
    double a;
    double b;
    double beta;
    double A;
    double B;
    double C;
    double D;
};
constexpr std::array<NonAnalyticTerm, 3> nonAnalyticTerms{{
    {-0.666422765408, 3.5, 0.875, 0.3, 0.7, 0.3, 10.0, 275},
    {0.726086323499, 3.5, 0.925, 0.3, 0.7, 0.3, 10.0, 275},
    {0.0550686686128, 3.0, 0.875, 0.3, 0.7, 1.0, 12.5, 275},
}};

double shiftedDelta(double delta) {
    // The non-analytic terms are singular at delta = 1.
    return std::fabs(delta - 1.0) < 1e-9 ? 1.000000001 : delta;
}

// The distinct tau exponents of the polynomial terms, so that each power of
// tau is formed once per evaluation.
struct TauExponents {
    std::array<double, polyTerms.size()> values{};
    std::array<int, polyTerms.size()> index{};
    int count = 0;
};
constexpr TauExponents polyTauExponents = [] {
    TauExponents e;
    for (std::size_t i = 0; i < polyTerms.size(); ++i) {
        int k = -1;
        for (int j = 0; j < e.count; ++j) {
            if (e.values[static_cast<std::size_t>(j)] == polyTerms[i].t) k = j;
        }
        if (k < 0) {
            k = e.count++;
            e.values[static_cast<std::size_t>(k)] = polyTerms[i].t;
        }
        e.index[i] = k;
    }
    return e;
}();
constexpr int maxDeltaExponent = 10;
constexpr int maxDeltaExpExponent = 6;

// phir as a second-order dual. With tauVariable false, tau is a constant and
// only the delta derivatives are formed.
template <bool tauVariable>
Dual2 residual(double delta, double tau) {
    const DualDelta dl = DualDelta::variable(delta);
    const DualTau tu = tauVariable ? DualTau::variable(tau) : DualTau::constant(tau);

    std::array<DualDelta, maxDeltaExponent + 1> deltaPower;
    for (int k = 0; k <= maxDeltaExponent; ++k) deltaPower[static_cast<std::size_t>(k)] = dualPower(dl, k);
    std::array<DualDelta, maxDeltaExpExponent + 1> expDeltaPower;  // exp(-delta^c)
    for (int c = 1; c <= maxDeltaExpExponent; ++c) {
        expDeltaPower[static_cast<std::size_t>(c)] = exp(-1.0 * deltaPower[static_cast<std::size_t>(c)]);
    }
    std::array<DualTau, polyTerms.size()> tauPower;
    for (int j = 0; j < polyTauExponents.count; ++j) {
        tauPower[static_cast<std::size_t>(j)] = dualPower(tu, polyTauExponents.values[static_cast<std::size_t>(j)]);
    }

    Dual2 sum{};
    for (std::size_t i = 0; i < polyTerms.size(); ++i) {
        const PolyTerm& term = polyTerms[i];
        DualDelta f = deltaPower[static_cast<std::size_t>(term.d)];
        if (term.c != 0) f = f * expDeltaPower[static_cast<std::size_t>(term.c)];
        sum = sum + outer(term.n * f, tauPower[static_cast<std::size_t>(polyTauExponents.index[i])]);
    }
    for (const GaussTerm& term : gaussTerms) {
        const DualDelta de = dl + (-term.eps);
        const DualTau tg = tu + (-term.gamma);
        const DualDelta a = -term.alpha * (de * de);
        const DualTau b = -term.beta * (tg * tg);
        // exp(a + b) = exp(a.v + b.v) times the shapes of both exponentials.
        const double e = std::exp(a.v + b.v);
        sum = sum + outer((term.n * e) * (deltaPower[static_cast<std::size_t>(term.d)] * expShape(a)),
                          dualPower(tu, term.t) * expShape(b));
    }

    const Dual2 d = Dual2::delta(delta);
    const Dual2 t = tauVariable ? Dual2::tau(tau) : Dual2::constant(tau);
    const Dual2 dm1 = d + (-1.0);
    const Dual2 dm1sq = dm1 * dm1;
    const Dual2 tm1 = t + (-1.0);
    // Consecutive terms share beta, a and (C, D); their powers and exponential
    // are formed once.
    const NonAnalyticTerm* previous = nullptr;
    Dual2 thetaPower{};
    Dual2 BPower{};
    Dual2 psi{};
    for (const NonAnalyticTerm& term : nonAnalyticTerms) {
        if (!previous || previous->beta != term.beta) thetaPower = dualPower(dm1sq, 1.0 / (2.0 * term.beta));
        if (!previous || previous->a != term.a) BPower = dualPower(dm1sq, term.a);
        if (!previous || previous->C != term.C || previous->D != term.D) {
            psi = exp(-term.C * dm1sq + (-term.D) * (tm1 * tm1));
        }
        previous = &term;
        const Dual2 theta = (1.0 - t) + term.A * thetaPower;
        const Dual2 Delta = theta * theta + term.B * BPower;
        sum = sum + term.n * (dualPower(Delta, term.b) * d * psi);
    }
    return sum;
}

} // namespace

HelmholtzDerivatives HelmholtzDerivatives::evaluateResidual(double delta, double tau) {
    delta = shiftedDelta(delta);
    const Dual2 r = residual<true>(delta, tau);
    HelmholtzDerivatives out;
    out.phir = r.v;
    out.phir_d = r.d;
    out.phir_dd = r.dd;
    out.phir_t = r.t;
    out.phir_tt = r.tt;
    out.phir_dt = r.dt;
    return out;
}

HelmholtzDerivatives HelmholtzDerivatives::evaluateDelta(double delta, double tau) {
    delta = shiftedDelta(delta);
    const Dual2 r = residual<false>(delta, tau);
    HelmholtzDerivatives out;
    out.phir = r.v;
    out.phir_d = r.d;
    out.phir_dd = r.dd;
    return out;
}

HelmholtzDerivatives HelmholtzDerivatives::evaluate(double delta, double tau) {
    delta = shiftedDelta(delta);
    HelmholtzDerivatives out = evaluateResidual(delta, tau);

    double lnSum = 0;
    double tSum = 0;
    double ttSum = 0;
    for (std::size_t i = 0; i < aPE.size(); ++i) {
        const double e = std::exp(-thetaPE[i] * tau);
        const double oneMinus = 1.0 - e;
        lnSum += aPE[i] * std::log(oneMinus);
        tSum += aPE[i] * thetaPE[i] * e / oneMinus;
        ttSum += aPE[i] * thetaPE[i] * thetaPE[i] * e / (oneMinus * oneMinus);
    }
    out.phi0 = std::log(delta) + (a1 + referenceConstant) + (a2 + referenceTau) * tau +
               a3 * std::log(tau) + lnSum;
    out.phi0_t = (a2 + referenceTau) + a3 / tau + tSum;
    out.phi0_tt = -a3 / (tau * tau) - ttSum;
    return out;
}

namespace CO2 {

Core core(double T, double rho) {
    const double delta = rho / rhoc;
    const double tau = Tc / T;
    const HelmholtzDerivatives f = HelmholtzDerivatives::evaluate(delta, tau);
    // The property formulas use the given delta; only the evaluation is shifted.
    const double RT = R * T;
    const double tauPhiT = tau * (f.phi0_t + f.phir_t);
    const double tt = f.phi0_tt + f.phir_tt;
    const double A = 1.0 + 2.0 * delta * f.phir_d + delta * delta * f.phir_dd;
    const double W = 1.0 + delta * f.phir_d - delta * tau * f.phir_dt;

    Core c;
    c.T = T;
    c.rho = rho;
    c.p = rho * RT * (1.0 + delta * f.phir_d);
    c.h = RT * (1.0 + tauPhiT + delta * f.phir_d);
    c.s = R * (tauPhiT - f.phi0 - f.phir);
    c.u = RT * tauPhiT;
    c.cv = -R * tau * tau * tt;
    c.cp = c.cv + R * W * W / A;
    c.w = std::sqrt(std::max(0.0, RT * (A - W * W / (tau * tau * tt))));
    c.dpdrho = RT * A;
    c.dpdT = rho * R * W;
    return c;
}

double pressure(double T, double rho) {
    const double delta = rho / rhoc;
    const HelmholtzDerivatives f = HelmholtzDerivatives::evaluateDelta(delta, Tc / T);
    return rho * R * T * (1.0 + delta * f.phir_d);
}

TransportInputs transportInputs(double T, double rho) {
    const Core c = core(T, rho);
    return {c.p, c.cp, c.cv, 1.0 / c.dpdrho};
}

} // namespace CO2
