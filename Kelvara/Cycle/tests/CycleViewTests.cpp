// The Brayton cycle page in the main window, end to end: the example is
// calculated in the background while the page stays usable, its key figures
// match a direct cycle design, the unit picker converts them, a short sweep
// fills the sweep panel; plus the error line, the placeholder, the unit
// setting's odd values. The Calculate shortcut is tried in the main window
// (MainWindowTests).
//
// With KELVARA_SCREENSHOT_DIR set, the end-to-end test saves pictures of the
// page at each stage there (for a look under a real display server).
#include "Kelvara/Cycle/CycleView.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Cycle/CycleInputsForm.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Cycle/CycleResultsView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Cycle/StateTable.hpp"
#include "Kelvara/Cycle/SweepPanel.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QChart>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>
#include <QTest>
#include <QTimer>
#include <QXYSeries>

#include <functional>

namespace {

using TestSupport::waitUntil;

// Asks for the widget's own hidden flag rather than isVisible, so it also works on pages a test
// never puts on screen. A null pointer counts as not shown, which covers a results view that does
// not exist yet.
bool shown(QWidget* widget)
{
    return widget && !widget->isHidden();
}

// Searches the whole tree below the view by object name and keeps the order of the children. The
// tests compare complete lists, so a missing, extra or swapped tile fails as well as a wrong text.
QStringList tileTexts(QWidget* view, const QString& name)
{
    QStringList texts;
    for (QLabel* label : view->findChildren<QLabel*>(name)) texts.append(label->text());
    return texts;
}

QStringList expectedTiles(const std::vector<FigureRow>& figures, bool labels)
{
    QStringList texts;
    for (const FigureRow& figure : figures) texts.append(labels ? figure.label : figure.value);
    return texts;
}

// Does nothing unless the environment variable is set, so normal runs write no files. Pending
// events are processed before the grab, so that layout and paint work caused by the last step is
// in the picture.
void screenshot(QWidget* window, QScrollArea* results, const QString& name, QScrollArea* inputs = nullptr)
{
    const QString folder = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    window->grab().save(folder + "/" + name + ".png");
    // The whole results column, scrolled content included.
    results->widget()->grab().save(folder + "/" + name + "-results.png");
    if (inputs) inputs->widget()->grab().save(folder + "/" + name + "-inputs.png");
}

class CycleViewTest : public AppTest {};

} // namespace

