#pragma once
// The user's CFD run settings and the boundary values one row is run with.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CFD/PassageMesher.hpp"

// Flow model; the raw value is the display text.
enum class CFDSolverModel { rans, euler };

inline constexpr std::array<CFDSolverModel, 2> allCFDSolverModels{CFDSolverModel::rans, CFDSolverModel::euler};

std::string_view rawValue(CFDSolverModel model);
std::optional<CFDSolverModel> cfdSolverModelFromRaw(std::string_view text);

struct CFDSettings {
    CFDSolverModel model = CFDSolverModel::rans;
    double matchExitAngle = 1.0;     // degrees; tolerance of the exit-angle re-runs, 0 switches them off
    int maxAngleCorrections = 2;     // most exit-angle re-runs per row
    PassageMesher::Resolution resolution;
    std::int64_t iterations = 3000;  // solver iterations
    double residualTarget = -8;      // log10 of the RMS density residual at which the solver stops
    double cflStart = 5;
    double cflMax = 80;
    double rotorCflMax = 25;         // largest CFL of rotor rows and of radial stators
    bool stopWhenSteady = true;      // stop once mass flow and exit angle have settled
    double turbulenceIntensity = 0.05;

    bool operator==(const CFDSettings&) const = default;
};

// Inlet total pressure and temperature, inlet flow angle and exit static
// pressure of one row run.
struct CFDRowBoundary {
    double p0 = 0;        // Pa
    double T0 = 0;        // K
    double alphaDeg = 0;  // degrees
    double pExit = 0;     // Pa

    bool operator==(const CFDRowBoundary&) const = default;
};

void to_json(nlohmann::json& j, const CFDRowBoundary& b);
void from_json(const nlohmann::json& j, CFDRowBoundary& b);
