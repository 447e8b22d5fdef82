// The off-design page: what the right side shows in each state, the toolbar,
// the rule of when the page rebuilds the model, the conditions panel with
// its rows in both unit systems, solving by button, shortcut and Return, and
// the CSV export.
//
// With KELVARA_SCREENSHOT_DIR set, the pictures test saves the page in its
// main states there (run it under xvfb-run for the desktop's own look).
#include "Kelvara/OffDesign/OffDesignView.hpp"
#include "Kelvara/OffDesign/CompressorMapTab.hpp"
#include "Kelvara/OffDesign/EnvelopeTab.hpp"
#include "Kelvara/OffDesign/SweepsTab.hpp"

#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"

#include "OffDesign/tests/OffDesignFixtures.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QLegend>
#include <QLegendMarker>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fmt/printf.h>

#include <condition_variable>
#include <mutex>

namespace {

using OffDesignTest::Plant;

// Polls every 5 ms through QTest::qWait, which keeps the Qt event loop running, so queued signals
// and finished background work can reach the model and the page while the test waits. The default
// of 60000 ms allows 12000 polls. The predicate is asked once more for the result, so it must be
// cheap and stay true once it has become true. A limit below 5 ms gives no waiting at all.
template <class Predicate>
bool waitFor(Predicate done, int ms = 60000)
{
    for (int i = 0; i < ms / 5 && !done(); ++i) QTest::qWait(5);
    return done();
}

// A switch a background call waits on.
class Gate {
public:
    // Opening is permanent: nothing sets the flag back, so once a gate is open later calls pass
    // straight through. A test that wants to hold a second build needs a new gate.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate covers both a gate opened before the call arrived, which then does not
        // block, and spurious wake-ups, which go back to waiting.
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Builds each plant and shaft pairing once and hands out the stored basis to later callers. Nodes
// of a std::map do not move when others are inserted, so references returned earlier stay valid.
// Callers that want to alter the basis take a copy first.
const OffDesignBasis& handMade(Plant plant, ShaftArrangement shafts = ShaftArrangement::single)
{
    static std::map<std::pair<Plant, ShaftArrangement>, OffDesignBasis> built;
    auto it = built.find({plant, shafts});
    // Looked up before emplacing because the arguments of emplace are evaluated even when the key
    // is present, which would make the basis again for nothing.
    if (it == built.end())
        it = built.emplace(std::make_pair(plant, shafts), OffDesignTest::handMadeBasis(OffDesignTest::cycle(plant), shafts)).first;
    return it->second;
}

class OffDesignViewTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        setSaveChooser({});
    }
    void TearDown() override
    {
        // A chooser set by a test may capture that test's local variables by reference, so it is
        // cleared here before another test could call it.
        setSaveChooser({});
        AppTest::TearDown();
    }

    // Builds on hand-made maps of the cycle they are given; the gate, when
    // set, holds a build back.
    void useFakeBuilds(OffDesignModel& model, std::shared_ptr<Gate> gate = nullptr, bool fail = false)
    {
        OffDesignModel::Solvers solvers;
        // The gate is captured by value, so the shared pointer keeps it alive as long as the
        // solver is. The two return statements yield a basis by value, which leaves the cached one
        // untouched.
        solvers.make = [this, gate, fail](const CycleResults& R, const std::optional<CompressorDesign>&,
                                          const std::optional<CompressorDesign>&, ShaftArrangement shafts) {
            // Counted before the gate, so a test can see that a build has started while it is
            // still being held.
            ++builds;
            if (gate) gate->wait();
            // Thrown after the gate, so a build that is both gated and failing would stay in
            // progress until the gate opens and fail only then.
            if (fail) throw OffDesignError("The compressor map has too few speed lines");
            for (Plant plant : {Plant::simple, Plant::recuperated, Plant::recompression, Plant::fired}) {
                // The address test is the quick path for the fixture's own cycle object; comparing
                // keys also recognises a copy of it. A cycle altered by a test matches neither and
                // gets a fresh basis below.
                if (&R == &OffDesignTest::cycle(plant) || OffDesignModel::key(R) == OffDesignModel::key(OffDesignTest::cycle(plant)))
                    return handMade(plant, shafts);
            }
            return OffDesignTest::handMadeBasis(R, shafts);
        };
        model.setSolvers(solvers);
    }

    // Atomic because the fake build increments it from a background call while the test reads it.
    // It is declared ahead of the model, so it is destroyed after the model whose solver refers to
    // it.
    std::atomic<int> builds{0};
    CycleModel cycle;
    CompressorModel compressor;
    OffDesignModel model;
};

// Matches the whole text exactly. isVisibleTo asks whether the label would show if the root were
// shown, so it rejects labels on hidden pages yet also works on a root that is not on screen
// itself.
QLabel* findLabel(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(root)) return label;
    }
    return nullptr;
}

} // namespace

