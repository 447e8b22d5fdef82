#pragma once
// Near-critical check of the inducer: where the inlet isentrope meets the
// saturation dome, and whether the static pressure at the suction peak of
// the inducer shroud stays above it. Pure functions, safe from any thread;
// none of them throws.
#include <optional>
#include <string>
#include <utility>

#include "CompressorDesign/CompressorInputs.hpp"
#include "CompressorDesign/StageModel.hpp"

struct NearCriticalCheck {
    std::string inletPhase;                     // wording of the inlet total state
    double dTfromCritical = 0;                  // K, T01 − Tc
    double dPfromCritical = 0;                  // Pa, p01 − pc
    std::optional<double> pseudoCriticalT;      // K, cp maximum at p01 (only above pc)
    double inducerStaticT = 0;                  // K, state (h1, s01); 0 when it fails
    double inducerStaticP = 0;                  // Pa
    double peakVelocity = 0;                    // m/s, (1 + k)·W1s
    double localStaticP = 0;                    // Pa, suction peak; 0 when it fails
    double localStaticT = 0;                    // K
    std::optional<double> saturationCrossingP;  // Pa, inlet isentrope meets the dome
    std::optional<double> velocityLimit;        // m/s, peak that would reach the dome
    std::optional<double> pressureMargin;       // Pa, localStaticP − saturationCrossingP
    bool ok = true;
    std::string note;

    bool operator==(const NearCriticalCheck&) const = default;
};

namespace CompressorDesigner {

struct DomeCrossing {
    double p = 0; // Pa, where the isentrope enters the dome
    double h = 0; // J/kg, on the isentrope at that pressure
};

// Temperature of the cp maximum at a pressure above the critical pressure,
// searched from 0.05 K to 90 K above the critical temperature; none at or
// below the critical pressure.
std::optional<double> pseudoCriticalTemperature(double p);

// "liquid", "vapour", "supercritical", "supercritical, liquid-like" or
// "supercritical, gas-like".
std::string inletPhaseLabel(const CompressorInputs& inputs, std::optional<double> pseudoCriticalT,
                            double criticalT, double criticalP);

// Where the isentrope s meets the saturation dome between 528309 Pa and just
// below the critical pressure; none when it does not.
std::optional<DomeCrossing> domeCrossing(double s);

// The verdict of a formed margin: passed only when it is positive, and the
// note with the crossing pressure, the velocity limit and the peak velocity.
std::pair<bool, std::string> marginVerdict(double margin, double crossingP, double velocityLimit,
                                           double peakVelocity);

NearCriticalCheck nearCriticalCheck(const CompressorInputs& inputs, const StagePoint& point, double s01);

} // namespace CompressorDesigner
