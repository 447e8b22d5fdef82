/*
 * Pins down the plain records of the turbine designer: labels and their JSON form, default inputs,
 * and the values that stations and designs compute from their fields. The labels double as the
 * stored form, so changing one breaks the reading of saved JSON. The defaults matter beyond this
 * file's own tests, because other tests start from a default TurbineInputs and change single
 * fields.
 */
#include "TurbineDesign/TurbineRecords.hpp"

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(TurbineKind, LabelsSummariesAndDecoding) {
    struct Row { TurbineKind kind; const char* label; const char* summaryStart; };
    // The rows stand in the order of allTurbineKinds, which the loop compares index by index.
    const Row rows[] = {
        {TurbineKind::radialInflow, "Radial inflow (RIT)", "Single-stage 90° inward-flow turbine"},
        {TurbineKind::axial, "Axial, multi-stage", "Repeating axial stages (stator + rotor)."},
        {TurbineKind::radialOutflow, "Radial outflow (Brenmoor ROT)", "Brenmoor radial-outflow layout:"},
        {TurbineKind::bucket, "Bucket / impulse (Brenmoor)", "Brenmoor bucket (impulse) wheel:"},
    };
    ASSERT_EQ(allTurbineKinds.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(allTurbineKinds[i], rows[i].kind);
        EXPECT_EQ(rawValue(rows[i].kind), rows[i].label);
        EXPECT_EQ(turbineKindFromRaw(rows[i].label), rows[i].kind);
        EXPECT_EQ(summary(rows[i].kind).rfind(rows[i].summaryStart, 0), 0u);
        // Without a conversion of its own, nlohmann writes an enum as its integer. The comparison
        // with the label proves that the text form is used, and the next check proves that it
        // reads back.
        const nlohmann::json j = rows[i].kind;
        EXPECT_EQ(j, rows[i].label);
        EXPECT_EQ(j.get<TurbineKind>(), rows[i].kind);
    }
    EXPECT_EQ(summary(TurbineKind::radialInflow),
              "Single-stage 90° inward-flow turbine with vaned nozzle ring. Rohlik/Baines loss set; best near Ns ≈ 0.55.");
    // Only the full label counts: without "(RIT)" the lookup gives an empty optional, while JSON
    // decoding throws, as it does for a number.
    EXPECT_FALSE(turbineKindFromRaw("Radial inflow"));
    EXPECT_THROW(nlohmann::json("Radial inflow").get<TurbineKind>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json(3).get<TurbineKind>(), nlohmann::json::exception);
}

TEST(SpeedMode, LabelsAndDecoding) {
    EXPECT_EQ(allSpeedModes[0], SpeedMode::automatic);
    EXPECT_EQ(allSpeedModes[1], SpeedMode::fixed);
    EXPECT_EQ(rawValue(SpeedMode::automatic), "Optimum (from specific speed)");
    EXPECT_EQ(rawValue(SpeedMode::fixed), "Fixed rpm");
    EXPECT_EQ(speedModeFromRaw("Fixed rpm"), SpeedMode::fixed);
    // Matching is exact in case and length, so the enumerator's own name isn't accepted.
    EXPECT_FALSE(speedModeFromRaw("fixed"));
    EXPECT_EQ(nlohmann::json("Optimum (from specific speed)").get<SpeedMode>(), SpeedMode::automatic);
    EXPECT_THROW(nlohmann::json("Auto").get<SpeedMode>(), nlohmann::json::exception);
}

// Exact comparison of doubles is fine here, since nothing is computed: each default is the same
// literal as in the check. Pressures are in Pa and the temperature in K, so this duty expands from
// 247.8 to 87.69 bar.
TEST(TurbineInputs, DefaultsAreTheExampleExpander) {
    const TurbineInputs in;
    EXPECT_EQ(in.kind, TurbineKind::radialInflow);
    EXPECT_EQ(in.name, "X-101 expander");
    EXPECT_EQ(in.p01, 24780000);
    EXPECT_EQ(in.T01, 568.75);
    EXPECT_EQ(in.pExit, 8769000);
    EXPECT_EQ(in.massFlow, 4.07);
    EXPECT_EQ(in.speedMode, SpeedMode::automatic);
    EXPECT_EQ(in.rpm, 60000);
    EXPECT_EQ(in.maxRPM, 120000);
    EXPECT_EQ(in.maxTipSpeed, 450);
    EXPECT_EQ(in.materialName, "Inconel 718");
    EXPECT_EQ(in.safetyFactor, 1.5);
    EXPECT_EQ(in.lossMultiplier, 1.0);
    EXPECT_EQ(in.velocityRatio, 0.7);
    EXPECT_EQ(in.nozzleExitAngle, 75);
    EXPECT_EQ(in.exitHubToShroud, 0.35);
    EXPECT_EQ(in.maxExitShroudToTip, 0.7);
    EXPECT_EQ(in.exitFlowCoefficient, 0.25);
    EXPECT_EQ(in.nozzleVaneCount, 17);
    EXPECT_EQ(in.tipClearance, 0.00025);
    EXPECT_EQ(in.backfaceGapRatio, 0.02);
    EXPECT_EQ(in.stages, 3);
    EXPECT_EQ(in.reaction, 0.5);
    EXPECT_EQ(in.flowCoefficient, 0.5);
    EXPECT_EQ(in.aspectRatio, 1.5);
    EXPECT_EQ(in.zweifel, 0.8);
    EXPECT_FALSE(in.rotFixInnerRadius);
    EXPECT_EQ(in.rotInnerRadius, 0.04);
    EXPECT_EQ(in.rotRadialGrowth, 0.18);
    EXPECT_EQ(in.nozzleAngle, 15);
    EXPECT_EQ(in.nozzleVelocityCoeff, 0.96);
    EXPECT_EQ(in.bucketVelocityCoeff, 0.88);
    EXPECT_EQ(in.impulseVelocityRatio, 0);
    EXPECT_EQ(in.material().name, "Inconel 718");
}

