// Mechanical checks, dimension rows, meridional profile and rotor geometry of
// the radial-inflow turbine.
#include "TurbineDesign/RadialInflowDesigner.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace RadialInflowDesigner {

namespace {
// Turns a finished radial-inflow core into what a designer reads: check rows with pass flags, a
// dimension table, the meridional outline and the rotor geometry record. Nothing is solved here;
// radii, heights, speeds and the sized shaft are taken from the core, so it must be evaluated
// first. Lengths stay in metres and pressures in pascals until they are formatted as text, while
// angles in the dimension table are in degrees. The checks also append to the caller's warning
// list.
constexpr double pi = std::numbers::pi;
}

// Positive thrust points toward the exit. Rotor-inlet pressure pushes on the back face outside the
// shaft; exit pressure on the exit disk, the mean of both pressures on the shroud-side annulus and
// the leaving momentum push back. With p2 equal to pExit the three pressure terms cancel and only
// −massFlow·cm3 remains.
double axialThrust(double p2, double pExit, double r2, double r3s, double rs, double massFlow, double cm3) {
    return pi * p2 * (r2 * r2 - rs * rs) - pi * pExit * (r3s * r3s - rs * rs) -
           pi * (r2 * r2 - r3s * r3s) * (p2 + pExit) / 2.0 - massFlow * cm3;
}

// The pass flag and the note are independent: b2 = 1 mm on r2 = 40 mm gives 0.025 and passes, yet
// still carries the small-blade note because b2 is under 1.5 mm.
MechanicalCheck bladeHeightCheck(double b2, double r2) {
    const double ratio = b2 / r2;
    return {"Inlet blade height / tip radius", fmt::format("{:.3f}", ratio), "0.02 – 0.25",
            ratio >= 0.02 && ratio <= 0.25,
            b2 < 0.0015 ? "Very small inlet blade; clearance losses dominate" : ""};
}

// The limit of 5 kN applies to the magnitude, while the text keeps the sign: −6000 N prints as
// "-6.0 kN toward exit" and does not pass.
MechanicalCheck thrustCheck(double F) {
    return {"Axial thrust (unbalanced)", fmt::format("{:.1f} kN toward exit", F / 1000.0),
            "Thrust bearing / balance piston", std::abs(F) < 5000.0,
            "Back-face cavity at rotor-inlet pressure; a back-face seal or balance piston reduces it"};
}

std::vector<MechanicalCheck> mechanicalChecks(const TurbineInputs& in, const Core& c, double p2,
                                              double pExit, double a3, double shaftPower, double rpm,
                                              std::vector<std::string>& warnings) {
    const RotorMaterial& material = RotorMaterial::named(in.materialName);
    std::vector<MechanicalCheck> rows;

    // The 0.5 m/s margin matches the rounding of the printed values, so 450.4 against a limit of
    // 450 passes and both read 450.
    rows.push_back({"Tip speed U2", fmt::format("{:.0f} m/s", c.U2), fmt::format("{:.0f} m/s", in.maxTipSpeed),
                    c.U2 <= in.maxTipSpeed + 0.5, ""});

    // The metal is taken at the inlet total temperature.
    const double sigmaC = TC::diskCentreStress(material.density, c.U2);
    // The allowable stress is the hot yield strength divided by the safety factor, for example 600
    // MPa / 1.5 = 400 MPa.
    const double sigmaA = material.yieldAt(in.T01) / in.safetyFactor;
    rows.push_back({"Rotor centre stress (solid disk)", fmt::format("{:.0f} MPa", sigmaC / 1e6),
                    fmt::format("{:.0f} MPa ({}, SF {:.1f})", sigmaA / 1e6, material.name, in.safetyFactor),
                    sigmaA >= sigmaC,
                    fmt::format("Metal at inlet temperature {:.0f} °C; max service {:.0f} °C", in.T01 - 273.15,
                                material.maxTemperature - 273.15)});

    if (in.T01 > material.maxTemperature) {
        warnings.push_back("Inlet temperature is above the service limit of " + material.name + ".");
        rows.push_back(TC::materialTemperatureCheck(material, in.T01));
    }

    // The exit flow has no swirl, so the relative velocity at the shroud combines the meridional
    // velocity with the full blade speed: 100 and 200 m/s give about 224 m/s.
    const double w3s = std::sqrt(c.cm3 * c.cm3 + (c.omega * c.r3s) * (c.omega * c.r3s));
    const double M3s = a3 > 0 ? w3s / a3 : 0.0;
    rows.push_back({"Exit shroud relative Mach", fmt::format("{:.2f}", M3s), "≤ 0.9", M3s <= 0.9, ""});

    // The core may set r3s exactly to this limit when the exit area is restricted; the 1e-6 keeps
    // rounding from failing such a wheel.
    rows.push_back({"Exit shroud / tip radius", fmt::format("{:.2f}", c.r3s / c.r2),
                    fmt::format("≤ {:.2f}", in.maxExitShroudToTip),
                    c.r3s / c.r2 <= in.maxExitShroudToTip + 1e-6, ""});

    rows.push_back(bladeHeightCheck(c.b2, c.r2));

    const double rs = c.shaft.d / 2.0;
    rows.push_back(thrustCheck(axialThrust(p2, pExit, c.r2, c.r3s, rs, in.massFlow, c.cm3)));

    // This torque comes from the net shaft power, whereas the core sized the shaft on the work
    // before disk friction.
    const double torque = c.omega > 0 ? shaftPower / c.omega : 0.0;
    for (auto& row : TC::shaftChecks(c.shaft, false, torque, rpm, 2.0 * c.r2)) rows.push_back(std::move(row));
    return rows;
}

