// The transients page model: runs in the background on copies, one at a
// time; stored results per scenario; failures; clearing; the CSV text, read
// back by Python's csv module.
#include "Kelvara/Transients/TransientModel.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "OffDesign/OffDesignRecords.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace {

// Fixture whose helpers build real design inputs, while most of the tests replace the simulator by
// a small runner, so that what the model does with a result can be checked apart from the numbers.
class TransientModelTest : public AppTest {
protected:
    static void waitIdle(const TransientModel& model)
    {
        // Waits up to 6000 x 5 ms, about 30 s. qWait keeps the event loop turning, which a
        // blocking sleep would not, so what the background run posts to this thread can still
        // arrive.
        for (int i = 0; i < 6000 && model.running(); ++i) QTest::qWait(5);
        // A fatal assertion in a helper leaves only the helper: the calling test goes on after a
        // timeout, with the failure recorded.
        ASSERT_FALSE(model.running());
    }

    static const OffDesignBasis& basis()
    {
        // Designed once and shared by the tests of this program, because the design is the same
        // each time. Callers get a const reference and must not expect a fresh object.
        static const OffDesignBasis b = OffDesignBasis::make(BraytonDesign::design(CycleInputs::example(), false),
                                                             std::nullopt, std::nullopt, ShaftArrangement::single);
        return b;
    }

    static TransientModel::Sections sections()
    {
        TransientModel::Sections list;
        // The plant is designed from the same cycle as basis(), so the sections and the basis
        // passed to run() describe one plant.
        const RunParameters plant = RunParameterDesign::design(basis().design, PlantOptions{});
        for (const InventoryItem& item : plant.inventory.items) list.emplace_back(item.volume, item.states);
        return list;
    }

    // A result that names its scenario and carries one marked sample.
    static TransientResult marked(TransientScenario scenario, double marker)
    {
        TransientResult r;
        r.scenario = scenario;
        TransientSample s;
        // The marker travels in the sample's time, so a test can tell which runner made a result:
        // 42 in, samples.front().t == 42 out.
        s.t = marker;
        r.samples.push_back(s);
        return r;
    }

    // A runner that waits until released, counting its calls.
    struct HeldRunner {
        // Declared before `gate`, which is made from it: members are initialised in the order of
        // their declaration. The promise can be fulfilled once, so a HeldRunner serves one
        // release; runs after that pass straight through.
        std::shared_ptr<std::promise<void>> release = std::make_shared<std::promise<void>>();
        std::shared_future<void> gate = release->get_future().share();
        // Shared with the runner's copies and atomic, since the run counts on a background thread
        // while the test reads here.
        std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);

        TransientModel::Runner runner(double marker) const
        {
            // Captures the gate and the counter by value but not the promise. If a test leaves
            // early, destroying the HeldRunner abandons the promise, which also makes the gate
            // ready, so a waiting run is not stuck.
            return [gate = gate, calls = calls, marker](const OffDesignBasis&, const TransientModel::Sections&,
                                                        TransientScenario scenario, const TransientSettings&,
                                                        const TransientModel::Ratings&) {
                // Counted before the wait, so a held run already shows in `calls`.
                ++*calls;
                gate.wait();
                return marked(scenario, marker);
            };
        }
    };
};

} // namespace

// Setting a value equal to the present one must stay silent; otherwise a view that writes back
// what it has just read would cause needless updates.
TEST_F(TransientModelTest, StartsEmptyAndNotifiesOnlyChanges)
{
    TransientModel model;
    EXPECT_EQ(model.scenario(), TransientScenario::generatorTrip);
    EXPECT_EQ(model.settings(), TransientSettings{});
    EXPECT_FALSE(model.result());
    EXPECT_FALSE(model.running());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(model.results().empty());
    EXPECT_TRUE(model.csvText().isEmpty());

    QSignalSpy scenario(&model, &TransientModel::scenarioChanged);
    QSignalSpy settings(&model, &TransientModel::settingsChanged);
    // The default scenario and default settings again: both spies must stay at 0.
    model.setScenario(TransientScenario::generatorTrip);
    model.setSettings(TransientSettings{});
    EXPECT_EQ(scenario.count(), 0);
    EXPECT_EQ(settings.count(), 0);
    model.setScenario(TransientScenario::coolingLoss);
    TransientSettings s;
    s.heaterMetal = 500;
    model.setSettings(s);
    // The second identical call is the point: with the one before it, it must give one signal, not
    // two.
    model.setSettings(s);
    EXPECT_EQ(scenario.count(), 1);
    EXPECT_EQ(settings.count(), 1);
}

