#include "CO2Properties/WarmStart.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "CO2Properties/DensitySolve.hpp"
#include "CO2Properties/Helmholtz.hpp"
#include "CO2Properties/HelmholtzAtTau.hpp"
#include "CO2Properties/Saturation.hpp"

namespace CO2 {
namespace {

// A last Newton step of at most firstOrderStep (relative) is taken to first
// order instead of evaluating the state once more: what it leaves is of the
// order of its square times the curvature. Over the states of the plant
// transients (compressor inlet near the critical point to turbine inlet)
// such a step left at most 2e-12 of the density and 3e-13 of the enthalpy
// at fixed T, and 4e-14 of T, density and enthalpy on the joint (T, rho)
// iteration: what the ordinary solves leave themselves. cp, taken before the
// step, moves with it by up to about 6 (cp/cv)^2 times its size there; the
// step is kept to cpStep/(cp/cv)^2 so that cp stays within 1e-7 (the
// (p, s) solve, too, takes cp before a first-order last step).
constexpr double firstOrderStep = 1e-7;
constexpr double cpStep = 1e-8;
constexpr int passes = 6;

// Where the equation of state has one stable root at (T, p) that a Newton
// iteration cannot leave for another: above the critical temperature, and
// above the critical pressure on the liquid side of the dome (by the
// ancillary liquid density, with the margin the (p, s) solve uses).
bool singleRoot(double T, double p, double rho) {
    if (T >= Tc) return true;
    return p >= pc && rho > 0.98 * ancillaryLiquidDensity(T);
}

void hold(WarmStart& warm, const Core& c, double T, double p, double rho, double s) {
    warm = {true, T, p, rho, s, c.cv, c.dpdT, c.dpdrho};
}

// (dh/drho)_T and (ds/drho)_T at c.
double hRho(const Core& c) { return (c.dpdrho - c.T * c.dpdT / c.rho) / c.rho; }
double sRho(const Core& c) { return -c.dpdT / (c.rho * c.rho); }

std::optional<CO2Thermo> followTP(double T, double p, WarmStart& warm) {
    if (!warm.valid || !(warm.dpdrho > 0.0)) return std::nullopt;
    // The density moved along the slopes of the last state.
    double rho = warm.rho + (p - warm.p - warm.dpdT * (T - warm.T)) / warm.dpdrho;
    const HelmholtzAtTau at(Tc / T);
    for (int pass = 0; pass < passes; ++pass) {
        if (!(rho > 0.0) || !std::isfinite(rho) || !singleRoot(T, p, rho)) return std::nullopt;
        const Core c = core(T, rho, at);
        if (!(c.dpdrho > 0.0)) return std::nullopt;
        const double step = (p - c.p) / c.dpdrho;
        const double gamma = c.cp / c.cv;
        if (std::fabs(step) <= firstOrderStep * rho && std::fabs(step) * gamma * gamma <= cpStep * rho) {
            const double r = rho + step;
            if (!singleRoot(T, p, r)) return std::nullopt;
            const double s = c.s + sRho(c) * step;
            hold(warm, c, T, p, r, s);
            return CO2Thermo{T, p, r, c.h + hRho(c) * step, s, c.cp, classifyPhase(T, p, false), std::nullopt};
        }
        rho += step;
    }
    return std::nullopt;
}

std::optional<CO2Thermo> followPS(double p, double s, WarmStart& warm) {
    if (!warm.valid || !(0.0 < p && p <= pmax) || !std::isfinite(s)) return std::nullopt;
    // Temperature and density moved along the slopes of the last state to the
    // new pressure and entropy.
    const double sT0 = warm.cv / warm.T;
    const double sRho0 = -warm.dpdT / (warm.rho * warm.rho);
    const double det0 = warm.dpdT * sRho0 - warm.dpdrho * sT0;
    if (det0 == 0.0 || !std::isfinite(det0)) return std::nullopt;
    const double dp = p - warm.p;
    const double ds = s - warm.s;
    double T = warm.T + (dp * sRho0 - warm.dpdrho * ds) / det0;
    double rho = warm.rho + (warm.dpdT * ds - sT0 * dp) / det0;
    // The joint Newton iteration of the (p, s) solve on (T, rho).
    for (int pass = 0; pass < passes; ++pass) {
        if (!(Ttriple <= T && T <= Tmax) || !(rho > 0.0) || !std::isfinite(rho)) return std::nullopt;
        if (!singleRoot(T, p, rho)) return std::nullopt;
        const Core c = core(T, rho, HelmholtzAtTau(Tc / T));
        if (!(c.dpdrho > 0.0)) return std::nullopt;
        const double f1 = c.p - p;
        const double f2 = c.s - s;
        const double yT = c.cv / T;
        const double yRho = sRho(c);
        const double det = c.dpdT * yRho - c.dpdrho * yT;
        if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
        const double dT = (-f1 * yRho + c.dpdrho * f2) / det;
        const double dRho = (-c.dpdT * f2 + yT * f1) / det;
        if (!std::isfinite(dT) || !std::isfinite(dRho)) return std::nullopt;
        const double size = std::max(std::fabs(dT) / T, std::fabs(dRho) / rho);
        const double gamma = c.cp / c.cv;
        if (size <= firstOrderStep && size * gamma * gamma <= cpStep) {
            const double Tn = T + dT;
            const double rn = rho + dRho;
            if (!(Ttriple <= Tn && Tn <= Tmax) || !singleRoot(Tn, p, rn)) return std::nullopt;
            const double h = c.h + (c.cv + c.dpdT / rho) * dT + hRho(c) * dRho;
            const double sn = c.s + yT * dT + yRho * dRho;
            hold(warm, c, Tn, p, rn, sn);
            return CO2Thermo{Tn, p, rn, h, sn, c.cp, classifyPhase(Tn, p, rn > rhoc), std::nullopt};
        }
        // Steps limited as in the (p, s) solve.
        const double r = std::max({1.0, std::fabs(dT) / (0.1 * T), std::fabs(dRho) / (0.3 * rho)});
        T += dT / r;
        rho += dRho / r;
    }
    return std::nullopt;
}

} // namespace

CO2Thermo thermoTP(double T, double p, WarmStart& warm) {
    checkTemperatureAndPressure(T, p);
    if (const std::optional<CO2Thermo> followed = followTP(T, p, warm)) return *followed;
    // The ordinary solve, its state kept for the next start.
    warm.valid = false;
    const HelmholtzAtTau at(Tc / T);
    const DensityResult density = densityTP(T, p, std::nullopt, at);
    const Core c = core(T, density.rho, at);
    hold(warm, c, T, p, density.rho, c.s);
    return {T, p, density.rho, c.h, c.s, c.cp, classifyPhase(T, p, density.liquidSide), std::nullopt};
}

CO2Thermo thermoPS(double p, double s, WarmStart& warm) {
    if (const std::optional<CO2Thermo> followed = followPS(p, s, warm)) return *followed;
    warm.valid = false;
    const CO2Thermo thermo = CO2::thermoPS(p, s);
    if (!thermo.quality) hold(warm, core(thermo.T, thermo.rho), thermo.T, p, thermo.rho, thermo.s);
    return thermo;
}

} // namespace CO2
