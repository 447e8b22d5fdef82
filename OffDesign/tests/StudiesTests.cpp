// Part load, sweeps and the inventory duty of storage-tank control.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CO2Properties/CO2.hpp"
#include "OffDesign/OffDesignStudies.hpp"
#include "OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;
using OffDesignSolver::LoopSection;

// The rows follow the order inventory, bypass, throttling, speed. Tests pick a row by number, such
// as 3 for speed, so the order must stay.
const char* const kRangeWarning[] = {
    "Cannot turn down this far with inventory control within its range",
    "Cannot turn down this far with turbine bypass within its range",
    "Cannot turn down this far with turbine inlet throttling within its range",
    "Cannot turn down this far with variable speed within its range",
};

// Matches the part shared by all four messages, so a caller need not know which strategy ran out
// of range.
bool hasRangeWarning(const OffDesignPoint& p) {
    return std::any_of(p.warnings.begin(), p.warnings.end(),
                       [](const std::string& w) { return w.rfind("Cannot turn down this far with ", 0) == 0; });
}

TEST(PartLoad, SearchRangesOfTheFourStrategies) {
    OffDesignBasis B = basis(Plant::recuperated);
    // Setting both pressures by hand fixes the throttle limit: they lie 17e6 apart, and 0.75 of
    // that is the 12.75e6 expected below.
    B.P1_d = 8e6;
    B.P2_d = 25e6;
    struct Case {
        ControlStrategy strategy;
        // The range is given with the smaller number first, not with the design setting first. For
        // inventory and speed the design setting is the second value and power rises with the
        // control; for bypass and throttling it is the first value and power falls.
        double first, second, design;
        bool rises;
    };
    const Case cases[] = {
        {ControlStrategy::inventory, 0.55, 1.0, 1.0, true},
        {ControlStrategy::bypass, 0.0, 0.8, 0.0, false},
        {ControlStrategy::throttle, 0.0, 12.75e6, 0.0, false},
        {ControlStrategy::speed, 0.55, 1.0, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.strategy)));
        const auto [first, second] = OffDesignSolver::controlRange(B, c.strategy);
        EXPECT_DOUBLE_EQ(first, c.first);
        EXPECT_DOUBLE_EQ(second, c.second);
        EXPECT_EQ(OffDesignSolver::designControlValue(c.strategy), c.design);
        EXPECT_EQ(OffDesignSolver::powerRisesWithControl(c.strategy), c.rises);
    }
}

TEST(PartLoad, DesignLoadIsOneSolveAtTheDesignSetting) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    // A base holding an off-design setting: the design load puts it back.
    base.lowPressureFraction = 0.8;
    base.bypassFraction = 0.3;
    base.throttleDrop = 1e6;
    base.speedFraction = 0.8;
    for (ControlStrategy s : allControlStrategies) {
        SCOPED_TRACE(std::string(rawValue(s)));
        // A load of 0.999 is treated as the design load and solved once at the design setting. The
        // next test asks for 0.998 and expects a search, so the dividing line lies between the
        // two.
        const OffDesignPoint p = OffDesignSolver::partLoad(B, s, 0.999, base);
        // The load achieved at these settings, not the load asked for.
        ASSERT_TRUE(p.converged);
        EXPECT_DOUBLE_EQ(p.loadFraction, p.W_net / B.designPoint.W_net);
        // The base's other settings still hold the power down, so a point that simply repeated the
        // requested 0.999 would fail here.
        EXPECT_LT(p.loadFraction, 0.99);
        EXPECT_EQ(p.strategy, s);
        EXPECT_EQ(p.controlValue, OffDesignSolver::designControlValue(s));
        EXPECT_EQ(OffDesignSolver::controlValue(p.condition, s), OffDesignSolver::designControlValue(s));
        OffDesignCondition expected = base;
        // The strategy's own field is set back to the base's value and then the whole condition is
        // compared. For bypass, the fraction goes from 0 back to 0.3; if partLoad had touched
        // another field, the two would still differ.
        OffDesignCondition changed = p.condition;
        // Only the strategy's own field differs from the base.
        switch (s) {
        case ControlStrategy::inventory: changed.lowPressureFraction = base.lowPressureFraction; break;
        case ControlStrategy::bypass: changed.bypassFraction = base.bypassFraction; break;
        case ControlStrategy::throttle: changed.throttleDrop = base.throttleDrop; break;
        case ControlStrategy::speed: changed.speedFraction = base.speedFraction; break;
        }
        EXPECT_EQ(changed, expected);
    }
}

