// The off-design page model: initial state, the cycle key, the choice of the
// compressor page's design, builds, solves and the three studies in the
// background (held back by gates to fix the order they finish in), results
// of an older basis dropped, and the CSV text.
#include "Kelvara/OffDesign/OffDesignModel.hpp"

#include "OffDesign/tests/OffDesignFixtures.hpp"

#include <fmt/format.h>

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace {

using OffDesignTest::Plant;

// Work items that wait until the test opens their gate.
class Gates {
public:
    // A key stays in m_open once added, so a wait that comes later returns at once. Waiters on
    // different keys share one condition variable, so all are notified; waking a single one could
    // pick a thread whose gate is still shut.
    void open(int key)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open.insert(key);
        m_changed.notify_all();
    }
    // Releases every present and later wait, including those on keys that were never opened.
    // Nothing sets m_all back, so a Gates object is of no use for holding work after this.
    void openAll()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_all = true;
        m_changed.notify_all();
    }
    // Blocks the calling thread until its key is opened. It belongs inside the solver lambdas, not
    // in the test body: the test body is what opens the gates, so a wait there would hang.
    void wait(int key)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_started.insert(key);
        // The predicate is tested under the lock before sleeping, so a gate opened before the work
        // item got here is not missed.
        m_changed.wait(lock, [&] { return m_all || m_open.count(key) > 0; });
    }
    bool started(int key)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_started.count(key) > 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::set<int> m_open;
    std::multiset<int> m_started;
    bool m_all = false;
};

// Polls about every 5 ms until done() holds or roughly ms milliseconds have passed; 30000 gives up
// to 6000 rounds. The predicate is called many times, and once more after it first holds, so it
// must have no side effects. With ms below 5 there is no wait at all, only the final check.
template <class Predicate>
bool waitFor(Predicate done, int ms = 30000)
{
    // qWait runs the event loop while it waits, so what background work posts to this thread can
    // reach the model. A plain sleep here would keep that from happening.
    for (int i = 0; i < ms / 5 && !done(); ++i) QTest::qWait(5);
    return done();
}

// Shared helpers for the model tests. The usual order is useFakes, then build, then a second
// setSolvers where a test needs gates or its own points. The fakes have to be in place before
// build, because build calls the make function set at that time.
class OffDesignModelTest : public AppTest {
protected:
    static const CycleResults& cycle() { return OffDesignTest::cycle(Plant::recuperated); }

    // A basis on hand-made maps, built once.
    static const OffDesignBasis& handMade()
    {
        // Made on the first call and shared by the tests in this process. It is const, so a test
        // that needs other values copies it and changes the copy, as withInletTemperature does.
        static const OffDesignBasis basis = OffDesignTest::handMadeBasis(cycle(), ShaftArrangement::single);
        return basis;
    }

    // A model whose builds return `basis` at once and whose solvers return
    // marked points without solving.
    static void useFakes(OffDesignModel& model, std::function<OffDesignBasis()> basis = [] { return handMade(); })
    {
        OffDesignModel::Solvers fakes;
        // The lambda keeps its own copy of the basis function, since it is called after useFakes
        // has returned. Anything that function captures by reference must still live when a build
        // runs.
        fakes.make = [basis](const CycleResults&, const std::optional<CompressorDesign>&,
                             const std::optional<CompressorDesign>&, ShaftArrangement) { return basis(); };
        // The fakes hand back the condition they were given, so a test can read from a stored
        // point what the model passed to the solver.
        fakes.solve = [](const OffDesignBasis&, const OffDesignCondition& c) {
            OffDesignPoint p;
            p.converged = true;
            p.condition = c;
            return p;
        };
        fakes.partLoad = [](const OffDesignBasis&, ControlStrategy s, double load, const OffDesignCondition& c) {
            OffDesignPoint p;
            p.converged = true;
            p.condition = c;
            p.strategy = s;
            p.loadFraction = load;
            return p;
        };
        // One point per value, in the order given. Converged is not set on these points, unlike in
        // the two fakes above.
        fakes.sweep = [](const OffDesignBasis&, OffDesignVariable, const std::vector<double>& values,
                         const OffDesignCondition& c) {
            std::vector<OffDesignPoint> points;
            for (double v : values) {
                OffDesignPoint p;
                p.x = v;
                p.condition = c;
                points.push_back(p);
            }
            return points;
        };
        // A test that later calls setSolvers with a fresh Solvers object passes the defaults for
        // the members it does not assign, not these fakes.
        model.setSolvers(fakes);
    }

    // Starts a build on the shared cycle and returns when it is over, whether or not it gave a
    // basis. On a timeout ASSERT_TRUE leaves only this helper, and the calling test carries on.
    static void build(OffDesignModel& model, const std::optional<CompressorDesign>& design = std::nullopt)
    {
        model.rebuild(cycle(), design);
        ASSERT_TRUE(waitFor([&] { return !model.building(); }));
    }

    // A basis whose design compressor inlet is at T1 (K).
    static OffDesignBasis withInletTemperature(double T1)
    {
        OffDesignBasis basis = handMade();
        for (CycleStatePoint& s : basis.design.states) {
            // rfind with position 0 is a prefix test. The space after the 1 matters: it matches a
            // name such as \"1 Compressor inlet\" but would not match one starting with \"10 \".
            if (s.name.rfind("1 ", 0) == 0) s.T = T1;
        }
        return basis;
    }
};

// The numbers carry more digits than the key prints, so its rounding to six significant digits
// shows: 183466.4 becomes 183466, 24781100.3 becomes 2.47811e+07 and 1.234567891 becomes 1.23457.
// Fields not set here are value-initialised.
CycleResults keyedCycle(CycleLayout layout)
{
    CycleResults r{};
    r.W_net = 183466.4;
    r.P_hi = 24781100.3;
    r.P_lo = 8769160;
    r.m_co2 = 1.234567891;
    r.layout = layout;
    return r;
}

