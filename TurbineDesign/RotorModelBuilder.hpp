#pragma once
// Triangle meshes of turbine rotors, built from the compact RotorSpec a
// designer fills in. The model is a visual and layout model of the meanline
// design, not a manufacturing surface: blades are thickened mid-surfaces with
// the four-digit aerofoil thickness law, hubs are contours of revolution.
// Every mesh has three parts: hub, blades (all blades of all rows) and shaft.
#include <optional>
#include <string>
#include <vector>

#include "MachineCommon/RotorMesh.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

namespace RotorModelBuilder {

RotorMesh mesh(const RotorSpec& rotorShape, MeshDetail detail);

RotorMesh buildRadialInflow(const RotorSpec::Radial& rotorShape, MeshDetail detail);
RotorMesh buildAxial(const std::vector<RotorSpec::BladeRow>& rows, MeshDetail detail,
                     double hubRadius, double shaftD, double shaftLength);
RotorMesh buildRadialOutflow(const std::vector<RotorSpec::BladeRow>& rows, MeshDetail detail,
                             double diskRadius, double diskThickness, double shaftD,
                             double shaftLength);
RotorMesh buildBucket(const RotorSpec::Bucket& rotorShape, MeshDetail detail);

// Tangential displacement of a camber line whose metal angle (from the axial
// direction) varies linearly from beta1 to beta2 along the length: n + 1
// values, the first 0. Midpoint rule with eight samples per step; n >= 1.
std::vector<double> camberOffsets(int n, double beta1, double beta2, double length);

// Shaft from z0 towards negative z, closed by flat ends.
RotorMesh::Part shaft(MeshDetail detail, double diameter, double z0, double length);

// Relative half thickness at chord fraction x: the larger of the floor and the
// symmetric four-digit aerofoil law for thickness ratio tau (open trailing edge).
double halfThickness(double x, double tau, double floor);

Vec3d point(double r, double theta, double z);
Vec3d tangent(double theta);

} // namespace RotorModelBuilder

// The rotor of a design as a mesh, or nothing when the design has no rotor.
std::optional<RotorMesh> rotorMesh(const TurbineDesign& design, MeshDetail detail);
// Fine mesh for the 3-D views, images, STL and the report.
std::optional<RotorMesh> displayMesh(const TurbineDesign& design);
// Coarse mesh for the STEP export.
std::optional<RotorMesh> stepMesh(const TurbineDesign& design);
// The STEP text of a design's rotor at STEP detail, or nothing without a rotor.
std::optional<std::string> stepText(const TurbineDesign& design, std::string_view fileName,
                                    std::optional<std::string> timeStamp = std::nullopt);
