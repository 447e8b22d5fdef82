/*
 * Builds triangle meshes from small hand-made rotor descriptions and checks their counts,
 * positions and closure, then the STEP text written from them. Each mesh has three parts in the
 * fixed order hub, blades, shaft, which the tests rely on when they index them. The same
 * description can be meshed at a fine display detail or a coarser step detail. The last tests go
 * through a whole TurbineDesign, where a missing rotor has to give no result at all.
 */
#include "TurbineDesign/RotorModelBuilder.hpp"
#include "MachineCommon/StepWriter.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// Lengths are in metres and the wrap rate in radians per metre, so over the 35 mm axial length the
// blade turns by 20·0.035 = 0.7 rad.
RotorSpec::Radial radialSpec(int blades = 13) {
    RotorSpec::Radial r;
    r.r2 = 0.06;
    r.b2 = 0.006;
    r.r3s = 0.042;
    r.r3h = 0.015;
    r.Lz = 0.035;
    r.blades = blades;
    r.wrapRate = 20;
    r.thickness = 0.0015;
    r.shaftD = 0.025;
    r.shaftLength = 0.08;
    return r;
}

// In an axial row rIn and rOut bound the blade span, and the chord sets its length along the flow.
// The angles are in radians.
RotorSpec::BladeRow axialRow(double z0, int blades) {
    RotorSpec::BladeRow row;
    row.rIn = 0.08;
    row.rOut = 0.095;
    row.z0 = z0;
    row.chord = 0.02;
    row.blades = blades;
    row.betaIn = 0.2;
    row.betaOut = -1.1;
    return row;
}

// The same struct is read differently for radial outflow: rIn and rOut are where the flow enters
// and leaves, and the blade height grows from hIn to hOut.
RotorSpec::BladeRow outflowRow(double rIn, int blades) {
    RotorSpec::BladeRow row;
    row.rIn = rIn;
    row.rOut = rIn + 0.02;
    row.hIn = 0.008;
    row.hOut = 0.011;
    row.blades = blades;
    row.betaIn = 0.3;
    row.betaOut = -0.9;
    return row;
}

RotorSpec::Bucket bucketSpec() {
    RotorSpec::Bucket b;
    b.R = 0.12;
    b.height = 0.02;
    b.chord = 0.018;
    b.buckets = 40;
    b.bucketAngle = 0.35;
    b.diskThickness = 0.012;
    b.shaftD = 0.03;
    b.shaftLength = 0.1;
    return b;
}

// One example of each rotor kind, for the tests that must hold for all of them. The rows of a
// rotor don't overlap: the second axial row starts at 30 mm, while the first ends by 20 mm at the
// latest.
std::vector<RotorSpec> everyKind() {
    RotorSpec::Axial axial{{axialRow(0.0, 41), axialRow(0.03, 47)}, 0.08, 0.03, 0.12};
    RotorSpec::RadialOutflow outflow{{outflowRow(0.05, 60), outflowRow(0.08, 72)}, 0.12, 0.015, 0.03, 0.1};
    return {RotorSpec(radialSpec()), RotorSpec(axial), RotorSpec(outflow), RotorSpec(bucketSpec())};
}

TEST(RotorModelBuilder, RadialInflowDisplayCounts) {
    const RotorMesh m = RotorModelBuilder::buildRadialInflow(radialSpec(13), MeshDetail::display);
    ASSERT_EQ(m.parts.size(), 3u);
    EXPECT_EQ(m.parts[0].kind, RotorMesh::PartKind::hub);
    EXPECT_EQ(m.parts[1].kind, RotorMesh::PartKind::blades);
    EXPECT_EQ(m.parts[2].kind, RotorMesh::PartKind::shaft);
    // 44 profile segments × 96 segments: two triangles each, one on the two
    // that end on the axis (the back face and the nose tip are fans).
    EXPECT_EQ(m.parts[0].triangleCount(), 42 * 96 * 2 + 2 * 96);
    EXPECT_EQ(m.parts[1].triangleCount(), 13 * 896);
    EXPECT_EQ(m.parts[2].triangleCount(), 192);
}

