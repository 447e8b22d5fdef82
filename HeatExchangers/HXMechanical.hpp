#pragma once
// Wall thicknesses (ASME VIII-1 UG-27), tubesheets, nozzles and the
// mechanical check rows of the segment-sized exchangers. Plain functions of
// numbers; none keeps state.
#include <string>
#include <vector>

#include "HeatExchangers/HXRecords.hpp"

namespace HXMechanical {

struct Wall {
    double required = 0; // m, t_req at the sizing stress
    double chosen = 0;   // m, with its allowance and rounding
};

// Tube under internal pressure, outside-diameter form: t = P Do / (2 (S + 0.4 P)),
// plus 12.5 %, rounded up to 0.1 mm, at least 1.2 mm.
Wall tubeWall(double P, double Do, double S);
// Shell, circumferential stress on the inside radius: t = P R / (S − 0.6 P),
// plus 1.5 mm, rounded up to whole millimetres, at least 6 mm.
Wall shellWall(double P, double Ds, double S);
// Ds/3 × sqrt(max pressure / S), at least 20 mm.
double tubesheetThickness(double Ptube, double Pshell, double Ds, double S);

struct Nozzle {
    double bore = 0; // m
    double drop = 0; // Pa
};
// Sized so the nozzles take 15 % of the allowance and rho v² stays at or
// below 2230 kg/(m s²), the velocity held to 0.3 ... 40 m/s. The gas side of
// a finned-tube bank has none.
Nozzle nozzle(const HXStream& stream, HXKind kind, double inletDensity, double allowance);

// Check rows. S is the material's own allowable stress (Pa, 0 above its
// table); pressures are design pressures (Pa).
std::vector<MechanicalCheck> pcheChecks(double Pmax, const HXSettings& settings, double S);
MechanicalCheck tubeWallCheck(const Wall& wall, double P, double Do, double S, bool withDesignNote);
MechanicalCheck shellWallCheck(const Wall& wall, double P, double Ds, double S);
// Only when the tube side's design pressure is below the shell side's.
MechanicalCheck externalPressureCheck(double Ptube, double Pshell);
MechanicalCheck finMaterialCheck(double hotTIn, bool aluminiumFins);
MechanicalCheck materialTemperatureCheck(const HXMaterial& material, double hotTIn);
MechanicalCheck pinchCheck(double pinch, double pinchAt);

} // namespace HXMechanical
