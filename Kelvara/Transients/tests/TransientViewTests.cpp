// The transients page on the offscreen platform with real models: the
// availability texts, the Run rule, the upkeep of the plant model, the
// number rows, Reset settings, the case picker, the plant line, the CSV
// export, the result-area states and the result view.
//
// With KELVARA_SCREENSHOT_DIR set, the end-to-end test saves pictures of the
// page at each stage there (for a look under a real display server).
#include "Kelvara/Transients/TransientView.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "OffDesign/tests/OffDesignFixtures.hpp"

#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/Transients/TransientCharts.hpp"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <QXYSeries>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>

namespace {

using OffDesignTest::Plant;
using State = TransientView::ResultState;

// Runs the event loop in 5 ms steps until `done` holds, so signals from background work are
// delivered meanwhile. The limit is approximate, since a step can take longer than 5 ms. Returns
// false on a timeout, so callers must check the result.
template <class Predicate>
bool waitFor(Predicate done, int ms = 60000)
{
    for (int i = 0; i < ms / 5 && !done(); ++i) QTest::qWait(5);
    // Asked once more, for a condition that came true during the last wait.
    return done();
}

const CycleResults& recuperated() { return OffDesignTest::cycle(Plant::recuperated); }

const OffDesignBasis& handMade()
{
    // Built once. The fake builds below copy it and change the copy, so the shared basis stays as
    // it is.
    static const OffDesignBasis basis = OffDesignTest::handMadeBasis(recuperated(), ShaftArrangement::single);
    return basis;
}

// Plant-model builds that count their calls and, while `held`, wait to be
// released. The basis they hand back carries the cycle, layout and shafts
// they were asked for.
struct Builds {
    // Behind a pointer, so copies of Builds and the solver made from it share one counter and the
    // test sees the calls made in the background.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
    // Made from `release`, which therefore has to be declared first. Opening is for good: after
    // open(), later builds pass the gate without waiting.
    std::shared_future<void> gate = release->get_future().share();
    bool held = false;
    int holdFrom = 1; // while held, the builds from this one on wait

    OffDesignModel::Solvers solvers() const
    {
        OffDesignModel::Solvers s;
        // `held` and `holdFrom` are copied here. Set both before passing the Builds to Models; a
        // later change has no effect on the solver already made.
        s.make = [calls = calls, gate = gate, held = held, holdFrom = holdFrom](
                     const CycleResults& results, const std::optional<CompressorDesign>&,
                     const std::optional<CompressorDesign>&, ShaftArrangement shafts) {
            // Numbered before the gate, so a waiting build is already counted. With holdFrom = 2
            // the first build goes through and the second waits, which gives a page that holds a
            // basis and is building at once.
            const int call = ++*calls;
            if (held && call >= holdFrom) gate.wait();
            OffDesignBasis basis = handMade();
            // The page judges layout and shafts by the basis, so a fake that kept the hand-made
            // values would hide a changed cycle or shaft setting from it.
            basis.design = results;
            basis.layout = results.layout;
            basis.shafts = shafts;
            return basis;
        };
        return s;
    }
    // Const because only the shared promise changes. It may be called once for a Builds and all
    // its copies: a second set_value() throws.
    void open() const { release->set_value(); }
};

// A result that names its scenario, with a trip event and a sample.
TransientResult marked(TransientScenario scenario)
{
    TransientResult r;
    r.scenario = scenario;
    TransientSample s;
    s.t = 1;
    s.speed = 1;
    r.samples.push_back(s);
    r.summary = {{"Peak speed", "100.0 %"}};
    return r;
}

// The page's four models, owned by the test as the main window owns them.
struct Models {
    // A TransientView is given references to these models, so a Models has to be declared before
    // the Page that uses it and so outlive it.
    CycleModel cycle;
    OffDesignModel offDesign;
    TransientModel transient;
    CompressorModel compressor;

    // Replaces the two slow parts, the plant-model build and the simulator, and leaves the models
    // themselves real. Tests that need the real simulator set an empty runner afterwards.
    explicit Models(const Builds& builds = Builds())
    {
        offDesign.setSolvers(builds.solvers());
        transient.setRunner([](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario scenario,
                               const TransientSettings&, const TransientModel::Ratings&) { return marked(scenario); });
    }
    // A stored result of `scenario`.
    void store(TransientScenario scenario)
    {
        transient.selectScenario(scenario);
        // Goes straight to the model, past the page and its Run rule, so a result can be stored
        // with no cycle or plant model. The fake runner ignores the basis and the empty section
        // list.
        transient.run(handMade(), {});
        ASSERT_TRUE(waitFor([&] { return !transient.running(); }));
    }
};

// Owns a view and finds its parts by object name. `page->` reaches the view's own methods, `page.`
// the helpers here.
struct Page {
    std::unique_ptr<TransientView> view;

    // With `shown` false the page is built but stays hidden, which matters because showing it is
    // what starts the upkeep of the plant model.
    Page(Models& m, bool shown = true)
        : view(std::make_unique<TransientView>(m.transient, m.offDesign, m.cycle, m.compressor))
    {
        view->resize(1200, 900);
        if (shown) view->show();
        // Lets pending events, such as those from showing, be handled before the test looks at the
        // page.
        QCoreApplication::processEvents();
    }
    TransientView* operator->() const { return view.get(); }

