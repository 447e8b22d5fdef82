/*
 * Checks the alarm table: its texts and order for the three cycle layouts, then the numeric limits
 * and the basis text that explains them. Each test sets plant conditions in the fixture, has the
 * alarm rows computed from the resulting cycle, and picks a row by tag. Pressures and temperatures
 * are in Pa and K, while shaft speed, flows and generator power are in percent of their design or
 * rated value. Where a limit switches between rules, the case tables hold one input on each side
 * of the switch, so limit and basis text are checked together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlantDesign/RunParameterDesign.hpp"
#include "PlantFixtures.hpp"

namespace {

using namespace RunParameterDesign;

// Finds a row by tag, so the numeric tests don't depend on row order. The returned reference
// points into the caller's vector, which therefore has to be a named variable that outlives it. A
// missing tag throws and fails the test by name.
const AlarmLimit& row(const std::vector<AlarmLimit>& rows, const std::string& tag) {
    for (const auto& r : rows)
        if (r.tag == tag) return r;
    throw std::runtime_error("no row " + tag);
}

std::vector<AlarmLimit> alarmsFor(const PlantFixtures::Conditions& c, double HP = 27500000, double LP = 8500000) {
    return alarmLimits(PlantFixtures::cycle(c), PlantOptions{}, HP, LP);
}

// Compares by index, so the order of the rows is fixed here as well as their wording. A new,
// removed or moved alarm has to be matched in this table.
TEST(AlarmLimits, ThirteenRowsWithTheirTextsInEveryLayout) {
    struct Text { const char* tag; const char* variable; PlantQuantity q; const char* action; };
    const Text texts[] = {
        {"PT-102", "High-side pressure", PlantQuantity::pressure,
         "HH: trip XV-101, open turbine bypass PV-103, divert heat source"},
        {"PT-101", "Compressor suction pressure", PlantQuantity::pressure,
         "L: add inventory (PV-101). LL: unload / trip (critical-point margin). H/HH: let down to TK-101 (PV-102), "
         "then trip"},
        {"TT-101", "Compressor inlet temperature", PlantQuantity::temperature,
         "L/LL: reduce cooling (TV-101), LL trips compressor. H/HH: more cooling, unload"},
        {"TT-103", "Expander inlet temperature", PlantQuantity::temperature,
         "HH: trip XV-101, open PV-103, divert heat source (TV-102)"},
        {"TT-104", "Expander outlet temperature", PlantQuantity::temperature,
         "HH: trip (recuperator hot-end protection)"},
        {"ST-101", "Shaft speed (% of design)", PlantQuantity::percent,
         "HH: overspeed trip - XV-101 closes, PV-103 opens, generator load bank / brake"},
        {"VT-101", "Shaft vibration (% of baseline)", PlantQuantity::percent, "HH: trip"},
        {"TT-111", "Bearing temperature", PlantQuantity::temperature, "HH: trip"},
        {"TT-202", "Heat-source return temperature", PlantQuantity::temperature,
         "L: reduce heat extraction (freeze/condensation protection). H: heat not being absorbed"},
        {"FT-301", "Cooling flow (% of design)", PlantQuantity::percent,
         "LL: unload and trip (compressor inlet would rise toward the critical point)"},
        {"TT-302", "Cooling return temperature", PlantQuantity::temperature, "H: check cooling supply"},
        {"FT-101", "CO₂ flow (% of design)", PlantQuantity::percent,
         "L: anti-surge FV-101 opens (FIC-101). LL: compressor trip"},
        {"JT-101", "Generator power (% of rated)", PlantQuantity::percent, "HH: reduce heat input / trip"},
    };
    // The same table serves the three layouts: even the simple cycle, which has no recuperator,
    // keeps the TT-104 row with its recuperator text.
    for (CycleLayout layout : {CycleLayout::simple, CycleLayout::recuperated, CycleLayout::recompression}) {
        const auto rows = design(PlantFixtures::cycle(layout), PlantOptions{}).alarms;
        // ASSERT rather than EXPECT, because the loop below indexes 13 rows and would read past
        // the end of a shorter list.
        ASSERT_EQ(rows.size(), 13u);
        for (std::size_t i = 0; i < 13; ++i) {
            SCOPED_TRACE(texts[i].tag);
            EXPECT_EQ(rows[i].tag, texts[i].tag);
            EXPECT_EQ(rows[i].variable, texts[i].variable);
            EXPECT_EQ(rows[i].quantity, texts[i].q);
            EXPECT_EQ(rows[i].action, texts[i].action);
        }
    }
}

// Covers the rows whose limits follow one plain rule from the normal value. PT-101, TT-101 and
// TT-202 choose between rules and have their own tests below.
TEST(AlarmLimits, FixedRowsAndTheirBases) {
    PlantFixtures::Conditions c;
    const auto rows = alarmsFor(c);
    // An empty optional means that the alarm level must be absent, which differs from a limit of
    // 0.
    struct Fixed {
        const char* tag; double normal;
        std::optional<double> ll, l, h, hh;
        const char* basis;
    };
    const double T3 = 823.15, T4 = 693.15;
    // PT-102 shows the arithmetic: the set pressure is 27 500 000 + 101 325 = 27 601 325 Pa
    // absolute, 2 601 325 Pa above normal. H lies at 33 % of that gap (25 858 437.25) and HH at 66
    // % (26 716 874.5), so both come before the safety valve opens. L is 85 % of the normal 25
    // MPa.
    const Fixed fixed[] = {
        {"PT-102", 25e6, std::nullopt, 21250000, 25858437.25, 26716874.5,
         "Between normal pressure and PSV-101 set (MAWP)"},
        {"TT-103", T3, std::nullopt, T3 - 30, T3 + 10, T3 + 20, "HH not above the design temperature of the hot section"},
        {"TT-104", T4, std::nullopt, std::nullopt, T4 + 15, T4 + 30, "Recuperator hot-end design temperature"},
        {"ST-101", 100, std::nullopt, std::nullopt, 105, 110,
         "Typical API 612/670 practice; confirm with the machine design (Phase 4)"},
        {"VT-101", 100, std::nullopt, std::nullopt, 150, 250,
         "Set per machine supplier / API 670 after commissioning baseline"},
        {"TT-111", 353.15, std::nullopt, std::nullopt, 383.15, 393.15,
         "Oil-lubricated tilting-pad typical; gas/foil bearings per supplier"},
        {"FT-301", 100, 60, 80, std::nullopt, std::nullopt, "Percent of design flow"},
        {"TT-302", 308.15, std::nullopt, std::nullopt, 313.15, std::nullopt, "+5 K"},
        {"FT-101", 100, 50, 65, 110, std::nullopt,
         "Preliminary; replaced by the surge line from the compressor map (Phase 5)"},
        {"JT-101", 100, std::nullopt, std::nullopt, 105, 115, "Percent of rated gross output"},
    };
    // Compares presence first and value second. A failed ASSERT inside the lambda leaves only the
    // lambda, which prevents reading an empty optional while the remaining levels of the row are
    // still checked.
    auto expectLimit = [](const std::optional<double>& got, const std::optional<double>& want, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(got.has_value(), want.has_value());
        if (want) { EXPECT_NEAR(*got, *want, 1e-6); }
    };
    for (const Fixed& f : fixed) {
        SCOPED_TRACE(f.tag);
        const auto& a = row(rows, f.tag);
        EXPECT_NEAR(a.normal, f.normal, 1e-9);
        expectLimit(a.lowLow, f.ll, "LL");
        expectLimit(a.low, f.l, "L");
        expectLimit(a.high, f.h, "H");
        expectLimit(a.highHigh, f.hh, "HH");
        EXPECT_EQ(a.basis, f.basis);
    }
    // The HH of the expander inlet never exceeds its design temperature:
    // 550 °C + 25 K → 575 °C, above T3 + 20 K; at 552 °C it is 580 °C > 572 °C.
    c.T3 = 823.15 + 2;
    // At 552 °C the HH is the smaller of 572 °C (T3 + 20 K) and the design temperature of 580 °C,
    // so the 20 K rule still decides.
    const auto warmer = alarmsFor(c);
    EXPECT_NEAR(*row(warmer, "TT-103").highHigh, 825.15 + 20, 1e-9);
    PlantOptions tight;
    tight.designTemperatureMargin = 5;
    // Called directly because alarmsFor fixes the default options. With a 5 K margin, 552 + 5 =
    // 557 °C rounds up to 560 °C, which is now the smaller value and caps HH.
    const auto tighter = alarmLimits(PlantFixtures::cycle(c), tight, 27500000, 8500000);
    EXPECT_NEAR(*row(tighter, "TT-103").highHigh,
                560 + 273.15, 1e-9) << "DT(552 °C) with 5 K = 560 °C, below T3 + 20 K";
}

// LL on suction pressure depends on cycle type and distance from the critical point. The margin
// limit is 7 377 300 + 100 000 = 7 477 300 Pa. At 8 MPa it beats 0.92 · 8 = 7.36 MPa, while at 9
// MPa 8.28 MPa is higher and wins. The transcritical case and the 7.4 MPa case, whose normal
// pressure is already below the margin limit, expect 90 % of normal instead.
TEST(AlarmLimits, SuctionPressureCriticalMargin) {
    struct Case {
        CycleType type; double P_lo; double lowLow; const char* basis;
    };
    const char* critical = "LL kept at least 1 bar above the critical pressure 73.8 bar";
    const Case cases[] = {
        {CycleType::brayton, 8000000, 7477300, critical},
        {CycleType::brayton, 9000000, 8280000, critical},     // 0.92 · P_lo governs
        // 0.95 · 7.6 MPa = 7.22 MPa lies below the critical pressure: the text
        // must not claim the margin the limit does not keep.
        {CycleType::brayton, 7600000, 7220000, "Percent of normal"},
        {CycleType::brayton, 7400000, 6660000, "Percent of normal"},
        {CycleType::transcritical, 8000000, 7200000, "Percent of normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.P_lo);
        PlantFixtures::Conditions cond;
        cond.cycleType = c.type;
        cond.P_lo = c.P_lo;
        // The low-side design pressure is raised to 9.5 MPa g because the default of 8.5 MPa g is
        // about 8.6 MPa absolute, below the 9 MPa case, and would put H and HH under the normal
        // pressure.
        const auto rows = alarmsFor(cond, 27500000, 9500000);
        const auto& a = row(rows, "PT-101");
        EXPECT_NEAR(*a.lowLow, c.lowLow, 1e-6);
        EXPECT_NEAR(*a.low, 0.95 * c.P_lo, 1e-6);
        // Equality is allowed: at 7.6 MPa LL is held down to L, and both are 7.22 MPa.
        EXPECT_LE(*a.lowLow, *a.low);
        // H and HH sit at 40 % and 70 % of the gap up to the absolute design pressure of 9 601 325
        // Pa. For 8 MPa that gives 8 640 530 and 9 120 927.5 Pa.
        EXPECT_NEAR(*a.high, c.P_lo + 0.4 * (9601325 - c.P_lo), 1e-6);
        EXPECT_NEAR(*a.highHigh, c.P_lo + 0.7 * (9601325 - c.P_lo), 1e-6);
        EXPECT_EQ(a.basis, c.basis);
    }
}

TEST(AlarmLimits, CompressorInletCriticalMargin) {
    struct Case {
        CycleType type; double T1; double lowLow; double low; const char* basis;
    };
    const char* critical = "LL kept above the 31.0 °C critical temperature (density jump at the compressor)";
    const Case cases[] = {
        {CycleType::brayton, 305.15, 304.15, 304.4, critical},
        {CycleType::brayton, 310, 306, 308, critical},
        // Less than 1 K above critical: the 4 K band puts LL below it.
        {CycleType::brayton, 304.6, 300.6, 302.6, "± K from normal"},
        {CycleType::transcritical, 310, 306, 308, "± K from normal"},
        {CycleType::transcritical, 295, 291, 293, "± K from normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.T1);
        PlantFixtures::Conditions cond;
        cond.cycleType = c.type;
        cond.T1 = c.T1;
        const auto rows = alarmsFor(cond);
        const auto& a = row(rows, "TT-101");
        EXPECT_NEAR(*a.lowLow, c.lowLow, 1e-9);
        EXPECT_NEAR(*a.low, c.low, 1e-9);
        EXPECT_NEAR(*a.high, c.T1 + 3, 1e-9);
        EXPECT_NEAR(*a.highHigh, c.T1 + 6, 1e-9);
        EXPECT_EQ(a.basis, c.basis);
    }
}

// With a known fluid, LL is its minimum temperature plus 5 K, and L is 15 K below normal but at
// least 5 K above LL: 400 K gives 385 K, while 300 K gives 295.15 K instead of 285 K. Without a
// known minimum there is no LL. The lower-case "therminol 66" must still find its fluid, and the
// basis then shows the name as Therminol 66.
TEST(AlarmLimits, HeatSourceReturnByFluid) {
    struct Case {
        const char* fluid; double T_hot_out;
        std::optional<double> lowLow; double low; const char* basis;
    };
    const char* vp1 = "Above the fluid's minimum temperature (Therminol VP-1 / Dowtherm A)";
    // Therminol VP-1 has a minimum temperature of 285.15 K.
    const Case cases[] = {
        {"Therminol VP-1 / Dowtherm A", 400, 290.15, 385, vp1},
        {"Therminol VP-1 / Dowtherm A", 300, 290.15, 295.15, vp1},
        // The rule would put L (295.15 K) above the normal 288.15 K: 5 K below
        // normal instead, which is below the fluid minimum.
        {"Therminol VP-1 / Dowtherm A", 288.15, std::nullopt, 283.15, "± K from normal"},
        // 5 K below normal would reach the LL trip at 290.15 K: halfway between.
        {"Therminol VP-1 / Dowtherm A", 292.15, 290.15, 291.15, vp1},
        {"Constant Cp (as entered)", 400, std::nullopt, 385, "± K from normal"},
        {"Constant Cp (as entered)", 10, std::nullopt, 0, "± K from normal"}, // not below 0 K
        {"therminol 66", 500, 278.15, 485, "Above the fluid's minimum temperature (Therminol 66)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fluid) + " " + std::to_string(c.T_hot_out));
        PlantFixtures::Conditions cond;
        cond.hotFluid = c.fluid;
        cond.T_hot_out = c.T_hot_out;
        const auto rows = alarmsFor(cond);
        const auto& a = row(rows, "TT-202");
        EXPECT_EQ(a.normal, c.T_hot_out);
        ASSERT_EQ(a.lowLow.has_value(), c.lowLow.has_value());
        if (c.lowLow) { EXPECT_NEAR(*a.lowLow, *c.lowLow, 1e-9); }
        EXPECT_NEAR(*a.low, c.low, 1e-9);
        // Strictly below normal: an L at or above the normal value would stand in alarm during
        // normal running. The 288.15 K and 292.15 K cases are the ones that put this at risk.
        EXPECT_LT(*a.low, a.normal);
        EXPECT_NEAR(*a.high, c.T_hot_out + 25, 1e-9);
        EXPECT_FALSE(a.highHigh);
        EXPECT_EQ(a.basis, c.basis);
    }
}

} // namespace
