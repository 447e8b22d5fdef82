// Exchanger designs as the page makes them: every exchanger of the
// recompression example with its recommended settings, one after the other;
// and a shell-and-tube recuperator with automatic tube passes.
#include <benchmark/benchmark.h>

#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/tests/HXFixtures.hpp"

namespace {

void BM_AllRecompressionExchangers(benchmark::State& state) {
    const auto duties = HXCycleLink::duties(HXFixtures::recompression());
    for (auto _ : state)
        for (const HXDuty& d : duties) benchmark::DoNotOptimize(HXDesigner::design(d, HXSettings::recommended(d)));
}
BENCHMARK(BM_AllRecompressionExchangers)->Unit(benchmark::kMillisecond);

// Each exchanger on its own, to show where the time goes.
void BM_RecompressionExchanger(benchmark::State& state) {
    const auto duties = HXCycleLink::duties(HXFixtures::recompression());
    const HXDuty& d = duties.at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(std::string(rawValue(d.role)));
    const HXSettings s = HXSettings::recommended(d);
    for (auto _ : state) benchmark::DoNotOptimize(HXDesigner::design(d, s));
}
BENCHMARK(BM_RecompressionExchanger)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_ShellTubeRecuperatorAutomaticPasses(benchmark::State& state) {
    const HXDuty d = HXFixtures::duty(HXFixtures::recuperated(), HXRole::recuperator);
    HXSettings s = HXSettings::recommended(d);
    s.kind = HXKind::shellTube;
    for (auto _ : state) benchmark::DoNotOptimize(HXDesigner::design(d, s));
}
BENCHMARK(BM_ShellTubeRecuperatorAutomaticPasses)->Unit(benchmark::kMillisecond);

// The gas cooler as shell-and-tube: the near-critical CO2 side in the tubes
// under five pass counts and automatic baffles.
void BM_ShellTubeGasCoolerAutomaticPasses(benchmark::State& state) {
    const HXDuty d = HXFixtures::duty(HXFixtures::recuperated(), HXRole::cooler);
    HXSettings s = HXSettings::recommended(d);
    s.kind = HXKind::shellTube;
    for (auto _ : state) benchmark::DoNotOptimize(HXDesigner::design(d, s));
}
BENCHMARK(BM_ShellTubeGasCoolerAutomaticPasses)->Unit(benchmark::kMillisecond);

} // namespace
