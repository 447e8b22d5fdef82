#pragma once
// Dimension rows, mechanical checks, profile and rotor geometry of a solved
// bucket wheel.
#include "TurbineDesign/TurbineRecords.hpp"

namespace BucketWheelLayout {

// The meanline figures the layout needs, SI units, angles in radians.
struct Wheel {
    double D = 0, U = 0, omega = 0, c1 = 0, alpha1 = 0, nu = 0, beta1 = 0, eps = 0;
    int nozzles = 0;
    double de = 0, A1 = 0, Astar = 0;
    bool choked = false;
    double M1 = 0, hb = 0, cb = 0;
    int Z = 0;
    double P = 0;
};

void layout(TurbineDesign& design, const Wheel& wheel);

} // namespace BucketWheelLayout
