// Radial-inflow design: duty, tip speed and shaft speed, core evaluations,
// stations, nozzle choking, back-face friction, performance and the result.
#include "TurbineDesign/RadialInflowDesigner.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include <fmt/format.h>

#include "TurbineDesign/BaljeChart.hpp"

namespace RadialInflowDesigner {

namespace {
// Carries a radial-inflow design from inputs to the published result. The isentropic drop fixes
// the tip speed, the tip speed and a shaft speed feed the core evaluation, and the chosen core
// then supplies stations, nozzle throat, disk friction, efficiencies, losses and checks. If the
// requested or optimum speed exceeds the rpm limit, a search over velocity ratio at that limit may
// replace the core. Everything after that choice reads the final core, so speed and ratio must be
// settled before the stations are built.
constexpr double pi = std::numbers::pi;
// Target specific speed ω·√Q / dhIs^0.75, with Q the exit volume flow; the optimum-speed mode
// solves it for ω.
constexpr double kOptimumNs = 0.55;
// The lowest velocity ratio a radial-inflow design takes (the floor of the
// Balje chart's optimum ratio).
constexpr double kLowestRatio = 0.35;

// Total-to-static efficiency of a core evaluation with its back-face disk
// friction, as the design reports it; none when the core has no result.
std::optional<double> efficiencyOf(const TurbineInputs& in, const Core& c, double dhIs) {
    // Stays zero when the rotor-inlet state has no viscosity or cannot be evaluated, the same
    // fallback the design uses, so the search ranks cores by the efficiency that is later
    // reported.
    double diskFriction = 0.0;
    try {
        const CO2State s2 = CO2::statePH(c.p2, c.h2);
        if (s2.viscosity)
            diskFriction = in.lossMultiplier * TC::diskFrictionPower(s2.rho, *s2.viscosity, c.omega, c.r2,
                                                                     in.backfaceGapRatio);
    } catch (const CO2Error&) {
    }
    const double eta = (c.dh0 - diskFriction / in.massFlow) / dhIs;
    // A NaN must not reach the search: every comparison with it is false, so a NaN in the first
    // grid entry could never be beaten.
    if (!std::isfinite(eta)) return std::nullopt;
    return eta;
}

} // namespace

// Finds the velocity ratio with the best efficiency at a fixed shaft speed. A coarse grid locates
// the promising region, then a golden-section search refines it. Returns none when no grid point
// gives a usable core. Since ω is fixed, a lower ratio means a smaller wheel: r2 = ratio·c0s/ω.
std::optional<Core> bestAtSpeed(const TurbineInputs& in, double omega, double c0s, double ratioMax, double h01,
                                double s01, double dhIs, const std::optional<Core>& atRatioMax) {
    struct Trial {
        double ratio;
        std::optional<Core> core;
        double eta;
    };
    auto trial = [&](double ratio) -> Trial {
        try {
            Core c = core(in, omega, ratio * c0s, h01, s01, dhIs);
            if (const auto eta = efficiencyOf(in, c, dhIs)) return {ratio, std::move(c), *eta};
        } catch (const TurbineError&) {
        } catch (const CO2Error&) {
        }
        // Minus infinity lets a failed ratio take part in comparisons and lose to every finite
        // efficiency, so failures do not stop the search.
        return {ratio, std::nullopt, -std::numeric_limits<double>::infinity()};
    };
    // If the entered ratio is already below the floor, the range collapses to that one ratio
    // instead of running upward past it.
    const double lo = std::min(kLowestRatio, ratioMax);
    constexpr int steps = 16;
    std::vector<Trial> grid;
    grid.reserve(steps + 1);
    // These are the 16 points below ratioMax; the end point is added separately. From 0.35 to 0.67
    // the step is 0.02, the last point here is 0.65 and 0.67 becomes the 17th.
    for (int k = 0; k < steps; ++k) grid.push_back(trial(lo + (ratioMax - lo) * k / steps));
    // The caller has already evaluated this core, so it is scored without running the iteration
    // again.
    if (atRatioMax) {
        const auto eta = efficiencyOf(in, *atRatioMax, dhIs);
        grid.push_back({ratioMax, atRatioMax, eta.value_or(-std::numeric_limits<double>::infinity())});
    } else {
        grid.push_back(trial(ratioMax));
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < grid.size(); ++k)
        if (grid[k].eta > grid[best].eta) best = k;
    // The winner lacks a core only if no grid point had a finite efficiency.
    if (!grid[best].core) return std::nullopt;

    // Golden section between the grid neighbours of the best ratio.
    Trial top = grid[best];
    // The bracket spans one grid step on each side of the best point, or a single step when the
    // best point is at an end of the range.
    double a = grid[best == 0 ? 0 : best - 1].ratio;
    double b = grid[std::min(best + 1, grid.size() - 1)].ratio;
    constexpr double g = 0.6180339887498949;
    Trial x1 = trial(b - g * (b - a));
    Trial x2 = trial(a + g * (b - a));
    // Each pass costs one core evaluation and shrinks the bracket by 0.618. After 18 passes about
    // 0.00017 of it is left, so a width of 0.04 ends near 0.000007.
    for (int it = 0; it < 18; ++it) {
        // When the left point wins, the part beyond x2 is dropped and the old x1 lands exactly
        // where the new x2 belongs, because g² = 1 − g. The other branch mirrors this, and also
        // handles ties, including two failed trials.
        if (x1.eta > x2.eta) {
            b = x2.ratio;
            x2 = x1;
            x1 = trial(b - g * (b - a));
        } else {
            a = x1.ratio;
            x1 = x2;
            x2 = trial(a + g * (b - a));
        }
        // The best trial is remembered apart from the bracket, so the result is never worse than
        // the best grid point even if the efficiency is not single-peaked or some trials fail.
        for (const Trial* t : {&x1, &x2})
            if (t->eta > top.eta) top = *t;
    }
    return top.core;
}

// Throws when the inputs are invalid, when there is no usable expansion, or when no core can be
// found; lesser problems are collected as warnings in the result.
TurbineDesign design(const TurbineInputs& in) {
    validate(in);
    const double mdot = in.massFlow;
    const double LM = in.lossMultiplier;
    std::vector<std::string> warnings;

    // 1. Duty.
    const CO2State inlet = CO2::stateTP(in.T01, in.p01);
    const double h01 = inlet.h;
    const double s01 = inlet.s;
    const CO2Thermo isentropicExit = CO2::thermoPS(in.pExit, s01);
    const double dhIs = h01 - isentropicExit.h;
    // Written as negated comparisons so that a NaN is rejected too. Drops of 100 J/kg or less
    // count as no expansion.
    if (!(dhIs > 100.0) || !(mdot > 0.0))
        throw TurbineError::invalid("No expansion: the exit pressure must be below the inlet pressure.");

    // 2. Tip speed.
    const double c0s = std::sqrt(2.0 * dhIs);
    // For example, dhIs = 80 kJ/kg gives c0s = 400 m/s, and a ratio of 0.65 gives 260 m/s. A 240
    // m/s limit would lower the ratio to 0.60.
    double U2 = in.velocityRatio * c0s;
    if (U2 > in.maxTipSpeed) {
        warnings.push_back(fmt::format(
            "Tip speed limited to {:.0f} m/s: velocity ratio reduced to {:.2f} (higher loading, lower efficiency).",
            in.maxTipSpeed, in.maxTipSpeed / c0s));
        U2 = in.maxTipSpeed;
    }

    // 3. Shaft speed and core evaluations. An evaluation at the speed limit
    // that fails is not final: the velocity ratio is chosen there below.
    const double omegaMax = in.maxRPM * pi / 30.0;
    // Taken after the tip-speed limit, so using it as the upper end of the later search keeps that
    // search within the limit.
    const double ratioEntered = U2 / c0s;
    Core c;
    bool capped = false;
    std::optional<TurbineError> failureAtLimit;
    auto evaluate = [&](double omegaReq) {
        const bool atLimit = omegaReq > omegaMax;
        try {
            c = core(in, std::min(omegaMax, omegaReq), U2, h01, s01, dhIs);
        } catch (const TurbineError& e) {
            // Below the limit a failure is final. At the limit it is only stored, and c keeps its
            // previous contents, so c must not be read before failureAtLimit is checked.
            if (!atLimit) throw;
            failureAtLimit = e;
        }
        // Describes the latest evaluation only: a refinement that falls back under the limit
        // clears it.
        capped = atLimit;
    };
    if (in.speedMode == SpeedMode::fixed) {
        const double omegaReq = in.rpm * pi / 30.0;
        evaluate(omegaReq);
        if (omegaReq > omegaMax) {
            warnings.push_back(fmt::format("Requested {:.0f} rpm is above the {:.0f} rpm limit; designed at the limit.",
                                           in.rpm, in.maxRPM));
        }
    } else {
        // Optimum specific speed: the exit density is refined twice from the
        // previous evaluation's rotor-exit state.
        auto omegaFor = [&](double rho) { return kOptimumNs * std::pow(dhIs, 0.75) / std::sqrt(mdot / rho); };
        // No rotor exit is known yet, so the first guess uses the density of the isentropic exit.
        // With dhIs = 80 kJ/kg and a volume flow of 0.04 m³/s this gives about 13,080 rad/s, or
        // 125,000 rpm.
        double omegaReq = omegaFor(isentropicExit.rho);
        evaluate(omegaReq);
        if (!failureAtLimit) {
            omegaReq = omegaFor(c.rho3);
            evaluate(omegaReq);
        }
        if (!failureAtLimit) {
            omegaReq = omegaFor(c.rho3);
            evaluate(omegaReq);
        }
        if (capped) {
            warnings.push_back(fmt::format(
                "Optimum speed {:.0f} rpm exceeds the {:.0f} rpm limit; designed at the limit (lower specific "
                "speed, larger wheel).",
                omegaReq * 30.0 / pi, in.maxRPM));
        }
    }
    if (capped) {
        // At the limit the wheel of the entered velocity ratio is larger than
        // the speed wants; a lower ratio gives the smaller wheel a designer
        // would choose there.
        const std::optional<Core> entered = failureAtLimit ? std::nullopt : std::optional<Core>(c);
        const auto best = bestAtSpeed(in, omegaMax, c0s, ratioEntered, h01, s01, dhIs, entered);
        // A stored failure is raised only after the lower ratios have failed as well. If the
        // entered ratio did work and the search finds nothing, c is kept.
        if (!best && failureAtLimit) throw *failureAtLimit;
        if (best) c = *best;
        // The search may have picked another tip speed; the warning below and the reported
        // velocity ratio need the one belonging to c.
        U2 = c.U2;
        // A change under 0.005 is not reported, as it would hardly show in the two printed
        // decimals.
        if (U2 / c0s < ratioEntered - 5e-3) {
            warnings.push_back(fmt::format("Velocity ratio lowered from {:.2f} to {:.2f} for the best efficiency at "
                                           "the {:.0f} rpm limit (smaller wheel).",
                                           ratioEntered, U2 / c0s, in.maxRPM));
        }
    }
    // Copied only once the core is final, so warnings from rejected evaluations do not appear in
    // the result.
    for (const auto& w : c.warnings) warnings.push_back(w);
    const double omega = c.omega;

    // 4. Nozzle exit: free vortex and constant radial mass flux across the
    // vaneless gap; the nozzle loss scales with the local kinetic energy.
    const double ct1 = c.ct2 * c.r2 / c.r1;
    // Both components scale by r2/r1, so the flow angle is the same at nozzle exit and rotor
    // inlet.
    const double cm1 = c.cm2 * c.r2 / c.r1;
    const double c1sq = ct1 * ct1 + cm1 * cm1;
    const double c2sq = c.ct2 * c.ct2 + c.cm2 * c.cm2;
    const double h1 = h01 - c1sq / 2.0;
    // As the core does for p2, the pressure is read on the inlet isentrope at the static enthalpy
    // minus the loss. With r1 = 1.1·r2 the loss is scaled by 0.83.
    const double p1 = CO2::thermoHS(h1 - c.lossNozzle * c1sq / c2sq, s01).p;

    // 5. Stations.
    std::vector<TurbineStation> stations;
    stations.push_back(TC::station(0, "0 Nozzle inlet", c.r0, in.p01, h01, 0, 0, 0));
    stations.push_back(TC::station(1, "1 Nozzle exit", c.r1, p1, h1, cm1, ct1, 0));
    stations.push_back(TC::station(2, "2 Rotor inlet", c.r2, c.p2, c.h2, c.cm2, c.ct2, c.U2));
    stations.push_back(TC::station(3, "3 Rotor exit (rms)", c.r3m, in.pExit, c.h3, c.cm3, 0, c.U3));
    // These references point into the vector, so no station may be added after this point: a
    // reallocation would leave them dangling.
    const TurbineStation& st2 = stations[2];
    const TurbineStation& st3 = stations[3];

    // 6. Nozzle choking.
    const TC::ChokedFlow choke = TC::chokedFlow(in.p01, h01, s01, in.pExit);
    const double cosA2 = std::cos(in.nozzleExitAngle * TC::deg);
    const double areaGeo = 2.0 * pi * c.r1 * c.b2 * cosA2;
    // If the critical pressure lies above p2, the flow passes sonic conditions inside the nozzle,
    // and the throat must be sized by choked flux instead of exit geometry.
    const bool supersonic = choke.pCrit > c.p2;
    double throatArea = areaGeo;
    if (supersonic) {
        // The 0.98 enlarges the area by about 2 %: 2 kg/s at 20,000 kg/(s·m²) needs 102 mm²
        // instead of 100 mm².
        throatArea = mdot / (0.98 * choke.massFlux);
        warnings.push_back(fmt::format(
            "Nozzle exit is supersonic (Mach {:.2f}; p2 = {} below critical {}). Use convergent–divergent or "
            "supersonic nozzle vanes; throat area {:.1f} mm².",
            st2.mach(), TC::formatBar(c.p2), TC::formatBar(choke.pCrit), throatArea * 1e6));
    }

    // 7. Back-face disk friction (one face).
    double diskFriction = 0.0;
    try {
        const CO2State s2 = CO2::statePH(c.p2, c.h2);
        if (s2.viscosity)
            diskFriction = LM * TC::diskFrictionPower(st2.rho, *s2.viscosity, omega, c.r2, in.backfaceGapRatio);
    } catch (const CO2Error&) {
        // No viscosity: no friction estimate.
    }
    const double dhDisk = diskFriction / mdot;

    // 8. Performance.
    const double work = c.dh0 - dhDisk;
    const double shaftPower = work * mdot;
    const double etaTS = work / dhIs;
    // Starts at the static exit pressure, so a failed property call leaves the total-to-total
    // figures based on that pressure.
    double p03 = in.pExit;
    try {
        p03 = CO2::thermoHS(st3.h0, st3.s).p;
    } catch (const CO2Error&) {
    }
    double dhIsTT = dhIs;
    double etaTT = etaTS;
    try {
        // Exit total pressure lies above static, which makes this drop smaller and the efficiency
        // higher: work of 60 kJ/kg over 80 gives 0.75, over 76 gives 0.79.
        dhIsTT = h01 - CO2::thermoPS(p03, s01).h;
        etaTT = work / dhIsTT;
    } catch (const CO2Error&) {
        dhIsTT = dhIs;
        etaTT = etaTS;
    }
    const double Q3 = mdot / st3.rho;
    const double D2 = 2.0 * c.r2;
    // Uses the final exit density and speed, so it can differ from the 0.55 target, above all in
    // fixed-speed mode or at the rpm limit.
    const double Ns = omega * std::sqrt(Q3) / std::pow(dhIs, 0.75);
    const double Ds = D2 * std::pow(dhIs, 0.25) / std::sqrt(Q3);
    const double rpm = omega * 30.0 / pi;

    // 9. Losses as shares of the total-to-static isentropic drop.
    std::vector<LossItem> losses;
    // For a converged core these shares and etaTS add up to 1 within the iteration tolerance,
    // since disk friction is taken from the work and listed here as a loss.
    auto loss = [&](const char* name, double dh) { losses.push_back({name, dh, dh / dhIs}); };
    loss("Nozzle", c.lossNozzle);
    loss("Incidence", c.lossInc);
    loss("Rotor passage", c.lossPassage);
    loss("Tip clearance", c.lossClear);
    loss("Trailing edge", c.lossTE);
    loss("Disk friction (back face)", dhDisk);
    loss("Exit kinetic energy", c.lossExit);

    TurbineDesign d;
    d.inputs = in;
    d.rpm = rpm;
    d.dhIsTS = dhIs;
    d.dhIsTT = dhIsTT;
    // Work before disk friction; shaftPower and both efficiencies are net of it.
    d.eulerWork = c.dh0;
    d.diskFrictionPower = diskFriction;
    d.shaftPower = shaftPower;
    d.etaTS = etaTS;
    d.etaTT = etaTT;
    d.etaChart = TurbineDesigner::chartEfficiency(TurbineKind::radialInflow, Ns);
    d.specificSpeed = Ns;
    d.specificDiameter = Ds;
    d.velocityRatio = U2 / c0s;
    d.referenceDiameter = D2;
    d.exitVolumeFlow = Q3;
    // Static enthalpy drop in the rotor over the drop from inlet total to exit static: h01 = 500,
    // h2 = 460 and h3 = 420 kJ/kg give 40/80 = 0.5.
    d.reaction = (c.h2 - c.h3) / (h01 - c.h3);
    d.triangles = {
        {0, "Rotor inlet", c.U2, c.cm2, c.ct2},
        {1, "Rotor exit (rms)", c.U3, c.cm3, 0},
        {2, "Rotor exit (shroud)", omega * c.r3s, c.cm3, 0},
    };
    d.losses = std::move(losses);

    // 11. Checks (with the inlet-temperature warning), dimensions, profile.
    d.checks = mechanicalChecks(in, c, c.p2, in.pExit, st3.a, shaftPower, rpm, warnings);
    d.geometry = dimensions(in, c, st2.beta(), throatArea);
    d.profile = profile(in, c);

    // 12. Nozzle result.
    d.nozzle = NozzleResult{choke.pCrit, choke.pCrit / in.p01, throatArea, areaGeo,
                            stations[1].mach(), supersonic, in.nozzleVaneCount};
    d.stations = std::move(stations);
    // Must follow mechanicalChecks, which can still append the inlet-temperature warning.
    d.warnings = std::move(warnings);
    d.solveSeconds = 0;
    d.rotor = rotorSpec(c);
    return d;
}

} // namespace RadialInflowDesigner
