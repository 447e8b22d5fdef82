// The T–s path: straight machine legs, isobars sampled by enthalpy at their
// first state's pressure, consecutive ids even where samples fail.
#include "Kelvara/Cycle/CyclePath.hpp"

#include "CO2Properties/CO2.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

CycleStatePoint statePoint(int id, std::string name, double T, double p)
{
    const CO2State state = CO2::stateTP(T, p);
    return {id, std::move(name), T, p, state.h, state.s, state.rho, "supercritical", std::nullopt};
}

// A recompression cycle's eight states in the order of the results; the
// first six serve as a recuperated cycle. Pressures of about 80 and 250 bar.
std::vector<CycleStatePoint> cycleStates(std::size_t count)
{
    const double lo = 8e6;
    const double hi = 2.5e7;
    std::vector<CycleStatePoint> states = {
        statePoint(0, "1 Compressor inlet", 310, lo),
        statePoint(1, "2 Compressor outlet", 345, hi),
        statePoint(2, "5 Heater inlet (after recuperator)", 420, hi),
        statePoint(3, "3 Expander inlet", 570, hi),
        statePoint(4, "4 Expander outlet", 475, lo),
        statePoint(5, "6 Cooler inlet (after recuperator)", 357, lo),
        statePoint(6, "7 Recompressor outlet", 430, hi),
        statePoint(7, "8 HT recuperator hot outlet (to LT recuperator)", 440, lo),
    };
    states.resize(count);
    return states;
}

CycleResults results(std::size_t stateCount, CycleLayout layout)
{
    CycleResults r;
    r.layout = layout;
    r.states = cycleStates(stateCount);
    return r;
}

std::map<int, int> pointsBySegment(const std::vector<PathPoint>& path)
{
    std::map<int, int> counts;
    for (const PathPoint& point : path) ++counts[point.segment];
    return counts;
}

void expectConsecutiveAndContiguous(const std::vector<PathPoint>& path)
{
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(path[i].id, static_cast<int>(i));
        if (i > 0) {
            EXPECT_GE(path[i].segment, path[i - 1].segment) << "segments out of order at " << i;
        }
    }
}

} // namespace

TEST(CyclePathTest, PointCountsByLayoutAndNumberOfStates)
{
    struct Case {
        std::size_t states;
        CycleLayout layout;
        std::size_t points;
        int lastSegment;
    };
    const std::vector<Case> cases = {
        {0, CycleLayout::recuperated, 0, -1},
        {5, CycleLayout::recuperated, 0, -1},
        {5, CycleLayout::recompression, 0, -1},
        {6, CycleLayout::simple, 128, 5},
        {6, CycleLayout::recuperated, 128, 5},
        {6, CycleLayout::recompression, 128, 5},
        {7, CycleLayout::recompression, 128, 5},
        {8, CycleLayout::recuperated, 128, 5},
        {8, CycleLayout::recompression, 130, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.states << " states, " << rawValue(c.layout));
        const std::vector<PathPoint> path = buildPath(results(c.states, c.layout));
        ASSERT_EQ(path.size(), c.points);
        if (path.empty()) continue;
        EXPECT_EQ(path.back().segment, c.lastSegment);
        expectConsecutiveAndContiguous(path);
        const std::map<int, int> counts = pointsBySegment(path);
        EXPECT_EQ(counts.at(0), 2);
        EXPECT_EQ(counts.at(1), 31);
        EXPECT_EQ(counts.at(2), 31);
        EXPECT_EQ(counts.at(3), 2);
        EXPECT_EQ(counts.at(4), 31);
        EXPECT_EQ(counts.at(5), 31);
        if (c.lastSegment == 6) {
            EXPECT_EQ(counts.at(6), 2);
        }
    }
}

