#pragma once
// The design inputs of one single-stage centrifugal CO2 compressor: the duty
// (inlet total state, exit pressure, flow), the speed choice and its limits,
// the rotor alloy and the shape choices of impeller and diffuser. A plain
// value: copies copy everything, equality compares every field.
//
// SI units (Pa, K, kg/s, m) unless a field says degrees or rpm.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "BraytonCycle/CycleResults.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

struct CompressorInputs {
    // Which compressor of the cycle is designed; the raw value is the label.
    enum class Duty { main, recompressor };

    std::string name = "K-101 main compressor";
    double p01 = 8769000;              // Pa, inlet total pressure
    double T01 = 309.82;               // K, inlet total temperature
    double p03 = 24781000;             // Pa, required exit total pressure
    double massFlow = 4.072;           // kg/s
    SpeedMode speedMode = SpeedMode::automatic;
    double rpm = 60000;                // shaft speed in fixed mode
    double maxRPM = 120000;            // shaft speed limit
    double maxTipSpeed = 450;          // m/s
    std::string materialName = "17-4 PH stainless (H1025)";
    double safetyFactor = 1.5;
    double lossMultiplier = 1.0;       // factor on every loss of the stage model
    double hubTipRatio = 0.35;         // inducer r1h/r1s
    double backsweep = 40;             // degrees from radial
    double exitFlowCoefficient = 0.25; // cm2/U2 that sizes the exit width
    int mainBlades = 8;
    bool splitters = true;             // one splitter between each pair of full blades
    double tipClearance = 0.00015;     // m
    double diffuserRadiusRatio = 1.6;  // r3/r2 of the vaneless diffuser
    double localAcceleration = 0.2;    // suction peak: (1 + this)·W1s at the inducer shroud

    // Numbers compare numerically, so a NaN field never compares equal.
    bool operator==(const CompressorInputs&) const = default;

    // The alloy named by materialName (the table's fallback for an unknown name).
    const RotorMaterial& material() const { return RotorMaterial::named(materialName); }

    // Takes the inlet state, exit pressure, flow and name of the chosen
    // compressor from a solved cycle; every design choice stays. A
    // recompressor duty counts only on a recompression cycle. Never fails.
    void takeDuty(const CycleResults& results, Duty duty);
};

inline constexpr std::array<CompressorInputs::Duty, 2> allCompressorDuties{
    CompressorInputs::Duty::main, CompressorInputs::Duty::recompressor};

// "Main compressor", "Recompressor".
std::string_view rawValue(CompressorInputs::Duty duty);
inline std::string_view label(CompressorInputs::Duty duty) { return rawValue(duty); }
// The duty whose label is exactly the text; none for any other text.
std::optional<CompressorInputs::Duty> compressorDutyFromRaw(std::string_view text);
