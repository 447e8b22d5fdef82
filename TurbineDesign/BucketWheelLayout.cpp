/*
 * Turns the solved wheel figures into what the user sees and builds: dimension rows, pass/fail
 * checks, a half-section profile and the rotor description. Disk thickness, stress and shaft size
 * are worked out first, because the rows, the checks and the drawing share them. The design must
 * already hold its inputs, which supply the material, temperature and limits. Geometry, checks,
 * profile and rotor are replaced, while warnings are added to those already there.
 */
#include "TurbineDesign/BucketWheelLayout.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "TurbineDesign/TurbomachineryCorrelations.hpp"

namespace BucketWheelLayout {

void layout(TurbineDesign& d, const Wheel& w) {
    constexpr double pi = std::numbers::pi;
    const auto& in = d.inputs;
    const RotorMaterial& m = RotorMaterial::named(in.materialName);

    // Without choking Astar equals A1, so the throat and exit diameters come out equal.
    const double dt = std::sqrt(4 * w.Astar / (w.nozzles * pi));
    const double t = 1.5 * w.hb + 0.02 * w.D;
    const double Utip = w.omega * (w.D + w.hb) / 2;
    const double rpm = 30 * w.omega / pi;
    const double torque = w.P / w.omega;
    // The yield strength is taken at the inlet total temperature, the hottest the gas gets, and
    // divided by the safety factor.
    const double allow = m.yieldAt(in.T01) / in.safetyFactor;
    const double sigmaC = TC::diskCentreStress(m.density, Utip);
    // The wheel mass passed on is 70 % of a solid disk of diameter D and thickness t.
    const TC::Shaft shaft = TC::sizeShaft(torque, 0.7 * m.density * pi * std::pow(w.D / 2, 2) * t, t, 1.5, w.omega, m, false);

    const double beta1Deg = w.beta1 * 180 / pi;
    d.geometry = {
        {"Wheel", "Pitch (bucket centre) diameter", w.D, GeometryKind::length, ""},
        {"Wheel", "Tip diameter", w.D + w.hb, GeometryKind::length, ""},
        {"Wheel", "Bucket count", static_cast<double>(w.Z), GeometryKind::count, ""},
        {"Wheel", "Bucket height", w.hb, GeometryKind::length, ""},
        {"Wheel", "Bucket chord", w.cb, GeometryKind::length, ""},
        {"Wheel", "Bucket inlet angle (from tangent)", beta1Deg, GeometryKind::angle, ""},
        {"Wheel", "Bucket exit angle (from tangent)", beta1Deg, GeometryKind::angle, ""},
        {"Wheel", "Admission fraction", w.eps, GeometryKind::ratio, ""},
        {"Nozzles", "Number of nozzles", static_cast<double>(w.nozzles), GeometryKind::count, ""},
        {"Nozzles", "Angle to wheel tangent", in.nozzleAngle, GeometryKind::angle, ""},
        {"Nozzles", "Throat diameter (each)", dt, GeometryKind::length, ""},
        {"Nozzles", "Exit diameter (each)", w.de, GeometryKind::length, ""},
        {"Nozzles", "Exit / throat area ratio", w.A1 / w.Astar, GeometryKind::ratio, ""},
    };
    // The divisor is 2·tan 6°, the gain in diameter per unit length of the cone. Opening from 10
    // to 12 mm takes 9.5 mm.
    if (w.choked)
        d.geometry.push_back({"Nozzles", "Divergent length (6° half-angle)", (w.de - dt) / 0.21020847053135294,
                              GeometryKind::length, ""});
    d.geometry.push_back({"Shaft", "Diameter", shaft.d, GeometryKind::length, ""});

    const double nuOpt = std::cos(w.alpha1) / 2;
    // This assignment drops earlier checks, so the conditional and shaft rows must be appended
    // after it to keep the order shown.
    d.checks = {
        {"Tip speed", fmt::format("{:.0f} m/s", Utip), fmt::format("{:.0f} m/s", in.maxTipSpeed), Utip <= in.maxTipSpeed, ""},
        {"Wheel centre stress (solid disk)", fmt::format("{:.0f} MPa", sigmaC / 1e6),
         fmt::format("{:.0f} MPa", allow / 1e6) + " (" + m.name + ")", allow >= sigmaC, ""},
    };
    // The buckets take the nozzle jet at the inlet total temperature.
    if (in.T01 > m.maxTemperature) d.checks.push_back(TC::materialTemperatureCheck(m, in.T01));
    // The velocity ratio passes within 0.08 of the optimum: for 0.470, from about 0.39 to 0.55. A
    // wheel slowed by the tip-speed limit can fall outside. The Mach row is for information and
    // passes at any value.
    d.checks.insert(d.checks.end(), {
        {"Velocity ratio U/c1", fmt::format("{:.3f}", w.U / w.c1), fmt::format("optimum {:.3f}", nuOpt),
         std::fabs(w.U / w.c1 - nuOpt) < 0.08, ""},
        {"Nozzle exit Mach", fmt::format("{:.2f}", w.M1), w.choked ? "C–D nozzle" : "convergent nozzle", true, ""},
    });
    const auto shaftRows = TC::shaftChecks(shaft, false, torque, rpm, w.D);
    d.checks.insert(d.checks.end(), shaftRows.begin(), shaftRows.end());
    d.checks.push_back({"Axial thrust", "small (impulse, equal pressure both sides)", "—", true, ""});

    if (in.T01 > m.maxTemperature) d.warnings.push_back("Inlet temperature is above the service limit of " + m.name + ".");

    const double rb = w.D / 2 - w.hb / 2, rt = w.D / 2 + w.hb / 2;
    // The nozzle exit lies 0.8 chords ahead of the wheel's mid-plane and the bucket edge 0.5,
    // which leaves a gap of 0.3 chords.
    const double ze = -0.8 * w.cb;
    const double sd = shaft.d, L = shaft.overhang;
    // Coordinates are axial position and radius in metres, on one side of the axis; the DXF writer
    // mirrors them. It recognises the axis by the layer name CENTERLINE, so a rename here must be
    // made there too.
    d.profile = {
        {0, "WHEEL-DISK", {{-t / 2, sd / 2}, {t / 2, sd / 2}, {t / 2, rb}, {-t / 2, rb}}, true},
        {1, "BUCKETS", {{-w.cb / 2, rb}, {w.cb / 2, rb}, {w.cb / 2, rt}, {-w.cb / 2, rt}}, true},
        {2, "NOZZLE", {{ze - 3 * w.de, w.D / 2 + dt}, {ze - 1.5 * w.de, w.D / 2 + dt / 2}, {ze, w.D / 2 + w.de / 2}}, false},
        {3, "NOZZLE", {{ze - 3 * w.de, w.D / 2 - dt}, {ze - 1.5 * w.de, w.D / 2 - dt / 2}, {ze, w.D / 2 - w.de / 2}}, false},
        {4, "SHAFT", {{-t / 2, sd / 2}, {-t / 2 - L, sd / 2}}, false},
        {5, "CENTERLINE", {{-t / 2 - L, 0}, {2 * w.cb, 0}}, false},
    };

    RotorSpec::Bucket b;
    b.R = w.D / 2;
    b.height = w.hb;
    b.chord = w.cb;
    b.buckets = w.Z;
    // Radians here, unlike the degrees in the geometry rows.
    b.bucketAngle = w.beta1;
    b.diskThickness = t;
    b.shaftD = sd;
    b.shaftLength = L;
    d.rotor = RotorSpec(b);
}

} // namespace BucketWheelLayout
