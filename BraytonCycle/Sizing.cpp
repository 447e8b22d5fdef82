// Heat-source matching of the per-kilogram cycle, the gas-cooler test or
// sizing, and the exchanger conductances.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "BraytonCycle/BraytonDesign.hpp"

namespace BraytonDesign {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

struct Conductance {
    double UA = 0;       // W/K
    double approach = 0; // K, smallest hot-minus-cold difference
};

// UA of an exchanger split into 12 segments of equal duty, from the
// hot-minus-cold differences at the 13 segment ends. +infinity where the
// profiles touch or cross.
Conductance conductance(double duty, const std::array<double, 13>& dT) {
    if (duty <= 0) return {};
    const double smallest = *std::min_element(dT.begin(), dT.end());
    if (smallest <= 1e-6) return {infinity, smallest};
    double ua = 0;
    for (int j = 0; j < 12; ++j) {
        const double a = dT[j], b = dT[j + 1];
        const double lmtd = std::abs(a - b) < 1e-9 ? a : (a - b) / std::log(a / b);
        ua += (duty / 12) / lmtd;
    }
    return {ua, smallest};
}

// Hot-minus-cold profile of a counterflow exchanger of duty Q: point i lies at
// i Q / 12 from the hot inlet, where the cold stream leaves.
template <class Hot, class Cold>
std::array<double, 13> profile(Hot hotAt, Cold coldAt) {
    std::array<double, 13> dT{};
    for (int i = 0; i <= 12; ++i) dT[i] = hotAt(i) - coldAt(i);
    return dT;
}

} // namespace

