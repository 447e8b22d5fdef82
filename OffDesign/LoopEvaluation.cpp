// One trial of the operating-point search: the closed CO2 loop of a frozen
// plant at a given loop flow, compressor inlet state and speed.
//
// Compressors come from their calibrated maps; the turbine follows Stodola's
// ellipse law for its flow and a parabolic efficiency law in the velocity
// ratio (Dixon & Hall, Fluid Mechanics and Thermodynamics of
// Turbomachinery); every exchanger is rated counter-flow at a conductance
// whose two film resistances scale with flow^-0.8 (Dittus-Boelter), and
// pressure losses scale with flow^1.8 and inversely with the pressure level.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "OffDesign/OffDesignSolver.hpp"
#include "OffDesign/PropertyCalls.hpp"

namespace OffDesignSolver {
namespace {

// The conductance of an exchanger whose sides carry flow ratios ra and rb.
double scaledUA(double UA, double ra, double rb) {
    return UA / (0.5 * std::pow(std::max(0.001, ra), -0.8) + 0.5 * std::pow(std::max(0.001, rb), -0.8));
}

// Efficiency factor of a turbine at velocity ratio nu over its design value.
double velocityRatioFactor(double nu) { return std::max(0.05, 2.0 * nu - nu * nu); }

// Delivery pressure of each machine at a trial split, for the recompression
// split that makes both deliver the same pressure.
class SplitBalance {
public:
    struct Value {
        bool valid = false;
        double d = 0;         // Pa, recompressor minus main-compressor delivery
        double rcSurge = 0;   // recompressor surge margin
    };

    SplitBalance(const CompMap& map, const CompMap& rcMap, double Nc, double m, double rho1, double h1, double s1,
                 double rcRho, double rcH, double rcS)
        : map_(map), rcMap_(rcMap), Nc_(Nc), m_(m), rho1_(rho1), h1_(h1), s1_(s1), rcRho_(rcRho), rcH_(rcH),
          rcS_(rcS) {}

    Value operator()(double x) const {
        Value v;
        const CompMap::Reading main = map_.lookup(Nc_, (1 - x) * m_ / rho1_);
        if (!(main.head > 0)) return v;
        const CompMap::Reading rc = rcMap_.lookup(Nc_, x * m_ / rcRho_);
        if (!(rc.head > 0)) return v;
        try {
            const double pMain = OffDesignProps::HS(h1_ + main.head, s1_).p;
            const double pRc = OffDesignProps::HS(rcH_ + rc.head, rcS_).p;
            v.valid = true;
            v.d = pRc - pMain;
            v.rcSurge = rc.surgeMargin;
        } catch (const CO2Error&) {
        }
        return v;
    }

private:
    const CompMap& map_;
    const CompMap& rcMap_;
    double Nc_, m_, rho1_, h1_, s1_, rcRho_, rcH_, rcS_;
};

// The two machines count as meeting when their delivery pressures differ by
// less than this share of the design delivery pressure.
constexpr double kSplitMatch = 1e-3;

struct SplitSample {
    double x = 0;
    SplitBalance::Value v;
};

// Regula falsi on a bracket of the split; halving the residual kept at the
// end that was not replaced keeps the steps from stalling at one end. The
// split whose two delivery pressures lie closest, or none when the closest
// still misses by more than kSplitMatch.
std::optional<double> refineSplit(const SplitBalance& d, double xa, double da, double xb, double db, double P2_d) {
    double bestX = std::abs(da) <= std::abs(db) ? xa : xb;
    double bestD = std::min(std::abs(da), std::abs(db));
    for (int step = 0; step < 30; ++step) {
        if (std::abs(xb - xa) < 1e-6) break;
        double xt = std::abs(db - da) > 1e-9 ? xa - da * (xb - xa) / (db - da) : 0.5 * (xa + xb);
        if (!(xt > std::min(xa, xb) && xt < std::max(xa, xb))) xt = 0.5 * (xa + xb);
        SplitBalance::Value v = d(xt);
        if (!v.valid && xt != 0.5 * (xa + xb)) {
            xt = 0.5 * (xa + xb);
            v = d(xt);
        }
        if (!v.valid) break;
        if (std::abs(v.d) < bestD) {
            bestX = xt;
            bestD = std::abs(v.d);
        }
        if (std::abs(v.d) < 2e-5 * P2_d) return xt;
        if ((v.d > 0) == (da > 0)) {
            xa = xt;
            da = v.d;
            db *= 0.5;
        } else {
            xb = xt;
            db = v.d;
            da *= 0.5;
        }
    }
    if (bestD <= kSplitMatch * P2_d) return bestX;
    return std::nullopt;
}

// The split nearest the valid sample `valid` on the way to the invalid split
// `invalid` at which both machines still have head.
SplitSample edgeOfHead(const SplitBalance& d, SplitSample valid, double invalid) {
    for (int i = 0; i < 12; ++i) {
        const double mid = 0.5 * (valid.x + invalid);
        const SplitBalance::Value v = d(mid);
        if (v.valid) {
            valid = {mid, v};
        } else {
            invalid = mid;
        }
    }
    return valid;
}

// The bracket of consecutive samples across which the delivery difference
// changes sign, its midpoint nearest x (a bracket in deep recompressor surge
// at both ends counts 10 farther); -1 when there is none.
int nearestBracket(const std::vector<SplitSample>& samples, double x) {
    int best = -1;
    double bestDistance = 0;
    for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
        const SplitBalance::Value& a = samples[k].v;
        const SplitBalance::Value& b = samples[k + 1].v;
        if ((a.d > 0) == (b.d > 0)) continue;
        double distance = std::abs(0.5 * (samples[k].x + samples[k + 1].x) - x);
        if (a.rcSurge <= -0.05 && b.rcSurge <= -0.05) distance += 10;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(k);
            bestDistance = distance;
        }
    }
    return best;
}

