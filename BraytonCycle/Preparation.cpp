// Input checks and the preparation of one design case.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/ExpanderCatalogue.hpp"
#include "BraytonCycle/HeatFluid.hpp"

namespace BraytonDesign {
namespace {

constexpr double kelvinOffset = 273.15;

double toFahrenheit(double celsius) { return celsius * 1.8 + 32; }

// Heat-source temperature the checks compare: the entered inlet, or for a
// fired heater the turbine inlet plus the heater approach.
double heatSourceTemperature(const CycleInputs& in) {
    if (in.firedHeater) return in.firedHeater->turbineInletTemperature + in.approachHeater;
    return in.T_hot_in;
}

struct EfficiencyRange {
    std::optional<double> value; // % as entered
    double lowest;
    double highest;
    const char* name;
};

// Fields the preparation resolves the same way with and without a fired heater.
void resolveMachines(const CycleInputs& in, Prep& prep) {
    if (!(in.compressorEfficiency > 0))
        throw CycleError("Compressor efficiency must be greater than zero");
    prep.expander = ExpanderType::named(in.expanderName);
    double percent = 80;
    if (in.expanderEfficiency && *in.expanderEfficiency > 0) percent = *in.expanderEfficiency;
    else if (prep.expander.defaultEfficiency) percent = *prep.expander.defaultEfficiency;
    prep.eta_t = percent / 100;
    prep.eta_c = in.compressorEfficiency / 100;
    prep.Vi = prep.expander.builtInVolumeRatio;
    prep.layout = in.layout;
    prep.split = in.recompressionSplit;
    // A split of 0 or 1 leaves one of the two compressors without flow.
    if (in.layout == CycleLayout::recompression && prep.split && !(*prep.split > 0 && *prep.split < 1))
        throw CycleError("Recompression split must be between 0 and 1");
    prep.checkCooler = true;
}

} // namespace

std::vector<std::string> inputWarnings(const CycleInputs& in) {
    std::vector<std::string> texts;
    const double hotC = heatSourceTemperature(in) - kelvinOffset;
    const double coolC = in.T_cool_in - kelvinOffset;

    if (hotC <= coolC + in.approachHeater + in.approachCooler + 10)
        throw CycleError(fmt::format(
            "Heat source ({:.0f} C) is too close to the cooling temperature ({:.0f} C) for these approach "
            "temperatures - raise the heat-source temperature or lower the cooling temperature",
            hotC, coolC));

    if (in.cycleType == CycleType::brayton) {
        const double inletC = in.T_cool_in + in.approachCooler - kelvinOffset;
        if (inletC < 31)
            texts.push_back(fmt::format(
                "Input check: compressor inlet {:.1f} C ({:.0f} F) is below the CO2 critical temperature 31.0 C "
                "(87.8 F): below 73.8 bar it can condense, so the compressor sees dense, liquid-like CO2 - confirm "
                "the compressor (pump) is designed for it",
                inletC, toFahrenheit(inletC)));
        else if (inletC < 35)
            texts.push_back(fmt::format(
                "Input check: compressor inlet {:.1f} C is within 4 K of the critical point (31.0 C, 73.8 bar): "
                "properties change sharply here; small cooling-temperature changes have large effects on power",
                inletC));
    }

    if (in.P_max > 3.0e7)
        texts.push_back(fmt::format(
            "Input check: maximum pressure {:.0f} bar ({:.0f} psia) is above 300 bar - check casing, "
            "heat-exchanger and seal ratings",
            in.P_max / 100000, in.P_max / 6894.757));

    // 1.2 times the critical pressure.
    if (in.P_max < 8852760)
        throw CycleError("Maximum pressure must be well above the CO2 critical pressure (73.8 bar / 1,070 psia)");

    if (hotC > 700)
        texts.push_back(fmt::format(
            "Input check: heat source {:.0f} C - turbine inlet above about 650 C needs nickel superalloys", hotC));

    const EfficiencyRange ranges[] = {
        {in.compressorEfficiency, 50, 92, "compressor efficiency"},
        {in.expanderEfficiency, 20, 93, "expander efficiency"},
        {in.generatorEfficiency, 80, 99, "generator efficiency"},
        {in.gearEfficiency, 90, 100, "gear efficiency"},
        {in.electronicsEfficiency, 85, 100, "power electronics efficiency"},
    };
    for (const EfficiencyRange& r : ranges) {
        if (!r.value || *r.value <= 0) continue;
        if (*r.value < r.lowest || *r.value > r.highest)
            texts.push_back(fmt::format("Input check: {} {:.0f}% is outside the usual {:.0f}-{:.0f}% range", r.name,
                                        *r.value, r.lowest, r.highest));
    }

    if (in.recuperatorEffectiveness > 1)
        throw CycleError("Recuperator effectiveness is a fraction: enter 0.90, not 90");
    if (in.recuperatorEffectiveness > 0.97)
        texts.push_back(fmt::format(
            "Input check: recuperator effectiveness {:.2f} is very high - 0.85-0.95 is typical",
            in.recuperatorEffectiveness));
    return texts;
}

Prep prepare(const CycleInputs& in) {
    if (in.firedHeater) return prepareFired(in, *in.firedHeater);

    Prep prep;
    prep.hot = HeatFluid::named(in.hotFluidName, in.hotFluidCp, in.T_hot_in);
    prep.cool = HeatFluid::named(in.coolFluidName, in.coolFluidCp, in.T_cool_in + 60);

    const double hIn = prep.hot.enthalpy(in.T_hot_in);
    if (in.heatSource.isAvailableHeat()) {
        if (!in.T_hot_return)
            throw CycleError("Available-heat mode needs the heat-source return (outlet) temperature");
        const double dh = hIn - prep.hot.enthalpy(*in.T_hot_return);
        if (!(dh > 0)) throw CycleError("Return temperature must be below the heat-source inlet temperature");
        prep.m_hot = in.heatSource.value / dh;
        prep.Q_avail = in.heatSource.value;
    } else {
        const double T_low = in.T_hot_return ? *in.T_hot_return : in.T_cool_in + in.approachCooler;
        prep.m_hot = in.heatSource.value;
        prep.Q_avail = prep.m_hot * (hIn - prep.hot.enthalpy(T_low));
    }
    if (!(prep.m_hot > 0)) throw CycleError("Heat-source flow (or available heat) must be greater than zero");

    resolveMachines(in, prep);
    prep.T_hot_min = in.T_hot_return;
    prep.inp = in;
    return prep;
}

Prep prepareFired(const CycleInputs& in, const FiredHeaterSpec& burnerSettings) {
    const double airAtBurner = in.firedAirAtBurner ? *in.firedAirAtBurner : burnerSettings.airTemperature;
    const Combustion combustion = Combustion::compute(burnerSettings, airAtBurner);

    const double fuelFlow =
        in.heatSource.isFlow() ? in.heatSource.value : in.heatSource.value / combustion.lhvPerKg();
    if (!(fuelFlow > 0)) throw CycleError("Fuel input must be greater than zero");
    if (!(combustion.adiabaticTemperature - 200 > burnerSettings.turbineInletTemperature))
        throw CycleError("Turbine inlet temperature is too close to the flame temperature");

    Prep prep;
    prep.inp = in;
    prep.inp.hotFluidName = "Air / clean flue gas (1 atm)";
    prep.inp.T_hot_in = combustion.adiabaticTemperature;
    prep.inp.T_hot_return.reset();

    prep.hot = combustion.flueGasFluid();
    prep.cool = HeatFluid::named(in.coolFluidName, in.coolFluidCp, in.T_cool_in + 60);
    resolveMachines(in, prep);
    prep.m_hot = fuelFlow * (1 + combustion.airPerFuel);
    prep.Q_avail = fuelFlow * combustion.lhvMolar / combustion.fuelMolarMass;
    prep.T_hot_min.reset();
    return prep;
}

} // namespace BraytonDesign
