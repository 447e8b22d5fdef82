// The meanline stage model on a small impeller near the default inlet: energy
// identities over a spread of flows and speeds, the loss multiplier, the
// splitter blade counts, the choke limits and the failures that make a point
// absent; the choked mass flux against a fine scan of the isentrope.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CO2Properties/CO2.hpp"
#include "CompressorDesign/StageModel.hpp"

namespace {

using CompressorDesigner::chokedMassFlux;
using CompressorDesigner::evaluateStage;

constexpr double pi = std::numbers::pi;

// The impeller, inlet state and speed that the stage tests share; a test that needs other values
// copies the member it changes.
struct Fixture {
    CompressorInputs inputs;
    StageInlet inlet;
    CompressorGeometry g;
    double omega = 12566.370614359172; // 120000 rpm
};

// A 23 mm wheel for the default duty at 120000 rpm; blade angles from an
// inducer axial velocity of 48 m/s.
const Fixture& fixture() {
    // Built once, on first use, so the CO2 property calls are not repeated for each test. Callers
    // get a const reference to this one object, which keeps one test's changes out of the next.
    static const Fixture f = [] {
        Fixture f;
        const CO2State st = CO2::stateTP(f.inputs.T01, f.inputs.p01);
        // The values are positional: total enthalpy, entropy, pressure, density, viscosity and
        // last the choked flux of the inlet's own isentrope. A state without a viscosity falls
        // back to 5e-05.
        f.inlet = {st.h, st.s, st.p, st.rho, st.viscosity.value_or(5e-05), chokedMassFlux(st.h, st.s)};
        auto& g = f.g;
        g.r1s = 0.0085;
        g.r1h = 0.35 * g.r1s;
        // The radius that halves the annulus area, here about 6.37 mm between the 2.975 mm hub and
        // the 8.5 mm shroud.
        const double r1rms = std::sqrt((g.r1s * g.r1s + g.r1h * g.r1h) / 2);
        const double cm1 = 38;
        // Each blade angle is that of the relative flow at its radius, with blade speed over cm1
        // as its tangent. At the shroud that is 106.8 / 38, about 70.4 degrees, stored in radians.
        g.beta1Shroud = std::atan(f.omega * g.r1s / cm1);
        g.beta1Rms = std::atan(f.omega * r1rms / cm1);
        g.beta1Hub = std::atan(f.omega * g.r1h / cm1);
        g.r2 = 0.0155;
        g.b2 = 0.0012;
        g.Lz = 0.6 * g.r2;
        g.r3 = 1.6 * g.r2;
        g.backsweep = 40 * pi / 180;
        g.mainBlades = 8;
        g.splitters = true;
        // Circumference at the rms radius, times the cosine of the blade angle there for the
        // opening normal to the relative flow, times the blade height, less 5 %: about 90 mm².
        g.throatArea = 0.95 * 2 * pi * r1rms * std::cos(g.beta1Rms) * (g.r1s - g.r1h);
        g.clearance = 0.00015;
        return f;
    }();
    return f;
}

// Evaluates on the fixture's inlet with the choke check off, so a point is absent only because it
// cannot be formed. The relative choke flux is passed as 0 and left to be recomputed. With phi
// given, the exit velocity follows from it; with an empty phi, the blade height b2 of the geometry
// is used.
std::optional<CompressorDesigner::EvaluatedStage> evaluate(const CompressorGeometry& g, const CompressorInputs& in,
                                                           std::optional<double> phi, double omega, double m) {
    return evaluateStage(g, fixture().inlet, in, phi, false, omega, m, 0, true);
}

TEST(StageModel, EnergyIdentitiesOverFlowsAndSpeeds) {
    const auto& f = fixture();
    // The order is part of what is tested: other checks pick losses by index, and entries 7 to 9
    // are the parasitic ones.
    const char* names[] = {"Incidence",          "Blade loading",     "Skin friction",
                           "Tip clearance",      "Exit mixing",       "Vaneless diffuser",
                           "Volute and exit",    "Recirculation (parasitic)",
                           "Leakage (parasitic)", "Disk friction (parasitic)"};
    int evaluated = 0;
    for (double speed : {0.8, 0.9, 1.0, 1.05}) {
        for (double flow : {0.6, 0.8, 1.0, 1.2}) {
            for (std::optional<double> phi : {std::optional<double>(0.25), std::optional<double>()}) {
                SCOPED_TRACE(testing::Message() << "speed " << speed << " flow " << flow << " phi " << phi.has_value());
                const double m = flow * f.inputs.massFlow;
                const auto e = evaluate(f.g, f.inputs, phi, speed * f.omega, m);
                // Some corners of the grid may have no solution, so an absent point is skipped
                // here and the count after the loops decides whether enough were checked.
                if (!e) continue;
                ++evaluated;
                const StagePoint& p = e->point;
                // Fatal on a mismatch, because the loop below indexes ten entries.
                ASSERT_EQ(p.losses.size(), 10u);
                double dhSum = 0, fractionSum = 0, parasitic = 0;
                for (size_t i = 0; i < 10; ++i) {
                    EXPECT_EQ(p.losses[i].name, names[i]);
                    EXPECT_GE(p.losses[i].dh, 0);
                    dhSum += p.losses[i].dh;
                    fractionSum += p.losses[i].fraction;
                    if (i >= 7) parasitic += p.losses[i].dh;
                }
                // The shaft work includes the parasitic part. The losses must make up exactly what
                // separates it from the achieved isentropic rise, and their fractions what
                // separates the efficiency from one.
                const double work = p.eulerWork + p.parasitic;
                EXPECT_NEAR(dhSum, work - p.dhIsAchieved, 1e-9 * work);
                EXPECT_NEAR(fractionSum, 1 - p.etaTT, 1e-12);
                EXPECT_NEAR(parasitic, p.parasitic, 1e-9 * work);
                EXPECT_DOUBLE_EQ(p.h03, f.inlet.h0 + p.eulerWork + p.parasitic);
                EXPECT_DOUBLE_EQ(p.pr, p.p03 / f.inlet.p0);
                // The Euler work has no inlet term, so the flow enters the wheel without swirl.
                EXPECT_DOUBLE_EQ(p.eulerWork, p.U2 * p.ct2);
                EXPECT_DOUBLE_EQ(p.massFlow, m);
                EXPECT_GT(p.pr, 1);
                EXPECT_GT(p.etaTT, 0.3);
                EXPECT_LT(p.etaTT, 1);
                // Static below total along the stage, rising pressure.
                EXPECT_LT(p.p1, f.inlet.p0);
                EXPECT_LT(p.p2, p.p02);
                EXPECT_GT(p.p3, p.p2);
                EXPECT_GT(p.a1, 0);
                EXPECT_GT(p.a2, 0);
                if (phi) EXPECT_NEAR(p.cm2, *phi * p.U2, 1e-9 * p.U2);
                else EXPECT_EQ(e->b2, f.g.b2);
            }
        }
    }
    // Of the 4 × 4 × 2 = 32 combinations at least 24 must give a point; without this the test
    // would pass even if none did.
    EXPECT_GE(evaluated, 24);
}

TEST(StageModel, ZeroLossMultiplierIsIsentropic) {
    const auto& f = fixture();
    CompressorInputs in = f.inputs;
    // The multiplier scales the parasitic losses as well as the internal ones, so the total
    // enthalpy rise shrinks to the Euler work alone and each entry must be exactly zero.
    in.lossMultiplier = 0;
    const auto e = evaluate(f.g, in, 0.25, f.omega, in.massFlow);
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->point.etaTT, 1, 1e-12);
    EXPECT_EQ(e->point.parasitic, 0);
    EXPECT_DOUBLE_EQ(e->point.h03, f.inlet.h0 + e->point.eulerWork);
    for (const auto& l : e->point.losses) EXPECT_EQ(l.dh, 0) << l.name;
}

