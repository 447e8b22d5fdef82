// The compressor page on the offscreen platform: what showing it does in
// each state of the models, the four result states and the export menu,
// a design followed by its map on the Map tab, the tab kept across designs,
// the key figures' cycle efficiency and the unit setting. Setting
// COMPRESSOR_SCREENSHOT_DIR writes screenshots of every state and tab in
// both unit systems.
#include "Kelvara/Compressor/CompressorView.hpp"

#include "Kelvara/Compressor/CompressorInputForm.hpp"
#include "Kelvara/Compressor/CompressorKPIs.hpp"
#include "Kelvara/Compressor/CompressorMapView.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Compressor/CompressorSheet.hpp"
#include "Kelvara/Compressor/ImpellerTab.hpp"
#include "Kelvara/Compressor/tests/CompressorFixtures.hpp"
#include "Kelvara/Common/RotorModelView.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Common/AppSettings.hpp"

#include "BraytonCycle/BraytonDesign.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"
#include "CompressorDesign/CompressorError.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace CompressorFixtures;

namespace {

const CycleResults& solvedCycle()
{
    static const CycleResults results = BraytonDesign::design(CycleInputs::example(), false);
    return results;
}

// Scripted designer and mapper: count the calls, record the inputs, and hold
// a run back until released.
struct Stubs {
    // Atomic because worker threads raise the counts while the test polls them.
    std::atomic<int> designs{0};
    std::atomic<int> maps{0};
    // Written by the designer under `lock`. The tests read it after settling, when no designer
    // call is in progress.
    std::vector<CompressorInputs> seen;
    std::mutex lock;
    bool fail = false;
    // The gates must stand above the futures, because members are initialised in order of
    // declaration and each future is drawn from its gate. A gate opens once and stays open, so
    // later runs pass straight through even while the hold flag is set.
    std::promise<void> designGate, mapGate;
    std::shared_future<void> designWait = designGate.get_future().share();
    std::shared_future<void> mapWait = mapGate.get_future().share();
    bool holdDesign = false, holdMap = false;

    void install(CompressorModel& model)
    {
        // The lambdas keep a pointer to this object, so it must stay alive for as long as the
        // model may still call them.
        model.setDesigner([this](const CompressorInputs& in) -> CompressorDesign {
            {
                std::lock_guard guard(lock);
                seen.push_back(in);
            }
            // Counted after the inputs are recorded and before the wait, so a test that sees the
            // count rise knows that the inputs are stored and the run is under way, even when it
            // is held.
            ++designs;
            if (holdDesign) designWait.wait();
            if (fail) throw CompressorError("The exit pressure must exceed the inlet pressure.");
            CompressorDesign d = designed();
            // The body of the design is the shared default one, but it carries the inputs it was
            // asked for, because the model compares inputs to decide whether a map still fits.
            d.inputs = in;
            return d;
        });
        model.setMapper([this](const CompressorDesign&) {
            ++maps;
            if (holdMap) mapWait.wait();
            // The same default map whatever the design, which spares each test the real map
            // computation.
            return mapped().map;
        });
    }
};

class CompressorPageTest : public AppTest {
protected:
    static void settle(const CompressorModel& model)
    {
        // Gives up after about ten seconds without failing, so the checks that follow have to
        // notice a run that never ended. The last short wait lets events queued by the final
        // result reach the view.
        for (int i = 0; i < 2000 && (model.running() || model.mapRunning()); ++i) QTest::qWait(5);
        QTest::qWait(10);
    }

    // Returns once the open tab's picture, if it has one, is rendered.
    static void waitForPicture(const CompressorView& view)
    {
        if (auto* impeller = qobject_cast<ImpellerTab*>(view.tabContent(view.tab()))) {
            // A picture that is already finished sends no further signal, so waiting without this
            // check would run into the timeout. Tabs that match neither type have no picture and
            // return at once.
            if (!impeller->view()->rendering()) return;
            QSignalSpy finished(impeller->view(), &RotorModelView::renderingFinished);
            ASSERT_TRUE(finished.wait(30000));
        } else if (auto* sheet = qobject_cast<CompressorSheetTab*>(view.tabContent(view.tab()))) {
            if (!sheet->rendering()) return;
            QSignalSpy finished(sheet, &CompressorSheetTab::renderingFinished);
            ASSERT_TRUE(finished.wait(30000));
        }
    }
};

} // namespace

