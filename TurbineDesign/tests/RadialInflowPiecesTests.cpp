// Parts of the radial-inflow design that need no CO2 state: blade count,
// input validation, check rows, dimension rows, profile and rotor geometry,
// built from a hand-made core record.
#include "TurbineDesign/RadialInflowDesigner.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

namespace RID = RadialInflowDesigner;
constexpr double pi = std::numbers::pi;

// A round-number core, set by hand and not solved, whose values still fit together. The radius r2
// is 400/8000 = 0.05 m, the work 400·225 = 90000 J/kg with no exit swirl, and cm2 is 225/tan 75° =
// 60.3 m/s. Change one value and the related ones have to follow.
RID::Core sampleCore() {
    RID::Core c;
    c.omega = 8000;
    c.U2 = 400;
    c.r2 = 0.05;
    c.r1 = 0.054;
    c.r0 = 0.0702;
    c.dh0 = 90000;
    c.ct2 = 225;
    c.cm2 = 60.3;
    c.h2 = 500000;
    c.p2 = 15e6;
    c.b2 = 0.004;
    c.Z = 14;
    c.beta2opt = -0.6;
    c.cm3 = 100;
    c.h3 = 480000;
    c.rho3 = 150;
    c.r3s = 0.03;
    c.r3h = 0.0105;
    // The rms radius splits the exit annulus into two equal areas. Here it is about 22.5 mm, which
    // gives a U3 of about 180 m/s.
    c.r3m = std::sqrt((0.03 * 0.03 + 0.0105 * 0.0105) / 2);
    c.U3 = c.omega * c.r3m;
    c.Lz = 0.032;
    c.tTE = 0.0005;
    // Filled by position, so the order of the TC::Shaft fields matters here. The rotor geometry
    // test expects 0.02 and 0.046 to come out as shaft diameter and length.
    c.shaft = TC::Shaft{0.02, 0.012, 0.02, 150000, 0.046};
    return c;
}

// The angle is in degrees from radial. The rows at 0° and 89.9999° pin the lower and upper ends at
// 8 and 32 blades, and the expected counts are all even.
TEST(RadialInflow, BladeCountTable) {
    struct Row { double alpha; int Z; };
    const Row rows[] = {{45, 8}, {60, 10}, {75, 14}, {80, 18}, {85, 30}, {88, 32}, {0, 8}, {89.9999, 32}};
    for (const auto& r : rows) EXPECT_EQ(RID::bladeCount(r.alpha), r.Z) << r.alpha;
    // Converting a NaN or an infinity to an integer is undefined in C++, so such an angle must be
    // refused and not turned into a count.
    EXPECT_THROW(RID::bladeCount(std::nan("")), TurbineError);
    EXPECT_THROW(RID::bladeCount(std::numeric_limits<double>::infinity()), TurbineError);
}

