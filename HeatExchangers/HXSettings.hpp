#pragma once
// The construction settings of one exchanger: kind, wall material, segment
// count, pressure-drop allowances, design pressure and the geometry of each
// construction. A designer reads only the fields of the construction it
// sizes. Lengths in m, pressures in Pa.
#include <string>

#include "HeatExchangers/HXEnums.hpp"

struct HXDuty;

struct HXSettings {
    HXKind kind = HXKind::pcheZigzag;
    std::string materialName = "Auto"; // "Auto": chosen by the hot inlet temperature
    int segments = 40;                 // equal-duty segments (the designer bounds it)
    double co2DPFraction = 0.01;       // allowed drop of a CO2 stream, fraction of its inlet pressure
    double liquidDP = 70000;           // Pa, liquid heat-source or cooling stream
    double gasDP = 250;                // Pa, air, steam or flue gas
    double designPressureFactor = 1.1; // design pressure = factor × inlet pressure

    // Printed-circuit blocks
    double channelDiameter = 0.002;  // semicircular channel
    double channelPitch = 0.0026;    // across the plate
    double plateThickness = 0.0016;
    double zigzagAngle = 32.5;       // degrees against the flow direction
    double blockMaxWidth = 0.6;
    double blockMaxHeight = 0.6;

    // Shell-and-tube
    double tubeOD = 0.01905;
    double tubePitchRatio = 1.25;
    double baffleSpacingRatio = 0;   // baffle spacing / shell diameter; 0 = chosen by the designer
    double maxLengthToDiameter = 10;
    int tubePasses = 0;              // 0 = chosen by the designer

    // Finned tubes
    double finTubeOD = 0.0254;       // root diameter
    double finHeight = 0.0159;
    double finPitch = 0.00254;
    double finThickness = 0.0004;
    double finTubeLength = 6;
    double faceVelocity = 3;         // m/s
    double transversePitch = 0.0603;
    double longitudinalPitch = 0.0524;
    double fanEfficiency = 0.65;     // fraction

    // Direct-fired heater
    double radiantFlux = 20000;      // W/m², average on the radiant tubes
    double radiantTubeOD = 0.0603;
    double radiantPitchRatio = 2;
    double fireboxHeightToDiameter = 2;
    double convTubeOD = 0.0603;
    double convFinHeight = 0.019;
    double convFinPitch = 0.00423;
    double convFinThickness = 0.0013;
    double convMassVelocity = 1.5;   // kg/(m² s) of flue in the convection section
    int shieldRows = 2;              // bare rows
    double convTubeLength = 0;       // 0 = chosen by the design

    // All 38 fields in order; a real that is not a number equals nothing.
    bool operator==(const HXSettings&) const = default;

    // The settings recommended for a duty: direct-fired for flue gas (40
    // segments); finned tubes for air or steam; straight-channel PCHE for a
    // heater or cooler on a liquid; zigzag PCHE otherwise; 60 segments for
    // the gas cooler, 40 for the rest. Every other field at its default.
    static HXSettings recommended(const HXDuty& duty);
};
