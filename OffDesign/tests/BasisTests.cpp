/*
 * Checks how an off-design basis is derived from the results of a cycle design: the lookup of
 * cycle states, the design condition, the fields filled for each layout and shaft arrangement, and
 * the errors raised on the way. Most tests take a cycle or a finished basis from the shared
 * fixtures and compare its fields with values worked out again from the cycle states. The error
 * tests change a copy of the results, or start from empty ones, and compare the exact message, so
 * rewording a message in the solver breaks them.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;

// Only OffDesignError is turned into text; an exception of another type passes through and fails
// the test. When nothing is thrown the fixed text comes back, so the comparison fails with a
// readable difference.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const OffDesignError& e) {
        return e.message;
    }
    return "no error";
}

TEST(OffDesignBasis, StateLookupByRole) {
    CycleResults R;
    // The cooler inlet is left out on purpose, so that looking it up gives the missing-state
    // error. The two spaces in that message are part of the expected text.
    const std::pair<const char*, StateRole> states[] = {{"1 Compressor inlet", StateRole::compressorInlet},
                                                        {"2 Compressor outlet", StateRole::compressorOutlet},
                                                        {"5 Heater inlet", StateRole::heaterInlet},
                                                        {"3 Expander inlet", StateRole::expanderInlet},
                                                        {"4 Expander outlet", StateRole::expanderOutlet}};
    for (const auto& [name, role] : states) {
        CycleStatePoint s;
        s.name = name;
        s.role = role;
        R.states.push_back(s);
    }
    EXPECT_EQ(OffDesignSolver::cycleState(StateRole::expanderInlet, R).name, "3 Expander inlet");
    EXPECT_EQ(errorOf([&] { OffDesignSolver::cycleState(StateRole::coolerInlet, R); }), "Cycle state 6  missing");
    // The label does not matter: a state that only looks like the inlet is not it.
    CycleStatePoint lookalike;
    // The lookalike keeps its default role and goes in front, where a search by name would meet it
    // first. The insertion moves the real inlet to index 1, which is then renamed so that only its
    // role can identify it.
    lookalike.name = "1 Compressor inlet";
    R.states.insert(R.states.begin(), lookalike);
    R.states[1].name = "Inlet";
    EXPECT_EQ(OffDesignSolver::cycleState(StateRole::compressorInlet, R).name, "Inlet");
    // Results without the states give an error, not a crash.
    EXPECT_EQ(errorOf([] { OffDesignBasis::designCondition(CycleResults{}); }), "Cycle state 1  missing");
}

// The whole record is compared, so a changed default in any field that takes part in the equality
// shows up here, not only the fields tied to the cycle.
TEST(OffDesignBasis, DesignConditionHoldsBothInletTemperatures) {
    const CycleResults& R = cycle(Plant::recuperated);
    const OffDesignCondition c = OffDesignBasis::designCondition(R);
    OffDesignCondition expected;
    expected.heatSourceTemperature = R.inputsUsed.T_hot_in;
    expected.heatSourceFlowFraction = 1;
    expected.holdTurbineInletTemperature = true;
    expected.turbineInletTemperature = state(R, "3 ").T;
    expected.coolingTemperature = R.inputsUsed.T_cool_in;
    expected.coolingFlowFraction = 1;
    expected.holdCompressorInletTemperature = true;
    expected.compressorInletTemperature = state(R, "1 ").T;
    expected.maxCoolingFlowFraction = 1.5;
    expected.lowPressureFraction = 1;
    expected.speedFraction = 1;
    expected.bypassFraction = 0;
    expected.throttleDrop = 0;
    expected.spoolSpeedHint = std::nullopt;
    EXPECT_EQ(c, expected);
}

// Fields that a layout does not use must be exactly zero or empty, while those it uses are
// recomputed from the cycle states.
TEST(OffDesignBasis, FieldsOfEachLayout) {
    const OffDesignBasis& simple = basis(Plant::simple);
    EXPECT_EQ(simple.dpRecC, 0);
    EXPECT_EQ(simple.dpRecH, 0);
    EXPECT_FALSE(simple.rcMap.has_value());
    EXPECT_EQ(simple.UAht, 0);
    EXPECT_EQ(simple.UAlt, 0);
    EXPECT_EQ(simple.x_d, 0);
    EXPECT_EQ(simple.hMix_d, 0);
    EXPECT_FALSE(simple.isFired());
    EXPECT_TRUE(simple.hot.has_value());

    const OffDesignBasis& rec = basis(Plant::recuperated);
    // These values belong to the two turbines of a split shaft and stay zero on a single one.
    for (double v : {rec.phiDT, rec.phiPT, rec.dhsDT_d, rec.dhsPT_d, rec.etaDT_d, rec.etaPT_d, rec.pi_d}) {
        EXPECT_EQ(v, 0);
    }
    const CycleResults& R = rec.design;
    // Each drop is the difference between neighbouring states along the flow: 2 to 5 on the cold
    // side of the recuperator, 5 to 3 in the heater, 4 to 6 on its hot side and 6 to 1 in the
    // cooler.
    EXPECT_DOUBLE_EQ(rec.dpRecC, state(R, "2 ").p - state(R, "5 ").p);
    EXPECT_DOUBLE_EQ(rec.dpHeat, state(R, "5 ").p - state(R, "3 ").p);
    EXPECT_DOUBLE_EQ(rec.dpRecH, state(R, "4 ").p - state(R, "6 ").p);
    EXPECT_DOUBLE_EQ(rec.dpCool, state(R, "6 ").p - state(R, "1 ").p);
    EXPECT_EQ(rec.m_d, R.m_co2);
    // The conductances are the cycle's, matched to the plant model's own
    // rating of the design duties.
    EXPECT_NEAR(rec.UAr, R.UA_recuperator, 1e-3 * R.UA_recuperator);
    EXPECT_EQ(rec.mapLines.size(), 9u);
    EXPECT_DOUBLE_EQ(rec.mapInletDensity, CO2::thermoTP(state(R, "1 ").T, state(R, "1 ").p).rho);
    EXPECT_EQ(rec.designPoint.label, "Design");

    const OffDesignBasis& rc = basis(Plant::recompression);
    ASSERT_TRUE(rc.rcMap.has_value());
    EXPECT_EQ(rc.x_d, rc.design.split);
    EXPECT_NEAR(rc.UAht, rc.design.UA_HT, 1e-3 * rc.design.UA_HT);
    EXPECT_NEAR(rc.UAlt, rc.design.UA_LT, 1e-3 * rc.design.UA_LT);
    ASSERT_TRUE(rc.design.hMix.has_value());
    EXPECT_EQ(rc.hMix_d, *rc.design.hMix);

    // A fired plant carries combustion data in place of a hot stream. Its approach is the flue
    // temperature leaving the heater minus the CO2 temperature at the heater inlet, state 5.
    const OffDesignBasis& fired = basis(Plant::fired);
    EXPECT_TRUE(fired.isFired());
    EXPECT_FALSE(fired.hot.has_value());
    ASSERT_TRUE(fired.combustion.has_value());
    EXPECT_EQ(*fired.combustion, fired.design.fired->combustion);
    EXPECT_DOUBLE_EQ(fired.flueExitApproach, fired.design.fired->flueLeavingHeater - state(fired.design, "5 ").T);
}

TEST(OffDesignBasis, RecompressionWithoutMixingEnthalpyUsesTheHeaterInlet) {
    // Works on a copy, because the fixture's cycle is const.
    CycleResults R = cycle(Plant::recompression);
    R.hMix.reset();
    const OffDesignBasis B = handMadeBasis(R, ShaftArrangement::single);
    EXPECT_EQ(B.hMix_d, state(R, "5 ").h);
}

TEST(OffDesignBasis, SplitShaftTurbines) {
    const OffDesignBasis& B = basis(Plant::recuperated, ShaftArrangement::split);
    const CycleResults& R = B.design;
    // The pressure between the two turbines has to lie strictly between the exhaust and the
    // turbine inlet, so that both have some expansion left.
    EXPECT_GT(B.pi_d, state(R, "4 ").p);
    EXPECT_LT(B.pi_d, state(R, "3 ").p);
    EXPECT_GE(B.etaPT_d, 0.3);
    EXPECT_LE(B.etaPT_d, 0.95);
    EXPECT_EQ(B.etaDT_d, R.eta_t);
    // The first turbine only has to drive the compressor: its isentropic drop is the compressor
    // work per kilogram divided by the turbine efficiency.
    EXPECT_NEAR(B.dhsDT_d, R.W_compressor / R.m_co2 / R.eta_t, 1e-6);
    EXPECT_GT(B.phiDT, 0);
    EXPECT_GT(B.phiPT, B.phiDT); // the power turbine passes the same flow at a lower density

    // Compressor work that leaves less than 1 kJ/kg above the exhaust.
    CycleResults greedy = R;
    // With this work the gas leaves the first turbine at h3 - (h3 - h4 - 900) = h4 + 900 J/kg,
    // just under the 1000 J/kg limit.
    greedy.W_compressor = R.m_co2 * (state(R, "3 ").h - state(R, "4 ").h - 900);
    EXPECT_EQ(errorOf([&] { handMadeBasis(greedy, ShaftArrangement::split); }),
              "Split shaft: the compressor needs nearly all the turbine work; no power turbine is left");
    // The single shaft does not care.
    EXPECT_NO_THROW(handMadeBasis(greedy, ShaftArrangement::single));
}

TEST(OffDesignBasis, ErrorsInTheOrderOfTheSteps) {
    const CycleResults& R = cycle(Plant::recuperated);
    // A missing state is reported before a map with too few lines.
    CycleResults noFour = R;
    // The trailing space in the prefix matches the number as a whole label part, so a name
    // starting with 40 would not be removed.
    std::erase_if(noFour.states, [](const CycleStatePoint& s) { return s.name.rfind("4 ", 0) == 0; });
    OffDesignBasis::MachineMap bare = handMadeMachine(R, CompressorInputs::Duty::main);
    // One line is too few, since a lookup blends between two.
    bare.lines.resize(1);
    // Both faults are present in this call, and the missing state must win. The next call has only
    // the short map, which shows that the map error does occur once the states are complete.
    EXPECT_EQ(errorOf([&] { OffDesignBasis::assemble(noFour, bare, {}, ShaftArrangement::single); }),
              "Cycle state 4  missing");
    EXPECT_EQ(errorOf([&] { OffDesignBasis::assemble(R, bare, {}, ShaftArrangement::single); }),
              "The compressor map has too few speed lines");
    // The recompressor is asked for only on a recompression cycle.
    int asked = 0;
    // The callback counts its calls. Zero afterwards shows that a recuperated cycle never asks for
    // the second machine, which is also why the calls above can pass an empty one.
    OffDesignBasis::assemble(
        R, handMadeMachine(R, CompressorInputs::Duty::main),
        [&] {
            ++asked;
            return handMadeMachine(R, CompressorInputs::Duty::recompressor);
        },
        ShaftArrangement::single);
    EXPECT_EQ(asked, 0);
}

} // namespace