// Sets just the two inputs that the matching cases vary, the mass flow in kg/s and the inlet
// pressure in Pa; the rest of the design is value-initialised.
CompressorDesign designFor(double massFlow, double p01)
{
    CompressorDesign d{};
    d.inputs.massFlow = massFlow;
    d.inputs.p01 = p01;
    return d;
}

} // namespace

// Fixes the state of a model before any cycle is known, then checks that setters given the present
// value emit nothing and that solving, resetting and the studies do nothing without a basis.
TEST_F(OffDesignModelTest, StartsWithTheInitialValues)
{
    OffDesignModel model;
    EXPECT_FALSE(model.basis());
    EXPECT_FALSE(model.building());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.condition());
    EXPECT_FALSE(model.point());
    EXPECT_FALSE(model.solving());
    EXPECT_FALSE(model.usedCompressorPage());
    EXPECT_FALSE(model.usedRecompressorPage());
    EXPECT_EQ(model.shafts(), ShaftArrangement::single);
    EXPECT_EQ(model.cycleKey(), "");
    EXPECT_EQ(model.strategies(), std::set<ControlStrategy>(allControlStrategies.begin(), allControlStrategies.end()));
    EXPECT_EQ(model.loads(), (std::vector<double>{1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3}));
    EXPECT_TRUE(model.partLoad().empty());
    EXPECT_FALSE(model.partLoadRunning());
    EXPECT_EQ(model.partLoadProgress(), 0);
    EXPECT_FALSE(model.inventoryDuty());
    EXPECT_EQ(model.sweepVariable(), OffDesignVariable::coolingTemperature);
    EXPECT_EQ(model.sweepFrom(), 0);
    EXPECT_EQ(model.sweepTo(), 0);
    EXPECT_EQ(model.sweepSteps(), 7);
    EXPECT_TRUE(model.sweepPoints().empty());
    EXPECT_FALSE(model.sweepRunning());
    EXPECT_TRUE(model.envelope().empty());
    EXPECT_FALSE(model.envelopeRunning());
    EXPECT_EQ(model.envelopeProgress(), 0);

    // Equal stores are silent; a NaN always counts as a change.
    QSignalSpy shafts(&model, &OffDesignModel::shaftsChanged);
    QSignalSpy from(&model, &OffDesignModel::sweepFromChanged);
    QSignalSpy strategies(&model, &OffDesignModel::strategiesChanged);
    model.setShafts(ShaftArrangement::single);
    model.setSweepFrom(0);
    // Every strategy is selected at the start, so selecting speed again leaves the set as it was.
    model.setStrategySelected(ControlStrategy::speed, true);
    EXPECT_EQ(shafts.count() + from.count() + strategies.count(), 0);
    model.setSweepFrom(std::nan(""));
    // NaN compares unequal to itself, so storing it over an equal-looking NaN still emits: two
    // stores, two signals.
    model.setSweepFrom(std::nan(""));
    EXPECT_EQ(from.count(), 2);

    // Without a basis or condition nothing starts and nothing changes.
    QSignalSpy point(&model, &OffDesignModel::pointChanged);
    model.solve();
    model.resetToDesign();
    model.resetSweepRange();
    model.runPartLoad();
    model.runSweep();
    model.computeEnvelope();
    EXPECT_FALSE(model.solving() || model.partLoadRunning() || model.sweepRunning() || model.envelopeRunning());
    EXPECT_EQ(point.count(), 0);
    // The NaN stored above is still there, which shows that resetSweepRange left the range alone.
    EXPECT_TRUE(std::isnan(model.sweepFrom()));
}

// The key decides whether a basis still fits the cycle, so it must not vary with the user's
// locale. A decimal comma in it would make the same cycle look changed.
TEST_F(OffDesignModelTest, KeyIsLocaleFreeAndNamesTheShafts)
{
    const char* const expected = "183466|2.47811e+07|8.76916e+06|1.23457|Recuperated";
    EXPECT_EQ(OffDesignModel::key(keyedCycle(CycleLayout::recuperated)), expected);
    // The build key is the cycle key with the shaft arrangement's title added straight after the
    // layout, without a separator.
    EXPECT_EQ(OffDesignModel::buildKey(keyedCycle(CycleLayout::recompression), ShaftArrangement::split),
              "183466|2.47811e+07|8.76916e+06|1.23457|RecompressionSplit shaft (free compressor spool)");

    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A locale with a decimal comma, where the machine has one.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        char comma[8];
        std::snprintf(comma, sizeof comma, "%.1f", 0.5);
        EXPECT_STREQ(comma, "0,5"); // the C library does follow it
        // A default-constructed QLocale is the current default, so this keeps the one to put back.
        const QLocale savedQt;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(OffDesignModel::key(keyedCycle(CycleLayout::recuperated)), expected);
        QLocale::setDefault(savedQt);
    }
    // The C locale belongs to the whole process. Left changed, it would affect number formatting
    // in the tests that run after this one.
    std::setlocale(LC_ALL, saved.c_str());

    OffDesignModel model;
    useFakes(model);
    EXPECT_FALSE(model.needsRebuild(std::nullopt));
    EXPECT_TRUE(model.needsRebuild(cycle()));
    build(model);
    EXPECT_EQ(model.cycleKey(), OffDesignModel::key(cycle()) + "Single shaft");
    EXPECT_FALSE(model.needsRebuild(cycle()));
    CycleResults moved = cycle();
    // A relative shift of 0.00001 is enough to move the sixth significant digit. On a pressure of
    // 2.47811e+07 Pa it adds about 248 Pa, while the last printed digit stands for 100 Pa.
    moved.P_hi *= 1.00001;
    EXPECT_TRUE(model.needsRebuild(moved));
    model.setShafts(ShaftArrangement::split);
    // The cycle is the same as the one built; only the shaft title in the build key differs, and
    // that alone asks for a rebuild.
    EXPECT_TRUE(model.needsRebuild(cycle()));
}

