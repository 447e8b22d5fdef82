// Radial-inflow designs on real CO2 states: convergence, energy balance,
// speed modes and limits, nozzle choking, warnings and failures.
#include "TurbineDesign/RadialInflowDesigner.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

namespace RID = RadialInflowDesigner;
constexpr double pi = std::numbers::pi;

// Searching backwards from position 0 can match only at index 0, so a prefix found later in the
// string does not count, and no text beyond the prefix is scanned.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Matches the opening of a warning, because many messages go on with formatted figures that depend
// on the solution. Passing a whole sentence works too and then pins the full text.
bool hasWarningStarting(const TurbineDesign& d, const std::string& prefix) {
    for (const auto& w : d.warnings)
        if (startsWith(w, prefix)) return true;
    return false;
}

// Turns a thrown TurbineError into its message so that a test can compare it in one line. Other
// exception types are not caught here and fail the calling test by escaping from it.
std::string failureOf(const TurbineInputs& in) {
    try {
        RID::design(in);
    } catch (const TurbineError& e) {
        return e.what();
    }
    return "";
}

// Energy equation along the meanline: h0 is constant through the nozzle and
// the vaneless gap, rothalpy h0 − U·cθ is constant through the rotor, and the
// loss shares plus the total-to-static efficiency make up the isentropic drop.
void expectBalanced(const TurbineDesign& d) {
    // Guards the fixed indexes 0 to 3 below. A fatal assertion leaves only this helper, not the
    // calling test, so the caller carries on after a failure here.
    ASSERT_EQ(d.stations.size(), 4u);
    // Enthalpy has an arbitrary zero, so the tolerance is scaled to the isentropic drop, which is
    // a difference, and not to the size of h0 itself.
    const double tol = 1e-6 * d.dhIsTS;
    const auto& s = d.stations;
    EXPECT_NEAR(s[1].h0, s[0].h0, tol);
    EXPECT_NEAR(s[2].h0, s[0].h0, tol);
    const double I2 = s[2].h0 - s[2].U * s[2].ctheta;
    const double I3 = s[3].h0 - s[3].U * s[3].ctheta;
    EXPECT_NEAR(I3, I2, tol);
    // The Euler work must equal the fall in total enthalpy over the whole stage. With rothalpy
    // constant, that is the same as U2·cθ2 − U3·cθ3.
    EXPECT_NEAR(s[0].h0 - s[3].h0, d.eulerWork, tol);

    double sum = d.etaTS;
    for (const auto& l : d.losses) {
        // Zero is allowed, because a design with a loss multiplier of 0 also passes through this
        // helper.
        EXPECT_GE(l.dh, 0) << l.name;
        EXPECT_DOUBLE_EQ(l.fraction, l.dh / d.dhIsTS);
        sum += l.fraction;
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
}

// Checks the default inputs end to end. The order of stations, losses, triangles, checks and
// geometry rows is part of what is tested, since other tests pick entries by position.
TEST(RadialInflowDesign, DefaultDesignConverges) {
    const TurbineInputs in;
    const TurbineDesign d = RID::design(in);

    EXPECT_EQ(d.inputs, in);
    EXPECT_FALSE(hasWarningStarting(d, "Meanline work iteration did not fully converge."));
    expectBalanced(d);

    const char* stationNames[] = {"0 Nozzle inlet", "1 Nozzle exit", "2 Rotor inlet", "3 Rotor exit (rms)"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.stations[i].id, i);
        EXPECT_EQ(d.stations[i].name, stationNames[i]);
    }
    EXPECT_NEAR(d.stations[0].p, in.p01, 1e-6);
    EXPECT_NEAR(d.stations[3].p, in.pExit, 1e-6);
    // The pressure has to fall up to the rotor inlet and again through the rotor. The second fall
    // is what gives the positive reaction expected further down.
    EXPECT_GT(d.stations[0].p, d.stations[2].p);
    EXPECT_GT(d.stations[2].p, d.stations[3].p);

    const char* lossNames[] = {"Nozzle", "Incidence", "Rotor passage", "Tip clearance", "Trailing edge",
                               "Disk friction (back face)", "Exit kinetic energy"};
    ASSERT_EQ(d.losses.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(d.losses[i].name, lossNames[i]);

    ASSERT_EQ(d.triangles.size(), 3u);
    EXPECT_EQ(d.triangles[0].name, "Rotor inlet");
    EXPECT_EQ(d.triangles[1].name, "Rotor exit (rms)");
    EXPECT_EQ(d.triangles[2].name, "Rotor exit (shroud)");
    // The design point has exactly zero swirl at the rms exit radius, so the Euler work reduces to
    // U2·cθ2.
    EXPECT_EQ(d.triangles[1].ctheta, 0);

    // Figures hang together.
    EXPECT_GT(d.etaTS, 0.7);
    EXPECT_LT(d.etaTS, 0.95);
    // The total-to-total figure does not count the exit kinetic energy as lost, so it can't be
    // below the total-to-static one.
    EXPECT_GE(d.etaTT, d.etaTS);
    // Disk friction is held as a power while the Euler work is per kilogram. It is divided by the
    // mass flow before subtracting, and the net work is then multiplied back to a power.
    EXPECT_NEAR(d.shaftPower, (d.eulerWork - d.diskFrictionPower / in.massFlow) * in.massFlow, 1e-6 * d.shaftPower);
    // No tip-speed limit at the default duty; at the speed limit the velocity
    // ratio is lowered below the entered 0.7 for the best efficiency there.
    if (d.rpm < in.maxRPM - 1e-6) EXPECT_NEAR(d.velocityRatio, 0.7, 1e-12);
    else EXPECT_LT(d.velocityRatio, 0.7);
    EXPECT_NEAR(d.referenceDiameter, 2 * d.stations[2].r, 1e-15);
    // Specific speed uses the angular speed in rad/s, the volume flow at the rotor exit and the
    // total-to-static isentropic drop, which together make it dimensionless. The specific diameter
    // below uses the same flow and drop.
    EXPECT_NEAR(d.specificSpeed, d.omega() * std::sqrt(d.exitVolumeFlow) / std::pow(d.dhIsTS, 0.75), 1e-12);
    EXPECT_NEAR(d.specificDiameter, d.referenceDiameter * std::pow(d.dhIsTS, 0.25) / std::sqrt(d.exitVolumeFlow), 1e-12);
    EXPECT_NEAR(d.exitVolumeFlow, in.massFlow / d.stations[3].rho, 1e-15);
    EXPECT_TRUE(d.stageSpecificSpeeds.empty());
    EXPECT_GT(d.reaction, 0);
    EXPECT_LT(d.reaction, 1);
    EXPECT_EQ(d.solveSeconds, 0);

    // At or below the limit the design sits on the optimum specific speed.
    if (d.rpm < in.maxRPM - 1e-6) {
        EXPECT_NEAR(d.specificSpeed, 0.55, 0.02);
    } else {
        EXPECT_TRUE(hasWarningStarting(d, "Optimum speed "));
    }

    // Default material at 568.75 K: no temperature row or warning.
    ASSERT_GE(d.checks.size(), 8u);
    // The temperature row is present only when the material is too hot, and it then takes index 2.
    // Rows 0 and 1, tip speed and disk stress, keep their places either way.
    for (const auto& c : d.checks) EXPECT_NE(c.name, "Material temperature");
    EXPECT_FALSE(hasWarningStarting(d, "Inlet temperature is above"));
    EXPECT_NE(d.checks[1].limit.find(" MPa (Inconel 718, SF 1.5)"), std::string::npos);
    EXPECT_TRUE(d.checks[0].ok);

    EXPECT_EQ(d.geometry.size(), 23u);
    EXPECT_EQ(d.profile.size(), 8u);
    ASSERT_TRUE(d.nozzle);
    EXPECT_EQ(d.nozzle->count, 17);
    EXPECT_DOUBLE_EQ(d.nozzle->criticalPressureRatio, d.nozzle->criticalPressure / in.p01);
    // The exit Mach number of the nozzle record belongs to station 1, the vane exit, and not to
    // station 2 behind the vaneless gap.
    EXPECT_DOUBLE_EQ(d.nozzle->exitMach, d.stations[1].mach());
    if (d.nozzle->supersonic) {
        EXPECT_TRUE(hasWarningStarting(d, "Nozzle exit is supersonic (Mach "));
    } else {
        // In a subsonic nozzle the narrowest section is the exit itself, so the two areas are the
        // same number and can be compared exactly.
        EXPECT_EQ(d.nozzle->throatArea, d.nozzle->exitArea);
    }
    ASSERT_TRUE(d.rotor);
    const auto* r = d.rotor->get<RotorSpec::Radial>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->r2, d.stations[2].r);
    // 8 is the lowest count that the blade-count rule gives, whatever the nozzle angle.
    EXPECT_GE(r->blades, 8);
    // Geometry row 9 is the rotor blade count, so the table and the solid model have to agree on
    // it.
    EXPECT_EQ(d.geometry[9].value, r->blades);
}

