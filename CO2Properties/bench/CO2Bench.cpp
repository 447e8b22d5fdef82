// Timings of the CO2 state constructors on one core. Each call moves the input
// slightly so that no cache or warm start turns the call into a copy, except
// where the production pattern relies on them (the saturation cache of the
// (p, h) solve below pc, the warm start above it). The shuffled benchmarks
// visit states of one region in random order, each at its own pressure, as a
// property table or a mixed workload does: no two calls share a pressure, so
// neither the saturation cache nor a warm start at the same pressure helps.
#include <algorithm>
#include <random>
#include <vector>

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
// previous call; and a gas-side state below pc.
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

// Shuffled states of one region.
enum class Region { supercritical, liquid, gas, twoPhase, mixed };

struct Sample {
    double T, p, h, s;
};

// More states than the saturation cache holds, so that its entries are gone
// before a pressure comes round again.
constexpr std::size_t sampleCount = 10000;

std::vector<Sample> samples(Region region) {
    std::mt19937_64 random(20261219 + static_cast<int>(region));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto between = [&](double a, double b) { return a + (b - a) * unit(random); };
    std::vector<Sample> out;
    out.reserve(sampleCount);
    while (out.size() < sampleCount) {
        Region r = region;
        if (r == Region::mixed) r = static_cast<Region>(out.size() % 3);
        double T = 0, p = 0;
        switch (r) {
        case Region::supercritical:
            p = between(7.5e6, 3.0e7);
            T = between(250.0, 900.0);
            break;
        case Region::liquid: {
            p = between(6.0e5, 7.3e6);
            const double Ts = CO2::saturationTemperature(p);
            T = between(220.0, Ts - 1.0);
            break;
        }
        case Region::gas: {
            p = between(1.0e5, 7.3e6);
            const double Ts = p >= 517950 ? CO2::saturationTemperature(p) : 216.6;
            T = between(Ts + 1.0, 900.0);
            break;
        }
        case Region::twoPhase: {
            p = between(6.0e5, 7.3e6);
            const CO2Saturation sat = CO2::saturationAtP(p);
            const double x = between(0.02, 0.98);
            out.push_back({sat.T, p, (1 - x) * sat.liquid.h + x * sat.vapor.h,
                           (1 - x) * sat.liquid.s + x * sat.vapor.s});
            continue;
        }
        case Region::mixed:
            break;
        }
        if (T < 216.6) continue;
        const CO2Thermo t = CO2::thermoTP(T, p);
        out.push_back({T, p, t.h, t.s});
    }
    std::shuffle(out.begin(), out.end(), random);
    return out;
}

template <Region region>
void shuffledPH(benchmark::State& state) {
    const std::vector<Sample> all = samples(region);
    std::size_t i = 0;
    for (auto _ : state) {
        const Sample& x = all[i++ % all.size()];
        benchmark::DoNotOptimize(CO2::thermoPH(x.p, x.h));
    }
}

template <Region region>
void shuffledPS(benchmark::State& state) {
    const std::vector<Sample> all = samples(region);
    std::size_t i = 0;
    for (auto _ : state) {
        const Sample& x = all[i++ % all.size()];
        benchmark::DoNotOptimize(CO2::thermoPS(x.p, x.s));
    }
}

template <Region region>
void shuffledTP(benchmark::State& state) {
    const std::vector<Sample> all = samples(region);
    std::size_t i = 0;
    for (auto _ : state) {
        const Sample& x = all[i++ % all.size()];
        benchmark::DoNotOptimize(CO2::thermoTP(x.T, x.p));
    }
}

// Two-phase flashes, each at a pressure no call before it used (0.1 Pa
// apart, repeating only after a million calls): the saturation cache never
// answers, so every call solves the saturation at its pressure. The targets
// sit mid-dome at 4 MPa, inside the dome over the whole 0.1 MPa band.
double newPressure(std::int64_t i) { return 4.0e6 + 0.1 * static_cast<double>(i % 1000000); }

template <bool full>
void twoPhasePH(benchmark::State& state) {
    const CO2Saturation sat = CO2::saturationAtP(4.0e6);
    const double h = 0.5 * (sat.liquid.h + sat.vapor.h);
    std::int64_t i = 0;
    for (auto _ : state) {
        if constexpr (full) benchmark::DoNotOptimize(CO2::statePH(newPressure(++i), h));
        else benchmark::DoNotOptimize(CO2::thermoPH(newPressure(++i), h));
    }
}

template <bool full>
void twoPhasePS(benchmark::State& state) {
    const CO2Saturation sat = CO2::saturationAtP(4.0e6);
    const double s = 0.5 * (sat.liquid.s + sat.vapor.s);
    std::int64_t i = 0;
    for (auto _ : state) {
        if constexpr (full) benchmark::DoNotOptimize(CO2::statePS(newPressure(++i), s));
        else benchmark::DoNotOptimize(CO2::thermoPS(newPressure(++i), s));
    }
}

void saturationAtNewPressure(benchmark::State& state) {
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CO2::saturationTemperature(newPressure(++i)));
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

BENCHMARK(shuffledPH<Region::supercritical>)->Name("thermoPH/shuffled supercritical");
BENCHMARK(shuffledPH<Region::liquid>)->Name("thermoPH/shuffled liquid");
BENCHMARK(shuffledPH<Region::gas>)->Name("thermoPH/shuffled gas");
BENCHMARK(shuffledPH<Region::twoPhase>)->Name("thermoPH/shuffled two-phase");
BENCHMARK(shuffledPH<Region::mixed>)->Name("thermoPH/shuffled mixed");
BENCHMARK(shuffledPS<Region::supercritical>)->Name("thermoPS/shuffled supercritical");
BENCHMARK(shuffledPS<Region::liquid>)->Name("thermoPS/shuffled liquid");
BENCHMARK(shuffledPS<Region::gas>)->Name("thermoPS/shuffled gas");
BENCHMARK(shuffledPS<Region::twoPhase>)->Name("thermoPS/shuffled two-phase");
BENCHMARK(shuffledPS<Region::mixed>)->Name("thermoPS/shuffled mixed");
BENCHMARK(shuffledTP<Region::supercritical>)->Name("thermoTP/shuffled supercritical");
BENCHMARK(shuffledTP<Region::liquid>)->Name("thermoTP/shuffled liquid");
BENCHMARK(shuffledTP<Region::gas>)->Name("thermoTP/shuffled gas");
BENCHMARK(shuffledTP<Region::mixed>)->Name("thermoTP/shuffled mixed");
BENCHMARK(twoPhasePH<false>)->Name("thermoPH/two-phase new pressure");
BENCHMARK(twoPhasePS<false>)->Name("thermoPS/two-phase new pressure");
BENCHMARK(twoPhasePH<true>)->Name("statePH/two-phase new pressure");
BENCHMARK(twoPhasePS<true>)->Name("statePS/two-phase new pressure");
BENCHMARK(saturationAtNewPressure)->Name("saturationTemperature/new pressure");
