// Multi-stage designer: radius pattern, stage march, scale search and the
// performance figures of the final march.
#include "TurbineDesign/MultiStageDesigner.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/format.h>

#include "TurbineDesign/InputChecks.hpp"

#include "CO2Properties/CO2.hpp"
#include "TurbineDesign/BaljeChart.hpp"
#include "TurbineDesign/MultiStageLayout.hpp"
#include "TurbineDesign/TurbomachineryCorrelations.hpp"

namespace MultiStageDesigner {

namespace {

constexpr double pi = std::numbers::pi;

using InputChecks::requireFinite;
using InputChecks::requirePositive;

// Zweifel blade count: nearest integer (halves away from zero), at least 7.
int bladeCount(double count) {
    // NaN must be caught here: both comparisons below are false for it, so it would reach the cast
    // to int, which is undefined for NaN.
    if (!std::isfinite(count))
        throw TurbineError::invalid("The blade count cannot be formed; check the Zweifel coefficient and the flow coefficient.");
    const double rounded = std::round(count);
    if (rounded < 7) return 7;
    // Tested before the cast because converting a double beyond the range of int is undefined; an
    // infinite count has already been refused above.
    if (rounded > 1e6) throw TurbineError::invalid("The blade count is unreasonably large; check the Zweifel coefficient.");
    return static_cast<int>(rounded);
}

} // namespace

// Gives dimensionless radii only; design multiplies them by the one reference radius it fixes or
// searches. Radial stages grow geometrically, and a rotor takes up 45% of the growth step, leaving
// the rest as room for the next stator. With g = 0.1 the first two pairs are (1, 1.045) and (1.1,
// 1.1495), so the rings cannot overlap.
std::vector<std::pair<double, double>> radiusFactors(const TurbineInputs& in) {
    const int n = std::max(1, in.stages);
    std::vector<std::pair<double, double>> out;
    out.reserve(static_cast<size_t>(n));
    if (in.kind == TurbineKind::axial) {
        out.assign(static_cast<size_t>(n), {1.0, 1.0});
        return out;
    }
    // The floor of 3% holds even for a zero or negative growth input, so each ring lies outside
    // the one before it.
    const double g = std::max(0.03, in.rotRadialGrowth);
    for (int i = 0; i < n; ++i) {
        const double f = std::pow(1 + g, i);
        out.emplace_back(f, f * (1 + 0.45 * g));
    }
    return out;
}

// Marches once through the stages at a given speed and set of radii, without regard to the wanted
// exit pressure; design calls it repeatedly and compares pLast with the target. Pressure, static
// and total enthalpy, entropy and blade height are carried from one rotor exit to the next stator,
// so the order of radii is the flow order.
MarchResult march(const TurbineInputs& in, const std::vector<std::pair<double, double>>& radii,
                  double omega, double h, double s, double mu) {
    MarchResult result;
    result.pLast = in.p01;
    result.hLast = h;
    // With no stages the result is the inlet state itself, and back() on the empty stage list
    // below is never reached.
    if (radii.empty()) return result;

    requirePositive(omega, "Shaft speed");
    requirePositive(in.flowCoefficient, "Flow coefficient");
    requirePositive(in.aspectRatio, "Aspect ratio");
    requirePositive(in.zweifel, "Zweifel coefficient");
    requirePositive(mu, "Viscosity");
    for (const auto& [r2, r3] : radii) {
        requirePositive(r2, "Stage radius");
        requirePositive(r3, "Stage radius");
    }

    const double R = in.reaction;
    const double phi = in.flowCoefficient;
    const double AR = in.aspectRatio;
    const double mdot = in.massFlow;
    const double lm = in.lossMultiplier;
    const bool axial = in.kind == TurbineKind::axial;

    // Static and total enthalpy start equal because the inlet velocity is taken as zero. They part
    // after the first rotor, whose exit velocity is kept. A height b of zero means that no
    // estimate exists yet.
    double pIn = in.p01, hIn = h, h0In = h, sIn = s;
    double b = 0;
    double cm = 0;
    for (const auto& [r2, r3] : radii) {
        StageOut st;
        // 1. Velocities.
        const double U2 = omega * r2, U3 = omega * r3;
        // The through-flow velocity is tied to the rotor-inlet speed and held constant across the
        // stage, so in the outflow machine it rises from stage to stage with the radius.
        cm = phi * U2;
        // Follows from the reaction with no exit swirl: a reaction of 0.5 gives ct2 = U2, an axial
        // relative inlet; a reaction of 0 gives ct2 = 2 U2. At U2 = 200 m/s and 0.5 the stage work
        // U2 * ct2 is 40000 J/kg.
        const double ct2 = 2 * (1 - R) * U2;
        const double c2sq = ct2 * ct2 + cm * cm;
        const double alpha2 = std::atan2(ct2, cm);
        const double h2 = h0In - c2sq / 2;

        // 2. First blade-height estimate.
        const CO2Thermo inlet = CO2::thermoPH(pIn, hIn);
        // Runs for the first stage only; later stages enter with the rotor-exit height of the
        // stage before.
        if (!(b > 0)) b = mdot / (inlet.rho * 2 * pi * r2 * cm);

        // 3. Stator row, three passes.
        double chordS = 0, lossS = 0, p2 = 0, rho2 = inlet.rho;
        // Height, chord, Reynolds number, loss and exit density depend on each other, so they are
        // settled by repeated substitution. The velocities and h2 stay fixed throughout: the
        // stator does no work, and its loss shows only as a lower p2 and hence a lower density and
        // a taller blade.
        for (int pass = 0; pass < 3; ++pass) {
            const double rho = pass == 0 ? inlet.rho : rho2;
            chordS = std::max(0.003, b / AR);
            const double Re = rho * std::sqrt(c2sq) * chordS / mu;
            const double zeta = TC::soderbergLoss(std::fabs(alpha2) / TC::deg, b / chordS, Re);
            lossS = zeta * lm * c2sq / 2;
            // The loss is taken off h2 to get the enthalpy an ideal expansion would reach, and p2
            // is the pressure at that enthalpy and the inlet entropy. The real state at p2 still
            // has enthalpy h2, so its entropy is higher.
            p2 = CO2::thermoHS(h2 - lossS, sIn).p;
            rho2 = CO2::thermoPH(p2, h2).rho;
            b = mdot / (rho2 * 2 * pi * r2 * cm);
        }
        const double b2 = b;
        const double s2 = CO2::thermoPH(p2, h2).s;

        // 4. Rotor row.
        const double wt2 = ct2 - U2;
        const double w2sq = wt2 * wt2 + cm * cm;
        // With no absolute swirl at the exit, the relative tangential velocity there is just -U3.
        const double w3sq = cm * cm + U3 * U3;
        const double beta2 = std::atan2(wt2, cm);
        const double beta3 = std::atan2(-U3, cm);
        const double chordR = std::max(0.003, b2 / AR);
        const double ReR = std::sqrt(w3sq) * rho2 * chordR / mu;
        const double zetaR = TC::soderbergLoss(std::fabs(beta2 - beta3) / TC::deg, b2 / chordR, ReR);

        // 5. Rotor exit from the rothalpy balance.
        const double h3Ideal = h2 + (w2sq - w3sq) / 2 + (U3 * U3 - U2 * U2) / 2;
        // As in the stator, the loss leaves the enthalpy alone and lowers the exit pressure, this
        // time starting from the stator-exit entropy s2.
        const double lossR = zetaR * lm * w3sq / 2;
        const double p3 = CO2::thermoHS(h3Ideal - lossR, s2).p;

        // 6. Tip clearance (Kacker & Okapuu).
        const double rhoP = CO2::thermoPH(p3, h3Ideal).rho;
        const double b3p = mdot / (rhoP * 2 * pi * r3 * cm);
        // Scales the clearance loss by tip radius over mean radius in the axial machine; the
        // outflow machine has no such ratio and uses 1.
        const double k = axial ? (r3 + b3p / 2) / r3 : 1.0;
        const double euler = U2 * ct2;
        const double lossTC =
            std::min(0.5 * euler, 0.93 * in.tipClearance / (std::fabs(std::cos(beta3)) * b3p) * k * euler) * lm;
        // The clearance loss, capped at half the Euler work before the loss multiplier acts, is
        // added as enthalpy at unchanged p3. It thus takes work from the stage and passes a
        // warmer, less dense gas on to the next one.
        const double h3 = h3Ideal + lossTC;

        // 7. Rotor exit state.
        const CO2Thermo exit = CO2::thermoPH(p3, h3);
        const double b3 = mdot / (exit.rho * 2 * pi * r3 * cm);
        const double h03 = h3 + cm * cm / 2;

        // 8. Stage isentropic drop.
        double h3s = h3;
        // A failed property call leaves h3s at h3 and does not end the march, since this drop
        // serves only the stage specific speed.
        try {
            h3s = CO2::thermoPS(p3, sIn).h;
        } catch (const CO2Error&) {
        }

        // 9. Zweifel blade counts.
        const double pitchS =
            chordS * in.zweifel / std::max(0.05, 2 * std::pow(std::cos(alpha2), 2) * std::fabs(std::tan(alpha2)));
        // Pitch over chord is the Zweifel coefficient divided by the loading term. For beta2 = 0
        // and beta3 = -60 degrees the term is 2 * 0.25 * 1.732 = 0.866, so a coefficient of 0.8
        // gives a pitch of 0.92 chords. The floor of 0.05 keeps the pitch finite in a row that
        // hardly turns the flow.
        const double pitchR = chordR * in.zweifel /
                              std::max(0.05, 2 * std::pow(std::cos(beta3), 2) *
                                                 std::fabs(std::tan(beta2) - std::tan(beta3)));

        st.r2 = r2;
        st.r3 = r3;
        st.U2 = U2;
        st.U3 = U3;
        st.cm2 = cm;
        st.ct2 = ct2;
        st.cm3 = cm;
        st.p2 = p2;
        st.h2 = h2;
        st.rho2 = rho2;
        st.b2 = b2;
        st.chordS = chordS;
        st.zS = bladeCount(2 * pi * r2 / pitchS);
        st.p3 = p3;
        st.h3 = h3;
        st.rho3 = exit.rho;
        st.b3 = b3;
        st.chordR = chordR;
        st.zR = bladeCount(2 * pi * r3 / pitchR);
        st.alpha2 = alpha2;
        st.beta2 = beta2;
        st.beta3 = beta3;
        st.hIn = hIn;
        st.h0In = h0In;
        st.pIn = pIn;
        st.sIn = sIn;
        st.h3Ideal = h3Ideal;
        // Equals the Euler work U2 * ct2 less the clearance loss: in the rothalpy balance the U3
        // terms cancel, and row losses act only through the pressure.
        st.work = h0In - h03;
        st.lossS = lossS;
        st.lossR = lossR;
        st.lossTC = lossTC;
        st.dhIsStage = h0In - h3s;
        result.stages.push_back(st);

        // 11. Next stage.
        pIn = p3;
        // The total enthalpy is handed on with the static one, so the exit kinetic energy of a
        // stage is not lost to the next.
        hIn = h3;
        h0In = h03;
        sIn = exit.s;
        b = b3;
    }
    result.pLast = result.stages.back().p3;
    result.hLast = result.stages.back().h3;
    result.cmLast = cm;
    return result;
}

// Fixes either the speed or the radius, searches the other until the march ends at the exit
// pressure, then forms the figures from one last march. The order at the end matters: shaft power
// and rpm must be set before the dimensions and checks, and the stations before the nozzle.
TurbineDesign design(const TurbineInputs& in) {
    InputChecks::requireTurbineInputs(in);
    InputChecks::requireCount(in.stages, "Stages", minStages, maxStages);
    requireFinite(in.rotRadialGrowth, "Radial growth per stage");
    // Below these the blade heights, chords and counts leave the range of
    // finite numbers; above them no stage of the loss set is meant.
    InputChecks::requireRange(in.flowCoefficient, "Flow coefficient cm/U",
                              in.flowCoefficient >= 0.05 && in.flowCoefficient <= 2, "between 0.05 and 2");
    InputChecks::requireRange(in.aspectRatio, "Aspect ratio h/c", in.aspectRatio >= 0.1 && in.aspectRatio <= 10,
                              "between 0.1 and 10");
    InputChecks::requireRange(in.zweifel, "Zweifel coefficient", in.zweifel >= 0.2 && in.zweifel <= 2,
                              "between 0.2 and 2");

    // Inlet, exit and guards.
    const CO2State inlet = CO2::stateTP(in.T01, in.p01);
    const double h01 = inlet.h, s01 = inlet.s;
    const CO2Thermo exitIs = CO2::thermoPS(in.pExit, s01);
    const double dhIs = h01 - exitIs.h;
    // Written as negated comparisons so that NaN is refused too. A drop of 100 J/kg or less counts
    // as no expansion, which keeps later divisions by dhIs well defined.
    if (!(dhIs > 100) || !(in.massFlow > 0))
        throw TurbineError::invalid("No expansion: the exit pressure must be below the inlet pressure.");
    const double mu = inlet.viscosity.value_or(3e-5);
    const auto factors = radiusFactors(in);
    const double R = in.reaction;
    if (!(R >= 0 && R < 0.95)) throw TurbineError::invalid("Reaction must be between 0 and 0.95.");
    requirePositive(in.flowCoefficient, "Flow coefficient");
    requirePositive(in.aspectRatio, "Aspect ratio");
    requirePositive(in.zweifel, "Zweifel coefficient");
    double S = 0;
    for (const auto& f : factors) S += f.first * f.first;

    // In this one mode the inner radius is given and the unknown x of the search is the angular
    // speed; otherwise the speed is settled first and x is the reference radius.
    const bool speedSearch = in.kind == TurbineKind::radialOutflow && in.speedMode == SpeedMode::automatic &&
                             in.rotFixInnerRadius;
    if (speedSearch) requirePositive(in.rotInnerRadius, "Inner rotor radius");
    const double omegaMax = in.maxRPM * pi / 30;

    std::vector<std::string> warnings;
    double omega = 0;
    if (!speedSearch) {
        if (in.speedMode == SpeedMode::fixed) {
            requirePositive(in.rpm, "Shaft speed (rpm)");
            omega = in.rpm * pi / 30;
        } else {
            const double n = std::max(1, in.stages);
            // Dividing by n^0.75 makes each stage, with its nth part of the drop, work near a
            // specific speed of 1.0 (axial) or 0.8 (outflow). For four axial stages the machine
            // value is 0.354.
            const double Ns = (in.kind == TurbineKind::axial ? 1.0 : 0.8) * std::pow(n, -0.75);
            const double Q = in.massFlow / exitIs.rho;
            omega = Ns * std::pow(dhIs, 0.75) / std::sqrt(Q);
        }
        if (omega > omegaMax) {
            warnings.push_back(fmt::format("Speed {:.0f} rpm exceeds the {:.0f} rpm limit; designed at the limit.",
                                           omega * 30 / pi, in.maxRPM));
            omega = omegaMax;
        }
    }

    // Scale search.
    auto radiiAt = [&](double x) {
        std::vector<std::pair<double, double>> radii;
        radii.reserve(factors.size());
        const double scale = speedSearch ? in.rotInnerRadius : x;
        for (const auto& f : factors) radii.emplace_back(f.first * scale, f.second * scale);
        return radii;
    };
    auto marchAt = [&](double x) {
        return march(in, radiiAt(x), speedSearch ? x : omega, h01, s01, mu);
    };
    // Positive while the march still ends above the exit pressure, so x is too small; negative
    // when it has expanded too far. No value means that a property call failed on the way.
    auto F = [&](double x) -> std::optional<double> {
        try {
            return marchAt(x).pLast - in.pExit;
        } catch (const CO2Error&) {
            return std::nullopt;
        }
    };
    // Total stage work is 2 (1 - R) U^2 S, with U the speed at the reference radius, and is set to
    // 90% of the isentropic drop. With R = 0.5, S = 1 and dhIs = 100000 J/kg, U is 300 m/s; at
    // 3000 rad/s that is a radius of 0.1 m.
    const double x0 = std::sqrt(0.9 * dhIs / (2 * (1 - R) * S)) / (speedSearch ? in.rotInnerRadius : omega);
    const std::string noMatch = fmt::format(
        "Could not match the exit pressure with {} stage(s); change the stage count, reaction or flow coefficient.",
        in.stages);

    double lo = 0.3 * x0, hi = 1.6 * x0;
    double Flo = F(lo).value_or(-1e9);
    std::optional<double> FhiOpt = F(hi);
    double Fhi = FhiOpt.value_or(-1e9);
    for (int i = 0; i < 10 && Flo < 0; ++i) {
        lo *= 0.6;
        Flo = F(lo).value_or(-1e9);
    }
    // Widens upwards until the exit pressure is undershot. A failed march ends the widening, since
    // it already serves as the upper end of the bracket.
    for (int i = 0; i < 10 && Fhi > 0; ++i) {
        hi *= 1.4;
        FhiOpt = F(hi);
        if (!FhiOpt) {
            Fhi = -1e9;
            break;
        }
        Fhi = *FhiOpt;
    }
    if (!(Flo > 0 && Fhi < 0)) throw TurbineError::invalid(noMatch);
    // Bisection keeps lo where the pressure is still too high and hi where it is too low or the
    // march fails. About 30 halvings reach the relative width of 1e-9, so the limit of 50 is
    // seldom what ends it.
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2;
        const auto Fm = F(mid);
        if (Fm && *Fm > 0) lo = mid;
        else hi = mid;
        if ((hi - lo) / mid < 1e-9) break;
    }
    const double xStar = (lo + hi) / 2;
    if (speedSearch) {
        // Only a warning here: cutting the speed to the limit, as done above for a chosen speed,
        // would undo the pressure match at the fixed radius.
        if (xStar > omegaMax)
            warnings.push_back(fmt::format(
                "Speed for the {:.0f} mm inner radius is {:.0f} rpm, above the {:.0f} rpm limit; switch to fixed rpm or add stages.",
                in.rotInnerRadius * 1000, xStar * 30 / pi, in.maxRPM));
        omega = xStar;
    }
    const MarchResult final = marchAt(xStar);
    const auto& st = final.stages;
    const double c3 = final.cmLast;

