// Transient runs on the recuperated example: one time step (two plant
// evaluations), each scenario at default settings on one core with its time
// and CO2 property calls per step, and the six scenarios together on the
// shared pool.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/TransientFixtures.hpp"
#include "EngineeringUnits/ParallelFor.hpp"

namespace {

using namespace OffDesignTest;
using namespace TransientSimulator;

const std::vector<LoopSection>& sections(Plant plant) {
    static const std::vector<LoopSection> recuperated = loopSections(basis(Plant::recuperated).design);
    static const std::vector<LoopSection> simple = loopSections(basis(Plant::simple).design);
    return plant == Plant::simple ? simple : recuperated;
}

// One Heun step of the plant at its design point, as the run takes it.
void timeStep(benchmark::State& state) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const TransientSettings settings;
    const TransientDesign d = setUp(B, settings);
    const SectionsBySide sides = splitSections(sections(Plant::recuperated));
    const OffDesignPoint& dp = B.designPoint;
    TransientState x;
    x.P_hi = dp.P_hi;
    x.P_lo = dp.P_lo;
    x.T1 = dp.T1;
    x.T3 = dp.T3;
    x.T5 = dp.T5;
    x.T6 = dp.T6;
    x.heatIntegral = 1;
    TransientShared shared;
    correctPressures(std::nullopt, dp, x, sides, shared);
    shared.inventoryRate = (x.M_hi + x.M_lo) / 900;
    TransientControls u;
    u.heatInput = 1;
    u.coolingFlow = 1;
    u.tripValve = 1;
    u.turbineInletSetPoint = dp.T3;
    u.compressorInletSetPoint = dp.T1;
    u.lowPressureSetPoint = dp.P_lo;
    const std::uint64_t before = OffDesignSolver::propertyCallCount();
    std::int64_t steps = 0;
    for (auto _ : state) {
        const auto k1 = plantDerivatives(x, u, B, d, shared);
        const TransientState predictor = advance(x, k1->derivative, 0.05);
        const auto k2 = plantDerivatives(predictor, u, B, d, shared);
        benchmark::DoNotOptimize(k2);
        ++steps;
    }
    state.counters["propertyCallsPerStep"] =
        static_cast<double>(OffDesignSolver::propertyCallCount() - before) / static_cast<double>(steps);
}

// Steps of a run at default settings: from its start time to its duration
// at its time step (doubled for the start-up).
double stepsOf(const OffDesignBasis& B, TransientScenario which) {
    const TransientSettings settings;
    const OffDesignPoint& dp = B.designPoint;
    switch (which) {
    case TransientScenario::startUp:
        return std::ceil(((dp.T3 - dp.T1) / (settings.heatUpRate / 60) + 900) / (2 * settings.timeStep));
    case TransientScenario::loadReduction: return std::ceil((1500 + 120) / settings.timeStep);
    case TransientScenario::loadIncrease: return std::ceil((1500 + 1200) / settings.timeStep);
    case TransientScenario::generatorTrip:
    case TransientScenario::coolingLoss: return std::ceil((90 + 120) / settings.timeStep);
    case TransientScenario::heatSourceLoss: return std::ceil((600 + 120) / settings.timeStep);
    }
    return 1;
}

void scenario(benchmark::State& state, Plant plant, TransientScenario which) {
    const OffDesignBasis& B = basis(plant);
    const std::vector<LoopSection>& loop = sections(plant);
    std::uint64_t calls = 0;
    std::size_t samples = 0;
    for (auto _ : state) {
        const std::uint64_t before = OffDesignSolver::propertyCallCount();
        TransientResult r = run(B, loop, which, TransientSettings{});
        calls = OffDesignSolver::propertyCallCount() - before;
        samples = r.samples.size();
        benchmark::DoNotOptimize(r);
    }
    // A run that stops early (a failed property call) takes fewer steps.
    const double steps = stepsOf(B, which);
    state.counters["propertyCalls"] = static_cast<double>(calls);
    state.counters["propertyCallsPerStep"] = static_cast<double>(calls) / steps;
    state.counters["timePerStep"] =
        benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["samples"] = static_cast<double>(samples);
}

// The six scenarios at once on the shared pool: bounded by the start-up, the
// longest run, when there are six cores.
void allScenariosTogether(benchmark::State& state) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const std::vector<LoopSection>& loop = sections(Plant::recuperated);
    for (auto _ : state) {
        std::vector<TransientResult> results(allTransientScenarios.size());
        Parallel::forEachIndex(results.size(), [&](std::size_t i) {
            results[i] = run(B, loop, allTransientScenarios[i], TransientSettings{});
        });
        benchmark::DoNotOptimize(results);
    }
    state.counters["cores"] = static_cast<double>(Parallel::coreCount());
}

BENCHMARK(timeStep)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scenario, startUp, Plant::recuperated, TransientScenario::startUp)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(scenario, loadReduction, Plant::recuperated, TransientScenario::loadReduction)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(scenario, loadIncrease, Plant::recuperated, TransientScenario::loadIncrease)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(scenario, generatorTrip, Plant::recuperated, TransientScenario::generatorTrip)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(scenario, coolingLoss, Plant::recuperated, TransientScenario::coolingLoss)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(scenario, heatSourceLoss, Plant::recuperated, TransientScenario::heatSourceLoss)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(allScenariosTogether)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
