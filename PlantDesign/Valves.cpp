// Relief valves (API 520 / 521) and control valves (IEC 60534-2-1).
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "BraytonCycle/CycleResults.hpp"
#include "PlantDesign/DesignText.hpp"
#include "PlantDesign/PipeSizing.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {
namespace {

// Added to gauge set pressures to get the absolute pressure that the CO2 state calls need; also
// the listed inlet pressure of gas-side utility entries.
constexpr double atmosphere = 101325;
// Downstream pressure of the let-down valve PV-102. The PV-101 note quotes it as 20 bar in literal
// text.
constexpr double tankPressure = 2000000;      // Pa
// A constant, so sizing the fill valve needs no CO2 state call and cannot fail on one.
constexpr double tankLiquidDensity = 1032;    // kg/m3
constexpr double tankSetPressure = 2500000;   // Pa g

// Added when a sizing returns a zero Cv although flow is positive. With zero flow a zero Cv is a
// real result and gets no note.
const std::string notComputed = "; Cv \u2014 (pressure drop not positive)";

// Result for a relief case that cannot be computed: the dash in place of an orifice separates it
// from a real area.
ReliefSizing unsized() { return {0, std::string(text::dash)}; }

// The gas sizing of a CO2 control valve at its inlet state; none when the
// state or its heat capacities cannot be computed.
std::optional<ControlValve> gasValve(const char* tag, const char* service, double W, double T1, double P1,
                                     double dp, std::string notes) {
    // Declared outside the try block because the density and heat capacity ratio are read after
    // it.
    CO2State inlet;
    try {
        inlet = CO2::stateTP(T1, P1);
    } catch (const std::exception&) {
        // A failed state call drops this one valve from the caller's list instead of aborting the
        // whole design.
        return std::nullopt;
    }
    const auto k = inlet.gamma();
    if (!k) return std::nullopt;
    const ValveSizing sizing = gasValveSizing(W, P1, dp, inlet.rho, *k);
    // A pressure drop of zero or less does not remove the valve: it stays listed with Cv 0 and
    // this remark. PV-102 reaches this case when the suction pressure is not above the tank
    // pressure.
    if (sizing.cvRequired == 0 && W > 0) notes += notComputed;
    return ControlValve{tag, service, "CO₂", W, P1, dp, inlet.rho,
                        sizing.cvRequired, sizing.cvRecommended, sizing.choked, std::move(notes)};
}

// TV-101 / TV-102: a fan or damper for gas media, a liquid valve otherwise.
ControlValve utilityValve(bool cooling, const std::string& fluid, double W, double T, const PlantOptions& options) {
    // Looked up before the branch because both the gas and the liquid entry report it.
    const double rho = PipeSizing::fluidDensity(fluid, T);
    const char* tag = cooling ? "TV-101" : "TV-102";
    // A fan or damper has no Cv, so the zeros in this entry are intended and carry no "not
    // computed" remark.
    if (text::isGasMedium(fluid)) {
        return {tag,
                cooling ? "Cooling control (air cooler fan speed)" : "Heat-source bypass (exhaust diverter damper)",
                fluid, W, atmosphere, 0, rho, 0, 0, false,
                cooling ? "Air cooling: TIC-101 drives the fan VFD instead of a valve"
                        : "Gas heat source: a diverter damper bypasses the heater on trip"};
    }
    const double dp = options.utilityValveDP;
    const ValveSizing sizing = liquidValveSizing(W, rho, dp);
    std::string notes = cooling ? "Equal-percentage trim" : "Fails to bypass (heater isolated) on trip";
    if (sizing.cvRequired == 0 && W > 0) notes += notComputed;
    // The inlet pressures of 4 and 6 bar are for the listing only: liquidValveSizing takes just
    // the drop, so they do not affect the Cv. That sizing has no choking test either, hence the
    // constant false.
    return {tag,
            cooling ? "Cooling flow control (compressor inlet temperature)"
                    : "Heat-source 3-way bypass (turbine inlet temperature)",
            fluid, W, cooling ? 400000.0 : 600000.0, dp, rho, sizing.cvRequired, sizing.cvRecommended, false,
            std::move(notes)};
}

} // namespace

