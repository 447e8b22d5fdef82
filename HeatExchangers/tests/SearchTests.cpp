// The flow-area search and the two-pass sizing run, on duties of the example
// cycles.
#include <gtest/gtest.h>

#include <cmath>

#include "HeatExchangers/HXDesigner.hpp"
#include "HXFixtures.hpp"

using namespace HXDesigner;

namespace {

Preparation prepared(HXRole role, HXKind kind, int segments) {
    const HXDuty duty = HXFixtures::duty(HXFixtures::recuperated(), role);
    HXSettings s = HXSettings::recommended(duty);
    s.kind = kind;
    s.segments = segments;
    return prepare(duty, s);
}

TEST(Search, ThinnedGrid) {
    const struct {
        int n, k;
    } cases[] = {{10, 1}, {39, 1}, {40, 2}, {45, 1}, {60, 3}, {200, 10}, {199, 1}, {100, 5}};
    for (const auto& c : cases) EXPECT_EQ(thinningStep(c.n), c.k) << c.n;
    std::vector<NodeState> nodes(41);
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i].T = static_cast<double>(i);
    const auto t = thinned(nodes, 2);
    ASSERT_EQ(t.size(), 21u);
    EXPECT_EQ(t.back().T, 40);
    EXPECT_EQ(thinned(nodes, 1).size(), 41u);
}

TEST(Search, FullGridCorrection) {
    const struct {
        double r, factor;
    } cases[] = {{0.7, 1}, {1.0005, 1}, {1.001, 1}, {1.1, 1.0405117}, {2, 1.3348399}};
    for (const auto& c : cases) EXPECT_NEAR(correctedCount(100, c.r), 100 * c.factor, 1e-5) << c.r;
}

TEST(Search, CountMeetsTheAllowancesAndOneSmallerDoesNot) {
    // Below 40 segments the thinned grid is the full grid, so the count comes
    // straight from the bisection.
    for (HXKind kind : {HXKind::pcheStraight, HXKind::pcheZigzag}) {
        Preparation p = prepared(HXRole::recuperator, kind, 30);
        SearchInputs in = p.search;
        const SearchResult r = search(in, p.hot, p.cold);
        ASSERT_GT(r.m, 4);
        const double atM = *trialRatio(in, r.m, p.hot, p.cold);
        const double below = *trialRatio(in, r.m / 1.004, p.hot, p.cold);
        EXPECT_LE(atM, 1);
        EXPECT_GT(below, 1);
        EXPECT_EQ(r.run.segs.size(), 30u);
        EXPECT_NEAR(r.run.dpHot + p.hotNozzle.drop, atM * p.allowHot, 1e-6 * p.allowHot); // the hot side governs here
    }
}

TEST(Search, UnlimitedSidesNeverDrive) {
    Preparation p = prepared(HXRole::recuperator, HXKind::pcheStraight, 40);
    SearchInputs in = p.search;
    in.hotLimited = in.coldLimited = false;
    EXPECT_EQ(search(in, p.hot, p.cold).m, 1);
    // However large the unlimited hot side's drop, only the cold side counts.
    in.hotAllowance = 1e-9;
    in.coldLimited = true;
    in.coldAllowance = 1e30;
    const SearchResult one = search(in, p.hot, p.cold);
    EXPECT_GE(one.m, 1);
    EXPECT_LT(one.m, 1.01);
}

