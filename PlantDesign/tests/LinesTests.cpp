/*
 * Checks how a cycle result becomes a process line list. Most tests run a fixture cycle through
 * design() and compare tags, sizes, design conditions and materials with values worked out by
 * hand; streams() is also tested alone, as its tags and order are what the lines build on. Later
 * tests bypass the cycle: lineFor() feeds processLines() one stream with a made-up state, so that
 * limits can be hit exactly. Pressures of streams are absolute in Pa and temperatures in K, while
 * design pressures are gauge, which is why 101325 turns up in several comparisons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "PlantDesign/RunParameterDesign.hpp"
#include "PlantFixtures.hpp"

namespace {

using namespace RunParameterDesign;

// Keeps the order of the lines, so that one comparison of the result checks count, order and
// spelling together.
std::vector<std::string> tags(const std::vector<ProcessLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.tag);
    return out;
}

TEST(Streams, TagsStatesAndFlowFactorsByLayout) {
    const auto simple = streams(PlantFixtures::cycle(CycleLayout::simple));
    ASSERT_EQ(simple.size(), 4u);
    // The enthalpy is compared with itself, so this row pins the other fields only: tag, both
    // ends, state label, pressure and flow factor.
    EXPECT_EQ(simple[0], (Stream{"CO2-101", "K-101", "E-101", "2", 25e6, simple[0].h, 1}));
    EXPECT_EQ(simple[3].to, "K-101");
    EXPECT_EQ(simple[3].state, "1");

    const auto recuperated = streams(PlantFixtures::cycle(CycleLayout::recuperated));
    ASSERT_EQ(recuperated.size(), 6u);
    // The labels follow the flow path from the compressor discharge, not the numbering: state 5
    // comes second because it lies between the recuperator and the heater.
    const char* recuperatedStates[] = {"2", "5", "3", "4", "6", "1"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(recuperated[i].state, recuperatedStates[i]);

    const auto r = PlantFixtures::cycle(CycleLayout::recompression);
    const auto rc = streams(r);
    ASSERT_EQ(rc.size(), 12u);
    // The factor is the share of the full CO₂ flow. The split sends 0.7 through the cooler E-104
    // to K-101 and 0.3 to K-102, and the two meet again at Mix, so the streams from CO2-103 to
    // CO2-108 carry 1.
    struct Row { const char* tag; const char* from; const char* to; const char* state; double factor; };
    const Row rows[] = {
        {"CO2-101", "K-101", "E-103", "2", 0.7},  {"CO2-102", "E-103", "Mix", "2b", 0.7},
        {"CO2-103", "Mix", "E-102", "2c", 1},     {"CO2-104", "E-102", "E-101", "5", 1},
        {"CO2-105", "E-101", "X-101", "3", 1},    {"CO2-106", "X-101", "E-102", "4", 1},
        {"CO2-107", "E-102", "E-103", "8", 1},    {"CO2-108", "E-103", "Split", "6", 1},
        {"CO2-109", "Split", "E-104", "6", 0.7},  {"CO2-110", "Split", "K-102", "6", 0.3},
        {"CO2-111", "K-102", "Mix", "7", 0.3},    {"CO2-112", "E-104", "K-101", "1", 0.7},
    };
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(rows[i].tag);
        EXPECT_EQ(rc[i].tag, rows[i].tag);
        EXPECT_EQ(rc[i].from, rows[i].from);
        EXPECT_EQ(rc[i].to, rows[i].to);
        EXPECT_EQ(rc[i].state, rows[i].state);
        // A tolerance is needed because 0.3 and 0.7 have no exact binary form and one share may be
        // computed as 1 minus the other.
        EXPECT_NEAR(rc[i].flowFactor, rows[i].factor, 1e-15);
    }
    EXPECT_EQ(rc[1].h, *r.hLTColdOut);
    EXPECT_EQ(rc[2].h, *r.hMix);
    // State labels count from 1 and the vector from 0, so the stream with label 8 takes its
    // pressure from index 7.
    EXPECT_EQ(rc[6].P, r.states[7].p);

    // Without the optional enthalpies the mixing streams fall back to h2 and h5.
    auto bare = r;
    // The optionals are cleared on a copy because r still supplies the expected enthalpies below.
    bare.hLTColdOut.reset();
    bare.hMix.reset();
    const auto fallback = streams(bare);
    EXPECT_EQ(fallback[1].h, r.states[1].h);
    EXPECT_EQ(fallback[2].h, r.states[2].h);

    // Three streams carry label 6: CO2-108 before the split, CO2-109 and CO2-110 after it. The
    // lookup returns the one before the split, where the full flow passes.
    EXPECT_EQ(streamTag(rc, "6"), "CO2-108") << "the first stream with the label";
    // An unknown label gives an em dash rather than an empty string, the same mark that utility
    // lines show as their state point.
    EXPECT_EQ(streamTag(rc, "9"), "\u2014");
}

TEST(ProcessLines, CountsAndOrderPerLayout) {
    struct Case { CycleLayout layout; std::vector<std::string> tags; };
    // The CO₂ lines come first and vary with the layout (4, 6 or 12), followed by the same two
    // heat source and two cooling lines. Other tests index into run.lines on the strength of this
    // order.
    const Case cases[] = {
        {CycleLayout::simple,
         {"CO2-101", "CO2-102", "CO2-103", "CO2-104", "HS-201", "HS-202", "CW-301", "CW-302"}},
        {CycleLayout::recuperated,
         {"CO2-101", "CO2-102", "CO2-103", "CO2-104", "CO2-105", "CO2-106", "HS-201", "HS-202", "CW-301",
          "CW-302"}},
        {CycleLayout::recompression,
         {"CO2-101", "CO2-102", "CO2-103", "CO2-104", "CO2-105", "CO2-106", "CO2-107", "CO2-108", "CO2-109",
          "CO2-110", "CO2-111", "CO2-112", "HS-201", "HS-202", "CW-301", "CW-302"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        const auto run = design(PlantFixtures::cycle(c.layout), PlantOptions{});
        EXPECT_EQ(tags(run.lines), c.tags);
    }
}

TEST(ProcessLines, DesignPressuresOfTheDriver) {
    // P_hi 25 MPa → 27.5 MPa g; P_lo 7.8 MPa → 8.5 MPa g (see DesignRules).
    const auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    const auto run = design(r, PlantOptions{});
    EXPECT_EQ(run.designPressureHP, 27500000);
    for (const ProcessLine& line : run.lines) {
        // Utility lines take their design pressure from their own fluid, not from the two CO₂
        // pressure levels.
        if (line.fluid != "CO₂") continue;
        SCOPED_TRACE(line.tag);
        // 16.4 MPa is the mean of 25 and 7.8 MPa; a line above it belongs to the high-pressure
        // side.
        EXPECT_EQ(line.designPressure, line.pressure > 16.4e6 ? run.designPressureHP : run.designPressureLP);
        // The design pressure is gauge and the line pressure absolute, so one atmosphere is added
        // before comparing. For the low side that is 8.5 + 0.101 MPa against 7.8 MPa.
        EXPECT_GE(line.designPressure + 101325, line.pressure);
    }
}

TEST(ProcessLines, CO2LineSizing) {
    const auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    const auto run = design(r, PlantOptions{});
    for (const ProcessLine& line : run.lines) {
        if (line.fluid != "CO₂") continue;
        SCOPED_TRACE(line.tag);
        // The target falls with the square root of density and is capped at 25 m/s. At 800 kg/m³
        // it is √25 = 5 m/s; below 32 kg/m³ the cap takes over. The floor of 1 keeps the division
        // finite for a vanishing density.
        const double target = std::min(25.0, std::sqrt(20000 / std::max(1.0, line.density)));
        EXPECT_DOUBLE_EQ(line.targetVelocity, target);
        EXPECT_NEAR(line.volumeFlow, line.massFlow / line.density, 1e-12);
        // The required bore follows from continuity: area = volume flow / velocity and area =
        // πd²/4, solved for d.
        EXPECT_NEAR(line.requiredID, std::sqrt(4 * line.volumeFlow / (std::numbers::pi * target)), 1e-12);
        EXPECT_GE(line.insideDiameter, line.requiredID);
        // A larger bore than required can only slow the flow, so the actual velocity stays at or
        // under the target; the tiny factor absorbs rounding when both are nearly equal.
        EXPECT_LE(line.velocity, target * (1 + 1e-12)) << "the chosen bore is at least the required one";
        EXPECT_EQ(line.statePoint.empty(), false);
        // Density above 600 kg/m³ decides the phase text here. Lighter lines are not checked in
        // this loop, as their text depends on the thermodynamic phase.
        if (line.density > 600) { EXPECT_EQ(line.phase, "dense (liquid-like)"); }
    }
    // The expander inlet at 550 °C + 25 K → 575 °C or just above: nickel
    // alloy; the compressor discharge at 65 °C: carbon steel.
    EXPECT_EQ(run.lines[2].tag, "CO2-103");
    EXPECT_EQ(run.lines[2].designTemperature, designTemperature(run.lines[2].temperature, PlantOptions{}));
    // A lower bound is used because the design temperature is rounded up in 5 °C steps, and a
    // value a hair above 575 °C would go to the next step. Either result lies in the nickel alloy
    // band.
    EXPECT_GE(run.lines[2].designTemperature, 575 + 273.15);
    EXPECT_EQ(run.lines[2].material, "Alloy 617 / 740H (nickel)");
    EXPECT_EQ(run.lines[2].phase, "supercritical");
    EXPECT_EQ(run.lines[0].material, "A106 Gr B carbon steel");
    // The expander outlet at 420 °C → 445 °C: stainless.
    EXPECT_EQ(run.lines[3].material, "A312 TP316H stainless");
    EXPECT_EQ(run.lines[3].phase, "supercritical");
}

TEST(ProcessLines, UtilityLinesByFluid) {
    struct Case {
        const char* hot;
        const char* cool;
        double hotPressure, hotDesign, hotVelocity;
        const char* hotPhase;
        double coolPressure, coolDesign, coolVelocity;
        const char* coolPhase;
        double coolDensity; // at 25 °C supply
    };
    // The design pressures are gauge values: 4398675 is 4.5 MPa less one atmosphere, for water at
    // 3 MPa, and 898675 is 1 MPa less one atmosphere, which the other rows share whether they run
    // at 0.1, 0.4 or 0.6 MPa. Gases get 20 m/s and liquids 2 m/s. Air density is the ideal gas
    // value, about 1.18 kg/m³, glycol gives 1038.75, and the unknown brine is treated as a liquid
    // of 1000 kg/m³.
    const Case cases[] = {
        {"Pressurized water", "Pressurized water", 3000000, 4398675, 2, "liquid", 400000, 898675, 2, "liquid", 994},
        {"Air / clean flue gas (1 atm)", "Air / clean flue gas (1 atm)", 101325, 898675, 20, "gas", 101325, 898675,
         20, "gas", 101325 / (287.05 * 298.15)},
        {"Steam (atmospheric, superheated)", "Ethylene glycol 30%", 101325, 898675, 20, "gas", 400000, 898675, 2,
         "liquid", 1050 - 0.45 * 25},
        {"Solar salt (60/40 nitrate)", "Brine of our own", 600000, 898675, 2, "liquid", 400000, 898675, 2, "liquid",
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hot) + " / " + c.cool);
        PlantFixtures::Conditions cond;
        cond.hotFluid = c.hot;
        cond.coolFluid = c.cool;
        cond.T_hot_in = 600; // inside every heat-source fluid's table
        cond.T_hot_out = 450;
        const auto run = design(PlantFixtures::cycle(cond), PlantOptions{});
        const auto& lines = run.lines;
        // Six CO₂ lines and four utility lines. The assertion stops the test before the fixed
        // indices 6 to 9 could read past the end.
        ASSERT_EQ(lines.size(), 10u);
        const ProcessLine& hs201 = lines[6];
        const ProcessLine& hs202 = lines[7];
        const ProcessLine& cw301 = lines[8];
        const ProcessLine& cw302 = lines[9];
        EXPECT_EQ(hs201.tag, "HS-201");
        EXPECT_EQ(hs201.fluid, c.hot);
        EXPECT_EQ(hs201.from, "Heat source");
        EXPECT_EQ(hs201.to, "E-101");
        EXPECT_EQ(hs202.from, "E-101");
        EXPECT_EQ(hs202.to, "Heat source");
        EXPECT_EQ(cw301.from, "Cooling supply");
        EXPECT_EQ(cw302.to, "Cooling return");
        EXPECT_EQ(hs201.statePoint, "\u2014");
        for (const ProcessLine* l : {&hs201, &hs202}) {
            EXPECT_EQ(l->pressure, c.hotPressure);
            EXPECT_NEAR(l->designPressure, c.hotDesign, 1e-6);
            EXPECT_EQ(l->targetVelocity, c.hotVelocity);
            EXPECT_EQ(l->phase, c.hotPhase);
            EXPECT_EQ(l->massFlow, 12);
        }
        // The supply line carries the inlet temperature and the return line the outlet
        // temperature, both in K, while pressure and flow are the same on both.
        EXPECT_EQ(hs201.temperature, 600);
        EXPECT_EQ(hs202.temperature, 450);
        for (const ProcessLine* l : {&cw301, &cw302}) {
            EXPECT_EQ(l->fluid, c.cool);
            EXPECT_EQ(l->pressure, c.coolPressure);
            EXPECT_NEAR(l->designPressure, c.coolDesign, 1e-6);
            EXPECT_EQ(l->targetVelocity, c.coolVelocity);
            EXPECT_EQ(l->phase, c.coolPhase);
        }
        EXPECT_NEAR(cw301.density, c.coolDensity, 1e-9);
        EXPECT_EQ(cw301.designTemperature, 50 + 273.15); // 25 °C + 25 K
    }
}

TEST(ProcessLines, SettleOutRaisesTheLowPressureDesignPressure) {
    // A large dense hold-up on the high-pressure side (the recuperator HP
    // side from an exchanger design) settles out far above P_lo at 40 °C.
    const auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    PlantOptions heavy;
    heavy.componentVolumes["E-102"] = {2.0};
    const auto raised = design(r, heavy);
    const double S = raised.inventory.settleOutPressureMax;
    // Makes sure the case really reaches the settle-out rule: S plus a 350 kPa margin must exceed
    // the normal low-side design pressure in absolute terms, 8601325 Pa. Otherwise the checks
    // below would say nothing about the rise.
    ASSERT_GT(S + 350000, 8500000 + 101325);
    // The raised value comes from the same designPressure() rule as other pressures, applied to
    // the settle-out pressure in place of P_lo.
    EXPECT_EQ(raised.designPressureLP, designPressure(S, heavy));
    EXPECT_GT(raised.designPressureLP, 8500000);
    for (const ProcessLine& line : raised.lines) {
        if (line.fluid == "CO₂" && line.pressure < 16.4e6) { EXPECT_EQ(line.designPressure, raised.designPressureLP); }
    }
    // The equipment and relief valve on the low side carry the raised value.
    EXPECT_EQ(raised.equipment.back().tag, "TK-101");
    for (const auto& e : raised.equipment)
        if (e.tag == "E-104") { EXPECT_EQ(e.designPressure, raised.designPressureLP); }
    EXPECT_EQ(raised.reliefValves[1].setPressure, raised.designPressureLP);

    // A light hold-up (hot low-pressure gas) settles out low: LP stays.
    PlantOptions light;
    // The first volume is the high-pressure side and the second the low-pressure side, so here
    // nearly the whole hold-up is thin gas.
    light.componentVolumes["E-102"] = {1e-4, 0.5};
    const auto kept = design(r, light);
    // The counterpart of the assertion above: with its margin, the settle-out pressure stays
    // within the normal low-side value, which must then be left alone.
    EXPECT_LE(kept.inventory.settleOutPressureMax + 350000, 8500000 + 101325);
    EXPECT_EQ(kept.designPressureLP, 8500000);
}

TEST(ProcessLines, FailedStreamStateHasNoLineButKeepsItsTag) {
    auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    // Index 5 is state 6, which is the fifth stream of the recuperated layout and hence CO2-105.
    r.states[5].h = -2e6; // below the valid range at 7.8 MPa: no state for CO2-105
    const auto run = design(r, PlantOptions{});
    for (const auto& l : run.lines) EXPECT_NE(l.tag, "CO2-105");
    // One of the usual ten lines is dropped and the others keep their numbers; the tags are not
    // closed up.
    EXPECT_EQ(run.lines.size(), 9u);
    // The pressure transmitter takes its location from the stream list, which does not depend on
    // whether the state could be calculated.
    for (const auto& i : run.instruments)
        if (i.tag == "PT-106") { EXPECT_EQ(i.location, "CO2-105"); }
}

TEST(ProcessLines, TooFewStatePointsGiveAnEmptyDesignWithItsReason) {
    auto r = PlantFixtures::cycle(CycleLayout::recompression);
    // Six points are too few for the recompression layout, whose streams refer to labels up to 8.
    r.states.resize(6);
    const auto run = design(r, PlantOptions{});
    EXPECT_TRUE(run.lines.empty());
    EXPECT_TRUE(run.equipment.empty());
    // The reason for the empty result is handed over as the only basis entry, so a caller can show
    // it to the user.
    ASSERT_EQ(run.basis.size(), 1u);
    EXPECT_EQ(run.basis[0], "No run parameters: the cycle results hold 6 state points where this layout needs 8.");
    // The single steps refuse such results as well instead of reading past the list.
    EXPECT_FALSE(hasStatePoints(r));
    EXPECT_TRUE(streams(r).empty());
    EXPECT_TRUE(instrumentList(r, {}).empty());
    EXPECT_TRUE(alarmLimits(r, PlantOptions{}, 0, 0).empty());
    EXPECT_TRUE(sequences(r, Inventory{}, 0, 0).empty());
}

} // namespace

namespace {

using namespace RunParameterDesign;

// Lines from synthetic states, so that density, phase and temperature are
// exactly those of the table.
ProcessLine lineFor(double P, double T, double rho, CO2Phase phase, const PlantOptions& options = {}) {
    // The cycle supplies only the inputs and the pressure levels that separate the sides; the
    // fluid state comes from the map. The map key must equal the stream tag, since a stream
    // without a state yields no line and front() would then have nothing to return. The last
    // arguments are the low and high design pressures and a mass flow of 10 kg/s.
    const auto r = PlantFixtures::cycle(CycleLayout::simple);
    const std::vector<Stream> one = {{"CO2-101", "K-101", "E-101", "2", P, 0, 1}};
    CO2Thermo state;
    state.T = T;
    state.p = P;
    state.rho = rho;
    state.phase = phase;
    const std::map<std::string, CO2Thermo> states = {{"CO2-101", state}};
    return processLines(one, states, r, options, r.inputsUsed, 8500000, 27500000, 10).front();
}

TEST(ProcessLines, TargetVelocityAndPhaseByDensity) {
    struct Case { double rho; CO2Phase phase; double velocity; const char* text; };
    // The rows sit on and around the limits. At 10 kg/m³ the formula would give about 44.7 m/s and
    // is capped at 25; 0.5 lies under the density floor of 1 and is capped too; 600 gives about
    // 5.77 m/s and keeps its own phase text.
    const Case cases[] = {
        {32, CO2Phase::supercriticalGas, 25, "supercritical gas"}, // √(20 000 / 32) = 25 exactly
        {10, CO2Phase::gas, 25, "gas"},
        {0.5, CO2Phase::gas, 25, "gas"},
        {800, CO2Phase::supercriticalLiquid, 5, "dense (liquid-like)"},
        {600, CO2Phase::supercritical, std::sqrt(20000.0 / 600), "supercritical"}, // 600 is not above 600
        {300, CO2Phase::twoPhase, std::sqrt(20000.0 / 300), "two-phase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rho);
        const ProcessLine line = lineFor(8e6, 320, c.rho, c.phase);
        EXPECT_DOUBLE_EQ(line.targetVelocity, c.velocity);
        EXPECT_EQ(line.phase, c.text);
        EXPECT_DOUBLE_EQ(line.volumeFlow, 10 / c.rho);
    }
}

TEST(ProcessLines, SideAndMaterialBands) {
    const double mean = (25e6 + 7.8e6) / 2;
    EXPECT_EQ(lineFor(mean, 400, 200, CO2Phase::supercritical).designPressure, 8500000) << "the mean takes LP";
    // The next representable number above the mean already takes the high-pressure value, which
    // pins the comparison as strictly greater.
    EXPECT_EQ(lineFor(std::nextafter(mean, 1e9), 400, 200, CO2Phase::supercritical).designPressure, 27500000);

    PlantOptions noMargin;
    // Without a margin the design temperature shows the rounding alone.
    noMargin.designTemperatureMargin = 0;
    struct Case { double celsius; double designCelsius; const char* material; };
    // Temperatures round up to the next multiple of 5 °C and the material follows from the rounded
    // value: 341 becomes 345 and leaves carbon steel, while 340 stays. Exact multiples must
    // survive the conversion to K and back without slipping to the next step; 565 would otherwise
    // become 570 and call for nickel alloy.
    const Case cases[] = {
        {340, 340, "A106 Gr B carbon steel"},
        {341, 345, "A312 TP316H stainless"},
        {565, 565, "A312 TP316H stainless"},
        {566, 570, "Alloy 617 / 740H (nickel)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.celsius);
        const ProcessLine line = lineFor(20e6, c.celsius + 273.15, 200, CO2Phase::supercritical, noMargin);
        EXPECT_NEAR(line.designTemperature, c.designCelsius + 273.15, 1e-9);
        EXPECT_EQ(line.material, c.material);
    }
}

} // namespace
