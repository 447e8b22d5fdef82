// The design point of a basis must reproduce the cycle it was frozen from:
// the off-design model and the cycle engine describe the same plant.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;

struct Case {
    const char* name;
    Plant plant;
    ShaftArrangement shafts;
};

// The split shaft is tried on the recuperated plant only; the other entries use a single shaft.
const Case kCases[] = {
    {"simple", Plant::simple, ShaftArrangement::single},
    {"recuperated", Plant::recuperated, ShaftArrangement::single},
    {"recompression", Plant::recompression, ShaftArrangement::single},
    {"fired", Plant::fired, ShaftArrangement::single},
    {"recuperated split shaft", Plant::recuperated, ShaftArrangement::split},
};

// The tolerance is a fraction of the expected value, so an expected value of zero demands an exact
// match. The absolute value keeps the band positive for negative quantities.
void expectRelative(double actual, double expected, double tolerance, const char* what) {
    EXPECT_NEAR(actual, expected, tolerance * std::abs(expected)) << what;
}

TEST(DesignPoint, ReproducesTheCycleItWasBuiltFrom) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const OffDesignBasis& B = basis(c.plant, c.shafts);
        const CycleResults& R = B.design;
        const OffDesignPoint& p = B.designPoint;
        // A failed assertion leaves the whole test, so the plants after this one are not checked.
        // The empty test protects front(), which has no element to return when there are no
        // warnings.
        ASSERT_TRUE(p.converged) << (p.warnings.empty() ? "" : p.warnings.front());
        EXPECT_EQ(p.label, "Design");
        expectRelative(p.W_net, R.W_net, 0.005, "W_net");
        expectRelative(p.m, R.m_co2, 0.005, "m");
        expectRelative(p.P_hi, R.P_hi, 0.005, "P_hi");
        expectRelative(p.Q_heater, R.Q_heater, 0.01, "Q_heater");
        expectRelative(p.Q_cooler, R.Q_cooler, 0.01, "Q_cooler");
        if (R.layout != CycleLayout::simple) {
            expectRelative(p.Q_recuperator, R.Q_recuperator, 0.01, "Q_recuperator");
        }
        // The space is part of the key: state() looks the prefix up with at(), which throws for
        // "1" without it.
        EXPECT_NEAR(p.T1, state(R, "1 ").T, 1.0);
        EXPECT_NEAR(p.T2, state(R, "2 ").T, 1.0);
        EXPECT_NEAR(p.T3, state(R, "3 ").T, 1.0);
        EXPECT_NEAR(p.T4, state(R, "4 ").T, 1.0);
        EXPECT_NEAR(p.T5, state(R, "5 ").T, 1.0);
        EXPECT_NEAR(p.T6, state(R, "6 ").T, 1.0);
        if (R.layout == CycleLayout::recompression) {
            EXPECT_NEAR(p.split, R.split, 0.005);
        }
        // Energy balance of the loop: heat in = net work + heat rejected.
        expectRelative(p.Q_heater, p.W_net + p.Q_cooler, 0.005, "energy balance");
        // Other warnings are tolerated at a converged design point; only text about the spool
        // power balance fails.
        for (const std::string& w : p.warnings) {
            EXPECT_EQ(w.find("Spool power balance"), std::string::npos) << w;
        }
        EXPECT_TRUE(allFinite(p));
    }
}

TEST(DesignPoint, CalibratedMapGivesTheDesignHeadAndEfficiency) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const OffDesignBasis& B = basis(c.plant, c.shafts);
        const CycleResults& R = B.design;
        const CO2Thermo in = CO2::thermoTP(state(R, "1 ").T, state(R, "1 ").p);
        // Isentropic head: the enthalpy at the outlet pressure and the inlet entropy, less the
        // inlet enthalpy.
        const double head = CO2::thermoPS(state(R, "2 ").p, in.s).h - in.h;
        const double split = R.layout == CycleLayout::recompression ? R.split : 0.0;
        // The map is read at design speed with volume flow, which is mass flow over inlet density.
        // On a recompression cycle the main compressor takes only the unsplit part: a flow of 10
        // with a split of 0.3 and a density of 500 gives 7 / 500 = 0.014.
        const CompMap::Reading r = B.map.lookup(1.0, (1 - split) * R.m_co2 / in.rho);
        EXPECT_NEAR(r.head, head, 1e-9 * head);
        EXPECT_NEAR(r.eta, R.eta_c, 1e-12);
        // The basis keeps a copy of the factors its map applies, and the two must agree.
        EXPECT_DOUBLE_EQ(B.calibration.head, B.map.calHead);
        EXPECT_DOUBLE_EQ(B.calibration.eta, B.map.calEta);
    }
}

} // namespace
