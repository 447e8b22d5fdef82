#pragma once
// Structured H-type grid of one blade passage: an upstream block, a blade block
// and a downstream block, one pitch wide, bounded by the pressure side of one
// blade and the suction side of the next, periodic ahead of and behind the
// blade. The blade is a NACA four-digit thickness wrapped round a cubic camber
// line; the grid lies in the true passage plane (a linear cascade at the mean
// radius for axial rows, the r–θ plane for radial rows).
#include <vector>

#include "CFD/CFDPlan.hpp"

struct PassageMesh {
    int ni = 0;                 // points streamwise
    int nj = 0;                 // points across the passage
    std::vector<double> x;      // m, point (i, j) at index i + j·ni
    std::vector<double> y;      // m
    int iLE = 0;                // streamwise index of the leading edge
    int iTE = 0;                // streamwise index of the trailing edge
    double firstCell = 0;       // m, height of the first cell at the walls
    double pitchAngle = 0;      // periodic offset: m for axial rows, radians for radial rows
    CFDLayout layout = CFDLayout::axial;
    double trailingRadius = 0;  // m (rMean for axial rows)
    double outletRadius = 0;    // m
    double inletRadius = 0;     // m

    bool operator==(const PassageMesh&) const = default;

    int index(int i, int j) const { return i + j * ni; }
    int pointCount() const { return ni * nj; }
    int cellCount() const { return (ni - 1) * (nj - 1); }
};

namespace PassageMesher {

struct Resolution {
    int upstream = 24;          // cells ahead of the leading edge
    int blade = 64;             // cells along the blade
    int downstream = 36;        // cells behind the trailing edge
    int across = 44;            // cells across the passage
    double targetYPlus = 50.0;  // wanted y+ of the first cell at the blade

    bool operator==(const Resolution&) const = default;

    static Resolution coarse() { return {14, 40, 22, 28, 50.0}; }
    static Resolution fine() { return {32, 96, 48, 64, 50.0}; }
};

// The grid of a row with the given cell counts (a count below 1 is taken as 1)
// and the wanted height of the first cell at the walls (m).
PassageMesh mesh(const CFDRow& row, int upstream, int blade, int downstream, int across, double firstCell);
PassageMesh mesh(const CFDRow& row, const Resolution& resolution, double firstCell);

// n + 1 values from 0 to 1, clustered at both ends by a tanh stretching whose
// first spacing is as close to f as the stretching range 0.01…12 allows.
std::vector<double> clusteredSpacing(int n, double f);

// n + 1 values from 0 to 1 whose spacing shrinks by a constant ratio (1…1.6)
// towards 1, the last spacing as close to f as that range allows.
std::vector<double> geometricSpacing(int n, double f);

// Radius of the outlet boundary of a row's grid (rMean for axial rows), the
// same as the `outletRadius` of its mesh, without building the grid.
double outletRadius(const CFDRow& row);
// Radius of the inlet boundary, likewise the `inletRadius` of its mesh.
double inletRadius(const CFDRow& row);

} // namespace PassageMesher
