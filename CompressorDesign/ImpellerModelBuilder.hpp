#pragma once
// Triangle mesh of a compressor impeller: the hub as a surface of revolution
// with nose cone and back face, main blades and optional splitters as closed
// thick solids on the hub-to-shroud surface, and a stub shaft. x and y lie in
// the plane of rotation, z on the axis; the inducer faces +z. Pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CompressorDesign/CompressorDesignRecord.hpp"
#include "MachineCommon/RotorMesh.hpp"

namespace ImpellerModelBuilder {

// One blade line from inducer to tip at a fixed fraction of the span.
struct Span {
    std::vector<double> z;     // m
    std::vector<double> r;     // m
    std::vector<double> m;     // m, meridional length from the first sample
    std::vector<double> theta; // rad, camber wrap angle, 0 at the first sample
    std::vector<double> beta;  // rad from meridional

    struct Point {
        double z = 0, r = 0, theta = 0, beta = 0;
    };
    // Linear interpolation at a fraction f of the meridional length;
    // outside [0, 1] the first or last segment is extended.
    Point at(double f) const;
};

// n + 1 samples along a quarter ellipse at span fraction x (0 hub, 1 shroud);
// n >= 1.
Span span(const ImpellerSpec& spec, int n, double x);

// The camber points (stations × spans) and circumferential half-thickness
// offsets of one blade solid: main blade e, or the splitter after it.
struct BladeGrid {
    std::vector<std::vector<Vec3d>> camber;
    std::vector<std::vector<Vec3d>> offset;
};
BladeGrid bladeGrid(const ImpellerSpec& spec, MeshDetail detail, int blade, bool splitter);

// The (z, r) polyline revolved into the hub: nose cone, hub contour, back face.
std::vector<ZRPoint> hubProfile(const ImpellerSpec& spec, MeshDetail detail);

// [hub, blades, shaft], mirrored in z with the corner order of every
// triangle reversed so the faces stay outward.
RotorMesh build(const ImpellerSpec& spec, MeshDetail detail);

} // namespace ImpellerModelBuilder

// The impeller of a design at display detail (screen, images, STL).
RotorMesh displayMesh(const CompressorDesign& design);
// STEP text of the impeller at step detail; the time stamp defaults to now.
std::string stepText(const CompressorDesign& design, std::string_view fileName,
                     std::optional<std::string> timeStamp = std::nullopt);
