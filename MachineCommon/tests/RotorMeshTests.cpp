#include "MachineCommon/RotorMesh.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using Kind = RotorMesh::PartKind;

Vec3d normalOf(const RotorMesh::Part& part, std::size_t triangle) {
    const Vec3d a = toDouble(part.positions[3 * triangle]);
    const Vec3d b = toDouble(part.positions[3 * triangle + 1]);
    const Vec3d c = toDouble(part.positions[3 * triangle + 2]);
    return cross(b - a, c - a);
}

// Every triangle's winding agrees with its stored normals, and both point away
// from the interior point.
void expectOutward(const RotorMesh::Part& part, Vec3d interior) {
    ASSERT_EQ(part.positions.size(), part.normals.size());
    for (int t = 0; t < part.triangleCount(); ++t) {
        const Vec3d wind = normalOf(part, static_cast<std::size_t>(t));
        const Vec3d n = toDouble(part.normals[3 * static_cast<std::size_t>(t)]);
        const Vec3d centroid = (toDouble(part.positions[3 * t]) + toDouble(part.positions[3 * t + 1]) +
                                toDouble(part.positions[3 * t + 2])) / 3.0;
        EXPECT_GT(dot(wind, n), 0) << "triangle " << t;
        EXPECT_GE(dot(n, centroid - interior), 0) << "triangle " << t;
    }
}

TEST(MeshBuilder, TriangleDropsDegenerateAndTurnsAwayFromInterior) {
    MeshBuilder b(Kind::hub);
    b.triangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, -1}); // collinear
    EXPECT_EQ(b.part.triangleCount(), 0);

    // Given order has normal +z; interior above the face flips it.
    b.triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.2, 1});
    ASSERT_EQ(b.part.triangleCount(), 1);
    EXPECT_EQ(b.part.positions[1], (Vec3f{0, 1, 0})); // stored as (p0, p2, p1)
    EXPECT_EQ(b.part.normals[0], (Vec3f{0, 0, -1}));

    // Interior in the plane of the face: given order and unflipped normal.
    b.triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 0});
    ASSERT_EQ(b.part.triangleCount(), 2);
    EXPECT_EQ(b.part.positions[4], (Vec3f{1, 0, 0}));
    EXPECT_EQ(b.part.normals[3], (Vec3f{0, 0, 1}));
}

TEST(MeshBuilder, QuadUsesDiagonalsAndFlipsWinding) {
    MeshBuilder b(Kind::hub);
    // Diagonals parallel: p2 − p0 and p3 − p1 both along x.
    b.quad({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, -1});
    EXPECT_EQ(b.part.triangleCount(), 0);

    b.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1});
    ASSERT_EQ(b.part.triangleCount(), 2);
    // Flipped: (p0, p3, p2) and (p0, p2, p1).
    EXPECT_EQ(b.part.positions[1], (Vec3f{0, 1, 0}));
    EXPECT_EQ(b.part.positions[2], (Vec3f{1, 1, 0}));
    EXPECT_EQ(b.part.positions[5], (Vec3f{1, 0, 0}));
    for (const auto& n : b.part.normals) EXPECT_EQ(n, (Vec3f{0, 0, -1}));
    expectOutward(b.part, {0.5, 0.5, 1});
}

