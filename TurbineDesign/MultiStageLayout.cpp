/*
 * Turns the marched stages into the parts of the design record that a reader sees: stations,
 * velocity triangles, dimensions, mechanical checks, nozzle figures, the meridional drawing and
 * the rotor description. Each function reads the stage list, which must not be empty, and appends
 * to or fills the shared design. The shaft sized along with the checks is handed back, and the
 * drawing and the rotor both take their shaft dimensions from it. Stations must be added before
 * the nozzle, which looks one up by position. Axial and outflow machines take separate branches
 * nearly everywhere.
 */
#include "TurbineDesign/MultiStageLayout.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace MultiStageLayout {

namespace {
constexpr double pi = std::numbers::pi;
constexpr double toDeg = 180.0 / pi;
} // namespace

// Station 0 is the inlet at rest, drawn at the first rotor-inlet radius; after it each stage adds
// a stator exit and a rotor exit, so index 1 is the first stator exit. Triangle ids run in pairs:
// 0 and 1 for stage 1, 2 and 3 for stage 2. The swirl at rotor exits is passed as zero, as the
// march assumes.
void addStations(TurbineDesign& d, const Stages& st, double h01) {
    const auto& in = d.inputs;
    int id = 0;
    d.stations.push_back(TC::station(id++, "0 Inlet", st.front().r2, in.p01, h01, 0, 0, 0));
    for (size_t i = 0; i < st.size(); ++i) {
        const auto& s = st[i];
        const int n = static_cast<int>(i) + 1;
        d.stations.push_back(TC::station(id++, fmt::format("S{} stator exit", n), s.r2, s.p2, s.h2, s.cm2, s.ct2, s.U2));
        d.stations.push_back(TC::station(id++, fmt::format("R{} rotor exit", n), s.r3, s.p3, s.h3, s.cm3, 0, s.U3));
        d.triangles.push_back({2 * (n - 1), fmt::format("Stage {} rotor inlet", n), s.U2, s.cm2, s.ct2});
        d.triangles.push_back({2 * n - 1, fmt::format("Stage {} rotor exit", n), s.U3, s.cm3, 0});
    }
}