TEST_F(OffDesignViewTest, TabsHaveTheirTitlesInOrder)
{
    const QStringList titles{"Operating point", "Part load", "Sweeps", "Envelope", "Compressor map", "Method"};
    // Checks both directions for each tab: the title from the tab, and the tab back from the
    // title.
    for (std::size_t i = 0; i < OffDesignView::allTabs.size(); ++i) {
        EXPECT_EQ(OffDesignView::title(OffDesignView::allTabs[i]), titles[static_cast<int>(i)]);
        EXPECT_EQ(OffDesignView::tabFromTitle(titles[static_cast<int>(i)]), OffDesignView::allTabs[i]);
    }
    // The lookup is case-sensitive: a title that differs in its first letter alone gives no tab.
    EXPECT_FALSE(OffDesignView::tabFromTitle(QStringLiteral("operating point")));
}

TEST_F(OffDesignViewTest, WithoutACycle)
{
    useFakeBuilds(model);
    OffDesignView view(model, cycle, compressor);
    view.resize(1200, 800);
    view.show();
    QTest::qWait(10);
    EXPECT_EQ(view.area(), OffDesignView::Area::noCycle);
    EXPECT_FALSE(view.exportAction()->isVisible());
    EXPECT_FALSE(view.rebuildAction()->isEnabled());
    EXPECT_EQ(view.panelTexts(), QStringList{QStringLiteral("Solve a cycle first.")});
    // Showing the page must not start a build when there is no cycle to build from.
    EXPECT_EQ(builds.load(), 0);
    EXPECT_TRUE(findLabel(&view, QStringLiteral("No cycle yet")));
}

// Follows one model through two pages in turn. The model outlives the first page, so the second
// finds a finished basis. Gates hold each build in progress long enough to inspect the page, which
// would otherwise race with the build finishing.
TEST_F(OffDesignViewTest, StatesOfABuildAndOfLostResults)
{
    auto gate = std::make_shared<Gate>();
    useFakeBuilds(model, gate);
    cycle.setResults(OffDesignTest::cycle(Plant::recuperated));
    {
        OffDesignView view(model, cycle, compressor);
        view.show();
        // Coming into view without a basis starts a build.
        ASSERT_TRUE(model.building());
        EXPECT_EQ(view.area(), OffDesignView::Area::building);
        EXPECT_TRUE(findLabel(&view, OffDesignView::buildingText));
        EXPECT_FALSE(view.rebuildAction()->isEnabled());
        EXPECT_TRUE(view.panelTexts().isEmpty()); // nothing while the first build runs
        gate->open();
        ASSERT_TRUE(waitFor([&] { return !model.building(); }));
        EXPECT_EQ(view.area(), OffDesignView::Area::tabs);
        EXPECT_TRUE(view.exportAction()->isVisible());
        EXPECT_TRUE(view.rebuildAction()->isEnabled());
        EXPECT_EQ(view.tab(), OffDesignView::Tab::point);
    }
    // Coming into view must have started exactly one build, and this count is the baseline for the
    // second page below.
    EXPECT_EQ(builds.load(), 1);
    {
        // Up to date: showing the page again builds nothing.
        OffDesignView view(model, cycle, compressor);
        view.show();
        QTest::qWait(10);
        EXPECT_EQ(builds.load(), 1);
        EXPECT_FALSE(view.panelTexts().contains(OffDesignView::cycleChangedText));

        // A rebuild while a basis is shown: progress on the right, the panel
        // keeps the old basis with the shafts picker disabled.
        auto held = std::make_shared<Gate>();
        // Replaces the solver with one on a closed gate. The finished basis stays in the model, so
        // just the coming rebuild is held.
        useFakeBuilds(model, held);
        // Moves off the first tab, so that finding the same tab after the rebuild proves it was
        // kept and not merely reset to the default.
        view.setTab(OffDesignView::Tab::envelope);
        view.rebuildAction()->trigger();
        EXPECT_EQ(view.area(), OffDesignView::Area::building);
        EXPECT_TRUE(view.panelTexts().contains(QStringLiteral("Plant (fixed at the design point)")));
        ASSERT_TRUE(view.shaftsPicker());
        EXPECT_FALSE(view.shaftsPicker()->isEnabled());
        held->open();
        ASSERT_TRUE(waitFor([&] { return !model.building(); }));
        EXPECT_TRUE(view.shaftsPicker()->isEnabled());
        EXPECT_EQ(view.tab(), OffDesignView::Tab::envelope); // the tab survives a rebuild

        // The cycle changes while the page stays open: a caption, no build.
        CycleResults moved = OffDesignTest::cycle(Plant::recuperated);
        // A change of one percent in net power is enough to put the held basis out of date with
        // the cycle, although the layout is the same.
        moved.W_net *= 1.01;
        const int before = builds.load();
        cycle.setResults(moved);
        // Gives the event loop a chance to run anything the change queued. Without it, a build
        // started late would escape the count on the next line.
        QTest::qWait(10);
        EXPECT_EQ(builds.load(), before);
        EXPECT_TRUE(view.panelTexts().contains(OffDesignView::cycleChangedText));

        // The results disappear: "No cycle yet", while the panel and the
        // export still serve the held basis.
        cycle.setResults(std::nullopt);
        EXPECT_EQ(view.area(), OffDesignView::Area::noCycle);
        EXPECT_TRUE(view.exportAction()->isVisible());
        EXPECT_FALSE(view.rebuildAction()->isEnabled());
        EXPECT_TRUE(view.panelTexts().contains(QStringLiteral("Plant (fixed at the design point)")));
    }
}