// A compressor page design is taken over only if its flow and its inlet pressure both match a duty
// of this cycle. The rows sit just inside and exactly on the limits, because a difference equal to
// the limit no longer counts as a match.
TEST_F(OffDesignModelTest, CompressorPageDesignIsMatchedStrictly)
{
    // Loop flow 100 kg/s, low pressure 100 bar: 1 % of the flow is 1 kg/s,
    // 2 % of the pressure 2 bar, both exact in binary.
    auto results = [](CycleLayout layout, double split, bool withState6) {
        CycleResults r{};
        r.layout = layout;
        r.m_co2 = 100;
        r.split = split;
        r.P_lo = 1e7;
        CycleStatePoint s1{};
        s1.name = "1 Compressor inlet";
        s1.role = StateRole::compressorInlet;
        s1.p = 1e7;
        r.states.push_back(s1);
        if (withState6) {
            CycleStatePoint s6{};
            s6.name = "6 Cooler inlet (after recuperator)";
            s6.role = StateRole::coolerInlet;
            // State 6 lies 5 % above P_lo, more than the pressure limit, so the rows can tell
            // which of the two pressures a recompressor design is compared with.
            s6.p = 1.05e7;
            r.states.push_back(s6);
        }
        return r;
    };
    using Use = OffDesignModel::DesignUse;
    struct Case {
        const char* name;
        CycleResults cycle;
        double flow, p01;
        Use expected;
    };
    const CycleResults recuperated = results(CycleLayout::recuperated, 0.3, true);
    // With a split of 0.3 the main compressor takes 100 * (1 - 0.3) = 70 kg/s and the recompressor
    // 30 kg/s. The split has an effect in the recompression layout only; the recuperated cycle
    // keeps one duty of 100 kg/s.
    const CycleResults recompression = results(CycleLayout::recompression, 0.3, true);
    const CycleResults noState6 = results(CycleLayout::recompression, 0.3, false);
    const CycleResults half = results(CycleLayout::recompression, 0.5, true);
    // The flow limit is 1 % of the loop flow for both machines. A recompressor design of 31 kg/s
    // is 1 kg/s off its duty of 30 and is refused for reaching that limit, though the limit is
    // over 3 % of its own flow.
    const Case cases[] = {
        {"main duty", recuperated, 100, 1e7, Use::mainCompressor},
        {"just inside both limits", recuperated, 100.99, 1.0199e7, Use::mainCompressor},
        {"flow off by exactly 1 %", recuperated, 101, 1e7, Use::none},
        {"pressure off by exactly 2 %", recuperated, 100, 1.02e7, Use::none},
        {"split ignored without recompression", recuperated, 30, 1.05e7, Use::none},
        {"recompression main duty", recompression, 70, 1e7, Use::mainCompressor},
        {"recompressor duty at state 6", recompression, 30, 1.05e7, Use::recompressor},
        {"recompressor flow off by exactly 1 % of the loop", recompression, 31, 1.05e7, Use::none},
        {"recompressor inlet at P_lo is 5 % off state 6", recompression, 30, 1e7, Use::none},
        {"no state 6: recompressor compared with P_lo", noState6, 30, 1e7, Use::recompressor},
        {"both duties: the main compressor", half, 50, 1e7, Use::mainCompressor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OffDesignModel::designUse(c.cycle, designFor(c.flow, c.p01)), c.expected);
    }
}

// Follows one model through a good build, a failing one and another good one, to fix what each
// keeps and what it clears.
TEST_F(OffDesignModelTest, BuildTakesTheDesignAndAFailedBuildKeepsTheRest)
{
    OffDesignModel model;
    bool fail = false;
    std::optional<CompressorDesign> seenMain, seenRecompressor;
    OffDesignModel::Solvers solvers;
    useFakes(model);
    // Captures the test's locals by reference. The test changes fail only between builds and reads
    // the seen designs after building() has gone false, so the two sides do not touch them at the
    // same time.
    solvers.make = [&](const CycleResults&, const std::optional<CompressorDesign>& main,
                       const std::optional<CompressorDesign>& recompressor, ShaftArrangement) -> OffDesignBasis {
        seenMain = main;
        seenRecompressor = recompressor;
        if (fail) throw OffDesignError("Split shaft: the compressor needs nearly all the turbine work; no power turbine is left");
        return handMade();
    };
    model.setSolvers(solvers);

    const CycleResults& R = cycle();
    // The recuperated cycle has a single compressor duty, the whole loop flow at P_lo, so this
    // design matches it exactly.
    const CompressorDesign matching = designFor(R.m_co2, R.P_lo);
    model.rebuild(R, matching);
    EXPECT_TRUE(model.building());
    EXPECT_TRUE(model.usedCompressorPage()); // set before the build runs
    EXPECT_FALSE(model.usedRecompressorPage());
    // A second request while building changes nothing, not even the key.
    CycleResults other = R;
    // Adding 1 kW gives this cycle a key of its own. needsRebuild(other) is still true after the
    // build, so the second request was dropped and not queued.
    other.W_net += 1000;
    const std::string key = model.cycleKey();
    model.rebuild(other, std::nullopt);
    EXPECT_EQ(model.cycleKey(), key);
    EXPECT_TRUE(model.usedCompressorPage());
    ASSERT_TRUE(waitFor([&] { return !model.building(); }));
    ASSERT_TRUE(model.basis());
    EXPECT_TRUE(seenMain && !seenRecompressor);
    EXPECT_EQ(model.condition(), OffDesignBasis::designCondition(R));
    ASSERT_TRUE(model.point());
    EXPECT_EQ(model.point()->label, "Design");
    // The build itself sets the range, here for the cooling temperature, which is the variable a
    // new model starts with. No call to resetSweepRange is needed.
    EXPECT_EQ(model.sweepFrom(), model.condition()->coolingTemperature - 10);
    EXPECT_EQ(model.sweepTo(), model.condition()->coolingTemperature + 12);
    EXPECT_TRUE(model.needsRebuild(other));

    model.runPartLoad();
    model.runSweep();
    model.computeEnvelope();
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning() && !model.sweepRunning() && !model.envelopeRunning(); }));
    // A copy, not a reference, because the model's own results are compared with it after the next
    // build.
    const auto partLoad = model.partLoad();
    const auto sweepCount = model.sweepPoints().size();
    const auto envelopeCount = model.envelope().size();
    ASSERT_EQ(partLoad.size(), 4u);
    // Moves the condition off the design, so that the check after the failed build can tell a
    // condition that was kept from one that was put back to the design.
    model.updateCondition([](OffDesignCondition& c) { c.bypassFraction = 0.2; });
    const auto condition = model.condition();
    const auto pointId = model.point()->id;

    fail = true;
    model.rebuild(R, std::nullopt); // a design-less build uses neither
    EXPECT_FALSE(model.usedCompressorPage());
    ASSERT_TRUE(waitFor([&] { return !model.building(); }));
    // A failed build drops the basis and sets the message, but the condition, the point and the
    // studies stay. They are cleared by the next build that succeeds.
    EXPECT_FALSE(model.basis());
    EXPECT_EQ(model.errorMessage(),
              QStringLiteral("Split shaft: the compressor needs nearly all the turbine work; no power turbine is left"));
    EXPECT_EQ(model.condition(), condition);
    EXPECT_EQ(model.point()->id, pointId);
    EXPECT_EQ(model.partLoad().size(), partLoad.size());
    EXPECT_EQ(model.sweepPoints().size(), sweepCount);
    EXPECT_EQ(model.envelope().size(), envelopeCount);
    EXPECT_FALSE(model.needsRebuild(R)); // the key was taken when the build started
    // Without a basis nothing starts.
    model.solve();
    EXPECT_FALSE(model.solving());

    fail = false;
    build(model);
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(model.partLoad().empty() && model.sweepPoints().empty() && model.envelope().empty());
    EXPECT_FALSE(model.inventoryDuty());
}

