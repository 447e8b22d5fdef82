// The plan of blade rows built from meanline designs: refusals, the nozzle
// ring of a radial-inflow design, stage rows of axial and radial-outflow
// designs, the loading counts, the deviation step and the losses a 2-D passage
// leaves out.
#include "CFD/CFDPlan.hpp"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

#include "support/Designs.hpp"

using namespace TestDesigns;

namespace {

// Most tests take a TurbineDesign, set the few values they need, pass it to CFDPlan::build and
// compare the rows with figures worked out from the same stations. Stations are the planes between
// rows: 0 is the inlet, odd ones lie behind a stator or nozzle, even ones behind a rotor, so a
// stage uses two stations beyond the one it starts from. Geometry entries are found by group and
// name and replace built-in defaults. The blade-count and exit-angle limits are also checked by
// direct calls. Every test makes its own designs, so order between tests does not matter.
constexpr double pi = std::numbers::pi;

// Returns the message of the refusal, or an empty string when the plan is built, so a comparison
// with a text also fails if nothing was thrown. Exceptions of another type pass through and fail
// the calling test.
std::string refusal(const TurbineDesign& d) {
    try {
        CFDPlan::build(d);
    } catch (const CFDPlanError& e) {
        EXPECT_EQ(e.kind(), CFDPlanError::Case::unsupported);
        return e.what();
    }
    return "";
}

} // namespace

TEST(CFDPlan, Refusals) {
    TurbineDesign bucket = radialInflow();
    bucket.inputs.kind = TurbineKind::bucket;
    TurbineDesign rit = radialInflow();
    // Leaves station 0 alone, so there is no nozzle exit to take a radius or an angle from.
    rit.stations.resize(1);
    struct Case {
        TurbineDesign design;
        const char* text;
    } cases[] = {
        {bucket, "The bucket (impulse) turbine has a free jet into open buckets; the 2-D passage check covers the "
                 "ROT, axial and radial-inflow nozzle designs."},
        {rit, "Radial-inflow design has no nozzle stations"},
        {multiStage(TurbineKind::axial, 2), "Expander design has no blade rows"},
        {multiStage(TurbineKind::radialOutflow, 2), "Expander design has no blade rows"},
    };
    // The two-station designs fail because a stage needs three stations: (2 - 1) / 2 gives 0
    // stages and so no rows.
    for (const auto& c : cases) EXPECT_EQ(refusal(c.design), c.text);
}

TEST(CFDPlan, NozzleRingWithoutNozzleGeometryTakesTheDefaults) {
    const TurbineDesign d = radialInflow();
    const CFDPlan plan = CFDPlan::build(d);
    ASSERT_EQ(plan.rows.size(), 1u);
    const CFDRow& row = plan.rows[0];
    const TurbineStation& s1 = d.stations[1];
    EXPECT_EQ(row.id, 0);
    EXPECT_EQ(row.name, "Nozzle ring");
    EXPECT_FALSE(row.isRotor);
    EXPECT_EQ(row.layout, CFDLayout::centripetal);
    EXPECT_EQ(row.count, 17);
    EXPECT_EQ(row.meanlineCount, 17);
    // Without diameters the vanes span 1.3 to 1.0 times the radius of station 1, which puts the
    // mean radius at 1.15 times.
    EXPECT_DOUBLE_EQ(row.rLE, 1.3 * s1.r);
    EXPECT_DOUBLE_EQ(row.rTE, 1.0 * s1.r);
    EXPECT_DOUBLE_EQ(row.rMean, 1.15 * s1.r);
    EXPECT_DOUBLE_EQ(row.height, 0.003);
    EXPECT_DOUBLE_EQ(row.metalIn, 0);
    EXPECT_DOUBLE_EQ(row.metalOut, s1.alpha());
    EXPECT_DOUBLE_EQ(row.thicknessRatio, 0.1);
    EXPECT_DOUBLE_EQ(row.meanInletP0, d.stations[0].p0);
    EXPECT_DOUBLE_EQ(row.meanInletT0, d.stations[0].T0);
    EXPECT_DOUBLE_EQ(row.meanExitP, s1.p);
    // A nozzle does not turn, so the relative exit angle and Mach number are the absolute ones of
    // station 1. A rotor row takes beta() and machRel() instead.
    EXPECT_DOUBLE_EQ(row.meanExitBeta, s1.alpha());
    EXPECT_DOUBLE_EQ(row.meanExitMachRel, s1.mach());
    EXPECT_DOUBLE_EQ(row.meanExitRho, s1.rho);
    EXPECT_DOUBLE_EQ(row.meanExitSpeed, std::hypot(s1.cm, s1.ctheta));
    EXPECT_EQ(row.note, "");
    EXPECT_EQ(plan.machine, "Radial inflow (RIT)");
    ASSERT_EQ(plan.notes.size(), 1u);
    EXPECT_NE(plan.notes[0].find("nozzle ring is verified in the r–θ plane"), std::string::npos);
    // One pitch is the full circle over the vane count: 2π / 17 is about 0.37 rad.
    EXPECT_DOUBLE_EQ(row.pitchAngle(), 2 * pi / 17);
    // Flow runs inward here, so the minus sign makes the coordinate grow from leading to trailing
    // edge. With radii of 1.3 and 1.0 times the same value the row is ln 1.3, about 0.262, long.
    EXPECT_DOUBLE_EQ(row.mPrimeLE(), -std::log(row.rLE));
    EXPECT_DOUBLE_EQ(row.mPrimeTE(), -std::log(row.rTE));
}