// Distinguishes a failed first build from having no cycle: the right side is empty and carries the
// error line, while the panel falls back to the same text as without a cycle because there is no
// basis to describe.
TEST_F(OffDesignViewTest, FailedBuildShowsItsMessage)
{
    useFakeBuilds(model, nullptr, true);
    cycle.setResults(OffDesignTest::cycle(Plant::recuperated));
    OffDesignView view(model, cycle, compressor);
    view.show();
    ASSERT_TRUE(waitFor([&] { return !model.building(); }));
    EXPECT_TRUE(view.errorLine()->isVisible());
    EXPECT_EQ(view.errorText()->text(), QStringLiteral("The compressor map has too few speed lines"));
    EXPECT_EQ(view.area(), OffDesignView::Area::empty);
    EXPECT_EQ(view.panelTexts(), QStringList{QStringLiteral("Solve a cycle first.")});
    EXPECT_FALSE(view.exportAction()->isVisible());
}

// Goes through three plants with a joint shaft, then changes one to a split shaft while the build
// is held, to separate what follows the chosen arrangement from what follows the finished basis.
TEST_F(OffDesignViewTest, PlantBoxPerLayoutAndShafts)
{
    struct Case {
        Plant plant;
        bool recompressorCaption;
        QString heatBox;
    };
    const Case cases[] = {
        {Plant::recuperated, false, QStringLiteral("Heat source")},
        {Plant::recompression, true, QStringLiteral("Heat source")},
        {Plant::fired, false, QStringLiteral("Burner")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.plant));
        // A new model for each plant has no basis, so showing its page starts a build of its own
        // and nothing carries over from the previous case.
        OffDesignModel local;
        useFakeBuilds(local);
        const CycleResults& R = OffDesignTest::cycle(c.plant);
        cycle.setResults(R);
        OffDesignView view(local, cycle, compressor);
        view.show();
        ASSERT_TRUE(waitFor([&] { return !local.building() && local.hasBasis(); }));
        const QStringList texts = view.panelTexts();
        EXPECT_EQ(texts.first(), QStringLiteral("Plant (fixed at the design point)"));
        // The expected sentence is put together from the raw results, which are in SI: watts
        // become kilowatts, fractions become percent and pascals become bar. A high pressure of
        // 20e6 Pa would read 200 bar.
        const QString summary = QString::fromStdString(fmt::sprintf(
            "%s cycle, %.1f kW net at %.1f %%; %.0f / %.0f bar; CO\u2082 %.2f kg/s.", std::string(rawValue(R.layout)),
            R.W_net / 1000, R.efficiency * 100, R.P_hi / 1e5, R.P_lo / 1e5, R.m_co2));
        EXPECT_TRUE(texts.contains(summary)) << summary.toStdString();
        EXPECT_TRUE(texts.contains(
            QStringLiteral("Compressor map: designed automatically for this cycle (same method as the Compressor page).")));
        // Only the start of the caption is compared, since the part after the semicolon depends on
        // the design.
        const bool hasRecompressor = std::any_of(texts.begin(), texts.end(), [](const QString& t) {
            return t.startsWith(QStringLiteral("Recompressor: designed automatically for its duty; "));
        });
        EXPECT_EQ(hasRecompressor, c.recompressorCaption);
        EXPECT_TRUE(texts.contains(c.heatBox));
        EXPECT_TRUE(texts.contains(QStringLiteral("Compressor(s), turbine and generator turn together.")));
        EXPECT_TRUE(view.row(QStringLiteral("Shaft speed")));
        if (c.plant == Plant::fired) {
            EXPECT_TRUE(view.row(QStringLiteral("Turbine inlet")));
            // With a burner the fuel is adjusted to hold the turbine inlet, so a source flow is
            // not an input and its row must be absent.
            EXPECT_FALSE(view.row(QStringLiteral("Flow")));
            EXPECT_TRUE(texts.contains(QStringLiteral("Fuel follows the load to hold the turbine inlet temperature.")));
        } else {
            EXPECT_TRUE(view.row(QStringLiteral("Flow")));
            EXPECT_TRUE(view.toggle(QStringLiteral("Limit turbine inlet to")));
        }
    }

    // Split shaft: the caption follows the model at once, the speed row
    // only once the basis itself is a split-shaft one.
    OffDesignModel local;
    auto gate = std::make_shared<Gate>();
    useFakeBuilds(local);
    cycle.setResults(OffDesignTest::cycle(Plant::recuperated));
    OffDesignView view(local, cycle, compressor);
    view.show();
    ASSERT_TRUE(waitFor([&] { return !local.building() && local.hasBasis(); }));
    // The first basis was built without a gate. From here on builds are held, which keeps the old
    // joint-shaft basis in place after the new arrangement is chosen.
    useFakeBuilds(local, gate);
    const int before = builds.load();
    view.shaftsPicker()->setCurrentIndex(1);
    // QComboBox emits activated only when a user picks an entry, not when the index is set from
    // code, so the signal is sent by hand.
    emit view.shaftsPicker()->activated(1);
    EXPECT_EQ(local.shafts(), ShaftArrangement::split);
    // The counter rises before the gate, so this waits for the build to have started, not for it
    // to have finished.
    ASSERT_TRUE(waitFor([&] { return builds.load() == before + 1; }));
    const QStringList splitTexts = view.panelTexts();
    EXPECT_TRUE(std::any_of(splitTexts.begin(), splitTexts.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("A drive turbine ("));
    }));
    // The old speed row is still there because the basis in use is still the joint-shaft one. It
    // changes name only after the gate opens.
    EXPECT_TRUE(view.row(QStringLiteral("Shaft speed")));
    gate->open();
    ASSERT_TRUE(waitFor([&] { return !local.building(); }));
    EXPECT_TRUE(view.row(QStringLiteral("Power-turbine speed")));
    EXPECT_FALSE(view.row(QStringLiteral("Shaft speed")));
}

