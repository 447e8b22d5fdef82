/*
 * Evaluates the loop once at a given mass flow and checks the residual that tells whether the
 * turbine would pass that flow. The evaluation starts from the guesses in a warm start and, when
 * it reaches a full solution, writes its own values back there, so a later call with the same
 * object starts from them. The bases come from the shared fixtures and are not modified, while
 * conditions and warm starts are local copies that a test may alter.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;
using OffDesignSolver::evaluateCycle;
using OffDesignSolver::LoopEvaluation;
using OffDesignSolver::WarmStart;

// Guesses taken from the frozen design point, so that an evaluation at design conditions starts at
// its own solution.
WarmStart designWarmStart(const OffDesignBasis& B) {
    WarmStart w;
    w.T1 = B.T1_d;
    w.x = B.x_d;
    w.h3 = B.h3_d;
    w.h6 = B.h6_d;
    w.hMix = B.hMix_d;
    w.s = 1;
    w.P_int = B.pi_d;
    return w;
}

// Derives the remaining arguments from the basis and the condition. The speed has a floor, so a
// speed fraction of 0.1 is evaluated at 0.3. The last three flags stand for recompression, split
// shaft and the presence of a recuperator. The warm start is passed by reference and may change.
std::optional<LoopEvaluation> evaluate(const OffDesignBasis& B, WarmStart& w, const OffDesignCondition& c, double m) {
    return evaluateCycle(w, B, c, m, B.P1_d * c.lowPressureFraction, std::max(0.3, c.speedFraction),
                         B.layout == CycleLayout::recompression, B.shafts == ShaftArrangement::split,
                         B.layout != CycleLayout::simple);
}

TEST(LoopEvaluation, DesignFlowGivesASmallResidualAndTheDesignStates) {
    for (Plant plant : {Plant::simple, Plant::recuperated, Plant::recompression, Plant::fired}) {
        SCOPED_TRACE(static_cast<int>(plant));
        const OffDesignBasis& B = basis(plant);
        const OffDesignCondition c = OffDesignBasis::designCondition(B.design);
        WarmStart w = designWarmStart(B);
        const auto e = evaluate(B, w, c, B.m_d);
        ASSERT_TRUE(e.has_value());
        EXPECT_LT(std::abs(e->residual), 0.005 * B.m_d);
        EXPECT_NEAR(e->P_hi, B.P2_d, 0.002 * B.P2_d);
        EXPECT_NEAR(e->h3, B.h3_d, 500);
        EXPECT_DOUBLE_EQ(w.h3, e->h3); // written back
        EXPECT_DOUBLE_EQ(w.h6, e->h6);
        // Without a recuperator the compressor outlet goes straight to the heater, so the two
        // enthalpies are identical. The states of the missing recompressor and recuperator stay
        // zero.
        if (plant == Plant::simple) {
            EXPECT_EQ(e->Q_recuperator, 0);
            EXPECT_EQ(e->h5, e->h2);
            EXPECT_EQ(e->h7, 0);
            EXPECT_EQ(e->h8, 0);
        }
        if (plant == Plant::fired) {
            // Part of the fuel heat leaves with the flue gas, so the fuel input exceeds the heater
            // duty.
            EXPECT_GT(e->fuelInput, e->Q_heater);
            EXPECT_NEAR(e->hotOutletTemperature, B.design.fired->flueLeavingHeater, 1.0);
        }
        // A flow the turbine cannot swallow gives a negative residual, a
        // smaller one a positive residual.
        WarmStart w2 = designWarmStart(B);
        // Both calls share one warm start: the second begins from whatever the first left in it,
        // and the sign must still come out right.
        EXPECT_LT(evaluate(B, w2, c, 1.1 * B.m_d).value().residual, 0);
        EXPECT_GT(evaluate(B, w2, c, 0.9 * B.m_d).value().residual, 0);
    }
}

TEST(LoopEvaluation, BypassJoinsTheExhaustAtTurbineInletEnthalpy) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    OffDesignCondition c = OffDesignBasis::designCondition(B.design);
    c.bypassFraction = 0.2;
    WarmStart w = designWarmStart(B);
    const auto e = evaluate(B, w, c, B.m_d);
    ASSERT_TRUE(e.has_value());
    // With a fifth bypassed, 0.8 of the flow expands. Mixing 0.8 h4 with 0.2 h3 gives h4 + 0.2 (h3
    // - h4): a drop of 100 raises the exhaust enthalpy by 20.
    EXPECT_NEAR(e->W_turbine, 0.8 * B.m_d * (e->h3 - e->h4), 1e-6 * e->W_turbine);
    EXPECT_NEAR(e->h4mix, e->h4 + 0.2 * (e->h3 - e->h4), 1e-6);
}

TEST(LoopEvaluation, FailuresAndATurbineThatPassesNoFlow) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const OffDesignCondition design = OffDesignBasis::designCondition(B.design);

    // Far beyond choke the map has no head: no evaluation, nothing written.
    const double rho1 = CO2::thermoTP(B.T1_d, B.P1_d).rho;
    // Confirms the precondition first: without it the empty result below could have another cause.
    ASSERT_LE(B.map.lookup(1.0, 4 * B.m_d / rho1).head, 0);
    WarmStart w = designWarmStart(B);
    const WarmStart before = w;
    EXPECT_FALSE(evaluate(B, w, design, 4 * B.m_d).has_value());
    EXPECT_EQ(w.h3, before.h3);

    // An inlet below the triple point cannot be computed.
    WarmStart cold = designWarmStart(B);
    // The triple point of CO2 is near 216.6 K.
    cold.T1 = 150;
    EXPECT_FALSE(evaluate(B, cold, design, B.m_d).has_value());

    // A throttle that leaves no expansion ratio: residual -m, no powers, and
    // the warm start untouched.
    OffDesignCondition throttled = design;
    throttled.throttleDrop = B.P2_d;
    WarmStart t = designWarmStart(B);
    t.h3 = B.h3_d - 1000; // marks the incoming value
    const auto e = evaluate(B, t, throttled, B.m_d);
    ASSERT_TRUE(e.has_value());
    // The turbine passes nothing, so the residual is 0 - m. The compressor side is still reported,
    // which is why pressure and efficiency are positive below.
    EXPECT_EQ(e->residual, -B.m_d);
    EXPECT_EQ(e->W_turbine, 0);
    EXPECT_EQ(e->Q_heater, 0);
    EXPECT_EQ(e->h3, 0);
    EXPECT_GT(e->P_hi, 0);
    EXPECT_GT(e->etaCompressor, 0);
    // The offset of 1000 shows that the value is untouched: a write-back of the design enthalpy or
    // of the zero result would both be noticed.
    EXPECT_EQ(t.h3, B.h3_d - 1000);
}

TEST(LoopEvaluation, RecompressionSplitBalancesBothDeliveryPressures) {
    const OffDesignBasis& B = basis(Plant::recompression);
    const OffDesignCondition c = OffDesignBasis::designCondition(B.design);
    WarmStart w = designWarmStart(B);
    w.x = 0.3; // far from the balance: the grid finds it again
    const auto e = evaluate(B, w, c, B.m_d);
    ASSERT_TRUE(e.has_value());
    EXPECT_NEAR(e->split, B.x_d, 0.005);
    // The balanced split replaces the poor guess in the warm start.
    EXPECT_DOUBLE_EQ(w.x, e->split);
    ASSERT_TRUE(e->rcSurgeMargin.has_value());
    EXPECT_GT(e->W_recompressor, 0);
    // The recompressor takes in hotter, less dense CO2 than the main compressor and delivers it at
    // a higher enthalpy.
    EXPECT_GT(e->h7, e->h2);
    EXPECT_GT(e->h8, 0);
}

} // namespace