    template <class T>
    T* child(const QString& name) const
    {
        T* found = view->findChild<T*>(name);
        // Not fatal: a missing child is reported with its name, but null is still returned, and
        // the caller will crash on it right after the message.
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // A row's object name is its label, so changing a label on the page also means changing it in
    // these tests.
    NumberRow* row(const QString& label) const { return child<NumberRow>(label); }
    QAction* runAction() const { return child<QAction>("run"); }
    QPushButton* runButton() const { return child<QPushButton>("runButton"); }
    QComboBox* casePicker() const { return child<QComboBox>("casePicker"); }
    QString text(const QString& name) const { return child<QLabel>(name)->text(); }
    // Asks whether the widget would show if the page did, so the answer also holds for a page that
    // was never shown.
    bool visible(const QString& name) const { return child<QWidget>(name)->isVisibleTo(view.get()); }
};

// Types `text` into a row as a user would and leaves the field.
void type(NumberRow* row, const QString& text)
{
    row->field()->setText(text);
    // setText() clears the modified mark that real typing leaves, so it is set again before the
    // commit.
    row->field()->setModified(true);
    row->commit();
}

class TransientViewTest : public AppTest {
protected:
    void TearDown() override
    {
        // The chooser and the unit system outlive a test. A chooser may hold references to locals
        // of the finished test, and a unit system left at US customary would change the texts the
        // next one expects.
        setSaveChooser({});
        AppSettings::instance().remove(AppSettings::unitSystemKey);
    }

