#pragma once
// Meanline design of the two multi-stage expander kinds, the axial machine
// (every row on one mean radius) and the radial-outflow machine (rows as
// concentric rings on one disk). Both are series of repeating stages, a
// stator row followed by a rotor row, with one flow coefficient, one reaction
// and no swirl at any rotor exit. Row losses after Soderberg, tip clearance
// after Kacker & Okapuu (1982), blade counts by the Zweifel criterion.
#include <utility>
#include <vector>

#include "TurbineDesign/MultiStageStage.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

namespace MultiStageDesigner {

// The stage counts a design may have.
inline constexpr int minStages = 1;
inline constexpr int maxStages = 12;

struct MarchResult {
    std::vector<StageOut> stages;
    double pLast = 0;  // Pa, static pressure after the last stage
    double hLast = 0;  // J/kg
    double cmLast = 0; // m/s
};

// (rotor-inlet factor, rotor-exit factor) per stage, to be scaled by a
// reference radius.
std::vector<std::pair<double, double>> radiusFactors(const TurbineInputs& inputs);

// Walks from the turbine inlet (p01, h, s; inlet velocity zero) through every
// stage at angular speed omega. Throws the CO2Error of the first property call
// that fails, and a TurbineError for a speed, radius, flow coefficient,
// aspect ratio or Zweifel coefficient that is zero or not finite.
MarchResult march(const TurbineInputs& inputs, const std::vector<std::pair<double, double>>& radii,
                  double omega, double h, double s, double mu);

// The complete design of an axial or radial-outflow turbine. Refuses, with a
// TurbineError naming the input and its range, a stage count outside 1–12
// and a flow coefficient, aspect ratio or Zweifel coefficient outside the
// range the loss set is meant for.
TurbineDesign design(const TurbineInputs& inputs);

} // namespace MultiStageDesigner
