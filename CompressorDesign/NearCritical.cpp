/*
 * Compares two states on the inlet isentrope: the static state at the inducer's suction peak and
 * the point where the isentrope enters the saturation dome. nearCriticalCheck drives the rest: it
 * labels the inlet, finds the crossing, forms the peak from the velocities of an evaluated stage
 * point and passes the pressure difference to marginVerdict. The property wrappers catch CO2Error
 * and return zero or an empty value, so a failed state shows up as missing. Nothing is kept
 * between calls.
 */
#include "CompressorDesign/NearCritical.hpp"

#include <fmt/format.h>

#include "CO2Properties/CO2.hpp"

namespace CompressorDesigner {

namespace {

// With this ratio one interior point of the old interval falls on an interior point of the
// shrunken one, so each step needs one new evaluation.
constexpr double kGolden = 0.6180339887;
constexpr double pDomeLow = 528309;         // Pa, a little above the triple point
constexpr double pDomeHigh = 7377226.227;   // Pa, just below the critical pressure

// A failed or absent cp counts as 0, which steers the maximum search away from it.
double cpAt(double T, double p) {
    try {
        return CO2::stateTP(T, p).cp.value_or(0.0);
    } catch (const CO2Error&) {
        return 0.0;
    }
}

// Whether s lies between the saturated liquid and vapour entropies at p;
// none when the saturation cannot be formed.
std::optional<bool> insideDome(double p, double s) {
    try {
        const CO2Saturation sat = CO2::saturationAtP(p);
        return sat.liquid.s <= s && s <= sat.vapor.s;
    } catch (const CO2Error&) {
        return std::nullopt;
    }
}

std::optional<CO2Thermo> thermoHS(double h, double s) {
    try {
        return CO2::thermoHS(h, s);
    } catch (const CO2Error&) {
        return std::nullopt;
    }
}

std::optional<CO2Thermo> thermoPS(double p, double s) {
    try {
        return CO2::thermoPS(p, s);
    } catch (const CO2Error&) {
        return std::nullopt;
    }
}

} // namespace

// Golden-section search that assumes a single cp peak in the interval. Fifty steps shrink the
// 89.95 K range to about 3e-9 K.
std::optional<double> pseudoCriticalTemperature(double p) {
    // The negated test also turns away a NaN pressure.
    if (!(p > CO2::pc)) return std::nullopt;
    double a = CO2::Tc + 0.05;
    double b = CO2::Tc + 90;
    double x1 = b - (b - a) * kGolden;
    double x2 = a + (b - a) * kGolden;
    double f1 = cpAt(x1, p);
    double f2 = cpAt(x2, p);
    for (int it = 0; it < 50; ++it) {
        if (f1 > f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - (b - a) * kGolden;
            f1 = cpAt(x1, p);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + (b - a) * kGolden;
            f2 = cpAt(x2, p);
        }
    }
    return (a + b) / 2;
}

std::string inletPhaseLabel(const CompressorInputs& inputs, std::optional<double> pseudoCriticalT,
                            double criticalT, double criticalP) {
    const double T = inputs.T01;
    const double p = inputs.p01;
    if (T > criticalT && p > criticalP)
        return pseudoCriticalT && T < *pseudoCriticalT ? "supercritical, liquid-like" : "supercritical, gas-like";
    // Reached above Tc when the pressure is at or below pc, and at exactly Tc whatever the
    // pressure.
    if (T >= criticalT) return "supercritical";
    try {
        return T < CO2::saturationTemperature(p) ? "liquid" : "vapour";
    } catch (const CO2Error&) {
        return "supercritical";
    }
}

// Bisection that needs the low end inside the dome and the high end not inside. An unknown answer
// counts as not inside.
std::optional<DomeCrossing> domeCrossing(double s) {
    if (insideDome(pDomeLow, s) != true) return std::nullopt;
    if (insideDome(pDomeHigh, s) == true) return std::nullopt;
    double lo = pDomeLow;
    double hi = pDomeHigh;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        // lo stays a pressure found inside the dome, so the state returned lies on its inner edge.
        if (insideDome(mid, s) == true) lo = mid;
        else hi = mid;
    }
    const auto st = thermoPS(lo, s);
    if (!st) return std::nullopt;
    return DomeCrossing{lo, st->h};
}

