// The compressor inputs record: defaults, equality over every field, the duty
// labels and the duty taken from a solved cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "CompressorDesign/CompressorInputs.hpp"
#include "CompressorDesign/CompressorRecords.hpp"

namespace {

// The values are compared with exact ==, also for the doubles, because each default is expected to
// be the very same literal. Pressures are in Pa and temperatures in K, so 8769000 is 8.769 MPa and
// 309.82 is 36.67 °C.
TEST(CompressorInputs, Defaults) {
    const CompressorInputs in;
    EXPECT_EQ(in.name, "K-101 main compressor");
    EXPECT_EQ(in.p01, 8769000);
    EXPECT_EQ(in.T01, 309.82);
    EXPECT_EQ(in.p03, 24781000);
    EXPECT_EQ(in.massFlow, 4.072);
    EXPECT_EQ(in.speedMode, SpeedMode::automatic);
    EXPECT_EQ(in.rpm, 60000);
    EXPECT_EQ(in.maxRPM, 120000);
    EXPECT_EQ(in.maxTipSpeed, 450);
    EXPECT_EQ(in.materialName, "17-4 PH stainless (H1025)");
    EXPECT_EQ(in.safetyFactor, 1.5);
    EXPECT_EQ(in.lossMultiplier, 1.0);
    EXPECT_EQ(in.hubTipRatio, 0.35);
    EXPECT_EQ(in.backsweep, 40);
    EXPECT_EQ(in.exitFlowCoefficient, 0.25);
    EXPECT_EQ(in.mainBlades, 8);
    EXPECT_TRUE(in.splitters);
    EXPECT_EQ(in.tipClearance, 0.00015);
    EXPECT_EQ(in.diffuserRadiusRatio, 1.6);
    EXPECT_EQ(in.localAcceleration, 0.2);
    // Looks the default name up in the material table. If it were misspelt there, material() would
    // quietly give its fallback, Inconel 718, and this line would catch it.
    EXPECT_EQ(in.material().name, "17-4 PH stainless (H1025)");
}

TEST(CompressorInputs, UnknownMaterialFallsBackToTheTableDefault) {
    CompressorInputs in;
    // A name missing from the table neither throws nor gives the default 17-4 PH: the lookup
    // answers with Inconel 718, so a typo changes the material without an error.
    in.materialName = "Unobtainium";
    EXPECT_EQ(in.material().name, "Inconel 718");
}

// Every row changes one field of a fresh default record, so a failure points to one field left out
// of the comparison. A field added to CompressorInputs needs its own row, since nothing here
// notices a missing one.
TEST(CompressorInputs, EqualityIsBrokenByEachField) {
    using Change = std::function<void(CompressorInputs&)>;
    // Each new value must differ from the default or its row fails: massFlow 4.072 becomes 8.144,
    // mainBlades 8 becomes 7.
    const std::vector<std::pair<const char*, Change>> changes{
        {"name", [](auto& i) { i.name = "K-102 recompressor"; }},
        {"p01", [](auto& i) { i.p01 += 1; }},
        {"T01", [](auto& i) { i.T01 += 0.01; }},
        {"p03", [](auto& i) { i.p03 -= 1; }},
        {"massFlow", [](auto& i) { i.massFlow *= 2; }},
        {"speedMode", [](auto& i) { i.speedMode = SpeedMode::fixed; }},
        {"rpm", [](auto& i) { i.rpm = 50000; }},
        {"maxRPM", [](auto& i) { i.maxRPM = 90000; }},
        {"maxTipSpeed", [](auto& i) { i.maxTipSpeed = 400; }},
        {"materialName", [](auto& i) { i.materialName = "Inconel 718"; }},
        {"safetyFactor", [](auto& i) { i.safetyFactor = 2; }},
        {"lossMultiplier", [](auto& i) { i.lossMultiplier = 1.1; }},
        {"hubTipRatio", [](auto& i) { i.hubTipRatio = 0.4; }},
        {"backsweep", [](auto& i) { i.backsweep = 30; }},
        {"exitFlowCoefficient", [](auto& i) { i.exitFlowCoefficient = 0.2; }},
        {"mainBlades", [](auto& i) { i.mainBlades = 7; }},
        {"splitters", [](auto& i) { i.splitters = false; }},
        {"tipClearance", [](auto& i) { i.tipClearance = 0.0002; }},
        {"diffuserRadiusRatio", [](auto& i) { i.diffuserRadiusRatio = 1.5; }},
        {"localAcceleration", [](auto& i) { i.localAcceleration = 0.1; }},
    };
    // Without this baseline, an operator== that is false for any pair would pass the whole loop.
    EXPECT_EQ(CompressorInputs{}, CompressorInputs{});
    for (const auto& [field, change] : changes) {
        CompressorInputs changed;
        change(changed);
        EXPECT_FALSE(changed == CompressorInputs{}) << field;
        EXPECT_TRUE(changed != CompressorInputs{}) << field;
    }
    // NaN is unequal to itself, so a record holding one is unequal to itself too. Code that
    // compares records to detect a change would see one every time.
    CompressorInputs nan;
    nan.T01 = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
}

TEST(CompressorInputs, DutyLabels) {
    ASSERT_EQ(allCompressorDuties.size(), 2u);
    EXPECT_EQ(allCompressorDuties[0], CompressorInputs::Duty::main);
    EXPECT_EQ(label(CompressorInputs::Duty::main), "Main compressor");
    EXPECT_EQ(rawValue(CompressorInputs::Duty::recompressor), "Recompressor");
    EXPECT_EQ(compressorDutyFromRaw("Recompressor"), CompressorInputs::Duty::recompressor);
    EXPECT_EQ(compressorDutyFromRaw("Main compressor"), CompressorInputs::Duty::main);
    // Raw texts must match exactly. Wrong case, a shortened text, a trailing space and the empty
    // text all give nullopt, not a default duty.
    for (const char* other : {"", "recompressor", "Main", "Recompressor "})
        EXPECT_FALSE(compressorDutyFromRaw(other).has_value()) << other;
}

// Hand-made cycle with 10 kg/s in total. Only the recompression layout splits the flow: 10 × 0.3 =
// 3 kg/s for the recompressor and 10 × (1 − 0.3) = 7 kg/s for the main compressor.
CycleResults cycle(CycleLayout layout, bool withInlets = true) {
    CycleResults r;
    r.layout = layout;
    r.P_hi = 25e6;
    r.P_lo = 7.9e6;
    r.m_co2 = 10;
    r.split = layout == CycleLayout::recompression ? 0.3 : 0;
    if (withInlets) {
        // The pressures and temperatures of the two inlets differ, so a mix-up shows. The
        // recompressor inlet carries the role coolerInlet, not one of its own.
        r.states.push_back({0, "1 Compressor inlet", 308.15, 7.9e6, 0, 0, 0, "", StateRole::compressorInlet});
        r.states.push_back({1, "2 Compressor outlet", 330, 25e6, 0, 0, 0, "", StateRole::compressorOutlet});
        r.states.push_back({2, "6 Recompressor inlet", 340.5, 7.95e6, 0, 0, 0, "", StateRole::coolerInlet});
        // Second point with the role compressorInlet. Its 1 Pa and 1 K would surface in p01 and
        // T01 if the last match won; the first one must.
        r.states.push_back({3, "1 Duplicate later", 1, 1, 0, 0, 0, "", StateRole::compressorInlet});
    }
    return r;
}

TEST(CompressorInputs, TakeDuty) {
    struct Case {
        const char* label;
        CycleLayout layout;
        CompressorInputs::Duty duty;
        bool withInlets;
        double p01, T01, massFlow;
        const char* name;
    };
    // Untouched defaults, which the last row expects to keep in p01 and T01 when the cycle has no
    // states.
    const CompressorInputs d;
    const Case cases[] = {
        {"main on recompression", CycleLayout::recompression, CompressorInputs::Duty::main, true,
         7.9e6, 308.15, 7, "K-101 main compressor"},
        {"recompressor on recompression", CycleLayout::recompression, CompressorInputs::Duty::recompressor,
         true, 7.95e6, 340.5, 3, "K-102 recompressor"},
        {"recompressor on recuperated is the main", CycleLayout::recuperated,
         CompressorInputs::Duty::recompressor, true, 7.9e6, 308.15, 10, "K-101 main compressor"},
        {"main on simple", CycleLayout::simple, CompressorInputs::Duty::main, true, 7.9e6, 308.15, 10,
         "K-101 main compressor"},
        {"no inlet point keeps p01 and T01", CycleLayout::recompression,
         CompressorInputs::Duty::recompressor, false, d.p01, d.T01, 3, "K-102 recompressor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CompressorInputs in;
        // Non-default design choices are set before takeDuty, so that a reset to defaults inside
        // it would show below.
        in.speedMode = SpeedMode::fixed;
        in.rpm = 55000;
        in.mainBlades = 9;
        in.materialName = "Inconel 718";
        in.takeDuty(cycle(c.layout, c.withInlets), c.duty);
        EXPECT_EQ(in.p01, c.p01);
        EXPECT_EQ(in.T01, c.T01);
        // The last row has no states at all, so p03 must come from P_hi and not from an outlet
        // point.
        EXPECT_EQ(in.p03, 25e6);
        // The flow is a product with the split and may be off in its last bits, while the
        // pressures and temperatures are copied and compared exactly.
        EXPECT_DOUBLE_EQ(in.massFlow, c.massFlow);
        EXPECT_EQ(in.name, c.name);
        // Design choices survive.
        EXPECT_EQ(in.speedMode, SpeedMode::fixed);
        EXPECT_EQ(in.rpm, 55000);
        EXPECT_EQ(in.mainBlades, 9);
        EXPECT_EQ(in.materialName, "Inconel 718");
    }
}

TEST(CompressorRecords, SpeedLineLimitsMayBeAbsent) {
    SpeedLine line;
    EXPECT_FALSE(line.surgeFlow.has_value());
    EXPECT_FALSE(line.chokeFlow.has_value());
    line.points.push_back(MapPoint{0, 1.0, 4.0, 3.0, 0.8, 1e6, true});
    // Assigning a number makes the limit present. An absent limit is a state of its own and not a
    // flow of 0.
    line.chokeFlow = 4.0;
    SpeedLine copy = line;
    EXPECT_EQ(copy, line);
    // The copy owns its points, so line keeps its stable flag. One flag in one point is enough to
    // make the lines unequal.
    copy.points[0].stable = false;
    EXPECT_NE(copy, line);
    CompressorGeometry g;
    g.mainBlades = 8;
    // Geometry starts without splitters although the inputs default to having them, so a
    // hand-built geometry must set the flag itself.
    EXPECT_FALSE(g.splitters);
}

} // namespace
