// The lumped dynamic plant: one explicit evaluation of the machines,
// exchangers, pressures, shaft and controllers for the time integration.
#include <algorithm>
#include <cmath>

#include "OffDesign/PropertyCalls.hpp"
#include "OffDesign/TransientSimulator.hpp"

namespace TransientSimulator {
namespace {

// The warm-started property calls, counted with the others.
CO2Thermo TP(double T, double p, CO2::WarmStart& warm) {
    ++OffDesignProps::calls;
    return CO2::thermoTP(T, p, warm);
}
CO2Thermo PS(double p, double s, CO2::WarmStart& warm) {
    ++OffDesignProps::calls;
    return CO2::thermoPS(p, s, warm);
}

// Counter-flow effectiveness (Incropera, Fundamentals of Heat and Mass
// Transfer, Table 11.3).
double effectiveness(double UA, double C1, double C2) {
    const double Cmin = std::min(C1, C2);
    const double Cmax = std::max(C1, C2);
    const double NTU = UA / Cmin;
    const double Cr = Cmin / Cmax;
    if (Cr < 0.999) {
        const double e = std::exp(-NTU * (1 - Cr));
        return (1 - e) / (1 - Cr * e);
    }
    return NTU / (1 + NTU);
}

// Conductance with each side's film resistance scaled by its flow ratio^-0.8.
double scaledUA(double UA, double ra, double rb) {
    return UA / (0.5 * std::pow(std::max(0.001, ra), -0.8) + 0.5 * std::pow(std::max(0.001, rb), -0.8));
}

} // namespace

std::pair<double, double> inventoryDemand(double x, double e, double P_lo_d) {
    const double raw = 1 + x + 0.3 * e;
    const double s = std::clamp(raw, 0.5, 1.0);
    const bool windup = (raw > 1 && e > 0) || (raw < 0.5 && e < 0);
    return {P_lo_d * s, windup ? 0.0 : e / 90};
}

TransientState advance(const TransientState& s, const TransientState& d, double h) {
    TransientState n;
    n.speed = std::max(0.02, s.speed + h * d.speed);
    n.P_hi = s.P_hi + h * d.P_hi;
    n.P_lo = s.P_lo + h * d.P_lo;
    n.T1 = s.T1 + h * d.T1;
    n.T3 = s.T3 + h * d.T3;
    n.T5 = s.T5 + h * d.T5;
    n.T6 = s.T6 + h * d.T6;
    n.M_hi = s.M_hi + h * d.M_hi;
    n.M_lo = s.M_lo + h * d.M_lo;
    n.heatIntegral = s.heatIntegral + h * d.heatIntegral;
    n.coolingIntegral = s.coolingIntegral + h * d.coolingIntegral;
    n.generatorIntegral = s.generatorIntegral + h * d.generatorIntegral;
    n.inventoryIntegral = std::clamp(s.inventoryIntegral + h * d.inventoryIntegral, -1.0, 1.0);
    n.loadIntegral = std::clamp(s.loadIntegral + h * d.loadIntegral, -2.0, 2.0);
    return n;
}

std::array<double, 10> stateTemperatures(const TransientState& s, double T2, double T4) {
    return {s.T1, T2, s.T5, s.T3, T4, s.T6, T2, T4, T2, T2};
}

std::pair<double, double> sideMass(const std::vector<LoopSection>& sections, const std::array<double, 10>& temperatures,
                                   double P, std::vector<CO2::WarmStart>* warm) {
    // The densities of a state code at P and 0.2 % above, solved once however
    // many sections share the code (none when a call fails), each call from
    // its own warm start when given.
    if (warm && warm->size() < 20) warm->resize(20);
    auto density = [&](double T, double p, std::size_t site) {
        return warm ? TP(T, p, (*warm)[site]).rho : OffDesignProps::TP(T, p).rho;
    };
    std::array<std::optional<std::pair<double, double>>, 10> densities;
    std::array<bool, 10> solved{};
    auto densitiesOf = [&](std::size_t code) -> const std::optional<std::pair<double, double>>& {
        if (!solved[code]) {
            solved[code] = true;
            const double T = temperatures[code];
            try {
                const double rho = density(T, P, 2 * code);
                densities[code] = std::pair{rho, density(T, 1.002 * P, 2 * code + 1)};
            } catch (const CO2Error&) {
            }
        }
        return densities[code];
    };
    double mass = 0;
    double derivative = 0;
    for (const auto& [volume, codes] : sections) {
        double rhoSum = 0;
        double dSum = 0;
        int used = 0;
        for (int code : codes) {
            if (code < 0 || code > 9) continue;
            const auto& found = densitiesOf(static_cast<std::size_t>(code));
            if (!found) continue;
            const auto [rho, rhoUp] = *found;
            rhoSum += rho;
            dSum += (rhoUp - rho) / (0.002 * P);
            ++used;
        }
        if (used == 0) continue;
        mass += volume * rhoSum / used;
        derivative += volume * dSum / used;
    }
    return {mass, std::max(1e-9, derivative)};
}

void correctPressures(const std::optional<TransientStep>& last, const OffDesignPoint& designPoint,
                      TransientState& state, const SectionsBySide& sides, TransientShared& shared) {
    const double T2 = last ? last->T2 : designPoint.T2;
    const double T4 = last ? last->T4 : designPoint.T4;
    const std::array<double, 10> temperatures = stateTemperatures(state, T2, T4);
    TransientWarmStarts& warm = shared.warm;
    const auto [Mhi, dMhi] = sideMass(sides.high, temperatures, state.P_hi, &warm.high);
    const auto [Mlo, dMlo] = sideMass(sides.low, temperatures, state.P_lo, &warm.low);
    if (state.M_hi == 0) {
        state.M_hi = Mhi;
        state.M_lo = Mlo;
    }
    state.P_hi = std::max(5e5, state.P_hi + (state.M_hi - Mhi) / dMhi);
    state.P_lo = std::max(5e5, state.P_lo + (state.M_lo - Mlo) / dMlo);
    shared.dMdP_hi = dMhi;
    shared.dMdP_lo = dMlo;
    try {
        shared.rho2 = TP(T2, state.P_hi, warm.outletDensity).rho;
    } catch (const CO2Error&) {
    }
    auto refresh = [](TransientShared::Node& node, double T, double P, CO2::WarmStart& start) {
        try {
            const CO2Thermo s = TP(T, P, start);
            if (s.cp && std::isfinite(*s.cp) && *s.cp > 0) node = {T, s.h, *s.cp};
        } catch (const CO2Error&) {
        }
    };
    refresh(shared.node5, state.T5, state.P_hi, warm.node5);
    refresh(shared.node6, state.T6, state.P_lo, warm.node6);
}

std::optional<TransientStep> plantDerivatives(const TransientState& x, const TransientControls& u,
                                              const OffDesignBasis& B, const TransientDesign& d,
                                              const TransientShared& shared) {
    TransientStep out;
    TransientState& dx = out.derivative;
    dx = TransientState{};
    dx.speed = 0; // the record's default is a state, not a derivative
    const double n = std::max(0.05, x.speed);
    const double H = d.inertiaH;
    const double Wref = d.Wref;
    TransientWarmStarts& warm = shared.warm;

    // 1. Compressor inlet and isentropic outlet.
    CO2Thermo in;
    CO2Thermo out2s;
    double dhs = 0;
    try {
        in = TP(x.T1, x.P_lo, warm.compressorInlet);
        out2s = PS(std::max(x.P_hi, 1.0001 * x.P_lo), in.s, warm.compressorOutlet);
        dhs = std::max(1.0, out2s.h - in.h);
    } catch (const CO2Error&) {
        return std::nullopt;
    }

    // 2. Operating point on the map; below 45 % speed on the 45 % line by
    // the fan laws.
    const double nMap = std::max(0.45, n);
    const double f = n < 0.45 ? 0.45 / n : 1.0;
    const double required = dhs * f * f;
    const double Qref = d.m / B.mapInletDensity;
    double Qlo = 0.05 * Qref * nMap;
    double Qhi = 2 * Qref * nMap;
    double Q = 0;
    double surge = 0;
    double etaC = 0;
    CompMap::HeadAtSpeed headAt = B.map.headAtSpeed(nMap);
    if (headAt(Qlo) < required) {
        // The compressor cannot make the pressure ratio.
        Q = 0.5 * Qlo;
        surge = -1;
        etaC = 0.3;
    } else {
        for (int i = 0; i < 40; ++i) {
            const double mid = 0.5 * (Qlo + Qhi);
            if (headAt(mid) > required) {
                Qlo = mid;
            } else {
                Qhi = mid;
            }
        }
        Q = 0.5 * (Qlo + Qhi);
        const CompMap::Reading r = B.map.lookup(nMap, Q);
        surge = r.surgeMargin;
        etaC = std::max(0.2, r.eta);
    }
    const double mc = Q / f * in.rho;

    // 3. Recycle and net forward flow.
    const double mRec = d.K_rec * u.recycle * std::sqrt(std::max(0.0, x.P_hi - x.P_lo) * shared.rho2);
    const double mNet = std::max(0.0, mc - mRec);
    const double phiFlow = mNet / d.m;

    // 4. Pressures at the turbine: losses with the square of the flow and
    // inversely with the pressure level.
    const double P3 = x.P_hi - d.dP_hi_d * phiFlow * phiFlow * d.P_hi_d / x.P_hi;
    const double P4 = x.P_lo + d.dP_lo_d * phiFlow * phiFlow * d.P_lo_d / x.P_lo;
    CO2Thermo s3;
    try {
        s3 = TP(x.T3, std::max(P3, 1.001 * P4), warm.turbineInlet);
    } catch (const CO2Error&) {
        return std::nullopt;
    }

    // Node enthalpies. The compressor inlet and the turbine inlet are real
    // CO2 states; the machine outlets follow from them and the real works;
    // the recuperator outlet lumps are linear about their last corrected
    // states. A temperature is found from an enthalpy by one step along the
    // cp of the nearest evaluated state.
    const double h1 = in.h;
    const double cp1 = in.cp.value_or(d.cpCooler);
    const double h3 = s3.h;
    const double cp3 = s3.cp.value_or(d.cpHeater);
    const double h5 = shared.node5.enthalpy(x.T5);
    const double h6 = shared.node6.enthalpy(x.T6);

    // 5. Turbine (ellipse law through the trip valve) and bypass.
    const double pr = P3 > 0 ? P4 / P3 : 1.0;
    const double mT = B.phi * std::sqrt(std::max(0.0, P3 * s3.rho * (1 - pr * pr))) * u.tripValve;
    const double mByp = d.K_byp * u.bypass * std::sqrt(std::max(0.0, P3 - P4) * s3.rho);

    // 6. Turbine work.
    double WT = 0;
    double T4 = x.T3;
    double h4 = h3;
    double cp4 = d.cpTurbine;
    if (mT > 0.0001) {
        try {
            const CO2Thermo out4s = PS(P4, s3.s, warm.turbineOutlet);
            const double dhsT = s3.h - out4s.h;
            const double nu = n * std::sqrt(B.dhsT_d / std::max(1.0, dhsT));
            const double etaT = std::max(0.05, 2 * nu - nu * nu) * B.etaT_d;
            WT = mT * etaT * dhsT;
            h4 = h3 - etaT * dhsT;
            cp4 = out4s.cp.value_or(d.cpTurbine);
            T4 = out4s.T + (h4 - out4s.h) / cp4;
        } catch (const CO2Error&) {
            WT = 0;
            T4 = x.T3;
            h4 = h3;
        }
    }

    // 7. Compressor work.
    const double dhc = dhs / etaC;
    const double WC = mc * dhc;
    const double h2 = h1 + dhc;
    const double T2 = out2s.T + (h2 - out2s.h) / out2s.cp.value_or(d.cpCompressor);

    // 8. Turbine exhaust and the bypass flow, throttled at constant enthalpy,
    // mixed.
    const double mHot = mT + mByp;
    const double hMix = mHot > 1e-6 ? (mT * h4 + mByp * h3) / mHot : h4;
    const double Tmix = T4 + (hMix - h4) / cp4;

    // 9. Inventory: PI on the low-side pressure through fill pump and let-down.
    // Near the pseudo-critical line the low side takes up or gives off much
    // CO2 for little change of pressure: with a weaker gain the pressure
    // loop swings for many minutes after a load step.
    constexpr double inventoryGain = 30; // full capacity at a 3.3 % pressure error
    const double R = shared.inventoryRate;
    const double eInv = (u.lowPressureSetPoint - x.P_lo) / d.P_lo_d;
    const double mInv = std::clamp(R * (inventoryGain * eInv + x.inventoryIntegral), -R, R);
    dx.inventoryIntegral = std::abs(mInv) < 0.999 * R ? eInv / 40 : 0.0;

    // 10. Recuperator: the duty leaves the hot stream and enters the cold one.
    double h5t = h2;
    double h6t = hMix;
    if (d.recuperated && mNet > 0.0001 && mHot > 0.0001) {
        const double Cc = mNet * d.cpRecCold;
        const double Ch = mHot * d.cpRecHot;
        const double UA = scaledUA(d.UA_rec, phiFlow, mHot / d.m);
        const double eps = effectiveness(UA, Cc, Ch);
        const double Qrec = eps * std::min(Cc, Ch) * (Tmix - T2);
        h5t = h2 + Qrec / mNet;
        h6t = hMix - Qrec / mHot;
    }
    // The lumps' flow capacities on their own nodes' cp: a lump takes up
    // exactly what its streams bring, so one whose streams carry less than
    // the 50 W/K floor of its time constant moves only that far toward its
    // target.
    const double C5 = mNet * shared.node5.cp;
    const double C6 = mHot * shared.node6.cp;
    const double share56 = d.recuperated ? (C5 + C6) / std::max(50.0, C5 + C6) : 1.0;
    const double T5t = x.T5 + share56 * (h5t - h5) / shared.node5.cp;
    const double T6t = x.T6 + share56 * (h6t - h6) / shared.node6.cp;
    // Without recuperator metal (a simple cycle) the lag is the bare 2 s.
    const double tau5 = d.metalCp * d.recuperatorMetal / std::max(50.0, C5 + C6) + 2;
    const double tau6 = d.recuperated ? tau5 : 3.0;

    // 11. Heater.
    double Qh = 0;
    if (d.fired) {
        Qh = d.fuelInput * u.heatInput * d.furnaceEfficiency;
    } else if (d.hasHotFluid && mNet > 0.0001) {
        const double Chs = std::max(0.0, u.heatInput) * B.mHot_d * d.cpHeatSource;
        if (Chs > 1) {
            const double Cco2 = mNet * d.cpHeater;
            const double UA = scaledUA(d.UA_htr, phiFlow, u.heatInput);
            const double eps = effectiveness(UA, Cco2, Chs);
            Qh = eps * std::min(Cco2, Chs) * std::max(0.0, d.T_hot_in - x.T5);
        }
    }
    const double C3 = mNet * cp3;
    const double C3lump = std::max(50.0, C3);
    // What the stream and the heat bring over the lump's flow capacity; with
    // little or no flow the heat goes into the heater metal.
    double T3t = x.T3 + (mNet * (h5 - h3) + Qh) / C3lump;
    const double T3cap = d.fired ? 1500.0 : d.T_hot_in;
    if (T3t > T3cap) {
        // The CO2 takes no more heat than brings it to the cap.
        T3t = T3cap;
        Qh = std::max(0.0, C3lump * (T3cap - x.T3) - mNet * (h5 - h3));
    }
    const double tau3 = d.metalCp * d.heaterMetal / C3lump + 2;

    // 12. Cooler; the recycle, throttled at constant enthalpy, returns ahead
    // of it.
    const double mCl = mT + mByp + mRec;
    double T1t = x.T1;
    double Qc = 0;
    double hIn = h6;
    if (mCl > 0.0001) {
        hIn = (h6 * (mT + mByp) + h2 * mRec) / mCl;
        const double Tin = x.T6 + (hIn - h6) / shared.node6.cp;
        const double Cw = std::max(0.0, u.coolingFlow) * B.mCool_d * d.cpCooling;
        if (Cw > 1) {
            // The CO2's mean cp over the cooler as it runs now, from its
            // inlet to its outlet lump: near the critical point it is far
            // from the design's.
            double cpCo2 = d.cpCooler;
            if (std::abs(Tin - x.T1) > 0.5) {
                const double secant = (hIn - h1) / (Tin - x.T1);
                if (std::isfinite(secant) && secant > 0) cpCo2 = secant;
            }
            const double Cco2 = mCl * cpCo2;
            const double UA = scaledUA(d.UA_clr, mCl / d.m, u.coolingFlow);
            const double eps = effectiveness(UA, Cco2, Cw);
            Qc = eps * std::min(Cco2, Cw) * std::max(0.0, Tin - d.T_cool_in);
        }
    }
    const double C1 = mCl * cp1;
    // Without flow nothing reaches the cooler lump and it holds.
    if (mCl > 0.0001) T1t = x.T1 + (mCl * (hIn - h1) - Qc) / std::max(50.0, C1);
    const double tau1 = d.metalCp * d.coolerMetal / std::max(50.0, C1) + 2;

    // 13. Exchanger lumps relax to their targets.
    dx.T1 = (T1t - x.T1) / tau1;
    dx.T3 = (T3t - x.T3) / tau3;
    dx.T5 = (T5t - x.T5) / tau5;
    dx.T6 = (T6t - x.T6) / tau6;

    // 14. Heater controller on the turbine inlet.
    const double eHeat = (u.turbineInletSetPoint - x.T3) / 100;
    out.heaterCommand = std::min(u.heatLimit, std::max(0.0, 0.6 * eHeat + x.heatIntegral));
    dx.heatIntegral = (out.heaterCommand > 0 && out.heaterCommand < u.heatLimit) ? eHeat / 90 : 0.0;

    // 15. Cooling controller on the compressor inlet.
    const double eCool = (x.T1 - u.compressorInletSetPoint) / 10;
    out.coolingCommand = std::min(u.coolingLimit, std::max(0.05, 1 + x.coolingIntegral + 0.8 * eCool));
    dx.coolingIntegral =
        (out.coolingCommand > 0.05 && out.coolingCommand < u.coolingLimit) ? eCool / 30 : 0.0;

    // 16. Masses and pressures.
    dx.M_hi = mc - mRec - mT - mByp;
    dx.M_lo = mInv - dx.M_hi;
    dx.P_hi = dx.M_hi / shared.dMdP_hi;
    dx.P_lo = dx.M_lo / shared.dMdP_lo;

    // Energy held back: what the lumps take up (flow capacity times the
    // approach to their targets), the CO2 the high side gains (held at the
    // turbine-inlet enthalpy, counted from the compressor inlet; a recycle
    // that takes more than the compressor delivers drains it at the
    // compressor-outlet enthalpy), and the tank flow joining at the
    // compressor inlet.
    out.tankEnthalpyFlow = mInv * h1;
    // The recuperator's metal is shared by its two outlets in proportion to
    // their flow capacities (halves without flow).
    const double C56 = C5 + C6;
    const double w5 = C56 > 1e-9 ? C5 / C56 : 0.5;
    const double recuperatorStored = d.recuperated
                                         ? tau5 * std::max(50.0, C56) * (w5 * dx.T5 + (1 - w5) * dx.T6)
                                         : C5 * (T5t - x.T5) + C6 * (T6t - x.T6);
    out.storedPower = std::max(50.0, C1) * (T1t - x.T1) + C3lump * (T3t - x.T3) + recuperatorStored +
                      dx.M_hi * (h3 - h1) + std::max(0.0, mRec - mc) * (h3 - h2) + mInv * h1;

    // 17. Generator and shaft.
    double Wgen = 0;
    if (u.generatorConnected) {
        Wgen = (WT - WC) + Wref * (x.generatorIntegral + 4 * H * (n - u.speedSetPoint));
        if (!u.motoring) Wgen = std::max(0.0, Wgen);
        dx.generatorIntegral = H * (n - u.speedSetPoint);
    }
    dx.speed = (WT - WC - Wgen - 0.002 * Wref * n * n) / (2 * H * Wref * std::max(0.1, n));

    // 18. Load controller.
    if (u.generatorConnected && !u.motoring && !u.tripped) {
        const double e = (u.loadDemand * Wref - (WT - WC)) / Wref;
        const double xl = x.loadIntegral;
        // Anti-windup: while the fill pump or the let-down runs at its
        // capacity the pressure cannot follow a set point moved further the
        // same way, so the integral holds.
        const bool inventorySaturated = (e < 0 && mInv <= -0.999 * R) || (e > 0 && mInv >= 0.999 * R);
        switch (d.loadFollowing) {
        case LoadFollowing::inventory: {
            const auto [set, rate] = inventoryDemand(xl, e, d.P_lo_d);
            out.lowPressureSetPoint = set;
            dx.loadIntegral = inventorySaturated ? 0.0 : rate;
            break;
        }
        case LoadFollowing::bypass: {
            const double v = xl - 0.5 * e;
            out.bypassCommand = std::clamp(v, 0.0, 1.0);
            dx.loadIntegral = ((v < 0 && e > 0) || (v > 1 && e < 0)) ? 0.0 : -e / 5;
            break;
        }
        case LoadFollowing::combined: {
            const auto [set, rate] = inventoryDemand(xl, e, d.P_lo_d);
            out.lowPressureSetPoint = set;
            dx.loadIntegral = inventorySaturated ? 0.0 : rate;
            out.bypassCommand = std::min(0.8, std::max(0.0, -1.2 * e));
            break;
        }
        }
    }

    // 19. Anti-surge.
    out.recycleDemand = std::min(1.0, std::max(0.0, 6 * (0.12 - surge)));

    out.T2 = T2;
    out.T4 = T4;
    out.mCompressor = mc;
    out.mTurbine = mT;
    out.mBypass = mByp;
    out.mRecycle = mRec;
    out.mInventory = mInv;
    out.W_turbine = WT;
    out.W_compressor = WC;
    out.W_generator = Wgen;
    out.Q_heater = Qh;
    out.Q_cooler = Qc;
    out.surgeMargin = surge;
    return out;
}

} // namespace TransientSimulator
