// The exchanger designer: kind switches, segments, duty and geometry errors,
// material choice, warnings, and the construction rules of printed-circuit,
// shell-and-tube and finned-tube exchangers.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <regex>
#include <string>

#include "HeatExchangers/HXConstructions.hpp"
#include "HXFixtures.hpp"

using namespace HXDesigner;

namespace {

using HXFixtures::airCooler;
using HXFixtures::recuperator;
using HXFixtures::waterCooler;

// A heater whose hot side is a gas at 1 atm (air or steam) from 750 K.
HXDuty gasHeater(const char* fluid) {
    // Starts from the solved heater duty and replaces only the hot stream, so the CO2 side and its
    // heat duty stay as the cycle gave them.
    HXDuty d = HXFixtures::duty(HXFixtures::recuperated(), HXRole::heater);
    const HXFluid gas = HXFluid::other(fluid, 1100, 750);
    // Dereferenced without a check, so the name passed in must be one the fluid table knows.
    const HeatFluid hf = *gas.heatFluid();
    const double Q = d.Q();
    // Flow, outlet enthalpy and outlet temperature are zero for now and are filled in below, since
    // each depends on the one before.
    d.hot = HXStream{hf.name, gas, 0, 105000, hf.enthalpy(750), 0, 750, 0};
    // The flow is chosen so that the gas leaves 25 K above the CO2 inlet. A duty of 1000 kW over a
    // 400 kJ/kg enthalpy drop, for example, needs 2.5 kg/s.
    d.hot.m = Q / (hf.enthalpy(750) - hf.enthalpy(d.cold.TIn + 25));
    d.hot.hOut = d.hot.hIn - Q / d.hot.m;
    d.hot.TOut = hf.temperature(d.hot.hOut);
    return d;
}

// Gives the text of the HXError a design ends with, or an empty string when the design succeeds.
// Any other exception passes through and fails the test.
std::string message(const HXDuty& d, const HXSettings& s) {
    try {
        design(d, s);
    } catch (const HXError& e) {
        return e.message();
    }
    return "";
}

TEST(Designer, SegmentsAreBounded) {
    const struct {
        // The count used is held between 10 and 200: one case below, one above and one inside that
        // is taken as it is.
        int asked, used;
    } cases[] = {{5, 10}, {500, 200}, {40, 40}};
    for (const auto& c : cases) {
        HXSettings s = HXSettings::recommended(recuperator());
        s.segments = c.asked;
        const HXDesign d = design(recuperator(), s);
        EXPECT_EQ(d.segments.size(), std::size_t(c.used)) << c.asked;
        // The T-Q curve has a point at both ends of each segment, hence one more point than
        // segments.
        EXPECT_EQ(d.tq.size(), std::size_t(c.used + 1)) << c.asked;
        EXPECT_EQ(d.tq.back().Q, d.Q);
        EXPECT_EQ(d.settings.segments, c.asked); // the settings are kept as given
    }
}

TEST(Designer, NoDuty) {
    // Four ways to have no duty: no hot flow, no enthalpy change on the hot side, no cold flow,
    // and a negative cold flow. Each must give the same message, led by the name of the exchanger.
    const HXSettings s;
    HXDuty a = recuperator();
    a.hot.m = 0;
    HXDuty b = recuperator();
    b.hot.hOut = b.hot.hIn;
    HXDuty c = recuperator();
    c.cold.m = 0;
    HXDuty e = waterCooler();
    e.cold.m = -1;
    for (const HXDuty* d : {&a, &b, &c}) EXPECT_EQ(message(*d, s), "Recuperator: no heat duty in this cycle");
    EXPECT_EQ(message(e, s), "Gas cooler: no heat duty in this cycle");
}

TEST(Designer, KindSwitchesAndWarnings) {
    // A fired kind without flue gas is a finned-tube bank, without a warning.
    const HXDuty air = gasHeater("Air / clean flue gas (1 atm)");
    HXSettings fired;
    fired.kind = HXKind::firedHeater;
    const HXDesign finned = design(air, fired);
    EXPECT_EQ(finned.settings.kind, HXKind::finnedTube);
    EXPECT_TRUE(std::holds_alternative<HXShapes::Finned>(finned.shape));
    // The switch must be silent: once the bank is finned, the poor-match text for a gas near 1 atm
    // no longer applies.
    for (const std::string& w : finned.warnings) EXPECT_EQ(w.find("poor match"), std::string::npos) << w;
    EXPECT_FALSE(finned.fired);
    EXPECT_EQ(finned.fanPower, 0); // a heater has no fans
    for (const GeometryItem& g : finned.geometry) EXPECT_NE(g.group, "Fans");

    // Finned tubes between two CO2 streams become shell-and-tube.
    HXSettings fin;
    fin.kind = HXKind::finnedTube;
    const HXDesign shell = design(recuperator(), fin);
    EXPECT_EQ(shell.settings.kind, HXKind::shellTube);
    ASSERT_FALSE(shell.warnings.empty());
    // The switch warning has to be the first in the list, ahead of whatever the sizing adds.
    EXPECT_EQ(shell.warnings.front(), "Finned tubes need a gas (air or flue gas) on one side; switched to shell-and-tube.");

    // A PCHE on steam stays a PCHE, with the poor-match warning first.
    const HXDuty steam = gasHeater("Steam (atmospheric, superheated)");
    // Default settings mean a zigzag PCHE. Unlike finned tubes between two CO2 streams, this
    // choice is kept and only warned about.
    const HXDesign pche = design(steam, HXSettings{});
    EXPECT_EQ(pche.settings.kind, HXKind::pcheZigzag);
    ASSERT_FALSE(pche.warnings.empty());
    EXPECT_EQ(pche.warnings.front(), "A gas near atmospheric pressure is a poor match for PCHE zigzag; finned tubes are normal.");
}

TEST(Designer, MaterialByTemperature) {
    const struct {
        double T;
        // Each limit belongs to the higher alloy: 599.9 K still takes 316H and exactly 600 K takes
        // Alloy 617; the same holds at 950 K.
        const char* name;
    } cases[] = {{599.9, "Stainless 316H"}, {600, "Alloy 617"}, {949.9, "Alloy 617"}, {950, "Alloy 740H"}};
    for (const auto& c : cases) {
        HXDuty d = recuperator();
        d.hot.TIn = c.T;
        EXPECT_EQ(prepare(d, HXSettings{}).material.name, c.name) << c.T;
    }
    HXSettings named;
    named.materialName = "Alloy 617";
    EXPECT_EQ(prepare(recuperator(), named).material.name, "Alloy 617");
    // An unknown name is not an error; the choice ends at 316H.
    named.materialName = "no such alloy";
    EXPECT_EQ(prepare(recuperator(), named).material.name, "Stainless 316H");

    // Above its table a material has no stress: a warning, walls at 20 MPa,
    // the material row fails.
    HXDuty hot = recuperator();
    // 800 K is the 527 °C in the expected warning.
    hot.hot.TIn = 800;
    HXSettings carbon;
    carbon.materialName = "Carbon steel SA-516-70";
    const Preparation p = prepare(hot, carbon);
    // The two stresses differ on purpose here. S stays at zero, so the checks made with it fail,
    // while Sw has a floor that keeps the wall formulas finite and lets the design run to its end.
    EXPECT_EQ(p.S, 0);
    EXPECT_EQ(p.Sw, 2e7);
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0], "Carbon steel SA-516-70 has no allowable stress at 527 °C; choose a higher-temperature alloy.");
    const HXDesign d = design(hot, carbon);
    EXPECT_EQ(d.warnings.front(), p.warnings[0]);
    for (const MechanicalCheck& c : d.checks)
        if (c.name == "Material temperature" || c.name.rfind("Ridge", 0) == 0) {
            EXPECT_FALSE(c.ok) << c.name;
        }
}

