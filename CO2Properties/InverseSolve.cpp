#include "CO2Properties/InverseSolve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "CO2Properties/DensitySolve.hpp"
#include "CO2Properties/Helmholtz.hpp"
#include "CO2Properties/HelmholtzAtTau.hpp"
#include "CO2Properties/Saturation.hpp"
#include "CO2Properties/StartTable.hpp"

namespace CO2 {
namespace {

// Start temperature of a (p, h) or (p, s) solve outside the two-phase band
// when no earlier solve left one.
constexpr double defaultStartT = 600.0;

// Per mode the temperature of this thread's last solve at or above pc, with
// the pressure it was made at and its density there: a solve at the same
// pressure starts its first density solve at that density instead of from
// the default start. Per thread: a process-wide one under a lock was written
// by every solve, and parallel callers queued on it; the start point of one
// thread's solves also no longer depends on what other threads solved.
struct WarmPoint {
    double p = 0;    // Pa
    double rho = 0;  // kg/m3, at (T, p)
};
struct WarmStartPH {
    std::array<std::optional<double>, 2> T;
    std::array<WarmPoint, 2> point{};
};
thread_local WarmStartPH warmPH;

// This thread's last (h, s) result, the start of its next flash.
thread_local std::optional<FlashPoint> warmFlash;

void storeFlashWarmStart(double T, double rho) { warmFlash = FlashPoint{T, rho}; }

const char* propertyName(PropertyMode mode) {
    return mode == PropertyMode::enthalpy ? "enthalpy" : "entropy";
}

double propertyOf(PropertyMode mode, const Core& c) { return mode == PropertyMode::enthalpy ? c.h : c.s; }

// d y / dT at constant p.
double slopeOf(PropertyMode mode, const Core& c) {
    return mode == PropertyMode::enthalpy ? c.cp : c.cp / c.T;
}

CO2Error belowRange(PropertyMode mode) {
    return CO2Error::outOfRange(std::string(propertyName(mode)) +
                                " is below the valid range at this pressure (solid region)");
}
CO2Error aboveRange(PropertyMode mode) {
    return CO2Error::outOfRange(std::string(propertyName(mode)) +
                                " is above the valid range at this pressure");
}

bool isBelowRangeError(const CO2Error& e) {
    return e.isOutOfRange() && e.text().find("below") != std::string::npos;
}

bool isAboveRangeError(const CO2Error& e) {
    return e.isOutOfRange() && e.text().find("above the valid range") != std::string::npos;
}

// Safeguarded Newton step shared by the temperature and pressure searches:
// the Newton point when it is usable and strictly inside the bracket, else the
// midpoint; every fourth pass the midpoint when the residual has not halved.
struct Safeguard {
    double lo;
    double hi;
    double fref = std::numeric_limits<double>::infinity();

