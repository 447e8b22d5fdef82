/*
 * Turns one solved design cycle into the fixed hardware description that off-design solves read.
 * The assembly takes six state points from the cycle, scales the compressor maps to the design
 * duty, and derives turbine flow coefficients, heads and pressure losses. It then sets the streams
 * and the conductances, which are re-rated with the plant model's own exchanger calculation. The
 * order matters: the re-rating reads flows, streams and enthalpies already stored in the basis,
 * and the closing solve of the design condition needs all of them.
 */
#include "OffDesign/OffDesignBasis.hpp"

#include <algorithm>
#include <cmath>

#include "OffDesign/OffDesignSolver.hpp"
#include "OffDesign/PropertyCalls.hpp"

const CycleStatePoint& OffDesignSolver::cycleState(StateRole role, const CycleResults& results) {
    if (const CycleStatePoint* state = results.state(role)) return *state;
    throw OffDesignError("Cycle state " + std::to_string(stateNumber(role)) + "  missing");
}

OffDesignCondition OffDesignBasis::designCondition(const CycleResults& design) {
    const CycleStatePoint& s1 = OffDesignSolver::cycleState(StateRole::compressorInlet, design);
    const CycleStatePoint& s3 = OffDesignSolver::cycleState(StateRole::expanderInlet, design);
    OffDesignCondition c;
    c.heatSourceTemperature = design.inputsUsed.T_hot_in;
    c.heatSourceFlowFraction = 1.0;
    c.holdTurbineInletTemperature = true;
    c.turbineInletTemperature = s3.T;
    c.coolingTemperature = design.inputsUsed.T_cool_in;
    c.coolingFlowFraction = 1.0;
    c.holdCompressorInletTemperature = true;
    c.compressorInletTemperature = s1.T;
    c.maxCoolingFlowFraction = 1.5;
    c.lowPressureFraction = 1.0;
    c.speedFraction = 1.0;
    c.bypassFraction = 0;
    c.throttleDrop = 0;
    c.spoolSpeedHint = std::nullopt;
    return c;
}

namespace {

// Calibration factors that make `map` give the design head and efficiency at
// design speed and inlet volume flow Q.
OffDesignBasis::Calibration calibrate(CompMap& map, double designHead, double designEta, double Q) {
    // Factors left from an earlier calibration would distort the raw reading, so both go back to 1
    // first. A design head of 30 kJ/kg against a raw 25 kJ/kg then gives a head factor of 1.2.
    map.calHead = 1;
    map.calEta = 1;
    const CompMap::Reading raw = map.lookup(1.0, Q);
    OffDesignBasis::Calibration cal{designHead / raw.head, designEta / raw.eta};
    map.calHead = cal.head;
    map.calEta = cal.eta;
    return cal;
}

// The conductances at which the plant model's own ratings carry the design
// duties between the design states, each stream on the isobar the solver
// rates it on, so that the design condition gives back the design point.
// The cycle's conductances come from a finer profile of the same duties and
// differ by a fraction of a per cent; one the rating cannot reproduce (a
// duty at its pinch) is kept.
void matchConductances(OffDesignBasis& B, const CycleStatePoint& st1, const CycleStatePoint& st2,
                       const CycleStatePoint& st3, const CycleStatePoint& st4, const CycleStatePoint& st5,
                       const CycleStatePoint& st6) {
    using OffDesignSolver::ExchangerStream;
    using OffDesignSolver::requiredConductance;
    const double m = B.m_d;
    // Flow through the main compressor and the cooler; with x_d = 0.3 and m = 100 kg/s it is 70
    // kg/s, and without recompression it equals m.
    const double mMain = (1 - B.x_d) * m;
    auto match = [](double& UA, const std::optional<double>& own) {
        if (own) UA = *own;
    };
    // A fired heater has no hot fluid stream, so UAh then stays at the cycle's value.
    if (B.hot) {
        match(B.UAh, requiredConductance(ExchangerStream::fluid(*B.hot), ExchangerStream::co2(st3.p),
                                         B.hot->enthalpy(B.design.inputsUsed.T_hot_in), B.mHot_d, st5.h, m,
                                         m * (st3.h - st5.h)));
    }
    const ExchangerStream exhaust = ExchangerStream::co2(st4.p);
    const ExchangerStream delivery = ExchangerStream::co2(st2.p);
    if (B.layout == CycleLayout::recuperated) {
        match(B.UAr, requiredConductance(exhaust, delivery, st4.h, m, st2.h, m, m * (st5.h - st2.h)));
    } else if (B.layout == CycleLayout::recompression) {
        // The high-temperature recuperator heats the full flow from the mixing point to state 5,
        // and the exhaust gives up the same heat. With h4 = 900, h5 = 750 and hMix = 500 kJ/kg,
        // the exhaust reaches the low-temperature recuperator at h8 = 650 kJ/kg. There the cold
        // side carries only mMain, because the recompressor flow joins at the mixing point.
        const double Qht = m * (st5.h - B.hMix_d);
        const double h8 = st4.h - Qht / m;
        match(B.UAht, requiredConductance(exhaust, delivery, st4.h, m, B.hMix_d, m, Qht));
        match(B.UAlt, requiredConductance(exhaust, delivery, h8, m, st2.h, mMain, m * (h8 - st6.h)));
    }
    match(B.UAc, requiredConductance(ExchangerStream::co2(st1.p), ExchangerStream::fluid(B.cool), st6.h, mMain,
                                     B.cool.enthalpy(B.design.inputsUsed.T_cool_in), B.mCool_d,
                                     mMain * (st6.h - st1.h)));
}

} // namespace

