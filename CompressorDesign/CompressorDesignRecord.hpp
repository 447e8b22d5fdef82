#pragma once
// The result of one compressor design: the inputs it was made from, the
// geometry, the design stage point, the figures, stations, triangles,
// dimension rows, checks, the near-critical check, the meridional profile,
// the impeller shape for the 3-D model, the warnings and (once computed) the
// performance map. SI units; angles in radians.
#include <string>
#include <vector>

#include "CompressorDesign/CompressorInputs.hpp"
#include "EngineeringUnits/UnitMessage.hpp"
#include "CompressorDesign/CompressorRecords.hpp"
#include "CompressorDesign/NearCritical.hpp"
#include "CompressorDesign/StageModel.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

// Shape of the impeller handed to the impeller model builder.
struct ImpellerSpec {
    double r1s = 0;           // m
    double r1h = 0;           // m
    double r2 = 0;            // m
    double b2 = 0;            // m
    double Lz = 0;            // m, hub length from the inducer to the tip
    double inletWrapRate = 0; // rad/m, ω/cm1
    double backsweep = 0;     // rad from radial
    int mainBlades = 0;
    bool splitters = false;
    double thickness = 0;     // m, blade thickness at the hub
    double backface = 0;      // m, axial thickness of the disc behind the tip
    double shaftD = 0;        // m
    double shaftLength = 0;   // m

    bool operator==(const ImpellerSpec&) const = default;
};

struct CompressorDesign {
    CompressorInputs inputs;          // as entered (a lowered exit flow coefficient is not written back)
    CompressorGeometry geometry;
    StagePoint design;                // the final stage point
    double rpm = 0;
    double dhIsRequired = 0;          // J/kg, h(p03, s01) − h01
    double specificSpeed = 0;         // ω·√Q/Δh_is^0.75
    double specificDiameter = 0;      // 2·r2·Δh_is^0.25/√Q
    double etaChart = 0;
    double flowCoefficient = 0;       // ṁ/(ρ01·U2·(2·r2)²)
    double workCoefficient = 0;       // eulerWork/U2²
    std::vector<TurbineStation> stations;
    std::vector<VelocityTriangle> triangles;
    std::vector<GeometryItem> geometryItems;
    std::vector<MechanicalCheck> checks;
    NearCriticalCheck nearCritical;
    std::vector<ProfileLine> profile;
    ImpellerSpec impeller;
    std::vector<UnitMessage> warnings; // numbers typed, read in the page's units
    std::vector<SpeedLine> map;       // empty until the map is computed
    double solveSeconds = 0;          // wall time of the design call

    bool operator==(const CompressorDesign&) const = default;
};
