#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PlantDesign/PipeSizing.hpp"

namespace {

constexpr double inch = 0.0254;

double kelvin(double celsius) { return celsius + 273.15; }

struct PipeCase {
    const char* what;
    double requiredID;     // m
    double designPressure; // Pa g
    double designTemperature;
    const char* nps;
    const char* schedule;
    double id;             // m
    const char* wallCheck;
};

// Bores and walls from ASME B36.10M; t_req = P·OD / (2(S + 0.4P)).
const PipeCase pipeCases[] = {
    // "3/4" Sch 80 (0.742 in bore) is too small, "1" Sch 80 (0.957 in) is taken:
    // t_req = 1e7 · 0.033401 / (2 · 141.9e6) = 1.18 mm, 0.875 · 0.179 in = 3.98 mm.
    {"20 mm at 100 bar g, 300 °C", 0.020, 10e6, kelvin(300), "1", "80", 0.957 * inch,
     "t req 1.2 mm, Sch 80 4.0 mm (\u221212.5%)"},
    // 4 in Sch 80 at 79 bar g: t_req 3.2 mm against 0.875 · 0.337 in = 7.5 mm.
    {"90 mm at 79 bar g", 0.090, 7.9e6, kelvin(100), "4", "80", (4.5 - 2 * 0.337) * inch,
     "t req 3.2 mm, Sch 80 7.5 mm (\u221212.5%)"},
    // 400 bar g: the Sch 80 wall of "1" fails (t/OD 0.130 > 0.119), Sch 160 passes.
    {"Sch 160 when Sch 80 is too thin", 0.020, 40e6, kelvin(300), "1", "160", (1.315 - 0.5) * inch,
     "t req 4.3 mm, Sch 160 5.6 mm (\u221212.5%)"},
    {"zero bore takes the first row", 0.0, 1e6, kelvin(20), "1/2", "80", (0.84 - 0.294) * inch,
     "t req 0.1 mm, Sch 80 3.3 mm (\u221212.5%)"},
    // 700 bar g: no wall in the table holds it, whatever the bore.
    {"no wall passes", 0.001, 70e6, kelvin(300), "> 24", "\u2014", 0.6096,
     "outside the standard table; size individually"},
    {"bore beyond 24 in", 0.7, 1e6, kelvin(20), "> 24", "\u2014", 0.6096,
     "outside the standard table; size individually"},
};

TEST(PipeSizing, ChoosesFirstRowWhoseBoreAndWallPass) {
    for (const PipeCase& c : pipeCases) {
        SCOPED_TRACE(c.what);
        const auto choice = PipeSizing::choose(c.requiredID, c.designPressure, c.designTemperature);
        EXPECT_EQ(choice.nps, c.nps);
        EXPECT_EQ(choice.schedule, c.schedule);
        EXPECT_NEAR(choice.id, c.id, 1e-12);
        EXPECT_EQ(choice.wallCheck, c.wallCheck);
    }
}

TEST(PipeSizing, AllowableStressBandsByDesignTemperature) {
    // 1/2 in at 100 bar g: t_req = 1e7 · 0.021336 / (2 (S + 4e6)).
    struct Band { double celsius; const char* tReq; };
    const Band bands[] = {
        {343.0, "t req 0.8 mm"},  // 137.9 MPa carbon steel, inclusive
        {343.01, "t req 1.0 mm"}, // 100 MPa 316H
        {565.0, "t req 1.0 mm"},
        {565.01, "t req 0.7 mm"}, // 150 MPa nickel alloy
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(b.celsius);
        const auto choice = PipeSizing::choose(0.005, 10e6, kelvin(b.celsius));
        EXPECT_EQ(choice.nps, "1/2");
        EXPECT_EQ(choice.wallCheck.substr(0, 12), b.tReq);
    }
}

TEST(PipeSizing, UtilityFluidDensities) {
    struct Case { const char* name; double celsius; double rho; };
    const Case cases[] = {
        {"Pressurized water", 25, 994},
        {"Pressurized water", -5, 1000},
        {"Pressurized water", 0, 1000},
        {"Pressurized water", 320, 661},
        {"Pressurized water", 340, 610},
        {"Pressurized water", 400, 610},
        {"Therminol 66", 100, 947},
        {"Therminol VP-1 / Dowtherm A", 100, 985},
        {"Dowtherm Q", 100, 907},
        {"Syltherm 800", 100, 860},
        {"Solar salt (60/40 nitrate)", 500, 1772},
        {"Ethylene glycol 30%", 20, 1041},
        {"Ethylene glycol 50%", 20, 1074},
        {"Propylene glycol 30%", 20, 1026},
        {"Cooling oil nobody knows", 20, 1000},
        {"pressurized water", 25, 1000}, // exact match only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.celsius));
        EXPECT_NEAR(PipeSizing::fluidDensity(c.name, kelvin(c.celsius)), c.rho, 1e-9);
    }
    EXPECT_DOUBLE_EQ(PipeSizing::fluidDensity("Air / clean flue gas (1 atm)", 400), 101325 / (287.05 * 400));
    EXPECT_DOUBLE_EQ(PipeSizing::fluidDensity("Steam (atmospheric, superheated)", 500), 101325 / (461.5 * 500));
}

TEST(PipeSizing, OrificeLetters) {
    constexpr double in2 = 0.00064516;
    struct Case { double squareInches; const char* text; };
    const Case cases[] = {
        {-1, "D (0.110 in\u00b2)"},
        {0, "D (0.110 in\u00b2)"},
        {0.110, "D (0.110 in\u00b2)"},
        {0.111, "E (0.196 in\u00b2)"},
        {0.503, "G (0.503 in\u00b2)"},
        {0.504, "H (0.785 in\u00b2)"},
        {3.0, "M (3.600 in\u00b2)"},
        {26.0, "T (26.000 in\u00b2)"},
        {26.01, "larger than T: 26.0 in\u00b2, use multiple valves"},
        {100, "larger than T: 100.0 in\u00b2, use multiple valves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.squareInches);
        EXPECT_EQ(PipeSizing::orifice(c.squareInches * in2), c.text);
    }
    EXPECT_EQ(PipeSizing::orifice(NAN), "\u2014");
}

} // namespace