// The cylinder in two triangles per segment, each flat end a fan of one.
TEST(RotorModelBuilder, ShaftTrianglesAtBothDetails) {
    // The shaft is part 2 in every rotor kind. With 48 segments around it has 192 triangles, and
    // with 24 it has 96.
    for (const RotorSpec& rotorShape : everyKind()) {
        EXPECT_EQ(RotorModelBuilder::mesh(rotorShape, MeshDetail::display).parts[2].triangleCount(), 48 * 4);
        EXPECT_EQ(RotorModelBuilder::mesh(rotorShape, MeshDetail::step).parts[2].triangleCount(), 24 * 4);
    }
}

TEST(RotorModelBuilder, CamberOffsets) {
    const auto flat = RotorModelBuilder::camberOffsets(9, 0, 0, 0.02);
    ASSERT_EQ(flat.size(), 10u);
    for (double y : flat) EXPECT_EQ(y, 0.0);
    // A constant 45° angle has slope 1, so the offset equals the distance along the axis, here 2
    // mm for each of the 16 steps.
    const auto diag = RotorModelBuilder::camberOffsets(16, pi / 4, pi / 4, 0.032);
    for (size_t i = 0; i < diag.size(); ++i) EXPECT_NEAR(diag[i], i * 0.032 / 16, 1e-15);
}

TEST(RotorModelBuilder, ThicknessLawHasFloorAndPeak) {
    // The thickness law itself gives zero at the leading edge, so the value there is the floor
    // alone.
    EXPECT_DOUBLE_EQ(RotorModelBuilder::halfThickness(0.0, 0.12, 0.012), 0.012);
    // Four-digit law: the maximum half thickness τ/2 lies near 30 % chord.
    EXPECT_NEAR(RotorModelBuilder::halfThickness(0.3, 0.12, 0.0), 0.06, 2e-4);
}

TEST(RotorModelBuilder, AxialRowWithoutBladesSpansItsOwnLength) {
    const RotorSpec::BladeRow row = axialRow(0.01, 0);
    const RotorMesh m = RotorModelBuilder::buildAxial({row}, MeshDetail::step, 0.08, 0.03, 0.5);
    EXPECT_EQ(m.parts[1].triangleCount(), 0);
    // The axial length is the chord times the cosine of the mean angle, which may not drop below
    // 0.45. Here cos(−0.45) is 0.90, so the length is about 18 mm and the hub, with 15 % added at
    // each end, runs from about 7.3 to 30.7 mm.
    const double ca = std::max(0.45, std::cos((row.betaIn + row.betaOut) / 2)) * row.chord;
    // The bounds cover every part of a mesh, so the hub is copied into a mesh of its own to be
    // measured without the longer shaft.
    RotorMesh hubOnly;
    hubOnly.parts.push_back(m.parts[0]);
    const auto [lo, hi] = hubOnly.bounds();
    EXPECT_NEAR(lo.z, 0.01 - 0.15 * ca, 1e-6);
    EXPECT_NEAR(hi.z, 0.01 + ca + 0.15 * ca, 1e-6);
    RotorMesh shaftOnly;
    shaftOnly.parts.push_back(m.parts[2]);
    const auto [slo, shi] = shaftOnly.bounds();
    // 1.2·0.095 is 0.114 m, well under the 0.5 m passed in, so the tip radius sets the shaft
    // length here.
    EXPECT_NEAR(shi.z - slo.z, std::min(1.2 * row.rOut, 0.5), 1e-6);
}

TEST(RotorModelBuilder, RadialOutflowWithoutRowsStillHasDiskAndShaft) {
    const RotorMesh m = RotorModelBuilder::buildRadialOutflow({}, MeshDetail::display, 0.1, 0.01, 0.02, 0.2);
    EXPECT_GT(m.parts[0].triangleCount(), 0);
    EXPECT_EQ(m.parts[1].triangleCount(), 0);
    EXPECT_EQ(m.parts[2].triangleCount(), 192);
}

