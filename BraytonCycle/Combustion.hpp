#pragma once
// Natural-gas combustion for a burner firing the CO2 heater: the fuel, the
// fired-heater inputs, the combustion calculation (heating value, air-to-fuel
// ratio, flue-gas composition, adiabatic flame temperature), the flue gas as a
// HeatFluid, its water dew point and dry oxygen content, and the fired-heater
// figures reported with a solved cycle.
//
// Ideal complete combustion, no dissociation. Species enthalpies from cubic
// cp(T) fits (Cengel & Boles, Thermodynamics, Table A-2c), continued linearly
// above 1800 K. Every function here is pure and may run on any thread.
#include <array>
#include <cstddef>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "BraytonCycle/HeatFluid.hpp"

// Fuel composition by mole fraction; need not sum to 1 (normalised when burnt).
struct FuelGas {
    double methane = 0.95;
    double ethane = 0.025;
    double propane = 0.005;
    double butane = 0.002;
    double carbonDioxide = 0.008;
    double nitrogen = 0.01;

    bool operator==(const FuelGas&) const = default;
};

struct FiredHeaterSpec {
    FuelGas fuel;
    double excessAir = 0.15;                 // fraction beyond stoichiometric air
    double airTemperature = 288.15;          // K, combustion air before any preheater
    double airPreheaterEffectiveness = 0;    // fraction; 0 = no preheater
    double casingLoss = 0.015;               // fraction of the fuel heat lost through the casing
    double turbineInletTemperature = 823.15; // K, CO2 delivered to the expander
    double minimumStackTemperature = 393.15; // K, lowest allowed stack temperature

    bool operator==(const FiredHeaterSpec&) const = default;
};

// The four flue-gas species, in the order of Combustion::flueMoles.
enum class FlueSpecies { carbonDioxide, water, nitrogen, oxygen };

struct Combustion {
    FiredHeaterSpec spec;                  // the inputs used
    double airAtBurner = 0;                // K, combustion air at the burner
    double lhvMolar = 0;                   // J/mol fuel, lower heating value
    double fuelMolarMass = 0;              // kg/mol
    double airPerFuel = 0;                 // kg air / kg fuel
    std::array<double, 4> flueMoles{};     // mol/mol fuel: CO2, H2O, N2, O2
    double flueMolarMass = 0;              // kg/mol
    double adiabaticTemperature = 0;       // K

    bool operator==(const Combustion&) const = default;

    // Burns the settings' fuel with air at `airAtBurner` (absent: the settings'
    // airTemperature, i.e. no preheat). Never fails; a fuel whose fractions
    // sum to zero or less burns as pure methane.
    static Combustion compute(const FiredHeaterSpec& burnerSettings, std::optional<double> airAtBurner = std::nullopt);

    // The six fractions divided by their sum; pure methane when the sum is not positive.
    static FuelGas normalizedFuel(const FuelGas& fuel);

    // J/mol relative to 298.15 K.
    static double speciesEnthalpy(FlueSpecies species, double T);
    // J/(mol K).
    static double speciesCp(FlueSpecies species, double T);

    // Dry air (79.05 % N2, 20.95 % O2): J/kg relative to 298.15 K, and its inverse.
    static double airEnthalpy(double T);
    static double airTemperature(double h);

    double lhvPerKg() const { return lhvMolar / fuelMolarMass; } // J/kg fuel
    double fluePerFuel() const { return 1.0 + airPerFuel; }       // kg flue / kg fuel

    // J per mol of fuel of the flue gas at T, relative to 298.15 K.
    double flueMolarEnthalpy(double T) const;
    // J per kg of flue gas relative to 298.15 K; four polynomials, no allocation.
    double flueEnthalpy(double T) const;
    // K for a flue enthalpy (J/kg); bisection over 200-3600 K.
    double flueTemperature(double h) const;
    // "Flue gas (natural gas)": a 10 K table from 250 K to 300 K above the
    // flame temperature (at least to 1800 K), valid from 300 K.
    HeatFluid flueGasFluid() const;
    // CO2, H2O, N2, O2.
    std::array<double, 4> flueMoleFractions() const;
    // O2 / (CO2 + N2 + O2).
    double dryO2Fraction() const;
    // K, from the water partial pressure at 1 atm (Antoine equation).
    double waterDewPoint() const;
    // kg CO2 per kg fuel.
    double co2PerKgFuel() const;
};

// Fired-heater figures attached to a solved cycle; filled by the design driver.
struct FiredSummary {
    Combustion combustion;        // at the final burner-air temperature
    double fuelFlow = 0;          // kg/s
    double fuelInput = 0;         // W, lower-heating-value basis
    double airFlow = 0;           // kg/s
    double flueFlow = 0;          // kg/s through the CO2 heater
    double flueLeavingHeater = 0; // K
    double airAfterPreheater = 0; // K, at the burner
    double stackTemperature = 0;  // K, after the preheater
    double furnaceEfficiency = 0; // fraction of the fuel input that reaches the CO2
    double co2Emission = 0;       // kg/s

    bool operator==(const FiredSummary&) const = default;
};

// JSON form: objects keyed by the field names, every key written and required.
// Reading throws DecodingError (BraytonCycle/JsonCoding.hpp); extra keys are
// ignored. Writing a non-finite number throws EncodingError.
void to_json(nlohmann::json& j, const FuelGas& fuel);
void from_json(const nlohmann::json& j, FuelGas& fuel);
void to_json(nlohmann::json& j, const FiredHeaterSpec& burnerSettings);
void from_json(const nlohmann::json& j, FiredHeaterSpec& burnerSettings);
void to_json(nlohmann::json& j, const Combustion& combustion);
void from_json(const nlohmann::json& j, Combustion& combustion);
