// Number rows: the conversions of the four binding kinds, the locale-aware
// number text, and the commit rules of the field (Return commits before it
// submits, untouched text is never written back, bad text never becomes a
// number).
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Common/NumberRow.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

class NumberRowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        AppTest::TearDown();
    }
};

// Types `text` into the row's field as a user would.
void type(NumberRow& row, const QString& text)
{
    row.field()->setFocus();
    row.field()->selectAll();
    QTest::keyClicks(row.field(), text);
}

} // namespace

TEST(NumberBindingsTest, UnitReadAndWriteFollowTheUnitSystems)
{
    struct Case {
        Quantity quantity;
        UnitSystem units;
        double si;
        double shown;
    };
    // Conversions of the unit systems: 1 lb = 0.45359237 kg, 1 psi =
    // 6894.757293168 Pa, 1 Btu/(lb·°F) = 4186.8 J/(kg·K).
    const std::vector<Case> cases = {
        {Quantity::temperature, UnitSystem::si, 588.7, 315.55},
        {Quantity::temperature, UnitSystem::us, 588.7, 588.7 * 9.0 / 5.0 - 459.67},
        {Quantity::temperatureDifference, UnitSystem::si, 10, 10},
        {Quantity::temperatureDifference, UnitSystem::us, 10, 18},
        {Quantity::pressure, UnitSystem::si, 25e6, 250},
        {Quantity::pressure, UnitSystem::us, 25e6, 25e6 / 6894.757293168},
        {Quantity::massFlow, UnitSystem::si, 2.5199576111111113, 2.5199576111111113 * 3600},
        {Quantity::massFlow, UnitSystem::us, 2.5199576111111113, 20000},
        {Quantity::specificEntropy, UnitSystem::us, 4186.8, 1},
        {Quantity::heatFlow, UnitSystem::us, 1.5e6, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.quantity) + " " + rawValue(c.units));
        EXPECT_NEAR(NumberBindings::unitRead(c.quantity, c.units, c.si), c.shown, 1e-9 * std::fabs(c.shown));
        EXPECT_NEAR(NumberBindings::unitWrite(c.quantity, c.units, c.shown), c.si, 1e-9 * std::fabs(c.si));
    }
    // The temperature write is the offset form, and a difference has no offset.
    EXPECT_DOUBLE_EQ(NumberBindings::unitWrite(Quantity::temperature, UnitSystem::us, 600), (600 + 459.67) * 5 / 9);
    EXPECT_DOUBLE_EQ(NumberBindings::unitWrite(Quantity::temperatureDifference, UnitSystem::us, 18), 10);
}

TEST(NumberBindingsTest, PercentWritesClampAndTurnNaNIntoZero)
{
    struct Case {
        double typed;
        double upper;
        double stored;
    };
    const std::vector<Case> cases = {
        {250, 200, 2.0}, {-5, 200, 0}, {15, 200, 0.15}, {99, 95, 0.95},
        {12, 10, 0.1},   {35, 20, 0.2}, {-1, 20, 0},    {notANumber, 20, 0},
        {200, 200, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_DOUBLE_EQ(NumberBindings::percentWrite(c.typed, c.upper), c.stored);
    }
    EXPECT_DOUBLE_EQ(NumberBindings::fuelPercentWrite(-3), 0);
    EXPECT_DOUBLE_EQ(NumberBindings::fuelPercentWrite(notANumber), 0);
    EXPECT_DOUBLE_EQ(NumberBindings::fuelPercentWrite(250), 2.5);
    EXPECT_DOUBLE_EQ(NumberBindings::percentRead(0.02), 2);
}

TEST_F(NumberRowTest, FormatsToSixSignificantDigitsWithTheLocaleSeparators)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        double value;
        QString usText;
        QString germanText;
    };
    const std::vector<Case> cases = {
        {20000, "20,000", "20.000"},
        {2.5199576111111113 * 3600, "9,071.85", "9.071,85"},
        {315.55, "315.55", "315,55"},
        {25e6 / 6894.757293168, "3,625.94", "3.625,94"},
        {0.9, "0.9", "0,9"},
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {1234567.8, "1,234,570", "1.234.570"},
        {9.9999996, "10", "10"},
        {-40, "-40", "-40"},
        {notANumber, "—", "—"},
        // Past fifteen whole digits the exponent form, never a long integer.
        {123456789012345.0, "123,457,000,000,000", "123.457.000.000.000"},
        {1e30, "1e+30", "1e+30"},
        {-2.5e20, "-2.5e+20", "-2,5e+20"},
        {6.894757293168e33, "6.89476e+33", "6,89476e+33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberRow::formatNumber(c.value, 6, us), c.usText);
        EXPECT_EQ(NumberRow::formatNumber(c.value, 6, german), c.germanText);
    }
}