    // The next iterate; `converged` is set when the Newton step is already
    // within tol (even if it rounds onto the bracket end x has just become,
    // which would otherwise be refused as not strictly inside).
    double next(int pass, double x, double f, double slope, double tol, bool& converged) {
        if (f < 0.0) {
            lo = x;
        } else {
            hi = x;
        }
        const double newton = x - f / slope;
        const bool usable = slope > 0.0 && std::isfinite(newton);
        converged = usable && std::fabs(newton - x) <= tol;
        if (converged) return newton;
        double step = (usable && lo < newton && newton < hi) ? newton : 0.5 * (lo + hi);
        if (pass % 4 == 0) {
            if (std::fabs(f) > 0.5 * fref) step = 0.5 * (lo + hi);
            fref = std::fabs(f);
        }
        return step;
    }
};

// The side of the saturation dome a solve below pc found its answer on;
// `single` for pressures without a dome.
enum class Side { single, unknown, liquid, gas };

// This thread's last solve per mode: a solve on the same isobar (as an isobar
// table or a heat-exchanger profile asks them, one after the other) starts
// from it. Per thread, so that parallel callers on other isobars do not move it.
struct LastSolve {
    bool valid = false;
    double p = 0;  // Pa
    Core core{};   // the converged state
    Side side = Side::single;
    // The solve before it, when on the same isobar and side.
    std::optional<Core> before;
};
thread_local std::array<LastSolve, 2> lastSolve{};

// Newton start from the known state on the isobar: the first-order step from
// it, with the curvature of T(y) and rho(T) from the solve before it where one
// lies nearby (successive points of a table then start within a few parts in
// 1e8, and one more pass settles them).
void startFrom(const LastSolve& known, PropertyMode mode, double y, double& T0, std::optional<double>& startRho,
               Core& last, std::optional<double>& rhoGuess) {
    const Core& c = known.core;
    const double g = 1.0 / std::max(1e-9, slopeOf(mode, c)); // dT/dy
    const double dy = y - propertyOf(mode, c);
    T0 = c.T + g * dy;
    startRho = c.rho;
    last = c;
    if (!known.before) return;
    const Core& b = *known.before;
    const double dyKnown = propertyOf(mode, c) - propertyOf(mode, b);
    if (!(std::fabs(dy) <= 3.0 * std::fabs(dyKnown)) || dyKnown == 0.0) return;
    const double gBefore = 1.0 / std::max(1e-9, slopeOf(mode, b));
    T0 += 0.5 * (g - gBefore) / dyKnown * dy * dy;
    const double dTKnown = b.T - c.T;
    if (dTKnown == 0.0 || !(c.dpdrho > 0.0)) return;
    const double slope = -c.dpdT / c.dpdrho; // (drho/dT)_p at c
    const double curvature = (b.rho - c.rho - slope * dTKnown) / (dTKnown * dTKnown);
    const double dT = T0 - c.T;
    rhoGuess = c.rho + slope * dT + curvature * dT * dT;
}

// Below this pressure the ancillary saturation line lies within a
// millikelvin and its saturated enthalpies and entropies within 0.1 % of the
// dome width of the equation of state's; above it, up to pc, saturation is
// always solved.
constexpr double ancillarySideLimit = 7.36e6; // Pa
// Targets within this much of the ancillary saturated values count as near
// saturation (J/kg, J/(kg K)): at least twenty times the largest difference
// between the ancillary and the solved saturated values below 7.36 MPa
// (60 J/kg, 0.5 J/(kg K)).
constexpr double ancillaryBand[2] = {2000.0, 10.0};

// Gas or liquid when the target y at p (ptriple <= p < pc) lies clearly beyond
// the ancillary saturated vapour or liquid value; else unknown. Ts is the
// ancillary saturation temperature. The side of the start temperature T0 is
// tried first, so that one side is usually all that is evaluated. When the
// answer is unknown both ancillary states have been formed: they are left in
// `start` for the saturation solve.
Side sideFromAncillaries(PropertyMode mode, double p, double y, double T0, double& Ts,
                         std::optional<SaturationStart>& start) {
    if (!(p < ancillarySideLimit)) return Side::unknown;
    Ts = ancillarySaturationTemperature(p);
    const HelmholtzAtTau at(Tc / Ts);
    const double band = ancillaryBand[static_cast<std::size_t>(mode)];
    Core V{}, L{};
    const auto gas = [&] {
        V = core(Ts, ancillaryVaporDensity(Ts), at);
        return y > propertyOf(mode, V) + band;
    };
    const auto liquid = [&] {
        L = core(Ts, ancillaryLiquidDensity(Ts), at);
        return y < propertyOf(mode, L) - band;
    };
    if (T0 >= Ts) {
        if (gas()) return Side::gas;
        if (liquid()) return Side::liquid;
    } else {
        if (liquid()) return Side::liquid;
        if (gas()) return Side::gas;
    }
    start = SaturationStart{Ts, L, V};
    return Side::unknown;
}

// Whether (T, rho) lies outside the dome on the side a solve at p looks on.
// Above pc (or on the liquid side) a state below Tc is a compressed liquid;
// the equation of state also has roots of rising pressure inside the dome,
// which are not states.
bool onSide(double T, double rho, double p, Side side) {
    if (T >= Tc) return true;
    const bool liquid = side == Side::liquid || p >= pc;
    return liquid ? rho > 0.98 * ancillaryLiquidDensity(T) : rho < 1.02 * ancillaryVaporDensity(T);
}

// Joint Newton iteration on (T, rho) for p(T, rho) = p and y(T, rho) = y from
// (T0, rho0): one evaluation of the equation of state per pass, where the
// iteration on T alone solves the density at every pass. The answer must be
// the stable state on the side found: below Tc a gas stays below the
// saturated vapour density and a liquid (any state above pc) above the
// saturated liquid density (by the ancillaries, with a margin), and the
// pressure must rise with density. Nothing when it leaves the bracket [lo, hi] or does not settle; the
// iteration on T then decides.
std::optional<Core> jointSolve(PropertyMode mode, double p, double y, double T, double rho, double lo, double hi,
                               Side side) {
    double previous = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < 16; ++pass) {
        if (!(lo <= T && T <= hi) || !(rho > 0.0) || !std::isfinite(rho)) return std::nullopt;
        if (!onSide(T, rho, p, side)) return std::nullopt;
        const HelmholtzAtTau at(Tc / T);
        const Core c = core(T, rho, at);
        if (!(c.dpdrho > 0.0)) return std::nullopt;
        const double f1 = c.p - p;
        const double f2 = propertyOf(mode, c) - y;
        const double yT = mode == PropertyMode::enthalpy ? c.cv + c.dpdT / rho : c.cv / T;
        const double yRho = mode == PropertyMode::enthalpy ? (c.dpdrho - T * c.dpdT / rho) / rho
                                                           : -c.dpdT / (rho * rho);
        const double det = c.dpdT * yRho - c.dpdrho * yT;
        if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
        double dT = (-f1 * yRho + c.dpdrho * f2) / det;
        double dRho = (-c.dpdT * f2 + yT * f1) / det;
        if (!std::isfinite(dT) || !std::isfinite(dRho)) return std::nullopt;
        const double size = std::max(std::fabs(dT) / T, std::fabs(dRho) / rho);
        // A step this small, in the quadratic range of the iteration, leaves
        // an error of the order of its square (below 1e-17): take it to first
        // order instead of evaluating the state once more.
        if (size <= 1e-9 && (size <= 1e-2 * previous || size <= 1e-12)) {
            Core stepped = c;
            stepped.T = T + dT;
            stepped.rho = rho + dRho;
            stepped.p = p;
            stepped.h += (c.cv + c.dpdT / rho) * dT + (c.dpdrho - T * c.dpdT / rho) / rho * dRho;
            stepped.s += c.cv / T * dT - c.dpdT / (rho * rho) * dRho;
            return stepped;
        }
        // Steps that stopped shrinking (the rounding floor of an ill-conditioned
        // pair near the critical point): the iteration on T decides.
        if (size < 1e-8 && size > 0.5 * previous) return std::nullopt;
        previous = size;
        const double r = std::max({1.0, std::fabs(dT) / (0.1 * T), std::fabs(dRho) / (0.3 * rho)});
        T += dT / r;
        rho += dRho / r;
    }
    return std::nullopt;
}

} // namespace

