#pragma once
// Meridional sections as a minimal ASCII DXF drawing in millimetres: one LINE
// entity per segment on the line's layer, mirrored about the machine axis
// except on the layer "CENTERLINE".
#include <string>
#include <vector>

#include "TurbineDesign/TurbineRecords.hpp"

namespace ProfileDXF {
std::string dxf(const std::vector<ProfileLine>& lines);
} // namespace ProfileDXF

std::string profileDXF(const TurbineDesign& design);