// The run takes its scenario when it starts. Here it starts with loadReduction, the choice moves
// to heatSourceLoss while the runner is held, and the result must still be filed under
// loadReduction.
TEST_F(TransientModelTest, RunOnCopiesAndStoreUnderTheRunsScenario)
{
    TransientModel model;
    HeldRunner held;
    model.setRunner(held.runner(42));
    model.setScenario(TransientScenario::loadReduction);
    model.run(basis(), sections());
    EXPECT_TRUE(model.running());
    // Run while running: nothing happens.
    model.run(basis(), sections());
    // The page's scenario may change while the run goes.
    model.setScenario(TransientScenario::heatSourceLoss);
    // Released only after the second run() and the scenario change, so both surely happened while
    // the first run was going.
    held.release->set_value();
    waitIdle(model);
    // One call proves that the second run() was ignored, not queued to follow the first.
    EXPECT_EQ(held.calls->load(), 1);
    ASSERT_TRUE(model.result());
    // setScenario() does not decide what is shown: the finished run's result appears although the
    // scenario is now heatSourceLoss. selectScenario(), used below, does switch the shown result.
    EXPECT_EQ(model.result()->scenario, TransientScenario::loadReduction);
    ASSERT_EQ(model.results().count(TransientScenario::loadReduction), 1u);
    EXPECT_EQ(model.results().size(), 1u);

    // Choosing another scenario shows nothing; choosing the run one again
    // shows its stored result.
    model.selectScenario(TransientScenario::generatorTrip);
    EXPECT_FALSE(model.result());
    model.selectScenario(TransientScenario::loadReduction);
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->samples.front().t, 42);
}

// Three runs in a row on one model: a success marked 7, a failure, and a real run. The failure
// must leave the 7 in place, and the next run must remove the failure's message.
TEST_F(TransientModelTest, FailedRunKeepsTheShownResult)
{
    TransientModel model;
    model.setRunner([](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario s,
                       const TransientSettings&, const TransientModel::Ratings&) { return marked(s, 7); });
    model.run(basis(), sections());
    waitIdle(model);
    ASSERT_TRUE(model.result());

    model.setRunner([](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario,
                       const TransientSettings&, const TransientModel::Ratings&) -> TransientResult { throw OffDesignError("Design states out of range"); });
    // Made after the successful run, so it counts only what the failing run emits.
    QSignalSpy resultSpy(&model, &TransientModel::resultChanged);
    model.run(basis(), sections());
    waitIdle(model);
    // The exception's text reaches the page unchanged, so what the engine throws has to be
    // readable by the user.
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Design states out of range"));
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->samples.front().t, 7);
    EXPECT_EQ(resultSpy.count(), 0);

    // An empty runner puts the real simulator back.
    model.setRunner({});
    model.run(basis(), sections()); // the real simulator: generator trip
    EXPECT_FALSE(model.errorMessage()); // cleared as the run starts
    waitIdle(model);
    EXPECT_FALSE(model.errorMessage());
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->scenario, TransientScenario::generatorTrip);
    EXPECT_TRUE(model.result()->tripped);
    // Far more than the single sample of marked(), so this result cannot have come from the
    // earlier runner.
    EXPECT_GT(model.result()->samples.size(), 1000u);
}

// Clearing has to cover two things: results already stored, and a run still going whose result
// would otherwise arrive later and refill the emptied store with data of an old plant.
TEST_F(TransientModelTest, ClearingForgetsResultsAndDropsARunStartedBefore)
{
    TransientModel model;
    model.setRunner([](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario s,
                       const TransientSettings&, const TransientModel::Ratings&) { return marked(s, 1); });
    model.run(basis(), sections());
    waitIdle(model);
    ASSERT_EQ(model.results().size(), 1u);

    HeldRunner held;
    model.setRunner(held.runner(2));
    model.setScenario(TransientScenario::coolingLoss);
    // Held at the gate, so the run is certain to be unfinished when clearResults() is called on
    // the next line.
    model.run(basis(), sections());
    model.clearResults();
    EXPECT_TRUE(model.results().empty());
    EXPECT_FALSE(model.result());
    held.release->set_value();
    // Clearing does not leave the model stuck as running: the dropped run still has to end in the
    // idle state.
    waitIdle(model);
    EXPECT_TRUE(model.results().empty()); // the older run's result is dropped
    EXPECT_FALSE(model.result());
    // The marked 1 was stored under generatorTrip, so selecting it shows that the first result is
    // forgotten as well.
    model.selectScenario(TransientScenario::generatorTrip);
    EXPECT_FALSE(model.result());
}