// One bad value per row, with the exact message it must give. NaN and infinity have their own
// wording, because a NaN compares false with every bound and a range check alone could let it
// through.
TEST(RadialInflow, ValidationNamesTheInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Lambdas without captures convert to plain function pointers, so the rows fit in a simple
    // array. The value is passed separately and shows beside the message it should cause.
    struct Row { void (*change)(TurbineInputs&, double); double value; const char* message; };
    const Row rows[] = {
        {[](TurbineInputs& in, double v) { in.exitFlowCoefficient = v; }, 0, "Exit flow coefficient φ3 must be greater than zero."},
        {[](TurbineInputs& in, double v) { in.exitFlowCoefficient = v; }, nan, "Exit flow coefficient φ3 must be a finite number."},
        {[](TurbineInputs& in, double v) { in.maxRPM = v; }, 0, "Shaft speed limit (rpm) must be greater than zero."},
        {[](TurbineInputs& in, double v) { in.maxRPM = v; }, inf, "Shaft speed limit (rpm) must be a finite number."},
        {[](TurbineInputs& in, double v) { in.speedMode = SpeedMode::fixed; in.rpm = v; }, 0, "Shaft speed (rpm) must be greater than zero."},
        {[](TurbineInputs& in, double v) { in.speedMode = SpeedMode::fixed; in.rpm = v; }, nan, "Shaft speed (rpm) must be a finite number."},
        {[](TurbineInputs& in, double v) { in.velocityRatio = v; }, -0.1, "Velocity ratio U2/c0s must be greater than zero."},
        {[](TurbineInputs& in, double v) { in.maxTipSpeed = v; }, 0, "Tip speed limit must be greater than zero."},
        {[](TurbineInputs& in, double v) { in.nozzleExitAngle = v; }, nan, "Nozzle exit angle must be a finite number."},
        {[](TurbineInputs& in, double v) { in.nozzleExitAngle = v; }, 90, "Nozzle exit angle must lie between 0° and 90° from radial."},
        {[](TurbineInputs& in, double v) { in.nozzleExitAngle = v; }, 0, "Nozzle exit angle must lie between 0° and 90° from radial."},
        {[](TurbineInputs& in, double v) { in.exitHubToShroud = v; }, 1, "Exit hub-to-shroud ratio must be at least 0 and below 1."},
        {[](TurbineInputs& in, double v) { in.maxExitShroudToTip = v; }, 0, "Exit shroud-to-tip radius ratio must be greater than zero."},
        {[](TurbineInputs& in, double v) { in.nozzleVaneCount = static_cast<int>(v); }, -3, "Nozzle vane count must be at least 1."},
        {[](TurbineInputs& in, double v) { in.nozzleVaneCount = static_cast<int>(v); }, 0, "Nozzle vane count must be at least 1."},
        {[](TurbineInputs& in, double v) { in.safetyFactor = v; }, 0, "Safety factor must be greater than zero."},
        {[](TurbineInputs& in, double v) { in.massFlow = v; }, nan, "Mass flow must be a finite number."},
        {[](TurbineInputs& in, double v) { in.lossMultiplier = v; }, inf, "Loss multiplier must be a finite number."},
    };
    for (const auto& r : rows) {
        // Fresh defaults for each row, so that the changed field is the only possible cause of the
        // error.
        TurbineInputs in;
        r.change(in, r.value);
        try {
            RID::validate(in);
            // Reached only when validate returns without throwing, which means that the bad value
            // got through.
            ADD_FAILURE() << "accepted: " << r.message;
        } catch (const TurbineError& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    TurbineInputs fine;
    fine.rpm = 0; // not read in the optimum-speed mode
    EXPECT_NO_THROW(RID::validate(fine));
    fine.massFlow = 0; // a flow has its own range, apart from the no-expansion message
    // The inner handler checks the text and throws again, so the outer macro still sees the
    // exception. If nothing is thrown at all, the outer macro fails the test.
    EXPECT_THROW(
        try { RID::validate(fine); } catch (const TurbineError& e) {
            EXPECT_STREQ(e.what(), "Mass flow must be above 0 and at most 100000 kg/s.");
            throw;
        },
        TurbineError);
}

// A wheel radius of U2/ω has no meaning at zero or undefined speed, so core has to stop before it
// uses one. The message only needs to mention the shaft speed.
TEST(RadialInflow, CoreRejectsZeroOrUndefinedSpeedBeforeAnyState) {
    const TurbineInputs in;
    for (double omega : {0.0, -1.0, std::nan("")}) {
        try {
            RID::core(in, omega, 400, 500000, 2000, 60000);
            ADD_FAILURE() << omega;
        } catch (const TurbineError& e) {
            EXPECT_NE(std::string(e.what()).find("Shaft speed"), std::string::npos);
        }
    }
    // Here the speed is valid and the tip speed is zero, which would make a wheel of zero radius.
    EXPECT_THROW(RID::core(in, 8000, 0, 500000, 2000, 60000), TurbineError);
}

TEST(RadialInflow, BladeHeightBoundaries) {
    struct Row { double b2, r2; bool ok; const char* value; const char* note; };
    const double r2 = 0.0625; // exact in binary, so b2/r2 is exact below
    // The band from 0.02 to 0.25 includes both ends. The note depends on the height alone and not
    // on the result: 0.02·62.5 mm is 1.25 mm, which passes the ratio but is under 1.5 mm and so
    // still gets the note.
    const Row rows[] = {
        {0.001, 0.06, false, "0.017", "Very small inlet blade; clearance losses dominate"},
        {0.02 * r2, r2, true, "0.020", "Very small inlet blade; clearance losses dominate"},
        {0.25 * r2, r2, true, "0.250", ""},
        {0.26 * r2, r2, false, "0.260", ""},
        {0.0015, 0.05, true, "0.030", ""}, // exactly 1.5 mm: no note
    };
    for (const auto& r : rows) {
        const MechanicalCheck c = RID::bladeHeightCheck(r.b2, r.r2);
        EXPECT_EQ(c.name, "Inlet blade height / tip radius");
        EXPECT_EQ(c.limit, "0.02 – 0.25");
        EXPECT_EQ(c.ok, r.ok) << r.b2 / r.r2;
        EXPECT_EQ(c.value, r.value);
        EXPECT_EQ(c.note, r.note);
    }
}

// The limit of 5 kN applies to the size of the force and is exclusive, so 5000 N fails in either
// direction. The sign stays in the text, and the words after it don't change.
TEST(RadialInflow, ThrustBoundaries) {
    struct Row { double F; bool ok; const char* value; };
    const Row rows[] = {{4900, true, "4.9 kN toward exit"}, {5000, false, "5.0 kN toward exit"},
                        {-4900, true, "-4.9 kN toward exit"}, {-5000, false, "-5.0 kN toward exit"}};
    for (const auto& r : rows) {
        const MechanicalCheck c = RID::thrustCheck(r.F);
        EXPECT_EQ(c.name, "Axial thrust (unbalanced)");
        EXPECT_EQ(c.value, r.value);
        EXPECT_EQ(c.limit, "Thrust bearing / balance piston");
        EXPECT_EQ(c.ok, r.ok) << r.F;
        EXPECT_EQ(c.note, "Back-face cavity at rotor-inlet pressure; a back-face seal or balance piston reduces it");
    }
    // Back face at p2 over r2, eye at pExit over r3s, shroud at the mean.
    const double F = RID::axialThrust(2e6, 1e6, 0.05, 0.03, 0.01, 4.0, 100);
    // The terms come to (4800 − 800 − 2400)·π = 5026.5 N, less the momentum 4 kg/s · 100 m/s = 400
    // N of the leaving flow. The result is about 4627 N towards the exit.
    const double expected = pi * 2e6 * (0.0025 - 0.0001) - pi * 1e6 * (0.0009 - 0.0001) -
                            pi * (0.0025 - 0.0009) * 1.5e6 - 400;
    EXPECT_NEAR(F, expected, 1e-9 * std::abs(expected));
}

TEST(RadialInflow, MechanicalCheckRows) {
    TurbineInputs in;
    const RID::Core c = sampleCore();
    std::vector<std::string> warnings;
    // The speed goes in as rpm, so 8000 rad/s becomes 8000·30/π, or about 76394. The 300 is the
    // speed of sound at the exit.
    const auto rows = RID::mechanicalChecks(in, c, c.p2, 8769000, 300, 350000, 8000 * 30 / pi, warnings);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_TRUE(warnings.empty());
    const char* names[] = {"Tip speed U2", "Rotor centre stress (solid disk)", "Exit shroud relative Mach",
                           "Exit shroud / tip radius", "Inlet blade height / tip radius", "Axial thrust (unbalanced)",
                           "Shaft diameter at rotor", "First bending critical (overhung, rigid bearings)"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rows[i].name, names[i]);

    EXPECT_EQ(rows[0].value, "400 m/s");
    EXPECT_EQ(rows[0].limit, "450 m/s");
    EXPECT_TRUE(rows[0].ok);

    // 0.4125 is (3 + ν)/8 for ν = 0.3, the centre stress factor of a solid spinning disk. With
    // 8190 kg/m³ and 400 m/s the stress is 540.5 MPa, shown as 541.
    const double sigmaC = 0.4125 * 8190 * 400 * 400;
    // The allowable stress is the yield at the inlet temperature divided by the safety factor, so
    // the limit moves with T01 as well as with the material.
    const double sigmaA = RotorMaterial::named("Inconel 718").yieldAt(568.75) / 1.5;
    EXPECT_EQ(rows[1].value, fmt::format("{:.0f} MPa", sigmaC / 1e6));
    EXPECT_EQ(rows[1].limit, fmt::format("{:.0f} MPa (Inconel 718, SF 1.5)", sigmaA / 1e6));
    EXPECT_EQ(rows[1].note, "Metal at inlet temperature 296 °C; max service 650 °C");
    EXPECT_TRUE(rows[1].ok);

    // The relative speed at the exit shroud is √(100² + 240²) = 260 m/s, since the flow has no
    // swirl there. Divided by 300 this is 0.87, just within the limit.
    const double M3s = std::sqrt(100.0 * 100 + (8000 * 0.03) * (8000 * 0.03)) / 300;
    EXPECT_EQ(rows[2].value, fmt::format("{:.2f}", M3s));
    EXPECT_EQ(rows[2].limit, "≤ 0.9");
    EXPECT_EQ(rows[2].ok, M3s <= 0.9);
    EXPECT_EQ(rows[3].value, "0.60");
    EXPECT_EQ(rows[3].limit, "≤ 0.70");
    EXPECT_TRUE(rows[3].ok);
    EXPECT_EQ(rows[4].value, "0.080");

    // Without a speed of sound the exit Mach is 0 and passes.
    warnings.clear();
    const auto noSound = RID::mechanicalChecks(in, c, c.p2, 8769000, 0, 350000, 76394, warnings);
    EXPECT_EQ(noSound[2].value, "0.00");
    EXPECT_TRUE(noSound[2].ok);
}

TEST(RadialInflow, MaterialTemperatureRowAndWarning) {
    TurbineInputs in;
    in.materialName = "Aluminium 7075-T6";
    const RID::Core c = sampleCore();
    // The list already holds an entry, which shows that new warnings are appended and earlier ones
    // are kept.
    std::vector<std::string> warnings{"earlier"};
    const auto rows = RID::mechanicalChecks(in, c, c.p2, 8769000, 300, 350000, 76394, warnings);
    ASSERT_EQ(rows.size(), 9u);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1], "Inlet temperature is above the service limit of Aluminium 7075-T6.");
    // The extra row is inserted at index 2, right after the stress row, so the rows from the exit
    // Mach number onwards move down by one.
    EXPECT_EQ(rows[2].name, "Material temperature");
    EXPECT_EQ(rows[2].value, "296 °C");
    EXPECT_EQ(rows[2].limit, "120 °C");
    EXPECT_FALSE(rows[2].ok);
    EXPECT_EQ(rows[2].note, "");
    EXPECT_NE(rows[1].limit.find("(Aluminium 7075-T6, SF 1.5)"), std::string::npos);
}

