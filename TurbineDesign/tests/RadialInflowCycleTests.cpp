// The radial-inflow turbine designed for the expander duty of the built-in
// example cycle, in every speed mode.
#include "TurbineDesign/RadialInflowDesigner.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/CycleInputs.hpp"
#include "BraytonCycle/CycleResults.hpp"

namespace {

// Inlet state "3 ...", exit at the low cycle pressure, the expander's CO2 flow.
TurbineInputs dutyOf(const CycleResults& cycle) {
    TurbineInputs in;
    for (const auto& s : cycle.states) {
        if (s.name.rfind("3 ", 0) == 0) {
            in.p01 = s.p;
            in.T01 = s.T;
            break;
        }
    }
    in.pExit = cycle.P_lo;
    in.massFlow = cycle.m_co2;
    return in;
}

TEST(RadialInflowCycle, ExampleCycleExpanderInEverySpeedMode) {
    const CycleResults cycle = BraytonDesign::design(CycleInputs::example(), false);
    const TurbineInputs duty = dutyOf(cycle);
    ASSERT_GT(duty.p01, duty.pExit);

    for (SpeedMode mode : allSpeedModes) {
        TurbineInputs in = duty;
        in.speedMode = mode;
        if (mode == SpeedMode::fixed) {
            // The optimum speed of the automatic design, rounded.
            TurbineInputs probe = duty;
            probe.speedMode = SpeedMode::automatic;
            in.rpm = std::round(RadialInflowDesigner::design(probe).rpm / 100) * 100;
        }
        const TurbineDesign d = RadialInflowDesigner::design(in);
        SCOPED_TRACE(std::string(rawValue(mode)));

        for (const auto& w : d.warnings) EXPECT_NE(w, "Meanline work iteration did not fully converge.");
        EXPECT_GT(d.etaTS, 0.6);
        EXPECT_LT(d.etaTS, 0.95);
        // The expander duty: the isentropic drop of the cycle's expander.
        const double cycleDrop = cycle.W_turbine / (cycle.m_co2 * cycle.eta_t);
        EXPECT_NEAR(d.dhIsTS, cycleDrop, 0.02 * cycleDrop);
        EXPECT_GT(d.shaftPower, 0);

        double sum = d.etaTS;
        for (const auto& l : d.losses) sum += l.fraction;
        EXPECT_NEAR(sum, 1.0, 1e-6);
        const auto& s = d.stations;
        ASSERT_EQ(s.size(), 4u);
        EXPECT_NEAR(s[2].h0, s[0].h0, 1e-6 * d.dhIsTS);
        EXPECT_NEAR(s[3].h0 - s[3].U * s[3].ctheta, s[2].h0 - s[2].U * s[2].ctheta, 1e-6 * d.dhIsTS);

        EXPECT_EQ(d.geometry.size(), 23u);
        EXPECT_EQ(d.profile.size(), 8u);
        EXPECT_TRUE(d.rotor);
        if (mode == SpeedMode::fixed) {
            EXPECT_NEAR(d.rpm, in.rpm, 1e-6);
        }
    }
}

} // namespace
