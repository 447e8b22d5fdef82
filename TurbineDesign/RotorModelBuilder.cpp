/*
 * Builds a rotor mesh from a spec in three steps shared by the builders: sample the blade
 * mid-surfaces with tangential offset vectors, revolve a hub contour about the z axis, and add a
 * shaft running toward negative z. mesh() picks the builder from the alternative the spec holds,
 * and the free functions at the end start from a whole design and yield nothing when it has no
 * rotor. The detail level changes grid steps and segment counts while the shape formulas stay the
 * same, so display and STEP meshes describe one rotor. Angles are in radians.
 */
#include "TurbineDesign/RotorModelBuilder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "MachineCommon/StepWriter.hpp"

namespace RotorModelBuilder {
namespace {

constexpr double pi = std::numbers::pi;

// 96 segments make facets of 3.75 degrees, 48 make 7.5 degrees.
int revolveSegments(MeshDetail d) { return d == MeshDetail::display ? 96 : 48; }
int shaftSegments(MeshDetail d) { return d == MeshDetail::display ? 48 : 24; }

using Grid = std::vector<std::vector<Vec3d>>;

// Mid-surface points and, at the same indices, the vectors from them to the blade surface. Rows
// run along the flow path, columns across the blade from root to tip.
struct BladeGrid {
    Grid mid;
    Grid offset;
    BladeGrid(int rows, int cols)
        : mid(static_cast<size_t>(rows), std::vector<Vec3d>(static_cast<size_t>(cols))),
          offset(static_cast<size_t>(rows), std::vector<Vec3d>(static_cast<size_t>(cols))) {}
    // Indexing is unchecked, so row and col must stay below the constructor's sizes. Callers pass
    // steps + 1 there because their loops include both end points.
    void set(int row, int col, Vec3d m, Vec3d o) {
        mid[static_cast<size_t>(row)][static_cast<size_t>(col)] = m;
        offset[static_cast<size_t>(row)][static_cast<size_t>(col)] = o;
    }
};

// Moves the parts out of the builders, which must not be used afterwards. The order hub, blades,
// shaft is kept even when a part holds no triangles.
RotorMesh assemble(MeshBuilder& hub, MeshBuilder& blades, RotorMesh::Part shaftPart) {
    RotorMesh m;
    m.parts.push_back(std::move(hub.part));
    m.parts.push_back(std::move(blades.part));
    m.parts.push_back(std::move(shaftPart));
    return m;
}

} // namespace

Vec3d point(double r, double theta, double z) { return {r * std::cos(theta), r * std::sin(theta), z}; }

// Unit vector toward growing theta. Scaled by a length it gives an offset at constant z, so blade
// thickness is laid on around the circumference and not normal to the blade.
Vec3d tangent(double theta) { return {-std::sin(theta), std::cos(theta), 0.0}; }

// x must lie in 0 to 1. With tau 0.12 the law peaks near 0.06 at x = 0.3, is 0 at x = 0 and about
// 0.0013 at x = 1, so a floor of 0.012 sets the thickness of both edges and keeps them from
// collapsing to a line.
double halfThickness(double x, double tau, double floor) {
    const double law = 5.0 * tau *
                       (0.2969 * std::sqrt(x) - 0.126 * x - 0.3516 * x * x + 0.2843 * x * x * x -
                        0.1015 * x * x * x * x);
    return std::max(floor, law);
}

// Sums tan(angle) times step length, so the angles must stay inside ±90 degrees. A constant 45
// degrees over length 1 ends at 1; angles running from a to -a end at about 0 again.
std::vector<double> camberOffsets(int n, double beta1, double beta2, double length) {
    n = std::max(n, 1);
    std::vector<double> y(static_cast<size_t>(n) + 1, 0.0);
    const double dn = n;
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = 0; k < 8; ++k) {
            // Samples sit in the middle of eight equal slices: for i = 0 at 1/16, 3/16 up to 15/16
            // of the first step.
            const double frac = (i + (2.0 * k + 1.0) / 16.0) / dn;
            sum += std::tan(beta1 + (beta2 - beta1) * frac) * length / (8.0 * dn);
        }
        y[static_cast<size_t>(i) + 1] = y[static_cast<size_t>(i)] + sum;
    }
    return y;
}

