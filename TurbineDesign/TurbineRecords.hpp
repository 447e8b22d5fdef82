#pragma once
// Shared records of the turbine design: the design inputs of an expander, the
// turbine kinds and speed modes, the rotor alloys and the pieces of a design
// result. All four turbine designers fill the same TurbineDesign; the
// compressor and exchanger designs reuse stations, triangles, losses and
// profile lines. Dimension rows, checks, materials and the error base are in
// MachineCommon/MachineRecords.hpp.
//
// Units are SI base units (Pa, K, kg/s, J/kg, J/(kg·K), kg/m³, m, m², m/s, W,
// s) unless a field says degrees, rpm or a fraction.
#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "MachineCommon/MachineRecords.hpp"
#include "MachineCommon/RotorMesh.hpp"

// ---------------------------------------------------------------------------
// Enumerations. The raw value is the display label, the identity and the
// coded form in project files; rawValue gives it, *FromRaw reads it back.

enum class TurbineKind { radialInflow, axial, radialOutflow, bucket };

inline constexpr std::array<TurbineKind, 4> allTurbineKinds{
    TurbineKind::radialInflow, TurbineKind::axial, TurbineKind::radialOutflow, TurbineKind::bucket};

std::string_view rawValue(TurbineKind kind);
std::optional<TurbineKind> turbineKindFromRaw(std::string_view text);
// One-paragraph description of the method behind each kind.
std::string_view summary(TurbineKind kind);

enum class SpeedMode { automatic, fixed }; // "auto" is a C++ keyword

inline constexpr std::array<SpeedMode, 2> allSpeedModes{SpeedMode::automatic, SpeedMode::fixed};

std::string_view rawValue(SpeedMode mode);
std::optional<SpeedMode> speedModeFromRaw(std::string_view text);

// JSON form: the label; a text that matches no label fails decoding with a
// nlohmann::json::type_error.
void to_json(nlohmann::json& j, TurbineKind kind);
void from_json(const nlohmann::json& j, TurbineKind& kind);
void to_json(nlohmann::json& j, SpeedMode mode);
void from_json(const nlohmann::json& j, SpeedMode& mode);

// ---------------------------------------------------------------------------
// Inputs

struct TurbineInputs {
    TurbineKind kind = TurbineKind::radialInflow;
    std::string name = "X-101 expander";
    double p01 = 24780000;          // Pa, inlet total pressure
    double T01 = 568.75;            // K, inlet total temperature
    double pExit = 8769000;         // Pa, exit static pressure
    double massFlow = 4.07;         // kg/s
    SpeedMode speedMode = SpeedMode::automatic;
    double rpm = 60000;             // shaft speed in fixed mode
    double maxRPM = 120000;         // shaft speed limit
    double maxTipSpeed = 450;       // m/s
    std::string materialName = "Inconel 718";
    double safetyFactor = 1.5;      // divisor of the yield strength
    double lossMultiplier = 1.0;    // factor on the loss correlations
    // Radial inflow
    double velocityRatio = 0.7;     // U2/c0s
    double nozzleExitAngle = 75;    // degrees from radial
    double exitHubToShroud = 0.35;  // r3h/r3s
    double maxExitShroudToTip = 0.7;
    double exitFlowCoefficient = 0.25; // cm3/U2
    int nozzleVaneCount = 17;
    double tipClearance = 0.00025;  // m
    double backfaceGapRatio = 0.02; // back-face gap over tip radius
    // Axial and radial outflow
    int stages = 3;
    double reaction = 0.5;
    double flowCoefficient = 0.5;
    double aspectRatio = 1.5;
    double zweifel = 0.8;
    bool rotFixInnerRadius = false;
    double rotInnerRadius = 0.04;   // m
    double rotRadialGrowth = 0.18;
    // Bucket
    double nozzleAngle = 15;        // degrees to the wheel tangent
    double nozzleVelocityCoeff = 0.96;
    double bucketVelocityCoeff = 0.88;
    double impulseVelocityRatio = 0; // U/c1; 0 or less selects ½·cos α1

    // Numbers compare numerically, so a NaN field never compares equal.
    bool operator==(const TurbineInputs&) const = default;

    const RotorMaterial& material() const { return RotorMaterial::named(materialName); }
};

