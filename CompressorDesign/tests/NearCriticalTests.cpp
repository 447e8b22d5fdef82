// The near-critical check of the inducer: the inlet phase wording, the
// pseudo-critical temperature, the dome crossing of an isentrope, the margin
// verdict and the inducer sizing rules built on them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "CO2Properties/CO2.hpp"
#include "CompressorDesign/InducerSizing.hpp"
#include "CompressorDesign/NearCritical.hpp"

namespace {

using namespace CompressorDesigner;

// Temperature in kelvin and pressure in pascal; all other inputs keep their defaults.
CompressorInputs inlet(double T, double p) {
    CompressorInputs in;
    in.T01 = T;
    in.p01 = p;
    return in;
}

TEST(NearCritical, InletPhaseLabels) {
    struct Case {
        double T, p;
        const char* label;
    };
    // Below both critical values the saturation temperature decides between liquid and vapour. At
    // 305 K and 7 MPa only the temperature is supercritical, so the label has no suffix. At 8.769
    // MPa the pseudo-critical temperature lies between 309.82 K and 330 K and separates
    // liquid-like from gas-like.
    const Case cases[] = {
        {290, 6e6, "liquid"},
        {300, 6e6, "vapour"},
        {305, 7e6, "supercritical"},
        {309.82, 8769000, "supercritical, liquid-like"},
        {330, 8769000, "supercritical, gas-like"},
        {300, 7.5e6, "supercritical"}, // no saturation temperature above pc
    };
    for (const auto& c : cases) {
        const auto in = inlet(c.T, c.p);
        EXPECT_EQ(inletPhaseLabel(in, pseudoCriticalTemperature(c.p), CO2::Tc, CO2::pc), c.label)
            << c.T << " K " << c.p << " Pa";
    }
    // A pseudo-critical temperature exists only strictly above pc; at pc itself the result is
    // still empty.
    EXPECT_FALSE(pseudoCriticalTemperature(7e6).has_value());
    EXPECT_FALSE(pseudoCriticalTemperature(CO2::pc).has_value());
    // Without a known pseudo-critical temperature the wording is gas-like.
    EXPECT_EQ(inletPhaseLabel(inlet(309.82, 8769000), std::nullopt, CO2::Tc, CO2::pc), "supercritical, gas-like");
}

TEST(NearCritical, PseudoCriticalTemperatureIsTheCpPeak) {
    // A plain scan in steps of 0.005 K serves as the reference, starting just above the critical
    // temperature. The tolerance of 0.01 K is two steps, since the true peak may lie between two
    // samples.
    for (double p : {7.5e6, 8769000.0, 12e6}) {
        double Tbest = 0, cpBest = 0;
        for (double T = 304.2; T <= 394; T += 0.005) {
            // A state without a cp counts as 0 and so can never be taken for the peak.
            const double cp = CO2::stateTP(T, p).cp.value_or(0);
            if (cp > cpBest) {
                cpBest = cp;
                Tbest = T;
            }
        }
        const auto Tpc = pseudoCriticalTemperature(p);
        ASSERT_TRUE(Tpc);
        EXPECT_NEAR(*Tpc, Tbest, 0.01) << p;
    }
}

TEST(NearCritical, DomeCrossingOfIsentropes) {
    // The default inlet is liquid-like: its isentrope meets the dome on the
    // liquid side just below the critical pressure.
    const CO2State st = CO2::stateTP(309.82, 8769000);
    const auto d = domeCrossing(st.s);
    ASSERT_TRUE(d);
    EXPECT_GT(d->p, 6e6);
    EXPECT_LT(d->p, CO2::pc);
    // At the crossing the isentrope touches the saturated liquid line, so the liquid entropy at
    // that pressure has to return the inlet entropy, here within 0.1 %.
    const CO2Saturation sat = CO2::saturationAtP(d->p);
    EXPECT_NEAR(st.s, sat.liquid.s, 1e-3 * std::fabs(st.s));
    // The enthalpy of the crossing is that of the isentrope at the crossing pressure. The sizing
    // compares it with the enthalpy left at the suction peak.
    EXPECT_NEAR(d->h, CO2::thermoPS(d->p, st.s).h, 1e-6);

    // Entropy inside the dome at 7377226.227 Pa: no crossing; far outside at
    // the low end (hot gas): none either.
    const CO2Saturation top = CO2::saturationAtP(7377226.227);
    // That pressure is only about 74 Pa below pc. An entropy midway between liquid and vapour
    // there is two-phase from the top of the dome on, so there is no passage from single phase
    // into it.
    EXPECT_FALSE(domeCrossing((top.liquid.s + top.vapor.s) / 2));
    EXPECT_FALSE(domeCrossing(CO2::stateTP(600, 1e6).s));
}

TEST(NearCritical, MarginVerdict) {
    struct Case {
        double margin;
        bool ok;
        const char* note;
    };
    // The table fixes rounding and sign handling: 123456 Pa prints as 1.2 bar, 200.7 and 149.6 m/s
    // as 201 and 150. A margin of zero already fails, negative zero prints without a minus sign,
    // and a negative margin is given by its size, -250000 Pa as 2.5 bar.
    const Case cases[] = {
        {123456, true,
         "Local static pressure stays 1.2 bar above the two-phase boundary (dome crossing at 72.0 bar on the "
         "inlet isentrope). Relative-velocity limit 201 m/s against a peak of 150 m/s."},
        {0, false,
         "Local static pressure falls 0.0 bar into the two-phase region at the inducer suction peak; raise the "
         "inlet temperature or pressure, or lower the inducer speed. Relative-velocity limit 201 m/s against a "
         "peak of 150 m/s."},
        {-0.0, false,
         "Local static pressure falls 0.0 bar into the two-phase region at the inducer suction peak; raise the "
         "inlet temperature or pressure, or lower the inducer speed. Relative-velocity limit 201 m/s against a "
         "peak of 150 m/s."},
        {-250000, false,
         "Local static pressure falls 2.5 bar into the two-phase region at the inducer suction peak; raise the "
         "inlet temperature or pressure, or lower the inducer speed. Relative-velocity limit 201 m/s against a "
         "peak of 150 m/s."},
    };
    for (const auto& c : cases) {
        const auto [ok, note] = marginVerdict(c.margin, 7.2e6, 200.7, 149.6);
        EXPECT_EQ(ok, c.ok) << c.margin;
        EXPECT_EQ(note, c.note);
    }
}

// Sets just the static enthalpy and the shroud relative velocity. The entropy is handed to the
// check separately.
StagePoint inducerPoint(double h1, double W1s) {
    StagePoint p;
    p.h1 = h1;
    p.W1s = W1s;
    return p;
}

TEST(NearCritical, CheckOfTheDefaultInlet) {
    const CompressorInputs in;
    const CO2State st = CO2::stateTP(in.T01, in.p01);
    const double cm1 = 40, W1s = 110;
    // The static enthalpy is the stagnation value less cm²/2, here 40²/2 = 800 J/kg.
    const auto c = nearCriticalCheck(in, inducerPoint(st.h - cm1 * cm1 / 2, W1s), st.s);
    EXPECT_EQ(c.inletPhase, "supercritical, liquid-like");
    // The critical point is written out, 304.1282 K and 7377300 Pa, so a change of the constants
    // shows up here.
    EXPECT_DOUBLE_EQ(c.dTfromCritical, in.T01 - 304.1282);
    EXPECT_DOUBLE_EQ(c.dPfromCritical, in.p01 - 7377300);
    // The optional results are tested together before any is dereferenced below.
    ASSERT_TRUE(c.pseudoCriticalT && c.saturationCrossingP && c.pressureMargin && c.velocityLimit);
    EXPECT_GT(*c.pseudoCriticalT, in.T01);
    // With the default acceleration the peak is 1.2 × 110 = 132 m/s. The extra kinetic energy,
    // (132² - 110²)/2 = 2662 J/kg, is taken from the enthalpy at constant entropy, which is why
    // the local pressure must be lower.
    EXPECT_DOUBLE_EQ(c.peakVelocity, 1.2 * W1s);
    EXPECT_LT(c.localStaticP, c.inducerStaticP);
    EXPECT_DOUBLE_EQ(*c.pressureMargin, c.localStaticP - *c.saturationCrossingP);
    EXPECT_EQ(c.ok, *c.pressureMargin > 0);
    EXPECT_GT(*c.velocityLimit, W1s);
    EXPECT_NE(c.note.find(" Relative-velocity limit "), std::string::npos);

    // No suction acceleration: the peak is the inducer state.
    CompressorInputs k0 = in;
    k0.localAcceleration = 0;
    const auto c0 = nearCriticalCheck(k0, inducerPoint(st.h - cm1 * cm1 / 2, W1s), st.s);
    // The factor is exactly 1 here, so the velocity, pressure and temperature at the peak are
    // compared without a tolerance.
    EXPECT_EQ(c0.peakVelocity, W1s);
    EXPECT_EQ(c0.localStaticP, c0.inducerStaticP);
    EXPECT_EQ(c0.localStaticT, c0.inducerStaticT);

    // A fast inducer falls into the dome.
    const auto fast = nearCriticalCheck(in, inducerPoint(st.h - cm1 * cm1 / 2, 400), st.s);
    // At 400 m/s the acceleration costs 0.44 × 400²/2 = 35200 J/kg, against 2662 J/kg at 110 m/s.
    EXPECT_FALSE(fast.ok);
    EXPECT_EQ(fast.note.rfind("Local static pressure falls ", 0), 0u) << fast.note;
}

TEST(NearCritical, CheckWithoutCrossingOrWithoutMargin) {
    // Hot gas: the isentrope misses the dome.
    const CompressorInputs gas = inlet(600, 1e6);
    const CO2State st = CO2::stateTP(gas.T01, gas.p01);
    const auto c = nearCriticalCheck(gas, inducerPoint(st.h - 800, 150), st.s);
    // No crossing counts as a pass: with no two-phase boundary to meet, the margin and the
    // velocity limit stay empty while the static pressures are still filled in.
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.note, "The inlet isentrope does not reach the saturation dome above the triple point.");
    EXPECT_FALSE(c.saturationCrossingP || c.pressureMargin || c.velocityLimit);
    EXPECT_GT(c.localStaticP, 0);