RotorMesh::Part shaft(MeshDetail detail, double diameter, double z0, double length) {
    MeshBuilder b(RotorMesh::PartKind::shaft);
    // Starting and ending the contour at radius 0 is what closes the two flat ends.
    const std::vector<ZRPoint> profile{
        {z0, 0.0}, {z0, diameter / 2}, {z0 - length, diameter / 2}, {z0 - length, 0.0}};
    b.revolve(profile, shaftSegments(detail), {z0 - length / 2, 0.0});
    // The explicit move is needed because a member of a local object would otherwise be copied on
    // return.
    return std::move(b.part);
}

// The back face lies at z = 0 and the exit at z = Lz. Hub and shroud lines are quarter ellipses
// that share the parameter phi, and the blade is spanned by straight lines between points of equal
// phi.
RotorMesh buildRadialInflow(const RotorSpec::Radial& s, MeshDetail detail) {
    const bool fine = detail == MeshDetail::display;
    const int N = fine ? 40 : 16;
    const int M = fine ? 24 : 13;
    const int K = fine ? 8 : 5;

    MeshBuilder hub(RotorMesh::PartKind::hub);
    std::vector<ZRPoint> profile{{0.0, 0.0}, {0.0, s.r2}};
    // Starts at 1 because phi = 0 is the tip point already in the contour. The curve leaves the
    // tip radially and arrives axially: with r2 = 50, r3h = 10 and Lz = 30, phi = 45 degrees gives
    // z = 8.8 and r = 21.7.
    for (int i = 1; i <= N; ++i) {
        const double phi = (static_cast<double>(i) / N) * pi / 2;
        profile.push_back({s.Lz * (1 - std::cos(phi)), s.r2 - (s.r2 - s.r3h) * std::sin(phi)});
    }
    // Tapered nose beyond the exit plane. For r3h = 10 it is 4.5 long and narrows from radius 10
    // over 8 to 3.5.
    const double d = 0.45 * s.r3h;
    profile.push_back({s.Lz + 0.25 * d, 0.8 * s.r3h});
    profile.push_back({s.Lz + d, 0.35 * s.r3h});
    profile.push_back({s.Lz + d, 0.0});
    hub.revolve(profile, revolveSegments(detail), {s.Lz / 2, s.r3h / 4});

    MeshBuilder blades(RotorMesh::PartKind::blades);
    for (int b = 0; b < s.blades; ++b) {
        const double theta0 = b * 2 * pi / s.blades;
        BladeGrid g(M + 1, K + 1);
        for (int u = 0; u <= M; ++u) {
            const double phi = (static_cast<double>(u) / M) * pi / 2;
            const double zh = s.Lz * (1 - std::cos(phi));
            const double rh = s.r2 - (s.r2 - s.r3h) * std::sin(phi);
            // The shroud line starts at z = b2, so the inlet edge is parallel to the axis with
            // height b2. At phi = 90 degrees both lines reach z = Lz, which makes the exit edge
            // run radially from r3h to r3s.
            const double zs = s.b2 + (s.Lz - s.b2) * (1 - std::cos(phi));
            const double rs = s.r2 - (s.r2 - s.r3s) * std::sin(phi);
            for (int k = 0; k <= K; ++k) {
                const double F = static_cast<double>(k) / K;
                const double z = zh + (zs - zh) * F;
                const double r = rh + (rs - rh) * F;
                // Theta depends on z alone, so points at equal z lie on one radial line. The wrap
                // starts at zero slope on the back face and its rate grows linearly to wrapRate at
                // z = Lz.
                const double theta = s.wrapRate * z * z / (2 * s.Lz) + theta0;
                // Local blade angle from the axis: tan(beta) is r times the derivative of theta by
                // z.
                const double beta = std::atan(s.wrapRate * r * z / s.Lz);
                // Half thickness falls to 65 % at the shroud. Dividing by cos(beta) turns the
                // thickness normal to the blade into a circumferential one; the limit 0.3 caps
                // that stretch at 3.3 times for steep blades.
                const double h = (1 - 0.35 * F) * (s.thickness / 2) / std::max(0.3, std::cos(beta));
                g.set(u, k, point(r, theta, z), tangent(theta) * h);
            }
        }
        blades.thickBlade(g.mid, g.offset);
    }

    // Shortens a long shaft to 0.8 tip radii so that it stays in proportion to the wheel.
    const double L = std::min(0.8 * s.r2, s.shaftLength);
    return assemble(hub, blades, shaft(detail, s.shaftD, 0.0, L));
}

