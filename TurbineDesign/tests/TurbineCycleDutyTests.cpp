// Every turbine kind designed for the expander duty of the built-in example
// cycle, taken through takeDuty.
#include <gtest/gtest.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/CycleInputs.hpp"
#include "TurbineDesign/MultiStageDesigner.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

namespace {

TEST(TurbineCycleDuty, EveryKindDesignsTheExampleExpander) {
    const CycleResults cycle = BraytonDesign::design(CycleInputs::example(), false);
    TurbineInputs duty;
    takeDuty(duty, cycle);
    ASSERT_GT(duty.p01, duty.pExit);
    EXPECT_EQ(duty.massFlow, cycle.m_co2);

    for (const auto& k : TurbineDesigner::designAllKinds(duty)) {
        SCOPED_TRACE(std::string(rawValue(k.kind)));
        ASSERT_TRUE(k.succeeded()) << k.error;
        const TurbineDesign& d = *k.design;
        EXPECT_GT(d.etaTS, 0.5);
        EXPECT_LT(d.etaTS, 1.0);
        double fractions = 0;
        for (const auto& l : d.losses) fractions += l.fraction;
        // Multi-stage and radial-inflow loss lists close the balance; the
        // bucket list leaves out nothing but rounding.
        EXPECT_NEAR(fractions + d.etaTS, 1.0, 2e-3);
        if (k.kind == TurbineKind::axial || k.kind == TurbineKind::radialOutflow) {
            EXPECT_NEAR(d.stations.back().p, duty.pExit, 1e-6 * duty.pExit);
        }
        EXPECT_TRUE(d.rotor.has_value());
    }
}

} // namespace