// The stages build on each other: the unit change and the sweep need the results of the first
// calculation, and loading the example at the end needs results and a sweep to clear.
TEST_F(CycleViewTest, CalculatesTheExampleEndToEndInBothUnitSystemsAndSweeps)
{
    MainWindow window;
    window.resize(MainWindow::defaultWindowSize);
    window.show();
    ContentView* content = window.contentView();
    // Going through another module first means that the cycle page is reached by a change of
    // module, whichever one the window opened with.
    content->select(AppModule::about);
    content->select(AppModule::cycle);
    auto* page = qobject_cast<CycleView*>(content->detailPage());
    ASSERT_NE(page, nullptr);
    CycleModel& model = content->cycleModel();
    // Page and window content must share one model, because the rest of the test drives the page
    // and reads the outcome from the model.
    EXPECT_EQ(&page->model(), &model);
    EXPECT_EQ(page->windowTitle(), "Brayton Cycle");

    EXPECT_TRUE(shown(page->placeholder()));
    EXPECT_FALSE(shown(page->runningLine()));
    EXPECT_FALSE(shown(page->sweepPanel()));
    // The inputs column keeps its width whatever the window's.
    const int inputsWidth = page->inputsColumn()->width();
    // The column has to satisfy both bounds: the fixed constant and the width the form itself asks
    // for. With less than the second, rows of the form would be cut off.
    EXPECT_GE(inputsWidth, CycleView::inputsColumnWidth);
    EXPECT_GE(inputsWidth, page->inputsForm()->minimumSizeHint().width());
    const int resultsWidth = page->resultsColumn()->width();
    // At the minimum window size the results column alone gives up the missing width. The events
    // are processed first because the layout reacts to a resize only when they are delivered.
    window.resize(MainWindow::minimumWindowSize);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->inputsColumn()->width(), inputsWidth);
    EXPECT_LT(page->resultsColumn()->width(), resultsWidth);
    window.resize(MainWindow::defaultWindowSize);
    QCoreApplication::processEvents();
    screenshot(&window, page->resultsColumn(), "1-before-calculate");

    // The event loop keeps turning while the cycle is solved.
    bool tickedWhileRunning = false;
    // Fires after 10 ms, but only if the event loop turns, and records whether the solver was
    // still busy then. Were the cycle solved on the interface thread, the timer would fire after
    // the run and leave the flag false. It must be set before the calculation starts.
    QTimer::singleShot(10, &window, [&] { tickedWhileRunning = model.running(); });
    page->calculateAction()->trigger();
    // Solving runs in the background: the page shows that it works and
    // refuses a second start.
    EXPECT_TRUE(model.running());
    // No events are processed between the trigger and these checks, so the page has to change its
    // state within the call that starts the run. A delayed update would leave room for a second
    // start.
    EXPECT_TRUE(shown(page->runningLine()));
    EXPECT_FALSE(shown(page->placeholder()));
    EXPECT_FALSE(page->calculateButton()->isEnabled());
    EXPECT_EQ(page->calculateButton()->text(), "Calculating…");
    EXPECT_FALSE(page->calculateAction()->isEnabled());
    EXPECT_TRUE(page->loadExampleAction()->isEnabled());
    QCoreApplication::processEvents();
    screenshot(&window, page->resultsColumn(), "2-calculating", page->inputsColumn());

    // Waits for the end of the run and for the results view together, since the lines below use
    // both. The view pointer is fetched only after this point.
    ASSERT_TRUE(waitUntil([&] { return !model.running() && page->resultsView(); }));
    ASSERT_TRUE(model.hasResults());
    EXPECT_TRUE(tickedWhileRunning);
    EXPECT_FALSE(shown(page->runningLine()));
    EXPECT_FALSE(shown(page->errorLine()));
    EXPECT_TRUE(shown(page->sweepPanel()));
    EXPECT_TRUE(page->calculateButton()->isEnabled());
    EXPECT_EQ(page->calculateButton()->text(), "Calculate");

    // The same figures as a direct design of the inputs the page solved.
    const CycleResults direct = BraytonDesign::design(model.effectiveInputs(), true);
    const CycleResults& shownResults = model.results().value();
    // Power is compared relative to its size, while the efficiency, a fraction, gets an absolute
    // tolerance.
    EXPECT_NEAR(shownResults.W_net, direct.W_net, 1e-9 * direct.W_net);
    EXPECT_NEAR(shownResults.efficiency, direct.efficiency, 1e-9);
    CycleResultsView* view = page->resultsView();
    // The tiles are compared as finished text, so rounding, unit names and order are tested along
    // with the numbers.
    EXPECT_EQ(tileTexts(view, "keyFigureLabel"), expectedTiles(CycleResultsView::keyFigures(direct, UnitSystem::si), true));
    EXPECT_EQ(tileTexts(view, "keyFigureValue"), expectedTiles(CycleResultsView::keyFigures(direct, UnitSystem::si), false));
    EXPECT_EQ(view->path(), model.path());
    EXPECT_EQ(view->path().size(), 128u);
    screenshot(&window, page->resultsColumn(), "3-results-si");

    // US customary: one click on the toolbar picker converts the page.
    page->unitsSegment(UnitSystem::us)->click();
    // The click goes through the application setting: the segment writes it and the page takes its
    // units from there, all before click returns.
    EXPECT_EQ(AppSettings::instance().unitSystemRaw(), "US customary");
    EXPECT_EQ(page->units(), UnitSystem::us);
    EXPECT_TRUE(page->unitsSegment(UnitSystem::us)->isChecked());
    EXPECT_FALSE(page->unitsSegment(UnitSystem::si)->isChecked());
    // The view is fetched again, so the test does not depend on whether a unit change keeps the
    // old view or builds a new one.
    view = page->resultsView();
    // The expected texts come from the same direct results as before. A unit change only formats
    // the figures anew and must not alter the cycle behind them.
    EXPECT_EQ(tileTexts(view, "keyFigureValue"), expectedTiles(CycleResultsView::keyFigures(direct, UnitSystem::us), false));
    EXPECT_TRUE(tileTexts(view, "keyFigureValue").last().endsWith(" Btu/kWh"));
    const QStringList firstSection = tileTexts(view->sectionBoxes().first(), "figureValue");
    ASSERT_FALSE(firstSection.isEmpty());
    EXPECT_EQ(firstSection.first(), ResultText::quantity(direct.P_hi, Quantity::pressure, 4, UnitSystem::us));
    EXPECT_TRUE(firstSection.first().endsWith(" psia"));
    auto* table = view->findChild<StateTable*>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->units(), UnitSystem::us);
    screenshot(&window, page->resultsColumn(), "4-results-us");
    page->unitsSegment(UnitSystem::si)->click();
    EXPECT_EQ(page->units(), UnitSystem::si);

    // A short sweep of the maximum pressure.
    SweepPanel* panel = page->sweepPanel();
    panel->variablePicker()->setCurrentIndex(2);
    // Setting the index from code does not send activated, which Qt keeps for a choice made by the
    // user. It is emitted by hand so that the panel handles this as a real choice.
    emit panel->variablePicker()->activated(2);
    EXPECT_EQ(model.sweepVariable(), SweepVariable::maxPressure);
    panel->stepsStepper()->setValue(3);
    panel->runButton()->click();
    EXPECT_TRUE(model.sweepRunning());
    ASSERT_TRUE(waitUntil([&] { return !model.sweepRunning(); }));
    ASSERT_EQ(model.sweep().size(), 3u);
    // Three steps include both ends of the range and space the points evenly: 15 MPa, then 15 +
    // (30 - 15) / 2 = 22.5 MPa, then 30 MPa. The model holds them in pascals.
    const double values[] = {15e6, 22.5e6, 30e6};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(model.sweep()[i].id, static_cast<int>(i));
        EXPECT_EQ(model.sweep()[i].x, values[i]);
        // The swept value is an upper limit, so the high pressure of a solved cycle may stay below
        // it but not pass it. The factor leaves room for rounding only.
        EXPECT_LE(model.sweep()[i].P_hi, values[i] * (1 + 1e-9));
    }
    EXPECT_GT(model.sweep()[2].W_net, model.sweep()[0].W_net);
    EXPECT_TRUE(shown(panel->charts()));
    // The cast is unchecked and relies on the first series being a line or scatter series. It must
    // hold one point for each sweep step.
    EXPECT_EQ(static_cast<QXYSeries*>(panel->powerChart()->series().first())->count(), 3);
    // The cycle on the page is not touched by the sweep.
    EXPECT_EQ(model.results()->W_net, shownResults.W_net);
    page->resultsColumn()->verticalScrollBar()->setValue(page->resultsColumn()->verticalScrollBar()->maximum());
    screenshot(&window, page->resultsColumn(), "5-sweep");

    // "Load example" returns to the placeholder.
    page->loadExampleAction()->trigger();
    // Loading the example clears the results and the sweep together. The view may go a little
    // later than the trigger, hence the wait before the placeholder is checked.
    ASSERT_TRUE(waitUntil([&] { return page->resultsView() == nullptr; }));
    EXPECT_TRUE(shown(page->placeholder()));
    EXPECT_FALSE(shown(page->sweepPanel()));
    EXPECT_TRUE(model.sweep().empty());
}

