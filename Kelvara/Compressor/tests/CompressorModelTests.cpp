// The compressor page model: designs and maps in the background, the duty
// from a cycle, maps that belong to an older design, and runs out of order.
#include "Kelvara/Compressor/CompressorModel.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "CompressorDesign/CompressorDesigner.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Fixture for the model's background runs. The tests swap in their own designer and mapper, hold a
// run back on a promise, and turn the event loop by waiting, since results reach the model while
// the test waits.
class CompressorModelTest : public AppTest {
protected:
    static void waitIdle(const CompressorModel& model)
    {
        // At most 6000 waits of 5 ms, about 30 seconds. A failed assertion here returns from this
        // helper only, so the calling test goes on.
        for (int i = 0; i < 6000 && (model.running() || model.mapRunning()); ++i) QTest::qWait(5);
        ASSERT_FALSE(model.running());
        ASSERT_FALSE(model.mapRunning());
    }

    static const CycleResults& cycle()
    {
        // Solved on first use and shared by the tests that need a duty, so the cycle is computed
        // once.
        static const CycleResults results = BraytonDesign::design(CycleInputs::example(), false);
        return results;
    }

    // A map with one line whose only point carries `marker`, to tell maps apart.
    static std::vector<SpeedLine> markedMap(double marker)
    {
        SpeedLine line;
        line.speedFraction = 1.0;
        MapPoint point;
        point.massFlow = marker;
        line.points.push_back(point);
        return {line};
    }
};

} // namespace

TEST_F(CompressorModelTest, StartsEmpty)
{
    CompressorModel model;
    EXPECT_EQ(model.inputs(), CompressorInputs{});
    EXPECT_EQ(model.duty(), CompressorModel::Duty::main);
    EXPECT_FALSE(model.design());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.running());
    EXPECT_FALSE(model.mapRunning());
    EXPECT_FALSE(model.cycleEfficiency());
    EXPECT_FALSE(model.dutyFromCycle());

    QSignalSpy inputs(&model, &CompressorModel::inputsChanged);
    // Setting equal inputs must be silent, or a form that writes back what it shows would set off
    // needless updates.
    model.setInputs(model.inputs());
    EXPECT_EQ(inputs.count(), 0);
}

TEST_F(CompressorModelTest, DesignThenItsMap)
{
    CompressorModel model;
    model.runDesign();
    EXPECT_TRUE(model.running());
    for (int i = 0; i < 6000 && model.running(); ++i) QTest::qWait(5);
    ASSERT_TRUE(model.design());
    // The design arrives before its map, so either the map is still empty or it has already been
    // stored and its run is over.
    EXPECT_TRUE(model.design()->map.empty() || !model.mapRunning());
    waitIdle(model);
    ASSERT_TRUE(model.design());
    ASSERT_FALSE(model.design()->map.empty());
    EXPECT_EQ(model.design()->map.size(), CompressorModel::mapSpeedFractions().size());
    EXPECT_EQ(model.design()->map.front().points.size(), static_cast<std::size_t>(CompressorModel::mapPointsPerLine));
}

TEST_F(CompressorModelTest, TakingTheDuty)
{
    CompressorModel model;
    QSignalSpy inputs(&model, &CompressorModel::inputsChanged);
    QSignalSpy efficiency(&model, &CompressorModel::cycleEfficiencyChanged);
    QSignalSpy running(&model, &CompressorModel::runningChanged);
    model.takeDuty(std::nullopt);
    EXPECT_EQ(inputs.count(), 0);
    EXPECT_EQ(running.count(), 0);

    model.takeDuty(cycle());
    EXPECT_TRUE(model.running());
    EXPECT_EQ(model.cycleEfficiency(), cycle().eta_c);
    EXPECT_TRUE(model.dutyFromCycle());
    CompressorInputs expected;
    expected.takeDuty(cycle(), CompressorModel::Duty::main);
    EXPECT_EQ(model.inputs(), expected);
    waitIdle(model);

    model.takeDuty(cycle());  // the same duty again: told again, designed again
    // Unlike setInputs, takeDuty signals even when the inputs come out equal. The efficiency
    // signal stays at one because its value did not change.
    EXPECT_EQ(inputs.count(), 2);
    EXPECT_EQ(efficiency.count(), 1);
    EXPECT_TRUE(model.running());
    waitIdle(model);
}

TEST_F(CompressorModelTest, AFailureClearsTheDesign)
{
    CompressorModel model;
    model.runDesign();
    waitIdle(model);
    ASSERT_TRUE(model.design());
    CompressorInputs bad = model.inputs();
    // Equal inlet and exit pressures leave no pressure rise, which makes the real designer fail.
    bad.p03 = bad.p01;
    model.setInputs(bad);
    model.runDesign();
    waitIdle(model);
    EXPECT_FALSE(model.design());
    ASSERT_TRUE(model.errorMessage());
    EXPECT_FALSE(model.errorMessage()->isEmpty());
}

