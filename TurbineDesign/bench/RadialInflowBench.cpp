// Cost of one radial-inflow design (three core evaluations and the choking
// search in the optimum-speed mode) and of the choking search alone.
#include <benchmark/benchmark.h>

#include "TurbineDesign/RadialInflowDesigner.hpp"

static void RadialInflowOptimumSpeed(benchmark::State& state) {
    const TurbineInputs in;
    for (auto _ : state) benchmark::DoNotOptimize(RadialInflowDesigner::design(in));
}
BENCHMARK(RadialInflowOptimumSpeed)->Unit(benchmark::kMillisecond);

static void RadialInflowFixedSpeed(benchmark::State& state) {
    TurbineInputs in;
    in.speedMode = SpeedMode::fixed;
    in.rpm = 100000;
    for (auto _ : state) benchmark::DoNotOptimize(RadialInflowDesigner::design(in));
}
BENCHMARK(RadialInflowFixedSpeed)->Unit(benchmark::kMillisecond);

static void ChokedFlowSearch(benchmark::State& state) {
    const CO2State inlet = CO2::stateTP(568.75, 24.78e6);
    for (auto _ : state) benchmark::DoNotOptimize(TC::chokedFlow(24.78e6, inlet.h, inlet.s, 8.769e6));
}
BENCHMARK(ChokedFlowSearch)->Unit(benchmark::kMillisecond);