    static void built(Models& m)
    {
        ASSERT_TRUE(waitFor([&] { return !m.offDesign.building(); }));
        // The end of a build does not mean success, so the basis is checked too.
        ASSERT_TRUE(m.offDesign.basis());
    }
};

} // namespace

// Two reasons can apply at once, and then the layout is named rather than the shafts: switching to
// a single shaft would not help a recompression cycle. No basis at all gives no message.
TEST_F(TransientViewTest, AvailabilityTextsAndTheirPrecedence)
{
    EXPECT_FALSE(TransientView::availabilityMessage(nullptr));
    const QString recompression =
        "Transients are modelled for the simple and recuperated layouts; this cycle is recompression.";
    const QString split = "Transients are modelled for a single shaft: set Shafts to single shaft on the Off-Design page.";
    struct Case {
        CycleLayout layout;
        ShaftArrangement shafts;
        std::optional<QString> message;
    };
    for (const Case& c : {Case{CycleLayout::simple, ShaftArrangement::single, std::nullopt},
                          Case{CycleLayout::recuperated, ShaftArrangement::single, std::nullopt},
                          Case{CycleLayout::recuperated, ShaftArrangement::split, split},
                          Case{CycleLayout::recompression, ShaftArrangement::single, recompression},
                          Case{CycleLayout::recompression, ShaftArrangement::split, recompression}}) {
        OffDesignBasis basis = handMade();
        basis.layout = c.layout;
        basis.shafts = c.shafts;
        EXPECT_EQ(TransientView::availabilityMessage(&basis), c.message)
            << rawValue(c.layout) << " / " << rawValue(c.shafts);
    }

    // On the page: the message under the plant line, orange, and no Run.
    Models m;
    CycleResults r = recuperated();
    // Only the layout is changed. The fake build copies it into the basis, and that is where the
    // page finds it.
    r.layout = CycleLayout::recompression;
    m.cycle.setResults(r);
    Page page(m);
    built(m);
    EXPECT_TRUE(page.visible("availabilityMessage"));
    EXPECT_EQ(page.text("availabilityMessage"), recompression);
    EXPECT_FALSE(page.runButton()->isEnabled());
    // The empty results say why Run is off rather than asking for a press.
    EXPECT_FALSE(page.text("noRunDescription").contains("press Run"));
    EXPECT_TRUE(page.text("noRunDescription").startsWith(recompression));
}

// Run is offered only with a basis, no availability message, no build going and no run going. Each
// case breaks one condition, except the first, which breaks none. The action, the button and
// runEnabled() must agree, since the user can start a run in more than one way.
TEST_F(TransientViewTest, RunRuleOverRunningNoBasisMessageAndBuilding)
{
    struct Case {
        const char* name;
        // Brings the page into the case's state; returns what lets it go.
        std::function<std::function<void()>(Models&, Builds&, Page&)> twist;
        bool enabled;
    };
    // For the cases that hold nothing back, so the loop can call the release without asking.
    const auto nothing = [] {};
    const std::vector<Case> cases{
        {"plant model ready", [&](Models&, Builds&, Page&) -> std::function<void()> { return nothing; }, true},
        {"no basis",
         [&](Models&, Builds&, Page& page) -> std::function<void()> {
             // With no cycle there is nothing to build from, so the build button is off as well.
             EXPECT_FALSE(page.child<QPushButton>("buildPlantModel")->isEnabled());
             return nothing;
         },
         false},
        {"split shaft",
         [&](Models& m, Builds&, Page& page) -> std::function<void()> {
             m.offDesign.setShafts(ShaftArrangement::split);
             // Changing the shafts does not by itself make the page build, so the upkeep is called
             // by hand. The wait is for the split-shaft basis that brings the message.
             page->ensurePlantModel();
             EXPECT_TRUE(waitFor([&] { return !m.offDesign.building(); }));
             return nothing;
         },
         false},
        {"building",
         [&](Models& m, Builds& builds, Page&) -> std::function<void()> {
             CycleResults changed = recuperated();
             // One percent is enough to change the key of the cycle, and the page, being shown,
             // starts the second build at once.
             changed.W_net *= 1.01;
             m.cycle.setResults(changed); // the basis of the old cycle is still held
             EXPECT_TRUE(m.offDesign.building());
             EXPECT_TRUE(m.offDesign.basis());
             // Captures a copy of `builds`, which works because the copy shares the promise the
             // solver waits on.
             return [builds] { builds.open(); };
         },
         false},
        {"running",
         [&](Models& m, Builds&, Page& page) -> std::function<void()> {
             auto gate = std::make_shared<std::promise<void>>();
             std::shared_future<void> wait = gate->get_future().share();
             // Set only now, after the plant model is ready, so the run started below stays under
             // way until the returned function opens the gate.
             m.transient.setRunner([wait](const OffDesignBasis&, const TransientModel::Sections&,
                                          TransientScenario s, const TransientSettings&, const TransientModel::Ratings&) {
                 wait.wait();
                 return marked(s);
             });
             page->runScenario();
             EXPECT_TRUE(m.transient.running());
             EXPECT_EQ(page.runButton()->text(), QString::fromUtf8("Simulating\u2026"));
             return [gate] { gate->set_value(); };
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Builds builds;
        // Only this case holds its build. With holdFrom = 2, the first one still finishes and
        // supplies the old basis.
        builds.held = std::string(c.name) == "building";
        builds.holdFrom = 2;
        Models m(builds);
        const bool solved = std::string(c.name) != "no basis";
        if (solved) m.cycle.setResults(recuperated());
        Page page(m);
        if (solved) built(m);
        // Checked before the twist, so the changed text in the running case is known to come from
        // the run.
        EXPECT_EQ(page.runButton()->text(), "Run");
        const std::function<void()> release = c.twist(m, builds, page);
        EXPECT_EQ(page->runEnabled(), c.enabled);
        EXPECT_EQ(page.runAction()->isEnabled(), c.enabled);
        EXPECT_EQ(page.runButton()->isEnabled(), c.enabled);
        // Must come before the wait below, which would otherwise time out with the work still held
        // at its gate.
        release();
        EXPECT_TRUE(waitFor([&] { return !m.transient.running() && !m.offDesign.building(); }));
    }
}

// The key made from the cycle and the shafts decides whether the plant model is out of date. A
// change of key clears the stored transients at once and starts a build. The first key a new page
// sees, or a basis that already matches, must do neither, or opening the page would throw results
// away.
TEST_F(TransientViewTest, UpkeepBuildsOnShowAndOnAKeyChangeButNotForTheFirstKeyOrAMatchingBasis)
{
    Builds builds;
    builds.open();
    Models m(builds);
    m.cycle.setResults(recuperated());

    // Created with a cycle: the first key seen is no change.
    Page page(m, false);
    EXPECT_EQ(*builds.calls, 0);
    // The page is still hidden, and the button is offered because there is a cycle but no plant
    // model yet.
    EXPECT_TRUE(page.visible("buildPlantModel"));
    // Shown: the plant model is built for the cycle.
    page->show();
    built(m);
    EXPECT_EQ(*builds.calls, 1);
    EXPECT_FALSE(page.visible("buildPlantModel"));

    // Something to lose: the checks below show whether the unneeded upkeep would have cleared it.
    m.store(TransientScenario::loadReduction);
    // The same cycle stored again, and the page shown again: nothing to do.
    m.cycle.setResults(recuperated());
    // A second page on the same models, shown at once. It finds a matching basis and leaves both
    // the build count and the stored result alone.
    Page again(m);
    EXPECT_EQ(*builds.calls, 1);
    EXPECT_EQ(m.transient.results().size(), 1u);
    ASSERT_TRUE(m.transient.result());

    struct Case {
        const char* name;
        std::function<void()> change;
        bool byShow; // the page notices on showing (the key of the cycle is the same)
    };
    const std::vector<Case> cases{
        {"cycle", [&] {
             CycleResults changed = recuperated();
             changed.P_hi *= 1.001;
             m.cycle.setResults(changed);
         }, false},
        {"shafts", [&] { m.offDesign.setShafts(ShaftArrangement::split); }, true},
    };
    // Builds so far. The cases run on the same models one after the other, so the count goes to 2
    // with the cycle and to 3 with the shafts.
    int expected = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each case, because the change in the case before has emptied the
        // results.
        m.store(TransientScenario::coolingLoss);
        c.change();
        // A temporary page, shown by its constructor and gone at the end of this line. That one
        // showing is enough for the changed shafts to be noticed.
        if (c.byShow) Page(m).view.reset();
        ++expected;
        EXPECT_EQ(*builds.calls, expected);
        // Cleared at once, without waiting for the build.
        EXPECT_TRUE(m.transient.results().empty());
        EXPECT_FALSE(m.transient.result());
        built(m);
        // The finished basis carries the key of the present cycle and shafts, so the next upkeep
        // finds a match and starts nothing.
        EXPECT_EQ(m.offDesign.cycleKey(), OffDesignModel::buildKey(*m.cycle.results(), m.offDesign.shafts()));
    }
    EXPECT_EQ(page->resultState(), State::noRun);

    // Without a cycle no build starts, and the button says why it is off.
    m.cycle.setResults(std::nullopt);
    EXPECT_EQ(*builds.calls, expected);
}

// While a build runs, further requests are dropped, not queued. The end of the build triggers one
// more upkeep, which looks at the cycle as it is by then, so the plant model ends up right after
// one extra build, however many changes came in between.
TEST_F(TransientViewTest, NoSecondBuildWhileBuildingAndTheSkippedUpkeepRunsWhenTheBuildEnds)
{
    Builds builds;
    // Set before the Models is made. holdFrom stays 1, so the very first build waits.
    builds.held = true;
    Models m(builds);
    // Solving the cycle while the page is up: the key leaves the empty text.
    Page page(m);
    EXPECT_FALSE(page.child<QPushButton>("buildPlantModel")->isEnabled());
    m.cycle.setResults(recuperated());
    // The count goes up on the build's own thread, perhaps a little after building() turns true,
    // hence the wait.
    ASSERT_TRUE(waitFor([&] { return *builds.calls == 1; }));
    EXPECT_TRUE(m.offDesign.building());
    EXPECT_TRUE(page.visible("plantBuilding"));
    EXPECT_EQ(page->resultState(), State::building);

    // Showing the page again, and a changed cycle, while the build runs.
    Page(m).view.reset();
    CycleResults changed = recuperated();
    changed.m_co2 *= 1.01;
    m.cycle.setResults(changed);
    // Time for a wrong second build to start and be counted; without it the check below could pass
    // too early.
    QTest::qWait(20);
    EXPECT_EQ(*builds.calls, 1);

    // When the build ends the skipped upkeep builds for the changed cycle.
    builds.open();
    // Both conditions are needed: between the two builds building() may be false for a moment,
    // while the count is still 1.
    ASSERT_TRUE(waitFor([&] { return *builds.calls == 2 && !m.offDesign.building(); }));
    EXPECT_EQ(m.offDesign.cycleKey(), OffDesignModel::buildKey(changed, ShaftArrangement::single));
    ASSERT_TRUE(m.offDesign.basis());
    // The fake build copies the cycle it was given into the basis, so this value shows that the
    // second build used the changed cycle.
    EXPECT_DOUBLE_EQ(m.offDesign.basis()->design.m_co2, changed.m_co2);
    // Again a pause, this time to catch a third build: the end of the second one must find nothing
    // left to do.
    QTest::qWait(20);
    EXPECT_EQ(*builds.calls, 2);
}

// The rows show one thing and store another: percent against fractions, 0 against unset, and the
// chosen units against SI. The checks go both ways, from the stored value to the text and from the
// typed text to the stored value.
TEST_F(TransientViewTest, NumberRowsStorePercentagesAsFractionsAndUnsetOptionalsAtOrBelowZero)
{
    Models m;
    Page page(m);
    EXPECT_EQ(page.row("Overspeed")->text(), "110"); // a stored 1.1
    EXPECT_EQ(page.row("Overspeed")->unitText(), "% speed");
    EXPECT_EQ(page.row("High pressure")->text(), "108");
    EXPECT_EQ(page.row("Inertia constant H")->text(), "0.6");

    // 108 % is stored as 1.08.
    type(page.row("Overspeed"), "108");
    EXPECT_DOUBLE_EQ(m.transient.settings().overspeedTrip, 1.08);
    type(page.row("High pressure"), "120");
    EXPECT_DOUBLE_EQ(m.transient.settings().highPressureTrip, 1.2);
    // No bounds: the engine refuses what it cannot run.
    type(page.row("Inertia constant H"), "-2");
    EXPECT_DOUBLE_EQ(m.transient.settings().inertiaH, -2);

    using Field = std::optional<double> TransientSettings::*;
    struct Case {
        const char* label;
        Field field;
    };
    for (const Case& c : {Case{"Inventory rate", &TransientSettings::inventoryRate},
                          Case{"Heater", &TransientSettings::heaterMetal},
                          Case{"Recuperator", &TransientSettings::recuperatorMetal},
                          Case{"Gas cooler", &TransientSettings::coolerMetal}}) {
        SCOPED_TRACE(c.label);
        NumberRow* row = page.row(QString::fromUtf8(c.label));
        // An unset value reads as 0, and typing 0 unsets it again, so what the user sees stays
        // consistent.
        EXPECT_EQ(row->text(), "0");
        type(row, "12.5");
        EXPECT_EQ(m.transient.settings().*c.field, 12.5);
        for (const char* typed : {"0", "-3"}) {
            type(row, QString::fromUtf8(typed));
            EXPECT_FALSE((m.transient.settings().*c.field).has_value()) << typed;
            EXPECT_EQ(row->text(), "0");
        }
        // Not a number: nothing is stored.
        type(row, "4");
        // The 4 before it is the reference: after "four" the setting must still be 4, neither
        // unset nor 0. Comparing an empty optional with 4.0 gives false, so that case would fail
        // too.
        type(row, "four");
        EXPECT_EQ(m.transient.settings().*c.field, 4.0);
    }

    // In US customary the masses, the fill rate and the temperature rates read
    // in US units at once and store SI; SI keeps the stored units.
    AppSettings::instance().setUnitSystemRaw("US customary");
    EXPECT_EQ(page.row("Heater")->text(), "8.81849"); // the 4 kg above
    struct UsCase {
        const char* label;
        const char* unit;
        const char* typed;
        std::function<double(const TransientSettings&)> stored;
        double expected;
    };
    // 360 lb/h is 0.1 lb/s, so 0.045359237 kg/s. The two temperature values are differences,
    // converted by 5/9 without the offset of 32: 18 °F/min is 10 K/min and 9 °F above is 5 K
    // above.
    for (const UsCase& c :
         {UsCase{"Heater", "lb", "100", [](const TransientSettings& s) { return s.heaterMetal.value_or(0); }, 45.359237},
          UsCase{"Gas cooler", "lb", "100", [](const TransientSettings& s) { return s.coolerMetal.value_or(0); }, 45.359237},
          UsCase{"Inventory rate", "lb/h", "360",
                 [](const TransientSettings& s) { return s.inventoryRate.value_or(0); }, 0.045359237},
          UsCase{"Heat-up rate", "\u00b0F/min", "18", [](const TransientSettings& s) { return s.heatUpRate; }, 10},
          UsCase{"Turbine inlet", "\u00b0F above", "9",
                 [](const TransientSettings& s) { return s.turbineInletTripMargin; }, 5}}) {
        SCOPED_TRACE(c.label);
        NumberRow* row = page.row(QString::fromUtf8(c.label));
        EXPECT_EQ(row->unitText(), QString::fromUtf8(c.unit));
        type(row, QString::fromUtf8(c.typed));
        // Relative to the expected value, since these range from about 0.045 to 45.
        EXPECT_NEAR(c.stored(m.transient.settings()), c.expected, 1e-9 * c.expected);
        // The number typed comes back as typed: the way to SI and back must not leave a trail of
        // decimals.
        EXPECT_EQ(row->text(), QString::fromUtf8(c.typed));
    }
    AppSettings::instance().setUnitSystemRaw("SI");
    EXPECT_EQ(page.row("Heater")->unitText(), "kg");
    // The 100 lb typed above, shown with six digits. Switching units changes the text only, not
    // the stored mass.
    EXPECT_EQ(page.row("Heater")->text(), "45.3592");
    EXPECT_EQ(page.row("Inventory rate")->unitText(), "kg/s");
    EXPECT_EQ(page.row("Heat-up rate")->unitText(), "K/min");
    EXPECT_EQ(page.row("Heat-up rate")->text(), "10");

    auto* mode = page.child<QComboBox>("loadFollowing");
    ASSERT_EQ(mode->count(), 3);
    EXPECT_EQ(mode->itemText(0), "Inventory");
    EXPECT_EQ(mode->currentText(), "Bypass, then inventory");
    // Qt emits activated() when a user picks an entry, not when code sets the index, so the test
    // emits it. The same holds for the case picker in the tests below.
    emit mode->activated(1);
    EXPECT_EQ(m.transient.settings().loadFollowing, LoadFollowing::bypass);
}

// Reset puts back the settings and nothing else: the chosen case and the stored results belong to
// the user's work, not to the settings.
TEST_F(TransientViewTest, ResetSettingsIsSilentAtDefaultsAndKeepsScenarioAndResults)
{
    Models m;
    Page page(m);
    QSignalSpy changes(&m.transient, &TransientModel::settingsChanged);
    // Already at the defaults, so there is nothing to announce.
    page->resetSettings();
    EXPECT_EQ(changes.count(), 0);

    m.store(TransientScenario::coolingLoss);
    TransientSettings edited;
    edited.inertiaH = 2;
    edited.timeStep = 0.2;
    edited.duration = 300;
    edited.heaterMetal = 900;
    edited.loadFollowing = LoadFollowing::inventory;
    m.transient.setSettings(edited);
    // Set on the model, read on the page: the row follows changes made elsewhere, and the reset
    // below has something visible to undo.
    EXPECT_EQ(page.row("Heater")->text(), "900");
    // Through the button this time, so its connection is tested along with the reset.
    page.child<QPushButton>("resetSettings")->click();
    EXPECT_EQ(m.transient.settings(), TransientSettings{});
    EXPECT_EQ(page.row("Heater")->text(), "0");
    EXPECT_EQ(page.row("Inertia constant H")->text(), "0.6");
    EXPECT_EQ(m.transient.scenario(), TransientScenario::coolingLoss);
    // Results made with the old settings stay.
    EXPECT_EQ(m.transient.results().size(), 1u);
    EXPECT_TRUE(m.transient.result());
}

// The picker follows the order of allTransientScenarios, and the page turns an index into a case
// by it. Here 3 is the generator trip and 4 the loss of cooling; changing the order of the list
// changes the indices used in these tests.
TEST_F(TransientViewTest, CasePickerMarksStoredCasesAndShowsTheirResults)
{
    Models m;
    m.cycle.setResults(recuperated());
    Page page(m);
    built(m);
    m.store(TransientScenario::coolingLoss);
    QComboBox* picker = page.casePicker();
    ASSERT_EQ(picker->count(), 6);
    for (int i = 0; i < picker->count(); ++i) {
        const auto scenario = allTransientScenarios[static_cast<std::size_t>(i)];
        // Passed with its length, because a string view need not end in a zero byte.
        const QString title = QString::fromUtf8(rawValue(scenario).data(), rawValue(scenario).size());
        // The mark is added to the title after two spaces, and only for the case with a stored
        // result; the other five must read as the bare title.
        EXPECT_EQ(picker->itemText(i),
                  scenario == TransientScenario::coolingLoss ? title + QString::fromUtf8("  \u2713") : title);
    }
    EXPECT_EQ(picker->currentIndex(), 4);
    EXPECT_EQ(page.text("caseDescription"),
              QString::fromUtf8(explanation(TransientScenario::coolingLoss).data()));

    emit picker->activated(3); // generator trip
    EXPECT_EQ(m.transient.scenario(), TransientScenario::generatorTrip);
    EXPECT_FALSE(m.transient.result());
    // Nothing is stored for this case, so the page falls back to the invitation to run and does
    // not keep showing the other case's result.
    EXPECT_EQ(page->resultState(), State::noRun);
    emit picker->activated(4);
    // Back without a new run: the result comes from the store.
    ASSERT_TRUE(m.transient.result());
    EXPECT_EQ(m.transient.result()->scenario, TransientScenario::coolingLoss);
    EXPECT_EQ(page->resultState(), State::result);
}

// The line joins two sources: the cycle figures come from the basis, the loop charge from the
// cycle model's plant. The second can be absent, and the line must still be complete.
TEST_F(TransientViewTest, PlantLineFromThePlantModelAndTheLoopCharge)
{
    Models m;
    m.cycle.setResults(recuperated());
    Page page(m);
    built(m);
    ASSERT_TRUE(m.cycle.plant());
    const CycleResults& R = recuperated();
    // Made from the same numbers in their shown units: W / 1000 for kW and Pa / 1e5 for bar.
    const std::string expected =
        fmt::format("Recuperated cycle, {:.1f} kW net; {:.0f} / {:.0f} bar; CO\u2082 {:.2f} kg/s; loop CO\u2082 {:.0f} kg.",
                    R.W_net / 1000, R.P_hi / 1e5, R.P_lo / 1e5, R.m_co2, m.cycle.plant()->inventory.totalMass);
    EXPECT_EQ(page.text("plantSummary").toStdString(), expected);
    // Guards the comparison above, which would also hold if both sides said 0 kg.
    EXPECT_GT(m.cycle.plant()->inventory.totalMass, 1);
    EXPECT_FALSE(page.visible("availabilityMessage"));

    // Without plant data the loop holds 0 kg, and there are no sections.
    const QString bare = TransientView::plantSummary(*m.offDesign.basis(), std::nullopt);
    EXPECT_TRUE(bare.endsWith(QString::fromUtf8("loop CO\u2082 0 kg."))) << bare.toStdString();
    // In US customary the loop charge is in pounds too.
    const QString us = TransientView::plantSummary(*m.offDesign.basis(), std::nullopt, UnitSystem::us);
    EXPECT_TRUE(us.endsWith(QString::fromUtf8("loop CO\u2082 0 lb."))) << us.toStdString();
    EXPECT_TRUE(TransientView::plantVolumes(std::nullopt).empty());
    const auto sections = page->plantVolumes();
    // One section per inventory item, in the same order, since the loop below compares them by
    // index.
    ASSERT_EQ(sections.size(), m.cycle.plant()->inventory.items.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].first, m.cycle.plant()->inventory.items[i].volume);
        EXPECT_EQ(sections[i].second, m.cycle.plant()->inventory.items[i].states);
    }
}