TEST_F(NumberRowTest, ParsesTheUsersDecimalSeparatorAndRejectsEverythingElse)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(NumberRow::parseNumber("315.55", us), 315.55);
    EXPECT_EQ(NumberRow::parseNumber(" 20,000 ", us), 20000.0);
    EXPECT_EQ(NumberRow::parseNumber("315,55", german), 315.55);
    EXPECT_EQ(NumberRow::parseNumber("20.000", german), 20000.0);
    // A point typed under a comma locale still means a decimal point.
    EXPECT_EQ(NumberRow::parseNumber("1.5", german), 1.5);
    EXPECT_EQ(NumberRow::parseNumber("−3", us), -3.0);
    EXPECT_EQ(NumberRow::parseNumber("1e3", us), 1000.0);
    EXPECT_EQ(NumberRow::parseNumber("1e+30", us), 1e30);
    EXPECT_EQ(NumberRow::parseNumber("-2,5e+20", german), -2.5e20);
    for (const char* bad : {"", "  ", "abc", "12abc", "1..2", "nan", "inf", "-inf", "1e999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(NumberRow::parseNumber(QString::fromUtf8(bad), us).has_value());
        EXPECT_FALSE(NumberRow::parseNumber(QString::fromUtf8(bad), german).has_value());
    }
}

TEST_F(NumberRowTest, ReturnCommitsTheTypedValueBeforeItSubmits)
{
    double stored = 588.7;
    UnitSystem units = UnitSystem::si;
    NumberRow row("Inlet temperature",
                  unitBinding([&] { return stored; }, [&](double v) { stored = v; }, Quantity::temperature,
                              [&] { return units; }));
    row.show();
    EXPECT_EQ(row.text(), "315.55");
    EXPECT_EQ(row.unitText(), "°C");

    std::vector<double> seenAtSubmit;
    QObject::connect(&row, &NumberRow::submitted, [&] { seenAtSubmit.push_back(stored); });
    type(row, "320");
    QTest::keyClick(row.field(), Qt::Key_Return);
    ASSERT_EQ(seenAtSubmit.size(), 1u);
    EXPECT_DOUBLE_EQ(seenAtSubmit[0], 320 + 273.15);

    // Return again without typing calculates again and writes nothing.
    stored = 600;
    row.refresh();
    QTest::keyClick(row.field(), Qt::Key_Return);
    EXPECT_EQ(seenAtSubmit.size(), 2u);
    EXPECT_DOUBLE_EQ(stored, 600);
}

TEST_F(NumberRowTest, UntouchedTextIsNeverWrittenBack)
{
    // 2.5199576111111113 kg/s shows as 9,071.85 kg/h; writing that text back
    // would move the stored flow.
    double stored = 2.5199576111111113;
    int writes = 0;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* row = new NumberRow("Flow rate", unitBinding([&] { return stored; },
                                                       [&](double v) {
                                                           stored = v;
                                                           ++writes;
                                                       },
                                                       Quantity::massFlow, [] { return UnitSystem::si; }));
    auto* other = new QLineEdit;
    layout->addWidget(row);
    layout->addWidget(other);
    window.show();
    row->field()->setFocus();
    other->setFocus();
    EXPECT_TRUE(row->commit());
    QTest::keyClick(row->field(), Qt::Key_Return);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(stored, 2.5199576111111113);
}

