// Equipment list.
#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "BraytonCycle/CycleResults.hpp"
#include "PlantDesign/DesignText.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {
namespace {

using text::fixed;

std::string celsius(double T, int decimals) { return fixed(T - 273.15, decimals); }

std::string shaftRating(double W) { return fmt::format("{} kW shaft", fixed(W / 1000, 1)); }

std::string exchangerRating(double Q, double UA) {
    return fmt::format("{} kW, UA {} kW/K", fixed(Q / 1000, 1), fixed(UA / 1000, 1));
}

} // namespace

// Lists the equipment for the layout at hand, or nothing without state points. HP and LP are the
// design pressures of the two sides, and each CO₂ machine or exchanger on them is rated at the
// hottest CO₂ state it sees, with the margin of designTemperature added; the heater has its own
// rule.
std::vector<EquipmentItem> equipmentList(const CycleResults& r,
                                         const PlantOptions& options,
                                         const Inventory& inventory,
                                         double HP,
                                         double LP) {
    if (!hasStatePoints(r)) return {};
    const auto& st = r.states;
    const bool recompression = r.layout == CycleLayout::recompression;
    const double m = r.m_co2;
    // Positions in the state list are not state numbers: state 3 is at index 3, but state 6 is at
    // 5, state 7 at 6 and state 8 at 7.
    const double T1 = st[0].T, T2 = st[1].T, T3 = st[3].T, T4 = st[4].T, T6 = st[5].T;
    // Recompressor power is its enthalpy rise times the split share of the flow: 10 kJ/kg at a
    // split of 0.3 and 10 kg/s gives 30 kW. The cycle's compressor power covers both machines, so
    // K-101 is rated at the total less this. Other layouts get 0 without reading state 7.
    const double Wrc = recompression ? (st[6].h - st[5].h) * r.split * m : 0;
    auto DT = [&](double T) { return designTemperature(T, options); };
    const CycleInputs& in = r.inputsUsed;

    std::vector<EquipmentItem> items;
    items.push_back({"K-101", "Main compressor", "CO₂ compression, state 1 → 2", shaftRating(r.W_compressor - Wrc),
                     r.P_hi, T2, HP, DT(T2),
                     fmt::format("Inlet {} °C / {} bar; isentropic efficiency {} %", celsius(T1, 1),
                                 fixed(r.P_lo / 1e5, 1), fixed(r.eta_c * 100, 0))});
    if (recompression) {
        const double T7 = st[6].T;
        items.push_back({"K-102", "Recompressor", "Bypass flow around the LT recuperator, state 6 → 7",
                         shaftRating(Wrc), r.P_hi, T7, HP, DT(T7),
                         fmt::format("{} % of the CO₂ flow", fixed(r.split * 100, 0))});
    }
    items.push_back({"X-101", "Expander", r.expander.name + ", state 3 → 4", shaftRating(r.W_turbine), r.P_hi, T3,
                     HP, DT(T3),
                     fmt::format("Isentropic efficiency {} %; volume ratio {}", fixed(r.eta_t * 100, 0),
                                 fixed(r.volumeRatioNeeded, 2))});
    // The generator holds no CO₂, so its four pressure and temperature fields are 0. An efficiency
    // input of zero or less is shown as 96 %.
    items.push_back({"G-101", "Generator", "High-speed generator with power electronics",
                     fmt::format("{} kWe gross", fixed(r.grossElectricPower() / 1000, 1)), 0, 0, 0, 0,
                     fmt::format("Efficiency {} %",
                                 fixed(in.generatorEfficiency > 0 ? in.generatorEfficiency : 96, 0))});
    // A fired heater's pressure part is its CO2 coil, at the metal temperature
    // its own design sized the tubes for (rounded up to 5 °C as every design
    // temperature); the flame and the flue are on the duct side.
    const std::optional<double> coilMetal =
        r.fired && options.heaterMetalTemperature && std::isfinite(*options.heaterMetalTemperature)
            ? options.heaterMetalTemperature
            : std::nullopt;
    // Three cases. A known coil metal temperature is only rounded up, with no margin added, so 612
    // °C gives 615 °C. A fired heater without one uses the CO₂ outlet plus margin, leaving out the
    // flame. An unfired heater uses the hotter of the CO₂ outlet and the heat source inlet, since
    // its walls can reach the source temperature.
    const double heaterDesignTemperature =
        coilMetal ? std::ceil((*coilMetal - 273.15) / 5) * 5 + 273.15
                  : DT(r.fired ? T3 : std::max(T3, in.T_hot_in));
    items.push_back({"E-101", "Primary heater", in.hotFluidName + " → CO₂", exchangerRating(r.Q_heater, r.UA_heater),
                     r.P_hi, T3, HP, heaterDesignTemperature,
                     fmt::format("Closest approach {} K; heat source {} → {} °C", fixed(r.dTmin_heater, 1),
                                 celsius(in.T_hot_in, 0), celsius(r.T_hot_out, 0))});
    const char* recuperatorNote =
        "High-pressure side MAWP applies to both sides (PCHE); low side also sees the settle-out pressure";
    // The simple layout matches neither branch and so has no recuperator item.
    if (r.layout == CycleLayout::recuperated) {
        items.push_back({"E-102", "Recuperator", "CO₂ / CO₂, counterflow",
                         exchangerRating(r.Q_recuperator, r.UA_recuperator), r.P_hi, T4, HP, DT(T4),
                         recuperatorNote});
    } else if (recompression) {
        // The low-pressure stream cools from state 4 to 8 in the HT unit and from 8 to 6 in the LT
        // unit. Both duties use the full flow because that side is not split, even though only
        // part of the flow passes the LT unit's high-pressure side. The hot inlets, states 4 and
        // 8, set the design temperatures.
        const double h4 = st[4].h, h6 = st[5].h, h8 = st[7].h, T8 = st[7].T;
        items.push_back({"E-102", "HT recuperator", "CO₂ / CO₂, counterflow", exchangerRating((h4 - h8) * m, r.UA_HT),
                         r.P_hi, T4, HP, DT(T4), recuperatorNote});
        items.push_back({"E-103", "LT recuperator", "CO₂ / CO₂, counterflow, unequal flows",
                         exchangerRating((h8 - h6) * m, r.UA_LT), r.P_hi, T8, HP, DT(T8),
                         "Pinch usually at the cold end near the critical point"});
    }
    // The cooler is the one exchanger rated for the low side, at state 6, where the CO₂ enters it
    // hottest.
    items.push_back({"E-104", "Gas cooler", "CO₂ → " + in.coolFluidName, exchangerRating(r.Q_cooler, r.UA_cooler),
                     r.P_lo, T6, LP, DT(T6),
                     fmt::format("Closest approach {} K; cooling {} → {} °C", fixed(r.dTmin_cooler, 1),
                                 celsius(in.T_cool_in, 0), celsius(r.T_cool_out, 0))});
    // The tank values are fixed and do not follow the cycle: normally 20 bar and -20 °C, designed
    // for 25 bar. Its design temperature of -40 °C lies below normal because cold is the governing
    // case for this vessel.
    items.push_back({"TK-101", "CO₂ inventory tank", "Refrigerated liquid CO₂ storage, fill and let-down",
                     fmt::format("{} m³", fixed(inventory.tankVolume, 2)), 2000000, 253.15, 2500000, 233.15,
                     "Refrigeration unit and fill pump/booster; see inventory"});
    return items;
}

} // namespace RunParameterDesign