TEST(StageModel, SplittersCountOneAndThreeQuarterBladesExceptInTheInducer) {
    const auto& f = fixture();
    CompressorGeometry withSplitters = f.g; // 8 + splitters: 14 effective blades
    CompressorGeometry fourteen = f.g;
    fourteen.mainBlades = 14;
    fourteen.splitters = false;
    CompressorGeometry eight = f.g;
    eight.splitters = false;
    const auto a = evaluate(withSplitters, f.inputs, 0.25, f.omega, f.inputs.massFlow);
    const auto b = evaluate(fourteen, f.inputs, 0.25, f.omega, f.inputs.massFlow);
    const auto c = evaluate(eight, f.inputs, 0.25, f.omega, f.inputs.massFlow);
    ASSERT_TRUE(a && b && c);
    // Wiesner's slip factor, 1 − √cos(backsweep) / Z^0.7. At 40 degrees it is about 0.862 for 14
    // blades and 0.796 for 8.
    const double wiesner14 = 1 - std::sqrt(std::cos(f.g.backsweep)) / std::pow(14.0, 0.7);
    const double wiesner8 = 1 - std::sqrt(std::cos(f.g.backsweep)) / std::pow(8.0, 0.7);
    EXPECT_DOUBLE_EQ(a->point.slip, wiesner14);
    EXPECT_DOUBLE_EQ(b->point.slip, wiesner14);
    EXPECT_DOUBLE_EQ(c->point.slip, wiesner8);
    EXPECT_NEAR(a->point.diffusion, b->point.diffusion, 1e-12);
    // The inducer pitch counts only the 8 full blades: a wider passage, a
    // larger hydraulic diameter and less skin friction than 14 full blades.
    EXPECT_LT(a->point.losses[2].dh, b->point.losses[2].dh);
}

