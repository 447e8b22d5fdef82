/*
 * Runs the designer's two entry points on good and impossible inputs, and checks how takeDuty
 * carries a cycle result into TurbineInputs. design throws a TurbineError, while designAllKinds
 * turns each kind's failure into an outcome with an error text, so one call reports on all four
 * kinds.
 */
#include "TurbineDesign/TurbineDesigner.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TurbineDesigner, DesignAllKindsAlwaysGivesFourInOrder) {
    TurbineInputs in;
    const auto all = TurbineDesigner::designAllKinds(in);
    ASSERT_EQ(all.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(all[i].kind, allTurbineKinds[i]);
        ASSERT_TRUE(all[i].succeeded()) << all[i].error;
        EXPECT_EQ(all[i].design->inputs.kind, allTurbineKinds[i]);
        EXPECT_GT(all[i].design->solveSeconds, 0.0);
        EXPECT_TRUE(all[i].error.empty());
    }
    // The caller's inputs are untouched.
    EXPECT_EQ(in, TurbineInputs{});

    // The exit now lies 0.1 MPa above the inlet, so no kind can expand the gas. The list still has
    // four entries, each with an error instead of a design.
    in.pExit = in.p01 + 1e5;
    const auto none = TurbineDesigner::designAllKinds(in);
    ASSERT_EQ(none.size(), 4u);
    for (const auto& k : none) {
        EXPECT_FALSE(k.succeeded());
        EXPECT_EQ(k.error.rfind("No expansion", 0), 0u) << k.error;
    }
    EXPECT_THROW(TurbineDesigner::design(in), TurbineError);
}

TEST(TurbineDesigner, TakeDuty) {
    CycleResults r;
    // A decoy placed first: picking the inlet by position would give a pressure of 1.
    CycleStatePoint p1;
    p1.name = "30 Something";
    p1.p = 1;
    p1.T = 1;
    CycleStatePoint p3;
    p3.name = "Turbine inlet";  // found by its role, whatever the label
    p3.role = StateRole::expanderInlet;
    p3.p = 25e6;
    p3.T = 823.15;
    r.states = {p1, p3};
    r.P_lo = 7.9e6;
    r.m_co2 = 12.5;

    const struct {
        const char* expander;
        TurbineKind kind;
    } cases[] = {
        {"Radial outflow turbine (ROT)", TurbineKind::radialOutflow},
        {"Axial turbine", TurbineKind::axial},
        {"Bucket (impulse) turbine", TurbineKind::bucket},
        {"Radial inflow turbine", TurbineKind::radialInflow},
        {"Screw expander", TurbineKind::axial},       // not a turbine of the designer: unchanged
        {"Tesla (disc) turbine", TurbineKind::axial}, // likewise
    };
    for (const auto& c : cases) {
        TurbineInputs in;
        // Axial differs from the default radial inflow, so the radial-inflow row passes only if
        // takeDuty sets the kind.
        in.kind = TurbineKind::axial;
        in.name = "Mine";
        // The speed limit belongs to the user and survives, while the name is replaced.
        in.maxRPM = 33333;
        r.expander = ExpanderType::named(c.expander);
        takeDuty(in, r);
        EXPECT_EQ(in.kind, c.kind) << c.expander;
        EXPECT_EQ(in.p01, 25e6);
        EXPECT_EQ(in.T01, 823.15);
        EXPECT_EQ(in.pExit, 7.9e6);
        EXPECT_EQ(in.massFlow, 12.5);
        EXPECT_EQ(in.name, "X-101 expander");
        EXPECT_EQ(in.maxRPM, 33333);
    }

    // Without an expander inlet the inlet stays as it was.
    r.states = {p1};
    TurbineInputs in;
    const double p01 = in.p01, T01 = in.T01;
    takeDuty(in, r);
    EXPECT_EQ(in.p01, p01);
    EXPECT_EQ(in.T01, T01);
    // The exit pressure comes from P_lo, not from a state point, so it is still updated.
    EXPECT_EQ(in.pExit, 7.9e6);
}

} // namespace