// Each row gets its own model. The build leaves a cooling temperature range, the variable is then
// changed, and resetSweepRange has to bring the range in line with it while leaving the number of
// steps alone.
TEST_F(OffDesignModelTest, SweepRangeFollowsTheVariableAndTheDesign)
{
    struct Case {
        double T1;
        OffDesignVariable variable;
        double from, to;
    };
    const OffDesignCondition d = OffDesignBasis::designCondition(handMade().design);
    // For the compressor inlet, 312 K gives T1 - 4 = 308 and T1 + 10 = 322. At 308 K the upper end
    // is again T1 + 10 = 318, but the lower end is 305.5 and not 304. The flow range does not
    // depend on the design, the other two are offsets from it.
    const Case cases[] = {
        {308, OffDesignVariable::compressorInletTemperature, 305.5, 318},
        {312, OffDesignVariable::compressorInletTemperature, 308, 322},
        {308, OffDesignVariable::heatSourceFlow, 0.4, 1.2},
        {308, OffDesignVariable::heatSourceTemperature, d.heatSourceTemperature - 60, d.heatSourceTemperature + 30},
        {308, OffDesignVariable::coolingTemperature, d.coolingTemperature - 10, d.coolingTemperature + 12},
    };
    for (const Case& c : cases) {
        OffDesignModel model;
        useFakes(model, [T1 = c.T1] { return withInletTemperature(T1); });
        build(model);
        model.setSweepVariable(c.variable);
        model.setSweepSteps(11);
        model.resetSweepRange();
        EXPECT_DOUBLE_EQ(model.sweepFrom(), c.from);
        EXPECT_DOUBLE_EQ(model.sweepTo(), c.to);
        EXPECT_EQ(model.sweepSteps(), 11);
    }
    // On a fired plant the heat-source range is the turbine inlet's.
    const OffDesignBasis& fired = OffDesignTest::basis(Plant::fired);
    OffDesignModel model;
    useFakes(model, [&] { return fired; });
    build(model);
    model.setSweepVariable(OffDesignVariable::heatSourceTemperature);
    model.resetSweepRange();
    // The offsets differ too: 100 K down and 50 K up from the turbine inlet temperature, against
    // 60 and 30 for the heat source of an unfired plant.
    const double tit = OffDesignBasis::designCondition(fired.design).turbineInletTemperature;
    EXPECT_DOUBLE_EQ(model.sweepFrom(), tit - 100);
    EXPECT_DOUBLE_EQ(model.sweepTo(), tit + 50);
}

// Part load on a fired plant must start from the turbine inlet temperature set on the page, not
// the design's. The fake returns the condition it was given, so the points of the curve show which
// one the model used.
TEST_F(OffDesignModelTest, FiredPartLoadRunsAtThePagesTurbineInletTemperature)
{
    const OffDesignBasis& fired = OffDesignTest::basis(Plant::fired);
    OffDesignModel model;
    useFakes(model, [&] { return fired; });
    build(model);
    model.setStrategies({ControlStrategy::bypass});
    model.updateCondition([](OffDesignCondition& c) { c.turbineInletTemperature += 25; });
    model.runPartLoad();
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning(); }));
    const auto& curve = model.partLoad().at(ControlStrategy::bypass);
    ASSERT_FALSE(curve.empty());
    const double asked = OffDesignBasis::designCondition(fired.design).turbineInletTemperature + 25;
    for (const OffDesignPoint& p : curve) EXPECT_EQ(p.condition.turbineInletTemperature, asked);
}

