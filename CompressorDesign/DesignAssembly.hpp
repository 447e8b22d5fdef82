#pragma once
// What the designer hands to the assembly of the design record once speed,
// inducer, tip radius and final stage are fixed. Internal to the designer.
#include <chrono>
#include <string>
#include <vector>

#include "CO2Properties/CO2.hpp"
#include "CompressorDesign/CompressorDesignRecord.hpp"

namespace CompressorDesigner::detail {

// The inducer at one speed and shroud radius.
struct Inducer {
    double r1s = 0, r1h = 0;
    double cm1 = 0;  // m/s, from the inlet density iteration
    double r1rms = 0;
    double beta1s = 0, beta1rms = 0, beta1h = 0; // rad from axial
    double throatArea = 0;
    std::string rule; // the sizing rule that chose r1s
};

struct AssemblyBasis {
    CompressorInputs inputs;
    CO2State inlet;          // st01
    double dhIs = 0;         // J/kg
    double omega = 0;        // rad/s
    Inducer inducer;
    double r2 = 0;
    StagePoint point;
    double b2 = 0;
    std::vector<UnitMessage> warnings;
    std::chrono::steady_clock::time_point start;
};

CompressorGeometry geometryOf(const CompressorInputs& inputs, const Inducer& inducer, double r2, double b2);

// Throws the CO2Error of a station state that cannot be formed.
CompressorDesign assemble(AssemblyBasis basis);

} // namespace CompressorDesigner::detail
