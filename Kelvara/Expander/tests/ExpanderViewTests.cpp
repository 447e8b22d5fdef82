// The expander page: what the results area shows in each model state, the
// toolbar, the rule that designs when the page comes into view (with and
// without a solved cycle, and after a failed design), the tab kept across
// designs, and the CSV and DXF exports read back by independent readers.
// With KELVARA_SCREENSHOT_DIR set, pictures of every kind and tab in both
// unit systems are written there.
#include "Kelvara/Expander/ExpanderView.hpp"

#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Expander/ExpanderExports.hpp"
#include "Kelvara/Expander/ExpanderInputForm.hpp"
#include "Kelvara/Common/HeaderKPIs.hpp"
#include "Kelvara/Expander/SectionTab.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"

#include "TurbineDesign/DXFWriter.hpp"
#include "TurbineDesign/TurbineCSV.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

#include "Kelvara/Cycle/tests/CycleModelTestSupport.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>

namespace {

// Polls done() about every 5 ms and runs the Qt event loop in between, so results delivered as
// queued events can arrive. The time counted is the sum of the requested waits, not a clock: the
// default allows 12000 polls, and slow events stretch it. The last call after the loop catches a
// condition met during the final wait, and with timeoutMs 0 it is the single check made.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (done()) return true;
        QTest::qWait(5);
    }
    return done();
}

// Uses isHidden() rather than isVisible(), because several tests never show the page: children of
// an unshown window are not visible, yet they count as hidden only when hidden explicitly. A null
// widget counts as not shown.
bool shown(const QWidget* widget) { return widget && !widget->isHidden(); }

// Solves a kind once per process, with default inputs apart from the kind, and hands out the
// stored result from then on. The reference stays valid when other kinds are added later, since
// std::map does not move its elements. The tests share these objects, so one that needs a changed
// design must copy it.
const TurbineDesign& design(TurbineKind kind)
{
    static std::map<TurbineKind, TurbineDesign> designs;
    auto found = designs.find(kind);
    if (found == designs.end()) {
        TurbineInputs inputs;
        inputs.kind = kind;
        found = designs.emplace(kind, TurbineDesigner::design(inputs)).first;
    }
    return found->second;
}

// Runs whose designs wait until released, so the page can be seen while
// a design is under way.
struct HeldDesigner {
    // Can be fulfilled once: a second release() would throw std::future_error. Once it is open,
    // later runs of the same designer pass straight through.
    std::promise<void> gate;
    // Must stay declared below gate, because it is initialised from it and members are built in
    // declaration order.
    std::shared_future<void> opened = gate.get_future().share();

    void install(TurbineModel& model)
    {
        // Captures a copy of the shared future, not this, so a run may still wait safely on it
        // after the HeldDesigner is gone. Destroying an unreleased gate also ends the wait, since
        // a broken promise makes the future ready. A test that stops early therefore does not
        // leave the run blocked, provided the holder is declared after the model and so destroyed
        // before it.
        model.setDesigner([opened = opened](const TurbineInputs& in) {
            opened.wait();
            return TurbineDesigner::design(in);
        });
    }
    void release() { gate.set_value(); }
};

// A file that cannot be opened reads as an empty string, the same as an empty file, so compare the
// result with text known not to be empty.
std::string readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Returns the command's standard output. The exit status is dropped and standard error is not
// captured, so a script that fails shows up as expected words missing from the result. If the pipe
// cannot be opened, the result is empty.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        // A line longer than 511 characters arrives in pieces, which the appending joins again.
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

class ExpanderViewTest : public AppTest {
protected:
    void TearDown() override
    {
        // The choosers set in these tests capture locals of the test body by reference, so they
        // must be dropped before another test could call one.
        setSaveChooser({});
        AppTest::TearDown();
    }

    QString folderPath(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Created afresh for each test and deleted with its contents when the fixture goes.
    QTemporaryDir folder;
};

} // namespace

