/*
 * Checks the bytes stlData returns for a header string and a RotorMesh: 80 header bytes, a
 * four-byte facet count, then 50 bytes per facet. Most tests start from a one-facet mesh, some
 * altering its positions, and read the output back through two little-endian decoders. Corners go
 * in as metres and come back as millimetres.
 */
#include "MachineCommon/StlWriter.hpp"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Shifting the bytes together makes the result independent of host byte order. The caller must
// keep off + 3 inside d, as the indexing is unchecked.
float floatAt(const std::vector<std::uint8_t>& d, size_t off) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(d[off + i]) << (8 * i);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

std::uint32_t countOf(const std::vector<std::uint8_t>& d) {
    // The top byte is cast first because, promoted to int, a shift by 24 could reach the sign bit.
    return d[80] | (d[81] << 8) | (d[82] << 16) | (static_cast<std::uint32_t>(d[83]) << 24);
}

RotorMesh oneTriangle(Vec3f a, Vec3f b, Vec3f c) {
    RotorMesh m;
    RotorMesh::Part p;
    p.positions = {a, b, c};
    p.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m.parts.push_back(p);
    return m;
}

TEST(Stl, EmptyMeshAndHeader) {
    const auto empty = stlData("", RotorMesh{});
    ASSERT_EQ(empty.size(), 84u);
    for (size_t i = 0; i < 84; ++i) EXPECT_EQ(empty[i], 0) << i;

    const std::string longHeader(100, 'k');
    const auto cut = stlData(longHeader, RotorMesh{});
    ASSERT_EQ(cut.size(), 84u);
    // Uncut, the 100 characters would run 20 bytes past the header, into the count at byte 80.
    EXPECT_EQ(std::string(cut.begin(), cut.begin() + 80), std::string(80, 'k'));
    EXPECT_EQ(countOf(cut), 0u);

    const auto shortHeader = stlData("Kelvara rotor, mm", RotorMesh{});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shortHeader.data())), "Kelvara rotor, mm");
}

TEST(Stl, RecordInMillimetresWithUnitNormal) {
    const auto d = stlData("h", oneTriangle({0, 0, 0}, {0.001f, 0, 0}, {0, 0.001f, 0}));
    ASSERT_EQ(d.size(), 84u + 50u);
    EXPECT_EQ(countOf(d), 1u);
    const float expected[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(floatAt(d, 84 + 4 * i), expected[i]) << i;
    // 84 + 12 floats of 4 bytes = 132, where the record's two closing bytes start.
    EXPECT_EQ(d[132], 0);
    EXPECT_EQ(d[133], 0);
}

// Facets without area are left out and the count says so; strict readers
// (admesh) would report them as degenerate with unmatched edges.
TEST(Stl, FacetsWithoutAreaAreLeftOut) {
    const Vec3f a{0, 0, 0}, b{0.001f, 0, 0}, c{0, 0.001f, 0};
    const struct {
        const char* name;
        Vec3f p, q, r;
    } cases[] = {
        {"two equal corners", a, a, b},
        {"first and last equal", b, c, b},
        {"three corners in a line", a, b, {0.002f, 0, 0}},
    };
    for (const auto& k : cases) {
        RotorMesh m = oneTriangle(a, b, c);
        // Placed in front, so the good facet must move up into the first record.
        m.parts[0].positions.insert(m.parts[0].positions.begin(), {k.p, k.q, k.r});
        const auto d = stlData("", m);
        EXPECT_EQ(countOf(d), 1u) << k.name;
        ASSERT_EQ(d.size(), 134u) << k.name;
        EXPECT_FLOAT_EQ(floatAt(d, 84 + 8), 1.0f) << k.name; // the good facet's normal z
    }
}

TEST(Stl, NegativeZeroIsWrittenAsZero) {
    const auto d = stlData("", oneTriangle({-0.0f, 0, -0.0f}, {0.001f, -0.0f, 0}, {-0.0f, 0.001f, -0.0f}));
    ASSERT_EQ(d.size(), 134u);
    // Every zero of the record (normal x, y and the corners' zeros) has the bits of +0.
    for (size_t i = 0; i < 12; ++i) {
        const float f = floatAt(d, 84 + 4 * i);
        // -0 == +0 holds, so only the sign bit tells them apart.
        if (f == 0.0f) {
            EXPECT_FALSE(std::signbit(f)) << i;
        }
    }
}

TEST(Stl, TrailingPositionsAreIgnored) {
    RotorMesh m = oneTriangle({0, 0, 0}, {0.001f, 0, 0}, {0, 0.001f, 0});
    // Four positions give one whole triangle and one corner left over.
    m.parts[0].positions.push_back({1, 1, 1});
    const auto d = stlData("", m);
    EXPECT_EQ(countOf(d), 1u);
    EXPECT_EQ(d.size(), 134u);
}

} // namespace
