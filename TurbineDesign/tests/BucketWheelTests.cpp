/*
 * Exercises the bucket wheel at a fixed speed through designBucketAtSpeed and through
 * designBucketTurbine, which also searches for the best speed. Most tests start from the same
 * fixed-speed inputs, change a field or two and compare stations, losses, checks and warnings.
 * Many expectations use positions in those lists, so inserting or reordering a row in the designer
 * breaks them even when the numbers stay right.
 */
#include "TurbineDesign/BucketWheelDesigner.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Everything except kind, mode and speed keeps the TurbineInputs defaults, so a change to those
// defaults moves these tests too.
TurbineInputs fixedInputs(double rpm = 60000) {
    TurbineInputs in;
    in.kind = TurbineKind::bucket;
    in.speedMode = SpeedMode::fixed;
    in.rpm = rpm;
    return in;
}

// Returns the message of a TurbineError, or an empty text when the design succeeds. Any other
// exception passes through to the test.
std::string errorOf(const TurbineInputs& in) {
    try {
        designBucketAtSpeed(in);
    } catch (const TurbineError& e) {
        return e.what();
    }
    return "";
}

// The pointer refers into d.geometry, so d must be a named design that outlives it; a name that is
// absent gives null.
const GeometryItem* row(const TurbineDesign& d, const std::string& name) {
    for (const auto& g : d.geometry)
        if (g.name == name) return &g;
    return nullptr;
}

TEST(BucketWheel, NoExpansionAndBadInputsAreRejected) {
    TurbineInputs in = fixedInputs();
    // Equal pressures are the boundary case: even a zero drop is refused.
    in.pExit = in.p01;
    EXPECT_EQ(errorOf(in), "No expansion: the exit pressure must be below the inlet pressure.");
    in = fixedInputs();
    in.massFlow = 0;
    EXPECT_EQ(errorOf(in), "Mass flow must be above 0 and at most 100000 kg/s.");
    // The unary plus turns each lambda into a plain function pointer, giving the braced list a
    // single element type. Only the presence of a message is checked here, not its wording.
    for (auto edit : {+[](TurbineInputs& i) { i.rpm = 0; }, +[](TurbineInputs& i) { i.maxTipSpeed = 0; },
                      +[](TurbineInputs& i) { i.maxRPM = -1; }, +[](TurbineInputs& i) { i.rpm = NAN; }}) {
        in = fixedInputs();
        edit(in);
        EXPECT_FALSE(errorOf(in).empty());
    }
}

TEST(BucketWheel, DefaultWheelAtFixedSpeed) {
    const TurbineDesign d = designBucketAtSpeed(fixedInputs());
    // The default pressure ratio chokes the nozzles: four stations, throat second.
    ASSERT_EQ(d.stations.size(), 4u);
    const char* names[] = {"0 Nozzle inlet", "t Nozzle throat (sonic)", "1 Nozzle exit / bucket inlet", "2 Bucket exit"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.stations[i].id, i);
        EXPECT_EQ(d.stations[i].name, names[i]);
    }
    ASSERT_TRUE(d.nozzle);
    EXPECT_TRUE(d.nozzle->supersonic);
    EXPECT_GT(d.nozzle->exitArea, d.nozzle->throatArea);
    EXPECT_EQ(d.geometry.size(), 15u);
    EXPECT_NE(row(d, "Divergent length (6° half-angle)"), nullptr);
    // This position holds the nozzle check, whose limit text tells a convergent–divergent nozzle
    // from a convergent one.
    EXPECT_EQ(d.checks[3].limit, "C–D nozzle");
    EXPECT_EQ(d.checks.back().name, "Axial thrust");
    EXPECT_EQ(d.triangles.size(), 2u);
    ASSERT_EQ(d.losses.size(), 6u);
    EXPECT_EQ(d.losses[0].name, "Nozzle");
    EXPECT_EQ(d.losses[5].name, "Exit kinetic energy (leaving loss)");
    EXPECT_GE(row(d, "Bucket count")->value, 12);
    EXPECT_GE(row(d, "Bucket chord")->value, 0.004);
    // Only losses 2 to 4 come off the blade work. The nozzle and leaving losses are listed as
    // well, but must not be subtracted again here.
    EXPECT_NEAR(d.etaTS, (d.eulerWork - d.losses[2].dh - d.losses[3].dh - d.losses[4].dh) / d.dhIsTS, 1e-12);
    EXPECT_EQ(d.reaction, 0.0);
    EXPECT_TRUE(d.stageSpecificSpeeds.empty());
    ASSERT_TRUE(d.rotor && d.rotor->is<RotorSpec::Bucket>());
    EXPECT_NEAR(d.rotor->get<RotorSpec::Bucket>()->R, d.referenceDiameter / 2, 1e-15);
    ASSERT_EQ(d.profile.size(), 6u);
    EXPECT_EQ(d.profile[0].layer, "WHEEL-DISK");
    EXPECT_EQ(d.profile[5].layer, "CENTERLINE");
}

