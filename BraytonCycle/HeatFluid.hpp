#pragma once
// Heat-source and cooling fluids other than CO2: a catalogue of named fluids,
// each with its valid temperature range and an enthalpy model (constant cp,
// uniform table or the solar-salt correlation), the lenient resolution of a
// typed name, enthalpy and temperature both ways, a mean cp and the texts that
// warn when a fluid is used outside its range.
//
// Temperatures in K, enthalpies in J/kg, heat capacities in J/(kg K).
// enthalpy() and temperature() allocate nothing; they run in the inner loops
// of the heat-source matching.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "BraytonCycle/HeatFluidTables.hpp"
#include "EngineeringUnits/UnitMessage.hpp"

struct HeatFluid {
    // h = cp * T.
    struct Constant {
        double cp = 4186.8;
        bool operator==(const Constant&) const = default;
    };
    // h[i] at Tmin + i * dT, extended linearly beyond both ends.
    using Table = HeatFluidTables::Table;
    // 60/40 sodium/potassium nitrate: cp = 1443 + 0.172 t J/(kg K), t in C,
    // h = 0 at 0 C.
    struct SolarSalt {
        bool operator==(const SolarSalt&) const = default;
    };
    using Model = std::variant<Constant, Table, SolarSalt>;

    std::string name;  // catalogue name
    UnitMessage note;  // one-line description shown with the fluid, in the page's units
    double Tmin = 0;   // K, lowest temperature of the valid range
    double Tmax = 0;   // K, highest temperature of the valid range
    Model model = Constant{};
    std::optional<double> pressure;  // Pa a pressurized liquid is held at; none for the others

    bool operator==(const HeatFluid&) const = default;

    // J/kg at T (K).
    double enthalpy(double T) const;
    // K at h (J/kg); the inverse of enthalpy(), including the linear
    // extensions beyond the table ends.
    double temperature(double h) const;
    // Mean cp between T1 and T2 (J/(kg K)); a centred 1 K difference when the
    // two lie within 1e-6 K, the constant for a constant-cp fluid.
    double meanCp(double T1, double T2) const;
    bool isConstantCp() const { return std::holds_alternative<Constant>(model); }
    // Zero, one or two texts: below-range (Tlow) first, then above-range
    // (Thigh), with 0.5 K of tolerance; none for a constant-cp fluid.
    std::vector<UnitMessage> rangeWarning(double Tlow, double Thigh) const;

    // The fluid for a typed name (resolved by canonicalName). `cp` is used for
    // the constant-cp entry only (not positive: 4186.8). `highestTemperature`
    // is the highest temperature the fluid must reach; for "Pressurized water"
    // it chooses the pressure level. Never fails.
    static HeatFluid named(std::string_view name, double cp, double highestTemperature);

    // The catalogue name for a typed name: the exact catalogue name, else the
    // first of hotFluidNames then coolFluidNames whose lower-case form contains
    // the lower-case text, else (and for an empty name) "Constant Cp (as entered)".
    static std::string canonicalName(std::string_view name);

    struct CatalogueEntry {
        std::string name;
        double Tmin = 0; // K
        double Tmax = 0; // K
        UnitMessage note;
    };
    // The twelve catalogue fluids in catalogue order. Built once (thread-safe).
    static const std::vector<CatalogueEntry>& catalogue();
    // The catalogue entry of that exact name, or nullptr.
    static const CatalogueEntry* catalogueEntry(std::string_view name);

    // Heat-source picker, nine names in order.
    static const std::vector<std::string>& hotFluidNames();
    // Cooling picker, six names in order.
    static const std::vector<std::string>& coolFluidNames();

    // Pressure levels of the liquid-water tables, each usable up to `limit`.
    struct WaterLevel {
        std::string level;  // bar: "3", "20", "60", "200"
        double limit = 0;   // K
        double pressure = 0; // Pa, the level as a number
    };
    static const std::vector<WaterLevel>& waterLevels();
};