// The save dialog is replaced by a chooser that hands back `answer`, so the test can cancel,
// choose a good path and choose a bad one without a window.
TEST_F(TransientViewTest, ExportCsvOnlyWithAResultWholeOrNotAtAll)
{
    Models m;
    Page page(m);
    QAction* exportAction = page.child<QAction>("exportCSV");
    // Hidden and not just greyed out while there is no result to export.
    EXPECT_FALSE(exportAction->isVisible());
    m.store(TransientScenario::generatorTrip);
    EXPECT_TRUE(exportAction->isVisible());

    QTemporaryDir folder;
    // Empty stands for a cancelled dialog.
    std::optional<QString> answer;
    SaveRequest asked;
    // Captures by reference, so setting `answer` later changes what the next export gets. TearDown
    // removes the chooser, which must not be called once these locals are gone.
    setSaveChooser([&](QWidget*, const SaveRequest& request) {
        asked = request;
        return answer;
    });
    const QString path = folder.filePath("Kelvara-transient.csv");

    // Cancelled: nothing written.
    exportAction->trigger();
    EXPECT_EQ(asked.proposedName, "Kelvara-transient.csv");
    EXPECT_FALSE(QFile::exists(path));

    answer = path;
    exportAction->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the model's text unchanged, in UTF-8.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), m.transient.csvText());
    EXPECT_TRUE(page->exportMessage().isEmpty());

    const QString python = QStandardPaths::findExecutable("python3");
    // A plain condition, not a skip: a skip would leave the test here and lose the check of the
    // failed save below.
    if (!python.isEmpty()) {
        QProcess reader;
        reader.start(python, {"-c",
                              "import csv,sys\n"
                              "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline='')))\n"
                              "print(rows[0][1]); print(len(rows[1])); print(rows[2][0])",
                              path});
        ASSERT_TRUE(reader.waitForFinished(30000));
        // The sample of marked() is at t = 1, so its first field is 1.00. mid() drops the empty
        // piece after the last line break.
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).split('\n').mid(0, 3),
                  (QStringList{"Generator trip (load rejection)", "27", "1.00"}));
    }

    // A folder that does not exist: a message line, the old file untouched.
    answer = folder.filePath("missing/Kelvara-transient.csv");
    exportAction->trigger();
    EXPECT_TRUE(page->exportMessage().startsWith(QString::fromUtf8("Could not save"))) << page->exportMessage().toStdString();
    EXPECT_TRUE(QFile::exists(path));
}

