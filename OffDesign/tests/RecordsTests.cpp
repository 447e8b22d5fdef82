/*
 * Checks the plain records of the off-design model without running a solver: the titles that map
 * to enum values and back, the equality of conditions, the defaults and derived quantities of a
 * point, and the error type. Conversions from text must accept the exact title alone, so each
 * lookup is tried with valid titles and with near misses. The tests share no state and can run in
 * any order.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "OffDesign/OffDesignRecords.hpp"

namespace {

TEST(OffDesignRecords, TitlesAreExactAndInCaseOrder) {
    struct Row {
        std::string text;
        std::optional<ControlStrategy> strategy;
    };
    const Row rows[] = {
        {"Inventory control", ControlStrategy::inventory},
        {"Turbine bypass", ControlStrategy::bypass},
        {"Turbine inlet throttling", ControlStrategy::throttle},
        {"Variable speed", ControlStrategy::speed},
        {"inventory control", std::nullopt},
        {"Inventory control ", std::nullopt},
        {"", std::nullopt},
    };
    // The misses differ from a valid title in case or by one trailing space, so a lookup that
    // trims or folds case fails here.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(controlStrategyFromRaw(r.text), r.strategy);
    }
    for (ControlStrategy s : allControlStrategies) {
        EXPECT_EQ(controlStrategyFromRaw(rawValue(s)), s);
        EXPECT_FALSE(explanation(s).empty());
    }
    EXPECT_EQ(explanation(ControlStrategy::throttle),
              "A valve before the turbine drops its inlet pressure; the throttling loss lowers efficiency.");

    const std::pair<OffDesignVariable, const char*> variables[] = {
        {OffDesignVariable::heatSourceTemperature, "Heat-source temperature"},
        {OffDesignVariable::heatSourceFlow, "Heat-source flow"},
        {OffDesignVariable::coolingTemperature, "Cooling / ambient temperature"},
        {OffDesignVariable::compressorInletTemperature, "Compressor inlet temperature"},
    };
    // Position counts as well as title: reordering the list fails even if every title still
    // converts both ways.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(allOffDesignVariables[i], variables[i].first);
        EXPECT_EQ(rawValue(variables[i].first), variables[i].second);
        EXPECT_EQ(offDesignVariableFromRaw(variables[i].second), variables[i].first);
    }
    EXPECT_EQ(offDesignVariableFromRaw("heat-source flow"), std::nullopt);

    EXPECT_EQ(rawValue(ShaftArrangement::single), "Single shaft");
    EXPECT_EQ(rawValue(ShaftArrangement::split), "Split shaft (free compressor spool)");
    EXPECT_EQ(shaftArrangementFromRaw("Split shaft (free compressor spool)"), ShaftArrangement::split);
    EXPECT_EQ(shaftArrangementFromRaw("Split shaft"), std::nullopt);

    // Hashing follows the title, so the set keeps one of each.
    std::set<std::size_t> hashes;
    for (ControlStrategy s : allControlStrategies) hashes.insert(std::hash<ControlStrategy>{}(s));
    EXPECT_EQ(hashes.size(), 4u);
}

TEST(OffDesignRecords, ConditionEqualityComparesEveryFieldAndTheHint) {
    const OffDesignCondition a;
    OffDesignCondition b;
    EXPECT_EQ(a, b);
    // The hint is an optional, so a condition holding 1.0 differs from a default one even though
    // 1.0 is the design speed.
    b.spoolSpeedHint = 1.0;
    EXPECT_NE(a, b);
    OffDesignCondition c = b;
    EXPECT_EQ(b, c);
    c.spoolSpeedHint = 0.9;
    EXPECT_NE(b, c);
    OffDesignCondition d;
    d.throttleDrop = 1;
    EXPECT_NE(a, d);
    OffDesignCondition e;
    e.holdCompressorInletTemperature = true;
    EXPECT_NE(a, e);
}

TEST(OffDesignRecords, PointDefaultsAndDerivedQuantities) {
    OffDesignPoint p;
    EXPECT_EQ(p.compressorSpeed, 1.0);
    EXPECT_FALSE(p.strategy.has_value());
    EXPECT_FALSE(p.rcSurgeMargin.has_value());
    EXPECT_EQ(p.pressureRatio(), 0.0); // P_lo = 0
    p.P_hi = 2.4e7;
    p.P_lo = 8e6;
    EXPECT_DOUBLE_EQ(p.pressureRatio(), 3.0);
    // A low pressure of zero or less gives the ratio 0. Plain division would give -2.4e7 here.
    p.P_lo = -1;
    EXPECT_EQ(p.pressureRatio(), 0.0);
    // The argument is a density: 0.02 * 650 = 13.
    p.inletVolumeFlow = 0.02;
    EXPECT_DOUBLE_EQ(p.equivalentMassFlow(650), 13.0);

    std::set<std::uint64_t> ids;
    for (int i = 0; i < 100; ++i) ids.insert(OffDesignPoint{}.id);
    EXPECT_EQ(ids.size(), 100u);
    // Each newly made point takes a new id, while a copy keeps the id of its source.
    const OffDesignPoint copy = p;
    EXPECT_EQ(copy.id, p.id);
}

TEST(OffDesignRecords, ErrorCarriesItsMessage) {
    const OffDesignError e("The compressor map has too few speed lines");
    EXPECT_STREQ(e.what(), "The compressor map has too few speed lines");
    EXPECT_EQ(e.message, "The compressor map has too few speed lines");
}

} // namespace