// Needs shaft power and rpm already set in the design, and a speed above zero, since the torque is
// power over omega. The checks report a failed limit and do not stop the design.
TC::Shaft addDimensionsAndChecks(TurbineDesign& d, const Stages& st, const RotorMaterial& m, double omega,
                                 bool speedSearch) {
    const auto& in = d.inputs;
    const bool axial = in.kind == TurbineKind::axial;

    for (size_t i = 0; i < st.size(); ++i) {
        const auto& s = st[i];
        const std::string g = fmt::format("Stage {}", i + 1);
        if (axial) {
            d.geometry.push_back({g, "Mean diameter", 2 * s.r2, GeometryKind::length, ""});
        } else {
            d.geometry.push_back({g, "Rotor inlet diameter", 2 * s.r2, GeometryKind::length, ""});
            d.geometry.push_back({g, "Rotor exit diameter", 2 * s.r3, GeometryKind::length, ""});
        }
        d.geometry.push_back({g, "Stator blade height", s.b2, GeometryKind::length, ""});
        d.geometry.push_back({g, "Rotor blade height (exit)", s.b3, GeometryKind::length, ""});
        d.geometry.push_back({g, "Stator chord", s.chordS, GeometryKind::length, ""});
        d.geometry.push_back({g, "Rotor chord", s.chordR, GeometryKind::length, ""});
        d.geometry.push_back({g, "Stator vanes", static_cast<double>(s.zS), GeometryKind::count, ""});
        d.geometry.push_back({g, "Rotor blades", static_cast<double>(s.zR), GeometryKind::count, ""});
        d.geometry.push_back({g, "Stator exit angle α2", s.alpha2 * toDeg, GeometryKind::angle, ""});
        d.geometry.push_back({g, "Rotor inlet angle β2", s.beta2 * toDeg, GeometryKind::angle, ""});
        d.geometry.push_back({g, "Rotor exit angle β3", s.beta3 * toDeg, GeometryKind::angle, ""});
    }
    d.geometry.push_back({"Clearances", "Tip clearance", in.tipClearance, GeometryKind::length, ""});

    // Mechanical checks.
    double rTip = 0;
    if (axial) {
        for (const auto& s : st) rTip = std::max(rTip, s.r3 + s.b3 / 2);
    } else {
        // The outflow tip is taken 15% outside the last rotor exit, the same radius at which
        // addProfile ends the casing line; the disk itself ends at 1.02 R.
        rTip = 1.15 * st.back().r3;
    }
    const double Utip = omega * rTip;
    // Yield is read at the inlet temperature for every stress check, although later rows run in
    // expanded gas.
    const double sigmaAllow = m.yieldAt(in.T01) / in.safetyFactor;
    const std::string allow = fmt::format("{:.0f} MPa", sigmaAllow / 1e6);

    d.checks.push_back({"Maximum tip speed", fmt::format("{:.0f} m/s", Utip), fmt::format("{:.0f} m/s", in.maxTipSpeed),
                        in.maxTipSpeed >= Utip, ""});
    const double sigmaD = TC::diskCentreStress(m.density, Utip);
    d.checks.push_back({"Disk centre stress (solid disk)", fmt::format("{:.0f} MPa", sigmaD / 1e6),
                        allow + " (" + m.name + ")", sigmaAllow >= sigmaD, ""});
    // The first rotor sees the inlet temperature.
    if (in.T01 > m.maxTemperature) d.checks.push_back(TC::materialTemperatureCheck(m, in.T01));
    if (axial) {
        // The tallest blade row governs both the root stress and the hub-to-tip check; on a tie
        // the first one is kept.
        size_t largest = 0;
        for (size_t i = 1; i < st.size(); ++i)
            if (st[i].b3 > st[largest].b3) largest = i;
        const double rt = st[largest].r3 + st[largest].b3 / 2;
        const double rh = st[largest].r3 - st[largest].b3 / 2;
        // The centrifugal pull of a straight blade is density * omega^2 * (rt^2 - rh^2) / 2; the
        // factor 0.67 is the relief from its taper.
        const double sigmaR = 0.67 * m.density * omega * omega * (rt * rt - rh * rh) / 2;
        d.checks.push_back({"Blade root centrifugal stress (tapered, largest row)",
                            fmt::format("{:.0f} MPa", sigmaR / 1e6), allow, sigmaAllow >= sigmaR, ""});
        // For a mean radius of 100 mm and a blade of 20 mm, hub and tip lie at 90 and 110 mm,
        // which gives 0.82 and passes.
        const double ratio = rh / rt;
        d.checks.push_back({"Hub-to-tip ratio (largest row)", fmt::format("{:.2f}", ratio), "0.55 – 0.92",
                            ratio >= 0.55 && ratio <= 0.92,
                            ratio > 0.92 ? "Short blades: clearance and end-wall losses grow" : ""});
    }
    double hMin = st.front().b2;
    for (const auto& s : st) hMin = std::min({hMin, s.b2, s.b3});
    d.checks.push_back({"Smallest blade height", fmt::format("{:.2f} mm", 1000 * hMin), "≥ 2 mm practical",
                        hMin >= 0.002, hMin < 0.002 ? "Consider partial admission, fewer stages or lower speed" : ""});
    if (in.T01 > m.maxTemperature)
        d.warnings.push_back("Inlet temperature is above the service limit of " + m.name + ".");

    double F = 0;
    if (axial) {
        // Each rotor contributes its static pressure difference times its annulus area, 2 pi r b
        // at the mean radius.
        for (const auto& s : st) F += (s.p2 - s.p3) * 2 * pi * s.r3 * s.b3;
    } else {
        // The pressure on the disk face is built from points running outwards. The first two put
        // the full inlet pressure on the area inside the first rotor; the jump to p2 at the same
        // radius spans no area and so adds nothing.
        std::vector<std::pair<double, double>> rings{{0, in.p01}, {st.front().r2, in.p01}};
        for (const auto& s : st) {
            rings.emplace_back(s.r2, s.p2);
            rings.emplace_back(s.r3, s.p3);
        }
        for (size_t k = 0; k + 1 < rings.size(); ++k) {
            const auto [r0, p0] = rings[k];
            const auto [r1, p1] = rings[k + 1];
            // Mean pressure of the ring above the exhaust pressure, times the ring area. A centre
            // of 50 mm radius at 20 MPa against an 8 MPa exhaust alone gives about 94 kN, far over
            // the 5 kN limit.
            F += pi * (r1 * r1 - r0 * r0) * ((p0 + p1) / 2 - in.pExit);
        }
    }
    d.checks.push_back({"Axial thrust (unbalanced)", fmt::format("{:.1f} kN", F / 1000), "Thrust bearing / balance piston",
                        std::fabs(F) < 5000,
                        axial ? "Blade-row pressure differences on the annulus" : "Back-face cavity vented to exhaust pressure"});

    // Shaft.
    const double torque = d.shaftPower / omega;
    TC::Shaft shaft;
    if (axial) {
        // The bladed length allows 1.6 chords per row, and the rotor mass is 40% of a solid
        // cylinder of that length at the first mean radius.
        double Lb = 0;
        for (const auto& s : st) Lb += 1.6 * (s.chordS + s.chordR);
        const double r21 = st.front().r2;
        const double mass = 0.4 * m.density * pi * r21 * r21 * Lb;
        shaft = TC::sizeShaft(torque, mass, Lb + 0.02, 6.0, omega, m, true);
    } else {
        const double R = st.back().r3;
        // Mass of a solid disk 0.12 R thick, the thickness that the drawing and the rotor
        // description also use.
        const double mass = m.density * pi * R * R * 0.12 * R;
        shaft = TC::sizeShaft(torque, mass, 0.12 * R + 0.01, 1.5, omega, m, false);
    }
    const auto shaftRows = TC::shaftChecks(shaft, axial, torque, d.rpm, 2 * rTip);
    d.checks.insert(d.checks.end(), shaftRows.begin(), shaftRows.end());
    d.geometry.push_back({"Shaft", "Diameter", shaft.d, GeometryKind::length, ""});
    // Put at the front so that the radius found by the search heads the list. In a speed search it
    // was an input and is left out.
    if (!speedSearch)
        d.geometry.insert(d.geometry.begin(), GeometryItem{"Layout", axial ? "Mean radius" : "Inner (first rotor) radius",
                                                           st.front().r2, GeometryKind::length, ""});
    return shaft;
}

