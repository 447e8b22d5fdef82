#pragma once
// The CFD plan: the blade rows of an expander's meanline design turned into
// two-dimensional blade-to-blade passages, each with its geometry, rotation
// speed and the meanline values at its inlet and exit that serve as boundary
// conditions and as the reference for comparison.
//
// SI units throughout; flow and metal angles in degrees from the meridional
// direction, positive towards the circumferential velocity component as the
// meanline stations define them.
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TurbineDesign/TurbineRecords.hpp"

// Passage layout of a row; the raw value is also its serialised form.
enum class CFDLayout {
    axial,       // linear cascade at the mean radius: x axial, y circumferential
    centrifugal, // r–θ plane, radius grows along the flow (radial outflow)
    centripetal  // r–θ plane, radius falls along the flow (radial inflow)
};

std::string_view rawValue(CFDLayout layout);
std::optional<CFDLayout> cfdLayoutFromRaw(std::string_view text);
// The word the solver configuration takes: "AXIAL", "CENTRIFUGAL", "CENTRIPETAL".
std::string_view turbomachineryKind(CFDLayout layout);

struct CFDRow {
    int id = 0;                 // row number from 0, in flow order
    std::string name;           // "Nozzle ring", "S1 stator", "R1 rotor", ...
    bool isRotor = false;
    CFDLayout layout = CFDLayout::axial;
    int count = 0;              // blades or vanes of the passage (may be raised)
    int meanlineCount = 0;      // blades or vanes of the meanline design
    double rLE = 0;             // m, leading-edge radius
    double rTE = 0;             // m, trailing-edge radius
    double rMean = 0;           // m
    double axialChord = 0;      // m (0 for radial rows)
    double metalIn = 0;         // degrees
    double metalOut = 0;        // degrees, design exit flow angle
    double exitCorrection = 0;  // degrees of extra turning for the deviation
    double thicknessRatio = 0;  // maximum thickness over chord
    double height = 0;          // m, blade span (the passage itself is of unit depth)
    double omega = 0;           // rad/s (0 for stators)
    double meanInletP0 = 0;     // Pa
    double meanInletT0 = 0;     // K
    double meanInletAlpha = 0;  // degrees
    double meanExitP = 0;       // Pa, static
    double meanExitAlpha = 0;   // degrees
    double meanExitBeta = 0;    // degrees
    double meanExitMach = 0;
    double meanExitMachRel = 0;
    double meanMassFlow = 0;    // kg/s, machine mass flow
    double meanExitRho = 0;     // kg/m³
    double meanExitSpeed = 0;   // m/s, absolute speed at the exit
    std::string note;           // "" when none

    bool operator==(const CFDRow&) const = default;

    // metalOut + exitCorrection, limited to −82…82°.
    double bladeExitAngle() const;
    // Conformal streamwise coordinates of the edges: axial 0 and axialChord/rMean,
    // centrifugal ln r, centripetal −ln r.
    double mPrimeLE() const;
    double mPrimeTE() const;
    // 2π / count, radians.
    double pitchAngle() const;
};

// The only error of the plan builder: `unsupported`, with the text the user reads.
class CFDPlanError : public std::exception {
public:
    enum class Case { unsupported };

    static CFDPlanError unsupported(std::string message) { return CFDPlanError(std::move(message)); }

    Case kind() const noexcept { return Case::unsupported; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    explicit CFDPlanError(std::string message) : message_(std::move(message)) {}
    std::string message_;
};

struct CFDPlan {
    std::string machine;        // display label of the expander kind
    std::vector<CFDRow> rows;   // in flow order
    double inletP0 = 0;         // Pa
    double inletT0 = 0;         // K
    double exitP = 0;           // Pa, static
    double massFlow = 0;        // kg/s
    double rpm = 0;             // 1/min
    double meanEtaTS = 0;
    double meanEtaTT = 0;
    double meanPower = 0;       // W
    std::vector<std::string> notes;
    double meanEtaTS2D = 0;     // meanEtaTS plus the losses a 2-D passage cannot show
    double meanEtaTT2D = 0;
    std::vector<std::string> excludedLosses; // "tip clearance 2.0 %", ...

    bool operator==(const CFDPlan&) const = default;

    // The rows of a design; throws CFDPlanError for the bucket kind and for
    // designs without the stations of a blade row.
    static CFDPlan build(const TurbineDesign& design);

    // `value` of the first geometry row whose group and name equal the texts exactly.
    static std::optional<double> geometryValue(std::string_view group, std::string_view name,
                                               const TurbineDesign& design);

    // Blade count of a radial row that gives the wanted Zweifel loading:
    // logLength ln(rTE/rLE), inlet and exit flow angles in degrees. Never below
    // 5; none when the length is zero or not finite, or the count is beyond int.
    static std::optional<int> zweifelBladeCount(double logLength, double inletAngle, double exitAngle,
                                                double zweifel);
};
