// The application pins the C library's number locale, so that a printf-style
// call anywhere still writes "1.5" under a comma-decimal desktop locale.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include <clocale>
#include <cstdio>
#include <string>

TEST(LocaleTest, NumberLocaleIsCAfterStartEvenUnderACommaLocale)
{
    // QApplication takes the locale from the environment when it starts.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    std::setlocale(LC_ALL, "C");
    qputenv("LC_ALL", "de_DE.UTF-8");
    testApplication();

    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_EQ(std::string(text), "1.5");
}