    // A crossing exists but the suction-peak state cannot be formed.
    const CompressorInputs in;
    const CO2State d = CO2::stateTP(in.T01, in.p01);
    // At 1e5 m/s the acceleration would take about 2.2e9 J/kg from the enthalpy, far outside any
    // CO2 state.
    const auto broken = nearCriticalCheck(in, inducerPoint(d.h - 800, 1e5), d.s);
    // A margin that cannot be evaluated fails, unlike a missing crossing. The crossing and the
    // inducer pressure do not depend on the peak state and stay available, while the local
    // pressure is left at 0.
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.note, "The two-phase margin at the inducer could not be evaluated; check the inlet state.");
    EXPECT_TRUE(broken.saturationCrossingP);
    EXPECT_FALSE(broken.pressureMargin || broken.velocityLimit);
    EXPECT_EQ(broken.localStaticP, 0);
    EXPECT_GT(broken.inducerStaticP, 0);
}

// ---------------------------------------------------------------------------
// Inducer sizing

struct SizingCase {
    // The declaration order matters: st is initialised from inputs and dhReq from st. Later
    // changes to the inlet temperature or pressure do not carry over, so a test that makes them
    // has to set st and dhReq again.
    CompressorInputs inputs;
    CO2State st = CO2::stateTP(inputs.T01, inputs.p01);
    // In rad/s, equal to 4000π or 120000 revolutions per minute.
    double omega = 12566.370614359172;
    // Hub to shroud radius ratio of the eye, as the annulus area in drop() shows: 1 - 0.35² leaves
    // 87.75 % of the full circle.
    double nu = 0.35;
    // One bar expressed as enthalpy, since dh = dp/ρ at constant entropy. At 500 kg/m³, for
    // example, it would be 200 J/kg.
    double dhReq = 100000 / st.rho;

