// The pressure-drop loop on the two example cycles (recuperated and
// recompression) against one cycle solve with the layout comparison, the
// solve the loop repeats. The loop's counters give its passes and solves, so
// its time can be set against solves × one solve (the exchanger designs of
// every pass come on top of that).
#include <benchmark/benchmark.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "HeatExchangers/HXCycleLink.hpp"
#include "HeatExchangers/HXDesigner.hpp"
#include "Kelvara/Exchangers/PressureDropLoop.hpp"

namespace {

CycleInputs example(int layout)
{
    CycleInputs in = CycleInputs::example();
    if (layout == 1) in.layout = CycleLayout::recompression;
    return in;
}

void BM_CycleSolve(benchmark::State& state)
{
    const CycleInputs in = example(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(BraytonDesign::design(in, true));
}
BENCHMARK(BM_CycleSolve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DesignAllExchangers(benchmark::State& state)
{
    const CycleResults cycle = BraytonDesign::design(example(static_cast<int>(state.range(0))), true);
    const auto duties = HXCycleLink::duties(cycle);
    for (auto _ : state)
        for (const HXDuty& d : duties) benchmark::DoNotOptimize(HXDesigner::design(d, HXSettings::recommended(d)));
}
BENCHMARK(BM_DesignAllExchangers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PressureDropLoop(benchmark::State& state)
{
    const CycleInputs in = example(static_cast<int>(state.range(0)));
    PressureDropLoopOutcome last;
    for (auto _ : state) {
        last = pressureDropLoop(in, {});
        benchmark::DoNotOptimize(last);
    }
    state.counters["passes"] = last.passes;
    state.counters["solves"] = last.solves;
}
BENCHMARK(BM_PressureDropLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
