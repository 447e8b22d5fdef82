/*
 * Builds a triangle mesh of hub, blades and shaft from the impeller dimensions, for display or as
 * STEP text. span() lays out one blade line from inlet to exit at a given height between hub and
 * shroud, and bladeGrid() samples several such lines into camber points with thickness offsets.
 * build() revolves the hub and shaft profiles, adds the blades and mirrors all three parts alike,
 * so they stay aligned.
 */
#include "CompressorDesign/ImpellerModelBuilder.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "MachineCommon/StepWriter.hpp"

namespace ImpellerModelBuilder {

namespace {

constexpr double pi = std::numbers::pi;

struct Detail {
    int streamwise, spanSteps, hubSegments, hubSteps, shaftSegments;
};

Detail detailOf(MeshDetail d) {
    // The display mesh is the finer one; the STEP mesh uses about half the steps.
    return d == MeshDetail::display ? Detail{28, 7, 96, 40, 48} : Detail{15, 4, 48, 16, 24};
}

// Rounded leading edge (0.35 of the thickness at the edge), taper to 0.6 at
// the trailing edge.
double thicknessFactor(double xi) {
    // The factor rises from 0.35 at xi = 0 to 1 at 0.12; xi = 0.03 gives 0.5 · 0.65 + 0.35 =
    // 0.675.
    if (xi < 0.12) return std::sqrt(xi / 0.12) * 0.65 + 0.35;
    if (xi > 0.9) return 1 - 0.4 * (xi - 0.9) / 0.1;
    return 1;
}

// Negating z turns each triangle inside out, so its second and third corners are swapped to keep
// the winding in step with the normals. An incomplete last triangle is dropped.
RotorMesh::Part mirrored(const RotorMesh::Part& part) {
    RotorMesh::Part out;
    out.kind = part.kind;
    out.positions.reserve(part.positions.size());
    out.normals.reserve(part.normals.size());
    const std::size_t n = std::min(part.positions.size(), part.normals.size()) / 3 * 3;
    for (std::size_t t = 0; t < n; t += 3) {
        for (std::size_t corner : {t, t + 2, t + 1}) {
            const Vec3f p = part.positions[corner];
            const Vec3f q = part.normals[corner];
            out.positions.push_back({p.x, p.y, -p.z});
            out.normals.push_back({q.x, q.y, -q.z});
        }
    }
    return out;
}

} // namespace

// Interpolates linearly at the fraction f of the meridional length, not of the point count.
Span::Point Span::at(double f) const {
    const std::size_t n = m.size();
    if (n == 0) return {};
    if (n == 1) return {z[0], r[0], theta[0], beta[0]};
    const double target = f * m.back();
    std::size_t i = 0;
    while (i < n && m[i] < target) ++i;
    // Keeps i - 1 valid: f = 0 uses the first segment with weight 0.
    i = std::clamp<std::size_t>(i, 1, n - 1);
    const double length = m[i] - m[i - 1];
    const double w = length > 0 ? (target - m[i - 1]) / length : 0.0;
    auto lerp = [&](const std::vector<double>& v) { return v[i - 1] + w * (v[i] - v[i - 1]); };
    return {lerp(z), lerp(r), lerp(theta), lerp(beta)};
}

// x runs from 0 at the hub to 1 at the shroud.
Span span(const ImpellerSpec& s, int n, double x) {
    Span sp;
    n = std::max(n, 1);
    const double r1 = s.r1h + x * (s.r1s - s.r1h);
    for (int i = 0; i <= n; ++i) {
        const double phi = (double(i) / n) * pi / 2;
        sp.z.push_back((s.Lz - x * s.b2) * std::sin(phi));
        sp.r.push_back(r1 + (s.r2 - r1) * (1 - std::cos(phi)));
    }
    sp.m.push_back(0);
    for (int i = 1; i <= n; ++i)
        sp.m.push_back(sp.m[i - 1] + std::hypot(sp.r[i] - sp.r[i - 1], sp.z[i] - sp.z[i - 1]));
    const double t = s.inletWrapRate;
    const double r0 = sp.r[0];
    const double mn = sp.m.back();
    for (int i = 0; i <= n; ++i) {
        const double xi = mn > 0 ? sp.m[i] / mn : 0.0;
        // S blends smoothly from 0 to 1 with zero slope at both ends; xi = 0.25 gives 0.156. The
        // tangent of beta thus goes from -t·r0 at the inlet to -tan(backsweep) at the exit.
        const double S = 3 * xi * xi - 2 * xi * xi * xi;
        sp.beta.push_back(std::atan(-t * r0 + S * (t * r0 - std::tan(s.backsweep))));
    }
    sp.theta.push_back(0);
    // Integrates dθ = tan(β)·dm/r with the mean angle and mean radius of each step, so m and beta
    // must be complete first.
    for (int i = 1; i <= n; ++i)
        sp.theta.push_back(sp.theta[i - 1] + (sp.m[i] - sp.m[i - 1]) * std::tan((sp.beta[i] + sp.beta[i - 1]) / 2) /
                                                 ((sp.r[i] + sp.r[i - 1]) / 2));
    return sp;
}

BladeGrid bladeGrid(const ImpellerSpec& s, MeshDetail detail, int blade, bool splitter) {
    const Detail d = detailOf(detail);
    BladeGrid g;
    if (s.mainBlades <= 0) return g;
    const int N = d.streamwise, k = d.spanSteps;
    std::vector<Span> spans;
    // The 120 steps do not depend on the mesh detail, so both meshes sample the same blade curve.
    for (int c = 0; c <= k; ++c) spans.push_back(span(s, 120, double(c) / k));
    const double pitch = 2 * pi / s.mainBlades;
    // Eight blades stand 45° apart, and a splitter sits 22.5° after its main blade.
    const double thetaE = blade * pitch + (splitter ? pitch / 2 : 0.0);
    for (int j = 0; j <= N; ++j) {
        const double local = double(j) / N;
        // A splitter starts at 30 % of the length. Thickness uses the local fraction, so it still
        // gets its own rounded leading edge.
        const double xi = splitter ? 0.3 + 0.7 * local : local;
        const double F = thicknessFactor(local);
        std::vector<Vec3d> camber, offset;
        for (int c = 0; c <= k; ++c) {
            const Span::Point p = spans[c].at(xi);
            const double phi = p.theta + thetaE;
            camber.push_back({p.r * std::cos(phi), p.r * std::sin(phi), p.z});
            // Dividing by cos(beta) turns thickness normal to the blade into a circumferential
            // offset; the 0.3 floor limits it at steep angles. Thickness also tapers to 60 % at
            // the shroud.
            const double h = F * (1 - 0.4 * c / k) * (s.thickness / 2) / std::max(0.3, std::cos(p.beta));
            offset.push_back({-h * std::sin(phi), h * std::cos(phi), 0});
        }
        g.camber.push_back(std::move(camber));
        g.offset.push_back(std::move(offset));
    }
    return g;
}

std::vector<ZRPoint> hubProfile(const ImpellerSpec& s, MeshDetail detail) {
    const int M = detailOf(detail).hubSteps;
    // The profile starts on the axis at the nose and returns to it behind the back face, so
    // revolving it closes the hub.
    std::vector<ZRPoint> p{{-0.55 * s.r1h, 0}, {-0.45 * s.r1h, 0.45 * s.r1h}, {-0.2 * s.r1h, 0.85 * s.r1h}};
    for (int i = 0; i <= M; ++i) {
        const double phi = (double(i) / M) * pi / 2;
        p.push_back({s.Lz * std::sin(phi), s.r1h + (s.r2 - s.r1h) * (1 - std::cos(phi))});
    }
    p.push_back({s.Lz + 0.35 * s.backface, s.r2});
    p.push_back({s.Lz + s.backface, 0.97 * s.r2});
    p.push_back({s.Lz + s.backface, 0});
    return p;
}

RotorMesh build(const ImpellerSpec& s, MeshDetail detail) {
    const Detail d = detailOf(detail);
    MeshBuilder hub(RotorMesh::PartKind::hub);
    hub.revolve(hubProfile(s, detail), d.hubSegments, {0.6 * s.Lz, 0.3 * s.r1h});

    MeshBuilder blades(RotorMesh::PartKind::blades);
    for (int e = 0; e < s.mainBlades; ++e) {
        const BladeGrid g = bladeGrid(s, detail, e, false);
        blades.thickBlade(g.camber, g.offset);
        if (s.splitters) {
            const BladeGrid sg = bladeGrid(s, detail, e, true);
            blades.thickBlade(sg.camber, sg.offset);
        }
    }

    MeshBuilder shaft(RotorMesh::PartKind::shaft);
    const double z0 = s.Lz + s.backface;
    // The shaft starts at the plane where the hub's back face ends, so the two parts meet without
    // a gap.
    shaft.revolve({{z0, 0}, {z0, s.shaftD / 2}, {z0 + s.shaftLength, s.shaftD / 2}, {z0 + s.shaftLength, 0}},
                  d.shaftSegments, {z0 + s.shaftLength / 2, 0});

    RotorMesh mesh;
    mesh.parts = {mirrored(hub.part), mirrored(blades.part), mirrored(shaft.part)};
    return mesh;
}

} // namespace ImpellerModelBuilder

RotorMesh displayMesh(const CompressorDesign& design) {
    return ImpellerModelBuilder::build(design.impeller, MeshDetail::display);
}

std::string stepText(const CompressorDesign& design, std::string_view fileName, std::optional<std::string> timeStamp) {
    return StepWriter::write(ImpellerModelBuilder::build(design.impeller, MeshDetail::step),
                             "Brenmoor Kelvara compressor impeller", fileName, "Brenmoor LLC", std::move(timeStamp));
}
