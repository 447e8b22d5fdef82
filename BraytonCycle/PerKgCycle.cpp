// The thermodynamic cycle of one pressure pair, per kilogram of expander flow.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "BraytonCycle/BraytonDesign.hpp"
#include "CO2Properties/CO2.hpp"

namespace BraytonDesign {
namespace {

// The recuperators hold at least this approach whatever the effectiveness;
// the user's approach temperatures apply to the heater and the gas cooler.
constexpr double minimumRecuperatorApproach = 1.0; // K

double clampLoss(double loss) { return loss > 0 ? std::min(loss, 0.3) : 0.0; }

struct Exchange {
    double duty = 0;     // J/kg of total flow
    double approach = 0; // K
};

// Counterflow recuperator between the low-pressure hot stream entering at hH
// (whole flow) and the high-pressure cold stream entering at hC (flow share c),
// limited by effectiveness and by the minimum approach.
class Recuperation {
public:
    Recuperation(const PerKg& r, double effectiveness) : r_(r), eps_(effectiveness) {}

    Exchange run(double hH, double hC, double c) const {
        const double tHotIn = r_.isoLo.temperature(hH);
        const double tColdIn = r_.isoHi.temperature(hC);
        if (tHotIn - tColdIn <= 1.0 || eps_ <= 0) return {};
        // Hot stream cooled to the cold inlet temperature, or cold stream
        // heated to the hot inlet temperature, whichever transfers less.
        const double qMax = std::min(hH - enthalpyTP(tColdIn, r_.P_lo), c * (enthalpyTP(tHotIn, r_.P_hi) - hC));
        if (qMax <= 0) return {};
        double q = eps_ * qMax;
        if (approach(hH, hC, c, q) < minimumRecuperatorApproach) {
            double lo = 0, hi = q;
            for (int k = 0; k < 30; ++k) {
                const double mid = 0.5 * (lo + hi);
                if (approach(hH, hC, c, mid) >= minimumRecuperatorApproach) lo = mid;
                else hi = mid;
            }
            q = lo;
        }
        return {q, q > 0 ? approach(hH, hC, c, q) : 0.0};
    }

    // Enthalpy of the high-pressure stream at the temperature of the low-pressure
    // stream entering at hH: the cold-side end point of Q_max.
    double coldAtHotInlet(double hH) const { return enthalpyTP(r_.isoLo.temperature(hH), r_.P_hi); }

private:
    // The recompression passes ask again and again for the same end-point
    // states (the HT hot inlet and the LT cold inlet do not move); the (T, p)
    // solve is a pure function, so a repeat is answered from the last few.
    double enthalpyTP(double T, double p) const {
        ++clock_;
        Memo* oldest = &memo_[0];
        for (Memo& m : memo_) {
            if (m.used && m.T == T && m.p == p) {
                m.used = clock_;
                return m.h;
            }
            if (m.used < oldest->used) oldest = &m;
        }
        const double h = CO2::thermoTP(T, p).h;
        *oldest = {clock_, T, p, h};
        return h;
    }

    struct Memo {
        long used = 0; // last use; 0 = empty
        double T = 0, p = 0, h = 0;
    };
    mutable std::array<Memo, 4> memo_{};
    mutable long clock_ = 0;

    // Closest approach over 13 points; the hot inlet faces the cold outlet at i = 0.
    double approach(double hH, double hC, double c, double q) const {
        double smallest = std::numeric_limits<double>::infinity();
        for (int i = 0; i <= 12; ++i) {
            const double tHot = r_.isoLo.temperature(hH - i * q / 12);
            const double tCold = r_.isoHi.temperature(hC + (q - i * q / 12) / c);
            smallest = std::min(smallest, tHot - tCold);
        }
        return smallest;
    }