    InducerSizing size(const std::optional<DomeCrossing>& dome, double dh) const {
        return sizeInducer(st, dome, inputs, omega, nu, inputs.massFlow, st.h, st.s, 0.6180339887, dh);
    }
    // The suction-peak drop at r, formed exactly as the sizing forms it.
    double drop(double r) const {
        // Annulus between hub and shroud, reduced to 98 %.
        const double A = std::numbers::pi * r * r * (1 - nu * nu) * 0.98;
        double rho = st.rho, cm = 0;
        // Continuity gives the velocity from the density, and the energy balance gives the density
        // from the velocity. Averaging old and new density damps the swing between the two. The
        // loop ends at a relative change of 1e-10 or after 30 passes with the last velocity.
        for (int pass = 0; pass < 30; ++pass) {
            cm = inputs.massFlow / (A * rho);
            const double rhoNew = CO2::thermoHS(st.h - cm * cm / 2, st.s).rho;
            if (std::fabs(rhoNew - rho) < 1e-10 * rho) break;
            rho = (rho + rhoNew) / 2;
        }
        const double W = std::sqrt(omega * r * omega * r + cm * cm);
        const double k = inputs.localAcceleration;
        // The first term brings the stagnation enthalpy down to the inducer state, the second on
        // to the suction peak. With k = 0.2 the factor is 1.44 - 1 = 0.44. RulesByMargin compares
        // margins to the last bit, so even the order of these operations counts.
        return cm * cm / 2 + ((1 + k) * (1 + k) - 1) * W * W / 2;
    }
};