TEST(BucketWheel, MildPressureRatioHasConvergentNozzles) {
    TurbineInputs in = fixedInputs();
    // An exit at 85 % of p01, about 21.1 MPa, stays above the critical pressure. The throat
    // station and the divergent length row then drop out, leaving three stations and 14 geometry
    // rows.
    in.pExit = 0.85 * in.p01;
    const TurbineDesign d = designBucketAtSpeed(in);
    ASSERT_EQ(d.stations.size(), 3u);
    EXPECT_FALSE(d.nozzle->supersonic);
    EXPECT_EQ(d.nozzle->throatArea, d.nozzle->exitArea);
    EXPECT_EQ(d.geometry.size(), 14u);
    EXPECT_EQ(row(d, "Exit / throat area ratio")->value, 1.0);
    EXPECT_EQ(d.checks[3].limit, "convergent nozzle");
}

TEST(BucketWheel, VelocityCoefficientAndRatioRules) {
    TurbineInputs in = fixedInputs();
    // A coefficient of 0.5 must give the same nozzle loss as 0.8, which shows that lower values
    // are raised to 0.8.
    in.nozzleVelocityCoeff = 0.5;
    TurbineInputs floor = fixedInputs();
    floor.nozzleVelocityCoeff = 0.8;
    const double lossAtFloor = designBucketAtSpeed(floor).losses[0].dh;
    EXPECT_NEAR(designBucketAtSpeed(in).losses[0].dh, lossAtFloor, 1e-9 * lossAtFloor);
    // A coefficient above 1 must not turn into a negative loss, and the multiplier of 3 has
    // nothing to scale.
    in.nozzleVelocityCoeff = 1.2;
    in.lossMultiplier = 3;
    EXPECT_EQ(designBucketAtSpeed(in).losses[0].dh, 0.0);

    in = fixedInputs();
    in.nozzleAngle = 16;
    in.impulseVelocityRatio = 0;
    const TurbineDesign d = designBucketAtSpeed(in);
    // Index 2 is the nozzle exit because the choked design places the throat at index 1.
    const double c1 = d.stations[2].c();
    // A ratio of 0 selects ½·cos α1, here cos 16°/2 = 0.481.
    EXPECT_NEAR(d.triangles[0].U / c1, std::cos(16 * std::numbers::pi / 180) / 2, 1e-9);
}

TEST(BucketWheel, LimitsAndWarnings) {
    // 200000 rpm exceeds the default 120000 limit; the design goes ahead at the limit and reports
    // this as a warning, not an error.
    TurbineInputs in = fixedInputs(200000);
    const TurbineDesign atLimit = designBucketAtSpeed(in);
    EXPECT_NEAR(atLimit.rpm, in.maxRPM, 1e-6);
    bool speedWarning = false;
    for (const auto& w : atLimit.warnings)
        if (w == "Speed 200000 rpm is above the 120000 rpm limit; designed at the limit.") speedWarning = true;
    EXPECT_TRUE(speedWarning);

    in = fixedInputs();
    in.maxTipSpeed = 150;
    const TurbineDesign slow = designBucketAtSpeed(in);
    ASSERT_FALSE(slow.warnings.empty());
    // rfind with start position 0 tests for a prefix, leaving the computed ratio at the end of the
    // message free to change.
    EXPECT_EQ(slow.warnings[0].rfind("Bucket speed limited by tip speed: U/c1 = ", 0), 0u);
    EXPECT_FALSE(slow.checks[2].ok); // velocity ratio far below the optimum

    in = fixedInputs();
    in.massFlow = 60; // jets fill the pitch circle
    const TurbineDesign full = designBucketAtSpeed(in);
    EXPECT_EQ(row(full, "Admission fraction")->value, 1.0);
    // Loss 2 vanishes at full admission, so it is the part tied to partial admission.
    EXPECT_EQ(full.losses[2].dh, 0.0);
    bool fullWarning = false;
    for (const auto& w : full.warnings)
        if (w.rfind("Full admission: the nozzle ring covers the whole wheel", 0) == 0) fullWarning = true;
    EXPECT_TRUE(fullWarning);
}

TEST(BucketWheel, SpeedSearchKeepsAutomaticModeAndWarnsLast) {
    TurbineInputs in = fixedInputs();
    in.speedMode = SpeedMode::automatic;
    const TurbineDesign best = designBucketTurbine(in);
    // The returned inputs keep automatic mode while their rpm takes the speed found, so a caller
    // can see both the request and the result.
    EXPECT_EQ(best.inputs.speedMode, SpeedMode::automatic);
    EXPECT_NEAR(best.inputs.rpm, best.rpm, 1e-6 * best.rpm);
    // No fixed speed on the search grid does better.
    for (double rpm : {20000.0, 50000.0, 90000.0}) {
        // A sample speed that cannot be designed is skipped, since it cannot beat the optimum. The
        // 1e-6 allows for the tolerance of the search.
        try {
            EXPECT_LE(designBucketAtSpeed(fixedInputs(rpm)).etaTS, best.etaTS + 1e-6);
        } catch (const TurbineError&) {
        }
    }
    // The warning is expected only when the optimum lies within 2 % of the limit, above 117600
    // rpm, and it must come last.
    if (best.rpm > 0.98 * in.maxRPM) {
        EXPECT_EQ(best.warnings.back(), "Best efficiency is at the 120000 rpm speed limit; a faster generator would raise it.");
    }

    // In fixed mode the same entry point must match a direct design at the given speed; in.rpm is
    // still 60000 because the search result sits in best.
    in.speedMode = SpeedMode::fixed;
    const TurbineDesign fixed = designBucketTurbine(in);
    EXPECT_NEAR(fixed.etaTS, designBucketAtSpeed(in).etaTS, 1e-9);
    EXPECT_EQ(fixed.rpm, in.rpm);
}

} // namespace
