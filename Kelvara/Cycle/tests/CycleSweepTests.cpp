// The parameter sweep of the cycle model: values, ids, progress, failed
// points, the burner sweep, and points that no longer belong to the page.
// A maximum pressure of 5 MPa (below the critical pressure) fails at once,
// which keeps the cases that need no solved point fast.
#include "Kelvara/Cycle/CycleModel.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <vector>

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::vector<int> ids(const std::vector<SweepPoint>& points)
{
    std::vector<int> out;
    for (const SweepPoint& point : points) out.push_back(point.id);
    return out;
}

class CycleSweepTest : public AppTest {
protected:
    CycleModel model;
    std::vector<double> progress;
    std::vector<std::size_t> sizes;  // size of `sweep` at each change signal

    void SetUp() override
    {
        AppTest::SetUp();
        QObject::connect(&model, &CycleModel::sweepProgressChanged, [this] { progress.push_back(model.sweepProgress()); });
        QObject::connect(&model, &CycleModel::sweepChanged, [this] { sizes.push_back(model.sweep().size()); });
    }

    void sweepPressure(double from, double to, int steps)
    {
        model.setSweepVariable(SweepVariable::maxPressure);
        model.setSweepFrom(from);
        model.setSweepTo(to);
        model.setSweepSteps(steps);
        model.runSweep();
    }

    bool finish() { return waitUntil([this] { return !model.sweepRunning(); }); }
};

} // namespace

TEST_F(CycleSweepTest, SolvesEachValueInOrderWithTheInputsOfTheStart)
{
    sweepPressure(25e6, 15e6, 3);  // descending on purpose
    EXPECT_TRUE(model.sweepRunning());
    EXPECT_TRUE(model.sweep().empty());
    const CycleInputs started = model.effectiveInputs();

    // Neither a second request nor edits made while solving change the sweep.
    model.runSweep();
    model.setSweepTo(30e6);
    model.updateInputs([](CycleInputs& inputs) { inputs.T_hot_in += 50; });
    ASSERT_TRUE(finish());

    const std::vector<SweepPoint>& points = model.sweep();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(ids(points), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(points[0].x, 25e6);
    EXPECT_EQ(points[1].x, 20e6);
    EXPECT_EQ(points[2].x, 15e6);
    EXPECT_EQ(progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0}));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1, 2, 3}));  // emptied at the start, then one signal per point

    // Each point is the design of the starting inputs at its value, without
    // the comparison against another layout.
    CycleInputs middle = started;
    middle.P_max = 20e6;
    const CycleResults direct = BraytonDesign::design(middle, false);
    // (The design's parallel search may differ in the last digits.)
    EXPECT_NEAR(points[1].W_net, direct.W_net, 1e-9 * direct.W_net);
    EXPECT_NEAR(points[1].efficiency, direct.efficiency, 1e-9);
    EXPECT_NEAR(points[1].P_hi, direct.P_hi, 1e-6 * direct.P_hi);
    EXPECT_NEAR(points[1].P_lo, direct.P_lo, 1e-6 * direct.P_lo);
    EXPECT_GT(points[0].W_net, points[2].W_net);
}

TEST_F(CycleSweepTest, FailedPointsAreLeftOutAndStillAdvanceTheProgress)
{
    sweepPressure(5e6, 25e6, 2);
    ASSERT_TRUE(finish());
    ASSERT_EQ(model.sweep().size(), 1u);
    EXPECT_EQ(model.sweep()[0].id, 1);  // the id is the value's index
    EXPECT_EQ(model.sweep()[0].x, 25e6);
    EXPECT_EQ(progress, (std::vector<double>{0.5, 1.0}));
    EXPECT_FALSE(model.errorMessage().has_value());
    EXPECT_FALSE(model.hasResults());
}

TEST_F(CycleSweepTest, FewerThanThreeStepsSweepTheTwoEnds)
{
    for (int steps : {2, 1, 0, -4}) {
        progress.clear();
        sweepPressure(4e6, 5e6, steps);  // every point fails
        ASSERT_TRUE(finish()) << steps;
        // (The reset to 0 of the earlier rounds signals too.)
        ASSERT_GE(progress.size(), 2u);
        EXPECT_EQ(progress.size() - (progress.front() == 0 ? 1 : 0), 2u) << steps;
        EXPECT_EQ(progress[progress.size() - 2], 0.5) << steps;
        EXPECT_EQ(progress.back(), 1.0) << steps;
        EXPECT_TRUE(model.sweep().empty());
        EXPECT_FALSE(model.sweepRunning());
    }
}

TEST_F(CycleSweepTest, BurnerSweepVariesTheTurbineInletTemperature)
{
    model.setUseFiredHeater(true);
    model.setSweepVariable(SweepVariable::heatSourceTemperature);
    model.setSweepFrom(723.15);
    model.setSweepTo(723.15);
    model.setSweepSteps(2);
    const CycleInputs base = model.effectiveInputs();
    model.runSweep();
    ASSERT_TRUE(finish());
    ASSERT_EQ(model.sweep().size(), 2u);

    CycleInputs expected = base;
    expected.firedHeater->turbineInletTemperature = 723.15;
    const CycleResults direct = BraytonDesign::design(expected, false);
    EXPECT_NEAR(model.sweep()[0].W_net, direct.W_net, 1e-9 * direct.W_net);
    EXPECT_NEAR(model.sweep()[1].W_net, direct.W_net, 1e-9 * direct.W_net);
    EXPECT_EQ(model.inputs().T_hot_in, base.T_hot_in);
}

TEST_F(CycleSweepTest, AnotherVariableClearsThePointsOfTheOldOne)
{
    sweepPressure(20e6, 25e6, 2);
    ASSERT_TRUE(finish());
    ASSERT_EQ(model.sweep().size(), 2u);

    // Picking the same variable again keeps them.
    model.setSweepVariable(SweepVariable::maxPressure);
    EXPECT_EQ(model.sweep().size(), 2u);

    model.setSweepVariable(SweepVariable::coolingTemperature);
    EXPECT_TRUE(model.sweep().empty());
    model.setSweepVariable(SweepVariable::maxPressure);
    EXPECT_TRUE(model.sweep().empty());  // gone, not hidden
}

TEST_F(CycleSweepTest, ASweepUnderWayAppendsNothingAfterTheVariableChanges)
{
    sweepPressure(20e6, 25e6, 4);
    ASSERT_TRUE(waitUntil([this] { return !model.sweep().empty(); }));
    model.setSweepVariable(SweepVariable::coolingTemperature);
    EXPECT_TRUE(model.sweep().empty());
    ASSERT_TRUE(finish());
    EXPECT_TRUE(model.sweep().empty());

    // The next sweep runs normally.
    sweepPressure(5e6, 25e6, 2);
    ASSERT_TRUE(finish());
    EXPECT_EQ(ids(model.sweep()), (std::vector<int>{1}));
}

TEST_F(CycleSweepTest, LoadExampleDropsTheRestOfASweepUnderWay)
{
    sweepPressure(20e6, 25e6, 4);
    model.loadExample();
    EXPECT_TRUE(model.sweep().empty());
    EXPECT_TRUE(model.sweepRunning());  // ends when the point being solved returns
    ASSERT_TRUE(finish());
    EXPECT_TRUE(model.sweep().empty());
    EXPECT_LT(progress.size(), 4u);
}
