// The fired heater's stack and draft, mass and volume, and its dimension and
// check rows, on a hand-made sizing with round figures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "HeatExchangers/FiredHeaterStack.hpp"

namespace {

using namespace FiredHeaterDesigner;

constexpr double pi = std::numbers::pi;

// The bare row sets no fin tip temperature, since there is no fin to have one.
Row bareRow() {
    Row r;
    r.bare = true;
    r.fin = "Bare";
    return r;
}

// The tip of 800 K (526.85 °C) stays off the check rows: the fin tip row reads 578 °C, which is
// bank.maxTip.
Row finnedRow(const char* fin) {
    Row r;
    r.bare = false;
    r.fin = fin;
    r.tip = 800;
    return r;
}

// 1 MW of fuel, flame 1800 °C, bridgewall 1000 °C, flue out at 420 °C, CO2
// out at 550 °C; 40 radiant tubes, a bank of 2 bare and 10 finned rows.
FiredSizing sizing() {
    FiredSizing z;
    // Temperatures are in kelvin and the rows print °C: 2073.15 K reads 1800 °C.
    z.T_f = 2073.15;
    z.T_fo = 693.15;
    z.T_co = 823.15;
    // Sum of the radiant 480 kW and the convection 320 kW set below; the radiant duty row's 60 %
    // is 480/800.
    z.Q = 800e3;
    z.p = 25e6;
    // Equals Q_r / A = 480 kW / 24 m². Keep the three in step when changing one.
    z.q_t = 20000;
    z.q_pk = 41400;
    z.T_mpk = 873.15;
    // Required wall, 4.42 mm against the 5 mm fitted. It is an optional: the tests reset it to
    // stand for a material with no allowable stress.
    z.t_min = 0.00442;
    z.d_o = 0.0603;
    // Half of the tube circle is the burner-to-tube clearance: 1.5 / 2 = 0.75 m.
    z.D_c = 1.5;
    z.D = 1.6809;
    z.pinch = 20;
    z.dpCold = 50000;
    // One density at every point lets the mass test check the CO2 inventory as plain density times
    // volume.
    z.rho_out = z.rho_ri = z.rho_ci = 150;

    RadiantSection& r = z.radiant;
    r.T_bw = 1273.15;
    r.Q_r = 480e3;
    // A round figure, not the exact tube surface, which would be 40 · π · 0.0603 · 3.2 = 24.25 m².
    // The area row must print 24.0.
    r.A = 24;
    r.emissivity = 0.134;
    r.exchangeFactor = 0.19;
    r.beamLength = 1.2;
    r.N_t = 40;
    r.t = 0.005;
    // Outside diameter less two walls: 0.0603 - 2 · 0.005.
    r.d_i = 0.0503;
    r.n_p = 2;
    r.L_t = 3.2;

    ConvectionBank& bank = z.bank;
    BankLayout& b = bank.layout;
    b.d_c = 0.0603;
    b.t_c = 0.0048;
    b.d_ic = 0.0507;
    b.L = 1.7;
    // Twice the tube diameter. With S_L = √3 · d_c the tubes stand on an equilateral triangle, and
    // three of them across give the box width W = 3 · 0.1206 = 0.3618 m.
    b.S_T = 0.1206;
    b.S_L = std::sqrt(3.0) * 0.0603;
    b.n_r = 3;
    b.W = 0.3618;
    b.n_cs = 3;
    // Fin height follows from this: (0.0983 - 0.0603) / 2 = 0.019 m, the 19 mm of the fins row.
    // The fin pitch and thickness in that row are not set here.
    b.D_f = 0.0983;
    bank.rows = {bareRow(), bareRow()};
    // Four rows with 11–13 Cr fins, then six with carbon steel, so twelve rows with the two bare
    // ones. The stack box height and the CO2 volume below count on twelve.
    for (int k = 0; k < 10; ++k) bank.rows.push_back(finnedRow(k < 4 ? "11–13 Cr" : "Carbon steel"));
    // Kept apart from the rows themselves: a test that changes the rows must change this count,
    // the tip and metal maxima and finList by hand, because nothing here recomputes them.
    bank.shieldCount = 2;
    bank.area = 118.14;
    bank.duty = 320e3;
    bank.dpFlue = 40;
    bank.finList = "11–13 Cr + Carbon steel";
    bank.maxTip = 851.15;
    bank.maxMetal = 820.15;

    z.stack.draft = Draft::natural;
    z.stack.draftLoss = 153.4;
    z.stack.stackDiameter = 0.37;
    z.stack.stackHeight = 18;
    // Twelve row pitches plus 0.6 m, about 1.85 m. StackAndFans expects stackAndDraft to arrive at
    // the same height by itself.
    z.stack.boxHeight = 12 * b.S_L + 0.6;

    z.burner.fuelInput = 1e6;
    // Flows are stored in kg/s, and the rows print them back in kg/h.
    z.burner.fuelFlow = 75.0 / 3600;
    z.burner.airFlow = 1420.0 / 3600;
    // Equal to the ambient air temperature below, so there is no preheating; the stack temperature
    // is likewise still the 420 °C at which the flue leaves the bank.
    z.burner.airAfterPreheater = 288.15;
    z.burner.stackTemperature = 693.15;
    z.burner.furnaceEfficiency = 0.79;

    // Per mole of fuel: 800000 J/mol over 0.016 kg/mol gives the 50 MJ/kg of the fuel row.
    z.flue.lhvMolar = 800000;
    z.flue.fuelMolarMass = 0.016;
    // Dry leaves out the second entry, the water: 0.3 / (1 + 8 + 0.3) = 3.2 %. The dew point comes
    // from water's share of the whole, 2 / 11.3 = 17.7 %.
    z.flue.flueMoles = {1, 2, 8, 0.3}; // 3.2 % O2 dry; water dew point 57.8 °C
    z.flue.flueMolarMass = 0.0277;
    z.flue.spec.excessAir = 0.15;
    z.flue.spec.airTemperature = 288.15;
    z.flue.spec.airPreheaterEffectiveness = 0;
    // 120 °C, the limit shown in the stack temperature check.
    z.flue.spec.minimumStackTemperature = 393.15;

    z.material = HXMaterial::named("Alloy 617");
    return z;
}

TEST(FiredHeaterRows, TheThirtyFourDimensionRows) {
    // Text rows carry their content in text with value 0; length and count rows carry it in value
    // with an empty text. Both fields are compared, so a row that fills the wrong one fails.
    struct Expected {
        const char* group;
        const char* name;
        GeometryKind kind;
        double value;
        const char* text;
    };
    using enum GeometryKind;
    // The order is part of what is tested: other tests pick rows by index, 3 for combustion air,
    // 29 for the air preheater and 31 for the draft. A row inserted before them shifts those
    // indices.
    const Expected expected[] = {
        {"Burner", "Fuel", text, 0, "Natural gas, LHV 50.00 MJ/kg"},
        {"Burner", "Fuel input (LHV)", text, 0, "1000.0 kW (75.00 kg/h)"},
        {"Burner", "Excess air", text, 0, "15 % (O₂ 3.2 % dry)"},
        {"Burner", "Combustion air", text, 0, "1420 kg/h at 15 °C"},
        {"Burner", "Adiabatic flame temperature", text, 0, "1800 °C"},
        {"Radiant", "Firebox inside diameter", length, 1.6809, ""},
        {"Radiant", "Radiant height", length, 3.2, ""},
        {"Radiant", "Tube circle diameter", length, 1.5, ""},
        {"Radiant", "Radiant tubes (vertical)", count, 40, ""},
        {"Radiant", "Tube OD", length, 0.0603, ""},
        {"Radiant", "Tube wall (UG-27 / API 530 elastic)", length, 0.005, ""},
        {"Radiant", "CO₂ passes", count, 2, ""},
        {"Radiant", "Radiant area (tube outside)", text, 0, "24.0 m²"},
        {"Radiant", "Radiant duty", text, 0, "480.0 kW (60 %)"},
        {"Radiant", "Bridgewall temperature", text, 0, "1000 °C"},
        {"Radiant", "Average / peak flux", text, 0, "20.0 / 41.4 kW/m²"},
        {"Radiant", "Gas emissivity, exchange factor", text, 0, "0.13, 0.19 (mean beam 1.20 m)"},
        {"Convection", "Tube OD", length, 0.0603, ""},
        {"Convection", "Tube wall", length, 0.0048, ""},
        {"Convection", "Tube length", length, 1.7, ""},
        {"Convection", "Tubes per row", count, 3, ""},
        {"Convection", "Bare shield rows", count, 2, ""},
        {"Convection", "Finned rows", count, 10, ""},
        {"Convection", "Fins", text, 0, "19 mm high, 6.0 per inch, 1.3 mm thick; 11–13 Cr + Carbon steel"},
        {"Convection", "CO₂ streams in parallel", count, 3, ""},
        {"Convection", "Box width × tube length", text, 0, "0.36 × 1.70 m"},
        {"Convection", "Convection area (outside, with fins)", text, 0, "118.1 m²"},
        {"Convection", "Convection duty", text, 0, "320.0 kW"},
        {"Stack", "Flue leaving the convection bank", text, 0, "420 °C"},
        {"Stack", "Air preheater", text, 0, "none"},
        {"Stack", "Stack temperature", text, 0, "420 °C"},
        {"Stack", "Draft", text, 0, "Natural draft, 153 Pa needed"},
        {"Stack", "Stack diameter", length, 0.37, ""},
        {"Stack", "Stack height above the convection box", length, 18, ""},
    };
    const std::vector<GeometryItem> rows = dimensionRows(sizing());
    // Fatal on a mismatch, since the loop indexes both lists by the same k and would otherwise run
    // past the shorter one.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const Expected& e = expected[k];
        // The group is needed in the trace because "Tube OD" occurs under both Radiant and
        // Convection.
        SCOPED_TRACE(std::string(e.group) + " / " + e.name);
        EXPECT_EQ(rows[k].group, e.group);
        EXPECT_EQ(rows[k].name, e.name);
        EXPECT_EQ(rows[k].kind, e.kind);
        // Exact comparison on purpose: dimensions must pass from the sizing to the row unrounded.
        EXPECT_EQ(rows[k].value, e.value);
        EXPECT_EQ(rows[k].text, e.text);
    }
}

