/*
 * Turns a solved cycle into hot and cold stream pairs, one duty per exchanger, and later turns the
 * pressure drops of the sized designs into fractions of the cycle's two pressure levels. The
 * duties take their enthalpies from the cycle's state points and look most CO2 temperatures up
 * again from pressure and enthalpy; a last pass then fits the heater's hot outlet to the CO2 duty.
 * The hotIsHP and coldIsHP flags stored with each duty are what later sorts a design's drops into
 * the high- or low-pressure sum. Nothing is kept between calls.
 */
#include "HeatExchangers/HXCycleLink.hpp"

#include <cmath>

#include "BraytonCycle/HeatFluid.hpp"
#include "CO2Properties/CO2.hpp"

namespace HXCycleLink {

namespace {

// substr cuts the count to the text's length, so a text shorter than the prefix compares unequal
// instead of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// T of CO2 at (p, h), or the fallback where the state cannot be computed.
double co2T(double p, double h, double fallback) {
    try {
        return CO2::thermoPH(p, h).T;
    } catch (const CO2Error&) {
        // Callers pass the stream's own inlet temperature, or a neighbouring state's, so a failed
        // lookup still leaves a finite number in the record instead of ending the whole list.
        return fallback;
    }
}

HXStream co2Stream(std::string label, double m, double p, double hIn, double hOut, double TIn, double TOut) {
    return HXStream{std::move(label), HXFluid::co2(), m, p, hIn, hOut, TIn, TOut};
}

} // namespace

double fluidPressure(std::string_view name, double T) {
    const std::string canonical = HeatFluid::canonicalName(name);
    if (startsWith(canonical, "Air") || startsWith(canonical, "Steam")) return 105000;
    // A catalogue entry without a pressure of its own falls back to the same 6 bar as the default
    // below.
    if (canonical == "Pressurized water") return HeatFluid::named(canonical, 4186.8, T).pressure.value_or(600000);
    if (startsWith(canonical, "Solar")) return 400000;
    return 600000;
}

std::vector<HXDuty> duties(const CycleResults& c) {
    std::vector<HXDuty> out;
    const CycleStatePoint *s1 = c.state(StateRole::compressorInlet), *s2 = c.state(StateRole::compressorOutlet),
                          *s3 = c.state(StateRole::expanderInlet), *s4 = c.state(StateRole::expanderOutlet),
                          *s5 = c.state(StateRole::heaterInlet), *s6 = c.state(StateRole::coolerInlet);
    // The state pointers are dereferenced without further tests below, so this return has to stay
    // ahead of all of them.
    if (!s1 || !s2 || !s3 || !s4 || !s5 || !s6) return out;
    const CycleInputs& in = c.inputsUsed;

    // Primary heater.
    const bool firedHeater = c.fired.has_value();
    if (c.Q_heater > 0 && (firedHeater || c.m_hot > 0)) {
        HXDuty d;
        d.role = HXRole::heater;
        d.hotIsHP = false;
        d.coldIsHP = true;
        d.cycleUA = c.UA_heater;
        if (firedHeater) {
            const Combustion& comb = c.fired->combustion;
            d.hot = HXStream{"Flue gas (natural gas)", HXFluid::flue(comb), c.m_hot, 101300,
                             comb.flueEnthalpy(in.T_hot_in), comb.flueEnthalpy(c.T_hot_out), in.T_hot_in,
                             c.T_hot_out};
            d.fired = c.fired;
        } else {
            const HeatFluid hf = HeatFluid::named(in.hotFluidName, in.hotFluidCp, in.T_hot_in);
            d.hot = HXStream{hf.name,
                             HXFluid::other(in.hotFluidName, in.hotFluidCp, in.T_hot_in),
                             c.m_hot,
                             fluidPressure(in.hotFluidName, in.T_hot_in),
                             hf.enthalpy(in.T_hot_in),
                             hf.enthalpy(c.T_hot_out),
                             in.T_hot_in,
                             c.T_hot_out};
        }
        // The outlet temperature is looked up from state 3's enthalpy at state 5's pressure, not
        // copied from state 3, because the stream carries one pressure and its T and h must agree
        // there. The recuperator streams follow the same rule.
        d.cold = co2Stream("CO₂ high pressure", c.m_co2, s5->p, s5->h, s3->h, s5->T, co2T(s5->p, s3->h, s5->T));
        out.push_back(std::move(d));
    }

    // Recuperators.
    if (c.layout == CycleLayout::recuperated && c.Q_recuperator > 0) {
        HXDuty d;
        d.role = HXRole::recuperator;
        d.coldIsHP = true;
        d.cycleUA = c.UA_recuperator;
        d.hot = co2Stream("CO₂ low pressure", c.m_co2, s4->p, s4->h, s6->h, s4->T, co2T(s4->p, s6->h, s4->T));
        d.cold = co2Stream("CO₂ high pressure", c.m_co2, s2->p, s2->h, s5->h, s2->T, co2T(s2->p, s5->h, s2->T));
        out.push_back(std::move(d));
    } else if (c.layout == CycleLayout::recompression) {
        // State 8 divides the low-pressure cooling: the HT exchanger takes 4 to 8 and the LT
        // exchanger 8 to 6, both with the full CO2 flow.
        const CycleStatePoint* s8 = c.state(StateRole::htRecuperatorHotOutlet);
        if (s8 && c.hLTColdOut && c.hMix) {
            HXDuty ht;
            ht.role = HXRole::htRecuperator;
            ht.coldIsHP = true;
            ht.cycleUA = c.UA_HT;
            ht.hot = co2Stream("CO₂ low pressure", c.m_co2, s4->p, s4->h, s8->h, s4->T, co2T(s4->p, s8->h, s4->T));
            // The HT cold side starts at the mixed enthalpy, not at the compressor outlet. TMix
            // serves as its inlet temperature and as the fallback for its outlet.
            const double TMix = co2T(s2->p, *c.hMix, s2->T);
            ht.cold = co2Stream("CO₂ high pressure", c.m_co2, s2->p, *c.hMix, s5->h, TMix, co2T(s2->p, s5->h, TMix));
            out.push_back(std::move(ht));

            HXDuty lt;
            lt.role = HXRole::ltRecuperator;
            lt.coldIsHP = true;
            lt.cycleUA = c.UA_LT;
            lt.hot = co2Stream("CO₂ low pressure", c.m_co2, s8->p, s8->h, s6->h, s8->T, co2T(s8->p, s6->h, s8->T));
            // Only the main flow passes here: with a split of 0.3 and 100 kg/s in the cycle, the
            // LT cold side carries 70 kg/s.
            lt.cold = co2Stream("CO₂ high pressure (main flow)", (1 - c.split) * c.m_co2, s2->p, s2->h,
                                *c.hLTColdOut, s2->T, co2T(s2->p, *c.hLTColdOut, s2->T));
            out.push_back(std::move(lt));
        }
    }

    // Gas cooler.
    if (c.Q_cooler > 0 && c.m_cool > 0) {
        const double mCO2 = c.layout == CycleLayout::recompression ? c.m_co2 * (1 - c.split) : c.m_co2;
        const HeatFluid cf = HeatFluid::named(in.coolFluidName, in.coolFluidCp, c.T_cool_out);
        HXDuty d;
        d.role = HXRole::cooler;
        d.cycleUA = c.UA_cooler;
        d.hot = co2Stream("CO₂ low pressure", mCO2, s6->p, s6->h, s1->h, s6->T, s1->T);
        const double hIn = cf.enthalpy(in.T_cool_in);
        // The coolant's outlet follows from the CO2 duty so that both streams carry the same heat:
        // 50 kg/s of CO2 giving up 200 kJ/kg to 100 kg/s of coolant raises it by 100 kJ/kg.
        // c.T_cool_out only selects the fluid data and the pressure.
        const double hOut = hIn + std::abs(s6->h - s1->h) * mCO2 / c.m_cool;
        d.cold = HXStream{cf.name,
                          HXFluid::other(in.coolFluidName, in.coolFluidCp, c.T_cool_out),
                          c.m_cool,
                          fluidPressure(in.coolFluidName, c.T_cool_out),
                          hIn,
                          hOut,
                          in.T_cool_in,
                          cf.temperature(hOut)};
        out.push_back(std::move(d));
    }

    // The heat-source outlet carries exactly the CO2-side duty. A hot flow
    // that is not positive (a fired duty has no flow test) stays unbalanced
    // rather than dividing by it; the designer reports it as no heat duty.
    for (HXDuty& d : out) {
        if (d.role != HXRole::heater) continue;
        if (d.hot.m > 0) {
            // Overwrites the outlet first set from c.T_hot_out, enthalpy before temperature
            // because the second is derived from the first. With 10 kg/s of CO2 gaining 200 kJ/kg
            // and 20 kg/s of hot fluid, the hot enthalpy falls by 100 kJ/kg.
            d.hot.hOut = d.hot.hIn - std::abs(d.cold.hIn - d.cold.hOut) * d.cold.m / d.hot.m;
            d.hot.TOut = d.hot.fluid.temperature(d.hot.hOut);
        }
        break;
    }
    return out;
}

Losses pressureLosses(const std::vector<HXDesign>& designs, const CycleResults& cycle) {
    Losses l;
    auto add = [&l](const HXStream& s, double dp, bool hp) {
        // Drops of air, water and other utility streams do not act on the cycle's pressures and
        // are left out.
        if (!s.fluid.isCO2()) return;
        (hp ? l.dpHP : l.dpLP) += dp;
    };
    for (const HXDesign& d : designs) {
        add(d.duty.hot, d.dpHot, d.duty.hotIsHP);
        add(d.duty.cold, d.dpCold, d.duty.coldIsHP);
    }
    // A level that is not positive gives a loss of 0 instead of a division by it. With P_lo at 7.5
    // MPa and 0.5 MPa of drops, the low-pressure loss is 0.5 / 8 = 0.0625.
    l.hp = cycle.P_hi > 0 ? l.dpHP / cycle.P_hi : 0;
    l.lp = cycle.P_lo > 0 ? l.dpLP / (cycle.P_lo + l.dpLP) : 0;
    return l;
}

} // namespace HXCycleLink
