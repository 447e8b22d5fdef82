#pragma once
// The plant's hardware frozen at the design point of one solved cycle: the
// design cycle, the compressors with their calibrated maps, the turbine's
// flow capacity and head, the exchangers' conductances and pressure losses,
// the heat-source and cooling streams and the operating point solved at the
// design condition. Every off-design computation reads one basis and never
// changes it; a basis owns copies of all it holds and may be shared by
// concurrent solves.
//
// SI units; efficiencies are fractions.
#include <functional>
#include <optional>
#include <vector>

#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/CycleResults.hpp"
#include "BraytonCycle/HeatFluid.hpp"
#include "CompressorDesign/CompressorDesignRecord.hpp"
#include "CompressorDesign/CompressorRecords.hpp"
#include "OffDesign/CompMap.hpp"
#include "OffDesign/OffDesignRecords.hpp"

struct OffDesignBasis {
    // Factors that make the main map meet the design head and efficiency.
    struct Calibration {
        double head = 1;
        double eta = 1;

        bool operator==(const Calibration&) const = default;
    };

    CycleResults design;                       // the design cycle the basis was built from
    CompressorDesign compressor;               // main compressor
    std::optional<CompressorDesign> recompressor; // recompression layout only
    CompMap map;                               // main-compressor map, calibrated
    std::optional<CompMap> rcMap;              // recompressor map, calibrated
    std::vector<SpeedLine> mapLines;           // raw speed lines of `map` (for display)
    double mapInletDensity = 0;                // kg/m3 at the main compressor's T01, p01
    CycleLayout layout = CycleLayout::recuperated;
    ShaftArrangement shafts = ShaftArrangement::single;

    double m_d = 0;      // kg/s, design loop CO2 flow
    double P1_d = 0;     // Pa, compressor inlet
    double P2_d = 0;     // Pa, compressor outlet
    double T1_d = 0;     // K, compressor inlet
    double T3_d = 0;     // K, turbine inlet
    double h3_d = 0;     // J/kg, turbine inlet
    double h6_d = 0;     // J/kg, cooler inlet
    double hMix_d = 0;   // J/kg, after the two compressor flows mix (recompression only)
    double dpRecC = 0;   // Pa, recuperator cold side(s), p2 - p5
    double dpHeat = 0;   // Pa, heater, p5 - p3
    double dpRecH = 0;   // Pa, recuperator hot side(s), p4 - p6
    double dpCool = 0;   // Pa, cooler, p6 - p1
    double phi = 0;      // m2, turbine flow coefficient of the ellipse law
    double dhsT_d = 0;   // J/kg, design isentropic head of the turbine
    double etaT_d = 0;   // design turbine efficiency
    // Split shaft only (0 for a single shaft): compressor-drive turbine (DT)
    // and power turbine (PT).
    double phiDT = 0;    // m2
    double phiPT = 0;    // m2
    double dhsDT_d = 0;  // J/kg
    double dhsPT_d = 0;  // J/kg
    double etaDT_d = 0;
    double etaPT_d = 0;  // within 0.3 ... 0.95
    double pi_d = 0;     // Pa, between the two turbines
    double UAh = 0;      // W/K, heater
    double UAr = 0;      // W/K, recuperator (both for recompression)
    double UAc = 0;      // W/K, cooler
    double UAht = 0;     // W/K, recompression: high-temperature recuperator
    double UAlt = 0;     // W/K, recompression: low-temperature recuperator
    double x_d = 0;      // design recompression split (0 for the other layouts)
    double mHot_d = 0;   // kg/s, heat-source fluid
    double mCool_d = 0;  // kg/s, cooling fluid
    std::optional<HeatFluid> hot;          // none with a fired heater
    HeatFluid cool;
    std::optional<Combustion> combustion;  // fired heater only
    double flueExitApproach = 0;           // K, fired: flue leaving the heater minus T5

    OffDesignPoint designPoint;            // solved at designCondition, label "Design"
    Calibration calibration;               // equal to map.calHead, map.calEta

    // True when the design has a direct-fired heater.
    bool isFired() const { return combustion.has_value(); }

    // The condition that reproduces the design point: design heat-source and
    // cooling temperatures, turbine and compressor inlet temperatures held,
    // every fraction 1, no bypass, no throttle, no spool hint. Throws
    // OffDesignError when the results lack state "1 " or "3 ".
    static OffDesignCondition designCondition(const CycleResults& design);

    // Freezes the hardware of a solved cycle. A handed-in compressor or
    // recompressor design is used unchanged; a missing one is designed for its
    // duty (a recompressor that cannot be designed is tried once more at
    // 400000 rpm and 560 m/s). Throws OffDesignError, the compressor
    // designer's error or CO2Error; never returns a partial basis.
    static OffDesignBasis make(const CycleResults& design, const std::optional<CompressorDesign>& compressor,
                               const std::optional<CompressorDesign>& recompressor, ShaftArrangement shafts);

    // A compressor's inputs and the speed lines of its map.
    struct MachineMap {
        CompressorInputs inputs;
        std::vector<SpeedLine> lines;
    };

    // The basis of a solved cycle whose compressor maps are given: the main
    // compressor's, and for a recompression cycle the recompressor's, asked
    // for (once, after the main map is built and calibrated) through
    // `recompressor`. Fills every field but the compressor designs; builds
    // and calibrates the maps, derives turbines, exchangers and streams and
    // solves the design point. Throws as make() does. make() is this with
    // the designed or handed-in compressors and their nine-line maps.
    static OffDesignBasis assemble(const CycleResults& design, const MachineMap& mainCompressor,
                                   const std::function<MachineMap()>& recompressor, ShaftArrangement shafts);
};
