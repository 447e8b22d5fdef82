// The machine summary of the rows run: first inlet to last outlet with the
// solver's real-gas model.
#include "CFD/CFDCase.hpp"

#include <cmath>
#include <gtest/gtest.h>

#include "CFD/PengRobinsonCO2.hpp"
#include "CO2Properties/CO2.hpp"

namespace {

// Builds a converged result; tests change single fields of a copy. The name counts from 1, so ID 1
// becomes "R2", which the blocker messages below rely on.
CFDRowResult result(int id, double p0In, double T0In, double p0Out, double T0Out, double pOut, double TOut, double flow) {
    CFDRowResult r;
    r.rowID = id;
    r.p0In = p0In;
    r.T0In = T0In;
    r.p0Out = p0Out;
    r.T0Out = T0Out;
    r.pOut = pOut;
    r.TOut = TOut;
    r.massFlowMachine = flow;
    r.converged = true;
    r.name = "R" + std::to_string(id + 1);
    return r;
}

// Rows 0 to 2, all rotors, so that any of them makes a machine.
CFDPlan plan() {
    CFDPlan p;
    p.exitP = 1.4e7;
    for (int id = 0; id < 3; ++id) {
        CFDRow row;
        row.id = id;
        row.isRotor = true;
        p.rows.push_back(row);
    }
    return p;
}

} // namespace

TEST(CFDCase, OneRow) {
    const auto r = result(0, 2e7, 650, 1.75e7, 638.5, 1.6e7, 625, 5.0);
    const auto s = CFDCase::summary(plan(), {r});
    ASSERT_TRUE(s);
    // The gas model takes its heat-capacity ratio at the mean of the two total temperatures, (650
    // + 638.5) / 2 = 644.25 K. Another temperature would shift the enthalpies beyond the
    // tolerance.
    const PengRobinsonCO2 gas(PengRobinsonCO2::idealGamma(644.25));
    const double h0in = gas.stateTP(2e7, 650)->h, h0out = gas.stateTP(1.75e7, 638.5)->h;
    EXPECT_NEAR(s->specificWork, h0in - h0out, 1e-6);
    EXPECT_GT(s->specificWork, 0);
    EXPECT_GT(s->etaTS, 0);
    // The total-to-static ideal drop includes the exit kinetic energy, so its efficiency cannot be
    // the higher one.
    EXPECT_GE(s->etaTT, s->etaTS);
    EXPECT_LT(s->etaTT, 1.0);
    EXPECT_EQ(s->massFlow, 5.0);
    EXPECT_DOUBLE_EQ(s->power, 5.0 * s->specificWork);
    EXPECT_EQ(s->exitP0, 1.75e7);
    EXPECT_EQ(s->exitT0, 638.5);
    // Percent deviation of the model's inlet density from the reference one. density takes
    // pressure first, thermoTP temperature first.
    EXPECT_NEAR(s->prDensityError, (*gas.density(2e7, 650) / CO2::thermoTP(650, 2e7).rho - 1) * 100, 1e-9);
    EXPECT_LT(std::fabs(s->prDensityError), 15.0);
}

TEST(CFDCase, FirstAndLastResultsPresent) {
    const auto a = result(0, 2e7, 650, 1.8e7, 640, 1.7e7, 630, 5.0);
    const auto b = result(1, 1.8e7, 640, 1.65e7, 625, 1.5e7, 615, 4.9);
    const auto c = result(2, 1.65e7, 625, 1.5e7, 612, 1.4e7, 600, 4.8);
    const auto all = CFDCase::summary(plan(), {a, b, c});
    // Without row 0 the machine starts at the inlet of row 1, so the mass flow is 4.9 instead of
    // 5.0 and the work of the first row is missing.
    const auto later = CFDCase::summary(plan(), {b, c});
    ASSERT_TRUE(all && later);
    EXPECT_EQ(later->massFlow, 4.9);
    EXPECT_EQ(later->exitP0, 1.5e7);
    EXPECT_LT(later->specificWork, all->specificWork);
    EXPECT_EQ(all->massFlow, 5.0);
}

