// Revisions and the cycle page: the summary of a solved cycle, the snapshot
// a revision takes of the page, and putting a revision back on the page.
#include "Kelvara/Cycle/tests/CycleModelTestSupport.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"

#include <QSignalSpy>

namespace {

using RevisionTest = AppTest;

TEST_F(RevisionTest, SummaryOfASolvedCycle)
{
    const CycleResults& r = solvedExample();
    const RevisionSummary s(r);
    EXPECT_EQ(s.layout, QString::fromUtf8(rawValue(r.layout)));
    EXPECT_EQ(s.expander, QString::fromStdString(r.expander.name));
    EXPECT_EQ(s.W_net, r.W_net);
    EXPECT_EQ(s.W_electricNet, r.netElectricPower());
    EXPECT_DOUBLE_EQ(s.efficiencyElectric, r.netElectricPower() / r.Q_heater);
    EXPECT_DOUBLE_EQ(s.heatUsedPct, 100 * r.Q_heater / r.Q_available);
    // Looks a temperature up by label, independently of the summary, which goes by role. The blank
    // in the prefix keeps "3 " from matching a label such as "30". If no label matches, -1 comes
    // back, which no absolute temperature can equal.
    const auto stateT = [&](const char* prefix) {
        for (const CycleStatePoint& p : r.states) {
            if (p.name.rfind(prefix, 0) == 0) return p.T;
        }
        return -1.0;
    };
    EXPECT_EQ(s.T_turbineIn, stateT("3 "));
    EXPECT_EQ(s.T_compressorIn, stateT("1 "));
    EXPECT_GT(s.T_turbineIn, s.T_compressorIn);
    // The additions are grouped as in the summary, because the comparison is exact and another
    // order could differ in the last digit.
    EXPECT_EQ(s.UA_total, (r.UA_heater + r.UA_recuperator) + r.UA_cooler);
    EXPECT_EQ(s.warnings, std::int64_t(r.warnings.size()));
    EXPECT_FALSE(s.fuelInput);
    EXPECT_FALSE(s.fuelToElectric);

    struct Case {
        const char* what;
        std::function<void(CycleResults&)> edit;
        std::function<void(const RevisionSummary&)> check;
    };
    // Each case edits one thing in a copy of the solved results and builds a new summary from it.
    // Where a ratio would divide by zero a fixed value stands in: 100 percent of the heat used
    // when none is available, and an efficiency of 0 without heater duty.
    const Case cases[] = {
        // States are found by their role: new labels change nothing; states
        // without roles give no temperatures.
        {"other labels",
         [](CycleResults& c) { for (auto& p : c.states) p.name = "State " + p.name; },
         [&](const RevisionSummary& x) {
             EXPECT_EQ(x.T_turbineIn, s.T_turbineIn);
             EXPECT_EQ(x.T_compressorIn, s.T_compressorIn);
         }},
        {"no roles",
         [](CycleResults& c) { for (auto& p : c.states) p.role.reset(); },
         [](const RevisionSummary& x) { EXPECT_EQ(x.T_turbineIn, 0); EXPECT_EQ(x.T_compressorIn, 0); }},
        {"no available heat", [](CycleResults& c) { c.Q_available = 0; },
         [](const RevisionSummary& x) { EXPECT_EQ(x.heatUsedPct, 100); }},
        {"no heater duty", [](CycleResults& c) { c.Q_heater = 0; },
         [](const RevisionSummary& x) { EXPECT_EQ(x.efficiencyElectric, 0); }},
        {"simple layout", [](CycleResults& c) { c.layout = CycleLayout::simple; },
         [](const RevisionSummary& x) { EXPECT_EQ(x.layout, QStringLiteral("Simple")); }},
        {"fired", [](CycleResults& c) { c.fired = FiredSummary{}; c.fired->fuelInput = 4e6; },
         [&](const RevisionSummary& x) {
             EXPECT_EQ(x.fuelInput, 4e6);
             // The edit leaves the power figures alone, so the net electric power of the unedited
             // results still applies and is divided by the 4e6 of fuel.
             EXPECT_DOUBLE_EQ(*x.fuelToElectric, r.netElectricPower() / 4e6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CycleResults edited = r;
        c.edit(edited);
        c.check(RevisionSummary(edited));
    }
}

TEST_F(RevisionTest, ARevisionKeepsOnlyASummaryOfItsOwnInputs)
{
    // This page is never calculated before the first revision is taken, so that revision has no
    // results to summarise.
    CycleModel page;
    page.setHeatMode(HeatMode::available);
    page.setAvailableHeat(3e6);
    page.setReturnTemperature(450);
    ProjectRevision unsolved = ProjectStore::makeRevision(4, QStringLiteral("Note"), page);
    EXPECT_FALSE(unsolved.summary);
    EXPECT_EQ(unsolved.number, 4);
    EXPECT_EQ(unsolved.note, QStringLiteral("Note"));
    // The inputs are stored as the solver would get them, with the heat source already chosen by
    // the page's mode: here 3e6 of available heat. The ui part keeps the page's own fields beside
    // them.
    EXPECT_EQ(unsolved.inputs, page.effectiveInputs());
    EXPECT_EQ(unsolved.inputs.heatSource, HeatSourceSpec::availableHeat(3e6));
    EXPECT_EQ(unsolved.ui.heatMode, QStringLiteral("Available heat"));
    EXPECT_EQ(unsolved.ui.availableHeat, 3e6);
    EXPECT_EQ(unsolved.ui.returnTemperature, 450);
    // The revision is dated with the current time; five seconds either way allow for a slow run.
    EXPECT_LE(std::abs(unsolved.date.secsTo(QDateTime::currentDateTimeUtc())), 5);

    page.setHeatMode(HeatMode::flow);
    // The calculation runs on after this call returns, so results may be read only after the wait
    // has succeeded.
    page.calculate();
    ASSERT_TRUE(waitForCalculation(page));
    ASSERT_TRUE(page.results());
    const ProjectRevision solved = ProjectStore::makeRevision(1, QStringLiteral("Initial"), page);
    ASSERT_TRUE(solved.summary);
    EXPECT_EQ(*solved.summary, RevisionSummary(*page.results()));
    EXPECT_EQ(solved.ui.heatMode, QStringLiteral("Heat-source flow rate"));
    EXPECT_NE(solved.id, unsolved.id);

    // Inputs edited after the solve: the results are not theirs.
    page.updateInputs([](CycleInputs& in) { in.P_max = 2.2e7; });
    EXPECT_FALSE(ProjectStore::makeRevision(2, QStringLiteral("Updated"), page).summary);
}

TEST_F(RevisionTest, AFiredRevisionLoadsBackWithTheBurnerOnThePage)
{
    CycleModel page;
    page.setUseFiredHeater(true);
    FiredHeaterSpec burner;
    burner.turbineInletTemperature = 803.15;
    page.setFiredSpec(burner);
    page.setFuelInput(2.5e6);
    page.calculate();
    ASSERT_TRUE(waitForCalculation(page));
    ASSERT_TRUE(page.results()) << page.errorMessage().value_or("");
    const ProjectRevision revision = ProjectStore::makeRevision(1, QStringLiteral("Initial"), page);
    ASSERT_TRUE(revision.inputs.firedHeater);
    ASSERT_TRUE(revision.summary);  // a fired solve records flue gas as its hot fluid
    EXPECT_EQ(revision.summary->fuelInput, page.results()->fired->fuelInput);
    // Kept as a plain number, to be compared with the second page's own solve at the end.
    const double W_net = page.results()->W_net;

    CycleModel other;
    QSignalSpy resultsChanged(&other, &CycleModel::resultsChanged);
    other.loadRevision(revision);
    // Loading takes the burner out of the inputs and spreads it over the page's switch, burner
    // settings and fuel input. effectiveInputs puts the parts together again, which is why it must
    // equal the stored inputs although inputs() alone has no burner.
    EXPECT_FALSE(other.inputs().firedHeater);
    EXPECT_TRUE(other.useFiredHeater());
    EXPECT_EQ(other.firedSpec(), burner);
    EXPECT_EQ(other.fuelInput(), 2.5e6);
    // The stored summary does not stand in for results. Loading starts a new solve, and the page
    // has no results until that solve is done.
    EXPECT_FALSE(other.results());
    EXPECT_TRUE(other.running());
    EXPECT_EQ(other.effectiveInputs(), revision.inputs);
    ASSERT_TRUE(waitForCalculation(other));
    ASSERT_TRUE(other.results());
    // The tolerance is relative, one millionth of the net power: for 1e6 W it allows a difference
    // of 1 W.
    EXPECT_NEAR(other.results()->W_net, W_net, 1e-6 * std::abs(W_net));
}

TEST_F(RevisionTest, HeatModeTextsOtherThanAvailableHeatLoadAsFlow)
{
    struct Case {
        const char* text;
        HeatMode mode;
    };
    // Only the exact text "Available heat" selects that mode; a different letter case, an empty
    // text or any other listed text gives flow. "flow" is also what the reader fills in for files
    // without page settings.
    for (const Case& c : {Case{"Available heat", HeatMode::available}, Case{"Heat-source flow rate", HeatMode::flow},
                          Case{"flow", HeatMode::flow}, Case{"available heat", HeatMode::flow}, Case{"", HeatMode::flow}}) {
        CycleModel page;
        // The page starts in the opposite mode, so the check passes only if loading really sets
        // the mode.
        page.setHeatMode(c.mode == HeatMode::flow ? HeatMode::available : HeatMode::flow);
        ProjectRevision revision = ProjectStore::makeRevision(1, QStringLiteral("x"), page);
        revision.ui.heatMode = QString::fromLatin1(c.text);
        revision.ui.hotFlow = 3.25;
        revision.ui.useReturnTemperature = true;
        revision.ui.returnTemperature = 431;
        page.loadRevision(revision);
        EXPECT_EQ(page.heatMode(), c.mode) << c.text;
        EXPECT_EQ(page.hotFlow(), 3.25);
        EXPECT_TRUE(page.useReturnTemperature());
        EXPECT_EQ(page.returnTemperature(), 431);
        // The page gives back its own text for the mode, not the one loaded: after "flow" or an
        // empty text it says "Heat-source flow rate", which the next revision would then store.
        EXPECT_EQ(page.uiState().heatMode, QString::fromUtf8(rawValue(c.mode)));
        // Loading has started a solve; it is given time to finish before the page goes out of
        // scope at the end of this round.
        waitForCalculation(page);
    }
}

TEST_F(RevisionTest, LoadingDuringASolveEndsWithResultsOfTheLoadedInputs)
{
    CycleModel page;
    page.calculate();
    // The first solve must still be under way when the revision is loaded, or the test would not
    // cover the overlap.
    ASSERT_TRUE(page.running());
    ProjectRevision revision = ProjectStore::makeRevision(1, QStringLiteral("x"), page);
    // A pressure of its own tells the two solves apart: if the result of the first one arrived
    // late and were kept, P_max would not be 2.1e7.
    revision.inputs.P_max = 2.1e7;
    page.loadRevision(revision);
    ASSERT_TRUE(waitForCalculation(page));
    ASSERT_TRUE(page.results());
    EXPECT_EQ(page.results()->inputsUsed.P_max, 2.1e7);
    EXPECT_EQ(page.results()->inputsUsed, page.effectiveInputs());
}

// Without a file manager on the session bus, "show in the file viewer"
// opens the folder (a file's own folder) instead.
TEST_F(RevisionTest, RevealWithoutAFileManagerOpensTheFolder)
{
    // The address names a socket that does not exist, so no file manager can be reached over the
    // bus. It is set before the panels are made and used.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvara-test-bus");
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Plant 3F2A91C0.kelvara"));
    // Creates the file, empty, so that reveal is given an existing file and not just a path.
    QFile(file).open(QIODevice::WriteOnly);
    const auto panels = makeDesktopProjectPanels();
    panels->reveal(folder.path());
    panels->reveal(file);
    // The count is asserted first, because the next two lines index into the list. Both calls must
    // give the same folder: the first names it directly, the second through the file inside it.
    ASSERT_EQ(openedUrls().size(), 2u);
    EXPECT_EQ(openedUrls()[0], QUrl::fromLocalFile(folder.path()));
    EXPECT_EQ(openedUrls()[1], QUrl::fromLocalFile(folder.path()));
}

} // namespace
