// The operating-point solver: passes that re-rate the gas cooler (and balance
// a free compressor spool), each a bracketed search on the loop CO2 flow by
// regula falsi with the Illinois modification (Dowell & Jarratt, BIT 11,
// 1971), whose trials evaluate the closed loop.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "OffDesign/OffDesignSolver.hpp"
#include "OffDesign/PropertyCalls.hpp"

namespace OffDesignSolver {
namespace {

constexpr const char* kNoOperatingPoint =
    "No operating point: the compressor cannot deliver what the turbine needs at these conditions";
constexpr const char* kNoSplit =
    "No operating point: at no recompression split can the recompressor deliver the main compressor's pressure on "
    "its map at these conditions";

// One flow tried in the search. An empty `e` means the loop could not be evaluated there. Step 6
// may halve the residual held here, so for a bracket end it is a search weight and not necessarily
// the loop's own residual.
struct Trial {
    double m = 0;
    std::optional<LoopEvaluation> e;

    bool failed() const { return !e.has_value(); }
    // Dereferences `e` unchecked, so a caller must rule out failed() first; on a failed trial this
    // would be undefined behaviour.
    double r() const { return e->residual; }
};

// A state the properties reject becomes 0 K, so one unreadable temperature does not cost the whole
// point. Exceptions other than CO2Error pass through.
double temperatureOr0(double p, double h) {
    try {
        return OffDesignProps::PH(p, h).T;
    } catch (const CO2Error&) {
        return 0;
    }
}

// The first spool speed of a split shaft: the hint kept within the limits the
// spool balance uses, so that the first pass already runs at a speed the map
// can answer.
double initialSpoolSpeed(const std::optional<double>& hint) {
    // The finiteness test must come before the clamp: NaN compares false with both limits and
    // would pass through it. A hint of 1.5 starts at 1.3; a missing one starts at design speed.
    if (!hint || !std::isfinite(*hint)) return 1.0;
    return std::clamp(*hint, 0.3, 1.3);
}

// Allowed values of one condition field, as the cycle inputs state theirs.
struct Range {
    double lowest;
    bool lowClosed;
    double highest; // +infinity: no upper end
    bool highClosed;
    const char* unit; // "" for fractions
};

// With this upper end `highClosed` makes no difference, because outOfRange refuses infinite values
// by itself.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// The temperatures the CO2 properties cover.
constexpr Range kTemperature{CO2::Ttriple, true, CO2::Tmax, true, "K"};
constexpr Range kPositive{0, false, kUnbounded, true, ""};
constexpr Range kNonNegative{0, true, kUnbounded, true, ""};

std::string withUnit(double x, const char* unit) {
    const std::string number = fmt::format("{:g}", x);
    return *unit ? number + " " + unit : number;
}

// Examples: kPositive reads "above 0", the speed range "above 0 and at most 1.5", the bypass range
// "at least 0 and below 1". Two closed ends take the shorter "from ... to ..." form.
std::string rangeText(const Range& r) {
    const std::string low = fmt::format("{} {}", r.lowClosed ? "at least" : "above", withUnit(r.lowest, r.unit));
    if (std::isinf(r.highest)) return low;
    if (r.lowClosed && r.highClosed) {
        return fmt::format("from {} to {}", withUnit(r.lowest, r.unit), withUnit(r.highest, r.unit));
    }
    return fmt::format("{} and {} {}", low, r.highClosed ? "at most" : "below", withUnit(r.highest, r.unit));
}

// The refusal of a value outside its range; none when it lies inside.
std::optional<std::string> outOfRange(double x, const char* field, const Range& r) {
    const bool lowOk = r.lowClosed ? x >= r.lowest : x > r.lowest;
    const bool highOk = r.highClosed ? x <= r.highest : x < r.highest;
    // NaN and infinity are refused here whatever the range, then get their own message, which
    // states the allowed values without printing the value.
    if (std::isfinite(x) && lowOk && highOk) return std::nullopt;
    if (!std::isfinite(x)) return fmt::format("{} must be a number {}", field, rangeText(r));
    return fmt::format("{} {} is out of range: it must be {}", field, withUnit(x, r.unit), rangeText(r));
}

} // namespace

// Returns the first problem in table order, or none. A field the chosen mode does not use is
// skipped, so it may hold anything, even NaN.
std::optional<std::string> conditionProblem(const OffDesignBasis& B, const OffDesignCondition& c) {
    const bool fired = B.isFired();
    struct Check {
        bool applies;
        double value;
        const char* field;
        Range range;
    };
    const Check checks[] = {
        {!fired, c.heatSourceTemperature, "Heat-source temperature", kTemperature},
        {!fired, c.heatSourceFlowFraction, "Heat-source flow fraction", kPositive},
        {fired || c.holdTurbineInletTemperature, c.turbineInletTemperature, "Turbine inlet temperature",
         kTemperature},
        {true, c.coolingTemperature, "Cooling temperature", kTemperature},
        {!c.holdCompressorInletTemperature, c.coolingFlowFraction, "Cooling flow fraction", kNonNegative},
        {c.holdCompressorInletTemperature, c.compressorInletTemperature, "Compressor inlet temperature",
         kTemperature},
        // The hold searches the cooling flow upwards from 2 % of design.
        {c.holdCompressorInletTemperature, c.maxCoolingFlowFraction, "Largest cooling flow fraction",
         Range{0.02, false, kUnbounded, true, ""}},
        {true, c.lowPressureFraction, "Low-pressure fraction", Range{0, false, CO2::pmax / B.P1_d, true, ""}},
        // The maps reach 120 % speed and are read a little beyond it.
        {true, c.speedFraction, "Speed fraction", Range{0, false, 1.5, true, ""}},
        {true, c.bypassFraction, "Turbine bypass fraction", Range{0, true, 1, false, ""}},
        {true, c.throttleDrop, "Throttle pressure drop", Range{0, true, kUnbounded, true, "Pa"}},
    };
    for (const Check& check : checks) {
        if (!check.applies) continue;
        if (std::optional<std::string> problem = outOfRange(check.value, check.field, check.range)) return problem;
    }
    return std::nullopt;
}

// Shared by refused input and failed searches: the condition is kept so the caller can tell which
// point failed, and the message becomes the sole warning.
OffDesignPoint failedPoint(const OffDesignCondition& condition, const std::string& message) {
    OffDesignPoint p;
    p.label.clear();
    p.x = 0;
    p.converged = false;
    p.condition = condition;
    p.coolingFlowFraction = 0;
    p.compressorSpeed = 1.0;
    p.warnings = {message};
    p.strategy.reset();
    p.rcSurgeMargin.reset();
    return p;
}

// Reads the finished point, so the margins, powers, temperatures and spool speed must be filled in
// before the call. Several warnings can apply at once; they keep the order of the tests.
std::vector<std::string> pointWarnings(const OffDesignPoint& p, CycleLayout layout, ShaftArrangement shafts,
                                       double P2_d, double T3_d) {
    std::vector<std::string> w;
    const OffDesignCondition& c = p.condition;
    const bool splitShaft = shafts == ShaftArrangement::split;
    // Margins are fractions: -0.07 reads "7 % left of the surge line", 0.06 reads "only 6 %", and
    // from 0.1 upwards nothing is said.
    if (p.surgeMargin < 0) {
        w.push_back(fmt::format("Compressor in surge ({:.0f} % left of the surge line)", -100 * p.surgeMargin));
    } else if (p.surgeMargin < 0.1) {
        w.push_back(fmt::format("Surge margin only {:.0f} %", 100 * p.surgeMargin));
    }
    if (p.rcSurgeMargin) {
        const double margin = *p.rcSurgeMargin;
        if (margin < 0) {
            w.push_back(fmt::format("Recompressor in surge ({:.0f} % left of the surge line)", -100 * margin));
        } else if (margin < 0.1) {
            w.push_back(fmt::format("Recompressor surge margin only {:.0f} %", 100 * margin));
        }
    }
    // The thresholds lie slightly inside 1 % and 80 %, so a split that stops a rounding error
    // short of either value still counts.
    if (layout == CycleLayout::recompression && (p.split <= 0.0101 || p.split >= 0.799)) {
        w.push_back(fmt::format("Recompression split at its limit ({:.0f} %)", 100 * p.split));
    }
    if (splitShaft && p.compressorSpeed > 1.08) {
        w.push_back(fmt::format("Compressor spool at {:.0f} % of design speed: overspeed", 100 * p.compressorSpeed));
    }
    if (splitShaft && p.compressorSpeed < 0.5) {
        w.push_back(fmt::format("Compressor spool slowed to {:.0f} % of design speed", 100 * p.compressorSpeed));
    }
    if (splitShaft) {
        const double driveTurbine = p.W_turbine - p.W_powerTurbine;
        // Relative to the compressor power, except at 1 or below, where a fixed 0.02 keeps the
        // tolerance from shrinking to zero. A compressor power of 1000 allows a difference of 20.
        // The solver itself aims at 0.4 %, so this shows a balance that ended early, for instance
        // at a speed limit.
        const double tolerance = p.W_compressor > 1 ? 0.02 * p.W_compressor : 0.02;
        if (std::abs(driveTurbine - p.W_compressor) > tolerance) {
            w.push_back("Spool power balance not closed (drive turbine and compressor differ by more than 2 %)");
        }
    }
    if (p.chokeMargin < 0) w.push_back("Compressor beyond choke");
    // The 0.5 K allowance is well above the solver's own 0.05 K tolerances, so a hold that has
    // merely not settled to the last digit raises no warning.
    if (c.holdCompressorInletTemperature && p.T1 > c.compressorInletTemperature + 0.5) {
        w.push_back(fmt::format("Cooling cannot hold the compressor inlet at {:.1f} \u00b0C; it floats to {:.1f} \u00b0C",
                                c.compressorInletTemperature - 273.15, p.T1 - 273.15));
    }
    // Within 1 K of the critical temperature and 0.95 ... 1.1 of the critical
    // pressure the inlet can condense.
    if (p.T1 < 305.1282 && p.P_lo > 7008435.0 && p.P_lo < 1.1 * 7377300.0) {
        w.push_back("Compressor inlet is at the critical point: two-phase risk");
    }
    if (p.W_net <= 0) w.push_back("Net power is not positive");
    // With a design pressure of 250 bar the warning starts above 262.5 bar; 270 bar is reported as
    // 8 % above design.
    if (p.P_hi > 1.05 * P2_d) {
        w.push_back(fmt::format("High pressure {:.0f} bar is {:.0f} % above design: check relief set points and MAWP "
                                "(inventory control can lower it)",
                                p.P_hi / 100000, 100 * (p.P_hi / P2_d - 1)));
    }
    if (!c.holdTurbineInletTemperature && p.T3 > 0 && p.T3 > T3_d + 10) {
        w.push_back(fmt::format("Turbine inlet {:.0f} \u00b0C is above its design {:.0f} \u00b0C", p.T3 - 273.15,
                                T3_d - 273.15));
    }
    return w;
}

// Each pass holds the compressor inlet temperature and spool speed fixed, finds the flow that
// closes the loop, then corrects those two from the cooler duty and the spool powers. The passes
// repeat until the corrections are small or the pass limit is reached.
OffDesignPoint solve(const OffDesignBasis& B, const OffDesignCondition& c) {
    if (std::optional<std::string> problem = conditionProblem(B, c)) return failedPoint(c, *problem);
    const bool recompression = B.layout == CycleLayout::recompression;
    const bool splitShaft = B.shafts == ShaftArrangement::split;
    const bool hasRecuperator = B.layout != CycleLayout::simple;
    // Speed fractions below 0.3 pass the input check but are run at 0.3, and a single shaft
    // reports this raised value as its speed.
    const double N = std::max(0.3, c.speedFraction);
    const double P_lo = B.P1_d * c.lowPressureFraction;
    // A split shaft has two quantities to settle, inlet temperature and spool speed, so it gets
    // more passes.
    const int passes = splitShaft ? 30 : 10;

    WarmStart warm;
    warm.T1 = c.holdCompressorInletTemperature ? c.compressorInletTemperature : B.T1_d;
    warm.x = B.x_d;
    warm.h3 = B.h3_d;
    warm.h6 = B.h6_d;
    warm.hMix = B.hMix_d;
    warm.s = initialSpoolSpeed(c.spoolSpeedHint);
    warm.P_int = B.pi_d * c.lowPressureFraction;

    std::vector<std::pair<double, double>> spoolHistory; // (speed, relative power imbalance)
    std::optional<LoopEvaluation> current;
    // Needed because warm.T1 moves on at the end of a pass, while a later pass without a bracket
    // leaves `current` as it was.
    double T1AtCurrent = warm.T1; // compressor inlet at which `current` was evaluated
    bool keptEarlierSolution = false;
    double coolerDuty = 0;
    double coolingFraction = c.coolingFlowFraction;

    // Captures `warm` by reference, so the inlet temperature and spool speed set at the end of one
    // pass reach the trials of the next.
    auto evaluate = [&](double m) {
        return Trial{m, evaluateCycle(warm, B, c, m, P_lo, N, recompression, splitShaft, hasRecuperator)};
    };

    for (int pass = 1; pass <= passes; ++pass) {
        // 1-2. Bracket around the last solution, wider before the first.
        const double m0 = current ? current->m : B.m_d * c.lowPressureFraction * N;
        // Around a flow of 100 the first bracket is 80 to 120, later ones 97 to 103.
        const double w = current ? 0.03 : 0.2;
        Trial lo = evaluate((1 - w) * m0);
        Trial hi = evaluate((1 + w) * m0);

        // 3-4. Widen each end until the residual changes sign.
        for (int i = 0; i < 12; ++i) {
            // The low-flow end needs a residual of zero or more. A failed trial moves inwards (80
            // to 88), a negative residual moves outwards (80 to 60). failed() is tested first
            // because r() needs an evaluation.
            if (lo.failed()) {
                lo = evaluate(1.1 * lo.m);
            } else if (lo.r() < 0) {
                lo = evaluate(0.75 * lo.m);
            } else {
                break;
            }
        }
        for (int i = 0; i < 12; ++i) {
            // Mirror of the low end, which needs a residual of zero or less here: a failed 120
            // retreats to 111.6, a positive residual goes on to 156.
            if (hi.failed()) {
                hi = evaluate(0.93 * hi.m);
            } else if (hi.r() > 0) {
                hi = evaluate(1.3 * hi.m);
            } else {
                break;
            }
        }

        // 5. Without a bracket the previous solution stands.
        if (lo.failed() || hi.failed() || lo.r() < 0 || hi.r() > 0) {
            keptEarlierSolution = true;
            // A split shaft may have stepped to a speed with no solution, so it goes halfway back
            // to the last speed that had one and spends another pass: from 0.9 with 1.0 solved
            // before, it tries 0.95. Without such a speed, or on a single shaft, the passes end.
            if (splitShaft && !spoolHistory.empty()) {
                warm.s = 0.5 * (warm.s + spoolHistory.back().first);
                continue;
            }
            break;
        }

        // 6. Regula falsi with the Illinois modification.
        Trial pos = lo;
        Trial neg = hi;
        // Copied before any halving, so the solution handed on carries its true residual.
        Trial best = std::abs(pos.r()) <= std::abs(neg.r()) ? pos : neg;
        std::optional<Trial> convergedTrial;
        int lastReplaced = 0; // +1 positive end, -1 negative end
        for (int trial = 0; trial < 40; ++trial) {
            const double rp = pos.r();
            const double rn = neg.r();
            // The guard also keeps the next line from dividing zero by zero. The ends have
            // opposite signs otherwise, and halving does not change a sign.
            if (rn == rp) break; // both ends exactly at zero
            // Zero of the straight line through both ends. With +2 at 97 and -4 at 103 it gives
            // (-4 * 97 - 2 * 103) / -6 = 99, inside the bracket because the signs differ.
            Trial t = evaluate((rn * pos.m - rp * neg.m) / (rn - rp));
            // A failed trial cannot replace either end, so the search stops and the best solution
            // so far is used.
            if (t.failed()) break;
            // Must precede the moves below, which leave `t` emptied of its evaluation or
            // unspecified.
            if (std::abs(t.r()) < std::abs(best.r())) best = t;
            // Both tolerances scale with the design flow: for 100 the residual must be under 0.001
            // or the bracket narrower than 0.0001.
            if (std::abs(t.r()) < 1e-5 * B.m_d || std::abs(neg.m - pos.m) < 1e-6 * B.m_d) {
                convergedTrial = std::move(t);
                break;
            }
            if (t.r() > 0) {
                pos = std::move(t);
                // When the same end moves twice running, the other end's residual is halved to
                // pull the next trial towards it. With +0.5 at 99.8 and -4 at 103 the plain step
                // gives 100.16; with -4 halved to -2 it gives 100.44. Without this one end could
                // stay fixed and convergence crawl.
                if (lastReplaced == +1) neg.e->residual *= 0.5;
                lastReplaced = +1;
            } else {
                neg = std::move(t);
                if (lastReplaced == -1) pos.e->residual *= 0.5;
                lastReplaced = -1;
            }
        }
        const Trial& taken = convergedTrial ? *convergedTrial : best;
        current = taken.e;
        // Taken before step 8 changes warm.T1, so it is the inlet this solution really used.
        T1AtCurrent = warm.T1;
        keptEarlierSolution = false;

        // 7. Gas cooler re-rated on the pass's solution.
        const LoopEvaluation& S = *current;
        // The recompressed share bypasses the cooler: a split of 0.3 at a flow of 100 leaves 70 to
        // be cooled.
        const double mCO2 = (1 - S.split) * S.m;
        const double rc = mCO2 / std::max(1e-9, B.m_d * (1 - B.x_d));
        // The CO2 side on the cooler outlet isobar, where the compressor
        // inlet temperature is read and where the cycle sized it.
        const ExchangerStream hotCO2 = ExchangerStream::co2(P_lo);
        const ExchangerStream coolant = ExchangerStream::fluid(B.cool);
        const double hCoolIn = B.cool.enthalpy(c.coolingTemperature);
        auto rate = [&](double f) {
            // Each side holds half the design film resistance, growing as its flow falls. With
            // design CO2 flow and half the coolant the divisor is 0.5 + 0.5 * 1.741 = 1.37, so UA
            // drops to 73 %. The 0.001 floors keep UA above zero when a flow is zero, which the
            // cooling fraction may be.
            const double UA = B.UAc / (0.5 * std::pow(std::max(0.001, rc), -0.8) +
                                       0.5 * std::pow(std::max(0.001, f), -0.8));
            return rateExchanger(hotCO2, coolant, S.h6, mCO2, hCoolIn, B.mCool_d * f, UA);
        };
        // Outlet temperature after duty Q, or `fallback` when it cannot be computed.
        auto outlet = [&](double Q, double fallback) {
            try {
                return OffDesignProps::PH(P_lo, S.h6 - Q / mCO2).T;
            } catch (const CO2Error&) {
                return fallback;
            }
        };
        const double T1 = warm.T1;
        double T1new = T1;
        if (!c.holdCompressorInletTemperature) {
            coolingFraction = c.coolingFlowFraction;
            coolerDuty = rate(coolingFraction);
            T1new = outlet(coolerDuty, T1);
        } else {
            const double target = c.compressorInletTemperature;
            const double fmax = c.maxCoolingFlowFraction;
            // Full coolant flow is tried first: if even that misses the target by more than 0.05
            // K, the flow stays at its maximum, the inlet temperature floats, and no bisection is
            // needed.
            coolerDuty = rate(fmax);
            const double Tmax = outlet(coolerDuty, T1);
            if (Tmax > target + 0.05) {
                coolingFraction = fmax;
                T1new = Tmax;
            } else {
                // Bisection in which `fa` moves up while the outlet is too warm and `fb` moves
                // down while it is cool enough. With a maximum of 1.5 the first trial is 0.76. If
                // 2 % already cools enough, `fb` closes in on 0.02.
                double fa = 0.02;
                double fb = fmax;
                for (int i = 0; i < 30; ++i) {
                    const double mid = 0.5 * (fa + fb);
                    coolerDuty = rate(mid);
                    if (outlet(coolerDuty, T1) > target) {
                        fa = mid;
                    } else {
                        fb = mid;
                    }
                }
                coolingFraction = fb;
                // Rated again because the last bisection trial may have been on the warm side; the
                // duty must belong to the flow fraction reported.
                coolerDuty = rate(fb);
                T1new = outlet(coolerDuty, target);
            }
        }

        // 8. Compressor inlet relaxed towards the cooler outlet.
        const double dT = T1new - T1;
        // Only 80 % of the change is taken, to damp the exchange between cooler and loop: from 305
        // K with an outlet of 310 K the next pass uses 309 K.
        warm.T1 = T1 + 0.8 * dT;

        if (!splitShaft) {
            if (std::abs(dT) < 0.05) break;
            continue;
        }

        // 10. Spool balance: drive-turbine power against compressor power.
        const double Wc = S.W_compressor + S.W_recompressor;
        // Positive when the drive turbine has power to spare, which calls for a faster spool. At a
        // compressor power of 1 or less the plain difference is used, avoiding a division by
        // almost nothing.
        const double o = Wc > 1 ? (S.W_driveTurbine - Wc) / Wc : S.W_driveTurbine - Wc;
        const double s = warm.s;
        const bool hadPrevious = !spoolHistory.empty();
        const std::pair<double, double> previous = hadPrevious ? spoolHistory.back() : std::pair<double, double>{};
        spoolHistory.emplace_back(s, o);
        if (std::abs(o) >= 0.004 && hadPrevious) {
            // Two passes running at the same limit, with the imbalance still pushing outwards,
            // mean more passes cannot help. The solution is kept, and the point's warnings judge
            // the remaining imbalance.
            const bool stuckLow = s <= 0.3001 && o < 0 && previous.first <= 0.3001;
            const bool stuckHigh = s >= 1.2999 && o > 0 && previous.first >= 1.2999;
            if (stuckLow || stuckHigh) break;
        }
        // The spool is balanced, but the inlet temperature must settle too; until then the speed
        // is left alone.
        if (std::abs(o) < 0.004) {
            if (std::abs(dT) < 0.05) break;
            continue;
        }
        // With no earlier pass to draw a line through, the speed moves in proportion: an imbalance
        // of -0.1 at 1.0 gives 0.97. If that leaves -0.04, the secant below gives 0.97 - 0.02 =
        // 0.95. Nearly equal imbalances fall back to the proportional step, since the secant would
        // divide by almost zero.
        double next = s * (1 + 0.3 * o);
        if (hadPrevious && std::abs(o - previous.second) > 1e-9) {
            next = s - o * (s - previous.first) / (o - previous.second);
        }
        // A step changes the speed by at most 20 % and stays within 0.3 to 1.3, so a wild secant
        // cannot throw the spool off the range: from 1.0 a proposed 0.5 becomes 0.8.
        warm.s = std::min({1.3, 1.2 * s, std::max({0.3, 0.8 * s, next})});
    }

    if (!current) {
        OffDesignPoint failed = failedPoint(c, warm.splitUnmatched ? kNoSplit : kNoOperatingPoint);
        failed.T1 = warm.T1;
        return failed;
    }

    // A solution kept from an earlier pass is reported at the compressor
    // inlet it was evaluated at, so that T1 agrees with its states.
    const double T1 = keptEarlierSolution ? T1AtCurrent : warm.T1;
    const LoopEvaluation& S = *current;
    OffDesignPoint p;
    // True once any pass has found a flow; how well the spool balances is told by the warnings.
    p.converged = true;
    p.condition = c;
    p.W_turbine = S.W_turbine;
    p.W_compressor = S.W_compressor + S.W_recompressor;
    p.W_net = p.W_turbine - p.W_compressor;
    p.efficiency = S.Q_heater > 0 ? p.W_net / S.Q_heater : 0.0;
    p.m = S.m;
    p.P_hi = S.P_hi;
    p.P_lo = P_lo;
    p.T1 = T1;
    p.T2 = temperatureOr0(S.P_hi, S.h2);
    p.T3 = temperatureOr0(S.P_turbineIn, S.h3);
    p.T4 = temperatureOr0(S.P_turbineOut, S.h4mix);
    // The heater and cooler inlets at their own pressures, after the losses
    // of the recuperators that lead to them.
    const double coolerFlowRatio = (1 - S.split) * S.m / std::max(1e-9, B.m_d * (1 - B.x_d));
    // The cooler loss grows with flow to the power 1.8 and inversely with pressure: half the
    // design flow at design pressure loses 0.287 of `dpCool`.
    const double P_coolerIn = P_lo + B.dpCool * std::pow(coolerFlowRatio, 1.8) * B.P1_d / P_lo;
    p.T5 = temperatureOr0(S.P_heaterIn, S.h5);
    p.T6 = temperatureOr0(P_coolerIn, S.h6);
    p.Q_heater = S.Q_heater;
    p.Q_recuperator = S.Q_recuperator;
    // Duty and cooling fraction change only in passes that found a flow, so they match `S` even
    // when the last pass did not.
    p.Q_cooler = coolerDuty;
    p.etaCompressor = S.etaCompressor;
    p.etaTurbine = S.etaTurbine;
    p.surgeMargin = S.surgeMargin;
    p.chokeMargin = S.chokeMargin;
    p.heatSourceBypass = S.heatSourceBypass;
    p.coolingFlowFraction = coolingFraction;
    p.fuelInput = S.fuelInput;
    p.hotOutletTemperature = S.hotOutletTemperature;
    double rho1 = 1.0;
    try {
        rho1 = OffDesignProps::TP(T1, P_lo).rho;
    } catch (const CO2Error&) {
    }
    p.inletVolumeFlow = (1 - S.split) * S.m / rho1;
    if (recompression) {
        p.split = S.split;
        p.W_recompressor = S.W_recompressor;
        // Left unset without a recompressor map, which also silences the recompressor surge
        // warnings.
        if (B.rcMap) p.rcSurgeMargin = S.rcSurgeMargin;
        p.etaRecompressor = S.etaRecompressor;
        p.T7 = temperatureOr0(S.P_hi, S.h7);
        p.T8 = temperatureOr0(S.P_turbineOut, S.h8);
        p.T2b = temperatureOr0(S.P_hi, S.h2b);
        p.T2c = temperatureOr0(S.P_hi, S.h2c);
    }
    if (splitShaft) {
        p.compressorSpeed = S.compressorSpeed;
        p.intermediatePressure = S.intermediatePressure;
        p.W_powerTurbine = S.W_turbine - S.W_driveTurbine;
    } else {
        p.compressorSpeed = N;
    }
    // Comes last because the warnings read the fields filled in above.
    p.warnings = pointWarnings(p, B.layout, B.shafts, B.P2_d, B.T3_d);
    return p;
}

} // namespace OffDesignSolver
