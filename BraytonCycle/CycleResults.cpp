// Results assembly of the final solution and the figures derived from it.
#include "BraytonCycle/CycleResults.hpp"

#include <cctype>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "CO2Properties/CO2.hpp"

namespace {

// The cast to unsigned char matters: std::tolower has undefined behaviour for negative values,
// which a plain char can hold for non-ASCII bytes.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The wording is more than display text: makeResults searches the compressor inlet's phase for
// "liquid" and "two-phase" to decide on a warning, so those words must survive any rewording. A
// two-phase state without a quality falls through to the lower-cased phase name.
std::string phaseText(const CO2Thermo& state) {
    if (state.phase == CO2Phase::twoPhase && state.quality)
        return fmt::format("two-phase (quality {:.2f})", *state.quality);
    if (state.phase == CO2Phase::supercriticalLiquid) return "compressed liquid (supercritical pressure)";
    return lowerCase(rawValue(state.phase));
}

// Fixes a state by pressure and enthalpy, which stay independent inside the two-phase region where
// pressure and temperature do not. The given p and h are stored as they are; T, s, rho and the
// phase come from the property call.
CycleStatePoint statePoint(int id, StateRole role, std::string name, double p, double h) {
    const CO2Thermo state = CO2::thermoPH(p, h);
    return {id, std::move(name), state.T, p, h, state.s, state.rho, phaseText(state), role};
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

} // namespace

// The numbers do not follow the enumerators' order or the positions in the states list: the heater
// inlet is state 5 but sits at position 2. A value outside the enumeration gives 0.
int stateNumber(StateRole role) {
    switch (role) {
    case StateRole::compressorInlet: return 1;
    case StateRole::compressorOutlet: return 2;
    case StateRole::heaterInlet: return 5;
    case StateRole::expanderInlet: return 3;
    case StateRole::expanderOutlet: return 4;
    case StateRole::coolerInlet: return 6;
    case StateRole::recompressorOutlet: return 7;
    case StateRole::htRecuperatorHotOutlet: return 8;
    }
    return 0;
}

// The pointer refers into the states vector, so it is valid only while that vector is neither
// changed nor destroyed. A point without a role never matches.
const CycleStatePoint* CycleResults::state(StateRole role) const {
    for (const CycleStatePoint& point : states)
        if (point.role == role) return &point;
    return nullptr;
}

namespace BraytonDesign {

// Turns the sized solution into the record. The order matters: the states come first, because the
// phase warning and the volume flows read them by position, and the outlet temperatures come
// before the range warnings that use them.
CycleResults makeResults(const Prep& prep, const Sized& S) {
    const PerKg& r = S.r;
    const CycleInputs& in = prep.inp;
    const bool simple = prep.layout == CycleLayout::simple;
    const bool recompression = prep.layout == CycleLayout::recompression;

    // The heater inlet sits halfway along the high-side loss once a
    // recuperator is in the line; the HT recuperator's hot outlet carries
    // three quarters of the low-side loss ratio.
    const double g = simple ? 0.0 : 0.5;
    // With 25 MPa at the compressor and 24.5 MPa at the expander, a recuperated layout gets 24.75
    // MPa here; the simple layout has g = 0 and keeps 25 MPa.
    const double p5 = r.P_hi > 0 ? r.P_hi - g * (r.P_hi - r.pTin) : r.P_hi;
    // With P_lo = 7.84 MPa and pTout = 8 MPa the loss ratio is 0.02; three quarters of it is
    // 0.015, so p8 = 7.84 / 0.985 = 7.96 MPa, between the two ends.
    const double p8 = r.pTout > 0 ? r.P_lo / (1 - 0.75 * (1 - r.P_lo / r.pTout)) : r.P_lo;

    CycleResults R;
    using Role = StateRole;
    // The first argument is the id and must equal the position in the vector. Positions 0, 3 and 4
    // are read again below for the densities.
    R.states.push_back(statePoint(0, Role::compressorInlet, "1 Compressor inlet", r.P_lo, r.h1));
    R.states.push_back(statePoint(1, Role::compressorOutlet, "2 Compressor outlet", r.P_hi, r.h2));
    R.states.push_back(statePoint(2, Role::heaterInlet, simple ? "5 Heater inlet" : "5 Heater inlet (after recuperator)",
                                  p5, r.hHeaterIn));
    R.states.push_back(statePoint(3, Role::expanderInlet, "3 Expander inlet", r.pTin, r.h3));
    R.states.push_back(statePoint(4, Role::expanderOutlet, "4 Expander outlet", r.pTout, r.h4));
    R.states.push_back(statePoint(5, Role::coolerInlet, simple ? "6 Cooler inlet" : "6 Cooler inlet (after recuperator)",
                                  r.pCoolIn, r.hCoolerIn));
    // The two extra points are appended last, so the first six keep their positions in all
    // layouts.
    if (recompression) {
        R.states.push_back(statePoint(6, Role::recompressorOutlet, "7 Recompressor outlet", r.P_hi, r.hRC));
        R.states.push_back(statePoint(7, Role::htRecuperatorHotOutlet, "8 HT recuperator hot outlet (to LT recuperator)",
                                      p8, r.hMid));
    }

    const HeatFluid& hot = prep.hot;
    const HeatFluid& cool = prep.cool;
    // Outlet temperatures go through enthalpy, so a heat capacity that varies with temperature is
    // respected. At a constant 2300 J/(kg K), giving up 1.15 MW from 2.5 kg/s is 460 kJ/kg, a drop
    // of 200 K. Without cooling flow the coolant outlet is reported equal to its inlet.
    R.T_hot_out = hot.temperature(hot.enthalpy(in.T_hot_in) - S.Q_htr / prep.m_hot);
    R.T_cool_out = S.mCool > 0 ? cool.temperature(cool.enthalpy(in.T_cool_in) + S.Q_clr / S.mCool) : in.T_cool_in;

    std::vector<UnitMessage>& w = R.warnings;
    // Both calls pass the fluid's cold end first: for the hot fluid that is the outlet, for the
    // cooling medium the inlet.
    for (UnitMessage& text : hot.rangeWarning(R.T_hot_out, in.T_hot_in)) w.push_back(std::move(text));
    for (UnitMessage& text : cool.rangeWarning(in.T_cool_in, R.T_cool_out)) w.push_back(std::move(text));
    const std::string& inletPhase = R.states[0].phase;
    // "compressed liquid (supercritical pressure)" contains "liquid" too, so a dense inlet above
    // the critical pressure also gets this message.
    if (contains(inletPhase, "liquid") || contains(inletPhase, "two-phase"))
        w.push_back("Compressor inlet is " + inletPhase + " - the compressor acts as a pump (transcritical cycle)");
    if (S.W_t - S.W_c <= 0) w.push_back("Net power is not positive at these conditions");
    // The second condition also protects the dereference below: a machine without a built-in
    // volume ratio never gets this message, whatever its loss.
    if (r.xinfo.underExpansionLossPct > 0.5 && r.xinfo.volumeRatioBuiltIn)
        w.push_back(fmt::format(
            "{}: the cycle needs volume ratio {:.1f} but the machine has {:.1f}; under-expansion costs {:.0f}% of "
            "ideal expander work",
            prep.expander.name, r.xinfo.volumeRatioNeeded, *r.xinfo.volumeRatioBuiltIn,
            r.xinfo.underExpansionLossPct));
    if (S.coolerShort)
        w.push_back(
            "Near the CO2 saturation point the cooler cannot hold the approach temperature with any practical "
            "cooling flow; raise the cooler approach or the maximum pressure, or use colder cooling");
    if (in.m_cool > 0) {
        // The margin of 0.1 % keeps rounding from raising the warning: with 10 kg/s planned, a
        // need of 10.005 kg/s passes and 10.02 kg/s is reported.
        if (S.mCoolRequired > 1.001 * S.mCool)
            w.emplace_back("Cooling flow is below the {} needed to hold the cooler approach temperature",
                           std::vector{quantityValue(S.mCoolRequired, Quantity::massFlow, 3)});
        if (!prep.checkCooler)
            w.push_back(
                "The planned cooling flow cannot hold the cooler approach at any pressure; the cycle was solved "
                "without that limit");
    }
    // A conductance that cannot be computed stays +infinity (shown as "—");
    // say which exchanger it is.
    const std::pair<const char*, double> conductances[] = {
        {"Heater", S.UA_htr},
        {"Gas cooler", S.UA_clr},
        {"Recuperator", prep.layout == CycleLayout::recuperated ? S.UA_rec : 0.0},
        {"HT recuperator", S.UA_HT},
        {"LT recuperator", S.UA_LT},
    };
    // The plain recuperator entry is zeroed above for other layouts because UA_rec is the HT and
    // LT sum in recompression; an infinite HT value would otherwise be reported twice. The test
    // catches NaN as well as infinity.
    for (const auto& [name, ua] : conductances)
        if (!std::isfinite(ua))
            w.push_back(fmt::format(
                "{}: the temperature profiles touch or cross, so its UA cannot be given (shown as —)", name));

    // The inputs are kept with the results because the derived figures below read efficiencies,
    // losses, temperatures, hours and price from this copy.
    R.inputsUsed = in;
    R.layout = prep.layout;
    R.cycleType = in.cycleType;
    R.expander = prep.expander;
    R.eta_t = prep.eta_t;
    R.eta_c = prep.eta_c;
    R.P_hi = r.P_hi;
    R.P_lo = r.P_lo;
    R.m_co2 = S.m;
    R.m_hot = prep.m_hot;
    R.m_cool = S.mCool;
    R.m_cool_required = S.mCoolRequired;
    R.split = r.x;
    R.W_turbine = S.W_t;
    R.W_compressor = S.W_c;
    R.W_net = S.W_t - S.W_c;
    R.Q_heater = S.Q_htr;
    R.Q_recuperator = S.Q_rec;
    R.Q_cooler = S.Q_clr;
    R.Q_available = prep.Q_avail;
    R.efficiency = R.Q_heater > 0 ? R.W_net / R.Q_heater : 0.0;
    R.UA_heater = S.UA_htr;
    R.UA_cooler = S.UA_clr;
    R.UA_recuperator = S.UA_rec;
    R.UA_HT = S.UA_HT;
    R.UA_LT = S.UA_LT;
    R.dTmin_heater = S.dT_htr;
    R.dTmin_cooler = S.dT_clr;
    R.dTmin_recuperator = r.dTRec;
    // fCool reduces the total CO2 flow to the part passing the main compressor. With 100 kg/s,
    // fCool = 0.7 and 700 kg/m3 the inlet flow is 0.1 m3/s. The expander flows use the full m_co2.
    R.compressorInletVolumeFlow = r.fCool * R.m_co2 / R.states[0].rho;
    R.expanderInletVolumeFlow = R.m_co2 / R.states[3].rho;
    R.expanderOutletVolumeFlow = R.m_co2 / R.states[4].rho;
    R.volumeRatioNeeded = r.xinfo.volumeRatioNeeded;
    R.volumeRatioBuiltIn = r.xinfo.volumeRatioBuiltIn;
    R.underExpansionLossPct = r.xinfo.underExpansionLossPct;
    // A residual in watts that is zero when heat in equals heat out plus net work: 10 MW in, 7 MW
    // out and 3 MW of work give 0.
    R.energyBalance = R.Q_heater - R.Q_cooler - R.W_net;
    // For the other layouts both optionals stay empty, which tells a reader that no mixing point
    // exists.
    if (recompression) {
        R.hLTColdOut = r.h2b;
        R.hMix = r.hMix;
    }
    return R;
}

} // namespace BraytonDesign

// ---------------------------------------------------------------------------
// Derived figures.

double CycleResults::heatUsedPercent() const { return Q_available > 0 ? Q_heater * 100 / Q_available : 100.0; }

double CycleResults::generatorEfficiencyPercent() const {
    return inputsUsed.generatorEfficiency > 0 ? inputsUsed.generatorEfficiency : 96.0;
}

// Converts kW to W. A negative entry counts as no loss, the same as an absent one.
double CycleResults::mechanicalLoss() const {
    const auto& loss = inputsUsed.mechanicalLoss_kW;
    return loss && *loss >= 0 ? *loss * 1000 : 0.0;
}

// Zero is treated as "not given", so a gear efficiency of 0 yields 100 % and does not wipe out the
// power.
double CycleResults::gearEfficiencyPercent() const {
    const auto& e = inputsUsed.gearEfficiency;
    return e && *e > 0 ? *e : 100.0;
}

double CycleResults::electronicsEfficiencyPercent() const {
    const auto& e = inputsUsed.electronicsEfficiency;
    return e && *e > 0 ? *e : 100.0;
}

// Clamped at zero, so a loss larger than the net power, or a negative net power, cannot send
// negative power through the efficiency chain.
double CycleResults::shaftPowerAfterMechanicalLoss() const { return std::max(W_net - mechanicalLoss(), 0.0); }

// The percentages multiply in series: 1000 kW at the shaft with 100 % gear, 96 % generator and 95
// % electronics gives 912 kW.
double CycleResults::grossElectricPower() const {
    return shaftPowerAfterMechanicalLoss() * gearEfficiencyPercent() / 100 * generatorEfficiencyPercent() / 100 *
           electronicsEfficiencyPercent() / 100;
}

// Relates electric output to W_net before the mechanical loss, so that loss is included: 1000 kW
// net, 20 kW lost and a 96 % generator alone give 0.9408.
double CycleResults::electricConversionEfficiency() const {
    return W_net > 0 ? grossElectricPower() / W_net : 0.0;
}

// No clamp here: when gross power is zero, a 50 kW auxiliary load gives -50 kW, and that sign
// carries into the net efficiency and the annual figures.
double CycleResults::netElectricPower() const { return grossElectricPower() - inputsUsed.auxiliary_kW * 1000; }

double CycleResults::netElectricEfficiency() const { return Q_heater > 0 ? netElectricPower() / Q_heater : 0.0; }

double CycleResults::heatRateKJPerKWh() const { return efficiency > 0 ? 3600 / efficiency : 0.0; }

double CycleResults::heatRateBtuPerKWh() const { return efficiency > 0 ? 3412.142 / efficiency : 0.0; }

double CycleResults::heatRateKcalPerKWh() const { return efficiency > 0 ? 859.845 / efficiency : 0.0; }

double CycleResults::specificWork() const { return m_co2 > 0 ? W_net / m_co2 : 0.0; }

double CycleResults::backWorkRatio() const { return W_turbine > 0 ? W_compressor / W_turbine : 0.0; }

// Uses the inlet temperatures of the two outside fluids, not CO2 temperatures, and they must be in
// kelvin. For 588.7 K and 299.8 K the limit is about 0.49; a source no hotter than the coolant
// gives 0.
double CycleResults::carnotEfficiency() const {
    return inputsUsed.T_cool_in < inputsUsed.T_hot_in ? 1 - inputsUsed.T_cool_in / inputsUsed.T_hot_in : 0.0;
}

double CycleResults::secondLawEfficiency() const {
    const double carnot = carnotEfficiency();
    return inputsUsed.T_hot_in > inputsUsed.T_cool_in && carnot > 0 ? efficiency / carnot : 0.0;
}

// Hourly mass over power in kW: 10 kg/s at 1 MW net is 36000 / 1000 = 36 kg/kWh.
double CycleResults::co2FlowPerKW() const { return W_net > 0 ? m_co2 * 3600 / (W_net / 1000) : 0.0; }

// The first division turns W into kW and the second kWh into MWh: 8000 h at 500 kW is 4000 MWh.
double CycleResults::annualEnergyMWh() const {
    return inputsUsed.hoursPerYear > 0 ? inputsUsed.hoursPerYear * (netElectricPower() / 1000) / 1000 : 0.0;
}

// Divides by 1000 once, since the price is per kWh: 0.10 for 8000 h at 500 kW gives 400000.
// Negative net power yields a negative amount.
double CycleResults::annualRevenue() const {
    const double price = inputsUsed.pricePerKWh;
    const double hours = inputsUsed.hoursPerYear;
    return price > 0 && hours > 0 ? price * hours * netElectricPower() / 1000 : 0.0;
}