// The rows accept values the simulator cannot use, so its refusal has to reach the user word for
// word. The simulator here is real and only the plant-model build is a fake.
TEST_F(TransientViewTest, EngineRefusalsShowAsTheRedMessageLine)
{
    struct Case {
        TransientScenario scenario;
        std::function<void(TransientSettings&)> edit;
        const char* message;
    };
    for (const Case& c :
         {Case{TransientScenario::startUp, [](TransientSettings& s) { s.heatUpRate = 0; },
               "Heat-up rate must be a finite number above 0 K/min"},
          Case{TransientScenario::generatorTrip, [](TransientSettings& s) { s.inertiaH = 0; },
               "Shaft inertia constant H must be a finite number above 0 s"}}) {
        SCOPED_TRACE(c.message);
        Models m;
        m.transient.setRunner({}); // the real simulator
        m.cycle.setResults(recuperated());
        Page page(m);
        built(m);
        m.transient.selectScenario(c.scenario);
        TransientSettings settings;
        // Starts from the defaults and spoils one value, so the message can only be about that
        // one.
        c.edit(settings);
        m.transient.setSettings(settings);
        page->runScenario();
        ASSERT_TRUE(waitFor([&] { return !m.transient.running(); }));
        EXPECT_TRUE(page.visible("errorLine"));
        EXPECT_EQ(page.text("errorText"), QString::fromUtf8(c.message));
        const QColor color = page.child<QLabel>("errorText")->palette().color(QPalette::WindowText);
        // Tests the hue and not an exact colour: red more than twice green leaves room for a
        // lighter or darker shade.
        EXPECT_GT(color.red(), 2 * color.green());
        // The message stands above the state below it.
        EXPECT_EQ(page->resultState(), State::noRun);
    }
}