TEST(PartLoad, EveryPointInsideItsRangeMeetsItsTargetAndInventoryBeatsBypass) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    const double W_d = B.designPoint.W_net;
    const OffDesignPoint justBelow = OffDesignSolver::partLoad(B, ControlStrategy::inventory, 0.998, base);
    ASSERT_TRUE(justBelow.converged);
    EXPECT_NE(justBelow.loadFraction, 1.0); // searched, achieved value reported
    // The search ends within a tolerance, so the achieved load may lie up to 0.003 from the target
    // and must be reported as it is.
    EXPECT_NEAR(justBelow.loadFraction, 0.998, 0.003);
    for (double load : {0.8, 0.6}) {
        for (ControlStrategy s : allControlStrategies) {
            SCOPED_TRACE(std::string(rawValue(s)) + " at " + std::to_string(load));
            const OffDesignPoint p = OffDesignSolver::partLoad(B, s, load, base);
            EXPECT_EQ(p.strategy, s);
            EXPECT_DOUBLE_EQ(p.loadFraction, p.W_net / W_d);
            EXPECT_EQ(p.controlValue, OffDesignSolver::controlValue(p.condition, s));
            const auto [lo, hi] = OffDesignSolver::controlRange(B, s);
            // The setting has to stay inside the range whether or not the target was met.
            EXPECT_GE(p.controlValue, lo);
            EXPECT_LE(p.controlValue, hi);
            // A strategy that reaches the end of its range is excused from the target, because its
            // warning already tells the user.
            if (!hasRangeWarning(p)) {
                EXPECT_TRUE(p.converged);
                // The tolerance is 0.3 % of the design power, not of the requested power. At 60 %
                // load this allows 0.5 % of the power asked for.
                EXPECT_LT(std::abs(p.W_net - load * W_d), 0.003 * W_d);
            }
        }
    }
    const OffDesignPoint inventory = OffDesignSolver::partLoad(B, ControlStrategy::inventory, 0.6, base);
    const OffDesignPoint bypass = OffDesignSolver::partLoad(B, ControlStrategy::bypass, 0.6, base);
    ASSERT_TRUE(inventory.converged && bypass.converged);
    // Bypassed flow is compressed but does no work in the turbine, so bypass must be the less
    // efficient way to reach the same load.
    EXPECT_GT(inventory.efficiency, bypass.efficiency);
}

TEST(PartLoad, LoadBeyondTheRangeReturnsTheRangeEndWithItsWarning) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    // 55 % speed still makes more than 5 % of the design power.
    const OffDesignPoint p = OffDesignSolver::partLoad(B, ControlStrategy::speed, 0.05, base);
    ASSERT_TRUE(p.converged);
    // For a strategy whose power rises with its control, the far end is the lower limit. The exact
    // comparison shows that the point was solved at the limit itself and not near it.
    EXPECT_EQ(p.controlValue, 0.55);
    EXPECT_EQ(p.condition.speedFraction, 0.55);
    ASSERT_FALSE(p.warnings.empty());
    // The range warning comes last, after any warnings from the solve, so callers can find it at
    // the back.
    EXPECT_EQ(p.warnings.back(), kRangeWarning[3]);
    EXPECT_DOUBLE_EQ(p.loadFraction, p.W_net / B.designPoint.W_net);
    EXPECT_GT(p.loadFraction, 0.05);
}

