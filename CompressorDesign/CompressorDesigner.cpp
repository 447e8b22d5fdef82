#include "CompressorDesign/CompressorDesigner.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/format.h>

#include "CompressorDesign/DesignAssembly.hpp"
#include "TurbineDesign/InputChecks.hpp"

namespace CompressorDesigner {

using detail::Inducer;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double kGolden = 0.6180339887;
constexpr double toRPM = 30 / pi;
constexpr double fallbackCoefficients[] = {0.20, 0.16, 0.13, 0.10, 0.08, 0.06};
constexpr const char* noStage = "No converged stage for this duty; check the speed and the inlet state.";

// Every input in its physical range, before any state or size is formed.
void checkInputs(const CompressorInputs& in) {
    constexpr auto requireFinite = &InputChecks::requireFinite<CompressorError>;
    constexpr auto requirePositive = &InputChecks::requirePositive<CompressorError>;
    constexpr auto requireRange = &InputChecks::requireRange<CompressorError>;
    requireFinite(in.p01, "Inlet total pressure");
    requireFinite(in.T01, "Inlet total temperature");
    requireFinite(in.p03, "Exit total pressure");
    requireFinite(in.massFlow, "Mass flow");
    if (!(in.massFlow > 0)) throw CompressorError::invalid("Mass flow must be greater than zero.");
    requireFinite(in.rpm, "Shaft speed (rpm)");
    if (in.speedMode == SpeedMode::fixed) requirePositive(in.rpm, "Shaft speed (rpm)");
    requirePositive(in.maxRPM, "Shaft speed limit (rpm)");
    requirePositive(in.maxTipSpeed, "Tip speed limit");
    requirePositive(in.safetyFactor, "Safety factor");
    requirePositive(in.lossMultiplier, "Loss multiplier");
    requireRange(in.hubTipRatio, "Hub-to-tip ratio", in.hubTipRatio >= 0 && in.hubTipRatio < 1,
                 "at least 0 and below 1");
    // 90° and beyond leave no slip factor (Wiesner takes √cos β2).
    requireRange(in.backsweep, "Backsweep", in.backsweep >= 0 && in.backsweep < 90,
                 "at least 0° and below 90° from radial");
    requireRange(in.exitFlowCoefficient, "Exit flow coefficient",
                 in.exitFlowCoefficient > 0 && in.exitFlowCoefficient <= 1, "above 0 and at most 1");
    requireRange(in.tipClearance, "Tip clearance", in.tipClearance >= 0, "0 or more");
    requireRange(in.diffuserRadiusRatio, "Diffuser radius ratio", in.diffuserRadiusRatio > 1, "above 1");
    requireRange(in.localAcceleration, "Local acceleration", in.localAcceleration >= 0, "0 or more");
    if (in.mainBlades < 1) throw CompressorError::invalid("Main blades must be at least 1.");
}

// The main blades must leave open passages at the inducer hub, where their
// pitch is smallest (a hubless inducer is judged at its rms radius). The
// blade thickness is the one the impeller record carries.
void checkBladePitch(const CompressorInputs& in, const Inducer& ind, double r2) {
    const double thickness = std::max(0.03 * r2, 0.0005);
    const double r = ind.r1h > 0 ? ind.r1h : ind.r1rms;
    const double circumference = 2 * pi * r;
    if (in.mainBlades * thickness < circumference) return;
    const int fit = std::max(0, static_cast<int>(std::ceil(circumference / thickness)) - 1);
    throw CompressorError::invalid(fmt::format(
        "Main blades must fit the inducer hub: {} blades of {:.2f} mm need {:.1f} mm of a {:.1f} mm hub "
        "circumference; use at most {} blades.",
        in.mainBlades, thickness * 1000, in.mainBlades * thickness * 1000, circumference * 1000, fit));
}

// Everything the searches share for one design.
struct Search {
    const CompressorInputs& in;
    const CO2State& st01;
    StageInlet inlet;
    std::optional<DomeCrossing> dome;
    double dhRequired;
    mutable InducerFlowCache eyes{};
    mutable detail::InducerStateCache inducers{};

    InducerSizing size(double omega) const {
        return sizeInducer(st01, dome, in, omega, in.hubTipRatio, in.massFlow, st01.h, st01.s, kGolden, dhRequired,
                           &eyes);
    }