TEST_F(CompressorPageTest, TabsByTitle)
{
    QStringList titles;
    for (CompressorView::Tab tab : CompressorView::allTabs) {
        titles << CompressorView::title(tab);
        // Titles must lead back to their tabs, so two tabs can't share one.
        EXPECT_EQ(CompressorView::tabFromTitle(CompressorView::title(tab)), tab);
    }
    EXPECT_EQ(titles.join(QLatin1Char('|')), QStringLiteral("Section|Impeller|Map|Losses|Stations|Two-phase|Dims|Checks|Sheet"));
    // The lookup is case-sensitive, and a title that belongs to no tab gives an empty result and
    // not a default tab.
    EXPECT_FALSE(CompressorView::tabFromTitle(QStringLiteral("section")));
    EXPECT_FALSE(CompressorView::tabFromTitle(QStringLiteral("Rotor 3D")));
}

TEST_F(CompressorPageTest, ShowingThePageDesignsByTheRule)
{
    // What has happened before the page is shown. The trace below prints the position, so a
    // failure marked 4 is failedWithCycle.
    enum class Before { nothing, cycle, design, running, failedWithCycle };
    struct Case {
        Before before;
        int designs;       // designer calls the showing starts
        bool fromCycle;    // the duty came from the cycle
    };
    // Showing the page starts a design unless one is stored or running. The duty is taken from a
    // solved cycle only when nothing has been tried yet: after a failure the inputs in the form
    // are designed as they stand, even though a cycle is there.
    for (const Case& c : {Case{Before::nothing, 1, false}, Case{Before::cycle, 1, true}, Case{Before::design, 0, false},
                          Case{Before::running, 0, false}, Case{Before::failedWithCycle, 1, false}}) {
        SCOPED_TRACE(static_cast<int>(c.before));
        CycleModel cycle;
        CompressorModel model;
        Stubs stubs;
        stubs.install(model);
        if (c.before == Before::design) {
            model.runDesign();
            settle(model);
        }
        if (c.before == Before::failedWithCycle) {
            stubs.fail = true;
            model.runDesign();
            settle(model);
            // The failure is for the set-up run only; the design that showing the page starts has
            // to succeed.
            stubs.fail = false;
            // The user's typed value stays and is what gets designed.
            CompressorInputs typed = model.inputs();
            // 80 bar, unlike the default 87.69 bar, so the check at the end can tell a kept value
            // from a reset one.
            typed.p01 = 8000000;
            model.setInputs(typed);
        }
        if (c.before == Before::running) {
            stubs.holdDesign = true;
            model.runDesign();
            // Waits until the designer has really been entered, so that this call falls into the
            // count taken below and not into what showing the page adds.
            for (int i = 0; i < 400 && stubs.designs == 0; ++i) QTest::qWait(5);
        }
        if (c.before == Before::cycle || c.before == Before::failedWithCycle) cycle.setResults(solvedCycle());
        // Set-up runs are subtracted: after a failure the count goes from 1 to 2, which makes one
        // design for the showing.
        const int before = stubs.designs;
        {
            CompressorView view(model, cycle);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            if (c.before == Before::running) {
                EXPECT_EQ(view.state(), CompressorView::State::designing);
                // The gate can be opened in this case because each pass of the loop has its own
                // Stubs.
                stubs.designGate.set_value();
            }
            settle(model);
        }
        EXPECT_EQ(stubs.designs - before, c.designs);
        EXPECT_EQ(model.dutyFromCycle(), c.fromCycle);
        if (c.before == Before::nothing) {
            EXPECT_EQ(stubs.seen.back(), CompressorInputs{});
        }
        if (c.before == Before::failedWithCycle) {
            EXPECT_DOUBLE_EQ(stubs.seen.back().p01, 8000000);
        }
        if (c.fromCycle) {
            CompressorInputs expected;
            expected.takeDuty(solvedCycle(), CompressorInputs::Duty::main);
            EXPECT_EQ(stubs.seen.back(), expected);
        }
    }
}