// A count is the whole part of a finite value of at least 1; anything else
// cannot be a count and takes the default.
TEST(CFDPlan, NozzleVaneCountFromGeometry) {
    // 23.7 is cut to 23, not rounded to 24. 1e12 is finite and above 1 but does not fit an int, so
    // it falls back to 17 like the values below 1 and the non-finite ones.
    struct Case {
        double value;
        int count;
    } cases[] = {{23.7, 23}, {1.0, 1}, {0.5, 17}, {-3, 17}, {std::numeric_limits<double>::quiet_NaN(), 17},
                 {std::numeric_limits<double>::infinity(), 17}, {1e12, 17}};
    for (const auto& c : cases) {
        TurbineDesign d = radialInflow();
        d.geometry = {{"Nozzle", "Vane count", c.value, GeometryKind::count, ""},
                      {"Nozzle", "Leading-edge diameter", 0.14, GeometryKind::length, ""},
                      {"Nozzle", "Trailing-edge diameter", 0.102, GeometryKind::length, ""},
                      {"Nozzle", "Vane height", 0.004, GeometryKind::length, ""}};
        const CFDRow row = CFDPlan::build(d).rows.at(0);
        EXPECT_EQ(row.count, c.count) << c.value;
        // Geometry gives diameters and the row holds radii: 0.14 / 2 = 0.07 and 0.102 / 2 = 0.051.
        EXPECT_DOUBLE_EQ(row.rLE, 0.07);
        EXPECT_DOUBLE_EQ(row.rTE, 0.051);
        EXPECT_DOUBLE_EQ(row.height, 0.004);
    }
}

TEST(CFDPlan, StageRowsByStationCount) {
    // The number of stages is (stations - 1) / 2 in whole numbers. Four stations give one stage,
    // as three do, and the spare last station adds no row.
    struct Case {
        int stations;
        std::vector<std::string> names;
    } cases[] = {{3, {"S1 stator", "R1 rotor"}},
                 {4, {"S1 stator", "R1 rotor"}},
                 {7, {"S1 stator", "R1 rotor", "S2 stator", "R2 rotor", "S3 stator", "R3 rotor"}}};
    for (TurbineKind kind : {TurbineKind::axial, TurbineKind::radialOutflow}) {
        for (const auto& c : cases) {
            const CFDPlan plan = CFDPlan::build(multiStage(kind, c.stations));
            ASSERT_EQ(plan.rows.size(), c.names.size());
            for (size_t k = 0; k < plan.rows.size(); ++k) {
                EXPECT_EQ(plan.rows[k].id, static_cast<int>(k));
                EXPECT_EQ(plan.rows[k].name, c.names[k]);
                // Rows alternate from a stator at index 0, so odd indices are rotors. The id
                // equals the index.
                EXPECT_EQ(plan.rows[k].isRotor, k % 2 == 1);
            }
        }
    }
}

