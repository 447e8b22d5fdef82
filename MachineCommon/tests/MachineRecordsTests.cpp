/*
 * Pins the geometry-kind words and the rotor material table to literal values, so a change to
 * either has to be made here as well. Lookup by name and yield strength over temperature are then
 * checked against entries of that same table.
 */
#include "MachineCommon/MachineRecords.hpp"

#include <unordered_set>

#include <gtest/gtest.h>

namespace {

TEST(GeometryKind, Words) {
    // The position of a word is its enumerator's numeric value, so reordering either side fails
    // the cast comparison.
    const char* words[] = {"length", "angle", "count", "area", "ratio", "text"};
    for (int i = 0; i < 6; ++i) {
        const auto k = geometryKindFromRaw(words[i]);
        ASSERT_TRUE(k) << words[i];
        EXPECT_EQ(static_cast<int>(*k), i);
        EXPECT_EQ(rawValue(*k), words[i]);
    }
    EXPECT_FALSE(geometryKindFromRaw("Length"));
}

TEST(RotorMaterial, TableAndLookup) {
    const auto& all = RotorMaterial::all();
    ASSERT_EQ(all.size(), 5u);
    const RotorMaterial expected[] = {
        {"17-4 PH stainless (H1025)", 7800, 1.0e9, 8.3e8, 588.15, 1.97e11},
        {"Inconel 718", 8190, 1.03e9, 8.6e8, 923.15, 2.0e11},
        {"Haynes 282", 8270, 7.0e8, 6.4e8, 1073.15, 2.11e11},
        {"Ti-6Al-4V", 4430, 8.8e8, 5.3e8, 673.15, 1.14e11},
        {"Aluminium 7075-T6", 2810, 5.0e8, 3.3e8, 393.15, 7.2e10},
    };
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(all[i], expected[i]) << i;

    EXPECT_EQ(RotorMaterial::named("Ti-6Al-4V").name, "Ti-6Al-4V");
    // Case-sensitive: the lower-case name falls back to Inconel 718.
    EXPECT_EQ(RotorMaterial::named("inconel 718").name, "Inconel 718");
    EXPECT_EQ(RotorMaterial::named("").name, "Inconel 718");
    EXPECT_EQ(RotorMaterial::named("Haynes 282"), expected[2]);

    std::unordered_set<RotorMaterial> set(all.begin(), all.end());
    EXPECT_EQ(set.size(), 5u);
}

TEST(RotorMaterial, YieldInterpolation) {
    const RotorMaterial& inconel = RotorMaterial::named("Inconel 718");
    struct Row { double T, expected; };
    // The midpoint of 293.15 and 923.15 is 608.15, where the curve is linear. Temperatures outside
    // that range, 200 and 1500, hold the nearer end value instead of extrapolating.
    const Row rows[] = {
        {293.15, 1.03e9}, {200.0, 1.03e9}, {608.15, 9.45e8}, // half-way: mean of 1.03e9 and 8.6e8
        {923.15, 8.6e8},  {1500.0, 8.6e8},
    };
    for (const auto& r : rows) EXPECT_NEAR(inconel.yieldAt(r.T), r.expected, 1e-6 * r.expected) << r.T;
}

} // namespace
