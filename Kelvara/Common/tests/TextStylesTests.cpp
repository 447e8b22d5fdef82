// Text styles scale with the application font, and the secondary and accent
// colours stay readable on light and dark palettes.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QPalette>

// The bound of 4.5 is the WCAG AA minimum for normal text. The last two cases start well below it,
// so readableAccent has to change the accent: pale blue (180, 220, 255) under white text gives
// only about 1.4 to 1, and dark blue (20, 60, 120) under black text about 2 to 1.
TEST(TextStylesTest, ColoursKeepReadableContrast)
{
    testApplication();
    struct Case {
        const char* name;
        QColor text;
        QColor window;
        QColor accent;
        QColor accentText;
    };
    const Case cases[] = {
        {"light", QColor(0, 0, 0), QColor(239, 239, 239), QColor(48, 140, 198), QColor(255, 255, 255)},
        {"dark", QColor(255, 255, 255), QColor(50, 50, 50), QColor(42, 130, 218), QColor(255, 255, 255)},
        {"pale accent", QColor(20, 20, 20), QColor(255, 255, 255), QColor(180, 220, 255), QColor(255, 255, 255)},
        {"dark accent, dark text", QColor(20, 20, 20), QColor(255, 255, 255), QColor(20, 60, 120), QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        QPalette palette;
        palette.setColor(QPalette::WindowText, c.text);
        palette.setColor(QPalette::Window, c.window);
        const QColor secondary = secondaryTextColor(palette);
        EXPECT_GE(contrastRatio(secondary, c.window), 4.5) << c.name;
        EXPECT_NE(secondary, c.text) << c.name << ": secondary text should differ from primary";
        EXPECT_GE(contrastRatio(readableAccent(c.accent, c.accentText), c.accentText), 4.5) << c.name;
    }
}

TEST(TextStylesTest, StylesScaleWithTheApplicationFont)
{
    testApplication();
    const QFont saved = QApplication::font();
    // Two base sizes show that the styles follow the font: a title2 fixed at 12 points would pass
    // at 9 and fail at 13.
    for (double base : {9.0, 13.0}) {
        QFont font = saved;
        font.setPointSizeF(base);
        QApplication::setFont(font);
        EXPECT_DOUBLE_EQ(textFont(TextStyle::body).pointSizeF(), base);
        EXPECT_GT(textFont(TextStyle::largeTitle).pointSizeF(), textFont(TextStyle::title2).pointSizeF());
        EXPECT_GT(textFont(TextStyle::title2).pointSizeF(), base);
        EXPECT_LT(textFont(TextStyle::caption).pointSizeF(), base);
        EXPECT_EQ(textFont(TextStyle::title2, QFont::Bold).weight(), QFont::Bold);
        EXPECT_EQ(textFont(TextStyle::headline).weight(), QFont::DemiBold);
    }
    // The application is shared by the whole test process, so the font goes back for later tests.
    // The checks above are EXPECT, which lets a failed one still reach this line.
    QApplication::setFont(saved);
}
