/*
 * Serialises a rotor mesh as binary STL: an 80-byte header, a 32-bit triangle count, then 50 bytes
 * per triangle. The parts are written one after another as a single body, so their division is
 * lost. Each three consecutive positions form one triangle.
 */
#include "TurbineDesign/StlWriter.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Shifting writes the low byte first on any host, as the format requires.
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
    // Counted in 64 bits so that the limit is tested before the count is narrowed.
    std::uint64_t count = 0;
    for (const auto& part : mesh.parts) count += part.positions.size() / 3;
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw StlError("The mesh has more triangles than a binary STL file can hold.");

    std::vector<std::uint8_t> out;
    // 84 is header plus count; 50 is twelve 4-byte floats plus two attribute bytes.
    out.reserve(84 + 50 * static_cast<size_t>(count));
    const size_t headerBytes = std::min<size_t>(header.size(), 80);
    out.insert(out.end(), header.begin(), header.begin() + static_cast<std::ptrdiff_t>(headerBytes));
    // Pads a short header with zeros; a longer one was cut to 80 bytes above.
    out.resize(80, 0);
    putU32(out, static_cast<std::uint32_t>(count));

    for (const auto& part : mesh.parts) {
        const size_t n = part.positions.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            const Vec3f a = part.positions[3 * i];
            const Vec3f b = part.positions[3 * i + 1];
            const Vec3f c = part.positions[3 * i + 2];
            // Facet normal from the stored corners, in single precision.
            const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            Vec3f nrm{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
            const float len2 = nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z;
            // A collapsed triangle has a zero cross product and must not be divided by its length.
            if (len2 > 0) {
                const float len = std::sqrt(len2);
                nrm = {nrm.x / len, nrm.y / len, nrm.z / len};
            }
            if (!std::isfinite(nrm.x)) nrm = {0, 0, 1};
            putVec(out, nrm);
            // Metres become millimetres; the normal has no unit and stays unscaled.
            for (const Vec3f& p : {a, b, c}) putVec(out, {p.x * 1000.0f, p.y * 1000.0f, p.z * 1000.0f});
            out.push_back(0);
            out.push_back(0);
        }
    }
    return out;
}
