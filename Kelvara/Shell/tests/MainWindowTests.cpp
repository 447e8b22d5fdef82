// The main window's frame, menus and sidebar.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Shell/AboutView.hpp"
#include "Kelvara/Shell/AppModule.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Cycle/CycleView.hpp"
#include "Kelvara/Shell/HelpActions.hpp"
#include "Kelvara/Shell/KelvaraApp.hpp"
#include "Kelvara/Legend/LegendView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"
#include "Kelvara/Properties/PropertiesView.hpp"
#include "Kelvara/Shell/PlaceholderPage.hpp"
#include "Kelvara/Shell/SettingsView.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/NumberRow.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

// Has to be the role under which the sidebar keeps each row's raw module text; with another number
// choose would find no row.
constexpr int moduleRole = Qt::UserRole + 1;

// Goes one level deep: separators are included, while a submenu appears as its own action without
// its items.
QList<QAction*> allMenuActions(const MainWindow& window)
{
    QList<QAction*> actions;
    for (QAction* menuAction : window.menuBar()->actions()) {
        if (QMenu* menu = menuAction->menu()) actions += menu->actions();
    }
    return actions;
}

QMenu* menuTitled(const MainWindow& window, const QString& title)
{
    for (QAction* menuAction : window.menuBar()->actions()) {
        // Drops the mnemonic mark, so "&Help" matches "Help". text returns a copy, so the menu
        // itself keeps its mark.
        if (menuAction->text().remove(QLatin1Char('&')) == title) return menuAction->menu();
    }
    return nullptr;
}

// The selectable rows of the sidebar, top to bottom.
QList<QListWidgetItem*> moduleRows(QListWidget* list)
{
    QList<QListWidgetItem*> rows;
    for (int i = 0; i < list->count(); ++i) {
        // Headings and spacers are list items too but cannot be selected, so a position in this
        // result is not the item's row number in the list.
        if (list->item(i)->flags() & Qt::ItemIsSelectable) rows << list->item(i);
    }
    return rows;
}

// Selects the row as the current item, which makes the content view follow as it would for the
// user. An unknown module fails the test but returns only from this helper, so the caller carries
// on with the old page.
void choose(QListWidget* list, AppModule module)
{
    for (QListWidgetItem* row : moduleRows(list)) {
        if (row->data(moduleRole).toString() == rawValue(module)) {
            list->setCurrentItem(row);
            return;
        }
    }
    FAIL() << "no sidebar row for " << rawValue(module).toStdString();
}

// Returns true at once when the condition already holds, and false after the timeout, two minutes
// by default.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        // Running the event loop lets work that reports back to this thread finish; a plain sleep
        // would hold it up. The 20 ms limit brings the loop back to check the condition and the
        // deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void pressCtrlReturn(QWidget* widget)
{
    QCoreApplication::processEvents();  // a page added to the window shows on the next turn
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Return, Qt::ControlModifier);
}

class MainWindowTest : public AppTest {
protected:
    // The base class prepares first, then the accepted version is written, so it is in place
    // before a test builds its window and the delayed check reads it.
    void SetUp() override
    {
        AppTest::SetUp();
        AppSettings::instance().setAcceptedAgreementVersion(1);  // no sheet in the way
    }
};

} // namespace

TEST_F(MainWindowTest, TitleAndSizeLimits)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brenmoor Kelvara"));
    EXPECT_EQ(window.size(), QSize(1480, 940));
    EXPECT_EQ(window.minimumSize(), QSize(1100, 720));

    // Asks for less than the minimum in both directions. The size is compared with "at least", as
    // a window system may give more than the limit.
    window.resize(800, 500);
    EXPECT_GE(window.width(), 1100);
    EXPECT_GE(window.height(), 720);
}

TEST_F(MainWindowTest, NoNewWindowCommand)
{
    MainWindow window;
    for (QAction* action : allMenuActions(window)) {
        EXPECT_FALSE(action->shortcuts().contains(QKeySequence(QKeySequence::New))) << action->text().toStdString();
        // Looks for "New" anywhere in the text and minds the capital, so an item that merely
        // contains those letters would fail as well.
        EXPECT_FALSE(action->text().contains(QStringLiteral("New"))) << action->text().toStdString();
    }
}