// resetToDesign acts on the condition and the shown point only; a finished sweep stays, as it
// belongs to the basis and not to the condition.
TEST_F(OffDesignModelTest, ResetPutsBackTheDesignAndKeepsTheStudies)
{
    OffDesignModel model;
    useFakes(model);
    build(model);
    model.runSweep();
    ASSERT_TRUE(waitFor([&] { return !model.sweepRunning(); }));
    model.updateCondition([](OffDesignCondition& c) { c.coolingFlowFraction = 0.5; });
    model.solve();
    ASSERT_TRUE(waitFor([&] { return !model.solving(); }));
    EXPECT_EQ(model.point()->condition.coolingFlowFraction, 0.5);
    model.resetToDesign();
    EXPECT_EQ(model.condition(), OffDesignBasis::designCondition(handMade().design));
    // Equal ids mean that the reset shows the design point stored in the basis instead of solving
    // for a new one.
    EXPECT_EQ(model.point()->id, model.basis()->designPoint.id);
    EXPECT_EQ(model.sweepPoints().size(), 7u);
}

// Each strategy waits at its own gate, so the test decides which curve finishes next. Progress
// must follow the number of finished curves, whatever their order.
TEST_F(OffDesignModelTest, PartLoadProgressGrowsInFinishingOrder)
{
    // Shared ownership: the solver lambda holds a reference too, so the gates outlive any work
    // item still waiting at them.
    auto gates = std::make_shared<Gates>();
    OffDesignModel model;
    useFakes(model);
    build(model);
    OffDesignModel::Solvers solvers;
    solvers.partLoad = [gates](const OffDesignBasis&, ControlStrategy s, double load, const OffDesignCondition& c) {
        // All loads of a strategy wait at the same gate, so opening it lets the whole curve
        // through.
        gates->wait(static_cast<int>(s));
        OffDesignPoint p;
        p.converged = true;
        p.strategy = s;
        p.loadFraction = load;
        p.condition = c;
        return p;
    };
    model.setSolvers(solvers);
    // The base is the design condition with the page's two temperatures.
    model.updateCondition([](OffDesignCondition& c) {
        c.heatSourceTemperature -= 5;
        c.coolingTemperature += 3;
        // The bypass must not reach the part-load base. Only the two temperatures are carried
        // over, and the comparison with base below would fail if the 0.4 came along.
        c.bypassFraction = 0.4;
    });

    model.runPartLoad();
    EXPECT_TRUE(model.partLoadRunning());
    model.runPartLoad(); // ignored while running
    const ControlStrategy order[] = {ControlStrategy::speed, ControlStrategy::throttle, ControlStrategy::inventory,
                                     ControlStrategy::bypass};
    double expected = 0;
    for (ControlStrategy s : order) {
        gates->open(static_cast<int>(s));
        // Four selected strategies, so every finished curve adds a quarter: 0.25, 0.5, 0.75 and 1.
        expected += 0.25;
        ASSERT_TRUE(waitFor([&] { return model.partLoad().count(s) > 0; }));
        EXPECT_DOUBLE_EQ(model.partLoadProgress(), expected);
    }
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning(); }));
    EXPECT_DOUBLE_EQ(model.partLoadProgress(), 1.0);
    const auto& curve = model.partLoad().at(ControlStrategy::throttle);
    ASSERT_EQ(curve.size(), 8u);
    EXPECT_EQ(curve.front().loadFraction, 1.0);
    EXPECT_EQ(curve.back().loadFraction, 0.3);
    OffDesignCondition base = OffDesignBasis::designCondition(model.basis()->design);
    base.heatSourceTemperature = model.condition()->heatSourceTemperature;
    base.coolingTemperature = model.condition()->coolingTemperature;
    EXPECT_EQ(curve.front().condition, base);

    // Two strategies: halves.
    model.setStrategies({ControlStrategy::inventory, ControlStrategy::speed});
    // The first gates are open for all four strategies and stay so; new ones are needed to hold
    // this run back.
    auto gates2 = std::make_shared<Gates>();
    solvers.partLoad = [gates2](const OffDesignBasis&, ControlStrategy s, double load, const OffDesignCondition&) {
        gates2->wait(static_cast<int>(s));
        OffDesignPoint p;
        p.strategy = s;
        p.loadFraction = load;
        return p;
    };
    model.setSolvers(solvers);
    model.runPartLoad();
    // Starting a run clears the curves of the last one at once, before any new curve is there.
    EXPECT_TRUE(model.partLoad().empty());
    gates2->open(static_cast<int>(ControlStrategy::speed));
    ASSERT_TRUE(waitFor([&] { return model.partLoad().size() == 1; }));
    EXPECT_DOUBLE_EQ(model.partLoadProgress(), 0.5);
    gates2->open(static_cast<int>(ControlStrategy::inventory));
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning(); }));
    EXPECT_DOUBLE_EQ(model.partLoadProgress(), 1.0);
    EXPECT_EQ(model.partLoad().size(), 2u);

    // None selected: over at once.
    model.setStrategies({});
    model.runPartLoad();
    EXPECT_FALSE(model.partLoadRunning());
    EXPECT_TRUE(model.partLoad().empty());
    EXPECT_EQ(model.partLoadProgress(), 0);
    EXPECT_FALSE(model.inventoryDuty());
}

