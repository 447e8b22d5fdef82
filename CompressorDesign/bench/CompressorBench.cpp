// Cost of the compressor design pieces near the default duty: one stage
// evaluation, one inducer sizing, the choked mass flux. Each reports the
// property flashes per call ("flashes"), counted by wrapping the CO2 state
// constructors at link time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <numbers>

#include "CO2Properties/CO2.hpp"
#include "CompressorDesign/InducerSizing.hpp"
#include "CompressorDesign/StageModel.hpp"

namespace {
std::atomic<long> flashes{0};
}

extern "C" {
CO2Thermo __real__ZN3CO28thermoHSEdd(double, double);
CO2State __real__ZN3CO27stateHSEdd(double, double);
CO2Thermo __real__ZN3CO28thermoPHEdd(double, double);
CO2Thermo __real__ZN3CO28thermoPSEdd(double, double);
CO2Thermo __wrap__ZN3CO28thermoHSEdd(double h, double s) {
    flashes.fetch_add(1, std::memory_order_relaxed);
    return __real__ZN3CO28thermoHSEdd(h, s);
}
CO2State __wrap__ZN3CO27stateHSEdd(double h, double s) {
    flashes.fetch_add(1, std::memory_order_relaxed);
    return __real__ZN3CO27stateHSEdd(h, s);
}
CO2Thermo __wrap__ZN3CO28thermoPHEdd(double p, double h) {
    flashes.fetch_add(1, std::memory_order_relaxed);
    return __real__ZN3CO28thermoPHEdd(p, h);
}
CO2Thermo __wrap__ZN3CO28thermoPSEdd(double p, double s) {
    flashes.fetch_add(1, std::memory_order_relaxed);
    return __real__ZN3CO28thermoPSEdd(p, s);
}
}

namespace {

using namespace CompressorDesigner;

constexpr double omega = 12566.370614359172; // the default duty runs at its 120000 rpm limit

struct Duty {
    CompressorInputs inputs;
    CO2State st = CO2::stateTP(inputs.T01, inputs.p01);
    StageInlet inlet{st.h, st.s, st.p, st.rho, st.viscosity.value_or(5e-05), chokedMassFlux(st.h, st.s)};
};

void reportFlashes(benchmark::State& state, long before) {
    state.counters["flashes"] =
        benchmark::Counter(double(flashes.load() - before), benchmark::Counter::kAvgIterations);
}

CompressorGeometry wheel(const Duty& d) {
    CompressorGeometry g;
    g.r1s = 0.0085;
    g.r1h = 0.35 * g.r1s;
    const double r1rms = std::sqrt((g.r1s * g.r1s + g.r1h * g.r1h) / 2);
    g.beta1Shroud = std::atan(omega * g.r1s / 38);
    g.beta1Rms = std::atan(omega * r1rms / 38);
    g.beta1Hub = std::atan(omega * g.r1h / 38);
    g.r2 = 0.0155;
    g.Lz = 0.6 * g.r2;
    g.r3 = 1.6 * g.r2;
    g.backsweep = 40 * std::numbers::pi / 180;
    g.mainBlades = d.inputs.mainBlades;
    g.splitters = true;
    g.throatArea = 0.95 * 2 * std::numbers::pi * r1rms * std::cos(g.beta1Rms) * (g.r1s - g.r1h);
    g.clearance = 0.00015;
    return g;
}

void EvaluateStage(benchmark::State& state) {
    const Duty d;
    const CompressorGeometry g = wheel(d);
    const long before = flashes.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluateStage(g, d.inlet, d.inputs, 0.25, false, omega, d.inputs.massFlow, 0, true));
    reportFlashes(state, before);
}
BENCHMARK(EvaluateStage)->Unit(benchmark::kMillisecond);

void SizeInducer(benchmark::State& state) {
    const Duty d;
    const auto dome = domeCrossing(d.st.s);
    const long before = flashes.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(sizeInducer(d.st, dome, d.inputs, omega, 0.35, d.inputs.massFlow, d.st.h,
                                             d.st.s, 0.6180339887, 100000 / d.st.rho));
    reportFlashes(state, before);
}
BENCHMARK(SizeInducer)->Unit(benchmark::kMillisecond);

void ChokedMassFlux(benchmark::State& state) {
    const Duty d;
    const long before = flashes.load();
    for (auto _ : state) benchmark::DoNotOptimize(chokedMassFlux(d.st.h, d.st.s));
    reportFlashes(state, before);
}
BENCHMARK(ChokedMassFlux)->Unit(benchmark::kMillisecond);

} // namespace