TEST(CFDPlan, AxialStageRows) {
    TurbineDesign d = multiStage(TurbineKind::axial, 5);
    // Only stage 2 gets geometry, so stage 1 shows the defaults next to it in the same plan.
    d.geometry = {{"Stage 2", "Stator vanes", 31.9, GeometryKind::count, ""},
                  {"Stage 2", "Rotor chord", 0.02, GeometryKind::length, ""},
                  {"Stage 2", "Stator blade height", 0.011, GeometryKind::length, ""}};
    const CFDPlan plan = CFDPlan::build(d);
    ASSERT_EQ(plan.rows.size(), 4u);
    const CFDRow& s1 = plan.rows[0];
    const CFDRow& r1 = plan.rows[1];
    const CFDRow& s2 = plan.rows[2];
    const CFDRow& r2 = plan.rows[3];
    const auto& st = d.stations;
    EXPECT_EQ(s1.layout, CFDLayout::axial);
    EXPECT_DOUBLE_EQ(s1.metalIn, 0);
    EXPECT_DOUBLE_EQ(s1.metalOut, st[1].alpha());
    // The axial chord is the chord times the cosine of the mean of the two metal angles. The inlet
    // angle is 0 here, which leaves half the exit angle.
    EXPECT_DOUBLE_EQ(s1.axialChord, 0.003 * std::cos(0.5 * st[1].alpha() * pi / 180));
    EXPECT_DOUBLE_EQ(s1.rLE, st[1].r);
    EXPECT_DOUBLE_EQ(s1.thicknessRatio, 0.12);
    EXPECT_EQ(s1.count, 20);
    EXPECT_DOUBLE_EQ(s1.height, 0.003);
    // A rotor sees the flow in its own frame, so both metal angles are relative. Its mean inlet
    // total pressure and inlet angle below stay absolute, as they come from the stator exit.
    EXPECT_DOUBLE_EQ(r1.metalIn, st[1].beta());
    EXPECT_DOUBLE_EQ(r1.metalOut, st[2].beta());
    // Revolutions per minute to radians per second: π · 30000 / 30 is about 3141.6.
    EXPECT_DOUBLE_EQ(r1.omega, pi * 30000 / 30);
    EXPECT_DOUBLE_EQ(r1.meanInletP0, st[1].p0);
    EXPECT_DOUBLE_EQ(r1.meanInletAlpha, st[1].alpha());
    EXPECT_DOUBLE_EQ(r1.meanExitBeta, st[2].beta());
    EXPECT_DOUBLE_EQ(r1.meanExitMachRel, st[2].machRel());
    EXPECT_DOUBLE_EQ(r1.meanExitRho, st[2].rho);
    EXPECT_DOUBLE_EQ(r1.thicknessRatio, 0.1);
    // The second stage starts from the first rotor's exit angle and has its own geometry.
    EXPECT_DOUBLE_EQ(s2.metalIn, st[2].alpha());
    EXPECT_DOUBLE_EQ(s2.meanInletAlpha, st[2].alpha());
    EXPECT_EQ(s2.count, 31);
    EXPECT_DOUBLE_EQ(s2.height, 0.011);
    EXPECT_DOUBLE_EQ(r2.height, 0.011); // the rotor height defaults to the stator's
    EXPECT_DOUBLE_EQ(r2.axialChord, 0.02 * std::cos(0.5 * (st[3].beta() + st[4].beta()) * pi / 180));
    EXPECT_DOUBLE_EQ(r2.meanExitRho, st[4].rho);
    // For an axial row the coordinate is axial distance over mean radius, so it has no unit, like
    // the logarithm used for radial rows.
    EXPECT_DOUBLE_EQ(r2.mPrimeTE(), r2.axialChord / r2.rMean);
    EXPECT_EQ(plan.notes.at(0), "Axial rows as linear cascades at the mean radius (no radial variation).");
}

