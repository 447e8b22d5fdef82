#pragma once
// The eleven mechanical and aerodynamic check rows of a compressor design,
// formed from the numbers they judge (the two shaft rows come from the
// shared shaft sizing). Pure; never throws.
#include <string>
#include <vector>

#include "CompressorDesign/NearCritical.hpp"
#include "MachineCommon/MachineRecords.hpp"

struct CompressorCheckValues {
    double U2 = 0;            // m/s, tip speed
    double maxTipSpeed = 0;   // m/s
    double centreStress = 0;  // Pa, solid-disk centre stress
    double allowable = 0;     // Pa, yield at the metal temperature over the safety factor
    std::string materialName;
    double metalT = 0;        // K
    double W1s = 0;           // m/s
    double a1 = 0;            // m/s, 0 when unknown
    double c2 = 0;            // m/s, impeller exit absolute velocity
    double a2 = 0;            // m/s, 0 when unknown
    double W2 = 0;            // m/s
    double diffusion = 0;
    double alpha2 = 0;        // rad from radial
    double r1s = 0;           // m
    double r2 = 0;            // m
    double b2 = 0;            // m
    NearCriticalCheck nearCritical;
    double thrust = 0;        // N, toward the inlet
};

std::vector<MechanicalCheck> compressorChecks(const CompressorCheckValues& v);