// Takes one page through its states in the order a user meets them: no cycle, building, no run,
// simulating, result. At several stages the name of the visible stack page is checked as well, so
// the state and what is on screen cannot drift apart.
TEST_F(TransientViewTest, ResultAreaStatesAndTheSimulatingTextNamesTheCaseBeingRun)
{
    Builds builds;
    // Keeps the first build waiting, so the building state lasts long enough to be seen.
    builds.held = true;
    Models m(builds);
    Page page(m);
    auto* states = page.child<QStackedWidget>("resultStates");
    EXPECT_EQ(page->resultState(), State::noCycle);
    EXPECT_EQ(states->currentWidget()->objectName(), "noCycle");

    m.cycle.setResults(recuperated());
    EXPECT_EQ(page->resultState(), State::building);
    EXPECT_EQ(states->currentWidget()->objectName(), "building");
    builds.open();
    built(m);
    EXPECT_EQ(states->currentWidget()->objectName(), "noRun");

    // A second gate, for the run; the one in `builds` is already open by now.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> wait = gate->get_future().share();
    m.transient.setRunner([wait](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario s,
                                 const TransientSettings&, const TransientModel::Ratings&) {
        wait.wait();
        return marked(s);
    });
    m.transient.selectScenario(TransientScenario::loadIncrease);
    // Through the action instead of runScenario(), so its connection is covered.
    page.runAction()->trigger();
    ASSERT_TRUE(m.transient.running());
    // Another case chosen while it runs: the text still names the running one.
    emit page.casePicker()->activated(0);
    EXPECT_EQ(states->currentWidget()->objectName(), "simulating");
    // The title of the running case, with a small first letter because it stands inside a
    // sentence. The picker is at another case by now, so the text cannot come from there.
    EXPECT_EQ(page.text("simulatingText"), QString::fromUtf8("Simulating load increase 60 \u2192 100 %\u2026"));
    gate->set_value();
    ASSERT_TRUE(waitFor([&] { return !m.transient.running(); }));
    // Shown and stored under the case that ran, whose title heads the result.
    EXPECT_EQ(m.transient.results().count(TransientScenario::loadIncrease), 1u);
    // The finished run is shown although the picker was moved meanwhile.
    EXPECT_EQ(states->currentWidget()->objectName(), "resultScroll");
    EXPECT_EQ(page.text("resultTitle"), QString::fromUtf8("Load increase 60 \u2192 100 %"));
    // The error line stands above whatever state follows.
    EXPECT_FALSE(page.visible("errorLine"));
}