// A sweep is worked out as two shares in the background and stored in one go, in the order of the
// values. The cases let either share finish first and include step counts too small for a range.
TEST_F(OffDesignModelTest, SweepSharesAndValueOrder)
{
    struct Case {
        int steps;
        std::size_t first, second;
        bool secondFirst;
    };
    // Seven steps give 300, 302 and so on to 312, split into shares of 3 and 4. Counts below two,
    // even negative ones, are treated as two: the ends 300 and 312, one in each share.
    const Case cases[] = {{7, 3, 4, true}, {2, 1, 1, true}, {1, 1, 1, false}, {0, 1, 1, false}, {-3, 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        auto gates = std::make_shared<Gates>();
        auto shares = std::make_shared<std::vector<std::vector<double>>>();
        auto lock = std::make_shared<std::mutex>();
        OffDesignModel model;
        useFakes(model);
        build(model);
        OffDesignModel::Solvers solvers;
        solvers.sweep = [=](const OffDesignBasis&, OffDesignVariable, const std::vector<double>& values,
                            const OffDesignCondition& base) {
            // Exact comparison works because the first value is the start of the range itself, so
            // 300 marks the share that holds it.
            const bool first = values.front() == 300;
            {
                // Both shares may record their values at the same time, hence the lock. It is
                // released before the gate wait; holding it there would keep the other share from
                // getting as far as its own gate.
                std::lock_guard<std::mutex> g(*lock);
                shares->push_back(values);
            }
            gates->wait(first ? 0 : 1);
            std::vector<OffDesignPoint> points;
            for (double v : values) {
                OffDesignPoint p;
                p.x = v;
                p.condition = base;
                points.push_back(p);
            }
            return points;
        };
        model.setSolvers(solvers);
        model.setSweepFrom(300);
        model.setSweepTo(312);
        model.setSweepSteps(c.steps);
        model.runSweep();
        EXPECT_TRUE(model.sweepRunning());
        // Changed while running: the points keep the variable they ran with.
        model.setSweepVariable(OffDesignVariable::heatSourceFlow);
        gates->open(c.secondFirst ? 1 : 0);
        // Gives the finished share time to reach the model. The list must still be empty, since
        // half a sweep is not shown.
        QTest::qWait(20);
        EXPECT_TRUE(model.sweepPoints().empty()); // all at once at the end
        gates->open(c.secondFirst ? 0 : 1);
        ASSERT_TRUE(waitFor([&] { return !model.sweepRunning(); }));
        std::vector<std::size_t> sizes;
        for (const auto& s : *shares) sizes.push_back(s.size());
        // Which share recorded its values first is left to the threads, so the sizes are sorted
        // before they are compared.
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, (std::vector<std::size_t>{std::min(c.first, c.second), std::max(c.first, c.second)}));
        const std::vector<double> values = OffDesignModel::sweepValues(300, 312, c.steps);
        ASSERT_EQ(model.sweepPoints().size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(model.sweepPoints()[i].x, values[i]);
        EXPECT_EQ(values.front(), 300);
        EXPECT_EQ(values.back(), 312);
        EXPECT_EQ(model.sweepPointsVariable(), OffDesignVariable::coolingTemperature);
    }
    EXPECT_EQ(OffDesignModel::sweepValues(310, 310, 4), (std::vector<double>{310, 310, 310, 310}));
    // A falling range is kept as it is, not swapped: the step is (300 - 312) / 2 = -6.
    EXPECT_EQ(OffDesignModel::sweepValues(312, 300, 3), (std::vector<double>{312, 306, 300}));
}

// The envelope is one sweep over six cooling temperatures for each of five heat-source
// temperatures. Records are added as they finish and are in rising order of heat at the end.
TEST_F(OffDesignModelTest, EnvelopeIsFiveByTwoSortedWithTheHoldOff)
{
    auto gates = std::make_shared<Gates>();
    OffDesignModel model;
    useFakes(model);
    build(model);
    const std::vector<double> heats = OffDesignModel::envelopeHeatTemperatures(*model.basis());
    const std::vector<double> cooling = OffDesignModel::envelopeCoolingTemperatures(*model.basis());
    const OffDesignCondition d = OffDesignBasis::designCondition(model.basis()->design);
    EXPECT_EQ(heats, (std::vector<double>{d.heatSourceTemperature - 60, d.heatSourceTemperature - 40,
                                          d.heatSourceTemperature - 20, d.heatSourceTemperature,
                                          d.heatSourceTemperature + 20}));
    EXPECT_EQ(cooling.size(), 6u);
    EXPECT_EQ(cooling.front(), d.coolingTemperature - 10);
    EXPECT_EQ(cooling.back(), d.coolingTemperature + 15);

    OffDesignModel::Solvers solvers;
    solvers.sweep = [gates, heats](const OffDesignBasis& basis, OffDesignVariable variable,
                                   const std::vector<double>& values, const OffDesignCondition& base) {
        // The model passes on the very doubles from heats, so the exact search finds them. Any
        // other temperature would give index 5, whose gate is never opened, and the test would run
        // into its timeout.
        const int index = static_cast<int>(std::find(heats.begin(), heats.end(), base.heatSourceTemperature) - heats.begin());
        gates->wait(index);
        return OffDesignSolver::sweep(basis, variable, values, base);
    };
    model.setSolvers(solvers);
    // Switches the hold on for the page's condition, so that the checks at the end prove the
    // envelope runs without it.
    model.updateCondition([](OffDesignCondition& c) { c.holdCompressorInletTemperature = true; });
    model.computeEnvelope();
    EXPECT_TRUE(model.envelopeRunning());
    const int order[] = {3, 0, 4, 1, 2};
    for (int k = 0; k < 5; ++k) {
        gates->open(order[k]);
        // This test uses the real sweep solver, hence the longer timeout.
        ASSERT_TRUE(waitFor([&] { return model.envelope().size() == static_cast<std::size_t>(k + 1); }, 120000));
        EXPECT_NEAR(model.envelopeProgress(), 0.2 * (k + 1), 1e-12);
        // In finishing order while running.
        if (k < 4) {
            EXPECT_EQ(model.envelope().back().heat, heats[static_cast<std::size_t>(order[k])]);
        }
    }
    ASSERT_TRUE(waitFor([&] { return !model.envelopeRunning(); }));
    ASSERT_EQ(model.envelope().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& record = model.envelope()[i];
        EXPECT_EQ(record.heat, heats[i]);
        ASSERT_EQ(record.points.size(), 6u);
        for (std::size_t j = 0; j < 6; ++j) {
            EXPECT_EQ(record.points[j].x, cooling[j]);
            EXPECT_FALSE(record.points[j].condition.holdCompressorInletTemperature);
            EXPECT_EQ(record.points[j].condition.heatSourceTemperature, heats[i]);
        }
    }
}

// Work cannot be stopped once started, so a late result must be recognised and thrown away: the
// point of an earlier solve when a newer one was started, and whatever was started on a basis that
// has since been replaced.
TEST_F(OffDesignModelTest, ResultsOfAnOlderBasisAreDropped)
{
    auto gates = std::make_shared<Gates>();
    OffDesignModel model;
    useFakes(model);
    build(model);
    OffDesignModel::Solvers solvers;
    solvers.solve = [gates](const OffDesignBasis&, const OffDesignCondition& c) {
        // The bypass fraction picks the gate: 0.1 waits at 10, any other value at 11. The same
        // literal is stored below, so the exact comparison holds.
        gates->wait(c.bypassFraction == 0.1 ? 10 : 11);
        OffDesignPoint p;
        p.converged = true;
        p.condition = c;
        return p;
    };
    solvers.partLoad = [gates](const OffDesignBasis&, ControlStrategy s, double load, const OffDesignCondition&) {
        gates->wait(0);
        OffDesignPoint p;
        p.strategy = s;
        p.loadFraction = load;
        return p;
    };
    solvers.sweep = [gates](const OffDesignBasis&, OffDesignVariable, const std::vector<double>& values,
                            const OffDesignCondition&) {
        gates->wait(1);
        return std::vector<OffDesignPoint>(values.size());
    };
    model.setSolvers(solvers);

    // Of two overlapping solves only the newer stores its point.
    model.updateCondition([](OffDesignCondition& c) { c.bypassFraction = 0.1; });
    model.solve();
    model.updateCondition([](OffDesignCondition& c) { c.bypassFraction = 0.2; });
    model.solve();
    gates->open(11);
    // solving() speaks for the newest solve only; it goes false here while the older one still
    // waits at gate 10.
    ASSERT_TRUE(waitFor([&] { return !model.solving(); }));
    EXPECT_EQ(model.point()->condition.bypassFraction, 0.2);
    gates->open(10);
    // Lets the older result arrive. There is no state to wait for, as a dropped result leaves no
    // trace in the model.
    QTest::qWait(50);
    EXPECT_EQ(model.point()->condition.bypassFraction, 0.2);

    // Studies and a solve running while a new basis arrives.
    model.updateCondition([](OffDesignCondition& c) { c.bypassFraction = 0.3; });
    // Gate 11 is already open, so this solve is not held back, while the studies started next wait
    // at gates 0 and 1.
    model.solve();
    model.runPartLoad();
    model.runSweep();
    model.computeEnvelope();
    const std::uint64_t generation = model.basisGeneration();
    // The cycle and its key are the same as before, yet rebuild makes a new basis: it is
    // needsRebuild that compares keys, and callers ask it first if they want to skip a build.
    build(model);
    EXPECT_EQ(model.basisGeneration(), generation + 1);
    gates->openAll();
    // The running flags must go false although the results are dropped; otherwise the studies
    // could not be started again.
    ASSERT_TRUE(waitFor([&] {
        return !model.solving() && !model.partLoadRunning() && !model.sweepRunning() && !model.envelopeRunning();
    }));
    EXPECT_TRUE(model.partLoad().empty());
    EXPECT_TRUE(model.sweepPoints().empty());
    EXPECT_TRUE(model.envelope().empty());
    EXPECT_EQ(model.point()->id, model.basis()->designPoint.id);
    model.updateInventoryDuty({{1.0, {0}}});
    EXPECT_FALSE(model.inventoryDuty());
}

// The duty comes from the inventory-control curve and the given volumes, and is empty if either is
// missing.
TEST_F(OffDesignModelTest, InventoryDutyFromTheInventoryCurve)
{
    OffDesignModel model;
    useFakes(model);
    build(model);
    OffDesignModel::Solvers solvers;
    solvers.partLoad = [](const OffDesignBasis& basis, ControlStrategy s, double load, const OffDesignCondition&) {
        // The design point with the low pressure falling with the load.
        OffDesignPoint p = basis.designPoint;
        p.strategy = s;
        p.loadFraction = load;
        // The low pressure falls in a straight line from its design value at full load to 0.5 +
        // 0.5 * 0.3 = 65 % of it at a load of 0.3.
        p.P_lo *= 0.5 + 0.5 * load;
        return p;
    };
    model.setSolvers(solvers);
    model.setStrategies({ControlStrategy::bypass});
    model.runPartLoad();
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning(); }));
    model.updateInventoryDuty({{1.0, {0}}});
    EXPECT_FALSE(model.inventoryDuty()); // no inventory-control curve

    model.setStrategies({ControlStrategy::inventory});
    model.runPartLoad();
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning(); }));
    model.updateInventoryDuty({});
    EXPECT_FALSE(model.inventoryDuty()); // no volumes
    model.updateInventoryDuty({{1.0, {0}}, {0.5, {1, 3}}});
    ASSERT_TRUE(model.inventoryDuty());
    // The duty is taken at the lowest load of the curve, where the pressure is furthest from the
    // design. The masses hold one entry for each of the eight loads.
    EXPECT_EQ(model.inventoryDuty()->load, 0.3);
    EXPECT_GT(model.inventoryDuty()->mass, 0);
    EXPECT_EQ(model.inventoryDuty()->masses.size(), 8u);

    model.runPartLoad(); // a new run clears the duty
    EXPECT_FALSE(model.inventoryDuty());
    // Lets the run end while the model still exists.
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning(); }));
}