TEST(RadialInflowDesign, OptimumModeIgnoresRpm) {
    TurbineInputs a;
    TurbineInputs b;
    b.rpm = 12345;
    TurbineDesign da = RID::design(a);
    TurbineDesign db = RID::design(b);
    // The property solvers' warm starts make repeated designs agree to the
    // solver tolerance, not to the last bit.
    EXPECT_NEAR(da.rpm, db.rpm, 1e-9 * da.rpm);
    EXPECT_NEAR(da.etaTS, db.etaTS, 1e-9);
    EXPECT_NEAR(da.shaftPower, db.shaftPower, 1e-9 * da.shaftPower);
    ASSERT_EQ(da.geometry.size(), db.geometry.size());
    // Values below 1 get an absolute slack of 1e-9, so a length of 0.05 m must agree to a
    // nanometre. Larger values, such as angles in degrees, get a relative one.
    for (size_t i = 0; i < da.geometry.size(); ++i)
        EXPECT_NEAR(da.geometry[i].value, db.geometry[i].value, 1e-9 * std::max(1.0, std::abs(da.geometry[i].value)));
    EXPECT_EQ(da.warnings, db.warnings);
}

TEST(RadialInflowDesign, FixedSpeedAboveLimit) {
    TurbineInputs in;
    in.speedMode = SpeedMode::fixed;
    in.rpm = 150000;
    in.maxRPM = 90000;
    const TurbineDesign d = RID::design(in);
    EXPECT_NEAR(d.rpm, 90000, 1e-6);
    EXPECT_TRUE(hasWarningStarting(d, "Requested 150000 rpm is above the 90000 rpm limit; designed at the limit."));
    expectBalanced(d);

    // The 90000 rpm limit is still set from above, so this second run shows that a fixed speed
    // below the limit is kept as entered, without a warning.
    in.rpm = 60000;
    const TurbineDesign f = RID::design(in);
    EXPECT_NEAR(f.rpm, 60000, 1e-6);
    EXPECT_FALSE(hasWarningStarting(f, "Requested"));
}

