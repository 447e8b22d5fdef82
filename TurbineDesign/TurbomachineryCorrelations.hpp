#pragma once
// Turbomachinery correlations shared by every meanline designer (the four
// turbine kinds and the centrifugal compressor): nozzle choking on an
// isentrope, enclosed-disk windage, the Soderberg blade-row loss, the centre
// stress of a solid disk, shaft sizing and its check rows, meanline stations
// and two pressure labels. Pure functions apart from the CO2 property calls;
// safe from any thread. SI units throughout.
#include <string>
#include <vector>

#include "CO2Properties/CO2.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

namespace TC {

// Degrees to radians.
inline constexpr double deg = 0.017453292519943295;

struct Shaft {
    double d = 0;           // m, chosen diameter at the rotor
    double dTorque = 0;     // m, needed for the torque (never below 6 mm)
    double dStiffness = 0;  // m, needed for the stiffness, as last evaluated
    double rpmCritical = 0; // rpm, first bending critical of the chosen shaft
    double overhang = 0;    // m, overhang (overhung) or bearing span (between bearings)
    bool operator==(const Shaft&) const = default;
};

struct ChokedFlow {
    double pCrit = 0;    // Pa, static pressure of the largest mass flux
    double massFlux = 0; // kg/(s·m²)
    double velocity = 0; // m/s
    bool operator==(const ChokedFlow&) const = default;
};

// Static state of largest mass flux on the isentrope s0 below the total state
// (p0, h0), searched between max(1 bar, 0.2·pRef) and 0.999·p0. Only the final
// state can throw its CO2Error.
ChokedFlow chokedFlow(double p0, double h0, double s0, double pRef);

CO2State statePH(double p, double h);
double pressureHS(double h, double s);

// Windage power of one enclosed disk face (Daily & Nece, 1960, four regimes);
// 0 for non-positive or undefined ρ, μ, ω or r. Gap ratios below 0.001 count
// as 0.001.
double diskFrictionPower(double rho, double mu, double omega, double r, double gapRatio);

// Meanline station from a static (p, h) state and its velocities; the total
// state falls back to the static p and T when it cannot be formed.
TurbineStation station(int id, std::string name, double r, double p, double h,
                       double cm, double ctheta, double U);

// Centre stress of a solid disk, (3 + ν)/8·ρ·U² with ν = 0.3.
double diskCentreStress(double rho, double U);

std::string formatMPa(double pascal); // "%.0f MPa"; "—" when not finite
std::string formatBar(double pascal); // "%.1f bar"; "—" when not finite

// "Material temperature": the metal temperature T (K) against the rotor
// alloy's service limit, passing when T is at or below it.
MechanicalCheck materialTemperatureCheck(const RotorMaterial& material, double T);

// Shaft diameter at the rotor for torque (allowable shear 0.18·yield20) and
// bending stiffness (first critical ≥ 1.27 × running); overhang L = L0 + k·d.
Shaft sizeShaft(double torque, double rotorMass, double L0, double k, double omega,
                const RotorMaterial& material, bool betweenBearings);

// "Shaft diameter at rotor" and "First bending critical (...)" rows.
std::vector<MechanicalCheck> shaftChecks(const Shaft& shaft, bool betweenBearings, double torque,
                                         double runningRPM, double rotorDiameter);

// Soderberg loss coefficient with aspect-ratio and Reynolds corrections.
double soderbergLoss(double deflectionDeg, double aspectRatio, double Re);

} // namespace TC