// Flux m/A of the inducer annulus and of the throat at exactly 0.995 × the
// limit is evaluated; one step larger is choked.
TEST(StageModel, ChokeLimitsAreStrict) {
    const auto& f = fixture();
    const double m = f.inputs.massFlow;
    // The limits tested below differ by one representable step, so this area has to match the
    // stage model's own inducer area to the last bit, the 0.98 factor included.
    const double A1 = pi * (f.g.r1s * f.g.r1s - f.g.r1h * f.g.r1h) * 0.98;
    // Dividing by 0.995 can round to a neighbour of the wanted limit. The first loop steps up
    // until the flux is admitted, the second down while the next smaller value still admits it. A
    // flux of 199 gives a limit of about 200.
    auto limitAt = [](double flux) {
        double c = flux / 0.995;
        while (0.995 * c < flux) c = std::nextafter(c, INFINITY);
        while (0.995 * std::nextafter(c, 0.0) >= flux) c = std::nextafter(c, 0.0);
        return c; // the smallest limit that still admits the flux
    };
    StageInlet inlet = f.inlet;
    // The throat limit is passed as 1e12 with recomputing off, so only the inducer annulus can
    // choke in these calls.
    inlet.chokeFlux = limitAt(m / A1);
    EXPECT_TRUE(evaluateStage(f.g, inlet, f.inputs, 0.25, true, f.omega, m, 1e12, false));
    inlet.chokeFlux = std::nextafter(inlet.chokeFlux, 0.0);
    EXPECT_FALSE(evaluateStage(f.g, inlet, f.inputs, 0.25, true, f.omega, m, 1e12, false));
    // With the check off the same flux is evaluated.
    EXPECT_TRUE(evaluateStage(f.g, inlet, f.inputs, 0.25, false, f.omega, m, 1e12, false));

    // Now the roles swap: the annulus limit is out of reach and the throat limit decides.
    inlet.chokeFlux = 1e12;
    const double throat = limitAt(m / f.g.throatArea);
    EXPECT_TRUE(evaluateStage(f.g, inlet, f.inputs, 0.25, true, f.omega, m, throat, false));
    EXPECT_FALSE(evaluateStage(f.g, inlet, f.inputs, 0.25, true, f.omega, m, std::nextafter(throat, 0.0), false));
}