// Checks that rows show display units while the condition keeps SI, first for rows that come and
// go with their toggles and then for typed values. The toggles come first because the cooling flow
// row tested later exists only once the hold on the compressor inlet is off.
TEST_F(OffDesignViewTest, RowsConvertForDisplayAndStoreSI)
{
    useFakeBuilds(model);
    cycle.setResults(OffDesignTest::cycle(Plant::recuperated));
    OffDesignView view(model, cycle, compressor);
    view.show();
    ASSERT_TRUE(waitFor([&] { return !model.building() && model.hasBasis(); }));

    // Hold rows follow their toggles.
    QCheckBox* hold = view.toggle(QStringLiteral("Hold compressor inlet temperature"));
    ASSERT_TRUE(hold);
    EXPECT_TRUE(hold->isChecked());
    EXPECT_TRUE(view.row(QStringLiteral("Compressor inlet")) && view.row(QStringLiteral("Max. cooling flow")));
    EXPECT_FALSE(view.row(QStringLiteral("Cooling flow")));
    hold->click();
    EXPECT_FALSE(model.condition()->holdCompressorInletTemperature);
    EXPECT_FALSE(view.row(QStringLiteral("Compressor inlet")));
    EXPECT_TRUE(view.row(QStringLiteral("Cooling flow")));
    QCheckBox* limit = view.toggle(QStringLiteral("Limit turbine inlet to"));
    limit->click();
    EXPECT_FALSE(model.condition()->holdTurbineInletTemperature);
    EXPECT_FALSE(view.row(QStringLiteral("Turbine inlet max.")));

    // One row to type into: its label, its unit in both systems, the text typed in US units, the
    // SI value expected in the condition, and a reader for the field that should receive it.
    struct Case {
        QString label;
        QString unitSI, unitUS;
        QString typedUS;
        double storedUS;
        std::function<double(const OffDesignCondition&)> field;
    };
    // 80 °F is (80 + 459.67) × 5 / 9, about 299.82 K, and 100 psi is about 689476 Pa. Percent rows
    // store fractions in both systems. The values 250 and -20 show that a row stores 2.5 and -0.2
    // as typed, without limiting them to a range of 0 to 100 %.
    const Case cases[] = {
        {"Inlet temperature", "°C", "°F", "80", (80 + 459.67) * 5 / 9,
         [](const OffDesignCondition& c) { return c.coolingTemperature; }},
        {"Throttle ΔP", "bar", "psi", "100", 100 * 6894.757293168,
         [](const OffDesignCondition& c) { return c.throttleDrop; }},
        {"Turbine bypass", "%", "%", "250", 2.5, [](const OffDesignCondition& c) { return c.bypassFraction; }},
        {"Cooling flow", "%", "%", "-20", -0.2, [](const OffDesignCondition& c) { return c.coolingFlowFraction; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // The cooling box's inlet row is the second "Inlet temperature".
        NumberRow* row = nullptr;
        // There is no break on purpose of the result: the last match wins, which picks the cooling
        // box's row where two rows share a label.
        for (NumberRow* r : view.rows()) {
            if (r->label() == c.label) row = r;
        }
        ASSERT_TRUE(row);
        EXPECT_EQ(row->unitText(), c.unitSI);
    }

    // Any text other than "US customary" is SI.
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("us customary"));
    EXPECT_EQ(view.units(), UnitSystem::si);
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("US customary"));
    EXPECT_EQ(view.units(), UnitSystem::us);
    EXPECT_TRUE(view.unitsSegment(UnitSystem::us)->isChecked());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        NumberRow* row = nullptr;
        for (NumberRow* r : view.rows()) {
            if (r->label() == c.label) row = r;
        }
        ASSERT_TRUE(row);
        EXPECT_EQ(row->unitText(), c.unitUS);
        row->field()->setText(c.typedUS);
        // setText clears the modified flag of a QLineEdit, so it is set again to make the field
        // look as if a user had typed into it.
        row->field()->setModified(true);
        EXPECT_TRUE(row->commit());
        // The tolerance is relative for large values and absolute near zero: about 7e-4 Pa for the
        // throttle drop, but about 1.2e-9 for the cooling flow of -0.2.
        EXPECT_NEAR(c.field(*model.condition()), c.storedUS, 1e-9 * (1 + std::abs(c.storedUS)));
    }
    // The heat-source inlet in °F shows the stored kelvin converted.
    NumberRow* heat = view.row(QStringLiteral("Inlet temperature"));
    const double T = model.condition()->heatSourceTemperature;
    EXPECT_EQ(heat->text(), NumberRow::formatNumber(T * 9 / 5 - 459.67, 6));
    // Not a number: nothing stored.
    const OffDesignCondition before = *model.condition();
    NumberRow* bypass = view.row(QStringLiteral("Turbine bypass"));
    bypass->field()->setText(QStringLiteral("abc"));
    bypass->field()->setModified(true);
    EXPECT_FALSE(bypass->commit());
    // The whole condition is compared, so a rejected entry may not disturb another field either.
    EXPECT_EQ(*model.condition(), before);
    // The settings object is shared by the whole process, so the unit system is put back for
    // whatever runs next.
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("SI"));
}