TEST_F(CycleViewTest, FailedCalculationShowsOnlyTheErrorLine)
{
    CycleModel model;
    // A maximum pressure of 5 MPa has no solution here, so the run ends with a message instead of
    // results.
    model.updateInputs([](CycleInputs& inputs) { inputs.P_max = 5e6; });
    // The page works on the caller's model, so the model is declared first: locals are destroyed
    // in reverse order, and the page has to go before it.
    CycleView page(model);
    page.calculateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_TRUE(shown(page.errorLine()));
    EXPECT_EQ(page.errorText()->text(), QString::fromStdString(*model.errorMessage()));
    EXPECT_FALSE(shown(page.placeholder()));
    EXPECT_FALSE(shown(page.runningLine()));
    EXPECT_EQ(page.resultsView(), nullptr);
    EXPECT_EQ(model.inputs().P_max, 5e6);  // nothing typed is lost

    // The next calculation removes the message as it starts.
    page.calculateAction()->trigger();
    EXPECT_FALSE(shown(page.errorLine()));
    EXPECT_TRUE(shown(page.runningLine()));
    // The run has to end before the example is loaded, or its outcome could arrive in the middle
    // of the checks below.
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));

    page.loadExampleAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown(page.errorLine()));
    EXPECT_TRUE(shown(page.placeholder()));
    EXPECT_EQ(model.inputs(), CycleInputs::example());
}

