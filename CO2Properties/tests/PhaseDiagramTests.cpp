/*
 * The saturation dome and isobars are sampled into lists of states, and single entries are
 * compared with the one-point functions to show that both routes give identical results. Points
 * that cannot be computed shorten or empty the list instead of throwing.
 */
#include <gtest/gtest.h>

#include "CO2Properties/CO2.hpp"

TEST(SaturationDome, CosineSpacingFromTheTriplePoint) {
    const std::vector<CO2Saturation> dome = CO2::saturationDome(90);
    ASSERT_EQ(dome.size(), 90u);
    EXPECT_DOUBLE_EQ(dome.front().T, CO2::Ttriple);
    EXPECT_NEAR(dome.back().T, 304.1182, 1e-9);
    // The spacing follows 1 - cos over a quarter turn: with 89 steps across 87.526 K the first is
    // 87.526 * (1 - cos(0.01765)) = 0.0136 K, and the steps widen towards the critical end.
    EXPECT_NEAR(dome[1].T - dome[0].T, 0.0136, 1e-4);
    EXPECT_NEAR(dome[89].T - dome[88].T, 1.545, 1e-3);
    for (std::size_t i = 1; i < dome.size(); ++i) {
        EXPECT_GT(dome[i].T, dome[i - 1].T);
        EXPECT_GT(dome[i].liquid.rho, dome[i].vapor.rho);
    }
    EXPECT_EQ(dome[40], CO2::saturationAtT(dome[40].T));
}

TEST(SaturationDome, EmptyForNoneOrOnePoint) {
    EXPECT_TRUE(CO2::saturationDome(0).empty());
    EXPECT_TRUE(CO2::saturationDome(1).empty());
}

TEST(IsobarStates, SupercriticalIsobar) {
    const std::vector<CO2State> states = CO2::isobarStates(1e7, 217.092, 1100.0, 90);
    ASSERT_EQ(states.size(), 90u);
    for (const CO2State& s : states) {
        EXPECT_EQ(s.p, 1e7);
        EXPECT_EQ(s.phase, s.T < CO2::Tc ? CO2Phase::supercriticalLiquid : CO2Phase::supercritical);
        EXPECT_TRUE(s.viscosity && s.conductivity);
    }
    EXPECT_EQ(states.front().T, 217.092);
    EXPECT_EQ(states.back().T, 1100.0);
}

TEST(IsobarStates, AcrossTheSaturationTemperature) {
    const double p = 5e6;
    const double Tsat = CO2::saturationTemperature(p);
    const std::vector<CO2State> states = CO2::isobarStates(p, 250.0, 300.0, 26);
    ASSERT_EQ(states.size(), 26u);
    for (const CO2State& s : states) {
        EXPECT_EQ(s.p, p);
        EXPECT_EQ(s.phase, s.T < Tsat ? CO2Phase::liquid : CO2Phase::gas) << s.T;
    }
    // The step is 50 K / 25 = 2 K, so this entry is the liquid state at 270 K.
    EXPECT_EQ(states[10], CO2::stateTP(states[10].T, p));
}

TEST(IsobarStates, FailedPointsAreLeftOut) {
    EXPECT_TRUE(CO2::isobarStates(9e8, 300.0, 400.0, 10).empty());
    EXPECT_TRUE(CO2::isobarStates(1e6, 300.0, 400.0, 1).empty());
    EXPECT_TRUE(CO2::isobarStates(1e6, 300.0, 400.0, 0).empty());
    // Part of the range below the triple point: only the valid points remain.
    const std::vector<CO2State> part = CO2::isobarStates(1e7, 200.0, 300.0, 11);
    // The 10 K steps put 200 K and 210 K below the triple point, leaving nine of eleven points.
    ASSERT_EQ(part.size(), 9u);
    EXPECT_EQ(part.front().T, 220.0);
}