TEST(StageModel, RecomputedRelativeChokeFluxIsTakenAtTheRmsBladeSpeed) {
    const auto& f = fixture();
    const double r1rms = std::sqrt((f.g.r1s * f.g.r1s + f.g.r1h * f.g.r1h) / 2);
    const double U = f.omega * r1rms;
    // Relative to the blades the total enthalpy is higher by U²/2, here about 80 m/s and 3.2
    // kJ/kg, at unchanged entropy.
    const double relative = chokedMassFlux(f.inlet.h0 + U * U / 2, f.inlet.s0);
    // Just inside the throat limit; the 1e-9 margin absorbs rounding between the given and the
    // recomputed flux.
    const double m = 0.995 * relative * f.g.throatArea * (1 - 1e-9);
    StageInlet inlet = f.inlet;
    inlet.chokeFlux = 1e12;
    const auto given = evaluateStage(f.g, inlet, f.inputs, 0.25, true, f.omega, m, relative, false);
    const auto recomputed = evaluateStage(f.g, inlet, f.inputs, 0.25, true, f.omega, m, 0, true);
    ASSERT_EQ(given.has_value(), recomputed.has_value());
    if (given) {
        EXPECT_NEAR(given->point.p03, recomputed->point.p03, 1e-9 * given->point.p03);
    }
    // A flow 0.1 % higher lies beyond 0.995 of the limit, so it must be refused when the model
    // works out the flux itself.
    EXPECT_FALSE(evaluateStage(f.g, inlet, f.inputs, 0.25, true, f.omega, m * 1.001, 0, true));
}

TEST(StageModel, PointsThatCannotBeFormedAreAbsent) {
    const auto& f = fixture();
    struct Case {
        const char* label;
        // Edits the geometry and phi in place. Both are fresh copies for every case, so the
        // changes do not add up.
        std::function<void(CompressorGeometry&, std::optional<double>&)> change;
    };
    // In the first case phi · tan(backsweep) is 0.6 × 2.75 = 1.65, more than the whole blade
    // speed, so no slip factor up to one leaves a positive exit swirl.
    const Case cases[] = {
        {"no positive exit swirl (backsweep 70 deg, phi 0.6)",
         [](auto& g, auto& phi) { g.backsweep = 70 * pi / 180; phi = 0.6; }},
        {"tip radius equal to the eye", [](auto& g, auto&) { g.r2 = g.r1s; }},
        {"tip radius inside the eye", [](auto& g, auto&) { g.r2 = 0.9 * g.r1s; }},
        {"meridional length not positive", [](auto& g, auto&) { g.Lz = -0.02; }},
    };
    for (const auto& c : cases) {
        CompressorGeometry g = f.g;
        std::optional<double> phi = 0.25;
        c.change(g, phi);
        EXPECT_FALSE(evaluate(g, f.inputs, phi, f.omega, f.inputs.massFlow)) << c.label;
    }
    // A flow no state can carry through the inducer.
    EXPECT_FALSE(evaluate(f.g, f.inputs, 0.25, f.omega, 1e4));
}

