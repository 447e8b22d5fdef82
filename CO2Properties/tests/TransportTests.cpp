#include "CO2Properties/Transport.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct TransportCase {
    double T;         // K
    double rho;       // kg/m³
    double expected;  // µPa·s for viscosity, mW/(m·K) for conductivity
};

// Check values of Laesecke & Muzny (2017), J. Phys. Chem. Ref. Data 46,
// 013107, Table 8 (computed with the Span-Wagner equation of state). The
// zero-density rows are evaluated at a vanishing density.
const TransportCase viscosityChecks[] = {
    {100.0, 0.0, 5.3757},   {2000.0, 0.0, 66.079},   {10000.0, 0.0, 176.20},
    {220.0, 3.0, 11.104},   {225.0, 1150.0, 222.18}, {300.0, 65.0, 15.563},
    {300.0, 1400.0, 505.94}, {700.0, 100.0, 33.112}, {700.0, 1200.0, 229.80},
};

TEST(Transport, ViscosityMatchesLaeseckeMuznyCheckValues) {
    for (const auto& c : viscosityChecks) {
        const double eta = CO2::viscosity(c.T, c.rho) * 1e6;
        // The check values carry five significant digits.
        EXPECT_NEAR(eta, c.expected, 2.5e-5 * c.expected) << c.T << " K, " << c.rho << " kg/m³";
    }
}

// Check values of Huber et al. (2016), J. Phys. Chem. Ref. Data 45, 013102,
// Table 7, with the critical enhancement (310 K, 400 kg/m³ lies near the
// critical point, where it is a large part of the total).
const TransportCase conductivityChecks[] = {
    {250.0, 0.0, 12.99},
    {250.0, 2.0, 13.05},
    {250.0, 1058.0, 140.00},
    {310.0, 400.0, 73.04},
};

TEST(Transport, ConductivityMatchesHuberCheckValues) {
    for (const auto& c : conductivityChecks) {
        const double rho = c.rho > 0.0 ? c.rho : 1e-9;
        const double lambda = CO2::conductivity(c.T, rho) * 1e3;
        // The check values carry four significant digits.
        EXPECT_NEAR(lambda, c.expected, 0.006) << c.T << " K, " << c.rho << " kg/m³";
    }
}

TEST(Transport, LowDensityTendsToTheDiluteGas) {
    for (double T : {220.0, 300.0, 800.0, 2000.0}) {
        const double rho = 1e-8;
        EXPECT_NEAR(CO2::viscosity(T, rho), CO2::viscosityDiluteGas(T), 1e-9 * CO2::viscosityDiluteGas(T));
        EXPECT_NEAR(CO2::conductivity(T, rho), CO2::conductivityDiluteGas(T),
                    1e-9 * CO2::conductivityDiluteGas(T));
        EXPECT_NEAR(CO2::conductivityBackground(T, rho), 0.0, 1e-12);
    }
}

TEST(Transport, CriticalEnhancementVanishesFarFromTheCriticalPoint) {
    // Hot, dilute and dense states where the susceptibility difference is
    // negative or the correlation length negligible.
    const struct { double T, rho; } far[] = {{1000.0, 50.0}, {2000.0, 500.0}, {500.0, 1e-3}, {250.0, 1e-6}};
    for (const auto& s : far) {
        const double total = CO2::conductivity(s.T, s.rho);
        const double background = CO2::conductivityDiluteGas(s.T) + CO2::conductivityBackground(s.T, s.rho);
        EXPECT_EQ(total, background) << s.T << " K, " << s.rho << " kg/m³";
    }
}

TEST(Transport, CriticalEnhancementDominatesNearTheCriticalPoint) {
    for (double T : {304.1282, 304.13, 304.2, 305.0}) {
        const double rho = 467.6;
        const double total = CO2::conductivity(T, rho);
        const double background = CO2::conductivityDiluteGas(T) + CO2::conductivityBackground(T, rho);
        ASSERT_TRUE(std::isfinite(total)) << T;
        EXPECT_GT(total - background, background) << T;
    }
}

TEST(Transport, FiniteAndPositiveOverTheWholeAcceptedRange) {
    // The constructors accept 216.592-2000 K up to 8e8 Pa (about 1603 kg/m³);
    // the correlations extrapolate there and must never give NaN.
    for (double T = 216.592; T <= 2000.0; T *= 1.03)
        for (double rho = 1e-6; rho <= 1650.0; rho *= 1.2) {
            const double eta = CO2::viscosity(T, rho);
            const double lambda = CO2::conductivity(T, rho);
            ASSERT_TRUE(std::isfinite(eta) && eta > 0.0) << T << " K, " << rho << " kg/m³";
            ASSERT_TRUE(std::isfinite(lambda) && lambda > 0.0) << T << " K, " << rho << " kg/m³";
        }
}

} // namespace
