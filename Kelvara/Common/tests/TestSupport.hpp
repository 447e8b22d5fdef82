#pragma once
// Shared set-up of the application tests: one QApplication on the offscreen
// platform, stored settings in a private temporary folder (never the user's),
// and a recorder in place of the desktop so no browser or mail program starts.
// Common code only: the tests of every folder include it.
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Common/ApplicationSetup.hpp"
#include "Kelvara/Common/DesktopServices.hpp"
#include "Kelvara/Common/Resources.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace TestSupport {

// Turns the event loop until `done` holds (true) or `timeoutMs` has passed
// (false), then once more for what that last pass posted.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 180000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace TestSupport

inline std::vector<QUrl>& openedUrls()
{
    static std::vector<QUrl> urls;
    return urls;
}

inline QApplication& testApplication()
{
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        static QTemporaryDir settingsFolder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
        static int argc = 1;
        static char name[] = "KelvaraTests";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);  // lives until the process ends
        configureKelvaraApplication();
        DesktopServices::setOpenUrlHandler([](const QUrl& url) {
            openedUrls().push_back(url);
            return true;
        });
        return app;
    }();
    return *application;
}

// The test application is never destroyed, so nothing waits for background
// runs a test left going (the application's own QApplication waits for them
// when it ends). Without this wait the process could exit with a design still
// running and reading the engines' process-wide tables as they are destroyed.
class BackgroundWorkDrain : public ::testing::Environment {
public:
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }
};
inline ::testing::Environment* const backgroundWorkDrain =
    ::testing::AddGlobalTestEnvironment(new BackgroundWorkDrain);

// Fixture: a running application with every stored setting at its default.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApplication();
        AppSettings& settings = AppSettings::instance();
        for (const QString& key : {AppSettings::unitSystemKey, AppSettings::acceptedAgreementVersionKey,
                                   AppSettings::reportPreparedByKey, AppSettings::su2PathKey}) {
            settings.remove(key);
        }
        openedUrls().clear();
        Bundle::setSearchFolders({});
    }

    void TearDown() override
    {
        Bundle::setSearchFolders({});
    }

    // Stores a raw value behind the settings object's back, as another
    // program version or a hand-edited file would.
    static void storeRaw(const QString& key, const QVariant& value)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brenmoor"),
                           QStringLiteral("Kelvara"));
        settings.setValue(key, value);
        settings.sync();
    }
};