TEST(FiredHeaterRows, DraftAndPreheaterTexts) {
    FiredSizing z = sizing();
    // The stack fields are written by hand because dimensionRows only reports the draft and fan
    // power it is given; choosing them is stackAndDraft's work.
    z.stack.preheated = true;
    z.stack.draft = Draft::balanced;
    z.stack.fanPower = 12345;
    z.flue.spec.airPreheaterEffectiveness = 0.7;
    z.burner.airAfterPreheater = 673.15;
    std::vector<GeometryItem> rows = dimensionRows(z);
    // The air temperature after the preheater, 673.15 K, shows in two rows: here and in the
    // preheater row.
    EXPECT_EQ(rows[3].text, "1420 kg/h at 400 °C");
    EXPECT_EQ(rows[29].text, "70 % effective, air to 400 °C");
    EXPECT_EQ(rows[31].text, "Balanced draft (FD + ID fans, 12.3 kW)");

    // Start again from the plain sizing so that no preheater setting leaks into the induced-draft
    // case.
    z = sizing();
    z.stack.draft = Draft::induced;
    z.stack.fanPower = 4460;
    rows = dimensionRows(z);
    EXPECT_EQ(rows[29].text, "none");
    EXPECT_EQ(rows[31].text, "Induced draft fan, 4.5 kW");
}

