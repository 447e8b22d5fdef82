// Node states, slice mean states, the evaluation of a geometry over the nodes
// and the pressure profile.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/HXSizingModel.hpp"

using namespace HXDesigner;

namespace {

// Two constant-cp liquids in counterflow: both temperatures are straight lines
// in Q, so the slices' log-mean differences sum exactly to the whole.
HXDuty liquidDuty(double mHot, double cpHot, double mCold, double cpCold) {
    // The cold outlet follows from the heat balance, so both streams carry the same Q. With 2 kg/s
    // at 2300 J/(kg K) cooling by 60 K, Q is 276 kW, and 3 kg/s at 4186.8 J/(kg K) then warms from
    // 300 K to about 322 K. With 2 × 3000 against 1.5 × 4000 W/K the cold side also moves by 60 K
    // and leaves at 360 K.
    HXDuty d;
    d.role = HXRole::recuperator;
    const double ThIn = 420, ThOut = 360, TcIn = 300;
    const double Q = mHot * cpHot * (ThIn - ThOut);
    const double TcOut = TcIn + Q / (mCold * cpCold);
    d.hot = HXStream{"hot", HXFluid::other("liquid A", cpHot, ThIn), mHot, 6e5, cpHot * ThIn, cpHot * ThOut, ThIn, ThOut};
    d.cold = HXStream{"cold", HXFluid::other("liquid B", cpCold, TcOut), mCold, 5e5, cpCold * TcIn, cpCold * TcOut, TcIn,
                      TcOut};
    return d;
}

Sides straightSides(double channels, bool hotCO2 = false, bool coldCO2 = false) {
    Construction c;
    c.kind = HXKind::pcheStraight;
    c.hotIsCO2 = hotCO2;
    c.coldIsCO2 = coldCO2;
    return sideModels(c, channels, HXSettings{}, 16);
}

// At equal end differences the logarithmic formula is 0/0, so the plain mean stands in. The
// equal-capacity case needs this branch, with 60 K at both ends. The unequal one has about 98 K
// and 60 K and gives about 77.5 K.
double lmtd(double a, double b) { return std::abs(a - b) < 1e-6 ? (a + b) / 2 : (a - b) / std::log(a / b); }

TEST(NodeState, CO2AndOtherFluids) {
    // The zeros are the stream's end enthalpies and temperatures. They play no part here, since
    // the pressure and enthalpy of the node are passed in.
    HXStream co2{"CO₂", HXFluid::co2(), 1, 8e6, 0, 0, 0, 0};
    const CO2State s = CO2::statePH(8e6, 450e3);
    const NodeState n = nodeState(co2, 8e6, 450e3);
    EXPECT_NEAR(n.T, s.T, 1e-9);
    EXPECT_EQ(n.p, 8e6);
    EXPECT_EQ(n.h, 450e3);
    EXPECT_NEAR(n.props.rho, s.rho, 1e-9 * s.rho);
    EXPECT_NEAR(n.props.cp, *s.cp, 1e-9 * *s.cp);
    EXPECT_NEAR(n.props.mu, *s.viscosity, 1e-9 * *s.viscosity);
    EXPECT_NEAR(n.props.k, *s.conductivity, 1e-9 * *s.conductivity);
    EXPECT_FALSE(n.twoPhase);

    // Inside the dome: harmonic weighting of the saturated phases.
    const CO2Saturation sat = CO2::saturationAtP(5e6);
    // The enthalpy is mixed by mass from the two saturated phases, so the node must recover a
    // vapor quality of 0.3 from it.
    const double h = 0.7 * sat.liquid.h + 0.3 * sat.vapor.h;
    const NodeState t = nodeState(co2, 5e6, h);
    ASSERT_TRUE(t.twoPhase);
    const double x = t.twoPhase->x;
    EXPECT_NEAR(x, 0.3, 1e-6);
    // At constant pressure the temperature stands still while the enthalpy rises through the dome,
    // so a true cp has no finite value. The node carries a fixed 100000 J/(kg K) instead, and the
    // conductivity is the liquid's alone, without weighting.
    EXPECT_EQ(t.props.cp, 100000);
    EXPECT_NEAR(t.props.rho, 1 / ((1 - x) / sat.liquid.rho + x / sat.vapor.rho), 1e-9);
    EXPECT_NEAR(t.props.mu, 1 / ((1 - x) / *sat.liquid.viscosity + x / *sat.vapor.viscosity), 1e-15);
    EXPECT_EQ(t.props.k, *sat.liquid.conductivity);
    EXPECT_EQ(t.twoPhase->liq.rho, sat.liquid.rho);
    EXPECT_EQ(t.twoPhase->vap.rho, sat.vapor.rho);

    const HXStream oil{"oil", HXFluid::other("Therminol 66", 2300, 590), 1, 6e5, 0, 0, 0, 0};
    const NodeState o = nodeState(oil, 6e5, 600e3);
    EXPECT_NEAR(o.T, oil.fluid.temperature(600e3), 1e-12);
    EXPECT_EQ(o.props, oil.fluid.props(o.T));

    // An impossible pressure surfaces as the property library's own CO2Error and is not turned
    // into an HXError.
    EXPECT_THROW(nodeState(co2, -1, 450e3), CO2Error);
}

TEST(NodeState, MeanStates) {
    NodeState a, b;
    a.T = 400, a.h = 500e3, a.p = 8e6, a.props = {100, 1200, 2e-5, 0.04};
    b.T = 390, b.h = 480e3, b.p = 7.9e6, b.props = {110, 1300, 3e-5, 0.05};
    // Temperature, pressure, density, viscosity and conductivity are plain averages of the two
    // nodes. Only cp is formed differently, from the enthalpy and temperature differences, so that
    // it reproduces the heat of the slice; averaging would give 1250 here and not 2000.
    NodeState m = meanState(a, b);
    EXPECT_DOUBLE_EQ(m.T, 395);
    EXPECT_DOUBLE_EQ(m.p, 7.95e6);
    EXPECT_DOUBLE_EQ(m.props.rho, 105);
    EXPECT_DOUBLE_EQ(m.props.mu, 2.5e-5);
    EXPECT_DOUBLE_EQ(m.props.k, 0.045);
    EXPECT_DOUBLE_EQ(m.props.cp, 2000); // secant 20e3 / 10
    // The secant would divide by zero here, hence the fallback to (1200 + 1300) / 2.
    b.T = a.T;                          // equal temperatures: mean of the two cp
    EXPECT_DOUBLE_EQ(meanState(a, b).props.cp, 1250);

    // A slice reaching into the dome: cp and phases from the first node that is two-phase.
    NodeState w = b;
    w.twoPhase = NodeState::TwoPhase{0.4, {800, 3000, 8e-5, 0.1}, {150, 2500, 2e-5, 0.03}};
    m = meanState(a, w);
    ASSERT_TRUE(m.twoPhase);
    // Only w is two-phase, yet cp is the 1200 of the first argument, neither a secant nor the
    // average of 1250. Quality and phase properties come from w.
    EXPECT_EQ(m.props.cp, a.props.cp);
    EXPECT_EQ(m.twoPhase->x, 0.4);
    EXPECT_EQ(m.twoPhase->liq.rho, 800);
    NodeState v = a;
    v.twoPhase = NodeState::TwoPhase{0.8, {700, 3000, 8e-5, 0.1}, {160, 2500, 2e-5, 0.03}};
    m = meanState(v, w);
    // With both nodes in the dome the quality is averaged, (0.8 + 0.4) / 2, while the phase
    // properties are taken whole from the first node: 700, not 750.
    EXPECT_DOUBLE_EQ(m.twoPhase->x, 0.6);
    EXPECT_EQ(m.twoPhase->liq.rho, 700);
}

TEST(Evaluate, SegmentUASumsToTheWholeForStraightProfiles) {
    const struct {
        const char* name;
        double mHot, cpHot, mCold, cpCold;
    } cases[] = {{"unequal capacities", 2.0, 2300, 3.0, 4186.8}, {"equal capacities", 2.0, 3000, 1.5, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HXDuty duty = liquidDuty(c.mHot, c.cpHot, c.mCold, c.cpCold);
        const int n = 20;
        // A run of n slices needs n + 1 nodes. Each side is held at its inlet pressure here, so
        // the pressure profile has no influence on the result.
        const auto hot = hotNodes(duty, n, std::vector<double>(n + 1, duty.hot.pIn));
        const auto cold = coldNodes(duty, n, std::vector<double>(n + 1, duty.cold.pIn));
        const Sides sides = straightSides(3000);
        const auto run = evaluate(sides, duty, hot, cold, true);
        ASSERT_TRUE(run);
        ASSERT_EQ(run->segs.size(), std::size_t(n));
        double UA = 0, length = 0, dph = 0, dpc = 0;
        for (const HXSegment& s : run->segs) {
            UA += s.UA;
            // Each slice has to start where the previous one ended, the first at 0, so the last
            // xTo is the length of the whole exchanger.
            EXPECT_NEAR(s.xFrom, length, 1e-12);
            length = s.xTo;
            dph += s.dpHot;
            dpc += s.dpCold;
            EXPECT_NEAR(s.U * s.area, s.UA, 1e-9 * s.UA);
            // One wall pass between two liquids: the same heat per metre crosses both films.
            const double qHot = ((s.ThIn + s.ThOut) / 2 - s.TwallHot) * sides.hot.perimeter * s.hHot;
            // Film temperature difference times perimeter times coefficient is heat per metre. The
            // bulk temperature on each side is the mean of the slice's two ends, which is also
            // what the wall temperatures must be based on for the two fluxes to agree.
            const double qCold = (s.TwallCold - (s.TcIn + s.TcOut) / 2) * sides.cold.perimeter * s.hCold;
            EXPECT_NEAR(qHot, qCold, 1e-9 * std::abs(qHot));
        }
        // Counterflow pairs the hot inlet with the cold outlet. UA then has to be Q over this
        // mean: about 3560 W/K for unequal capacities, and 360 kW / 60 K = 6000 W/K for equal
        // ones.
        const double whole = lmtd(duty.hot.TIn - duty.cold.TOut, duty.hot.TOut - duty.cold.TIn);
        EXPECT_NEAR(UA, duty.Q() / whole, 1e-6 * UA);
        EXPECT_NEAR(run->length, length, 1e-12);
        EXPECT_NEAR(run->dpHot, dph, 1e-9 * dph);
        EXPECT_NEAR(run->dpCold, dpc, 1e-9 * dpc);
        // Slices are numbered from the hot inlet, which is the cold outlet. The cold stream
        // therefore runs from the last slice to the first.
        EXPECT_EQ(run->segs.front().id, 0);
        EXPECT_NEAR(run->segs.front().TcOut, duty.cold.TOut, 1e-9);
        EXPECT_NEAR(run->segs.front().ThIn, duty.hot.TIn, 1e-9);
        EXPECT_NEAR(run->segs.back().TcIn, duty.cold.TIn, 1e-9);
        EXPECT_LE(run->reHot.first, run->reHot.second);

        // Without the flag the run carries the same sums and no segments.
        const auto lean = evaluate(sides, duty, hot, cold, false);
        ASSERT_TRUE(lean);
        EXPECT_TRUE(lean->segs.empty());
        // Exact equality is intended: keeping the segments may not alter the arithmetic of the
        // sums.
        EXPECT_EQ(lean->length, run->length);
    }
}

TEST(Evaluate, TouchingTemperaturesGiveNoRun) {
    const HXDuty duty = liquidDuty(2.0, 3000, 1.5, 4000);
    const int n = 10;
    auto hot = hotNodes(duty, n, std::vector<double>(n + 1, duty.hot.pIn));
    auto cold = coldNodes(duty, n, std::vector<double>(n + 1, duty.cold.pIn));
    const Sides sides = straightSides(3000);
    ASSERT_TRUE(evaluate(sides, duty, hot, cold, false));
    // Both ends and the middle are tried, since a single node that is too close is enough to
    // reject the whole run.
    for (std::size_t node : {std::size_t(0), std::size_t(5), std::size_t(10)}) {
        auto c = cold;
        // The difference has to exceed 0.001 K. At that value there is no run, while 0.0011 K is
        // still evaluated. The log-mean difference, and with it the area, needs a positive gap.
        c[node].T = hot[node].T - 0.001;
        EXPECT_FALSE(evaluate(sides, duty, hot, c, false)) << node;
        c[node].T = hot[node].T - 0.0011;
        EXPECT_TRUE(evaluate(sides, duty, hot, c, false)) << node;
    }
}

TEST(PressureProfile, StartsBelowTheInletByHalfTheNozzlesAndFallsByTheSliceDrops) {
    const HXDuty duty = liquidDuty(2.0, 2300, 3.0, 4186.8);
    const int n = 12;
    const auto hot = hotNodes(duty, n, std::vector<double>(n + 1, duty.hot.pIn));
    const auto cold = coldNodes(duty, n, std::vector<double>(n + 1, duty.cold.pIn));
    const auto run = evaluate(straightSides(500), duty, hot, cold, true);
    ASSERT_TRUE(run);
    // The last two arguments are the total nozzle drops of the hot and the cold side. Half of each
    // is taken off at the inlet, so the hot side starts at 598500 Pa in node 0 and the cold side
    // at 499500 Pa in node 12.
    const auto [ph, pc] = pressureProfile(*run, duty, n, 3000, 1000);
    ASSERT_EQ(ph.size(), std::size_t(n + 1));
    ASSERT_EQ(pc.size(), std::size_t(n + 1));
    EXPECT_DOUBLE_EQ(ph[0], duty.hot.pIn - 1500);
    EXPECT_DOUBLE_EQ(pc[n], duty.cold.pIn - 500);
    // Between the end nodes there is only the drop of the slices. The outlet half of the nozzles
    // is not part of the profile.
    EXPECT_NEAR(ph[0] - ph[n], run->dpHot, 1e-9 * run->dpHot);
    EXPECT_NEAR(pc[n] - pc[0], run->dpCold, 1e-9 * run->dpCold);
    for (int i = 0; i < n; ++i) {
        EXPECT_LT(ph[i + 1], ph[i]);
        EXPECT_LT(pc[i], pc[i + 1]); // the cold stream enters at node n
    }
}

TEST(EnthalpyAt, EachFluid) {
    const HXStream co2{"CO₂", HXFluid::co2(), 1, 8e6, 0, 0, 0, 0};
    EXPECT_EQ(*enthalpyAt(co2, 400, 8e6), CO2::thermoTP(400, 8e6).h);
    EXPECT_FALSE(enthalpyAt(co2, 100, 8e6)); // below the triple point
    const Combustion burner = Combustion::compute(FiredHeaterSpec{});
    // Flue gas and oil are asked at a pressure of 0 below, because their enthalpy depends on
    // temperature alone. The expected values come straight from the burner and from a separately
    // built fluid.
    const HXStream flue{"flue", HXFluid::flue(burner), 1, 101300, 0, 0, 0, 0};
    EXPECT_EQ(*enthalpyAt(flue, 900, 0), burner.flueEnthalpy(900));
    const HXStream oil{"oil", HXFluid::other("Therminol 66", 2300, 590), 1, 6e5, 0, 0, 0, 0};
    EXPECT_EQ(*enthalpyAt(oil, 500, 0), HeatFluid::named("Therminol 66", 2300, 590).enthalpy(500));
}

} // namespace
