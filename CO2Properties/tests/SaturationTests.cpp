#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/Saturation.hpp"

// Vapour pressure and coexisting densities on the Span-Wagner equation, as
// tabulated for the saturated states by Span & Wagner (1996), and at 273.15 K
// as in the IIR-referenced R744 tables.
TEST(Saturation, FiguresAtThreeTemperatures) {
    struct Case {
        double T, p, rhoL, rhoV;
    };
    const Case cases[] = {
        {250.0, 1.7850e6, 1045.97, 46.644},
        {273.15, 3.4851e6, 927.43, 97.647},
        {300.0, 6.7131e6, 679.24, 268.58},
    };
    for (const Case& c : cases) {
        const CO2Saturation sat = CO2::saturationAtT(c.T);
        EXPECT_NEAR(sat.p, c.p, 1e-4 * c.p) << c.T;
        EXPECT_NEAR(sat.liquid.rho, c.rhoL, 0.006) << c.T;
        EXPECT_NEAR(sat.vapor.rho, c.rhoV, 0.006) << c.T;
        // Equal pressure and Gibbs energy of both phases.
        const CO2::Core L = CO2::core(c.T, sat.liquid.rho);
        const CO2::Core V = CO2::core(c.T, sat.vapor.rho);
        EXPECT_NEAR(L.p, V.p, 1e-8 * sat.p);
        EXPECT_NEAR(L.h - c.T * L.s, V.h - c.T * V.s, 1e-6);
    }
}

// The IIR reference state: saturated liquid at 273.15 K.
TEST(Saturation, ReferenceState) {
    const CO2Saturation sat = CO2::saturationAtT(273.15);
    EXPECT_NEAR(sat.liquid.h, 200000.0, 1e-3);
    EXPECT_NEAR(sat.liquid.s, 1000.0, 1e-6);
}

TEST(Saturation, RecordShape) {
    const CO2Saturation sat = CO2::saturationAtT(260.0);
    EXPECT_EQ(sat.T, 260.0);
    EXPECT_EQ(sat.liquid.phase, CO2Phase::liquid);
    EXPECT_EQ(sat.vapor.phase, CO2Phase::gas);
    EXPECT_EQ(sat.liquid.quality, 0.0);
    EXPECT_EQ(sat.vapor.quality, 1.0);
    // Both states carry the record's vapour pressure, not their EOS pressure.
    EXPECT_EQ(sat.liquid.p, sat.p);
    EXPECT_EQ(sat.vapor.p, sat.p);
    EXPECT_TRUE(sat.liquid.viscosity && sat.liquid.conductivity && sat.vapor.viscosity &&
                sat.vapor.conductivity && sat.liquid.cp && sat.vapor.jouleThomson);
}

TEST(Saturation, NearTheCriticalPoint) {
    // 2e-4 K below Tc the equilibrium is still iterated: the pressure differs
    // from the ancillary one.
    const CO2::SaturationSolution iterated = CO2::saturationSolveT(304.128);
    EXPECT_NE(iterated.p, CO2::ancillaryPsat(304.128));
    EXPECT_GT(iterated.rhoL, iterated.rhoV);
    EXPECT_NEAR(CO2::pressure(304.128, iterated.rhoL), CO2::pressure(304.128, iterated.rhoV), 1e-2);
    // 5e-7 K below Tc the ancillaries are returned as they stand.
    const double T = 304.1281995;
    const CO2::SaturationSolution direct = CO2::saturationSolveT(T);
    EXPECT_EQ(direct.p, CO2::ancillaryPsat(T));
    EXPECT_EQ(direct.rhoL, CO2::ancillaryLiquidDensity(T));
    EXPECT_EQ(direct.rhoV, CO2::ancillaryVaporDensity(T));
    // Pressures up to just below pc give ancillary-based values, not errors.
    for (double p : {7.377e6, 7377299.0, 7377299.999}) {
        const double Tsat = CO2::saturationTemperature(p);
        EXPECT_TRUE(Tsat > 304.12 && Tsat < CO2::Tc) << p;
        EXPECT_NO_THROW(CO2::saturationAtP(p)) << p;
    }
}

TEST(Saturation, ByPressureReproducesTheVapourPressure) {
    for (double p : {517949.48205, 6e5, 1e6, 2.5e6, 5e6, 7e6, 7.3e6}) {
        const double T = CO2::saturationTemperature(p);
        const CO2Saturation sat = CO2::saturationAtP(p);
        EXPECT_EQ(sat.T, T);
        // The lowest pressure lies just below the EOS vapour pressure at the
        // triple point; its temperature is held at the triple point.
        if (p < CO2::ptriple) {
            EXPECT_EQ(T, CO2::Ttriple);
            continue;
        }
        EXPECT_NEAR(sat.p, p, 1e-9 * p) << p;
        EXPECT_NEAR(CO2::saturationAtT(T).p, p, 1e-9 * p) << p;
    }
}

