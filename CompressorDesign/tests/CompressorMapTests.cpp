// The performance map: the line rules on small fixtures of stage points, and
// the map of the default design against a serial evaluation of its points.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CompressorDesign/CompressorDesigner.hpp"

namespace {

using CompressorDesigner::speedLine;

// Builds a stage point as an optional, so that it can stand in a list beside failed ones. The
// angle is given in degrees and stored in radians; work and parasitic add up to 31000, which the
// power check relies on.
std::optional<StagePoint> point(double m, double pr, double alpha2Deg = 60) {
    StagePoint p;
    p.massFlow = m;
    p.pr = pr;
    p.etaTT = 0.8;
    p.eulerWork = 30000;
    p.parasitic = 1000;
    p.alpha2 = alpha2Deg * std::numbers::pi / 180;
    return p;
}

// Gathers the flags in line order, so that one comparison checks the number of points kept as well
// as where the stable part begins.
std::vector<bool> stableFlags(const SpeedLine& line) {
    std::vector<bool> flags;
    for (const auto& p : line.points) flags.push_back(p.stable);
    return flags;
}

// Surge lies at the largest pressure ratio, or further right when the diffuser stalls there.
// Points left of it stay in the line but are marked unstable, and choke is the flow of the last
// point kept.
TEST(CompressorMap, LineRules) {
    const std::optional<StagePoint> none;
    struct Case {
        const char* label;
        std::vector<std::optional<StagePoint>> points;
        std::vector<bool> stable;
        double surgeFlow, chokeFlow;
    };
    // In the fourth row flows 3, 4 and 5 are kept. The peak of 2.1 puts surge at 4, and choke is
    // 5. The point at flow 7 is dropped although its ratio of 3.0 is higher, because a failure
    // lies before it.
    const Case cases[] = {
        {"peak pressure ratio at index 1",
         {point(1, 2.0), point(2, 2.4), point(3, 2.2), point(4, 1.8)}, {false, true, true, true}, 2, 4},
        {"diffuser stall at the three lowest flows moves surge to index 2",
         {point(1, 2.0, 80), point(2, 2.4, 79), point(3, 2.2, 78.5), point(4, 1.8)}, {false, false, true, true}, 3, 4},
        {"rising pressure ratio: only the last point is stable",
         {point(1, 1.5), point(2, 1.7), point(3, 1.9)}, {false, false, true}, 3, 3},
        {"leading failures skipped, the next failure ends the line",
         {none, none, point(3, 2.0), point(4, 2.1), point(5, 1.9), none, point(7, 3.0)}, {false, true, true}, 4, 5},
        {"ties keep the first largest ratio",
         {point(1, 2.0), point(2, 2.0), point(3, 1.0)}, {true, true, true}, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starting at 7 shows that ids continue from the caller's counter and do not restart at 0
        // in each line.
        int nextId = 7;
        const auto line = speedLine(c.points, 3, 0.9, 90000, nextId);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->id, 3);
        EXPECT_EQ(line->speedFraction, 0.9);
        EXPECT_EQ(line->rpm, 90000);
        EXPECT_EQ(stableFlags(*line), c.stable);
        // An empty optional is unequal to any number, so this also checks that the limit is
        // present.
        EXPECT_EQ(line->surgeFlow, c.surgeFlow);
        EXPECT_EQ(line->chokeFlow, c.chokeFlow);
        EXPECT_EQ(line->points.front().id, 7);
        // The counter moves on by the points kept, not by the slots passed in: the fourth row has
        // seven slots and ends at 7 + 3 = 10.
        EXPECT_EQ(nextId, 7 + int(c.stable.size()));
        EXPECT_DOUBLE_EQ(line->points.front().power, line->points.front().massFlow * 31000);
    }
    int nextId = 0;
    EXPECT_FALSE(speedLine({none, none}, 0, 1, 1, nextId));
    EXPECT_EQ(nextId, 0); // a line left out uses no ids
}

TEST(CompressorMap, FullLinesNumberTheirPointsAcrossTheMap) {
    std::vector<std::optional<StagePoint>> full;
    for (int i = 0; i < 34; ++i) full.push_back(point(1 + i, 2 + std::sin(i * 0.2)));
    int nextId = 0;
    std::vector<SpeedLine> lines;
    // One counter is passed by reference through all five lines, which keeps ids unique over the
    // map: 5 × 34 points end at id 169. Unstable points use up ids too.
    for (int k = 0; k < 5; ++k) lines.push_back(*speedLine(full, k, 1, 1, nextId));
    EXPECT_EQ(lines.back().id, 4);
    EXPECT_EQ(lines.front().points.front().id, 0);
    EXPECT_EQ(lines.back().points.back().id, 169);
}

TEST(CompressorMap, DefaultDesignEqualsTheSerialRule) {
    const CompressorDesign d = CompressorDesigner::design(CompressorInputs{});
    const std::vector<double> fractions{0.7, 0.8, 0.9, 1.0, 1.05};
    const int n = 34;
    const auto map = CompressorDesigner::map(d, fractions, n);
    ASSERT_EQ(map.size(), 5u);

    // The serial rule, point after point.
    const CO2State st = CO2::stateTP(d.inputs.T01, d.inputs.p01);
    // The inlet state is the same for every speed, so it is built once. Where the property call
    // gives no viscosity, 5e-05 stands in.
    const StageInlet inlet{st.h, st.s, d.inputs.p01, st.rho, st.viscosity.value_or(5e-05),
                           CompressorDesigner::chokedMassFlux(st.h, st.s)};
    const auto& g = d.geometry;
    // The rms radius divides the inlet annulus into two equal areas.
    const double r1rms = std::sqrt((g.r1s * g.r1s + g.r1h * g.r1h) / 2);
    int nextId = 0;
    for (size_t k = 0; k < fractions.size(); ++k) {
        SCOPED_TRACE(fractions[k]);
        const double omega = std::numbers::pi * d.rpm / 30 * fractions[k];
        // In the rotating frame the stagnation enthalpy rises by half the square of the blade
        // speed at constant entropy. This limit therefore changes with speed and is computed once
        // for each line.
        const double relative = CompressorDesigner::chokedMassFlux(st.h + std::pow(r1rms * omega, 2) / 2, st.s);
        std::vector<std::optional<StagePoint>> points;
        for (int i = 0; i < n; ++i) {
            // Flows run from 0.25 to 1.6 times the design flow, scaled by the speed fraction; at
            // 0.7 speed that is 0.175 to 1.12 times. The flows are compared exactly below, so
            // regrouping this expression could fail the test through rounding alone.
            const double m = (0.25 + 1.35 * i / (n - 1)) * d.inputs.massFlow * fractions[k];
            const auto e = CompressorDesigner::evaluateStage(g, inlet, d.inputs, std::nullopt, true, omega, m, relative, false);
            // A failed point keeps its slot, because speedLine needs to see where the failures
            // lie.
            points.push_back(e ? std::optional<StagePoint>(e->point) : std::nullopt);
        }
        const auto serial = speedLine(points, int(k), fractions[k], d.rpm * fractions[k], nextId);
        ASSERT_TRUE(serial);
        const SpeedLine& line = map[k];
        EXPECT_EQ(line.id, int(k));
        ASSERT_EQ(line.points.size(), serial->points.size());
        EXPECT_EQ(line.surgeFlow, serial->surgeFlow);
        EXPECT_EQ(line.chokeFlow, serial->chokeFlow);
        // Keeps the comparison from passing on lines with hardly any points.
        EXPECT_GE(line.points.size(), 10u);
        for (size_t i = 0; i < line.points.size(); ++i) {
            EXPECT_EQ(line.points[i].id, serial->points[i].id);
            EXPECT_EQ(line.points[i].massFlow, serial->points[i].massFlow);
            EXPECT_EQ(line.points[i].stable, serial->points[i].stable);
            EXPECT_NEAR(line.points[i].pr, serial->points[i].pr, 1e-8);
            EXPECT_NEAR(line.points[i].eta, serial->points[i].eta, 1e-8);
        }
        // The design point lies on the design-speed line.
        if (fractions[k] == 1.0) {
            EXPECT_LT(*line.surgeFlow, d.inputs.massFlow);
            EXPECT_GT(*line.chokeFlow, d.inputs.massFlow);
        }
    }
    // The last id matches the serial count, so no line took ids out of order or left a gap.
    EXPECT_EQ(map.back().points.back().id, nextId - 1);
    // A single point has no step between flows, as n − 1 is 0; the map comes back empty.
    EXPECT_TRUE(CompressorDesigner::map(d, fractions, 1).empty());
    CompressorDesign broken = d;
    // At 1 K, far below the range of CO2 as a fluid, the map must come back empty and not throw.
    broken.inputs.T01 = 1;
    EXPECT_TRUE(CompressorDesigner::map(broken, fractions, n).empty());
}

} // namespace
