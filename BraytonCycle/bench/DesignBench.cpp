// Wall time of one cycle design with the comparison on, as the cycle page's
// "Calculate" runs it. Run with --benchmark_min_time=... kept short: every
// iteration is a whole optimisation.
#include <benchmark/benchmark.h>

#include "BraytonCycle/BraytonDesign.hpp"

namespace {

void designExample(benchmark::State& state, CycleLayout layout) {
    CycleInputs in = CycleInputs::example();
    in.layout = layout;
    double seconds = 0;
    for (auto _ : state) {
        CycleResults R = BraytonDesign::design(in, true);
        seconds = R.solveSeconds;
        benchmark::DoNotOptimize(R);
    }
    state.counters["solveSeconds"] = seconds;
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
