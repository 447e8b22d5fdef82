#include <cmath>

#include <gtest/gtest.h>

#include "BraytonCycle/Isobar.hpp"
#include "CO2Properties/CO2.hpp"

namespace {

TEST(IsobarTable, SpansTheRequestedEndsPlusOnePercentInEitherOrder) {
    const Isobar a = Isobar::build(40, 2.0e7, 2.0e5, 6.0e5);
    const Isobar b = Isobar::build(40, 2.0e7, 6.0e5, 2.0e5);
    EXPECT_DOUBLE_EQ(a.hLo, 1.96e5);
    EXPECT_DOUBLE_EQ(a.hHi, 6.04e5);
    // Same grid; the temperatures agree to the (p, h) solver's tolerance (its
    // warm start makes the last bits depend on the previous call).
    EXPECT_EQ(a.hs, b.hs);
    for (std::size_t i = 0; i < a.Ts.size(); ++i) EXPECT_NEAR(a.Ts[i], b.Ts[i], 1e-9);
    EXPECT_EQ(a.hs.size(), 40u);
    EXPECT_EQ(a.Ts.size(), 40u);
    EXPECT_EQ(a.ms.size(), 40u);
    EXPECT_EQ(Isobar::build(160, 2.0e7, 2.0e5, 6.0e5).hs.size(), 160u);
}

TEST(IsobarTable, EqualEndsAreWidenedByOneJoulePerKilogramAndTheMargin) {
    const double E = 4.0e5;
    const Isobar t = Isobar::build(40, 2.0e7, E, E);
    EXPECT_NEAR(t.hLo, E - 1.02, 1e-9);
    EXPECT_NEAR(t.hHi, E + 1.02, 1e-9);
}

// Interpolation reproduces the tabulated (p, h) temperatures at the grid
// points, matches the equation of state between them, and extrapolates with
// the end slopes, on a supercritical isobar and on one that crosses the
// two-phase region (where the flat stretch must stay flat).
TEST(IsobarTable, InterpolatesTheEquationOfStateAndExtrapolatesLinearly) {
    struct Case {
        double P, a, b;
        int n;
        double tolerance; // K between grid points
    };
    const Case cases[] = {
        {2.0e7, 3.0e5, 6.5e5, 40, 0.05},
        {2.0e7, 3.0e5, 6.5e5, 160, 0.005},
        {6.0e6, 2.2e5, 5.2e5, 160, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.P);
        const Isobar t = Isobar::build(c.n, c.P, c.a, c.b);
        EXPECT_EQ(t.temperature(t.hLo), t.Ts.front());
        EXPECT_EQ(t.temperature(t.hHi), t.Ts.back());
        for (int i = 0; i < c.n; ++i) {
            EXPECT_NEAR(t.temperature(t.hs[i]), t.Ts[i], 1e-9);
            EXPECT_NEAR(t.Ts[i], CO2::thermoPH(c.P, t.hs[i]).T, 1e-6);
        }
        for (int k = 1; k < 50; ++k) {
            const double h = c.a + (c.b - c.a) * k / 50.0;
            EXPECT_NEAR(t.temperature(h), CO2::thermoPH(c.P, h).T, c.tolerance) << h;
        }
        const double below = t.hLo - 5000, above = t.hHi + 5000;
        EXPECT_DOUBLE_EQ(t.temperature(below), t.Ts.front() - 5000 * t.ms.front());
        EXPECT_DOUBLE_EQ(t.temperature(above), t.Ts.back() + 5000 * t.ms.back());
    }
}

// Monotone data give a monotone interpolant: across the two-phase stretch at
// 6 MPa (saturation near 295 K, flat in T) and through the sharp cp peak just
// above the critical pressure, where unlimited cubic slopes would overshoot.
TEST(IsobarTable, IsMonotoneBetweenGridPointsAndFlatAcrossTheTwoPhaseStretch) {
  for (const double P : {6.0e6, 7.5e6}) {
    SCOPED_TRACE(P);
    const Isobar t = Isobar::build(40, P, 2.0e5, 5.0e5);
    bool sawFlat = false;
    for (std::size_t i = 0; i + 1 < t.hs.size(); ++i) {
        const bool flat = t.Ts[i + 1] == t.Ts[i];
        if (flat) {
            sawFlat = true;
            EXPECT_EQ(t.ms[i], 0.0);
            EXPECT_EQ(t.ms[i + 1], 0.0);
        }
        double previous = t.Ts[i];
        for (int k = 1; k <= 20; ++k) {
            const double T = t.temperature(t.hs[i] + (t.hs[i + 1] - t.hs[i]) * k / 20.0);
            EXPECT_GE(T, previous - 1e-12);
            if (flat) {
                EXPECT_NEAR(T, t.Ts[i], 1e-12);
            }
            previous = T;
        }
    }
    EXPECT_EQ(sawFlat, P < CO2::pc);
  }
}

} // namespace