TEST_F(CycleViewTest, UnitSettingThatNamesNoSystemDrawsSIWithNoSegmentChosen)
{
    // Stored before the page is built, so that the page meets the unknown name while it is being
    // set up. Drawing falls back to SI, but no segment is marked because the stored text matches
    // neither.
    storeRaw(AppSettings::unitSystemKey, "Imperial");
    CycleModel model;
    CycleView page(model);
    EXPECT_EQ(page.units(), UnitSystem::si);
    EXPECT_FALSE(page.unitsSegment(UnitSystem::si)->isChecked());
    EXPECT_FALSE(page.unitsSegment(UnitSystem::us)->isChecked());
    EXPECT_EQ(page.inputsForm()->units(), UnitSystem::si);

    // A change made elsewhere (the settings window) reaches the page.
    AppSettings::instance().setUnitSystemRaw("US customary");
    // Read straight after the setting changes, without processing events: the form and the sweep
    // panel must follow in the same call, or the page would mix two unit systems.
    EXPECT_EQ(page.units(), UnitSystem::us);
    EXPECT_EQ(page.inputsForm()->units(), UnitSystem::us);
    EXPECT_EQ(page.sweepPanel()->units(), UnitSystem::us);
    EXPECT_TRUE(page.unitsSegment(UnitSystem::us)->isChecked());

    // Clicking the chosen segment keeps it chosen.
    page.unitsSegment(UnitSystem::us)->click();
    EXPECT_TRUE(page.unitsSegment(UnitSystem::us)->isChecked());
    EXPECT_EQ(AppSettings::instance().unitSystemRaw(), "US customary");
}

TEST_F(CycleViewTest, ToolbarCalculateTakesTheNumberStillBeingTyped)
{
    CycleModel model;
    CycleView page(model);
    page.show();
    NumberRow* pMax = page.inputsForm()->row(QStringLiteral("Cycle"), QStringLiteral("Maximum pressure"));
    ASSERT_NE(pMax, nullptr);
    // Typed, not yet confirmed: the field still has the focus.
    pMax->field()->setFocus();
    pMax->field()->setText(QStringLiteral("220"));
    // Qt sets this flag when a user types, and setText clears it. It is therefore set by hand, and
    // after the text, to make the field look edited.
    pMax->field()->setModified(true);
    auto* calculate = page.findChild<QAction*>(QStringLiteral("calculate"));
    ASSERT_NE(calculate, nullptr);
    // Triggering an action moves no focus, so the field gets no focus-out event that would confirm
    // its text. The page has to take over the pending number itself before it starts the run.
    calculate->trigger();
    // The row takes the pressure in bar: 220 times 1e5 gives 22e6 Pa. Without the takeover the run
    // would use the old value.
    EXPECT_NEAR(model.inputs().P_max, 22e6, 1.0);
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    EXPECT_TRUE(model.hasResults());
}

TEST_F(CycleViewTest, EveryPickerShowsItsEntriesWhole)
{
    CycleModel model;
    CycleView page(model);
    page.resize(1230, 900);
    page.show();
    QCoreApplication::processEvents();
    for (QComboBox* picker : page.inputsForm()->findChildren<QComboBox*>()) {
        // Pickers in forms that are currently hidden are skipped, since the layout has not given
        // them a meaningful width.
        if (!picker->isVisibleTo(&page)) continue;
        for (int i = 0; i < picker->count(); ++i) {
            // The width the style needs around the text of the entry.
            QStyleOptionComboBox option;
            option.initFrom(picker);
            const int text = picker->fontMetrics().horizontalAdvance(picker->itemText(i));
            // Asks the style for the full width, which adds frame and arrow to the text. The
            // height of 10 is arbitrary, as only the width is read. Every entry is measured, not
            // just the current one, because a longer one may be chosen later.
            const int needed =
                picker->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, 10), picker).width();
            EXPECT_GE(picker->width(), needed) << picker->itemText(i).toStdString();
        }
    }
}