TEST(PartLoad, FailedFarEndOfAFallingStrategyIsTheResult) {
    // At 55 % of the design low pressure with 50 bar throttled away the
    // compressor cannot deliver what the turbine needs.
    const OffDesignBasis& B = basis(Plant::recuperated);
    OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    base.lowPressureFraction = 0.55;
    base.throttleDrop = 5e6;
    // The far end is solved separately first, to prove that it fails. Without this check the test
    // could pass for another reason.
    OffDesignCondition farEnd = base;
    farEnd.bypassFraction = 0.8;
    ASSERT_FALSE(OffDesignSolver::solve(B, farEnd).converged);
    const OffDesignPoint p = OffDesignSolver::partLoad(B, ControlStrategy::bypass, 0.5, base);
    EXPECT_FALSE(p.converged);
    // The failed point still names its strategy and the setting tried. Its load is 0, since a
    // failed solve gives no power to divide.
    EXPECT_EQ(p.controlValue, 0.8);
    EXPECT_EQ(p.loadFraction, 0.0);
    EXPECT_EQ(p.strategy, ControlStrategy::bypass);
    ASSERT_FALSE(p.warnings.empty());
    EXPECT_EQ(p.warnings.back(), kRangeWarning[1]);
}

TEST(PartLoad, BypassTurnsTheRecompressionExampleDownToEveryLoad) {
    // Once lost to a far end that did not converge: every load down to 5 %
    // has its bypass setting, rising as the load falls.
    const OffDesignBasis& B = basis(Plant::recompression);
    const OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    const double W_d = B.designPoint.W_net;
    // Zero is the design setting of bypass, so even the first load of 0.95 must need some bypass.
    double previousBypass = 0;
    // The loads have to be listed from high to low, because each bypass is compared with the one
    // before it.
    for (double load : {0.95, 0.8, 0.6, 0.4, 0.2, 0.05}) {
        SCOPED_TRACE(load);
        const OffDesignPoint p = OffDesignSolver::partLoad(B, ControlStrategy::bypass, load, base);
        ASSERT_TRUE(p.converged) << p.warnings.back();
        EXPECT_FALSE(hasRangeWarning(p));
        EXPECT_LT(std::abs(p.W_net - load * W_d), 0.003 * W_d);
        EXPECT_GT(p.controlValue, previousBypass);
        // Staying below 0.8 shows that the load was met inside the range and not at its end.
        EXPECT_LT(p.controlValue, 0.8);
        previousBypass = p.controlValue;
    }
}

TEST(PartLoad, SearchesBetweenTheLastConvergedSettingAndAFailedFarEnd) {
    // At 90 % of the design low pressure the compressors deliver about
    // 17 MPa, less than the largest throttle drop: the far end passes no
    // flow, while a drop of a few MPa still turns the plant down to 20 %.
    const OffDesignBasis& B = basis(Plant::recuperated);
    OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    base.lowPressureFraction = 0.9;
    OffDesignCondition farEnd = base;
    // The largest throttle drop depends on the pressures of the basis, so it is asked for and not
    // written as a number.
    farEnd.throttleDrop = OffDesignSolver::controlRange(B, ControlStrategy::throttle).second;
    ASSERT_FALSE(OffDesignSolver::solve(B, farEnd).converged);
    const double W_d = B.designPoint.W_net;
    const OffDesignPoint p = OffDesignSolver::partLoad(B, ControlStrategy::throttle, 0.2, base);
    ASSERT_TRUE(p.converged) << p.warnings.back();
    EXPECT_FALSE(hasRangeWarning(p));
    EXPECT_LT(std::abs(p.W_net - 0.2 * W_d), 0.003 * W_d);
    // The setting must lie strictly between the design value and the failed end, so returning
    // either end as the answer would be caught.
    EXPECT_GT(p.controlValue, 0);
    EXPECT_LT(p.controlValue, farEnd.throttleDrop);
}

