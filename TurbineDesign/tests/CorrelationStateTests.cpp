// Correlations on real CO2 states: the choking point of an isentropic
// expansion and the meanline station.
#include "TurbineDesign/TurbomachineryCorrelations.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// At the largest mass flux along an isentrope the velocity equals the local
// speed of sound; near the ideal-gas limit the pressure ratio approaches
// (2/(γ+1))^(γ/(γ−1)), about 0.55 for CO2 at these temperatures.
TEST(ChokedFlow, CriticalPointIsSonic) {
    struct Row { double T0, p0, pRef; };
    const Row rows[] = {{600, 1e6, 2e5}, {568.75, 24.78e6, 8.769e6}, {800, 20e6, 5e6}};
    for (const auto& r : rows) {
        const CO2State inlet = CO2::stateTP(r.T0, r.p0);
        const TC::ChokedFlow f = TC::chokedFlow(r.p0, inlet.h, inlet.s, r.pRef);
        const CO2State crit = CO2::statePS(f.pCrit, inlet.s);
        ASSERT_TRUE(crit.speedOfSound);
        EXPECT_NEAR(f.velocity, *crit.speedOfSound, 0.01 * *crit.speedOfSound) << r.T0 << " " << r.p0;
        EXPECT_NEAR(f.massFlux, crit.rho * f.velocity, 1e-9 * f.massFlux);
        EXPECT_GT(f.pCrit / r.p0, 0.4);
        EXPECT_LT(f.pCrit / r.p0, 0.65);
    }
    const CO2State dilute = CO2::stateTP(600, 1e6);
    const double ratio = TC::chokedFlow(1e6, dilute.h, dilute.s, 2e5).pCrit / 1e6;
    EXPECT_NEAR(ratio, 0.55, 0.02);
}

TEST(ChokedFlow, SearchesWhenTheUpperBoundLiesBelowTheLower) {
    // 0.999·p0 below max(1 bar, 0.2·pRef): the grid runs downward and still
    // returns a state on the isentrope.
    const CO2State inlet = CO2::stateTP(500, 3e5);
    const TC::ChokedFlow f = TC::chokedFlow(3e5, inlet.h, inlet.s, 2e6);
    EXPECT_TRUE(std::isfinite(f.pCrit));
    EXPECT_GE(f.massFlux, 0);
}

TEST(Station, TotalStateFromStaticStateAndVelocities) {
    const CO2State st = CO2::stateTP(500, 15e6);
    const TurbineStation s = TC::station(2, "2 Rotor inlet", 0.05, st.p, st.h, 80, 250, 300);
    EXPECT_EQ(s.id, 2);
    EXPECT_EQ(s.name, "2 Rotor inlet");
    EXPECT_EQ(s.r, 0.05);
    EXPECT_EQ(s.p, st.p);
    EXPECT_EQ(s.h, st.h);
    EXPECT_NEAR(s.T, 500, 1e-6);
    EXPECT_NEAR(s.rho, st.rho, 1e-9 * st.rho);
    EXPECT_DOUBLE_EQ(s.h0, st.h + (80.0 * 80 + 250.0 * 250) / 2);
    EXPECT_GT(s.p0, s.p);
    EXPECT_GT(s.T0, s.T);
    // The total state lies on the static isentrope.
    EXPECT_NEAR(CO2::thermoPS(s.p0, s.s).h, s.h0, 1e-6 * std::abs(s.h0) + 1);
    ASSERT_TRUE(st.speedOfSound);
    EXPECT_NEAR(s.a, *st.speedOfSound, 1e-9 * s.a);
    EXPECT_EQ(s.U, 300);

    // At rest the total state is the static state.
    const TurbineStation rest = TC::station(0, "0 Nozzle inlet", 0.07, st.p, st.h, 0, 0, 0);
    EXPECT_NEAR(rest.p0, st.p, 1e-6 * st.p);
    EXPECT_NEAR(rest.T0, 500, 1e-6);

    // The static state must exist.
    EXPECT_THROW(TC::station(0, "x", 0.1, -1, st.h, 0, 0, 0), CO2Error);
    EXPECT_NEAR(TC::pressureHS(s.h0, s.s), s.p0, 1e-9 * s.p0);
    EXPECT_EQ(TC::statePH(st.p, st.h).phase, st.phase);
}

} // namespace