TEST(FiredHeaterRows, TheThirteenCheckRows) {
    // Fields in order: name, value, limit, verdict, note. The values are derived from the sizing,
    // for example 3.2 / 1.6809 = 1.90 for height over diameter and 50 kPa / 25 MPa = 0.20 % for
    // the pressure drop. ChecksAtTheirLimits picks these rows by index, so their order matters.
    const std::vector<MechanicalCheck> expected = {
        {"Radiant tube metal (peak)", "600 °C", "≤ 900 °C (Alloy 617)", true,
         "CO₂ out 550 °C + film and wall at peak flux 41.4 kW/m²"},
        {"Radiant tube wall", "5.00 mm", "≥ 4.42 mm at 615 °C", true,
         "elastic design; API 530 creep life to be checked by the vendor"},
        {"Average radiant flux", "20.0 kW/m²", "≤ 30 kW/m² suggested for sCO₂", true, ""},
        {"Bridgewall temperature", "1000 °C", "≤ 1,050 °C (refractory, NOx, convection tubes)", true, ""},
        {"Firebox height / diameter", "1.90", "≤ 2.75 (API 560, vertical cylindrical)", true, ""},
        {"Flame length (rule of thumb)", "2.0 m", "≤ 2/3 of 3.2 m height", true,
         "longer flames impinge on the shield rows"},
        {"Burner-to-tube clearance", "0.75 m", "≥ 0.45 m (guide)", true,
         "smaller fireboxes risk flame impingement on the tubes"},
        {"Bare shield rows", "2", "≥ 2 (API 560 practice)", true, ""},
        {"Fin tip temperature (max)", "578 °C", "CS 454 / 11–13Cr 593 / 18-8 815 °C", true, ""},
        {"Convection tube metal (max)", "547 °C", "≤ 900 °C", true, ""},
        {"Stack temperature", "420 °C", "≥ 120 °C (dew point 58 °C)", true, ""},
        {"CO₂ pressure drop", "0.50 bar (0.20 %)", "≤ 1.5 % of pressure", true, ""},
        {"Internal pinch", "20.0 K", "≥ 10 K", true, ""},
    };
    const std::vector<MechanicalCheck> checks = checkRows(sizing());
    ASSERT_EQ(checks.size(), expected.size());
    for (std::size_t k = 0; k < checks.size(); ++k) {
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(checks[k].name, expected[k].name);
        EXPECT_EQ(checks[k].value, expected[k].value);
        EXPECT_EQ(checks[k].limit, expected[k].limit);
        EXPECT_EQ(checks[k].ok, expected[k].ok);
        EXPECT_EQ(checks[k].note, expected[k].note);
    }
}

