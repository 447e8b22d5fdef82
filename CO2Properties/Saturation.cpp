#include "CO2Properties/Saturation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "CO2Properties/DensitySolve.hpp"
#include "CO2Properties/HelmholtzAtTau.hpp"

namespace CO2 {
namespace {

// Six-term ancillary equations fitted to the Span-Wagner saturation line;
// they give start values and the branch choice, never a converged result.
struct Ancillary {
    std::array<double, 6> n;
    std::array<double, 6> t;
};
constexpr Ancillary psatAncillary{
    {-5.867399337600407, -7.10969550015274, 11.022781986239263, 4.8260764050219995,
     -6.240803382557819, -6.7009642572439},
    {0.983, 1.322, 1.488, 2.807, 3.571, 1.941}};
constexpr Ancillary liquidAncillary{
    {0.861951794789174, 5.535795098719573, -21.766373764605415, 20.01416999278327,
     -2.2218647220786862, 888.2387848519858},
    {0.264, 0.672, 0.986, 1.092, 1.714, 9.902}};
constexpr Ancillary vaporAncillary{
    {-1.1635587811569494, -3.64216164754343, 2.7773118075713237, -3.2573848494624533,
     -1.9739104682508852, -16.057319994659142},
    {0.306, 0.569, 0.677, 0.891, 3.206, 6.093}};

double ancillarySum(const Ancillary& a, double T) {
    const double theta = 1.0 - T / Tc;
    // theta^t as exp(t ln theta): one logarithm for all six terms. theta = 0
    // (T = Tc) gives ln 0 = -inf and every power 0, as the real power would.
    const double lnTheta = std::log(theta);
    double sum = 0;
    for (std::size_t i = 0; i < a.n.size(); ++i) sum += a.n[i] * std::exp(a.t[i] * lnTheta);
    return sum;
}

struct PhaseValues {
    double p;       // Pa
    double g;       // J/kg, Gibbs energy less its part that depends on T alone
    double dpdrho;  // Pa m3/kg
};

// g = h - T s = RT (1 + phi0 + phir + delta phir_d). The terms of phi0 other
// than ln delta depend on T alone and cancel in gL - gV, so only the residual
// delta derivatives are needed.
PhaseValues phaseValues(const HelmholtzAtTau& at, double T, double rho) {
    const double delta = rho / rhoc;
    const HelmholtzDerivatives f = at.deltaDerivatives(delta);
    const double RT = R * T;
    return {rho * RT * (1.0 + delta * f.phir_d), RT * (1.0 + std::log(delta) + f.phir + delta * f.phir_d),
            RT * (1.0 + 2.0 * delta * f.phir_d + delta * delta * f.phir_dd)};
}

[[noreturn]] void throwNoConvergence(double T) {
    throw CO2Error::noConvergence(UnitMessage("saturation at T = {}", {quantityValue(T, Quantity::temperature)}));
}

double limitStep(double step, double limit) {
    return std::fabs(step) > limit ? std::copysign(limit, step) : step;
}

struct SaturationCache {
    std::mutex lock;
    std::unordered_map<double, SatCore> entries;
};

SaturationCache& saturationCache() {
    static SaturationCache cache;
    return cache;
}

constexpr std::size_t saturationCacheLimit = 4096;

// Up to this pressure the ancillary start lies close enough to the solution
// (within a millikelvin, the densities within a few parts in 1e4) for a
// Newton iteration on all three unknowns to settle in two or three passes.
// Nearer the critical point the two phases grow alike, the iteration's
// denominator sL - sV goes to zero, and the refinement below solves it.
constexpr double jointSaturationLimit = 7.3e6; // Pa

// The state at (T + dT, rho + dRho) to first order from c, for a step so
// small that its square is below rounding: p is the pressure solved for.
Core stepped(const Core& c, double dT, double dRho, double p) {
    Core out = c;
    const double T = c.T;
    const double rho = c.rho;
    out.T = T + dT;
    out.rho = rho + dRho;
    out.p = p;
    out.h += (c.cv + c.dpdT / rho) * dT + (c.dpdrho - T * c.dpdT / rho) / rho * dRho;
    out.s += c.cv / T * dT - c.dpdT / (rho * rho) * dRho;
    out.u += c.cv * dT + (c.p - T * c.dpdT) / (rho * rho) * dRho;
    return out;
}

// Saturation at p by Newton's method on (T, rhoL, rhoV) together: equal
// pressures pL = pV = p and equal Gibbs energies. Eliminating the densities
// leaves for the temperature step the Clausius-Clapeyron form
//   dT = ((gL - gV) - (pL - p)/rhoL + (pV - p)/rhoV) / (sL - sV),
// so each pass costs the two states at one temperature. Nothing when the
// iteration leaves the stable branches or does not settle; the refinement by
// temperature then decides.
std::optional<SatCore> jointSaturation(double p, double T, Core L, Core V) {
    double previous = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < 12; ++pass) {
        if (!(L.dpdrho > 0.0) || !(V.dpdrho > 0.0) || !(L.rho > V.rho)) return std::nullopt;
        const double fL = L.p - p;
        const double fV = V.p - p;
        const double dg = (L.h - T * L.s) - (V.h - T * V.s);
        const double ds = L.s - V.s;
        if (!(std::fabs(ds) > 0.0)) return std::nullopt;
        const double dT = (dg - fL / L.rho + fV / V.rho) / ds;
        const double dL = (-fL - L.dpdT * dT) / L.dpdrho;
        const double dV = (-fV - V.dpdT * dT) / V.dpdrho;
        if (!std::isfinite(dT) || !std::isfinite(dL) || !std::isfinite(dV)) return std::nullopt;
        const double size = std::max({std::fabs(dT) / T, std::fabs(dL) / L.rho, std::fabs(dV) / V.rho});
        // Newton's method squares the error: from the steps so far the one
        // after this would be about size^2 / previous^2 times this one. When
        // that is below a part in 1e12 (or the step itself is), take this
        // step to first order instead of forming the states once more; the
        // start's few parts in 1e4 then need one pass.
        if (size <= 1e-12 || (size <= 1e-6 && size * size * size <= 1e-12 * previous * previous)) {
            const double Tn = T + dT;
            if (!(Ttriple <= Tn && Tn < Tc)) return std::nullopt;
            return SatCore{Tn, p, stepped(L, dT, dL, p), stepped(V, dT, dV, p)};
        }
        previous = size;
        const double r = std::max({1.0, std::fabs(dT) / 0.5, std::fabs(dL) / (0.2 * L.rho),
                                   std::fabs(dV) / (0.5 * V.rho)});
        T += dT / r;
        if (!(Ttriple <= T && T < Tc)) return std::nullopt;
        const HelmholtzAtTau at(Tc / T);
        L = core(T, L.rho + dL / r, at);
        V = core(T, V.rho + dV / r, at);
    }
    return std::nullopt;
}

} // namespace