TEST_F(CompressorModelTest, AMapOfOtherInputsIsDroppedAndOneOfEqualInputsKept)
{
    CompressorModel model;
    const CompressorInputs a = model.inputs();
    CompressorInputs b = a;
    b.massFlow *= 1.1;
    // Declared after the model and so destroyed before it: if an assertion ends the test early,
    // the broken promise still wakes the waiting mapper.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    model.setDesigner([](const CompressorInputs& inputs) {
        CompressorDesign design;
        design.inputs = inputs;
        return design;
    });
    // Only the map for inputs A waits; B's returns at once. The mass flow serves as the marker, so
    // the stored map tells which inputs it was made from.
    model.setMapper([a, released](const CompressorDesign& design) {
        if (design.inputs == a) released.wait();
        return markedMap(design.inputs.massFlow);
    });

    model.runDesign();
    for (int i = 0; i < 2000 && !model.mapRunning(); ++i) QTest::qWait(5);
    ASSERT_TRUE(model.mapRunning());  // A's map is held back
    model.setInputs(b);
    model.runDesign();
    for (int i = 0; i < 2000 && (model.running() || model.design()->map.empty()); ++i) QTest::qWait(5);
    ASSERT_EQ(model.design()->inputs, b);
    ASSERT_EQ(model.design()->map.size(), 1u);
    EXPECT_EQ(model.design()->map[0].points[0].massFlow, b.massFlow);
    EXPECT_TRUE(model.mapRunning());  // A's map is still out

    release.set_value();
    waitIdle(model);
    // A's late map finds a design with B's inputs and must not replace B's map.
    EXPECT_EQ(model.design()->map[0].points[0].massFlow, b.massFlow);

    // Two designs of the same inputs: the first one's map fits the second.
    CompressorModel same;
    std::promise<void> go;
    std::shared_future<void> gone = go.get_future().share();
    int designs = 0;
    same.setDesigner([&designs](const CompressorInputs& inputs) {
        CompressorDesign design;
        design.inputs = inputs;
        // The inputs are equal in both runs, so the speed doubles as a serial number: 1 for the
        // first design, 2 for the second.
        design.rpm = ++designs;
        return design;
    });
    same.setMapper([gone](const CompressorDesign& design) {
        if (design.rpm == 1) gone.wait();
        return markedMap(design.rpm);
    });
    same.runDesign();
    for (int i = 0; i < 2000 && !same.mapRunning(); ++i) QTest::qWait(5);
    // The map in progress keeps the mapper it started with. The new one returns an empty map after
    // 400 ms, so a map with points can only be the first design's.
    same.setMapper([](const CompressorDesign&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return std::vector<SpeedLine>{};
    });
    same.runDesign();
    for (int i = 0; i < 2000 && same.running(); ++i) QTest::qWait(5);
    ASSERT_EQ(same.design()->rpm, 2);
    go.set_value();
    for (int i = 0; i < 2000 && (same.design()->map.empty()); ++i) QTest::qWait(5);
    ASSERT_EQ(same.design()->map.size(), 1u);
    EXPECT_EQ(same.design()->map[0].points[0].massFlow, 1);
    waitIdle(same);
}

TEST_F(CompressorModelTest, AnOlderDesignFinishingLastStoresNothing)
{
    CompressorModel model;
    const CompressorInputs first = model.inputs();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    model.setDesigner([first, released](const CompressorInputs& inputs) {
        // Holds back the first run only, so the second one, started later, finishes first.
        if (inputs == first) released.wait();
        CompressorDesign design;
        design.inputs = inputs;
        return design;
    });
    model.setMapper([](const CompressorDesign&) { return std::vector<SpeedLine>{}; });
    model.runDesign();
    CompressorInputs second = first;
    second.massFlow *= 2;
    model.setInputs(second);
    model.runDesign();
    // The first designer call is still blocked here, so this passes only if running() follows the
    // latest run and not every call in progress.
    waitIdle(model);
    ASSERT_TRUE(model.design());
    EXPECT_EQ(model.design()->inputs, second);
    QSignalSpy designs(&model, &CompressorModel::designChanged);
    release.set_value();
    // No signal is expected, so there is nothing to wait on. The pause gives the late result time
    // to arrive and be ignored.
    QTest::qWait(200);
    EXPECT_EQ(designs.count(), 0);
    EXPECT_EQ(model.design()->inputs, second);
}
