/*
 * Exercises the design of axial and radial-outflow turbines with several stages at three levels:
 * the radius factors of the stages, the march through the stages at given radii and speed, and the
 * complete design, which settles the speed and meets the exit pressure. The march starts from
 * inlet enthalpy and entropy, so its tests first compute the CO2 inlet state. Expected values are
 * mostly recomputed here from the governing relations instead of being stored as numbers. Inputs
 * that cannot be designed are expected to raise TurbineError, in some cases with an exact text.
 */
#include "TurbineDesign/MultiStageDesigner.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

#include "CO2Properties/CO2.hpp"

namespace {

constexpr double pi = std::numbers::pi;

// Leaves the other fields at their defaults, so many expectations below depend on those defaults.
TurbineInputs inputsOf(TurbineKind kind) {
    TurbineInputs in;
    in.kind = kind;
    return in;
}

// Returns the error text, or an empty string when the design succeeds. Only TurbineError is
// caught; another exception type escapes and fails the test.
std::string errorOf(const TurbineInputs& in) {
    try {
        MultiStageDesigner::design(in);
    } catch (const TurbineError& e) {
        return e.what();
    }
    return "";
}

TEST(MultiStageDesigner, RadiusFactors) {
    TurbineInputs in = inputsOf(TurbineKind::axial);
    // Zero and negative stage counts behave as one stage.
    for (int stages : {0, -2, 1}) {
        in.stages = stages;
        const auto f = MultiStageDesigner::radiusFactors(in);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0], std::make_pair(1.0, 1.0));
    }
    in.stages = 4;
    // Axial stages share one mean radius, so the factors stay at 1 however many stages there are.
    for (const auto& f : MultiStageDesigner::radiusFactors(in)) EXPECT_EQ(f, std::make_pair(1.0, 1.0));

    in.kind = TurbineKind::radialOutflow;
    in.stages = 3;
    for (double growth : {0.03, 0.0, -1.0}) {
        in.rotRadialGrowth = growth; // below 0.03 counts as 0.03
        const double g = 0.03;
        const auto f = MultiStageDesigner::radiusFactors(in);
        ASSERT_EQ(f.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(f[i].first, std::pow(1 + g, i));
            // Worked for the third stage, i = 2, with g = 0.03: the first factor is 1.03² = 1.0609
            // and the second 1.0609 · 1.0135 = 1.0752.
            EXPECT_DOUBLE_EQ(f[i].second, std::pow(1 + g, i) * (1 + 0.45 * g));
        }
    }
}

TEST(MultiStageDesigner, InputGuards) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each edit gets
        // fresh default inputs, so cases cannot influence one another.
        void (*edit)(TurbineInputs&);
        const char* message; // "" = any TurbineError, nullptr = must design
    };
    const Case cases[] = {
        {"exit at inlet pressure", [](TurbineInputs& i) { i.pExit = i.p01; },
         "No expansion: the exit pressure must be below the inlet pressure."},
        {"no flow", [](TurbineInputs& i) { i.massFlow = 0; }, "Mass flow must be above 0 and at most 100000 kg/s."},
        {"reaction 0.95", [](TurbineInputs& i) { i.reaction = 0.95; }, "Reaction must be between 0 and 0.95."},
        {"negative reaction", [](TurbineInputs& i) { i.reaction = -0.01; }, "Reaction must be between 0 and 0.95."},
        {"NaN reaction", [](TurbineInputs& i) { i.reaction = std::nan(""); }, "Reaction must be between 0 and 0.95."},
        {"reaction 0", [](TurbineInputs& i) { i.reaction = 0; }, nullptr},
        {"zero flow coefficient", [](TurbineInputs& i) { i.flowCoefficient = 0; }, ""},
        {"infinite flow coefficient", [](TurbineInputs& i) { i.flowCoefficient = INFINITY; }, ""},
        {"zero Zweifel", [](TurbineInputs& i) { i.zweifel = 0; }, ""},
        {"NaN Zweifel", [](TurbineInputs& i) { i.zweifel = std::nan(""); }, ""},
        {"zero fixed speed", [](TurbineInputs& i) { i.speedMode = SpeedMode::fixed; i.rpm = 0; }, ""},
    };
    // Both kinds run through the same table, so a guard has to hold, with the same text where one
    // is given, for either layout.
    for (TurbineKind kind : {TurbineKind::axial, TurbineKind::radialOutflow}) {
        for (const Case& c : cases) {
            TurbineInputs in = inputsOf(kind);
            c.edit(in);
            const std::string error = errorOf(in);
            // The null test must come first, since the next branch reads the first character of
            // the message.
            if (!c.message) {
                EXPECT_EQ(error, "") << c.what;
            } else if (*c.message) {
                EXPECT_EQ(error, c.message) << c.what;
            } else {
                EXPECT_FALSE(error.empty()) << c.what;
            }
        }
    }
    // The speed search needs a positive inner radius.
    TurbineInputs in = inputsOf(TurbineKind::radialOutflow);
    in.rotFixInnerRadius = true;
    in.rotInnerRadius = 0;
    EXPECT_FALSE(errorOf(in).empty());
}

