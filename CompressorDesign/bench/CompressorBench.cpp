// Cost of the compressor design pieces near the default duty: one stage
// evaluation, one inducer sizing, the choked mass flux. Each reports the
// property flashes per call ("flashes"), counted by wrapping the CO2 state
// constructors at link time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <numbers>

#include "CO2Properties/CO2.hpp"
#include "BraytonCycle/BraytonDesign.hpp"
#include "CompressorDesign/CompressorDesigner.hpp"
#include "CompressorDesign/InducerSizing.hpp"
#include "CompressorDesign/StageModel.hpp"

namespace {
// One running count for the whole process, never reset; a benchmark reads it before and after its
// loop and reports the difference. It is atomic because flashes can come from several threads at
// once, and relaxed order is enough because only the total is read.
std::atomic<long> flashes{0};
}

extern "C" {
// The names follow the linker's --wrap scheme: a call to the mangled CO2 function lands in
// __wrap_, and __real_ reaches the original. The mangled part encodes namespace, name and
// parameter types, so a changed signature needs new names here and in the link options. Calls the
// linker sees as already resolved inside the defining object are not redirected, and functions
// without a wrapper here, such as CO2::stateTP, add nothing to the count.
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

// Members initialise in declaration order, and each uses the one before it: inputs give the total
// state, the state gives the inlet. Reordering them would read unset values. Benchmarks build a
// Duty before reading the counter, so this setup stays out of their figures.
struct Duty {
    CompressorInputs inputs;
    CO2State st = CO2::stateTP(inputs.T01, inputs.p01);
    StageInlet inlet{st.h, st.s, st.p, st.rho, st.viscosity.value_or(5e-05), chokedMassFlux(st.h, st.s)};
};

// kAvgIterations divides by the iteration count, so 1200 flashes over 10 iterations show as 120
// per call. `before` has to be read after the setup, or the setup's flashes are spread over the
// result.
void reportFlashes(benchmark::State& state, long before) {
    state.counters["flashes"] =
        benchmark::Counter(double(flashes.load() - before), benchmark::Counter::kAvgIterations);
}

// A fixed wheel, so the stage benchmark does not depend on what the designer picks. The blade
// angles are atan(omega·r/38): at the shroud 106.8/38 = 2.81, about 70.4°. b2 is left unset
// because the caller passes an exit flow coefficient, from which the width is sized.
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
    // The coefficient 0.25 makes the call size the exit width too. With the choke check off, the
    // relative choke flux of 0 is not a limit to test against.
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluateStage(g, d.inlet, d.inputs, 0.25, false, omega, d.inputs.massFlow, 0, true));
    reportFlashes(state, before);
}
BENCHMARK(EvaluateStage)->Unit(benchmark::kMillisecond);

void SizeInducer(benchmark::State& state) {
    const Duty d;
    // Found once ahead of the counter reading, so its cost is not charged to sizeInducer.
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

// The layout is set before the cycle is solved, since the recompressor duty belongs to the
// recompression layout. The speed limit is raised after takeDuty, so nothing takeDuty writes can
// undo it.
CompressorInputs cycleDuty(CompressorInputs::Duty duty) {
    CycleInputs ci = CycleInputs::example();
    ci.layout = CycleLayout::recompression;
    CompressorInputs in;
    in.takeDuty(BraytonDesign::design(ci, false), duty);
    if (duty == CompressorInputs::Duty::recompressor) in.maxRPM = 300000; // a 0.23 kg/s wheel
    return in;
}

// The inputs arrive ready made, so solving a cycle for them is neither timed nor counted.
void runDesign(benchmark::State& state, const CompressorInputs& in) {
    const long before = flashes.load();
    for (auto _ : state) benchmark::DoNotOptimize(design(in));
    reportFlashes(state, before);
}

void DesignDefaults(benchmark::State& state) { runDesign(state, CompressorInputs{}); }
BENCHMARK(DesignDefaults)->Unit(benchmark::kMillisecond);

void DesignDefaultsFixedSpeed(benchmark::State& state) {
    CompressorInputs in;
    in.speedMode = SpeedMode::fixed;
    runDesign(state, in);
}
BENCHMARK(DesignDefaultsFixedSpeed)->Unit(benchmark::kMillisecond);

void DesignCycleMainCompressor(benchmark::State& state) {
    runDesign(state, cycleDuty(CompressorInputs::Duty::main));
}
BENCHMARK(DesignCycleMainCompressor)->Unit(benchmark::kMillisecond);

void DesignCycleRecompressor(benchmark::State& state) {
    runDesign(state, cycleDuty(CompressorInputs::Duty::recompressor));
}
BENCHMARK(DesignCycleRecompressor)->Unit(benchmark::kMillisecond);

// Liquid inlet just below the critical point: the speed cut bisects.
void DesignNearCriticalSpeedCut(benchmark::State& state) {
    CompressorInputs in;
    in.T01 = 300;
    in.p01 = 7.4e6;
    runDesign(state, in);
}
BENCHMARK(DesignNearCriticalSpeedCut)->Unit(benchmark::kMillisecond);

// Speed fractions shared by both map benchmarks, so their times and flash counts describe the same
// set of points.
const std::vector<double> pageFractions{0.7, 0.8, 0.9, 1.0, 1.05};

void MapParallel(benchmark::State& state) {
    const CompressorDesign d = design(CompressorInputs{});
    const long before = flashes.load();
    for (auto _ : state) benchmark::DoNotOptimize(CompressorDesigner::map(d, pageFractions, 34));
    reportFlashes(state, before);
}
// Wall time is needed here: CPU time of the calling thread would miss work done on other threads.
BENCHMARK(MapParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 5 × 34 points one after the other on this thread.
void MapSerial(benchmark::State& state) {
    const CompressorDesign d = design(CompressorInputs{});
    const Duty duty;
    const auto& g = d.geometry;
    const double r1rms = std::sqrt((g.r1s * g.r1s + g.r1h * g.r1h) / 2);
    const long before = flashes.load();
    for (auto _ : state) {
        int nextId = 0;
        for (size_t k = 0; k < pageFractions.size(); ++k) {
            const double w = std::numbers::pi * d.rpm / 30 * pageFractions[k];
            // The relative total enthalpy adds half the squared blade speed at the rms radius,
            // which is constant along a speed line. One choke flux therefore serves all 34 points,
            // and evaluateStage is told not to recompute it.
            const double relative = chokedMassFlux(duty.st.h + std::pow(r1rms * w, 2) / 2, duty.st.s);
            std::vector<std::optional<StagePoint>> points;
            for (int i = 0; i < 34; ++i) {
                // Flow runs from 0.25 (i = 0) to 1.60 (i = 33) of the design flow, scaled by the
                // speed fraction; at 0.7 speed that is 0.175 to 1.12.
                const double m = (0.25 + 1.35 * i / 33.0) * d.inputs.massFlow * pageFractions[k];
                auto e = evaluateStage(g, duty.inlet, d.inputs, std::nullopt, true, w, m, relative, false);
                // A point that cannot be evaluated is kept as an empty entry, so the line still
                // has 34 entries in order of flow.
                points.push_back(e ? std::optional<StagePoint>(e->point) : std::nullopt);
            }
            benchmark::DoNotOptimize(speedLine(points, int(k), pageFractions[k], d.rpm, nextId));
        }
    }
    reportFlashes(state, before);
}
BENCHMARK(MapSerial)->Unit(benchmark::kMillisecond);

} // namespace
