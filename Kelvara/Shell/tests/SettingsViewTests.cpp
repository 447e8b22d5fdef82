// The settings window's unit system and the stored settings behind it.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Shell/SettingsView.hpp"

#include <QRadioButton>
#include <QSignalSpy>

namespace {

// Checks that the stored unit system text, its reading as a unit system and the two buttons of the
// settings window stay in step, whichever side changes first. The tests share the single
// AppSettings instance and expect to start with nothing stored. Text that matches neither unit
// system exactly checks no button, while pages fall back to SI. Signals are counted to show that a
// change is announced once, and by its own key only.
class SettingsTest : public AppTest {};

} // namespace

TEST_F(SettingsTest, DefaultsWhenNothingIsStored)
{
    AppSettings& settings = AppSettings::instance();
    EXPECT_EQ(settings.unitSystemRaw(), QStringLiteral("SI"));
    EXPECT_EQ(settings.acceptedAgreementVersion(), 0);
    EXPECT_EQ(settings.reportPreparedBy(), QStringLiteral("Brenmoor LLC"));
    EXPECT_EQ(settings.su2Path(), QString());

    // Built with nothing stored, so the checked button comes from the default.
    SettingsView view;
    EXPECT_TRUE(view.siButton()->isChecked());
    EXPECT_FALSE(view.usButton()->isChecked());
    EXPECT_EQ(view.siButton()->text(), QStringLiteral("SI (°C, bar, kJ/kg)"));
    EXPECT_EQ(view.usButton()->text(), QStringLiteral("US customary (°F, psia, Btu/lb)"));
}

TEST_F(SettingsTest, ChoosingStoresTheRawTextAndTellsThePages)
{
    SettingsView view;
    QSignalSpy changed(&AppSettings::instance(), &AppSettings::unitSystemChanged);

    view.usButton()->click();
    EXPECT_EQ(AppSettings::instance().unitSystemRaw(), QStringLiteral("US customary"));
    ASSERT_EQ(changed.size(), 1);
    // The signal carries the unit system as a value, while the setting keeps its text.
    EXPECT_EQ(changed[0][0].value<UnitSystem>(), UnitSystem::us);

    view.siButton()->click();
    EXPECT_EQ(AppSettings::instance().unitSystemRaw(), QStringLiteral("SI"));

    // Stored from elsewhere: the open window follows.
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("US customary"));
    EXPECT_TRUE(view.usButton()->isChecked());
    EXPECT_FALSE(view.siButton()->isChecked());
}

TEST_F(SettingsTest, UnknownStoredTextSelectsNothingUntilChosen)
{
    for (const char* stored : {"US Customary", "metric", ""}) {
        // The text is stored before the view exists, so the view has to read it while it is built.
        // "US Customary" differs from the known text by one capital letter and is still unknown.
        storeRaw(AppSettings::unitSystemKey, QString::fromUtf8(stored));
        SettingsView view;
        EXPECT_FALSE(view.siButton()->isChecked()) << stored;
        EXPECT_FALSE(view.usButton()->isChecked()) << stored;

        view.usButton()->click();
        EXPECT_EQ(AppSettings::instance().unitSystemRaw(), QStringLiteral("US customary")) << stored;
        EXPECT_TRUE(view.usButton()->isChecked()) << stored;
        EXPECT_FALSE(view.siButton()->isChecked()) << stored;
    }
}

TEST_F(SettingsTest, EveryKeyHasItsOwnSignal)
{
    AppSettings& settings = AppSettings::instance();
    // Each signal has its own spy, so a setter that announced the wrong key would show up in
    // another count. The unit system is never set here and has to stay at 0.
    QSignalSpy agreement(&settings, &AppSettings::acceptedAgreementVersionChanged);
    QSignalSpy preparedBy(&settings, &AppSettings::reportPreparedByChanged);
    QSignalSpy su2(&settings, &AppSettings::su2PathChanged);
    QSignalSpy units(&settings, &AppSettings::unitSystemChanged);

    settings.setAcceptedAgreementVersion(1);
    settings.setReportPreparedBy(QStringLiteral("A. Engineer"));
    settings.setSu2Path(QStringLiteral("/opt/su2/bin/SU2_CFD"));

    ASSERT_EQ(agreement.size(), 1);
    EXPECT_EQ(agreement[0][0].toInt(), 1);
    ASSERT_EQ(preparedBy.size(), 1);
    EXPECT_EQ(preparedBy[0][0].toString(), QStringLiteral("A. Engineer"));
    ASSERT_EQ(su2.size(), 1);
    EXPECT_EQ(su2[0][0].toString(), QStringLiteral("/opt/su2/bin/SU2_CFD"));
    EXPECT_EQ(units.size(), 0);

    // Forgetting a key brings its default back and says so.
    settings.remove(AppSettings::reportPreparedByKey);
    ASSERT_EQ(preparedBy.size(), 2);
    EXPECT_EQ(preparedBy[1][0].toString(), QStringLiteral("Brenmoor LLC"));
}

TEST_F(SettingsTest, PagesReadTheStoredTextAsAUnitSystem)
{
    struct Case {
        const char* stored;
        std::optional<UnitSystem> chosen;  // what a picker shows
        UnitSystem shown;                  // what a page converts to
    };
    // Each text differs from the one before, so each round signals once. The last three all
    // resolve to SI and still signal, because the signal follows the stored text and not the unit
    // system it resolves to.
    for (const Case& c : {Case{"SI", UnitSystem::si, UnitSystem::si}, Case{"US customary", UnitSystem::us, UnitSystem::us},
                          Case{"us customary", std::nullopt, UnitSystem::si}, Case{"Imperial", std::nullopt, UnitSystem::si},
                          Case{"", std::nullopt, UnitSystem::si}}) {
        SCOPED_TRACE(c.stored);
        QSignalSpy changed(&AppSettings::instance(), &AppSettings::unitSystemChanged);
        AppSettings::instance().setUnitSystemRaw(QString::fromUtf8(c.stored));
        EXPECT_EQ(AppSettings::instance().storedUnitSystem(), c.chosen);
        EXPECT_EQ(AppSettings::instance().unitSystem(), c.shown);
        ASSERT_EQ(changed.size(), 1);
        // For "Imperial" the picker gets no value, but the signal delivers SI, the same answer
        // unitSystem() gives.
        EXPECT_EQ(changed[0][0].value<UnitSystem>(), c.shown);
    }
    // Choosing stores the raw text of the choice.
    AppSettings::instance().setUnitSystem(UnitSystem::us);
    EXPECT_EQ(AppSettings::instance().unitSystemRaw(), QStringLiteral("US customary"));
}
