#pragma once
// Everything one cycle design starts from. A plain value record: the cycle
// page edits it, the design copies it unchanged into its results, project
// files store it as JSON keyed by the field names.
//
// Temperatures in K, pressures in Pa, flows in kg/s, heat in W. Machine,
// generator, gear and electronics efficiencies are percentages (85 = 85 %);
// effectiveness, split and pressure losses are fractions; *_kW fields are kW.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/JsonCoding.hpp"

// ---------------------------------------------------------------------------
// Enumerations. The raw value is the display text and the stored text;
// *FromRaw accepts only an exact match.

enum class CycleLayout { simple, recuperated, recompression };

inline constexpr std::array<CycleLayout, 3> allCycleLayouts{
    CycleLayout::simple, CycleLayout::recuperated, CycleLayout::recompression};

// "Simple", "Recuperated", "Recompression".
std::string_view rawValue(CycleLayout layout);
std::optional<CycleLayout> cycleLayoutFromRaw(std::string_view text);

enum class CycleType { brayton, transcritical };

inline constexpr std::array<CycleType, 2> allCycleTypes{CycleType::brayton, CycleType::transcritical};

// "Brayton", "Transcritical".
std::string_view rawValue(CycleType type);
std::optional<CycleType> cycleTypeFromRaw(std::string_view text);

template <>
struct std::hash<CycleLayout> {
    std::size_t operator()(CycleLayout layout) const noexcept {
        return std::hash<std::string_view>{}(rawValue(layout));
    }
};

template <>
struct std::hash<CycleType> {
    std::size_t operator()(CycleType type) const noexcept {
        return std::hash<std::string_view>{}(rawValue(type));
    }
};

// ---------------------------------------------------------------------------
// How the size of the heat source is given: exactly one of
//  - flow: heat-source mass flow, kg/s (with a fired heater: fuel mass flow);
//  - availableHeat: heat that may be taken from the source, W (with a fired
//    heater: fuel heat input on the lower-heating-value basis).
struct HeatSourceSpec {
    enum class Case { flow, availableHeat };

    Case kind = Case::flow;
    double value = 0; // kg/s or W, by `kind`

    static HeatSourceSpec flow(double massFlow) { return {Case::flow, massFlow}; }
    static HeatSourceSpec availableHeat(double heat) { return {Case::availableHeat, heat}; }

    bool isFlow() const { return kind == Case::flow; }
    bool isAvailableHeat() const { return kind == Case::availableHeat; }

    bool operator==(const HeatSourceSpec&) const = default;
};

// ---------------------------------------------------------------------------

struct CycleInputs {
    std::string project;                         // free text
    std::string customer;                        // free text
    CycleLayout layout = CycleLayout::recuperated;
    CycleType cycleType = CycleType::brayton;
    std::string hotFluidName = "Therminol 66";   // resolved by HeatFluid::named; unused when fired
    double hotFluidCp = 2300;                    // J/(kg K), for the constant-cp entry
    double T_hot_in = 588.7;                     // K, heat-source inlet
    HeatSourceSpec heatSource = HeatSourceSpec::flow(2.5199576111111113); // 20,000 lb/h
    std::optional<double> T_hot_return;          // K, required for availableHeat
    std::string coolFluidName = "Pressurized water";
    double coolFluidCp = 4186.8;                 // J/(kg K), for the constant-cp entry
    double T_cool_in = 299.8;                    // K
    double m_cool = 0;                           // kg/s; 0 = chosen by the cycle
    double coolRise = 10;                        // K
    double approachHeater = 20;                  // K
    double approachCooler = 10;                  // K
    std::string expanderName = "Radial inflow turbine"; // resolved by ExpanderType::named
    std::optional<double> expanderEfficiency;    // %; absent or <= 0: the type's default
    double compressorEfficiency = 85;            // %
    double recuperatorEffectiveness = 0.9;       // fraction
    double P_max = 25000000;                     // Pa
    std::optional<double> recompressionSplit;    // fraction; absent: optimised
    double pressureLossHP = 0;                   // fraction of pressure, compressor out to expander in
    double pressureLossLP = 0;                   // fraction of pressure, expander out to compressor in
    std::optional<FiredHeaterSpec> firedHeater;  // present: natural-gas burner fires the CO2 heater
    std::optional<double> firedAirAtBurner;      // K; absent: the heater settings' airTemperature
    double generatorEfficiency = 96;             // %
    double auxiliary_kW = 0;                     // kW
    std::optional<double> mechanicalLoss_kW;     // kW
    std::optional<double> gearEfficiency;        // %; absent or <= 0: 100 %
    std::optional<double> electronicsEfficiency; // %; absent or <= 0: 100 %
    double hoursPerYear = 0;                     // h/year; 0 = no annual figures
    double pricePerKWh = 0;                      // currency per kWh; 0 = none
    std::string currency = "$";

    bool operator==(const CycleInputs&) const = default;

    // The built-in example: thermal-oil heat recovery at 600 F with a radial
    // outflow turbine, 80 % compressor and 3600 psia.
    static CycleInputs example();
};

// JSON form (project files): keys are the field names; the eight optionals are
// written only when present and read as absent when missing or null; the 26
// other keys are required. heatSource is {"flow":{"_0":x}} or
// {"availableHeat":{"_0":x}}. Reading throws DecodingError and leaves the
// target untouched; writing a non-finite number throws EncodingError.
void to_json(nlohmann::json& j, CycleLayout layout);
void from_json(const nlohmann::json& j, CycleLayout& layout);
void to_json(nlohmann::json& j, CycleType type);
void from_json(const nlohmann::json& j, CycleType& type);
void to_json(nlohmann::json& j, const HeatSourceSpec& sourceSetting);
void from_json(const nlohmann::json& j, HeatSourceSpec& sourceSetting);
void to_json(nlohmann::json& j, const CycleInputs& inputs);
void from_json(const nlohmann::json& j, CycleInputs& inputs);