CO2Thermo thermoFromPAndProperty(PropertyMode mode, double p, double y) {
    return thermoFromPAndProperty(mode, p, y, nullptr);
}

CO2Thermo thermoFromPAndProperty(PropertyMode mode, double p, double y, SatCore* saturation) {
    if (!(0.0 < p && p <= pmax))
        throw CO2Error::outOfRange({Quantity::pressure, p, 0.0, pmax}, "pressure", "is outside {} to {}");
    // A non-finite target would pass the residual check (its tolerance is
    // relative) or every comparison of the search (NaN); none is in range.
    if (y == -std::numeric_limits<double>::infinity()) throw belowRange(mode);
    if (!std::isfinite(y)) throw aboveRange(mode);

    const auto index = static_cast<std::size_t>(mode);
    LastSolve& mine = lastSolve[index];
    const bool sameIsobar = mine.valid && mine.p == p;

    double lo = Ttriple;
    double hi = Tmax;
    double T0 = 0;
    std::optional<double> startRho;
    std::optional<StartPoint> table;
    std::optional<double> rhoGuess;
    Core last{};
    Side side = Side::single;
    const bool useWarmStart = !(ptriple <= p && p < pc);
    if (!useWarmStart) {
        // Which side of the dome: from this thread's last solve on the same
        // isobar when the target lies beyond it, else from the ancillary
        // equations when the target lies clearly away from saturation; only
        // within a band around the saturated values is saturation solved.
        double Ts = 0;
        std::optional<SaturationStart> satStart;
        side = Side::unknown;
        if (sameIsobar && mine.side == Side::gas && y >= propertyOf(mode, mine.core)) {
            side = Side::gas;
            lo = mine.core.T;
        } else if (sameIsobar && mine.side == Side::liquid && y <= propertyOf(mode, mine.core)) {
            side = Side::liquid;
            hi = mine.core.T;
        } else {
            table = startPoint(mode, p, y);
            side = sideFromAncillaries(mode, p, y, table->T, Ts, satStart);
            if (side == Side::gas) lo = (1.0 - 1e-4) * Ts;
            if (side == Side::liquid) hi = (1.0 + 1e-4) * Ts;
        }
        if (side == Side::unknown) {
            const SatCore sat = saturationCoreAtP(p, satStart ? &*satStart : nullptr);
            if (saturation) *saturation = sat;
            const double yL = propertyOf(mode, sat.L);
            const double yV = propertyOf(mode, sat.V);
            if (yL <= y && y <= yV) {
                const double x = (y - yL) / (yV - yL);
                CO2Thermo mix;
                mix.T = sat.T;
                mix.p = p;
                mix.rho = 1.0 / (x / sat.V.rho + (1.0 - x) / sat.L.rho);
                mix.h = (1.0 - x) * sat.L.h + x * sat.V.h;
                mix.s = (1.0 - x) * sat.L.s + x * sat.V.s;
                mix.phase = CO2Phase::twoPhase;
                mix.quality = x;
                return mix;
            }
            if (y < yL) {
                side = Side::liquid;
                hi = 0.999999999999 * sat.T;
                T0 = sat.T - (yL - y) / std::max(1e-9, slopeOf(mode, sat.L));
            } else {
                side = Side::gas;
                lo = 1.000000000001 * sat.T;
                // The heat capacity of the vapour falls steeply away from
                // saturation, so cp of the saturated vapour is a poor mean slope
                // and its step falls short. A slope 30 % of the way from cv to cp
                // gave the fewest passes over the superheated states below pc.
                Core mean = sat.V;
                mean.cp = sat.V.cv + 0.3 * (sat.V.cp - sat.V.cv);
                T0 = sat.T + (y - yV) / std::max(1e-9, slopeOf(mode, mean));
            }
        } else if (sameIsobar && mine.side == side) {
            startFrom(mine, mode, y, T0, startRho, last, rhoGuess);
        } else {
            if (!table) table = startPoint(mode, p, y);
            T0 = table->T;
        }
    } else if (sameIsobar) {
        startFrom(mine, mode, y, T0, startRho, last, rhoGuess);
    } else {
        std::optional<double> Tw;
        std::optional<double> rhoStart;
        if (warmPH.T[index] && warmPH.point[index].p == p) {
            Tw = *warmPH.T[index];
            rhoStart = warmPH.point[index].rho;
        }
        if (Tw) {
            // An earlier solve on this isobar, before a solve below pc
            // moved this thread's last solve.
            const HelmholtzAtTau atW(Tc / *Tw);
            const double rhoW = densityTP(*Tw, p, rhoStart, atW).rho;
            startFrom(LastSolve{true, p, core(*Tw, rhoW, atW), side, std::nullopt}, mode, y, T0, startRho, last,
                      rhoGuess);
        } else {
            table = startPoint(mode, p, y);
            T0 = table->T;
        }
    }
    double T = std::clamp(T0, lo, hi);

    Safeguard guard{lo, hi};
    double converged = 0;
    bool done = false;
    {
        // The joint iteration from the start, its density moved along the
        // isobar from the known state or solved at the start temperature.
        double rho0 = 0;
        if (rhoGuess && T == T0) rho0 = *rhoGuess;
        else if (last.dpdrho > 0.0) rho0 = last.rho - last.dpdT / last.dpdrho * (T - last.T);
        else if (table && T == table->T) rho0 = table->rho;
        if (!(rho0 > 0.0) || !std::isfinite(rho0) || !onSide(T, rho0, p, side)) {
            rho0 = densityTP(T, p, std::nullopt).rho;
        }
        if (const std::optional<Core> joint = jointSolve(mode, p, y, T, rho0, lo, hi, side)) {
            last = *joint;
            converged = last.T;
            done = true;
        }
    }
    for (int pass = 1; pass <= 200 && !done; ++pass) {
        checkTemperatureAndPressure(T, p);
        const HelmholtzAtTau helmholtz(Tc / T);
        // Start from the previous density moved along the isobar:
        // (drho/dT)_p = -(dp/dT)_rho / (dp/drho)_T.
        if (last.dpdrho > 0.0) {
            const double predicted = last.rho - last.dpdT / last.dpdrho * (T - last.T);
            if (predicted > 0.0 && std::isfinite(predicted)) startRho = predicted;
        }
        const double rho = densityTP(T, p, startRho, helmholtz).rho;
        startRho = rho;
        last = core(T, rho, helmholtz);
        const double f = propertyOf(mode, last) - y;
        if (f == 0.0) {
            converged = T;
            done = true;
            break;
        }
        const double tol = 1e-12 * std::fabs(T);
        bool newtonConverged = false;
        const double next = guard.next(pass, T, f, slopeOf(mode, last), tol, newtonConverged);
        if (newtonConverged || std::fabs(next - T) <= tol) {
            converged = next;
            done = true;
        } else if (guard.hi - guard.lo <= tol) {
            converged = 0.5 * (guard.lo + guard.hi);
            done = true;
        }
        T = next;
    }
    if (!done) throw CO2Error::noConvergence(std::string("T from p and ") + propertyName(mode));

    if (std::fabs(converged - last.T) >= 1e-9 * converged) {
        last = core(converged, densityTP(converged, p, last.rho).rho);
    }
    const double reached = propertyOf(mode, last);
    const double d = std::fabs(reached - y);
    const double allowed = std::fabs(y) <= 1.0 ? 1e-6 : 1e-6 * std::fabs(y);
    if (!(d <= allowed)) throw reached > y ? belowRange(mode) : aboveRange(mode);

    if (useWarmStart) {
        warmPH.T[index] = last.T;
        warmPH.point[index] = {p, last.rho};
    }
    std::optional<Core> before;
    if (sameIsobar && mine.side == side) before = mine.core;
    mine = {true, p, last, side, before};
    return {last.T, p, last.rho, last.h, last.s, last.cp,
            classifyPhase(last.T, p, last.rho > rhoc), std::nullopt};
}

