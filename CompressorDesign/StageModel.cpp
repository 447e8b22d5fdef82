/*
 * Evaluates one operating point of a centrifugal compressor stage, following the flow from the eye
 * through impeller and vaneless diffuser to the volute exit. Each station solves continuity
 * together with a CO2 state for its density, and the impeller and diffuser do so through
 * DensityIteration. Losses are enthalpies: some lower the ideal total enthalpy that sets the
 * pressure, others add to the work input. A state that cannot be formed, a loop that does not
 * settle or a choked flow ends the evaluation with an empty result. chokedMassFlux supplies the
 * flux limit, and an optional cache reuses the inducer state between calls.
 */
#include "CompressorDesign/StageModel.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CO2Properties/CO2.hpp"
#include "TurbineDesign/TurbomachineryCorrelations.hpp"

namespace CompressorDesigner {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double kGolden = 0.6180339887;

std::optional<CO2Thermo> thermoHS(double h, double s) {
    try {
        return CO2::thermoHS(h, s);
    } catch (const CO2Error&) {
        return std::nullopt;
    }
}

std::optional<CO2Thermo> thermoPH(double p, double h) {
    try {
        return CO2::thermoPH(p, h);
    } catch (const CO2Error&) {
        return std::nullopt;
    }
}

// Speed of sound of the full state at (h, s); nothing when the state fails, 0
// when it has none.
std::optional<CO2State> stateHS(double h, double s) {
    try {
        return CO2::stateHS(h, s);
    } catch (const CO2Error&) {
        return std::nullopt;
    }
}

// A failed state counts as zero flux, so the maximum search moves away from it.
double fluxAt(double h0, double s, double V) {
    const auto st = thermoHS(h0 - V * V / 2, s);
    return st ? st->rho * V : 0.0;
}

// Last gate before a point is handed out. A field missing from this list can leave as NaN
// unnoticed.
bool allFinite(const StagePoint& p) {
    for (double x : {p.massFlow, p.omega, p.pr, p.etaTT, p.eulerWork, p.parasitic, p.dhIsAchieved,
                     p.cm1, p.U1s, p.W1s, p.W1h, p.W1m, p.U2, p.cm2, p.ct2, p.W2, p.c3m, p.c3t, p.h1,
                     p.p1, p.rho1, p.a1, p.h2, p.p2, p.p02, p.rho2, p.a2, p.s2, p.p3, p.h3, p.rho3,
                     p.p03, p.h03, p.incidence, p.diffusion, p.alpha2, p.slip})
        if (!std::isfinite(x)) return false;
    for (const auto& l : p.losses)
        if (!std::isfinite(l.dh) || !std::isfinite(l.fraction)) return false;
    return true;
}

// Fixed-point iteration x = g(x) on a density. The first passes take g(x)
// as it comes, so a loop that settles at once is untouched; after them each
// step is Wegstein's (Wegstein, Comm. ACM 1, 1958): the slope of g from the
// last two passes damps an oscillating loop and carries a creeping one on,
// so loops that would swing or drift settle. Those steps stay within half
// the current density.
class DensityIteration {
public:
    DensityIteration(double start, double tolerance) : m_x(start), m_tolerance(tolerance) {}

    double value() const { return m_x; }