// Blade speed is the product of speed and radius, so a zero in either leaves a stage that can do
// no work and must be refused.
TEST(MultiStageDesigner, MarchRejectsZeroSpeedAndRadius) {
    const TurbineInputs in = inputsOf(TurbineKind::axial);
    const CO2State inlet = CO2::stateTP(in.T01, in.p01);
    EXPECT_THROW(MultiStageDesigner::march(in, {{0.02, 0.02}}, 0.0, inlet.h, inlet.s, 3e-5), TurbineError);
    EXPECT_THROW(MultiStageDesigner::march(in, {{0.0, 0.02}}, 5000, inlet.h, inlet.s, 3e-5), TurbineError);
    // An empty radius list is not an error: the result carries the inlet pressure and enthalpy
    // through unchanged, with cmLast at 0.
    const auto empty = MultiStageDesigner::march(in, {}, 5000, inlet.h, inlet.s, 3e-5);
    EXPECT_TRUE(empty.stages.empty());
    EXPECT_EQ(empty.pLast, in.p01);
    EXPECT_EQ(empty.hLast, inlet.h);
    EXPECT_EQ(empty.cmLast, 0.0);
}

// Checks the velocity triangles against the reaction R. With no swirl at the rotor exit, R = 1 −
// ct2/(2·U2), which gives the ct2 tested below.
TEST(MultiStageDesigner, StageRules) {
    for (double R : {0.0, 0.3, 0.5}) {
        TurbineInputs in = inputsOf(TurbineKind::axial);
        in.reaction = R;
        const CO2State inlet = CO2::stateTP(in.T01, in.p01);
        const auto m = MultiStageDesigner::march(in, {{0.02, 0.02}, {0.02, 0.02}}, 9000, inlet.h, inlet.s, 3e-5);
        for (const auto& s : m.stages) {
            EXPECT_NEAR(s.ct2, 2 * (1 - R) * s.U2, 1e-9);
            EXPECT_EQ(s.cm2, s.cm3);
            // Floors of 3 mm chord and 7 blades hold whatever the blade loading would ask for.
            EXPECT_GE(s.chordS, 0.003);
            EXPECT_GE(s.chordR, 0.003);
            EXPECT_GE(s.zS, 7);
            EXPECT_GE(s.zR, 7);
            // The cap on lossTC is half of U2·ct2, scaled by the loss multiplier. At R = 0.5 and
            // U2 = 100 m/s, ct2 is 100 m/s and the cap 5000 J/kg for a multiplier of 1. The added
            // 1e-9 only absorbs rounding.
            EXPECT_LE(s.lossTC, 0.5 * s.U2 * s.ct2 * in.lossMultiplier + 1e-9);
            // At R = 0.5 the swirl ct2 equals U2, so the relative flow enters the rotor without
            // swirl.
            if (R == 0.5) {
                EXPECT_NEAR(s.beta2, 0.0, 1e-12);
            }
            // At R = 0 the swirl is 2·U2, which leaves a relative swirl of U2 and hence this
            // angle.
            if (R == 0.0) {
                EXPECT_NEAR(s.beta2, std::atan2(s.U2, s.cm2), 1e-12);
            }
            // The exit flow has no absolute swirl, so the relative swirl is −U3 and the angle is
            // negative.
            EXPECT_NEAR(s.beta3, -std::atan2(s.U3, s.cm3), 1e-12);
        }
    }
}

