#pragma once
// Meanline design of the two multi-stage expander kinds, the axial machine
// (every row on one mean radius) and the radial-outflow machine (rows as
// concentric rings on one disk). Both are series of repeating stages, a
// stator row followed by a rotor row, with one flow coefficient, one reaction
// and no swirl at any rotor exit. Row losses after Soderberg, tip clearance
// after Kacker & Okapuu (1982), blade counts by the Zweifel criterion.
#include <utility>
#include <vector>

#include "TurbineDesign/TurbineRecords.hpp"

namespace MultiStageDesigner {

// One stage of the march, SI units, angles in radians.
struct StageOut {
    double r2 = 0;        // m, stator exit / rotor inlet radius
    double r3 = 0;        // m, rotor exit radius
    double U2 = 0;        // m/s
    double U3 = 0;        // m/s
    double cm2 = 0;       // m/s
    double ct2 = 0;       // m/s
    double cm3 = 0;       // m/s
    double p2 = 0;        // Pa
    double h2 = 0;        // J/kg
    double rho2 = 0;      // kg/m³
    double b2 = 0;        // m
    double chordS = 0;    // m
    int zS = 0;
    double p3 = 0;        // Pa
    double h3 = 0;        // J/kg, tip-clearance loss included
    double rho3 = 0;      // kg/m³
    double b3 = 0;        // m
    double chordR = 0;    // m
    int zR = 0;
    double alpha2 = 0;    // rad, from meridional
    double beta2 = 0;     // rad
    double beta3 = 0;     // rad, negative against the rotation
    double hIn = 0;       // J/kg
    double h0In = 0;      // J/kg
    double pIn = 0;       // Pa
    double sIn = 0;       // J/(kg·K)
    double h3Ideal = 0;   // J/kg, before the tip-clearance loss
    double work = 0;      // J/kg
    double lossS = 0;     // J/kg
    double lossR = 0;     // J/kg
    double lossTC = 0;    // J/kg
    double dhIsStage = 0; // J/kg

    bool operator==(const StageOut&) const = default;
};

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

// The complete design of an axial or radial-outflow turbine.
TurbineDesign design(const TurbineInputs& inputs);

} // namespace MultiStageDesigner