TEST(RadialInflowDesign, OptimumSpeedAboveLimit) {
    TurbineInputs in;
    in.maxRPM = 100000;
    const TurbineDesign d = RID::design(in);
    EXPECT_NEAR(d.rpm, 100000, 1e-6);
    ASSERT_TRUE(hasWarningStarting(d, "Optimum speed "));
    // The optimum speed in the message is a solved figure and is not pinned. The fixed opening and
    // the text after the number are matched separately.
    for (const auto& w : d.warnings) {
        if (startsWith(w, "Optimum speed ")) {
            EXPECT_NE(w.find(" rpm exceeds the 100000 rpm limit; designed at the limit (lower specific speed, larger wheel)."),
                      std::string::npos);
        }
    }
}

TEST(RadialInflowDesign, TipSpeedLimit) {
    TurbineInputs in;
    in.velocityRatio = 0.95;
    in.maxTipSpeed = 300;
    in.maxRPM = 1e6; // below the speed limit, where the velocity ratio is the entered one
    const TurbineDesign d = RID::design(in);
    const double c0s = d.c0s();
    // The velocity ratio is U2/c0s, so the capped tip speed gives 300/c0s. The cap acts only if
    // 0.95·c0s is above 300 m/s, that is, for c0s above about 316 m/s.
    EXPECT_NEAR(d.velocityRatio, 300 / c0s, 1e-12);
    ASSERT_FALSE(d.warnings.empty());
    // The tip-speed message has to be the first in the list, ahead of warnings from later steps.
    EXPECT_EQ(d.warnings.front(), fmt::format("Tip speed limited to 300 m/s: velocity ratio reduced to {:.2f} "
                                              "(higher loading, lower efficiency).", 300 / c0s));
    EXPECT_NEAR(d.stations[2].U, 300, 1e-9);
    // A wheel running exactly at the tip-speed limit still passes its check.
    EXPECT_TRUE(d.checks[0].ok);
    EXPECT_EQ(d.checks[0].value, "300 m/s");
}