TEST(TurbineInputs, Equality) {
    TurbineInputs a, b;
    EXPECT_EQ(a, b);
    b.impulseVelocityRatio = 0.3;
    EXPECT_NE(a, b);
    b = a;
    // Inputs holding a NaN differ even from themselves, so code that compares inputs to detect a
    // change would see one each time.
    b.p01 = std::nan("");
    EXPECT_NE(b, b); // a NaN field never compares equal
    b = a;
    b.materialName = "Ti-6Al-4V";
    // Only the name was changed, so material() must look the record up from materialName and not
    // from a stored copy.
    EXPECT_EQ(b.material().density, 4430);
}

TEST(TurbineStation, DerivedVelocitiesAnglesAndMach) {
    TurbineStation s;
    // Worked through: c = hypot(30, 40) = 50, relative swirl = 40 - 100 = -60, w = about 67.08,
    // alpha = about 53.13° and beta = about -63.43°. Angles are measured from the meridional
    // direction, and the sign of beta shows swirl against the blade motion.
    s.cm = 30;
    s.ctheta = 40;
    s.U = 100;
    s.a = 250;
    EXPECT_DOUBLE_EQ(s.c(), 50);
    EXPECT_DOUBLE_EQ(s.w(), std::hypot(30.0, 60.0));
    EXPECT_DOUBLE_EQ(s.wtheta(), -60);
    EXPECT_DOUBLE_EQ(s.alpha(), std::atan2(40.0, 30.0) * 180 / M_PI);
    EXPECT_DOUBLE_EQ(s.beta(), std::atan2(-60.0, 30.0) * 180 / M_PI);
    EXPECT_DOUBLE_EQ(s.mach(), 0.2);
    EXPECT_DOUBLE_EQ(s.machRel(), std::hypot(30.0, 60.0) / 250);

    // With no sound speed set, both Mach numbers give 0 instead of dividing by zero.
    s.a = 0;
    EXPECT_EQ(s.mach(), 0);
    EXPECT_EQ(s.machRel(), 0);

    // cm stays at its default, and pure swirl must give 90°; atan2 handles this without dividing
    // by cm.
    TurbineStation swirl;
    swirl.ctheta = 10;
    EXPECT_DOUBLE_EQ(swirl.alpha(), 90);

    // The swirl is the last value and the blade speed the third, so 250 - 300 = -50.
    VelocityTriangle t{0, "Rotor inlet", 300, 80, 250};
    EXPECT_DOUBLE_EQ(t.wtheta(), -50);

    GeometryItem g{"Rotor", "Blade count", 14, GeometryKind::count, ""};
    // The id joins group and name with no separator.
    EXPECT_EQ(g.id(), "RotorBlade count");
}

TEST(TurbineDesign, ComputedMembers) {
    TurbineDesign d;
    // An empty station list and a speed of 0 are valid states that give 0, not a read past the end
    // or a division by zero.
    EXPECT_EQ(d.inletVolumeFlow(), 0); // no stations
    EXPECT_EQ(d.torque(), 0);          // not turning
    EXPECT_FALSE(d.nozzle);
    EXPECT_FALSE(d.rotor);

    // 30000 rpm times 2π/60 is 1000π, about 3141.6 rad/s. The spouting velocity is sqrt(2 ×
    // 50000), about 316.2 m/s, and the torque 1e6 / 3141.6, about 318.3 N m. The volume flow uses
    // the default 4.07 kg/s.
    d.rpm = 30000;
    d.dhIsTS = 50000;
    d.shaftPower = 1.0e6;
    TurbineStation inlet;
    inlet.rho = 200;
    d.stations.push_back(inlet);
    EXPECT_DOUBLE_EQ(d.omega(), 1000 * M_PI);
    EXPECT_DOUBLE_EQ(d.c0s(), std::sqrt(100000.0));
    EXPECT_DOUBLE_EQ(d.inletVolumeFlow(), 4.07 / 200);
    EXPECT_DOUBLE_EQ(d.torque(), 1.0e6 / (1000 * M_PI));
}

TEST(TurbineError, CarriesTheMessage) {
    try {
        throw TurbineError::invalid("No expansion: the exit pressure must be below the inlet pressure.");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No expansion: the exit pressure must be below the inlet pressure.");
        // Caught through the base class by reference, which keeps the dynamic type, so the cast
        // can recover the kind.
        const auto* t = dynamic_cast<const TurbineError*>(&e);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind(), TurbineError::Case::invalid);
        EXPECT_EQ(t->message(), e.what());
    }
}

} // namespace