TEST_F(MainWindowTest, HelpMenuItemsInOrder)
{
    MainWindow window;
    QMenu* help = menuTitled(window, QStringLiteral("Help"));
    ASSERT_NE(help, nullptr);
    const QList<QAction*> items = help->actions();
    // The separator counts as an action, so the product page is at index 3, not 2.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Kelvara User Manual"));
    // Both the fixed shortcut and the platform's own help key must work; where they are the same,
    // one entry satisfies both checks.
    EXPECT_TRUE(items[0]->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+?"))));
    EXPECT_TRUE(items[0]->shortcuts().contains(QKeySequence(QKeySequence::HelpContents)));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Email Support…"));
    EXPECT_TRUE(items[1]->shortcuts().isEmpty());
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->text(), Help::productPageMenuTitle());
    EXPECT_TRUE(items[3]->text().startsWith(QStringLiteral("Kelvara on ")));
}

TEST_F(MainWindowTest, HelpItemsOpenTheirTargets)
{
    MainWindow window;
    QMenu* help = menuTitled(window, QStringLiteral("Help"));
    ASSERT_NE(help, nullptr);
    Bundle::setSearchFolders({QStringLiteral("/nonexistent-kelvara-folder")});

    help->actions()[1]->trigger();
    ASSERT_EQ(openedUrls().size(), 1u);
    EXPECT_EQ(openedUrls()[0].scheme(), QStringLiteral("mailto"));

    help->actions()[3]->trigger();
    // The list of opened addresses grows with each trigger, so the second one is at index 1.
    ASSERT_EQ(openedUrls().size(), 2u);
    EXPECT_EQ(openedUrls()[1], QUrl(Help::productPageAddress()));
}

