// Timings of the CO2 state constructors on one core. Each call moves the input
// slightly so that no cache or warm start turns the call into a copy, except
// where the production pattern relies on them (the saturation cache of the
// (p, h) solve below pc, the warm start above it).
#include <benchmark/benchmark.h>

#include "CO2Properties/CO2.hpp"

namespace {

struct StateTP {
    double T;
    double p;
};
constexpr StateTP supercritical{600.0, 2.0e7};
constexpr StateTP liquid{260.0, 1.0e7};
constexpr StateTP gas{300.0, 2.0e6};

// A small wobble, repeated every 1000 calls.
double wobble(std::int64_t i) { return 1e-6 * static_cast<double>(i % 1000); }

template <const StateTP& at>
void thermoTP(benchmark::State& state) {
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CO2::thermoTP(at.T + wobble(++i), at.p));
}

template <const StateTP& at>
void stateTP(benchmark::State& state) {
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CO2::stateTP(at.T + wobble(++i), at.p));
}

// (p, h) along a cycle's heater: supercritical pressure, warm start from the
// previous call; and a gas-side state below pc (saturation from the cache).
void thermoPH_supercritical(benchmark::State& state) {
    const double h = CO2::thermoTP(650.0, 2.0e7).h;
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CO2::thermoPH(2.0e7, h + 1000.0 * wobble(++i)));
}

void thermoPH_subcritical(benchmark::State& state) {
    const double h = CO2::thermoTP(350.0, 5.0e6).h;
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CO2::thermoPH(5.0e6, h + 1000.0 * wobble(++i)));
}

void thermoPS_supercritical(benchmark::State& state) {
    const double s = CO2::thermoTP(450.0, 2.5e7).s;
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CO2::thermoPS(2.5e7, s + 10.0 * wobble(++i)));
}

void saturationAtT(benchmark::State& state) {
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CO2::saturationAtT(280.0 + wobble(++i)));
}

} // namespace

BENCHMARK(thermoTP<supercritical>)->Name("thermoTP/supercritical 600 K 20 MPa");
BENCHMARK(thermoTP<liquid>)->Name("thermoTP/liquid 260 K 10 MPa");
BENCHMARK(thermoTP<gas>)->Name("thermoTP/gas 300 K 2 MPa");
BENCHMARK(stateTP<supercritical>)->Name("stateTP/supercritical 600 K 20 MPa");
BENCHMARK(stateTP<liquid>)->Name("stateTP/liquid 260 K 10 MPa");
BENCHMARK(stateTP<gas>)->Name("stateTP/gas 300 K 2 MPa");
BENCHMARK(thermoPH_supercritical)->Name("thermoPH/supercritical 20 MPa");
BENCHMARK(thermoPH_subcritical)->Name("thermoPH/gas 5 MPa");
BENCHMARK(thermoPS_supercritical)->Name("thermoPS/supercritical 25 MPa");
BENCHMARK(saturationAtT)->Name("saturationAtT/280 K");