TEST(MeshBuilder, RevolveCylinder) {
    MeshBuilder single(Kind::hub);
    single.revolve({{0, 1}}, 8, {0, 0});
    EXPECT_EQ(single.part.triangleCount(), 0);

    for (int segments : {0, -3}) {
        MeshBuilder none(Kind::hub);
        none.revolve({{0, 1}, {1, 1}}, segments, {0.5, 0});
        EXPECT_EQ(none.part.triangleCount(), 0) << segments;
    }

    // Interior on the axis: normals point radially outward.
    MeshBuilder b(Kind::hub);
    b.revolve({{0, 1}, {1, 1}}, 4, {0.5, 0});
    ASSERT_EQ(b.part.triangleCount(), 8);
    for (std::size_t i = 0; i < b.part.positions.size(); ++i) {
        const Vec3f p = b.part.positions[i];
        const Vec3f n = b.part.normals[i];
        EXPECT_NEAR(n.z, 0, 1e-7);
        EXPECT_GT(p.x * n.x + p.y * n.y, 0.99f);
    }
    // Winding follows the normals.
    for (int t = 0; t < 8; ++t) {
        const Vec3d wind = normalOf(b.part, static_cast<std::size_t>(t));
        EXPECT_GT(dot(wind, toDouble(b.part.normals[3 * t])), 0);
    }

    // Interior outside the radius: normals point inward (a bore).
    MeshBuilder bore(Kind::hub);
    bore.revolve({{0, 1}, {1, 1}}, 4, {0.5, 2});
    for (std::size_t i = 0; i < bore.part.positions.size(); ++i) {
        const Vec3f p = bore.part.positions[i];
        const Vec3f n = bore.part.normals[i];
        EXPECT_LT(p.x * n.x + p.y * n.y, -0.99f);
    }

    // A zero-length segment is skipped; a point on the axis is kept, and the
    // segment from it is a fan of one triangle per segment, none of them
    // with two corners on the axis.
    MeshBuilder cone(Kind::hub);
    cone.revolve({{0, 0}, {0, 0}, {1, 1}}, 6, {0.5, 0.1});
    EXPECT_EQ(cone.part.triangleCount(), 6);
    for (std::size_t t = 0; t < 6; ++t) {
        const Vec3f* c = &cone.part.positions[3 * t];
        EXPECT_TRUE(c[0] != c[1] && c[1] != c[2] && c[0] != c[2]) << t;
    }
    // A segment lying on the axis adds nothing; a disk is a fan.
    MeshBuilder axis(Kind::hub);
    axis.revolve({{0, 0}, {1, 0}}, 6, {0.5, 0.1});
    EXPECT_EQ(axis.part.triangleCount(), 0);
    MeshBuilder disk(Kind::hub);
    disk.revolve({{0, 0}, {0, 1}}, 8, {0.5, 0.1});
    EXPECT_EQ(disk.part.triangleCount(), 8);
}

TEST(MeshBuilder, ThickBladeCounts) {
    const std::vector<std::vector<Vec3d>> mid{{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}};
    const std::vector<std::vector<Vec3d>> thick(2, std::vector<Vec3d>(2, Vec3d{0, 0, 0.05}));
    const std::vector<std::vector<Vec3d>> flat(2, std::vector<Vec3d>(2, Vec3d{0, 0, 0}));

    MeshBuilder b(Kind::blades);
    b.thickBlade(mid, thick);
    EXPECT_EQ(b.part.triangleCount(), 12);
    expectOutward(b.part, {0.5, 0.5, 0});

    MeshBuilder z(Kind::blades);
    z.thickBlade(mid, flat);
    ASSERT_EQ(z.part.triangleCount(), 4);
    // Interior lies in the face plane: both faces keep the given order.
    EXPECT_EQ(z.part.positions[0], z.part.positions[6]);
    EXPECT_EQ(z.part.positions[1], (Vec3f{0, 1, 0}));
    EXPECT_EQ(z.part.positions[7], (Vec3f{0, 1, 0}));

    // Too small or ragged grids add nothing.
    MeshBuilder s(Kind::blades);
    s.thickBlade({mid[0]}, {thick[0]});
    s.thickBlade({{{0, 0, 0}}, {{0, 1, 0}}}, {{{0, 0, 1}}, {{0, 0, 1}}});
    s.thickBlade(mid, {thick[0], {Vec3d{}}});
    EXPECT_EQ(s.part.triangleCount(), 0);
}