// Pressure comes first here but temperature first in stateTP; both are plain doubles, so the
// compiler will not catch a swap. Relieving pressure must be absolute.
ReliefSizing reliefSizing(double Pr, double Tr, double W) {
    CO2State state;
    try {
        state = CO2::stateTP(Tr, Pr);
    } catch (const std::exception&) {
        return unsized();
    }
    const auto k = state.gamma();
    if (!k) return unsized(); // two-phase: no cp or cv
    // Real-gas compressibility; R must be per kilogram because the density is a mass density. At
    // 10 MPa, 500 K and 114 kg/m³, with R about 188.9, Z is 0.93. A lower Z reduces the area by
    // its square root.
    const double Z = state.p / (state.rho * CO2::R * state.T);
    const double area = criticalFlowArea(W, Pr, Tr, *k, Z);
    // criticalFlowArea reports failure as 0. With zero flow that is a true area and goes on to the
    // orifice choice; with positive flow it means no result.
    if (area == 0 && W > 0) return unsized();
    return {area, PipeSizing::orifice(area)};
}

// Returns one entry each for the high-pressure side, the low-pressure side and the tank. A case
// that fails to compute keeps its entry with a dash or zeros, so no relief valve vanishes from the
// table. HP and LP are gauge pressures.
std::vector<ReliefValve> reliefValves(const CycleResults& r, const Inventory& inventory, double HP, double LP) {
    if (!hasStatePoints(r)) return {};
    const bool simple = r.layout == CycleLayout::simple;
    const double m = r.m_co2;
    const double T3 = r.states[3].T, h3 = r.states[3].h;
    std::vector<ReliefValve> valves;

    {
        // Accumulation applies to the gauge set pressure, so the atmosphere is added after the
        // multiplication: 25 MPa g gives 27.5 + 0.101 = 27.601 MPa absolute.
        const double Pr = 1.1 * HP + atmosphere; // 10 % accumulation
        // The heat source stays on in this case, so the full design flow is relieved at expander
        // inlet temperature.
        const ReliefSizing sizing = reliefSizing(Pr, T3, m);
        valves.push_back({"PSV-101",
                          std::string("High-pressure side: compressor discharge, ") +
                              (simple ? "" : "recuperator HP side, ") + "heater, expander inlet",
                          HP, Pr, "Blocked outlet: XV-101 closed with the compressor running and the heat source on",
                          m, T3, sizing.area, sizing.orifice,
                          "Set at MAWP (ASME VIII UG-125/126), 10 % accumulation. Dense CO₂: confirm with API 520 "
                          "Annex B (HDI)"});
    }
    {
        const double Pr = 1.1 * LP + atmosphere;
        // The case is the turbine bypass PV-103 fully open: with its rated Cv
        // (the design flow at about 70 % travel) it passes more than the
        // design flow from the expander inlet state to the relieving pressure.
        double W = m;
        // Stays empty unless a bypass flow is found, so a PSV-102 note without this sentence means
        // the design flow was used.
        std::string flowNote;
        try {
            const CO2State inlet = CO2::stateTP(r.states[3].T, r.P_hi);
            if (const auto k = inlet.gamma()) {
                // Uses the flow and pressures with which controlValves sizes PV-103, so both give
                // the same Cv; keep them in step. The recommended Cv is the required one divided
                // by 0.7.
                const double ratedCv = gasValveSizing(m, r.P_hi, r.P_hi - r.P_lo, inlet.rho, *k).cvRecommended;
                // The drop ends at the relieving pressure, not at P_lo, because the low side has
                // risen by then. If the flow is choked at both drops, 7 kg/s of design flow
                // becomes 7 / 0.7 = 10 kg/s. If the relieving pressure reaches P_hi, the result is
                // 0 and the design flow stands.
                const double open = gasValveFlow(ratedCv, r.P_hi, r.P_hi - Pr, inlet.rho, *k);
                if (open > 0) {
                    // The smaller drop can bring the open-valve flow below the design flow, which
                    // therefore remains the minimum.
                    W = std::max(m, open);
                    flowNote = fmt::format(
                        ". Relieving flow {} kg/s: the larger of the design flow {} kg/s and PV-103 fully open "
                        "(Cv {}) from the expander inlet to the relieving pressure, {} kg/s.",
                        text::fixed(W, 2), text::fixed(m, 2), text::fixed(ratedCv, 1), text::fixed(open, 2));
                }
            }
        } catch (const std::exception&) {
            // Without the inlet state the design flow stands.
        }
        // Bypass flow throttled from the expander inlet: isenthalpic from state 3.
        double Tr = 0;
        ReliefSizing sizing = unsized();
        try {
            // Throttling keeps enthalpy, so h3 at the lower pressure fixes the temperature. A
            // state failure inside reliefSizing is caught there, which leaves this temperature
            // valid beside an unsized orifice.
            Tr = CO2::thermoPH(Pr, h3).T;
            sizing = reliefSizing(Pr, Tr, W);
        } catch (const std::exception&) {
            // Zero marks the temperature as unknown, and reliefTemperatureWarning then gives no
            // warning.
            Tr = 0;
        }
        valves.push_back({"PSV-102",
                          std::string("Low-pressure side: expander outlet, ") +
                              (simple ? "" : "recuperator LP side, ") + "cooler, compressor suction",
                          LP, Pr, "Turbine bypass PV-103 fully open (HP → LP), cooler duty lost", W, Tr, sizing.area,
                          sizing.orifice,
                          "Relieving temperature from isenthalpic throttling of state 3; LP MAWP also covers the "
                          "standstill settle-out pressure" +
                              flowNote});
    }
    {
        // External fire on the storage tank, API 521, 21 % accumulation.
        const double Pr = 1.21 * tankSetPressure + atmosphere;
        // Treats the tank as a cylinder three diameters long: V = 3πD³/4, solved for D. A volume
        // of 10 m³ gives 1.62 m. The floor keeps D at 0.1 m or more, and with this argument order
        // std::max also returns it for a NaN volume.
        const double D = std::cbrt(std::max(0.001, 4 * inventory.tankVolume / (3 * std::numbers::pi)));
        // One end plus 60 % of the side wall, whose full area is 3πD². A diameter of 1.62 m gives
        // about 16.9 m².
        const double wettedArea = std::numbers::pi * D * D / 4 + (0.6 * 3) * std::numbers::pi * D * D;
        // Heat input in watts with the area in m²: 16.9 m² absorbs about 438 kW, which is why the
        // text below divides by 1000.
        const double Q = 43200 * std::pow(std::max(0.1, wettedArea), 0.82);
        double Tr = 0, W = 0;
        try {
            const CO2Saturation sat = CO2::saturationAtP(Pr);
            const double latent = sat.vapor.h - sat.liquid.h;
            // Guards the division. All the heat goes into boiling, so 438 kW at a latent heat of
            // 250 kJ/kg relieves about 1.75 kg/s. On failure flow and temperature stay 0.
            if (latent > 0 && std::isfinite(latent)) {
                Tr = sat.T;
                W = Q / latent;
            }
        } catch (const std::exception&) {
        }
        // No orifice is sized for the tank: the zero area goes with "per vendor" and does not
        // signal a failed calculation.
        valves.push_back({"PSV-103", "TK-101 inventory tank", tankSetPressure, Pr,
                          fmt::format("External fire, API 521: Q = 43 200·A^0.82 = {} kW (wetted area {} m²)",
                                      text::fixed(Q / 1000, 0), text::fixed(wettedArea, 1)),
                          W, Tr, 0, "per vendor",
                          "Also provide a second PSV/burst disc for loss of refrigeration; vent outdoors (CO₂ "
                          "asphyxiation hazard)"});
    }
    return valves;
}