    // Exit state and disk friction.
    const CO2State exitState = CO2::statePH(final.pLast, final.hLast);
    const double rhoE = exitState.rho;
    const double muE = exitState.viscosity.value_or(mu);
    const RotorMaterial& material = RotorMaterial::named(in.materialName);
    double Pdf = 0;
    // The outflow machine is charged for its single disk at the last rotor radius and exit
    // density; the axial one for two faces per stage at the hub radius, each at its own density.
    if (in.kind == TurbineKind::radialOutflow) {
        Pdf = TC::diskFrictionPower(rhoE, muE, omega, st.back().r3, 0.03);
    } else {
        for (const auto& s : st) {
            const double rHub = s.r3 - s.b3 / 2;
            if (s.rho3 > 0 && mu > 0 && omega > 0 && rHub > 0)
                Pdf += 2 * TC::diskFrictionPower(s.rho3, mu, omega, rHub, 0.05);
        }
    }
    Pdf *= in.lossMultiplier;

    // Performance figures.
    TurbineDesign d;
    d.inputs = in;
    d.rpm = omega * 30 / pi;
    d.dhIsTS = dhIs;
    double workSum = 0;
    for (const auto& s : st) workSum += s.work;
    d.eulerWork = workSum;
    d.diskFrictionPower = Pdf;
    d.shaftPower = in.massFlow * workSum - Pdf;
    const double wnet = d.shaftPower / in.massFlow;
    d.etaTS = wnet / dhIs;
    {
        const double h03 = final.hLast + c3 * c3 / 2;
        // Stands in as the total exit pressure when the property call below fails.
        double p03 = in.pExit;
        try {
            p03 = CO2::thermoHS(h03, exitState.s).p;
        } catch (const CO2Error&) {
        }
        try {
            const double h03s = CO2::thermoPS(p03, s01).h;
            d.dhIsTT = h01 - h03s;
            d.etaTT = wnet / d.dhIsTT;
        } catch (const CO2Error&) {
            // Without a total-to-total drop, both figures fall back to the total-to-static ones.
            d.dhIsTT = dhIs;
            d.etaTT = d.etaTS;
        }
    }
    const double Qe = in.massFlow / rhoE;
    d.exitVolumeFlow = Qe;
    d.referenceDiameter = 2 * st.front().r2;
    d.specificSpeed = omega * std::sqrt(Qe) / std::pow(dhIs, 0.75);
    d.specificDiameter = d.referenceDiameter * std::pow(dhIs, 0.25) / std::sqrt(Qe);
    d.velocityRatio = st.front().U2 / std::sqrt(2 * dhIs);
    // The drop is held to at least 1 J/kg, because a zero or negative one has no usable power of
    // 0.75.
    for (const auto& s : st)
        d.stageSpecificSpeeds.push_back(omega * std::sqrt(in.massFlow / s.rho3) / std::pow(std::max(1.0, s.dhIsStage), 0.75));