// The page is never shown here, because showing it would start a design by itself. Every change of
// state comes from an explicit runDesign(), and the gate makes the designing state last long
// enough to be checked.
TEST_F(ExpanderViewTest, ResultsAreaFollowsTheModelStateAndExportNeedsADesign)
{
    CycleModel cycle;
    TurbineModel model;
    HeldDesigner held;
    held.install(model);
    ExpanderView page(model, cycle);
    EXPECT_EQ(page.windowTitle(), "Expander (Turbine)");
    EXPECT_EQ(page.state(), ExpanderView::State::empty);
    EXPECT_TRUE(shown(page.emptyArea()));
    EXPECT_FALSE(shown(page.errorLine()));
    EXPECT_FALSE(page.exportAction()->isVisible());

    model.runDesign();
    EXPECT_EQ(page.state(), ExpanderView::State::designing);
    EXPECT_TRUE(shown(page.designingArea()));
    EXPECT_FALSE(shown(page.emptyArea()));
    EXPECT_FALSE(page.designAction()->isEnabled());
    // Has to come before the wait: with the gate shut the run cannot end and waitUntil would use
    // up its whole timeout.
    held.release();
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    EXPECT_EQ(page.state(), ExpanderView::State::designed);
    EXPECT_TRUE(shown(page.designedArea()));
    EXPECT_FALSE(shown(page.designingArea()));
    EXPECT_TRUE(page.exportAction()->isVisible());
    EXPECT_TRUE(page.designAction()->isEnabled());
    // Eight figures without a cycle's duty; the duty test expects a ninth when the duty comes from
    // a solved cycle.
    EXPECT_EQ(page.keyFigures()->shown().size(), 8u);

    // A failed design: the red line alone, no panel, no tabs, no Export.
    TurbineInputs broken = model.inputs();
    // An exit pressure of twice p01 leaves nothing to expand, so the designer reports an error.
    // The gate is already open, so this run does not wait.
    broken.pExit = broken.p01 * 2;
    model.setInputs(broken);
    model.runDesign();
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    EXPECT_EQ(page.state(), ExpanderView::State::failed);
    EXPECT_TRUE(shown(page.errorLine()));
    EXPECT_FALSE(page.errorText()->text().isEmpty());
    EXPECT_FALSE(shown(page.emptyArea()));
    // The earlier successful design must leave the screen too. This differs from a rerun in
    // progress, during which the old design stays up.
    EXPECT_FALSE(shown(page.designedArea()));
    EXPECT_FALSE(page.exportAction()->isVisible());
}

TEST_F(ExpanderViewTest, ToolbarTabsAndExportMenuTexts)
{
    CycleModel cycle;
    TurbineModel model;
    ExpanderView page(model, cycle);
    QStringList titles;
    for (ExpanderView::Tab tab : ExpanderView::allTabs) titles << page.tabButton(tab)->text();
    EXPECT_EQ(titles, (QStringList{"Section", "Rotor 3D", "Ns\u2013Ds", "Losses", "Stations", "Dims", "Checks", "Compare",
                                   "Sheet"}));
    EXPECT_EQ(ExpanderView::tabFromTitle("Ns\u2013Ds"), ExpanderView::Tab::balje);
    // Titles are matched exactly: the tab is written with an en dash (U+2013), and a plain hyphen
    // finds no tab.
    EXPECT_EQ(ExpanderView::tabFromTitle("Ns-Ds"), std::nullopt);
    QStringList items;
    for (QAction* item : page.exportMenu()->actions()) items << item->text();
    // The order matters beyond looks: the failed-export test triggers the DXF entry by its index,
    // 5.
    EXPECT_EQ(items, (QStringList{"Datasheet (PDF)\u2026", "Design values (CSV)\u2026", "Rotor image (PNG)\u2026",
                                  "Rotor 3-D model (STEP)\u2026", "Rotor 3-D model (STL)\u2026",
                                  "Meridional sketch (DXF)\u2026"}));
    EXPECT_TRUE(page.designAction()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Return)));
    EXPECT_EQ(page.designAction()->shortcutContext(), Qt::WindowShortcut);
    EXPECT_EQ(page.tab(), ExpanderView::Tab::overview);
}

