// Part load by a bracketed search on the control variable (regula falsi with
// the Illinois modification, Dowell & Jarratt, BIT 11, 1971), sweeps, and the
// loop CO2 mass of the inventory sections.
#include "OffDesign/OffDesignStudies.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "OffDesign/OffDesignSolver.hpp"
#include "OffDesign/PropertyCalls.hpp"

namespace OffDesignSolver {
namespace {

// Loads at or above this count as the design load: one solve, no search.
constexpr double kDesignLoad = 0.999;
// Search tolerance on the net power, as a share of the design net power.
constexpr double kPowerTolerance = 0.003;
constexpr int kSearchEvaluations = 16;
// Halvings between a converged and a failed setting that find the edge of
// what the plant can run, to 1/256 of the range.
constexpr int kEdgeBisections = 8;

thread_local std::uint64_t solves = 0;

OffDesignPoint countedSolve(const OffDesignBasis& basis, const OffDesignCondition& c) {
    ++solves;
    return solve(basis, c);
}

double& controlField(OffDesignCondition& c, ControlStrategy strategy) {
    switch (strategy) {
    case ControlStrategy::inventory: return c.lowPressureFraction;
    case ControlStrategy::bypass: return c.bypassFraction;
    case ControlStrategy::throttle: return c.throttleDrop;
    case ControlStrategy::speed: return c.speedFraction;
    }
    return c.lowPressureFraction;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return out;
}

// Marks a point as the result of a part-load call.
OffDesignPoint& asPartLoad(OffDesignPoint& p, ControlStrategy strategy, double W_d) {
    p.loadFraction = p.W_net / W_d;
    p.strategy = strategy;
    p.controlValue = controlValue(p.condition, strategy);
    return p;
}

// Temperature and pressure of a loop state code; none for an unknown code.
std::optional<std::pair<double, double>> stateOf(const OffDesignPoint& p, int code) {
    switch (code) {
    case 0: return std::make_pair(p.T1, p.P_lo);
    case 1: return std::make_pair(p.T2, p.P_hi);
    case 2: return std::make_pair(p.T5, p.P_hi);
    case 3: return std::make_pair(p.T3, p.P_hi);
    case 4: return std::make_pair(p.T4, p.P_lo);
    case 5: return std::make_pair(p.T6, p.P_lo);
    case 6: return std::make_pair(p.T7 > 0 ? p.T7 : p.T2, p.P_hi);
    case 7: return std::make_pair(p.T8 > 0 ? p.T8 : p.T4, p.P_lo);
    case 8: return std::make_pair(p.T2b > 0 ? p.T2b : p.T2, p.P_hi);
    case 9: return std::make_pair(p.T2c > 0 ? p.T2c : p.T2, p.P_hi);
    default: return std::nullopt;
    }
}

} // namespace

std::uint64_t studySolveCount() { return solves; }

std::pair<double, double> controlRange(const OffDesignBasis& basis, ControlStrategy strategy) {
    switch (strategy) {
    case ControlStrategy::inventory: return {0.55, 1.0};
    case ControlStrategy::bypass: return {0.0, 0.8};
    case ControlStrategy::throttle: return {0.0, 0.75 * (basis.P2_d - basis.P1_d)};
    case ControlStrategy::speed: return {0.55, 1.0};
    }
    return {0.0, 1.0};
}

double designControlValue(ControlStrategy strategy) {
    return strategy == ControlStrategy::inventory || strategy == ControlStrategy::speed ? 1.0 : 0.0;
}

double controlValue(const OffDesignCondition& condition, ControlStrategy strategy) {
    OffDesignCondition c = condition;
    return controlField(c, strategy);
}

bool powerRisesWithControl(ControlStrategy strategy) {
    return strategy == ControlStrategy::inventory || strategy == ControlStrategy::speed;
}

OffDesignPoint partLoad(const OffDesignBasis& basis, ControlStrategy strategy, double load,
                        const OffDesignCondition& base) {
    const double W_d = basis.designPoint.W_net;
    if (!basis.designPoint.converged || !(W_d > 0)) {
        // Nothing to scale the load by: every load fraction would divide by W_d.
        OffDesignCondition c = base;
        controlField(c, strategy) = designControlValue(strategy);
        OffDesignPoint p = failedPoint(
            c, "No part load: the plant model's design point did not converge or makes no net power");
        p.strategy = strategy;
        p.controlValue = designControlValue(strategy);
        return p;
    }
    if (!std::isfinite(load)) {
        OffDesignPoint p = failedPoint(base, "No part load: the load fraction is not a number");
        p.strategy = strategy;
        p.controlValue = controlValue(base, strategy);
        return p;
    }
    if (!(load > 0) || load > 1) {
        OffDesignPoint p = failedPoint(
            base, fmt::format("No part load: the load fraction {:g} is out of range: it must be above 0 and at most 1",
                              load));
        p.strategy = strategy;
        p.controlValue = controlValue(base, strategy);
        return p;
    }

    const double P_t = load * W_d;
    const double tolerance = kPowerTolerance * W_d;
    // The note of a point that stays short of the asked load.
    auto noteShortfall = [&](OffDesignPoint& p) -> OffDesignPoint& {
        if (p.converged && p.W_net < P_t - tolerance) {
            p.warnings.push_back(fmt::format("Cannot reach {:.0f} % load at these conditions: the plant makes {:.0f} % "
                                             "of design power",
                                             100 * load, 100 * p.W_net / W_d));
        }
        return p;
    };

    if (load >= kDesignLoad) {
        OffDesignCondition c = base;
        controlField(c, strategy) = designControlValue(strategy);
        OffDesignPoint p = countedSolve(basis, c);
        p.loadFraction = p.converged ? p.W_net / W_d : 0.0;
        p.strategy = strategy;
        p.controlValue = designControlValue(strategy);
        return noteShortfall(p);
    }

    const bool rises = powerRisesWithControl(strategy);
    const bool splitShaft = basis.shafts == ShaftArrangement::split;
    // On a split shaft each solve starts its spool where the last converged
    // one ended, sparing the solver its own speed search.
    std::optional<double> lastSpoolSpeed;

    struct Evaluation {
        OffDesignPoint point;
        double f = 0;
    };
    auto evaluate = [&](double x) {
        OffDesignCondition c = base;
        controlField(c, strategy) = x;
        c.spoolSpeedHint = splitShaft ? lastSpoolSpeed : base.spoolSpeedHint;
        Evaluation e{countedSolve(basis, c), 0};
        if (e.point.converged) {
            if (splitShaft) lastSpoolSpeed = e.point.compressorSpeed;
            e.f = e.point.W_net - P_t;
        } else {
            // A failed point counts as lying beyond the target in the
            // turning-down direction.
            e.f = rises ? -P_t : P_t;
        }
        return e;
    };

    const auto [first, second] = controlRange(basis, strategy);
    Evaluation A = evaluate(first);
    Evaluation B = evaluate(second);
    // The design end of the range and the turned-down one.
    Evaluation& designEnd = rises ? B : A;
    Evaluation& turnedDown = rises ? A : B;
    double turnedDownX = rises ? first : second;
    const double designX = rises ? second : first;

    // Already short of the load at the design end: no setting of this
    // strategy makes more.
    if (designEnd.point.converged && designEnd.f < -tolerance) {
        return asPartLoad(noteShortfall(designEnd.point), strategy, W_d);
    }

    // A turned-down end that did not converge says nothing about the power
    // between it and the design end: find the last setting that converges
    // on the way there, stopping early at one that reaches the load.
    if (!turnedDown.point.converged && designEnd.point.converged) {
        double convergedX = designX;
        double failedX = turnedDownX;
        std::optional<Evaluation> edge;
        for (int i = 0; i < kEdgeBisections; ++i) {
            const double mid = 0.5 * (convergedX + failedX);
            Evaluation e = evaluate(mid);
            if (!e.point.converged) {
                failedX = mid;
                continue;
            }
            convergedX = mid;
            const bool reaches = e.f <= 0;
            edge = std::move(e);
            if (reaches) break;
        }
        // Without a converged setting short of the design end, that end is
        // the most the strategy can turn down.
        turnedDown = edge ? std::move(*edge) : designEnd;
        turnedDownX = convergedX;
    }

    // Turn-down limit: even the far end of the range makes more than asked.
    if (turnedDown.f > 0) {
        OffDesignPoint& p = turnedDown.point;
        p.warnings.push_back("Cannot turn down this far with " + lowerCase(rawValue(strategy)) + " within its range");
        p.loadFraction = p.W_net / W_d;
        p.strategy = strategy;
        p.controlValue = turnedDownX;
        return p;
    }

    double a = rises ? turnedDownX : first, fa = A.f;
    double b = rises ? second : turnedDownX, fb = B.f;
    enum class Side { none, a, b } lastReplaced = Side::none;
    std::optional<OffDesignPoint> best;
    for (int k = 0; k < kSearchEvaluations; ++k) {
        double x = std::abs(fb - fa) > 1e-9 ? (a * fb - b * fa) / (fb - fa) : (a + b) / 2;
        if (!(x > std::min(a, b) && x < std::max(a, b))) x = (a + b) / 2;
        Evaluation e = evaluate(x);
        if (!best || std::abs(best->W_net - P_t) > std::abs(e.f)) best = e.point;
        if (std::abs(e.f) < tolerance) return asPartLoad(noteShortfall(e.point), strategy, W_d);
        const bool firstSide = rises ? e.f <= 0 : e.f > 0;
        if (firstSide) {
            a = x;
            fa = e.f;
            if (lastReplaced == Side::a) fb /= 2;
            lastReplaced = Side::a;
        } else {
            b = x;
            fb = e.f;
            if (lastReplaced == Side::b) fa /= 2;
            lastReplaced = Side::b;
        }
    }
    return asPartLoad(noteShortfall(*best), strategy, W_d);
}

OffDesignCondition sweepCondition(const OffDesignBasis& basis, OffDesignVariable variable, double value,
                                  const OffDesignCondition& base) {
    OffDesignCondition c = base;
    switch (variable) {
    case OffDesignVariable::heatSourceTemperature:
        c.heatSourceTemperature = value;
        c.holdTurbineInletTemperature = basis.isFired();
        if (basis.isFired()) c.turbineInletTemperature = value;
        break;
    case OffDesignVariable::heatSourceFlow: c.heatSourceFlowFraction = value; break;
    case OffDesignVariable::coolingTemperature:
        c.coolingTemperature = value;
        c.holdCompressorInletTemperature = false;
        break;
    case OffDesignVariable::compressorInletTemperature:
        c.compressorInletTemperature = value;
        c.holdCompressorInletTemperature = true;
        c.maxCoolingFlowFraction = 5.0;
        break;
    }
    return c;
}

std::vector<OffDesignPoint> sweep(const OffDesignBasis& basis, OffDesignVariable variable,
                                  const std::vector<double>& values, const OffDesignCondition& base) {
    std::vector<OffDesignPoint> points;
    points.reserve(values.size());
    for (double v : values) {
        OffDesignPoint p = countedSolve(basis, sweepCondition(basis, variable, v, base));
        p.x = v;
        points.push_back(std::move(p));
    }
    return points;
}

double loopMass(const OffDesignPoint& point, const std::vector<LoopSection>& sections) {
    if (!point.converged) return 0;
    double mass = 0;
    for (const auto& [volume, codes] : sections) {
        double sum = 0;
        int count = 0;
        for (int code : codes) {
            const auto state = stateOf(point, code);
            if (!state || !(state->first > 0)) continue;
            try {
                const double rho = OffDesignProps::TP(state->first, state->second).rho;
                if (!std::isfinite(rho)) continue;
                sum += rho;
                ++count;
            } catch (const CO2Error&) {
            }
        }
        if (count > 0) mass += volume * (sum / count);
    }
    return mass;
}

std::optional<InventoryDuty> inventoryControlDuty(const OffDesignPoint& design,
                                                  const std::vector<OffDesignPoint>& points,
                                                  const std::vector<LoopSection>& sections) {
    const double m_d = loopMass(design, sections);
    std::vector<std::pair<double, double>> pairs;
    for (const OffDesignPoint& p : points) {
        if (p.converged) pairs.emplace_back(p.loadFraction, loopMass(p, sections));
    }
    if (!(m_d > 0) || pairs.empty()) return std::nullopt;

    std::size_t least = 0;
    for (std::size_t i = 1; i < pairs.size(); ++i) {
        if (pairs[i].second < pairs[least].second) least = i;
    }
    InventoryDuty duty;
    duty.mass = std::max(0.0, m_d - pairs[least].second);
    duty.load = pairs[least].first;
    duty.masses = pairs;
    std::stable_sort(duty.masses.begin(), duty.masses.end(),
                     [](const auto& l, const auto& r) { return l.first > r.first; });
    return duty;
}

} // namespace OffDesignSolver