// The split at which both machines deliver the same pressure, searched near
// x once the machines nearly meet there, else over the splits from 0.005 to
// 0.8 at which both have head. None when no split makes them meet: the
// recompressor cannot then run on its map at this flow.
std::optional<double> chooseSplit(const SplitBalance& d, double x, bool firstPass, double P2_d) {
    if (!firstPass) {
        const SplitBalance::Value now = d(x);
        if (now.valid && std::abs(now.d) <= 0.02 * P2_d) {
            const double xa = std::max(0.005, x - 0.03);
            const double xb = std::min(0.8, x + 0.03);
            const SplitBalance::Value a = d(xa);
            const SplitBalance::Value b = d(xb);
            if (a.valid && b.valid && (a.d > 0) != (b.d > 0)) {
                if (const std::optional<double> found = refineSplit(d, xa, a.d, xb, b.d, P2_d)) return found;
            }
        }
    }
    // Grid from 0.005 to 0.8, denser at small splits.
    constexpr int kGrid = 17;
    std::array<SplitSample, kGrid> grid{};
    for (int k = 0; k < kGrid; ++k) {
        grid[k].x = k == 0 ? 0.005 : 0.005 + 0.795 * std::pow(k / 16.0, 1.6);
        grid[k].v = d(grid[k].x);
    }
    std::vector<SplitSample> samples;
    samples.reserve(kGrid);
    for (const SplitSample& g : grid) {
        if (g.v.valid) samples.push_back(g);
    }
    int best = nearestBracket(samples, x);
    if (best < 0 && !samples.empty()) {
        // The root may lie between the last grid split where both machines
        // have head and the first where one has none: add the edges of the
        // range with head and look again.
        std::vector<SplitSample> withEdges;
        for (int k = 0; k < kGrid; ++k) {
            if (k > 0 && grid[k].v.valid && !grid[k - 1].v.valid) {
                withEdges.push_back(edgeOfHead(d, grid[k], grid[k - 1].x));
            }
            if (grid[k].v.valid) withEdges.push_back(grid[k]);
            if (k + 1 < kGrid && grid[k].v.valid && !grid[k + 1].v.valid) {
                withEdges.push_back(edgeOfHead(d, grid[k], grid[k + 1].x));
            }
        }
        samples = std::move(withEdges);
        best = nearestBracket(samples, x);
    }
    if (best < 0) return std::nullopt;
    const SplitSample& a = samples[best];
    const SplitSample& b = samples[best + 1];
    return refineSplit(d, a.x, a.v.d, b.x, b.v.d, P2_d);
}

} // namespace