TEST(PartLoad, AchievedLoadIsReportedAndAShortfallSaysSo) {
    // With the cooling water 5 K warmer than designed the compressor inlet
    // floats up and the plant cannot make its design power.
    const OffDesignBasis& B = basis(Plant::recuperated);
    OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    base.coolingTemperature += 5;
    const double W_d = B.designPoint.W_net;
    const OffDesignPoint full = OffDesignSolver::partLoad(B, ControlStrategy::inventory, 1.0, base);
    ASSERT_TRUE(full.converged);
    // The rest of the test needs a real shortfall. At least 2 % missing here leaves the load
    // chosen below at least 1 % out of reach, well beyond the search tolerance.
    ASSERT_LT(full.W_net, 0.98 * W_d);
    EXPECT_DOUBLE_EQ(full.loadFraction, full.W_net / W_d);
    ASSERT_FALSE(full.warnings.empty());
    EXPECT_EQ(full.warnings.back().rfind("Cannot reach 100 % load at these conditions", 0), 0u) << full.warnings.back();

    // A load between what the plant makes and its design power: every
    // strategy stays at its design setting and says why.
    const double load = 0.5 * (1 + full.loadFraction);
    for (ControlStrategy s : allControlStrategies) {
        SCOPED_TRACE(std::string(rawValue(s)));
        const OffDesignPoint p = OffDesignSolver::partLoad(B, s, load, base);
        ASSERT_TRUE(p.converged);
        EXPECT_DOUBLE_EQ(p.loadFraction, p.W_net / W_d);
        EXPECT_LT(p.loadFraction, load - 0.003);
        // Moving a control away from its design setting only lowers the power, so the design
        // setting is the closest the plant can get.
        EXPECT_EQ(p.controlValue, OffDesignSolver::designControlValue(s));
        ASSERT_FALSE(p.warnings.empty());
        EXPECT_EQ(p.warnings.back().rfind("Cannot reach", 0), 0u) << p.warnings.back();
    }

    // Loads no strategy can ask for.
    for (double outside : {1.2, 1.0 + 1e-9, 0.0, -0.5}) {
        SCOPED_TRACE(outside);
        const OffDesignPoint p = OffDesignSolver::partLoad(B, ControlStrategy::bypass, outside, base);
        EXPECT_FALSE(p.converged);
        ASSERT_EQ(p.warnings.size(), 1u);
        EXPECT_NE(p.warnings[0].find("load fraction"), std::string::npos) << p.warnings[0];
        EXPECT_NE(p.warnings[0].find("out of range"), std::string::npos) << p.warnings[0];
    }
}

TEST(PartLoad, BasisWithoutAUsableDesignPointGivesAFailedPoint) {
    // Load is measured against the net power of the design point, so that point must have
    // converged and its power must not be zero. Each copy breaks one of these conditions.
    OffDesignBasis notConverged = basis(Plant::recuperated);
    notConverged.designPoint.converged = false;
    OffDesignBasis noPower = basis(Plant::recuperated);
    noPower.designPoint.W_net = 0;
    const OffDesignCondition base = OffDesignBasis::designCondition(noPower.design);
    for (const OffDesignBasis* B : {&notConverged, &noPower}) {
        // The two loads take different routes, 1.0 as the design load and 0.6 as a search. Both
        // must refuse the basis.
        for (double load : {1.0, 0.6}) {
            const OffDesignPoint p = OffDesignSolver::partLoad(*B, ControlStrategy::speed, load, base);
            EXPECT_FALSE(p.converged);
            EXPECT_EQ(p.loadFraction, 0.0);
            EXPECT_EQ(p.strategy, ControlStrategy::speed);
            ASSERT_EQ(p.warnings.size(), 1u);
            EXPECT_NE(p.warnings[0].find("design point"), std::string::npos);
            EXPECT_TRUE(allFinite(p));
        }
    }
}

