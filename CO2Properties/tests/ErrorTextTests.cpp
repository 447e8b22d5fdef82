// Phases, the error type, and the range checks of every constructor with the
// exact texts the user reads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/DensitySolve.hpp"
#include "CO2Properties/Saturation.hpp"

namespace {

// NaN makes every ordered comparison false, so a check that only asks whether a value is below the
// lowest or above the highest bound lets it through. The non-finite cases below depend on it being
// refused all the same.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The description of the CO2Error thrown by `call`, or "no error".
std::string errorOf(const std::function<void()>& call) {
    // Only the exception matters here, so whatever the call computes is discarded. CO2Error is
    // caught first, which keeps its text free of the marker added to other exceptions.
    try {
        call();
    } catch (const CO2Error& e) {
        return e.what();
    } catch (const std::exception& e) {
        // The marker makes an unexpected exception type show up as a text mismatch in its own
        // table row, instead of ending the whole test.
        return std::string("other exception: ") + e.what();
    }
    return "no error";
}

} // namespace

TEST(CO2Phase, RawTextsInCaseOrder) {
    const char* texts[] = {"Liquid", "Gas", "Two-phase", "Supercritical", "Supercritical gas",
                           "Supercritical liquid"};
    // This must be an ASSERT: the loop indexes texts by the size of allCO2Phases, so a seventh
    // phase would read past the end of the array.
    ASSERT_EQ(allCO2Phases.size(), 6u);
    for (std::size_t i = 0; i < allCO2Phases.size(); ++i) {
        EXPECT_EQ(rawValue(allCO2Phases[i]), texts[i]);
        EXPECT_EQ(phaseFromRaw(texts[i]), allCO2Phases[i]);
    }
    EXPECT_EQ(phaseFromRaw("Supercritical gas"), CO2Phase::supercriticalGas);
    // The lookup is exact and case-sensitive. Unknown or empty text gives nullopt rather than a
    // default phase.
    EXPECT_EQ(phaseFromRaw("supercritical gas"), std::nullopt);
    EXPECT_EQ(phaseFromRaw(""), std::nullopt);
    // A phase hashes as its raw text does, so changing a raw text also changes the hash.
    EXPECT_EQ(std::hash<CO2Phase>{}(CO2Phase::gas), std::hash<std::string_view>{}("Gas"));
}

TEST(CO2Error, DescriptionCarriesThePrefix) {
    const CO2Error converge = CO2Error::noConvergence("p from h and s");
    // what() is the prefix of the error case followed by the text, while text() returns the bare
    // part that was passed in.
    EXPECT_STREQ(converge.what(), "Did not converge: p from h and s");
    EXPECT_EQ(converge.text(), "p from h and s");
    EXPECT_EQ(converge.errorCase(), CO2Error::Case::noConvergence);
    const CO2Error range = CO2Error::outOfRange("quality 1.5");
    EXPECT_STREQ(range.what(), "Out of range: quality 1.5");
    EXPECT_TRUE(range.isOutOfRange());
}