// In US customary every row with a number of a quantity reads in US units;
// rows whose numbers are percentages, ratios or counts read as in SI.
TEST(FiredHeaterRows, RowsInUSCustomary) {
    // Conversions start from the stored number, not from the SI text: the draft loss of 153.4 Pa
    // gives 0.02225 psi, whereas the printed 153 would give 0.02219. Heat duties and fuel input
    // stay in kW.
    const std::pair<const char*, const char*> texts[] = {
        {"Fuel", "Natural gas, LHV 21496 Btu/lb"},
        {"Fuel input (LHV)", "1000 kW (165.3 lb/h)"},
        {"Excess air", "15 % (O₂ 3.2 % dry)"},
        {"Combustion air", "3131 lb/h at 59.00 °F"},
        {"Adiabatic flame temperature", "3272 °F"},
        {"Radiant area (tube outside)", "258.3 ft²"},
        {"Radiant duty", "480.0 kW (60 %)"},
        {"Bridgewall temperature", "1832 °F"},
        {"Average / peak flux", "6340 Btu/(h·ft²) / 13124 Btu/(h·ft²)"},
        {"Gas emissivity, exchange factor", "0.13, 0.19 (mean beam 47.24 in)"},
        {"Fins", "0.7480 in high, 6.0 per inch, 0.05118 in thick; 11–13 Cr + Carbon steel"},
        {"Box width × tube length", "14.24 in × 66.93 in"},
        {"Convection area (outside, with fins)", "1272 ft²"},
        {"Convection duty", "320.0 kW"},
        {"Flue leaving the convection bank", "788.0 °F"},
        {"Air preheater", "none"},
        {"Stack temperature", "788.0 °F"},
        {"Draft", "Natural draft, 0.02225 psi needed"},
    };
    // Length and count rows are left out, as they hold a number and no text to convert.
    std::vector<GeometryItem> textRows;
    for (const GeometryItem& row : dimensionRows(sizing()))
        if (row.kind == GeometryKind::text) textRows.push_back(row);
    ASSERT_EQ(textRows.size(), std::size(texts));
    for (std::size_t k = 0; k < textRows.size(); ++k) {
        SCOPED_TRACE(texts[k].first);
        EXPECT_EQ(textRows[k].name, texts[k].first);
        EXPECT_EQ(textRows[k].textIn(UnitSystem::us), texts[k].second);
        // Asking for SI must return the stored text unchanged.
        EXPECT_EQ(textRows[k].textIn(UnitSystem::si), textRows[k].text);
    }

    struct Check {
        const char* name;
        const char* value;
        const char* limit;
        const char* note;
    };
    // Temperatures and temperature differences convert differently: 420 °C becomes 788 °F with the
    // offset of 32, but the pinch of 20 K becomes 36 °F by the factor 1.8 alone. There is no
    // verdict column, as this test compares only the texts.
    const Check checks[] = {
        {"Radiant tube metal (peak)", "1112 °F", "≤ 1652 °F (Alloy 617)",
         "CO₂ out 1022 °F + film and wall at peak flux 13124 Btu/(h·ft²)"},
        {"Radiant tube wall", "0.1969 in", "≥ 0.1740 in at 1139 °F",
         "elastic design; API 530 creep life to be checked by the vendor"},
        {"Average radiant flux", "6340 Btu/(h·ft²)", "≤ 9510 Btu/(h·ft²) suggested for sCO₂", ""},
        {"Bridgewall temperature", "1832 °F", "≤ 1922 °F (refractory, NOx, convection tubes)", ""},
        {"Firebox height / diameter", "1.90", "≤ 2.75 (API 560, vertical cylindrical)", ""},
        {"Flame length (rule of thumb)", "78.74 in", "≤ 2/3 of 126.0 in height", "longer flames impinge on the shield rows"},
        {"Burner-to-tube clearance", "29.53 in", "≥ 17.72 in (guide)", "smaller fireboxes risk flame impingement on the tubes"},
        {"Bare shield rows", "2", "≥ 2 (API 560 practice)", ""},
        {"Fin tip temperature (max)", "1072 °F", "CS 849.2 °F / 11–13Cr 1099 °F / 18-8 1499 °F", ""},
        {"Convection tube metal (max)", "1017 °F", "≤ 1652 °F", ""},
        {"Stack temperature", "788.0 °F", "≥ 248.0 °F (dew point 136.0 °F)", ""},
        {"CO₂ pressure drop", "7.252 psi (0.20 %)", "≤ 1.5 % of pressure", ""},
        {"Internal pinch", "36.00 °F", "≥ 18.00 °F", ""},
    };
    const std::vector<MechanicalCheck> rows = checkRows(sizing());
    ASSERT_EQ(rows.size(), std::size(checks));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(checks[k].name);
        EXPECT_EQ(rows[k].valueIn(UnitSystem::us), checks[k].value);
        EXPECT_EQ(rows[k].limitIn(UnitSystem::us), checks[k].limit);
        EXPECT_EQ(rows[k].noteIn(UnitSystem::us), checks[k].note);
        EXPECT_EQ(rows[k].valueIn(UnitSystem::si), rows[k].value);
        EXPECT_EQ(rows[k].limitIn(UnitSystem::si), rows[k].limit);
    }
}

