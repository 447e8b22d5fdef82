#include "CompressorDesign/CompressorDesigner.hpp"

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

void checkInputs(const CompressorInputs& in) {
    using InputChecks::requireFinite;
    requireFinite(in.p01, "Inlet total pressure");
    requireFinite(in.T01, "Inlet total temperature");
    requireFinite(in.p03, "Exit total pressure");
    requireFinite(in.massFlow, "Mass flow");
    requireFinite(in.rpm, "Shaft speed (rpm)");
    requireFinite(in.maxRPM, "Shaft speed limit (rpm)");
    requireFinite(in.maxTipSpeed, "Tip speed limit");
    requireFinite(in.safetyFactor, "Safety factor");
    requireFinite(in.lossMultiplier, "Loss multiplier");
    requireFinite(in.hubTipRatio, "Hub-to-tip ratio");
    requireFinite(in.backsweep, "Backsweep");
    requireFinite(in.exitFlowCoefficient, "Exit flow coefficient");
    requireFinite(in.tipClearance, "Tip clearance");
    requireFinite(in.diffuserRadiusRatio, "Diffuser radius ratio");
    requireFinite(in.localAcceleration, "Local acceleration");
    if (in.mainBlades < 1) throw TurbineError::invalid("Main blades must be at least 1.");
}

// Everything the searches share for one design.
struct Search {
    const CompressorInputs& in;
    const CO2State& st01;
    StageInlet inlet;
    std::optional<DomeCrossing> dome;
    double dhRequired;
    mutable InducerFlowCache eyes{};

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
        return evaluateStage(detail::geometryOf(in, ind, r2, 0), inlet, in, phi, false, omega, in.massFlow, 0, true);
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

} // namespace

CompressorDesign design(const CompressorInputs& in) {
    const auto start = std::chrono::steady_clock::now();
    checkInputs(in);

    // States
    const CO2State st01 = CO2::stateTP(in.T01, in.p01);
    const double h01 = st01.h, s01 = st01.s, rho01 = st01.rho;
    const CO2Thermo exit = CO2::thermoPS(in.p03, s01);
    const double dhIs = exit.h - h01;
    if (!(dhIs > 100 && in.massFlow > 0))
        throw TurbineError::invalid("The exit pressure must be above the inlet pressure.");
    const double Q = in.massFlow / rho01;
    // The designer's stages never test choke; the inlet flux is kept for the
    // record of the inlet only, so it is left at 0 here.
    const StageInlet inlet{h01, s01, in.p01, rho01, st01.viscosity.value_or(5e-05), 0.0};

    std::vector<std::string> warnings;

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
            warnings.push_back(fmt::format("Speed reduced from {:.0f} to {:.0f} rpm to keep the inducer suction peak "
                                           "at least 1 bar above the two-phase dome (near-critical inlet).",
                                           omega * toRPM, lo * toRPM));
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
            if (!anyConverged) throw TurbineError::invalid(noStage);
            throw TurbineError::invalid(fmt::format(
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
            if (!anyConverged) throw TurbineError::invalid(noStage);
            throw TurbineError::invalid(fmt::format(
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
    const auto final = search.stage(inducer, r2, phi, omega);
    if (!final) throw TurbineError::invalid(noStage);
    const double U2 = omega * r2;
    if (U2 > in.maxTipSpeed)
        warnings.push_back(fmt::format("Tip speed {:.0f} m/s exceeds the {:.0f} m/s limit; raise the speed limit or "
                                       "use two stages.",
                                       U2, in.maxTipSpeed));

    return detail::assemble({in, st01, dhIs, omega, inducer, r2, final->point, final->b2, std::move(warnings), start});
}

} // namespace CompressorDesigner
