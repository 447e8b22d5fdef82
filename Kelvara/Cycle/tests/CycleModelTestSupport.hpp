#pragma once
// Shared pieces of the cycle-model tests: solved cycles computed once per
// test binary, and waiting for a background calculation while the event loop
// keeps turning.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

// The example inputs solved the way the model solves them (flow mode, no
// return temperature, no burner).
inline const CycleResults& solvedExample()
{
    static const CycleResults results = [] {
        CycleModel model;
        return BraytonDesign::design(model.effectiveInputs(), true);
    }();
    return results;
}

// A copy of the solved example that is a different cycle by its link key.
inline CycleResults otherCycle(double netPowerFactor = 1.05)
{
    CycleResults results = solvedExample();
    results.W_net *= netPowerFactor;
    return results;
}

// The CO₂ solvers start from the values of their last solution, so repeated
// evaluations agree to round-off rather than bit for bit.
inline void expectSamePath(const std::vector<PathPoint>& actual, const std::vector<PathPoint>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_EQ(actual[i].segment, expected[i].segment);
        EXPECT_NEAR(actual[i].T, expected[i].T, 1e-9 * expected[i].T) << i;
        EXPECT_NEAR(actual[i].s, expected[i].s, 1e-9 * expected[i].s) << i;
    }
}

// Turns the event loop until the model's calculation has ended or the time is
// up; true when it ended.
inline bool waitForCalculation(CycleModel& model, int timeoutMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (model.running() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return !model.running();
}
