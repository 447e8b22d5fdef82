// The compressor designer end to end: errors and warnings in their order,
// the speed fallbacks, designs of the defaults and of both compressors of the
// recompression example cycle, the same design from many threads, and the
// pieces of the design record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/CycleInputs.hpp"
#include "CompressorDesign/CompressorChecks.hpp"
#include "CompressorDesign/CompressorDesigner.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

namespace {

using CompressorDesigner::design;

// Returns an empty string when the design succeeds, so a case that expects a message also fails if
// the input is accepted. Other exception types are not caught and fail the test themselves.
std::string errorOf(const CompressorInputs& in) {
    try {
        design(in);
    } catch (const CompressorError& e) {
        return e.message();
    }
    return "";
}

TEST(CompressorDesigner, Errors) {
    using Change = std::function<void(CompressorInputs&)>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case changes a fresh set of default inputs, so one cause leads to one message. Equal
    // pressures are refused as well as a falling one. NaN needs its own check because every
    // ordering comparison with it is false. The needed ratio of 11.40 is 100 MPa over the default
    // inlet's 8.769 MPa. A backsweep of 89° must end in the same message whether the speed is
    // fixed or chosen.
    const std::vector<std::pair<Change, std::string>> cases{
        {[](auto& i) { i.p03 = i.p01; }, "The exit pressure must be above the inlet pressure."},
        {[](auto& i) { i.p03 = 0.8 * i.p01; }, "The exit pressure must be above the inlet pressure."},
        {[](auto& i) { i.massFlow = 0; }, "Mass flow must be greater than zero."},
        {[](auto& i) { i.massFlow = -2; }, "Mass flow must be greater than zero."},
        {[&](auto& i) { i.T01 = nan; }, "Inlet total temperature must be a finite number."},
        {[&](auto& i) { i.massFlow = INFINITY; }, "Mass flow must be a finite number."},
        {[&](auto& i) { i.backsweep = nan; }, "Backsweep must be a finite number."},
        {[&](auto& i) { i.diffuserRadiusRatio = nan; }, "Diffuser radius ratio must be a finite number."},
        {[](auto& i) { i.mainBlades = 0; }, "Main blades must be at least 1."},
        {[](auto& i) { i.backsweep = 89; i.speedMode = SpeedMode::fixed; },
         "No converged stage for this duty; check the speed and the inlet state."},
        {[](auto& i) { i.backsweep = 89; }, "No converged stage for this duty; check the speed and the inlet state."},
        {[](auto& i) { i.p03 = 100e6; i.speedMode = SpeedMode::fixed; },
         "One stage at 60000 rpm reaches at most a pressure ratio of 2.89 (needed 11.40). Try a lower speed (a "
         "larger wheel), lower the exit flow coefficient, or use two stages."},
    };
    for (const auto& [change, message] : cases) {
        CompressorInputs in;
        change(in);
        // The whole text is compared, so a change in wording or in the rounding of a number shows
        // up here.
        EXPECT_EQ(errorOf(in), message);
    }
}

// The compressor refuses with its own error, which a caller can also catch as
// the designers' common base; it is no turbine error.
TEST(CompressorDesigner, RefusesWithItsOwnError) {
    const std::vector<std::pair<std::function<void(CompressorInputs&)>, std::string>> cases{
        {[](auto& i) { i.p03 = i.p01; }, "The exit pressure must be above the inlet pressure."},
        {[](auto& i) { i.massFlow = 0; }, "Mass flow must be greater than zero."},
    };
    for (const auto& [change, message] : cases) {
        CompressorInputs in;
        change(in);
        try {
            design(in);
            // Reached only when design returns normally; without it an accepted input would pass
            // unnoticed.
            ADD_FAILURE() << message;
        } catch (const MachineError& e) {
            // Catching by the common base proves the inheritance, and the two pointer casts then
            // pin down the actual type: a compressor error and not a turbine one.
            EXPECT_EQ(e.message(), message);
            EXPECT_NE(dynamic_cast<const CompressorError*>(&e), nullptr) << message;
            EXPECT_EQ(dynamic_cast<const TurbineError*>(&e), nullptr) << message;
        }
    }
}

TEST(CompressorDesigner, SpeedLoopNamesTheBestSpeed) {
    CompressorInputs in;
    // 60 MPa over the default 8.769 MPa inlet is the 6.84 in the message, far above what one stage
    // reaches at the speeds allowed below.
    in.p03 = 60e6;
    in.exitFlowCoefficient = 0.06;
    in.maxRPM = 40000;
    // Every lower speed reaches less; the message names the first speed, not
    // the last of the 17 tried (40000 × 0.92^17 ≈ 9700 rpm).
    EXPECT_EQ(errorOf(in), "One stage at 40000 rpm reaches at most a pressure ratio of 3.48 (needed 6.84). Raise "
                           "the speed or tip-speed limit, change the backsweep, or use two stages.");
}

// Each case lists the complete set of warnings, so an extra one fails just as a missing or
// misplaced one does. Only the beginnings are compared where the rest of the text holds further
// numbers.
TEST(CompressorDesigner, WarningsInOrder) {
    struct Case {
        const char* label;
        std::function<void(CompressorInputs&)> change;
        std::vector<std::string> prefixes; // each warning begins with one, in order
    };
    // The default case shows two steps in turn: the speed of 165401 rpm is held to 120000 and then
    // cut to 91163 for the margin to the dome. When the margin cannot be met, no cut is reported
    // and a warning about the local pressure takes its place. In the last case 91163 rpm is 9547
    // rad/s, so 213 m/s means a tip radius of about 22.3 mm; exceeding the limit warns but still
    // returns a design.
    const Case cases[] = {
        {"fixed speed above the limit", [](auto& i) { i.speedMode = SpeedMode::fixed; i.rpm = 150000; },
         {"Speed 150000 rpm is above the 120000 rpm limit; designed at the limit (lower specific speed).",
          "Local static pressure falls "}},
        {"defaults: limit, then the near-critical cut", [](auto&) {},
         {"Speed 165401 rpm is above the 120000 rpm limit; designed at the limit (lower specific speed).",
          "Speed reduced from 120000 to 91163 rpm to keep the inducer suction peak at least 1.00 bar above the "
          "two-phase dome (near-critical inlet)."}},
        {"margin unmet even at 15 % keeps the speed", [](auto& i) { i.T01 = 305; i.p01 = 7.5e6; },
         {"Speed 170641 rpm is above the 120000 rpm limit", "Local static pressure falls "}},
        {"lower exit flow coefficient", [](auto& i) { i.exitFlowCoefficient = 0.9; i.speedMode = SpeedMode::fixed; },
         {"Exit flow coefficient lowered from 0.90 to 0.20: at 0.90 the impeller exit was too narrow for the tip "
          "clearance to reach the pressure ratio."}},
        {"smallest wheel", [](auto& i) { i.p03 = 1.02 * i.p01; i.speedMode = SpeedMode::fixed; i.rpm = 120000; },
         {"Even the smallest impeller (inducer/tip ratio 0.78) exceeds the pressure ratio; lower the speed or "
          "raise the backsweep.",
          "Local static pressure falls "}},
        {"tip speed", [](auto& i) { i.maxTipSpeed = 150; },
         {"Speed 165401 rpm", "Speed reduced from 120000 to 91163 rpm",
          "Tip speed 213 m/s exceeds the 150 m/s limit; raise the speed limit or use two stages."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CompressorInputs in;
        c.change(in);
        const CompressorDesign d = design(in);
        // The sizes must agree before the loop, which indexes the warnings by the position of the
        // expected prefix.
        ASSERT_EQ(d.warnings.size(), c.prefixes.size());
        for (size_t i = 0; i < c.prefixes.size(); ++i)
            EXPECT_EQ(d.warnings[i].text(UnitSystem::si).rfind(c.prefixes[i], 0), 0u) << d.warnings[i].pattern();
        EXPECT_EQ(d.inputs, in); // the entered exit flow coefficient stays
    }
    CompressorInputs smallest;
    smallest.p03 = 1.02 * smallest.p01;
    smallest.speedMode = SpeedMode::fixed;
    smallest.rpm = 120000;
    const CompressorDesign d = design(smallest);
    // When even the smallest wheel gives too much pressure, the design stays at the ratio limit of
    // 0.78. That lies beyond the 0.75 the geometry check accepts, so the result is returned with a
    // failed check.
    EXPECT_NEAR(d.geometry.r1s / d.geometry.r2, 0.78, 1e-12);
    EXPECT_FALSE(d.checks[7].ok); // r1s/r2 ≤ 0.75 fails on the smallest wheel
    EXPECT_EQ(d.checks[7].value, "0.78");
}

// Reached exit pressure, energy balance and record shape of one design.
void expectSound(const CompressorDesign& d) {
    const auto& in = d.inputs;
    // A smallest-wheel design overshoots the requested pressure by nature. It is recognised by its
    // warning, and then only the lower bound on p03 applies.
    const bool overshoot = !d.warnings.empty() &&
                           std::any_of(d.warnings.begin(), d.warnings.end(),
                                       [](const UnitMessage& w) { return w.pattern().starts_with("Even the smallest"); });
    EXPECT_GE(d.design.p03, in.p03 * (1 - 1e-6));
    if (!overshoot) {
        EXPECT_NEAR(d.design.p03, in.p03, 1e-5 * in.p03);
    }
    // Loss fractions are shares of the input work, so together with the efficiency they must make
    // up 1; at an efficiency of 0.75 they would sum to 0.25. A loss left out of the list or
    // counted twice breaks this balance.
    double fractions = 0;
    for (const auto& l : d.design.losses) fractions += l.fraction;
    EXPECT_NEAR(fractions, 1 - d.design.etaTT, 1e-12);
    // The speed in rpm, the tip radius and the tip speed are stored separately, so this catches a
    // record whose parts come from different speeds.
    EXPECT_NEAR(d.rpm * std::numbers::pi / 30 * d.geometry.r2, d.design.U2, 1e-9 * d.design.U2);
    EXPECT_EQ(d.stations.size(), 5u);
    EXPECT_EQ(d.triangles.size(), 3u);
    // compressorChecks alone returns 11 rows; the design record holds 13.
    EXPECT_EQ(d.checks.size(), 13u);
    EXPECT_EQ(d.geometryItems.size(), 19u);
    ASSERT_EQ(d.profile.size(), 10u);
    // Designing leaves the map empty; it is computed by a separate call to
    // CompressorDesigner::map.
    EXPECT_TRUE(d.map.empty());
    EXPECT_GT(d.solveSeconds, 0);
    EXPECT_GT(d.design.etaTT, 0.3); // the tiny recompressor loses much to its clearance
    EXPECT_LT(d.design.etaTT, 1);
    // The last station is a total state, so its pressure is the volute exit total pressure.
    EXPECT_DOUBLE_EQ(d.stations[4].p, d.design.p03);
    EXPECT_DOUBLE_EQ(d.geometry.Lz, 0.6 * d.geometry.r2);
    EXPECT_DOUBLE_EQ(d.geometry.r3, in.diffuserRadiusRatio * d.geometry.r2);
}

TEST(CompressorDesigner, DesignsTheDefaultsAndTheExampleCycle) {
    expectSound(design(CompressorInputs{}));

    CycleInputs ci = CycleInputs::example();
    ci.layout = CycleLayout::recompression;
    const CycleResults cycle = BraytonDesign::design(ci, false);
    // Stops here if the solved cycle has another layout, because the recompressor duty below
    // relies on this one.
    ASSERT_EQ(cycle.layout, CycleLayout::recompression);
    for (auto duty : allCompressorDuties) {
        for (auto mode : allSpeedModes) {
            SCOPED_TRACE(testing::Message() << rawValue(duty) << " " << rawValue(mode));
            CompressorInputs in;
            // Taken first, so the speed mode and limits set afterwards hold. It also has to supply
            // the machine name that is checked at the end.
            in.takeDuty(cycle, duty);
            in.speedMode = mode;
            if (duty == CompressorInputs::Duty::recompressor) {
                // The example's recompressor takes about 5 % of the flow: a
                // 0.23 kg/s wheel that reaches the pressure ratio only far
                // above the default speed limit, where its exit is wide
                // enough for the tip clearance.
                in.maxRPM = 300000;
                // This speed matters in fixed mode; it stays below the raised limit of 300000 rpm,
                // so it is not held back to it.
                in.rpm = 250000;
            }
            const CompressorDesign d = design(in);
            expectSound(d);
            EXPECT_EQ(d.inputs.name, duty == CompressorInputs::Duty::main ? "K-101 main compressor" : "K-102 recompressor");
        }
    }
}

TEST(CompressorDesigner, SameDesignFromEightThreads) {
    CompressorInputs in;
    in.speedMode = SpeedMode::fixed;
    in.rpm = 90000;
    const CompressorDesign serial = design(in);
    // Sized before the threads start: each writes only its own element and the vector never
    // reallocates, so no lock is needed. The inputs are shared but only read.
    std::vector<CompressorDesign> results(8);
    {
        // The jthreads join when this vector leaves the inner block, so every result is complete
        // before the comparison below.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { results[t] = design(in); });
    }
    for (const auto& d : results) {
        // The property solvers share warm starts across threads; results
        // agree to their tolerance, not to the last bit.
        EXPECT_NEAR(d.geometry.r2, serial.geometry.r2, 1e-7 * serial.geometry.r2);
        EXPECT_NEAR(d.design.p03, serial.design.p03, 1e-6 * serial.design.p03);
        EXPECT_NEAR(d.design.etaTT, serial.design.etaTT, 1e-7);
        // Warnings and the sizing text are compared exactly, unlike the numbers: the small
        // differences between threads must not alter a rounded figure or a choice between cases.
        EXPECT_EQ(d.warnings, serial.warnings);
        EXPECT_EQ(d.geometryItems[6].text, serial.geometryItems[6].text);
    }
}

TEST(CompressorDesignRecord, StationsRowsAndProfile) {
    const CompressorDesign d = design(CompressorInputs{});
    const char* stations[] = {"0 Inlet (total)", "1 Inducer (rms)", "2 Impeller exit", "3 Diffuser exit",
                              "4 Volute exit (total)"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d.stations[i].id, i);
        EXPECT_EQ(d.stations[i].name, stations[i]);
    }
    EXPECT_NEAR(d.stations[0].p0, d.inputs.p01, 1e-3);
    EXPECT_EQ(d.triangles[2].name, "Impeller exit");
    // The second triangle belongs to the hub, so its blade speed is the angular speed times r1h.
    EXPECT_DOUBLE_EQ(d.triangles[1].U, d.rpm * std::numbers::pi / 30 * d.geometry.r1h);

    // Angles: radians in the geometry, degrees in the rows.
    EXPECT_NEAR(d.geometryItems[3].value, d.geometry.beta1Rms * 180 / std::numbers::pi, 1e-12);
    EXPECT_EQ(d.geometryItems[11].value, 40);
    EXPECT_NEAR(d.geometry.backsweep, 40 * std::numbers::pi / 180, 1e-15);
    EXPECT_EQ(d.impeller.backsweep, d.geometry.backsweep);
    EXPECT_EQ(d.geometryItems[6].kind, GeometryKind::text);
    // This is the row that the CSV report writes with value 0, since its content is in the text
    // and not in the number.
    EXPECT_EQ(d.geometryItems[6].text, "eye enlarged for 1 bar margin to the two-phase dome");
    EXPECT_EQ(d.geometryItems[10].value, 8); // splitters: as many as main blades
    CompressorInputs noSplitters;
    noSplitters.splitters = false;
    EXPECT_EQ(design(noSplitters).geometryItems[10].value, 0);

    const char* layers[] = {"ROTOR-HUB", "ROTOR-EDGES", "ROTOR-EDGES", "ROTOR-BACKFACE", "STATOR",
                            "STATOR",    "CASING",      "CASING",      "CENTERLINE"};
    EXPECT_EQ(d.profile[0].layer, "ROTOR-HUB");
    EXPECT_EQ(d.profile[1].layer, "ROTOR-SHROUD");
    // The array is offset by one: profile[2] is compared with layers[1], ROTOR-EDGES, and
    // profile[9] with layers[8], CENTERLINE.
    for (int i = 2; i < 10; ++i) EXPECT_EQ(d.profile[i].layer, layers[i - 1]);
    for (const auto& line : d.profile) EXPECT_FALSE(line.closed);
    EXPECT_EQ(d.profile[0].points.size(), 25u);
    EXPECT_EQ(d.profile[1].points.size(), 25u);
    EXPECT_EQ(d.profile[7].points.size(), 33u);
    // No line carries the closed flag, so this outline closes itself by repeating its first point:
    // 33 points for 32 segments.
    EXPECT_EQ(d.profile[7].points.front(), d.profile[7].points.back());
    EXPECT_EQ(d.profile[8].points.size(), 26u);
    EXPECT_DOUBLE_EQ(d.profile[0].points.back().z, d.geometry.Lz);
    EXPECT_DOUBLE_EQ(d.profile[0].points.back().r, d.geometry.r2);
    // Hub and shroud both end at the impeller exit, and their axial distance there is the exit
    // width b2. Together with the hub end at Lz this ties the drawing to the geometry.
    EXPECT_DOUBLE_EQ(d.profile[1].points.back().z, d.geometry.Lz - d.geometry.b2);
    EXPECT_EQ(d.impeller.shaftD, d.geometryItems[18].value);
    // Angular speed over axial velocity gives radians of turn per metre of axial travel at the
    // inducer.
    EXPECT_DOUBLE_EQ(d.impeller.inletWrapRate, d.rpm * std::numbers::pi / 30 / d.design.cm1);
}

// A baseline on which every check passes, with room to spare: the tip speed is 300 of 450 m/s,
// W2/W1s is 0.83, r1s/r2 is 0.5 and b2/r2 is 0.1. A case can then change one quantity and know
// that its row reacts to that alone.
CompressorCheckValues passing() {
    CompressorCheckValues v;
    v.U2 = 300;
    v.maxTipSpeed = 450;
    v.centreStress = 200e6;
    v.allowable = 600e6;
    v.materialName = "Inconel 718";
    v.metalT = 350;
    v.W1s = 120;
    v.a1 = 300;
    v.c2 = 200;
    v.a2 = 300;
    v.W2 = 100;
    v.diffusion = 0.4;
    v.alpha2 = 70 * std::numbers::pi / 180;
    v.r1s = 0.01;
    v.r2 = 0.02;
    v.b2 = 0.002;
    v.nearCritical.ok = true;
    v.thrust = 1000;
    return v;
}

TEST(CompressorChecks, Boundaries) {
    struct Case {
        const char* label;
        std::function<void(CompressorCheckValues&)> change;
        size_t row;
        bool ok;
        const char* value;
    };
    // Most cases sit on or next to a limit to fix which side it belongs to. The thrust limit of 5
    // kN is exclusive and applies to the magnitude, so -5.0 kN fails too. The limits on b2/r2
    // (0.03 and 0.20), r1s/r2 (0.75) and tip speed are inclusive. Setting r2 to 1 makes the ratio
    // equal to b2. A speed of sound of zero or below gives a dash and a failed row instead of a
    // Mach number.
    const Case cases[] = {
        {"thrust 4.9 kN", [](auto& v) { v.thrust = 4900; }, 10, true, "4.9 kN"},
        {"thrust 5.0 kN", [](auto& v) { v.thrust = 5000; }, 10, false, "5.0 kN"},
        {"thrust -5.0 kN", [](auto& v) { v.thrust = -5000; }, 10, false, "-5.0 kN"},
        {"b2/r2 0.03", [](auto& v) { v.b2 = 0.03; v.r2 = 1; }, 8, true, "0.030"},
        {"b2/r2 0.20", [](auto& v) { v.b2 = 0.2; v.r2 = 1; }, 8, true, "0.200"},
        {"b2/r2 0.21", [](auto& v) { v.b2 = 0.21; v.r2 = 1; }, 8, false, "0.210"},
        {"b2/r2 0.029", [](auto& v) { v.b2 = 0.029; v.r2 = 1; }, 8, false, "0.029"},
        {"r1s/r2 0.78", [](auto& v) { v.r1s = 0.78 * v.r2; }, 7, false, "0.78"},
        {"r1s/r2 0.75", [](auto& v) { v.r1s = 0.75 * v.r2; }, 7, true, "0.75"},
        {"no inducer speed of sound", [](auto& v) { v.a1 = 0; }, 2, false, "—"},
        {"no exit speed of sound", [](auto& v) { v.a2 = -1; }, 3, false, "—"},
        {"tip speed at the limit", [](auto& v) { v.U2 = 450; }, 0, true, "450 m/s"},
        {"de Haller 0.70", [](auto& v) { v.W2 = 0.7 * v.W1s; }, 4, true, "0.70"},
        {"alpha2 74.9", [](auto& v) { v.alpha2 = 74.9 * std::numbers::pi / 180; }, 6, true, "74.9°"},
        {"alpha2 75.1", [](auto& v) { v.alpha2 = 75.1 * std::numbers::pi / 180; }, 6, false, "75.1°"},
        {"no crossing", [](auto&) {}, 9, true, "no crossing"},
        {"margin 0.5 bar", [](auto& v) { v.nearCritical.pressureMargin = 50000; }, 9, true, "0.5 bar"},
        {"margin not evaluated", [](auto& v) { v.nearCritical.ok = false; }, 9, false, "—"},
    };
    for (const auto& c : cases) {
        CompressorCheckValues v = passing();
        c.change(v);
        const auto rows = compressorChecks(v);
        // Guards the indexing by row below; the row numbers in the cases depend on the order in
        // which the checks are returned.
        ASSERT_EQ(rows.size(), 11u);
        EXPECT_EQ(rows[c.row].ok, c.ok) << c.label;
        EXPECT_EQ(rows[c.row].value, c.value) << c.label;
    }
    const auto rows = compressorChecks(passing());
    // Confirms the baseline itself, without which a failing case could owe its result to a value
    // it did not change.
    for (const auto& r : rows) EXPECT_TRUE(r.ok) << r.name;
    EXPECT_EQ(rows[1].limit, "600 MPa (Inconel 718)");
    // 350 K less 273.15 is 76.85, rounded to 77 °C.
    EXPECT_EQ(rows[1].note, "Metal at exit total temperature 77 °C");
    EXPECT_EQ(rows[8].note, "");
    CompressorCheckValues narrow = passing();
    // The ratio is 0.09, well within the accepted range, yet the note appears; the baseline, 2 mm
    // wide at a ratio of 0.10, leaves it empty.
    narrow.b2 = 0.0009;
    narrow.r2 = 0.01;
    EXPECT_EQ(compressorChecks(narrow)[8].note, "Very narrow exit; clearance dominates");
}

} // namespace