// Collects the valves in display order. The three CO2 gas valves are left out when their inlet
// state cannot be computed, so callers should find entries by tag, not by position.
std::vector<ControlValve> controlValves(const CycleResults& r,
                                        const PlantOptions& options,
                                        const Inventory& inventory,
                                        const std::vector<Stream>& streams,
                                        const std::map<std::string, CO2Thermo>& states) {
    if (!hasStatePoints(r)) return {};
    const auto& st = r.states;
    const double m = r.m_co2;
    const double P_hi = r.P_hi, P_lo = r.P_lo;
    // In the recompression layout the split fraction bypasses the main compressor, so FV-101
    // recycles only the remainder: 100 kg/s at a split of 0.3 leaves 70.
    const double F = r.layout == CycleLayout::recompression ? (1 - r.split) * m : m;
    // Let-down and fill move the whole charge in the fill time.
    const bool fillTimeValid = options.fillTime > 0 && std::isfinite(options.fillTime);
    // A charge of 3600 kg in 1800 s gives 2 kg/s. A very short time can overflow the quotient, and
    // the next line turns that into 0.
    double L = fillTimeValid ? inventory.totalMass / options.fillTime : 0;
    if (!std::isfinite(L)) L = 0;

    std::vector<ControlValve> valves;
    if (auto v = gasValve("PV-103", "Turbine bypass (start-up, trip, overpressure)", m, st[3].T, P_hi, P_hi - P_lo,
                          "Fast-opening on trip; hot service at expander inlet temperature; low-noise trim"))
        valves.push_back(std::move(*v));
    if (auto v = gasValve("FV-101", "Compressor anti-surge recycle (discharge → cooler inlet)", F, st[1].T, P_hi,
                          P_hi - P_lo, "Sized for 100 % compressor flow (full recycle at start-up); fast-opening"))
        valves.push_back(std::move(*v));
    {
        std::string notes = fmt::format(
            "Removes the full charge in {} min; flashes to two-phase, route through a let-down cooler",
            text::fixed(options.fillTime / 60, 0));
        // An invalid fill time leaves the flow at 0, for which gasValve adds no remark, so the
        // reason has to be given here.
        if (!fillTimeValid) notes += "; flow \u2014 (fill time not positive)";
        if (auto v = gasValve("PV-102", "Inventory let-down (compressor suction → TK-101)", L, st[0].T, P_lo,
                              P_lo - tankPressure, std::move(notes)))
            valves.push_back(std::move(*v));
    }
    {
        constexpr double fillDP = 1000000; // the fill pump lifts the liquid above the loop pressure
        const ValveSizing sizing = liquidValveSizing(L, tankLiquidDensity, fillDP);
        // Inlet pressure is the suction pressure plus the valve's own drop, so the valve
        // discharges at P_lo. The Cv depends only on flow, density and the fixed drop.
        valves.push_back({"PV-101", "Inventory fill (fill pump / booster → compressor suction)",
                          "CO₂ (liquid from TK-101)", L, P_lo + fillDP, fillDP, tankLiquidDensity, sizing.cvRequired,
                          sizing.cvRecommended, false,
                          "The tank (20 bar) is below the loop pressure: a CO₂ fill pump or booster feeds this "
                          "valve"});
    }
    valves.push_back(utilityValve(true, r.inputsUsed.coolFluidName, r.m_cool, r.inputsUsed.T_cool_in, options));
    valves.push_back(utilityValve(false, r.inputsUsed.hotFluidName, r.m_hot, r.inputsUsed.T_hot_in, options));
    {
        double rho = 0;
        const std::string tag = streamTag(streams, "3");
        // The states are keyed by stream tag, not state number, hence the lookup through
        // streamTag. If absent, density is listed as 0; no Cv depends on it, since this valve is
        // line-size.
        if (const auto it = states.find(tag); it != states.end()) rho = it->second.rho;
        valves.push_back({"XV-101", "Expander trip (emergency shut-off) valve", "CO₂", m, P_hi, 0, rho, 0, 0, false,
                          "Line-size, closes in < 0.5 s; fail-closed; tight shut-off at turbine inlet temperature"});
    }
    return valves;
}

