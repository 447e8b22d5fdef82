#pragma once
// CO2 as the Peng–Robinson real gas with a constant ideal-gas heat-capacity
// ratio, the fluid model the solver runs with (FLUID_MODEL= PR_GAS), so that
// its conserved fields can be read back and its results evaluated with the
// same model. Closed-form functions and bisections with fixed step limits.
//
// D. Peng, D. B. Robinson, "A New Two-Constant Equation of State",
// Ind. Eng. Chem. Fundam. 15 (1976) 59–64.
//
// Units: Pa, K, kg/m³, J/kg, J/(kg·K), m/s. The ideal-gas parts of u and s are
// zero at T = 0 and at T = 1 K, v − b = 1 m³/kg: only differences matter.
#include <optional>

struct PengRobinsonCO2 {
    double gamma = 1.23;                // ideal-gas heat-capacity ratio
    double R = 188.9241;                // J/(kg·K)
    double Tc = 304.1282;               // K
    double Pc = 7377300.0;              // Pa
    double omega = 0.22394;             // acentric factor
    double a = 0.45724 * 188.9241 * 188.9241 * 304.1282 * 304.1282 / 7377300.0; // Pa·m⁶/kg²
    double b = 0.07780 * 188.9241 * 304.1282 / 7377300.0;                       // m³/kg
    double k = 0.37464 + 1.54226 * 0.22394 - 0.26992 * 0.22394 * 0.22394;

    PengRobinsonCO2() = default;
    explicit PengRobinsonCO2(double gammaValue) : gamma(gammaValue) {}

    struct State {
        double rho = 0; // kg/m³
        double h = 0;   // J/kg
        double s = 0;   // J/(kg·K)
    };

    double pressure(double rho, double T) const;
    double internalEnergy(double rho, double T) const;
    double enthalpy(double rho, double T) const;
    double entropy(double rho, double T) const;
    // The root met first from the ideal-gas side; none when p is not above the
    // pressure at 1e-6 kg/m³.
    std::optional<double> density(double p, double T) const;
    std::optional<State> stateTP(double p, double T) const;
    // T with u(ρ, T) = u, bisected on 120…2500 K.
    double temperatureFromEnergy(double rho, double u) const;
    // T with s(density(p, T), T) = s, bisected around the guess.
    double temperaturePS(double p, double s, double guess) const;
    std::optional<double> enthalpyPS(double p, double s, double guess) const;
    // Never below 1 m/s.
    double soundSpeed(double rho, double T) const;

    // Heat-capacity ratio of the reference CO2 model's ideal gas at T (from
    // enthalpies at 1000 Pa, T ± 2 K); 1.23 when the reference model fails.
    static double idealGamma(double T);
};
