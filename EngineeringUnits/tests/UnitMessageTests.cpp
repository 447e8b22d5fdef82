// Messages whose numbers keep their quantity: one pattern, read in either
// unit system with the significant-digit format of every other value.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "EngineeringUnits/UnitMessage.hpp"

namespace {

// The value is held in SI and converted only when the text is asked for, so a single MessageValue
// must give both columns.
TEST(UnitMessage, ValuesReadInEachUnitSystem) {
    struct Case {
        MessageValue value;
        const char* si;
        const char* us;
    };
    // Four significant digits apply unless a third argument says otherwise: 973.15 K reads 700.0
    // °C and 1292 °F. Whole digits are not rounded away, so 2 kg/s at three digits reads 15873
    // lb/h. A non-finite number becomes a dash, with the unit kept if there is one. For plainValue
    // the second argument counts decimals.
    const Case cases[] = {
        {quantityValue(973.15, Quantity::temperature), "700.0 °C", "1292 °F"},
        {quantityValue(10, Quantity::temperatureDifference, 3), "10.0 K", "18.0 °F"},
        {quantityValue(2.5e7, Quantity::pressure), "250.0 bar", "3626 psia"},
        {quantityValue(68947.57293168, Quantity::pressureDifference, 3), "0.689 bar", "10.0 psi"},
        {quantityValue(1e35, Quantity::pressure), "1.000e+30 bar", "1.450e+31 psia"},
        {quantityValue(2, Quantity::massFlow, 3), "7200 kg/h", "15873 lb/h"},
        {quantityValue(0.5, Quantity::dimensionless, 3), "0.500", "0.500"},
        {quantityValue(std::numeric_limits<double>::quiet_NaN(), Quantity::length), "— mm", "— in"},
        {plainValue(60.04, 1), "60.0", "60.0"},
        {plainValue(std::numeric_limits<double>::infinity(), 1), "—", "—"},
    };
    for (const Case& c : cases) {
        // Puts the row's SI text into a failure report, as the loop would otherwise not show which
        // case failed.
        SCOPED_TRACE(c.si);
        EXPECT_EQ(valueText(c.value, UnitSystem::si), c.si);
        EXPECT_EQ(valueText(c.value, UnitSystem::us), c.us);
    }
}

// 598.15 K is 325 °C or 325 * 1.8 + 32 = 617 °F, while the plain 40 reads the same in both
// systems.
TEST(UnitMessage, PlaceholdersTakeTheirValuesInOrder) {
    const UnitMessage m("Stack {} is below the {} minimum; {} % lost",
                        {quantityValue(598.15, Quantity::temperature, 3), quantityValue(623.15, Quantity::temperature, 3),
                         plainValue(40, 0)});
    EXPECT_EQ(m.text(UnitSystem::si), "Stack 325 °C is below the 350 °C minimum; 40 % lost");
    EXPECT_EQ(m.text(UnitSystem::us), "Stack 617 °F is below the 662 °F minimum; 40 % lost");
    EXPECT_TRUE(m.mentions("minimum"));
    // The SI text does contain 325, yet mentions must not find it: the search covers the wording,
    // not the filled-in values.
    EXPECT_FALSE(m.mentions("325"));

    // More placeholders than values keep the rest; extra values are dropped.
    EXPECT_EQ(UnitMessage("{} and {}", {plainValue(1, 0)}).text(UnitSystem::si), "1 and {}");
    EXPECT_EQ(UnitMessage("only {}", {plainValue(1, 0), plainValue(2, 0)}).text(UnitSystem::si), "only 1");
}

TEST(UnitMessage, PlainTextsStayAsTheyAre) {
    // A bare string converts implicitly and carries no values, so both {at} and {} must come out
    // untouched.
    const UnitMessage plain = "Net power is not positive {at} these conditions {}";
    EXPECT_EQ(plain.text(UnitSystem::si), "Net power is not positive {at} these conditions {}");
    EXPECT_EQ(plain.text(UnitSystem::us), plain.text(UnitSystem::si));
    EXPECT_EQ(plain, UnitMessage(std::string("Net power is not positive {at} these conditions {}")));
    // Equality includes the values, so the same pattern with different numbers is a different
    // message.
    EXPECT_NE(UnitMessage("a {}", {plainValue(1, 0)}), UnitMessage("a {}", {plainValue(2, 0)}));
}

} // namespace