// Replaces the solve with a stub that counts, waits on the gate and returns the condition it was
// given. The count shows how many solves each action starts, and the returned condition shows
// which values they used.
TEST_F(OffDesignViewTest, SolvingByButtonShortcutAndReturn)
{
    auto gate = std::make_shared<Gate>();
    std::atomic<int> solves{0};
    useFakeBuilds(model);
    cycle.setResults(OffDesignTest::cycle(Plant::recuperated));
    OffDesignView view(model, cycle, compressor);
    view.show();
    ASSERT_TRUE(waitFor([&] { return !model.building() && model.hasBasis(); }));
    // These solvers name no build of their own, so they are installed only after the basis is
    // ready.
    OffDesignModel::Solvers solvers;
    // The counter is captured by reference and lives in this test, while the model belongs to the
    // fixture. Each solve is therefore waited for before the test ends.
    solvers.solve = [&, gate](const OffDesignBasis&, const OffDesignCondition& c) {
        ++solves;
        gate->wait();
        OffDesignPoint p;
        p.condition = c;
        p.converged = true;
        return p;
    };
    model.setSolvers(solvers);

    // Return in a number row: solved with the typed value, tab unchanged.
    view.setTab(OffDesignView::Tab::sweeps);
    NumberRow* bypass = view.row(QStringLiteral("Turbine bypass"));
    bypass->field()->setFocus();
    // Typing must replace the existing text. Without the selection the digits would be added to
    // what the row already shows.
    bypass->field()->selectAll();
    QTest::keyClicks(bypass->field(), QStringLiteral("10"));
    QTest::keyClick(bypass->field(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return solves.load() == 1; }));
    // The gate is still closed, so the solve is certain to be in progress while the button's text
    // and disabled state are checked.
    EXPECT_TRUE(model.solving());
    EXPECT_EQ(view.solveButton()->text(), QStringLiteral("Solving…"));
    EXPECT_FALSE(view.solveButton()->isEnabled());
    EXPECT_EQ(view.tab(), OffDesignView::Tab::sweeps);
    // The gate stays open from here, so the solves started by the button and the shortcut below
    // are not held.
    gate->open();
    ASSERT_TRUE(waitFor([&] { return !model.solving(); }));
    // 10 typed as percent is stored as 0.1, which proves that Return committed the row before the
    // solve read the condition.
    EXPECT_DOUBLE_EQ(model.point()->condition.bypassFraction, 0.1);
    EXPECT_EQ(view.solveButton()->text(), QStringLiteral("Solve operating point"));

    // The button and Ctrl+Return go to the operating point.
    view.solveButton()->click();
    EXPECT_EQ(view.tab(), OffDesignView::Tab::point);
    ASSERT_TRUE(waitFor([&] { return !model.solving(); }));
    view.setTab(OffDesignView::Tab::method);
    const int before = solves.load();
    // Qt delivers shortcuts to the active window, so the page is asked to become active before the
    // key is sent.
    view.activateWindow();
    QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !model.solving(); }));
    // Exactly one more: the key press must not reach both the shortcut and another handler and so
    // solve twice.
    EXPECT_EQ(solves.load(), before + 1);
    EXPECT_EQ(view.tab(), OffDesignView::Tab::point);

    // Reset puts the design condition back in the rows.
    view.resetButton()->click();
    EXPECT_EQ(model.condition()->bypassFraction, 0);
    EXPECT_EQ(view.row(QStringLiteral("Turbine bypass"))->text(), QStringLiteral("0"));
}

