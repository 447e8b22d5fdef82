#include "CO2Properties/Helmholtz.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

#include "CO2Properties/Dual.hpp"
#include "CO2Properties/HelmholtzAtTau.hpp"

// Coefficients of the reference equation of state for carbon dioxide:
// R. Span and W. Wagner, "A New Equation of State for Carbon Dioxide Covering
// the Fluid Region from the Triple-Point Temperature to 1100 K at Pressures up
// to 800 MPa", J. Phys. Chem. Ref. Data 25 (1996) 1509-1596.
// Ideal part: a1...a8 and theta4...theta8. Residual part: Table 31, the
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

// A Gaussian or non-analytic term whose exponential argument is below -60
// (exp < 9e-27) is left out: with the largest coefficient of the equation
// (2.7e4) and the largest derivative factor (about 1e5) its share of any
// output stays below 3e-17, under the last digit of a sum of order one. Hot
// states (above about 400 K for the Gaussian terms, 570 K for the
// non-analytic ones) skip these terms, which cost the most.
constexpr double negligibleExponent = -60.0;

constexpr int maxDeltaExponent = 10;
constexpr int maxDeltaExpExponent = 6;
constexpr int maxTauExponent = 28;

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

// The polynomial terms grouped by (c, d): terms with the same delta factor
// delta^d exp(-delta^c) share it, and their tau factors are summed once per
// temperature. Groups are ordered by c, so that each exp(-delta^c) multiplies
// one partial sum.
struct PolyGroups {
    int count = 0;
    std::array<int, polyTerms.size()> d{};
    std::array<int, polyTerms.size()> c{};
    std::array<int, polyTerms.size()> groupOfTerm{};
};
constexpr PolyGroups polyGroups = [] {
    PolyGroups g;
    for (int c = 0; c <= maxDeltaExpExponent; ++c) {
        for (int d = 0; d <= maxDeltaExponent; ++d) {
            bool used = false;
            for (std::size_t i = 0; i < polyTerms.size(); ++i) {
                if (polyTerms[i].c != c || polyTerms[i].d != d) continue;
                if (!used) {
                    g.d[static_cast<std::size_t>(g.count)] = d;
                    g.c[static_cast<std::size_t>(g.count)] = c;
                    ++g.count;
                    used = true;
                }
                g.groupOfTerm[i] = g.count - 1;
            }
        }
    }
    return g;
}();

constexpr bool tauExponentsAreQuarters = [] {
    for (const PolyTerm& term : polyTerms) {
        const double q = term.t * 4.0;
        if (term.t < 0.0 || term.t > maxTauExponent || q != static_cast<double>(static_cast<int>(q))) return false;
    }
    return true;
}();
static_assert(tauExponentsAreQuarters);

using CO2::TauFactors;
static_assert(std::tuple_size_v<decltype(TauFactors::poly)> == polyTerms.size());
static_assert(std::tuple_size_v<decltype(TauFactors::gauss)> == gaussTerms.size());

// Sum of f(delta) g(tau): a full two-variable dual, or with tau held fixed
// only the delta derivatives.
void accumulate(Dual2& sum, const DualDelta& f, const DualTau& g) { sum = sum + outer(f, g); }
void accumulate(DualDelta& sum, const DualDelta& f, const DualTau& g) { sum = sum + g.v * f; }

template <class D>
D deltaVariable(double delta) {
    if constexpr (std::is_same_v<D, Dual2>) {
        return Dual2::delta(delta);
    } else {
        return DualDelta::variable(delta);
    }
}
template <class D>
D tauVariable(double tau) {
    if constexpr (std::is_same_v<D, Dual2>) {
        return Dual2::tau(tau);
    } else {
        return DualDelta::constant(tau);
    }
}

// The polynomial groups with exponent c of exp(-delta^c): the first and
// how many (groups are ordered by c).
constexpr int firstGroupOf(int c) {
    for (int g = 0; g < polyGroups.count; ++g) {
        if (polyGroups.c[static_cast<std::size_t>(g)] == c) return g;
    }
    return 0;
}
constexpr int groupCountOf(int c) {
    int n = 0;
    for (int g = 0; g < polyGroups.count; ++g) n += polyGroups.c[static_cast<std::size_t>(g)] == c ? 1 : 0;
    return n;
}

// sum += (sum of the groups with this c) * exp(-delta^c), exp(...) = 1 for c = 0.
template <int C, class D>
[[gnu::always_inline]] inline void addPolyPart(D& sum, const std::array<DualDelta, maxDeltaExponent + 1>& deltaPower,
                                               const std::array<DualDelta, maxDeltaExpExponent + 1>& expDeltaPower,
                                               const TauFactors& tf) {
    constexpr int first = firstGroupOf(C);
    constexpr int count = groupCountOf(C);
    if constexpr (count > 0) {
        D part{};
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (accumulate(part, deltaPower[static_cast<std::size_t>(polyGroups.d[first + I])], tf.poly[first + I]), ...);
        }(std::make_index_sequence<static_cast<std::size_t>(count)>{});
        if constexpr (C == 0) {
            sum = sum + part;
        } else {
            sum = sum + part * expDeltaPower[static_cast<std::size_t>(C)];
        }
    }
}