TEST_F(MainWindowTest, SidebarHasTwelveRowsInOrderWithAboutLast)
{
    MainWindow window;
    QListWidget* list = window.contentView()->sidebarList();
    const QList<QListWidgetItem*> rows = moduleRows(list);

    const QStringList expected = {
        QStringLiteral("CO₂ Properties"),     QStringLiteral("Brayton Cycle"),
        QStringLiteral("P&ID and Run Parameters"), QStringLiteral("Expander (Turbine)"),
        QStringLiteral("Compressor"),         QStringLiteral("Heat Exchangers"),
        QStringLiteral("Off-Design"),         QStringLiteral("Transients"),
        QStringLiteral("Projects and Reports"), QStringLiteral("CFD Verification"),
        QStringLiteral("Legend"),             QStringLiteral("About and Licenses"),
    };
    // Asserted before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->text(), expected[i]) << "row " << i;
        // Ties the sidebar to the order of allAppModules: a module moved in one place only fails
        // here.
        EXPECT_EQ(rows[i]->data(moduleRole).toString(), rawValue(allAppModules[static_cast<size_t>(i)]));
        EXPECT_FALSE(rows[i]->icon().isNull()) << "row " << i;
    }

    // "Design modules" heads the first section; About stands apart below it.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Design modules"));
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsSelectable);
    // row counts headings and spacers too, so it can be compared with the length of the whole
    // list.
    const int aboutRow = list->row(rows.last());
    EXPECT_EQ(aboutRow, list->count() - 1);
    // The item just above About is an empty spacer that cannot be chosen.
    EXPECT_FALSE(list->item(aboutRow - 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(list->item(aboutRow - 1)->text(), QString());
}

TEST_F(MainWindowTest, StartsOnTheCyclePageAndFollowsTheSidebar)
{
    MainWindow window;
    ContentView* content = window.contentView();
    EXPECT_EQ(content->selection(), AppModule::cycle);
    // qobject_cast gives null for a page of another class, so this checks the type of the page and
    // not just that there is one.
    EXPECT_NE(qobject_cast<CycleView*>(content->detailPage()), nullptr);

    choose(content->sidebarList(), AppModule::about);
    EXPECT_EQ(content->selection(), AppModule::about);
    EXPECT_NE(qobject_cast<AboutView*>(content->detailPage()), nullptr);

    choose(content->sidebarList(), AppModule::legend);
    EXPECT_NE(qobject_cast<LegendView*>(content->detailPage()), nullptr);

    // No selection shows the CO₂ properties page.
    content->sidebarList()->clearSelection();
    // The selection really is empty; the properties page is only what is shown for it, not a
    // module chosen in its place.
    EXPECT_EQ(content->selection(), std::nullopt);
    EXPECT_NE(qobject_cast<PropertiesView*>(content->detailPage()), nullptr);

    // Selecting from code moves the sidebar highlight along.
    content->select(AppModule::expander);
    // Exactly one row, so the highlight is back after the cleared selection and no second row is
    // marked.
    ASSERT_EQ(content->sidebarList()->selectedItems().size(), 1);
    EXPECT_EQ(content->sidebarList()->selectedItems()[0]->text(), QStringLiteral("Expander (Turbine)"));
}

TEST_F(MainWindowTest, PageModelsLiveAsLongAsTheWindow)
{
    MainWindow window;
    ContentView* content = window.contentView();
    CycleModel* cycle = &content->cycleModel();
    choose(content->sidebarList(), AppModule::pid);
    choose(content->sidebarList(), AppModule::cycle);
    // Compares addresses, because a new model with equal inputs would still have lost the results
    // of the old one.
    EXPECT_EQ(&content->cycleModel(), cycle);
}

TEST(AppModuleTest, RawValuesRoundTripAndOnlyExactTextMatches)
{
    for (AppModule module : allAppModules) {
        // The round trip alone would hold for any consistent pair of texts, so one raw text is
        // also spelled out below.
        EXPECT_EQ(appModuleFromRaw(rawValue(module)), module);
        EXPECT_TRUE(hasBundledSymbol(symbolName(module))) << symbolName(module).toStdString();
    }
    EXPECT_EQ(rawValue(AppModule::heatExchangers), QStringLiteral("heatExchangers"));
    for (const char* text : {"Cycle", "heatexchangers", "", " cycle", "About and Licenses"}) {
        // Other capitals, a leading space and the sidebar title are all refused.
        EXPECT_EQ(appModuleFromRaw(QString::fromUtf8(text)), std::nullopt) << text;
    }
}

TEST_F(MainWindowTest, SettingsItemOpensOneSettingsWindow)
{
    // The settings window belongs to the application object, so a MainWindow alone would not do
    // here.
    KelvaraApp app;
    app.show();
    QMenu* edit = menuTitled(app.mainWindow(), QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    QAction* settings = nullptr;
    for (QAction* action : edit->actions()) {
        // The title ends in the single ellipsis character, not in three dots.
        if (action->text() == QStringLiteral("Settings…")) settings = action;
    }
    ASSERT_NE(settings, nullptr);

    settings->trigger();
    QWidget* window = app.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* view = window->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width(), 420);

    settings->trigger();
    // The same pointer shows that the second trigger brought back the first window instead of
    // making another.
    EXPECT_EQ(app.settingsWindow(), window);

    // Escape closes it, wherever its focus; it opens again from the menu.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The key goes to a button inside the window, so Escape has to work from a child and not just
    // from the window itself. The window is only hidden by it, which keeps both pointers valid.
    view->usButton()->setFocus();
    QTest::keyClick(view->usButton(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    settings->trigger();
    EXPECT_EQ(app.settingsWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, CtrlReturnActsOnTheShownPageWhereverTheFocusAndNowhereElse)
{
    KelvaraApp app;
    app.show();
    MainWindow& window = app.mainWindow();
    window.activateWindow();
    // A window shortcut answers only in the active window, so the key press has to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ContentView* content = window.contentView();
    QListWidget* list = content->sidebarList();
    CycleModel& model = content->cycleModel();

    // At start the cycle page is shown and the focus may sit in the sidebar.
    pressCtrlReturn(list);
    EXPECT_TRUE(model.running());
    // The calculation starts with the key press and ends later, from the event loop, so its
    // results can be asked for only after this wait.
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    EXPECT_TRUE(model.hasResults());

    // The properties page after a click on its sidebar row: the typed
    // temperature is calculated from the sidebar too.
    choose(list, AppModule::properties);
    auto* properties = qobject_cast<PropertiesView*>(content->detailPage());
    ASSERT_NE(properties, nullptr);
    properties->firstRow()->field()->setFocus();
    properties->firstRow()->field()->setText(QStringLiteral("400"));
    // setText clears the modified flag, which typing would set, so it is set by hand and has to
    // come after the text.
    properties->firstRow()->field()->setModified(true);
    pressCtrlReturn(list);
    ASSERT_TRUE(properties->result());
    // The field takes 400 in °C and the result is in kelvin: 400 + 273.15 = 673.15.
    EXPECT_NEAR(properties->result()->T, 673.15, 1e-9);

    // Any other page, and another window, leave the cycle alone.
    model.loadExample();
    // The model holds fresh inputs and no results from here on, so a calculation started by
    // mistake would show at the end.
    choose(list, AppModule::legend);
    pressCtrlReturn(list);
    EXPECT_FALSE(model.running());
    choose(list, AppModule::cycle);
    app.showSettings();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.settingsWindow()));
    // The main window shows the cycle page again, so the other window is the only reason for the
    // key to do nothing.
    pressCtrlReturn(app.settingsWindow()->findChild<SettingsView*>()->siButton());
    EXPECT_FALSE(model.running());
    // Together with the check above, this also rules out a calculation that started and has
    // already finished.
    EXPECT_FALSE(model.hasResults());
}