TEST(InducerSizing, LeastRelativeVelocityWithoutADome) {
    const SizingCase c;
    const auto s = c.size(std::nullopt, c.dhReq);
    // Without a dome there is nothing to keep clear of, so the least-velocity eye is accepted and
    // the margin counts as met.
    EXPECT_EQ(s.rule, "minimum inducer relative velocity");
    EXPECT_TRUE(s.marginMet);
    EXPECT_GT(s.r1s, 0.004);
    EXPECT_LT(s.r1s, 0.02);
}

TEST(InducerSizing, RulesByMargin) {
    const SizingCase c;
    // The radius of least relative velocity is the reference for the cases below, which place the
    // dome relative to the enthalpy left at that radius.
    const double rW = c.size(std::nullopt, c.dhReq).r1s;
    const double dW = c.drop(rW);

    // Dome far below: the least-velocity eye keeps the margin.
    const auto low = c.size(DomeCrossing{6e6, c.st.h - dW - 10 * c.dhReq}, c.dhReq);
    EXPECT_EQ(low.rule, "minimum inducer relative velocity");
    EXPECT_TRUE(low.marginMet);
    EXPECT_EQ(low.r1s, rW);

    // A margin exactly equal to the requirement counts as met.
    const DomeCrossing dome{6e6, c.st.h - dW - c.dhReq};
    // Formed again from dome.h instead of taking dhReq, because the subtractions round and the
    // result can differ from dhReq in its last bits.
    const double exact = c.st.h - dW - dome.h;
    const auto equal = c.size(dome, exact);
    EXPECT_EQ(equal.rule, "minimum inducer relative velocity");
    EXPECT_EQ(equal.r1s, rW);
    // The next larger double must already change the rule, which pins the comparison to greater or
    // equal.
    const auto above = c.size(dome, std::nextafter(exact, INFINITY));
    EXPECT_NE(above.rule, "minimum inducer relative velocity");

    // Just short of the margin at rW: the eye is enlarged until it holds.
    const auto enlarged = c.size(dome, 1.05 * exact);
    EXPECT_EQ(enlarged.rule, "eye enlarged for 1 bar margin to the two-phase dome");
    EXPECT_TRUE(enlarged.marginMet);
    // A larger eye helps although W is least at rW: W is flat there while cm still falls with the
    // area, and the drop contains cm²/2 as well. Its minimum therefore lies at a larger radius.
    EXPECT_GT(enlarged.r1s, rW);
    EXPECT_GE(c.st.h - c.drop(enlarged.r1s) - dome.h, 1.05 * exact);

    // A dome right under the inlet: no eye can keep the margin.
    const auto none = c.size(DomeCrossing{7.3e6, c.st.h - 1}, c.dhReq);
    // With only 1 J/kg between inlet and dome the sizing falls back to the radius of least drop
    // and reports the margin as missed.
    EXPECT_EQ(none.rule, "minimum local pressure drop (near-critical inlet)");
    EXPECT_FALSE(none.marginMet);
    EXPECT_LT(c.drop(none.r1s), dW);
}

