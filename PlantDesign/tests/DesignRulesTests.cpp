#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PlantDesign/RunParameterDesign.hpp"

namespace {

using namespace RunParameterDesign;

TEST(DesignRules, DesignPressureRoundsUpToFiveBarGauge) {
    struct Case { double p; double expected; };
    const Case cases[] = {
        {25e6, 27500000},     // max(27.5, 25.35) MPa − 101 325 Pa = 27 398 675 → 27.5 MPa g
        {7.8e6, 8500000},     // max(8.58, 8.15) MPa − 101 325 Pa = 8 478 675 → 8.5 MPa g
        {2e6, 2500000},       // the minimum margin governs: 2.35 MPa − 1 atm → 2.5 MPa g
        {3e6, 3500000},       // 3.35 vs 3.3: minimum margin → 3 248 675 → 3.5 MPa g
        {101325, 500000},
    };
    const PlantOptions options;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(designPressure(c.p, options), c.expected);
    }
    PlantOptions wide;
    wide.designPressureMargin = 0.2;
    EXPECT_EQ(designPressure(25e6, wide), 30000000); // 30 MPa − 1 atm → 30 MPa g
}

TEST(DesignRules, DesignTemperatureAddsMarginAndRoundsUpToFiveCelsius) {
    const PlantOptions options;
    struct Case { double celsius; double expectedCelsius; };
    const Case cases[] = {{300, 325}, {301, 330}, {37.2, 65}, {550, 575}, {-20, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.celsius);
        EXPECT_NEAR(designTemperature(c.celsius + 273.15, options), c.expectedCelsius + 273.15, 1e-9);
    }
}

TEST(DesignRules, NumberedStepsCountFromOne) {
    const auto sequence = numberedSteps("Load change", {"a", "b", "c"});
    EXPECT_EQ(sequence.name, "Load change");
    ASSERT_EQ(sequence.steps.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sequence.steps[i].id, i + 1);
    EXPECT_EQ(sequence.steps[2].text, "c");
    EXPECT_TRUE(numberedSteps("Empty", {}).steps.empty());
}

TEST(ValveSizingEquations, CriticalFlowAreaClampsK) {
    // API 520: C = 0.03948 √(k (2/(k+1))^((k+1)/(k−1))), A = W/(C Kd P1) √(T Z / M).
    auto expected = [](double W, double Pr, double Tr, double k, double Z) {
        const double C = 0.03948 * std::sqrt(k * std::pow(2 / (k + 1), (k + 1) / (k - 1)));
        return (W * 3600) / (C * 0.975 * Pr / 1000) * std::sqrt(Tr * Z / 44.0098) * 1e-6;
    };
    EXPECT_DOUBLE_EQ(criticalFlowArea(10, 30351325, 850, 1.3, 1.05), expected(10, 30351325, 850, 1.3, 1.05));
    EXPECT_DOUBLE_EQ(criticalFlowArea(10, 30351325, 850, 4.0, 1.05), expected(10, 30351325, 850, 3.0, 1.05));
    EXPECT_DOUBLE_EQ(criticalFlowArea(10, 30351325, 850, 1.0, 1.05), expected(10, 30351325, 850, 1.001, 1.05));
    EXPECT_EQ(criticalFlowArea(10, 0, 850, 1.3, 1.05), 0) << "no infinite area";
    EXPECT_EQ(criticalFlowArea(10, 1e6, 850, NAN, 1.05), 0);
}

TEST(ValveSizingEquations, GasValveChokedAndSubcritical) {
    // k = 1.4 → Fk = 1, choked at x ≥ 0.70, then Y = max(0.667, 1 − 1/3) = 0.667.
    const auto choked = gasValveSizing(10, 25e6, 20e6, 200, 1.4);
    EXPECT_TRUE(choked.choked);
    const double cvChoked = 36000 / (2.73 * 0.667 * std::sqrt(0.70 * 25000 * 200));
    EXPECT_NEAR(choked.cvRequired, cvChoked, 1e-9 * cvChoked);
    EXPECT_NEAR(choked.cvRecommended, cvChoked / 0.7, 1e-9 * cvChoked);

    // x = 0.2 exactly: not choked, Y = 1 − 0.2/2.1.
    const auto sub = gasValveSizing(10, 10e6, 2e6, 200, 1.4);
    EXPECT_FALSE(sub.choked);
    const double cvSub = 36000 / (2.73 * (1 - 0.2 / 2.1) * std::sqrt(0.2 * 10000 * 200));
    EXPECT_NEAR(sub.cvRequired, cvSub, 1e-9 * cvSub);

    // A drop of zero or below cannot be sized: Cv 0 rather than NaN or infinity.
    EXPECT_EQ(gasValveSizing(10, 7e6, 0, 200, 1.4), (ValveSizing{0, 0, false}));
    EXPECT_EQ(gasValveSizing(10, 1.5e6, -5e5, 200, 1.4), (ValveSizing{0, 0, false}));
}

TEST(ValveSizingEquations, LiquidValve) {
    // 10 kg/s of water-like liquid through 1 bar: Q = 36 m3/h.
    const auto v = liquidValveSizing(10, 1000, 1e5);
    const double cv = 36 / 0.0865 * std::sqrt((1000 / 999.1) / 100);
    EXPECT_NEAR(v.cvRequired, cv, 1e-9 * cv);
    EXPECT_NEAR(v.cvRecommended, cv / 0.7, 1e-9 * cv);
    EXPECT_FALSE(v.choked);
    EXPECT_EQ(liquidValveSizing(10, 1000, 0), (ValveSizing{0, 0, false})) << "utilityValveDP = 0";
}

} // namespace