    bool marginMet(double omega) const {
        return inducerMarginMet(st01, dome, in, omega, in.hubTipRatio, in.massFlow, st01.h, st01.s, kGolden,
                                dhRequired, &eyes);
    }

    Inducer inducer(double omega, const InducerSizing& sizing) const {
        Inducer d;
        const double nu = in.hubTipRatio;
        d.r1s = sizing.r1s;
        d.r1h = nu * d.r1s;
        d.rule = sizing.rule;
        const double A1 = pi * d.r1s * d.r1s * (1 - nu * nu) * 0.98;
        double rho = st01.rho;
        for (int pass = 0; pass < 30; ++pass) {
            d.cm1 = in.massFlow / (A1 * rho);
            double rhoNew;
            try {
                rhoNew = CO2::thermoHS(st01.h - d.cm1 * d.cm1 / 2, st01.s).rho;
            } catch (const CO2Error&) {
                break; // the last cm1 stands
            }
            if (std::fabs(rhoNew - rho) < 1e-10 * rho) break;
            rho = (rho + rhoNew) / 2;
        }
        d.r1rms = std::sqrt((d.r1s * d.r1s + d.r1h * d.r1h) / 2);
        d.beta1s = std::atan(omega * d.r1s / d.cm1);
        d.beta1rms = std::atan(omega * d.r1rms / d.cm1);
        d.beta1h = std::atan(omega * d.r1h / d.cm1);
        d.throatArea = 0.95 * 2 * pi * d.r1rms * std::cos(d.beta1rms) * (d.r1s - d.r1h);
        return d;
    }

    std::optional<EvaluatedStage> stage(const Inducer& ind, double r2, double phi, double omega) const {
        return detail::evaluateStage(detail::geometryOf(in, ind, r2, 0), inlet, in, phi, false, omega, in.massFlow, 0,
                                     true, &inducers);
    }

    struct Scan {
        bool found = false;
        double lo = 0, hi = 0;
        bool converged = false;  // some radius gave a stage
        double eBest = -DBL_MAX; // largest excess p03 − required, Pa
    };

    // Tip radii from r1s/0.78 up to eight times that in steps of 2^(1/16),
    // until one reaches the required exit pressure or the pressure falls.
    Scan scan(const Inducer& ind, double phi, double omega) const {
        Scan s;
        const double r2min = ind.r1s / 0.78;
        double previous = 0, ePrevious = 0;
        for (int i = 0; i <= 48; ++i) {
            const double r2 = r2min * std::pow(2.0, 3.0 * i / 48);
            const auto e = stage(ind, r2, phi, omega);
            if (!e) {
                if (s.converged) break;
                continue;
            }
            const double excess = e->point.p03 - in.p03;
            if (excess >= 0) {
                s.found = true;
                s.hi = r2;
                s.lo = s.converged ? previous : r2;
                s.converged = true;
                s.eBest = std::max(s.eBest, excess);
                return s;
            }
            s.eBest = std::max(s.eBest, excess);
            if (s.converged && excess < ePrevious - 1000) break;
            s.converged = true;
            previous = r2;
            ePrevious = excess;
        }
        return s;
    }
};

// The design speed line of the map the page draws (34 points from 25 % to
// 160 % of the design flow, choke checks on); a design flow left of its
// surge point is a design in surge. The speed lines of this stage model rise
// to one peak of pressure ratio and fall toward choke, and their diffuser
// inlet angle falls with the flow. So the design point and the next point
// of the line above it tell a design right of its surge point at once, and
// otherwise the line is walked up from the point below the design flow until
// it has passed its peak and left the stall angle, or ends.
constexpr int kPageLinePoints = 34;

std::optional<std::string> surgeWarning(const CompressorDesign& d, const StageInlet& designInlet) {
    constexpr double stallAngle = 78 * pi / 180;
    const CompressorInputs& in = d.inputs;
    const CompressorGeometry& g = d.geometry;
    const double omega = d.rpm * pi / 30;
    const int n = kPageLinePoints;
    auto flowAt = [&](int i) { return (0.25 + 1.35 * double(i) / double(n - 1)) * in.massFlow; };
    int below = 0; // the last point of the line below the design flow
    while (below + 1 < n && flowAt(below + 1) < in.massFlow) ++below;

    if (below + 1 < n) {
        const auto right =
            evaluateStage(g, designInlet, in, std::nullopt, false, omega, flowAt(below + 1), 0, false);
        if (right && right->point.pr <= d.design.pr && right->point.alpha2 <= stallAngle) return std::nullopt;
    }

    StageInlet inlet = designInlet;
    inlet.chokeFlux = chokedMassFlux(inlet.h0, inlet.s0);
    const double r1rms = std::sqrt((g.r1s * g.r1s + g.r1h * g.r1h) / 2);
    const double relativeChoke = chokedMassFlux(inlet.h0 + std::pow(r1rms * omega, 2) / 2, inlet.s0);
    int best = -1, stalled = -1;
    double bestPR = 0;
    for (int i = below; i < n; ++i) {
        const auto e = evaluateStage(g, inlet, in, std::nullopt, true, omega, flowAt(i), relativeChoke, false);
        if (!e) {
            if (best >= 0) break; // choke ends the line
            continue;
        }
        if (best < 0 || e->point.pr > bestPR) {
            best = i;
            bestPR = e->point.pr;
        }
        if (e->point.alpha2 > stallAngle) stalled = i;
        else if (i > best) break; // past the peak and out of stall: the rest of the line falls
    }
    const int surgeIndex = std::max(best, stalled);
    if (surgeIndex <= below) return std::nullopt;
    const double surge = flowAt(surgeIndex);
    const double flow = in.massFlow;
    return fmt::format("Design flow {:.3f} kg/s lies left of the surge point of the design speed line ({:.3f} kg/s): "
                       "surge margin {:.0f} %. Lower the speed or raise the flow per wheel.",
                       flow, surge, (flow - surge) / flow * 100);
}

} // namespace