TEST(Designer, GeometryThatLeavesNoCountFails) {
    const struct {
        const char* name;
        HXKind kind;
        void (*edit)(HXSettings&);
        const char* text;
    } cases[] = {
        {"pitch", HXKind::pcheZigzag, [](HXSettings& s) { s.channelPitch = 0; }, "Channel pitch must be above 0"},
        {"plate", HXKind::pcheStraight, [](HXSettings& s) { s.plateThickness = -1; }, "Plate thickness must be above 0"},
        {"diameter", HXKind::pcheSFin, [](HXSettings& s) { s.channelDiameter = std::nan(""); },
         "Channel diameter must be above 0"},
        {"tube OD", HXKind::shellTube, [](HXSettings& s) { s.tubeOD = 0; }, "Tube OD must be above 0"},
        {"pitch ratio", HXKind::shellTube, [](HXSettings& s) { s.tubePitchRatio = 1; }, "Pitch / OD must be above 1"},
    };
    // Fresh settings for each case, so one bad value never hides another. The NaN diameter must be
    // refused like a zero one; a test written as "value <= 0" would let it through, because
    // comparisons with NaN are false. A pitch ratio of exactly 1 is refused too, since the tubes
    // would touch.
    for (const auto& c : cases) {
        HXSettings s;
        s.kind = c.kind;
        c.edit(s);
        EXPECT_EQ(message(recuperator(), s), std::string("Recuperator: ") + c.text) << c.name;
    }
    const struct {
        const char* name;
        void (*edit)(HXSettings&);
        const char* text;
    } finned[] = {
        {"tube length", [](HXSettings& s) { s.finTubeLength = 0; }, "Tube length must be above 0"},
        {"face velocity", [](HXSettings& s) { s.faceVelocity = 0; }, "Face velocity must be above 0"},
        {"fin pitch", [](HXSettings& s) { s.finPitch = s.finThickness; }, "Fin pitch must be above the fin thickness"},
        {"no free flow", [](HXSettings& s) { s.transversePitch = 0.03; },
         "Transverse pitch must be wide enough to leave free flow between the finned tubes"},
        {"zero pitch", [](HXSettings& s) { s.transversePitch = 0; }, "Transverse pitch must be above 0"},
    };
    // The last two cases fix the order of the checks: a pitch of 0.03 is positive but leaves no
    // gap between the fins, while a pitch of 0 must get its own message before the free-flow test
    // is reached. A fin pitch equal to the fin thickness also fails, as the fins would fill the
    // tube.
    for (const auto& c : finned) {
        HXSettings s = HXSettings::recommended(airCooler());
        c.edit(s);
        EXPECT_EQ(message(airCooler(), s), std::string("Gas cooler: ") + c.text) << c.name;
    }
}

