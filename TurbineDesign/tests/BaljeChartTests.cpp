/*
 * Pins the Balje chart data and the efficiency curves drawn from it. The optimum line is checked
 * through its end points and the velocity ratio each point implies, the regions through exact
 * bounds and order, and chartEfficiency through values worked out by hand, including floors and a
 * NaN input.
 */
#include "TurbineDesign/BaljeChart.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(BaljeChart, OptimumLine) {
    const auto& line = BaljeChart::optimumLine();
    ASSERT_EQ(line.size(), 44u);

    // The line runs from log10 Ns = −1.6 to 0.55; 44 points make 43 steps of 0.05, which puts
    // index 26 at −0.3.
    const double ns0 = std::pow(10.0, -1.6);
    // At the first point 2·Ns is about 0.050, so the velocity ratio is about 0.414, the lowest on
    // the line.
    const double nu0 = 0.7 + 0.22 * std::log10(2 * ns0);
    EXPECT_DOUBLE_EQ(line.front().Ns, ns0);
    EXPECT_DOUBLE_EQ(line.front().Ds, 2 * std::sqrt(2.0) * nu0 / ns0);
    EXPECT_DOUBLE_EQ(line.back().Ns, std::pow(10.0, 0.55));
    EXPECT_DOUBLE_EQ(line.back().Ds, 2 * std::sqrt(2.0) * 0.7 / line.back().Ns);

    for (std::size_t i = 0; i < line.size(); ++i) {
        // Ns·Ds reduces to 2·U/√Δh, so dividing by 2√2 recovers the velocity ratio U/√(2·Δh).
        const double nu = line[i].Ns * line[i].Ds / 2.8284271247461903;
        EXPECT_GT(nu, 0.41) << i; // the 0.35 floor is never reached
        if (i > 0) {
            EXPECT_GT(line[i].Ns, line[i - 1].Ns);
        }
        // Velocity ratio rises with Ns up to 2·Ns = 1, then stays at 0.7.
        if (line[i].Ns <= 0.5 && i > 0) {
            EXPECT_GT(nu, line[i - 1].Ns * line[i - 1].Ds / 2.8284271247461903);
        }
        if (line[i].Ns > 0.5) {
            EXPECT_NEAR(nu, 0.7, 1e-12);
        }
    }
    // x = −0.3 (i = 26) already lies just above Ns = 0.5.
    EXPECT_GT(line[26].Ns, 0.5);
    EXPECT_NEAR(line[26].Ns * line[26].Ds / 2.8284271247461903, 0.7, 1e-12);
}

TEST(BaljeChart, Regions) {
    const auto& r = BaljeChart::regions();
    ASSERT_EQ(r.size(), 4u);
    const BaljeChart::Region expected[] = {
        {"Partial-admission impulse / bucket", {0.02, 0.25}, {8, 60}},
        {"Radial inflow", {0.25, 1.0}, {2.2, 8}},
        {"Radial outflow (per stage)", {0.3, 1.5}, {1.8, 7}},
        {"Axial (per stage)", {0.5, 3.0}, {1.0, 4.0}},
    };
    // Regions are compared by position, so reordering them fails even when the bounds are
    // unchanged.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], expected[i]);
    EXPECT_TRUE(r[1].nsRange.contains(0.5) && r[2].nsRange.contains(0.5)); // overlap
}

TEST(ChartEfficiency, Curves) {
    using TurbineDesigner::chartEfficiency;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row { TurbineKind kind; double Ns; double expected; };
    // Radial inflow is a cubic in d = Ns − 0.55: Ns = 0.8 gives d = 0.25, hence 0.0625 and
    // 0.015625, and Ns = −0.2 gives d = −0.75. The other kinds fall with the squared logarithm of
    // Ns over their best value, 1.0, 0.8 or 0.12. The floor is 0.2 for the bucket row and 0.3 for
    // the radial inflow and axial rows.
    const Row rows[] = {
        {TurbineKind::radialInflow, 0.55, 0.87},
        {TurbineKind::radialInflow, 0.8, 0.87 - 1.07 * 0.0625 - 0.5 * 0.015625},
        {TurbineKind::radialInflow, 2.0, 0.3},  // curve below the floor
        {TurbineKind::radialInflow, 0.0, 0.87 - 1.07 * 0.3025 + 0.5 * 0.166375},
        {TurbineKind::radialInflow, -0.2, 0.87 - 1.07 * 0.5625 + 0.5 * 0.421875}, // no floor on Ns
        {TurbineKind::radialInflow, nan, 0.3},
        {TurbineKind::axial, 1.0, 0.88},
        {TurbineKind::axial, 2.0, 0.88 - 0.1 * std::log(2.0) * std::log(2.0)},
        {TurbineKind::axial, 0.0, 0.3},
        {TurbineKind::radialOutflow, 0.8, 0.85},
        {TurbineKind::radialOutflow, 0.4, 0.85 - 0.1 * std::log(0.5) * std::log(0.5)},
        {TurbineKind::bucket, 0.12, 0.74},
        {TurbineKind::bucket, 0.0, 0.2}, // taken as 0.0001: far below the curve
        {TurbineKind::bucket, 0.06, 0.74 - 0.45 * std::log10(0.5) * std::log10(0.5)},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(chartEfficiency(r.kind, r.Ns), r.expected, 1e-12) << rawValue(r.kind) << " " << r.Ns;
}

} // namespace
