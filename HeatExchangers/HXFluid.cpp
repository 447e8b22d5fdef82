/*
 * Supplies density, heat capacity, viscosity and conductivity for the non-CO2 side of an
 * exchanger, and answers temperature from enthalpy. HXFluid looks at which alternative its variant
 * holds: flue gas goes to the burner record, a named fluid is looked up again through
 * HeatFluid::named on each call, and CO2 gets an empty or NaN answer. The named fluid then picks
 * its property fits by name in forHeatFluid, with water as the fallback.
 */
#include "HeatExchangers/HXFluid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Air at 1 atm: Sutherland viscosity (S = 110.4 K) and a power-law conductivity.
double airViscosity(double T) {
    // The last two factors cancel at 273.15 K, which leaves the reference value 1.716e-5 Pa s.
    return 1.716e-5 * std::pow(T / 273.15, 1.5) * (273.15 + 110.4) / (T + 110.4);
}
double airConductivity(double T) { return 0.0241 * std::pow(T / 273.15, 0.81); }

// Liquid water: density fit in °C (not below 0 °C), Vogel viscosity in K and
// a quadratic conductivity in K.
double waterDensity(double t) { return 1000.6 - 0.0128 * std::pow(std::max(t, 0.0), 1.76); }
// The exponent has a pole at 140 K, so T must stay well above it.
double waterViscosity(double T) { return 2.414e-5 * std::pow(10.0, 247.8 / (T - 140.0)); }
double waterConductivity(double T) { return -0.5752 + 0.006397 * T - 8.151e-6 * T * T; }

} // namespace

FluidProps FluidProps::flueGas(const Combustion& combustion, double T) {
    FluidProps p;
    p.rho = combustion.flueMolarMass * 101325.0 / (8.314462 * T);
    // The two enthalpies are 2 K apart, hence the division by 2 to get J/(kg K).
    p.cp = (combustion.flueEnthalpy(T + 1) - combustion.flueEnthalpy(T - 1)) / 2;
    p.mu = 0.97 * airViscosity(T);
    p.k = 1.08 * airConductivity(T);
    return p;
}

FluidProps FluidProps::forHeatFluid(const HeatFluid& fluid, double T) {
    const double t = T - 273.15;
    FluidProps p;
    p.cp = std::max(100.0, fluid.meanCp(T - 0.5, T + 0.5));
    // Names are compared in full below, so a spelling that differs by one character takes the
    // water fits in the last branch.
    const std::string& n = fluid.name;
    // Thermal oils give a kinematic viscosity (m²/s): mu = nu rho.
    auto oil = [&](double rho, double nu, double k) {
        p.rho = rho;
        p.mu = nu * rho;
        p.k = k;
    };
    if (n == "Ethylene glycol 30%") {
        p.rho = 1040 - 0.4 * t;
        // The glycol mixtures take water's viscosity curve times a constant, so they inherit its
        // temperature dependence and its limits.
        p.mu = 2.2 * waterViscosity(T);
        p.k = 0.48;
    } else if (n == "Ethylene glycol 50%") {
        p.rho = 1075 - 0.5 * t;
        p.mu = 4.0 * waterViscosity(T);
        p.k = 0.38;
    } else if (n == "Propylene glycol 30%") {
        p.rho = 1030 - 0.45 * t;
        p.mu = 2.6 * waterViscosity(T);
        p.k = 0.45;
    } else if (n == "Therminol 66") {
        oil(1020.62 - 0.614254 * t - 3.21e-4 * t * t, 1e-6 * std::exp(586.375 / (t + 62.5) - 2.2809),
            0.118294 - 3.3e-5 * t - 1.5e-7 * t * t);
    } else if (n == "Therminol VP-1 / Dowtherm A") {
        oil(1083.25 - 0.90797 * t + 7.8116e-4 * t * t - 2.367e-6 * t * t * t,
            1e-6 * std::exp(544.149 / (t + 114.43) - 2.59578), 0.137743 - 8.19477e-5 * t - 1.92257e-7 * t * t);
    } else if (n == "Dowtherm Q") {
        oil(1011 - 0.82 * t, 1e-6 * std::exp(520 / (t + 110) - 2.55), 0.1257 - 1.2e-4 * t);
    } else if (n == "Syltherm 800") {
        oil(953.4 - 0.92 * t, 1e-6 * std::exp(470 / (t + 125) - 1.35), 0.1355 - 1.85e-4 * t);
    } else if (n == "Solar salt (60/40 nitrate)") {
        p.rho = 2090 - 0.636 * t;
        // The cubic is in mPa s, hence the division by 1000. It gives about 1.78 mPa s at 400 °C
        // but turns negative near 700 °C (about -1.08), where the floor of 0.5 mPa s keeps
        // Reynolds and Prandtl numbers usable.
        p.mu = std::max(0.0005, (22.714 - 0.12 * t + 2.281e-4 * t * t - 1.474e-7 * t * t * t) / 1000);
        p.k = 0.443 + 1.9e-4 * t;
    } else if (n == "Air / clean flue gas (1 atm)") {
        // Ideal gas with a specific gas constant in J/(kg K): at 300 K this gives about 1.18
        // kg/m3.
        p.rho = 101325 / (287.05 * T);
        p.mu = airViscosity(T);
        p.k = airConductivity(T);
    } else if (n == "Steam (atmospheric, superheated)") {
        p.rho = 101325 / (461.5 * T);
        p.mu = 1.2e-5 * std::pow(T / 373.15, 1.1);
        p.k = 0.025 * std::pow(T / 373.15, 1.3);
    } else {
        // Pressurized water, the constant-cp entry and any name without a fit.
        p.rho = waterDensity(t);
        p.mu = waterViscosity(T);
        p.k = waterConductivity(T);
    }
    return p;
}