// A result with events but no samples, as a run that stops at once would give. The header and the
// event list must be filled, and the charts must be there with empty lines instead of being left
// out.
TEST_F(TransientViewTest, ResultViewHeaderEventsAndSevenChartsEvenWithoutSamples)
{
    Models m;
    m.cycle.setResults(recuperated());
    Page page(m);
    built(m);
    TransientResult r;
    r.scenario = TransientScenario::generatorTrip;
    r.tripped = true;
    r.summary = {{"Peak speed", "108.2 %"}, {"Trip", "Overspeed"}};
    // The fourth value sets the colour of the text: 0 is plain, 1 is orange and 2 is red, as the
    // colour checks further down show.
    r.events = {{TransientEvent::newId(), 0, "Generator breaker opens", 0, std::nullopt},
                {TransientEvent::newId(), 12.34, "Bypass opens", 1, std::nullopt},
                {TransientEvent::newId(), 1234.5, "Overspeed trip", 2, std::nullopt}};
    // Copies `r`, so changing it later does not reach this runner. That is why the no-trip part at
    // the end sets a new one.
    m.transient.setRunner([r](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario,
                              const TransientSettings&, const TransientModel::Ratings&) { return r; });
    m.transient.selectScenario(TransientScenario::generatorTrip);
    page->runScenario();
    ASSERT_TRUE(waitFor([&] { return !m.transient.running(); }));
    ASSERT_EQ(page->resultState(), State::result);

    EXPECT_EQ(page.text("resultTitle"), "Generator trip (load rejection)");
    EXPECT_EQ(page.text("tripState"), "Tripped");
    QStringList times;
    for (QLabel* time : page->findChildren<QLabel*>("eventTime")) times << time->text();
    // Times are padded to eight characters with one decimal, so the decimal points line up: 12.34
    // becomes four spaces and 12.3.
    EXPECT_EQ(times, (QStringList{"     0.0 s", "    12.3 s", "  1234.5 s"}));
    const QList<QLabel*> texts = page->findChildren<QLabel*>("eventText");
    ASSERT_EQ(texts.size(), 3);
    const QColor plain = page->palette().color(QPalette::WindowText);
    EXPECT_EQ(texts[0]->palette().color(QPalette::WindowText), plain);
    const QColor warning = texts[1]->palette().color(QPalette::WindowText);
    const QColor trip = texts[2]->palette().color(QPalette::WindowText);
    // Orange and red both have much red; what separates them is the green. The check on blue below
    // rules out a pale or grey tone for the warning.
    EXPECT_GT(warning.green(), trip.green());
    EXPECT_GT(trip.red(), 2 * trip.green());
    EXPECT_GT(warning.red(), 2 * warning.blue());

    // Seven empty charts in seconds, each with the two rules.
    ASSERT_EQ(page->charts().size(), 7u);
    QStringList titles;
    for (QLabel* title : page->findChildren<QLabel*>("chartTitle")) titles << title->text();
    EXPECT_EQ(titles.size(), 7);
    EXPECT_EQ(titles.front(), "Power");
    for (TransientChart* chart : page->charts()) {
        EXPECT_EQ(chart->xAxis()->titleText(), "Time, s");
        EXPECT_EQ(chart->rules().size(), 2u);
        EXPECT_EQ(chart->height(), 210);
        // The cast is unchecked, so it relies on the charts holding only series of the XY kind,
        // such as lines.
        for (QAbstractSeries* s : chart->chart()->series()) EXPECT_EQ(static_cast<QXYSeries*>(s)->count(), 0);
    }
    EXPECT_TRUE(page.text("modelNote").startsWith("Lumped dynamic model on the off-design hardware"));

    // A unit switch redraws the pressure and temperature charts at once.
    EXPECT_EQ(page->charts()[2]->yAxis()->titleText(), "bar");
    AppSettings::instance().setUnitSystemRaw("US customary");
    EXPECT_EQ(page->charts()[2]->yAxis()->titleText(), "psia");
    EXPECT_EQ(page->charts()[3]->yAxis()->titleText(), QString::fromUtf8("\u00b0F"));

    // The no-trip header.
    r.tripped = false;
    m.transient.setRunner([r](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario,
                              const TransientSettings&, const TransientModel::Ratings&) { return r; });
    page->runScenario();
    ASSERT_TRUE(waitFor([&] { return !m.transient.running(); }));
    EXPECT_EQ(page.text("tripState"), "No trip");
}