TEST(RadialInflow, DimensionRows) {
    TurbineInputs in;
    const RID::Core c = sampleCore();
    // The relative flow angle and the throat area are not part of the core and are passed in. The
    // angle is already in degrees, while beta2opt in the core is in radians and is converted: −0.6
    // rad becomes −34.4°.
    const auto rows = RID::dimensions(in, c, -40.0, 1.2e-4);
    ASSERT_EQ(rows.size(), 23u);
    using K = GeometryKind;
    const double toDeg = 180 / pi;
    struct Row { const char* group; const char* name; K kind; double value; };
    // Lengths are in metres, areas in m² and angles in degrees. One throat is the vane-exit
    // circumference times cos 75°, shared by 17 vanes, or about 5.17 mm. The exit blade angles
    // follow atan(ω·r/cm3), which gives 67.4° at the shroud and 40.0° at the hub.
    const Row expected[] = {
        {"Nozzle", "Vane count", K::count, 17},
        {"Nozzle", "Leading-edge diameter", K::length, 2 * c.r0},
        {"Nozzle", "Trailing-edge diameter", K::length, 2 * c.r1},
        {"Nozzle", "Vane height", K::length, c.b2},
        {"Nozzle", "Exit angle α (from radial)", K::angle, 75},
        {"Nozzle", "Throat width (each)", K::length, 2 * pi * c.r1 * std::cos(75 * pi / 180) / 17},
        {"Nozzle", "Throat area (total)", K::area, 1.2e-4},
        {"Rotor", "Tip diameter D2", K::length, 0.1},
        {"Rotor", "Inlet blade height b2", K::length, c.b2},
        {"Rotor", "Blade count", K::count, 14},
        {"Rotor", "Inlet blade angle (radial fibre)", K::angle, 0},
        {"Rotor", "Inlet relative flow angle β2", K::angle, -40},
        {"Rotor", "Optimum incidence angle (Stanitz)", K::angle, -0.6 * toDeg},
        {"Rotor", "Exit shroud diameter", K::length, 0.06},
        {"Rotor", "Exit hub diameter", K::length, 0.021},
        {"Rotor", "Exit blade angle, shroud (from axial)", K::angle, std::atan(8000 * 0.03 / 100) * toDeg},
        {"Rotor", "Exit blade angle, rms", K::angle, std::atan(c.U3 / 100) * toDeg},
        {"Rotor", "Exit blade angle, hub", K::angle, std::atan(8000 * 0.0105 / 100) * toDeg},
        {"Rotor", "Axial length", K::length, 0.032},
        {"Rotor", "Trailing-edge thickness", K::length, 0.0005},
        {"Rotor", "Tip clearance", K::length, 0.00025},
        {"Rotor", "Back-face gap", K::length, 0.001},
        {"Shaft", "Diameter at rotor", K::length, 0.02},
    };
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(rows[i].group, expected[i].group) << i;
        EXPECT_EQ(rows[i].name, expected[i].name) << i;
        EXPECT_EQ(rows[i].kind, expected[i].kind) << i;
        // The slack is absolute near zero and relative for larger values, so the angle of exactly
        // 0 and the sub-millimetre lengths can share one rule.
        EXPECT_NEAR(rows[i].value, expected[i].value, 1e-12 * (1 + std::abs(expected[i].value))) << rows[i].name;
        EXPECT_EQ(rows[i].text, "");
    }
}