// A designer keeps the last inducer state while it scans tip radii: the
// points are those of stages evaluated on their own, also when the eye, the
// flow or the inlet change between calls, and a failing inducer stays absent.
TEST(StageModel, KeptInducerStateGivesTheSamePoints) {
    const auto& f = fixture();
    StageInlet warmer = f.inlet;
    const CO2State st = CO2::stateTP(f.inputs.T01 + 5, f.inputs.p01);
    warmer = {st.h, st.s, st.p, st.rho, st.viscosity.value_or(5e-05), chokedMassFlux(st.h, st.s)};
    struct Call {
        // r2 is in metres; eye scales both inducer radii, and flow scales the design mass flow.
        double r2, eye, flow;
        const StageInlet* inlet;
    };
    // The order matters, as each call finds the state left by the one before. The first three
    // change only the tip radius, the next three the flow, the eye and the inlet in turn. Then
    // come a return to the first inducer, a flow that cannot pass, and a good point straight after
    // that failure.
    const Call calls[] = {{0.0155, 1, 1, &f.inlet},   {0.0165, 1, 1, &f.inlet},  {0.0175, 1, 1, &f.inlet},
                          {0.0165, 1, 0.8, &f.inlet}, {0.0165, 1.1, 0.8, &f.inlet}, {0.0165, 1.1, 0.8, &warmer},
                          {0.0165, 1, 1, &f.inlet},   {0.0165, 1, 1e4, &f.inlet}, {0.0155, 1, 1, &f.inlet}};
    CompressorDesigner::detail::InducerStateCache kept;
    int evaluated = 0;
    for (const Call& c : calls) {
        SCOPED_TRACE(testing::Message() << "r2 " << c.r2 << " eye " << c.eye << " flow " << c.flow);
        CompressorGeometry g = f.g;
        g.r1s *= c.eye;
        g.r1h *= c.eye;
        g.r2 = c.r2;
        const double m = c.flow * f.inputs.massFlow;
        const auto alone = evaluateStage(g, *c.inlet, f.inputs, 0.25, false, f.omega, m, 0, true);
        const auto withKept = CompressorDesigner::detail::evaluateStage(g, *c.inlet, f.inputs, 0.25, false, f.omega,
                                                                        m, 0, true, &kept);
        // Presence must agree before either result is read; where both are absent there is nothing
        // more to compare.
        ASSERT_EQ(withKept.has_value(), alone.has_value());
        if (!alone) continue;
        ++evaluated;
        EXPECT_NEAR(withKept->point.cm1, alone->point.cm1, 1e-12 * alone->point.cm1);
        EXPECT_NEAR(withKept->point.p03, alone->point.p03, 1e-10 * alone->point.p03);
        EXPECT_NEAR(withKept->point.etaTT, alone->point.etaTT, 1e-10);
        EXPECT_NEAR(withKept->b2, alone->b2, 1e-10 * alone->b2);
    }
    EXPECT_GE(evaluated, 7);
}

TEST(ChokedMassFlux, MatchesAFineScanOfTheIsentrope) {
    struct Case {
        double T, p;
    };
    for (const Case c : {Case{309.82, 8769000}, Case{400, 8e6}, Case{320, 20e6}}) {
        SCOPED_TRACE(testing::Message() << c.T << " K " << c.p << " Pa");
        const CO2State st = CO2::stateTP(c.T, c.p);
        double best = 0;
        // Walks down the isentrope from rest: speed V leaves a static enthalpy of h − V²/2, and
        // the flux there is ρV. Speeds whose state cannot be computed throw and are skipped.
        for (double V = 1; V <= 950; V += 0.05) {
            try {
                best = std::max(best, CO2::thermoHS(st.h - V * V / 2, st.s).rho * V);
            } catch (const CO2Error&) {
            }
        }
        const double flux = chokedMassFlux(st.h, st.s);
        // The scan steps 0.05 m/s; where the isentrope enters the dome the
        // flux has a corner that a step can miss by up to ρ·0.05.
        EXPECT_NEAR(flux, best, 1e-4 * best);
        // A scan can only fall short of the true maximum, so the result may not lie below it
        // beyond rounding, a much tighter bound than the one above.
        EXPECT_GE(flux, best * (1 - 1e-9));
    }
}

// An enthalpy that no state can have must come back as a zero flux, not as an exception.
TEST(ChokedMassFlux, NoStateOnTheIsentropeGivesZero) {
    EXPECT_EQ(chokedMassFlux(-5e6, 1000), 0.0);
}

} // namespace
