// Walls, tubesheets, nozzles and the mechanical check rows.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <numbers>

#include "HeatExchangers/HXMechanical.hpp"

using namespace HXMechanical;

namespace {

TEST(Walls, TubeShellAndTubesheet) {
    const struct {
        const char* name;
        double P, Do, S, required, chosen;
    } tubes[] = {
        // 20e6 × 0.01905 / (2 × 108e6) = 1.764 mm; + 12.5 % = 1.98 mm, up to 2.0 mm.
        {"worked example", 20e6, 0.01905, 100e6, 0.0017639, 0.0020},
        // 1.125 × t_req lands on 1.8 mm exactly: no step for a representation error.
        {"exact step", 1e7, 0.02, 58.5e6, 0.0016, 0.0018},
        {"low pressure", 1e5, 0.01905, 100e6, 9.5e-6, 0.0012},
    };
    // The required wall is P·Do / (2 (S + 0.4 P)). For the exact step, 1e7 × 0.02 / (2 × 62.5e6) =
    // 1.6 mm. The low-pressure tube needs under 0.01 mm and gets the 1.2 mm minimum instead.
    for (const auto& t : tubes) {
        SCOPED_TRACE(t.name);
        const Wall w = tubeWall(t.P, t.Do, t.S);
        EXPECT_NEAR(w.required, t.required, 1e-7);
        EXPECT_NEAR(w.chosen, t.chosen, 1e-12);
    }
    const struct {
        const char* name;
        double P, Ds, S, required, chosen;
    } shells[] = {
        {"7.2 mm required", 1e6, 1.44, 100.6e6, 0.0072, 0.009},
        {"7.5 mm exactly", 1e6, 1.5, 100.6e6, 0.0075, 0.009},
        {"low pressure", 1e5, 0.5, 100e6, 0.00025, 0.006},
    };
    // Here 0.6 P is subtracted from the stress and the radius is used: 1e6 × 0.72 / (100.6e6 −
    // 0.6e6) = 7.2 mm. At low pressure the 6 mm minimum decides.
    for (const auto& s : shells) {
        SCOPED_TRACE(s.name);
        const Wall w = shellWall(s.P, s.Ds, s.S);
        EXPECT_NEAR(w.required, s.required, 1e-6);
        EXPECT_NEAR(w.chosen, s.chosen, 1e-12);
    }
    // The higher of the two pressures governs, not their difference: 0.9 / 3 × sqrt(20 / 100) =
    // 134 mm. In the next case the formula gives only about 3 mm, so the 20 mm minimum applies.
    EXPECT_NEAR(tubesheetThickness(20e6, 1e6, 0.9, 100e6), 0.3 * std::sqrt(0.2), 1e-12);
    EXPECT_EQ(tubesheetThickness(1e5, 1e5, 0.3, 100e6), 0.02);
}

TEST(Nozzles, VelocityLimitsAndGasBanks) {
    const HXStream water{"water", HXFluid::other("Pressurized water", 4186.8, 320), 10, 3e5, 0, 0, 0, 0};
    const Nozzle n = nozzle(water, HXKind::pcheStraight, 1000, 70000);
    const double v = std::sqrt(2.23); // the rho v² term: 1.49 m/s below the allowance term's 2.65 m/s
    EXPECT_NEAR(v, 1.4933, 1e-4);
    // The drop is 1.5 rho v², so 1.5 × 1000 × 2.23 = 3345 Pa, far below the 70000 Pa allowed.
    EXPECT_NEAR(n.drop, 3345, 1e-9);
    // The bore follows from continuity at the chosen velocity: 10 kg/s at 1.49 m/s needs about 92
    // mm.
    EXPECT_NEAR(n.bore, std::sqrt(4 * 10 / (std::numbers::pi * 1000 * v)), 1e-12);

    // Dense with a tiny allowance: held at 0.3 m/s. Light with a large one: at most 40 m/s.
    EXPECT_NEAR(nozzle(water, HXKind::shellTube, 1200, 10).drop, 1.5 * 1200 * 0.09, 1e-9);
    const HXStream co2{"CO₂", HXFluid::co2(), 2, 8e6, 0, 0, 0, 0};
    // At a density of 1 the rho v² term alone would permit sqrt(2230) = 47 m/s, so the 40 m/s cap
    // decides. The lower bound above works against the allowance instead: its 162 Pa exceeds the
    // 10 Pa given.
    EXPECT_NEAR(nozzle(co2, HXKind::pcheZigzag, 1.0, 1e7).drop, 1.5 * 1.0 * 1600, 1e-9);

    const HXStream air{"air", HXFluid::other("Air / clean flue gas (1 atm)", 1005, 320), 30, 105000, 0, 0, 0, 0};
    const Nozzle none = nozzle(air, HXKind::finnedTube, 1.1, 250);
    // Zero bore and zero drop together stand for no nozzle, so a zero bore must not be used as a
    // divisor.
    EXPECT_EQ(none.bore, 0);
    EXPECT_EQ(none.drop, 0);
    EXPECT_GT(nozzle(air, HXKind::shellTube, 1.1, 250).bore, 0); // only a fin bank takes the gas without a nozzle
}

TEST(CheckRows, WallRowsHoldTheMaterialsOwnStress) {
    // Sized at the 20 MPa floor, the wall is thinner than 10 MPa would need.
    const Wall floorWall = tubeWall(10e6, 0.01905, 20e6);
    // The check recomputes the wall from the material's own stress: 10e6 × 0.01905 / (2 × 14e6) =
    // 6.80 mm, whereas sizing at 20 MPa required only 3.97 mm.
    const MechanicalCheck weak = tubeWallCheck(floorWall, 10e6, 0.01905, 10e6, true);
    EXPECT_EQ(weak.name, "Tube wall (UG-27)");
    EXPECT_FALSE(weak.ok);
    EXPECT_EQ(weak.limit, fmt::format("≥ {:.2f} mm", 10e6 * 0.01905 / (2 * 14e6) * 1000));
    EXPECT_EQ(weak.note, "design 100 bar");
    // Zero stress is a case of its own. The 0.4 P term would keep the divisor positive and give a
    // finite 23.8 mm, which a thick enough wall could pass.
    const MechanicalCheck none = tubeWallCheck(floorWall, 10e6, 0.01905, 0, false);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.limit, "—");
    EXPECT_EQ(none.note, "");
    // From 20 MPa up the row is the sizing rule's.
    const Wall w = tubeWall(20e6, 0.01905, 100e6);
    const MechanicalCheck ok = tubeWallCheck(w, 20e6, 0.01905, 100e6, true);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.value, "2.00 mm");
    // The limit shown is the bare required wall of 1.76 mm, not the 1.98 mm that includes the 12.5
    // % allowance.
    EXPECT_EQ(ok.limit, "≥ 1.76 mm");
    EXPECT_EQ(ok.note, "design 200 bar");

    const Wall shell = shellWall(2e6, 1.0, 20e6);
    EXPECT_TRUE(shellWallCheck(shell, 2e6, 1.0, 20e6).ok);
    EXPECT_FALSE(shellWallCheck(shell, 2e6, 1.0, 5e6).ok);
    // 1 MPa − 0.6 × 2 MPa = −0.2 MPa would yield a negative thickness that any wall exceeds, so
    // the row has to fail without a number.
    const MechanicalCheck noDivisor = shellWallCheck(shell, 2e6, 1.0, 1e6); // S − 0.6 P below 0
    EXPECT_FALSE(noDivisor.ok);
    EXPECT_EQ(noDivisor.limit, "—");
    EXPECT_EQ(shellWallCheck(shell, 2e6, 1.0, 20e6).value, fmt::format("{:.1f} mm", shell.chosen * 1000));

    const MechanicalCheck ext = externalPressureCheck(1.1e5, 220e5);
    EXPECT_EQ(ext.name, "Tubes under external pressure");
    // The value is the excess pressure outside the tubes, 220 − 1.1 = 218.9 bar, rounded. The row
    // stays failed because it refers to a separate check.
    EXPECT_EQ(ext.value, "219 bar");
    EXPECT_EQ(ext.limit, "check UG-28");
    EXPECT_FALSE(ext.ok);
    EXPECT_EQ(ext.note, "put the higher-pressure fluid in the tubes");
}

