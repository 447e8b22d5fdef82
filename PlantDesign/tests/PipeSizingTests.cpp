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
    // 275 bar g at 100 °C: no carbon-steel row holds (10 in Sch 160 needs
    // 25.2 mm against 25.0 mm); 8 in with 20.2 / 0.875 → 23.5 mm leaves a
    // 172 mm bore, 10 in with 25.2 / 0.875 → 29.0 mm 215 mm.
    {"calculated carbon-steel wall", 0.18, 27.5e6, kelvin(100), "10", "\u2014", 0.27305 - 2 * 0.029,
     "t req 25.2 mm, calculated wall 29.0 mm (25.4 mm \u221212.5%); heavy wall: confirm with the piping supplier"},
    // 316H at 450 °C: 4 in with 16.5 mm has an 81 mm bore, 6 in with
    // 20.8 / 0.875 → 24.0 mm has 120 mm.
    {"calculated 316H wall", 0.1, 27.5e6, kelvin(450), "6", "\u2014", 0.168275 - 2 * 0.024,
     "t req 20.8 mm, calculated wall 24.0 mm (21.0 mm \u221212.5%); heavy wall: confirm with the piping supplier"},
    // 300 bar g at 600 °C: no schedule holds; 8 in with its 23.5 mm wall has a
    // 172 mm bore, 10 in with 25.3 / 0.875 = 28.9 → 29.0 mm has 215 mm.
    {"calculated wall", 0.2, 30e6, kelvin(600), "10", "\u2014", 0.27305 - 2 * 0.029,
     "t req 25.3 mm, calculated wall 29.0 mm (25.4 mm \u221212.5%); heavy wall: confirm with the piping "
     "supplier"},
    // 700 bar g: every schedule fails; 1/2 in with a 4.5 / 0.875 → 5.5 mm
    // wall still has a 10.3 mm bore.
    {"calculated wall on the smallest size", 0.001, 70e6, kelvin(300), "1/2", "\u2014", 0.021336 - 2 * 0.0055,
     "t req 4.5 mm, calculated wall 5.5 mm (4.8 mm \u221212.5%); heavy wall: confirm with the piping supplier"},
    // Beyond the 24 in row the line keeps the bore it needs.
    {"bore beyond 24 in", 0.7, 1e6, kelvin(20), "> 24", "\u2014", 0.7,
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
        // The table gives no stronger material at these temperatures.
        EXPECT_EQ(choice.material, PipeSizing::material(c.designTemperature));
        if (choice.nps != "> 24") {
            EXPECT_GE(choice.id, c.requiredID);
            EXPECT_GT(choice.wall, 0);
        }
    }
}

TEST(PipeSizing, CalculatedWallHoldsThePressureOnTheSmallestDiameterThatFits) {
    // Over a spread of pressures and bores past the schedules: the wall less
    // tolerance holds eq. 3a, is whole half millimetres, and the next smaller
    // diameter with its own wall would not give the bore.
    const double ods[] = {0.84, 1.05, 1.315, 1.66, 1.9, 2.375, 2.875, 3.5, 4.5,
                          6.625, 8.625, 10.75, 12.75, 14.0, 16.0, 18.0, 20.0, 24.0};
    const double S = 150e6;
    for (double P : {31e6, 40e6, 55e6}) {
        for (double required : {0.12, 0.2, 0.3}) {
            SCOPED_TRACE(std::to_string(P) + " " + std::to_string(required));
            const auto c = PipeSizing::choose(required, P, kelvin(650));
            ASSERT_EQ(c.schedule, "\u2014");
            ASSERT_GT(c.wall, 0);
            const double od = c.id + 2 * c.wall;
            EXPECT_GE(c.id, required);
            EXPECT_GE(0.875 * c.wall, P * od / (2 * (S + 0.4 * P)));
            EXPECT_NEAR(std::remainder(c.wall, 0.0005), 0, 1e-12);
            std::size_t row = 0;
            while (std::abs(ods[row] * inch - od) > 1e-9) ++row;
            if (row > 0) {
                const double smaller = ods[row - 1] * inch;
                const double wall = std::ceil(P * smaller / (2 * (S + 0.4 * P)) / 0.875 / 0.0005 - 1e-7) * 0.0005;
                EXPECT_LT(smaller - 2 * wall, required);
            }
        }
    }
}

TEST(PipeSizing, SizeTexts) {
    EXPECT_EQ(PipeSizing::sizeText("4", "160", 0.0135), "4\" Sch 160");
    EXPECT_EQ(PipeSizing::sizeText("1-1/2", "80", 0.00508), "1-1/2\" Sch 80");
    EXPECT_EQ(PipeSizing::sizeText("10", "\u2014", 0.0315), "10\" \u00b7 31.5 mm wall (calculated)");
    EXPECT_EQ(PipeSizing::sizeText("> 24", "\u2014", 0), "> 24\"");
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