// Replaces the save dialog with a function, and covers its three outcomes in turn: cancelled,
// saved, and a path that cannot be written.
TEST_F(OffDesignViewTest, CsvExport)
{
    useFakeBuilds(model);
    cycle.setResults(OffDesignTest::cycle(Plant::recuperated));
    OffDesignView view(model, cycle, compressor);
    view.show();
    ASSERT_TRUE(waitFor([&] { return !model.building() && model.hasBasis(); }));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.csv"));

    // Stays empty unless the chooser is called, so it tells a cancelled dialog from one that was
    // never opened.
    std::optional<SaveRequest> asked;
    setSaveChooser([&](QWidget*, const SaveRequest& request) -> std::optional<QString> {
        asked = request;
        // No path means the user cancelled.
        return std::nullopt;
    });
    view.exportAction()->trigger();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->proposedName, QStringLiteral("Kelvara-off-design.csv"));
    EXPECT_FALSE(QFile::exists(path));

    setSaveChooser([&](QWidget*, const SaveRequest&) -> std::optional<QString> { return path; });
    view.exportAction()->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the comparison is byte for byte and would also
    // catch altered line endings.
    EXPECT_EQ(file.readAll().toStdString(), model.csvText());
    EXPECT_FALSE(view.saveMessage()->isVisibleTo(&view));

    // The parent folders do not exist inside the temporary directory, so opening the file for
    // writing fails.
    const QString unwritable = folder.filePath(QStringLiteral("missing/folder/out.csv"));
    setSaveChooser([&](QWidget*, const SaveRequest&) -> std::optional<QString> { return unwritable; });
    view.exportAction()->trigger();
    EXPECT_TRUE(view.saveMessage()->isVisibleTo(&view));
    EXPECT_TRUE(view.saveMessage()->text().startsWith(QStringLiteral("Could not save")));
}

// Uses the model's own solvers instead of the fakes, so the pictures show real results. That is
// why the waits run to two minutes for a build and five for a study.
TEST_F(OffDesignViewTest, Pictures)
{
    const QString folder = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KELVARA_SCREENSHOT_DIR not set";
    auto shoot = [&](OffDesignView& view, const QString& name) {
        // Lets pending layout and painting happen before the page is grabbed.
        QTest::qWait(50);
        view.grab().save(QDir(folder).filePath(name + ".png"));
    };
    struct Case {
        Plant plant;
        QString name;
        QString units;
    };
    const Case cases[] = {
        {Plant::recuperated, "OffDesign-recuperated-SI", "SI"},
        {Plant::recuperated, "OffDesign-recuperated-US", "US customary"},
        {Plant::fired, "OffDesign-fired", "SI"},
        {Plant::recompression, "OffDesign-recompression", "SI"},
    };
    for (const Case& c : cases) {
        AppSettings::instance().setUnitSystemRaw(c.units);
        OffDesignModel local;
        cycle.setResults(OffDesignTest::cycle(c.plant));
        OffDesignView view(local, cycle, compressor);
        view.resize(1230, 900);
        view.show();
        // Taken straight after showing the page, before waiting for the build, to catch the
        // progress state. One such picture is enough, so it is limited to the first case.
        if (c.plant == Plant::recuperated && c.units == "SI") shoot(view, "OffDesign-building");
        ASSERT_TRUE(waitFor([&] { return !local.building(); }, 120000));
        shoot(view, c.name);
        // The studies are slow, so they run just for the recuperated and recompression plants in
        // SI.
        if (c.plant != Plant::fired && c.units == "SI") {
            local.runPartLoad();
            view.setTab(OffDesignView::Tab::partLoad);
            // Waits for the first points rather than for the end, so that the next picture can
            // show a part-load run with some of its results in.
            ASSERT_TRUE(waitFor([&] { return !local.partLoad().empty(); }, 120000));
            shoot(view, c.name + "-part-load-running");
            ASSERT_TRUE(waitFor([&] { return !local.partLoadRunning(); }, 300000));
            shoot(view, c.name + "-part-load");
            local.runSweep();
            view.setTab(OffDesignView::Tab::sweeps);
            ASSERT_TRUE(waitFor([&] { return !local.sweepRunning(); }, 300000));
            shoot(view, c.name + "-sweep");
            local.computeEnvelope();
            view.setTab(OffDesignView::Tab::envelope);
            ASSERT_TRUE(waitFor([&] { return !local.envelopeRunning(); }, 300000));
            shoot(view, c.name + "-envelope");
            view.setTab(OffDesignView::Tab::map);
            shoot(view, c.name + "-map");
            view.setTab(OffDesignView::Tab::method);
            shoot(view, c.name + "-method");
        }
    }
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("SI"));
    cycle.setResults(std::nullopt);
    // A new model holds no basis. The ones above would still have theirs, and their panel would go
    // on describing it after the cycle was cleared.
    OffDesignModel local;
    OffDesignView view(local, cycle, compressor);
    view.resize(1230, 900);
    view.show();
    shoot(view, "OffDesign-no-cycle");
}

