#pragma once
// The fluid on one side of an exchanger and the transport properties the
// exchanger correlations need from it. CO2 properties do not come from here:
// the designers take them from the CO2 state functions.
//
// SI units: K, J/kg, J/(kg K), kg/m3, Pa s, W/(m K). Every function is pure.
#include <optional>
#include <string>
#include <variant>

#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/HeatFluid.hpp"

// Density, heat capacity, viscosity and conductivity at one state.
struct FluidProps {
    double rho = 0; // kg/m3
    double cp = 0;  // J/(kg K)
    double mu = 0;  // Pa s
    double k = 0;   // W/(m K)

    bool operator==(const FluidProps&) const = default;

    double Pr() const { return cp * mu / k; }

    // Flue gas of that burner at atmospheric pressure: ideal-gas density at
    // 101325 Pa, cp from a 2 K centred difference of the flue enthalpy, and
    // air's Sutherland viscosity and power-law conductivity scaled for the
    // flue composition (0.97 and 1.08).
    static FluidProps flueGas(const Combustion& combustion, double T);
    // A catalogue heat-source or cooling fluid at T: cp is its mean cp over
    // T +- 0.5 K (at least 100); density, viscosity and conductivity from the
    // simple fits of its canonical name (water's for names without a fit).
    static FluidProps forHeatFluid(const HeatFluid& fluid, double T);
};

struct HXFluid {
    // A heat-source or cooling fluid as entered in the cycle; `hottest` (K)
    // chooses the pressure level of pressurized water.
    struct Other {
        std::string name;
        double cp = 0;
        double hottest = 0;
        bool operator==(const Other&) const = default;
    };
    // Natural-gas flue gas of the burner described by the record.
    struct Flue {
        Combustion combustion;
        bool operator==(const Flue&) const = default;
    };
    struct CarbonDioxide {
        bool operator==(const CarbonDioxide&) const = default;
    };

    std::variant<Other, Flue, CarbonDioxide> value = CarbonDioxide{};

    static HXFluid other(std::string name, double cp, double hottest) {
        return HXFluid{Other{std::move(name), cp, hottest}};
    }
    static HXFluid flue(Combustion combustion) { return HXFluid{Flue{std::move(combustion)}}; }
    static HXFluid co2() { return HXFluid{CarbonDioxide{}}; }

    bool operator==(const HXFluid&) const = default;

    bool isCO2() const { return std::holds_alternative<CarbonDioxide>(value); }
    bool isFlue() const { return std::holds_alternative<Flue>(value); }
    bool isOther() const { return std::holds_alternative<Other>(value); }
    // Flue gas, or a catalogue fluid whose canonical name begins with "Air"
    // or "Steam"; never CO2.
    bool isGas() const;
    // The canonical catalogue name, "Flue gas (natural gas)" or "CO₂".
    std::string displayName() const;
    // The burner record of a flue fluid.
    const Combustion* combustion() const;
    // The catalogue fluid behind the stream; none for CO2.
    std::optional<HeatFluid> heatFluid() const;
    // K at a specific enthalpy. Flue gas: 55 halvings of 200...3600 K. CO2:
    // not a question any designer asks; gives NaN.
    double temperature(double h) const;
    // Properties at T. CO2: not asked by any designer; all zero.
    FluidProps props(double T) const;
};
