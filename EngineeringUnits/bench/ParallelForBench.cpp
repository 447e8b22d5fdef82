// Wall time of short parallel loops on the shared pool, as the look-ahead
// searches run them: rounds of a few iterations of a fixed amount of work
// (about a cycle evaluation), one round after the other, so that the time a
// round takes beyond one iteration is what the pool costs. Run under taskset
// for the figures per core count (the "cores" counter).
#include <benchmark/benchmark.h>

#include <chrono>

#include "EngineeringUnits/ParallelFor.hpp"

namespace {

// Busy work of about `micros` on one core.
double spin(double micros) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::micro>(micros);
    double x = 0;
    while (std::chrono::steady_clock::now() < until) x += 1e-9;
    return x;
}

void rounds(benchmark::State& state) {
    const std::size_t width = static_cast<std::size_t>(state.range(0));
    const double micros = static_cast<double>(state.range(1));
    for (auto _ : state) {
        Parallel::forEachIndex(width, [&](std::size_t) { benchmark::DoNotOptimize(spin(micros)); });
    }
    state.counters["cores"] = Parallel::coreCount();
}

// Several chains of rounds side by side, as the seed refinements run: an
// outer loop of `chains` iterations, each running `steps` rounds of `width`.
void nestedRounds(benchmark::State& state) {
    const std::size_t chains = static_cast<std::size_t>(state.range(0));
    const std::size_t width = static_cast<std::size_t>(state.range(1));
    constexpr int steps = 10;
    for (auto _ : state) {
        Parallel::forEachIndex(chains, [&](std::size_t) {
            for (int s = 0; s < steps; ++s)
                Parallel::forEachIndex(width, [&](std::size_t) { benchmark::DoNotOptimize(spin(250)); });
        });
    }
    state.counters["cores"] = Parallel::coreCount();
}

BENCHMARK(rounds)->Args({1, 250})->Args({2, 250})->Args({3, 250})->Args({7, 250})->Args({3, 20})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(nestedRounds)->Args({4, 2})->Args({4, 3})->Args({2, 3})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