    // Stations and velocity triangles.
    MultiStageLayout::addStations(d, st, h01);

    // Loss breakdown.
    {
        double sumS = 0, sumR = 0, sumTC = 0;
        for (const auto& s : st) {
            sumS += s.lossS;
            sumR += s.lossR;
            sumTC += s.lossTC;
        }
        d.losses = {{"Stator rows (profile + secondary)", sumS, 0},
                    {"Rotor rows (profile + secondary)", sumR, 0},
                    {"Tip clearance", sumTC, 0},
                    {"Disk friction", Pdf / in.massFlow, 0},
                    {"Exit kinetic energy", c3 * c3 / 2, 0}};
        // The entries are made to add up to the gap between ideal drop and net work. With dhIs =
        // 100000, wnet = 85000 and losses of 16000 J/kg, a reheat entry of -1000 is added and the
        // fractions sum to 0.15, which is 1 - etaTS. Gaps within 0.1% of dhIs are left out.
        double sigma = 0;
        for (const auto& l : d.losses) sigma += l.dh;
        const double shortfall = dhIs - wnet;
        if (std::fabs(sigma - shortfall) > 0.001 * dhIs)
            d.losses.push_back({sigma > shortfall ? "Reheat recovery (multi-stage)" : "Other / reheat",
                                shortfall - sigma, 0});
        for (auto& l : d.losses) l.fraction = l.dh / dhIs;
    }

    // Assigned before the layout calls, which append their own warnings; done later, it would wipe
    // them out.
    d.warnings = warnings;
    const TC::Shaft shaft = MultiStageLayout::addDimensionsAndChecks(d, st, material, omega, speedSearch);
    MultiStageLayout::addProfile(d, st, shaft);
    MultiStageLayout::addNozzle(d, st, h01, s01);

    // Reaction, rotor geometry and chart efficiency.
    {
        // Rotor static drops over whole-stage static drops, summed over the machine, both taken
        // before clearance loss. The result can differ from the input reaction.
        double num = 0, den = 0;
        for (const auto& s : st) {
            num += s.h2 - s.h3Ideal;
            den += s.hIn - s.h3Ideal;
        }
        d.reaction = den > 0 ? num / den : 0;
    }
    MultiStageLayout::addRotor(d, st, shaft);
    double meanNs = 0;
    for (double ns : d.stageSpecificSpeeds) meanNs += ns;
    meanNs /= static_cast<double>(d.stageSpecificSpeeds.size());
    d.etaChart = TurbineDesigner::chartEfficiency(in.kind, meanNs);
    d.solveSeconds = 0;
    return d;
}

} // namespace MultiStageDesigner
