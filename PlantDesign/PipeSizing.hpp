#pragma once
// Table-driven services of the run-parameter design: standard pipe choice with
// a wall-thickness check, utility-fluid densities by name and API 526 relief
// orifice letters. The tables are constants; every function may run on any
// thread.
#include <string>

namespace PipeSizing {

struct Choice {
    std::string nps;       // nominal pipe size, "> 24" when nothing fits
    std::string schedule;  // "80", "160" or "—" (a calculated wall, or nothing fits)
    double id;             // inside diameter, m
    std::string wallCheck;
    std::string material;  // the pipe material whose stress holds the wall
    double wall = 0;       // nominal wall, m; 0 for a line sized individually

    bool operator==(const Choice&) const = default;
};

// The pipe material of a design temperature (K): carbon steel to 343 °C,
// 316H to 565 °C, a nickel alloy above.
std::string material(double designTemperature);

// The first ASME B36.10M row (Sch 80 before Sch 160) whose bore reaches
// requiredID (m) and whose wall less 12.5 % mill tolerance holds the design
// pressure (Pa gauge) at the design temperature (K) by ASME B31.3 eq. 3a.
// When no row holds in the design temperature's material, the stronger
// materials allowed at that temperature are tried; when none holds either,
// the smallest B36.10 outside diameter is taken whose bore, with the
// calculated wall (eq. 3a plus mill tolerance, rounded up to 0.5 mm), reaches
// requiredID. A bore beyond the 24 in row is kept as required ("> 24").
Choice choose(double requiredID, double designPressure, double designTemperature);

// The size of a chosen pipe as the line lists show it: 4" Sch 160,
// 10" · 31.5 mm wall (calculated), > 24" for a line sized individually, or
// duct.
std::string sizeText(const std::string& nps, const std::string& schedule, double wall);

// Density of a heat-source or cooling fluid (exact catalogue name) at T (K),
// at the pressure the utility lines assume, kg/m3; 1000 for an unknown name.
double fluidDensity(const std::string& name, double T);

// "G (0.503 in²)" for the smallest API 526 letter of at least the area (m2),
// or the multiple-valve text above the T orifice.
std::string orifice(double area);

} // namespace PipeSizing
