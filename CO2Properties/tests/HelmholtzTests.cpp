#include <gtest/gtest.h>

#include <cmath>

#include "CO2Properties/Helmholtz.hpp"
#include "CO2Properties/HelmholtzAtTau.hpp"

// Fixtures of the equation of state at (T, rho): Span & Wagner (1996) with the
// IIR reference state (h = 200 kJ/kg, s = 1 kJ/(kg K), saturated liquid at 273.15 K).
TEST(Helmholtz, CoreFixtures) {
    struct Case {
        double T, rho, p, h, s;
    };
    const Case cases[] = {
        {400.0, 300.0, 16.43676e6, 502540.7, 1857.062},
        {310.0, 700.0, 10.3285e6, 294636.0, 1295.62},
    };
    for (const Case& c : cases) {
        const CO2::Core k = CO2::core(c.T, c.rho);
        EXPECT_NEAR(k.p, c.p, 1e-5 * c.p) << c.T;
        EXPECT_NEAR(k.h, c.h, 1e-5 * c.h) << c.T;
        EXPECT_NEAR(k.s, c.s, 1e-5 * c.s) << c.T;
    }
}

TEST(Helmholtz, CriticalDensityIsFinite) {
    for (double T : {CO2::Tc, 305.0, 250.0, 1000.0}) {
        const CO2::Core k = CO2::core(T, CO2::rhoc);
        EXPECT_TRUE(std::isfinite(k.p) && std::isfinite(k.h) && std::isfinite(k.s) &&
                    std::isfinite(k.cp) && std::isfinite(k.cv) && std::isfinite(k.w))
            << T;
    }
}

TEST(Helmholtz, IntegerPower) {
    EXPECT_EQ(CO2::integerPower(1.5, 0), 1.0);
    EXPECT_EQ(CO2::integerPower(2.0, 10), 1024.0);
    EXPECT_EQ(CO2::integerPower(2.0, -3), 0.125);
    EXPECT_DOUBLE_EQ(CO2::integerPower(0.9, 16), std::pow(0.9, 16));
}

// The dual numbers reproduce central finite differences of the residual part.
TEST(Helmholtz, DerivativesMatchFiniteDifferences) {
    const double points[][2] = {{0.3, 0.7}, {1.2, 1.05}, {2.4, 1.3}, {1.05, 1.01}, {0.05, 0.2}, {3.3, 1.39}};
    for (const auto& pt : points) {
        const double d = pt[0];
        const double t = pt[1];
        const HelmholtzDerivatives f = HelmholtzDerivatives::evaluate(d, t);
        const double e = 1e-5;
        const auto phir = [](double dd, double tt) { return HelmholtzDerivatives::evaluate(dd, tt).phir; };
        const auto phir_d = [](double dd, double tt) { return HelmholtzDerivatives::evaluate(dd, tt).phir_d; };
        const auto phir_t = [](double dd, double tt) { return HelmholtzDerivatives::evaluate(dd, tt).phir_t; };
        const auto phi0 = [](double dd, double tt) { return HelmholtzDerivatives::evaluate(dd, tt).phi0; };
        const auto phi0_t = [](double dd, double tt) { return HelmholtzDerivatives::evaluate(dd, tt).phi0_t; };
        const double scale = 1e-6 * (1.0 + std::fabs(f.phir_dd) + std::fabs(f.phir_tt));
        EXPECT_NEAR(f.phir_d, (phir(d + e, t) - phir(d - e, t)) / (2 * e), scale) << d << " " << t;
        EXPECT_NEAR(f.phir_t, (phir(d, t + e) - phir(d, t - e)) / (2 * e), scale) << d << " " << t;
        EXPECT_NEAR(f.phir_dd, (phir_d(d + e, t) - phir_d(d - e, t)) / (2 * e), scale) << d << " " << t;
        EXPECT_NEAR(f.phir_tt, (phir_t(d, t + e) - phir_t(d, t - e)) / (2 * e), scale) << d << " " << t;
        EXPECT_NEAR(f.phir_dt, (phir_d(d, t + e) - phir_d(d, t - e)) / (2 * e), scale) << d << " " << t;
        EXPECT_NEAR(f.phi0_t, (phi0(d, t + e) - phi0(d, t - e)) / (2 * e), 1e-6) << d << " " << t;
        EXPECT_NEAR(f.phi0_tt, (phi0_t(d, t + e) - phi0_t(d, t - e)) / (2 * e), 1e-6) << d << " " << t;
        // The density-only evaluation gives the same delta derivatives.
        const HelmholtzDerivatives g = HelmholtzDerivatives::evaluateDelta(d, t);
        EXPECT_DOUBLE_EQ(g.phir, f.phir);
        EXPECT_DOUBLE_EQ(g.phir_d, f.phir_d);
        EXPECT_DOUBLE_EQ(g.phir_dd, f.phir_dd);
    }
}