TEST(InducerSizing, WithoutSuctionAccelerationTheLeastDropIsTheLargestEye) {
    SizingCase c;
    // Only the acceleration changes, so the inlet state and dhReq formed earlier remain valid.
    c.inputs.localAcceleration = 0;
    const double rW = c.size(std::nullopt, c.dhReq).r1s;
    const auto s = c.size(DomeCrossing{7.3e6, c.st.h - 1}, c.dhReq);
    EXPECT_EQ(s.rule, "minimum local pressure drop (near-critical inlet)");
    // With k = 0 the drop is just cm²/2, which keeps falling as the eye grows. The search then
    // ends at its upper limit, 1.2 above ln(rW), or about 3.3 times rW.
    EXPECT_NEAR(std::log(s.r1s), std::log(rW) + 1.2, 1e-6);
}

TEST(InducerSizing, SharedFlowCacheGivesTheSameSizes) {
    SizingCase c;
    const auto dome = domeCrossing(c.st.s);
    // The meridional velocity depends on radius, inlet state, mass flow and hub ratio but not on
    // speed, so one cache can serve several speeds. A different inlet needs its own cache.
    InducerFlowCache cache;
    // The list holds two nearly equal speeds, a wide jump and a repeat of the first, so later
    // calls meet entries left by earlier ones.
    for (double fraction : {1.0, 0.15, 0.6, 0.61, 1.0}) {
        SCOPED_TRACE(fraction);
        const double omega = fraction * c.omega;
        const auto fresh = sizeInducer(c.st, dome, c.inputs, omega, c.nu, c.inputs.massFlow, c.st.h, c.st.s,
                                       0.6180339887, c.dhReq);
        const auto cached = sizeInducer(c.st, dome, c.inputs, omega, c.nu, c.inputs.massFlow, c.st.h, c.st.s,
                                        0.6180339887, c.dhReq, &cache);
        EXPECT_EQ(cached.rule, fresh.rule);
        EXPECT_EQ(cached.marginMet, fresh.marginMet);
        EXPECT_NEAR(cached.r1s, fresh.r1s, 1e-9 * fresh.r1s);
    }
    // The coarse scan, as written out in halfStepSizing, covers 61 radii. A larger count shows
    // that refinement points are stored too.
    EXPECT_GT(cache.size(), 61u);
}