// phir at delta on the tau factors of one tau. D = Dual2 forms all
// derivatives; D = DualDelta only those in delta (tau fixed).
template <class D>
D residual(double delta, const TauFactors& tf) {
    const DualDelta dl = DualDelta::variable(delta);
    std::array<DualDelta, maxDeltaExponent + 1> deltaPower;
    deltaPower[0] = DualDelta::constant(1.0);
    for (std::size_t k = 1; k < deltaPower.size(); ++k) deltaPower[k] = deltaPower[k - 1] * dl;
    std::array<DualDelta, maxDeltaExpExponent + 1> expDeltaPower;  // exp(-delta^c)
    for (int c = 1; c <= maxDeltaExpExponent; ++c) {
        expDeltaPower[static_cast<std::size_t>(c)] = exp(-1.0 * deltaPower[static_cast<std::size_t>(c)]);
    }

    // The groups of each c in order, unrolled at compile time: every index
    // into the tables is a constant.
    D sum{};
    [&]<int... C>(std::integer_sequence<int, C...>) {
        (addPolyPart<C>(sum, deltaPower, expDeltaPower, tf), ...);
    }(std::make_integer_sequence<int, maxDeltaExpExponent + 1>{});

    // Gaussian terms; those with the same alpha and eps share their delta exponential.
    const GaussTerm* previous = nullptr;
    DualDelta shape{};
#pragma GCC unroll 5
    for (std::size_t i = 0; i < gaussTerms.size(); ++i) {
        const GaussTerm& term = gaussTerms[i];
        const DualDelta de = dl + (-term.eps);
        const DualDelta a = -term.alpha * (de * de);
        if (a.v + tf.gaussExponent[i] < negligibleExponent) continue;
        if (!previous || previous->alpha != term.alpha || previous->eps != term.eps) shape = exp(a);
        previous = &term;
        accumulate(sum, deltaPower[static_cast<std::size_t>(term.d)] * shape, tf.gauss[i]);
    }

    // Non-analytic terms. Consecutive terms share beta, a and (C, D); their
    // powers and exponential are formed once.
    const D d = deltaVariable<D>(delta);
    const D t = tauVariable<D>(tf.tau);
    const D dm1 = d + (-1.0);
    const D dm1sq = dm1 * dm1;
    const D tm1 = t + (-1.0);
    const NonAnalyticTerm* last = nullptr;
    D thetaPower{};
    D BPower{};
    D psi{};
#pragma GCC unroll 3
    for (const NonAnalyticTerm& term : nonAnalyticTerms) {
        if (-term.C * dm1sq.v - term.D * tm1.v * tm1.v < negligibleExponent) continue;
        if (!last || last->beta != term.beta) thetaPower = dualPower(dm1sq, 1.0 / (2.0 * term.beta));
        if (!last || last->a != term.a) BPower = dualPower(dm1sq, term.a);
        if (!last || last->C != term.C || last->D != term.D) {
            psi = exp(-term.C * dm1sq + (-term.D) * (tm1 * tm1));
        }
        last = &term;
        const D theta = (1.0 - t) + term.A * thetaPower;
        const D Delta = theta * theta + term.B * BPower;
        sum = sum + term.n * (dualPower(Delta, term.b) * d * psi);
    }
    return sum;
}

HelmholtzDerivatives fromResidual(const Dual2& r) {
    HelmholtzDerivatives out;
    out.phir = r.v;
    out.phir_d = r.d;
    out.phir_dd = r.dd;
    out.phir_t = r.t;
    out.phir_tt = r.tt;
    out.phir_dt = r.dt;
    return out;
}

HelmholtzDerivatives fromResidual(const DualDelta& r) {
    HelmholtzDerivatives out;
    out.phir = r.v;
    out.phir_d = r.x;
    out.phir_dd = r.xx;
    return out;
}

} // namespace

HelmholtzDerivatives HelmholtzDerivatives::evaluateResidual(double delta, double tau) {
    return fromResidual(residual<Dual2>(shiftedDelta(delta), CO2::tauFactors(tau)));
}

HelmholtzDerivatives HelmholtzDerivatives::evaluateDelta(double delta, double tau) {
    return fromResidual(residual<DualDelta>(shiftedDelta(delta), CO2::tauFactors(tau)));
}

HelmholtzDerivatives HelmholtzDerivatives::evaluate(double delta, double tau) {
    return CO2::HelmholtzAtTau(tau).evaluate(delta);
}