TEST(CheckRows, PrintedCircuitPlates) {
    HXSettings s; // d 2 mm, pitch 2.6 mm, plate 1.6 mm
    const auto rows = pcheChecks(22e6, s, 120e6);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Ridge (fin) tension between channels");
    EXPECT_EQ(rows[0].value, fmt::format("{:.0f} MPa", 22e6 * 0.002 / 0.0006 / 1e6));
    EXPECT_EQ(rows[0].limit, "S = 120 MPa");
    EXPECT_TRUE(rows[0].ok);
    EXPECT_EQ(rows[0].note, "P·d/(pitch − d)");
    EXPECT_EQ(rows[1].name, "Plate wall bending over a channel");
    // The wall is the plate less half the channel diameter, 1.6 − 1.0 = 0.6 mm. The stress of 122
    // MPa lies above S = 120 MPa but below the 1.5 S that applies to bending.
    EXPECT_EQ(rows[1].value, fmt::format("{:.0f} MPa", 22e6 * 4e-6 / (2 * 0.0006 * 0.0006) / 1e6));
    EXPECT_EQ(rows[1].limit, "1.5 S = 180 MPa");
    EXPECT_EQ(rows[1].note, "clamped strip, wall 0.60 mm");
    EXPECT_FALSE(pcheChecks(22e6, s, 0)[0].ok); // no allowable stress: both fail
    EXPECT_FALSE(pcheChecks(22e6, s, 0)[1].ok);

    // No ridge, no wall: the rows fail without a number instead of passing a negative stress.
    HXSettings bad;
    bad.channelPitch = 0.002;
    // With the default 2 mm channel the ridge is now 2.0 − 2.0 = 0, a division by zero, and the
    // wall 0.9 − 1.0 = −0.1 mm, whose sign squaring would hide.
    bad.plateThickness = 0.0009;
    const auto b = pcheChecks(22e6, bad, 120e6);
    for (const MechanicalCheck& row : b) {
        EXPECT_EQ(row.value, "—") << row.name;
        EXPECT_FALSE(row.ok) << row.name;
    }
}

