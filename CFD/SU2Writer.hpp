#pragma once
// The two input files of the SU2 flow solver (version 8) for one blade row:
// the grid "mesh.su2" in SU2's native text format and the configuration
// "config.cfg". CO2 is modelled by the solver as a Peng–Robinson gas with a
// constant ideal-gas heat-capacity ratio. Numbers are written with a decimal
// point whatever the locale.
#include <string>

#include "CFD/CFDPlan.hpp"
#include "CFD/CFDSettings.hpp"
#include "CFD/PassageMesher.hpp"

namespace SU2Writer {

struct GasProperties {
    double gamma = 1.23;          // ideal-gas heat-capacity ratio
    double viscosity = 3e-5;      // Pa·s
    double conductivity = 0.05;   // W/(m·K)
    double density = 100;         // kg/m³
    double temperature = 0;       // K, estimated exit temperature

    bool operator==(const GasProperties&) const = default;
};

struct Case {
    PassageMesh mesh;
    std::string meshText;
    std::string configText;
};

// Largest grid a case is written for (points), so that a mistyped cell count
// cannot fill the disk: the default grid has 5625 points.
inline constexpr long long maxGridPoints = 100000;

// Why a row cannot be written with these settings and boundary values: a
// number the solver would read as "nan" or "inf", a pressure, temperature or
// CFL number that is not positive, or a grid beyond maxGridPoints. Empty when
// the case can be written.
std::string inputProblem(const CFDSettings& settings, const CFDRowBoundary& boundary);

// Properties at the estimated exit state (T0 − 15 K, pExit); never fails.
GasProperties gasProperties(double T0, double pExit);

// Grid and both texts of a row; never fails.
Case makeCase(const CFDRow& row, const CFDSettings& settings, const CFDRowBoundary& boundary);

std::string meshText(const PassageMesh& mesh);

struct ConfigValues {
    double p0 = 0;            // Pa, inlet total pressure
    double T0 = 0;            // K, inlet total temperature
    double alphaDeg = 0;      // degrees, inlet flow angle
    double pOut = 0;          // Pa, static pressure imposed at the outlet
    double gamma = 1.23;
    double viscosity = 3e-5;  // Pa·s
    double conductivity = 0.05; // W/(m·K)
    double pInit = 0;         // Pa
    double TInit = 0;         // K
};

std::string configText(const CFDRow& row, const PassageMesh& mesh, const CFDSettings& settings,
                       const ConfigValues& values);

// Static pressure to impose at the outlet boundary: for radial rows the
// free-vortex change between the trailing edge and the outlet radius is added.
double outletPressure(const CFDRow& row, const PassageMesh& mesh, double pExit);

} // namespace SU2Writer