TEST(PartLoad, SplitShaftCarriesTheSpoolSpeedSingleShaftKeepsTheBase) {
    const OffDesignBasis& split = basis(Plant::recuperated, ShaftArrangement::split);
    OffDesignCondition base = OffDesignBasis::designCondition(split.design);
    // This hint serves as a marker: if it turns up in the result, the search has passed on the
    // base's hint and not a solved speed.
    base.spoolSpeedHint = 0.97;
    const OffDesignPoint p = OffDesignSolver::partLoad(split, ControlStrategy::inventory, 0.7, base);
    ASSERT_TRUE(p.converged);
    // The hint of every searched point is a speed a converged solve ended at,
    // never the base's.
    ASSERT_TRUE(p.condition.spoolSpeedHint.has_value());
    EXPECT_NE(*p.condition.spoolSpeedHint, 0.97);
    // The limits are strict, so a spool resting on its lower stop of 0.3 would fail as well.
    EXPECT_GT(*p.condition.spoolSpeedHint, 0.3);
    EXPECT_LT(*p.condition.spoolSpeedHint, 1.3);

    const OffDesignBasis& single = basis(Plant::recuperated);
    OffDesignCondition singleBase = OffDesignBasis::designCondition(single.design);
    singleBase.spoolSpeedHint = 0.97;
    const OffDesignPoint q = OffDesignSolver::partLoad(single, ControlStrategy::inventory, 0.7, singleBase);
    // A single shaft has no free spool to start from a hint, so the base's value must come through
    // unchanged.
    EXPECT_EQ(q.condition.spoolSpeedHint, std::optional<double>(0.97));
}

TEST(Sweep, FieldsEachVariableSets) {
    const OffDesignBasis& unfired = basis(Plant::recuperated);
    const OffDesignBasis& fired = basis(Plant::fired);
    OffDesignCondition base = OffDesignBasis::designCondition(unfired.design);
    // Both holds start switched on and the cooling limit has an unusual value, so that a sweep
    // that changes one of them can be seen.
    base.holdTurbineInletTemperature = true;
    base.holdCompressorInletTemperature = true;
    base.maxCoolingFlowFraction = 1.2;
    const double tit = base.turbineInletTemperature;

    using OffDesignSolver::sweepCondition;
    OffDesignCondition hs = sweepCondition(unfired, OffDesignVariable::heatSourceTemperature, 500, base);
    EXPECT_EQ(hs.heatSourceTemperature, 500);
    // For an unfired plant the turbine inlet must float with the source, or holding it would hide
    // the effect being swept. The old inlet temperature stays in the condition as a plain value.
    EXPECT_FALSE(hs.holdTurbineInletTemperature);
    EXPECT_EQ(hs.turbineInletTemperature, tit);

    OffDesignCondition hsFired = sweepCondition(fired, OffDesignVariable::heatSourceTemperature, 900, base);
    EXPECT_EQ(hsFired.heatSourceTemperature, 900);
    // In a fired plant the swept value becomes the turbine inlet temperature itself, which
    // therefore stays held.
    EXPECT_TRUE(hsFired.holdTurbineInletTemperature);
    EXPECT_EQ(hsFired.turbineInletTemperature, 900);

    OffDesignCondition flow = sweepCondition(unfired, OffDesignVariable::heatSourceFlow, 0.7, base);
    // Comparing the whole condition proves that the flow is the only field changed.
    OffDesignCondition expectedFlow = base;
    expectedFlow.heatSourceFlowFraction = 0.7;
    EXPECT_EQ(flow, expectedFlow);

    OffDesignCondition cooling = sweepCondition(unfired, OffDesignVariable::coolingTemperature, 300, base);
    EXPECT_EQ(cooling.coolingTemperature, 300);
    EXPECT_FALSE(cooling.holdCompressorInletTemperature);
    EXPECT_EQ(cooling.maxCoolingFlowFraction, 1.2);

    // Switched off first, so that the sweep below has to switch it on by itself.
    base.holdCompressorInletTemperature = false;
    OffDesignCondition inlet = sweepCondition(unfired, OffDesignVariable::compressorInletTemperature, 310, base);
    EXPECT_EQ(inlet.compressorInletTemperature, 310);
    EXPECT_TRUE(inlet.holdCompressorInletTemperature);
    // The limit rises from 1.2 to 5.0, which gives the cooler room to hold inlet temperatures that
    // the base's limit might not allow.
    EXPECT_EQ(inlet.maxCoolingFlowFraction, 5.0);
}