TEST(CFDCase, MissingOutletStaticValues) {
    // The outlet pressure equals the exitP of plan(), so falling back on the plan must give the
    // same efficiency.
    const auto r = result(0, 2e7, 650, 1.75e7, 630, 1.4e7, 605, 5.0);
    const auto reference = CFDCase::summary(plan(), {r});
    ASSERT_TRUE(reference);
    // No outlet static pressure: the plan's exit pressure is the isentropic end.
    auto noP = r;
    noP.pOut = 0;
    const auto s1 = CFDCase::summary(plan(), {noP});
    ASSERT_TRUE(s1);
    EXPECT_NEAR(s1->etaTS, reference->etaTS, 1e-9);
    noP.pOut = 0;
    CFDPlan other = plan();
    other.exitP = 1.6e7;
    // Raising the end pressure from 1.4e7 to 1.6e7 Pa shrinks the isentropic drop while the work
    // stays the same, so the efficiency rises. This shows that the plan's value is really used.
    EXPECT_GT(CFDCase::summary(other, {noP})->etaTS, reference->etaTS);
    // No outlet static temperature: the search starts from the total temperature.
    auto noT = r;
    noT.TOut = 0;
    const auto s2 = CFDCase::summary(plan(), {noT});
    ASSERT_TRUE(s2);
    // A different starting point may move the result of the search slightly, hence the tolerance.
    // The total-to-total value does not depend on TOut and must match exactly.
    EXPECT_NEAR(s2->etaTS, reference->etaTS, 1e-6);
    EXPECT_EQ(s2->etaTT, reference->etaTT);
}

TEST(CFDCase, NegativeWorkIsKept) {
    // The total temperature rises from 620 to 650 K, so the outlet enthalpy is the higher one.
    // Work, efficiencies and power must keep the minus sign and not be cut off at zero.
    const auto r = result(0, 2e7, 620, 1.9e7, 650, 1.8e7, 640, 5.0);
    const auto s = CFDCase::summary(plan(), {r});
    ASSERT_TRUE(s);
    EXPECT_LT(s->specificWork, 0);
    EXPECT_LT(s->etaTS, 0);
    EXPECT_LT(s->etaTT, 0);
    EXPECT_LT(s->power, 0);
}

TEST(CFDCase, NoSummary) {
    const auto good = result(0, 2e7, 650, 1.75e7, 630, 1.6e7, 615, 5.0);
    auto noInlet = good;
    noInlet.p0In = 0;
    auto noOutlet = good;
    noOutlet.p0Out = -1;
    auto noDensity = good;
    // The pressure is positive, so it passes a plain sign check and the failure has to come from
    // the density search.
    noDensity.p0In = 1e-3; // below the pressure of 1e-6 kg/m³
    EXPECT_FALSE(CFDCase::summary(plan(), {}));
    EXPECT_FALSE(CFDCase::summary(plan(), {noInlet}));
    // The outlet comes from the last result, so a good first row does not help. The last check
    // below is the mirror case, with a bad inlet ahead of a good row.
    EXPECT_FALSE(CFDCase::summary(plan(), {good, noOutlet}));
    EXPECT_FALSE(CFDCase::summary(plan(), {noDensity}));
    EXPECT_TRUE(CFDCase::summary(plan(), {noInlet, good}) == std::nullopt);
}

TEST(CFDCase, OnlyValidRowsWithARotorMakeASummary) {
    const auto good = result(0, 2e7, 650, 1.75e7, 630, 1.6e7, 615, 5.0);
    const auto second = result(1, 1.75e7, 630, 1.6e7, 615, 1.5e7, 605, 5.0);
    // The copy still has converged set to true, so divergence has to block the summary by itself.
    auto diverged = second;
    diverged.diverged = true;
    auto unconverged = second;
    unconverged.converged = false;
    CFDPlan statorsOnly = plan();
    for (CFDRow& row : statorsOnly.rows) row.isRotor = false;
    // An empty blocker stands for a case that must give a summary.
    struct Case {
        const char* what;
        CFDPlan plan;
        std::vector<CFDRowResult> results;
        std::string blocker;
    } cases[] = {
        {"every row valid", plan(), {good, second}, ""},
        {"no rows", plan(), {}, "no row has been run"},
        {"a diverged row", plan(), {good, diverged}, "R2 diverged; its results are not valid"},
        {"an unconverged row", plan(), {unconverged, good}, "R2 did not converge; its results are not valid"},
        {"no rotor", statorsOnly, {good, second}, "no rotor among the rows run, so there is no machine work to compare"},
    };
    // Checks both functions on the same input, so that a summary exists exactly when no reason
    // against it is reported.
    for (const auto& c : cases) {
        EXPECT_EQ(CFDCase::summaryBlocker(c.plan, c.results), c.blocker) << c.what;
        EXPECT_EQ(CFDCase::summary(c.plan, c.results).has_value(), c.blocker.empty()) << c.what;
    }
}
