/*
 * Fixes the expander catalogue's contents and order, then checks the lookup that turns typed text
 * into an entry, then whole-value equality and hashing. The tests share no state of their own and
 * reach the entries through ExpanderType::catalog() and ExpanderType::named(). Text that matches
 * no name resolves to the last entry, Custom, which has neither a default efficiency nor a volume
 * ratio.
 */
#include <optional>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "BraytonCycle/ExpanderCatalogue.hpp"

TEST(ExpanderCatalogue, NineEntriesInPickerOrder) {
    struct Row {
        const char* name;
        // In percent, on the same scale as the range text: 85 goes with "80-90%".
        std::optional<double> efficiency;
        const char* range;
        std::optional<double> volumeRatio;
    };
    const Row rows[] = {
        {"Radial inflow turbine", 85, "80-90%", std::nullopt},
        {"Radial outflow turbine (ROT)", 80, "75-85%", std::nullopt},
        {"Axial turbine", 85, "80-90%", std::nullopt},
        {"Bucket (impulse) turbine", 65, "55-72%", std::nullopt},
        {"Screw expander", 70, "60-75%", 5.0},
        {"Scroll expander", 65, "55-70%", 3.5},
        {"Piston expander", 70, "60-80%", 12.0},
        {"Tesla (disc) turbine", 40, "25-50%", std::nullopt},
        {"Custom (efficiency as entered)", std::nullopt, "-", std::nullopt},
    };
    const auto& cat = ExpanderType::catalog();
    // Must stop the test on a mismatch, because the loop indexes rows up to the catalogue's size.
    ASSERT_EQ(cat.size(), std::size(rows));
    for (std::size_t i = 0; i < cat.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(cat[i].name, rows[i].name);
        EXPECT_EQ(cat[i].defaultEfficiency, rows[i].efficiency);
        EXPECT_EQ(cat[i].typicalRange, rows[i].range);
        EXPECT_EQ(cat[i].builtInVolumeRatio, rows[i].volumeRatio);
        EXPECT_FALSE(cat[i].note.empty());
    }
    EXPECT_EQ(cat.back().note, "Uses the efficiency you enter");
}

TEST(ExpanderCatalogue, NamedResolvesLeniently) {
    struct Case {
        const char* typed;
        const char* expected;
    };
    // Typed text is looked for inside the names, ignoring case, and the earliest match wins:
    // "turbine" occurs in several names and gives the radial inflow entry. The reverse does not
    // count, so "Organic Rankine turbine" falls back to Custom although it contains "turbine".
    const Case cases[] = {
        {"Piston expander", "Piston expander"},
        {"piston", "Piston expander"},
        {"Radial Outflow", "Radial outflow turbine (ROT)"},
        {"Radial", "Radial inflow turbine"},
        {"ROT", "Radial outflow turbine (ROT)"},
        {"screw", "Screw expander"},
        {"turbine", "Radial inflow turbine"},
        {"Organic Rankine turbine", "Custom (efficiency as entered)"},
        {"", "Custom (efficiency as entered)"},
        {"custom", "Custom (efficiency as entered)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpanderType::named(c.typed).name, c.expected) << '"' << c.typed << '"';

    const ExpanderType custom = ExpanderType::named("Organic Rankine turbine");
    EXPECT_FALSE(custom.defaultEfficiency);
    EXPECT_EQ(custom.typicalRange, "-");
    EXPECT_EQ(ExpanderType::named("piston").builtInVolumeRatio, 12.0);
}

TEST(ExpanderCatalogue, EqualityAndHashing) {
    std::unordered_set<ExpanderType> set(ExpanderType::catalog().begin(), ExpanderType::catalog().end());
    // Nine survivors mean that no two entries compare equal.
    EXPECT_EQ(set.size(), 9u);
    EXPECT_EQ(set.count(ExpanderType::named("scroll")), 1u);
    // A copy with one field altered must count as a different value, so equality has to include
    // the volume ratio and not stop at the name.
    ExpanderType changed = ExpanderType::named("scroll");
    changed.builtInVolumeRatio = 4.0;
    EXPECT_NE(changed, ExpanderType::named("scroll"));
    EXPECT_EQ(set.count(changed), 0u);
}