TEST_F(CycleViewTest, ARecalculationLeavesTheResultsWhereTheReaderScrolledThem)
{
    MainWindow window;
    window.resize(MainWindow::defaultWindowSize);
    window.show();
    // No module is selected here, so the test relies on a new window opening with the cycle page.
    // The assertion stops it otherwise.
    auto* page = qobject_cast<CycleView*>(window.contentView()->detailPage());
    ASSERT_NE(page, nullptr);
    CycleModel& model = page->model();
    page->calculateAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return !model.running() && page->resultsView(); }));

    QScrollBar* bar = page->resultsColumn()->verticalScrollBar();
    // A scroll bar cuts a value down to its maximum, so the content must have grown beyond 300
    // before the position can be set.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 300; }, 10000));
    bar->setValue(300);
    QWidget* viewport = page->resultsColumn()->viewport();
    // Gives the box's top edge as the reader sees it, relative to the visible part of the column.
    // The scroll value alone would not do: content above the box could change height while the bar
    // stays at 300. The box is looked up on each call, since a recalculation may replace it.
    auto stateBoxTop = [&] {
        auto* box = page->resultsColumn()->widget()->findChild<QWidget*>(QStringLiteral("stateBox"));
        return box ? box->mapTo(viewport, QPoint()).y() : -1;
    };
    const int before = stateBoxTop();

    page->calculateAction()->trigger();
    QCoreApplication::processEvents();
    // The running line stands over the column's top edge, taking no room.
    EXPECT_TRUE(shown(page->runningLine()));
    EXPECT_EQ(page->runningLine()->mapTo(page->resultsColumn(), QPoint()).y(), viewport->geometry().top());
    EXPECT_EQ(bar->value(), 300);
    EXPECT_EQ(stateBoxTop(), before);

    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    // Handling one event can post others, such as layout requests, so several rounds let the page
    // settle before the position is compared.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(shown(page->runningLine()));
    EXPECT_EQ(bar->value(), 300);
    EXPECT_EQ(stateBoxTop(), before);
}

namespace {

// One notch is 120 in Qt's wheel units. The sign is turned so that a positive count scrolls down,
// which moves a picker to its next entry. The event is sent directly and handled before the
// function returns.
void turnWheel(QWidget* widget, int notches)
{
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent turn(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &turn);
}

// Whatever is not a picker is taken to be a spin box without a check, so only these two kinds may
// be passed in.
QString shownValue(QWidget* widget)
{
    if (auto* picker = qobject_cast<QComboBox*>(widget)) return picker->currentText();
    return static_cast<QAbstractSpinBox*>(widget)->text();
}

} // namespace

// Scrolling the form with the pointer over a picker or a number box leaves it
// alone (the Layout picker once went from Recuperated to Recompression); once
// the user has clicked into it, the wheel steps it as usual.
TEST_F(CycleViewTest, TheWheelStepsPickersAndNumberBoxesOnlyWhenTheyHaveTheFocus)
{
    CycleModel model;
    CycleView page(model);
    page.resize(1230, 900);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // Keyboard focus exists only in an active window, hence the wait above. Giving it to the page
    // itself makes sure that no picker or box starts with it.
    page.setFocus();

    std::vector<QWidget*> steppers;
    for (QComboBox* picker : page.inputsForm()->findChildren<QComboBox*>()) steppers.push_back(picker);
    for (QAbstractSpinBox* box : page.inputsForm()->findChildren<QAbstractSpinBox*>()) steppers.push_back(box);
    // Finds the picker by one of its entries, so the test needs no object name for it.
    auto* layoutPicker = [&]() -> QComboBox* {
        for (QWidget* widget : steppers) {
            auto* picker = qobject_cast<QComboBox*>(widget);
            if (picker && picker->findText(QStringLiteral("Recompression")) >= 0) return picker;
        }
        return nullptr;
    }();
    ASSERT_NE(layoutPicker, nullptr);
    layoutPicker->setCurrentIndex(0);

    for (QWidget* widget : steppers) {
        if (!widget->isVisibleTo(&page) || !widget->isEnabled()) continue;
        SCOPED_TRACE(widget->objectName().toStdString() + " " + shownValue(widget).toStdString());
        // With this policy the wheel itself would give the widget the focus, and the same turn
        // could then step it.
        EXPECT_NE(widget->focusPolicy(), Qt::WheelFocus);
        const QString before = shownValue(widget);
        // The turns add up to one notch instead of cancelling out: a picker at index 0 that took
        // the wheel would go 1, 0, 1 and end on another entry.
        turnWheel(widget, 1);
        turnWheel(widget, -1);
        turnWheel(widget, 1);
        EXPECT_EQ(shownValue(widget), before);
        EXPECT_FALSE(widget->hasFocus());
    }
    EXPECT_EQ(layoutPicker->currentIndex(), 0);

    layoutPicker->setFocus();
    ASSERT_TRUE(layoutPicker->hasFocus());
    // The same turn that had no effect before now moves the picker from index 0 to 1, which shows
    // that the wheel is held back only by the missing focus.
    turnWheel(layoutPicker, 1);
    EXPECT_EQ(layoutPicker->currentIndex(), 1);
}
