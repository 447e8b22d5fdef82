// The expander page model: runs in the background, outcomes on the GUI
// thread, the duty taken from a cycle, the comparison of the four kinds, and
// runs that finish out of order.
#include "Kelvara/Expander/TurbineModel.hpp"

#include "TurbineDesign/TurbineDesigner.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

namespace {

// The helpers are static and hold no state, so each test builds its own model and shares nothing
// with the others.
class TurbineModelTest : public AppTest {
protected:
    // Turns the event loop until the model has no run under way.
    static void waitIdle(const TurbineModel& model)
    {
        // QTest::qWait turns the event loop, which a plain sleep would not, so outcomes meant for
        // the GUI thread can arrive. The count bounds a hung run: 6000 waits of 5 ms give up after
        // about 30 seconds.
        for (int i = 0; i < 6000 && (model.running() || model.comparing()); ++i) QTest::qWait(5);
        // A fatal assertion leaves just this helper, not the test that called it, so a test that
        // times out here still goes on to its own checks.
        ASSERT_FALSE(model.running());
        ASSERT_FALSE(model.comparing());
    }

    // A cycle whose expander is a radial-outflow machine.
    static CycleResults outflowCycle()
    {
        CycleResults results;
        results.states.push_back({0, "1 Compressor inlet", 308.15, 7.7e6, 0, 0, 0, "supercritical",
                                  StateRole::compressorInlet});
        results.states.push_back({2, "3 Expander inlet", 823.15, 2.0e7, 0, 0, 0, "supercritical",
                                  StateRole::expanderInlet});
        // Differs on purpose from the 7.7e6 at the compressor inlet, so a test can tell which of
        // the two pressures becomes the turbine's exit pressure.
        results.P_lo = 7.8e6;
        results.m_co2 = 4.0;
        results.eta_t = 0.85;
        results.W_turbine = 612345.0;
        results.expander = ExpanderType::named("Radial outflow turbine (ROT)");
        return results;
    }
};

} // namespace

TEST_F(TurbineModelTest, StartsEmpty)
{
    TurbineModel model;
    EXPECT_EQ(model.inputs(), TurbineInputs{});
    EXPECT_FALSE(model.design());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.running());
    EXPECT_FALSE(model.comparing());
    EXPECT_TRUE(model.comparison().empty());
    EXPECT_FALSE(model.cycleEfficiency());
    EXPECT_FALSE(model.cyclePower());
    EXPECT_FALSE(model.dutyFromCycle());
}