TEST(MeshBuilder, AppendTransformedMapsPositionsAndNormals) {
    MeshBuilder src(Kind::blades);
    src.triangle({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    src.part.positions.push_back({9, 9, 9}); // unmatched position is not copied

    MeshBuilder dst(Kind::hub);
    // Rotation by 90° about z, then a shift along z; normals are not shifted.
    dst.appendTransformed(src.part, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 2});
    ASSERT_EQ(dst.part.positions.size(), 3u);
    EXPECT_EQ(dst.part.kind, Kind::hub);
    EXPECT_EQ(dst.part.positions[0], (Vec3f{0, 1, 2}));
    const Vec3f n = src.part.normals[0];
    EXPECT_FLOAT_EQ(dst.part.normals[0].x, -n.y);
    EXPECT_FLOAT_EQ(dst.part.normals[0].y, n.x);
    EXPECT_FLOAT_EQ(dst.part.normals[0].z, n.z);

    // Appending a part to itself doubles it.
    dst.appendTransformed(dst.part, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {});
    EXPECT_EQ(dst.part.triangleCount(), 2);
}

TEST(RotorMesh, CountsAndBounds) {
    RotorMesh::Part seven;
    seven.positions.resize(7);
    EXPECT_EQ(seven.triangleCount(), 2);

    RotorMesh empty;
    const auto [lo0, hi0] = empty.bounds();
    constexpr float big = std::numeric_limits<float>::max();
    EXPECT_EQ(lo0, (Vec3f{big, big, big}));
    EXPECT_EQ(hi0, (Vec3f{-big, -big, -big}));

    RotorMesh mesh;
    RotorMesh::Part a;
    a.positions = {{1, -2, 3}, {std::nanf(""), 5, -1}, {0, 0, 0}};
    RotorMesh::Part b;
    b.positions = {{-4, 1, std::nanf("")}, {2, 2, 2}, {0, 0, 0}};
    mesh.parts = {a, b, seven};
    EXPECT_EQ(mesh.triangleCount(), 4);
    const auto [lo, hi] = mesh.bounds();
    EXPECT_EQ(lo, (Vec3f{-4, -2, -1}));
    EXPECT_EQ(hi, (Vec3f{2, 5, 3}));
}

TEST(RotorMesh, PartKindRawValues) {
    EXPECT_EQ(rawValue(Kind::hub), "hub");
    EXPECT_EQ(rawValue(Kind::blades), "blades");
    EXPECT_EQ(rawValue(Kind::shaft), "shaft");
    EXPECT_EQ(partKindFromRaw("shaft"), Kind::shaft);
    EXPECT_FALSE(partKindFromRaw("Hub"));
}

TEST(MeshDetail, DerivedCounts) {
    EXPECT_EQ(MeshDetails::revolveSegments(MeshDetail::display), 96);
    EXPECT_EQ(MeshDetails::revolveSegments(MeshDetail::step), 48);
    EXPECT_EQ(MeshDetails::profileSteps(MeshDetail::display), 40);
    EXPECT_EQ(MeshDetails::profileSteps(MeshDetail::step), 16);
    EXPECT_EQ(MeshDetails::sampleFactor(MeshDetail::step), 0.55);
    EXPECT_EQ(MeshDetails::bladeFactor(MeshDetail::step), 0.6);

    struct Case { int n, minimum; double factor; int expected; };
    const Case cases[] = {
        {40, 6, 0.55, 22},  {10, 6, 0.55, 6},   {5, 2, 0.5, 3},  // 2.5 rounds away from zero
        {96, 8, 1.0, 96},   {20, 4, std::nan(""), 4},
        {20, 4, std::numeric_limits<double>::infinity(), 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeshDetails::scaledCount(c.n, c.minimum, c.factor), c.expected) << c.n << " " << c.factor;
}

TEST(RotorSpec, CasesHoldTheirPayload) {
    RotorSpec rotorShape = RotorSpec::Radial{0.06, 0.005, 0.04, 0.014, 0.04, 14, 30, 0.0015, 0.02, 0.05};
    ASSERT_TRUE(rotorShape.is<RotorSpec::Radial>());
    EXPECT_EQ(rotorShape.get<RotorSpec::Radial>()->blades, 14);
    EXPECT_EQ(rotorShape.get<RotorSpec::Bucket>(), nullptr);

    RotorSpec axial = RotorSpec::Axial{{RotorSpec::BladeRow{0.1, 0.12, 0, 0, 0.0, 0.02, 40, 0.1, -1.0}}, 0.1, 0.03, 0.3};
    EXPECT_NE(rotorShape, axial);
    EXPECT_EQ(axial.get<RotorSpec::Axial>()->rows.size(), 1u);
}

} // namespace