double ancillaryPsat(double T) { return pc * std::exp(Tc / T * ancillarySum(psatAncillary, T)); }

double ancillarySaturationTemperature(double p) {
    // ln(ps/pc) = (Tc/T) S(theta), S = sum n_i theta^t_i, theta = 1 - T/Tc;
    // d ln ps / dT = -(Tc/T^2) S - (1/T) sum n_i t_i theta^(t_i - 1).
    // Start from ln(ps/pc) = 6.58 (1 - Tc/T), the corresponding-states form
    // for the acentric factor of CO2 (0.225).
    const double lnRatio = std::log(p / pc);
    double T = std::clamp(Tc / (1.0 - lnRatio / 6.58), Ttriple, Tc);
    for (int pass = 0; pass < 30; ++pass) {
        const double theta = 1.0 - T / Tc;
        if (!(theta > 0.0)) break;
        const double lnTheta = std::log(theta);
        double S = 0, dS = 0;
        for (std::size_t i = 0; i < psatAncillary.n.size(); ++i) {
            const double term = psatAncillary.n[i] * std::exp(psatAncillary.t[i] * lnTheta);
            S += term;
            dS += psatAncillary.t[i] * term / theta;
        }
        const double f = Tc / T * S - lnRatio;
        const double slope = -Tc / (T * T) * S - dS / T;
        if (!(slope < 0.0) && !(slope > 0.0)) break;
        const double step = f / slope;
        T = std::clamp(T - step, Ttriple, Tc * (1.0 - 1e-12));
        // Quadratic convergence: after a step below 1e-8 K the error is far
        // below rounding.
        if (std::fabs(step) < 1e-8) break;
    }
    return T;
}

double ancillaryLiquidDensity(double T) { return rhoc * (1.0 + ancillarySum(liquidAncillary, T)); }

double ancillaryVaporDensity(double T) { return rhoc * std::exp(Tc / T * ancillarySum(vaporAncillary, T)); }