TEST(RadialInflowDesign, NozzleChoking) {
    // Mild pressure ratio: subsonic nozzle, throat = geometric exit area.
    TurbineInputs mild;
    mild.pExit = 20e6;
    const TurbineDesign m = RID::design(mild);
    ASSERT_TRUE(m.nozzle);
    EXPECT_FALSE(m.nozzle->supersonic);
    EXPECT_EQ(m.nozzle->throatArea, m.nozzle->exitArea);
    EXPECT_FALSE(hasWarningStarting(m, "Nozzle exit is supersonic"));

    // Steep pressure ratio with a low velocity ratio: most of the drop in the
    // nozzle, below the critical pressure.
    TurbineInputs steep;
    steep.pExit = 3e6;
    // With no exit swirl the work is U2·cθ2, so a slower tip needs more swirl for the same work.
    // Going from 0.7 to 0.5 asks for 1.4 times the cθ2, which the nozzle has to supply by
    // expanding further.
    steep.velocityRatio = 0.5;
    const TurbineDesign s = RID::design(steep);
    ASSERT_TRUE(s.nozzle);
    ASSERT_TRUE(s.nozzle->supersonic);
    EXPECT_GT(s.nozzle->criticalPressure, s.stations[2].p);
    // The message quotes the Mach number and pressure of station 2, the rotor inlet, where the
    // record's own exitMach is taken at station 1.
    const std::string expected = fmt::format(
        "Nozzle exit is supersonic (Mach {:.2f}; p2 = {} below critical {}). Use convergent–divergent or "
        "supersonic nozzle vanes; throat area {:.1f} mm².",
        s.stations[2].mach(), TC::formatBar(s.stations[2].p), TC::formatBar(s.nozzle->criticalPressure),
        s.nozzle->throatArea * 1e6);
    EXPECT_TRUE(hasWarningStarting(s, expected));
    EXPECT_NE(s.nozzle->throatArea, s.nozzle->exitArea);
    // Geometry row 6 is the total throat area. It must show the throat of the supersonic nozzle
    // and not the larger or smaller exit area.
    EXPECT_EQ(s.geometry[6].value, s.nozzle->throatArea);
}

TEST(RadialInflowDesign, ExitAreaLimit) {
    TurbineInputs in;
    // A tighter shroud radius shrinks the exit annulus, so by continuity the same flow has to
    // leave faster. This is what raises φ3 in the checks below.
    in.maxExitShroudToTip = 0.45;
    const TurbineDesign d = RID::design(in);
    std::string warning;
    for (const auto& w : d.warnings)
        if (startsWith(w, "Exit area limited by r3s/r2 = 0.45: exit velocity raised to ")) warning = w;
    ASSERT_FALSE(warning.empty());
    const double cm3 = d.stations[3].cm;
    // φ3 is referred to the tip speed U2, not to the blade speed at the exit.
    const double phi = cm3 / d.stations[2].U;
    EXPECT_GT(phi, 0.25);
    EXPECT_EQ(warning, fmt::format("Exit area limited by r3s/r2 = 0.45: exit velocity raised to {:.0f} m/s "
                                   "(φ3 = {:.2f}). Consider a lower speed.", cm3, phi));
    expectBalanced(d);

    TurbineInputs roomy;
    roomy.maxExitShroudToTip = 0.95;
    EXPECT_FALSE(hasWarningStarting(RID::design(roomy), "Exit area limited"));
}

