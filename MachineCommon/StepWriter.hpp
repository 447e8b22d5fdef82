#pragma once
// ISO 10303-21 exchange files under the automotive-design schema (AP214):
// one faceted manifold solid per connected body of a mesh, every triangle an
// ADVANCED_FACE on its own PLANE, lengths in millimetres. Used for turbine
// rotors, compressor impellers and heat-exchanger models. Pure: returns text.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MachineCommon/RotorMesh.hpp"

namespace StepWriter {

// One connected, consistently wound piece of a mesh part.
struct Body {
    std::vector<std::array<double, 3>> points; // distinct vertices, mm
    std::vector<std::array<int, 3>> tris;      // indices into points, wound outwards
    bool closed = false;                       // every edge shared by exactly two triangles
    RotorMesh::PartKind kind = RotorMesh::PartKind::hub;
    bool operator==(const Body&) const = default;
};

// An undirected edge, always stored with a < b.
struct EdgeKey {
    int a = 0;
    int b = 0;
    bool operator==(const EdgeKey&) const = default;
    auto operator<=>(const EdgeKey&) const = default;
};

// Weld key: the corner in micrometres, each coordinate rounded half away from zero.
using WeldKey = std::array<std::int64_t, 3>;
using WeldTable = std::map<WeldKey, int>;

// Vertex index of a corner (metres), appending it in millimetres when new.
// Returns -1 for a corner that is not finite or too large to key.
int weld(Vec3f corner, WeldTable& table, std::vector<std::array<double, 3>>& points);

// The bodies of a mesh in writing order, part by part.
std::vector<Body> bodies(const RotorMesh& mesh);

// Makes the triangles consistently and outwardly wound; returns whether every
// edge is shared by exactly two triangles (decided before any flip).
bool orient(std::vector<std::array<int, 3>>& tris, const std::vector<std::array<double, 3>>& points);

// "%.6f", with "-0.000000" written as "0.000000".
std::string number(double x);

// A text as an ISO 10303-21 string body: apostrophes and backslashes doubled,
// characters outside ASCII as \X2\hhhh\X0\ (UTF-16), control characters dropped.
std::string encodeString(std::string_view utf8);

// Appends "#id=text;" to the lines and returns the new id.
int addEntity(const std::string& text, int& counter, std::vector<std::string>& lines);

// "Hub", "Shaft", or "Blade N" counting blade bodies from 1.
std::string bodyName(RotorMesh::PartKind kind, int& bladeCounter);

// The complete file text. The time stamp is ISO 8601 UTC (YYYY-MM-DDTHH:MM:SSZ);
// the current time when not given.
std::string write(const RotorMesh& mesh, std::string_view productName, std::string_view fileName,
                  std::string_view organisation,
                  std::optional<std::string> timeStamp = std::nullopt);

// Current time as YYYY-MM-DDTHH:MM:SSZ.
std::string currentTimeStamp();

} // namespace StepWriter
