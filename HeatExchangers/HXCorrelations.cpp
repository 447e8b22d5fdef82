// Film coefficients and friction of the exchanger sides.
//
// Channels and tubes: Gnielinski (1976) with Petukhov friction, laminar fully
// developed limits, Ngo et al. (2007) for zigzag and S-shaped-fin PCHE
// channels. CO2 near the pseudo-critical line: a wall-to-bulk property factor
// after Jackson (2002) when heated and Dang & Hihara (2004) when cooled.
// Two-phase CO2: Shah (1979) condensation with homogeneous friction. Shell
// side: Kern (1950). Finned tube banks: Briggs & Young (1963) with Robinson &
// Briggs (1966) friction and Schmidt's fin efficiency.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/HXSizingModel.hpp"

namespace HXDesigner {

namespace {

// Petukhov friction factor (Darcy).
double petukhov(double Re) {
    // The expression under the square reaches zero near Re = 8, so callers hold Re at 2300 or
    // more. At Re = 10,000 it gives about 0.0315.
    const double a = 0.79 * std::log(Re) - 1.64;
    return 1 / (a * a);
}

// f must be the Darcy factor, as petukhov returns it. The Re − 1000 term turns negative below
// 1000, which callers avoid by limiting Re from below.
double gnielinskiNu(double Re, double Pr, double f) {
    return (f / 8) * (Re - 1000) * Pr / (1 + 12.7 * std::sqrt(f / 8) * (std::pow(Pr, 2.0 / 3.0) - 1));
}

// The wall-to-bulk factor on Nu near the pseudo-critical line, with its word;
// none outside the window or when a property state fails.
struct NearCritical {
    double ratio = 1;
    // Ends up in the segment note, where nearPseudoCritical searches for "Jackson" and "Dang", so
    // the wording is more than display text.
    const char* word = "";
};

// Computes a near-critical Nu and divides it by the plain Gnielinski Nu at the same Re, leaving
// the caller a factor to multiply in. An empty result means the caller keeps its own Nu.
std::optional<NearCritical> nearCriticalFactor(const SideModel& side, const NodeState& mean, double Re, double Pr,
                                               double Tw, BulkEnthalpy* bulk) {
    const double P = mean.p / 100000;
    // The pressure window is in bar. Written as negated comparisons, the tests also reject NaN,
    // which fails every comparison.
    if (!(P > 73.8 && P < 150) || !(Re > 4000)) return std::nullopt;
    const double Tb = mean.T;
    const double Tpc = pseudoCriticalTemperature(mean.p);
    // The span from bulk to wall temperature must reach into the band from 25 K below to 40 K
    // above the pseudo-critical temperature. Either end may lie outside it.
    if (!(std::max(Tb, Tw) > Tpc - 25) || !(std::min(Tb, Tw) < Tpc + 40)) return std::nullopt;
    // cpBar below divides by this difference, so a wall practically at bulk temperature gets no
    // factor.
    if (!(std::abs(Tw - Tb) > 0.05)) return std::nullopt;

    CO2State wall;
    try {
        wall = CO2::stateTP(Tw, mean.p);
    } catch (const CO2Error&) {
        return std::nullopt;
    }
    BulkEnthalpy local;
    BulkEnthalpy& b = bulk ? *bulk : local;
    // The flag is set before the property call, so a failed lookup is remembered and not repeated.
    // A cached value belongs to one bulk temperature and pressure; reusing the object for another
    // node would give a wrong cpBar.
    if (!b.known) {
        b.known = true;
        try {
            b.h = CO2::thermoTP(Tb, mean.p).h;
        } catch (const CO2Error&) {
            b.h.reset();
        }
    }
    if (!b.h || !wall.cp) return std::nullopt;
    // Mean heat capacity between bulk and wall from the enthalpy difference, which captures a cp
    // peak lying between the two.
    const double cpBar = (wall.h - *b.h) / (Tw - Tb);
    const double rho = mean.props.rho, cp = mean.props.cp, mu = mean.props.mu, k = mean.props.k;

    const double ReG = std::max(2300.0, Re);
    const double NuG = gnielinskiNu(ReG, Pr, petukhov(ReG));

    NearCritical out;
    double Nuc = 0;
    if (side.heating) {
        // The exponent rises above 0.4 when the wall is hotter than pseudo-critical and the bulk
        // is still below it. With Tw / Tpc = 1.1 it is 0.4 + 0.2 × 0.1 = 0.42. Once the bulk has
        // passed the line, the second branch fades that increase out, to nothing at 1.2 · Tpc.
        double n = 0.4;
        if (Tb < Tpc && Tpc < Tw) n = 0.4 + 0.2 * (Tw / Tpc - 1);
        else if (Tpc <= Tb && Tb <= 1.2 * Tpc && Tw > Tb) n = 0.4 + 0.2 * (Tw / Tpc - 1) * (1 - 5 * (Tb / Tpc - 1));
        Nuc = 0.0183 * std::pow(Re, 0.82) * std::pow(Pr, 0.5) * std::pow(wall.rho / rho, 0.3) *
              std::pow(std::max(1.0, cpBar) / cp, n);
        out.word = "Jackson";
    } else {
        CO2State film;
        try {
            film = CO2::stateTP((Tb + Tw) / 2, mean.p);
        } catch (const CO2Error&) {
            return std::nullopt;
        }
        if (!film.viscosity || !film.conductivity) return std::nullopt;
        double PrF = Pr;
        // When the mean heat capacity exceeds the bulk one, the Prandtl number uses it with the
        // larger of the bulk and film viscosity-to-conductivity ratios. Otherwise the bulk Prandtl
        // number stays.
        if (cpBar > cp) PrF = mu / k >= *film.viscosity / *film.conductivity ? cpBar * mu / k
                                                                              : cpBar * *film.viscosity / *film.conductivity;
        const double a = 1.82 * std::log10(Re) - 1.64;
        const double fF = 1 / (a * a); // Filonenko
        Nuc = (fF / 8) * (Re - 1000) * PrF / (1.07 + 12.7 * std::sqrt(fF / 8) * (std::pow(PrF, 2.0 / 3.0) - 1));
        out.word = "Dang & Hihara";
    }
    const double ratio = Nuc / NuG;
    // Checked before the clamp, which can't be relied on to stop a NaN.
    if (!std::isfinite(ratio)) return std::nullopt;
    out.ratio = std::clamp(ratio, 0.25, 3.0);
    return out;
}

SideResult channelSide(const SideModel& side, const SideModel::Channel& ch, const NodeState& mean, double m,
                       double Tw, BulkEnthalpy* bulk) {
    // Mass flux on the side's free area; Re, film coefficient and gradient all follow from it.
    const double G = m / side.flowArea;
    const FluidProps& pr = mean.props;
    const double Re = G * side.Dh / pr.mu;
    SideResult r;

    if (mean.twoPhase) {
        // Shah (1979): liquid-only coefficient, mixture friction.
        const FluidProps& l = mean.twoPhase->liq;
        // Shah's base coefficient takes the whole flow as liquid, while Re above uses the mixture
        // properties and serves the friction.
        const double ReL = G * side.Dh / l.mu;
        const double PrL = l.mu * l.cp / l.k;
        const double hLO = 0.023 * std::pow(ReL, 0.8) * std::pow(PrL, 0.4) * l.k / side.Dh;
        // At x = 1 both terms of the Shah bracket would be zero and the coefficient would vanish,
        // so the quality is kept just inside the ends.
        const double x = std::clamp(mean.twoPhase->x, 0.001, 0.999);
        const double pRed = mean.p / 7377300; // reduced pressure
        r.h = hLO * (std::pow(1 - x, 0.8) + 3.8 * std::pow(x, 0.76) * std::pow(1 - x, 0.04) / std::pow(pRed, 0.38));
        double f = 0;
        // Below Re = 1 the laminar factor is frozen, so zero flow doesn't divide by zero.
        if (Re <= 1) f = ch.lamFRe;
        else if (Re <= 2300) f = ch.lamFRe / Re;
        else {
            const double fP = petukhov(std::max(4000.0, Re));
            f = Re < 4000 ? ch.lamFRe / 2300 + (Re - 2300) / 1700 * (fP - ch.lamFRe / 2300) : fP;
        }
        r.gradient = ch.pathFactor * f / side.Dh * G * G / (2 * pr.rho);
        r.Re = Re;
        r.Pr = PrL;
        r.note = "Shah condensation";
        return r;
    }

    const double Pr = pr.cp * pr.mu / pr.k;
    double Nu = 0, f = 0;
    if (Re <= 1) {
        Nu = ch.lamNu;
        f = ch.lamFRe;
    } else if (Re <= 2300) {
        Nu = ch.lamNu;
        f = ch.lamFRe / Re;
    } else {
        // Evaluated at Re = 4000 or above, which gives the transition range a fixed turbulent end
        // to blend towards.
        const auto [Nut, ft] = channelCorrelation(ch.corr, std::max(4000.0, Re), Pr);
        if (Re >= 4000) {
            Nu = Nut;
            f = ft;
        } else {
            // Linear from the laminar value at 2300 to the turbulent one at 4000, so neither Nu
            // nor f jumps. Re = 3150 gives w = 0.5.
            const double w = (Re - 2300) / 1700;
            Nu = ch.lamNu + w * (Nut - ch.lamNu);
            f = ch.lamFRe / 2300 + w * (ft - ch.lamFRe / 2300);
        }
    }
    if (Re < 2300) r.note = "Laminar";
    else if (ch.corr == ChannelCorr::zigzag) r.note = "Ngo zigzag";
    else if (ch.corr == ChannelCorr::sFin) r.note = "Ngo S-fin";
    else r.note = Re < 4000 ? "Transition" : "Gnielinski";

    if (side.isCO2) {
        // The factor scales Nu alone; friction stays as computed above.
        if (const auto nc = nearCriticalFactor(side, mean, Re, Pr, Tw, bulk)) {
            Nu *= nc->ratio;
            r.note += fmt::format(" × {} {:.2f}", nc->word, nc->ratio);
        }
    }
    r.h = Nu * pr.k / side.Dh;
    r.gradient = ch.pathFactor * f / side.Dh * G * G / (2 * pr.rho);
    r.Re = Re;
    r.Pr = Pr;
    return r;
}

SideResult shellSide(const SideModel& side, const SideModel::ShellKern& sh, const NodeState& mean, double m) {
    const FluidProps& p = mean.props;
    const double Gs = m / side.flowArea;
    // The floor keeps the logarithm and the power below finite when the flow is zero.
    const double Re = std::max(10.0, sh.De * Gs / p.mu);
    const double Pr = p.cp * p.mu / p.k;
    SideResult r;
    r.h = 0.36 * std::pow(Re, 0.55) * std::cbrt(Pr) * p.k / sh.De;
    const double f = std::exp(0.576 - 0.19 * std::log(Re));
    // Kern's drop per baffle space spread over the baffle spacing.
    r.gradient = f * Gs * Gs * sh.Ds / (2 * p.rho * sh.De * sh.B);
    r.Re = Re;
    r.Pr = Pr;
    r.note = "Kern";
    return r;
}

SideResult finSide(const SideModel& side, const SideModel::FinBank& b, const NodeState& mean, double m) {
    const FluidProps& p = mean.props;
    const double G = m / b.Amin;
    const double Re = std::max(100.0, b.Do * G / p.mu);
    const double Pr = p.cp * p.mu / p.k;
    const double ho = 0.134 * std::pow(Re, 0.681) * std::cbrt(Pr) * std::pow(b.finS / b.finH, 0.2) *
                      std::pow(b.finS / b.finT, 0.1134) * p.k / b.Do;
    // Schmidt's equivalent-fin approximation of the annular fin efficiency.
    const double ro = b.Do / 2;
    // The fin tip radius includes half the fin thickness, which accounts for heat passing through
    // the tip edge.
    const double reRo = (ro + b.finH + b.finT / 2) / ro;
    const double phi = (reRo - 1) * (1 + 0.35 * std::log(reRo));
    const double mf = std::sqrt(2 * ho / (b.finK * b.finT));
    const double X = mf * ro * phi;
    // tanh(X)/X tends to 1 as X goes to 0, and the branch avoids 0/0 there. X = 1 gives 0.76.
    const double eta = X > 1e-6 ? std::tanh(X) / X : 1.0;
    // Bare tube counts as fully effective, so only the finned share loses: a fraction of 0.95 at η
    // = 0.8 gives 0.81.
    const double etaO = 1 - b.finAreaFraction * (1 - eta);
    const double f = 18.93 * std::pow(Re, -0.316) * std::pow(b.pt / b.Do, -0.927) * std::pow(b.pt / b.pd, 0.515);
    SideResult r;
    r.h = ho * etaO;
    r.gradient = b.rowsPerX * 2 * f * G * G / p.rho;
    r.Re = Re;
    r.Pr = Pr;
    r.note = fmt::format("Briggs & Young, fin η {:.2f}", eta);
    (void)side;
    return r;
}

bool anyNote(const std::vector<HXSegment>& segments, std::string_view word) {
    return std::any_of(segments.begin(), segments.end(), [word](const HXSegment& s) {
        return s.noteHot.find(word) != std::string::npos || s.noteCold.find(word) != std::string::npos;
    });
}

} // namespace

// Returns Nu first, then f. The two Ngo fits use Re as given, while the Gnielinski case raises it
// to at least 2300.
std::pair<double, double> channelCorrelation(ChannelCorr corr, double Re, double Pr) {
    switch (corr) {
    case ChannelCorr::zigzag: return {0.1696 * std::pow(Re, 0.629) * std::pow(Pr, 0.317), 0.7696 * std::pow(Re, -0.091)};
    case ChannelCorr::sFin: return {0.174 * std::pow(Re, 0.593) * std::pow(Pr, 0.43), 1.818 * std::pow(Re, -0.34)};
    case ChannelCorr::gnielinski: break;
    }
    const double ReP = std::max(2300.0, Re);
    const double f = petukhov(ReP);
    return {gnielinskiNu(ReP, Pr, f), f};
}

// Takes Pa and returns kelvin, though the fit itself is in bar and °C. 80 bar gives about 307.8 K.
double pseudoCriticalTemperature(double p) {
    const double P = p / 100000;
    return -0.0005608 * P * P * P + 0.01773 * std::pow(P, 2.5) - 0.1657 * P * P + 6.124 * P - 122.6 + 273.15;
}

// Tw and bulk matter to channels alone. The last line assumes a fin bank, so a new kind needs its
// own branch or std::get throws.
SideResult sideCoefficient(const SideModel& side, const NodeState& mean, double m, double Tw, BulkEnthalpy* bulk) {
    if (const auto* ch = std::get_if<SideModel::Channel>(&side.kind)) return channelSide(side, *ch, mean, m, Tw, bulk);
    if (const auto* sh = std::get_if<SideModel::ShellKern>(&side.kind)) return shellSide(side, *sh, mean, m);
    return finSide(side, std::get<SideModel::FinBank>(side.kind), mean, m);
}

bool nearPseudoCritical(const std::vector<HXSegment>& segments) {
    return anyNote(segments, "Jackson") || anyNote(segments, "Dang");
}

bool twoPhaseUsed(const std::vector<HXSegment>& segments) { return anyNote(segments, "Shah"); }

} // namespace HXDesigner