TEST(Sweep, OnePointPerValueInOrderEachSolvedOnItsOwn) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    EXPECT_TRUE(OffDesignSolver::sweep(B, OffDesignVariable::coolingTemperature, {}, base).empty());

    const double Tc = base.coolingTemperature;
    // The values are out of order and contain one twice, so a sweep that sorted them or dropped
    // repeats would not match.
    const std::vector<double> values{Tc + 10, Tc - 5, Tc + 10};
    const std::vector<OffDesignPoint> points =
        OffDesignSolver::sweep(B, OffDesignVariable::coolingTemperature, values, base);
    ASSERT_EQ(points.size(), 3u);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(points[i].x, values[i]);
        EXPECT_EQ(points[i].condition.coolingTemperature, values[i]);
        EXPECT_TRUE(points[i].converged);
    }
    // No warm start from the point before: equal values give equal points.
    EXPECT_NEAR(points[0].W_net, points[2].W_net, 1e-6 * std::abs(points[2].W_net));
    // Warmer cooling, less net power.
    EXPECT_LT(points[0].W_net, points[1].W_net);
}

// A converged point with its temperatures and pressures given.
OffDesignPoint loopPoint(double P_lo, double T1 = 310) {
    // Temperatures not set here keep their default, which the loop mass treats as missing. The
    // fallback cases below rely on this.
    OffDesignPoint p;
    p.converged = true;
    p.P_lo = P_lo;
    p.P_hi = 20e6;
    p.T1 = T1;
    p.T2 = 340;
    p.T3 = 800;
    p.T4 = 650;
    p.T5 = 600;
    p.T6 = 360;
    return p;
}

// Expected masses use the same property function as the code under test, so these tests check
// which states are chosen and how they are averaged, not the property values.
double rho(double T, double p) { return CO2::thermoTP(T, p).rho; }