TEST(RadialInflowDesign, MaterialAboveServiceTemperature) {
    TurbineInputs in;
    in.materialName = "Aluminium 7075-T6";
    const TurbineDesign d = RID::design(in);
    ASSERT_FALSE(d.warnings.empty());
    // The material warning is added last, after those from the flow solution.
    EXPECT_EQ(d.warnings.back(), "Inlet temperature is above the service limit of Aluminium 7075-T6.");
    ASSERT_GE(d.checks.size(), 3u);
    EXPECT_EQ(d.checks[2].name, "Material temperature");
    // 568.75 K less 273.15 is 295.6 °C, which is shown rounded to 296.
    EXPECT_EQ(d.checks[2].value, "296 °C");
    EXPECT_EQ(d.checks[2].limit, "120 °C");
    EXPECT_FALSE(d.checks[2].ok);
}

TEST(RadialInflowDesign, BackFaceGapFloor) {
    TurbineInputs zero;
    zero.backfaceGapRatio = 0;
    TurbineInputs floor;
    floor.backfaceGapRatio = 0.001;
    const TurbineDesign a = RID::design(zero);
    const TurbineDesign b = RID::design(floor);
    // A gap ratio of 0 must give the same finite friction as 0.001, so smaller entries are raised
    // to a floor before the friction is worked out.
    EXPECT_GT(a.diskFrictionPower, 0);
    EXPECT_NEAR(a.diskFrictionPower, b.diskFrictionPower, 1e-9 * a.diskFrictionPower);
}

TEST(RadialInflowDesign, Failures) {
    TurbineInputs noDrop;
    // Equal pressures are already refused, so the exit pressure has to be strictly lower.
    noDrop.pExit = noDrop.p01;
    EXPECT_EQ(failureOf(noDrop), "No expansion: the exit pressure must be below the inlet pressure.");
    TurbineInputs noFlow;
    noFlow.massFlow = 0;
    EXPECT_EQ(failureOf(noFlow), "Mass flow must be above 0 and at most 100000 kg/s.");

    // A tiny flow at a low fixed speed: the wheel is far too large.
    TurbineInputs tiny;
    tiny.massFlow = 0.002;
    tiny.speedMode = SpeedMode::fixed;
    tiny.rpm = 3000;
    // The wheel diameter and blade height in this message are computed, so the text around them is
    // matched in pieces.
    const std::string message = failureOf(tiny);
    EXPECT_TRUE(startsWith(message, "Losses exceed the available work at 3000 rpm: the ")) << message;
    EXPECT_NE(message.find(" mm wheel is too large for this flow (inlet blade height "), std::string::npos);
    EXPECT_NE(message.find(" mm). Raise the speed or use the optimum-speed mode."), std::string::npos);

    // So low a tip speed that the nozzle must expand beyond the property range.
    TurbineInputs slow;
    slow.velocityRatio = 0.25;
    EXPECT_EQ(failureOf(slow), "Nozzle expansion leaves the property range; reduce the nozzle angle or the velocity ratio.");

    TurbineInputs badPhi;
    badPhi.exitFlowCoefficient = 0;
    EXPECT_EQ(failureOf(badPhi), "Exit flow coefficient φ3 must be greater than zero.");
}

TEST(RadialInflowDesign, NegativeReactionStillDesigns) {
    // Without loss factors a low velocity ratio expands below the exit
    // pressure already in the nozzle.
    TurbineInputs in;
    // If nearly the whole drop c0s²/2 becomes work, cθ2 has to be about c0s/(2·0.45) = 1.11·c0s.
    // That is more speed than the full drop can give, so p2 ends up below the exit pressure.
    in.velocityRatio = 0.45;
    in.lossMultiplier = 0;
    const TurbineDesign d = RID::design(in);
    EXPECT_LE(d.stations[2].p, in.pExit);
    // Negative reaction is reported as a warning and not thrown, so the geometry, checks and
    // energy balance must still be complete.
    EXPECT_TRUE(hasWarningStarting(d, "Rotor-inlet static pressure is at or below the exit pressure (negative "
                                      "rotor reaction); lower the nozzle angle or raise the velocity ratio."));
    EXPECT_EQ(d.geometry.size(), 23u);
    EXPECT_EQ(d.checks.size(), 8u);
    expectBalanced(d);

    EXPECT_FALSE(hasWarningStarting(RID::design(TurbineInputs{}), "Rotor-inlet static pressure"));
}

} // namespace
