// Cost of one direct-fired heater design for the primary heater of a fired
// cycle (1 MW fuel input, no air preheater), and of its two halves: the three
// radiant passes (about 190 radiant balances, each with one CO2 (p, h) state)
// and the convection bank (per row and fin kind four passes, each with a CO2
// (T, p) state with transport properties and a (p, h) state).
#include <benchmark/benchmark.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "HeatExchangers/FiredHeaterConvection.hpp"
#include "HeatExchangers/FiredHeaterDesigner.hpp"
#include "HeatExchangers/HXCycleLink.hpp"

namespace {

HXDuty firedDuty() {
    CycleInputs in = CycleInputs::example();
    in.firedHeater = FiredHeaterSpec{};
    in.heatSource = HeatSourceSpec::availableHeat(1.0e6);
    return HXCycleLink::duties(BraytonDesign::design(in, false)).at(0);
}

const HXDuty& duty() {
    static const HXDuty d = firedDuty();
    return d;
}

} // namespace

static void FiredHeaterDesign(benchmark::State& state) {
    const HXSettings s = HXSettings::recommended(duty());
    for (auto _ : state) benchmark::DoNotOptimize(FiredHeaterDesigner::design(duty(), s));
}
BENCHMARK(FiredHeaterDesign)->Unit(benchmark::kMillisecond);

// The three radiant passes alone, with the duty and settings checks.
static void FiredHeaterRadiantPasses(benchmark::State& state) {
    const HXSettings s = HXSettings::recommended(duty());
    for (auto _ : state) benchmark::DoNotOptimize(FiredHeaterDesigner::radiantSection(duty(), s));
}
BENCHMARK(FiredHeaterRadiantPasses)->Unit(benchmark::kMillisecond);

// The bank alone, for the radiant section's hand-over of that design.
static void FiredHeaterConvectionBank(benchmark::State& state) {
    const HXSettings s = HXSettings::recommended(duty());
    const HXDesign d = FiredHeaterDesigner::design(duty(), s);
    FiredHeaterDesigner::ConvectionInputs in;
    in.Q_conv = d.fired->convectionDuty;
    in.T_bw = d.fired->bridgewallTemperature;
    const FiredHeaterDesigner::RadiantSection r = FiredHeaterDesigner::radiantSection(duty(), s);
    in.h_ri = r.h_ri;
    in.T_ri = r.T_ri;
    in.D = std::get<HXShapes::Fired>(d.shape).fireboxD;
    in.P_d = s.designPressureFactor * duty().cold.pIn;
    in.m_g = duty().hot.m;
    in.m_c = duty().cold.m;
    in.p = duty().cold.pIn;
    in.h_ci = duty().cold.hIn;
    in.combustion = *duty().hot.fluid.combustion();
    in.material = d.material;
    for (auto _ : state) benchmark::DoNotOptimize(FiredHeaterDesigner::convectionBank(in, s));
}
BENCHMARK(FiredHeaterConvectionBank)->Unit(benchmark::kMillisecond);