std::optional<LoopEvaluation> evaluateCycle(WarmStart& warm, const OffDesignBasis& B, const OffDesignCondition& c,
                                            double m, double P_lo, double N, bool recompression, bool splitShaft,
                                            bool hasRecuperator) {
    try {
        const CO2Thermo in = OffDesignProps::TP(warm.T1, P_lo);
        const double h1 = in.h;
        const double s1 = in.s;
        const double rho1 = in.rho;

        const double r = m / B.m_d;
        const double rp = std::max(0.001, r);
        const double R = std::pow(std::max(0.0, r), 1.8);
        const double mT = (1 - c.bypassFraction) * m;
        const double Nc = splitShaft ? warm.s : N;
        const double xIn = recompression ? warm.x : 0.0;
        const double P_ci =
            P_lo + B.dpCool * R * B.P1_d / P_lo * std::pow((1 - xIn) / std::max(1e-6, 1 - B.x_d), 1.8);
        const double P_turbineOut = P_lo + (B.dpRecH + B.dpCool) * R * B.P1_d / P_lo;

        // Local copies of the warm values; written back only on success.
        double x = xIn;
        double h3 = warm.h3;
        double h6 = warm.h6;
        double hMix = warm.hMix;
        double P_int = warm.P_int;

        LoopEvaluation e;
        e.m = m;
        e.h1 = h1;
        e.P_turbineOut = P_turbineOut;
        e.compressorSpeed = Nc;
        double h6AtPassStart = h6;
        double phi = B.phi;
        double P_e = P_turbineOut;

        const ExchangerStream hotSide = ExchangerStream::co2(P_turbineOut);

        for (int pass = 1; pass <= 40; ++pass) {
            const double h3Old = h3;
            const double h6Old = h6;
            h6AtPassStart = h6;

            // Recompressor inlet at the current cooler-inlet enthalpy.
            std::optional<CO2Thermo> rcIn;
            if (recompression && B.rcMap) rcIn = OffDesignProps::PH(P_ci, h6);

            if (recompression && B.rcMap) {
                const SplitBalance balance(B.map, *B.rcMap, Nc, m, rho1, h1, s1, rcIn->rho, rcIn->h, rcIn->s);
                const std::optional<double> met = chooseSplit(balance, x, pass == 1, B.P2_d);
                if (!met) {
                    warm.splitUnmatched = true;
                    return std::nullopt;
                }
                x = *met;
            }

            // Main compressor.
            const CompMap::Reading main = B.map.lookup(Nc, (1 - x) * m / rho1);
            if (!(main.head > 0)) return std::nullopt;
            const double P_hi = OffDesignProps::HS(h1 + main.head, s1).p;
            const double h2 = h1 + main.head / main.eta;
            e.P_hi = P_hi;
            e.h2 = h2;
            e.etaCompressor = main.eta;
            e.surgeMargin = main.surgeMargin;
            e.chokeMargin = main.chokeMargin;
            e.split = x;

            // Recompressor.
            double h7 = 0;
            if (recompression && B.rcMap) {
                const CompMap::Reading rc = B.rcMap->lookup(Nc, x * m / rcIn->rho);
                if (!(rc.head > 0)) return std::nullopt;
                // Its isentropic outlet must exist, or the trial fails.
                OffDesignProps::HS(rcIn->h + rc.head, rcIn->s);
                h7 = rcIn->h + rc.head / rc.eta;
                e.etaRecompressor = rc.eta;
                e.rcSurgeMargin = rc.surgeMargin;
                e.chokeMargin = std::min(main.chokeMargin, rc.chokeMargin);
            }
            e.h7 = h7;

            // High-side pressures; the throttle is isenthalpic.
            const double f = R * B.P2_d / P_hi;
            const double P_heaterIn = P_hi - B.dpRecC * f;
            const double P_heaterOut = P_heaterIn - B.dpHeat * f;
            const double P_turbineIn = P_heaterOut - c.throttleDrop;
            e.P_heaterIn = P_heaterIn;
            e.P_heaterOut = P_heaterOut;
            e.P_turbineIn = P_turbineIn;
            if (P_turbineIn <= 1.02 * P_turbineOut) {
                // The turbine passes no flow: a result that drives the search
                // to lower flows, with nothing written back.
                LoopEvaluation none;
                none.residual = -m;
                none.m = m;
                none.P_hi = P_hi;
                none.P_turbineIn = P_turbineIn;
                none.P_turbineOut = P_turbineOut;
                none.P_heaterIn = P_heaterIn;
                none.P_heaterOut = P_heaterOut;
                none.h1 = h1;
                none.h2 = h2;
                none.etaCompressor = e.etaCompressor;
                none.etaRecompressor = e.etaRecompressor;
                none.surgeMargin = e.surgeMargin;
                none.rcSurgeMargin = e.rcSurgeMargin;
                none.chokeMargin = e.chokeMargin;
                none.split = recompression ? x : 0.0;
                none.compressorSpeed = Nc;
                none.intermediatePressure = splitShaft ? P_int : 0.0;
                return none;
            }

            // Turbine.
            const double s3 = OffDesignProps::PH(P_turbineIn, h3).s;
            double h4 = 0;
            double relativePintChange = 0;
            if (!splitShaft) {
                const double dh = h3 - OffDesignProps::PS(P_turbineOut, s3).h;
                const double nu = N * std::sqrt(B.dhsT_d / std::max(1.0, dh));
                const double etaT = B.etaT_d * velocityRatioFactor(nu);
                h4 = h3 - etaT * dh;
                e.etaTurbine = etaT;
                P_e = P_turbineOut;
                phi = B.phi;
            } else {
                P_int = std::max(P_int, 1.005 * P_turbineOut);
                P_int = std::min(P_int, 0.995 * P_turbineIn);
                const double dhD = h3 - OffDesignProps::PS(P_int, s3).h;
                const double nuD = Nc * std::sqrt(B.dhsDT_d / std::max(1.0, dhD));
                const double etaD = B.etaDT_d * velocityRatioFactor(nuD);
                const double hX = h3 - etaD * dhD;
                const CO2Thermo X = OffDesignProps::PH(P_int, hX);
                const double dhP = hX - OffDesignProps::PS(P_turbineOut, X.s).h;
                const double nuP = N * std::sqrt(B.dhsPT_d / std::max(1.0, dhP));
                const double etaP = B.etaPT_d * velocityRatioFactor(nuP);
                h4 = hX - etaP * dhP;
                double h4s = h4;
                try {
                    h4s = OffDesignProps::PS(P_turbineOut, s3).h;
                } catch (const CO2Error&) {
                }
                e.etaTurbine = (h3 - h4) / std::max(1.0, h3 - h4s);
                // Ellipse law of the power turbine gives the pressure ahead of it.
                const double flowTerm = mT / B.phiPT;
                const double P_new = std::sqrt(P_turbineOut * P_turbineOut + flowTerm * flowTerm * P_int / X.rho);
                relativePintChange = std::abs(P_new - P_int) / P_int;
                P_int += 0.8 * (P_new - P_int);
                e.W_driveTurbine = mT * (h3 - hX);
                P_e = P_int;
                phi = B.phiDT;
            }
            e.h4 = h4;

            // The bypass takes CO2 at turbine-inlet enthalpy to the exhaust.
            const double h4mix = c.bypassFraction * h3 + (1 - c.bypassFraction) * h4;
            e.h4mix = h4mix;

            // Recuperators: hot side at the turbine exhaust pressure, cold
            // side at the delivery pressure.
            const ExchangerStream coldSide = ExchangerStream::co2(P_hi);
            double h5 = h2;
            double h6New = h4mix;
            double Qrec = 0;
            if (recompression) {
                const double Qht = rateExchanger(hotSide, coldSide, h4mix, m, hMix, m, B.UAht * std::pow(rp, 0.8));
                const double h8 = h4mix - Qht / m;
                h5 = hMix + Qht / m;
                const double mc = (1 - x) * m;
                const double UAlt = scaledUA(B.UAlt, mc / std::max(1e-9, B.m_d * (1 - B.x_d)), rp);
                const double Qlt = rateExchanger(hotSide, coldSide, h8, m, h2, mc, UAlt);
                h6New = h8 - Qlt / m;
                Qrec = Qht + Qlt;
                e.h8 = h8;
                e.h2b = h2 + Qlt / mc;
                const double mixed = (1 - x) * e.h2b + x * h7;
                e.h2c = mixed;
                hMix += 0.8 * (mixed - hMix);
            } else if (hasRecuperator) {
                Qrec = rateExchanger(hotSide, coldSide, h4mix, m, h2, m, B.UAr * std::pow(rp, 0.8));
                h5 = h2 + Qrec / m;
                h6New = h4mix - Qrec / m;
            }
            e.h5 = h5;
            e.Q_recuperator = Qrec;

            // Heater; its CO2 side at the heater inlet pressure.
            double ht = B.h3_d;
            try {
                ht = OffDesignProps::TP(c.turbineInletTemperature, P_heaterOut).h;
            } catch (const CO2Error&) {
            }
            double h3New = ht;
            e.heatSourceBypass = 0;
            e.fuelInput = 0;
            e.hotOutletTemperature = 0;
            if (B.combustion) {
                const Combustion& comb = *B.combustion;
                double T5 = B.T1_d;
                try {
                    T5 = OffDesignProps::PH(P_heaterIn, h5).T;
                } catch (const CO2Error&) {
                }
                const double Tstack = T5 + B.flueExitApproach;
                const double qf =
                    (1 + comb.airPerFuel) * (comb.flueEnthalpy(comb.adiabaticTemperature) - comb.flueEnthalpy(Tstack));
                e.fuelInput = qf > 0 ? m * (ht - h5) / qf * comb.lhvMolar / comb.fuelMolarMass : 0.0;
                e.hotOutletTemperature = Tstack;
            } else if (B.hot) {
                const HeatFluid& hot = *B.hot;
                const double hHotIn = hot.enthalpy(c.heatSourceTemperature);
                const double mh = B.mHot_d * c.heatSourceFlowFraction;
                const double UA = scaledUA(B.UAh, rp, c.heatSourceFlowFraction);
                // The CO2 side on the heater outlet isobar, where the turbine
                // inlet temperature is held and where the cycle sized it.
                const double Q = rateExchanger(ExchangerStream::fluid(hot), ExchangerStream::co2(P_heaterOut), hHotIn,
                                               mh, h5, m, UA);
                const double ha = h5 + Q / m;
                if (c.holdTurbineInletTemperature && ha > ht && Q > 0) {
                    h3New = ht;
                    e.heatSourceBypass = 1 - (ht - h5) / (ha - h5);
                } else {
                    h3New = ha;
                }
                // Without heat-source flow the heater takes no duty and there
                // is no return temperature to report.
                e.hotOutletTemperature = mh > 0 ? hot.temperature(hHotIn - m * (h3New - h5) / mh) : 0.0;
            }

            h3 += 0.85 * (h3New - h3);
            h6 += 0.85 * (h6New - h6);
            if (pass >= 3 && std::abs(h3New - h3Old) < 30 && std::abs(h6New - h6Old) < 30 &&
                (!splitShaft || relativePintChange < 1e-4)) {
                break;
            }
        }

        // Turbine swallowing flow at the settled inlet state.
        const double P_turbineIn = e.P_turbineIn;
        const double rho3 = OffDesignProps::PH(P_turbineIn, h3).rho;
        const double pr = P_e / P_turbineIn;
        e.residual = phi * std::sqrt(std::max(0.0, 1 - pr * pr) * rho3 * P_turbineIn) - mT;

        e.h3 = h3;
        e.h6 = h6;
        e.W_compressor = (1 - x) * m * (e.h2 - h1);
        e.W_recompressor = recompression ? x * m * (e.h7 - h6AtPassStart) : 0.0;
        e.W_turbine = mT * (h3 - e.h4);
        e.Q_heater = m * (h3 - e.h5);
        e.split = recompression ? x : 0.0;
        e.intermediatePressure = splitShaft ? P_int : 0.0;

        warm.h3 = h3;
        warm.h6 = h6;
        warm.x = x;
        warm.hMix = hMix;
        warm.P_int = P_int;
        return e;
    } catch (const CO2Error&) {
        return std::nullopt;
    }
}

} // namespace OffDesignSolver