bool HXFluid::isGas() const {
    if (isFlue()) return true;
    if (const auto* o = std::get_if<Other>(&value)) {
        // The name is made canonical before the prefix test, so the answer follows the catalogue
        // entry and not the spelling that was entered.
        const std::string name = HeatFluid::canonicalName(o->name);
        return startsWith(name, "Air") || startsWith(name, "Steam");
    }
    return false;
}

std::string HXFluid::displayName() const {
    if (const auto* o = std::get_if<Other>(&value)) return HeatFluid::canonicalName(o->name);
    if (isFlue()) return "Flue gas (natural gas)";
    return "CO₂";
}

const Combustion* HXFluid::combustion() const {
    // The pointer refers into this object's variant: it is valid only while the HXFluid lives and
    // its value is not reassigned. Callers must handle null for the other fluids.
    if (const auto* f = std::get_if<Flue>(&value)) return &f->combustion;
    return nullptr;
}

std::optional<HeatFluid> HXFluid::heatFluid() const {
    if (const auto* o = std::get_if<Other>(&value)) return HeatFluid::named(o->name, o->cp, o->hottest);
    if (const auto* f = std::get_if<Flue>(&value)) return f->combustion.flueGasFluid();
    return std::nullopt;
}

double HXFluid::temperature(double h) const {
    // Combustion::flueTemperature halves 200...3600 K 55 times, the midpoint
    // becoming the upper bound only when its enthalpy exceeds the target.
    if (const auto* f = std::get_if<Flue>(&value)) return f->combustion.flueTemperature(h);
    if (const auto* o = std::get_if<Other>(&value)) return HeatFluid::named(o->name, o->cp, o->hottest).temperature(h);
    return std::numeric_limits<double>::quiet_NaN();
}

FluidProps HXFluid::props(double T) const {
    if (const auto* f = std::get_if<Flue>(&value)) return FluidProps::flueGas(f->combustion, T);
    if (const auto* o = std::get_if<Other>(&value))
        return FluidProps::forHeatFluid(HeatFluid::named(o->name, o->cp, o->hottest), T);
    // With all fields zero, Pr() would be 0/0 and give NaN, so callers must sort out CO2 first.
    return {};
}