RotorMesh buildAxial(const std::vector<RotorSpec::BladeRow>& rows, MeshDetail detail,
                     double hubRadius, double shaftD, double shaftLength) {
    const bool fine = detail == MeshDetail::display;
    const int n = fine ? 16 : 9;
    const int sSteps = fine ? 6 : 4;

    MeshBuilder blades(RotorMesh::PartKind::blades);
    MeshBuilder hub(RotorMesh::PartKind::hub);
    if (rows.empty()) {
        // Nothing to carry: a hub needs at least one row to know its length.
        return assemble(hub, blades, shaft(detail, shaftD, 0.0, std::min(1.2 * hubRadius, shaftLength)));
    }

    double zMin = std::numeric_limits<double>::max();
    double zMax = -std::numeric_limits<double>::max();
    for (const auto& row : rows) {
        // Axial extent of the row from its chord and mean metal angle. With 20 and -60 degrees the
        // mean is -20 degrees, so a chord of 10 spans 9.4 along z; the limit 0.45 keeps steep rows
        // from becoming too flat.
        const double ca = std::max(0.45, std::cos((row.betaIn + row.betaOut) / 2)) * row.chord;
        zMax = std::max(zMax, row.z0 + ca);
        const auto y = camberOffsets(n, row.betaIn, row.betaOut, ca);
        for (int b = 0; b < row.blades; ++b) {
            const double theta0 = b * 2 * pi / row.blades;
            BladeGrid g(n + 1, sSteps + 1);
            for (int idx = 0; idx <= n; ++idx) {
                const double A = static_cast<double>(idx) / n;
                const double z = row.z0 + ca * A;
                // Thickness is relative to the full chord, not to the axial extent ca.
                const double t = halfThickness(A, 0.12, 0.012) * row.chord;
                const double beta = row.betaIn + (row.betaOut - row.betaIn) * A;
                const double tt = t / std::max(0.35, std::cos(beta));
                for (int i = 0; i <= sSteps; ++i) {
                    const double r = row.rIn + i * (row.rOut - row.rIn) / sSteps;
                    // The camber offset is an arc length, so dividing by r keeps the metal angle
                    // equal over the span: an offset of 5 turns the blade by 0.1 rad at r = 50 and
                    // by 0.05 rad at r = 100.
                    const double theta = y[static_cast<size_t>(idx)] / r + theta0;
                    g.set(idx, i, point(r, theta, z), tangent(theta) * tt);
                }
            }
            blades.thickBlade(g.mid, g.offset);
        }
        zMin = std::min(row.z0, zMin);
    }

    // The hub overhangs the rows by 15 % of their total length at each end and is chamfered over
    // the outer half of that. Rows from z = 0 to 40 give a hub from -6 to 46.
    const double e = 0.15 * (zMax - zMin);
    const std::vector<ZRPoint> profile{{zMin - e, 0.0},
                                       {zMin - e, 0.92 * hubRadius},
                                       {zMin - e / 2, hubRadius},
                                       {zMax + e / 2, hubRadius},
                                       {zMax + e, 0.92 * hubRadius},
                                       {zMax + e, 0.0}};
    hub.revolve(profile, revolveSegments(detail), {(zMin + zMax) / 2, 0.3 * hubRadius});

    double X = rows.front().rOut;
    for (const auto& row : rows) X = std::max(X, row.rOut);
    // The shaft length is limited by the largest tip radius, so the rows need not be sorted by
    // size. It starts at the rear hub face, zMin - e.
    const double L = std::min(1.2 * X, shaftLength);
    return assemble(hub, blades, shaft(detail, shaftD, zMin - e, L));
}