CO2Thermo thermoPH(double p, double h) { return thermoFromPAndProperty(PropertyMode::enthalpy, p, h); }
CO2Thermo thermoPS(double p, double s) { return thermoFromPAndProperty(PropertyMode::entropy, p, s); }
namespace {

// The full state of a (p, h) or (p, s) solve; a two-phase answer is mixed
// from the saturation the solve found, not solved again.
CO2State fullState(PropertyMode mode, double p, double y) {
    SatCore sat;
    const CO2Thermo thermo = thermoFromPAndProperty(mode, p, y, &sat);
    if (thermo.phase != CO2Phase::twoPhase || !thermo.quality || sat.T != thermo.T) return stateFromThermo(thermo);
    const double x = *thermo.quality;
    CO2State state;
    state.T = thermo.T;
    state.p = p;
    state.rho = thermo.rho;
    state.h = thermo.h;
    state.s = thermo.s;
    state.u = (1.0 - x) * sat.L.u + x * sat.V.u;
    state.phase = CO2Phase::twoPhase;
    state.quality = x;
    return state;
}

} // namespace

CO2State statePH(double p, double h) { return fullState(PropertyMode::enthalpy, p, h); }
CO2State statePS(double p, double s) { return fullState(PropertyMode::entropy, p, s); }

