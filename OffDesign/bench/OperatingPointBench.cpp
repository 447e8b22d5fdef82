// Wall time of one operating-point solve on one core, and of one basis build
// (make: compressors designed and mapped, the maps evaluated in parallel;
// assemble: on hand-made maps). Each solve reports the CO2 property calls it
// made.
#include <benchmark/benchmark.h>

#include "../tests/OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;

// The basis is fetched before the loop, so building it is not timed; only the solve is, along with
// the two counter reads. Both reported counters hold the values of the last pass, not a sum or
// mean, which is enough because every pass solves the same condition.
void solvePoint(benchmark::State& state, Plant plant, ShaftArrangement shafts, double lowPressureFraction) {
    const OffDesignBasis& B = basis(plant, shafts);
    OffDesignCondition c = OffDesignBasis::designCondition(B.design);
    // The other settings stay at the design condition, where this fraction is already 1. The
    // captures that pass 1.0 therefore solve the design point itself, and the one with 0.6 lowers
    // only the low-pressure side.
    c.lowPressureFraction = lowPressureFraction;
    std::uint64_t calls = 0;
    bool converged = false;
    for (auto _ : state) {
        // The count keeps running from one solve to the next, so a solve's own calls are the
        // difference of two readings.
        const std::uint64_t before = OffDesignSolver::propertyCallCount();
        OffDesignPoint p = OffDesignSolver::solve(B, c);
        calls = OffDesignSolver::propertyCallCount() - before;
        converged = p.converged;
        benchmark::DoNotOptimize(p);
    }
    state.counters["propertyCalls"] = static_cast<double>(calls);
    state.counters["converged"] = converged ? 1 : 0;
}

// Empty compressor arguments make the builder design the machines itself. Passing finished designs
// here would leave that work out of the measured time.
void makeBasis(benchmark::State& state, Plant plant, ShaftArrangement shafts) {
    const CycleResults& R = cycle(plant);
    for (auto _ : state) {
        OffDesignBasis B = OffDesignBasis::make(R, std::nullopt, std::nullopt, shafts);
        benchmark::DoNotOptimize(B);
    }
}

// The hand-made main machine is created inside the loop, so its cost is part of the measured time.
// The recompressor comes as a callback that is run only for a recompression cycle; the recuperated
// capture below never calls it.
void buildBasis(benchmark::State& state, Plant plant, ShaftArrangement shafts) {
    const CycleResults& R = cycle(plant);
    for (auto _ : state) {
        OffDesignBasis B = OffDesignBasis::assemble(
            R, handMadeMachine(R, CompressorInputs::Duty::main),
            [&] { return handMadeMachine(R, CompressorInputs::Duty::recompressor); }, shafts);
        benchmark::DoNotOptimize(B);
    }
}

BENCHMARK_CAPTURE(solvePoint, recuperated_design, Plant::recuperated, ShaftArrangement::single, 1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvePoint, recompression_design, Plant::recompression, ShaftArrangement::single, 1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvePoint, split_shaft_design, Plant::recuperated, ShaftArrangement::split, 1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvePoint, recuperated_inventory_60, Plant::recuperated, ShaftArrangement::single, 0.6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvePoint, simple_design, Plant::simple, ShaftArrangement::single, 1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(solvePoint, fired_design, Plant::fired, ShaftArrangement::single, 1.0)
    ->Unit(benchmark::kMillisecond);
// Part of this work runs on other threads, whose CPU time the main thread's clock would miss, so
// the two makeBasis captures are measured in wall time.
BENCHMARK_CAPTURE(makeBasis, recuperated, Plant::recuperated, ShaftArrangement::single)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(makeBasis, recompression, Plant::recompression, ShaftArrangement::single)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(buildBasis, recuperated_hand_made_map, Plant::recuperated, ShaftArrangement::single)
    ->Unit(benchmark::kMillisecond);

} // namespace