TEST_F(TurbineModelTest, FailureReplacesTheDesignAndSuccessTheMessage)
{
    TurbineModel model;
    model.runDesign();
    // Checked before the event loop turns, so the run must count as under way as soon as runDesign
    // returns.
    EXPECT_TRUE(model.running());
    waitIdle(model);
    ASSERT_TRUE(model.design());
    EXPECT_FALSE(model.errorMessage());

    TurbineInputs impossible = model.inputs();
    // With the exit at twice the inlet pressure the pressure ratio is 0.5.
    impossible.pExit = impossible.p01 * 2;  // no expansion
    model.setInputs(impossible);
    model.runDesign();
    waitIdle(model);
    EXPECT_FALSE(model.design());
    ASSERT_TRUE(model.errorMessage());
    EXPECT_FALSE(model.errorMessage()->isEmpty());
    // A failed run leaves the inputs as they were entered, so they can be corrected and run again.
    EXPECT_EQ(model.inputs(), impossible);

    model.setInputs(TurbineInputs{});
    model.runDesign();
    waitIdle(model);
    EXPECT_TRUE(model.design());
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(TurbineModelTest, EqualInputsChangeNothing)
{
    TurbineModel model;
    QSignalSpy inputs(&model, &TurbineModel::inputsChanged);
    model.setInputs(model.inputs());
    EXPECT_EQ(inputs.count(), 0);
    TurbineInputs other = model.inputs();
    other.massFlow += 1;
    model.setInputs(other);
    EXPECT_EQ(inputs.count(), 1);
}

TEST_F(TurbineModelTest, TakingTheDutyFromACycle)
{
    TurbineModel model;
    QSignalSpy inputs(&model, &TurbineModel::inputsChanged);
    QSignalSpy running(&model, &TurbineModel::runningChanged);
    // An empty cycle must be a complete no-op: no input change, no run started.
    model.takeDuty(std::nullopt);
    EXPECT_EQ(inputs.count(), 0);
    EXPECT_EQ(running.count(), 0);
    EXPECT_FALSE(model.running());

    model.takeDuty(outflowCycle());
    // takeDuty starts the run by itself; the test never calls runDesign.
    EXPECT_TRUE(model.running());
    EXPECT_EQ(model.inputs().kind, TurbineKind::radialOutflow);
    EXPECT_EQ(model.inputs().p01, 2.0e7);
    EXPECT_EQ(model.inputs().T01, 823.15);
    // This is P_lo of the cycle, not the 7.7e6 of its compressor inlet state.
    EXPECT_EQ(model.inputs().pExit, 7.8e6);
    EXPECT_EQ(model.inputs().massFlow, 4.0);
    EXPECT_EQ(model.cycleEfficiency(), 0.85);
    EXPECT_EQ(model.cyclePower(), 612345.0);
    EXPECT_TRUE(model.dutyFromCycle());
    waitIdle(model);
    // Either outcome will do, since the test is about handing over the duty and not about whether
    // this duty can be designed.
    EXPECT_TRUE(model.design() || model.errorMessage());
}

TEST_F(TurbineModelTest, ComparisonKeepsKindOrderAndAFailingKindsMessage)
{
    TurbineModel model;
    TurbineInputs inputs = model.inputs();
    inputs.nozzleAngle = 95;  // the bucket wheel's nozzle angle only
    model.setInputs(inputs);
    model.runDesign();
    waitIdle(model);
    const auto design = model.design();
    ASSERT_TRUE(design);

    model.compare();
    EXPECT_TRUE(model.comparing());
    waitIdle(model);
    ASSERT_EQ(model.comparison().size(), 4u);
    // Row i belongs to kind i of allTurbineKinds, whichever kind finishes first.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(model.comparison()[i].id, allTurbineKinds[i]);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(model.comparison()[i].design) << i;
        EXPECT_FALSE(model.comparison()[i].error) << i;
    }
    EXPECT_FALSE(model.comparison()[3].design);
    ASSERT_TRUE(model.comparison()[3].error);
    EXPECT_FALSE(model.comparison()[3].error->isEmpty());
    // The design and its message are untouched; edited inputs keep the rows.
    EXPECT_EQ(model.design()->rpm, design->rpm);
    EXPECT_FALSE(model.errorMessage());
    // Doubling the mass flow makes the rows stale, yet they must stay until another comparison
    // replaces them.
    inputs.massFlow *= 2;
    model.setInputs(inputs);
    EXPECT_EQ(model.comparison().size(), 4u);
}

TEST_F(TurbineModelTest, AnOlderRunFinishingLastStoresNothing)
{
    TurbineModel model;
    // Declared after the model and so destroyed before it. If an assertion ends the test early,
    // the abandoned promise makes the shared state ready, and the blocked run stops waiting.
    std::promise<void> release;
    // A shared_future can be copied, so each copy of the designer below can wait on the same
    // release.
    std::shared_future<void> released = release.get_future().share();
    const TurbineInputs first = model.inputs();
    // Both captures are copies, so a run on another thread holds no reference to the test's local
    // variables.
    model.setDesigner([first, released](const TurbineInputs& inputs) {
        TurbineDesign design = TurbineDesigner::design(inputs);
        if (inputs == first) released.wait();  // the first run is slow
        return design;
    });
    model.runDesign();
    TurbineInputs second = first;
    second.massFlow *= 1.5;
    model.setInputs(second);
    model.runDesign();
    // waitIdle would serve as well, but the point is the same: running() turns false while the
    // first run is still blocked, so it follows the newest run and not the number of unfinished
    // ones.
    for (int i = 0; i < 6000 && model.running(); ++i) QTest::qWait(5);
    ASSERT_FALSE(model.running());
    ASSERT_TRUE(model.design());
    EXPECT_EQ(model.design()->inputs, second);

    // The spies start after the second run has ended, so anything they count comes from the late
    // first run.
    QSignalSpy designs(&model, &TurbineModel::designChanged);
    QSignalSpy running(&model, &TurbineModel::runningChanged);
    release.set_value();
    // No signal is expected, so there is nothing to wait for; 300 ms of event loop gives a wrongly
    // stored outcome time to show up.
    QTest::qWait(300);
    EXPECT_EQ(designs.count(), 0);
    EXPECT_EQ(running.count(), 0);
    EXPECT_EQ(model.design()->inputs, second);
}
