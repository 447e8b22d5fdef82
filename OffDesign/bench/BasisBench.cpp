// Wall time of the pieces of one basis build, to see which of them bounds it:
// each compressor designed for its duty, its nine-line map, and the assembly
// on those maps (calibration, conductance matching, design-point solve).
// makeBasis in OperatingPointBench times the whole build.
#include <benchmark/benchmark.h>

#include "CompressorDesign/CompressorDesigner.hpp"
#include "EngineeringUnits/ParallelFor.hpp"
#include "../tests/OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;

const std::vector<double> kFractions{0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.05, 1.1, 1.2};

// The inputs the basis builder designs a compressor with: the example's
// recompressor needs the wider limits of its second attempt.
CompressorInputs dutyInputs(Plant plant, CompressorInputs::Duty duty, bool wider) {
    CompressorInputs inputs;
    inputs.takeDuty(cycle(plant), duty);
    if (wider) {
        inputs.maxRPM = 400000;
        inputs.maxTipSpeed = 560;
    }
    return inputs;
}

CompressorDesign designed(Plant plant, CompressorInputs::Duty duty) {
    return CompressorDesigner::design(dutyInputs(plant, duty, duty == CompressorInputs::Duty::recompressor));
}

// One design; `wider` false for the recompressor times its failed first attempt.
void compressorDesign(benchmark::State& state, Plant plant, CompressorInputs::Duty duty, bool wider) {
    const CompressorInputs inputs = dutyInputs(plant, duty, wider);
    bool failed = false;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(CompressorDesigner::design(inputs));
        } catch (const std::exception&) {
            failed = true;
        }
    }
    state.counters["failed"] = failed ? 1 : 0;
}

void compressorMap(benchmark::State& state, Plant plant, CompressorInputs::Duty duty) {
    const CompressorDesign d = designed(plant, duty);
    for (auto _ : state) benchmark::DoNotOptimize(CompressorDesigner::map(d, kFractions, 26));
    state.counters["cores"] = Parallel::coreCount();
}

void assembleOnDesignedMaps(benchmark::State& state, Plant plant) {
    const CycleResults& R = cycle(plant);
    const OffDesignBasis& B = basis(plant);
    const OffDesignBasis::MachineMap main{B.compressor.inputs, CompressorDesigner::map(B.compressor, kFractions, 26)};
    std::optional<OffDesignBasis::MachineMap> rc;
    if (B.recompressor) rc = {B.recompressor->inputs, CompressorDesigner::map(*B.recompressor, kFractions, 26)};
    for (auto _ : state) {
        OffDesignBasis built = OffDesignBasis::assemble(R, main, [&] { return *rc; }, ShaftArrangement::single);
        benchmark::DoNotOptimize(built);
    }
    state.counters["cores"] = Parallel::coreCount();
}

BENCHMARK_CAPTURE(compressorDesign, recuperated_main, Plant::recuperated, CompressorInputs::Duty::main, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(compressorDesign, recompression_main, Plant::recompression, CompressorInputs::Duty::main, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(compressorDesign, recompression_recompressor_default_limits, Plant::recompression,
                  CompressorInputs::Duty::recompressor, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(compressorDesign, recompression_recompressor_wider_limits, Plant::recompression,
                  CompressorInputs::Duty::recompressor, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(compressorMap, recuperated_main, Plant::recuperated, CompressorInputs::Duty::main)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(compressorMap, recompression_recompressor, Plant::recompression,
                  CompressorInputs::Duty::recompressor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(assembleOnDesignedMaps, recuperated, Plant::recuperated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(assembleOnDesignedMaps, recompression, Plant::recompression)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