TEST(CyclePathTest, LegsRunThroughTheStatesInTheDirectionOfFlow)
{
    const CycleResults r = results(8, CycleLayout::recompression);
    const std::vector<CycleStatePoint>& st = r.states;
    const std::vector<PathPoint> path = buildPath(r);
    ASSERT_EQ(path.size(), 130u);

    // Straight legs carry the states' own values.
    const auto expectAt = [&](std::size_t index, const CycleStatePoint& state) {
        EXPECT_EQ(path[index].T, state.T) << index;
        EXPECT_EQ(path[index].s, state.s) << index;
    };
    expectAt(0, st[0]);
    expectAt(1, st[1]);
    expectAt(64, st[3]);
    expectAt(65, st[4]);
    expectAt(128, st[5]);
    expectAt(129, st[6]);

    // Isobars start at their first state and end at the next one; the cooler
    // closes the loop at the compressor inlet.
    const auto expectNear = [&](std::size_t index, const CycleStatePoint& state) {
        EXPECT_NEAR(path[index].T, state.T, 1e-6 * state.T) << index;
        EXPECT_NEAR(path[index].s, state.s, 1e-6 * state.s) << index;
    };
    expectNear(2, st[1]);
    expectNear(32, st[2]);
    expectNear(33, st[2]);
    expectNear(63, st[3]);
    expectNear(66, st[4]);
    expectNear(96, st[5]);
    expectNear(97, st[5]);
    expectNear(127, st[0]);
}

TEST(CyclePathTest, IsobarsAreSampledEvenlyInEnthalpyAtTheFirstStatesPressure)
{
    CycleResults r = results(6, CycleLayout::recuperated);
    // A pressure loss on the low-pressure side: the cooler inlet lies below
    // the expander outlet's pressure, yet leg 4 stays at the outlet pressure.
    r.states[5] = statePoint(5, "6 Cooler inlet (after recuperator)", 357, 7.8e6);
    const std::vector<CycleStatePoint>& st = r.states;
    const std::vector<PathPoint> path = buildPath(r);
    ASSERT_EQ(path.size(), 128u);

    struct Sample {
        std::size_t index;
        const CycleStatePoint& a;
        const CycleStatePoint& b;
        int j;
    };
    const std::vector<Sample> samples = {
        {2 + 7, st[1], st[2], 7},
        {33 + 15, st[2], st[3], 15},
        {66 + 30, st[4], st[5], 30},
        {97 + 1, st[5], st[0], 1},
    };
    for (const Sample& sample : samples) {
        const double h = sample.a.h + (sample.j * (sample.b.h - sample.a.h)) / 30;
        const CO2Thermo expected = CO2::thermoPH(sample.a.p, h);
        // The CO₂ solver starts from its last solution: equal to round-off.
        EXPECT_NEAR(path[sample.index].T, expected.T, 1e-9 * expected.T) << sample.index;
        EXPECT_NEAR(path[sample.index].s, expected.s, 1e-9 * expected.s) << sample.index;
    }
}

TEST(CyclePathTest, FailedSamplesLeaveGapsButNoHolesInTheIds)
{
    CycleResults r = results(6, CycleLayout::recuperated);
    // An expander inlet enthalpy far above the range of the equation of
    // state: the upper part of the heater isobar cannot be evaluated.
    r.states[3].h = 5e6;
    const std::vector<PathPoint> path = buildPath(r);

    expectConsecutiveAndContiguous(path);
    const std::map<int, int> counts = pointsBySegment(path);
    EXPECT_EQ(counts.at(0), 2);
    EXPECT_EQ(counts.at(1), 31);
    EXPECT_GT(counts.at(2), 0);
    EXPECT_LT(counts.at(2), 31);
    EXPECT_EQ(counts.at(3), 2);  // straight legs never fail
    EXPECT_EQ(counts.at(4), 31);
    EXPECT_EQ(counts.at(5), 31);
    EXPECT_EQ(path.size(), 128u - (31 - counts.at(2)));
}

TEST(CyclePathTest, AnIsobarThatCannotBeEvaluatedAtAllIsLeftOut)
{
    CycleResults r = results(6, CycleLayout::recuperated);
    r.states[5].p = -1;  // no CO₂ state at a negative pressure
    const std::vector<PathPoint> path = buildPath(r);
    expectConsecutiveAndContiguous(path);
    const std::map<int, int> counts = pointsBySegment(path);
    EXPECT_EQ(counts.count(5), 0u);
    EXPECT_EQ(path.size(), 97u);
    EXPECT_EQ(path.back().segment, 4);
}