    const PerKg& r_;
    double eps_;
};

// One evaluation of the recompression mixing balance at a trial hM.
struct MixingPass {
    double hM = 0;
    Exchange ht, lt;
    double hMid = 0, hL = 0, hRC = 0, h2b = 0;
    double g = 0; // (1 - x) h2b + x hRC - hM, J/kg
};

// The mixing balance is closed when it is off by less than this.
constexpr double mixingTolerance = 0.01; // J/kg

// Root of the mixing balance by Brent's method (R. P. Brent, Algorithms for
// Minimization without Derivatives, 1973, ch. 4) between the compressor outlet
// hLow, where g >= 0 (both streams leave their compressors at least as warm as
// the main one), and hHigh, the cold-side enthalpy at the HT hot inlet
// temperature, beyond which the HT recuperator carries nothing and the
// streams reaching the mixer no longer depend on hM. Nothing when the balance
// cannot be closed to the tolerance.
template <class Balance>
std::optional<MixingPass> solveMixing(const Balance& balance, double hLow, double hHigh) {
    MixingPass a = balance(hLow);
    if (std::abs(a.g) <= mixingTolerance) return a;
    if (!(a.g > 0)) return std::nullopt;
    MixingPass b = balance(std::max(hHigh, hLow + 1.0));
    if (std::abs(b.g) <= mixingTolerance) return b;
    if (b.g > 0) {
        // Above hHigh the mixed enthalpy is constant, so the root is that value.
        MixingPass c = balance(b.hM + b.g);
        if (std::abs(c.g) <= mixingTolerance) return c;
        return std::nullopt;
    }
    // a.g > 0 > b.g. Brent: b is the best estimate, c the other end of the
    // bracket, a the previous b.
    MixingPass c = a;
    double d = b.hM - a.hM;
    double e = d;
    for (int pass = 0; pass < 100; ++pass) {
        if ((b.g > 0) == (c.g > 0)) {
            c = a;
            d = e = b.hM - a.hM;
        }
        if (std::abs(c.g) < std::abs(b.g)) {
            a = b;
            b = c;
            c = a;
        }
        if (std::abs(b.g) <= mixingTolerance) return b;
        const double tol = 2 * std::numeric_limits<double>::epsilon() * std::abs(b.hM);
        const double m = 0.5 * (c.hM - b.hM);
        if (std::abs(m) <= tol) return std::nullopt; // a jump, not a root
        if (std::abs(e) >= tol && std::abs(a.g) > std::abs(b.g)) {
            // Secant or inverse quadratic interpolation.
            const double sRatio = b.g / a.g;
            double P, Q;
            if (a.hM == c.hM) {
                P = 2 * m * sRatio;
                Q = 1 - sRatio;
            } else {
                const double q = a.g / c.g;
                const double rr = b.g / c.g;
                P = sRatio * (2 * m * q * (q - rr) - (b.hM - a.hM) * (rr - 1));
                Q = (q - 1) * (rr - 1) * (sRatio - 1);
            }
            if (P > 0) Q = -Q;
            else P = -P;
            if (2 * P < std::min(3 * m * Q - std::abs(tol * Q), std::abs(e * Q))) {
                e = d;
                d = P / Q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        a = b;
        b = balance(b.hM + (std::abs(d) > tol ? d : std::copysign(tol, m)));
    }
    return std::nullopt;
}

} // namespace

std::optional<PerKg> perKg(const Prep& prep, const CO2Props& props, double P_hi, double P_lo) {
    const CycleInputs& in = prep.inp;
    if (P_hi <= 1.05 * P_lo) return std::nullopt;

    PerKg r;
    r.P_hi = P_hi;
    r.P_lo = P_lo;

    // The (T, p) state gives the entropy with the enthalpy (the (p, h) state
    // of that enthalpy is the same state).
    const double T1 = in.T_cool_in + in.approachCooler;
    const CO2Thermo st1 = CO2::thermoTP(T1, P_lo);
    r.h1 = st1.h;
    const double h2s = CO2::thermoPS(P_hi, st1.s).h;

    const double T3 = in.firedHeater ? in.firedHeater->turbineInletTemperature : in.T_hot_in - in.approachHeater;

    const double lossHP = clampLoss(in.pressureLossHP);
    const double lossLP = clampLoss(in.pressureLossLP);
    r.pTin = (1 - lossHP) * P_hi;
    r.pTout = P_lo / (1 - lossLP);
    if (1.02 * r.pTout >= r.pTin) return std::nullopt;

    const CO2Thermo st3 = CO2::thermoTP(T3, r.pTin);
    r.h3 = st3.h;
    r.h2 = r.h1 + (h2s - r.h1) / prep.eta_c;
    if (r.h2 >= r.h3) return std::nullopt;

    // Expansion, with the loss of a fixed built-in volume ratio: isentropic
    // expansion to the built-in ratio, then blow-down at constant volume.
    const CO2Thermo st4s = CO2::thermoPS(r.pTout, st3.s);
    r.xinfo.volumeRatioNeeded = st3.rho / st4s.rho;
    r.xinfo.volumeRatioBuiltIn = prep.Vi;
    double dhExpansion = r.h3 - st4s.h;
    if (prep.Vi && r.xinfo.volumeRatioNeeded > *prep.Vi) {
        const double rhoI = st3.rho / *prep.Vi;
        double lo = std::log(r.pTout);
        double hi = std::log(r.pTin);
        double pI = r.pTout;
        double hI = st4s.h;
        for (int k = 0; k < 80 && hi - lo >= 1e-10; ++k) {
            const double mid = 0.5 * (lo + hi);
            pI = std::exp(mid);
            const CO2Thermo st = CO2::thermoPS(pI, st3.s);
            hI = st.h;
            if (st.rho < rhoI) lo = mid;
            else hi = mid;
        }
        dhExpansion = (r.h3 - hI) + (pI - r.pTout) / rhoI;
        r.xinfo.underExpansionLossPct = (1 - dhExpansion / (r.h3 - st4s.h)) * 100;
    }
    r.h4 = r.h3 - prep.eta_t * dhExpansion;
    if (r.h4 <= r.h1) return std::nullopt;

    const int n = props.tablePoints();
    r.isoHi = Isobar::build(n, P_hi, r.h2, r.h3);
    r.isoLo = Isobar::build(n, P_lo, r.h1, r.h4);

    // The simple layout has the whole low-side loss in the gas cooler; with
    // recuperation half of it lies in the recuperator's hot side.
    const double coolerShare = prep.layout == CycleLayout::simple ? 1.0 : 0.5;
    r.pCoolIn = P_lo / (1 - lossLP * coolerShare);

    r.hHeaterIn = r.h2;
    r.hCoolerIn = r.h4;
    r.fCool = 1;
    r.wC = r.h2 - r.h1;
    r.wT = r.h3 - r.h4;
    if (prep.layout == CycleLayout::simple) return r;

    const Recuperation recuperation(r, in.recuperatorEffectiveness);

    if (prep.layout == CycleLayout::recuperated) {
        const Exchange e = recuperation.run(r.h4, r.h2, 1.0);
        r.qRec = e.duty;
        r.dTRec = e.approach;
        r.hHeaterIn = r.h2 + e.duty;
        r.hCoolerIn = r.h4 - e.duty;
        return r;
    }

    // Recompression: the mixing enthalpy hM (HT recuperator cold inlet) is the
    // root of its balance g(hM) = (1 - x) h2b + x hRC - hM, where h2b and hRC
    // follow from hM through both recuperators and the recompressor.
    const double x = prep.split ? *prep.split : 0.3;
    const double mainShare = 1 - x;
    const auto mixing = [&](double hM) {
        MixingPass m;
        m.hM = hM;
        m.ht = recuperation.run(r.h4, hM, 1.0);
        m.hMid = r.h4 - m.ht.duty;
        m.lt = recuperation.run(m.hMid, r.h2, mainShare);
        m.hL = m.hMid - m.lt.duty;
        const double sL = CO2::thermoPH(r.pCoolIn, m.hL).s;
        const double hRCs = CO2::thermoPS(P_hi, sL).h;
        m.hRC = m.hL + (hRCs - m.hL) / prep.eta_c;
        // With no main-compressor flow the LT recuperator carries nothing.
        m.h2b = mainShare > 0 ? r.h2 + m.lt.duty / mainShare : r.h2;
        m.g = mainShare * m.h2b + x * m.hRC - hM;
        return m;
    };
    const std::optional<MixingPass> settled = solveMixing(mixing, r.h2, recuperation.coldAtHotInlet(r.h4));
    if (!settled) return std::nullopt;
    const double hM = settled->hM;
    const Exchange& ht = settled->ht;
    const Exchange& lt = settled->lt;
    const double hMid = settled->hMid, hL = settled->hL, hRC = settled->hRC, h2b = settled->h2b;

    r.hHeaterIn = hM + ht.duty;
    r.hCoolerIn = hL;
    r.fCool = mainShare;
    r.x = x;
    r.qHT = ht.duty;
    r.qLT = lt.duty;
    r.qRec = ht.duty + lt.duty;
    r.dTHT = ht.approach;
    r.dTLT = lt.approach;
    r.dTRec = (lt.duty > 0 && lt.approach < ht.approach) ? lt.approach : ht.approach;
    r.hRC = hRC;
    r.hMix = hM;
    r.hMid = hMid;
    r.h2b = h2b;
    r.wC = mainShare * (r.h2 - r.h1) + x * (hRC - hL);
    return r;
}

} // namespace BraytonDesign
