/*
 * Tests counting and cutting of UTF-8 text by the characters a reader sees rather than by bytes or
 * code points. count() is checked on a table and prefix() on single calls that must end on the
 * same character boundaries.
 */
#include "PlantDesign/PIDCharacters.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    std::size_t count;
    const char* why;
};

TEST(PIDCharacters, CountsUserPerceivedCharacters) {
    // The three regional indicators count as 2 because they pair up from the left: the first two
    // form a flag and the third stands alone. Malformed bytes still count, so no input is silently
    // lost.
    const Case cases[] = {
        {"", 0, "empty"},
        {"Therminol 66", 12, "ASCII"},
        {"CO₂ · 26.9 °C", 13, "two- and three-byte letters count once"},
        {"e\u0301te\u0301", 3, "combining acute stays with its letter"},
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1, "thumbs up with skin tone modifier"},
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x94\xAC", 1, "woman scientist (ZWJ sequence)"},
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB", 2, "a flag pair and a lone indicator"},
        {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 1, "Hangul L V T jamo"},
        {"한국", 2, "precomposed Hangul syllables"},
        {"a\r\nb", 3, "CR LF is one character"},
        {"\xE2\x82", 2, "a cut sequence counts byte by byte"},
        {"\xFF" "a", 2, "an invalid byte is its own character"},
        {"\x01\u0301", 2, "a mark does not join a control"},
    };
    for (const auto& c : cases) EXPECT_EQ(PIDCharacters::count(c.text), c.count) << c.why;
}

TEST(PIDCharacters, PrefixNeverSplitsACharacter) {
    EXPECT_EQ(PIDCharacters::prefix("Pressurized water", 11), "Pressurized");
    EXPECT_EQ(PIDCharacters::prefix("CO₂ flow", 3), "CO₂");
    EXPECT_EQ(PIDCharacters::prefix("CO₂ flow", 2), "CO");
    EXPECT_EQ(PIDCharacters::prefix("e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301");
    // The limit is in characters: a, b and the emoji with its modifier make 3, though they take 10
    // bytes.
    EXPECT_EQ(PIDCharacters::prefix("ab\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 3), "ab\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    EXPECT_EQ(PIDCharacters::prefix("abc", 0), "");
    // A limit beyond the end returns the whole text.
    EXPECT_EQ(PIDCharacters::prefix("abc", 10), "abc");
    EXPECT_EQ(PIDCharacters::prefix("", 5), "");
}

} // namespace
