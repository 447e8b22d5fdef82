#include <cmath>
#include <algorithm>
#include <array>
#include <optional>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/Optimiser.hpp"
#include "CO2Properties/CO2.hpp"

namespace {

using namespace BraytonDesign;

std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const CycleError& e) {
        return e.message;
    }
    return "(no error)";
}

TEST(GoldenSection, FindsTheMaximumAndBreaksTiesUpwards) {
    int calls = 0;
    const GoldenResult peak = goldenMaximise(0, 10, 1e-6, [&](double x) {
        ++calls;
        return -(x - 3.7) * (x - 3.7);
    });
    EXPECT_NEAR(peak.x, 3.7, 1e-6);
    EXPECT_NEAR(peak.f, 0, 1e-12);
    // One new point per shrink of the golden ratio.
    EXPECT_EQ(calls, 2 + static_cast<int>(std::ceil(std::log(1e-6 / 10) / std::log(goldenRatio))));

    // The first points of the split search.
    std::vector<double> xs;
    goldenMaximise(0.05, 0.50, 0.01, [&](double x) {
        xs.push_back(x);
        return 0.0;
    });
    EXPECT_DOUBLE_EQ(xs[0], 0.22188470506254726);
    EXPECT_DOUBLE_EQ(xs[1], 0.32811529493745273);

    // The width is tested before the loop; a tie takes the upper point.
    calls = 0;
    const GoldenResult flat = goldenMaximise(1, 2, 5, [&](double) {
        ++calls;
        return 7.0;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_DOUBLE_EQ(flat.x, 1 + goldenRatio);
}

// The look-ahead search visits the same points and gives the same answer.
TEST(GoldenSection, LookAheadMatchesTheSerialSearch) {
    struct Case {
        double a, b, tolerance;
        std::function<double(double)> f;
    };
    const Case cases[] = {
        {0, 10, 1e-6, [](double x) { return -(x - 3.7) * (x - 3.7); }},
        {0, 10, 0.3, [](double x) { return -(x - 9.99) * (x - 9.99); }},
        {5.5e6, 8.0e6, 15000, [](double x) { return std::sin(x / 4e5); }},
        {0.05, 0.5, 0.01, [](double) { return 1.0; }},                      // ties all the way
        {1, 2, 5, [](double x) { return x; }},                              // no shrink at all
        {0, 1, 0.5, [](double x) { return x < 0.5 ? -1e30 : -x; }},         // one step
    };
    for (const Case& c : cases) {
        std::vector<double> serialPoints;
        const GoldenResult serial = goldenMaximise(c.a, c.b, c.tolerance, [&](double x) {
            serialPoints.push_back(x);
            return c.f(x);
        });
        for (const int depth : {1, 2, 3}) {
            SCOPED_TRACE(depth);
            std::mutex lock;
            std::vector<double> aheadPoints;
            const GoldenResult ahead = goldenMaximiseAhead(
                c.a, c.b, c.tolerance,
                [&](double x) {
                    std::lock_guard<std::mutex> g(lock);
                    aheadPoints.push_back(x);
                    return c.f(x);
                },
                depth);
            EXPECT_EQ(ahead.x, serial.x);
            EXPECT_EQ(ahead.f, serial.f);
            for (double x : serialPoints)
                EXPECT_NE(std::find(aheadPoints.begin(), aheadPoints.end(), x), aheadPoints.end()) << x;
            // 2^depth - 1 evaluations per depth steps.
            const double perStep = ((1 << depth) - 1) / static_cast<double>(depth);
            EXPECT_LE(aheadPoints.size(), 2 + perStep * (serialPoints.size() - 2) + (1 << depth));
        }
    }
}

TEST(GuardedScore, RatioGuardNothingAndNaN) {
    int calls = 0;
    const PairObjective ok = [&](double, double) -> std::optional<double> {
        ++calls;
        return 1234.0;
    };
    EXPECT_EQ(guardedScore(ok, 1.15 * 8e6, 8e6), infeasibleScore);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(guardedScore(ok, 1.16 * 8e6, 8e6), 1234.0);
    const PairObjective nothing = [](double, double) -> std::optional<double> { return std::nullopt; };
    const PairObjective nan = [](double, double) -> std::optional<double> {
        return std::numeric_limits<double>::quiet_NaN();
    };
    EXPECT_EQ(guardedScore(nothing, 2e7, 8e6), infeasibleScore);
    EXPECT_EQ(guardedScore(nan, 2e7, 8e6), infeasibleScore);
}

TEST(Candidates, StableSortAndSeedSpacing) {
    std::vector<Candidate> list = {{5, 2e7, 8.0e6}, {9, 2e7, 7.0e6}, {5, 2e7, 9.0e6}, {9, 2e7, 6.0e6}};
    sortCandidates(list);
    EXPECT_EQ(list, (std::vector<Candidate>{{9, 2e7, 7.0e6}, {9, 2e7, 6.0e6}, {5, 2e7, 8.0e6}, {5, 2e7, 9.0e6}}));

    struct Case {
        std::vector<double> lows; // sorted candidates' P_lo
        std::vector<double> seeds;
    };
    const Case cases[] = {
        {{8.0e6, 8.4e6}, {8.0e6}},             // exactly 400 kPa apart: one seed
        {{8.0e6, 8.400001e6}, {8.0e6, 8.400001e6}},
        {{8.0e6, 7.6e6, 8.2e6, 9.0e6}, {8.0e6, 9.0e6}},
        {{6e6, 7e6, 8e6, 9e6, 10e6, 11e6}, {6e6, 7e6, 8e6, 9e6}}, // at most four
    };
    for (const Case& c : cases) {
        std::vector<Candidate> sorted;
        for (double p : c.lows) sorted.push_back({1.0, 2e7, p});
        std::vector<double> got;
        for (const Candidate& s : selectSeeds(sorted)) got.push_back(s.P_lo);
        EXPECT_EQ(got, c.seeds);
    }
}

TEST(CoarseSearch, ClimbsASmoothObjectiveAndFailsWithoutOne) {
    // Peak at 21 MPa / 8.3 MPa.
    const PairObjective hill = [](double Ph, double Pl) -> std::optional<double> {
        return 1e6 - std::pow((Ph - 2.1e7) / 1e6, 2) - 4 * std::pow((Pl - 8.3e6) / 1e6, 2);
    };
    const PressurePair best = goldenPressureSearch(hill, 2.5e7, 5.5e6, 1.3e7);
    EXPECT_NEAR(best.P_hi, 2.1e7, 1e5);
    EXPECT_NEAR(best.P_lo, 8.3e6, 3e4);

    const PairObjective nothing = [](double, double) -> std::optional<double> { return std::nullopt; };
    EXPECT_EQ(errorOf([&] { goldenPressureSearch(nothing, 2.5e7, 5.5e6, 1.3e7); }),
              "No workable pressure pair - check temperatures and maximum pressure");
}

TEST(PairSearch, NoGridLowPressureAndNoCoarsePoint) {
    const Prep prep = prepare(CycleInputs{});
    const PairObjective accurate = [](double, double) -> std::optional<double> { return 1.0; };
    // 7 MPa is at most 1.25 times every grid low pressure.
    EXPECT_EQ(errorOf([&] { searchPressurePair(accurate, std::nullopt, true, prep, 7.0e6, 250000); }),
              "No workable pressure pair - check temperatures and maximum pressure");
}

TEST(TranscriticalSearch, CompressorInletLimitAndLowPressure) {
    CycleInputs in;
    in.cycleType = CycleType::transcritical;
    in.approachCooler = 10;

    in.T_cool_in = 293.75; // 30.6 C at the compressor inlet
    EXPECT_EQ(errorOf([&] { pressures(prepare(in), std::nullopt, true); }),
              "A transcritical (condensing) cycle needs the compressor inlet at or below 30.5 °C; cooling at 20.6 °C plus a "
              "10.0 K approach gives 30.6 °C. Choose the Brayton cycle or colder cooling.");
    // The optimiser passes the inlet error on without a retry.
    EXPECT_EQ(errorOf([&] { optimize(prepare(in)); }),
              "A transcritical (condensing) cycle needs the compressor inlet at or below 30.5 °C; cooling at 20.6 °C plus a "
              "10.0 K approach gives 30.6 °C. Choose the Brayton cycle or colder cooling.");

    in.T_cool_in = 293.65; // exactly 30.5 C: allowed (the cooler limit is dropped by the retry)
    const Optimised solved = optimize(prepare(in));
    const double P_lo = solved.solution.r.P_lo;
    EXPECT_NEAR(P_lo, CO2::saturationAtT(303.65).p + 150000, 1e-6);
    EXPECT_GE(solved.solution.r.P_hi, std::max(9.0e6, 1.3 * P_lo));
    EXPECT_LE(solved.solution.r.P_hi, in.P_max);

    // The condensing cooler never holds the approach with the entered rise,
    // so these cases search without the cooler limit, as the retry does.
    const auto withoutCoolerLimit = [](const CycleInputs& inputs) {
        Prep p = prepare(inputs);
        p.checkCooler = false;
        return p;
    };
    // A maximum pressure at or below the lower bound: one evaluation there.
    in.T_cool_in = 283.15; // 20 C inlet: P_lo about 5.9 MPa, bound 9 MPa
    in.P_max = 8.9e6;
    const PressurePair bound = pressures(withoutCoolerLimit(in), std::nullopt, true);
    EXPECT_EQ(bound.P_hi, 9.0e6);
    EXPECT_NEAR(bound.P_lo, CO2::saturationAtT(293.15).p + 150000, 1e-6);

    in.P_max = 2.5e7;
    in.T_hot_in = 330; // too cool to drive any expansion
    in.approachHeater = 5;
    in.approachCooler = 5;
    in.T_cool_in = 288.15;
    EXPECT_EQ(errorOf([&] { pressures(withoutCoolerLimit(in), std::nullopt, true); }),
              "No workable transcritical cycle - check temperatures and maximum pressure");
}

// Recompression at 550 C expander inlet, 20 MPa and a 32 C compressor inlet,
// with a heat source that delivers a fixed heat (so that the most power is
// also the best efficiency): near the critical point the workable low
// pressures fall into two regions whose best splits differ.
CycleInputs nearCriticalRecompression() {
    CycleInputs nearCritical = CycleInputs::example();
    nearCritical.layout = CycleLayout::recompression;
    nearCritical.hotFluidName = "Constant Cp (as entered)";
    nearCritical.hotFluidCp = 1100;
    nearCritical.T_hot_in = 843.15; // 550 C at the expander inlet
    nearCritical.T_hot_return = 833.15;
    nearCritical.heatSource = HeatSourceSpec::flow(1000); // heat fixed: most power is best efficiency
    nearCritical.P_max = 2.0e7;
    nearCritical.T_cool_in = 295.15; // 32 C at the compressor inlet
    nearCritical.compressorEfficiency = 89;
    nearCritical.expanderEfficiency = 90;
    nearCritical.recuperatorEffectiveness = 0.95;

    return nearCritical;
}

// The optimiser's answer is the best within its search tolerances: no step of
// 0.1 MPa in either pressure, nor of 0.02 in the recompression split, makes
// more than 1e-4 more net power (steps that leave the split range of the
// search do not count; scored as the search scores, W_t - W_c with
// the final tables).
TEST(Optimiser, NoNearbyPairOrSplitDoesBetter) {
    const CycleInputs nearCritical = nearCriticalRecompression();
    CycleInputs example = CycleInputs::example();
    CycleInputs withLosses = CycleInputs::example();
    withLosses.pressureLossHP = 0.02;
    withLosses.pressureLossLP = 0.03;

    struct Case {
        const char* name;
        CycleInputs inputs;
        CycleLayout layout;
    };
    const std::vector<Case> cases{
        {"recompression at 550 C and 32 C", nearCritical, CycleLayout::recompression},
        {"example, recompression", example, CycleLayout::recompression},
        {"example, recuperated", example, CycleLayout::recuperated},
        {"example, simple", example, CycleLayout::simple},
        {"example with losses, recompression", withLosses, CycleLayout::recompression},
        {"example with losses, recuperated", withLosses, CycleLayout::recuperated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleInputs in = c.inputs;
        in.layout = c.layout;
        const Optimised best = optimize(prepare(in));
        const auto power = [&](double dHi, double dLo, double dx) -> std::optional<double> {
            Prep p = best.prep;
            if (p.split) p.split = *p.split + dx;
            if (p.split && (*p.split < 0.05 || *p.split > 0.5)) return std::nullopt; // outside the split range
            const double P_hi = best.solution.r.P_hi + dHi;
            if (P_hi > in.P_max) return std::nullopt;
            const auto s = evaluate(p, CO2Props{false}, false, P_hi, best.solution.r.P_lo + dLo);
            if (!s) return std::nullopt;
            return s->W_t - s->W_c;
        };
        const double found = best.solution.W_t - best.solution.W_c;
        std::vector<std::array<double, 3>> steps{{1e5, 0, 0}, {-1e5, 0, 0}, {0, 1e5, 0}, {0, -1e5, 0}};
        if (c.layout == CycleLayout::recompression) {
            steps.push_back({0, 0, 0.02});
            steps.push_back({0, 0, -0.02});
        }
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << "step " << step[0] << " Pa, " << step[1] << " Pa, split " << step[2]);
            if (const std::optional<double> w = power(step[0], step[1], step[2])) {
                EXPECT_LE(*w, found * (1 + 1e-4));
            }
        }
    }
}

// The split and the pressures are found together: no design with a given
// split does better than the optimiser by more than its search tolerances.
TEST(Optimiser, JointSplitAndPressuresBeatEveryGivenSplit) {
    CycleInputs in = nearCriticalRecompression();
    const CycleResults best = design(in, false);
    for (double x = 0.30; x <= 0.401; x += 0.02) {
        SCOPED_TRACE(testing::Message() << "split " << x);
        in.recompressionSplit = x;
        EXPECT_GE(best.W_net, design(in, false).W_net * (1 - 3e-3));
    }
}

} // namespace
