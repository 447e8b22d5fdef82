/*
 * Writes the profile polylines as DXF text, splitting each into separate LINE entities and
 * mirroring them about the axis to show the full section.
 */
#include "TurbineDesign/DXFWriter.hpp"

#include "EngineeringUnits/NumberText.hpp"

namespace ProfileDXF {

std::string dxf(const std::vector<ProfileLine>& lines) {
    // The value 4 for $INSUNITS declares millimetres, which is why the metre coordinates are
    // multiplied by 1000 below.
    std::string s = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    auto line = [&](const std::string& layer, double x1, double y1, double x2, double y2) {
        s += "0\nLINE\n8\n" + layer + "\n10\n" + NumberText::shortest(x1) + "\n20\n" + NumberText::shortest(y1) +
             "\n30\n0.0\n11\n" + NumberText::shortest(x2) + "\n21\n" + NumberText::shortest(y2) + "\n31\n0.0\n";
    };
    for (const auto& pl : lines) {
        // A single point draws nothing, closed or not.
        if (pl.points.size() < 2) continue;
        std::vector<ZRPoint> pts = pl.points;
        // Repeating the first point in the copy closes the outline: four corners give four
        // segments, eight with their mirror images.
        if (pl.closed) pts.push_back(pts.front());
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const double x1 = 1000 * pts[i].z, y1 = 1000 * pts[i].r;
            const double x2 = 1000 * pts[i + 1].z, y2 = 1000 * pts[i + 1].r;
            line(pl.layer, x1, y1, x2, y2);
            // The centre line lies on the axis, so its mirror image would be a duplicate.
            if (pl.layer != "CENTERLINE") line(pl.layer, x1, -1000 * pts[i].r, x2, -1000 * pts[i + 1].r);
        }
    }
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

} // namespace ProfileDXF

std::string profileDXF(const TurbineDesign& design) { return ProfileDXF::dxf(design.profile); }
