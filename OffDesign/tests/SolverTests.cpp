/*
 * Checks the operating-point solver on whole plants. A typical test takes a basis from the
 * fixtures, starts from its design condition, changes a few fields, solves, and compares the point
 * with an energy balance, the design point or a second solve. A point either converges, possibly
 * with warnings about a limit it ran into, or fails with a warning that gives the reason. Tests
 * that need an altered basis work on their own copy. The later tests read the recompressor map
 * directly, to confirm that a converged point really lies on it.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;
using OffDesignSolver::solve;

// Compared as a whole text, so rewording the solver's message means changing it here too.
constexpr const char* kNoPoint =
    "No operating point: the compressor cannot deliver what the turbine needs at these conditions";

bool hasWarningStarting(const OffDesignPoint& p, const std::string& prefix) {
    // With start position 0, rfind can match only at the beginning of the text, which makes this a
    // prefix test. Callers can then leave out the part of a warning that holds numbers.
    return std::any_of(p.warnings.begin(), p.warnings.end(),
                       [&](const std::string& w) { return w.rfind(prefix, 0) == 0; });
}

TEST(OperatingPointSolver, FailedPointCarriesOnlyItsMessage) {
    OffDesignCondition c;
    // A value other than the default lets the comparison of conditions below notice a failed point
    // that does not keep the condition it was given.
    c.throttleDrop = 123;
    const OffDesignPoint p = OffDesignSolver::failedPoint(c, "why");
    EXPECT_FALSE(p.converged);
    EXPECT_EQ(p.condition, c);
    EXPECT_EQ(p.warnings, std::vector<std::string>{"why"});
    EXPECT_EQ(p.compressorSpeed, 1.0);
    EXPECT_TRUE(p.label.empty());
    EXPECT_FALSE(p.strategy || p.rcSurgeMargin);
    EXPECT_EQ(p.W_net, 0);
    EXPECT_EQ(p.m, 0);
    EXPECT_EQ(p.T1, 0);
    EXPECT_EQ(p.coolingFlowFraction, 0);
    EXPECT_TRUE(allFinite(p));
    // Two failures from identical input are still two points, so their ids must differ.
    EXPECT_NE(OffDesignSolver::failedPoint(c, "why").id, p.id);
}

TEST(OperatingPointSolver, TurbineThatCannotPassFlowGivesTheFailedPoint) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    OffDesignCondition c = OffDesignBasis::designCondition(B.design);
    c.throttleDrop = B.P2_d; // no expansion ratio left at any flow
    const OffDesignPoint p = solve(B, c);
    EXPECT_FALSE(p.converged);
    EXPECT_EQ(p.warnings, std::vector<std::string>{kNoPoint});
    EXPECT_EQ(p.compressorSpeed, 1.0);
    EXPECT_EQ(p.T1, c.compressorInletTemperature); // the solver's starting T1
}

TEST(OperatingPointSolver, SpeedIsSolvedAtThirtyPercentOrMore) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    OffDesignCondition slow = OffDesignBasis::designCondition(B.design);
    // A fraction of 0.1 is accepted but raised to the floor of 0.3 for the solve, so both
    // conditions must lead to the same point. The point's own condition keeps the 0.1 that was
    // asked for.
    slow.speedFraction = 0.1;
    OffDesignCondition thirty = slow;
    thirty.speedFraction = 0.3;
    const OffDesignPoint a = solve(B, slow);
    const OffDesignPoint b = solve(B, thirty);
    EXPECT_EQ(a.converged, b.converged);
    // A failed point reports the default speed 1.0 and not the speed that was tried, so the
    // expected value depends on convergence.
    EXPECT_EQ(a.compressorSpeed, b.converged ? 0.3 : 1.0);
    // The same solve; the CO2 solvers' warm starts differ in the last digits.
    EXPECT_NEAR(a.W_net, b.W_net, 1e-6 * std::abs(b.W_net));
    EXPECT_NEAR(a.m, b.m, 1e-6 * b.m);
    EXPECT_EQ(a.condition.speedFraction, 0.1);
}

TEST(OperatingPointSolver, CoolingThatCannotHoldTheInlet) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    OffDesignCondition c = OffDesignBasis::designCondition(B.design);
    // No flow of a coolant 2 K above the target can reach that target. The solver has to stop at
    // the largest flow allowed, let the inlet float and say so in a warning, yet still converge.
    c.coolingTemperature = c.compressorInletTemperature + 2; // coolant warmer than the target
    const OffDesignPoint p = solve(B, c);
    ASSERT_TRUE(p.converged);
    EXPECT_EQ(p.coolingFlowFraction, c.maxCoolingFlowFraction);
    EXPECT_GT(p.T1, c.compressorInletTemperature + 0.5);
    EXPECT_TRUE(hasWarningStarting(p, "Cooling cannot hold the compressor inlet at"));

    // The design point holds its inlet with about the design cooling flow.
    const OffDesignPoint& d = B.designPoint;
    EXPECT_NEAR(d.coolingFlowFraction, 1.0, 0.05);
    EXPECT_FALSE(hasWarningStarting(d, "Cooling cannot hold"));
}

TEST(OperatingPointSolver, CoolingOffRejectsNoHeat) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    OffDesignCondition c = OffDesignBasis::designCondition(B.design);
    // With the hold off, the cooling flow is taken as given instead of being searched for, so 0
    // really means that the cooler removes nothing.
    c.holdCompressorInletTemperature = false;
    c.coolingFlowFraction = 0;
    const OffDesignPoint p = solve(B, c);
    EXPECT_TRUE(allFinite(p));
    ASSERT_TRUE(p.converged);
    EXPECT_EQ(p.Q_cooler, 0);
    EXPECT_EQ(p.coolingFlowFraction, 0);
    EXPECT_GT(p.T1, B.T1_d + 100); // the inlet floats up towards the cooler inlet
    // Compressing the hot gas takes more power than the turbine returns, so net power turns
    // negative. The solver must report this as a converged point.
    EXPECT_LT(p.W_net, 0);

    // On the hand-made map the re-rated inlet is too hot for the compressor:
    // the second pass finds no bracket and the first pass's solution stands,
    // reported at the inlet temperature it was evaluated at, so that T1
    // agrees with the states and powers of the point.
    const OffDesignBasis hand = handMadeBasis(B.design, ShaftArrangement::single);
    const OffDesignPoint kept = solve(hand, c);
    ASSERT_TRUE(kept.converged);
    EXPECT_EQ(kept.Q_cooler, 0);
    // Compressor power is worked out again from the enthalpies at the reported temperatures. If T1
    // came from the second pass and the powers from the first, the two sides would differ by more
    // than the 0.2 % allowed.
    const double h1 = CO2::thermoTP(kept.T1, kept.P_lo).h;
    const double h2 = CO2::thermoTP(kept.T2, kept.P_hi).h;
    EXPECT_NEAR(kept.W_compressor, kept.m * (h2 - h1), 0.002 * kept.W_compressor);
    EXPECT_NEAR(kept.T1, hand.T1_d, 1e-9);
}

TEST(OperatingPointSolver, LayoutFieldsOfThePoint) {
    // A recuperated plant on a single shaft has no recompressor, no second turbine and no burner.
    // The fields for these must stay zero or empty, so that a reader of the point can tell they do
    // not apply.
    const OffDesignPoint& rec = basis(Plant::recuperated).designPoint;
    EXPECT_EQ(rec.split, 0);
    EXPECT_EQ(rec.W_recompressor, 0);
    EXPECT_FALSE(rec.rcSurgeMargin.has_value());
    EXPECT_EQ(rec.etaRecompressor, 0);
    EXPECT_EQ(rec.T7, 0);
    EXPECT_EQ(rec.T8, 0);
    EXPECT_EQ(rec.intermediatePressure, 0);
    EXPECT_EQ(rec.W_powerTurbine, 0);
    EXPECT_EQ(rec.compressorSpeed, 1.0);
    EXPECT_EQ(rec.fuelInput, 0);
    EXPECT_GT(rec.hotOutletTemperature, rec.T5);

    const OffDesignBasis& rcB = basis(Plant::recompression);
    const OffDesignPoint& rc = rcB.designPoint;
    ASSERT_TRUE(rc.rcSurgeMargin.has_value());
    EXPECT_GT(rc.W_recompressor, 0);
    EXPECT_GT(rc.etaRecompressor, 0);
    EXPECT_NEAR(rc.T7, state(rcB.design, "7 ").T, 2.0);
    EXPECT_NEAR(rc.T8, state(rcB.design, "8 ").T, 2.0);

    const OffDesignBasis& splitB = basis(Plant::recuperated, ShaftArrangement::split);
    const OffDesignPoint& sp = splitB.designPoint;
    EXPECT_NEAR(sp.compressorSpeed, 1.0, 0.01);
    // At design the drive turbine gives just what the compressor takes, so the power turbine alone
    // makes the net power. That is why the two agree within 2 % below.
    EXPECT_NEAR(sp.intermediatePressure, splitB.pi_d, 0.01 * splitB.pi_d);
    EXPECT_NEAR(sp.W_powerTurbine, sp.W_net, 0.02 * sp.W_net);

    const OffDesignBasis& firedB = basis(Plant::fired);
    const OffDesignPoint& f = firedB.designPoint;
    // The fired data is reached through a dereference, so this works only for a basis whose design
    // has that part.
    EXPECT_NEAR(f.fuelInput, firedB.design.fired->fuelInput, 0.01 * f.fuelInput);
    EXPECT_NEAR(f.hotOutletTemperature, firedB.design.fired->flueLeavingHeater, 1.0);
}

TEST(OperatingPointSolver, PartLoadTrends) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const OffDesignPoint& d = B.designPoint;
    const OffDesignCondition design = OffDesignBasis::designCondition(B.design);

    // Inventory: flow and power fall together while the efficiency stays.
    OffDesignCondition inventory = design;
    // A cut of 3 % in low pressure must lower the flow by more than 1 % and less than 20 %, while
    // efficiency moves by at most 0.01.
    inventory.lowPressureFraction = 0.97;
    const OffDesignPoint inv = solve(B, inventory);
    ASSERT_TRUE(inv.converged);
    EXPECT_NEAR(inv.P_lo, 0.97 * B.P1_d, 1e-6 * B.P1_d);
    EXPECT_LT(inv.m, 0.99 * d.m);
    EXPECT_GT(inv.m, 0.8 * d.m);
    EXPECT_LT(inv.W_net, 0.99 * d.W_net);
    EXPECT_NEAR(inv.efficiency, d.efficiency, 0.01);
    EXPECT_LT(inv.P_hi, d.P_hi);

    // Throttling and bypass cost power.
    OffDesignCondition throttled = design;
    throttled.throttleDrop = 0.15 * B.P2_d;
    const OffDesignPoint thr = solve(B, throttled);
    ASSERT_TRUE(thr.converged);
    EXPECT_LT(thr.W_net, d.W_net);
    EXPECT_LT(thr.efficiency, d.efficiency);

    OffDesignCondition bypass = design;
    bypass.bypassFraction = 0.2;
    const OffDesignPoint byp = solve(B, bypass);
    ASSERT_TRUE(byp.converged);
    EXPECT_LT(byp.W_net, d.W_net);

    // A cooler heat source makes less power.
    OffDesignCondition cooler = design;
    cooler.heatSourceTemperature -= 30;
    const OffDesignPoint low = solve(B, cooler);
    ASSERT_TRUE(low.converged);
    EXPECT_LT(low.W_net, d.W_net);
    EXPECT_LT(low.T3, d.T3);

    // The balance must hold whichever setting was changed: throttling and bypass waste work, but
    // the energy stays in the loop until the cooler removes it. The tolerance is 1 % of the heater
    // duty.
    for (const OffDesignPoint* p : {&inv, &thr, &byp, &low}) {
        // Heat in equals net work plus heat rejected.
        EXPECT_NEAR(p->Q_heater, p->W_net + p->Q_cooler, 0.01 * p->Q_heater);
    }
}

TEST(OperatingPointSolver, SplitShaftSpoolFollowsTheDriveTurbine) {
    const OffDesignBasis& B = basis(Plant::recuperated, ShaftArrangement::split);
    const OffDesignCondition design = OffDesignBasis::designCondition(B.design);
    // A cooler turbine inlet leaves the drive turbine short: the spool slows.
    OffDesignCondition c = design;
    // Source and turbine inlet drop by the same 40 K, so the heater keeps its temperature
    // difference and only the turbine side gets weaker.
    c.turbineInletTemperature -= 40;
    c.heatSourceTemperature -= 40;
    const OffDesignPoint p = solve(B, c);
    ASSERT_TRUE(p.converged);
    EXPECT_LT(p.compressorSpeed, 1.0);
    EXPECT_FALSE(hasWarningStarting(p, "Spool power balance"));
    // The turbine power covers both turbines. Taking off the power turbine leaves the drive
    // turbine, which has to match the compressor within 2 %.
    EXPECT_NEAR(p.W_turbine - p.W_powerTurbine, p.W_compressor, 0.02 * p.W_compressor);

    // A drive turbine that never has enough power: the spool stops at its
    // lower limit after two passes there, the balance left open.
    OffDesignCondition starved = design;
    starved.turbineInletTemperature -= 230;
    starved.heatSourceTemperature -= 230;
    const OffDesignPoint s = solve(B, starved);
    // Reaching the lower speed limit does not count as a failure. The point converges at 0.3, and
    // the two warnings are the only sign that the spool is not in balance.
    ASSERT_TRUE(s.converged);
    EXPECT_NEAR(s.compressorSpeed, 0.3, 1e-12);
    EXPECT_TRUE(hasWarningStarting(s, "Compressor spool slowed to 30 % of design speed"));
    EXPECT_TRUE(hasWarningStarting(s, "Spool power balance not closed"));
    EXPECT_LT(s.W_turbine - s.W_powerTurbine, s.W_compressor);
}

TEST(OperatingPointSolver, HostileConditionsGiveFiniteNumbers) {
    struct Hostile {
        const char* name;
        // A plain function pointer accepts only lambdas without captures. The basis is therefore
        // passed in, which lets the throttle case scale its drop with the plant's own pressure.
        void (*change)(OffDesignCondition&, const OffDesignBasis&);
    };
    const Hostile hostile[] = {
        {"heat-source flow 0", [](OffDesignCondition& c, const OffDesignBasis&) { c.heatSourceFlowFraction = 0; }},
        {"heat-source flow -1", [](OffDesignCondition& c, const OffDesignBasis&) { c.heatSourceFlowFraction = -1; }},
        {"cooling flow 0",
         [](OffDesignCondition& c, const OffDesignBasis&) {
             // The given cooling flow counts only while the inlet is not held, so both fields have
             // to change together.
             c.holdCompressorInletTemperature = false;
             c.coolingFlowFraction = 0;
         }},
        {"speed 0", [](OffDesignCondition& c, const OffDesignBasis&) { c.speedFraction = 0; }},
        {"low-pressure fraction 0", [](OffDesignCondition& c, const OffDesignBasis&) { c.lowPressureFraction = 0; }},
        {"low-pressure fraction 3", [](OffDesignCondition& c, const OffDesignBasis&) { c.lowPressureFraction = 3; }},
        {"bypass 1", [](OffDesignCondition& c, const OffDesignBasis&) { c.bypassFraction = 1; }},
        {"throttle above P_hi",
         [](OffDesignCondition& c, const OffDesignBasis& B) { c.throttleDrop = 1.5 * B.P2_d; }},
        {"spool hint 0", [](OffDesignCondition& c, const OffDesignBasis&) { c.spoolSpeedHint = 0; }},
        {"turbine inlet not held, heat-source flow 0",
         [](OffDesignCondition& c, const OffDesignBasis&) {
             c.holdTurbineInletTemperature = false;
             c.heatSourceFlowFraction = 0;
         }},
    };
    const std::pair<Plant, ShaftArrangement> plants[] = {
        {Plant::simple, ShaftArrangement::single},
        {Plant::recuperated, ShaftArrangement::single},
        {Plant::recompression, ShaftArrangement::single},
        {Plant::fired, ShaftArrangement::single},
        {Plant::recuperated, ShaftArrangement::split},
    };
    // Ten conditions on five plants make 50 solves. Each starts from a fresh design condition, so
    // one extreme setting never adds to another.
    for (const auto& [plant, shafts] : plants) {
        const OffDesignBasis& B = basis(plant, shafts);
        for (const Hostile& h : hostile) {
            SCOPED_TRACE(std::string(h.name) + " on layout " + std::string(rawValue(B.layout)) + ", " +
                         std::string(rawValue(shafts)));
            OffDesignCondition c = OffDesignBasis::designCondition(B.design);
            h.change(c, B);
            const OffDesignPoint p = solve(B, c);
            EXPECT_TRUE(allFinite(p));
            // Convergence is not demanded here. What is ruled out is a failure without a reason.
            EXPECT_FALSE(p.warnings.empty() && !p.converged);
            if (!p.converged) {
                // No operating point, or a setting refused with its range.
                ASSERT_EQ(p.warnings.size(), 1u);
                EXPECT_TRUE(p.warnings[0] == kNoPoint || p.warnings[0].find(" must be ") != std::string::npos)
                    << p.warnings[0];
            }
            // Fired plants do not use the heat-source flow and can converge with it at zero, so
            // they are left out of this check.
            if (p.converged && !B.isFired() && c.heatSourceFlowFraction <= 0) {
                EXPECT_EQ(p.hotOutletTemperature, 0);
                EXPECT_LE(p.Q_heater, 1e-4 * B.design.Q_heater);
            }
        }
    }
}

TEST(OperatingPointSolver, ConcurrentSolvesOnOneBasisMatchOne) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const OffDesignCondition design = OffDesignBasis::designCondition(B.design);
    std::vector<OffDesignCondition> conditions;
    for (int i = 0; i < 8; ++i) {
        OffDesignCondition c = design;
        // The conditions run from the design values at i = 0 to a low-pressure fraction of 0.72
        // and a source 14 K cooler at i = 7. As all eight differ, a result that lands in the wrong
        // slot or mixes with another solve shows up.
        c.lowPressureFraction = 1.0 - 0.04 * i;
        c.heatSourceTemperature -= 2.0 * i;
        conditions.push_back(c);
    }
    std::vector<OffDesignPoint> serial;
    for (const OffDesignCondition& c : conditions) serial.push_back(solve(B, c));
    // Sized before any thread starts: each thread writes its own element, and the vector must not
    // reallocate while they run.
    std::vector<OffDesignPoint> parallel(conditions.size());
    {
        // A jthread joins when destroyed, so the end of this block waits for all the solves.
        // Without the block the comparison could read elements that are still being written.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            // The index is captured by value because the loop goes on changing it while the
            // threads run. The other captures outlive the threads.
            threads.emplace_back([&, i] { parallel[i] = solve(B, conditions[i]); });
        }
    }
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        SCOPED_TRACE(i);
        // Equal to the last digits that the CO2 solvers' warm starts leave.
        EXPECT_EQ(parallel[i].converged, serial[i].converged);
        EXPECT_NEAR(parallel[i].W_net, serial[i].W_net, 1e-6 * std::abs(serial[i].W_net));
        EXPECT_NEAR(parallel[i].m, serial[i].m, 1e-6 * serial[i].m);
        EXPECT_NEAR(parallel[i].T1, serial[i].T1, 1e-6);
        EXPECT_NEAR(parallel[i].P_hi, serial[i].P_hi, 1e-6 * serial[i].P_hi);
        // Warnings are compared exactly, so numbers printed in them must not show the tiny
        // differences allowed above.
        EXPECT_EQ(parallel[i].warnings, serial[i].warnings);
    }
}

} // namespace

namespace {

// The recompressor's delivery over the main compressor's at a converged point
// of a plant without pressure losses, where the recompressor draws from the
// cooler inlet state (T6, P_lo): 0 when both machines meet on their maps.
double recompressorMismatch(const OffDesignBasis& B, const OffDesignPoint& p) {
    const CO2Thermo in = CO2::thermoTP(p.T6, p.P_lo);
    // The map is read by volume flow, so the recompressor's share of the flow is divided by the
    // density at its inlet: a split of 0.3 of 100 kg/s at 150 kg/m3 reads the map at 0.2 m3/s.
    const CompMap::Reading r = B.rcMap->lookup(p.compressorSpeed, p.split * p.m / in.rho);
    // Written as a negated comparison so that a NaN head is caught too. The result -1 lies far
    // outside the tolerance of 0.002 and makes the caller's check fail.
    if (!(r.head > 0)) return -1;
    // The head is added at constant entropy, so the state found from enthalpy and entropy gives
    // the delivery pressure without needing the efficiency.
    return CO2::thermoHS(in.h + r.head, in.s).p / p.P_hi - 1;
}

TEST(OperatingPointSolver, RecompressorMeetsTheDeliveryPressureOnItsMap) {
    // Inventory and bypass settings at which the split search used to lose
    // its bracket and keep a split the recompressor map cannot serve
    // (17.7 % short at 90 % low pressure, 8.1 % over at 20 % bypass).
    const OffDesignBasis& B = basis(Plant::recompression);
    // The helper takes P_lo as the recompressor's inlet pressure, which is right only without a
    // pressure loss in the cooler.
    ASSERT_EQ(B.dpCool, 0);
    struct Setting {
        const char* name;
        double lowPressureFraction;
        double bypass;
    };
    const Setting settings[] = {
        {"design", 1.0, 0}, {"low pressure 0.9", 0.9, 0}, {"low pressure 0.7", 0.7, 0},
        {"low pressure 0.6", 0.6, 0}, {"bypass 0.2", 1.0, 0.2}, {"bypass 0.4", 1.0, 0.4},
        {"low pressure 0.9, bypass 0.2", 0.9, 0.2},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        OffDesignCondition c = OffDesignBasis::designCondition(B.design);
        c.lowPressureFraction = s.lowPressureFraction;
        c.bypassFraction = s.bypass;
        const OffDesignPoint p = solve(B, c);
        // A setting may have no operating point, provided that exactly one reason is given. The
        // error to catch is a converged point whose split does not fit the map.
        if (!p.converged) {
            EXPECT_EQ(p.warnings.size(), 1u);
            continue;
        }
        EXPECT_NEAR(recompressorMismatch(B, p), 0, 0.002) << "split " << p.split;
    }
}

TEST(OperatingPointSolver, NoSplitMeetingTheDeliveryPressureFailsThePoint) {
    // A recompressor with a third of its head can meet the main compressor
    // at no split.
    OffDesignBasis weak = basis(Plant::recompression);
    weak.rcMap->calHead /= 3;
    // Solved at the design condition, so the weakened map is the only thing that can cause the
    // failure.
    const OffDesignPoint p = solve(weak, OffDesignBasis::designCondition(weak.design));
    EXPECT_FALSE(p.converged);
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0].rfind("No operating point: at no recompression split can the recompressor deliver", 0), 0u)
        << p.warnings[0];
}

TEST(OperatingPointSolver, ConditionsOutsideTheirRangeAreRefusedByName) {
    const double nan = std::nan("");
    struct Refused {
        const char* field; // the message begins with it
        void (*change)(OffDesignCondition&);
    };
    // NaN compares false with everything, so a check written as "below the minimum or above the
    // maximum" would let it pass; the NaN rows guard against that. Zero speed is refused here,
    // although 0.1 is accepted and raised to 0.3.
    const Refused refused[] = {
        {"Speed fraction", [](OffDesignCondition& c) { c.speedFraction = std::nan(""); }},
        {"Speed fraction", [](OffDesignCondition& c) { c.speedFraction = -1; }},
        {"Speed fraction", [](OffDesignCondition& c) { c.speedFraction = 0; }},
        {"Turbine inlet temperature", [](OffDesignCondition& c) { c.turbineInletTemperature = std::nan(""); }},
        {"Cooling temperature", [](OffDesignCondition& c) { c.coolingTemperature = std::nan(""); }},
        {"Cooling temperature", [](OffDesignCondition& c) { c.coolingTemperature = 0; }},
        {"Cooling temperature", [](OffDesignCondition& c) { c.coolingTemperature = -50; }},
        {"Turbine bypass fraction", [](OffDesignCondition& c) { c.bypassFraction = std::nan(""); }},
        {"Turbine bypass fraction", [](OffDesignCondition& c) { c.bypassFraction = -0.5; }},
        {"Turbine bypass fraction", [](OffDesignCondition& c) { c.bypassFraction = 1; }},
        {"Throttle pressure drop", [](OffDesignCondition& c) { c.throttleDrop = -5e6; }},
        {"Throttle pressure drop", [](OffDesignCondition& c) { c.throttleDrop = std::nan(""); }},
        {"Heat-source flow fraction", [](OffDesignCondition& c) { c.heatSourceFlowFraction = 0; }},
        {"Heat-source flow fraction", [](OffDesignCondition& c) { c.heatSourceFlowFraction = std::nan(""); }},
        {"Heat-source temperature", [](OffDesignCondition& c) { c.heatSourceTemperature = std::nan(""); }},
        {"Heat-source temperature", [](OffDesignCondition& c) { c.heatSourceTemperature = 0; }},
        {"Low-pressure fraction", [](OffDesignCondition& c) { c.lowPressureFraction = 0; }},
        {"Low-pressure fraction", [](OffDesignCondition& c) { c.lowPressureFraction = std::nan(""); }},
        {"Compressor inlet temperature", [](OffDesignCondition& c) { c.compressorInletTemperature = std::nan(""); }},
        {"Largest cooling flow fraction", [](OffDesignCondition& c) { c.maxCoolingFlowFraction = 0; }},
        {"Cooling flow fraction",
         [](OffDesignCondition& c) {
             c.holdCompressorInletTemperature = false;
             c.coolingFlowFraction = -1;
         }},
    };
    const OffDesignBasis& B = basis(Plant::recuperated);
    for (const Refused& r : refused) {
        OffDesignCondition c = OffDesignBasis::designCondition(B.design);
        r.change(c);
        SCOPED_TRACE(r.field);
        const OffDesignPoint p = solve(B, c);
        EXPECT_FALSE(p.converged);
        ASSERT_EQ(p.warnings.size(), 1u);
        // The message has to begin with the field's name, so that the user sees at once which
        // entry to correct.
        EXPECT_EQ(p.warnings[0].rfind(r.field, 0), 0u) << p.warnings[0];
        EXPECT_NE(p.warnings[0].find("must be"), std::string::npos) << p.warnings[0];
        EXPECT_TRUE(allFinite(p));
    }
    // A fired plant uses neither heat-source field but always its turbine
    // inlet temperature, held or not.
    const OffDesignBasis& fired = basis(Plant::fired);
    OffDesignCondition unused = OffDesignBasis::designCondition(fired.design);
    // NaN and 0 in these fields are refused for the unfired plant above. Here they must not even
    // be looked at.
    unused.heatSourceTemperature = nan;
    unused.heatSourceFlowFraction = 0;
    EXPECT_TRUE(solve(fired, unused).converged);
    OffDesignCondition noTIT = OffDesignBasis::designCondition(fired.design);
    noTIT.holdTurbineInletTemperature = false;
    noTIT.turbineInletTemperature = nan;
    // Access through at() throws when there is no warning, so a NaN that was wrongly accepted
    // shows up as a failed test and not as a read past the end.
    EXPECT_EQ(solve(fired, noTIT).warnings.at(0).rfind("Turbine inlet temperature", 0), 0u);
}

} // namespace
