// The plant-value formatters shared by the P&ID tables and the report.
#include "Kelvara/Common/PlantFormat.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Stands for a missing reading: the formatters print a dash in place of the number and keep the
// unit.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PlantFormat, QuantitiesGaugePressuresAndPlantValuesInBothUnitSystems)
{
    // Inputs are SI base units: 7.65e6 Pa / 1e5 is 76.50 bar.
    EXPECT_EQ(formatQuantity(UnitSystem::si, Quantity::pressure, 7.65e6), "76.50 bar");
    EXPECT_EQ(formatQuantity(UnitSystem::si, Quantity::temperature, 305.15), "32.00 °C");
    // The number of decimals follows the size of the result: 0.5 kg/s × 3600 is 1800 without
    // decimals, 0.01 kg/s gives 36.00 with two.
    EXPECT_EQ(formatQuantity(UnitSystem::si, Quantity::massFlow, 0.5), "1800 kg/h");
    EXPECT_EQ(formatQuantity(UnitSystem::si, Quantity::massFlow, 0.01), "36.00 kg/h");
    EXPECT_EQ(formatQuantity(UnitSystem::us, Quantity::temperature, 305.15), "89.60 °F");
    EXPECT_EQ(formatQuantity(UnitSystem::si, Quantity::density, nan), "— kg/m³");

    // The psig divisor is 6894.757: 2.5 MPa g is 362.6 psig.
    EXPECT_EQ(formatGaugePressure(UnitSystem::si, 2.5e6), "25.0 bar g");
    // 362.6 is rounded to a whole number, while bar g keeps one decimal.
    EXPECT_EQ(formatGaugePressure(UnitSystem::us, 2.5e6), "363 psig");
    EXPECT_EQ(formatGaugePressure(UnitSystem::si, 0), "0.0 bar g");
    EXPECT_EQ(formatGaugePressure(UnitSystem::si, nan), "— bar g");

    // Values are SI in both unit systems, so 0.45359237 kg/s, one pound per second, reads 3600
    // lb/h. Percentages are not capped at 100, and power stays in kW under US units.
    const struct {
        PlantQuantity kind;
        UnitSystem units;
        double value;
        const char* text;
    } cases[] = {
        {PlantQuantity::pressure, UnitSystem::si, 8e6, "80.00 bar"},
        {PlantQuantity::pressure, UnitSystem::us, 6894.757293168 * 1000, "1000 psia"},
        {PlantQuantity::temperature, UnitSystem::si, 373.15, "100.0 °C"},
        {PlantQuantity::massFlow, UnitSystem::us, 0.45359237, "3600 lb/h"},
        {PlantQuantity::speed, UnitSystem::si, 0, "0 %"},
        {PlantQuantity::speed, UnitSystem::us, 120, "120 %"},
        {PlantQuantity::vibration, UnitSystem::si, 150, "150 %"},
        {PlantQuantity::percent, UnitSystem::si, 100, "100 %"},
        {PlantQuantity::power, UnitSystem::si, 183500, "183.5 kW"},
        {PlantQuantity::power, UnitSystem::us, nan, "— kW"},
    };
    for (const auto& c : cases) {
        // The kind is streamed so that a failure names its row.
        EXPECT_EQ(formatPlantQuantity(c.kind, c.units, c.value), c.text) << rawValue(c.kind);
    }
}

} // namespace
