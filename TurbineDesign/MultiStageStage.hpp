#pragma once
// The record of one repeating stage (stator row, then rotor row) of the
// multi-stage expanders: what the stage march computes and what the layout of
// stations, dimensions, checks and profiles is built from.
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

} // namespace MultiStageDesigner
