#pragma once
// The plain records every part of the exchanger design and the exchanger page
// pass around: the two streams of a duty, the duty, the equal-duty segments
// and T-Q points of a design, the direct-fired heater results, the overall
// shape for the 3-D model, the design itself and the designers' error.
//
// SI units: K, Pa, kg/s, W, J/kg, m, m², m³, kg, unless a field says otherwise.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "BraytonCycle/Combustion.hpp"
#include "HeatExchangers/HXEnums.hpp"
#include "HeatExchangers/HXFluid.hpp"
#include "HeatExchangers/HXMaterial.hpp"
#include "HeatExchangers/HXSettings.hpp"
#include "EngineeringUnits/UnitMessage.hpp"
#include "MachineCommon/MachineRecords.hpp"

// One side of a duty.
struct HXStream {
    std::string label; // "CO₂ high pressure", the heat-source fluid's name, ...
    HXFluid fluid;
    double m = 0;      // kg/s
    double pIn = 0;    // Pa
    double hIn = 0;    // J/kg
    double hOut = 0;   // J/kg
    double TIn = 0;    // K
    double TOut = 0;   // K

    // Heat given or taken, |hIn − hOut| × m (W).
    double Q() const { return std::abs(hIn - hOut) * m; }
};

// One exchanger duty of a solved cycle; identified by its role.
struct HXDuty {
    HXRole role = HXRole::heater;
    HXStream hot;
    HXStream cold;
    bool hotIsHP = false;  // the hot stream is on the cycle's high-pressure CO2 side
    bool coldIsHP = false;
    double cycleUA = 0;    // W/K assigned by the cycle sizing
    std::optional<FiredSummary> fired; // the burner of a fired cycle's heater

    // The duty, taken from the hot stream (W).
    double Q() const { return hot.Q(); }
    std::string_view id() const { return rawValue(role); }
};

// One equal-duty slice; the streams run in counterflow through it, so its hot
// inlet end faces its cold outlet end.
struct HXSegment {
    int id = 0;            // 0 = the slice at the hot inlet
    double qFrom = 0;      // W from the hot end to the start of the slice
    double qTo = 0;        // W to its end
    double xFrom = 0;      // m of flow length
    double xTo = 0;
    double ThIn = 0;       // K
    double ThOut = 0;
    double TcIn = 0;
    double TcOut = 0;
    double ph = 0;         // Pa
    double pc = 0;
    double hHot = 0;       // W/(m² K) film coefficients
    double hCold = 0;
    double U = 0;          // W/(m² K) on the reference area
    double UA = 0;         // W/K
    double area = 0;       // m², reference area
    double dpHot = 0;      // Pa
    double dpCold = 0;
    double ReHot = 0;
    double ReCold = 0;
    double PrHot = 0;
    double PrCold = 0;
    double TwallHot = 0;   // K
    double TwallCold = 0;
    std::string noteHot;   // correlation used on each side
    std::string noteCold;

    // The smaller end difference; negative when the curves cross inside.
    double dTmin() const { return std::min(ThIn - TcOut, ThOut - TcIn); }
};

// One point of the temperature-heat curve.
struct TQPoint {
    int id = 0;
    double Q = 0;  // W from the hot end
    double Th = 0; // K
    double Tc = 0; // K
};

// Results of a direct-fired heater.
struct FiredHeaterInfo {
    double fuelInput = 0;           // W, lower heating value
    double fuelFlow = 0;            // kg/s
    double furnaceEfficiency = 0;   // fraction
    double flameTemperature = 0;    // K
    double bridgewallTemperature = 0; // K
    double stackTemperature = 0;    // K
    double airAfterPreheater = 0;   // K
    double radiantDuty = 0;         // W
    double convectionDuty = 0;      // W
    double radiantArea = 0;         // m²
    double convectionArea = 0;      // m²
    double averageFlux = 0;         // W/m²
    double peakFlux = 0;            // W/m²
    double maxTubeMetal = 0;        // K
    double designMetalTemperature = 0; // K, the radiant tubes' wall is sized at it
    double maxFinTip = 0;           // K
    double gasEmissivity = 0;
    double exchangeFactor = 0;
    double oxygenDry = 0;           // O2 fraction of the dry flue gas
    double co2Emission = 0;         // as the cycle's fired summary gives it
    double draftLoss = 0;           // Pa
    double stackHeight = 0;         // m
    double stackDiameter = 0;       // m
    bool forcedDraft = false;
};