TEST_F(CompressorPageTest, ResultStatesAndTheExportMenu)
{
    CycleModel cycle;
    CompressorModel model;
    Stubs stubs;
    stubs.install(model);
    // Keeps the first design unfinished, so the designing state lasts long enough to be checked.
    stubs.holdDesign = true;
    CompressorView view(model, cycle);
    view.resize(1300, 900);
    view.show();  // designs the defaults
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.state(), CompressorView::State::designing);
    // isHidden() reads the widget's own flag, so the answer does not depend on whether its parents
    // are on screen.
    EXPECT_FALSE(view.designingArea()->isHidden());
    EXPECT_TRUE(view.emptyArea()->isHidden());
    EXPECT_TRUE(view.designedArea()->isHidden());
    EXPECT_FALSE(view.exportAction()->isVisible());
    // Both ways to start a design, the page's action and the form's button, are closed while one
    // runs.
    EXPECT_FALSE(view.designAction()->isEnabled());
    EXPECT_FALSE(view.inputForm()->designButton()->isEnabled());

    stubs.designGate.set_value();
    settle(model);
    EXPECT_EQ(view.state(), CompressorView::State::designed);
    EXPECT_FALSE(view.designedArea()->isHidden());
    EXPECT_TRUE(view.errorLine()->isHidden());
    EXPECT_TRUE(view.exportAction()->isVisible());
    EXPECT_TRUE(view.designAction()->isEnabled());
    QStringList items;
    // A separator has no text, so a dash stands in for it and its place in the menu is checked
    // too.
    for (QAction* action : view.exportMenu()->actions()) items << (action->isSeparator() ? QStringLiteral("—") : action->text());
    EXPECT_EQ(items.join(QLatin1Char('|')),
              QStringLiteral("Datasheet (PDF)…|Design values and map (CSV)…|Meridional sketch (DXF)…|—|Impeller image "
                             "(PNG)…|Impeller 3-D model (STEP)…|Impeller 3-D model (STL)…"));

    // A failure leaves the red line alone: no placeholder, no menu.
    stubs.fail = true;
    // The design gate is already open, so this run goes straight to the exception.
    view.designAction()->trigger();
    settle(model);
    EXPECT_EQ(view.state(), CompressorView::State::failed);
    EXPECT_FALSE(view.errorLine()->isHidden());
    // The text of the designer's exception reaches the user unchanged.
    EXPECT_EQ(view.errorText()->text(), QStringLiteral("The exit pressure must exceed the inlet pressure."));
    EXPECT_TRUE(view.emptyArea()->isHidden());
    EXPECT_TRUE(view.designingArea()->isHidden());
    EXPECT_TRUE(view.designedArea()->isHidden());
    EXPECT_FALSE(view.exportAction()->isVisible());
}

TEST_F(CompressorPageTest, EmptyStateBeforeAnyDesign)
{
    CycleModel cycle;
    CompressorModel model;
    CompressorView view(model, cycle);  // not shown: nothing designs
    EXPECT_EQ(view.state(), CompressorView::State::empty);
    // The view is never shown, so isVisible() would be false for every area; only the hidden flags
    // tell them apart.
    EXPECT_FALSE(view.emptyArea()->isHidden());
    EXPECT_TRUE(view.errorLine()->isHidden());
    const QLabel* title = view.emptyArea()->findChild<QLabel*>(QStringLiteral("emptyTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("No compressor designed yet"));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Compressor"));
    EXPECT_EQ(view.inputsColumn()->width(), 345);
}