std::optional<Sized> evaluate(const Prep& prep, const CO2Props& props, bool detailed, double P_hi, double P_lo) {
    const CycleInputs& in = prep.inp;
    std::optional<PerKg> result = perKg(prep, props, P_hi, P_lo);
    if (!result) return std::nullopt;
    const PerKg& r = *result;

    // Heat-source matching.
    const double qH = r.h3 - r.hHeaterIn;
    if (qH <= 0 || r.wT <= r.wC) return std::nullopt;

    // CO2 temperatures in the heater. Its outlet is the expander inlet, at
    // T3 on the expander inlet pressure; on the compressor outlet isobar the
    // same enthalpy reads warmer (Joule-Thomson), by more than the approach
    // tolerance once the high-side loss passes about 1.5 %, which would make
    // every pair unworkable. With a high-side loss the heater therefore gets
    // its own table at the expander inlet pressure.
    std::optional<Isobar> heaterTable;
    if (r.pTin != r.P_hi) heaterTable = Isobar::build(props.tablePoints(), r.pTin, r.hHeaterIn, r.h3);
    const Isobar& heaterIsobar = heaterTable ? *heaterTable : r.isoHi;

    const double T_ret =
        std::max(prep.T_hot_min ? *prep.T_hot_min : 0.0, heaterIsobar.temperature(r.hHeaterIn) + in.approachHeater);
    if (T_ret >= in.T_hot_in) return std::nullopt;

    const HeatFluid& hot = prep.hot;
    const double hsIn = hot.enthalpy(in.T_hot_in);
    const double Q_src = (hsIn - hot.enthalpy(T_ret)) * prep.m_hot;
    double m = Q_src / qH;

    std::array<double, 13> tCO2{};
    for (int i = 0; i <= 12; ++i) tCO2[i] = heaterIsobar.temperature(r.hHeaterIn + qH * (1 - i / 12.0));
    const auto heaterApproach = [&](double mTrial) {
        double smallest = infinity;
        for (int i = 0; i <= 12; ++i)
            smallest = std::min(smallest, hot.temperature(hsIn - i * qH * mTrial / (12 * prep.m_hot)) - tCO2[i]);
        return smallest;
    };
    // A source that could heat more CO2 than its temperature allows: cut the
    // flow until the heater holds (nearly) its approach.
    const double A = 0.98 * in.approachHeater - 0.05;
    if (m > 0 && heaterApproach(m) < A) {
        double lo = 0, hi = m;
        for (int k = 0; k < 36; ++k) {
            const double mid = 0.5 * (lo + hi);
            if (heaterApproach(mid) >= A) lo = mid;
            else hi = mid;
        }
        m = lo;
    }
    if (m <= 0) return std::nullopt;

    Sized s;
    s.m = m;
    s.W_t = r.wT * m;
    s.W_c = r.wC * m;
    s.Q_htr = qH * m;
    s.Q_rec = r.qRec * m;
    s.Q_clr = (r.hCoolerIn - r.h1) * r.fCool * m;

    // Gas cooler against the cooling medium.
    const HeatFluid& cool = prep.cool;
    const double hcIn = cool.enthalpy(in.T_cool_in);
    const double dhc = cool.enthalpy(in.T_cool_in + in.coolRise) - hcIn;
    const double Q_clr = s.Q_clr;
    std::array<double, 25> tCooler{};
    for (int i = 0; i <= 24; ++i) tCooler[i] = r.isoLo.temperature(r.hCoolerIn - i * (r.hCoolerIn - r.h1) / 24);
    // The medium leaves at i = 0, facing the CO2 inlet.
    const auto coolerApproach = [&](double mc) {
        double smallest = infinity;
        for (int i = 0; i <= 24; ++i)
            smallest = std::min(smallest, tCooler[i] - cool.temperature(hcIn + (Q_clr - i * Q_clr / 24) / mc));
        return smallest;
    };
    const double m0 = Q_clr / std::max(dhc, 1e-9);
    const double B = 0.9 * in.approachCooler;

    if (!detailed) {
        if (prep.checkCooler) {
            const double mc = in.m_cool > 0 ? in.m_cool : m0;
            if (coolerApproach(mc) < B) return std::nullopt;
        }
        s.r = std::move(*result);
        return s;
    }

    // Smallest medium flow that holds the approach: double from the flow of
    // the entered rise (at most 32 times), then bisect.
    double mc = m0;
    double a = coolerApproach(mc);
    double lastFailing = 0;
    while (a < B && mc < 20 * m0) {
        lastFailing = mc;
        mc *= 2;
        a = coolerApproach(mc);
    }
    if (a >= B) {
        double lo = lastFailing, hi = mc;
        for (int k = 0; k < 36; ++k) {
            const double mid = 0.5 * (lo + hi);
            if (coolerApproach(mid) >= B) hi = mid;
            else lo = mid;
        }
        s.mCoolRequired = hi;
    }
    s.coolerShort = a < B;
    s.mCool = in.m_cool > 0 ? in.m_cool : std::max(s.mCoolRequired, m0);

    // Conductances and approaches.
    const double Qh = s.Q_htr;
    const Conductance heater = conductance(
        Qh, profile([&](int i) { return hot.temperature(hsIn - i * Qh / (12 * prep.m_hot)); },
                    [&](int i) { return heaterIsobar.temperature(r.hHeaterIn + (Qh - i * Qh / 12) / m); }));
    const double mCool = s.mCool;
    const Conductance cooler = conductance(
        Q_clr, profile([&](int i) { return r.isoLo.temperature(r.hCoolerIn - i * Q_clr / (12 * r.fCool * m)); },
                       [&](int i) { return cool.temperature(hcIn + (Q_clr - i * Q_clr / 12) / mCool); }));
    s.UA_htr = heater.UA;
    s.dT_htr = heater.approach;
    s.UA_clr = cooler.UA;
    s.dT_clr = cooler.approach;

    // Recuperator from hot inlet hHotIn (whole flow) to cold inlet hColdIn
    // (cold flow mCold). Its hot side is rated on the expander outlet isobar,
    // the pressure at which the hot stream enters, as the plant model rates
    // it off design; without a low-side loss that is the low isobar.
    std::optional<Isobar> exhaustTable;
    if (prep.layout != CycleLayout::simple && r.pTout != r.P_lo)
        exhaustTable = Isobar::build(props.tablePoints(), r.pTout, r.hCoolerIn, r.h4);
    const Isobar& exhaustIsobar = exhaustTable ? *exhaustTable : r.isoLo;
    const auto recuperator = [&](double duty, double hHotIn, double hColdIn, double mCold) {
        return conductance(
            duty, profile([&](int i) { return exhaustIsobar.temperature(hHotIn - i * duty / (12 * m)); },
                          [&](int i) { return r.isoHi.temperature(hColdIn + (duty - i * duty / 12) / mCold); }));
    };
    if (prep.layout == CycleLayout::recuperated) {
        s.UA_rec = recuperator(r.qRec * m, r.h4, r.h2, m).UA;
    } else if (prep.layout == CycleLayout::recompression) {
        s.UA_HT = recuperator(r.qHT * m, r.h4, r.hMix, m).UA;
        s.UA_LT = recuperator(r.qLT * m, r.hMid, r.h2, (1 - r.x) * m).UA;
        s.UA_rec = s.UA_HT + s.UA_LT;
    }
    s.r = std::move(*result);
    return s;
}

} // namespace BraytonDesign
