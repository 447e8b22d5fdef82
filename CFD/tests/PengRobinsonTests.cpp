// The Peng–Robinson CO2 model of the solver: its constants, the ideal-gas
// limit, identities between its functions, the inverse solvers' round trips
// and the speed of sound against an isentropic finite difference.
#include "CFD/PengRobinsonCO2.hpp"

#include <cmath>
#include <gtest/gtest.h>

#include "CFD/SU2Writer.hpp"

TEST(PengRobinsonCO2, Constants) {
    const PengRobinsonCO2 m(1.3);
    EXPECT_EQ(m.gamma, 1.3);
    EXPECT_EQ(m.R, 188.9241);
    EXPECT_EQ(m.Tc, 304.1282);
    EXPECT_EQ(m.Pc, 7377300.0);
    EXPECT_EQ(m.omega, 0.22394);
    EXPECT_NEAR(m.a, 204.61378006051507, 1e-12);
    EXPECT_NEAR(m.b, 0.0006059352331254572, 1e-18);
    EXPECT_NEAR(m.k, 0.7064774529578879, 1e-15);
}

TEST(PengRobinsonCO2, IdealGasLimit) {
    const PengRobinsonCO2 m(1.25);
    for (double T : {250.0, 300.0, 600.0, 1200.0}) {
        const double rho = 1e-3;
        EXPECT_NEAR(m.pressure(rho, T) / (rho * m.R * T), 1.0, 1e-5) << T;
    }
    const double ideal = 1e5 / (m.R * 300);
    const auto rho = m.density(1e5, 300);
    ASSERT_TRUE(rho);
    EXPECT_NEAR(*rho / ideal, 1.0, 0.01);
    EXPECT_GT(*rho, ideal); // attraction makes the real gas denser
}

TEST(PengRobinsonCO2, IdentitiesOverStates) {
    const PengRobinsonCO2 m(1.22);
    for (double T : {320.0, 450.0, 700.0, 1100.0}) {
        for (double p : {1e5, 2e6, 8e6, 2.5e7}) {
            SCOPED_TRACE(T);
            SCOPED_TRACE(p);
            const auto rho = m.density(p, T);
            ASSERT_TRUE(rho);
            EXPECT_NEAR(m.pressure(*rho, T), p, 1e-7 * p);
            EXPECT_DOUBLE_EQ(m.enthalpy(*rho, T), m.internalEnergy(*rho, T) + m.pressure(*rho, T) / *rho);
            const auto st = m.stateTP(p, T);
            ASSERT_TRUE(st);
            EXPECT_EQ(st->rho, *rho);
            EXPECT_EQ(st->h, m.enthalpy(*rho, T));
            EXPECT_EQ(st->s, m.entropy(*rho, T));
            // ρ → p → ρ
            EXPECT_NEAR(*m.density(m.pressure(*rho, T), T), *rho, 1e-8 * *rho);
            // (∂h/∂T)_p > 0 and s grows with T at constant p
            const auto hotter = m.stateTP(p, T + 1);
            EXPECT_GT(hotter->h, st->h);
            EXPECT_GT(hotter->s, st->s);
            // p, s → T
            EXPECT_NEAR(m.temperaturePS(p, st->s, 0.9 * T), T, 1e-6);
            EXPECT_NEAR(*m.enthalpyPS(p, st->s, 1.1 * T), st->h, 1e-3);
        }
    }
}

TEST(PengRobinsonCO2, TemperatureFromEnergyRoundTrip) {
    const PengRobinsonCO2 m(1.28);
    for (double rho : {0.5, 50.0, 300.0, 700.0})
        for (double T = 120; T <= 2500; T += 95.5) EXPECT_NEAR(m.temperatureFromEnergy(rho, m.internalEnergy(rho, T)), T, 1e-6) << rho;
    // Energies outside the range give the nearer end.
    EXPECT_NEAR(m.temperatureFromEnergy(50, m.internalEnergy(50, 100)), 120, 1e-5);
    EXPECT_NEAR(m.temperatureFromEnergy(50, m.internalEnergy(50, 4000)), 2500, 1e-5);
}

// c² = (∂p/∂ρ)_s, by a central difference along the isentrope through the state.
TEST(PengRobinsonCO2, SoundSpeedAgainstIsentropicDifference) {
    const PengRobinsonCO2 m(1.24);
    auto isentropeT = [&](double rho, double s) {
        double lo = 150, hi = 3000;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (m.entropy(rho, mid) < s ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    for (double T : {350.0, 500.0, 900.0}) {
        for (double rho : {1.0, 80.0, 250.0}) {
            const double s = m.entropy(rho, T);
            const double d = 1e-4 * rho;
            const double c2 = (m.pressure(rho + d, isentropeT(rho + d, s)) - m.pressure(rho - d, isentropeT(rho - d, s))) / (2 * d);
            EXPECT_NEAR(m.soundSpeed(rho, T), std::sqrt(c2), 1e-4 * std::sqrt(c2)) << T << " " << rho;
        }
    }
    // Inside the unstable part of the two-phase dome the model gives no sound
    // speed; the floor is 1 m/s.
    EXPECT_EQ(m.soundSpeed(400, 200), 1.0);
}

TEST(PengRobinsonCO2, DensityEdges) {
    const PengRobinsonCO2 m(1.25);
    // At or below the pressure of 1e-6 kg/m³ there is no density.
    const double pLow = m.pressure(1e-6, 300);
    EXPECT_FALSE(m.density(pLow, 300));
    EXPECT_FALSE(m.density(0.5 * pLow, 300));
    EXPECT_FALSE(m.stateTP(0.5 * pLow, 300));
    EXPECT_FALSE(m.enthalpyPS(0.0, 10.0, 300));
    EXPECT_TRUE(m.density(2 * pLow, 300));
    // Near the critical point and far above it the bracket grows by 1.3 but
    // never past the co-volume limit.
    for (double p : {7.4e6, 1e8, 1e9, 1e11}) {
        const auto rho = m.density(p, 305);
        ASSERT_TRUE(rho);
        EXPECT_LE(*rho, 0.999 * 0.999 / m.b);
        if (p < 1e10) {
            EXPECT_NEAR(m.pressure(*rho, 305), p, 1e-6 * p);
        }
    }
}

TEST(PengRobinsonCO2, IdealGamma) {
    const double g = PengRobinsonCO2::idealGamma(592.5);
    EXPECT_GT(g, 1.15);
    EXPECT_LT(g, 1.3);
    // The ratio the case files give the solver for the same mean temperature.
    EXPECT_EQ(SU2Writer::gasProperties(600, 8e6).gamma, g);
    EXPECT_GT(PengRobinsonCO2::idealGamma(300), g); // CO2's cp grows with temperature
    EXPECT_EQ(PengRobinsonCO2::idealGamma(3000), 1.23);
    EXPECT_EQ(PengRobinsonCO2::idealGamma(100), 1.23);
}
