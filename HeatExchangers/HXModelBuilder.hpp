#pragma once
// The 3-D layout model of a designed exchanger: blocks, shells, headers,
// nozzles, tubes, fans, casings and stacks at the design's main dimensions,
// built with the rotor mesh builder and written as STEP by the rotor STEP
// writer. Coordinates in metres, z up. Pure functions.
#include <optional>
#include <string>

#include "HeatExchangers/HXRecords.hpp"
#include "MachineCommon/RotorMesh.hpp"

namespace HXModelBuilder {

// The mesh of the design's shape: the parts hub (main bodies), blades
// (headers, flanges, tubes, saddles) and shaft (nozzles, pipes, fans, burner,
// stack), in that order, leaving out a part without triangles. Side counts:
// 40 at display detail, 24 at STEP detail.
RotorMesh mesh(const HXDesign& design, MeshDetail detail);

// The STEP text of the mesh at STEP detail, product "Brenmoor Kelvara <role>",
// file "<role with spaces as ->.step", organisation "Brenmoor LLC". The time
// stamp is the current time when not given.
std::string stepText(const HXDesign& design, std::optional<std::string> timeStamp = std::nullopt);

// "<role label with every space replaced by ->.step", e.g. "Gas-cooler.step".
std::string stepFileName(HXRole role);

} // namespace HXModelBuilder