TEST_F(TransientModelTest, CsvTextFormatsAndQuoting)
{
    TransientModel model;
    TransientResult r;
    r.scenario = TransientScenario::loadReduction;
    TransientSample s;
    // The stored double lies just below 1.005, so two decimals give 1.00 and not 1.01.
    s.t = 1.005;
    s.speed = 0.99876;
    s.P_hi = 24780842;
    s.P_lo = 8769164;
    // Kelvin in, Celsius out: 309.82 - 273.15 = 36.67.
    s.T1 = 309.82;
    s.T2 = 350.0;
    s.T3 = 568.7;
    s.T4 = 480.0;
    s.T5 = 460.0;
    s.T6 = 330.0;
    s.mCompressor = 4.08192;
    s.mTurbine = 4.0;
    s.mBypass = 0.01;
    s.mRecycle = 0;
    // The inventory flow has five decimals where the other flows have four: -0.0123456 becomes
    // -0.01235, while 4.08192 becomes 4.0819.
    s.mInventory = -0.0123456;
    s.W_turbine = 300000;
    s.W_compressor = 116000;
    s.W_generator = 183000;
    s.Q_heater = 893000;
    s.surgeMargin = 0.7412;
    s.heatInput = 1;
    s.coolingFlow = 0.995;
    s.bypass = 0;
    s.recycle = 0;
    s.tripValve = 1;
    s.loadDemand = 0.6;
    s.loopMass = 65.284;
    r.samples = {s};
    TransientEvent plain;
    plain.t = 10;
    plain.text = "Load demand 100 \u2192 60 %";
    TransientEvent awkward;
    awkward.t = 12.34;
    awkward.text = "Valve PV-103, \"bypass\", opens";
    r.events = {plain, awkward};
    // Ignores the scenario asked for. The model is still at its default, generatorTrip, so the
    // first CSV line below shows that the heading comes from the result itself.
    model.setRunner([r](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario,
                        const TransientSettings&, const TransientModel::Ratings&) { return r; });
    model.run(basis(), sections());
    waitIdle(model);

    const QString csv = model.csvText();
    const QStringList lines = csv.split(QLatin1Char('\n'));
    // Scenario, column heads, one sample, a blank line, "Events", two events and the tail: 8.
    ASSERT_EQ(lines.size(), 8); // the last line break leaves an empty tail
    EXPECT_EQ(lines[0], QStringLiteral("Scenario,Load reduction 100 \u2192 60 %"));
    EXPECT_EQ(lines[1], QStringLiteral("t s,speed %,P high bar,P low bar,T1 C,T2 C,T3 C,T4 C,T5 C,T6 C,m compressor "
                                       "kg/s,m turbine kg/s,m bypass kg/s,m recycle kg/s,m inventory kg/s,W turbine "
                                       "kW,W compressor kW,W generator kW,Q heater kW,surge margin %,heat input "
                                       "%,cooling flow %,bypass %,recycle %,trip valve %,load demand %,loop CO2 kg"));
    // Pressures go from Pa to bar (24780842 to 247.808), powers from W to kW (300000 to 300.00)
    // and fractions to percent (0.7412 to 74.1).
    EXPECT_EQ(lines[2], QStringLiteral("1.00,99.88,247.808,87.692,36.67,76.85,295.55,206.85,186.85,56.85,4.0819,"
                                       "4.0000,0.0100,0.0000,-0.01235,300.00,116.00,183.00,893.00,74.1,100.0,99.5,"
                                       "0.0,0.0,100.0,60.0,65.28"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Events"));
    EXPECT_EQ(lines[5], QStringLiteral("10.0,\"Load demand 100 \u2192 60 %\""));
    // Inside a quoted field a quote is written twice, and the commas need no further care.
    EXPECT_EQ(lines[6], QStringLiteral("12.3,\"Valve PV-103, \"\"bypass\"\", opens\""));

    // An independent reader sees 27 columns per sample and the event text whole.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Skipping here leaves the checks above in force: only the second reader is left out.
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Kelvara-transient.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv.toUtf8());
    // Closed before Python starts, so the buffered text is on disk when it reads.
    file.close();
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import csv,sys\n"
                                          "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline='')))\n"
                                          "print(len(rows[1]),len(rows[2]),rows[4][0],rows[6][1],len(rows[6]))"),
                           path});
    ASSERT_TRUE(process.waitForFinished(30000));
    // The blank line counts as an empty row 3, which puts "Events" in row 4 and the awkward event
    // in row 6. Its 2 fields show that the commas in the text did not split it.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
              QStringLiteral("27 27 Events Valve PV-103, \"bypass\", opens 2"));
}

// A run that stops before its first sample must still give a readable file: the column heads stay,
// and the blank line and the events follow directly.
TEST_F(TransientModelTest, CsvTextWithoutSamples)
{
    TransientModel model;
    TransientResult r;
    r.scenario = TransientScenario::startUp;
    TransientEvent stop;
    stop.t = 0;
    stop.text = "Model left its valid range (property call failed); run stopped";
    r.events = {stop};
    model.setRunner([r](const OffDesignBasis&, const TransientModel::Sections&, TransientScenario,
                        const TransientSettings&, const TransientModel::Ratings&) { return r; });
    model.run(basis(), sections());
    waitIdle(model);
    const QStringList lines = model.csvText().split(QLatin1Char('\n'));
    // Two fewer than in the test above: no sample row, and one event instead of two.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Scenario,Start-up (heat-up and loading)"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("t s,speed %")));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("Events"));
    EXPECT_EQ(lines[4], QStringLiteral("0.0,\"Model left its valid range (property call failed); run stopped\""));
}
