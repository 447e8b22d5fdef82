#pragma once
// Binary STL of a mesh, in millimetres. Pure: returns the bytes, touches no file.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "MachineCommon/RotorMesh.hpp"

class StlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 80-byte header (the text's UTF-8 bytes, cut at 80, zero padded), the
// triangle count, then one 50-byte record per triangle with the facet normal
// recomputed from the corners. Throws StlError for a mesh with more triangles
// than the 32-bit count field can hold.
std::vector<std::uint8_t> stlData(std::string_view header, const RotorMesh& mesh);