TEST_F(ExpanderViewTest, UnknownStoredUnitsShowSIAndThePickerWritesTheSetting)
{
    // Stored before the page is built, so the page meets the unknown value when it first reads the
    // setting.
    storeRaw(AppSettings::unitSystemKey, "imperial");
    CycleModel cycle;
    TurbineModel model;
    ExpanderView page(model, cycle);
    EXPECT_EQ(page.units(), UnitSystem::si);
    // Neither segment is checked although SI is in use: the fallback affects what is displayed and
    // does not pass itself off as the user's choice.
    EXPECT_FALSE(page.unitsSegment(UnitSystem::si)->isChecked());
    EXPECT_FALSE(page.unitsSegment(UnitSystem::us)->isChecked());
    page.unitsSegment(UnitSystem::us)->click();
    // The click replaces the unknown text with a known one, and both the page and its input form
    // follow the setting.
    EXPECT_EQ(AppSettings::instance().unitSystemRaw(), "US customary");
    EXPECT_EQ(page.units(), UnitSystem::us);
    EXPECT_EQ(page.inputForm()->units(), UnitSystem::us);
}

TEST_F(ExpanderViewTest, ShowingThePageDesignsByTheDutyRule)
{
    // No cycle: the inputs as they stand (the defaults at first).
    {
        CycleModel cycle;
        TurbineModel model;
        ExpanderView page(model, cycle);
        page.show();
        // Checked with no event loop turn after show(), so the run has to start inside the show
        // itself.
        EXPECT_TRUE(model.running());
        EXPECT_FALSE(model.dutyFromCycle());
        EXPECT_EQ(model.inputs(), TurbineInputs{});
        ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
        ASSERT_TRUE(model.design());
        // With a design, coming back designs nothing.
        QSignalSpy runs(&model, &TurbineModel::runningChanged);
        // A second page on the same model, with the spy attached after the first run ended, so the
        // count covers this page alone.
        ExpanderView again(model, cycle);
        again.show();
        EXPECT_EQ(runs.count(), 0);
    }
    // A solved cycle: its duty is taken and designed.
    {
        CycleModel cycle;
        cycle.setResults(solvedExample());
        TurbineModel model;
        ExpanderView page(model, cycle);
        page.show();
        EXPECT_TRUE(model.dutyFromCycle());
        EXPECT_TRUE(model.running());
        EXPECT_DOUBLE_EQ(model.inputs().massFlow, solvedExample().m_co2);
        ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
        ASSERT_TRUE(model.design());
        EXPECT_EQ(page.keyFigures()->shown().size(), 9u);  // with the cycle's efficiency
    }
    // A design under way: nothing more starts.
    {
        CycleModel cycle;
        cycle.setResults(solvedExample());
        TurbineModel model;
        HeldDesigner held;
        held.install(model);
        // Started before the page exists and held by the gate, so show() is certain to meet a run
        // in progress. The solved cycle is there to be ignored: dutyFromCycle() staying false
        // proves its duty was not taken.
        model.runDesign();
        ExpanderView page(model, cycle);
        page.show();
        EXPECT_FALSE(model.dutyFromCycle());
        held.release();
        ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    }
    // After a failed design the typed inputs are designed again, not
    // replaced by the cycle's duty.
    {
        CycleModel cycle;
        cycle.setResults(solvedExample());
        TurbineModel model;
        TurbineInputs typed;
        // Fails for the same reason as in the state test, which leaves the model with an error and
        // no design before the page is shown.
        typed.pExit = typed.p01 * 2;
        model.setInputs(typed);
        model.runDesign();
        ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
        ASSERT_TRUE(model.errorMessage());
        ExpanderView page(model, cycle);
        page.show();
        EXPECT_TRUE(model.running());
        EXPECT_FALSE(model.dutyFromCycle());
        // The inputs are kept even though they are known to fail and a solved cycle is at hand, so
        // what the user typed is not lost.
        EXPECT_EQ(model.inputs(), typed);
        ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
        // The duty button still takes the duty.
        page.inputForm()->dutyButton()->click();
        EXPECT_TRUE(model.dutyFromCycle());
        ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
        // The duty replaces the failing pressures, so this run yields a design.
        EXPECT_TRUE(model.design());
    }
}

