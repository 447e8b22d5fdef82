// Pictures of every page in the main window, in both unit systems, at the
// window's default size and at its smallest, with the example cycle solved:
// for a person to look at (labels cut off, overlapping, left in the other
// unit system), on each of a page's tabs. Set KELVARA_PAGE_SCREENSHOT_DIR to the folder they go to;
// without it the test is skipped.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Shell/AgreementSheet.hpp"
#include "Kelvara/Shell/AppModule.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

class PageScreenshotsTest : public AppTest {};

QString fileName(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return text;
}

} // namespace

TEST_F(PageScreenshotsTest, EveryPageInBothUnitSystemsAtTheDefaultAndTheSmallestSize)
{
    const QString folder = qEnvironmentVariable("KELVARA_PAGE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KELVARA_PAGE_SCREENSHOT_DIR is not set";
    QDir().mkpath(folder);

    AppSettings::instance().setAcceptedAgreementVersion(AgreementSheet::currentVersion);
    MainWindow window;
    window.show();
    ContentView* content = window.contentView();
    CycleModel& cycle = content->cycleModel();
    cycle.calculate();
    QElapsedTimer timer;
    timer.start();
    while ((cycle.running() || !cycle.hasResults()) && timer.elapsed() < 120000) QTest::qWait(20);
    ASSERT_TRUE(cycle.hasResults());

    for (UnitSystem units : allUnitSystems) {
        AppSettings::instance().setUnitSystem(units);
        for (AppModule module : allAppModules) {
            content->select(module);
            window.resize(MainWindow::defaultWindowSize);
            QTest::qWait(2500);  // the page's own work on being shown
            for (const QSize size : {MainWindow::defaultWindowSize, MainWindow::minimumWindowSize}) {
                window.resize(size);
                QTest::qWait(150);
                // Each of the page's own tabs, the first one last, as it started.
                std::vector<QAbstractButton*> tabs;
                for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
                    if (b->objectName().startsWith(QStringLiteral("tab ")) && b->isVisible()) tabs.push_back(b);
                if (!tabs.empty()) std::rotate(tabs.begin(), tabs.begin() + 1, tabs.end());
                if (tabs.empty()) tabs.push_back(nullptr);
                for (QAbstractButton* tab : tabs) {
                    if (tab) {
                        tab->click();
                        QTest::qWait(150);
                    }
                    const QString name = fileName(QString::fromStdString(rawValue(units)) + "-" + rawValue(module) + "-" +
                                                  QString::number(size.width()) + "x" + QString::number(size.height()) +
                                                  (tab ? "-" + tab->text() : QString()));
                    window.grab().save(folder + "/" + name + ".png");
                }
            }
        }
    }
}