TEST(LoopMass, StateCodesAndTheirFallbacks) {
    const OffDesignPoint p = loopPoint(8e6);
    OffDesignPoint rc = p;
    rc.T7 = 400;
    rc.T8 = 450;
    rc.T2b = 380;
    rc.T2c = 390;
    struct Case {
        const char* name;
        const OffDesignPoint* point;
        std::vector<LoopSection> sections;
        double expected;
    };
    // A section holds its volume times the mean density of its known codes: a volume of 2 with
    // densities 200 and 600 holds 800. An unknown code also drops out of the count, so codes 0, 3
    // and 12 are divided by 2 and not by 3.
    const Case cases[] = {
        {"unknown codes hold nothing", &p, {{2.0, {10, -1}}}, 0.0},
        {"no codes hold nothing", &p, {{2.0, {}}}, 0.0},
        {"code 6 without T7 uses T2 at P_hi", &p, {{2.0, {6}}}, 2.0 * rho(340, 20e6)},
        {"code 7 without T8 uses T4 at P_lo", &p, {{2.0, {7}}}, 2.0 * rho(650, 8e6)},
        {"codes 6 and 7 with a recompressor", &rc, {{1.0, {6}}, {1.0, {7}}}, rho(400, 20e6) + rho(450, 8e6)},
        {"codes 8 and 9 without a recompressor use T2 at P_hi", &p, {{1.0, {8}}, {1.0, {9}}}, 2.0 * rho(340, 20e6)},
        {"codes 8 and 9: the LT recuperator's cold outlet and the mixer's outlet", &rc, {{1.0, {8}}, {1.0, {9}}},
         rho(380, 20e6) + rho(390, 20e6)},
        {"mean of the densities found, unknown code skipped", &p, {{3.0, {0, 3, 12}}},
         3.0 * (rho(310, 8e6) + rho(800, 20e6)) / 2},
        {"sections add", &p, {{1.0, {1}}, {0.5, {2, 4, 5}}},
         rho(340, 20e6) + 0.5 * (rho(600, 20e6) + rho(650, 8e6) + rho(360, 8e6)) / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Adding 1 keeps the tolerance above zero for the cases that expect no mass.
        EXPECT_NEAR(OffDesignSolver::loopMass(*c.point, c.sections), c.expected, 1e-9 * (1 + c.expected));
    }
    OffDesignPoint failed = p;
    failed.converged = false;
    EXPECT_EQ(OffDesignSolver::loopMass(failed, {{2.0, {0, 1}}}), 0.0);
    OffDesignPoint cold = p;
    // The section has no other state, so nothing is left to average. The result must be 0 and not
    // a division by zero.
    cold.T1 = 0; // a state without a temperature is skipped
    EXPECT_EQ(OffDesignSolver::loopMass(cold, {{2.0, {0}}}), 0.0);
}

TEST(InventoryDuty, TankMassLoadAndOrder) {
    // With a volume of 1 and code 0 alone, the loop mass equals the density at T1 and P_lo. Since
    // T1 is the same for all points, a lower P_lo means less mass in the loop.
    const std::vector<LoopSection> sections{{1.0, {0}}};
    const OffDesignPoint design = loopPoint(8e6);
    auto at = [](double load, double P_lo, bool converged = true) {
        OffDesignPoint p = loopPoint(P_lo);
        p.loadFraction = load;
        p.converged = converged;
        return p;
    };
    const double m_d = rho(310, 8e6);

    // Lowest loads first as a study might not give them; equal least masses
    // at 0.6 and 0.5: the earlier one stays.
    const std::vector<OffDesignPoint> points{at(0.5, 5e6), at(0.9, 7e6), at(0.6, 5e6), at(0.3, 4e6, false),
                                             at(0.9, 7.5e6)};
    const auto duty = OffDesignSolver::inventoryControlDuty(design, points, sections);
    ASSERT_TRUE(duty);
    // The tank has to take the design mass less the smallest mass among the converged points. The
    // point at 0.3 has the lowest pressure, but it failed and so must not set the duty; the points
    // at 5e6 do.
    EXPECT_NEAR(duty->mass, m_d - rho(310, 5e6), 1e-9);
    EXPECT_EQ(duty->load, 0.5);
    ASSERT_EQ(duty->masses.size(), 4u); // the failed point gives no pair
    // The pairs come out by falling load, whatever order the points were given in.
    const std::vector<double> loads{0.9, 0.9, 0.6, 0.5};
    for (std::size_t i = 0; i < loads.size(); ++i) EXPECT_EQ(duty->masses[i].first, loads[i]);
    // Stable: the two 0.9 pairs keep their order.
    EXPECT_NEAR(duty->masses[0].second, rho(310, 7e6), 1e-9);
    EXPECT_NEAR(duty->masses[1].second, rho(310, 7.5e6), 1e-9);

    // Every point holding more than the design: nothing to store.
    const auto more = OffDesignSolver::inventoryControlDuty(design, {at(0.8, 9e6), at(0.7, 8.5e6)}, sections);
    ASSERT_TRUE(more);
    // Design mass less the smallest mass is negative here, and the duty stops at 0. The load still
    // belongs to the point with the least mass, the one at 8.5e6.
    EXPECT_EQ(more->mass, 0.0);
    EXPECT_EQ(more->load, 0.7);

    OffDesignPoint failedDesign = design;
    failedDesign.converged = false;
    // Four inputs give no result at all: a failed design point, sections without a known state, no
    // converged point, and no points. This must stay distinct from a duty of 0, which is a valid
    // answer.
    EXPECT_FALSE(OffDesignSolver::inventoryControlDuty(failedDesign, points, sections));
    EXPECT_FALSE(OffDesignSolver::inventoryControlDuty(design, points, {{1.0, {42}}}));
    EXPECT_FALSE(OffDesignSolver::inventoryControlDuty(design, {at(0.5, 5e6, false)}, sections));
    EXPECT_FALSE(OffDesignSolver::inventoryControlDuty(design, {}, sections));
}

} // namespace