TEST_F(ExpanderViewTest, TheChosenTabSurvivesNewDesignsAndANewPageStartsAtSection)
{
    CycleModel cycle;
    TurbineModel model;
    // Held by pointer so that the page can be replaced later while the model and its design live
    // on.
    auto page = std::make_unique<ExpanderView>(model, cycle);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    page->tabButton(ExpanderView::Tab::geometry)->click();
    EXPECT_EQ(page->tab(), ExpanderView::Tab::geometry);
    // This pointer is used again after the next design, so the page must refill the same table
    // rather than build a new one.
    auto* table = qobject_cast<QTableWidget*>(page->tabContent(ExpanderView::Tab::geometry));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), static_cast<int>(model.design()->geometry.size()));

    TurbineInputs axial = model.inputs();
    axial.kind = TurbineKind::axial;
    model.setInputs(axial);
    page->designAction()->trigger();
    // The old design stays on screen while the new one runs.
    EXPECT_EQ(page->state(), ExpanderView::State::designed);
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    EXPECT_EQ(page->tab(), ExpanderView::Tab::geometry);
    EXPECT_EQ(table->rowCount(), static_cast<int>(model.design()->geometry.size()));
    EXPECT_EQ(model.design()->inputs.kind, TurbineKind::axial);

    // The new page is built before the old one is destroyed, so for a moment two pages follow the
    // same model. The tab choice belongs to the page, not the model, and so starts over.
    page = std::make_unique<ExpanderView>(model, cycle);
    EXPECT_EQ(page->tab(), ExpanderView::Tab::overview);
}

TEST_F(ExpanderViewTest, SectionTabTitlesWarningsAndMethodNote)
{
    CycleModel cycle;
    TurbineModel model;
    ExpanderView page(model, cycle);
    for (TurbineKind kind : allTurbineKinds) {
        TurbineInputs in;
        in.kind = kind;
        model.setInputs(in);
        model.runDesign();
        ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
        ASSERT_TRUE(model.design());
        // Looked up again for each kind, so this test does not depend on the tab widget surviving
        // a design.
        auto* section = qobject_cast<SectionTab*>(page.tabContent(ExpanderView::Tab::overview));
        ASSERT_TRUE(section);
        EXPECT_EQ(section->sketchBox()->title(),
                  kind == TurbineKind::bucket ? "Wheel and nozzle section" : "Meridional section");
        EXPECT_EQ(section->trianglesBox()->title(), "Velocity triangles");
        EXPECT_GE(section->sketchBox()->minimumHeight(), 300);
        // fromUtf8 reads up to a terminating null here, so the text behind summary(kind) must end
        // in one.
        EXPECT_EQ(section->methodNote()->text(), QString::fromUtf8(summary(kind).data()));
        QStringList warnings;
        for (const std::string& w : model.design()->warnings) warnings << QString::fromStdString(w);
        // Compares order as well as content, and a design without warnings must give an empty
        // list.
        EXPECT_EQ(section->warningTexts(), warnings);
    }
}

TEST_F(ExpanderViewTest, ExportNamesComeFromTheKindsWords)
{
    // Parentheses are dropped and spaces become hyphens: "Radial inflow (RIT)" turns into
    // "Radial-inflow-RIT" behind the common prefix.
    const std::map<TurbineKind, QString> names{
        {TurbineKind::radialInflow, "Kelvara-Radial-inflow-RIT"},
        {TurbineKind::axial, "Kelvara-Axial-multi-stage"},
        {TurbineKind::radialOutflow, "Kelvara-Radial-outflow-Brenmoor-ROT"},
        {TurbineKind::bucket, "Kelvara-Bucket-impulse-Brenmoor"},
    };
    for (const auto& [kind, name] : names) {
        // Nothing is solved: the kind alone is set, which is enough to form the name.
        TurbineDesign d;
        d.inputs.kind = kind;
        EXPECT_EQ(expanderExportName(d), name);
    }
}