// The margin decision alone agrees with the full sizing for every rule: no
// dome, the least-velocity eye, an enlarged eye and none that holds, at
// several speeds, with and without a shared cache.
TEST(InducerSizing, MarginDecisionMatchesTheSizing) {
    const SizingCase c;
    const double rW = c.size(std::nullopt, c.dhReq).r1s;
    const double dW = c.drop(rW);
    // This dome leaves about dhReq at rW at full speed. The first requirement below is thus just
    // around the limit, and 1.05 times the margin forces an enlarged eye.
    const DomeCrossing near{6e6, c.st.h - dW - c.dhReq};
    const std::optional<DomeCrossing> domes[] = {std::nullopt, DomeCrossing{6e6, c.st.h - dW - 10 * c.dhReq}, near,
                                                 DomeCrossing{7.3e6, c.st.h - 1}};
    InducerFlowCache cache;
    std::set<std::string> rules;
    for (const auto& dome : domes) {
        for (const double required : {c.dhReq, 1.05 * (c.st.h - dW - near.h)}) {
            // Speed moves both rW and the drop, so the same dome and requirement can end in a
            // different rule.
            for (const double fraction : {1.0, 0.7, 0.3}) {
                const double omega = fraction * c.omega;
                const auto sized = sizeInducer(c.st, dome, c.inputs, omega, c.nu, c.inputs.massFlow, c.st.h,
                                               c.st.s, 0.6180339887, required);
                rules.insert(sized.rule);
                EXPECT_EQ(inducerMarginMet(c.st, dome, c.inputs, omega, c.nu, c.inputs.massFlow, c.st.h, c.st.s,
                                           0.6180339887, required),
                          sized.marginMet);
                EXPECT_EQ(inducerMarginMet(c.st, dome, c.inputs, omega, c.nu, c.inputs.massFlow, c.st.h, c.st.s,
                                           0.6180339887, required, &cache),
                          sized.marginMet);
            }
        }
    }
    // The comparisons above would also agree if just one rule ever occurred; three distinct names
    // prove that each outcome was reached.
    EXPECT_EQ(rules.size(), 3u);
}

// The sizing with the half-step density iteration at every radius, as the
// rules state it, with golden sections of 40 steps and the 50 halvings.
InducerSizing halfStepSizing(const SizingCase& c, const std::optional<DomeCrossing>& dome, double omega) {
    struct Flow {
        double cm, W;
    };
    auto flow = [&](double r) {
        const double A = std::numbers::pi * r * r * (1 - c.nu * c.nu) * 0.98;
        double rho = c.st.rho, cm = 0;
        for (int pass = 0; pass < 30; ++pass) {
            cm = c.inputs.massFlow / (A * rho);
            double rhoNew;
            try {
                rhoNew = CO2::thermoHS(c.st.h - cm * cm / 2, c.st.s).rho;
            } catch (const CO2Error&) {
                // A small eye can need more kinetic energy than the gas can give. The huge
                // velocity marks such a radius as worse than any real one, so the searches move
                // away from it instead of stopping on the error.
                return Flow{cm, 1e9};
            }
            if (std::fabs(rhoNew - rho) < 1e-10 * rho) break;
            rho = (rho + rhoNew) / 2;
        }
        return Flow{cm, std::sqrt(omega * r * omega * r + cm * cm)};
    };
    // Golden-section search for the minimum of a function with a single valley between a and b.
    // The ratio lets one inner point be reused, so each step costs one evaluation, and 40 steps
    // shrink the interval to about 4e-9 of its width.
    auto golden = [](double a, double b, auto&& f) {
        constexpr double g = 0.6180339887;
        double x1 = b - (b - a) * g, x2 = a + (b - a) * g, f1 = f(x1), f2 = f(x2);
        for (int it = 0; it < 40; ++it) {
            if (f1 < f2) {
                // The order of these assignments matters: x2 and f2 must take over the old x1 and
                // f1 before those are computed anew. The other branch mirrors this.
                b = x2, x2 = x1, f2 = f1, x1 = b - (b - a) * g, f1 = f(x1);
            } else {
                a = x1, x1 = x2, f1 = f2, x2 = a + (b - a) * g, f2 = f(x2);
            }
        }
        return (a + b) / 2;
    };
    auto W = [&](double x) { return flow(std::exp(x)).W; };
    double best = DBL_MAX, xBest = std::log(0.01);
    // Scans 61 radii from 1 mm to 0.4 m, evenly spaced in the logarithm, so neighbours differ by a
    // factor of about 1.105.
    for (int i = 0; i <= 60; ++i) {
        const double x = std::log(0.001) + i * std::log(400.0) / 60;
        if (const double w = W(x); w < best) best = w, xBest = x;
    }
    // One scan step is ln(400)/60 = 0.0999, so a bracket of 0.12 either side reaches past both
    // neighbours of the best sample.
    const double rW = std::exp(golden(xBest - 0.12, xBest + 0.12, W));
    if (!dome) return {rW, "minimum inducer relative velocity", true};
    const double k = c.inputs.localAcceleration;
    auto drop = [&](double r) {
        const Flow f = flow(r);
        return f.cm * f.cm / 2 + ((1 + k) * (1 + k) - 1) * f.W * f.W / 2;
    };
    auto met = [&](double r) { return c.st.h - drop(r) - dome->h >= c.dhReq; };
    if (met(rW)) return {rW, "minimum inducer relative velocity", true};
    // The search for the least drop spans about 0.82 to 3.32 times rW, further outwards because
    // the minimum lies beyond rW.
    const double rD =
        std::exp(golden(std::log(rW) - 0.2, std::log(rW) + 1.2, [&](double x) { return drop(std::exp(x)); }));
    if (!met(rD)) return {rD, "minimum local pressure drop (near-critical inlet)", false};
    double lo = rW, hi = rD;
    // Bisection that keeps lo failing and hi meeting the margin; both hold at the start because of
    // the two returns above. Returning hi therefore gives a radius that was itself tested and
    // accepted.
    for (int i = 0; i < 50; ++i) (met((lo + hi) / 2) ? hi : lo) = (lo + hi) / 2;
    return {hi, "eye enlarged for 1 bar margin to the two-phase dome", true};
}