std::optional<CO2Thermo> flashHS(double h, double s) {
    std::optional<FlashPoint> start = flashWarmStart();
    if (!start) return std::nullopt;
    double T = start->T;
    double rho = start->rho;
    bool converged = false;
    Core c{};
    for (int pass = 0; pass < 25; ++pass) {
        c = core(T, rho);
        const double dh = c.h - h;
        const double ds = c.s - s;
        const bool hDone = std::fabs(h) <= 1000.0 ? std::fabs(dh) < 1.0000000000000002e-6
                                                  : std::fabs(dh) < 1e-9 * std::fabs(h);
        const bool sDone = std::fabs(s) <= 100.0 ? std::fabs(ds) < 9.999999999999999e-10
                                                 : std::fabs(ds) < 1e-11 * std::fabs(s);
        if (hDone && sDone) {
            converged = true;
            break;
        }
        const double RW = c.dpdT / rho;
        const double hT = c.cv + RW;
        const double hRho = (c.dpdrho - T * RW) / rho;
        const double sT = c.cv / T;
        const double sRho = -RW / rho;
        const double det = hT * sRho - hRho * sT;
        if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
        const double dT = -(dh * sRho - hRho * ds) / det;
        const double dRho = -(hT * ds - sT * dh) / det;
        const double r = std::max({1.0, std::fabs(dT) / (0.2 * T), std::fabs(dRho) / (0.3 * rho)});
        T += dT / r;
        rho += dRho / r;
        if (!std::isfinite(T) || !(T > 194.93280000000001)) return std::nullopt;
        if (!std::isfinite(rho) || !(rho > 0.0)) return std::nullopt;
    }
    if (!converged) return std::nullopt;
    if (!(Ttriple <= T && T <= Tmax)) return std::nullopt;
    if (!(0.0 < c.p && c.p <= pmax) || !(c.dpdrho > 0.0)) return std::nullopt;
    // Near or inside the dome the pressure search decides (it applies the lever rule).
    if (T < 304.125158718 && 0.97 * ancillaryVaporDensity(T) < rho &&
        rho < 1.03 * ancillaryLiquidDensity(T)) {
        return std::nullopt;
    }
    storeFlashWarmStart(T, rho);
    return CO2Thermo{T, c.p, rho, c.h, c.s, c.cp, classifyPhase(T, c.p, rho > rhoc), std::nullopt};
}

