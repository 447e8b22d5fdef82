/*
 * Turns the fixed speed, inducer, tip radius and final stage point into the complete design
 * record. assemble() builds the geometry first, then the stations, whose impeller-exit total
 * temperature sets the allowable stress. The shaft is sized next, since its radius enters the
 * thrust and its diameter and overhang enter the drawing and the impeller data. Checks, dimension
 * rows, profile lines and dimensionless numbers follow from these values, and the warnings
 * gathered earlier are extended at the end.
 */
#include "CompressorDesign/DesignAssembly.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CompressorDesign/CompressorChecks.hpp"
#include "TurbineDesign/TurbomachineryCorrelations.hpp"

namespace CompressorDesigner::detail {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double toDeg = 180 / pi;

// Draws the side view in the z-r plane, with z = 0 at the inducer plane and r = 0 on the shaft
// axis. Only the half above the axis is drawn.
std::vector<ProfileLine> meridionalProfile(const CompressorGeometry& g, double shaftD, double overhang,
                                           double voluteArea, double clearance) {
    const double Lz = g.Lz, r2 = g.r2, b2 = g.b2, r3 = g.r3;
    const double Lax = Lz + 0.08 * r2;
    std::vector<ZRPoint> hub, shroud;
    for (int i = 0; i <= 24; ++i) {
        // The angle runs over a quarter ellipse: at 0 the hub lies at (0, r1h), at 90° at (Lz,
        // r2). The shroud ends at Lz - b2, which leaves the exit width b2 open between the two
        // curves.
        const double th = (i / 24.0) * (pi / 2);
        hub.push_back({Lz * std::sin(th), g.r1h + (r2 - g.r1h) * (1 - std::cos(th))});
        shroud.push_back({(Lz - b2) * std::sin(th), g.r1s + (r2 - g.r1s) * (1 - std::cos(th))});
    }
    // The scroll is drawn as a circle of the given throat area. Its centre sits one radius beyond
    // r3, so the circle touches the diffuser exit at its lowest point.
    const double rv = std::sqrt(voluteArea / pi);
    const ZRPoint centre{Lz - b2 / 2, r3 + rv};
    std::vector<ZRPoint> volute;
    for (int k = 0; k <= 32; ++k) {
        const double a = 2 * pi * k / 32;
        volute.push_back({centre.z + rv * std::cos(a), centre.r + rv * std::sin(a)});
    }
    // Rounding in sin and cos of 2π would leave a tiny gap, so the last point is copied from the
    // first to close the circle exactly.
    volute.back() = volute.front();
    std::vector<ZRPoint> casing{{-0.4 * Lz, g.r1s + clearance}};
    for (const auto& p : shroud) casing.push_back({p.z - clearance, p.r + clearance});

    std::vector<ProfileLine> lines;
    auto add = [&](const char* layer, std::vector<ZRPoint> points) {
        // The id is read before the line is added, so ids count from 0 in drawing order.
        lines.push_back({static_cast<int>(lines.size()), layer, std::move(points), false});
    };
    add("ROTOR-HUB", hub);
    add("ROTOR-SHROUD", shroud);
    add("ROTOR-EDGES", {{0, g.r1h}, {0, g.r1s}});
    add("ROTOR-EDGES", {{Lz - b2, r2}, {Lz, r2}});
    add("ROTOR-BACKFACE", {{Lz, r2}, {Lax, r2}, {Lax, shaftD / 2}, {Lax + overhang, shaftD / 2}});
    add("STATOR", {{Lz - b2, 1.01 * r2}, {Lz - b2, r3}});
    add("STATOR", {{Lz, 1.01 * r2}, {Lz, r3}});
    add("CASING", volute);
    add("CASING", casing);
    add("CENTERLINE", {{-0.5 * Lz, 0}, {Lax + overhang, 0}});
    return lines;
}

} // namespace

CompressorGeometry geometryOf(const CompressorInputs& in, const Inducer& ind, double r2, double b2) {
    CompressorGeometry g;
    g.r1s = ind.r1s;
    g.r1h = ind.r1h;
    g.r2 = r2;
    g.b2 = b2;
    g.Lz = 0.6 * r2;
    g.r3 = in.diffuserRadiusRatio * r2;
    g.beta1Shroud = ind.beta1s;
    g.beta1Rms = ind.beta1rms;
    g.beta1Hub = ind.beta1h;
    g.backsweep = in.backsweep * pi / 180;
    g.mainBlades = in.mainBlades;
    g.splitters = in.splitters;
    g.throatArea = ind.throatArea;
    g.clearance = in.tipClearance;
    return g;
}

