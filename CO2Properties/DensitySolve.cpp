#include "CO2Properties/DensitySolve.hpp"

#include <algorithm>
#include <cmath>
#include <limits>


#include "CO2Properties/Helmholtz.hpp"
#include "CO2Properties/HelmholtzAtTau.hpp"
#include "CO2Properties/Saturation.hpp"

namespace CO2 {
namespace {

constexpr double rhoLow = 1e-10;    // kg/m3, lower end of every density bracket
constexpr double rhoHigh = 1800.0;  // kg/m3, above the densest state of the valid range
constexpr double liquidStartCap = 1782.0;
// Start density above the critical pressure: half the critical density, a
// safe side of the supercritical inflection for the Newton iteration.
constexpr double supercriticalStartFloor = 233.8;

struct PressureSlope {
    double p;       // Pa
    double dpdrho;  // Pa m3/kg
};

// Pressure and its density slope on the residual part at a fixed temperature.
class PressureAtT {
public:
    PressureAtT(double T, const HelmholtzAtTau& at) : RT_(R * T), at_(at) {}

    PressureSlope at(double rho) const {
        const double delta = rho / rhoc;
        const HelmholtzDerivatives f = at_.deltaDerivatives(delta);
        return {rho * RT_ * (1.0 + delta * f.phir_d),
                RT_ * (1.0 + 2.0 * delta * f.phir_d + delta * delta * f.phir_dd)};
    }

private:
    double RT_;
    const HelmholtzAtTau& at_;
};

// Start density of a gas: the virial series truncated after the third
// coefficient, Z = 1 + B rho + C rho^2, solved for rho by a few Newton steps
// from the ideal gas. Much closer than the ideal gas wherever Z departs from 1;
// where the truncated series has no usable root the ideal gas is kept.
double virialStart(double rhoIdeal, const HelmholtzAtTau& at) {
    const HelmholtzAtTau::Virial v = at.lowDensityLimit();
    const double target = rhoIdeal / rhoc;  // p / (rhoc R T)
    double delta = target;
    for (int pass = 0; pass < 4; ++pass) {
        // phir_d(delta) = phir_d(0) + delta phir_dd(0) + ...
        const double f = delta * (1.0 + delta * (v.phir_d + delta * v.phir_dd)) - target;
        const double slope = 1.0 + delta * (2.0 * v.phir_d + delta * 3.0 * v.phir_dd);
        if (!(slope > 0.0)) return rhoIdeal;
        delta -= f / slope;
    }
    return delta > 0.0 && std::isfinite(delta) ? delta * rhoc : rhoIdeal;
}

// Start density of a compressed liquid above a point (rho0, p0) of slope
// dp/drho: the Murnaghan form rho = rho0 (1 + K' (p - p0) / K0)^(1/K') with the
// bulk modulus K0 = rho0 dp/drho and a pressure derivative K' typical of
// liquids. The Newton step rho0 + (p - p0) / (dp/drho) from the same point
// overshoots, since the pressure of a liquid rises ever faster with density.
double liquidStart(double rho0, double p0, double slope, double p) {
    // K' = 10 gave the fewest Newton passes over the liquid range
    // (216.592-303.6 K, up to 800 MPa).
    constexpr double kPrime = 10.0;
    const double x = (p - p0) / (rho0 * std::max(1.0, slope));
    return std::min(liquidStartCap, rho0 * std::pow(1.0 + kPrime * x, 1.0 / kPrime));
}

} // namespace

bool quadraticallyConverged(double step, double previousStep, double tol) {
    // Newton steps s(k+1) = C s(k)^2: the step after this one is about
    // step^3 / previousStep^2. Only well inside the quadratic regime (each
    // step at most a thousandth of the last) is that estimate trusted.
    if (!std::isfinite(previousStep) || !(step <= 1e-3 * previousStep)) return false;
    const double ratio = step / previousStep;
    return step * ratio * ratio <= 1e-2 * tol;
}

void checkTemperatureAndPressure(double T, double p) {
    if (!(Tmin <= T && T <= Tmax)) {
        throw CO2Error::outOfRange({Quantity::temperature, T, Ttriple, Tmax}, "temperature", "is outside {} to {}");
    }
    if (!(0.0 < p && p <= pmax)) {
        throw CO2Error::outOfRange({Quantity::pressure, p, 0.0, pmax}, "pressure", "is outside {} to {}");
    }
}

DensityResult densityTP(double T, double p, std::optional<double> start) {
    checkTemperatureAndPressure(T, p);
    return densityTP(T, p, start, HelmholtzAtTau(Tc / T));
}

DensityResult densityTP(double T, double p, std::optional<double> start, const HelmholtzAtTau& helmholtz) {
    checkTemperatureAndPressure(T, p);
    const double rhoIdeal = p / (R * T);
    const PressureAtT pressureAt(T, helmholtz);

    double lo = rhoLow;
    double hi = rhoHigh;
    double rho = rhoIdeal;
    bool liquidSide = false;
    bool chosen = false;
    if (T >= Tc) {
        // A caller's start inside the bracket replaces the default below; the
        // virial start is formed only when it will be used.
        const bool startUsable = start && lo < *start && *start < hi;
        rho = p > pc ? std::max(supercriticalStartFloor, rhoIdeal)
                     : (startUsable ? rhoIdeal : virialStart(rhoIdeal, helmholtz));
        chosen = true;
    } else {
        const double ps = ancillaryPsat(T);
        if (Tc - T > 0.5 && std::fabs(p - ps) > 0.01 * ps) {
            // Clearly away from the saturation line: bracket from the ancillaries.
            if (p > ps) {
                const double rho0 = 0.98 * ancillaryLiquidDensity(T);
                const PressureSlope at0 = pressureAt.at(rho0);
                if (p > at0.p && at0.dpdrho > 0.0) {
                    lo = rho0;
                    rho = liquidStart(rho0, at0.p, at0.dpdrho, p);
                    liquidSide = true;
                    chosen = true;
                }
            } else {
                const double rho1 = 1.02 * ancillaryVaporDensity(T);
                const PressureSlope at1 = pressureAt.at(rho1);
                if (p < at1.p && at1.dpdrho > 0.0) {
                    hi = rho1;
                    rho = std::min(rho1, virialStart(rhoIdeal, helmholtz));
                    chosen = true;
                }
            }
        }
        if (!chosen) {
            const SaturationSolution sat = saturationSolveT(T);
            if (sat.p < p) {
                lo = sat.rhoL;
                hi = rhoHigh;
                rho = liquidStart(sat.rhoL, sat.p, pressureAt.at(sat.rhoL).dpdrho, p);
                liquidSide = true;
            } else {
                lo = rhoLow;
                hi = sat.rhoV;
                rho = std::min(sat.rhoV, virialStart(rhoIdeal, helmholtz));
                liquidSide = false;
            }
        }
    }
    if (start && lo < *start && *start < hi) rho = *start;
    rho = std::clamp(rho, lo, hi);

    double fref = std::numeric_limits<double>::infinity();
    double previousNewtonStep = std::numeric_limits<double>::infinity();
    for (int pass = 1; pass <= 200; ++pass) {
        const PressureSlope at = pressureAt.at(rho);
        const double f = at.p - p;
        if (f == 0.0) return {liquidSide, rho};
        if (f < 0.0) {
            lo = rho;
        } else {
            hi = rho;
        }
        const double tol = std::fabs(rho) > 1e-30 ? 1e-12 * std::fabs(rho) : 1e-42;
        const double newton = rho - f / at.dpdrho;
        const bool newtonUsable = at.dpdrho > 0.0 && std::isfinite(newton);
        // A Newton step below the tolerance is convergence, even when it
        // rounds onto the bracket end that rho has just become (it would
        // otherwise be refused as not strictly inside and bisected from afar).
        if (newtonUsable && std::fabs(newton - rho) <= tol) return {liquidSide, newton};
        const bool newtonInside = newtonUsable && lo < newton && newton < hi;
        if (newtonInside && quadraticallyConverged(std::fabs(newton - rho), previousNewtonStep, tol)) {
            return {liquidSide, newton};
        }
        double next = newtonInside ? newton : 0.5 * (lo + hi);
        if (pass % 4 == 0) {
            // Not halving the residual every four passes: bisect.
            if (std::fabs(f) > 0.5 * fref) next = 0.5 * (lo + hi);
            fref = std::fabs(f);
        }
        if (std::fabs(next - rho) <= tol) return {liquidSide, next};
        if (hi - lo <= tol) return {liquidSide, 0.5 * (lo + hi)};
        previousNewtonStep = next == newton ? std::fabs(newton - rho) : std::numeric_limits<double>::infinity();
        rho = next;
    }
    throw CO2Error::noConvergence(UnitMessage(
        "density at T = {}, p = {}", {quantityValue(T, Quantity::temperature), quantityValue(p, Quantity::pressure)}));
}

} // namespace CO2