// Blades stand on the front disk face at z = 0 and rise toward positive z; the disk reaches back
// to z = -diskThickness.
RotorMesh buildRadialOutflow(const std::vector<RotorSpec::BladeRow>& rows, MeshDetail detail,
                             double diskRadius, double diskThickness, double shaftD,
                             double shaftLength) {
    const bool fine = detail == MeshDetail::display;
    const int n = fine ? 12 : 7;
    const int sSteps = fine ? 4 : 2;

    MeshBuilder blades(RotorMesh::PartKind::blades);
    for (const auto& row : rows) {
        const double dr = row.rOut - row.rIn;
        auto beta = [&](double x) { return row.betaIn + (row.betaOut - row.betaIn) * x; };
        std::vector<double> w(static_cast<size_t>(n) + 1, 0.0);
        for (int i = 0; i < n; ++i) {
            double sum = 0.0;
            for (int k = 0; k < 8; ++k) {
                const double xk = (i + (2.0 * k + 1.0) / 16.0) / n;
                // Here the metal angle is measured from the radial direction, and the wrap is the
                // integral of tan(beta) dr / r. The radius changes along the blade, so
                // camberOffsets, which returns lengths, cannot be used. A constant 45 degrees from
                // r = 50 to 60 wraps by ln(1.2) = 0.18 rad.
                sum += std::tan(beta(xk)) * dr / ((row.rIn + xk * dr) * 8.0 * n);
            }
            w[static_cast<size_t>(i) + 1] = w[static_cast<size_t>(i)] + sum;
        }
        for (int b = 0; b < row.blades; ++b) {
            const double theta0 = b * 2 * pi / row.blades;
            BladeGrid g(n + 1, sSteps + 1);
            for (int idx = 0; idx <= n; ++idx) {
                const double x = static_cast<double>(idx) / n;
                const double r = row.rIn + dr * x;
                // The radial depth of the row, not its true chord, scales the thickness.
                const double t = halfThickness(x, 0.12, 0.012) * dr / std::max(0.35, std::cos(beta(x)));
                const double h = row.hIn + (row.hOut - row.hIn) * x;
                const double theta = w[static_cast<size_t>(idx)] + theta0;
                // Theta and thickness do not change with j, so each blade is a straight prism
                // along z.
                for (int j = 0; j <= sSteps; ++j)
                    g.set(idx, j, point(r, theta, j * h / sSteps), tangent(theta) * t);
            }
            blades.thickBlade(g.mid, g.offset);
        }
    }

    MeshBuilder hub(RotorMesh::PartKind::hub);
    // Sizes the conical nose from the first row, which must be the innermost one for the nose to
    // stay clear of the blades. With rIn = 50 the nose has radius 30 on the disk face and is 12
    // high.
    const double a = rows.empty() ? 0.3 * diskRadius : rows.front().rIn;
    const double d = 0.6 * a;
    const double e = 0.4 * d;
    const double R = diskRadius;
    const double T = diskThickness;
    const std::vector<ZRPoint> profile{{e, 0.0},          {e, e},           {0.0, d},
                                       {0.0, R},          {-0.15 * T, 1.01 * R}, {-0.85 * T, 1.01 * R},
                                       {-T, R},           {-T, 0.0}};
    hub.revolve(profile, revolveSegments(detail), {-T / 2, 0.3 * R});

    const double L = std::min(0.6 * R, shaftLength);
    return assemble(hub, blades, shaft(detail, shaftD, -T, L));
}