    // Takes g(x) of the current value; true when the loop has settled, with
    // the value then g(x).
    bool next(double g) {
        // The tolerance is relative to the current value, so the density has to be positive. A NaN
        // g never settles.
        if (std::fabs(g - m_x) < m_tolerance * m_x) {
            m_x = g;
            return true;
        }
        double x = g;
        // The first accelerated step is the ninth. Two equal successive values would make the
        // slope divide by zero, so such a pass takes g as it is.
        if (++m_passes > kPlainPasses && m_x != m_xPrev) {
            const double slope = (g - m_gPrev) / (m_x - m_xPrev);
            // Exact when g is a straight line. A slope of −1, an endless swing, gives q = 0.5 and
            // averages x and g; a slope of 0.5, a slow creep, gives q = −1 and steps past g to 2g
            // − x.
            double q = slope / (slope - 1);
            // A slope of 1 divides by zero; the plain half step replaces it.
            if (!std::isfinite(q)) q = 0.5;
            q = std::clamp(q, -5.0, 5.0);
            // Bounding the step to half the current value also keeps the density positive.
            x = std::clamp(q * m_x + (1 - q) * g, 0.5 * m_x, 1.5 * m_x);
        }
        // Both must be stored before m_x moves on, as the next slope needs x and g of the same
        // pass.
        m_xPrev = m_x;
        m_gPrev = g;
        m_x = x;
        return false;
    }

private:
    static constexpr int kPlainPasses = 8;
    double m_x;
    double m_tolerance;
    double m_xPrev = 0, m_gPrev = 0;
    int m_passes = 0;
};

// Reaching either limit unsettled makes evaluateStage return nothing.
constexpr int kExitPasses = 60;
constexpr int kDiffuserPasses = 40;

} // namespace