TEST(CFDPlan, RadialOutflowRadii) {
    const TurbineDesign d = multiStage(TurbineKind::radialOutflow, 5);
    const CFDPlan plan = CFDPlan::build(d);
    const auto& st = d.stations;
    // Stage b owns rows 2b - 2 and 2b - 1. Station 2b - 1 lies between them and station 2b behind
    // the rotor; for b = 2 these are rows 2 and 3 and stations 3 and 4.
    for (int b = 1; b <= 2; ++b) {
        const CFDRow& stator = plan.rows[static_cast<size_t>(2 * b - 2)];
        const CFDRow& rotor = plan.rows[static_cast<size_t>(2 * b - 1)];
        const double r1 = st[static_cast<size_t>(2 * b - 1)].r, r2 = st[static_cast<size_t>(2 * b)].r;
        EXPECT_EQ(rotor.layout, CFDLayout::centrifugal);
        // The rotor gives up 0.4 % of the radius at each end, which keeps its edges off the
        // station planes.
        EXPECT_DOUBLE_EQ(rotor.rLE, 1.004 * r1);
        EXPECT_DOUBLE_EQ(rotor.rTE, 0.996 * r2);
        // The first stator has no station for its inlet radius to come from, so it starts at r1 ·
        // e^-0.1, which makes L = 0.1. The second starts at the exit of the first rotor.
        const double rIn = b == 1 ? r1 * 0.9048374180359595 : st[2].r;
        const double L = std::log(r1 / rIn);
        // 12 % of the logarithmic distance stays free at each end and the vane covers 76 %. In
        // stage 1 that is ln(rTE / rLE) = 0.076.
        EXPECT_DOUBLE_EQ(stator.rLE, rIn * std::exp(0.12 * L));
        EXPECT_DOUBLE_EQ(stator.rTE, r1 * std::exp(-0.12 * L));
        EXPECT_DOUBLE_EQ(stator.rMean, 0.5 * (stator.rLE + stator.rTE));
        EXPECT_DOUBLE_EQ(stator.axialChord, 0);
        EXPECT_DOUBLE_EQ(stator.mPrimeLE(), std::log(stator.rLE));
    }
    EXPECT_NE(plan.notes.at(0).find("Zweifel 0.85"), std::string::npos);
}

