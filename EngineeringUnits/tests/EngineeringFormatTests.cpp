/*
 * Pins the text that EngineeringFormat::format gives for a value and a digit count. One table of
 * cases is run twice, under the current locale and under a German one, so both must give identical
 * text; extreme digit counts are tested apart.
 */
#include "EngineeringUnits/EngineeringFormat.hpp"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

struct FormatCase {
    double value;
    int digits;
    const char* text;
};

// The second column counts significant digits, not decimals: 0.012345 with 3 digits needs four
// decimals to read 0.0123.
const FormatCase formatCases[] = {
    {1234.5678, 4, "1235"},
    {0.012345, 3, "0.0123"},
    {-5.5, 2, "-5.5"},
    {12345678, 3, "1.23e+07"},
    {9999999, 3, "9999999"},  // below 1e7: fixed form with no decimals
    {1e7, 3, "1.00e+07"},     // 1e7 itself is exponent form
    {0.00005, 2, "5.0e-05"},
    {0.0001, 2, "0.00010"},   // log10 of an exact power of ten: k = -3
    {999.96, 4, "1000.0"},    // decimals come from the unrounded value
    {1000.0, 4, "1000"},
    {12.5, 1, "12"},          // printf rounds half to even
    {3.14159, 0, "3"},
    {12345678, 1, "1e+07"},   // digits 1 and 0 give "%.0e"
    {12345678, 0, "1e+07"},
    {-2.5e-6, 3, "-2.50e-06"},
    {0.5, 3, "0.500"},
    {250.0, 5, "250.00"},
    {0.0, 4, "0"},
    {-0.0, 4, "0"},
    {std::numeric_limits<double>::quiet_NaN(), 3, "\u2014"},
    {std::numeric_limits<double>::infinity(), 3, "\u2014"},
    {-std::numeric_limits<double>::infinity(), 3, "\u2014"},
};

void expectAllCases() {
    for (const auto& c : formatCases)
        EXPECT_EQ(EngineeringFormat::format(c.value, c.digits), c.text)
            << c.value << " with " << c.digits << " digits";
}

TEST(EngineeringFormat, SignificantDigitsAndExponentForm) { expectAllCases(); }

TEST(EngineeringFormat, IgnoresCommaDecimalLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not generated";
    // The checks are EXPECT rather than ASSERT, so a failed case still reaches the line that
    // restores the locale.
    expectAllCases();
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(EngineeringFormat, AbsurdDigitCountsDoNotOverflow) {
    EXPECT_EQ(EngineeringFormat::format(1.5, -3), "2");
    // 2.5 lies exactly between 2 and 3 and goes to the even digit.
    EXPECT_EQ(EngineeringFormat::format(2.5e9, -3), "2e+09");
    const std::string wide = EngineeringFormat::format(0.001, std::numeric_limits<int>::max());
    // Only the beginning is compared, which leaves the length open for a huge digit count.
    EXPECT_EQ(wide.substr(0, 6), "0.0010");
    const std::string wideExp = EngineeringFormat::format(1e-9, std::numeric_limits<int>::min());
    EXPECT_EQ(wideExp, "1e-09");
}

} // namespace
