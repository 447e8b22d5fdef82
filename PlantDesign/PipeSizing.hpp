#pragma once
// Table-driven services of the run-parameter design: standard pipe choice with
// a wall-thickness check, utility-fluid densities by name and API 526 relief
// orifice letters. The tables are constants; every function may run on any
// thread.
#include <string>

namespace PipeSizing {

struct Choice {
    std::string nps;       // nominal pipe size, "> 24" when nothing fits
    std::string schedule;  // "80", "160" or "—"
    double id;             // inside diameter, m
    std::string wallCheck;

    bool operator==(const Choice&) const = default;
};

// The first ASME B36.10M row (Sch 80 before Sch 160) whose bore reaches
// requiredID (m) and whose wall less 12.5 % mill tolerance holds the design
// pressure (Pa gauge) at the design temperature (K) by ASME B31.3 eq. 3a.
Choice choose(double requiredID, double designPressure, double designTemperature);

// Density of a heat-source or cooling fluid (exact catalogue name) at T (K),
// at the pressure the utility lines assume, kg/m3; 1000 for an unknown name.
double fluidDensity(const std::string& name, double T);

// "G (0.503 in²)" for the smallest API 526 letter of at least the area (m2),
// or the multiple-valve text above the T orifice.
std::string orifice(double area);

} // namespace PipeSizing