// Covers the first stator only, using the choking state of an expansion from the turbine inlet.
void addNozzle(TurbineDesign& d, const Stages& st, double h01, double s01) {
    const auto& in = d.inputs;
    const auto choke = TC::chokedFlow(in.p01, h01, s01, in.pExit);
    const auto& s = st.front();
    NozzleResult nz;
    nz.criticalPressure = choke.pCrit;
    nz.criticalPressureRatio = choke.pCrit / in.p01;
    // If the critical pressure lies above the stator exit pressure, the flow has passed sonic
    // speed inside the vanes and needs a throat smaller than the exit.
    nz.supersonic = choke.pCrit > s.p2;
    const double geometric = 2 * pi * s.r2 * s.b2 * std::cos(s.alpha2);
    // The throat passes the mass flow at 98% of the choked flux; in subsonic flow the exit is the
    // narrowest section and serves as the throat.
    nz.throatArea = nz.supersonic ? in.massFlow / (0.98 * choke.massFlux) : geometric;
    nz.exitArea = geometric;
    // Throws if addStations has not been called, as the list would have no second entry.
    const auto& s1 = d.stations.at(1);
    nz.exitMach = s1.a > 0 ? std::sqrt(s1.cm * s1.cm + s1.ctheta * s1.ctheta) / s1.a : 0;
    nz.count = s.zS;
    d.nozzle = nz;
    if (nz.supersonic)
        d.warnings.push_back("First stator exit is supersonic; use convergent–divergent vanes or more stages.");
}

