#pragma once
// Meanline design of a single-stage radial-inflow turbine: vaned nozzle ring
// (stations 0–1), vaneless gap, rotor with radial inlet (2) and axial exit (3).
// Loss set after Rohlik (NASA TN D-4384, 1968) and Baines ("Radial turbines",
// in Axial and Radial Turbines, Concepts NREC, 2003); blade count after
// Glassman (NASA TN D-8164, 1976); optimum incidence after Stanitz.
#include <optional>
#include <string>
#include <vector>

#include "TurbineDesign/TurbineRecords.hpp"
#include "TurbineDesign/TurbomachineryCorrelations.hpp"

namespace RadialInflowDesigner {

// One evaluation of the stage at a given shaft and tip speed.
struct Core {
    double omega = 0;      // rad/s
    double U2 = 0;         // m/s, tip speed
    double r2 = 0;         // m, tip radius
    double r1 = 0;         // m, nozzle trailing-edge radius
    double r0 = 0;         // m, nozzle leading-edge radius
    double dh0 = 0;        // J/kg, blade work
    double ct2 = 0;        // m/s
    double cm2 = 0;        // m/s
    double h2 = 0;         // J/kg
    double p2 = 0;         // Pa
    double b2 = 0;         // m, rotor inlet (and nozzle vane) height
    int Z = 0;             // rotor blades
    double beta2opt = 0;   // rad, from radial, negative against rotation
    double cm3 = 0;        // m/s, axial exit velocity (no swirl)
    double h3 = 0;         // J/kg
    double rho3 = 0;       // kg/m³
    double r3s = 0;        // m
    double r3h = 0;        // m
    double r3m = 0;        // m, root-mean-square exit radius
    double U3 = 0;         // m/s, blade speed at r3m
    double Lz = 0;         // m, axial length
    double tTE = 0;        // m, trailing-edge thickness
    double lossNozzle = 0; // J/kg
    double lossInc = 0;
    double lossPassage = 0;
    double lossClear = 0;
    double lossTE = 0;
    double lossExit = 0;
    TC::Shaft shaft;
    std::vector<std::string> warnings;

    bool operator==(const Core&) const = default;
};

// Rotor blade count (Glassman) for a nozzle exit angle in degrees from
// radial, clamped to 8–32. Throws TurbineError for an angle that is not
// finite.
int bladeCount(double nozzleExitAngleDeg);

// Rejects, with a TurbineError naming the input, the radial-inflow inputs that
// would make a count, a radius or a height infinite or undefined.
void validate(const TurbineInputs& inputs);

// Evaluates the stage at shaft speed omega (rad/s) and tip speed U2 (m/s) for
// the inlet total enthalpy h01, inlet entropy s01 and total-to-static
// isentropic drop dhIs. Throws TurbineError or passes a CO2Error on.
Core core(const TurbineInputs& inputs, double omega, double U2, double h01, double s01, double dhIs);

// The stage at shaft speed omega whose velocity ratio, between 0.35 (or
// ratioMax when that is lower) and ratioMax, gives the best total-to-static
// efficiency with its back-face friction: a scan of the range refined by a
// golden section. atRatioMax, when given, is the evaluation at ratioMax. None
// when no ratio of the range gives a stage.
std::optional<Core> bestAtSpeed(const TurbineInputs& inputs, double omega, double c0s, double ratioMax,
                                double h01, double s01, double dhIs, const std::optional<Core>& atRatioMax);

// The complete design (solveSeconds 0). Where the speed limit holds the
// shaft below the speed asked for, the velocity ratio (and with it the wheel)
// is the one of bestAtSpeed up to the entered ratio; below the limit the
// entered ratio stands. Throws TurbineError or passes a
// CO2Error on.
TurbineDesign design(const TurbineInputs& inputs);

// --- Pieces of the design, public for the page and for tests -------------

// Unbalanced axial thrust (N, positive toward the exit): back face at the
// rotor-inlet pressure, exit eye at the exit pressure, shroud side at their
// mean, less the exit momentum.
double axialThrust(double p2, double pExit, double r2, double r3s, double shaftRadius,
                   double massFlow, double cm3);

MechanicalCheck bladeHeightCheck(double b2, double r2);
MechanicalCheck thrustCheck(double thrust);

// The mechanical check rows in order; a metal temperature above the alloy's
// limit appends its warning to `warnings`.
std::vector<MechanicalCheck> mechanicalChecks(const TurbineInputs& inputs, const Core& core,
                                              double p2, double pExit, double a3,
                                              double shaftPower, double rpm,
                                              std::vector<std::string>& warnings);

// The 23 dimension rows (lengths in m, angles in degrees, areas in m²).
// beta2Deg is the relative flow angle of station 2, throatArea the actual
// nozzle throat area.
std::vector<GeometryItem> dimensions(const TurbineInputs& inputs, const Core& core,
                                     double beta2Deg, double throatArea);

// The eight meridional profile lines, z from the back face toward the exit.
std::vector<ProfileLine> profile(const TurbineInputs& inputs, const Core& core);

// Rotor geometry for the 3-D model.
RotorSpec rotorSpec(const Core& core);

} // namespace RadialInflowDesigner