OffDesignBasis OffDesignBasis::assemble(const CycleResults& R, const MachineMap& mainCompressor,
                                        const std::function<MachineMap()>& recompressor, ShaftArrangement shafts) {
    using OffDesignSolver::cycleState;
    const CycleStatePoint& st1 = cycleState(StateRole::compressorInlet, R);
    const CycleStatePoint& st2 = cycleState(StateRole::compressorOutlet, R);
    const CycleStatePoint& st3 = cycleState(StateRole::expanderInlet, R);
    const CycleStatePoint& st4 = cycleState(StateRole::expanderOutlet, R);
    const CycleStatePoint& st5 = cycleState(StateRole::heaterInlet, R);
    const CycleStatePoint& st6 = cycleState(StateRole::coolerInlet, R);
    const bool recompression = R.layout == CycleLayout::recompression;
    // Zero for the other layouts whatever R.split holds, so the (1 - split) terms work for each
    // layout.
    const double split = recompression ? R.split : 0.0;

    OffDesignBasis B;
    B.design = R;
    B.map = CompMap::init(mainCompressor.inputs, mainCompressor.lines);
    B.mapLines = mainCompressor.lines;

    // Main map meets the design isentropic head and efficiency.
    const CO2Thermo in1 = OffDesignProps::TP(st1.T, st1.p);
    // Isentropic head: the enthalpy at the outlet pressure and inlet entropy, less the inlet
    // enthalpy.
    const double dh = OffDesignProps::PS(st2.p, in1.s).h - in1.h;
    B.calibration = calibrate(B.map, dh, R.eta_c, (1 - split) * R.m_co2 / in1.rho);

    B.cool = HeatFluid::named(R.inputsUsed.coolFluidName, R.inputsUsed.coolFluidCp, R.T_cool_out);
    B.mapInletDensity = OffDesignProps::TP(mainCompressor.inputs.T01, mainCompressor.inputs.p01).rho;
    B.layout = R.layout;
    B.shafts = shafts;

    if (recompression) {
        // Called in this branch only, so the other layouts never invoke the function. The
        // recompressor draws from the cooler inlet, state 6, and delivers at the same p2 as the
        // main compressor.
        const MachineMap rc = recompressor();
        CompMap rcMap = CompMap::init(rc.inputs, rc.lines);
        const CO2Thermo in6 = OffDesignProps::TP(st6.T, st6.p);
        const double dhRc = OffDesignProps::PS(st2.p, in6.s).h - in6.h;
        // The returned factors can be dropped because calibrate has already stored them in the
        // map.
        calibrate(rcMap, dhRc, R.eta_c, split * R.m_co2 / in6.rho);
        B.rcMap = std::move(rcMap);
        B.x_d = split;
        B.UAht = R.UA_HT;
        B.UAlt = R.UA_LT;
        // Without a mixing enthalpy, h5 stands in, which makes the high-temperature recuperator's
        // duty zero.
        B.hMix_d = R.hMix.value_or(st5.h);
    }

    B.m_d = R.m_co2;
    B.P1_d = st1.p;
    B.P2_d = st2.p;
    B.T1_d = st1.T;
    B.T3_d = st3.T;
    B.h3_d = st3.h;
    B.h6_d = st6.h;

    if (R.layout != CycleLayout::simple) {
        B.dpRecC = st2.p - st5.p;
        B.dpRecH = st4.p - st6.p;
    }
    B.dpHeat = st5.p - st3.p;
    B.dpCool = st6.p - st1.p;

    // Ellipse-law flow coefficient at the design inlet state; the whole loop
    // flow passes the turbine.
    const CO2Thermo in3 = OffDesignProps::PH(st3.p, st3.h);
    const double h4s = OffDesignProps::PS(st4.p, in3.s).h;
    const double pr34 = st4.p / st3.p;
    // Needs p4 below p3. For 100 kg/s, 100 kg/m3, 25 MPa and a pressure ratio of 0.6 the root is
    // 40000 kg/(m2 s), so phi is 0.0025 m2.
    B.phi = R.m_co2 / std::sqrt((1 - pr34 * pr34) * in3.rho * st3.p);
    B.dhsT_d = st3.h - h4s;
    B.etaT_d = R.eta_t;

    if (shafts == ShaftArrangement::split) {
        // The compressor-drive turbine delivers exactly the compressor work;
        // the power turbine takes the rest.
        const double wc = R.W_compressor / R.m_co2;
        const double hX = st3.h - wc;
        // The power turbine must keep more than 1 kJ/kg of real enthalpy drop.
        if (hX <= st4.h + 1000) {
            throw OffDesignError("Split shaft: the compressor needs nearly all the turbine work; no power turbine is left");
        }
        // The isentropic drop is larger than the real one: 45 kJ/kg of work at an efficiency of
        // 0.9 needs 50 kJ/kg.
        const double hXs = st3.h - wc / R.eta_t;
        double lo = st4.p;
        double hi = st3.p;
        // Bisection for the pressure between the turbines. Along the inlet isentrope enthalpy
        // rises with pressure, so an enthalpy above hXs means pm is too high and becomes the upper
        // bound.
        for (int i = 0; i < 60; ++i) {
            const double pm = 0.5 * (lo + hi);
            if (OffDesignProps::PS(pm, in3.s).h > hXs) {
                hi = pm;
            } else {
                lo = pm;
            }
        }
        const double pX = 0.5 * (lo + hi);
        // Built from the real enthalpy hX, not hXs, so the power turbine starts with the entropy
        // the drive turbine's losses added.
        const CO2Thermo X = OffDesignProps::PH(pX, hX);
        B.dhsPT_d = hX - OffDesignProps::PS(st4.p, X.s).h;
        B.pi_d = pX;
        B.dhsDT_d = st3.h - hXs;
        B.etaDT_d = R.eta_t;
        B.etaPT_d = std::clamp((hX - st4.h) / B.dhsPT_d, 0.3, 0.95);
        const double prD = pX / st3.p;
        const double prP = st4.p / pX;
        B.phiDT = R.m_co2 / std::sqrt((1 - prD * prD) * in3.rho * st3.p);
        B.phiPT = R.m_co2 / std::sqrt((1 - prP * prP) * X.rho * pX);
    }

    // Exactly one of combustion and hot is filled here; isFired() and the heater's re-rating
    // depend on that.
    if (R.fired) {
        B.combustion = R.fired->combustion;
        B.flueExitApproach = R.fired->flueLeavingHeater - st5.T;
    } else {
        B.hot = HeatFluid::named(R.inputsUsed.hotFluidName, R.inputsUsed.hotFluidCp, R.inputsUsed.T_hot_in);
    }

    // These copies must come before matchConductances, which overwrites only the values it can
    // reproduce and also reads mHot_d and mCool_d.
    B.UAh = R.UA_heater;
    B.UAr = R.UA_recuperator;
    B.UAc = R.UA_cooler;
    B.mHot_d = R.m_hot;
    B.mCool_d = R.m_cool;
    matchConductances(B, st1, st2, st3, st4, st5, st6);

    // Comes last because the solver takes the basis itself as input.
    B.designPoint = OffDesignSolver::solve(B, designCondition(R));
    B.designPoint.label = "Design";
    return B;
}