// Fixes the layout of the exported text: two heading lines, the point, then part load, sweep and
// envelope, with 16 fields in each row. The last part has Python's csv reader confirm the quoting.
TEST_F(OffDesignModelTest, CsvRowsAndTheirFields)
{
    OffDesignModel empty;
    EXPECT_EQ(empty.csvText(),
              "Brenmoor Kelvara off-design\n"
              "Case,Strategy,x,Load fraction,Net kW,Efficiency %,CO2 kg/s,P high bar,P low bar,T1 C,T3 C,"
              "eta compressor,eta turbine,Surge margin,Heat-source bypass,Warnings\n");

    OffDesignModel model;
    useFakes(model, [] {
        OffDesignBasis basis = handMade();
        OffDesignPoint& p = basis.designPoint;
        // Values in SI units that show each conversion in the row: 20e6 Pa is 200.00 bar, 305.15 K
        // is 32.00 C, 123456.7 W is 123.457 kW and 0.2345 is 23.450 %.
        p.P_hi = 20e6;
        p.P_lo = 8e6;
        p.T1 = 305.15;
        p.T3 = 773.15;
        p.W_net = 123456.7;
        p.efficiency = 0.2345;
        p.m = 1.5;
        // The first text holds quotes, the second commas. In the file the two are joined with a
        // semicolon into one quoted field, and the inner quotes are doubled.
        p.warnings = {"Compressor \"K-101\" near surge", "Net power, as found, is low"};
        return basis;
    });
    build(model);
    model.setSweepVariable(OffDesignVariable::compressorInletTemperature);
    model.runSweep();
    ASSERT_TRUE(waitFor([&] { return !model.sweepRunning(); }));
    model.setSweepVariable(OffDesignVariable::heatSourceFlow); // changed since: rows keep their name
    // Speed is named first, but the rows below come out with inventory control first: the order of
    // the selection has no effect.
    model.setStrategies({ControlStrategy::speed, ControlStrategy::inventory});
    model.runPartLoad();
    model.computeEnvelope();
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning() && !model.envelopeRunning(); }));

    const std::string text = model.csvText();
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Two heading lines, one point, 2 strategies * 8 loads = 16, 7 sweep points and 5 heats * 6
    // cooling temperatures = 30, in all 56. No field contains a line break, so lines and records
    // are the same.
    ASSERT_EQ(lines.size(), 2u + 1 + 16 + 7 + 30);
    EXPECT_EQ(lines[2], "Point,,0,0.000,123.457,23.450,1.5000,200.00,80.00,32.00,500.00,"
                        + fmt::format("{:.3f},{:.3f},{:.3f},{:.3f},", model.point()->etaCompressor,
                                      model.point()->etaTurbine, model.point()->surgeMargin,
                                      model.point()->heatSourceBypass)
                        + "\"Compressor \"\"K-101\"\" near surge; Net power, as found, is low\"");
    // The rows in order: 3 to 10 inventory control, 11 to 18 variable speed, 19 to 25 the sweep
    // and 26 to 55 the envelope.
    EXPECT_EQ(lines[3].rfind("Part load,Inventory control,", 0), 0u);
    EXPECT_EQ(lines[10].rfind("Part load,Inventory control,", 0), 0u);
    EXPECT_EQ(lines[11].rfind("Part load,Variable speed,", 0), 0u);
    EXPECT_EQ(lines[19].rfind("Sweep Compressor inlet temperature,", 0), 0u);
    const double heat = model.envelope().front().heat;
    EXPECT_EQ(lines[26].rfind(fmt::format("Envelope {:.1f} C,", heat - 273.15), 0), 0u);

    // Read back by Python's csv module.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // GTEST_SKIP returns from the test and marks all of it as skipped, so the checks that need no
    // Python stand before it.
    if (python.isEmpty()) GTEST_SKIP() << "python3 not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Kelvara-off-design.csv"));
    // Binary mode keeps the line ends as they are on every platform. The stream is a temporary,
    // closed at the end of this statement, so the file is complete before Python opens it.
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import csv,sys\n"
                                         "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                                         "assert rows[0]==['Brenmoor Kelvara off-design'], rows[0]\n"
                                         "assert len(rows[1])==16\n"
                                         "assert all(len(r)==16 for r in rows[2:]), [len(r) for r in rows]\n"
                                         "print(rows[2][15])\n"
                                         "print(len(rows))\n"),
                          path});
    ASSERT_TRUE(reader.waitForFinished(30000));
    // A failed assert in the script makes Python exit with a code other than 0, and its error text
    // is then shown with the failure.
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()),
              QStringLiteral("Compressor \"K-101\" near surge; Net power, as found, is low\n%1\n").arg(lines.size()));
}

TEST_F(OffDesignModelTest, CsvEnvelopeCaseRoundsTheCelsiusHeat)
{
    // A design heat source of 420.05 K puts the envelope's first record at
    // 360.05 K and its fourth at 400.05 K, written as 126.9 C.
    OffDesignModel model;
    useFakes(model, [] {
        OffDesignBasis basis = handMade();
        // The design condition takes its heat-source temperature from this input, and the
        // envelope's heats are offsets from that: -60 K gives 360.05 K, or 86.9 C.
        basis.design.inputsUsed.T_hot_in = 420.05;
        return basis;
    });
    build(model);
    model.computeEnvelope();
    ASSERT_TRUE(waitFor([&] { return !model.envelopeRunning(); }));
    const std::string text = model.csvText();
    // The leading line break ties the match to the start of a row, and the two commas show that
    // the strategy field is empty. 400.05 - 273.15 need not be exactly 126.9 in binary; printing
    // one decimal hides the difference.
    EXPECT_NE(text.find("\nEnvelope 126.9 C,,"), std::string::npos) << text;
    EXPECT_NE(text.find("\nEnvelope 86.9 C,,"), std::string::npos);
}