std::pair<bool, std::string> marginVerdict(double margin, double crossingP, double velocityLimit,
                                           double peakVelocity) {
    std::string note;
    // A margin of exactly zero fails; 250000 Pa passes and reads "2.5 bar".
    if (margin > 0) {
        note = fmt::format("Local static pressure stays {:.1f} bar above the two-phase boundary (dome "
                           "crossing at {:.1f} bar on the inlet isentrope).",
                           margin / 100000, crossingP / 100000);
    } else {
        note = fmt::format("Local static pressure falls {:.1f} bar into the two-phase region at the "
                           "inducer suction peak; raise the inlet temperature or pressure, or lower the "
                           "inducer speed.",
                           0.0 - margin / 100000); // a zero margin reads "0.0", not "-0.0"
    }
    note += fmt::format(" Relative-velocity limit {:.0f} m/s against a peak of {:.0f} m/s.", velocityLimit,
                        peakVelocity);
    return {margin > 0, note};
}

NearCriticalCheck nearCriticalCheck(const CompressorInputs& inputs, const StagePoint& point, double s01) {
    NearCriticalCheck c;
    c.dTfromCritical = inputs.T01 - CO2::Tc;
    c.dPfromCritical = inputs.p01 - CO2::pc;
    c.pseudoCriticalT = pseudoCriticalTemperature(inputs.p01);
    c.inletPhase = inletPhaseLabel(inputs, c.pseudoCriticalT, CO2::Tc, CO2::pc);

    const auto crossing = domeCrossing(s01);
    if (crossing) c.saturationCrossingP = crossing->p;

    const double W1s = point.W1s;
    const double Wpeak = (1 + inputs.localAcceleration) * W1s;
    c.peakVelocity = Wpeak;
    const auto inducer = thermoHS(point.h1, s01);
    // At one radius h + W²/2 is constant, so speeding up lowers the static enthalpy. With k = 0.2
    // and W1s = 200 m/s the peak is 240 m/s and the drop (57600 − 40000)/2 = 8800 J/kg.
    const auto peak = thermoHS(point.h1 - (Wpeak * Wpeak - W1s * W1s) / 2, s01);
    // A failure here leaves the two fields at 0 and does not change the verdict.
    if (inducer) {
        c.inducerStaticT = inducer->T;
        c.inducerStaticP = inducer->p;
    }
    if (peak) {
        c.localStaticP = peak->p;
        c.localStaticT = peak->T;
    }

    if (!crossing) {
        c.ok = true;
        c.note = "The inlet isentrope does not reach the saturation dome above the triple point.";
        return c;
    }
    const auto atCrossing = thermoPS(crossing->p, s01);
    if (!atCrossing || !peak) {
        // A crossing exists but the margin cannot be formed: never pass this
        // as if the isentrope missed the dome.
        c.ok = false;
        c.note = "The two-phase margin at the inducer could not be evaluated; check the inlet state.";
        return c;
    }
    const double margin = peak->p - crossing->p;
    c.pressureMargin = margin;
    // The same balance solved for the velocity that brings the enthalpy down to the crossing:
    // 10000 J/kg above it at W1s = 200 m/s gives about 245 m/s. The floor of 0 keeps the root at
    // W1s when h1 is already below the crossing.
    c.velocityLimit = std::sqrt(W1s * W1s + 2 * std::max(0.0, point.h1 - atCrossing->h));
    auto [ok, note] = marginVerdict(margin, crossing->p, *c.velocityLimit, Wpeak);
    c.ok = ok;
    c.note = std::move(note);
    return c;
}

} // namespace CompressorDesigner
