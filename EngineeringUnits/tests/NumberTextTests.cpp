/*
 * Checks the number texts of NumberText, including their independence from the process locale, and
 * the basic promises of Parallel::forEachIndex.
 */
#include "EngineeringUnits/NumberText.hpp"
#include "EngineeringUnits/ParallelFor.hpp"

#include <atomic>
#include <clocale>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct ShortestCase {
    double x;
    const char* text;
};

TEST(NumberText, ShortestReadsLikePython) {
    // The cases lie on both sides of the switch in notation: 0.0001 stays fixed and 1e-05 does
    // not, and 1e16 already takes an exponent. Whole numbers in fixed form keep ".0".
    const ShortestCase cases[] = {
        {8e8, "800000000.0"}, {1e-5, "1e-05"}, {2000, "2000.0"}, {216.592, "216.592"},
        {0.1, "0.1"},         {1e16, "1e+16"}, {1.5e16, "1.5e+16"}, {1e-4, "0.0001"},
        {-3.25, "-3.25"},     {0.0, "0.0"},    {123456789012345.6, "123456789012345.6"},
        {7377300, "7377300.0"}, {2.5e-300, "2.5e-300"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText::shortest(c.x), c.text) << c.text;
}

TEST(NumberText, IgnoresCommaDecimalLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not generated";
    EXPECT_EQ(NumberText::shortest(1.5), "1.5");
    // 1.25 is exact in binary, so this is a true tie and rounds to the even digit, 1.2.
    EXPECT_EQ(NumberText::fixed(1.25, 1), "1.2");
    EXPECT_EQ(NumberText::general(1234567.0, 6), "1.23457e+06");
    EXPECT_EQ(NumberText::grouped(1160.4), "1,160");
    EXPECT_EQ(NumberText::grouped(-1234567.891, 2), "-1,234,567.89");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(ParallelFor, VisitsEveryIndexOnceAndRethrows) {
    // Atomic because iterations may run on several threads. A counter per index reveals both a
    // skipped and a repeated one.
    std::vector<std::atomic<int>> hits(1000);
    Parallel::forEachIndex(hits.size(), [&](std::size_t i) { hits[i]++; });
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
    EXPECT_THROW(Parallel::forEachIndex(50,
                                        [](std::size_t i) {
                                            if (i == 17) throw std::runtime_error("x");
                                        }),
                 std::runtime_error);
}

} // namespace