TEST(Designer, ReynoldsWarnings) {
    SideModel zigzag;
    // After the correlation come the laminar Nu, the laminar f·Re and the ratio of flow path to
    // core length, the same values the PCHE rows and notes report.
    zigzag.kind = SideModel::Channel{ChannelCorr::zigzag, 4.089, 63.1, 1.186};
    SideModel straight;
    straight.kind = SideModel::Channel{ChannelCorr::gnielinski, 4.089, 63.1, 1};
    // The upper limit has some slack: Re 22,500 passes although the message names 22,000, while
    // 23,001 does not. Low values get none at 3,400. A zigzag side at Re 2000 gets both warnings,
    // laminar first; a straight channel never gets the Ngo one.
    const struct {
        const SideModel* side;
        double lo, hi;
        std::vector<std::string> expected;
    } cases[] = {
        {&zigzag, 3400, 20000, {"Hot side Re 3400–20000 is outside the 3,500–22,000 range of the Ngo correlation."}},
        {&zigzag, 5000, 22500, {}},
        {&zigzag, 5000, 23001, {"Hot side Re 5000–23001 is outside the 3,500–22,000 range of the Ngo correlation."}},
        {&zigzag, 2000, 9000,
         {"Laminar flow on the hot side (Re down to 2000).",
          "Hot side Re 2000–9000 is outside the 3,500–22,000 range of the Ngo correlation."}},
        {&straight, 2000, 90000, {"Laminar flow on the hot side (Re down to 2000)."}},
    };
    for (const auto& c : cases) {
        // The function appends to the list it is given, so each case needs an empty one.
        std::vector<std::string> w;
        reynoldsWarnings(w, "hot", *c.side, {c.lo, c.hi});
        EXPECT_EQ(w, c.expected) << c.lo << " " << c.hi;
    }
}