// ---------------------------------------------------------------------------
// Result pieces

struct TurbineStation {
    int id = 0;            // 0 at the inlet
    std::string name;      // begins with its number or stage code
    double r = 0;          // m
    double p = 0;          // Pa, static
    double T = 0;          // K, static
    double h = 0;          // J/kg, static
    double s = 0;          // J/(kg·K)
    double rho = 0;        // kg/m³, static
    double p0 = 0;         // Pa, total
    double T0 = 0;         // K, total
    double h0 = 0;         // J/kg, total
    double cm = 0;         // m/s, meridional
    double ctheta = 0;     // m/s, tangential, positive with the rotation
    double U = 0;          // m/s, blade speed (0 in stationary rows)
    double a = 0;          // m/s, speed of sound (0 when the state has none)

    bool operator==(const TurbineStation&) const = default;

    double c() const;      // absolute velocity
    double w() const;      // relative velocity
    double alpha() const;  // absolute flow angle, degrees
    double beta() const;   // relative flow angle, degrees
    double mach() const;   // c/a, 0 without a speed of sound
    double machRel() const;
    double wtheta() const { return ctheta - U; }
};

struct VelocityTriangle {
    int id = 0;
    std::string name;
    double U = 0;
    double cm = 0;
    double ctheta = 0;

    bool operator==(const VelocityTriangle&) const = default;
    double wtheta() const { return ctheta - U; }
};

struct LossItem {
    std::string name;
    double dh = 0;       // J/kg
    double fraction = 0; // share of the total-to-static isentropic drop

    bool operator==(const LossItem&) const = default;
};

struct ProfileLine {
    int id = 0;
    std::string layer;   // "ROTOR-HUB", "CENTERLINE", ...
    std::vector<ZRPoint> points; // (z, r) in m
    bool closed = false; // the last point joins the first

    bool operator==(const ProfileLine&) const = default;
};

struct NozzleResult {
    double criticalPressure = 0;      // Pa, choking static pressure
    double criticalPressureRatio = 0; // criticalPressure/p01
    double throatArea = 0;            // m², total
    double exitArea = 0;              // m², total geometric exit or throat area
    double exitMach = 0;
    bool supersonic = false;          // expands below the critical pressure
    int count = 0;                    // vanes or nozzles

    bool operator==(const NozzleResult&) const = default;
};

struct TurbineDesign {
    TurbineInputs inputs;
    double rpm = 0;
    double dhIsTS = 0;             // J/kg, h01 − h(pExit, s01)
    double dhIsTT = 0;             // J/kg
    double eulerWork = 0;          // J/kg, blade work
    double diskFrictionPower = 0;  // W
    double shaftPower = 0;         // W
    double etaTS = 0;
    double etaTT = 0;
    double etaChart = 0;
    double specificSpeed = 0;      // ω·√Q/Δh^0.75
    double specificDiameter = 0;   // D·Δh^0.25/√Q
    double velocityRatio = 0;      // U/√(2·dhIsTS)
    double referenceDiameter = 0;  // m
    double exitVolumeFlow = 0;     // m³/s
    std::vector<double> stageSpecificSpeeds;
    double reaction = 0;
    std::vector<TurbineStation> stations;
    std::vector<VelocityTriangle> triangles;
    std::vector<LossItem> losses;
    std::vector<GeometryItem> geometry;
    std::vector<MechanicalCheck> checks;
    std::optional<NozzleResult> nozzle;
    std::vector<ProfileLine> profile;
    std::vector<std::string> warnings;
    double solveSeconds = 0;
    std::optional<RotorSpec> rotor;

    bool operator==(const TurbineDesign&) const = default;

    double omega() const;            // rad/s
    double c0s() const;              // spouting velocity, m/s
    double inletVolumeFlow() const;  // m³/s, 0 without stations
    double torque() const;           // N·m, 0 when not turning
};

// ---------------------------------------------------------------------------
// Error

// The turbine designers' error: one case, `invalid`, carrying the sentence the
// user reads.
class TurbineError : public MachineError {
public:
    explicit TurbineError(std::string message) : MachineError(std::move(message)) {}
    static TurbineError invalid(std::string message) { return TurbineError(std::move(message)); }
};