TEST_F(ExpanderViewTest, CsvAndDxfAreWrittenWholeAndReadBackByIndependentReaders)
{
    const TurbineDesign& d = design(TurbineKind::radialInflow);
    std::vector<SaveRequest> requests;
    std::optional<QString> answer = folderPath("design.csv");
    // Captures answer by reference, so assigning to it further down redirects the next export
    // without installing another chooser.
    setSaveChooser([&](QWidget*, const SaveRequest& request) {
        requests.push_back(request);
        return answer;
    });
    // An empty optional means there is nothing to report. A cancelled dialog returns the same, so
    // the file's content has to be checked separately.
    EXPECT_FALSE(exportExpanderCSV(d, nullptr));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].proposedName, "Kelvara-Radial-inflow-RIT.csv");
    EXPECT_EQ(readFile(*answer), csvReport(d));
    // The outside reader is an extra: where Python cannot be run, the byte comparison above stands
    // alone and the test still passes.
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") == 0) {
        // Prints the row count and whether some row starts with the cell "Geometry". The path is
        // put in single quotes so that spaces in it survive the shell.
        const std::string rows = run("python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1], newline='', "
                                     "encoding='utf-8'))); print(len(r)); print(any(x and x[0]=='Geometry' for x in r))\" '"
                                     + answer->toStdString() + "'");
        EXPECT_NE(rows.find("True"), std::string::npos) << rows;
    }

    answer = folderPath("sketch.dxf");
    EXPECT_FALSE(exportExpanderDXF(design(TurbineKind::axial), nullptr));
    EXPECT_EQ(requests.back().proposedName, "Kelvara-Axial-multi-stage.dxf");
    EXPECT_EQ(readFile(*answer), ProfileDXF::dxf(design(TurbineKind::axial).profile));
    // Asks the system's own interpreter, whichever python3 comes first on the path, since ezdxf
    // may be installed for just one of them.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0) {
        const std::string audit = run("/usr/bin/python3 -c \"import ezdxf,sys; doc=ezdxf.readfile(sys.argv[1]); "
                                      "a=doc.audit(); print('errors', len(a.errors)); print('lines', "
                                      "len(doc.modelspace().query('LINE')))\" '" + answer->toStdString() + "'");
        EXPECT_NE(audit.find("errors 0"), std::string::npos) << audit;
        // The newline ends the number, so this rejects a count of exactly zero: the drawing must
        // hold at least one LINE entity.
        EXPECT_EQ(audit.find("lines 0\n"), std::string::npos) << audit;
    }

    // Cancel writes nothing and says nothing; a folder that cannot be
    // written keeps the old file and gives the page a message.
    answer = std::nullopt;
    EXPECT_FALSE(exportExpanderCSV(d, nullptr));
    // The folder "missing" is never created, so the file cannot be opened for writing. The message
    // names the file without its folder.
    answer = folderPath("missing/design.csv");
    const std::optional<QString> failure = exportExpanderCSV(d, nullptr);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("Could not save \u201Cdesign.csv\u201D")) << failure->toStdString();
    EXPECT_FALSE(QFile::exists(*answer));
}

