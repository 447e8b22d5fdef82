// Wall time of part-load curves: twenty loads of one strategy spread over all
// cores, and the page's comparison (one thread per strategy, eight loads each
// one after the other). Reports the operating-point solves per part-load point.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "EngineeringUnits/ParallelFor.hpp"
#include "OffDesign/OffDesignStudies.hpp"
#include "../tests/OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;

// Each pass solves the whole curve in parallel, one task per load. Solves and points both add up
// over all passes, so their ratio is a mean per point however many passes the library chooses.
void curveOfTwenty(benchmark::State& state, Plant plant, ControlStrategy strategy) {
    const OffDesignBasis& B = basis(plant);
    const OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    std::vector<double> loads;
    // Evenly spaced from full load down: i = 0 gives 1.0 and i = 19 gives 1.0 - 0.7 = 0.3, in
    // steps of about 0.037. The divisor must stay one less than the number of loads for the last
    // one to land on 0.3.
    for (int i = 0; i < 20; ++i) loads.push_back(1.0 - 0.7 * i / 19.0);
    // Several workers add to this total at once, hence the atomic.
    std::atomic<std::uint64_t> solves{0};
    std::size_t points = 0;
    for (auto _ : state) {
        std::vector<OffDesignPoint> curve(loads.size());
        // Each task writes only its own slot of a vector sized beforehand, so the results need no
        // lock and stay in load order whichever task ends first.
        Parallel::forEachIndex(loads.size(), [&](std::size_t i) {
            // Both readings are taken inside the task, on the thread that solves the point. The
            // difference is this point's own solves as long as the count is kept per thread; a
            // count shared by all threads would also take in the work of the others.
            const std::uint64_t before = OffDesignSolver::studySolveCount();
            curve[i] = OffDesignSolver::partLoad(B, strategy, loads[i], base);
            solves += OffDesignSolver::studySolveCount() - before;
        });
        points += curve.size();
        benchmark::DoNotOptimize(curve);
    }
    state.counters["solvesPerPoint"] = static_cast<double>(solves.load()) / static_cast<double>(points);
    state.counters["threads"] = Parallel::workerCount(loads.size());
}

// Starting and joining the threads is part of each timed pass, and the pass lasts as long as its
// slowest strategy.
void pageComparison(benchmark::State& state, Plant plant) {
    const OffDesignBasis& B = basis(plant);
    const OffDesignCondition base = OffDesignBasis::designCondition(B.design);
    const std::vector<double> loads{1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3};
    std::atomic<std::uint64_t> solves{0};
    std::size_t points = 0;
    for (auto _ : state) {
        std::vector<std::thread> children;
        for (ControlStrategy s : allControlStrategies) {
            // The strategy is captured by value because the loop variable ends with each turn
            // while the thread may still be running. What is captured by reference outlives the
            // threads, since they are joined within the same pass.
            children.emplace_back([&, s] {
                const std::uint64_t before = OffDesignSolver::studySolveCount();
                for (double load : loads) benchmark::DoNotOptimize(OffDesignSolver::partLoad(B, s, load, base));
                solves += OffDesignSolver::studySolveCount() - before;
            });
        }
        // The joins must come before the vector goes out of scope: destroying a thread that is
        // still joinable ends the program. They also ensure that every strategy has added its
        // solves before the total is read.
        for (std::thread& t : children) t.join();
        points += allControlStrategies.size() * loads.size();
    }
    state.counters["solvesPerPoint"] = static_cast<double>(solves.load()) / static_cast<double>(points);
}

BENCHMARK_CAPTURE(curveOfTwenty, recuperated_inventory, Plant::recuperated, ControlStrategy::inventory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(curveOfTwenty, recuperated_bypass, Plant::recuperated, ControlStrategy::bypass)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(curveOfTwenty, recompression_inventory, Plant::recompression, ControlStrategy::inventory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(pageComparison, recuperated, Plant::recuperated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pageComparison, recompression, Plant::recompression)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