TEST_F(CompressorPageTest, DesignThenItsMapOnTheMapTab)
{
    CycleModel cycle;
    CompressorModel model;
    Stubs stubs;
    stubs.install(model);
    stubs.holdMap = true;
    CompressorView view(model, cycle);
    view.resize(1300, 900);
    view.setTab(CompressorView::Tab::map);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Waits for the design alone. settle() would use up its whole time here, because the map is
    // held and its run stays open.
    for (int i = 0; i < 400 && !model.design(); ++i) QTest::qWait(5);
    ASSERT_TRUE(model.design());
    EXPECT_TRUE(model.mapRunning());
    auto* map = qobject_cast<CompressorMapView*>(view.tabContent(CompressorView::Tab::map));
    ASSERT_TRUE(map);
    // With no map stored yet, the tab shows its progress in place of the chart and table.
    EXPECT_FALSE(map->progress()->isHidden());
    EXPECT_TRUE(map->content()->isHidden());

    stubs.mapGate.set_value();
    settle(model);
    EXPECT_FALSE(model.design()->map.empty());
    EXPECT_TRUE(map->progress()->isHidden());
    EXPECT_FALSE(map->content()->isHidden());
    // One heading row and the five speed lines.
    EXPECT_EQ(map->tableTexts().size(), 6u);

    // A redesign keeps the tab; the stored map stays on view until the new
    // design replaces it.
    CompressorInputs other = model.inputs();
    // Changed from the default 40, so the first map no longer fits and a second one has to be
    // computed.
    other.backsweep = 45;
    model.setInputs(other);
    view.designAction()->trigger();
    settle(model);
    EXPECT_EQ(view.tab(), CompressorView::Tab::map);
    EXPECT_TRUE(view.tabButton(CompressorView::Tab::map)->isChecked());
    // One map for each of the two designs; the second passes the gate that is already open.
    EXPECT_EQ(stubs.maps, 2);
}

TEST_F(CompressorPageTest, SheetPictureOncePerDesignNotPerMap)
{
    CycleModel cycle;
    CompressorModel model;
    Stubs stubs;
    stubs.install(model);
    stubs.holdMap = true;
    CompressorView view(model, cycle);
    view.resize(1300, 900);
    view.setTab(CompressorView::Tab::sheet);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 400 && !model.design(); ++i) QTest::qWait(5);
    auto* sheet = qobject_cast<CompressorSheetTab*>(view.tabContent(CompressorView::Tab::sheet));
    ASSERT_TRUE(sheet);
    // The picture may have been finished during the wait for the design. Its signal would then
    // have gone by, so the count is looked at first.
    if (sheet->renderCount() == 0) {
        QSignalSpy pictures(sheet, &CompressorSheetTab::imageChanged);
        ASSERT_TRUE(pictures.wait(30000));
    }
    EXPECT_EQ(sheet->renderCount(), 1);
    ASSERT_TRUE(sheet->image());
    EXPECT_EQ(sheet->image()->size(), QSize(900, 700));
    // Rendered on a worker thread, the same pixels as on this one.
    EXPECT_EQ(*sheet->image(), *CompressorSheet::impellerImage(*model.design()));
    // Taken while the map is still held, so that growth after its arrival can be put down to the
    // map.
    const double before = sheet->sheetView()->sheetHeight();

    // The map adds the design speed line, not another picture.
    stubs.mapGate.set_value();
    settle(model);
    EXPECT_EQ(sheet->renderCount(), 1);
    EXPECT_GT(sheet->sheetView()->sheetHeight(), before);
}

TEST_F(CompressorPageTest, KeyFiguresAndImpellerFollowTheDesign)
{
    CycleModel cycle;
    // Set before the page is shown, because the showing decides where the duty comes from.
    cycle.setResults(solvedCycle());
    CompressorModel model;
    Stubs stubs;
    stubs.install(model);
    CompressorView view(model, cycle);
    view.resize(1300, 900);
    view.show();  // takes the duty from the cycle
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    settle(model);
    ASSERT_TRUE(model.dutyFromCycle());
    // Eight figures belong to the design; the ninth, at index 6, is there only when the model has
    // an efficiency from the cycle.
    EXPECT_EQ(view.keyFigures()->shown().size(), 9u);
    EXPECT_EQ(view.keyFigures()->shown()[6].first, QStringLiteral("Cycle assumed η"));

    view.setTab(CompressorView::Tab::impeller);
    auto* impeller = qobject_cast<ImpellerTab*>(view.tabContent(CompressorView::Tab::impeller));
    ASSERT_TRUE(impeller);
    EXPECT_EQ(impeller->view()->key(), ImpellerTab::key(*model.design()));
    // The first 40 characters are the fixed opening up to the word "zoom." and its space, so no
    // figure of the design takes part in this comparison.
    EXPECT_EQ(impeller->view()->captionText().left(40), ImpellerTab::caption(*model.design()).left(40));

    // A second design with the same wheel keeps the model that is shown.
    const QString key = impeller->view()->key();
    view.designAction()->trigger();
    settle(model);
    // The stub returns the same wheel again, so the key stays equal and the 3-D model need not be
    // rebuilt.
    EXPECT_EQ(impeller->view()->key(), key);
}