// The searches take the eye velocity from their own iteration; the sizes and
// rules stay those of the half-step iteration at every radius, over inlets
// on both sides of the critical point, every rule and a spread of speeds.
TEST(InducerSizing, SizesOfTheHalfStepIteration) {
    struct Inlet {
        double T, p;
    };
    std::set<std::string> rules;
    for (const Inlet at : {Inlet{309.82, 8.769e6}, Inlet{300, 7.4e6}, Inlet{330, 9e6}, Inlet{360, 20e6}}) {
        SizingCase c;
        c.inputs.T01 = at.T;
        c.inputs.p01 = at.p;
        // The state has to be renewed before dhReq, which divides by its density.
        c.st = CO2::stateTP(at.T, at.p);
        c.dhReq = 100000 / c.st.rho;
        const auto dome = domeCrossing(c.st.s);
        // Created anew for each inlet, since stored velocities belong to one inlet state; the
        // three speeds below share it.
        InducerFlowCache cache;
        for (const double fraction : {1.0, 0.7, 0.3}) {
            SCOPED_TRACE(testing::Message() << at.T << " K, " << at.p << " Pa, speed " << fraction);
            const double omega = fraction * c.omega;
            const auto expected = halfStepSizing(c, dome, omega);
            const auto sized = sizeInducer(c.st, dome, c.inputs, omega, c.nu, c.inputs.massFlow, c.st.h, c.st.s,
                                           0.6180339887, c.dhReq, &cache);
            rules.insert(sized.rule);
            EXPECT_EQ(sized.rule, expected.rule);
            EXPECT_EQ(sized.marginMet, expected.marginMet);
            // The two velocities part in their last 1e-10, which moves a
            // golden section's flat minimum by some 1e-6.
            EXPECT_NEAR(sized.r1s, expected.r1s, 2e-5 * expected.r1s);
        }
    }
    EXPECT_EQ(rules.size(), 3u);
}

// Uses the real dome crossing of the default inlet and leaves open which rule applies; it asks for
// a named rule and an eye radius between 3 and 50 mm.
TEST(InducerSizing, DefaultDutyAtTheSpeedLimit) {
    const SizingCase c;
    const auto s = c.size(domeCrossing(c.st.s), c.dhReq);
    EXPECT_FALSE(s.rule.empty());
    EXPECT_GT(s.r1s, 0.003);
    EXPECT_LT(s.r1s, 0.05);
}

} // namespace