// The rows without a value keep their dash, and the draft and preheater
// variants carry their numbers too.
TEST(FiredHeaterRows, VariantsInUSCustomary) {
    FiredSizing z = sizing();
    z.stack.preheated = true;
    z.stack.draft = Draft::balanced;
    z.stack.fanPower = 12345;
    z.flue.spec.airPreheaterEffectiveness = 0.7;
    z.burner.airAfterPreheater = 673.15;
    std::vector<GeometryItem> rows = dimensionRows(z);
    EXPECT_EQ(rows[29].textIn(UnitSystem::us), "70 % effective, air to 752.0 °F");
    // 12345 W reads 12.35 kW here but 12.3 kW in SI, because the US text shows more digits.
    EXPECT_EQ(rows[31].textIn(UnitSystem::us), "Balanced draft (FD + ID fans, 12.35 kW)");

    z = sizing();
    // maxTip and maxMetal keep their fixture values, so the dashes below must come from the rows
    // being absent and not from a zero maximum.
    z.bank.rows.clear();
    z.t_min.reset();
    const std::vector<MechanicalCheck> checks = checkRows(z);
    EXPECT_EQ(checks[1].limitIn(UnitSystem::us), "no allowable stress");
    EXPECT_EQ(checks[8].valueIn(UnitSystem::us), "—");
    EXPECT_EQ(checks[9].valueIn(UnitSystem::us), "—");
}