TEST(RotorModelBuilder, RadialInflowBladeStartsAtTipOnBackFace) {
    // Zero thickness collapses the blade onto its mid-surface, whose first
    // corner is at (r2, θ0 = 0, z = 0) and whose last row ends at r3s on z = Lz.
    RotorSpec::Radial rotorShape = radialSpec(1);
    rotorShape.thickness = 0;
    const RotorMesh m = RotorModelBuilder::buildRadialInflow(rotorShape, MeshDetail::step);
    bool foundTip = false, foundExit = false;
    for (const Vec3f& p : m.parts[1].positions) {
        // Vertices are stored as floats, so positions are matched within a micrometre or less and
        // not exactly.
        if (std::abs(p.x - rotorShape.r2) < 1e-6 && std::abs(p.y) < 1e-7 && std::abs(p.z) < 1e-7) foundTip = true;
        if (std::abs(std::hypot(p.x, p.y) - rotorShape.r3s) < 1e-6 && std::abs(p.z - rotorShape.Lz) < 1e-6) foundExit = true;
    }
    EXPECT_TRUE(foundTip);
    EXPECT_TRUE(foundExit);
}

// Every body of every rotor kind is a closed, outward-wound solid, and the
// mesh is deterministic.
TEST(RotorModelBuilder, EveryKindGivesClosedBodies) {
    for (const RotorSpec& rotorShape : everyKind()) {
        for (MeshDetail detail : {MeshDetail::display, MeshDetail::step}) {
            const RotorMesh m = RotorModelBuilder::mesh(rotorShape, detail);
            // Building twice must give identical meshes, down to the last bit and the order of the
            // vertices.
            EXPECT_EQ(m, RotorModelBuilder::mesh(rotorShape, detail));
            const auto bodies = StepWriter::bodies(m);
            ASSERT_FALSE(bodies.empty());
            for (const auto& b : bodies) {
                EXPECT_TRUE(b.closed) << rotorShape.value.index();
                // Sums the triple products of the corners, which is six times the signed volume.
                // For a closed body the sign doesn't depend on the origin, and it is positive only
                // if the triangles wind outwards.
                double V = 0;
                for (const auto& t : b.tris) {
                    const auto& a = b.points[t[0]];
                    const auto& p = b.points[t[1]];
                    const auto& c = b.points[t[2]];
                    V += a[0] * (p[1] * c[2] - p[2] * c[1]) - a[1] * (p[0] * c[2] - p[2] * c[0]) +
                         a[2] * (p[0] * c[1] - p[1] * c[0]);
                }
                EXPECT_GT(V, 0.0);
            }
        }
    }
}

// With no rotor, each helper returns an empty optional instead of an empty mesh or text, so
// callers have to test the result before using it.
TEST(RotorModelBuilder, DesignWithoutRotorHasNoMesh) {
    TurbineDesign design;
    EXPECT_FALSE(rotorMesh(design, MeshDetail::display));
    EXPECT_FALSE(displayMesh(design));
    EXPECT_FALSE(stepMesh(design));
    EXPECT_FALSE(stepText(design, "x.step"));
    design.rotor = RotorSpec(radialSpec());
    ASSERT_TRUE(displayMesh(design));
    EXPECT_EQ(*displayMesh(design), RotorModelBuilder::mesh(*design.rotor, MeshDetail::display));
}

TEST(StepWriter, DesignStepTextNamesKindAndBodies) {
    TurbineDesign design;
    design.inputs.kind = TurbineKind::bucket;
    RotorSpec::Bucket b;
    // Three buckets keep the text short and let the test show that numbering starts at 1 and stops
    // at the bucket count.
    b.R = 0.12; b.height = 0.02; b.chord = 0.018; b.buckets = 3; b.bucketAngle = 0.35;
    b.diskThickness = 0.012; b.shaftD = 0.03; b.shaftLength = 0.1;
    design.rotor = RotorSpec(b);
    // The last argument ends up as the time stamp in the file header, so the expected text does
    // not depend on the clock.
    const auto text = stepText(design, "Kelvara-rotor.step", "t");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("PRODUCT('Brenmoor Kelvara Bucket / impulse (Brenmoor) rotor'"), std::string::npos);
    EXPECT_NE(text->find("FILE_NAME('Kelvara-rotor.step','t',('Brenmoor LLC')"), std::string::npos);
    for (const char* n : {"'Hub'", "'Blade 1'", "'Blade 2'", "'Blade 3'", "'Shaft'"})
        EXPECT_NE(text->find(std::string("MANIFOLD_SOLID_BREP(") + n), std::string::npos) << n;
    EXPECT_EQ(text->find("'Blade 4'"), std::string::npos);
}

} // namespace
