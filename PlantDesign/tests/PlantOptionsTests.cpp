/*
 * Pins the values a default-constructed PlantOptions starts with, how two option records compare,
 * and the conversion between PlantQuantity and its text in both directions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PlantDesign/PlantOptions.hpp"
#include "PlantDesign/RunParameters.hpp"

namespace {

TEST(PlantOptions, DefaultsOfANewRecord) {
    const PlantOptions o;
    EXPECT_EQ(o.pipeLengthPerLine, 6);
    // Temperatures are in kelvin, so 293.15 is 20 °C and 313.15 is 40 °C, while the margin of 25
    // is a difference.
    EXPECT_EQ(o.ambientDesign, 293.15);
    EXPECT_EQ(o.ambientMax, 313.15);
    EXPECT_EQ(o.designPressureMargin, 0.1);
    EXPECT_EQ(o.designPressureMinMargin, 350000);
    EXPECT_EQ(o.designTemperatureMargin, 25);
    EXPECT_EQ(o.fillTime, 1800);
    EXPECT_EQ(o.utilityValveDP, 100000);
    EXPECT_TRUE(o.componentVolumes.empty());
    EXPECT_FALSE(o.inventoryControlMass);
    EXPECT_FALSE(o.inventoryControlLoad);
}

TEST(PlantOptions, EqualityFieldByField) {
    PlantOptions a;
    PlantOptions b;
    EXPECT_EQ(a, b);

    b.inventoryControlLoad = 0.6;
    EXPECT_NE(a, b) << "absent and present optionals differ";
    a.inventoryControlLoad = 0.6;
    EXPECT_EQ(a, b);

    // Same volume table built in a different insertion order.
    a.componentVolumes.emplace("E-104", std::vector<double>{0.2});
    a.componentVolumes.emplace("E-102", std::vector<double>{0.1, 0.3});
    b.componentVolumes.emplace("E-102", std::vector<double>{0.1, 0.3});
    b.componentVolumes.emplace("E-104", std::vector<double>{0.2});
    EXPECT_EQ(a, b);
    // The keys still match; only the vector under one key is shorter, so the comparison has to
    // reach into the values.
    b.componentVolumes["E-102"].pop_back();
    EXPECT_NE(a, b);

    PlantOptions nan;
    nan.designPressureMargin = NAN;
    EXPECT_NE(nan, nan) << "a NaN option is unequal to itself, so it rebuilds every time";
}

TEST(PlantQuantity, RawTextRoundTrip) {
    const PlantQuantity all[] = {PlantQuantity::pressure, PlantQuantity::temperature,
                                 PlantQuantity::massFlow, PlantQuantity::speed,
                                 PlantQuantity::vibration, PlantQuantity::percent,
                                 PlantQuantity::power};
    const char* raw[] = {"pressure", "temperature", "massFlow", "speed", "vibration", "percent", "power"};
    // The two arrays are parallel and the bound is written out, so a new quantity needs an entry
    // in both and a higher bound.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rawValue(all[i]), raw[i]);
        EXPECT_EQ(plantQuantityFromRaw(raw[i]), all[i]);
    }
    // Text without an exact match gives an empty optional. Case counts: "massflow" differs from
    // "massFlow" in one letter.
    EXPECT_FALSE(plantQuantityFromRaw("Pressure"));
    EXPECT_FALSE(plantQuantityFromRaw(""));
    EXPECT_FALSE(plantQuantityFromRaw("massflow"));
}

} // namespace