// With the multiplier at 0 the three loss terms vanish, and the energy balance of a stage is
// exact: the isentropic drop to the static exit state splits into work and the kinetic energy
// cm3²/2 still in the stream.
TEST(MultiStageDesigner, LossFreeStagesWorkTheirIsentropicDrop) {
    TurbineInputs in = inputsOf(TurbineKind::radialOutflow);
    in.lossMultiplier = 0;
    const CO2State inlet = CO2::stateTP(in.T01, in.p01);
    const auto m = MultiStageDesigner::march(in, {{0.03, 0.032}, {0.035, 0.037}}, 7000, inlet.h, inlet.s, 3e-5);
    for (const auto& s : m.stages) {
        EXPECT_EQ(s.lossS, 0.0);
        EXPECT_EQ(s.lossR, 0.0);
        EXPECT_EQ(s.lossTC, 0.0);
        EXPECT_NEAR(s.work, s.dhIsStage - s.cm3 * s.cm3 / 2, 1e-6 * s.work);
    }
}

TEST(MultiStageDesigner, AutomaticSpecificSpeed) {
    // ω = Ns·Δh^0.75/√Q at the isentropic exit, Ns = n^−0.75 (axial), 0.8·n^−0.75.
    const double twelve = std::pow(12.0, -0.75);
    // For 12 stages Ns is about 0.155 for axial and 0.124 for radial outflow.
    for (auto [kind, Ns] : {std::pair{TurbineKind::axial, twelve}, std::pair{TurbineKind::radialOutflow, 0.8 * twelve}}) {
        TurbineInputs in = inputsOf(kind);
        in.stages = 12;
        // Set far above the expected speed so that the limit does not replace the automatic value.
        in.maxRPM = 1e7;
        const CO2State inlet = CO2::stateTP(in.T01, in.p01);
        const CO2Thermo exit = CO2::thermoPS(in.pExit, inlet.s);
        const double omega = Ns * std::pow(inlet.h - exit.h, 0.75) / std::sqrt(in.massFlow / exit.rho);
        try {
            // A design that succeeds must run at the computed speed. A TurbineError is accepted
            // only if its text names the stage count, so other failures still show.
            const auto d = MultiStageDesigner::design(in);
            EXPECT_NEAR(d.rpm, omega * 30 / pi, 1e-6 * d.rpm);
        } catch (const TurbineError& e) {
            // Twelve stages may not match the exit pressure; the speed is still
            // checked through the one-stage case below.
            EXPECT_NE(std::string(e.what()).find("12 stage(s)"), std::string::npos) << e.what();
        }
    }
    // With one stage n^−0.75 is 1, so Ns drops out of the formula below. No exception is caught
    // here, so this design has to succeed.
    TurbineInputs one = inputsOf(TurbineKind::axial);
    one.stages = 1;
    one.maxRPM = 1e7;
    const CO2State inlet = CO2::stateTP(one.T01, one.p01);
    const CO2Thermo exit = CO2::thermoPS(one.pExit, inlet.s);
    const double omega = std::pow(inlet.h - exit.h, 0.75) / std::sqrt(one.massFlow / exit.rho);
    EXPECT_NEAR(MultiStageDesigner::design(one).rpm, omega * 30 / pi, 1e-6 * omega * 30 / pi);
}

TEST(MultiStageDesigner, SpeedLimitWarning) {
    TurbineInputs in = inputsOf(TurbineKind::axial);
    // Low enough to lie below the automatic speed of the default design, so the limit takes over
    // and has to be reported.
    in.maxRPM = 50000;
    const auto d = MultiStageDesigner::design(in);
    EXPECT_NEAR(d.rpm, 50000, 1e-6);
    ASSERT_FALSE(d.warnings.empty());
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(d.warnings[0].rfind("Speed ", 0), 0u);
    EXPECT_NE(d.warnings[0].find(" rpm exceeds the 50000 rpm limit; designed at the limit."), std::string::npos);
}