namespace CO2 {

// The tau factors at one tau; the exponents of the Gaussian terms are kept for
// the negligibility test.
TauFactors tauFactors(double tau) {
    TauFactors f;
    f.tau = tau;
    const DualTau t = DualTau::variable(tau);
    // Whole powers of tau by successive products and the quarter exponents of
    // the equation from square roots; each enters the power rule as tau^(t-2).
    std::array<double, maxTauExponent + 1> whole;
    whole[0] = 1.0;
    for (std::size_t k = 1; k < whole.size(); ++k) whole[k] = whole[k - 1] * tau;
    const double root2 = std::sqrt(tau);
    const double root4 = std::sqrt(root2);
    const double inverse2 = 1.0 / (tau * tau);
    // Both loops unrolled at compile time, so that the exponent tests and the
    // table indices are constants.
    std::array<DualTau, polyTerms.size()> power;
    [&]<std::size_t... J>(std::index_sequence<J...>) {
        const auto one = [&]<std::size_t j>() {
            constexpr double n = polyTauExponents.values[j];
            constexpr int k = static_cast<int>(n);
            constexpr double quarters = (n - k) * 4.0;
            double value = whole[static_cast<std::size_t>(k)];
            if constexpr (quarters == 2.0) value *= root2;
            if constexpr (quarters == 3.0) value *= root2 * root4;
            if constexpr (quarters == 1.0) value *= root4;
            power[j] = dualPowerFrom(t, n, value * inverse2);
        };
        (one.template operator()<J>(), ...);
    }(std::make_index_sequence<static_cast<std::size_t>(polyTauExponents.count)>{});
#pragma GCC unroll 34
    for (std::size_t i = 0; i < polyTerms.size(); ++i) {
        DualTau& group = f.poly[static_cast<std::size_t>(polyGroups.groupOfTerm[i])];
        group = group + polyTerms[i].n * power[static_cast<std::size_t>(polyTauExponents.index[i])];
    }
    DualTau gaussShape{};
#pragma GCC unroll 5
    for (std::size_t i = 0; i < gaussTerms.size(); ++i) {
        const GaussTerm& term = gaussTerms[i];
        const DualTau tg = t + (-term.gamma);
        const DualTau b = -term.beta * (tg * tg);
        f.gaussExponent[i] = b.v;
        // The delta exponent is never positive: a negligible tau part leaves
        // the whole term out.
        if (b.v < negligibleExponent) continue;
        // Terms with the same beta and gamma share their exponential.
        const bool shared = i > 0 && gaussTerms[i - 1].beta == term.beta && gaussTerms[i - 1].gamma == term.gamma &&
                            !(f.gaussExponent[i - 1] < negligibleExponent);
        if (!shared) gaussShape = exp(b);
        f.gauss[i] = term.n * (dualPower(t, term.t) * gaussShape);
    }
    return f;
}

HelmholtzAtTau::HelmholtzAtTau(double tau) : factors_(tauFactors(tau)) {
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
    phi0WithoutLnDelta_ = (a1 + referenceConstant) + (a2 + referenceTau) * tau + a3 * std::log(tau) + lnSum;
    phi0_t_ = (a2 + referenceTau) + a3 / tau + tSum;
    phi0_tt_ = -a3 / (tau * tau) - ttSum;
}

HelmholtzDerivatives HelmholtzAtTau::deltaDerivatives(double delta) const {
    return fromResidual(residual<DualDelta>(shiftedDelta(delta), factors_));
}

HelmholtzAtTau::Virial HelmholtzAtTau::lowDensityLimit() const {
    // A group delta^d exp(-delta^c) with tau factor g adds, at delta = 0, g to
    // phir_d when d = 1, and to phir_dd 2 g when d = 2 and -2 g when d = 1 and
    // c = 1 (delta exp(-delta) = delta - delta^2 + ...).
    Virial v;
#pragma GCC unroll 34
    for (int g = 0; g < polyGroups.count; ++g) {
        const auto i = static_cast<std::size_t>(g);
        const double factor = factors_.poly[i].v;
        if (polyGroups.d[i] == 1) {
            v.phir_d += factor;
            if (polyGroups.c[i] == 1) v.phir_dd -= 2.0 * factor;
        } else if (polyGroups.d[i] == 2) {
            v.phir_dd += 2.0 * factor;
        }
    }
    return v;
}

HelmholtzDerivatives HelmholtzAtTau::evaluate(double delta) const {
    // The shifted delta enters ln delta of the ideal part too.
    delta = shiftedDelta(delta);
    HelmholtzDerivatives out = fromResidual(residual<Dual2>(delta, factors_));
    out.phi0 = std::log(delta) + phi0WithoutLnDelta_;
    out.phi0_t = phi0_t_;
    out.phi0_tt = phi0_tt_;
    return out;
}

} // namespace CO2

namespace CO2 {

Core core(double T, double rho) { return core(T, rho, HelmholtzAtTau(Tc / T)); }

Core core(double T, double rho, const HelmholtzAtTau& at) {
    const double delta = rho / rhoc;
    const double tau = at.tau();
    const HelmholtzDerivatives f = at.evaluate(delta);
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
