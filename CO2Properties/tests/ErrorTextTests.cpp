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

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The description of the CO2Error thrown by `call`, or "no error".
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CO2Error& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other exception: ") + e.what();
    }
    return "no error";
}

} // namespace

TEST(CO2Phase, RawTextsInCaseOrder) {
    const char* texts[] = {"Liquid", "Gas", "Two-phase", "Supercritical", "Supercritical gas",
                           "Supercritical liquid"};
    ASSERT_EQ(allCO2Phases.size(), 6u);
    for (std::size_t i = 0; i < allCO2Phases.size(); ++i) {
        EXPECT_EQ(rawValue(allCO2Phases[i]), texts[i]);
        EXPECT_EQ(phaseFromRaw(texts[i]), allCO2Phases[i]);
    }
    EXPECT_EQ(phaseFromRaw("Supercritical gas"), CO2Phase::supercriticalGas);
    EXPECT_EQ(phaseFromRaw("supercritical gas"), std::nullopt);
    EXPECT_EQ(phaseFromRaw(""), std::nullopt);
    EXPECT_EQ(std::hash<CO2Phase>{}(CO2Phase::gas), std::hash<std::string_view>{}("Gas"));
}

TEST(CO2Error, DescriptionCarriesThePrefix) {
    const CO2Error converge = CO2Error::noConvergence("p from h and s");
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
    const Case cases[] = {
        {"saturation temperature at Tc", [] { CO2::saturationAtT(304.1282); },
         "Out of range: saturation temperature 304.1282 K must be between triple point and critical point"},
        {"saturation temperature below the triple point", [] { CO2::saturationAtT(216.5); },
         "Out of range: saturation temperature 216.5 K must be between triple point and critical point"},
        {"saturation pressure at pc", [] { CO2::saturationTemperature(7377300.0); },
         "Out of range: saturation pressure 7377300.0 Pa must be between triple point and critical pressure"},
        {"saturation pressure below the triple point", [] { CO2::saturationAtP(517949.48); },
         "Out of range: saturation pressure 517949.48 Pa must be between triple point and critical pressure"},
        {"temperature above 2000 K", [] { CO2::thermoTP(2000.001, 1e6); },
         "Out of range: temperature 2000.001 K is outside 216.592–2000.0 K"},
        {"temperature below the triple point, three decimals", [] { CO2::stateTP(100.0, 1e6); },
         "Out of range: temperature 100.000 K is outside 216.592–2000.0 K"},
        {"pressure zero", [] { CO2::thermoTP(300.0, 0.0); },
         "Out of range: pressure 0.0 Pa is outside 0–800000000.0 Pa"},
        {"pressure above 800 MPa", [] { CO2::stateTP(300.0, 8.5e8); },
         "Out of range: pressure 850000000.0 Pa is outside 0–800000000.0 Pa"},
        {"(p, h) pressure zero", [] { CO2::thermoPH(0.0, 3e5); }, "Out of range: pressure 0.0 Pa"},
        {"(p, s) pressure negative", [] { CO2::statePS(-1.0, 1500.0); }, "Out of range: pressure -1.0 Pa"},
        {"(T, rho) density zero", [] { CO2::stateTRho(300.0, 0.0); }, "Out of range: T = 300.0 K, rho = 0.0 kg/m3"},
        {"(T, rho) temperature above 2000 K", [] { CO2::stateTRho(2001.0, 10.0); },
         "Out of range: T = 2001.0 K, rho = 10.0 kg/m3"},
        {"quality checked before the saturation temperature", [] { CO2::stateTX(304.1282, 2.0); },
         "Out of range: quality 2.0"},
        {"quality above 1 at any temperature", [] { CO2::stateTX(250.0, 1.5); }, "Out of range: quality 1.5"},
        {"(T, x) saturation temperature at Tc", [] { CO2::stateTX(304.1282, 0.5); },
         "Out of range: saturation temperature 304.1282 K must be between triple point and critical point"},
        {"(p, x) quality below 0", [] { CO2::statePX(5e6, -0.1); }, "Out of range: quality -0.1"},
        {"(p, x) saturation pressure above pc", [] { CO2::statePX(8e6, 0.5); },
         "Out of range: saturation pressure 8000000.0 Pa must be between triple point and critical pressure"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.call), c.expected) << c.name;
}

TEST(CO2Error, BoundsThatAreAccepted) {
    EXPECT_NO_THROW(CO2::saturationAtT(CO2::Ttriple));
    EXPECT_NO_THROW(CO2::saturationTemperature(517949.48205));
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
    const Case cases[] = {
        {"sat T nan", [] { CO2::saturationAtT(notANumber); }, "Out of range: saturation temperature nan K"},
        {"sat p inf", [] { CO2::saturationAtP(infinity); }, "Out of range: saturation pressure inf Pa"},
        {"TP T nan", [] { CO2::thermoTP(notANumber, 1e6); }, "Out of range: temperature nan K"},
        {"TP T -inf", [] { CO2::stateTP(-infinity, 1e6); }, "Out of range: temperature -inf K"},
        {"TP p nan", [] { CO2::thermoTP(300.0, notANumber); }, "Out of range: pressure nan Pa"},
        {"TP p inf", [] { CO2::stateTP(300.0, infinity); }, "Out of range: pressure inf Pa"},
        {"TRho rho inf", [] { CO2::stateTRho(300.0, infinity); }, "Out of range: T = 300.0 K, rho = inf"},
        {"TRho T nan", [] { CO2::stateTRho(notANumber, 100.0); }, "Out of range: T = nan K"},
        {"TX x nan", [] { CO2::stateTX(250.0, notANumber); }, "Out of range: quality nan"},
        {"TX T inf", [] { CO2::stateTX(infinity, 0.5); }, "Out of range: saturation temperature inf K"},
        {"PX p nan", [] { CO2::statePX(notANumber, 0.5); }, "Out of range: saturation pressure nan Pa"},
        {"PH p nan", [] { CO2::thermoPH(notANumber, 3e5); }, "Out of range: pressure nan Pa"},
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
        EXPECT_EQ(message.substr(0, std::string(c.prefix).size()), c.prefix) << c.name << ": " << message;
    }
}

TEST(CO2State, DerivedValues) {
    const CO2State gas = CO2::stateTP(400.0, 1e6);
    EXPECT_NEAR(gas.Z(), gas.p / (gas.rho * CO2::R * gas.T), 1e-15);
    EXPECT_DOUBLE_EQ(gas.v(), 1.0 / gas.rho);
    ASSERT_TRUE(gas.gamma() && gas.prandtl() && gas.kinematicViscosity());
    EXPECT_DOUBLE_EQ(*gas.gamma(), *gas.cp / *gas.cv);
    EXPECT_DOUBLE_EQ(*gas.prandtl(), *gas.cp * *gas.viscosity / *gas.conductivity);
    EXPECT_DOUBLE_EQ(*gas.kinematicViscosity(), *gas.viscosity / gas.rho);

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
    b.conductivity.reset();
    EXPECT_NE(a, b);
    CO2State c = a;
    c.h = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(c, c);
}