TEST(Designer, WarningOrder) {
    // Kind warning, stress warning, the core-length warning, then per side
    // laminar before Ngo.
    HXDuty hot = gasHeater("Steam (atmospheric, superheated)");
    HXSettings s;
    s.materialName = "Carbon steel SA-516-70";
    const HXDesign d = design(hot, s);
    // Position of the first warning that starts with the given text, or -1 when there is none.
    auto at = [&d](const std::string& start) {
        for (std::size_t i = 0; i < d.warnings.size(); ++i)
            if (d.warnings[i].rfind(start, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    const int kindW = at("A gas near"), stress = at("Carbon steel"), core = at("Core length"),
              laminar = at("Laminar flow on the hot"), ngoHot = at("Hot side Re"), ngoCold = at("Cold side Re");
    EXPECT_EQ(kindW, 0);
    EXPECT_EQ(stress, 1);
    // The laminar warning is required because the rest is ordered around it. The core-length and
    // Ngo warnings depend on the result and are compared only when present, as -1 would upset the
    // order.
    ASSERT_GE(laminar, 0);
    EXPECT_GT(laminar, stress);
    if (core >= 0) {
        EXPECT_LT(core, laminar);
    }
    if (ngoHot >= 0) {
        EXPECT_GT(ngoHot, laminar);
    }
    if (ngoCold >= 0) {
        // The maximum also covers a missing hot-side Ngo warning: its -1 then loses to the laminar
        // position.
        EXPECT_GT(ngoCold, std::max(laminar, ngoHot));
    }
}

TEST(PCHE, LayoutAndBlocks) {
    const HXSettings s;
    const PCHELayout l = pcheLayout(100, s, recuperator());
    EXPECT_EQ(l.across, 221);
    // The square root of 2·100·1.6/2.6 is 11.1, rounded up to 12 channels per plate. 100 channels
    // then need 8.3 plates, rounded up to 9, and 9·12 = 108 channels is more than was asked for.
    EXPECT_EQ(l.squareCount, 12);
    EXPECT_EQ(l.perPlate, 12);
    EXPECT_EQ(l.platesPerSide, 9);
    EXPECT_EQ(l.channelsPerSide, 108);

    // A square count below 5 takes 4 per plate, never fewer unless fewer fit.
    const PCHELayout small = pcheLayout(4, s, recuperator()); // sqrt(2·4·1.6/2.6) → 3
    EXPECT_EQ(small.squareCount, 3);
    EXPECT_EQ(small.perPlate, 4);
    HXSettings narrow;
    narrow.blockMaxWidth = 0.02;
    // 0.02 m is less than the 0.024 m of solid metal included in a block's width, so no channel
    // would fit, yet the count never drops below one.
    EXPECT_EQ(pcheLayout(100, narrow, recuperator()).perPlate, 1);

    // A core of exactly 1.5 m still fits one plate. At 1.51 m it is halved to 0.755 m, and each
    // block gets its own 0.12 m for headers, so splitting adds to the total length.
    const PCHEBlocks one = pcheBlocks(1.5, l, s, recuperator());
    EXPECT_EQ(one.series, 1);
    EXPECT_NEAR(one.length, 1.62, 1e-12);
    const PCHEBlocks two = pcheBlocks(1.51, l, s, recuperator());
    EXPECT_EQ(two.series, 2);
    EXPECT_NEAR(two.length, 0.755 + 0.12, 1e-12);
    EXPECT_EQ(one.parallel, 1);
    EXPECT_NEAR(one.width, 0.0026 * 12 + 0.024, 1e-12);
    // Plates of both sides are stacked, hence the factor 2: 18 plates of 1.6 mm and 0.024 m of
    // solid metal make 0.0528 m.
    EXPECT_NEAR(one.height, 2 * 9 * 0.0016 + 0.024, 1e-12);
}

TEST(PCHE, RowsNotesAndEnvelope) {
    const HXDesign d = design(recuperator(), HXSettings{});
    // The order is part of the test, because rows 7, 8 and 14 are read by index further down.
    const std::vector<std::string> names{"Channel diameter (semicircular)", "Hydraulic diameter", "Channel pitch",
                                         "Plate thickness", "Channels per side", "Channels per plate", "Plates per side",
                                         "Flow path / core length", "Heat-transfer core length", "Blocks in parallel",
                                         "Blocks in series", "Block length (with headers)", "Block width", "Block height",
                                         "Area density", "Hot-side nozzle bore", "Cold-side nozzle bore"};
    ASSERT_EQ(d.geometry.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(d.geometry[i].name, names[i]);
    EXPECT_NEAR(d.geometry[7].value, 1.186, 5e-4);
    EXPECT_TRUE(std::regex_match(d.geometry[14].text, std::regex("[0-9]+ m²/m³ per side")));
    ASSERT_GE(d.correlationsUsed.size(), 2u);
    EXPECT_EQ(d.correlationsUsed[0], "Ngo et al. (2007) zigzag channels");
    EXPECT_EQ(d.correlationsUsed[1], "Laminar semicircular duct: Nu 4.09, f·Re 63.1");
    const std::vector<std::string> checks{"Ridge (fin) tension between channels", "Plate wall bending over a channel",
                                          "Material temperature", "Internal pinch", "Pressure drop, hot side",
                                          "Pressure drop, cold side"};
    ASSERT_EQ(d.checks.size(), checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) EXPECT_EQ(d.checks[i].name, checks[i]);
    const auto& shape = std::get<HXShapes::PCHE>(d.shape);
    EXPECT_NEAR(d.envelope[0], shape.series * shape.blockL + 0.3, 1e-12);
    // Blocks side by side have 0.1 m between them, blocks in series none. Two blocks 0.6 m wide
    // need 1.2 + 0.1 + 0.3 = 1.6 m.
    EXPECT_NEAR(d.envelope[1], shape.parallel * shape.blockW + 0.1 * (shape.parallel - 1) + 0.3, 1e-12);
    EXPECT_NEAR(d.envelope[2], shape.blockH + 0.3, 1e-12);

    HXSettings sfin;
    sfin.kind = HXKind::pcheSFin;
    // An angle is set to show that S-shaped fins ignore it: the path ratio below stays exactly 1.
    sfin.zigzagAngle = 45;
    const HXDesign f = design(recuperator(), sfin);
    EXPECT_EQ(f.geometry[7].value, 1);
    EXPECT_EQ(f.correlationsUsed[0], "Ngo et al. (2007) S-shaped fins");

    // The heater's core is longer than a plate.
    const HXDuty heater = HXFixtures::duty(HXFixtures::recuperated(), HXRole::heater);
    const HXDesign h = design(heater, HXSettings::recommended(heater));
    const double L = h.geometry[8].value;
    // Without a core longer than one plate there would be no split warning to look for.
    ASSERT_GT(L, 1.5);
    const auto& hs = std::get<HXShapes::PCHE>(h.shape);
    EXPECT_NE(std::find(h.warnings.begin(), h.warnings.end(),
                        fmt::format("Core length {:.2f} m is longer than a 1.5 m plate; split into {} blocks in series.", L,
                                    hs.series)),
              h.warnings.end());
    EXPECT_EQ(h.correlationsUsed[0], "Gnielinski (1976) with Petukhov friction");
}

TEST(ShellTube, TubeSide) {
    HXSettings s;
    s.kind = HXKind::shellTube;
    // Two CO2 streams: the higher pressure in the tubes; equal pressures: the hot stream.
    EXPECT_FALSE(prepare(recuperator(), s).search.construction.hotInTubes);
    HXDuty equal = recuperator();
    equal.hot.pIn = equal.cold.pIn;
    EXPECT_TRUE(prepare(equal, s).search.construction.hotInTubes);
    // CO2 against water: the CO2, whatever the pressures.
    HXDuty cooler = waterCooler();
    // 200 bar puts the water above the CO2, so a rule that looked only at pressure would place the
    // water in the tubes.
    cooler.cold.pIn = 200e5;
    const Preparation p = prepare(cooler, s);
    EXPECT_TRUE(p.search.construction.hotInTubes);
    const HXDesign d = design(cooler, s);
    EXPECT_EQ(d.geometry[0].name, "Fluid in the tubes");
    EXPECT_EQ(d.geometry[0].text, "CO₂ low pressure");
    ASSERT_GE(d.checks.size(), 3u);
    // With the shell pressure above the tube pressure, sizeShellTube adds this row third, after
    // the tube and shell walls. At the normal water pressure it is absent and the material row
    // moves up into its place.
    EXPECT_EQ(d.checks[2].name, "Tubes under external pressure");
    EXPECT_EQ(d.checks[2].value, fmt::format("{:.0f} bar", (p.designCold - p.designHot) / 1e5));
    EXPECT_EQ(design(waterCooler(), s).checks[2].name, "Material temperature"); // no external row

    // Too thick a tube wall ends the design before any pass count.
    HXSettings thin = s;
    // A thin tube with a twentyfold design pressure needs a wall beyond the 30 % limit.
    thin.tubeOD = 0.004;
    thin.designPressureFactor = 20;
    EXPECT_EQ(message(recuperator(), thin),
              "Recuperator: Tube wall for this pressure exceeds 30 % of the tube OD; use a smaller tube or a stronger alloy");
}

TEST(ShellTube, PassCounts) {
    EXPECT_FALSE(replacesBest(0.98, 1.0)); // 2 % better keeps the smaller count
    EXPECT_TRUE(replacesBest(0.96, 1.0));  // 4 % better replaces it

    // The recuperator's close approach leaves F below 0.75 for every multi-pass count.
    ASSERT_LT(bowmanF(recuperator()), 0.75);
    HXSettings fixed;
    fixed.kind = HXKind::shellTube;
    fixed.tubePasses = 4;
    // The only candidate is skipped because of F before any sizing, so no earlier error is there
    // to rethrow and the general message appears.
    EXPECT_EQ(message(recuperator(), fixed), "Recuperator: no shell-and-tube arrangement fits");
    HXSettings automatic;
    automatic.kind = HXKind::shellTube;
    // The automatic search drops 2, 4, 6 and 8 passes for the same reason and is left with one
    // pass, whose F is 1 by definition.
    const HXDesign one = design(recuperator(), automatic);
    EXPECT_EQ(one.correlationsUsed.at(1), "Shell side: Kern (1950), counterflow idealization");
    EXPECT_EQ(one.geometry[6].name, "Tube passes");
    EXPECT_EQ(one.geometry[6].value, 1);

    // A fixed pass count of 2 where F allows it.
    const HXDuty heater = HXFixtures::duty(HXFixtures::recuperated(), HXRole::heater);
    // This part runs only when the heater's F allows two passes; otherwise it is passed over
    // without a failure.
    if (bowmanF(heater) >= 0.75) {
        HXSettings two = automatic;
        two.tubePasses = 2;
        const HXDesign d = design(heater, two);
        EXPECT_EQ(d.correlationsUsed.at(1),
                  "Shell side: Kern (1950); 2 tube passes with the 1-shell-pass F correction (Bowman et al. 1940)");
        EXPECT_EQ(d.geometry[7].value, bowmanF(heater));
    }
}

TEST(ShellTube, WarningsAndBaffles) {
    EXPECT_TRUE(shellTubeWarnings(12, 1).empty());
    // The limit is compared before rounding, so 12.01 m warns although the text shows 12.0 m.
    EXPECT_EQ(shellTubeWarnings(12.01, 1), (std::vector<std::string>{"Tube length 12.0 m: use two shells in series."}));
    EXPECT_EQ(shellTubeWarnings(2.9, 1),
              (std::vector<std::string>{"Short, wide shell (L/D < 3); the 1-pass counterflow model is optimistic here."}));

    HXSettings s;
    s.kind = HXKind::shellTube;
    const HXDesign d = design(waterCooler(), s);
    // A missing row gives NaN, which fails each comparison below instead of passing unnoticed.
    auto row = [&d](const char* name) {
        for (const GeometryItem& g : d.geometry)
            if (g.name == name) return g.value;
        return std::numeric_limits<double>::quiet_NaN();
    };
    const double Ds = row("Shell inside diameter"), spacing = row("Baffle spacing"), L = row("Tube length");
    EXPECT_GE(spacing, 0.05);
    EXPECT_GE(spacing, 0.2 * Ds - 1e-12);
    // The baffle ratio lies between 0.2 and 1 shell diameters. The 0.05 m floor is in the bound
    // because on a very small shell it can exceed the diameter.
    EXPECT_LE(spacing, std::max(0.05, 1.0 * Ds) + 1e-12);
    EXPECT_EQ(row("Baffles"), std::max(0.0, std::floor(L / spacing) - 1));
    EXPECT_NEAR(row("Length / diameter"), L / Ds, 1e-12);
    const auto& shape = std::get<HXShapes::ShellTube>(d.shape);
    EXPECT_EQ(shape.tubes, row("Tube count"));
    // Worked out again from the whole tube count, which shows that the shell was sized after
    // rounding up and not from the fractional count of the search.
    EXPECT_NEAR(Ds, 1.01 * s.tubeOD * std::pow(shape.tubes / 0.319, 1 / 2.142) + 0.012, 1e-12);
    EXPECT_NEAR(d.envelope[1], Ds + 2 * shape.shellT + 0.3, 1e-12);
}

TEST(Finned, FinsFansAndRows) {
    EXPECT_TRUE(aluminiumFins(400));
    // 523 K itself still allows aluminium fins; the limit is inclusive.
    EXPECT_TRUE(aluminiumFins(523));
    EXPECT_FALSE(aluminiumFins(523.1));
    EXPECT_FALSE(aluminiumFins(750));
    // Over the same 6 m length a wider bank needs fewer fans, 3 instead of 4, and even the
    // smallest bank keeps one.
    EXPECT_EQ(fanCount(6, 1), 4);
    EXPECT_EQ(fanCount(6, 2), 3);
    EXPECT_EQ(fanCount(1, 0.5), 1);

    const HXDesign d = design(airCooler(), HXSettings::recommended(airCooler()));
    ASSERT_EQ(d.settings.kind, HXKind::finnedTube);
    // Returns a reference, so there is no neutral value for a missing row; it throws the row's
    // name, which ends the test.
    auto row = [&d](const char* name) -> const GeometryItem& {
        for (const GeometryItem& g : d.geometry)
            if (g.name == name) return g;
        throw std::runtime_error(name);
    };
    EXPECT_EQ(row("Fin material").text, "Aluminium");
    const auto& shape = std::get<HXShapes::Finned>(d.shape);
    EXPECT_TRUE(shape.isCooler);
    EXPECT_EQ(shape.fans, fanCount(6, shape.width));
    EXPECT_EQ(row("Fans").value, shape.fans);
    EXPECT_GT(d.fanPower, 0);
    EXPECT_EQ(row("Fan shaft power").text, fmt::format("{:.1f} kW", d.fanPower / 1000));
    // Each row adds 0.0524 m on top of a fixed 1.2 m: three rows come to 1.357 m.
    EXPECT_NEAR(d.envelope[2], shape.rows * 0.0524 + 1.2, 1e-12);
    EXPECT_EQ(d.dpColdNozzle, 0); // the air has no nozzle
    EXPECT_EQ(d.geometry.back().value, 0);
    EXPECT_EQ(d.checks[0].name, "Tube wall (UG-27)");
    EXPECT_EQ(d.checks[1].name, "Fin material temperature");
    EXPECT_TRUE(d.checks[1].ok);
    EXPECT_EQ(d.correlationsUsed[0], "Gas side: Briggs & Young (1963), Robinson & Briggs (1966), Schmidt fin efficiency");
    // The air side is not held to its allowance; going over it is a warning.
    if (d.dpCold > d.settings.gasDP) {
        EXPECT_NE(std::find(d.warnings.begin(), d.warnings.end(),
                            fmt::format("Gas-side pressure drop {:.0f} Pa is above the {:.0f} Pa allowance; lower the face "
                                        "velocity.",
                                        d.dpCold, d.settings.gasDP)),
                  d.warnings.end());
    }

    // A tiny gas flow still gives one tube per row and one row.
    HXDuty tiny = airCooler();
    // Both flows shrink by the same factor, so the enthalpies still balance and only the duty
    // falls, to a ten-thousandth.
    const double scale = 1e-4;
    tiny.hot.m *= scale;
    tiny.cold.m *= scale;
    const HXDesign t = design(tiny, HXSettings::recommended(tiny));
    EXPECT_EQ(std::get<HXShapes::Finned>(t.shape).tubesPerRow, 1);
    EXPECT_GE(std::get<HXShapes::Finned>(t.shape).rows, 1);
}

TEST(Designer, LMTDOfStreamEndsThatCannotGiveOne) {
    HXDuty d = recuperator();
    // Only the recorded temperature changes. The design still completes, and the LMTD becomes NaN
    // instead of ending it with an error.
    d.cold.TOut = d.hot.TIn + 1; // the recorded ends cross; the enthalpies do not
    const HXDesign x = design(d, HXSettings{});
    EXPECT_TRUE(std::isnan(x.LMTD));
    HXDuty equal = recuperator();
    // Makes both end differences equal, where the usual formula (a − b) / ln(a / b) turns into 0 /
    // 0. The expected value is its limit, the difference itself: 20 K at both ends gives 20 K.
    equal.hot.TOut = equal.cold.TIn + (equal.hot.TIn - equal.cold.TOut);
    EXPECT_DOUBLE_EQ(design(equal, HXSettings{}).LMTD, equal.hot.TIn - equal.cold.TOut);
}

} // namespace
