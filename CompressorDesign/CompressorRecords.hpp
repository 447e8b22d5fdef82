#pragma once
// Records passed between the parts of the compressor design: the main
// dimensions of one impeller with its inducer and vaneless diffuser, and the
// points and lines of a performance map. Data only; the designer, the stage
// model and the map fill them. SI units (m, m², kg/s, W); angles in radians.
#include <optional>
#include <vector>

struct CompressorGeometry {
    double r1s = 0;         // m, inducer shroud (tip) radius
    double r1h = 0;         // m, inducer hub radius
    double r2 = 0;          // m, impeller tip radius
    double b2 = 0;          // m, exit width, also the parallel-wall diffuser width
    double Lz = 0;          // m, axial length from the inducer plane to the tip
    double r3 = 0;          // m, vaneless diffuser exit radius
    double beta1Shroud = 0; // rad from axial, inducer blade angle at the shroud
    double beta1Rms = 0;    // rad from axial, at √((r1s² + r1h²)/2)
    double beta1Hub = 0;    // rad from axial, at the hub
    double backsweep = 0;   // rad from radial, exit blade angle
    int mainBlades = 0;
    bool splitters = false; // one splitter between each pair of full blades
    double throatArea = 0;  // m², inducer throat
    double clearance = 0;   // m, shroud tip clearance

    bool operator==(const CompressorGeometry&) const = default;
};

struct MapPoint {
    int id = 0;               // running number over the whole map, from 0
    double speedFraction = 0; // of the design speed
    double massFlow = 0;      // kg/s
    double pr = 0;            // total-to-total pressure ratio
    double eta = 0;           // total-to-total isentropic efficiency
    double power = 0;         // W, shaft power
    bool stable = false;      // at or above the surge flow of its line

    bool operator==(const MapPoint&) const = default;
};

struct SpeedLine {
    int id = 0;                       // position of its fraction in the requested list
    double speedFraction = 0;
    double rpm = 0;
    std::vector<MapPoint> points;     // rising mass flow
    std::optional<double> surgeFlow;  // kg/s
    std::optional<double> chokeFlow;  // kg/s, the last point of the line

    bool operator==(const SpeedLine&) const = default;
};