// Identifies a tab's body by its widget pointer: the same pointer means the body was kept, a
// different one that it was built again. The body should be replaced only when its study has
// changed and the tab is shown.
TEST_F(OffDesignViewTest, ATabBuildsItsBodyWhenShownAfterItsStudyChanged)
{
    useFakeBuilds(model);
    cycle.setResults(OffDesignTest::cycle(Plant::recuperated));
    OffDesignView view(model, cycle, compressor);
    view.resize(1230, 900);
    view.show();
    ASSERT_TRUE(waitFor([&] { return model.hasBasis() && !model.building(); }));
    // Looked up afresh at each call, because the body may have been replaced and a stored pointer
    // would then refer to the old one.
    auto sweeps = [&] { return view.tabContent(OffDesignView::Tab::sweeps)->findChild<SweepsTab*>(); };
    view.setTab(OffDesignView::Tab::sweeps);
    SweepsTab* empty = sweeps();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->powerChart(), nullptr);

    // The sweep ends while another tab is shown: its tab waits.
    view.setTab(OffDesignView::Tab::point);
    model.runSweep();
    ASSERT_TRUE(waitFor([&] { return !model.sweepRunning(); }, 120000));
    ASSERT_FALSE(model.sweepPoints().empty());
    // Gives the page time to react to the finished sweep, so the check below would notice a hidden
    // tab being rebuilt too early.
    QTest::qWait(20);
    EXPECT_EQ(sweeps(), empty);

    // Shown, it has the swept points.
    view.setTab(OffDesignView::Tab::sweeps);
    SweepsTab* swept = sweeps();
    ASSERT_NE(swept, nullptr);
    EXPECT_NE(swept, empty);
    EXPECT_NE(swept->powerChart(), nullptr);
    // Shown again with nothing new, it is kept.
    view.setTab(OffDesignView::Tab::method);
    view.setTab(OffDesignView::Tab::sweeps);
    EXPECT_EQ(sweeps(), swept);
}

TEST_F(OffDesignViewTest, MethodTabHasItsNineParagraphs)
{
    OffDesignView view(model, cycle, compressor);
    // Neither a cycle nor a shown page is needed: the method text is there without a basis.
    QWidget* method = view.tabContent(OffDesignView::Tab::method);
    QStringList texts;
    for (QLabel* label : method->findChildren<QLabel*>(QStringLiteral("paragraph"))) texts << label->text();
    ASSERT_EQ(texts.size(), 9);
    for (const QString& text : texts) EXPECT_TRUE(text.startsWith(QStringLiteral("\u2022 ")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("(from the compressor design)")));
    EXPECT_FALSE(texts.join(' ').contains(QStringLiteral("Phase")));
    EXPECT_TRUE(findLabel(method, QStringLiteral("How the off-design point is found")));
}