RotorMesh buildBucket(const RotorSpec::Bucket& s, MeshDetail detail) {
    const bool fine = detail == MeshDetail::display;
    const int n = fine ? 16 : 9;
    const int sSteps = fine ? 5 : 3;

    // The blade angle is the complement of the bucket angle and changes sign across the chord. A
    // bucket angle of 30 degrees gives 60 to -60 degrees, a turning of 120 degrees.
    const double a = pi / 2 - s.bucketAngle;
    const auto y = camberOffsets(n, a, -a, s.chord);
    const double rRoot = s.R - s.height / 2;
    const double span = (s.R + s.height / 2) - rRoot;

    MeshBuilder blades(RotorMesh::PartKind::blades);
    for (int b = 0; b < s.buckets; ++b) {
        const double theta0 = b * 2 * pi / s.buckets;
        BladeGrid g(n + 1, sSteps + 1);
        for (int idx = 0; idx <= n; ++idx) {
            const double u = static_cast<double>(idx) / n;
            // The wheel is centred on z = 0, unlike the radial rotors, whose disk face lies there.
            const double z = s.chord * u - s.chord / 2;
            const double t = halfThickness(u, 0.16, 0.02) * s.chord;
            const double beta = a - 2 * a * u;
            const double tt = t / std::max(0.35, std::cos(beta));
            for (int i = 0; i <= sSteps; ++i) {
                const double r = rRoot + i * span / sSteps;
                const double theta = y[static_cast<size_t>(idx)] / r + theta0;
                g.set(idx, i, point(r, theta, z), tangent(theta) * tt);
            }
        }
        blades.thickBlade(g.mid, g.offset);
    }

    MeshBuilder hub(RotorMesh::PartKind::hub);
    const double T = s.diskThickness;
    // The boss radius exceeds the shaft radius of 0.5 shaftD even when the wheel is small.
    const double m = std::max(0.9 * s.shaftD, 0.18 * s.R);
    // The rim lies 2 % of the blade height above the blade roots, so the roots are sunk into it
    // and no gap opens between blade and disk.
    const double l = rRoot + 0.02 * s.height;
    // Symmetric about z = 0: a boss of total width 2 T, a thinner web, and a rim exactly as wide
    // as the bucket chord.
    const std::vector<ZRPoint> profile{{T, 0.0},           {T, m},
                                       {0.5 * T, 1.2 * m}, {0.3 * T, 0.85 * l},
                                       {s.chord / 2, l},   {-s.chord / 2, l},
                                       {-0.3 * T, 0.85 * l}, {-0.5 * T, 1.2 * m},
                                       {-T, m},            {-T, 0.0}};
    hub.revolve(profile, revolveSegments(detail), {0.0, 0.4 * l});

    const double L = std::min(0.5 * s.R, s.shaftLength);
    return assemble(hub, blades, shaft(detail, s.shaftD, -T, L));
}

// The last line takes whatever is left to be a bucket wheel, so a new alternative of the spec
// needs its own branch before it.
RotorMesh mesh(const RotorSpec& rotorShape, MeshDetail detail) {
    if (const auto* r = rotorShape.get<RotorSpec::Radial>()) return buildRadialInflow(*r, detail);
    if (const auto* a = rotorShape.get<RotorSpec::Axial>())
        return buildAxial(a->rows, detail, a->hubRadius, a->shaftD, a->shaftLength);
    if (const auto* o = rotorShape.get<RotorSpec::RadialOutflow>())
        return buildRadialOutflow(o->rows, detail, o->diskRadius, o->diskThickness, o->shaftD,
                                  o->shaftLength);
    return buildBucket(*rotorShape.get<RotorSpec::Bucket>(), detail);
}

} // namespace RotorModelBuilder

std::optional<RotorMesh> rotorMesh(const TurbineDesign& design, MeshDetail detail) {
    if (!design.rotor) return std::nullopt;
    return RotorModelBuilder::mesh(*design.rotor, detail);
}

std::optional<RotorMesh> displayMesh(const TurbineDesign& design) {
    return rotorMesh(design, MeshDetail::display);
}

std::optional<RotorMesh> stepMesh(const TurbineDesign& design) { return rotorMesh(design, MeshDetail::step); }

std::optional<std::string> stepText(const TurbineDesign& design, std::string_view fileName,
                                    std::optional<std::string> timeStamp) {
    if (!design.rotor) return std::nullopt;
    const RotorMesh mesh = RotorModelBuilder::mesh(*design.rotor, MeshDetail::step);
    // The kind's display label becomes part of the product name, so rewording a label also changes
    // exported STEP text.
    const std::string product = "Brenmoor Kelvara " + std::string(rawValue(design.inputs.kind)) + " rotor";
    return StepWriter::write(mesh, product, fileName, "Brenmoor LLC", std::move(timeStamp));
}