SaturationSolution saturationSolveT(double T) {
    if (!(Tmin <= T && T < Tc)) {
        throw CO2Error::outOfRange({Quantity::temperature, T, Tmin, Tc}, "saturation temperature",
                                   "must be from the triple point {} to below the critical point {}");
    }
    double rhoL = ancillaryLiquidDensity(T);
    double rhoV = ancillaryVaporDensity(T);
    // Within a micro-kelvin of the critical point the two phases cannot be told
    // apart numerically; the ancillaries are the best answer there.
    if (Tc - T < 1e-6) return {ancillaryPsat(T), rhoL, rhoV};

    const HelmholtzAtTau at(Tc / T);
    double previousStep = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < 100; ++pass) {
        const PhaseValues L = phaseValues(at, T, rhoL);
        const PhaseValues V = phaseValues(at, T, rhoV);
        const double f1 = L.p - V.p;
        const double f2 = L.g - V.g;
        // Jacobian of (pL - pV, gL - gV) in (rhoL, rhoV); dg/drho = (dp/drho)/rho.
        const double j11 = L.dpdrho;
        const double j12 = -V.dpdrho;
        const double j21 = L.dpdrho / rhoL;
        const double j22 = -V.dpdrho / rhoV;
        const double det = j11 * j22 - j12 * j21;
        if (det == 0.0 || !std::isfinite(det)) break;
        double dL = -(f1 * j22 - j12 * f2) / det;
        double dV = -(j11 * f2 - j21 * f1) / det;
        dL = limitStep(dL, 0.2 * rhoL);
        dV = limitStep(dV, 0.5 * rhoV);
        rhoL += dL;
        rhoV += dV;
        if (std::fabs(dL) < 1e-13 * rhoL && std::fabs(dV) < 1e-13 * rhoV) {
            return {phaseValues(at, T, rhoL).p, rhoL, rhoV};
        }
        // Near the critical point the Jacobian is ill-conditioned and the
        // steps settle at a rounding floor of about 1e-12 instead of falling
        // below 1e-13. Steps that are small and no longer shrinking are that
        // floor: the solution is as converged as it will get.
        const double step = std::max(std::fabs(dL) / rhoL, std::fabs(dV) / rhoV);
        if (step < 1e-10 && step > 0.5 * previousStep) return {phaseValues(at, T, rhoL).p, rhoL, rhoV};
        previousStep = step;
    }
    const double pL = phaseValues(at, T, rhoL).p;
    const double pV = phaseValues(at, T, rhoV).p;
    if (std::fabs(pL - pV) / pL < 1e-8 && rhoL > rhoV) return {(pL + pV) / 2.0, rhoL, rhoV};
    throwNoConvergence(T);
}

SatCore saturationCoreAtP(double p) { return saturationCoreAtP(p, nullptr); }

SatCore saturationCoreAtP(double p, const SaturationStart* start) {
    if (!(psatMin <= p && p < pc)) {
        throw CO2Error::outOfRange({Quantity::pressure, p, psatMin, pc}, "saturation pressure",
                                   "must be from the triple point {} to below the critical pressure {}");
    }
    SaturationCache& cache = saturationCache();
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        const auto found = cache.entries.find(p);
        if (found != cache.entries.end()) return found->second;
    }

    const auto remember = [&](const SatCore& entry) {
        std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.entries.size() > saturationCacheLimit) cache.entries.clear();
        cache.entries.insert_or_assign(p, entry);
    };

    // The ancillary vapour pressure inverted (Newton with its analytic slope).
    double T = start ? start->T : ancillarySaturationTemperature(p);
    if (ptriple <= p && p < jointSaturationLimit) {
        std::optional<SatCore> joint;
        if (start) {
            joint = jointSaturation(p, T, start->L, start->V);
        } else if (Ttriple <= T && T < Tc) {
            const HelmholtzAtTau at(Tc / T);
            joint = jointSaturation(p, T, core(T, ancillaryLiquidDensity(T), at),
                                    core(T, ancillaryVaporDensity(T), at));
        }
        if (joint) {
            remember(*joint);
            return *joint;
        }
    }
    T = std::min(T, 304.12819989999997);

    SaturationSolution sat = saturationSolveT(T);
    // Clausius-Clapeyron refinement on the equation of state.
    double previousStep = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < 30; ++pass) {
        if (Tc - T < 1e-6) break;
        const HelmholtzAtTau at(Tc / T);
        const Core L = core(T, sat.rhoL, at);
        const Core V = core(T, sat.rhoV, at);
        const double slope = (V.s - L.s) / (1.0 / sat.rhoV - 1.0 / sat.rhoL);
        const double dT = (sat.p - p) / slope;
        T = std::clamp(T - dT, Ttriple, 304.12819999);
        sat = saturationSolveT(T);
        if (std::fabs(dT) < 1e-11) break;
        // Close to the critical point the vapour pressure carries rounding
        // noise worth more than 1e-11 K; steps that no longer shrink are it.
        if (std::fabs(dT) < 1e-8 && std::fabs(dT) > 0.5 * previousStep) break;
        previousStep = std::fabs(dT);
    }

    const HelmholtzAtTau at(Tc / T);
    const SatCore entry{T, p, core(T, sat.rhoL, at), core(T, sat.rhoV, at)};
    remember(entry);
    return entry;
}

std::size_t saturationCacheSize() {
    SaturationCache& cache = saturationCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    return cache.entries.size();
}

CO2Saturation saturationAtT(double T) {
    const SaturationSolution sat = saturationSolveT(T);
    const HelmholtzAtTau helmholtz(Tc / T);
    CO2Saturation record{T, sat.p, makeState(CO2Phase::liquid, T, sat.rhoL, helmholtz),
                         makeState(CO2Phase::gas, T, sat.rhoV, helmholtz)};
    record.liquid.p = sat.p;
    record.liquid.quality = 0.0;
    record.vapor.p = sat.p;
    record.vapor.quality = 1.0;
    return record;
}

double saturationTemperature(double p) { return saturationCoreAtP(p).T; }

CO2Saturation saturationAtP(double p) { return saturationAtT(saturationCoreAtP(p).T); }

} // namespace CO2