// Points are (z, r) pairs in metres above the axis. In the axial machine z runs along the flow; in
// the outflow machine the blades stand on the plane z = 0, with the disk and shaft at negative z.
void addProfile(TurbineDesign& d, const Stages& st, const TC::Shaft& shaft) {
    const auto& in = d.inputs;
    const double tau = in.tipClearance;
    const int N = static_cast<int>(st.size());
    if (in.kind == TurbineKind::axial) {
        std::vector<ZRPoint> hub, casing;
        double z = 0;
        for (int n = 1; n <= N; ++n) {
            const auto& s = st[static_cast<size_t>(n - 1)];
            const double cS = s.chordS, cR = s.chordR;
            d.profile.push_back({2 * (n - 1), "STATOR",
                                 {{z, s.r2 - s.b2 / 2}, {z + cS, s.r2 - s.b2 / 2}, {z + cS, s.r2 + s.b2 / 2}, {z, s.r2 + s.b2 / 2}},
                                 true});
            // Gaps are 30% of the chord of the row in front. With chords of 10 and 12 mm the rotor
            // spans 13 to 25 mm and the next stator starts at 28.6 mm. addRotor steps through z by
            // the same rule, so the two must change together.
            const double zR = z + 1.3 * cS;
            d.profile.push_back({2 * n - 1, "ROTOR",
                                 {{zR, s.r2 - s.b3 / 2}, {zR + cR, s.r2 - s.b3 / 2}, {zR + cR, s.r2 + s.b3 / 2}, {zR, s.r2 + s.b3 / 2}},
                                 true});
            hub.push_back({z, s.r2 - s.b2 / 2});
            hub.push_back({zR + cR, s.r2 - s.b3 / 2});
            // The casing clears the blade tips by the tip clearance, while the hub line follows
            // the blade feet.
            casing.push_back({z, s.r2 + s.b2 / 2 + tau});
            casing.push_back({zR + cR, s.r2 + s.b3 / 2 + tau});
            z = zR + cR + 0.3 * cR;
        }
        d.profile.push_back({2 * N, "HUB", hub, false});
        d.profile.push_back({2 * N + 1, "CASING", casing, false});
        d.profile.push_back({2 * N + 2, "CENTERLINE", {{-0.1 * z, 0}, {1.1 * z, 0}}, false});
        return;
    }
    const double R = st.back().r3;
    const double r21 = st.front().r2;
    double hMax = 0;
    for (const auto& s : st) hMax = std::max({hMax, s.b2, s.b3});
    const double dS = shaft.d, L = shaft.overhang;
    d.profile.push_back({0, "ROTOR-DISK", {{-0.12 * R, dS / 2}, {0, dS / 2}, {0, 1.02 * R}, {-0.12 * R, 1.02 * R}}, true});
    for (int n = 1; n <= N; ++n) {
        const auto& s = st[static_cast<size_t>(n - 1)];
        // The first stator has no rotor inside it and starts at 75% of the first rotor radius;
        // later ones fill the whole gap from the previous rotor exit.
        const double rPrev = n == 1 ? 0.75 * r21 : st[static_cast<size_t>(n - 2)].r3;
        d.profile.push_back({2 * n - 1, "STATOR", {{0, rPrev}, {s.b2, rPrev}, {s.b2, s.r2}, {0, s.r2}}, true});
        d.profile.push_back({2 * n, "ROTOR", {{0, s.r2}, {s.b3, s.r2}, {s.b3, s.r3}, {0, s.r3}}, true});
    }
    // The casing is a flat plane that clears the tallest blade of the machine by the tip
    // clearance, so shorter rows show a wider gap.
    d.profile.push_back({2 * N + 1, "CASING", {{hMax + tau, 0.75 * r21}, {hMax + tau, 1.15 * R}}, false});
    d.profile.push_back({2 * N + 2, "INLET-EYE", {{3 * hMax, 0.75 * r21}, {hMax, 0.75 * r21}}, false});
    d.profile.push_back({2 * N + 3, "SHAFT", {{-0.12 * R, dS / 2}, {-L, dS / 2}}, false});
    d.profile.push_back({2 * N + 4, "CENTERLINE", {{-L, 0}, {4 * hMax, 0}}, false});
}

// In axial rows rIn and rOut are hub and tip radius; in outflow rows they are the radii where the
// flow enters and leaves, and the blade heights are given apart. Blade angles are passed on in
// radians.
void addRotor(TurbineDesign& d, const Stages& st, const TC::Shaft& shaft) {
    if (d.inputs.kind == TurbineKind::axial) {
        RotorSpec::Axial a;
        double z = 0;
        for (const auto& s : st) {
            RotorSpec::BladeRow row;
            row.rIn = s.r3 - s.b3 / 2;
            row.rOut = s.r3 + s.b3 / 2;
            row.z0 = z + 1.3 * s.chordS;
            row.chord = s.chordR;
            row.blades = s.zR;
            row.betaIn = s.beta2;
            row.betaOut = s.beta3;
            a.rows.push_back(row);
            z += 1.3 * s.chordS + 1.3 * s.chordR;
        }
        a.hubRadius = a.rows.front().rIn;
        // The drum takes the smallest hub radius of all rows, so no blade starts below its
        // surface.
        for (const auto& r : a.rows) a.hubRadius = std::min(a.hubRadius, r.rIn);
        a.shaftD = shaft.d;
        a.shaftLength = shaft.overhang / 2;
        d.rotor = RotorSpec(a);
        return;
    }
    RotorSpec::RadialOutflow o;
    for (const auto& s : st) {
        RotorSpec::BladeRow row;
        row.rIn = s.r2;
        row.rOut = s.r3;
        row.hIn = s.b2;
        row.hOut = s.b3;
        row.z0 = 0;
        // The radial depth of the ring is used as chord here, not the chordR that the loss and
        // blade count were based on.
        row.chord = s.r3 - s.r2;
        row.blades = s.zR;
        row.betaIn = s.beta2;
        row.betaOut = s.beta3;
        o.rows.push_back(row);
    }
    const double R = st.back().r3;
    o.diskRadius = 1.02 * R;
    o.diskThickness = 0.12 * R;
    o.shaftD = shaft.d;
    o.shaftLength = shaft.overhang;
    d.rotor = RotorSpec(o);
}

} // namespace MultiStageLayout
