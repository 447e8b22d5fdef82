/*
 * Checks the unit conversions of Quantity and UnitSystem against fixed numbers. One table row per
 * quantity feeds the label, toDisplay and fromDisplay checks in both systems, and further tests
 * cover the temperature offset, round trips, exact results for typed whole numbers, raw texts and
 * the JSON form. The table must stay in the order and length of allQuantities, because rows and
 * quantities are paired by index. Most numeric checks go through one shared tolerance helper,
 * while the typed whole numbers are compared exactly.
 */
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <gtest/gtest.h>

namespace {

// One physical value written three ways: the internal SI number and what each system displays for
// it. Each row is used in both directions, so the display values are inputs as well as
// expectations.
struct UnitCase {
    Quantity quantity;
    double internal;
    const char* siLabel;
    double siDisplay;
    const char* usLabel;
    double usDisplay;
};

// Expected US values from the exact unit definitions of NIST SP 811
// (psi = 6894.757293168 Pa, lb = 0.45359237 kg, ft = 0.3048 m,
// IT Btu = 1055.05585262 J), worked out independently of the code.
const UnitCase unitCases[] = {
    {Quantity::temperature, 373.15, "°C", 100.0, "°F", 212.0},
    {Quantity::temperatureDifference, 10.0, "K", 10.0, "°F", 18.0},
    {Quantity::pressure, 1e5, "bar", 1.0, "psia", 14.503773773021683},
    {Quantity::density, 1000.0, "kg/m³", 1000.0, "lb/ft³", 62.42796059157827},
    {Quantity::specificVolume, 1.0, "m³/kg", 1.0, "ft³/lb", 16.01846337},
    {Quantity::specificEnergy, 1e6, "kJ/kg", 1000.0, "Btu/lb", 429.9226139294927},
    {Quantity::specificEntropy, 4186.8, "kJ/(kg·K)", 4.1868, "Btu/(lb·°F)", 1.0},
    {Quantity::speed, 100.0, "m/s", 100.0, "ft/s", 328.0839895013123},
    {Quantity::viscosity, 1e-3, "µPa·s", 1000.0, "cP", 1.0},
    {Quantity::kinematicViscosity, 1e-6, "mm²/s", 1.0, "ft²/s", 1.0763910416709721e-05},
    {Quantity::conductivity, 1.0, "mW/(m·K)", 1000.0, "Btu/(h·ft·°F)", 0.5777893166669835},
    {Quantity::jouleThomson, 1e-6, "K/MPa", 1.0, "°F/psi", 0.012410563127702398},
    {Quantity::dimensionless, 0.42, "", 0.42, "", 0.42},
    {Quantity::massFlow, 1.0, "kg/h", 3600.0, "lb/h", 7936.6414386555925},
    {Quantity::power, 1e6, "kW", 1000.0, "kW", 1000.0},
    {Quantity::heatRate, 10000.0, "kJ/kWh", 10000.0, "Btu/kWh", 9478.171203133172},
    {Quantity::length, 0.0254, "mm", 25.4, "in", 1.0},
    {Quantity::conductance, 1000.0, "kW/K", 1.0, "Btu/(h·°F)", 1895.6342273668809},
    {Quantity::volumeFlow, 1.0, "m³/h", 3600.0, "ft³/min", 2118.880003},
    {Quantity::heatFlow, 2.5e6, "kW", 2500.0, "kW", 2500.0},
    {Quantity::pressureDifference, 1e5, "bar", 1.0, "psi", 14.503773773021683},
    // 1 Btu/(h·ft²) = 3.15459074506 W/m²; 1 lb/(ft²·s) = 4.88242763638 kg/(m²·s).
    {Quantity::heatFlux, 25000.0, "kW/m²", 25.0, "Btu/(h·ft²)", 7924.958265703764},
    {Quantity::massVelocity, 4.0, "kg/(m²·s)", 4.0, "lb/(ft²·s)", 0.8192645744900868},
    {Quantity::area, 0.9290304, "m²", 0.9290304, "ft²", 10.0},
    {Quantity::mass, 1000.0, "kg", 1000.0, "lb", 2204.6226218487757},
    {Quantity::volume, 1.0, "m³", 1.0, "ft³", 35.31466672148859},
};

// The tolerance is relative above 1 and absolute below it: an expected 212 allows 2.12e-10, while
// an expected 0 still allows 1e-12, where a purely relative bound would demand an exact match.
void expectClose(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(Quantity, LabelsAndFactorsOfEveryKind) {
    // ASSERT rather than EXPECT, because the loop indexes unitCases by the position in
    // allQuantities and would read past the table if a new quantity had no row.
    ASSERT_EQ(std::size(unitCases), allQuantities.size());
    for (std::size_t i = 0; i < allQuantities.size(); ++i) {
        const UnitCase& c = unitCases[i];
        const std::string name = rawValue(c.quantity);
        EXPECT_EQ(c.quantity, allQuantities[i]) << name;  // table follows case order
        EXPECT_EQ(unitLabel(UnitSystem::si, c.quantity), c.siLabel) << name;
        EXPECT_EQ(unitLabel(UnitSystem::us, c.quantity), c.usLabel) << name;
        expectClose(toDisplay(UnitSystem::si, c.quantity, c.internal), c.siDisplay, name + " SI");
        expectClose(toDisplay(UnitSystem::us, c.quantity, c.internal), c.usDisplay, name + " US");
        // The way back starts from the table's display value, not from the toDisplay result above,
        // so an error shared by both directions can't cancel out.
        expectClose(fromDisplay(UnitSystem::si, c.quantity, c.siDisplay), c.internal, name + " SI back");
        expectClose(fromDisplay(UnitSystem::us, c.quantity, c.usDisplay), c.internal, name + " US back");
    }
}

// An absolute temperature needs the factor and the shift, a difference only the factor. The value
// -40 is where both scales meet: (233.15 - 273.15) * 1.8 + 32 = -40.
TEST(Quantity, TemperatureHasAnOffsetButDifferenceDoesNot) {
    expectClose(toDisplay(UnitSystem::si, Quantity::temperature, 273.15), 0.0, "0 °C");
    expectClose(toDisplay(UnitSystem::us, Quantity::temperature, 273.15), 32.0, "32 °F");
    expectClose(fromDisplay(UnitSystem::us, Quantity::temperature, 32.0), 273.15, "32 °F back");
    expectClose(fromDisplay(UnitSystem::si, Quantity::temperature, -40.0), 233.15, "-40 °C back");
    expectClose(toDisplay(UnitSystem::us, Quantity::temperature, 233.15), -40.0, "-40 °F");
    // An 18 °F difference is 10 K, not a temperature near 263 K.
    expectClose(fromDisplay(UnitSystem::us, Quantity::temperatureDifference, 18.0), 10.0, "18 °F diff");
}

// Proves that the two directions are inverses for every quantity and system. A wrong factor used
// consistently both ways would pass here; the table test catches that.
TEST(Quantity, ConversionsRoundTripInBothSystems) {
    // The range runs from tiny viscosities to large pressures, and each quantity gets all five
    // values whether or not they are physically likely for it.
    const double values[] = {1e-7, 0.5, 300.0, 7377300.0, 2.5e8};
    for (UnitSystem system : allUnitSystems)
        for (Quantity q : allQuantities)
            for (double x : values) {
                const double back = fromDisplay(system, q, toDisplay(system, q, x));
                // The absolute term is needed for small values: 1e-7 K passes through an offset of
                // 273.15, where doubles are about 6e-14 apart, far more than the 1e-19 that the
                // relative term alone would allow.
                EXPECT_NEAR(back, x, 1e-12 * x + 1e-12) << rawValue(q) << " " << rawValue(system);
            }
}

TEST(Quantity, WholeNumbersTypedInDisplayUnitsGiveTheExactSIValue) {
    // The SI values are exact products of the typed number and the factor;
    // dividing by 1e-5 instead would give -499999.99999999994 Pa for -5 bar.
    struct Typed {
        UnitSystem system;
        Quantity quantity;
        double shown;
        double si;
    };
    // Expected values are written as the factor gives them: 250 bar is 25000000 Pa, 7200 kg/h is 2
    // kg/s, and 3 Btu/lb is 3 * 2326 = 6978 J/kg.
    const Typed cases[] = {
        {UnitSystem::si, Quantity::pressure, -5, -500000},
        {UnitSystem::si, Quantity::pressure, 250, 25000000},
        {UnitSystem::si, Quantity::pressure, 3, 300000},
        {UnitSystem::si, Quantity::specificEnergy, 3, 3000},
        {UnitSystem::si, Quantity::specificEntropy, 7, 7000},
        {UnitSystem::si, Quantity::power, 183, 183000},
        {UnitSystem::si, Quantity::heatFlow, 9, 9000},
        {UnitSystem::si, Quantity::conductance, 12, 12000},
        {UnitSystem::si, Quantity::length, 3, 0.003},
        {UnitSystem::si, Quantity::massFlow, 7200, 2},
        {UnitSystem::us, Quantity::pressure, 3, 3 * 6894.757293168},
        {UnitSystem::us, Quantity::specificEnergy, 3, 6978},
        {UnitSystem::us, Quantity::length, 3, 3 * 0.0254},
        {UnitSystem::us, Quantity::speed, 10, 10 * 0.3048},
    };
    // EXPECT_EQ compares doubles bit for bit in effect. The -5 bar error of about 6e-11 Pa would
    // slip through expectClose, which allows 5e-7 at that size.
    for (const Typed& c : cases)
        EXPECT_EQ(fromDisplay(c.system, c.quantity, c.shown), c.si)
            << rawValue(c.quantity) << " " << rawValue(c.system) << " " << c.shown;
}

TEST(Quantity, RawTextsAreExact) {
    // Going from quantity to text and back for every case also proves the texts distinct, since
    // two quantities sharing one text could not both come back.
    for (Quantity q : allQuantities) EXPECT_EQ(quantityFromRaw(rawValue(q)), q);
    EXPECT_EQ(rawValue(Quantity::kinematicViscosity), "kinematicViscosity");
    EXPECT_EQ(quantityFromRaw("temperature"), Quantity::temperature);
    // Matching is case-sensitive, and unknown or empty text gives an empty optional rather than a
    // default quantity.
    EXPECT_EQ(quantityFromRaw("Temperature"), std::nullopt);
    EXPECT_EQ(quantityFromRaw(""), std::nullopt);
}

TEST(UnitSystem, RawTextsAreExact) {
    // The count is asserted first because the next line indexes the list.
    ASSERT_EQ(allUnitSystems.size(), 2u);
    EXPECT_EQ(allUnitSystems[0], UnitSystem::si);
    EXPECT_EQ(rawValue(UnitSystem::si), "SI");
    EXPECT_EQ(rawValue(UnitSystem::us), "US customary");
    EXPECT_EQ(unitSystemFromRaw("SI"), UnitSystem::si);
    EXPECT_EQ(unitSystemFromRaw("US customary"), UnitSystem::us);
    // One capital letter is enough to miss, so changing the spelling of a raw text would make
    // values stored earlier unreadable.
    EXPECT_EQ(unitSystemFromRaw("US Customary"), std::nullopt);
    EXPECT_EQ(unitSystemFromRaw("si"), std::nullopt);
    EXPECT_EQ(unitSystemFromRaw(""), std::nullopt);
}

TEST(UnitSystem, StoredAsItsRawText) {
    // Without its own conversion, nlohmann::json would write an enum as its integer, so this pins
    // the text form.
    EXPECT_EQ(nlohmann::json(UnitSystem::us).dump(), "\"US customary\"");
    EXPECT_EQ(nlohmann::json::parse("\"SI\"").get<UnitSystem>(), UnitSystem::si);
    // Two kinds of failure stay apart: a string that names no system gives invalid_argument, a
    // value that is no string gives the JSON library's type_error.
    EXPECT_THROW(nlohmann::json::parse("\"US Customary\"").get<UnitSystem>(), std::invalid_argument);
    EXPECT_THROW(nlohmann::json::parse("1").get<UnitSystem>(), nlohmann::json::type_error);
}

} // namespace
