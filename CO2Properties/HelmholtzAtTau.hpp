#pragma once
// The Helmholtz energy at one inverse reduced temperature, with everything
// that depends on tau alone formed once: the ideal part (but ln delta) and the
// tau factors of every separable residual term. Solvers that vary the density
// at a fixed temperature (the density and saturation solves) evaluate each
// iterate at the cost of its delta factors only.
#include <array>

#include "CO2Properties/Dual.hpp"
#include "CO2Properties/Helmholtz.hpp"

namespace CO2 {

// The sums of n tau^t over the polynomial and exponential terms that share a
// delta factor (at most 34 groups), and n tau^t exp(-beta (tau - gamma)^2) of
// the 5 Gaussian terms with their exponents, as duals in tau.
struct TauFactors {
    double tau = 0;
    std::array<DualTau, 34> poly{};
    std::array<DualTau, 5> gauss{};
    std::array<double, 5> gaussExponent{};
};

TauFactors tauFactors(double tau);

class HelmholtzAtTau {
public:
    explicit HelmholtzAtTau(double tau);

    double tau() const { return factors_.tau; }
    // phir, phir_d and phir_dd at delta (the other fields 0), as
    // HelmholtzDerivatives::evaluateDelta.
    HelmholtzDerivatives deltaDerivatives(double delta) const;
    // All nine, as HelmholtzDerivatives::evaluate.
    HelmholtzDerivatives evaluate(double delta) const;
    // phir_d and phir_dd in the limit delta -> 0 (the second and third virial
    // coefficients times rhoc and rhoc^2) from the polynomial terms; the
    // Gaussian and non-analytic terms add less than 1e-4 there and are left
    // out. For start values only.
    struct Virial {
        double phir_d = 0;
        double phir_dd = 0;
    };
    Virial lowDensityLimit() const;

private:
    TauFactors factors_;
    double phi0WithoutLnDelta_ = 0;
    double phi0_t_ = 0;
    double phi0_tt_ = 0;
};

// CO2::core at (T, rho) with the tau parts of `at`, which must belong to T.
Core core(double T, double rho, const HelmholtzAtTau& at);

} // namespace CO2