namespace {

// Does nothing unless the variable is set, so a normal test run writes no files and loses no time
// here.
void screenshot(QWidget* page, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // Gives the page time to lay itself out and paint before the picture is taken.
    QTest::qWait(50);
    page->grab().save(folder + "/" + name + ".png");
    // The whole result view, scrolled content included.
    if (auto* scroll = page->findChild<QScrollArea*>("resultScroll"); scroll && scroll->widget()) {
        // Grabs the widget inside the scroll area, not the area itself, so the parts scrolled out
        // of view are in the picture too.
        scroll->widget()->grab().save(folder + "/" + name + "-result.png");
    }
}

} // namespace

// The other page tests use fakes for the build and, for the most part, the simulator. This one
// checks that the real parts fit together, from the cycle through the plant model to the charts,
// and so has much longer time limits.
TEST_F(TransientViewTest, EndToEndOnTheExamplePlant)
{
    // Real models throughout: the cycle of the example, the plant model built
    // from it and the simulator.
    CycleModel cycle;
    OffDesignModel offDesign;
    TransientModel transient;
    CompressorModel compressor;
    // Declared after the models it refers to, so it is destroyed before them.
    TransientView page(transient, offDesign, cycle, compressor);
    page.resize(1400, 900);
    page.show();
    screenshot(&page, "1-no-cycle");
    EXPECT_EQ(page.resultState(), State::noCycle);

    cycle.setResults(BraytonDesign::design(CycleInputs::example(), false));
    // The page is shown, so storing the cycle is enough: the build has started by the time
    // setResults() returns.
    ASSERT_TRUE(offDesign.building());
    screenshot(&page, "2-building");
    ASSERT_TRUE(waitFor([&] { return !offDesign.building(); }, 120000));
    // A failed build ends too, so its message is printed here instead of leaving a bare failure.
    ASSERT_TRUE(offDesign.basis()) << offDesign.errorMessage().value_or("").toStdString();
    EXPECT_EQ(page.resultState(), State::noRun);
    screenshot(&page, "3-no-run");

    struct Case {
        TransientScenario scenario;
        const char* name;
    };
    for (const Case& c : {Case{TransientScenario::generatorTrip, "generator-trip"},
                          Case{TransientScenario::startUp, "start-up"}}) {
        SCOPED_TRACE(c.name);
        transient.selectScenario(c.scenario);
        page.runScenario();
        ASSERT_TRUE(transient.running());
        screenshot(&page, QString("4-simulating-%1").arg(c.name));
        // Up to five minutes for one run, as the start-up covers hours of plant time.
        ASSERT_TRUE(waitFor([&] { return !transient.running(); }, 300000));
        // Checked before the state, so a refused or failed run reports the simulator's own words.
        ASSERT_FALSE(transient.errorMessage()) << transient.errorMessage()->toStdString();
        ASSERT_EQ(page.resultState(), State::result);
        const TransientResult& r = *transient.result();
        EXPECT_FALSE(r.samples.empty());
        EXPECT_FALSE(r.events.empty());
        if (c.scenario == TransientScenario::generatorTrip) {
            // The run knows the plant's design pressures: after the load
            // rejection the low side goes above its rating, which the run
            // reports with the relief valve that would lift.
            ASSERT_TRUE(cycle.plant());
            // Built from the plant's own low-side design pressure, so the test follows if the
            // example plant changes and no fixed number has to be kept up to date.
            const std::string rating = fmt::format("above its {:.0f} bar g design pressure: PSV-102 would lift",
                                                   cycle.plant()->designPressureLP / 1e5);
            ASSERT_EQ(r.warnings.size(), 1u);
            EXPECT_TRUE(r.warnings[0].starts_with("Low side reached ")) << r.warnings[0];
            EXPECT_TRUE(r.warnings[0].ends_with(rating)) << r.warnings[0];
            // The warning must also stand among the events with exactly the same text, where the
            // user sees it in the order of time.
            EXPECT_TRUE(std::any_of(r.events.begin(), r.events.end(),
                                    [&](const TransientEvent& e) { return e.text == r.warnings[0]; }));
        }
        ASSERT_EQ(page.charts().size(), 7u);
        EXPECT_EQ(page.charts()[0]->xAxis()->titleText(), TransientCharts::timeAxis(r).title);
        EXPECT_GT(page.charts()[0]->line("Demand")->count(), 1);
        // A line may hold fewer points than there are samples, so a long run can be drawn thinned
        // out, but never more.
        EXPECT_LE(page.charts()[0]->line("Demand")->count(), static_cast<int>(r.samples.size()));
        screenshot(&page, QString("5-%1-SI").arg(c.name));
        AppSettings::instance().setUnitSystemRaw("US customary");
        EXPECT_EQ(page.charts()[2]->yAxis()->titleText(), "psia");
        screenshot(&page, QString("6-%1-US").arg(c.name));
        // Set back before the next case, so its pictures named SI are in SI.
        AppSettings::instance().setUnitSystemRaw("SI");
    }
    // The start-up runs for hours of plant time: its charts are in minutes.
    EXPECT_EQ(page.charts()[0]->xAxis()->titleText(), "Time, min");
    auto* picker = page.findChild<QComboBox*>("casePicker");
    // Entry 0 is the start-up and 3 the generator trip. Both are marked, so the second run did not
    // push out the result of the first.
    EXPECT_TRUE(picker->itemText(0).endsWith(QString::fromUtf8("\u2713")));
    EXPECT_TRUE(picker->itemText(3).endsWith(QString::fromUtf8("\u2713")));
}
