// State constructors from (T, p), (T, rho), (T, x) and (p, x), and the
// completion of light states.
#include <cmath>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/DensitySolve.hpp"
#include "CO2Properties/Helmholtz.hpp"
#include "CO2Properties/HelmholtzAtTau.hpp"
#include "CO2Properties/Saturation.hpp"
#include "CO2Properties/Transport.hpp"
#include "EngineeringUnits/NumberText.hpp"

namespace CO2 {
namespace {

// The range test is negated so that a NaN quality, for which both comparisons are false, is
// rejected too; 0 and 1 themselves pass.
void checkQuality(double x) {
    if (!(0.0 <= x && x <= 1.0)) throw CO2Error::outOfRange("quality " + NumberText::shortest(x));
}

// Saturated liquid and vapour mixed by mass at quality x; p is the vapour
// pressure at T.
CO2State mixture(double T, double x, const SaturationSolution& sat) {
    const HelmholtzAtTau helmholtz(Tc / T);
    const Core L = core(T, sat.rhoL, helmholtz);
    const Core V = core(T, sat.rhoV, helmholtz);
    CO2State state;
    state.T = T;
    state.p = sat.p;
    // Volumes add by mass, densities do not: with rhoL = 1000, rhoV = 100 and x = 0.5 this is 1 /
    // (0.005 + 0.0005) = 181.8 kg/m3, not 550.
    state.rho = 1.0 / (x / sat.rhoV + (1.0 - x) / sat.rhoL);
    state.h = (1.0 - x) * L.h + x * V.h;
    state.s = (1.0 - x) * L.s + x * V.s;
    state.u = (1.0 - x) * L.u + x * V.u;
    // The heat capacities, speed of sound and transport values are not set here, so a mixture
    // keeps the defaults of CO2State for them.
    state.phase = CO2Phase::twoPhase;
    state.quality = x;
    return state;
}

bool allFinite(const Core& c) {
    return std::isfinite(c.p) && std::isfinite(c.h) && std::isfinite(c.s) && std::isfinite(c.u) &&
           std::isfinite(c.cp) && std::isfinite(c.cv) && std::isfinite(c.w) &&
           std::isfinite(c.dpdrho) && std::isfinite(c.dpdT);
}

} // namespace

// The liquid flag decides only when both T and p are below critical; T = Tc and p = pc already
// count as supercritical.
CO2Phase classifyPhase(double T, double p, bool liquid) {
    if (T >= Tc) return p >= pc ? CO2Phase::supercritical : CO2Phase::supercriticalGas;
    if (p >= pc) return CO2Phase::supercriticalLiquid;
    return liquid ? CO2Phase::liquid : CO2Phase::gas;
}

CO2State makeState(CO2Phase phase, double T, double rho) { return makeState(phase, T, rho, HelmholtzAtTau(Tc / T)); }

CO2State makeState(CO2Phase phase, double T, double rho, const HelmholtzAtTau& helmholtz) {
    const Core c = core(T, rho, helmholtz);
    const double eta = viscosity(T, rho);
    CO2State state;
    state.T = T;
    state.p = c.p;
    state.rho = rho;
    state.h = c.h;
    state.s = c.s;
    state.u = c.u;
    state.phase = phase;
    state.cp = c.cp;
    state.cv = c.cv;
    state.speedOfSound = c.w;
    state.viscosity = eta;
    state.conductivity = conductivity(T, rho, c.cp, c.cv, c.dpdrho, eta);
    state.drhodpT = 1.0 / c.dpdrho;
    // This is (T (dv/dT)p - v) / cp with v = 1/rho and (dv/dT)p = dpdT / (dpdrho rho^2). For an
    // ideal gas dpdT = rho R and dpdrho = R T, so the bracket is 1/rho - 1/rho = 0.
    state.jouleThomson = (T * c.dpdT / (c.dpdrho * rho * rho) - 1.0 / rho) / c.cp;
    return state;
}

CO2State stateFromThermo(const CO2Thermo& thermo) {
    if (thermo.phase != CO2Phase::twoPhase || !thermo.quality) {
        CO2State state = makeState(thermo.phase, thermo.T, thermo.rho);
        // makeState recomputes p from the density, which can differ slightly from the pressure
        // that was solved for; the state keeps the latter.
        state.p = thermo.p;
        return state;
    }
    // Only T and the quality are carried over: the saturation is solved again at T, so pressure
    // and density come from that solution and not from thermo.
    return mixture(thermo.T, *thermo.quality, saturationSolveT(thermo.T));
}

CO2Thermo thermoTP(double T, double p) {
    checkTemperatureAndPressure(T, p);
    const HelmholtzAtTau helmholtz(Tc / T);
    const DensityResult density = densityTP(T, p, std::nullopt, helmholtz);
    const Core c = core(T, density.rho, helmholtz);
    return {T, p, density.rho, c.h, c.s, c.cp, classifyPhase(T, p, density.liquidSide), std::nullopt};
}

// The same as stateFromThermo(thermoTP(T, p)), with the tau parts formed once.
CO2State stateTP(double T, double p) {
    checkTemperatureAndPressure(T, p);
    const HelmholtzAtTau helmholtz(Tc / T);
    const DensityResult density = densityTP(T, p, std::nullopt, helmholtz);
    CO2State state = makeState(classifyPhase(T, p, density.liquidSide), T, density.rho, helmholtz);
    state.p = p;
    return state;
}

// Below Tc the density is compared with both saturation densities; strictly between them the state
// is a mixture, while a density equal to either one stays single-phase.
CO2State stateTRho(double T, double rho) {
    const auto outOfRange = [&] {
        return CO2Error::outOfRange(UnitMessage(
            "T = {}, rho = {}", {quantityValue(T, Quantity::temperature), quantityValue(rho, Quantity::density)}));
    };
    // An infinite density passes "rho > 0" but has no state.
    if (!(Tmin <= T && T <= Tmax && rho > 0.0 && std::isfinite(rho))) throw outOfRange();
    CO2Phase phase;
    if (T < Tc) {
        const SaturationSolution sat = saturationSolveT(T);
        if (sat.rhoV < rho && rho < sat.rhoL) {
            // Lever rule on specific volume, the inverse of the density formula in mixture: rho =
            // 181.8 between 1000 and 100 gives (0.0055 - 0.001) / (0.01 - 0.001) = 0.5.
            const double x = (1.0 / rho - 1.0 / sat.rhoL) / (1.0 / sat.rhoV - 1.0 / sat.rhoL);
            return mixture(T, x, sat);
        }
        const double p = pressure(T, rho);
        // Densities inside the dome have already returned, so below pc anything not at least rhoL
        // is at most rhoV and therefore gas.
        phase = p >= pc ? CO2Phase::supercriticalLiquid
                        : (rho >= sat.rhoL ? CO2Phase::liquid : CO2Phase::gas);
    } else {
        phase = pressure(T, rho) >= pc ? CO2Phase::supercritical : CO2Phase::supercriticalGas;
    }
    // Far beyond any density the equation covers the terms overflow.
    const HelmholtzAtTau helmholtz(Tc / T);
    // Tested before makeState, so that viscosity and conductivity are not evaluated for a state
    // whose core values overflowed.
    if (!allFinite(core(T, rho, helmholtz))) throw outOfRange();
    return makeState(phase, T, rho, helmholtz);
}

CO2State stateTX(double T, double x) {
    checkQuality(x);
    return mixture(T, x, saturationSolveT(T));
}

CO2State statePX(double p, double x) {
    checkQuality(x);
    // Only T is taken from the pressure solve. The densities and state.p come from one solve at
    // that T, so p may differ from the argument in its last digits.
    const double T = saturationCoreAtP(p).T;
    return mixture(T, x, saturationSolveT(T));
}

} // namespace CO2