CompressorDesign design(const CompressorInputs& in) {
    const auto start = std::chrono::steady_clock::now();
    checkInputs(in);

    // States
    const CO2State st01 = CO2::stateTP(in.T01, in.p01);
    const double h01 = st01.h, s01 = st01.s, rho01 = st01.rho;
    const CO2Thermo exit = CO2::thermoPS(in.p03, s01);
    const double dhIs = exit.h - h01;
    if (!(dhIs > 100))
        throw CompressorError::invalid("The exit pressure must be above the inlet pressure.");
    const double Q = in.massFlow / rho01;
    // The designer's stages never test choke; the inlet flux is kept for the
    // record of the inlet only, so it is left at 0 here.
    const StageInlet inlet{h01, s01, in.p01, rho01, st01.viscosity.value_or(5e-05), 0.0};

    std::vector<UnitMessage> warnings;

    // Speed
    double omega = in.speedMode == SpeedMode::fixed ? in.rpm * pi / 30 : 0.75 * std::pow(dhIs, 0.75) / std::sqrt(Q);
    const double omegaMax = in.maxRPM * pi / 30;
    if (omega > omegaMax) {
        warnings.push_back(fmt::format("Speed {:.0f} rpm is above the {:.0f} rpm limit; designed at the limit "
                                       "(lower specific speed).",
                                       omega * toRPM, in.maxRPM));
        omega = omegaMax;
    }

    // Inducer and the near-critical speed cut
    const Search search{in, st01, inlet, domeCrossing(s01), 100000 / rho01};
    InducerSizing sizing = search.size(omega);
    if (in.speedMode == SpeedMode::automatic && !sizing.marginMet) {
        // The bisection asks only whether each speed keeps the margin; the
        // eye is sized once, at the speed kept.
        if (search.marginMet(0.15 * omega)) {
            double lo = 0.15 * omega, hi = omega;
            for (int pass = 0; pass < 30; ++pass) {
                const double mid = (lo + hi) / 2;
                if (search.marginMet(mid)) lo = mid;
                else hi = mid;
                if ((hi - lo) / mid < 1e-4) break;
            }
            warnings.emplace_back(fmt::format("Speed reduced from {:.0f} to {:.0f} rpm to keep the inducer suction peak "
                                              "at least {{}} above the two-phase dome (near-critical inlet).",
                                              omega * toRPM, lo * toRPM),
                                  std::vector{quantityValue(1e5, Quantity::pressureDifference, 3)});
            sizing = search.size(lo);
            omega = lo;
        }
    }
    Inducer inducer = search.inducer(omega, sizing);

    // Tip-radius scan and its fallbacks
    const double phiInput = in.exitFlowCoefficient;
    double phi = phiInput;
    Search::Scan scan = search.scan(inducer, phi, omega);
    bool anyConverged = scan.converged;
    double eBest = scan.eBest; // of the first scan, or of the first later scan that converged
    if (!scan.found) {
        for (double c : fallbackCoefficients) {
            if (!(c < phiInput - 1e-9)) continue;
            const Search::Scan tried = search.scan(inducer, c, omega);
            if (tried.converged && !anyConverged) eBest = tried.eBest;
            anyConverged = anyConverged || tried.converged;
            if (tried.found) {
                warnings.push_back(fmt::format("Exit flow coefficient lowered from {:.2f} to {:.2f}: at {:.2f} the "
                                               "impeller exit was too narrow for the tip clearance to reach the "
                                               "pressure ratio.",
                                               phiInput, c, phiInput));
                phi = c;
                scan = tried;
                break;
            }
        }
    }
    if (!scan.found) {
        const double needed = in.p03 / in.p01;
        if (in.speedMode == SpeedMode::fixed) {
            if (!anyConverged) throw CompressorError::invalid(noStage);
            throw CompressorError::invalid(fmt::format(
                "One stage at {:.0f} rpm reaches at most a pressure ratio of {:.2f} (needed {:.2f}). {}",
                omega * toRPM, (in.p03 + eBest) / in.p01, needed,
                "Try a lower speed (a larger wheel), lower the exit flow coefficient, or use two stages."));
        }
        double bestOmega = omega;
        double omegaK = omega;
        bool lowered = false;
        while (omegaK > 0.25 * omega) {
            omegaK *= 0.92;
            const InducerSizing sizingK = search.size(omegaK);
            const Inducer inducerK = search.inducer(omegaK, sizingK);
            const Search::Scan tried = search.scan(inducerK, phiInput, omegaK);
            if (tried.found) {
                warnings.push_back(fmt::format("Speed lowered from {:.0f} to {:.0f} rpm so that one stage reaches "
                                               "the pressure ratio.",
                                               omega * toRPM, omegaK * toRPM));
                omega = omegaK;
                inducer = inducerK;
                phi = phiInput;
                scan = tried;
                lowered = true;
                break;
            }
            if (tried.converged && (!anyConverged || tried.eBest > eBest)) {
                eBest = tried.eBest;
                bestOmega = omegaK;
            }
            anyConverged = anyConverged || tried.converged;
        }
        if (!lowered) {
            if (!anyConverged) throw CompressorError::invalid(noStage);
            throw CompressorError::invalid(fmt::format(
                "One stage at {:.0f} rpm reaches at most a pressure ratio of {:.2f} (needed {:.2f}). {}",
                bestOmega * toRPM, (in.p03 + eBest) / in.p01, needed,
                "Raise the speed or tip-speed limit, change the backsweep, or use two stages."));
        }
    }

    // Tip radius
    double r2;
    if (scan.hi > scan.lo) {
        double lo = scan.lo, hi = scan.hi;
        for (int pass = 0; pass < 60; ++pass) {
            const double mid = (lo + hi) / 2;
            const auto e = search.stage(inducer, mid, phi, omega);
            if (e && e->point.p03 < in.p03) lo = mid;
            else hi = mid; // no stage: the wheel is too large
            if ((hi - lo) / mid < 2e-7) break;
        }
        r2 = (lo + hi) / 2;
    } else {
        r2 = scan.hi;
        warnings.push_back(fmt::format("Even the smallest impeller (inducer/tip ratio {:.2f}) exceeds the pressure "
                                       "ratio; lower the speed or raise the backsweep.",
                                       inducer.r1s / r2));
    }

    // Final stage
    checkBladePitch(in, inducer, r2);
    const auto final = search.stage(inducer, r2, phi, omega);
    if (!final) throw CompressorError::invalid(noStage);
    const double U2 = omega * r2;
    if (U2 > in.maxTipSpeed)
        warnings.emplace_back("Tip speed {} exceeds the {} limit; raise the speed limit or use two stages.",
                              std::vector{quantityValue(U2, Quantity::speed, 3), quantityValue(in.maxTipSpeed, Quantity::speed, 3)});

    CompressorDesign d =
        detail::assemble({in, st01, dhIs, omega, inducer, r2, final->point, final->b2, std::move(warnings), start});
    if (auto surge = surgeWarning(d, inlet)) {
        // Before the near-critical note, which stays last.
        const auto at = d.warnings.end() - (d.nearCritical.ok ? 0 : 1);
        d.warnings.insert(at, std::move(*surge));
        d.solveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return d;
}

} // namespace CompressorDesigner