// The first case agrees with 2π · 2cos²70° · tan 70° / (0.85 · ln 1.2), about 26.06, rounded up to
// 27. L is the logarithm of the radius ratio. At 1e-300 the quotient is still finite but far
// beyond an int, so no count is returned.
TEST(CFDPlan, ZweifelBladeCount) {
    struct Case {
        double L, a1, a2;
        std::optional<int> count;
    } cases[] = {
        {std::log(1.2), 0, 70, 27},
        {std::log(1.5), -60, 65, 26},
        {0.01, 30, 30, 37},          // no turning: the loading term is taken as 0.05
        {std::log(1.2), 30, 30, 5},  // 3 blades would do; never below 5
        {0.0, 0, 70, std::nullopt},  // no radial space: no finite count
        {std::numeric_limits<double>::quiet_NaN(), 0, 70, std::nullopt},
        {1e-300, 0, 70, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CFDPlan::zweifelBladeCount(c.L, c.a1, c.a2, 0.85), c.count) << c.L;
}

TEST(CFDPlan, RadialOutflowCountsRaisedWithNotes) {
    TurbineDesign d = multiStage(TurbineKind::radialOutflow, 3);
    d.geometry = {{"Stage 1", "Stator vanes", 6, GeometryKind::count, ""},
                  {"Stage 1", "Rotor blades", 7, GeometryKind::count, ""}};
    CFDPlan plan = CFDPlan::build(d);
    const CFDRow& s = plan.rows[0];
    const CFDRow& r = plan.rows[1];
    // The expected counts come from the finished rows, because the space that matters is what
    // remains after the gaps at both ends. The stator takes absolute angles, the rotor relative
    // ones.
    const int sz = *CFDPlan::zweifelBladeCount(std::log(s.rTE / s.rLE), 0, d.stations[1].alpha(), 0.85);
    const int rz = *CFDPlan::zweifelBladeCount(std::log(r.rTE / r.rLE), d.stations[1].beta(), d.stations[2].beta(), 0.85);
    // Makes sure the design counts of 6 and 7 really lie below the loading counts; otherwise
    // nothing would be raised.
    ASSERT_GT(sz, 6);
    ASSERT_GT(rz, 7);
    EXPECT_EQ(s.count, sz);
    // The design's own count is kept beside the raised one.
    EXPECT_EQ(s.meanlineCount, 6);
    EXPECT_EQ(s.note, fmt::format("Vane count raised from 6 to {} (Zweifel 0.85 for the radial space available)", sz));
    EXPECT_EQ(r.count, rz);
    EXPECT_EQ(r.note, fmt::format("Blade count raised from 7 to {} (Zweifel 0.85 for the radial space available)", rz));

    // Design counts above the loading counts are kept, without a note.
    d.geometry = {{"Stage 1", "Stator vanes", 400, GeometryKind::count, ""},
                  {"Stage 1", "Rotor blades", 401, GeometryKind::count, ""}};
    plan = CFDPlan::build(d);
    EXPECT_EQ(plan.rows[0].count, 400);
    EXPECT_EQ(plan.rows[1].count, 401);
    EXPECT_EQ(plan.rows[0].note, "");
    EXPECT_EQ(plan.rows[1].note, "");

    // A rotor without radial space keeps its design count.
    d = multiStage(TurbineKind::radialOutflow, 3);
    // The trailing edge becomes 0.996 · r1 · 1.004 / 0.996 = 1.004 · r1, the same radius as the
    // leading edge. The logarithm is then zero up to rounding and yields no usable blade count.
    d.stations[2].r = d.stations[1].r * 1.004 / 0.996;
    plan = CFDPlan::build(d);
    EXPECT_EQ(plan.rows[1].count, 20);
    EXPECT_EQ(plan.rows[1].note, "");
}

TEST(CFDPlan, DeviationByCartersRule) {
    TurbineDesign d = multiStage(TurbineKind::axial, 3);
    d.stations[1].ctheta = d.stations[1].cm * std::tan(10 * pi / 180); // stator turns 0 → 10°
    // Deviation grows with pitch over chord, so the chord is fixed here to get a value below the
    // 4° limit.
    d.geometry = {{"Stage 1", "Stator chord", 0.05, GeometryKind::length, ""}};
    CFDPlan plan = CFDPlan::build(d);
    EXPECT_NEAR(plan.rows[0].exitCorrection, 1.9816636488030057, 1e-9);

    // Larger turning saturates at 4°; turning the other way gives a negative correction.
    plan = CFDPlan::build(multiStage(TurbineKind::axial, 7));
    for (const CFDRow& row : plan.rows) {
        EXPECT_LE(std::fabs(row.exitCorrection), 4.0);
        EXPECT_EQ(row.exitCorrection >= 0, row.metalOut >= row.metalIn) << row.name;
    }
    EXPECT_DOUBLE_EQ(plan.rows[0].exitCorrection, 4.0);
    // Confirms that this rotor turns the flow the other way, so that the sign check after it tests
    // a real case.
    ASSERT_LT(plan.rows[1].metalOut, plan.rows[1].metalIn);
    EXPECT_LT(plan.rows[1].exitCorrection, 0.0);
}

// The angle is metalOut plus the correction, held within ±82°: 80 + 5 = 85 becomes 82, while 70 +
// 3.4 = 73.4 passes. The limit also holds without a correction, as 85 + 0 shows.
TEST(CFDPlan, BladeExitAngleIsLimited) {
    CFDRow row;
    struct Case {
        double metalOut, correction, angle;
    } cases[] = {{80, 5, 82}, {-80, -5, -82}, {70, 3.4, 73.4}, {85, 0, 82}};
    for (const auto& c : cases) {
        row.metalOut = c.metalOut;
        row.exitCorrection = c.correction;
        EXPECT_DOUBLE_EQ(row.bladeExitAngle(), c.angle);
    }
}

TEST(CFDPlan, MachineValuesAndExcludedLosses) {
    TurbineDesign d = multiStage(TurbineKind::axial, 3);
    // Tip clearance, disk friction and leakage are recognised inside longer names and in any
    // letter case. Profile loss is not listed as excluded, so it is not added back.
    d.losses = {{"Profile", 0, 0.05},
                {"Tip clearance", 0, 0.02},
                {"Disk friction (back face)", 0, 0.01},
                {"Labyrinth LEAKAGE", 0, 0.005}};
    CFDPlan plan = CFDPlan::build(d);
    EXPECT_EQ(plan.machine, "Axial, multi-stage");
    EXPECT_DOUBLE_EQ(plan.inletP0, 20e6);
    EXPECT_DOUBLE_EQ(plan.inletT0, 650);
    EXPECT_DOUBLE_EQ(plan.exitP, 8e6);
    EXPECT_DOUBLE_EQ(plan.massFlow, 5);
    EXPECT_DOUBLE_EQ(plan.rpm, 30000);
    EXPECT_DOUBLE_EQ(plan.meanPower, 2e6);
    EXPECT_EQ(plan.excludedLosses,
              (std::vector<std::string>{"tip clearance 2.0 %", "disk friction (back face) 1.0 %", "labyrinth leakage 0.5 %"}));
    // The excluded losses 0.02 + 0.01 + 0.005 = 0.035 are added to both efficiencies, 0.82 to
    // 0.855 and 0.86 to 0.895, so that they compare with a passage that lacks these losses.
    EXPECT_NEAR(plan.meanEtaTS2D, 0.82 + 0.035, 1e-12);
    EXPECT_NEAR(plan.meanEtaTT2D, 0.86 + 0.035, 1e-12);

    d.losses = {{"Profile", 0, 0.05}};
    plan = CFDPlan::build(d);
    EXPECT_TRUE(plan.excludedLosses.empty());
    // Exact equality is right here, since with nothing excluded the values must be unchanged.
    EXPECT_EQ(plan.meanEtaTS2D, plan.meanEtaTS);
    EXPECT_EQ(plan.meanEtaTT2D, plan.meanEtaTT);
}

// The meanline designs of each kind give plans whose rows are complete.
TEST(CFDPlan, PlansOfRealDesigns) {
    for (TurbineKind kind : {TurbineKind::radialInflow, TurbineKind::axial, TurbineKind::radialOutflow}) {
        const TurbineDesign d = designed(kind);
        const CFDPlan plan = CFDPlan::build(d);
        // Two rows for each whole stage; a last station without a partner does not count.
        const size_t expected = kind == TurbineKind::radialInflow ? 1 : 2 * ((d.stations.size() - 1) / 2);
        ASSERT_EQ(plan.rows.size(), expected) << rawValue(kind);
        for (const CFDRow& row : plan.rows) {
            SCOPED_TRACE(row.name);
            // The loading check may raise a count but never lowers it.
            EXPECT_GE(row.count, row.meanlineCount);
            EXPECT_GE(row.meanlineCount, 1);
            EXPECT_GT(row.height, 0);
            EXPECT_GT(row.rMean, 0);
            // Holds for all three layouts, because each defines the coordinate to increase in flow
            // direction.
            EXPECT_GT(row.mPrimeTE(), row.mPrimeLE());
            EXPECT_LE(std::fabs(row.exitCorrection), 4.0);
            EXPECT_GT(row.meanExitRho, 0);
            EXPECT_GT(row.meanExitSpeed, 0);
            EXPECT_GT(row.meanInletP0, row.meanExitP);
            EXPECT_EQ(row.isRotor, row.omega > 0);
        }
        EXPECT_EQ(plan.machine, rawValue(kind));
        EXPECT_GE(plan.meanEtaTS2D, plan.meanEtaTS);
    }
    // A designed bucket turbine and a design with only its kind set must give the same text, so
    // the refusal depends on the kind and not on stations.
    EXPECT_EQ(refusal(designed(TurbineKind::bucket)), refusal([] {
                  TurbineDesign b;
                  b.inputs.kind = TurbineKind::bucket;
                  return b;
              }()));
}