TEST(CO2Error, RangeChecksAndTheirTexts) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string expected;
    };
    // Numbers are rounded to four significant digits after conversion, so a refused value can read
    // the same as its bound: 304.1282 K is 30.9782 °C, printed as 30.98 °C on both sides because
    // the critical point itself is excluded. Likewise 517949.48 Pa prints as 5.179 bar, just like
    // the triple-point limit it falls short of. Zero prints as a plain 0, and -1 Pa becomes
    // -1.000e-05 bar. The (T, x) row with 304.1282 K and quality 2.0 breaks both limits, so its
    // text shows which check runs first.
    const Case cases[] = {
        {"saturation temperature at Tc", [] { CO2::saturationAtT(304.1282); },
         "Out of range: saturation temperature 30.98 °C must be from the triple point -56.56 °C to below the critical point 30.98 °C"},
        {"saturation temperature below the triple point", [] { CO2::saturationAtT(216.5); },
         "Out of range: saturation temperature -56.65 °C must be from the triple point -56.56 °C to below the critical point 30.98 °C"},
        {"saturation pressure at pc", [] { CO2::saturationTemperature(7377300.0); },
         "Out of range: saturation pressure 73.77 bar must be from the triple point 5.179 bar to below the critical pressure 73.77 bar"},
        {"saturation pressure below the triple point", [] { CO2::saturationAtP(517949.48); },
         "Out of range: saturation pressure 5.179 bar must be from the triple point 5.179 bar to below the critical pressure 73.77 bar"},
        {"temperature above 2000 K", [] { CO2::thermoTP(2000.001, 1e6); },
         "Out of range: temperature 1727 °C is outside -56.56 °C to 1727 °C"},
        {"temperature below the triple point, three decimals", [] { CO2::stateTP(100.0, 1e6); },
         "Out of range: temperature -173.1 °C is outside -56.56 °C to 1727 °C"},
        {"pressure zero", [] { CO2::thermoTP(300.0, 0.0); },
         "Out of range: pressure 0 bar is outside 0 bar to 8000 bar"},
        {"pressure above 800 MPa", [] { CO2::stateTP(300.0, 8.5e8); },
         "Out of range: pressure 8500 bar is outside 0 bar to 8000 bar"},
        {"(p, h) pressure zero", [] { CO2::thermoPH(0.0, 3e5); }, "Out of range: pressure 0 bar is outside 0 bar to 8000 bar"},
        {"(p, s) pressure negative", [] { CO2::statePS(-1.0, 1500.0); }, "Out of range: pressure -1.000e-05 bar is outside 0 bar to 8000 bar"},
        {"(T, rho) density zero", [] { CO2::stateTRho(300.0, 0.0); }, "Out of range: T = 26.85 °C, rho = 0 kg/m³"},
        {"(T, rho) temperature above 2000 K", [] { CO2::stateTRho(2001.0, 10.0); },
         "Out of range: T = 1728 °C, rho = 10.00 kg/m³"},
        {"quality checked before the saturation temperature", [] { CO2::stateTX(304.1282, 2.0); },
         "Out of range: quality 2.0"},
        {"quality above 1 at any temperature", [] { CO2::stateTX(250.0, 1.5); }, "Out of range: quality 1.5"},
        {"(T, x) saturation temperature at Tc", [] { CO2::stateTX(304.1282, 0.5); },
         "Out of range: saturation temperature 30.98 °C must be from the triple point -56.56 °C to below the critical point 30.98 °C"},
        {"(p, x) quality below 0", [] { CO2::statePX(5e6, -0.1); }, "Out of range: quality -0.1"},
        {"(p, x) saturation pressure above pc", [] { CO2::statePX(8e6, 0.5); },
         "Out of range: saturation pressure 80.00 bar must be from the triple point 5.179 bar to below the critical pressure 73.77 bar"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row name
    // tells which one failed.
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.expected) << c.name;
}

