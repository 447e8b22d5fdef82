// The sizing run of the recuperated example's gas cooler (water-cooled,
// straight-channel PCHE, 60 segments) and its parts: the node states and one
// evaluation of the thinned grid, to show where the time goes.
#include <benchmark/benchmark.h>

#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/tests/HXFixtures.hpp"

namespace {

HXDesigner::Preparation coolerPrep() {
    const HXDuty cooler = HXFixtures::duty(HXFixtures::recuperated(), HXRole::cooler);
    HXSettings s = HXSettings::recommended(cooler);
    s.segments = 60;
    return HXDesigner::prepare(cooler, s);
}

void BM_SizingRunGasCooler(benchmark::State& state) {
    const auto p = coolerPrep();
    for (auto _ : state) {
        HXDesigner::SearchInputs in = p.search;
        benchmark::DoNotOptimize(HXDesigner::sizingRun(true, in, p.hot, p.cold));
    }
}
BENCHMARK(BM_SizingRunGasCooler)->Unit(benchmark::kMillisecond);

void BM_SearchGasCooler(benchmark::State& state) {
    const auto p = coolerPrep();
    for (auto _ : state) {
        HXDesigner::SearchInputs in = p.search;
        benchmark::DoNotOptimize(HXDesigner::search(in, p.hot, p.cold));
    }
}
BENCHMARK(BM_SearchGasCooler)->Unit(benchmark::kMillisecond);

// 61 CO2 node states (full state from p, h) of the hot side.
void BM_CO2NodesGasCooler(benchmark::State& state) {
    const auto p = coolerPrep();
    const std::vector<double> pressures(61, p.search.duty.hot.pIn);
    for (auto _ : state) benchmark::DoNotOptimize(HXDesigner::hotNodes(p.search.duty, 60, pressures));
}
BENCHMARK(BM_CO2NodesGasCooler)->Unit(benchmark::kMicrosecond);

// One trial of the search: 20 slices, three wall passes on the CO2 side.
void BM_ThinnedEvaluationGasCooler(benchmark::State& state) {
    const auto p = coolerPrep();
    const int k = HXDesigner::thinningStep(60);
    const auto hot = HXDesigner::thinned(p.hot, k), cold = HXDesigner::thinned(p.cold, k);
    const auto sides = HXDesigner::sideModels(p.search.construction, 3000, p.settings, p.kWall);
    for (auto _ : state) benchmark::DoNotOptimize(HXDesigner::evaluate(sides, p.search.duty, hot, cold, false));
}
BENCHMARK(BM_ThinnedEvaluationGasCooler)->Unit(benchmark::kMicrosecond);

} // namespace
