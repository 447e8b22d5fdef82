// What a transient run derives once from the design: reference power, metal
// masses, mean heat capacities, effective conductances and valve
// coefficients, and the loop sections by pressure side.
#include <algorithm>
#include <cmath>

#include "OffDesign/OffDesignSolver.hpp"
#include "OffDesign/PropertyCalls.hpp"
#include "OffDesign/TransientSimulator.hpp"

namespace TransientSimulator {

// Reduces a converged single-shaft design to constants, so that later steps need not go back to
// the full cycle results. setUp first rejects layouts it cannot handle, then takes its heat
// capacities from designCp. Those, times the design flows, become the capacity rates that designUA
// inverts into conductances, so the cp block must run before the UA block. splitSections works
// independently of setUp, on the loop geometry alone. The functions keep no state; results pass
// only through return values.
double designCp(const CycleStatePoint& i, const CycleStatePoint& j) {
    // Close temperatures would make this quotient blow up or change sign, so below 0.5 K a local
    // slope replaces it.
    if (std::abs(i.T - j.T) > 0.5) return (i.h - j.h) / (i.T - j.T);
    try {
        // Central difference across 2 K at the pressure of i alone, hence the factor 0.5; j plays
        // no part here.
        const double up = OffDesignProps::TP(i.T + 1, i.p).h;
        const double down = OffDesignProps::TP(i.T - 1, i.p).h;
        return std::max(400.0, 0.5 * (up - down));
    } catch (const CO2Error&) {
        return 1500;
    }
}

// Effectiveness is the duty over the largest possible duty, Cmin * dT. With Q = 800, rates 10 and
// 20 and dT = 100, eps is 0.8 and Cr 0.5, so NTU = ln(0.6 / 0.2) / 0.5 = 2.2 and the result is
// about 22 W/K.
double designUA(double Q, double C1, double C2, double dT, double fallback) {
    const double Cmin = std::min(C1, C2);
    // The negated comparisons also send a NaN to the fallback.
    if (!(Cmin > 0) || !(dT > 0.1)) return fallback;
    const double Cmax = std::max(C1, C2);
    // The upper bound keeps 1 - eps above zero, which both NTU formulas divide by.
    const double eps = std::clamp(Q / (Cmin * dT), 0.0001, 0.9995);
    // At equal rates the logarithmic formula becomes 0 / 0, so from 0.999 its limit eps / (1 -
    // eps) is used.
    const double Cr = Cmin / Cmax;
    // Inverse of the counter-flow effectiveness relation (Incropera,
    // Fundamentals of Heat and Mass Transfer, Table 11.4).
    const double NTU = Cr < 0.999 ? std::log((1 - Cr * eps) / (1 - eps)) / (1 - Cr) : eps / (1 - eps);
    return Cmin * NTU;
}

SectionsBySide splitSections(const std::vector<LoopSection>& sections) {
    auto isHigh = [](int code) { return code == 1 || code == 2 || code == 3 || code == 6 || code == 8 || code == 9; };
    auto isLow = [](int code) { return code == 0 || code == 4 || code == 5 || code == 7; };
    SectionsBySide sides;
    for (const auto& [volume, codes] : sections) {
        // A section without a positive volume holds no CO2.
        if (!(std::isfinite(volume) && volume > 0)) continue;
        std::vector<int> high;
        std::vector<int> low;
        for (int code : codes) {
            if (isHigh(code)) high.push_back(code);
            if (isLow(code)) low.push_back(code);
        }
        // The halves are equal however many codes each side has: 2 m3 with codes 1, 2 and 5 gives
        // 1 m3 with {1, 2} and 1 m3 with {5}.
        if (!high.empty() && !low.empty()) {
            sides.high.emplace_back(0.5 * volume, std::move(high));
            sides.low.emplace_back(0.5 * volume, std::move(low));
        } else if (!high.empty()) {
            sides.high.emplace_back(volume, std::move(high));
        } else if (!low.empty()) {
            sides.low.emplace_back(volume, std::move(low));
        }
    }
    return sides;
}

TransientDesign setUp(const OffDesignBasis& B, const TransientSettings& settings) {
    if (B.layout == CycleLayout::recompression) {
        throw OffDesignError("Transients are modelled for the simple and recuperated layouts (single shaft); "
                             "recompression is not included yet");
    }
    if (B.shafts != ShaftArrangement::single) {
        throw OffDesignError("Transients are modelled for a single shaft; set the shaft arrangement to single shaft");
    }
    const OffDesignPoint& dp = B.designPoint;
    if (!dp.converged) throw OffDesignError("The off-design model has no converged design point");

    const CycleResults& R = B.design;
    TransientDesign d;
    // The floor keeps the reference positive even when the net power is zero or negative.
    d.Wref = std::max(1.0, dp.W_net);
    d.m = dp.m;
    d.P_hi_d = dp.P_hi;
    d.P_lo_d = dp.P_lo;
    d.dP_hi_d = B.dpRecC + B.dpHeat;
    d.dP_lo_d = B.dpRecH + B.dpCool;
    d.fired = B.combustion.has_value();
    d.recuperated = B.layout == CycleLayout::recuperated;
    d.hasHotFluid = B.hot.has_value();
    d.T_hot_in = R.inputsUsed.T_hot_in;
    d.T_cool_in = R.inputsUsed.T_cool_in;
    d.inertiaH = settings.inertiaH;
    d.loadFollowing = settings.loadFollowing;

    // Without given metal masses they scale with the conductances: a fired
    // heater carries far more steel per unit UA than a fluid-heated one.
    d.heaterMetal = settings.heaterMetal.value_or(B.UAh * (d.fired ? 0.2 : 0.06));
    d.recuperatorMetal = settings.recuperatorMetal.value_or(B.UAr * 0.004);
    d.coolerMetal = settings.coolerMetal.value_or(B.UAc * 0.006);

    using OffDesignSolver::cycleState;
    const CycleStatePoint& s1 = cycleState(StateRole::compressorInlet, R);
    const CycleStatePoint& s2 = cycleState(StateRole::compressorOutlet, R);
    const CycleStatePoint& s3 = cycleState(StateRole::expanderInlet, R);
    const CycleStatePoint& s4 = cycleState(StateRole::expanderOutlet, R);
    const CycleStatePoint& s5 = cycleState(StateRole::heaterInlet, R);
    const CycleStatePoint& s6 = cycleState(StateRole::coolerInlet, R);
    // The two states differ in pressure, so this is the enthalpy change per kelvin along the
    // machine's path, not a constant-pressure cp.
    d.cpCompressor = designCp(s2, s1);
    d.cpTurbine = designCp(s3, s4);
    d.cpRecCold = d.recuperated ? designCp(s5, s2) : 1500;
    d.cpRecHot = d.recuperated ? designCp(s4, s6) : 1500;
    d.cpHeater = designCp(s3, s5);
    d.cpCooler = designCp(s6, s1);
    if (B.hot) {
        d.cpHeatSource = (B.hot->enthalpy(R.inputsUsed.T_hot_in) - B.hot->enthalpy(R.T_hot_out)) /
                         std::max(0.1, R.inputsUsed.T_hot_in - R.T_hot_out);
    } else {
        d.cpHeatSource = 1100;
    }
    d.cpCooling = (B.cool.enthalpy(R.T_cool_out) - B.cool.enthalpy(R.inputsUsed.T_cool_in)) /
                  std::max(0.1, R.T_cool_out - R.inputsUsed.T_cool_in);
    // Without a fired heater both fields keep the defaults of the record.
    if (R.fired) {
        d.fuelInput = R.fired->fuelInput;
        d.furnaceEfficiency = R.fired->furnaceEfficiency;
    }

    // The temperature difference is between the two inlets: turbine outlet on the hot side,
    // compressor outlet on the cold side.
    d.UA_rec = d.recuperated
                   ? designUA(R.Q_recuperator, R.m_co2 * d.cpRecCold, R.m_co2 * d.cpRecHot, s4.T - s2.T, B.UAr)
                   : 0.0;
    d.UA_clr = designUA(R.Q_cooler, R.m_co2 * d.cpCooler, R.m_cool * d.cpCooling, s6.T - R.inputsUsed.T_cool_in, B.UAc);
    // Without a hot fluid there is no second capacity rate to invert with, so the conductance of
    // the basis is taken as it is.
    d.UA_htr = B.hot ? designUA(R.Q_heater, R.m_co2 * d.cpHeater, R.m_hot * d.cpHeatSource,
                                R.inputsUsed.T_hot_in - s5.T, B.UAh)
                     : B.UAh;

    // The open recycle valve passes half the design flow at the design
    // pressure difference; the open bypass the design flow at the design
    // turbine pressure drop.
    double rho2 = 0;
    double rho3 = 0;
    // Turbine inlet pressure: the compressor outlet less both high-side losses.
    const double P3 = dp.P_hi - B.dpRecC - B.dpHeat;
    try {
        rho3 = OffDesignProps::TP(dp.T3, P3).rho;
        rho2 = OffDesignProps::TP(dp.T2, dp.P_hi).rho;
    } catch (const CO2Error&) {
        throw OffDesignError("Design states out of range");
    }
    // Inverts m = K * sqrt(dP * rho). For 100 kg/s, 16 MPa and 625 kg/m3 the root is 1e5, so K =
    // 50 / 1e5 = 5e-4 m2. The 1e5 Pa floor keeps the root real and K bounded.
    d.K_rec = 0.5 * d.m / std::sqrt(std::max(1e5, dp.P_hi - dp.P_lo) * rho2);
    // The turbine discharges above the low pressure by both low-side losses, so its drop is
    // smaller than P_hi - P_lo.
    const double dPT = P3 - (dp.P_lo + B.dpRecH + B.dpCool);
    d.K_byp = d.m / std::sqrt(std::max(1e5, dPT) * rho3);
    return d;
}

} // namespace TransientSimulator