// The saturation solved by pressure is an equilibrium in its own right: its
// stored states have the pressure asked for and equal Gibbs energies, and
// they are the states of the equation at their (T, rho), on both sides of
// the pressure where the solve changes method near the critical point.
TEST(Saturation, ByPressureStatesAreInEquilibrium) {
    for (double p : {5.2e5, 8e5, 1.5e6, 3.3e6, 4.9e6, 6.2e6, 7.1e6, 7.299e6, 7.3e6, 7.33e6, 7.37e6}) {
        SCOPED_TRACE(p);
        const CO2::SatCore sat = CO2::saturationCoreAtP(p);
        const CO2::Core L = CO2::core(sat.T, sat.L.rho);
        const CO2::Core V = CO2::core(sat.T, sat.V.rho);
        EXPECT_EQ(sat.L.T, sat.T);
        EXPECT_EQ(sat.V.T, sat.T);
        EXPECT_NEAR(L.p, p, 1e-9 * p);
        EXPECT_NEAR(V.p, p, 1e-9 * p);
        const double tolerance = 1e-9 * std::fabs(L.h - V.h);
        EXPECT_NEAR(L.h - sat.T * L.s, V.h - sat.T * V.s, tolerance);
        for (const auto& [stored, formed] : {std::pair{sat.L, L}, std::pair{sat.V, V}}) {
            EXPECT_NEAR(stored.h, formed.h, 1e-9 * std::fabs(formed.h));
            EXPECT_NEAR(stored.s, formed.s, 1e-9 * std::fabs(formed.s));
            EXPECT_NEAR(stored.u, formed.u, 1e-9 * std::fabs(formed.u));
        }
        // The temperature solve agrees.
        EXPECT_NEAR(CO2::saturationSolveT(sat.T).p, p, 1e-9 * p);
    }
}

// A two-phase (p, h) or (p, s) full state is mixed from the saturation its
// light state found; it matches the mixture at its temperature and quality.
TEST(Saturation, TwoPhaseFullStateMatchesTheMixture) {
    for (double p : {7e5, 2.2e6, 4.4e6, 6.6e6, 7.31e6}) {
        for (double x : {0.05, 0.5, 0.95}) {
            SCOPED_TRACE("p = " + std::to_string(p) + ", x = " + std::to_string(x));
            // A pressure the cache has not seen.
            const double at = p * (1 + 1e-7 * x);
            const CO2::SatCore sat = CO2::saturationCoreAtP(at);
            const double h = (1 - x) * sat.L.h + x * sat.V.h;
            const double s = (1 - x) * sat.L.s + x * sat.V.s;
            for (const CO2State& full : {CO2::statePH(at, h), CO2::statePS(at, s)}) {
                const CO2State mixed = CO2::stateTX(full.T, *full.quality);
                EXPECT_EQ(full.phase, CO2Phase::twoPhase);
                EXPECT_EQ(full.T, sat.T);
                EXPECT_NEAR(*full.quality, x, 1e-12);
                EXPECT_NEAR(full.p, mixed.p, 1e-9 * p);
                EXPECT_NEAR(full.rho, mixed.rho, 1e-9 * mixed.rho);
                EXPECT_NEAR(full.h, mixed.h, 1e-9 * std::fabs(mixed.h));
                EXPECT_NEAR(full.s, mixed.s, 1e-9 * std::fabs(mixed.s));
                EXPECT_NEAR(full.u, mixed.u, 1e-9 * std::fabs(mixed.u));
            }
        }
    }
}

TEST(Saturation, CacheByExactPressure) {
    const double p = 4.321e6;
    const CO2::SatCore first = CO2::saturationCoreAtP(p);
    const std::size_t size = CO2::saturationCacheSize();
    const CO2::SatCore second = CO2::saturationCoreAtP(p);
    EXPECT_EQ(first, second);
    EXPECT_EQ(CO2::saturationCacheSize(), size);
    EXPECT_EQ(second.p, p);
    // One bit away is another key: solved again and stored.
    const double next = std::nextafter(p, 1e9);
    const CO2::SatCore other = CO2::saturationCoreAtP(next);
    EXPECT_EQ(other.p, next);
    EXPECT_EQ(CO2::saturationCacheSize(), size + 1);
}

TEST(Saturation, CacheEmptiesItselfAbove4096Entries) {
    // Fill the cache to 4097 distinct pressures; the next new pressure empties
    // it before it is stored.
    double p = 2e6;
    while (CO2::saturationCacheSize() < 4097) {
        CO2::saturationCoreAtP(p);
        p += 100.0;
    }
    EXPECT_EQ(CO2::saturationCacheSize(), 4097u);
    CO2::saturationCoreAtP(6.5e6 + 0.25);
    EXPECT_EQ(CO2::saturationCacheSize(), 1u);
}