TEST(FiredHeaterRows, ChecksAtTheirLimits) {
    // Each case changes one sizing and looks at one check, by its index in checkRows. The changes
    // are lambdas without captures, which convert to the plain function pointer.
    struct Case {
        const char* what;
        void (*change)(FiredSizing&);
        std::size_t check;
        bool ok;
        const char* value; // "" to leave unchecked
        const char* limit;
    };
    // Most limits are tried on the limit and just past it, to pin down that equality passes. The
    // verdict uses the unrounded number, so a failing row can print its limit: a pinch of 9.99 K
    // reads "10.0 K" and still fails. The stack temperature is the exception with some slack:
    // 119.6 °C passes against 120 °C and 119.4 °C does not.
    const Case cases[] = {
        {"peak metal at the material's limit", [](FiredSizing& z) { z.T_mpk = 1173.15; }, 0, true, "900 °C", ""},
        {"peak metal past it", [](FiredSizing& z) { z.T_mpk = 1173.2; }, 0, false, "", ""},
        {"no allowable stress", [](FiredSizing& z) { z.t_min.reset(); }, 1, false, "5.00 mm", "no allowable stress"},
        {"wall thinner than needed", [](FiredSizing& z) { z.t_min = 0.00501; }, 1, false, "", "≥ 5.01 mm at 615 °C"},
        {"flux at 30 kW/m²", [](FiredSizing& z) { z.q_t = 30000; }, 2, true, "30.0 kW/m²", ""},
        {"flux past it", [](FiredSizing& z) { z.q_t = 30001; }, 2, false, "", ""},
        {"bridgewall at 1050 °C", [](FiredSizing& z) { z.radiant.T_bw = 1323.15; }, 3, true, "1050 °C", ""},
        {"bridgewall past it", [](FiredSizing& z) { z.radiant.T_bw = 1323.2; }, 3, false, "", ""},
        {"firebox too slender", [](FiredSizing& z) { z.radiant.L_t = 2.76 * z.D; }, 4, false, "2.76", ""},
        {"flame longer than 2/3 of the firebox", [](FiredSizing& z) { z.radiant.L_t = 2.9; }, 5, false, "2.0 m",
         "≤ 2/3 of 2.9 m height"},
        {"burner too near the tubes", [](FiredSizing& z) { z.D_c = 0.88; }, 6, false, "0.44 m", ""},
        {"one shield row", [](FiredSizing& z) { z.bank.shieldCount = 1; }, 7, false, "1", ""},
        {"fin tip past 815 °C", [](FiredSizing& z) { z.bank.maxTip = 1088.2; }, 8, false, "815 °C", ""},
        {"no finned row: no fin tip", [](FiredSizing& z) {
             // With bare rows only there is no fin to overheat, so the check passes with a dash
             // instead of a temperature.
             z.bank.rows = {bareRow(), bareRow()};
             z.bank.maxTip = 0;
         }, 8, true, "—", ""},
        {"no row: no fin tip", [](FiredSizing& z) {
             z.bank.rows.clear();
             z.bank.maxTip = 0;
         }, 8, true, "—", ""},
        {"no row: no convection metal", [](FiredSizing& z) {
             // The limit is still printed when there is no value to hold against it.
             z.bank.rows.clear();
             z.bank.maxMetal = 0;
         }, 9, true, "—", "≤ 900 °C"},
        {"no row: no shield row", [](FiredSizing& z) {
             // Unlike the temperature checks, an empty bank fails here: zero shield rows is a real
             // count below the two required.
             z.bank.rows.clear();
             z.bank.shieldCount = 0;
         }, 7, false, "0", ""},
        {"convection metal past the material", [](FiredSizing& z) { z.bank.maxMetal = 1173.2; }, 9, false, "900 °C", ""},
        {"stack 0.4 K below its minimum", [](FiredSizing& z) { z.burner.stackTemperature = 392.75; }, 10, true,
         "120 °C", ""},
        {"stack 0.6 K below it", [](FiredSizing& z) { z.burner.stackTemperature = 392.55; }, 10, false, "", ""},
        {"CO2 drop at 1.5 %", [](FiredSizing& z) { z.dpCold = 0.015 * z.p; }, 11, true, "3.75 bar (1.50 %)", ""},
        {"CO2 drop past it", [](FiredSizing& z) { z.dpCold = 0.0151 * z.p; }, 11, false, "", ""},
        {"pinch at 10 K", [](FiredSizing& z) { z.pinch = 10; }, 12, true, "10.0 K", ""},
        {"pinch below it", [](FiredSizing& z) { z.pinch = 9.99; }, 12, false, "10.0 K", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh sizing for each case, so that changes do not add up.
        FiredSizing z = sizing();
        c.change(z);
        const std::vector<MechanicalCheck> checks = checkRows(z);
        // Guards the indexing below, which reaches check 12.
        ASSERT_EQ(checks.size(), 13u);
        EXPECT_EQ(checks[c.check].ok, c.ok);
        // An empty string means the case makes no claim about this text.
        if (*c.value) {
            EXPECT_EQ(checks[c.check].value, c.value);
        }
        if (*c.limit) {
            EXPECT_EQ(checks[c.check].limit, c.limit);
        }
    }
}

TEST(FiredHeaterStack, DraftChoice) {
    struct Case {
        double height;
        bool preheated;
        Draft draft;
    };
    // A natural stack is accepted up to and including 30 m, and a fan takes over above that.
    // Preheating decides first: it gives balanced draft at 6 m as well as at 80 m.
    const Case cases[] = {
        {6, false, Draft::natural},   {30, false, Draft::natural}, {30.1, false, Draft::induced},
        {6, true, Draft::balanced},   {80, true, Draft::balanced},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseDraft(c.height, c.preheated), c.draft) << c.height;
    // The height is rounded to whole metres in the message, so 30.1 m reads 30.
    EXPECT_EQ(naturalDraftWarning(30.1),
              "Natural draft would need a 30 m stack; an induced-draft fan is assumed instead.");
}

TEST(FiredHeaterStack, StackAndFans) {
    const FiredSizing z = sizing();
    const double m_g = 0.42;
    const double R = 8.314462;
    // The sizing's own stack is not passed in: results are computed afresh, and the fixture's
    // 153.4 Pa draft loss and 18 m height play no part in this test.
    const auto stackOf = [&](const FiredSizing& s) {
        return stackAndDraft(s.radiant, s.bank, s.burner, s.flue, m_g, s.T_fo);
    };

    const StackDraft natural = stackOf(z);
    // Ideal gas at 101325 Pa: about 0.487 kg/m³ for the flue at 420 °C, against 1.220 for the air
    // at 15 °C. That difference is what drives the draft.
    const double rho_st = z.flue.flueMolarMass * 101325 / (R * z.burner.stackTemperature);
    const double rho_air = 0.02885 * 101325 / (R * z.flue.spec.airTemperature);
    EXPECT_EQ(natural.draft, Draft::natural);
    EXPECT_FALSE(natural.preheated);
    EXPECT_FALSE(natural.fans());
    EXPECT_EQ(natural.fanPower, 0);
    EXPECT_EQ(natural.stackHeight, natural.naturalHeight);
    // A fixed 25 Pa, the bank's own loss, and 1.5 velocity heads at 8 m/s (64 is the speed
    // squared): 25 + 40 + 23.4 = 88.4 Pa.
    EXPECT_NEAR(natural.draftLoss, 25 + z.bank.dpFlue + 1.5 * rho_st * 64 / 2, 1e-9);
    EXPECT_NEAR(natural.boxHeight, 12 * z.bank.layout.S_L + 0.6, 1e-12);
    // The stack supplies only what the draft of the hot boxes leaves over, with a 20 % margin and
    // never less than 6 m.
    EXPECT_NEAR(natural.naturalHeight,
                std::max(6.0, 1.2 * (natural.draftLoss - natural.boxDraft) / (9.81 * (rho_air - rho_st))), 1e-9);
    // The stack carries the flue at 8 m/s.
    EXPECT_NEAR(m_g / (rho_st * pi * natural.stackDiameter * natural.stackDiameter / 4), 8, 1e-9);

    // Air more than 5 K above ambient: balanced draft, whatever the stack.
    FiredSizing pre = z;
    pre.burner.airAfterPreheater = z.flue.spec.airTemperature + 5.1;
    const StackDraft balanced = stackOf(pre);
    EXPECT_EQ(balanced.draft, Draft::balanced);
    EXPECT_TRUE(balanced.fans());
    // With fans the stack no longer makes the draft, and its height is a fixed 8 m.
    EXPECT_EQ(balanced.stackHeight, 8);
    // Volume flow times pressure rise over an efficiency of 0.7, for two fans: the air at 1500 Pa
    // takes about 693 W and the flue at 1200 Pa plus the bank loss about 1528 W.
    EXPECT_NEAR(balanced.fanPower,
                (pre.burner.airFlow / rho_air) * 1500 / 0.7 + (m_g / rho_st) * (1200 + z.bank.dpFlue) / 0.7, 1e-9);
    // Exactly 5 K does not count as preheated, so the choice falls back to the stack height.
    pre.burner.airAfterPreheater = z.flue.spec.airTemperature + 5;
    EXPECT_EQ(stackOf(pre).draft, Draft::natural);

    // A lossy bank needs a tall stack: an induced-draft fan instead.
    FiredSizing lossy = z;
    // The bank loss alone rises from 40 to 400 Pa, which lifts the needed height above the 30 m
    // limit of chooseDraft.
    lossy.bank.dpFlue = 400;
    const StackDraft induced = stackOf(lossy);
    EXPECT_GT(induced.naturalHeight, 30);
    EXPECT_EQ(induced.draft, Draft::induced);
    EXPECT_EQ(induced.stackHeight, 8);
    // One fan on the flue side only: 150 Pa plus the bank loss, about 678 W.
    EXPECT_NEAR(induced.fanPower, (m_g / rho_st) * (150 + 400) / 0.7, 1e-9);

    // The boxes alone out-draw the losses: the stack is still 6 m.
    FiredSizing tall = z;
    // A 60 m firebox is a tall column of hot gas, so its draft exceeds the losses and the formula
    // alone would ask for a negative height.
    tall.radiant.L_t = 60;
    const StackDraft six = stackOf(tall);
    EXPECT_GT(six.boxDraft, six.draftLoss);
    EXPECT_EQ(six.stackHeight, 6);

    // A stack no lighter than the air counts a density difference of 0.05.
    for (double T_st : {z.flue.spec.airTemperature * z.flue.flueMolarMass / 0.02885, 200.0}) {
        FiredSizing cold = z;
        cold.burner.stackTemperature = T_st;
        const StackDraft s = stackOf(cold);
        // naturalHeight is compared and not stackHeight, which becomes 8 m once a fan is chosen.
        EXPECT_NEAR(s.naturalHeight, std::max(6.0, 1.2 * (s.draftLoss - s.boxDraft) / (9.81 * 0.05)), 1e-9) << T_st;
    }
}

TEST(FiredHeaterStack, MassInventoryAndEnvelope) {
    FiredSizing z = sizing();
    const FiredMass natural = massAndVolume(z);
    // Only the draft type changes between the two calls, so the difference in mass is the 600 kg
    // allowed for the fans.
    z.stack.draft = Draft::balanced;
    const FiredMass fans = massAndVolume(z);
    EXPECT_NEAR(fans.mass - natural.mass, 600, 1e-9);
    EXPECT_GT(natural.mass, 0);

    // One CO2 density throughout: the inventory is that density times the
    // volume without its 15 % allowance.
    EXPECT_NEAR(natural.co2Inventory, 150 * natural.co2Volume / 1.15, 1e-9);
    const BankLayout& b = z.bank.layout;
    // Inside volume of the 40 radiant tubes and of 12 rows of 3 convection tubes: 0.254 + 0.124 =
    // 0.378 m³, hence an inventory of about 56.7 kg at 150 kg/m³.
    const double V = 40 * 3.2 * pi * 0.0503 * 0.0503 / 4 + 12 * 3 * 1.7 * pi * b.d_ic * b.d_ic / 4;
    EXPECT_NEAR(natural.co2Volume, 1.15 * V, 1e-12);

    // The longer of shell and convection tubes, each with its own allowance: here the tubes win,
    // 2.3 m against 2.08 m.
    EXPECT_NEAR(natural.envelope[0], std::max(z.D + 0.4, 1.7 + 0.6), 1e-12);
    EXPECT_NEAR(natural.envelope[1], z.D + 0.4, 1e-12);
    // Heights stacked up: convection box, firebox, stack and 1.5 m more, 1.85 + 3.2 + 18 + 1.5 =
    // 24.55 m.
    EXPECT_NEAR(natural.envelope[2], z.stack.boxHeight + 3.2 + 18 + 1.5, 1e-12);
}

} // namespace
