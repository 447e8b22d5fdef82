#pragma once
// Transport properties of CO2 as functions of temperature and density, SI units.
//
// Viscosity: Laesecke & Muzny (2017), "Reference Correlation for the Viscosity
// of Carbon Dioxide", J. Phys. Chem. Ref. Data 46, 013107.
// Thermal conductivity: Huber, Sykioti, Assael & Perkins (2016), "Reference
// Correlation of the Thermal Conductivity of Carbon Dioxide from the Triple
// Point to 1100 K and up to 200 MPa", J. Phys. Chem. Ref. Data 45, 013102,
// with its simplified Olchowy-Sengers critical enhancement.
//
// None of these functions checks a range or throws: they are evaluated for
// every single-phase state the constructors accept and extrapolate beyond the
// ranges of the publications. All are pure and safe from any thread.

namespace CO2 {

// Dynamic viscosity eta(T, rho) in Pa·s: dilute gas + initial-density term +
// residual. T in K, rho in kg/m³.
double viscosity(double T, double rho);

// Zero-density limit eta0(T) of the viscosity, Pa·s.
double viscosityDiluteGas(double T);

// Dilute-gas thermal conductivity lambda0(T), W/(m·K).
double conductivityDiluteGas(double T);

// Residual (background) thermal conductivity, W/(m·K).
double conductivityBackground(double T, double rho);

// Critical enhancement of the thermal conductivity, W/(m·K), at (T, rho) from
// the equation-of-state properties of the same state: cp and cv in J/(kg·K),
// dpdrho = (dp/drho)_T in Pa·m³/kg and eta the total viscosity in Pa·s.
// Exactly 0 far from the critical point.
double conductivityCritical(double T, double rho, double cp, double cv, double dpdrho, double eta);

// Total thermal conductivity lambda0 + background + critical enhancement,
// W/(m·K), with the state's cp, cv, (dp/drho)_T and total viscosity as above.
double conductivity(double T, double rho, double cp, double cv, double dpdrho, double eta);

// Total thermal conductivity at (T, rho), W/(m·K), taking cp, cv, (dp/drho)_T
// from the equation of state and eta from viscosity(T, rho). For callers that
// have no state at hand; the state constructors use the overload above.
double conductivity(double T, double rho);

} // namespace CO2
