// Cost of one passage grid at the fine resolution, and of the whole case of a
// fine row (gas properties, grid, both texts).
#include <benchmark/benchmark.h>

#include "CFD/SU2Writer.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

namespace {

CFDRow firstRow(TurbineKind kind) {
    TurbineInputs in;
    in.kind = kind;
    return CFDPlan::build(TurbineDesigner::design(in)).rows.front();
}

} // namespace

static void FineMesh(benchmark::State& state) {
    const CFDRow row = firstRow(static_cast<TurbineKind>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(PassageMesher::mesh(row, PassageMesher::Resolution::fine(), 1e-5));
}
BENCHMARK(FineMesh)->Arg(static_cast<int>(TurbineKind::radialInflow))->Arg(static_cast<int>(TurbineKind::axial))
    ->Unit(benchmark::kMillisecond);

static void FineCase(benchmark::State& state) {
    const CFDRow row = firstRow(static_cast<TurbineKind>(state.range(0)));
    CFDSettings settings;
    settings.resolution = PassageMesher::Resolution::fine();
    const CFDRowBoundary inlet{row.meanInletP0, row.meanInletT0, row.meanInletAlpha, row.meanExitP};
    for (auto _ : state) benchmark::DoNotOptimize(SU2Writer::makeCase(row, settings, inlet));
}
BENCHMARK(FineCase)->Arg(static_cast<int>(TurbineKind::radialInflow))->Arg(static_cast<int>(TurbineKind::axial))
    ->Unit(benchmark::kMillisecond);
