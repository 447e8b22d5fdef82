#include "MachineCommon/StlWriter.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void putFloat(std::vector<std::uint8_t>& out, float f) { putU32(out, std::bit_cast<std::uint32_t>(f)); }

void putVec(std::vector<std::uint8_t>& out, Vec3f v) {
    putFloat(out, v.x);
    putFloat(out, v.y);
    putFloat(out, v.z);
}

} // namespace

std::vector<std::uint8_t> stlData(std::string_view header, const RotorMesh& mesh) {
    // The facets as written (millimetres, single precision). A facet without
    // area (two equal corners, or three in a line) is left out: strict readers
    // count it as degenerate and its edges as unmatched.
    struct Facet {
        Vec3f normal;
        Vec3f corners[3];
    };
    std::vector<Facet> facets;
    std::size_t total = 0;
    for (const auto& part : mesh.parts) total += part.positions.size() / 3;
    facets.reserve(total);
    for (const auto& part : mesh.parts) {
        const size_t n = part.positions.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            Facet f{};
            for (int k = 0; k < 3; ++k) {
                const Vec3f p = part.positions[3 * i + static_cast<size_t>(k)];
                // + 0 turns -0 into +0, so a corner on an axis or a mirror
                // plane has the same bits in every facet that holds it.
                f.corners[k] = {p.x * 1000.0f + 0.0f, p.y * 1000.0f + 0.0f, p.z * 1000.0f + 0.0f};
            }
            const Vec3f a = f.corners[0], b = f.corners[1], c = f.corners[2];
            if (a == b || b == c || a == c) continue;
            // Facet normal from the written corners, in single precision.
            const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            Vec3f nrm{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
            const float len2 = nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z;
            if (!(len2 > 0)) {
                // No area, or corners so far out that the area overflows.
                if (std::isfinite(len2)) continue;
                nrm = {0, 0, 1};
            } else {
                const float len = std::sqrt(len2);
                nrm = {nrm.x / len, nrm.y / len, nrm.z / len};
                if (!std::isfinite(nrm.x)) nrm = {0, 0, 1};
            }
            f.normal = {nrm.x + 0.0f, nrm.y + 0.0f, nrm.z + 0.0f};
            facets.push_back(f);
        }
    }
    if (facets.size() > std::numeric_limits<std::uint32_t>::max())
        throw StlError("The mesh has more triangles than a binary STL file can hold.");

    std::vector<std::uint8_t> out;
    out.reserve(84 + 50 * facets.size());
    const size_t headerBytes = std::min<size_t>(header.size(), 80);
    out.insert(out.end(), header.begin(), header.begin() + static_cast<std::ptrdiff_t>(headerBytes));
    out.resize(80, 0);
    putU32(out, static_cast<std::uint32_t>(facets.size()));
    for (const Facet& f : facets) {
        putVec(out, f.normal);
        for (const Vec3f& p : f.corners) putVec(out, p);
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}
