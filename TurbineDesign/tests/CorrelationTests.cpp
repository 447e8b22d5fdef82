// Correlations that need no CO2 state: disk friction, Soderberg loss, disk
// stress, shaft sizing, shaft check rows and the pressure labels.
#include "TurbineDesign/TurbomachineryCorrelations.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = std::numbers::pi;

TEST(DiskFriction, NonPositiveOrUndefinedInputsGiveZero) {
    struct Row { double rho, mu, omega, r; };
    const Row rows[] = {
        {0, 1e-5, 1000, 0.05}, {-1, 1e-5, 1000, 0.05}, {100, 0, 1000, 0.05}, {100, -1e-5, 1000, 0.05},
        {100, 1e-5, 0, 0.05},  {100, 1e-5, 1000, 0},   {nan, 1e-5, 1000, 0.05}, {100, nan, 1000, 0.05},
        {100, 1e-5, nan, 0.05}, {100, 1e-5, 1000, nan},
    };
    for (const auto& r : rows) EXPECT_EQ(TC::diskFrictionPower(r.rho, r.mu, r.omega, r.r, 0.02), 0.0);
}

TEST(DiskFriction, RegimesOfDailyAndNece) {
    // P = 0.5·Cm·ρ·ω³·r⁵ with ρ = μ = r = 1, so Re = ω.
    auto cm = [](double Re, double G) { return TC::diskFrictionPower(1, 1, Re, 1, G) / (0.5 * Re * Re * Re); };

    // G = 0.01, Re = 10000: first laminar form 2π/(G·Re) is the larger.
    EXPECT_NEAR(cm(1e4, 0.01), 2 * pi / (0.01 * 1e4), 1e-12);
    // Laminar, large gap: 3.7·G^0.1/√Re wins.
    EXPECT_NEAR(cm(2e5, 0.5), 3.7 * std::pow(0.5, 0.1) / std::sqrt(2e5), 1e-15);
    // G = 0.05, Re = 1e6: second turbulent form 0.102·G^0.1/Re^0.2.
    EXPECT_NEAR(cm(1e6, 0.05), 0.102 * std::pow(0.05, 0.1) / std::pow(1e6, 0.2), 1e-15);
    // Turbulent, small gap: 0.08/(G^(1/6)·Re^0.25).
    EXPECT_NEAR(cm(1e6, 0.001), 0.08 / (std::pow(0.001, 1.0 / 6) * std::pow(1e6, 0.25)), 1e-15);
    // Re = 300000 exactly is turbulent.
    const double G = 0.02;
    const double turb = std::max(0.08 / (std::pow(G, 1.0 / 6) * std::pow(3e5, 0.25)),
                                 0.102 * std::pow(G, 0.1) / std::pow(3e5, 0.2));
    EXPECT_NEAR(cm(3e5, G), turb, 1e-15);
    // Gap ratios of 0, below 0.001 or NaN behave as 0.001.
    for (double g : {0.0, 0.0005, -1.0, nan}) EXPECT_EQ(cm(1e4, g), cm(1e4, 0.001)) << g;
}