// The overall shape of a design for the 3-D model, one case per construction.
namespace HXShapes {

struct PCHE {
    double blockL = 0; // along the flow
    double blockW = 0;
    double blockH = 0;
    int parallel = 0;  // blocks working in parallel
    int series = 0;    // blocks in series
    double nozzleHot = 0;
    double nozzleCold = 0;
};

struct ShellTube {
    double length = 0; // tube length
    double shellD = 0; // inside diameter
    double shellT = 0; // wall
    int tubes = 0;
    double tubeOD = 0;
    double pitch = 0;
    double nozzleTube = 0;
    double nozzleShell = 0;
    int baffles = 0;
};

struct Finned {
    double tubeLength = 0;
    double width = 0;  // bank width
    int rows = 0;
    int tubesPerRow = 0;
    double finOD = 0;
    double pt = 0;     // transverse pitch
    double pl = 0;     // longitudinal pitch
    int fans = 0;
    double fanD = 0;
    bool isCooler = false; // an air-cooled gas cooler rather than a bank in a duct
};

struct Fired {
    double fireboxD = 0;   // inside diameter
    double height = 0;     // firebox height
    int tubes = 0;         // radiant tubes
    double tubeOD = 0;
    double tubeCircle = 0; // diameter of the circle of radiant tube centres
    double convWidth = 0;
    double convLength = 0;
    int rows = 0;          // convection rows
    int shieldRows = 0;    // bare rows among them
    double rowPitch = 0;
    double finOD = 0;
    double stackD = 0;
    double stackH = 0;
};

} // namespace HXShapes

using HXShape = std::variant<HXShapes::PCHE, HXShapes::ShellTube, HXShapes::Finned, HXShapes::Fired>;

// The result of designing one exchanger; identified by its duty's role.
struct HXDesign {
    HXDuty duty;
    HXSettings settings;     // as used (kind after the designer's switches)
    HXMaterial material;
    double Q = 0;            // W
    double UA = 0;           // W/K, sum over the segments
    double area = 0;         // m², reference area of U and UA
    double areaHot = 0;      // m² of hot-side surface
    double areaCold = 0;
    double pinch = 0;        // K
    double pinchAt = 0;      // fraction of the duty from the hot end
    double LMTD = 0;         // K, from the stream ends
    double effectiveness = 0;
    double dpHot = 0;        // Pa, core plus nozzles
    double dpCold = 0;
    double dpHotNozzle = 0;  // Pa
    double dpColdNozzle = 0;
    double hotOutletPressure = 0;  // Pa
    double coldOutletPressure = 0;
    std::vector<HXSegment> segments;
    std::vector<TQPoint> tq;
    std::vector<GeometryItem> geometry;
    std::vector<MechanicalCheck> checks;
    std::vector<std::string> warnings;
    double mass = 0;         // kg
    double co2Inventory = 0; // kg
    double fanPower = 0;     // W, air fans of a finned gas cooler or draft fans of a fired heater
    std::array<double, 3> envelope{}; // m: length, width, height
    HXShape shape;
    std::vector<std::string> correlationsUsed;
    std::optional<FiredHeaterInfo> fired; // direct-fired heater only
    double co2VolumeHot = 0;  // m³ when the hot side carries CO2
    double co2VolumeCold = 0;

    double co2Volume() const { return co2VolumeHot + co2VolumeCold; }
    std::string_view id() const { return duty.id(); }
};

// The one error of the exchanger designers; the message names the role first.
// Its numbers keep their quantities, so a page shows it in its own units;
// what() is the SI text.
class HXError : public MachineError, public UnitMessageError {
public:
    explicit HXError(UnitMessage message)
        : MachineError(message.text(UnitSystem::si)), m_message(std::move(message)) {}
    static HXError invalid(UnitMessage message) { return HXError(std::move(message)); }

    const UnitMessage& unitMessage() const noexcept override { return m_message; }

private:
    UnitMessage m_message;
};