HSResidual hsResidual(double p, double s, double h) {
    try {
        const CO2Thermo thermo = thermoPS(p, s);
        return {thermo.h - h, 1.0 / thermo.rho};
    } catch (const CO2Error& e) {
        if (isBelowRangeError(e)) return {-1e12, 1.0};
        // Along an isentrope T rises with p: an entropy above the range at a
        // trial pressure (the isentrope passes 2000 K there) means the trial
        // pressure is too high, just as "below" means too low. Passing the
        // error on would fail valid hot, low-pressure states whose isentrope
        // leaves the range before the 200 MPa end of the search.
        if (isAboveRangeError(e)) return {1e12, 1.0};
        throw;
    }
}

CO2Thermo pressureFromHS(double h, double s) {
    // A non-finite entropy is out of range at every pressure; say so as the
    // (p, s) solve would, before the search maps it to a pressure bound.
    if (s == -std::numeric_limits<double>::infinity()) throw belowRange(PropertyMode::entropy);
    if (!std::isfinite(s)) throw aboveRange(PropertyMode::entropy);
    constexpr double pHigh = 2e8;
    // Written as "not at least 0" so that a NaN enthalpy, which no search can
    // place, ends here instead of at an arbitrary end of the bracket.
    if (!(hsResidual(pHigh, s, h).residual >= 0.0)) {
        throw CO2Error::outOfRange("enthalpy/entropy pair needs a pressure above 200 MPa");
    }
    if (hsResidual(ptriple, s, h).residual > 0.0) {
        throw CO2Error::outOfRange("enthalpy/entropy pair is below the triple-point pressure");
    }
    // ln 517950 Pa, ln 2e8 Pa and ln 8e6 Pa.
    Safeguard guard{13.157633991486248, 19.11382792451231};
    double x = 15.89495209964411;
    for (int pass = 1; pass <= 200; ++pass) {
        const double p = std::exp(x);
        const HSResidual r = hsResidual(p, s, h);
        if (r.residual == 0.0) return thermoPS(p, s);
        const double tol = std::fabs(x) > 1e-30 ? 1e-13 * std::fabs(x) : 1e-43;
        bool newtonConverged = false;
        const double next = guard.next(pass, x, r.residual, p * r.slope, tol, newtonConverged);
        if (newtonConverged || std::fabs(next - x) <= tol) return thermoPS(std::exp(next), s);
        if (guard.hi - guard.lo <= tol) return thermoPS(std::exp(0.5 * (guard.lo + guard.hi)), s);
        x = next;
    }
    throw CO2Error::noConvergence("p from h and s");
}

CO2Thermo thermoHS(double h, double s) {
    if (std::optional<CO2Thermo> flashed = flashHS(h, s)) return *flashed;
    const CO2Thermo thermo = pressureFromHS(h, s);
    storeFlashWarmStart(thermo.T, thermo.rho);
    return thermo;
}

CO2State stateHS(double h, double s) { return stateFromThermo(thermoHS(h, s)); }

std::optional<double> warmStartPH(PropertyMode mode) { return warmPH.T[static_cast<std::size_t>(mode)]; }

std::optional<FlashPoint> flashWarmStart() { return warmFlash; }

void resetWarmStarts() {
    lastSolve = {};
    warmPH = {};
    warmFlash.reset();
}

} // namespace CO2