// Largest ρV over all velocities at fixed total enthalpy and entropy, in kg/(m² s). A scan from 10
// to 900 m/s brackets the peak, then a golden section narrows the 20 m/s around it to about 2e-6
// m/s. Returns 0 when no scanned state can be formed.
double chokedMassFlux(double h0, double s) {
    double best = 0;
    double vBest = 0;
    bool any = false;
    for (int i = 1; i <= 90; ++i) {
        const double V = 10.0 * i;
        const auto st = thermoHS(h0 - V * V / 2, s);
        if (!st) continue;
        const double f = st->rho * V;
        if (!any || f > best) {
            best = f;
            vBest = V;
            any = true;
        }
    }
    if (!any) return 0.0;

    // Keeps the bracket above zero velocity when the first scan step is the best.
    double a = std::max(1.0, vBest - 10);
    double b = vBest + 10;
    double x1 = b - (b - a) * kGolden;
    double x2 = a + (b - a) * kGolden;
    double f1 = fluxAt(h0, s, x1);
    double f2 = fluxAt(h0, s, x2);
    // Tracks the best flux seen, so the result is never below the scan's own maximum, even if
    // states fail during refinement.
    double searched = std::max(f1, f2);
    for (int it = 0; it < 34; ++it) {
        if (f1 > f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - (b - a) * kGolden;
            f1 = fluxAt(h0, s, x1);
            searched = std::max(searched, f1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + (b - a) * kGolden;
            f2 = fluxAt(h0, s, x2);
            searched = std::max(searched, f2);
        }
    }
    return std::max(best, searched);
}

namespace detail {

// Half-step iteration on the eye density: the velocity follows from continuity, the static
// enthalpy from the velocity, the next density from (h1, s0).
std::optional<InducerState> inducerState(const CompressorGeometry& g, const StageInlet& inlet, double m) {
    // evaluateStage uses the same area in its choke test; the two have to change together.
    const double A1 = pi * (g.r1s * g.r1s - g.r1h * g.r1h) * 0.98;
    double rho1 = inlet.rho0;
    double cm1 = 0;
    double h1 = 0;
    for (int pass = 0; pass < 40; ++pass) {
        cm1 = m / (A1 * rho1);
        h1 = inlet.h0 - cm1 * cm1 / 2;
        const auto st = thermoHS(h1, inlet.s0);
        if (!st) return std::nullopt;
        if (std::fabs(st->rho - rho1) < 1e-10 * rho1) {
            rho1 = st->rho;
            break;
        }
        rho1 = (rho1 + st->rho) / 2;
    }
    // The loop needs the density alone; pressure and speed of sound come from this one full state
    // at the end.
    auto full1 = stateHS(h1, inlet.s0);
    if (!full1) return std::nullopt;
    return InducerState{rho1, cm1, h1, std::move(*full1)};
}

// Holds a single entry, compared by exact equality on what inducerState reads: both eye radii, the
// flow and the inlet. A failed state is remembered too. The reference points at the member, so a
// later call with another key changes what it refers to.
const std::optional<InducerState>& InducerStateCache::at(const CompressorGeometry& g, const StageInlet& inlet,
                                                         double m) {
    if (!(filled_ && r1s_ == g.r1s && r1h_ == g.r1h && m_ == m && inlet_ == inlet)) {
        state_ = inducerState(g, inlet, m);
        filled_ = true;
        r1s_ = g.r1s;
        r1h_ = g.r1h;
        m_ = m;
        inlet_ = inlet;
    }
    return state_;
}

} // namespace detail

// Runs without a cache, so the inducer state is solved afresh on each call.
std::optional<EvaluatedStage> evaluateStage(const CompressorGeometry& g, const StageInlet& inlet,
                                            const CompressorInputs& inputs,
                                            std::optional<double> phi, bool chokeCheck, double omega,
                                            double m, double relativeChokeFlux, bool recomputeRelativeChoke) {
    return detail::evaluateStage(g, inlet, inputs, phi, chokeCheck, omega, m, relativeChokeFlux,
                                 recomputeRelativeChoke, nullptr);
}

// With phi given, the exit width follows from the flow coefficient and g.b2 serves merely as a
// start value; without it g.b2 is kept and the exit velocity follows. The width used is returned
// beside the point.
std::optional<EvaluatedStage> detail::evaluateStage(const CompressorGeometry& g, const StageInlet& inlet,
                                                    const CompressorInputs& inputs, std::optional<double> phi,
                                                    bool chokeCheck, double omega, double m,
                                                    double relativeChokeFlux, bool recomputeRelativeChoke,
                                                    InducerStateCache* inducers) {
    const double L = inputs.lossMultiplier;
    const double h01 = inlet.h0;
    const double s01 = inlet.s0;
    const double mu = inlet.mu;
    const int Z = g.mainBlades;
    // Splitters count for three quarters of a blade: 8 main blades with splitters act as 14.
    const double Zeff = g.splitters ? 1.75 * Z : Z;
    const double beta1 = g.beta1Rms;
    const double beta2 = g.backsweep;
    const double eps = g.clearance;
    // This radius divides the eye annulus into two equal areas.
    const double r1rms = std::sqrt((g.r1s * g.r1s + g.r1h * g.r1h) / 2);
    const double r2 = g.r2;
    const double r3 = g.r3;
    // Geometry that leaves the clearance or leakage terms undefined.
    if (!(r2 > g.r1s) || !(Zeff > 0) || !(m > 0)) return std::nullopt;

    // Inducer
    const double A1 = pi * (g.r1s * g.r1s - g.r1h * g.r1h) * 0.98;
    if (chokeCheck && m / A1 > 0.995 * inlet.chokeFlux) return std::nullopt;
    // Has to outlive the reference below, which binds to it when there is no cache.
    std::optional<InducerState> computed;
    const std::optional<InducerState>& inducer =
        inducers ? inducers->at(g, inlet, m) : (computed = inducerState(g, inlet, m));
    if (!inducer) return std::nullopt;
    const double rho1 = inducer->rho1;
    const double cm1 = inducer->cm1;
    const double h1 = inducer->h1;
    const CO2State* full1 = &inducer->full1;

    const double U1rms = omega * r1rms;
    const double U1s = omega * g.r1s;
    const double U1h = omega * g.r1h;
    const double W1s = std::sqrt(cm1 * cm1 + U1s * U1s);
    const double W1h = std::sqrt(cm1 * cm1 + U1h * U1h);
    const double W1m = std::sqrt(cm1 * cm1 + U1rms * U1rms);
    // The inlet has no swirl, so the relative flow angle is atan(U/cm). With U1rms equal to cm1 it
    // is 45°, and a 50° blade sees −5°.
    const double incidence = std::atan(U1rms / cm1) - beta1;

    if (chokeCheck) {
        // In the rotating frame the total enthalpy is higher by U²/2, for example 5000 J/kg at 100
        // m/s. Recomputing costs 126 state calls, hence the option to pass the flux in; it must
        // then belong to the same inlet, speed and eye radii.
        const double flux =
            recomputeRelativeChoke ? chokedMassFlux(h01 + U1rms * U1rms / 2, s01) : relativeChokeFlux;
        if (m / g.throatArea > 0.995 * flux) return std::nullopt;
    }

    // Impeller constants
    const double U2 = omega * r2;
    // Radial blades with Zeff = 16 give 1 − 1/6.96 = 0.856; more blades bring it closer to 1.
    const double slip = 1 - std::sqrt(std::cos(beta2)) / std::pow(Zeff, 0.7);
    const double dhInc = 0.6 * std::pow(W1m * std::sin(incidence), 2) / 2;
    const double s1 = 2 * pi * r1rms * std::cos(beta1) / Z;
    const double hb1 = g.r1s - g.r1h;
    // Hydraulic diameter of a rectangular passage, four times area over perimeter.
    const double Dh1 = 2 * s1 * hb1 / (s1 + hb1);
    const double s2pitch = 2 * pi * r2 * std::cos(beta2) / Zeff;

    // Impeller exit
    double b2 = g.b2;
    double rho2 = 1.25 * rho1;
    DensityIteration exitDensity(rho2, 1e-8);
    bool exitSettled = false;
    double cm2 = 0, ct2 = 0, dhE = 0, W2 = 0, c2 = 0, alpha2 = 0, Df = 0, Cf = 0;
    double dhBl = 0, dhSf = 0, dhCl = 0, dhRc = 0, dhMix = 0, dhLk = 0, dhDf = 0;
    double h02s = 0, p02 = 0, parasitic = 0, h02 = 0, s2 = 0, p2 = 0, h2 = 0;
    // Each pass takes a trial exit density, forms velocities, losses, total and static states from
    // it, and feeds the resulting static density back.
    for (int pass = 0; pass < kExitPasses && !exitSettled; ++pass) {
        rho2 = exitDensity.value();
        if (phi) {
            cm2 = *phi * U2;
            // The width is renewed with every trial density so that cm2 stays exactly phi·U2.
            b2 = m / (2 * pi * r2 * rho2 * cm2 * 0.95);
        } else {
            cm2 = m / (2 * pi * r2 * b2 * rho2 * 0.95);
        }
        // With slip 0.85, cm2/U2 = 0.25 and 45° backsweep the factor is 0.60, so U2 = 300 m/s
        // gives ct2 = 180 m/s and 54000 J/kg of Euler work.
        ct2 = U2 * (slip - (cm2 / U2) * std::tan(beta2));
        // Without positive swirl the impeller adds no work.
        if (!(ct2 > 0)) return std::nullopt;
        dhE = U2 * ct2;
        W2 = std::sqrt((U2 - ct2) * (U2 - ct2) + cm2 * cm2);
        if (!(W2 > 0)) return std::nullopt;
        c2 = std::sqrt(ct2 * ct2 + cm2 * cm2);
        alpha2 = std::atan(ct2 / cm2);
        Df = 1 - W2 / W1s +
             0.75 * (dhE / (U2 * U2)) /
                 ((W1s / W2) * (Zeff / pi) * (1 - g.r1s / r2) + 2 * g.r1s / r2);
        dhBl = 0.05 * Df * Df * U2 * U2;

        const double Dh2 = 2 * s2pitch * b2 / (s2pitch + b2);
        const double Dhyd = (Dh1 + Dh2) / 2;
        // The weights 1, 1, 1, 2 and 3 add up to the 8 in the divisor.
        const double Wbar = (cm1 + c2 + W1s + 2 * W1h + 3 * W2) / 8;
        const double Lb = (pi / 8) * (2 * r2 - (g.r1s + g.r1h) - b2 + 2 * g.Lz) * 2 /
                          (std::cos(beta1) + std::cos(beta2));
        const double Re = Wbar * ((rho1 + rho2) / 2) * Dhyd / mu;
        // The Reynolds floor caps Cf at about 0.0109; the lower bound of 0.0015 takes over near Re
        // = 3e7. The last value also serves the diffuser.
        Cf = std::max(0.0015, 0.0412 * std::pow(std::max(1000.0, Re), -0.1925));
        dhSf = 2 * Cf * Lb * Wbar * Wbar / Dhyd;

        const double X = 4 * pi / (b2 * Zeff) * (g.r1s * g.r1s - g.r1h * g.r1h) /
                         ((r2 - g.r1s) * (1 + rho2 / rho1)) * ct2 * cm1;
        dhCl = 0.6 * (eps / b2) * ct2 * (X > 0 ? std::sqrt(X) : 0.0);
        dhRc = 8e-05 * std::sinh(3.5 * alpha2 * alpha2 * alpha2) * Df * Df * U2 * U2;
        dhMix = 0.28994082840236685 * cm2 * cm2 / 2; // ((1 − 0.65)/0.65)², wake fraction 0.35

        const double bbar = ((g.r1s - g.r1h) + b2) / 2;
        const double rbar = (r1rms + r2) / 2;
        const double Lm = (pi / 4) * ((g.Lz - b2 / 2) + (r2 - r1rms));
        if (!(Lm > 0)) return std::nullopt;
        // Pressure difference across a blade, from the impeller torque spread over the blades. It
        // drives the clearance jet Ucl, whose mass flow sets the leakage work.
        const double dPcl = m * r2 * ct2 / (Zeff * rbar * bbar * Lm);
        const double Ucl = 0.816 * std::sqrt(2 * dPcl / rho2);
        const double mcl = Zeff * rho2 * eps * Lm * Ucl;
        dhLk = mcl * Ucl * U2 / (2 * m);
        dhDf = TC::diskFrictionPower(rho2, mu, omega, r2, 0.02) / m;

        // Internal losses lower this ideal enthalpy and with it p02. Parasitic ones leave p02
        // alone and raise h02 instead: 54000 J/kg of Euler work with 6000 internal and 2000
        // parasitic gives rises of 48000 and 56000.
        h02s = h01 + dhE - L * (dhInc + dhBl + dhSf + dhCl + dhMix);
        if (!std::isfinite(h02s) || !(h02s > h01)) return std::nullopt;
        const auto st02s = thermoHS(h02s, s01);
        if (!st02s) return std::nullopt;
        p02 = st02s->p;
        parasitic = L * (dhRc + dhLk + dhDf);
        h02 = h01 + dhE + parasitic;
        // The pressure from the ideal path and the enthalpy from the real one together fix the
        // exit entropy, which the static state then shares.
        const auto st02 = thermoPH(p02, h02);
        if (!st02) return std::nullopt;
        s2 = st02->s;
        h2 = h02 - c2 * c2 / 2;
        const auto st2 = thermoHS(h2, s2);
        if (!st2) return std::nullopt;
        p2 = st2->p;
        exitSettled = exitDensity.next(st2->rho);
    }
    // A point whose exit density did not settle breaks continuity: absent.
    if (!exitSettled) return std::nullopt;
    rho2 = exitDensity.value();
    const auto full2 = stateHS(h2, s2);
    if (!full2) return std::nullopt;

    // Vaneless diffuser: parallel walls of width b2, angular momentum kept.
    const double ct3 = r2 * ct2 / r3;
    double rho3 = rho2;
    double cm3 = 0, c3sq = 0, dhVld = 0, p3 = 0;
    DensityIteration diffuserDensity(rho3, 1e-8);
    bool diffuserSettled = false;
    for (int pass = 0; pass < kDiffuserPasses && !diffuserSettled; ++pass) {
        rho3 = diffuserDensity.value();
        cm3 = m / (2 * pi * r3 * b2 * rho3);
        c3sq = cm3 * cm3 + ct3 * ct3;
        const double alpha3 = std::atan(ct3 / cm3);
        // Wall friction along the slanted path between the walls; the cosine floor of 0.15 limits
        // that path beyond a mean angle of about 81°. L is already included here, so the loss must
        // not be multiplied by it again.
        dhVld = L * 4 * Cf * (r3 - r2) / (std::max(0.15, std::cos((alpha2 + alpha3) / 2)) * 2 * b2) *
                (c2 * c2 + c3sq) / 4;
        // The ideal enthalpy less the loss gives the total pressure at the diffuser exit, while
        // h02 stays unchanged because no work or heat is added.
        const auto st03p = thermoHS(h02s - dhVld, s01);
        if (!st03p) return std::nullopt;
        const auto st03 = thermoPH(st03p->p, h02);
        if (!st03) return std::nullopt;
        const auto st3 = thermoHS(h02 - c3sq / 2, st03->s);
        if (!st3) return std::nullopt;
        p3 = st3->p;
        diffuserSettled = diffuserDensity.next(st3->rho);
    }
    if (!diffuserSettled) return std::nullopt;
    rho3 = diffuserDensity.value();

    // Volute
    const double dhVol = L * 0.35 * c3sq / 2;
    const double h03s = h02s - dhVld - dhVol;
    if (!std::isfinite(h03s) || !(h03s > h01)) return std::nullopt;
    const auto st03s = thermoHS(h03s, s01);
    if (!st03s) return std::nullopt;

    StagePoint pt;
    pt.massFlow = m;
    pt.omega = omega;
    pt.p03 = st03s->p;
    pt.pr = pt.p03 / inlet.p0;
    pt.eulerWork = dhE;
    pt.parasitic = parasitic;
    pt.dhIsAchieved = h03s - h01;
    const double work = dhE + parasitic;
    // Continuing the example, 5000 J/kg lost in diffuser and volute leaves 43000 of 56000, an
    // efficiency of 0.768.
    pt.etaTT = pt.dhIsAchieved / work;
    pt.cm1 = cm1;
    pt.U1s = U1s;
    pt.W1s = W1s;
    pt.W1h = W1h;
    pt.W1m = W1m;
    pt.U2 = U2;
    pt.cm2 = cm2;
    pt.ct2 = ct2;
    pt.W2 = W2;
    pt.c3m = cm3;
    pt.c3t = ct3;
    pt.h1 = h1;
    pt.p1 = full1->p;
    pt.rho1 = rho1;
    // A state without a speed of sound reports 0, so test for it before dividing by it.
    pt.a1 = full1->speedOfSound.value_or(0.0);
    pt.h2 = h2;
    pt.p2 = p2;
    pt.p02 = p02;
    pt.rho2 = rho2;
    pt.a2 = full2->speedOfSound.value_or(0.0);
    pt.s2 = s2;
    pt.p3 = p3;
    pt.h3 = h02 - c3sq / 2;
    pt.rho3 = rho3;
    pt.h03 = h02;
    pt.incidence = incidence;
    pt.diffusion = Df;
    pt.alpha2 = alpha2;
    pt.slip = slip;
    // Together these ten make up the gap between work and dhIsAchieved, so their fractions add up
    // to 1 − etaTT: 13000/56000 = 0.232 in the example. A new loss has to enter both the enthalpy
    // balance and this table.
    const std::pair<const char*, double> losses[] = {
        {"Incidence", L * dhInc},
        {"Blade loading", L * dhBl},
        {"Skin friction", L * dhSf},
        {"Tip clearance", L * dhCl},
        {"Exit mixing", L * dhMix},
        {"Vaneless diffuser", dhVld},
        {"Volute and exit", dhVol},
        {"Recirculation (parasitic)", L * dhRc},
        {"Leakage (parasitic)", L * dhLk},
        {"Disk friction (parasitic)", L * dhDf},
    };
    pt.losses.reserve(10);
    for (const auto& [name, dh] : losses) pt.losses.push_back({name, dh, dh / work});
    if (!allFinite(pt)) return std::nullopt;
    return EvaluatedStage{std::move(pt), b2};
}

} // namespace CompressorDesigner
