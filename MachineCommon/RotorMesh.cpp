#include "MachineCommon/RotorMesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

double dot(Vec3d a, Vec3d b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3d cross(Vec3d a, Vec3d b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length(Vec3d a) { return std::sqrt(dot(a, a)); }

Vec3f toFloat(Vec3d a) {
    // Adding +0 turns -0 into +0: a point on the axis (r·cos θ with r = 0)
    // must have the same bits wherever it comes from, or readers that weld by
    // bits (admesh) see two corners there.
    return {static_cast<float>(a.x) + 0.0f, static_cast<float>(a.y) + 0.0f, static_cast<float>(a.z) + 0.0f};
}

Vec3d toDouble(Vec3f a) { return {a.x, a.y, a.z}; }

// ---------------------------------------------------------------------------
// RotorMesh

int RotorMesh::triangleCount() const {
    int n = 0;
    for (const auto& p : parts) n += p.triangleCount();
    return n;
}

std::pair<Vec3f, Vec3f> RotorMesh::bounds() const {
    constexpr float big = std::numeric_limits<float>::max();
    Vec3f lo{big, big, big};
    Vec3f hi{-big, -big, -big};
    // Written as plain comparisons so that a NaN component never replaces an
    // extreme (std::min/std::max would pass NaN through in one argument order).
    for (const auto& part : parts) {
        for (const auto& p : part.positions) {
            if (p.x < lo.x) lo.x = p.x;
            if (p.y < lo.y) lo.y = p.y;
            if (p.z < lo.z) lo.z = p.z;
            if (p.x > hi.x) hi.x = p.x;
            if (p.y > hi.y) hi.y = p.y;
            if (p.z > hi.z) hi.z = p.z;
        }
    }
    return {lo, hi};
}

std::string_view rawValue(RotorMesh::PartKind kind) {
    switch (kind) {
    case RotorMesh::PartKind::hub: return "hub";
    case RotorMesh::PartKind::blades: return "blades";
    case RotorMesh::PartKind::shaft: return "shaft";
    }
    return "hub";
}

std::optional<RotorMesh::PartKind> partKindFromRaw(std::string_view text) {
    for (auto k : {RotorMesh::PartKind::hub, RotorMesh::PartKind::blades, RotorMesh::PartKind::shaft})
        if (rawValue(k) == text) return k;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// MeshDetail

namespace MeshDetails {

int revolveSegments(MeshDetail detail) { return detail == MeshDetail::display ? 96 : 48; }
int profileSteps(MeshDetail detail) { return detail == MeshDetail::display ? 40 : 16; }
double sampleFactor(MeshDetail detail) { return detail == MeshDetail::display ? 1.0 : 0.55; }
double bladeFactor(MeshDetail detail) { return detail == MeshDetail::display ? 1.0 : 0.6; }

int scaledCount(int n, int minimum, double factor) {
    const double scaled = std::round(static_cast<double>(n) * factor);
    // Never convert a non-finite or out-of-range value to an integer.
    if (!std::isfinite(scaled) || scaled <= static_cast<double>(minimum)) return minimum;
    if (scaled >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(scaled);
}

} // namespace MeshDetails

// ---------------------------------------------------------------------------
// MeshBuilder

void MeshBuilder::store(Vec3d a, Vec3d b, Vec3d c, Vec3d na, Vec3d nb, Vec3d nc) {
    part.positions.push_back(toFloat(a));
    part.positions.push_back(toFloat(b));
    part.positions.push_back(toFloat(c));
    part.normals.push_back(toFloat(na));
    part.normals.push_back(toFloat(nb));
    part.normals.push_back(toFloat(nc));
}

void MeshBuilder::triangle(Vec3d p0, Vec3d p1, Vec3d p2, Vec3d interior) {
    Vec3d n = cross(p1 - p0, p2 - p0);
    const double L = length(n);
    if (!(L > 1e-18)) return;
    n = n / L;
    const Vec3d c = (p0 + p1 + p2) / 3.0;
    if (dot(n, c - interior) < 0) {
        n = -n;
        store(p0, p2, p1, n, n, n);
    } else {
        store(p0, p1, p2, n, n, n);
    }
}

void MeshBuilder::quad(Vec3d p0, Vec3d p1, Vec3d p2, Vec3d p3, Vec3d interior) {
    // The diagonals' cross product gives a normal that does not depend on
    // which corner is taken first, also for slightly warped quads.
    Vec3d n = cross(p2 - p0, p3 - p1);
    const double L = length(n);
    if (!(L > 1e-18)) return;
    n = n / L;
    const Vec3d c = (p0 + p1 + p2 + p3) / 4.0;
    if (dot(n, c - interior) < 0) {
        n = -n;
        store(p0, p3, p2, n, n, n);
        store(p0, p2, p1, n, n, n);
    } else {
        store(p0, p1, p2, n, n, n);
        store(p0, p2, p3, n, n, n);
    }
}

void MeshBuilder::quadWithNormals(Vec3d p0, Vec3d p1, Vec3d p2, Vec3d p3,
                                  Vec3d n0, Vec3d n1, Vec3d n2, Vec3d n3) {
    // The winding test uses the quad's diagonals: where two corners meet on
    // the axis the first triangle has no area, but the quad still has a side.
    Vec3d f = cross(p1 - p0, p2 - p0);
    if (dot(f, f) == 0.0) f = cross(p2 - p0, p3 - p1);
    const Vec3d sum = n0 + n1 + n2 + n3;
    // Where two corners coincide once stored (a cap's corners on the axis)
    // that triangle has no area and is left out, so caps come out as fans.
    const Vec3f q0 = toFloat(p0), q1 = toFloat(p1), q2 = toFloat(p2), q3 = toFloat(p3);
    const bool first = q0 != q1 && q1 != q2 && q0 != q2;
    const bool second = q0 != q2 && q2 != q3 && q0 != q3;
    if (dot(f, sum) >= 0) {
        if (first) store(p0, p1, p2, n0, n1, n2);
        if (second) store(p0, p2, p3, n0, n2, n3);
    } else {
        if (first) store(p0, p2, p1, n0, n2, n1);
        if (second) store(p0, p3, p2, n0, n3, n2);
    }
}

void MeshBuilder::revolve(const std::vector<ZRPoint>& profile, int segments, ZRPoint interior) {
    if (profile.size() < 2 || segments <= 0) return;
    const double twoPi = 2.0 * std::numbers::pi;
    // A profile that starts and ends on the axis bounds a solid of revolution.
    // Its outward side follows from the turning sense of the closed outline;
    // the interior-point test alone turns some faces inwards on strongly
    // curved outlines (a quarter-ellipse hub seen from its middle).
    const bool closedOnAxis = profile.front().r == 0.0 && profile.back().r == 0.0;
    double twiceArea = 0;
    if (closedOnAxis) {
        for (std::size_t i = 0; i < profile.size(); ++i) {
            const ZRPoint a = profile[i];
            const ZRPoint b = profile[(i + 1) % profile.size()];
            twiceArea += a.z * b.r - b.z * a.r;
        }
    }
    const bool useOutline = closedOnAxis && twiceArea != 0.0;
    for (std::size_t i = 1; i < profile.size(); ++i) {
        const ZRPoint f = profile[i - 1];
        const ZRPoint g = profile[i];
        const double hz = g.z - f.z;
        const double hr = g.r - f.r;
        const double L = std::sqrt(hz * hz + hr * hr);
        if (!(L > 1e-15)) continue;
        // 2-D normal of the segment in the (z, r) plane, turned away from the
        // interior point.
        double mz = -hr / L;
        double mr = hz / L;
        const double qz = 0.5 * (f.z + g.z);
        const double qr = 0.5 * (f.r + g.r);
        const bool flip = useOutline ? twiceArea > 0
                                     : (qz - interior.z) * mz + (qr - interior.r) * mr < 0;
        if (flip) {
            mz = -mz;
            mr = -mr;
        }
        for (int j = 0; j < segments; ++j) {
            const double t0 = static_cast<double>(j) * twoPi / static_cast<double>(segments);
            const double t1 = static_cast<double>(j + 1) * twoPi / static_cast<double>(segments);
            const double c0 = std::cos(t0), s0 = std::sin(t0);
            // The last segment closes on the first one exactly, so the surface
            // has no seam (sin 2π is not 0 in floating point).
            const bool last = j + 1 == segments;
            const double c1 = last ? 1.0 : std::cos(t1), s1 = last ? 0.0 : std::sin(t1);
            const Vec3d P0{f.r * c0, f.r * s0, f.z};
            const Vec3d P1{g.r * c0, g.r * s0, g.z};
            const Vec3d P2{g.r * c1, g.r * s1, g.z};
            const Vec3d P3{f.r * c1, f.r * s1, f.z};
            const Vec3d N0{mr * c0, mr * s0, mz};
            const Vec3d N2{mr * c1, mr * s1, mz};
            quadWithNormals(P0, P1, P2, P3, N0, N0, N2, N2);
        }
    }
}

void MeshBuilder::thickBlade(const std::vector<std::vector<Vec3d>>& mid,
                             const std::vector<std::vector<Vec3d>>& offset) {
    const std::size_t R = mid.size();
    if (R < 2 || offset.size() < R) return;
    const std::size_t C = mid[0].size();
    if (C < 2) return;
    for (std::size_t i = 0; i < R; ++i)
        if (mid[i].size() < C || offset[i].size() < C) return;

    auto top = [&](std::size_t i, std::size_t k) { return mid[i][k] + offset[i][k]; };
    auto bot = [&](std::size_t i, std::size_t k) { return mid[i][k] - offset[i][k]; };

    for (std::size_t i = 0; i + 1 < R; ++i) {
        for (std::size_t k = 0; k + 1 < C; ++k) {
            const Vec3d c = (mid[i][k] + mid[i + 1][k] + mid[i + 1][k + 1] + mid[i][k + 1]) / 4.0;
            quad(top(i, k), top(i + 1, k), top(i + 1, k + 1), top(i, k + 1), c);
            quad(bot(i, k), bot(i + 1, k), bot(i + 1, k + 1), bot(i, k + 1), c);
        }
    }
    for (std::size_t k = 0; k + 1 < C; ++k) {
        quad(top(0, k), top(0, k + 1), bot(0, k + 1), bot(0, k), (mid[1][k] + mid[1][k + 1]) / 2.0);
        const std::size_t l = R - 1;
        quad(top(l, k), top(l, k + 1), bot(l, k + 1), bot(l, k),
             (mid[R - 2][k] + mid[R - 2][k + 1]) / 2.0);
    }
    for (std::size_t i = 0; i + 1 < R; ++i) {
        quad(top(i, 0), top(i + 1, 0), bot(i + 1, 0), bot(i, 0), (mid[i][1] + mid[i + 1][1]) / 2.0);
        const std::size_t l = C - 1;
        quad(top(i, l), top(i + 1, l), bot(i + 1, l), bot(i, l),
             (mid[i][C - 2] + mid[i + 1][C - 2]) / 2.0);
    }
}

void MeshBuilder::appendTransformed(const RotorMesh::Part& other, Vec3d c0, Vec3d c1, Vec3d c2, Vec3d t) {
    const std::size_t n = std::min(other.positions.size(), other.normals.size());
    // Copy first: other may be this builder's own part.
    const std::vector<Vec3f> positions(other.positions.begin(), other.positions.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<Vec3f> normals(other.normals.begin(), other.normals.begin() + static_cast<std::ptrdiff_t>(n));
    part.positions.reserve(part.positions.size() + n);
    part.normals.reserve(part.normals.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3d p = toDouble(positions[i]);
        const Vec3d q = toDouble(normals[i]);
        part.positions.push_back(toFloat(c0 * p.x + c1 * p.y + c2 * p.z + t));
        part.normals.push_back(toFloat(c0 * q.x + c1 * q.y + c2 * q.z));
    }
}