// A range error carries the value, its range and its quantity, and reads in
// the units of the page that shows it.
TEST(CO2Error, RangeErrorsReadInThePageUnits) {
    struct Case {
        const char* name;
        std::function<void()> call;
        // The fields are quantity, offending value, lowest and highest, held in K or Pa whatever
        // units the message is shown in.
        CO2Error::ValueRange range;
        std::string us;
    };
    // The US texts are converted from the stored SI numbers, not from the rounded SI text. For
    // example, 8e6 Pa / 6894.757 is 1160.3, shown as 1160 psia, and 2000 K * 1.8 - 459.67 is
    // 3140.33, shown as 3140 °F. Whole numbers above four digits are kept in full, as in 116030
    // psia, while very large ones switch to an exponent.
    const Case cases[] = {
        {"pressure far above the range", [] { CO2::stateTP(300.0, 1e35); }, {Quantity::pressure, 1e35, 0, CO2::pmax},
         "Out of range: pressure 1.450e+31 psia is outside 0 psia to 116030 psia"},
        {"temperature far below the range", [] { CO2::thermoTP(-1e9, 1e6); },
         {Quantity::temperature, -1e9, CO2::Ttriple, CO2::Tmax},
         "Out of range: temperature -1.800e+09 °F is outside -69.80 °F to 3140 °F"},
        {"saturation pressure above pc", [] { CO2::statePX(8e6, 0.5); },
         {Quantity::pressure, 8e6, CO2::psatMin, CO2::pc},
         "Out of range: saturation pressure 1160 psia must be from the triple point 75.12 psia to below the "
         "critical pressure 1070 psia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached only when the call returns normally; without it, a missing error would pass
            // unnoticed because all the checks sit in the handler.
            ADD_FAILURE() << "no error";
        } catch (const CO2Error& e) {
            // The optional range has to be present before the lines below dereference it. A
            // failure here leaves the whole test, not just this row.
            ASSERT_TRUE(e.range());
            EXPECT_EQ(e.range()->quantity, c.range.quantity);
            // Exact equality is intended: the error must carry the input unrounded, since only the
            // text is allowed to lose digits.
            EXPECT_EQ(e.range()->value, c.range.value);
            EXPECT_EQ(e.range()->lowest, c.range.lowest);
            EXPECT_EQ(e.range()->highest, c.range.highest);
            EXPECT_EQ(e.unitMessage().text(UnitSystem::us), c.us);
            // what() is the SI rendering of the same unit message, so the two must stay identical.
            EXPECT_EQ(e.unitMessage().text(UnitSystem::si), e.what());
        }
    }
    // Errors of two values, or of none, carry no range.
    try {
        CO2::stateTRho(300.0, 0.0);
    } catch (const CO2Error& e) {
        EXPECT_FALSE(e.range());
        // Even without a range the message keeps both values convertible: 300 K * 1.8 - 459.67
        // gives 80.33 °F.
        EXPECT_EQ(e.unitMessage().text(UnitSystem::us), "Out of range: T = 80.33 °F, rho = 0 lb/ft³");
    }
}

TEST(CO2Error, BoundsThatAreAccepted) {
    // The triple-point temperature is an inclusive limit, unlike the critical temperature, which
    // is refused above.
    EXPECT_NO_THROW(CO2::saturationAtT(CO2::Ttriple));
    // The pressure limit lies between this value and the 517949.48 Pa refused above, so a shift of
    // a few thousandths of a pascal in the computed triple-point pressure breaks one of the two
    // tests.
    EXPECT_NO_THROW(CO2::saturationTemperature(517949.48205));
    // Both upper limits are inclusive, also when they are reached together.
    EXPECT_NO_THROW(CO2::thermoTP(2000.0, 8e8));
    EXPECT_NO_THROW(CO2::thermoTP(CO2::Ttriple, 8e8));
    EXPECT_NO_THROW(CO2::stateTRho(CO2::Ttriple, 1100.0));
}