std::vector<GeometryItem> dimensions(const TurbineInputs& in, const Core& c, double beta2Deg,
                                     double throatArea) {
    const double N = in.nozzleVaneCount;
    const double a2 = in.nozzleExitAngle;
    const double toDeg = 180.0 / pi;
    using K = GeometryKind;
    // Throat width is the vane pitch at r1 times cos α: r1 = 60 mm, 19 vanes and 70° give 19.8 mm
    // · 0.342 = 6.8 mm. The throat area is passed in because a supersonic nozzle takes it from the
    // choked mass flux, so it then need not equal width × height × count.
    return {
        {"Nozzle", "Vane count", N, K::count, ""},
        {"Nozzle", "Leading-edge diameter", 2.0 * c.r0, K::length, ""},
        {"Nozzle", "Trailing-edge diameter", 2.0 * c.r1, K::length, ""},
        {"Nozzle", "Vane height", c.b2, K::length, ""},
        {"Nozzle", "Exit angle α (from radial)", a2, K::angle, ""},
        {"Nozzle", "Throat width (each)", 2.0 * pi * c.r1 * std::cos(a2 * TC::deg) / N, K::length, ""},
        {"Nozzle", "Throat area (total)", throatArea, K::area, ""},
        {"Rotor", "Tip diameter D2", 2.0 * c.r2, K::length, ""},
        {"Rotor", "Inlet blade height b2", c.b2, K::length, ""},
        {"Rotor", "Blade count", static_cast<double>(c.Z), K::count, ""},
        {"Rotor", "Inlet blade angle (radial fibre)", 0.0, K::angle, ""},
        {"Rotor", "Inlet relative flow angle β2", beta2Deg, K::angle, ""},
        {"Rotor", "Optimum incidence angle (Stanitz)", c.beta2opt * toDeg, K::angle, ""},
        {"Rotor", "Exit shroud diameter", 2.0 * c.r3s, K::length, ""},
        {"Rotor", "Exit hub diameter", 2.0 * c.r3h, K::length, ""},
        {"Rotor", "Exit blade angle, shroud (from axial)", std::atan(c.omega * c.r3s / c.cm3) * toDeg, K::angle, ""},
        {"Rotor", "Exit blade angle, rms", std::atan(c.U3 / c.cm3) * toDeg, K::angle, ""},
        {"Rotor", "Exit blade angle, hub", std::atan(c.omega * c.r3h / c.cm3) * toDeg, K::angle, ""},
        {"Rotor", "Axial length", c.Lz, K::length, ""},
        {"Rotor", "Trailing-edge thickness", c.tTE, K::length, ""},
        {"Rotor", "Tip clearance", in.tipClearance, K::length, ""},
        {"Rotor", "Back-face gap", in.backfaceGapRatio * c.r2, K::length, ""},
        {"Shaft", "Diameter at rotor", c.shaft.d, K::length, ""},
    };
}

// Coordinates are axial position z and radius r. The back face lies at z = 0, the rotor exit at z
// = Lz, and the shaft runs to negative z.
std::vector<ProfileLine> profile(const TurbineInputs& in, const Core& c) {
    const double r2 = c.r2, b2 = c.b2, Lz = c.Lz, r3s = c.r3s, r3h = c.r3h;
    const double eps = in.tipClearance;
    const double L = c.shaft.overhang;
    const double rs = c.shaft.d / 2.0;

    std::vector<ZRPoint> hub, shroud;
    // Hub and shroud are quarter ellipses of 25 points, leaving the tip radially and reaching the
    // exit axially. At i = 12 the hub has covered 29 % of its length but 71 % of its radial drop.
    // The shroud advances in z only because the core keeps Lz at or above 1.5·b2.
    for (int i = 0; i <= 24; ++i) {
        const double th = (i / 24.0) * (pi / 2.0);
        const double oc = 1.0 - std::cos(th);
        const double sn = std::sin(th);
        hub.push_back({Lz * oc, r2 - (r2 - r3h) * sn});
        shroud.push_back({b2 + (Lz - b2) * oc, r2 - (r2 - r3s) * sn});
    }
    std::vector<ZRPoint> casing;
    // Shifting by 0.7·eps in both directions gives a diagonal offset of about 0.99·eps, close to
    // the tip clearance where the contour runs at 45°.
    for (const auto& p : shroud) casing.push_back({p.z + 0.7 * eps, p.r + 0.7 * eps});
    casing.push_back({1.6 * Lz, r3s + eps});

    return {
        {0, "ROTOR-HUB", hub, false},
        {1, "ROTOR-SHROUD", shroud, false},
        {2, "ROTOR-EDGES", {{0, r2}, {b2, r2}}, false},
        {3, "ROTOR-EDGES", {{Lz, r3h}, {Lz, r3s}}, false},
        {4, "ROTOR-BACKFACE", {{0, r2}, {0, rs}, {-L, rs}}, false},
        {5, "NOZZLE", {{0, c.r1}, {b2, c.r1}, {b2, c.r0}, {0, c.r0}}, true},
        {6, "CASING", casing, false},
        {7, "CENTERLINE", {{-L, 0}, {1.6 * Lz, 0}}, false},
    };
}

// The ratio ω/cm3 fixes the exit blade angle at every radius through tan β = r·ω/cm3, matching the
// angles in the dimension table. The term with 0.025·r2 has a floor of 0.6 mm, which takes over
// below r2 = 24 mm.
RotorSpec rotorSpec(const Core& c) {
    return RotorSpec::Radial{c.r2, c.b2, c.r3s, c.r3h, c.Lz, c.Z, c.omega / c.cm3,
                             std::max(0.025 * c.r2, 0.0006), c.shaft.d, c.shaft.overhang};
}

} // namespace RadialInflowDesigner
