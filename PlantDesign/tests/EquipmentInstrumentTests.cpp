/*
 * Checks the equipment and instrument lists that the full design run produces from a cycle result.
 * Fixture cycles of the three layouts go through the design, and the rows are compared by tag
 * order first, then by text, rating, range and design condition. Expected duties are worked out
 * again from state enthalpies and CO₂ flow, so a rating tied to the wrong pair of states shows up.
 * States are held in flow order, not by number: index 2 is state 5, index 3 is state 3, index 5 is
 * state 6 and index 7 is state 8.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "PlantDesign/RunParameterDesign.hpp"
#include "PlantFixtures.hpp"

namespace {

using namespace RunParameterDesign;

// Reduces a list to its tags, in order and with duplicates kept, so that one vector comparison
// catches missing, extra, repeated and moved rows. It works for any row type with a tag.
template <class Row>
std::vector<std::string> tags(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.tag);
    return out;
}

// Returns a reference into the given vector, so the tests first store the list in a variable. An
// unknown tag throws instead of returning a default row whose empty fields would hide the real
// cause.
template <class Row>
const Row& row(const std::vector<Row>& rows, const std::string& tag) {
    for (const auto& r : rows)
        if (r.tag == tag) return r;
    throw std::runtime_error("no row " + tag);
}

// The layout decides which rows exist: E-102 comes with recuperation, K-102 and E-103 only with
// recompression. The tags of the remaining equipment don't shift, so E-104 is the gas cooler even
// in the simple plant without E-102 and E-103.
TEST(EquipmentList, RowsPerLayout) {
    struct Case { CycleLayout layout; std::vector<std::string> tags; };
    const Case cases[] = {
        {CycleLayout::simple, {"K-101", "X-101", "G-101", "E-101", "E-104", "TK-101"}},
        {CycleLayout::recuperated, {"K-101", "X-101", "G-101", "E-101", "E-102", "E-104", "TK-101"}},
        {CycleLayout::recompression,
         {"K-101", "K-102", "X-101", "G-101", "E-101", "E-102", "E-103", "E-104", "TK-101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        EXPECT_EQ(tags(design(PlantFixtures::cycle(c.layout), PlantOptions{}).equipment), c.tags);
    }
}

// Uses the recompression layout because it is the one that holds every equipment tag, including
// the second compressor and the second recuperator.
TEST(EquipmentList, TextsOfARecompressionPlant) {
    const auto r = PlantFixtures::cycle(CycleLayout::recompression);
    const auto run = design(r, PlantOptions{});
    const auto& eq = run.equipment;
    const double m = r.m_co2;
    // Recompressor power is the enthalpy rise from state 6 to state 7 times its share of the flow.
    // The 0.3 must match the split in the fixture, which also appears as 30 % in the K-102 notes.
    const double Wrc = (r.states[6].h - r.states[5].h) * 0.3 * m;

    const auto& k101 = row(eq, "K-101");
    EXPECT_EQ(k101.name, "Main compressor");
    EXPECT_EQ(k101.service, "CO₂ compression, state 1 → 2");
    // The cycle reports one compressor power for both machines, so the main compressor gets what
    // remains after the recompressor. The two ratings together make up the total again.
    EXPECT_EQ(k101.rating, fmt::format("{:.1f} kW shaft", (r.W_compressor - Wrc) / 1000));
    EXPECT_EQ(k101.notes, "Inlet 35.0 °C / 78.0 bar; isentropic efficiency 80 %");
    EXPECT_EQ(k101.operatingPressure, 25e6);
    EXPECT_EQ(k101.operatingTemperature, r.states[1].T);
    EXPECT_EQ(k101.designPressure, 27500000);
    EXPECT_NEAR(k101.designTemperature, 90 + 273.15, 1e-9); // 65 °C + 25 K

    const auto& k102 = row(eq, "K-102");
    EXPECT_EQ(k102.name, "Recompressor");
    EXPECT_EQ(k102.service, "Bypass flow around the LT recuperator, state 6 → 7");
    EXPECT_EQ(k102.rating, fmt::format("{:.1f} kW shaft", Wrc / 1000));
    EXPECT_EQ(k102.notes, "30 % of the CO₂ flow");

    const auto& x101 = row(eq, "X-101");
    EXPECT_EQ(x101.service, "Radial inflow turbine, state 3 → 4");
    EXPECT_EQ(x101.rating, "1900.0 kW shaft");
    EXPECT_EQ(x101.notes, "Isentropic efficiency 85 %; volume ratio 2.85");

    const auto& g101 = row(eq, "G-101");
    EXPECT_EQ(g101.name, "Generator");
    EXPECT_EQ(g101.service, "High-speed generator with power electronics");
    EXPECT_EQ(g101.rating, fmt::format("{:.1f} kWe gross", r.grossElectricPower() / 1000));
    EXPECT_EQ(g101.notes, "Efficiency 96 %");
    EXPECT_EQ(g101.designPressure, 0);

    const auto& e101 = row(eq, "E-101");
    EXPECT_EQ(e101.name, "Primary heater");
    EXPECT_EQ(e101.service, "Solar salt (60/40 nitrate) → CO₂");
    EXPECT_EQ(e101.rating, "4500.0 kW, UA 60.0 kW/K");
    EXPECT_EQ(e101.notes, "Closest approach 20.0 K; heat source 600 → 427 °C");
    // The hotter of the expander inlet (550 °C) and the heat source (600 °C).
    EXPECT_NEAR(e101.designTemperature, 625 + 273.15, 1e-9);

    const auto& e102 = row(eq, "E-102");
    EXPECT_EQ(e102.name, "HT recuperator");
    EXPECT_EQ(e102.service, "CO₂ / CO₂, counterflow");
    // The hot side of the HT recuperator runs from state 4 to state 8 with the full CO₂ flow, so
    // the duty needs no split factor. On the high-pressure side the flow is the full one only
    // after the recompressor stream has joined.
    EXPECT_EQ(e102.rating, fmt::format("{:.1f} kW, UA 200.0 kW/K", (r.states[4].h - r.states[7].h) * m / 1000));
    // The hot end takes the expander outlet at 420 °C: 445 °C by the rule, raised
    // to the TT-104 trip at 450 °C.
    EXPECT_EQ(e102.notes,
              "High-pressure side MAWP applies to both sides (PCHE); low side also sees the settle-out pressure; "
              "design temperature covers the TT-104 HH trip");
    // The TT-104 trip is 420 + 30 = 450 °C, above the 420 + 25 = 445 °C of the margin rule.
    // Without the raise, the exchanger could pass its design temperature before the trip acts.
    EXPECT_NEAR(e102.designTemperature, 450 + 273.15, 1e-9);
    EXPECT_EQ(e102.designPressure, 27500000);

    const auto& e103 = row(eq, "E-103");
    EXPECT_EQ(e103.name, "LT recuperator");
    EXPECT_EQ(e103.service, "CO₂ / CO₂, counterflow, unequal flows");
    // The LT recuperator takes over where the HT one ends, from state 8 down to state 6. The full
    // flow passes the hot side here too, because the split comes after it.
    EXPECT_EQ(e103.rating, fmt::format("{:.1f} kW, UA 300.0 kW/K", (r.states[7].h - r.states[5].h) * m / 1000));
    EXPECT_EQ(e103.notes, "Pinch usually at the cold end near the critical point");
    EXPECT_EQ(e103.operatingTemperature, 470);

    const auto& e104 = row(eq, "E-104");
    EXPECT_EQ(e104.name, "Gas cooler");
    EXPECT_EQ(e104.service, "CO₂ → Pressurized water");
    EXPECT_EQ(e104.rating, "3200.0 kW, UA 250.0 kW/K");
    EXPECT_EQ(e104.notes, "Closest approach 10.0 K; cooling 25 → 35 °C");
    EXPECT_EQ(e104.operatingPressure, 7.8e6);
    // Tied to the result of the run rather than to a number, so the cooler and the low-pressure
    // side can't drift apart.
    EXPECT_EQ(e104.designPressure, run.designPressureLP);

    const auto& tk = row(eq, "TK-101");
    EXPECT_EQ(tk.name, "CO₂ inventory tank");
    EXPECT_EQ(tk.service, "Refrigerated liquid CO₂ storage, fill and let-down");
    EXPECT_EQ(tk.rating, fmt::format("{:.2f} m³", run.inventory.tankVolume));
    EXPECT_EQ(tk.notes, "Refrigeration unit and fill pump/booster; see inventory");
    EXPECT_EQ(tk.operatingPressure, 2000000);
    EXPECT_EQ(tk.operatingTemperature, 253.15);
    EXPECT_EQ(tk.designPressure, 2500000);
    // The tank is designed for cold: −40 °C, below its operating −20 °C. The usual margin rule
    // would add 25 K and give 5 °C, which misses the governing condition of a refrigerated vessel.
    EXPECT_EQ(tk.designTemperature, 233.15);
}

// Replaces two cycle values with ones that can't be printed or used. A generator efficiency of 0
// falls back to 96 %, and an infinite UA, as an ideal exchanger would have, prints as a dash while
// the duty beside it stays.
TEST(EquipmentList, RecuperatorRatingAndFallbacks) {
    auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    r.inputsUsed.generatorEfficiency = 0;
    r.UA_recuperator = std::numeric_limits<double>::infinity();
    const auto eq = design(r, PlantOptions{}).equipment;
    EXPECT_EQ(row(eq, "E-102").name, "Recuperator");
    EXPECT_EQ(row(eq, "E-102").rating, "5000.0 kW, UA \u2014 kW/K") << "an unbounded UA shows a dash";
    EXPECT_EQ(row(eq, "G-101").notes, "Efficiency 96 %");
}

// Each state point adds a PT and a TT, and 12 instruments are common to the layouts: 2 · 4 + 12 =
// 20, 2 · 6 + 12 = 24 and 2 · 7 + 12 = 26.
TEST(InstrumentList, TagsPerLayout) {
    const std::vector<std::string> fixed = {"FT-101", "ST-101", "VT-101", "TT-111", "JT-101", "TT-201",
                                            "TT-202", "FT-201", "TT-301", "TT-302", "FT-301", "PT-401"};
    struct Case { CycleLayout layout; int points; std::size_t count; };
    const Case cases[] = {{CycleLayout::simple, 4, 20}, {CycleLayout::recuperated, 6, 24},
                          {CycleLayout::recompression, 7, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::string> expected;
        // PT and TT alternate point by point, ahead of the fixed instruments. The comparison below
        // is ordered, so grouping all PTs before the TTs would fail.
        for (int n = 1; n <= c.points; ++n) {
            expected.push_back(fmt::format("PT-10{}", n));
            expected.push_back(fmt::format("TT-10{}", n));
        }
        expected.insert(expected.end(), fixed.begin(), fixed.end());
        const auto list = design(PlantFixtures::cycle(c.layout), PlantOptions{}).instruments;
        EXPECT_EQ(list.size(), c.count);
        EXPECT_EQ(tags(list), expected);
    }
}

TEST(InstrumentList, LocationsRangesAndTexts) {
    const auto simple = design(PlantFixtures::cycle(CycleLayout::simple), PlantOptions{}).instruments;
    // Locations are line tags, and line numbering depends on the layout. The simple plant and the
    // recompression plant are therefore checked separately.
    EXPECT_EQ(row(simple, "PT-102").location, "CO2-101");
    EXPECT_EQ(row(simple, "PT-101").location, "CO2-104");

    PlantFixtures::Conditions c;
    c.layout = CycleLayout::recompression;
    c.T3 = 650 + 273.15;
    const auto r = PlantFixtures::cycle(c);
    const auto list = design(r, PlantOptions{}).instruments;
    EXPECT_EQ(row(list, "PT-106").location, "CO2-108");
    EXPECT_EQ(row(list, "PT-107").location, "CO2-111");

    const auto& pt101 = row(list, "PT-101");
    EXPECT_EQ(pt101.function, "Pressure transmitter");
    EXPECT_EQ(pt101.service, "Compressor inlet (state 1)");
    EXPECT_EQ(pt101.quantity, PlantQuantity::pressure);
    EXPECT_EQ(pt101.rangeLow, 0);
    EXPECT_EQ(pt101.rangeHigh, 15000000) << "1.5 × 7.8 MPa = 11.7 MPa, rounded up to 150 bar";
    EXPECT_EQ(pt101.normal, 7.8e6);
    EXPECT_EQ(row(list, "PT-102").rangeHigh, 40000000) << "1.5 × 25 MPa = 37.5 → 400 bar";

    const auto& tt103 = row(list, "TT-103");
    EXPECT_EQ(tt103.function, "Temperature transmitter (RTD/TC)");
    EXPECT_EQ(tt103.service, "Expander inlet (state 3)");
    EXPECT_EQ(tt103.rangeLow, 253.15);
    // The sum is already a round value, so the range has to end at 750 °C itself and not one
    // rounding step higher, even though adding and removing 273.15 can leave a tiny floating-point
    // excess.
    EXPECT_NEAR(tt103.rangeHigh, 1023.15, 1e-9) << "650 °C exactly + 100 K → 750 °C";

    const char* services[] = {"Compressor inlet (state 1)", "Compressor discharge (state 2)",
                              "Expander inlet (state 3)",   "Expander outlet (state 4)",
                              "Heater inlet (state 5)",     "Cooler inlet (state 6)",
                              "Recompressor discharge (state 7)"};
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(row(list, fmt::format("TT-10{}", n)).service, services[n - 1]);

    // An empty normal value is an expectation of its own: the bearing temperature, TT-111, has a
    // range but no normal reading from the cycle.
    struct Fixed {
        const char* tag; const char* function; const char* service; const char* location;
        PlantQuantity q; double lo, hi; std::optional<double> normal;
    };
    // FT-101 sits at the main compressor discharge and sees only the 70 % of the CO₂ flow that
    // doesn't pass through the recompressor. Its normal value and its 1.5-fold range both rest on
    // this reduced flow.
    const double F = 0.7 * r.m_co2;
    const double gross = r.grossElectricPower();
    // Flow ranges end at 1.5 times normal, such as 12 → 18 kg/s for the heat source and 60 → 90
    // kg/s for cooling; generator power ends at 1.3 times gross. Percent instruments read 100 at
    // normal.
    const Fixed fixedRows[] = {
        {"FT-101", "Flow transmitter (Coriolis)", "CO₂ flow, compressor discharge", "CO2-101",
         PlantQuantity::massFlow, 0, 1.5 * F, F},
        {"ST-101", "Speed transmitter", "Expander / generator shaft", "X-101", PlantQuantity::percent, 0, 120, 100},
        {"VT-101", "Vibration transmitter (proximity)", "Expander / generator bearings", "X-101",
         PlantQuantity::percent, 0, 300, 100},
        {"TT-111", "Bearing temperature", "Expander / generator bearings", "X-101", PlantQuantity::temperature,
         273.15, 423.15, std::nullopt},
        {"JT-101", "Power transmitter", "Generator output", "G-101", PlantQuantity::power, 0, 1.3 * gross, gross},
        // 600 °C supply + 100 K → 700 °C, for the return as well.
        {"TT-201", "Temperature transmitter", "Heat source supply", "HS-201", PlantQuantity::temperature, 273.15,
         973.15, 873.15},
        {"TT-202", "Temperature transmitter", "Heat source return", "HS-202", PlantQuantity::temperature, 273.15,
         973.15, 700},
        {"FT-201", "Flow transmitter", "Heat source flow", "HS-201", PlantQuantity::massFlow, 0, 18, 12},
        {"TT-301", "Temperature transmitter", "Cooling supply", "CW-301", PlantQuantity::temperature, 253.15, 373.15,
         298.15},
        {"TT-302", "Temperature transmitter", "Cooling return", "CW-302", PlantQuantity::temperature, 253.15, 373.15,
         308.15},
        {"FT-301", "Flow transmitter", "Cooling flow", "CW-301", PlantQuantity::massFlow, 0, 90, 60},
        {"PT-401", "Pressure transmitter", "Inventory tank", "TK-101", PlantQuantity::pressure, 0, 4000000, 2000000},
    };
    for (const Fixed& f : fixedRows) {
        SCOPED_TRACE(f.tag);
        const auto& i = row(list, f.tag);
        EXPECT_EQ(i.function, f.function);
        EXPECT_EQ(i.service, f.service);
        EXPECT_EQ(i.location, f.location);
        EXPECT_EQ(i.quantity, f.q);
        EXPECT_NEAR(i.rangeLow, f.lo, 1e-9);
        EXPECT_NEAR(i.rangeHigh, f.hi, 1e-9);
        EXPECT_EQ(i.normal.has_value(), f.normal.has_value());
        if (f.normal) { EXPECT_NEAR(*i.normal, *f.normal, 1e-9); }
    }

    // 600 °C expander inlet → 700 °C upper range.
    c.T3 = 600 + 273.15;
    // A second inlet temperature shows that the upper range follows the expander inlet and isn't a
    // fixed 750 °C. All other conditions stay as above.
    const auto cooler = design(PlantFixtures::cycle(c), PlantOptions{}).instruments;
    EXPECT_NEAR(row(cooler, "TT-103").rangeHigh, 973.15, 1e-9);
}

} // namespace
