// The background calculation: results, path and plant arrive together on the
// GUI thread, failures leave a message and the inputs, overlapping requests
// follow the user/program rule.
#include "Kelvara/Cycle/tests/CycleModelTestSupport.hpp"

#include "Kelvara/Cycle/CycleLinkKey.hpp"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

class CycleCalculationTest : public AppTest {};

// Inputs the design rejects: the pressure limit lies below the critical
// pressure of CO₂.
void makeInfeasible(CycleModel& model)
{
    model.updateInputs([](CycleInputs& inputs) { inputs.P_max = 5e6; });
}

std::string designError(const CycleInputs& inputs)
{
    try {
        BraytonDesign::design(inputs, true);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST_F(CycleCalculationTest, CalculateDeliversResultsPathAndPlantInOneTurn)
{
    CycleModel model;
    QSignalSpy running(&model, &CycleModel::runningChanged);

    // At every signal of the final stores, everything the views read already
    // belongs to the new cycle, except what is stored after it in order.
    struct Seen {
        bool results = false;
        bool plantOfResults = false;
        std::size_t pathPoints = 0;
        bool running = false;
    };
    std::vector<Seen> atResults;
    std::vector<Seen> atRunning;
    const auto look = [&model] {
        Seen seen;
        seen.results = model.hasResults();
        seen.plantOfResults = model.hasResults() && model.plantLinkKey() == model.resultsLinkKey() &&
                              model.plant() && model.pid();
        seen.pathPoints = model.path().size();
        seen.running = model.running();
        return seen;
    };
    QObject::connect(&model, &CycleModel::resultsChanged, [&] { atResults.push_back(look()); });
    QObject::connect(&model, &CycleModel::runningChanged, [&] { atRunning.push_back(look()); });

    model.calculate();
    EXPECT_TRUE(model.running());
    EXPECT_FALSE(model.hasResults());  // the solve runs in the background
    ASSERT_TRUE(waitForCalculation(model));

    ASSERT_TRUE(model.hasResults());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(model.results()->inputsUsed.P_max, model.inputs().P_max);
    EXPECT_NEAR(model.results()->W_net, solvedExample().W_net, 1e-6 * solvedExample().W_net);
    expectSamePath(model.path(), CycleModel::buildPath(*model.results()));
    EXPECT_EQ(model.path().size(), 128u);
    EXPECT_EQ(model.plantLinkKey(), cycleLinkKey(*model.results()));
    ASSERT_TRUE(model.plant());
    ASSERT_TRUE(model.pid());
    EXPECT_FALSE(model.plant()->lines.empty());
    EXPECT_FALSE(model.pid()->elements.empty());

    ASSERT_EQ(atResults.size(), 1u);
    EXPECT_TRUE(atResults[0].plantOfResults);
    EXPECT_TRUE(atResults[0].running);
    ASSERT_EQ(atRunning.size(), 2u);
    EXPECT_TRUE(atRunning[1].results);
    EXPECT_EQ(atRunning[1].pathPoints, 128u);
    EXPECT_EQ(running.size(), 2);
}

TEST_F(CycleCalculationTest, TheEventLoopKeepsTurningWhileTheCycleIsSolved)
{
    CycleModel model;
    // Events posted right after calculate() are handled before the solve's
    // outcome, which is queued behind them: if calculate() returned with the
    // solve still running, they see the model running; a solve made on the
    // GUI thread would have ended before calculate() returned.
    QObject context;
    int turnsWhileRunning = 0;
    std::function<void()> turn = [&] {
        if (!model.running()) return;
        ++turnsWhileRunning;
        QMetaObject::invokeMethod(&context, turn, Qt::QueuedConnection);
    };
    model.calculate();
    EXPECT_TRUE(model.running());
    QMetaObject::invokeMethod(&context, turn, Qt::QueuedConnection);
    ASSERT_TRUE(waitForCalculation(model));

    EXPECT_TRUE(model.hasResults());
    EXPECT_GE(turnsWhileRunning, 1);
}

TEST_F(CycleCalculationTest, AFailedCalculationShowsTheMessageAndKeepsTheInputs)
{
    CycleModel model;
    model.calculate();
    ASSERT_TRUE(waitForCalculation(model));
    ASSERT_TRUE(model.hasResults());

    makeInfeasible(model);
    model.setHeatMode(HeatMode::available);
    model.setAvailableHeat(9e5);
    const CycleInputs entered = model.inputs();
    const std::string expected = designError(model.effectiveInputs());
    ASSERT_FALSE(expected.empty());

    model.calculate();
    // Until the failure arrives the old cycle stays on the page.
    EXPECT_TRUE(model.hasResults());
    EXPECT_FALSE(model.path().empty());
    ASSERT_TRUE(waitForCalculation(model));

    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(*model.errorMessage(), expected);
    EXPECT_FALSE(model.hasResults());
    EXPECT_TRUE(model.path().empty());
    EXPECT_FALSE(model.plant());
    EXPECT_FALSE(model.pid());
    EXPECT_TRUE(model.plantLinkKey().empty());
    EXPECT_EQ(model.inputs(), entered);
    EXPECT_EQ(model.heatMode(), HeatMode::available);
    EXPECT_EQ(model.availableHeat(), 9e5);
}

TEST_F(CycleCalculationTest, TheMessageDisappearsWhenTheNextCalculationStarts)
{
    CycleModel model;
    makeInfeasible(model);
    model.calculate();
    ASSERT_TRUE(waitForCalculation(model));
    ASSERT_TRUE(model.errorMessage());

    model.setInputs(CycleInputs::example());
    model.calculate();
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(model.running());
    ASSERT_TRUE(waitForCalculation(model));
    EXPECT_TRUE(model.hasResults());
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(CycleCalculationTest, AUserRequestWhileRunningChangesNothing)
{
    CycleModel model;
    const double solvedPressure = model.inputs().P_max;
    QSignalSpy results(&model, &CycleModel::resultsChanged);
    QSignalSpy message(&model, &CycleModel::errorMessageChanged);

    model.calculate();
    // Edited while the solve runs: waits for the next calculation.
    model.updateInputs([](CycleInputs& inputs) { inputs.P_max = 2.2e7; });
    model.calculate(CalculationRequest::user);
    model.calculate();
    ASSERT_TRUE(waitForCalculation(model));

    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(message.size(), 0);
    ASSERT_TRUE(model.hasResults());
    EXPECT_EQ(model.results()->inputsUsed.P_max, solvedPressure);
    EXPECT_EQ(model.inputs().P_max, 2.2e7);
    // Nothing was left waiting.
    QTest::qWait(50);
    EXPECT_FALSE(model.running());
    EXPECT_EQ(results.size(), 1);
}

TEST_F(CycleCalculationTest, AProgramRequestWhileRunningSolvesTheNewInputsOnceMore)
{
    CycleModel model;
    QSignalSpy results(&model, &CycleModel::resultsChanged);
    QSignalSpy running(&model, &CycleModel::runningChanged);

    model.calculate();
    // A project revision is loaded while the example is being solved.
    model.updateInputs([](CycleInputs& inputs) { inputs.P_max = 2.2e7; });
    model.setResults(std::nullopt);
    model.calculate(CalculationRequest::program);
    model.calculate(CalculationRequest::program);  // still one more run, not two
    EXPECT_TRUE(model.running());
    ASSERT_TRUE(waitForCalculation(model));

    // The first run's cycle never showed: only the loaded inputs' results did.
    ASSERT_TRUE(model.hasResults());
    EXPECT_EQ(model.results()->inputsUsed.P_max, 2.2e7);
    EXPECT_EQ(results.size(), 2);  // the clearing by the load, then the new results
    EXPECT_EQ(running.size(), 2);  // running throughout both solves
    expectSamePath(model.path(), CycleModel::buildPath(*model.results()));
    QTest::qWait(50);
    EXPECT_FALSE(model.running());
    EXPECT_EQ(results.size(), 2);
}

TEST_F(CycleCalculationTest, AProgramRequestWhenIdleSolvesAtOnce)
{
    CycleModel model;
    model.calculate(CalculationRequest::program);
    EXPECT_TRUE(model.running());
    ASSERT_TRUE(waitForCalculation(model));
    EXPECT_TRUE(model.hasResults());
}

TEST_F(CycleCalculationTest, LoadExampleDuringACalculationClearsAtOnceAndTheRunStillEnds)
{
    CycleModel model;
    model.updateInputs([](CycleInputs& inputs) { inputs.P_max = 2.2e7; });
    model.setResults(solvedExample());
    model.calculate();
    model.loadExample();
    EXPECT_FALSE(model.hasResults());
    EXPECT_TRUE(model.path().empty());
    EXPECT_TRUE(model.running());
    ASSERT_TRUE(waitForCalculation(model));
    ASSERT_TRUE(model.hasResults());
    EXPECT_EQ(model.results()->inputsUsed.P_max, 2.2e7);
    EXPECT_FALSE(model.path().empty());
}

TEST_F(CycleCalculationTest, AFiredCalculationSolvesTheBurner)
{
    CycleModel model;
    model.setUseFiredHeater(true);
    model.calculate();
    ASSERT_TRUE(waitForCalculation(model));
    ASSERT_TRUE(model.hasResults()) << model.errorMessage().value_or("");
    EXPECT_TRUE(model.results()->fired);
    EXPECT_FALSE(model.results()->inputsUsed.T_hot_return);
    EXPECT_EQ(model.results()->inputsUsed.firedHeater, model.firedSpec());
}

TEST_F(CycleCalculationTest, ARecompressionCycleHasTheRecompressorLeg)
{
    CycleModel model;
    model.updateInputs([](CycleInputs& inputs) { inputs.layout = CycleLayout::recompression; });
    model.calculate();
    ASSERT_TRUE(waitForCalculation(model));
    ASSERT_TRUE(model.hasResults()) << model.errorMessage().value_or("");
    ASSERT_EQ(model.results()->states.size(), 8u);
    EXPECT_EQ(model.path().size(), 130u);
    EXPECT_EQ(model.path().back().segment, 6);
}

TEST_F(CycleCalculationTest, DestroyingTheModelDuringACalculationIsSafe)
{
    {
        CycleModel model;
        model.calculate();
    }
    // The orphaned solve finishes in the background and is dropped.
    QTest::qWait(10);
    CycleModel next;
    next.calculate();
    ASSERT_TRUE(waitForCalculation(next));
    EXPECT_TRUE(next.hasResults());
}