std::optional<std::string> reliefTemperatureWarning(const std::vector<ProcessLine>& lines,
                                                    const std::vector<ReliefValve>& reliefValves,
                                                    double designPressureLP) {
    // Finds the valve by the literal tag that reliefValves writes; renaming it there would silence
    // this warning.
    const auto psv = std::find_if(reliefValves.begin(), reliefValves.end(),
                                  [](const ReliefValve& v) { return v.tag == "PSV-102"; });
    // The negated comparison covers both the 0 of a failed calculation and NaN.
    if (psv == reliefValves.end() || !(psv->relievingTemperature > 0)) return std::nullopt;
    const double Tr = psv->relievingTemperature;
    std::string below;
    for (const ProcessLine& line : lines) {
        // Low-pressure lines are recognised by exact equality of doubles, so designPressureLP must
        // be the very value assigned to the lines, not one recalculated or rounded. A line
        // designed for exactly the relieving temperature is not reported.
        if (line.fluid != "CO₂" || line.designPressure != designPressureLP || !(line.designTemperature < Tr)) continue;
        below += fmt::format("{}{} ({} °C)", below.empty() ? "" : ", ", line.tag,
                             text::fixed(line.designTemperature - 273.15, 0));
    }
    if (below.empty()) return std::nullopt;
    return fmt::format("Warning: the PSV-102 relieving temperature {} °C (state 3 throttled through the open turbine "
                       "bypass) lies above the design temperature of the low-pressure lines {}; confirm them for "
                       "the bypass case or limit the bypass temperature.",
                       text::fixed(Tr - 273.15, 0), below);
}

} // namespace RunParameterDesign