TEST_F(CompressorPageTest, UnitSettingAndAnUnknownText)
{
    CycleModel cycle;
    CompressorModel model;
    Stubs stubs;
    stubs.install(model);
    CompressorView view(model, cycle);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    settle(model);
    // Reads the tile afresh at each call, since a change of units rewrites the text.
    auto tipDiameter = [&] { return view.keyFigures()->shown()[2].second; };
    EXPECT_TRUE(tipDiameter().endsWith(QStringLiteral(" mm")));
    // The click has to go through the stored setting, and the page then follows that setting.
    view.unitsSegment(UnitSystem::us)->click();
    EXPECT_EQ(AppSettings::instance().unitSystemRaw(), QStringLiteral("US customary"));
    EXPECT_EQ(view.units(), UnitSystem::us);
    EXPECT_TRUE(tipDiameter().endsWith(QStringLiteral(" in")));
    EXPECT_EQ(view.inputForm()->row(QStringLiteral("Inlet pressure"))->unitText(), QStringLiteral("psia"));
    // A text that names neither system falls back to SI for display, yet no segment is checked,
    // because neither matches what is stored.
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("metric"));
    EXPECT_EQ(view.units(), UnitSystem::si);
    EXPECT_TRUE(tipDiameter().endsWith(QStringLiteral(" mm")));
    EXPECT_FALSE(view.unitsSegment(UnitSystem::si)->isChecked());
    EXPECT_FALSE(view.unitsSegment(UnitSystem::us)->isChecked());
}

TEST_F(CompressorPageTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("COMPRESSOR_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set COMPRESSOR_SCREENSHOT_DIR to write screenshots";
    CycleModel cycle;
    CompressorModel model;
    {
        // Grabbed without being shown, so no design starts and the empty state is what gets drawn.
        // The block ends this view before the next one is made.
        CompressorView empty(model, cycle);
        empty.resize(1480, 940);
        empty.grab().save(dir + QStringLiteral("/empty.png"));
    }
    // The map is held back for the first pass over the tabs.
    std::promise<void> mapGate;
    std::shared_future<void> mapWait = mapGate.get_future().share();
    // The real map computation, only delayed. The future is copied into the lambda, so the wait
    // does not depend on this function's variables.
    model.setMapper([mapWait](const CompressorDesign& d) {
        mapWait.wait();
        return CompressorDesigner::map(d, CompressorModel::mapSpeedFractions(), CompressorModel::mapPointsPerLine);
    });
    CompressorView view(model, cycle);
    view.resize(1480, 940);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.grab().save(dir + QStringLiteral("/designing.png"));
    // Waits for the design only, for the map stays held until the second pass.
    for (int i = 0; i < 4000 && !model.design(); ++i) QTest::qWait(5);
    // Two passes, two unit systems and nine tabs give 36 pictures, besides the three of the page
    // states.
    for (const bool withMap : {false, true}) {
        if (withMap) {
            // Opened once, at the start of the second pass; a second set_value on the same promise
            // would throw.
            mapGate.set_value();
            settle(model);
        }
        for (const QString& units : {QStringLiteral("SI"), QStringLiteral("US customary")}) {
            AppSettings::instance().setUnitSystemRaw(units);
            for (CompressorView::Tab tab : CompressorView::allTabs) {
                view.setTab(tab);
                QTest::qWait(150);
                waitForPicture(view);
                // The first two letters of the unit text keep names short: the Map tab in US units
                // gives "US-Map.png", then "US-Map-map.png" once the map is there.
                view.grab().save(QStringLiteral("%1/%2-%3%4.png").arg(dir, units.left(2), CompressorView::title(tab),
                                                                      withMap ? QStringLiteral("-map") : QString()));
            }
        }
    }
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("SI"));
    CompressorInputs bad = model.inputs();
    // 1 bar, far below the inlet pressure, so the real designer fails and the red line can be
    // pictured.
    bad.p03 = 1e5;
    model.setInputs(bad);
    model.runDesign();
    settle(model);
    view.grab().save(dir + QStringLiteral("/failed.png"));
}