TEST(Soderberg, ReynoldsAndAspectRatioCorrections) {
    auto base = [](double defl, double ar) {
        const double e = std::abs(defl) / 100;
        return (0.993 + 0.075 / std::max(0.2, ar)) * (1.04 + 0.06 * e * e) - 1;
    };
    struct Row { double defl, ar, Re, factor; };
    const Row rows[] = {
        {35, 1.0, 0, 1},      {35, 1.0, -5, 1},  {35, 1.0, 1e5, 1},   {35, 1.0, 6250, 2},
        {35, 1.0, 100, 2},    {35, 1.0, 1.6e6, 0.5}, {-35, 1.0, 1e5, 1}, {70, 0.05, 1e5, 1},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(TC::soderbergLoss(r.defl, r.ar, r.Re), base(r.defl, r.ar) * r.factor, 1e-14)
            << r.defl << " " << r.ar << " " << r.Re;
    EXPECT_EQ(TC::soderbergLoss(70, 0.05, 1e5), TC::soderbergLoss(70, 0.2, 1e5));
    EXPECT_EQ(TC::soderbergLoss(-35, 1.0, 2e5), TC::soderbergLoss(35, 1.0, 2e5));
}

TEST(DiskStressAndLabels, Values) {
    EXPECT_DOUBLE_EQ(TC::diskCentreStress(8190, 450), 0.4125 * 8190 * 450 * 450);
    EXPECT_EQ(TC::formatMPa(2.5e7), "25 MPa");
    EXPECT_EQ(TC::formatMPa(6.84e8), "684 MPa");
    EXPECT_EQ(TC::formatBar(101325), "1.0 bar");
    EXPECT_EQ(TC::formatBar(24780000), "247.8 bar");
    EXPECT_DOUBLE_EQ(TC::deg, pi / 180);
}

TEST(ShaftSizing, TorqueAndStiffness) {
    const RotorMaterial& inconel = RotorMaterial::named("Inconel 718");
    const double omega = 50000 * pi / 30;

    // Zero torque: the 6 mm floor.
    const TC::Shaft idle = TC::sizeShaft(0, 2.0, 0.02, 1.5, omega, inconel, false);
    EXPECT_EQ(idle.dTorque, 0.006);

    // Torque diameter from an allowable shear of 0.18·yield20.
    const double T = 800;
    const TC::Shaft s = TC::sizeShaft(T, 2.0, 0.02, 1.5, omega, inconel, false);
    EXPECT_NEAR(s.dTorque, std::cbrt(16 * T / (pi * 0.18 * 1.03e9)), 1e-15);
    EXPECT_EQ(s.d, std::max(s.dTorque, s.dStiffness));
    EXPECT_DOUBLE_EQ(s.overhang, 0.02 + 1.5 * s.d);
    // When stiffness governs and the iteration settles, the critical speed is
    // 1.27 × running.
    ASSERT_GT(s.dStiffness, s.dTorque);
    EXPECT_NEAR(s.rpmCritical, 1.27 * 50000, 1e-3 * 50000);

    // Zero mass is taken as 1 g.
    EXPECT_EQ(TC::sizeShaft(T, 0, 0.02, 1.5, omega, inconel, true),
              TC::sizeShaft(T, 0.001, 0.02, 1.5, omega, inconel, true));

    // An overhung shaft needs more stiffness than one between bearings.
    const TC::Shaft between = TC::sizeShaft(T, 2.0, 0.1, 0.0, omega, inconel, true);
    const TC::Shaft overhung = TC::sizeShaft(T, 2.0, 0.1, 0.0, omega, inconel, false);
    EXPECT_GT(overhung.dStiffness, between.dStiffness);
    EXPECT_NEAR(overhung.dStiffness / between.dStiffness, std::pow(16.0, 0.25), 1e-9);
}

TEST(ShaftChecks, RowsAndBoundaries) {
    TC::Shaft s{0.03, 0.012, 0.03, 62499, 0.065};

    // d = 0.6 × rotor diameter passes; critical at 1.249 × running passes.
    auto rows = TC::shaftChecks(s, false, 123.45, 50039.9, 0.05);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Shaft diameter at rotor");
    EXPECT_EQ(rows[0].value, "30.0 mm");
    EXPECT_EQ(rows[0].limit, "torque needs 12.0 mm, stiffness 30.0 mm");
    EXPECT_TRUE(rows[0].ok);
    EXPECT_EQ(rows[0].note, "Torque 123.5 N·m; overhang 65 mm");
    EXPECT_EQ(rows[1].name, "First bending critical (overhung, rigid bearings)");
    EXPECT_EQ(rows[1].value, "62499 rpm (1.25 × running)");
    EXPECT_EQ(rows[1].limit, "≥ 1.25 × running (stiff rotor)");
    EXPECT_EQ(rows[1].note, "First estimate; confirm with a rotordynamic analysis including bearing stiffness");
    EXPECT_FALSE(rows[1].ok); // shown as 1.25 but below 1.249

    s.rpmCritical = 1.249 * 40000;
    rows = TC::shaftChecks(s, true, 10, 40000, 0.05);
    EXPECT_TRUE(rows[1].ok);
    EXPECT_EQ(rows[1].name, "First bending critical (between bearings, rigid)");
    EXPECT_EQ(rows[0].note, "Torque 10.0 N·m; bearing span 65 mm");
    s.rpmCritical = 1.2489 * 40000;
    EXPECT_FALSE(TC::shaftChecks(s, true, 10, 40000, 0.05)[1].ok);

    // Too thick for the rotor.
    rows = TC::shaftChecks(s, false, 10, 40000, 0.049);
    EXPECT_FALSE(rows[0].ok);
    EXPECT_EQ(rows[0].note, "Shaft larger than 60 % of the rotor: use a between-bearing layout");

    // Below 1 rpm the ratio is divided by 1.
    s.rpmCritical = 3;
    EXPECT_EQ(TC::shaftChecks(s, false, 0, 0.5, 0.1)[1].value, "3 rpm (3.00 × running)");
}

} // namespace
