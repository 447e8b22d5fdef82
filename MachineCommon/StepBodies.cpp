// Turning a triangle soup into STEP bodies: welded vertices, no degenerate or
// repeated triangles, one body per piece connected through shared edges, consistent outward winding.
#include "MachineCommon/StepWriter.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace StepWriter {
namespace {

using P3 = std::array<double, 3>;

P3 sub(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
P3 crossP(const P3& a, const P3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dotP(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Micrometre keys must fit a signed 64-bit integer.
constexpr double kMaxKey = 9.0e18;

} // namespace

// Turns one corner from metres into an index into points. Corners weld when they round to the same
// micrometre on all three axes: x = 0.0123456 m is 12.3456 mm and gets the key part 12346. The
// point keeps the unrounded millimetres of whichever corner reached the key first. A return of -1
// leaves table and points untouched.
int weld(Vec3f corner, WeldTable& table, std::vector<P3>& points) {
    const P3 mm{static_cast<double>(corner.x) * 1000.0, static_cast<double>(corner.y) * 1000.0,
                static_cast<double>(corner.z) * 1000.0};
    WeldKey key{};
    for (int i = 0; i < 3; ++i) {
        const double um = mm[static_cast<size_t>(i)] * 1000.0;
        // The test has to precede llround, whose result is unspecified for NaN, infinity or a
        // value outside its range.
        if (!std::isfinite(um) || std::fabs(um) > kMaxKey) return -1;
        key[static_cast<size_t>(i)] = std::llround(um); // halves away from zero
    }
    if (auto it = table.find(key); it != table.end()) return it->second;
    // Table and points must grow together, since the new index is the point count before the push.
    const int index = static_cast<int>(points.size());
    points.push_back(mm);
    table.emplace(key, index);
    return index;
}

// Makes windings agree by walking from neighbour to neighbour, then flips the whole set if its
// signed volume is negative. Triangles change in place, but only by swapping corners, so the
// undirected edge map built at the start stays valid throughout.
bool orient(std::vector<std::array<int, 3>>& tris, const std::vector<P3>& points) {
    std::map<EdgeKey, std::vector<size_t>> edges;
    for (size_t t = 0; t < tris.size(); ++t) {
        const auto& tr = tris[t];
        for (int e = 0; e < 3; ++e) {
            const int u = tr[static_cast<size_t>(e)];
            const int v = tr[static_cast<size_t>((e + 1) % 3)];
            edges[EdgeKey{std::min(u, v), std::max(u, v)}].push_back(t);
        }
    }
    bool closed = true;
    // An edge with one triangle is a border, and one with three or more is a branching surface;
    // either makes the result false.
    for (const auto& [key, list] : edges)
        if (list.size() != 2) closed = false;

    auto hasDirected = [](const std::array<int, 3>& tr, int o, int t) {
        return (tr[0] == o && tr[1] == t) || (tr[1] == o && tr[2] == t) || (tr[2] == o && tr[0] == t);
    };

    std::vector<bool> visited(tris.size(), false);
    std::vector<size_t> stack;
    // Each unvisited triangle seeds a new walk, so input in several pieces is handled too. The
    // groups that bodies passes are connected by edges, so there the first seed reaches them all.
    for (size_t j = 0; j < tris.size(); ++j) {
        if (visited[j]) continue;
        visited[j] = true;
        stack.push_back(j);
        while (!stack.empty()) {
            const size_t cur = stack.back();
            stack.pop_back();
            const auto tr = tris[cur];
            for (int e = 0; e < 3; ++e) {
                const int o = tr[static_cast<size_t>(e)];
                const int t = tr[static_cast<size_t>((e + 1) % 3)];
                for (size_t nb : edges[EdgeKey{std::min(o, t), std::max(o, t)}]) {
                    if (visited[nb]) continue;
                    // Two neighbours agree when they run along their shared edge in opposite
                    // directions. With (0,1,2) as the current triangle, a neighbour (0,1,3) also
                    // runs 0 to 1, so it becomes (0,3,1), which runs 1 to 0. Marking it visited
                    // before the push means it is turned at most once.
                    if (hasDirected(tris[nb], o, t)) std::swap(tris[nb][1], tris[nb][2]);
                    visited[nb] = true;
                    stack.push_back(nb);
                }
            }
        }
    }

    // The sum is six times the signed volume of a closed body; only its sign matters. Swapping
    // every triangle keeps the agreement reached above.
    double V = 0;
    for (const auto& tr : tris)
        V += dotP(points[static_cast<size_t>(tr[0])],
                  crossP(points[static_cast<size_t>(tr[1])], points[static_cast<size_t>(tr[2])]));
    if (V < 0)
        for (auto& tr : tris) std::swap(tr[1], tr[2]);
    return closed;
}

std::vector<Body> bodies(const RotorMesh& mesh) {
    std::vector<Body> out;
    for (const auto& part : mesh.parts) {
        if (part.positions.size() < 3) continue;
        // Table and points start afresh for each part, so vertices are never welded across parts.
        WeldTable table;
        std::vector<P3> points;
        std::vector<std::array<int, 3>> kept;
        std::set<std::array<int, 3>> seen;
        const size_t n = part.positions.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            const int i0 = weld(part.positions[3 * i], table, points);
            const int i1 = weld(part.positions[3 * i + 1], table, points);
            const int i2 = weld(part.positions[3 * i + 2], table, points);
            if (i0 < 0 || i1 < 0 || i2 < 0) continue; // non-finite corner
            if (i0 == i1 || i1 == i2 || i0 == i2) continue;
            const P3& p0 = points[static_cast<size_t>(i0)];
            const P3 c = crossP(sub(points[static_cast<size_t>(i1)], p0), sub(points[static_cast<size_t>(i2)], p0));
            // The cross product is twice the area in mm², so the limit on its square drops
            // triangles below 5e-9 mm². It also guarantees the non-zero normal and edge lengths
            // that write divides by.
            if (dotP(c, c) < 1e-16) continue; // sliver
            std::array<int, 3> sorted{i0, i1, i2};
            std::sort(sorted.begin(), sorted.end());
            // Only the key is sorted; the triangle is kept in its own order. (4,7,2) and (7,4,2)
            // both give (2,4,7), so the second is dropped.
            if (!seen.insert(sorted).second) continue; // repeat, whatever its winding
            kept.push_back({i0, i1, i2});
        }
        if (kept.empty()) continue;

        // Connected pieces: triangles that share an edge. Sharing a vertex
        // alone does not join two pieces: a solid whose corner touches
        // another's rim (a PCHE jumper's cap centre on the neighbouring
        // cylinder's rim) would otherwise become one shell that touches
        // itself at a point, which OpenCASCADE reads as a cavity.
        // Union-find over the triangles with path halving.
        std::vector<size_t> parent(kept.size());
        for (size_t t = 0; t < parent.size(); ++t) parent[t] = t;
        auto find = [&](size_t t) {
            while (parent[t] != t) {
                parent[t] = parent[parent[t]];
                t = parent[t];
            }
            return t;
        };
        std::map<EdgeKey, size_t> firstOnEdge;
        for (size_t t = 0; t < kept.size(); ++t) {
            for (int e = 0; e < 3; ++e) {
                const int u = kept[t][static_cast<size_t>(e)];
                const int v = kept[t][static_cast<size_t>((e + 1) % 3)];
                // A failed emplace leaves the edge's first triangle in place, and each later one
                // is joined to it. Three triangles on one edge therefore still end up in one
                // group.
                const auto [it, inserted] = firstOnEdge.emplace(EdgeKey{std::min(u, v), std::max(u, v)}, t);
                if (inserted) continue;
                const size_t a = find(it->second);
                const size_t b = find(t);
                // The lower triangle index stays the root, so a group's root is
                // its first triangle.
                if (a != b) parent[std::max(a, b)] = std::min(a, b);
            }
        }
        std::map<size_t, std::vector<size_t>> groups; // ordered by first triangle
        for (size_t t = 0; t < kept.size(); ++t) groups[find(t)].push_back(t);

        for (const auto& [root, members] : groups) {
            Body body;
            body.kind = part.kind;
            // Vertices get body-local numbers in the order they are met: 12, 5, 9 become 0, 1, 2.
            // Points that only dropped triangles or other pieces used are thus left out.
            std::map<int, int> renumber;
            for (size_t t : members) {
                std::array<int, 3> tri{};
                for (int k = 0; k < 3; ++k) {
                    const int v = kept[t][static_cast<size_t>(k)];
                    auto [it, inserted] = renumber.emplace(v, static_cast<int>(body.points.size()));
                    if (inserted) body.points.push_back(points[static_cast<size_t>(v)]);
                    tri[static_cast<size_t>(k)] = it->second;
                }
                body.tris.push_back(tri);
            }
            // This must wait until all triangles of the group are renumbered, because it looks
            // them up in body.points and needs every neighbour present.
            body.closed = orient(body.tris, body.points);
            out.push_back(std::move(body));
        }
    }
    return out;
}

} // namespace StepWriter
