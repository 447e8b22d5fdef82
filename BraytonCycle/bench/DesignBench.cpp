// Wall time of one cycle design with the comparison on, as the cycle page's
// "Calculate" runs it. Run with --benchmark_min_time=... kept short: every
// iteration is a whole optimisation. The parallel search uses every core the
// process may use: run it under taskset -c 0, 0-7, ... for the figures per
// core count (the "cores" counter says how many it had).
#include <benchmark/benchmark.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "EngineeringUnits/ParallelFor.hpp"

namespace {

void designExample(benchmark::State& state, CycleLayout layout) {
    CycleInputs in = CycleInputs::example();
    in.layout = layout;
    double seconds = 0;
    CycleResults last;
    for (auto _ : state) {
        CycleResults R = BraytonDesign::design(in, true);
        seconds = R.solveSeconds;
        benchmark::DoNotOptimize(R);
        last = std::move(R);
    }
    state.counters["solveSeconds"] = seconds;
    // The optimum found, to compare runs: it must not move with the speed.
    state.counters["P_hi_MPa"] = last.P_hi / 1e6;
    state.counters["P_lo_MPa"] = last.P_lo / 1e6;
    state.counters["split"] = last.split;
    state.counters["W_net_kW"] = last.W_net / 1e3;
    // The cores the process may use: run under taskset to compare core counts.
    state.counters["cores"] = Parallel::coreCount();
}

BENCHMARK_CAPTURE(designExample, simple, CycleLayout::simple)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(designExample, recuperated, CycleLayout::recuperated)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(designExample, recompression, CycleLayout::recompression)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