// Both kinds converge on the default inputs: the last station sits at the exit
// pressure, the losses and the efficiency account for the whole drop, and the
// published rows follow the stage list.
TEST(MultiStageDesigner, DefaultDesignsConverge) {
    for (TurbineKind kind : {TurbineKind::axial, TurbineKind::radialOutflow}) {
        const TurbineInputs in = inputsOf(kind);
        const TurbineDesign d = MultiStageDesigner::design(in);
        // Relies on the default stage count being 3; a new default needs a new value here.
        const int N = 3;
        // One inlet station plus a stator exit and a rotor exit for each stage, 1 + 2·3 = 7.
        ASSERT_EQ(d.stations.size(), 1u + 2 * N);
        EXPECT_EQ(d.stations[0].name, "0 Inlet");
        EXPECT_EQ(d.stations[1].name, "S1 stator exit");
        EXPECT_EQ(d.stations[2].name, "R1 rotor exit");
        for (size_t i = 0; i < d.stations.size(); ++i) EXPECT_EQ(d.stations[i].id, static_cast<int>(i));
        EXPECT_NEAR(d.stations.back().p, in.pExit, 1e-6 * in.pExit);
        ASSERT_EQ(d.triangles.size(), 2u * N);
        EXPECT_EQ(d.triangles[1].name, "Stage 1 rotor exit");
        EXPECT_EQ(d.triangles[1].ctheta, 0.0);

        double fractions = 0;
        for (const auto& l : d.losses) fractions += l.fraction;
        // The loss fractions and the total-to-static efficiency are shares of the same isentropic
        // drop, so together they make 1.
        EXPECT_NEAR(fractions + d.etaTS, 1.0, 1e-3);
        EXPECT_EQ(d.losses[0].name, "Stator rows (profile + secondary)");
        EXPECT_EQ(d.losses[4].name, "Exit kinetic energy");
        EXPECT_GT(d.etaTS, 0.5);
        EXPECT_LT(d.etaTS, 1.0);
        // The total-to-total efficiency does not count the exit kinetic energy as a loss, so it
        // must be the larger one.
        EXPECT_GT(d.etaTT, d.etaTS);
        EXPECT_NEAR(d.shaftPower, in.massFlow * d.eulerWork - d.diskFrictionPower, 1e-6 * d.shaftPower);
        EXPECT_EQ(d.stageSpecificSpeeds.size(), 3u);
        EXPECT_GT(d.etaChart, 0.0);
        EXPECT_GT(d.reaction, 0.0);
        EXPECT_LT(d.reaction, 1.0);

        // Energy equation along the stations: total enthalpy constant through
        // each stator.
        for (int n = 0; n < N; ++n)
            EXPECT_NEAR(d.stations[1 + 2 * n].h0, d.stations[2 * n].h0, 1e-6 * d.stations[0].h0);

        EXPECT_EQ(d.geometry.front().group, "Layout");
        EXPECT_EQ(d.geometry.front().name, kind == TurbineKind::axial ? "Mean radius" : "Inner (first rotor) radius");
        EXPECT_EQ(d.geometry.back().group, "Shaft");
        ASSERT_TRUE(d.nozzle);
        // The blade count is read by its position in the geometry list, 6 for axial and 7 for
        // radial outflow. A row inserted ahead of it shifts the index and breaks this check.
        EXPECT_EQ(d.nozzle->count, static_cast<int>(d.geometry[kind == TurbineKind::axial ? 6 : 7].value));
        ASSERT_TRUE(d.rotor);

        std::vector<std::string> names;
        for (const auto& c : d.checks) names.push_back(c.name);
        std::vector<std::string> expected{"Maximum tip speed", "Disk centre stress (solid disk)"};
        if (kind == TurbineKind::axial) {
            expected.push_back("Blade root centrifugal stress (tapered, largest row)");
            expected.push_back("Hub-to-tip ratio (largest row)");
        }
        expected.push_back("Smallest blade height");
        expected.push_back("Axial thrust (unbalanced)");
        // Two more rows must follow the expected ones; their names are not compared here. The size
        // has to be right before the loop indexes names.
        ASSERT_EQ(names.size(), expected.size() + 2);
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(names[i], expected[i]);
    }
}