TEST(Search, ErrorTexts) {
    Preparation p = prepared(HXRole::recuperator, HXKind::pcheStraight, 20);
    SearchInputs in = p.search;
    in.hotNozzleDrop = 2 * in.hotAllowance; // no channel count can help
    try {
        search(in, p.hot, p.cold);
        FAIL();
    } catch (const HXError& e) {
        EXPECT_EQ(e.message(), "Recuperator: cannot meet the pressure-drop allowance");
    }

    SearchInputs crossed = p.search;
    auto cold = p.cold;
    cold[7].T = p.hot[7].T + 1; // the curves cross at one node
    try {
        search(crossed, p.hot, cold);
        FAIL();
    } catch (const HXError& e) {
        EXPECT_EQ(e.message(), "Recuperator: the temperatures cross (no positive pinch)");
    }
    // A crossing between thinned nodes is seen only by the final evaluation.
    Preparation q = prepared(HXRole::recuperator, HXKind::pcheStraight, 40);
    SearchInputs fine = q.search;
    auto cold40 = q.cold;
    cold40[7].T = q.hot[7].T + 1;
    EXPECT_THROW(search(fine, q.hot, cold40), HXError);
}

TEST(Search, AutomaticBafflesAndShellLength) {
    Preparation p = prepared(HXRole::recuperator, HXKind::shellTube, 20);
    ASSERT_TRUE(p.search.autoBaffles);
    const bool shellIsHot = !p.search.construction.hotInTubes;
    SearchInputs wide = p.search;
    (shellIsHot ? wide.hotAllowance : wide.coldAllowance) = 1e-3; // exceeded even at a spacing of Ds
    ASSERT_TRUE(trialRatio(wide, 200, p.hot, p.cold));
    EXPECT_EQ(wide.construction.baffleRatio, 1.0);
    SearchInputs tight = p.search;
    (shellIsHot ? tight.hotAllowance : tight.coldAllowance) = 1e12; // met at 0.2 Ds
    ASSERT_TRUE(trialRatio(tight, 200, p.hot, p.cold));
    EXPECT_EQ(tight.construction.baffleRatio, 0.2);
    SearchInputs between = p.search;
    ASSERT_TRUE(trialRatio(between, 200, p.hot, p.cold));
    const double ratio = between.construction.baffleRatio;
    EXPECT_GE(ratio, 0.2);
    EXPECT_LE(ratio, 1.0);

    // The length over diameter limit counts as 2 at or below 2.
    SearchInputs ld = p.search;
    ld.autoBaffles = false;
    ld.hotLimited = ld.coldLimited = false;
    ld.settings.maxLengthToDiameter = 1;
    const double r1 = *trialRatio(ld, 50, p.hot, p.cold);
    ld.settings.maxLengthToDiameter = 2;
    EXPECT_EQ(*trialRatio(ld, 50, p.hot, p.cold), r1);
    ld.settings.maxLengthToDiameter = 4;
    EXPECT_NEAR(*trialRatio(ld, 50, p.hot, p.cold), r1 / 2, 1e-12 * r1);
}

TEST(SizingRun, SecondPassFollowsTheProfile) {
    Preparation p = prepared(HXRole::cooler, HXKind::pcheStraight, 60);
    const HXDuty& duty = p.search.duty;
    SearchInputs once = p.search;
    const SizingResult first = sizingRun(false, once, p.hot, p.cold);
    SearchInputs twice = p.search;
    const SizingResult second = sizingRun(true, twice, p.hot, p.cold);
    for (const SizingResult* r : {&first, &second}) {
        ASSERT_EQ(r->hot.size(), 61u);
        const auto [ph, pc] = pressureProfile(r->run, duty, 60, p.hotNozzle.drop, p.coldNozzle.drop);
        // The CO2 side lies on the profile of the returned run, the water keeps its inlet pressure.
        for (std::size_t i = 0; i <= 60; ++i) {
            EXPECT_EQ(r->hot[i].p, ph[i]);
            EXPECT_EQ(r->cold[i].p, duty.cold.pIn);
        }
        EXPECT_EQ(r->hot[0].p, duty.hot.pIn - p.hotNozzle.drop / 2);
        EXPECT_GT(r->m, 1);
    }
    // The second pass sized the exchanger at the pressures of the first one's profile.
    EXPECT_LT(second.hot[60].p, duty.hot.pIn - p.hotNozzle.drop / 2);
}

} // namespace