TEST_F(OffDesignViewTest, CompressorMapLinesRunsAndCaption)
{
    // A copy, because the calibration is changed next and the cached basis is shared with other
    // tests.
    OffDesignBasis basis = handMade(Plant::recuperated);
    // Chosen to show rounding to three decimals: 1.02 gains a zero and reads 1.020, while 0.98765
    // rounds up to 0.988.
    basis.calibration.head = 1.02;
    basis.calibration.eta = 0.98765;
    EXPECT_EQ(CompressorMapText::caption(basis),
              QStringLiteral("Grey: speed lines 50\u2013120 % from the compressor design (stable part). Points: the "
                             "operating points from the part-load runs and sweeps, placed by their inlet volume flow. "
                             "Map anchored to the cycle design point (head \u00d7 1.020, efficiency \u00d7 0.988)."));
    EXPECT_EQ(CompressorMapText::speedLabel(1.05), QStringLiteral("105 %"));
    EXPECT_EQ(CompressorMapText::speedLabel(0.5), QStringLiteral("50 %"));

    // The runs drawn: point series other than the design point.
    auto legend = [](QChart* chart) {
        QStringList names;
        for (QAbstractSeries* series : chart->series()) {
            // Speed lines are not scatter series, so they drop out by type. The design point is
            // one and has to be left out by name.
            if (series->type() == QAbstractSeries::SeriesTypeScatter && series->name() != QStringLiteral("Design"))
                names << series->name();
        }
        return names;
    };
    CompressorMapTab bare(basis, {}, {});
    EXPECT_TRUE(legend(bare.chart()).isEmpty());
    // One series for each speed line and one for the design point; runs without points add no
    // empty series.
    EXPECT_EQ(bare.chart()->series().size(), static_cast<qsizetype>(basis.mapLines.size() + 1));

    OffDesignPoint converged = basis.designPoint;
    OffDesignPoint failed = basis.designPoint;
    failed.converged = false;
    std::map<ControlStrategy, std::vector<OffDesignPoint>> partLoad{
        {ControlStrategy::speed, {converged, failed}}, {ControlStrategy::inventory, {converged}}};
    CompressorMapTab runs(basis, partLoad, {converged, converged});
    // Inventory control comes first although the speed strategy was written first above, so the
    // order does not depend on how the runs were listed. The sweep follows the part-load runs.
    EXPECT_EQ(legend(runs.chart()), (QStringList{"Inventory control", "Variable speed", "Sweep"}));
}

// Checks the labels and the limit rule on plain values first, then runs a stubbed envelope to see
// the same rule applied on the tab.
TEST_F(OffDesignViewTest, EnvelopeLabelsAndStrictLimits)
{
    using EnvelopeText::outsideEnvelope;
    using EnvelopeText::seriesLabel;
    // Stored in kelvin and shown in the chosen system: 823.15 K is 550 °C, and 873.15 K is 600 °C
    // or 1112 °F. The flag changes the prefix alone.
    EXPECT_EQ(seriesLabel(823.15, false, UnitSystem::si), QStringLiteral("Source 550 °C"));
    EXPECT_EQ(seriesLabel(823.15, true, UnitSystem::si), QStringLiteral("TIT 550 °C"));
    EXPECT_EQ(seriesLabel(873.15, false, UnitSystem::us), QStringLiteral("Source 1112 °F"));

    OffDesignPoint p;
    p.converged = true;
    p.P_hi = 20e6;
    p.surgeMargin = 0.0499999;
    EXPECT_TRUE(outsideEnvelope(p, 20e6));
    // Both values now sit exactly on their limits, a surge margin of 0.05 and 1.05 times the
    // design pressure, here 21e6 Pa. Neither counts as outside, because the comparisons are
    // strict.
    p.surgeMargin = 0.05;
    p.P_hi = 1.05 * 20e6;
    EXPECT_FALSE(outsideEnvelope(p, 20e6));
    // About 21 Pa above the limit of 21e6 Pa is already outside, so there is no added tolerance.
    p.P_hi = 1.05 * 20e6 * 1.000001;
    EXPECT_TRUE(outsideEnvelope(p, 20e6));
    // The pressure is still too high, but a point that did not converge has no meaningful state to
    // judge and is not counted.
    p.converged = false;
    EXPECT_FALSE(outsideEnvelope(p, 20e6));

    // On the tab: one cross per converged point outside, the rule at the
    // design cooling temperature.
    useFakeBuilds(model);
    OffDesignModel::Solvers solvers;
    // Stands in for the cooling temperature sweep: it returns one point per requested value, each
    // a copy of the design point, so that the surge margin alone decides which are outside.
    solvers.sweep = [](const OffDesignBasis& basis, OffDesignVariable, const std::vector<double>& values,
                       const OffDesignCondition& c) {
        std::vector<OffDesignPoint> points;
        for (double v : values) {
            OffDesignPoint q = basis.designPoint;
            q.condition = c;
            q.condition.coolingTemperature = v;
            // More than 12 K above the design cooling temperature the margin is 0.01, below the
            // limit of 0.05, so the point gets a cross. At 0.5 the others are well inside.
            q.surgeMargin = v > basis.design.inputsUsed.T_cool_in + 12 ? 0.01 : 0.5;
            points.push_back(q);
        }
        return points;
    };
    model.setSolvers(solvers);
    model.rebuild(OffDesignTest::cycle(Plant::recuperated), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !model.building(); }));
    model.computeEnvelope();
    ASSERT_TRUE(waitFor([&] { return !model.envelopeRunning(); }));
    EnvelopeTab tab(model, *model.basis(), UnitSystem::si);
    ASSERT_TRUE(tab.chart());
    EXPECT_EQ(tab.crosses().size(), 5u); // the +15 K point of each record
    // The rule is drawn on an axis in °C, so the stored kelvin value is shifted by 273.15.
    EXPECT_DOUBLE_EQ(tab.designRule(), model.basis()->design.inputsUsed.T_cool_in - 273.15);
}