TEST_F(NumberRowTest, LeavingTheFieldCommitsTheTypedValue)
{
    double stored = 10;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* row = new NumberRow("Heater approach",
                              unitBinding([&] { return stored; }, [&](double v) { stored = v; },
                                          Quantity::temperatureDifference, [] { return UnitSystem::us; }));
    auto* other = new QLineEdit;
    layout->addWidget(row);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    type(*row, "36");
    row->commit();  // what focus leaving the field does
    EXPECT_DOUBLE_EQ(stored, 20);
    EXPECT_EQ(row->text(), "36");
    EXPECT_EQ(row->unitText(), "°F");
}

TEST_F(NumberRowTest, BadTextKeepsTheStoredValueAndSaysSo)
{
    double stored = 0.15;
    int writes = 0;
    NumberRow row("Excess air",
                  percentBinding([&] { return stored; },
                                 [&](double v) {
                                     stored = v;
                                     ++writes;
                                 },
                                 200, "%"));
    row.show();
    QSignalSpy submitted(&row, &NumberRow::submitted);
    QSignalSpy rejected(&row, &NumberRow::rejected);
    for (const char* bad : {"abc", "", "nan", "1,2,3."}) {
        SCOPED_TRACE(bad);
        type(row, QString::fromUtf8(bad));
        if (QString::fromUtf8(bad).isEmpty()) {
            row.field()->clear();
            row.field()->setModified(true);
        }
        QTest::keyClick(row.field(), Qt::Key_Return);
        EXPECT_EQ(row.text(), "15");
        EXPECT_FALSE(row.message().isEmpty());
    }
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(submitted.count(), 0);
    EXPECT_EQ(rejected.count(), 4);

    EXPECT_EQ(row.message(), "“1,2,3.” is not a number; the value stays 15.");
    // Typing again clears the message; the next good value is stored.
    type(row, "250");
    QTest::keyClick(row.field(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stored, 2.0);
    EXPECT_EQ(row.text(), "200");
    EXPECT_TRUE(row.message().isEmpty());
    EXPECT_EQ(submitted.count(), 1);
}

TEST_F(NumberRowTest, OptionalRowShowsItsDefaultUntilAValueIsTyped)
{
    std::optional<double> stored;
    double fallback = 70;
    NumberRow row("Expander efficiency",
                  optionalValueBinding([&] { return stored; }, [&](double v) { stored = v; },
                                       [&] { return fallback; }, "%"));
    row.show();
    EXPECT_EQ(row.text(), "70");
    fallback = 80;
    row.refresh();
    EXPECT_EQ(row.text(), "80");
    EXPECT_FALSE(stored.has_value());
    type(row, "78");
    QTest::keyClick(row.field(), Qt::Key_Return);
    EXPECT_EQ(stored, 78.0);
    fallback = 65;
    row.refresh();
    EXPECT_EQ(row.text(), "78");
}

TEST_F(NumberRowTest, TypedCommaDecimalIsReadUnderAGermanLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    double stored = 0;
    NumberRow row("Electricity price", plainBinding([&] { return stored; }, [&](double v) { stored = v; }, "per kWh"));
    row.show();
    type(row, "0,12");
    QTest::keyClick(row.field(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(stored, 0.12);
    EXPECT_EQ(row.text(), "0,12");
}

TEST_F(NumberRowTest, LabelAndUnitColumnsHaveFixedWidths)
{
    NumberRow shortRow("p", plainBinding([] { return 1.0; }, [](double) {}, ""));
    NumberRow longRow("A much longer label than fits", plainBinding([] { return 1.0; }, [](double) {}, "% of fuel"));
    for (NumberRow* row : {&shortRow, &longRow}) {
        const auto labels = row->findChildren<QLabel*>();
        ASSERT_GE(labels.size(), 2);
        EXPECT_EQ(labels[0]->minimumWidth(), 130);
        EXPECT_EQ(labels[0]->maximumWidth(), 130);
        EXPECT_EQ(labels[1]->minimumWidth(), 78);
        EXPECT_EQ(labels[1]->maximumWidth(), 78);
    }
    EXPECT_EQ(longRow.field()->placeholderText(), "A much longer label than fits");
}