// With the inner radius fixed, the speed becomes the unknown and is searched until the exit
// pressure is met.
TEST(MultiStageDesigner, SpeedSearchKeepsTheInnerRadius) {
    TurbineInputs in = inputsOf(TurbineKind::radialOutflow);
    in.rotFixInnerRadius = true;
    in.rotInnerRadius = 0.03;
    const TurbineDesign d = MultiStageDesigner::design(in);
    // The geometry list then opens with the stage rows instead of the Layout group. Its first
    // value is a diameter in metres, 2 · 0.03 = 0.06.
    EXPECT_EQ(d.geometry.front().group, "Stage 1");
    EXPECT_NEAR(d.geometry.front().value, 0.06, 1e-12); // rotor inlet diameter
    EXPECT_NEAR(d.stations.back().p, in.pExit, 1e-6 * in.pExit);
    // A sixth of the radius needs a much higher speed for a similar blade speed. The warning
    // quotes 0.005 m as 5 mm.
    in.rotInnerRadius = 0.005;
    const TurbineDesign fast = MultiStageDesigner::design(in);
    bool warned = false;
    // Other warnings may come before it, so the whole list is searched.
    for (const auto& w : fast.warnings)
        if (w.rfind("Speed for the 5 mm inner radius is ", 0) == 0) {
            warned = true;
        }
    EXPECT_TRUE(warned);
}

// Fixes the order, names and ids of the outlines for one stage, since the checks below pick
// outlines and points by index.
TEST(MultiStageDesigner, OneStageProfiles) {
    TurbineInputs axial = inputsOf(TurbineKind::axial);
    axial.stages = 1;
    const TurbineDesign a = MultiStageDesigner::design(axial);
    const std::vector<std::pair<const char*, bool>> axialLayers{
        {"STATOR", true}, {"ROTOR", true}, {"HUB", false}, {"CASING", false}, {"CENTERLINE", false}};
    ASSERT_EQ(a.profile.size(), axialLayers.size());
    for (size_t i = 0; i < axialLayers.size(); ++i) {
        EXPECT_EQ(a.profile[i].id, static_cast<int>(i));
        EXPECT_EQ(a.profile[i].layer, axialLayers[i].first);
        EXPECT_EQ(a.profile[i].closed, axialLayers[i].second);
    }
    // One stage at constant radius needs only a single straight hub segment.
    EXPECT_EQ(a.profile[2].points.size(), 2u);
    // The first two points of a blade outline span the row in the axial direction, so their
    // distance is the chord.
    const double cS = a.profile[0].points[1].z - a.profile[0].points[0].z;
    const double cR = a.profile[1].points[1].z - a.profile[1].points[0].z;
    // The machine length is 1.3 times the sum of the chords, and the centreline runs 10 % beyond
    // it. Two chords of 10 mm give 26 mm and a centreline end at 28.6 mm.
    EXPECT_NEAR(a.profile[4].points[1].z, 1.1 * 1.3 * (cS + cR), 1e-12);

    TurbineInputs rot = inputsOf(TurbineKind::radialOutflow);
    rot.stages = 1;
    const TurbineDesign r = MultiStageDesigner::design(rot);
    const std::vector<const char*> rotLayers{"ROTOR-DISK", "STATOR", "ROTOR", "CASING", "INLET-EYE", "SHAFT", "CENTERLINE"};
    ASSERT_EQ(r.profile.size(), rotLayers.size());
    for (size_t i = 0; i < rotLayers.size(); ++i) EXPECT_EQ(r.profile[i].layer, rotLayers[i]);
    const double r21 = r.profile[2].points[0].r;
    // The stator row begins at 0.75 of the radius where the rotor row begins: 30 mm for a rotor
    // starting at 40 mm.
    EXPECT_NEAR(r.profile[1].points[0].r, 0.75 * r21, 1e-12);
    // Checks that a rotor is present before asking for its kind, and stops the test otherwise,
    // because the next line dereferences the returned pointer.
    ASSERT_TRUE(r.rotor && r.rotor->is<RotorSpec::RadialOutflow>());
    // Only rotor rows belong to the rotor model, so the stator of the stage is not counted.
    EXPECT_EQ(r.rotor->get<RotorSpec::RadialOutflow>()->rows.size(), 1u);
}

} // namespace