// NaN and infinities are refused with the error of the input they hit, and
// never come back as a NaN state.
TEST(CO2Error, NonFiniteInputs) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string prefix;
    };
    // Converted values that are not finite print as a dash, whereas quality has no unit and prints
    // as nan. With (p, h) and (p, s) a NaN target is reported like plus infinity, as above the
    // valid range, and only minus infinity is reported as below it. For (h, s), a NaN enthalpy
    // likewise gives the same error as plus infinity, the one about 200 MPa.
    const Case cases[] = {
        {"sat T nan", [] { CO2::saturationAtT(notANumber); }, "Out of range: saturation temperature — °C"},
        {"sat p inf", [] { CO2::saturationAtP(infinity); }, "Out of range: saturation pressure — bar"},
        {"TP T nan", [] { CO2::thermoTP(notANumber, 1e6); }, "Out of range: temperature — °C"},
        {"TP T -inf", [] { CO2::stateTP(-infinity, 1e6); }, "Out of range: temperature — °C"},
        {"TP p nan", [] { CO2::thermoTP(300.0, notANumber); }, "Out of range: pressure — bar"},
        {"TP p inf", [] { CO2::stateTP(300.0, infinity); }, "Out of range: pressure — bar"},
        {"TRho rho inf", [] { CO2::stateTRho(300.0, infinity); }, "Out of range: T = 26.85 °C, rho = —"},
        {"TRho T nan", [] { CO2::stateTRho(notANumber, 100.0); }, "Out of range: T = — °C"},
        {"TX x nan", [] { CO2::stateTX(250.0, notANumber); }, "Out of range: quality nan"},
        {"TX T inf", [] { CO2::stateTX(infinity, 0.5); }, "Out of range: saturation temperature — °C"},
        {"PX p nan", [] { CO2::statePX(notANumber, 0.5); }, "Out of range: saturation pressure — bar"},
        {"PH p nan", [] { CO2::thermoPH(notANumber, 3e5); }, "Out of range: pressure — bar"},
        {"PH h nan", [] { CO2::statePH(1e7, notANumber); },
         "Out of range: enthalpy is above the valid range at this pressure"},
        {"PH h inf", [] { CO2::thermoPH(1e7, infinity); },
         "Out of range: enthalpy is above the valid range at this pressure"},
        {"PH h -inf", [] { CO2::thermoPH(5e6, -infinity); },
         "Out of range: enthalpy is below the valid range at this pressure (solid region)"},
        {"PS s inf", [] { CO2::thermoPS(2e7, infinity); },
         "Out of range: entropy is above the valid range at this pressure"},
        {"PS s nan", [] { CO2::statePS(1e5, notANumber); },
         "Out of range: entropy is above the valid range at this pressure"},
        {"HS h nan", [] { CO2::thermoHS(notANumber, 1500.0); },
         "Out of range: enthalpy/entropy pair needs a pressure above 200 MPa"},
        {"HS h inf", [] { CO2::stateHS(infinity, 1500.0); },
         "Out of range: enthalpy/entropy pair needs a pressure above 200 MPa"},
        {"HS h -inf", [] { CO2::thermoHS(-infinity, 1500.0); },
         "Out of range: enthalpy/entropy pair is below the triple-point pressure"},
        {"HS s nan", [] { CO2::thermoHS(4e5, notANumber); },
         "Out of range: entropy is above the valid range at this pressure"},
    };
    for (const Case& c : cases) {
        const std::string message = errorOf(c.call);
        // Only the start is compared, so a row may leave out the rest of the text. If the message
        // is shorter than the prefix, substr returns all of it, and "no error" therefore still
        // fails the comparison.
        EXPECT_EQ(message.substr(0, std::string(c.prefix).size()), c.prefix) << c.name << ": " << message;
    }
}

TEST(CO2State, DerivedValues) {
    const CO2State gas = CO2::stateTP(400.0, 1e6);
    EXPECT_NEAR(gas.Z(), gas.p / (gas.rho * CO2::R * gas.T), 1e-15);
    EXPECT_DOUBLE_EQ(gas.v(), 1.0 / gas.rho);
    // These values are optional, so they have to be present before they are dereferenced below.
    ASSERT_TRUE(gas.gamma() && gas.prandtl() && gas.kinematicViscosity());
    EXPECT_DOUBLE_EQ(*gas.gamma(), *gas.cp / *gas.cv);
    EXPECT_DOUBLE_EQ(*gas.prandtl(), *gas.cp * *gas.viscosity / *gas.conductivity);
    EXPECT_DOUBLE_EQ(*gas.kinematicViscosity(), *gas.viscosity / gas.rho);

    // A mixture with quality 0.4 has no gamma, Prandtl number or kinematic viscosity, and they
    // come back empty rather than as NaN. Z stays available, as it needs only p, rho and T.
    const CO2State wet = CO2::stateTX(270.0, 0.4);
    EXPECT_FALSE(wet.gamma());
    EXPECT_FALSE(wet.prandtl());
    EXPECT_FALSE(wet.kinematicViscosity());
    EXPECT_TRUE(std::isfinite(wet.Z()));
}

TEST(CO2State, EqualityIsFieldByField) {
    const CO2State a = CO2::stateTP(350.0, 1e7);
    CO2State b = a;
    EXPECT_EQ(a, b);
    // Clearing one optional field is enough to make two otherwise equal states differ.
    b.conductivity.reset();
    EXPECT_NE(a, b);
    CO2State c = a;
    c.h = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so a state holding one differs even from itself. A shortcut that
    // compares addresses or bytes would break this.
    EXPECT_NE(c, c);
}
