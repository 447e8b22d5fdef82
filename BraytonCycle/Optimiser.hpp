#pragma once
// The pieces of the pressure and split search, exposed for the design driver
// and for tests. Scores are net power in W; -1e30 marks a point without a
// workable cycle, and only scores above -1e29 count as workable.
#include <functional>
#include <optional>
#include <vector>

#include "BraytonCycle/BraytonDesign.hpp"

namespace BraytonDesign {

inline constexpr double infeasibleScore = -1e30;
inline constexpr double workableThreshold = -1e29;
inline constexpr double goldenRatio = 0.6180339887498949;

struct PressurePair {
    double P_hi = 0; // Pa
    double P_lo = 0; // Pa

    bool operator==(const PressurePair&) const = default;
};

struct Candidate {
    double score = infeasibleScore; // W
    double P_hi = 0;                // Pa
    double P_lo = 0;                // Pa

    bool operator==(const Candidate&) const = default;
};

// Net power of a trial pair, or nothing.
using PairObjective = std::function<std::optional<double>(double P_hi, double P_lo)>;

struct GoldenResult {
    double x = 0;
    double f = infeasibleScore;
};

// Golden-section maximisation of f on [a, b] down to a bracket of `tolerance`;
// a tie between the last two points takes the upper one.
GoldenResult goldenMaximise(double a, double b, double tolerance, const std::function<double(double)>& f);

// The same search, point for point and with the same answer, for a
// thread-safe f: each round evaluates, side by side, every point the next
// `depth` steps may need (2^depth - 1 of them; the first round the two
// inner points and the 2^depth - 2 of the steps after them), so `depth`
// steps cost one round of parallel evaluations.
GoldenResult goldenMaximiseAhead(double a, double b, double tolerance, const std::function<double(double)>& f,
                                 int depth = 2);

// -1e30 when P_hi <= 1.15 P_lo (without calling the objective) or when the
// objective gives nothing or NaN; else its value.
double guardedScore(const PairObjective& objective, double P_hi, double P_lo);

// Stable sort by score, highest first.
void sortCandidates(std::vector<Candidate>& candidates);

// Up to four seeds from a sorted list, each more than 400 kPa in low pressure
// from every seed before it.
std::vector<Candidate> selectSeeds(const std::vector<Candidate>& sorted);

// Coarse grid plus three coordinate passes, on the fast objective. Throws
// CycleError when no grid point is workable.
PressurePair goldenPressureSearch(const PairObjective& objective, double P_max, double lowestLow, double highestLow);

// The Brayton pair search: parallel grid of low pressures, seeds, parallel
// refinement, selection. `accurate` scores the refined candidates.
PressurePair searchPressurePair(const PairObjective& accurate, std::optional<PressurePair> hint, bool full,
                                const Prep& prep, double P_max, double step);

// The same search, giving every workable refined candidate, highest score
// (accurate net power) first, the earlier seed first on a tie. Throws
// CycleError when none is workable.
std::vector<Candidate> refinedPressurePairs(const PairObjective& accurate, std::optional<PressurePair> hint,
                                           bool full, const Prep& prep, double P_max, double step);

// The pressure pair of a prepared case (transcritical or Brayton); the hint
// counts only when `full` is false.
PressurePair pressures(const Prep& prep, std::optional<PressurePair> hint, bool full);

// The refined candidates of that search, best first (a transcritical case has
// one, its pair).
std::vector<Candidate> pressureCandidates(const Prep& prep, std::optional<PressurePair> hint, bool full);

} // namespace BraytonDesign
