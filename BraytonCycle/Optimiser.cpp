// Search of the pressure pair (and the recompression split) of the most net
// power.
#include "BraytonCycle/Optimiser.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "CO2Properties/CO2.hpp"
#include "EngineeringUnits/ParallelFor.hpp"

namespace BraytonDesign {
namespace {

constexpr double ratioGuard = 1.15;
constexpr double lowestLow = 5500000;  // Pa
constexpr double highestLow = 13000000; // Pa

// Rounds of the alternating split and pressure search at most; it settles in
// two to four.
constexpr int splitRounds = 6;

const char* const noPressurePair = "No workable pressure pair - check temperatures and maximum pressure";

// Deepest look-ahead of a golden-section search: 3 points a round. Deeper
// rounds shorten the longest chain of evaluations little more (the four
// seed refinements and the split rounds keep the cores busy) while the
// points they discard grow as 2^depth; with other work on the machine the
// discarded points cost more than the shorter chain saves.
constexpr int maxLookAhead = 2;

GoldenResult goldenMaximiseSpare(double a, double b, double tolerance, const std::function<double(double)>& f);

// Net power of one evaluation; an error of the state functions counts as no result.
std::optional<double> netPower(const Prep& prep, bool fast, double P_hi, double P_lo) {
    try {
        const std::optional<Sized> s = evaluate(prep, CO2Props{fast}, false, P_hi, P_lo);
        if (s) return s->W_t - s->W_c;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

double orInfeasible(std::optional<double> value) {
    return value && !std::isnan(*value) ? *value : infeasibleScore;
}

// Shared, read-only context of one pair search.
struct ObjectiveContext {
    Prep prep;
    bool fallback;       // no planned cooling flow: the accurate score may drop the cooler limit
    Prep withoutCooler;  // the case with checkCooler cleared

    explicit ObjectiveContext(const Prep& p)
        : prep(p), fallback(p.inp.m_cool <= 0), withoutCooler(p) {
        withoutCooler.checkCooler = false;
    }

    std::optional<double> scorePairAccurate(double P_hi, double P_lo) const {
        if (std::optional<double> w = netPower(prep, false, P_hi, P_lo)) return w;
        if (fallback) return netPower(withoutCooler, false, P_hi, P_lo);
        return std::nullopt;
    }
};

// One fast evaluation scored as a candidate: -1e30 below the ratio guard, for
// an error, no result or NaN.
double fastCandidateScore(const Prep& prep, double P_hi, double P_lo) {
    if (P_hi <= ratioGuard * P_lo) return infeasibleScore;
    return orInfeasible(netPower(prep, true, P_hi, P_lo));
}

// Score of a recompression split at a fixed pair.
double scoreSplit(const Prep& base, double x, double P_hi, double P_lo) {
    Prep trial = base;
    trial.split = x;
    if (std::optional<double> w = netPower(trial, true, P_hi, P_lo)) return *w;
    if (base.inp.m_cool <= 0) {
        trial.checkCooler = false;
        if (std::optional<double> w = netPower(trial, true, P_hi, P_lo)) return *w;
    }
    return infeasibleScore;
}

// Score of a recompression split with the low pressure free to follow it:
// the best split and the best low pressure move together (near the critical
// point along a ridge that no search of one of them alone can climb), so each
// split is scored at the best low pressure within +-0.5 MPa of the pair's (to
// 40 kPa), at its high pressure.
double scoreSplitFollowingLow(const Prep& base, double x, double P_hi, double P_lo) {
    const double a = std::max(P_lo - 500000, lowestLow);
    const double b = std::min({P_lo + 500000, P_hi / 1.2, highestLow});
    if (b <= a) return scoreSplit(base, x, P_hi, P_lo);
    return goldenMaximiseSpare(a, b, 40000, [&](double p) {
               if (P_hi <= ratioGuard * p) return infeasibleScore;
               return scoreSplit(base, x, P_hi, p);
           }).f;
}

// Window search of one coordinate; an empty window takes its lower bound.
double lineSearch(double a, double b, double tolerance, const std::function<double(double)>& f) {
    if (b <= a) return a;
    return goldenMaximiseSpare(a, b, tolerance, f).x;
}

PressurePair transcriticalPressures(const Prep& prep) {
    const CycleInputs& in = prep.inp;
    const double T_in = in.T_cool_in + in.approachCooler;
    if (T_in - 273.15 > 30.5)
        throw CycleError(UnitMessage(
            "A transcritical (condensing) cycle needs the compressor inlet at or below {}; cooling at {} plus "
            "a {} approach gives {}. Choose the Brayton cycle or colder cooling.",
            {quantityValue(30.5 + 273.15, Quantity::temperature, 3), quantityValue(in.T_cool_in, Quantity::temperature, 3),
             quantityValue(in.approachCooler, Quantity::temperatureDifference, 3),
             quantityValue(T_in, Quantity::temperature, 3)}));
    // Just above the condensing pressure, so the compressor takes liquid.
    const double P_lo = CO2::saturationAtT(T_in).p + 150000;
    const double L = std::max(9000000.0, 1.3 * P_lo);
    if (in.P_max <= L) {
        const std::optional<double> w = netPower(prep, true, L, P_lo);
        if (w && *w > workableThreshold) return {L, P_lo};
    } else {
        const GoldenResult best = goldenMaximiseSpare(L, in.P_max, 50000, [&](double P_hi) {
            const std::optional<double> w = netPower(prep, true, P_hi, P_lo);
            return w ? *w : infeasibleScore;
        });
        if (best.f > workableThreshold) return {best.x, P_lo};
    }
    throw CycleError("No workable transcritical cycle - check temperatures and maximum pressure");
}

} // namespace

GoldenResult goldenMaximise(double a, double b, double tolerance, const std::function<double(double)>& f) {
    double x1 = b - goldenRatio * (b - a);
    double x2 = a + goldenRatio * (b - a);
    double f1 = f(x1);
    double f2 = f(x2);
    while (b - a > tolerance) {
        if (f1 > f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - goldenRatio * (b - a);
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + goldenRatio * (b - a);
            f2 = f(x2);
        }
    }
    if (f2 < f1) return {x1, f1};
    return {x2, f2};
}

namespace {

// One golden-section bracket with its two inner points.
struct Bracket {
    double a, b, x1, x2, f1, f2;

    bool shrinksLeft() const { return f1 > f2; }
    // The point the next step evaluates.
    double nextPoint(bool left) const {
        return left ? x2 - goldenRatio * (x2 - a) : x1 + goldenRatio * (b - x1);
    }
    // The bracket after a step in the given direction, with f at its new point.
    Bracket step(bool left, double fNew) const {
        if (left) return {a, x2, nextPoint(true), x1, fNew, f1};
        return {x1, b, x2, nextPoint(false), f2, fNew};
    }
};

// Every point the next `depth` steps from `br` may need: the first step's
// direction is known, each later one depends on a value not yet evaluated.
void collectAhead(const Bracket& br, bool firstKnown, int depth, double tolerance, std::vector<double>& points) {
    if (depth == 0 || br.b - br.a <= tolerance) return;
    for (const bool left : {true, false}) {
        if (firstKnown && left != br.shrinksLeft()) continue;
        points.push_back(br.nextPoint(left));
        collectAhead(br.step(left, 0), false, depth - 1, tolerance, points);
    }
}

// The deepest look-ahead whose round fits on the calling thread and
// `spare` others: 2^depth points for the first round (the two inner points
// and the next depth - 1 steps), 2^depth - 1 for a later one.
int depthFitting(unsigned spare, bool first, int maxDepth) {
    int depth = 1;
    while (depth < maxDepth && (first ? (2u << depth) : (2u << depth) - 1) <= spare + 1) ++depth;
    return depth;
}

// The golden-section search in rounds: each round evaluates, side by side,
// every point of the next `depth` steps, and replays those steps with the
// values. With `adaptive`, each round's depth is what the idle threads of
// the pool allow, up to maxDepth; else it is maxDepth. The points visited and
// the answer are those of goldenMaximise whatever the depths.
GoldenResult goldenRounds(double a, double b, double tolerance, const std::function<double(double)>& f,
                          int maxDepth, bool adaptive) {
    maxDepth = std::max(maxDepth, 1);
    Bracket br{a, b, b - goldenRatio * (b - a), a + goldenRatio * (b - a), 0, 0};
    std::vector<double> points, values;
    bool first = true;
    while (first || br.b - br.a > tolerance) {
        std::optional<Parallel::SpareThreads> spare;
        int depth = maxDepth;
        if (adaptive && maxDepth > 1) {
            // A round of depth d needs 2^d - 1 threads beside the caller's
            // for the first round, 2^d - 2 for a later one.
            spare.emplace((1u << maxDepth) - (first ? 1 : 2));
            depth = depthFitting(spare->count(), first, maxDepth);
            spare->keep((1u << depth) - (first ? 1 : 2));
        }
        points.clear();
        if (first) {
            // The two inner points and, beside them, every point of the
            // `depth - 1` steps after them.
            points = {br.x1, br.x2};
            collectAhead(br, false, depth - 1, tolerance, points);
        } else {
            collectAhead(br, true, depth, tolerance, points);
        }
        values.assign(points.size(), 0);
        Parallel::forEachIndex(points.size(), [&](std::size_t i) { values[i] = f(points[i]); });
        int steps = depth;
        std::size_t from = 0;
        if (first) {
            br.f1 = values[0];
            br.f2 = values[1];
            --steps;
            from = 2;
            first = false;
        }
        // Replay the steps with the values; each point is found again exactly,
        // being computed the same way.
        for (int k = 0; k < steps && br.b - br.a > tolerance; ++k) {
            const bool left = br.shrinksLeft();
            const double p = br.nextPoint(left);
            const auto at = std::find(points.begin() + static_cast<std::ptrdiff_t>(from), points.end(), p);
            br = br.step(left, values[static_cast<std::size_t>(at - points.begin())]);
        }
    }
    if (br.f2 < br.f1) return {br.x1, br.f1};
    return {br.x2, br.f2};
}

// The search as deep as the idle threads allow at each round.
GoldenResult goldenMaximiseSpare(double a, double b, double tolerance, const std::function<double(double)>& f) {
    return goldenRounds(a, b, tolerance, f, maxLookAhead, true);
}

} // namespace

GoldenResult goldenMaximiseAhead(double a, double b, double tolerance, const std::function<double(double)>& f,
                                 int depth) {
    return goldenRounds(a, b, tolerance, f, depth, false);
}

double guardedScore(const PairObjective& objective, double P_hi, double P_lo) {
    if (P_hi <= ratioGuard * P_lo) return infeasibleScore;
    return orInfeasible(objective(P_hi, P_lo));
}

void sortCandidates(std::vector<Candidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
}

std::vector<Candidate> selectSeeds(const std::vector<Candidate>& sorted) {
    std::vector<Candidate> seeds;
    for (const Candidate& c : sorted) {
        const bool distinct = std::all_of(seeds.begin(), seeds.end(), [&](const Candidate& s) {
            return std::abs(c.P_lo - s.P_lo) > 400000;
        });
        if (distinct) seeds.push_back(c);
        if (seeds.size() == 4) break;
    }
    return seeds;
}

namespace {

// goldenPressureSearch itself.
PressurePair coarsePressureSearch(const PairObjective& objective, double P_max, double loMin, double loMax) {
    static constexpr double grid[] = {6.0e6, 6.8e6, 7.4e6, 7.8e6, 8.4e6, 9.2e6, 10.5e6, 12.0e6};
    static constexpr double fractions[] = {0.35, 0.55, 0.75, 1.0};
    // The coarse points are independent: evaluate them side by side, then take
    // the best in grid order.
    struct Point {
        PressurePair pair;
        std::optional<double> value;
    };
    std::vector<Point> points;
    for (double P_lo : grid) {
        for (double f : fractions) {
            const double P_hi = std::max(1.4 * P_lo, P_lo + f * (P_max - P_lo));
            if (P_hi > P_max || P_hi <= ratioGuard * P_lo) continue;
            points.push_back({{P_hi, P_lo}, std::nullopt});
        }
    }
    Parallel::forEachIndex(points.size(), [&](std::size_t i) {
        points[i].value = objective(points[i].pair.P_hi, points[i].pair.P_lo);
    });
    double best = infeasibleScore;
    PressurePair at;
    for (const Point& point : points) {
        if (!point.value || std::isnan(*point.value)) continue;
        if (*point.value > best) {
            best = *point.value;
            at = point.pair;
        }
    }
    if (best <= workableThreshold) throw CycleError(noPressurePair);

    for (int pass = 0; pass < 3; ++pass) {
        at.P_lo = lineSearch(std::max(loMin, at.P_lo - 1500000), std::min({at.P_lo + 1500000, loMax, at.P_hi / 1.2}),
                             20000, [&](double P_lo) { return guardedScore(objective, at.P_hi, P_lo); });
        at.P_hi = lineSearch(std::max(1.2 * at.P_lo, at.P_hi - 6000000), P_max, 50000,
                             [&](double P_hi) { return guardedScore(objective, P_hi, at.P_lo); });
    }
    return at;
}

} // namespace

PressurePair goldenPressureSearch(const PairObjective& objective, double P_max, double loMin, double loMax) {
    return coarsePressureSearch(objective, P_max, loMin, loMax);
}

std::vector<Candidate> refinedPressurePairs(const PairObjective& accurate, std::optional<PressurePair> hint,
                                           bool full, const Prep& prep, double P_max, double step) {
    const PairObjective fast = [&prep](double P_hi, double P_lo) { return netPower(prep, true, P_hi, P_lo); };

    std::vector<Candidate> candidates;
    std::vector<double> lows;
    if (full || !hint) {
        for (double P = 6000000; P <= 12500001; P += step) lows.push_back(P);
    } else {
        const PressurePair h = *hint;
        double score = fastCandidateScore(prep, h.P_hi, h.P_lo);
        if (score > workableThreshold) score += 2e9; // hinted candidate first among the seeds
        candidates.push_back({score, h.P_hi, h.P_lo});
        const double hi = std::min(h.P_lo + 1000000, highestLow);
        for (double P = std::max(h.P_lo - 1000000, lowestLow); P <= hi + 1; P += step) lows.push_back(P);
    }

    // One lock per search, shared by both parallel loops; each iteration
    // writes only its own slot, read in index order after the join.
    std::mutex lock;

    // Every search below looks ahead as far as idle threads allow: while the
    // grid keeps the cores busy its chains run one point at a time, and the
    // threads it frees as it ends go to the chains still running.
    const std::size_t first = full ? 1 : 0;

    std::vector<std::optional<Candidate>> gridSlots(lows.size());
    const auto bestHighPressure = [&](std::size_t i) {
        const double P_lo = lows[i];
        if (P_max <= 1.25 * P_lo) return;
        const GoldenResult best = goldenMaximiseSpare(1.25 * P_lo, P_max, 200000,
                                                      [&](double P_hi) { return guardedScore(fast, P_hi, P_lo); });
        if (best.f > workableThreshold) {
            std::lock_guard<std::mutex> guard(lock);
            gridSlots[i] = Candidate{best.f, best.x, P_lo};
        }
    };
    // The coarse search of a full search is the longest serial chain of
    // evaluations; it runs as the first iteration of the grid loop, beside the
    // grid, and its candidate still goes after the grid's.
    std::optional<Candidate> coarseSlot;
    const auto coarseSearch = [&] {
        try {
            const PressurePair coarse = coarsePressureSearch(fast, P_max, lowestLow, highestLow);
            // The bonus sorts it before the grid without changing its pressures.
            const Candidate c{fastCandidateScore(prep, coarse.P_hi, coarse.P_lo) + 1e9, coarse.P_hi, coarse.P_lo};
            std::lock_guard<std::mutex> guard(lock);
            coarseSlot = c;
        } catch (const std::exception&) {
            // The grid candidates still count.
        }
    };
    Parallel::forEachIndex(lows.size() + first, [&](std::size_t i) {
        if (i < first) coarseSearch();
        else bestHighPressure(i - first);
    });
    for (const std::optional<Candidate>& slot : gridSlots)
        if (slot) candidates.push_back(*slot);
    if (coarseSlot) candidates.push_back(*coarseSlot);
    if (candidates.empty()) throw CycleError(noPressurePair);

    sortCandidates(candidates);
    const std::vector<Candidate> seeds = selectSeeds(candidates);

    std::vector<std::optional<Candidate>> refined(seeds.size());
    Parallel::forEachIndex(seeds.size(), [&](std::size_t i) {
        double P_hi = seeds[i].P_hi;
        double P_lo = seeds[i].P_lo;
        for (int pass = 0; pass < 2; ++pass) {
            P_lo = lineSearch(std::max(P_lo - 250000, lowestLow), std::min({P_lo + 250000, P_hi / 1.2, highestLow}),
                              15000, [&](double p) { return guardedScore(fast, P_hi, p); });
            P_hi = lineSearch(std::max(1.2 * P_lo, P_hi - 3000000), P_max, 150000,
                              [&](double p) { return guardedScore(fast, p, P_lo); });
        }
        const double score = guardedScore(accurate, P_hi, P_lo);
        std::lock_guard<std::mutex> guard(lock);
        refined[i] = Candidate{score, P_hi, P_lo};
    });

    // Highest score first; the earlier seed wins a tie.
    std::vector<Candidate> out;
    for (const std::optional<Candidate>& c : refined)
        if (c && c->score > workableThreshold) out.push_back(*c);
    sortCandidates(out);
    if (out.empty()) throw CycleError(noPressurePair);
    return out;
}

PressurePair searchPressurePair(const PairObjective& accurate, std::optional<PressurePair> hint, bool full,
                                const Prep& prep, double P_max, double step) {
    const Candidate best = refinedPressurePairs(accurate, hint, full, prep, P_max, step).front();
    return {best.P_hi, best.P_lo};
}

std::vector<Candidate> pressureCandidates(const Prep& prep, std::optional<PressurePair> hint, bool full) {
    if (prep.inp.cycleType == CycleType::transcritical) {
        const PressurePair pair = transcriticalPressures(prep);
        return {Candidate{workableThreshold, pair.P_hi, pair.P_lo}};
    }
    const ObjectiveContext context(prep);
    const PairObjective accurate = [&context](double P_hi, double P_lo) {
        return context.scorePairAccurate(P_hi, P_lo);
    };
    const double step = prep.layout == CycleLayout::recompression ? 500000 : 250000;
    return refinedPressurePairs(accurate, full ? std::nullopt : hint, full, context.prep, prep.inp.P_max, step);
}

PressurePair pressures(const Prep& prep, std::optional<PressurePair> hint, bool full) {
    const Candidate best = pressureCandidates(prep, hint, full).front();
    return {best.P_hi, best.P_lo};
}

Optimised optimize(const Prep& prep) {
    Prep base = prep;
    std::vector<Candidate> found;
    try {
        found = pressureCandidates(base, std::nullopt, true);
    } catch (const CycleError& e) {
        if (e.message.find("needs the compressor inlet below") != std::string::npos) throw;
        base.checkCooler = false;
        found = pressureCandidates(base, std::nullopt, true);
    } catch (const std::exception&) {
        base.checkCooler = false;
        found = pressureCandidates(base, std::nullopt, true);
    }
    PressurePair pair{found.front().P_hi, found.front().P_lo};

    if (base.layout == CycleLayout::recompression && !base.split) {
        // The best split moves with the pressures and the best pressures with
        // the split: search them alternately, each round from the pairs of the
        // round before, until the net power settles. Near the critical point
        // the workable pairs can fall into separate low-pressure regions whose
        // best splits differ; the split is therefore searched at the best
        // pair of each of the two best regions, and the better goes on.
        std::optional<double> lastPower;
        for (int round = 0; round < splitRounds; ++round) {
            // Two regions in the first round; later rounds refine the one taken.
            const std::size_t starts = std::min<std::size_t>(found.size(), round == 0 ? 2 : 1);
            std::vector<GoldenResult> splits(starts);
            Parallel::forEachIndex(starts, [&](std::size_t i) {
                const Candidate at = found[i];
                splits[i] = goldenMaximiseSpare(
                    0.05, 0.50, 0.01, [&](double x) { return scoreSplitFollowingLow(base, x, at.P_hi, at.P_lo); });
            });
            std::size_t pick = 0;
            for (std::size_t i = 1; i < starts; ++i)
                if (splits[i].f > splits[pick].f) pick = i;
            Prep trial = base;
            trial.split = splits[pick].x;
            const PressurePair at{found[pick].P_hi, found[pick].P_lo};
            std::vector<Candidate> next;
            if (round == 0) {
                next = pressureCandidates(trial, at, false);
            } else {
                try {
                    next = pressureCandidates(trial, at, false);
                } catch (const std::exception&) {
                    break; // the last round's pair and split stand
                }
            }
            // Refined scores are accurate net powers. A later round that does
            // not improve on the one before is not taken.
            const double power = next.front().score;
            if (lastPower && !(power > *lastPower)) break;
            base.split = trial.split;
            pair = {next.front().P_hi, next.front().P_lo};
            found = std::move(next);
            if (lastPower && power - *lastPower < 1e-5 * std::abs(power)) break;
            lastPower = power;
        }
    }

    std::optional<Sized> solution = evaluate(base, CO2Props{false}, true, pair.P_hi, pair.P_lo);
    if (!solution || solution->m <= 0)
        throw CycleError("No workable cycle - heat source too cool for these approach temperatures");
    return {std::move(*solution), std::move(base)};
}

} // namespace BraytonDesign
