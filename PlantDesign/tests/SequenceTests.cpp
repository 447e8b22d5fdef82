/*
 * Pins the texts that the plant design writes for its operators: control loop set points, the five
 * operating sequences and the design basis notes. A fixture cycle goes either through design(),
 * which works out inventory and design pressures itself, or straight into sequences() and
 * designBasis() with hand-picked inventory and pressures, so that the printed numbers are known in
 * advance. The texts are largely compared in full, so a changed word, unit, rounding or step order
 * in the generator must be matched here. Pressures go in as Pa and temperatures as K; they come
 * out as bar and °C. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlantDesign/RunParameterDesign.hpp"
#include "PlantFixtures.hpp"

namespace {

using namespace RunParameterDesign;

// Builds an inventory from just the three values that the texts quote: the mass in kg and the two
// settle-out pressures in Pa. The empty braces value-initialise the struct, so a field not set
// here holds its default and not an indeterminate value.
Inventory inventoryOf(double mass, double settleDesign, double settleMax) {
    Inventory inv{};
    inv.totalMass = mass;
    inv.settleOutPressureDesign = settleDesign;
    inv.settleOutPressureMax = settleMax;
    return inv;
}

// The order of the loops counts as well as their content, because they are compared by position.
// The set points follow the fixture's cycle: 35.0 °C, 550 °C and 78.0 bar are the same figures
// that the start-up steps quote in the next test.
TEST(ControlLoops, SixLoopsWithTheirSetPoints) {
    const auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    const auto run = design(r, PlantOptions{});
    const auto& loops = run.loops;
    // Must be an ASSERT: the loop at the end indexes six elements, and a shorter list would be
    // read out of bounds if the test went on.
    ASSERT_EQ(loops.size(), 6u);
    // The high alarm of PT-102: 25 MPa + 0.33 · 2 601 325 Pa = 258.6 bar.
    const ControlLoop expected[] = {
        {"TIC-101", "Compressor inlet temperature (TT-101)", "35.0 °C", "TV-101 cooling flow (or fan speed)",
         "Reverse (more cooling when temperature rises)", 1.0, 90,
         "Most sensitive loop near the critical point; slow integral, add feed-forward from heater duty"},
        {"TIC-102", "Expander inlet temperature (TT-103)", "550.0 °C", "TV-102 heat-source bypass", "Reverse", 0.8, 120,
         "Limit ramp to about 3 K/min for compact exchangers"},
        {"PIC-101", "Compressor suction pressure (PT-101)", "78.0 bar", "PV-101 fill / PV-102 let-down (split range)",
         "Split range: 0-50 % let-down, 50-100 % fill", 0.5, 300,
         "Inventory control sets cycle pressure level and part-load power"},
        {"PIC-102", "High-side pressure (PT-102)", "258.6 bar (opens above)", "PV-103 turbine bypass",
         "Direct (opens on high pressure)", 1.0, 10, "Also used for start-up circulation before the expander is loaded"},
        {"FIC-101", "Compressor flow (FT-101), anti-surge", "65 % of design flow (minimum)", "FV-101 recycle",
         "Reverse (opens when flow falls)", 1.5, 3,
         "Fast-acting; set point replaced by surge line + 10 % from the compressor map (Phase 5)"},
        {"SIC-101", "Shaft speed (ST-101)", "100 % of design speed", "Generator power-electronics torque", "Direct",
         2.0, 2, "Fixed-speed operation; variable-speed part load adjusts this set point"},
    };
    // Whole loops are compared with ==, so the tag is streamed to tell which one differs.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(loops[i], expected[i]) << expected[i].tag;
}

TEST(OperatingSequences, StepCountsAndTexts) {
    const auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    // The inputs are chosen to show the rounding. 1234.4 kg prints as 1234, 5.74e6 Pa is 57.4 bar
    // and prints as 57, and 9.26e6 Pa is 92.6 bar and prints as 93. The next two arguments are the
    // high-side and low-side design pressures, and 298.15 K is the ambient printed as 25 °C.
    const auto list = sequences(r, inventoryOf(1234.4, 5.74e6, 9.26e6), 27500000, 8500000, 298.15);
    ASSERT_EQ(list.size(), 5u);
    const std::vector<std::string> names = {"Fill and evacuation", "Start-up", "Load change", "Normal shutdown",
                                            "Emergency trip"};
    const std::size_t counts[] = {6, 8, 4, 5, 6};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].name, names[i]);
        // Stops the test on a wrong count, since both the id loop and the text checks below index
        // steps without a bounds check.
        ASSERT_EQ(list[i].steps.size(), counts[i]);
        // Step ids are numbered from 1 within each sequence and do not run on from one sequence to
        // the next. The cast keeps the comparison between signed values.
        for (std::size_t j = 0; j < counts[i]; ++j) EXPECT_EQ(list[i].steps[j].id, static_cast<int>(j + 1));
    }
    // The two indices differ in base: seq counts from 0 like the list, while step counts from 1
    // like the printed ids. So text(1, 6) is the sixth step of the start-up sequence.
    auto text = [&](std::size_t seq, std::size_t step) { return list[seq].steps[step - 1].text; };

    EXPECT_EQ(text(0, 1), "Confirm all instrument and trip checks; PSV-101, PSV-102, PSV-103 in service; XV-101 "
                          "closed; PV-103 and FV-101 open.");
    EXPECT_EQ(text(0, 2), "Pressure-test the loop (hydro or pneumatic per code) and dry it; dew point below −40 °C.");
    EXPECT_EQ(text(0, 3), "Evacuate the loop to below 5 mbar (removes air and moisture; non-condensables raise the "
                          "compressor inlet pressure).");
    EXPECT_EQ(text(0, 4), "Break vacuum with CO₂ vapour from TK-101 to about 5 bar, then fill with CO₂ through the "
                          "fill pump and PV-101.");
    // The quoted ambient is the design ambient of the options (25 °C here).
    EXPECT_EQ(text(0, 5), "Charge about 1234 kg of CO₂ (estimate). Standstill settle-out pressure about 57 bar at 25 °C "
                          "and 93 bar at the maximum ambient.");
    EXPECT_EQ(text(0, 6), "Confirm no leaks with a CO₂ detector; area CO₂ monitors and ventilation in service.");

    EXPECT_EQ(text(1, 1), "Start cooling: cooling flow at design (FT-301), TIC-101 in manual.");
    EXPECT_EQ(text(1, 2), "Turbine bypass PV-103 and anti-surge FV-101 fully open; heat source bypassed (TV-102 to "
                          "bypass).");
    EXPECT_EQ(text(1, 3), "Start K-101 at minimum speed on full recycle; establish circulation (FT-101 above the "
                          "anti-surge minimum).");
    // The suction pressure and compressor inlet temperature carry one decimal, as in the control
    // loop table, whereas the final targets in step 8 are printed as whole numbers.
    EXPECT_EQ(text(1, 4), "Bring suction pressure to 78.0 bar with PIC-101 (fill / let-down) and compressor inlet to "
                          "35.0 °C with TIC-101.");
    EXPECT_EQ(text(1, 5), "Open the heat source gradually with TIC-102; heat-up rate about 3 K/min (compact "
                          "exchangers, thick flanges).");
    // The 330 °C is derived from the 550 °C expander inlet: 0.6 · 550 = 330, which is above the
    // floor of 100 and below the cap of 550 − 50 = 500. The RollOffTemperature test covers the
    // cases where a limit applies.
    EXPECT_EQ(text(1, 6), "As the expander inlet passes about 330 °C, open XV-101 and roll the expander on PV-103 "
                          "control; close PV-103 slowly.");
    EXPECT_EQ(text(1, 7), "Synchronise / enable the generator power electronics at design speed (SIC-101 in "
                          "automatic).");
    EXPECT_EQ(text(1, 8), "Raise TIC-102 to 550 °C and the high-side pressure toward 250 bar while closing FV-101; put "
                          "all loops in automatic.");

    EXPECT_EQ(text(2, 1), "Part load by inventory control: lower PIC-101 set point (let down to TK-101) to reduce mass "
                          "flow at constant temperatures.");
    EXPECT_EQ(text(2, 2), "Fast load reduction: open turbine bypass PV-103 partially, then trim inventory.");
    EXPECT_EQ(text(2, 3), "Keep compressor inlet temperature constant (TIC-101) and flow above the anti-surge line "
                          "(FIC-101).");
    EXPECT_EQ(text(2, 4), "Ramp limits: about 2 %/min of rated power on heat input, 3 K/min on turbine inlet "
                          "temperature.");

    EXPECT_EQ(text(3, 1), "Reduce load to minimum by inventory and heat-source bypass (TV-102 to bypass).");
    EXPECT_EQ(text(3, 2), "Open PV-103, disconnect the generator, close XV-101; let the expander coast down.");
    EXPECT_EQ(text(3, 3), "Keep K-101 running on recycle (FV-101 open) with cooling on to remove residual heat from the "
                          "heater and recuperator.");
    EXPECT_EQ(text(3, 4), "When the expander inlet is below about 100 °C, stop K-101; keep cooling until the loop is "
                          "near ambient.");
    // Repeats the design-ambient settle-out pressure of fill step 5, so both texts must round the
    // same 57.4 bar alike.
    EXPECT_EQ(text(3, 5), "Loop stays charged at the settle-out pressure (about 57 bar); let down to TK-101 only for "
                          "maintenance.");

    EXPECT_EQ(text(4, 1), "Triggers: overspeed (ST-101 HH), high-side pressure HH, expander inlet temperature HH, "
                          "vibration or bearing temperature HH, cooling flow LL, compressor suction LL, loss of grid "
                          "or emergency stop.");
    EXPECT_EQ(text(4, 2), "XV-101 closes (< 0.5 s) and PV-103 opens fully; generator disconnects to a load bank or "
                          "brake to limit overspeed.");
    EXPECT_EQ(text(4, 3), "Heat source diverted (TV-102 to bypass / damper); heater isolated.");
    EXPECT_EQ(text(4, 4), "K-101 stays on recycle with cooling to remove stored heat if power is available; otherwise "
                          "PSV-101/102 protect the loop.");
    // The two set pressures are the design pressures passed to sequences(), 27500000 Pa and
    // 8500000 Pa, divided by 1e5.
    EXPECT_EQ(text(4, 5), "Relief path: PSV-101 set 275 bar g (HP), PSV-102 set 85 bar g (LP), vented to a safe "
                          "location outdoors.");
    EXPECT_EQ(text(4, 6), "Do not restart until the cause is found and the trip is reset locally.");
}

// Checks both directions: K-102 has to appear in step 3 of the recompression start-up, and must
// not appear in its other steps or in any step of the two layouts without a recompressor. The step
// count stays at eight because the K-102 text is appended to step 3 instead of becoming a step of
// its own.
TEST(OperatingSequences, RecompressionStartsItsRecompressorInStepThree) {
    for (CycleLayout layout : {CycleLayout::simple, CycleLayout::recuperated, CycleLayout::recompression}) {
        const auto run = design(PlantFixtures::cycle(layout), PlantOptions{});
        const auto& startUp = run.sequences[1];
        ASSERT_EQ(startUp.steps.size(), 8u);
        for (std::size_t j = 0; j < 8; ++j) {
            const bool mentions = startUp.steps[j].text.find("K-102") != std::string::npos;
            // Index j counts from 0, so j == 2 is the step with id 3.
            EXPECT_EQ(mentions, layout == CycleLayout::recompression && j == 2);
        }
    }
    const auto rc = design(PlantFixtures::cycle(CycleLayout::recompression), PlantOptions{});
    EXPECT_EQ(rc.sequences[1].steps[2].text,
              "Start K-101 at minimum speed on full recycle; establish circulation (FT-101 above the anti-surge "
              "minimum). Start K-102 after K-101 is stable, with its own recycle open, then load it to the design "
              "split.");
}

// A settle-out pressure of 0 stands for a failed calculation and prints as a dash, because "0 bar"
// would read as a real result. A mass of 0 is still printed as a number. Three places quote the
// pressure and are checked: the fill step, the shutdown step and the second basis note.
TEST(OperatingSequences, FailedSettleOutShowsADash) {
    const auto r = PlantFixtures::cycle(CycleLayout::simple);
    // The ambient argument is left out here, and the expected text shows that its default is 20
    // °C.
    const auto list = sequences(r, inventoryOf(0, 0, 0), 27500000, 8500000);
    EXPECT_EQ(list[0].steps[4].text, "Charge about 0 kg of CO₂ (estimate). Standstill settle-out pressure about — bar at "
                                     "20 °C and — bar at the maximum ambient.");
    EXPECT_EQ(list[3].steps[4].text,
              "Loop stays charged at the settle-out pressure (about — bar); let down to TK-101 only for maintenance.");
    // The design basis takes its ambient from the options, whose default maximum is 40 °C, and
    // must show the same dash.
    const auto basis = designBasis(PlantOptions{}, inventoryOf(0, 0, 0), 27500000, 8500000);
    EXPECT_EQ(basis[1], "LP side also covers the standstill settle-out pressure at 40 °C ambient (— bar). Settle-out "
                        "from the estimated inventory below.");
}

TEST(OperatingSequences, RollOffTemperature) {
    struct Case { double t3; const char* rollOff; };
    // min(max(100, 0.6 · t3), t3 − 50)
    const Case cases[] = {{550, "330"}, {200, "120"}, {120, "70"}, {300, "180"}};
    // Traced through the formula: 550 gives 330 and 200 gives 120, both plain 0.6 · t3. For 120
    // the product is 72, the floor lifts it to 100, and the cap of 120 − 50 then pulls it down to
    // 70. The cap is applied last, so the roll-off point stays 50 K below the final inlet
    // temperature even when that breaks the floor.
    for (const Case& c : cases) {
        PlantFixtures::Conditions cond;
        // The case table is in °C, but the cycle conditions take kelvin.
        cond.T3 = c.t3 + 273.15;
        const auto list = sequences(PlantFixtures::cycle(cond), inventoryOf(1000, 5e6, 8e6), 27500000, 8500000);
        EXPECT_EQ(list[1].steps[5].text, std::string("As the expander inlet passes about ") + c.rollOff +
                                             " °C, open XV-101 and roll the expander on PV-103 control; close PV-103 "
                                             "slowly.")
            << c.t3;
    }
}

TEST(DesignBasis, TenNotes) {
    const auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    const auto run = design(r, PlantOptions{});
    const auto& b = run.basis;
    // Ten notes and, this plant's relief through the open bypass being hotter
    // than its low-pressure lines, the warning after them.
    ASSERT_EQ(b.size(), 11u);
    // The high side is written out as 275 bar g, but the low side is taken from the run, because
    // it also has to cover the settle-out pressure, which depends on the estimated inventory.
    EXPECT_EQ(b[0], fmt::format("Design pressure (MAWP): max(operating × 110 %, operating + 3.5 bar), rounded up to 5 "
                                "bar g. HP side 275 bar g, LP side {:.0f} bar g.",
                                run.designPressureLP / 1e5));
    EXPECT_EQ(b[1], fmt::format("LP side also covers the standstill settle-out pressure at 40 °C ambient ({:.1f} bar). "
                                "Settle-out from the estimated inventory below.",
                                run.inventory.settleOutPressureMax / 1e5));
    // The expander outlet line and the recuperator hot end (420 °C, 445 °C by the
    // rule) are raised to the TT-104 trip.
    EXPECT_EQ(b[2], "Design temperature: maximum operating temperature + 25 K, rounded up to 5 °C. CO2-104, E-102 "
                    "raised to 450 °C: covers the TT-104 HH trip.");
    EXPECT_EQ(b[3], "Line sizing: CO₂ target velocity with ρv² ≤ 20 kPa (maximum 25 m/s); liquids 2 m/s; gases 20 "
                    "m/s. Pipe sizes ASME B36.10 Sch 80/160.");
    EXPECT_EQ(b[4], "Wall check: ASME B31.3 eq. 3a, t = PD / 2(SEW + PY), E = W = 1, Y = 0.4, 12.5 % mill tolerance, "
                    "no corrosion allowance. Allowable stress is preliminary: CS 137.9 MPa to 343 °C, 316H 100 MPa to "
                    "565 °C, nickel alloy 150 MPa above.");
    EXPECT_EQ(b[5], "Relief: API 520 Part I critical-flow gas equation with real-gas Z and k = cp/cv from the "
                    "Span-Wagner EOS, Kd = 0.975, 10 % overpressure. Dense-phase CO₂ should be confirmed with the API "
                    "520 Annex B (HDI) method.");
    EXPECT_EQ(b[6], "Control valves: IEC 60534-2-1 (ISA-75.01). Gas: xT = 0.70, Fk = k/1.4, Y ≥ 0.667. Liquid: N1 = "
                    "0.0865. Recommended Cv puts the design flow at about 70 % travel.");
    EXPECT_EQ(b[7], "Inventory: line volumes from the selected pipe sizes and 6 m per line; exchanger hold-up estimated "
                    "from UA (shell-and-tube heater 3 × 10⁻⁶ m³ per W/K tube side; PCHE 1.25 × 10⁻⁷ m³ per W/K per "
                    "side). Replaced by the exchanger geometry in Phase 6.");
    EXPECT_EQ(b[8], "Alarm and trip values are engineering starting points, to be confirmed in the HAZOP / SIL review "
                    "and with machine suppliers.");
    EXPECT_EQ(b[9], "Instrument tagging ISA-5.1; equipment: K compressor, X expander, G generator, E exchanger, TK "
                    "tank.");
    // Lists the low-pressure lines whose design temperature is below 540 °C. CO2-104 is among them
    // although it was already raised to the 450 °C trip value, so the raise for TT-104 does not
    // cover the bypass case.
    EXPECT_EQ(b[10], "Warning: the PSV-102 relieving temperature 540 °C (state 3 throttled through the open turbine "
                     "bypass) lies above the design temperature of the low-pressure lines CO2-104 (450 °C), CO2-105 "
                     "(105 °C), CO2-106 (65 °C); confirm them for the bypass case or limit the bypass temperature.");

    // Each option set here differs from its default and must reach the text: 0.15 becomes 115 %,
    // 500000 Pa becomes 5.0 bar, and 30 K and 12 m appear as they are. A number hard-coded in a
    // note would fail below.
    PlantOptions other;
    other.designPressureMargin = 0.15;
    other.designPressureMinMargin = 500000;
    other.designTemperatureMargin = 30;
    other.pipeLengthPerLine = 12;
    const auto custom = designBasis(other, run.inventory, 28500000, 9000000);
    EXPECT_EQ(custom[0], "Design pressure (MAWP): max(operating × 115 %, operating + 5.0 bar), rounded up to 5 bar g. "
                         "HP side 285 bar g, LP side 90 bar g.");
    // This call passes no lines or equipment, so the note ends after the rule and has no sentence
    // about raised items. Full equality checks that nothing is appended.
    EXPECT_EQ(custom[2], "Design temperature: maximum operating temperature + 30 K, rounded up to 5 °C.");
    EXPECT_NE(custom[7].find("and 12 m per line"), std::string::npos);
}

} // namespace