TEST(Helmholtz, DeltaNearOneIsShifted) {
    EXPECT_EQ(HelmholtzDerivatives::evaluate(1.0, 1.0), HelmholtzDerivatives::evaluate(1.000000001, 1.0));
    EXPECT_EQ(HelmholtzDerivatives::evaluate(1.0 + 5e-10, 0.8),
              HelmholtzDerivatives::evaluate(1.000000001, 0.8));
}

// The publication's own reference is h = 0 and s = 0 for the ideal gas at
// 298.15 K and 0.101325 MPa; the offsets of the ideal part move every
// enthalpy by 506.78 kJ/kg and every entropy by 2.739 kJ/(kg K) above it.
TEST(Helmholtz, ReferenceOffsets) {
    const double T = 298.15;
    const double tau = CO2::Tc / T;
    const double rho = 101325.0 / (CO2::R * T);
    const HelmholtzDerivatives f = HelmholtzDerivatives::evaluate(rho / CO2::rhoc, tau);
    EXPECT_NEAR(CO2::R * T * (1.0 + tau * f.phi0_t), 506780.0, 0.5);
    EXPECT_NEAR(CO2::R * (tau * f.phi0_t - f.phi0), 2739.0, 0.01);
}

// Far into the gas p approaches rho R T and cp - cv approaches R.
TEST(Helmholtz, IdealGasLimitAndSpeedOfSound) {
    const CO2::Core c = CO2::core(500.0, 1e-6);
    EXPECT_NEAR(c.p / (c.rho * CO2::R * c.T), 1.0, 1e-9);
    EXPECT_NEAR(c.cp - c.cv, CO2::R, 1e-6);
    EXPECT_NEAR(c.w, std::sqrt(c.cp / c.cv * CO2::R * 500.0), 1e-6);
    // Inside the unstable part of the dome the radicand is negative: w = 0.
    const CO2::Core unstable = CO2::core(250.0, 350.0);
    EXPECT_LT(unstable.dpdrho, 0.0);
    EXPECT_EQ(unstable.w, 0.0);
}

// The low-density limit used for gas start densities agrees with the full
// residual part as delta goes to 0, across the temperature range.
TEST(Helmholtz, LowDensityLimitMatchesTheFullEquation) {
    for (double T : {216.592, 250.0, 300.0, 304.1282, 350.0, 600.0, 2000.0}) {
        const double tau = CO2::Tc / T;
        const CO2::HelmholtzAtTau::Virial v = CO2::HelmholtzAtTau(tau).lowDensityLimit();
        const double d = 1e-7;
        const HelmholtzDerivatives f = HelmholtzDerivatives::evaluate(d, tau);
        EXPECT_NEAR(v.phir_d, f.phir_d, 1e-4 * (1.0 + std::fabs(f.phir_d))) << T;
        EXPECT_NEAR(v.phir_dd, f.phir_dd, 1e-4 * (1.0 + std::fabs(f.phir_dd))) << T;
    }
}