TEST_F(ExpanderViewTest, AFailedExportShowsItsMessageOnThePage)
{
    CycleModel cycle;
    TurbineModel model;
    ExpanderView page(model, cycle);
    page.show();
    // The export needs a finished design, which showing the page has started.
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    setSaveChooser([&](QWidget*, const SaveRequest&) { return std::optional<QString>(folderPath("no/such/x.dxf")); });
    // Entry 5, counted from zero, is the DXF sketch.
    page.exportMenu()->actions().at(5)->trigger();
    EXPECT_TRUE(shown(page.exportMessage()));
    EXPECT_TRUE(page.exportMessage()->text().contains("x.dxf"));
    setSaveChooser([&](QWidget*, const SaveRequest&) { return std::optional<QString>(folderPath("x.dxf")); });
    page.exportMenu()->actions().at(5)->trigger();
    // A later success takes the old message away, so the page does not go on reporting a failure
    // that is over.
    EXPECT_FALSE(shown(page.exportMessage()));
    EXPECT_TRUE(QFile::exists(folderPath("x.dxf")));
}

TEST_F(ExpanderViewTest, ScreenshotsOfEveryKindTabAndUnitSystem)
{
    const QString out = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set KELVARA_SCREENSHOT_DIR to write pictures";
    QDir().mkpath(out);
    CycleModel cycle;
    TurbineModel model;
    // Held back so that the empty and designing states can be pictured.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    model.setDesigner([released](const TurbineInputs& in) {
        released.wait();
        return TurbineDesigner::design(in);
    });
    ExpanderView page(model, cycle);
    page.resize(1240, 900);
    // Taken before show(), which would start a design and end the empty state.
    page.grab().save(out + "/expander-empty.png");
    page.show();
    // Lets the page lay itself out and paint. The gate is still shut, so the run cannot finish
    // during this call.
    QCoreApplication::processEvents();
    page.grab().save(out + "/expander-designing.png");
    page.inputForm()->grab().save(out + "/expander-form-radial-inflow-SI.png");
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));

    TurbineInputs broken = model.inputs();
    broken.pExit = broken.p01 * 2;
    model.setInputs(broken);
    model.runDesign();
    ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
    QCoreApplication::processEvents();
    page.grab().save(out + "/expander-failed.png");

    for (UnitSystem units : allUnitSystems) {
        // Goes through the stored setting, as the units picker does, and the page and form follow
        // it.
        AppSettings::instance().setUnitSystemRaw(QString::fromStdString(rawValue(units)));
        const QString unitName = units == UnitSystem::si ? "SI" : "US";
        for (TurbineKind kind : allTurbineKinds) {
            TurbineInputs in;
            in.kind = kind;
            model.setInputs(in);
            model.runDesign();
            ASSERT_TRUE(waitUntil([&] { return !model.running(); }));
            ASSERT_TRUE(model.design()) << model.errorMessage().value_or("").toStdString();
            // Cuts off the eight characters of the prefix and its hyphen, leaving for example
            // "Axial-multi-stage".
            const QString kindName = expanderExportName(*model.design()).mid(8);
            page.inputForm()->grab().save(out + "/form-" + kindName + "-" + unitName + ".png");
            for (ExpanderView::Tab tab : ExpanderView::allTabs) {
                page.setTab(tab);
                // These two tabs depend on the comparison runs, so the picture waits for them. The
                // result is ignored: after a timeout the picture is taken as it is.
                if (tab == ExpanderView::Tab::compare || tab == ExpanderView::Tab::datasheet)
                    waitUntil([&] { return !model.comparing(); });
                // Gives the tab time to paint, with a longer allowance for the datasheet.
                QTest::qWait(tab == ExpanderView::Tab::datasheet ? 200 : 20);
                page.grab().save(out + "/" + kindName + "-" + unitName + "-"
                                 + QString::number(static_cast<int>(tab)) + ".png");
            }
            page.setTab(ExpanderView::Tab::overview);
        }
    }
}

TEST_F(ExpanderViewTest, TheMainWindowShowsThisPageForTheExpander)
{
    MainWindow window;
    window.contentView()->select(AppModule::expander);
    auto* page = qobject_cast<ExpanderView*>(window.contentView()->detailPage());
    ASSERT_TRUE(page);
    // Lets a run started by opening the page end before the window and its model are destroyed.
    // The result is not checked, as the test is about which page appears.
    waitUntil([&] { return !window.contentView()->turbineModel().running(); });
}
