/*
 * Fills a CycleResults directly instead of running the cycle solver. Each state comes from a
 * temperature and pressure through the CO2 property call, while flows, duties and conductances are
 * constants, some chosen by layout. The conditions struct carries what a test may vary, and the
 * overload taking a layout changes that one field and forwards to the main builder.
 */
#pragma once
// Hand-built solved cycles for the plant-design tests: state points at chosen
// temperatures and pressures with CO2 properties from the equation of state,
// flows and duties of a plausible 2 MW plant. They are not energy-balanced;
// the plant design only reads them.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "BraytonCycle/CycleResults.hpp"
#include "CO2Properties/CO2.hpp"

#include <fmt/format.h>

namespace PlantFixtures {

// T is in kelvin and p in pascal. Enthalpy, entropy, density and phase come from one property
// call, so they agree with each other.
inline CycleStatePoint point(int id, const std::string& name, double T, double p) {
    const CO2Thermo s = CO2::thermoTP(T, p);
    CycleStatePoint pt;
    pt.id = id;
    pt.name = name;
    pt.T = T;
    pt.p = p;
    pt.h = s.h;
    pt.s = s.s;
    pt.rho = s.rho;
    pt.phase = std::string(rawValue(s.phase));
    return pt;
}

// A test overrides single fields and keeps the other defaults. The outlet temperatures are copied
// into the results as given and are not derived from the duties.
struct Conditions {
    CycleLayout layout = CycleLayout::recuperated;
    CycleType cycleType = CycleType::brayton;
    double P_hi = 25e6;
    double P_lo = 7.8e6;
    double T1 = 308.15;  // 35 °C compressor inlet
    double T3 = 823.15;  // 550 °C expander inlet
    std::string hotFluid = "Solar salt (60/40 nitrate)";
    std::string coolFluid = "Pressurized water";
    double T_hot_in = 873.15;
    double T_hot_out = 700;
    double T_cool_in = 298.15;
    double T_cool_out = 308.15;
};

inline CycleResults cycle(const Conditions& c = {}) {
    CycleResults r{};
    r.inputsUsed = CycleInputs{};
    r.inputsUsed.layout = c.layout;
    r.inputsUsed.cycleType = c.cycleType;
    r.inputsUsed.hotFluidName = c.hotFluid;
    r.inputsUsed.coolFluidName = c.coolFluid;
    r.inputsUsed.T_hot_in = c.T_hot_in;
    r.inputsUsed.T_cool_in = c.T_cool_in;
    // A percentage, unlike eta_t and eta_c below, which are fractions.
    r.inputsUsed.generatorEfficiency = 96;
    r.layout = c.layout;
    r.cycleType = c.cycleType;
    r.expander.name = "Radial inflow turbine";
    r.eta_t = 0.85;
    r.eta_c = 0.8;
    r.P_hi = c.P_hi;
    r.P_lo = c.P_lo;
    const bool simple = c.layout == CycleLayout::simple;
    const bool recompression = c.layout == CycleLayout::recompression;
    // The position in the vector equals the id, not the number in the name: index 2 is "5 Heater
    // inlet" and index 3 the expander inlet. Reordering would break code that picks states by
    // index.
    r.states = {
        point(0, "1 Compressor inlet", c.T1, c.P_lo),
        point(1, "2 Compressor outlet", c.T1 + 30, c.P_hi),
        point(2, simple ? "5 Heater inlet" : "5 Heater inlet (after recuperator)", simple ? c.T1 + 30 : 560,
              c.P_hi),
        point(3, "3 Expander inlet", c.T3, c.P_hi),
        point(4, "4 Expander outlet", c.T3 - 130, c.P_lo),
        point(5, simple ? "6 Cooler inlet" : "6 Cooler inlet (after recuperator)", simple ? c.T3 - 130 : 350,
              c.P_lo),
    };
    // Appended after the six common states so that indexes 0 to 5 mean the same in each layout.
    if (recompression) {
        r.states.push_back(point(6, "7 Recompressor outlet", 450, c.P_hi));
        r.states.push_back(point(7, "8 HT recuperator hot outlet (to LT recuperator)", 470, c.P_lo));
        r.hLTColdOut = CO2::thermoTP(440, c.P_hi).h;
        r.hMix = CO2::thermoTP(445, c.P_hi).h;
        r.split = 0.3;
        r.UA_HT = 200e3;
        r.UA_LT = 300e3;
    }
    r.m_co2 = 10;
    r.m_hot = 12;
    r.m_cool = 60;
    r.W_turbine = 1.9e6;
    r.W_compressor = recompression ? 0.7e6 : 0.6e6;
    // With a recuperator but no recompression this is 1.9 - 0.6 = 1.3 MW, and the efficiency below
    // 1.3 / 4.5, about 0.29.
    r.W_net = r.W_turbine - r.W_compressor;
    r.Q_heater = 4.5e6;
    r.Q_recuperator = simple ? 0 : 5e6;
    r.Q_cooler = 3.2e6;
    r.efficiency = r.W_net / r.Q_heater;
    r.T_hot_out = c.T_hot_out;
    r.T_cool_out = c.T_cool_out;
    r.UA_heater = 60e3;
    r.UA_cooler = 250e3;
    // The recompression value is the sum of UA_HT and UA_LT set above, 200e3 + 300e3; keep the
    // three in step.
    r.UA_recuperator = simple ? 0 : recompression ? 500e3 : 400e3;
    r.dTmin_heater = 20;
    r.dTmin_cooler = 10;
    r.volumeRatioNeeded = 2.85;
    return r;
}

inline CycleResults cycle(CycleLayout layout) {
    Conditions c;
    c.layout = layout;
    return cycle(c);
}

} // namespace PlantFixtures
