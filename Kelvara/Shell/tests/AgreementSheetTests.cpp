// The first-run agreement sheet: when it appears, how it closes and that
// nothing but "I Agree" or "Quit" gets rid of it.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Shell/AgreementSheet.hpp"
#include "Kelvara/Shell/AgreementText.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"

#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Long enough for the start-up check, which waits 300 ms.
constexpr int afterStartupCheckMs = 600;

// Owns the window under test, and through it the sheet; a test that needs a stored version writes
// it before the window opens.
class AgreementTest : public AppTest {
protected:
    // Returns the sheet, or null when the start-up check put up none, so callers test the pointer
    // before they use it.
    AgreementSheet* openWindowAndWait()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        // Gives the window one turn of the event loop, so that a sheet put up without the wait
        // would be noticed below.
        QCoreApplication::processEvents();
        // An ASSERT cannot stand here, because it returns without a value and this function has a
        // result.
        EXPECT_EQ(window->contentView()->agreementSheet(), nullptr) << "shown before the 300 ms wait";
        QTest::qWait(afterStartupCheckMs);
        return window->contentView()->agreementSheet();
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(AgreementTest, ShownWhenTheStoredVersionIsBelowOne)
{
    struct Case {
        const char* name;
        // No value means that the key is not written at all, which differs from a stored 0.
        std::optional<QVariant> stored;
        bool shown;
    };
    const Case cases[] = {
        {"never stored", std::nullopt, true},
        {"0", QVariant(0), true},
        {"negative", QVariant(-3), true},
        {"not a number", QVariant(QStringLiteral("yes")), true},
        {"1", QVariant(1), false},
        {"2", QVariant(2), false},
    };
    for (const Case& c : cases) {
        // The framework runs this only once per test, so each row calls it again by hand before it
        // stores its own value.
        SetUp();
        if (c.stored) storeRaw(AppSettings::acceptedAgreementVersionKey, *c.stored);
        AgreementSheet* sheet = openWindowAndWait();
        EXPECT_EQ(sheet != nullptr, c.shown) << c.name;
        EXPECT_EQ(window->contentView()->showAgreement(), c.shown) << c.name;
        if (sheet) {
            EXPECT_TRUE(sheet->isVisible()) << c.name;
            // Window modality blocks the parent window, which is why the parent is checked along
            // with it.
            EXPECT_EQ(sheet->windowModality(), Qt::WindowModal) << c.name;
            EXPECT_EQ(sheet->parentWidget(), window.get()) << c.name;
        }
        // Takes the window away before the next row prepares its settings.
        window.reset();
    }
}

TEST_F(AgreementTest, ReturnIsIAgreeAndStoresVersionOne)
{
    AgreementSheet* sheet = openWindowAndWait();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->agreeButton()->text(), QStringLiteral("I Agree"));
    EXPECT_TRUE(sheet->agreeButton()->isDefault());

    // The key goes to the sheet and not to the button, so it takes the default button checked
    // above to turn it into an agreement.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(AppSettings::instance().acceptedAgreementVersion(), 1);
    EXPECT_FALSE(window->contentView()->showAgreement());
    EXPECT_EQ(window->contentView()->agreementSheet(), nullptr);
}

TEST_F(AgreementTest, ReturnInsideTheTextBoxAlsoAgrees)
{
    AgreementSheet* sheet = openWindowAndWait();
    ASSERT_NE(sheet, nullptr);
    // With the focus in the text, the key reaches the text box first, which must not swallow it.
    sheet->textBox()->setFocus();
    QTest::keyClick(sheet->textBox(), Qt::Key_Return);
    EXPECT_EQ(AppSettings::instance().acceptedAgreementVersion(), 1);
}

TEST_F(AgreementTest, EscapeAndClosingLeaveItOpen)
{
    AgreementSheet* sheet = openWindowAndWait();
    ASSERT_NE(sheet, nullptr);

    QTest::keyClick(sheet, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());

    // close returns false when the widget refuses the close event. reject is tried as well, since
    // it ends a dialog without a close event.
    EXPECT_FALSE(sheet->close());
    sheet->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(window->contentView()->agreementSheet(), sheet);
    // Still 0, so none of the three attempts was stored as an agreement.
    EXPECT_EQ(AppSettings::instance().acceptedAgreementVersion(), 0);
}

TEST_F(AgreementTest, StoredVersionBelowOneLaterDoesNotBringItBack)
{
    AgreementSheet* sheet = openWindowAndWait();
    ASSERT_NE(sheet, nullptr);
    sheet->agreeButton()->click();
    ASSERT_EQ(window->contentView()->agreementSheet(), nullptr);

    // Lowers the value under a running window. Waiting as long as the start-up check does shows
    // that the change does not start another one.
    AppSettings::instance().setAcceptedAgreementVersion(0);
    QTest::qWait(afterStartupCheckMs);
    EXPECT_EQ(window->contentView()->agreementSheet(), nullptr);
}

TEST_F(AgreementTest, QuitEndsTheApplicationAndKeepsTheStoredValue)
{
    AgreementSheet* sheet = openWindowAndWait();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->quitButton()->text(), QStringLiteral("Quit"));

    // The click is queued so that it happens inside exec; a quit before the loop runs would have
    // no effect.
    QTimer::singleShot(0, sheet->quitButton(), &QPushButton::click);
    // Should quitting hang, this ends the loop with another code.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    // 0 comes from the Quit button, 99 from the guard timer.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(AppSettings::instance().acceptedAgreementVersion(), 0);
}

TEST_F(AgreementTest, TextNamesTheEssentials)
{
    const QString text = agreementText();
    for (const char* phrase : {"ASME Boiler and Pressure Vessel Code", "ASME B31", "licensed professional engineer",
                               "\"as is\"", "serious injury or death", "About and Licenses", "\"I Agree\""}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(phrase))) << phrase;
    }
    // Takes the first line only. Comparing it with its own upper-case form checks the capitals
    // without fixing the wording.
    const QString heading = text.section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(heading, heading.toUpper());
}

TEST_F(AgreementTest, ClosingTheWindowDuringTheWaitLeavesNoSheetBehind)
{
    window = std::make_unique<MainWindow>();
    window->show();
    QCoreApplication::processEvents();
    // Closing only hides the window here; the fixture still owns it, so its content view can be
    // asked afterwards and shown again.
    window->close();
    QTest::qWait(afterStartupCheckMs);
    // The cut-short wait still checked, but a sheet needs its window on screen.
    EXPECT_TRUE(window->contentView()->showAgreement());
    EXPECT_EQ(window->contentView()->agreementSheet(), nullptr);

    // Shown again, the window brings the sheet with it.
    window->show();
    QTest::qWait(afterStartupCheckMs);
    ASSERT_NE(window->contentView()->agreementSheet(), nullptr);
    EXPECT_TRUE(window->contentView()->agreementSheet()->isVisible());
}