// The hub and shroud lines are quarter ellipses that leave the tip radially and reach the exit
// axially. The angle runs from 0 to π/2 over 24 steps, so point 12 lies at π/4, where the hub is
// at about z = 9.4 mm and r = 22.1 mm.
TEST(RadialInflow, ProfileLines) {
    TurbineInputs in;
    const RID::Core c = sampleCore();
    const auto lines = RID::profile(in, c);
    ASSERT_EQ(lines.size(), 8u);
    const char* layers[] = {"ROTOR-HUB", "ROTOR-SHROUD", "ROTOR-EDGES", "ROTOR-EDGES",
                            "ROTOR-BACKFACE", "NOZZLE", "CASING", "CENTERLINE"};
    // The casing has the 25 points of an arc plus one more, which carries it straight on past the
    // exit.
    const std::size_t counts[] = {25, 25, 2, 2, 3, 4, 26, 2};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lines[i].id, i);
        EXPECT_EQ(lines[i].layer, layers[i]);
        EXPECT_EQ(lines[i].points.size(), counts[i]) << layers[i];
        // Only the nozzle outline is closed. It lists its four corners once, and the flag stands
        // for the last side.
        EXPECT_EQ(lines[i].closed, i == 5);
    }
    auto near = [](ZRPoint p, double z, double r) {
        EXPECT_NEAR(p.z, z, 1e-15);
        EXPECT_NEAR(p.r, r, 1e-15);
    };
    const double L = c.shaft.overhang, rs = c.shaft.d / 2, eps = in.tipClearance;
    near(lines[0].points.front(), 0, c.r2);
    near(lines[0].points.back(), c.Lz, c.r3h);
    near(lines[1].points.front(), c.b2, c.r2);
    near(lines[1].points.back(), c.Lz, c.r3s);
    near(lines[2].points[1], c.b2, c.r2);
    near(lines[3].points[0], c.Lz, c.r3h);
    near(lines[3].points[1], c.Lz, c.r3s);
    near(lines[4].points[1], 0, rs);
    // The back of the shaft lies at negative z, because z = 0 is the back face of the wheel and z
    // grows towards the exit.
    near(lines[4].points[2], -L, rs);
    near(lines[5].points[2], c.b2, c.r0);
    // Moving by 0.7·ε in both z and r is a diagonal shift of about 0.99·ε, so the casing clears
    // the shroud by close to the tip clearance.
    near(lines[6].points.front(), c.b2 + 0.7 * eps, c.r2 + 0.7 * eps);
    near(lines[6].points[24], c.Lz + 0.7 * eps, c.r3s + 0.7 * eps);
    near(lines[6].points.back(), 1.6 * c.Lz, c.r3s + eps); // 0.6·Lz beyond the exit
    near(lines[7].points[0], -L, 0);
    near(lines[7].points[1], 1.6 * c.Lz, 0);
    // Mid-point of the hub arc at θ = π/4.
    near(lines[0].points[12], c.Lz * (1 - std::cos(pi / 4)), c.r2 - (c.r2 - c.r3h) * std::sin(pi / 4));
}

TEST(RadialInflow, RotorGeometry) {
    const RID::Core c = sampleCore();
    const RotorSpec rotorShape = RID::rotorSpec(c);
    const auto* r = rotorShape.get<RotorSpec::Radial>();
    ASSERT_NE(r, nullptr);
    // Listed by position. The 80 is the blade wrap ω/cm3 = 8000/100 in rad/m, which at the shroud
    // radius gives tan β = 0.03·80 = 2.4, the same as in the dimension rows. The thickness is 2.5
    // % of r2, or 1.25 mm.
    EXPECT_EQ(*r, (RotorSpec::Radial{0.05, 0.004, 0.03, 0.0105, 0.032, 14, 80.0, 0.025 * 0.05, 0.02, 0.046}));
    RID::Core small = c;
    // 2.5 % of 20 mm would be only 0.5 mm, so the floor takes over. It does so for every r2 below
    // 24 mm.
    small.r2 = 0.02; // thickness floor 0.6 mm
    EXPECT_EQ(RID::rotorSpec(small).get<RotorSpec::Radial>()->thickness, 0.0006);
}

} // namespace
