#pragma once
// The published rows of a multi-stage design, formed from the final stage
// list: stations and triangles, dimension rows, mechanical checks and shaft,
// first-stator nozzle, meridional profile and rotor geometry.
#include <vector>

#include "TurbineDesign/MultiStageStage.hpp"
#include "TurbineDesign/TurbineRecords.hpp"
#include "TurbineDesign/TurbomachineryCorrelations.hpp"

namespace MultiStageLayout {

using Stages = std::vector<MultiStageDesigner::StageOut>;

void addStations(TurbineDesign& d, const Stages& stages, double h01);
// Dimension rows, checks (with the shaft rows) and the inlet-temperature
// warning; returns the sized shaft. Needs shaftPower and rpm set.
TC::Shaft addDimensionsAndChecks(TurbineDesign& d, const Stages& stages, const RotorMaterial& material,
                                 double omega, bool speedSearch);
void addNozzle(TurbineDesign& d, const Stages& stages, double h01, double s01);
void addProfile(TurbineDesign& d, const Stages& stages, const TC::Shaft& shaft);
void addRotor(TurbineDesign& d, const Stages& stages, const TC::Shaft& shaft);

} // namespace MultiStageLayout