TEST(CheckRows, TemperaturesAndPinch) {
    const struct {
        double T;
        bool aluminium;
        const char* limit;
        bool ok;
    } fins[] = {{400, true, "≤ 250 °C (aluminium)", true},
                {523.15, true, "≤ 250 °C (aluminium)", true},
                {523.1, false, "≤ 450 °C (carbon steel)", true},
                {750, false, "≤ 450 °C (carbon steel)", false}};
    // The limits are inclusive: 523.15 K is exactly 250 °C and still passes for aluminium.
    for (const auto& f : fins) {
        const MechanicalCheck c = finMaterialCheck(f.T, f.aluminium);
        EXPECT_EQ(c.limit, f.limit);
        EXPECT_EQ(c.ok, f.ok) << f.T;
    }
    EXPECT_EQ(finMaterialCheck(750, false).value, "477 °C");

    const HXMaterial& ss = HXMaterial::named("Stainless 316H");
    const MechanicalCheck hot = materialTemperatureCheck(ss, 1073.15);
    EXPECT_EQ(hot.value, "800 °C");
    EXPECT_EQ(hot.limit, "≤ 800 °C (Stainless 316H)");
    EXPECT_TRUE(hot.ok);
    // 1073.3 K is 800.15 °C and fails although it rounds to 800, so the comparison uses the
    // unrounded temperature.
    EXPECT_FALSE(materialTemperatureCheck(ss, 1073.3).ok);

    const MechanicalCheck at2 = pinchCheck(2.0, 0.5);
    EXPECT_EQ(at2.value, "2.0 K");
    EXPECT_EQ(at2.limit, "≥ 2 K");
    EXPECT_TRUE(at2.ok);
    EXPECT_EQ(at2.note, "at 50 % of the duty from the hot end");
    // Likewise 1.99 K fails even though one decimal would print it as 2.0 K.
    EXPECT_FALSE(pinchCheck(1.99, 0).ok);
}

} // namespace
