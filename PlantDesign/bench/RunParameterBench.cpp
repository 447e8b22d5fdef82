// Cost of one run-parameter design, which the cycle model repeats on the main
// thread after every change of results or plant options.
#include <benchmark/benchmark.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace {

void designOf(benchmark::State& state, CycleLayout layout) {
    CycleInputs inputs;
    inputs.layout = layout;
    const CycleResults results = BraytonDesign::design(inputs, false);
    const PlantOptions options;
    for (auto _ : state) benchmark::DoNotOptimize(RunParameterDesign::design(results, options));
}

void BM_DesignSimple(benchmark::State& s) { designOf(s, CycleLayout::simple); }
void BM_DesignRecuperated(benchmark::State& s) { designOf(s, CycleLayout::recuperated); }
void BM_DesignRecompression(benchmark::State& s) { designOf(s, CycleLayout::recompression); }

BENCHMARK(BM_DesignSimple)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignRecuperated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignRecompression)->Unit(benchmark::kMillisecond);

} // namespace