CompressorDesign assemble(AssemblyBasis b) {
    const CompressorInputs& in = b.inputs;
    const StagePoint& pt = b.point;
    const Inducer& ind = b.inducer;
    const double omega = b.omega;
    const double rpm = omega * 30 / pi;

    CompressorDesign d;
    d.inputs = in;
    d.geometry = geometryOf(in, ind, b.r2, b.b2);
    const CompressorGeometry& g = d.geometry;
    d.design = pt;

    // Stations; a static state that cannot be formed ends the design.
    d.stations.push_back(TC::station(0, "0 Inlet (total)", ind.r1rms, in.p01, b.inlet.h, 0, 0, 0));
    // Stations are read back by index further down, so their order must stay 0 to 4.
    d.stations.push_back(TC::station(1, "1 Inducer (rms)", ind.r1rms, pt.p1, pt.h1, pt.cm1, 0, omega * ind.r1rms));
    d.stations.push_back(TC::station(2, "2 Impeller exit", g.r2, pt.p2, pt.h2, pt.cm2, pt.ct2, pt.U2));
    d.stations.push_back(TC::station(3, "3 Diffuser exit", g.r3, pt.p3, pt.h3, pt.c3m, pt.c3t, 0));
    d.stations.push_back(TC::station(4, "4 Volute exit (total)", g.r3, pt.p03, pt.h03, 0, 0, 0));

    d.triangles = {{0, "Inducer shroud", pt.U1s, pt.cm1, 0},
                   {1, "Inducer hub", omega * g.r1h, pt.cm1, 0},
                   {2, "Impeller exit", pt.U2, pt.cm2, pt.ct2}};

    d.nearCritical = CompressorDesigner::nearCriticalCheck(in, pt, b.inlet.s);

    // Material at the impeller-exit total temperature
    const RotorMaterial& mat = in.material();
    const double Tm = d.stations[2].T0;
    // Yield strength falls linearly from its 20 °C value to the one at maxTemperature. Halfway
    // between the two temperatures f is 0.5 and the yield is the mean of both; outside the range
    // the clamp holds the nearer end value.
    const double f = std::clamp((Tm - 293.15) / (mat.maxTemperature - 293.15), 0.0, 1.0);
    const double allowable = (mat.yield20 + (mat.yieldAtMax - mat.yield20) * f) / in.safetyFactor;

    // Overhung shaft
    const double power = pt.massFlow * (pt.eulerWork + pt.parasitic);
    const double torque = power / omega;
    // The wheel's mass is taken as a solid disc of radius r2. With Lz = 0.6·r2 its equivalent
    // thickness is 0.24·r2 + 0.08·r2 = 0.32·r2.
    const double mass = mat.density * pi * g.r2 * g.r2 * (0.4 * g.Lz + 0.08 * g.r2);
    const double L0 = 0.5 * g.Lz + 0.08 * g.r2;
    const TC::Shaft shaft = TC::sizeShaft(torque, mass, L0, 1.5, omega, mat, false);
    const double rs = shaft.d / 2;

    // Axial thrust toward the inlet: back face at the exit pressure down to
    // the shaft, front shroud at the mean of inducer and exit, eye at the inducer.
    const double thrust = pi * pt.p2 * (g.r2 * g.r2 - rs * rs) -
                          pi * ((pt.p1 + pt.p2) / 2) * (g.r2 * g.r2 - g.r1s * g.r1s) -
                          pi * pt.p1 * (g.r1s * g.r1s - rs * rs) + in.massFlow * pt.cm1;

    CompressorCheckValues cv;
    cv.U2 = pt.U2;
    cv.maxTipSpeed = in.maxTipSpeed;
    // Stress grows with the square of tip speed, so 10 % more speed adds 21 %.
    cv.centreStress = 0.4125 * mat.density * pt.U2 * pt.U2;
    cv.allowable = allowable;
    cv.materialName = mat.name;
    cv.metalT = Tm;
    cv.W1s = pt.W1s;
    cv.a1 = pt.a1;
    cv.c2 = std::sqrt(pt.cm2 * pt.cm2 + pt.ct2 * pt.ct2);
    cv.a2 = pt.a2;
    cv.W2 = pt.W2;
    cv.diffusion = pt.diffusion;
    cv.alpha2 = pt.alpha2;
    cv.r1s = g.r1s;
    cv.r2 = g.r2;
    cv.b2 = g.b2;
    cv.nearCritical = d.nearCritical;
    cv.thrust = thrust;
    d.checks = compressorChecks(cv);
    // The wheel runs at its exit total temperature; above the alloy's service
    // limit the row follows the stress row it qualifies.
    const bool overLimit = Tm > mat.maxTemperature;
    // Inserting at the third position requires at least two rows from compressorChecks(), and must
    // happen before the shaft rows are appended.
    if (overLimit) d.checks.insert(d.checks.begin() + 2, TC::materialTemperatureCheck(mat, Tm));
    for (auto& row : TC::shaftChecks(shaft, false, torque, rpm, 2 * g.r2)) d.checks.push_back(std::move(row));

    // Dimension rows
    const double voluteArea = in.massFlow / (pt.rho3 * std::max(pt.c3t, 1.0));
    using K = GeometryKind;
    // A text row shows its string and carries 0 as its number. Angles are given in degrees, so the
    // radian fields are converted while in.backsweep is used as it is.
    d.geometryItems = {
        {"Inducer", "Shroud diameter", 2 * g.r1s, K::length, ""},
        {"Inducer", "Hub diameter", 2 * g.r1h, K::length, ""},
        {"Inducer", "Blade angle, shroud (from axial)", g.beta1Shroud * toDeg, K::angle, ""},
        {"Inducer", "Blade angle, rms", g.beta1Rms * toDeg, K::angle, ""},
        {"Inducer", "Blade angle, hub", g.beta1Hub * toDeg, K::angle, ""},
        {"Inducer", "Throat area", g.throatArea, K::area, ""},
        {"Inducer", "Sizing rule", 0, K::text, ind.rule},
        {"Impeller", "Tip diameter D2", 2 * g.r2, K::length, ""},
        {"Impeller", "Exit width b2", g.b2, K::length, ""},
        {"Impeller", "Main blades", double(in.mainBlades), K::count, ""},
        {"Impeller", "Splitter blades", in.splitters ? double(in.mainBlades) : 0.0, K::count, ""},
        {"Impeller", "Exit blade angle (backsweep, from radial)", in.backsweep, K::angle, ""},
        {"Impeller", "Slip factor (Wiesner)", pt.slip, K::ratio, ""},
        {"Impeller", "Axial length", g.Lz + 0.08 * g.r2, K::length, ""},
        {"Impeller", "Tip clearance", in.tipClearance, K::length, ""},
        {"Diffuser and volute", "Vaneless diffuser exit diameter", 2 * g.r3, K::length, ""},
        {"Diffuser and volute", "Diffuser width", g.b2, K::length, ""},
        {"Diffuser and volute", "Volute throat area (end of scroll)", voluteArea, K::area, ""},
        {"Shaft", "Diameter at impeller", shaft.d, K::length, ""},
    };

    // voluteArea comes from continuity at the diffuser exit, with the swirl speed held at 1 m/s or
    // more so that a vanishing c3t cannot divide by zero.
    d.profile = meridionalProfile(g, shaft.d, shaft.overhang, voluteArea, in.tipClearance);

    // omega / cm1 times a radius is the tangent of the relative inlet flow angle there. Blade
    // thickness is 3 % of r2 but at least 0.5 mm: r2 = 10 mm would give 0.3 mm and is raised. The
    // modelled shaft length is capped at 0.8·r2.
    d.impeller = {g.r1s,       g.r1h,          g.r2,         g.b2, g.Lz, omega / pt.cm1, g.backsweep, in.mainBlades,
                  in.splitters, std::max(0.03 * g.r2, 0.0005), 0.08 * g.r2, shaft.d, std::min(0.8 * g.r2, shaft.overhang)};

    const double Q = in.massFlow / b.inlet.rho;
    d.rpm = rpm;
    d.dhIsRequired = b.dhIs;
    // Uses inlet volume flow and isentropic work: 6283 rad/s, 0.0064 m³/s and 10,000 J/kg give
    // 6283 · 0.08 / 1000 = 0.50.
    d.specificSpeed = omega * std::sqrt(Q) / std::pow(b.dhIs, 0.75);
    d.specificDiameter = 2 * g.r2 * std::pow(b.dhIs, 0.25) / std::sqrt(Q);
    // The chart efficiency peaks at 0.82 for a specific speed of 0.75 and falls off with the
    // squared logarithm: 0.5 gives about 0.79. The 0.001 floor keeps the logarithm finite, and the
    // result never drops below 0.4.
    const double lg = std::log10(std::max(d.specificSpeed, 0.001) / 0.75);
    d.etaChart = std::max(0.4, 0.82 - 0.9 * lg * lg);
    d.flowCoefficient = in.massFlow / (b.inlet.rho * pt.U2 * std::pow(2 * g.r2, 2));
    d.workCoefficient = pt.eulerWork / (pt.U2 * pt.U2);

    d.warnings = std::move(b.warnings);
    if (overLimit) d.warnings.push_back("Exit temperature is above the service limit of " + mat.name + ".");
    if (!d.nearCritical.ok) d.warnings.push_back(d.nearCritical.note);
    // Measured from the caller's start time, so it covers the design steps before assembly too.
    d.solveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - b.start).count();
    return d;
}

} // namespace CompressorDesigner::detail
