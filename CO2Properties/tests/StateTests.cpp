// Density solve and the states from (T, p), (T, rho), (T, x) and (p, x).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/DensitySolve.hpp"
#include "CO2Properties/Helmholtz.hpp"
#include "CO2Properties/Saturation.hpp"

TEST(DensitySolve, ExtremesOfTheRange) {
    // The densest state of the range lies inside the liquid bracket.
    const CO2::DensityResult densest = CO2::densityTP(CO2::Ttriple, 8e8);
    EXPECT_TRUE(densest.liquidSide);
    EXPECT_NEAR(densest.rho, 1603.0, 2.0);
    EXPECT_NEAR(CO2::densityTP(300.0, 8e8).rho, 1520.0, 2.0);
    // Hot and thin: close to the ideal gas.
    const double rho = CO2::densityTP(2000.0, 1000.0).rho;
    EXPECT_NEAR(rho, 1000.0 / (CO2::R * 2000.0), 1e-5 * rho);
    EXPECT_NEAR(CO2::pressure(2000.0, rho), 1000.0, 1e-9);
    EXPECT_NEAR(CO2::pressure(CO2::Tmax, CO2::densityTP(CO2::Tmax, 8e8).rho), 8e8, 1.0);
}

// Near the vapour pressure the branch follows the full saturation solve.
TEST(DensitySolve, BranchNearTheSaturationLine) {
    for (double T : {230.0, 260.0, 290.0, 303.9, 304.0}) {
        const CO2::SaturationSolution sat = CO2::saturationSolveT(T);
        for (double factor : {0.995, 0.9999, 1.0001, 1.005}) {
            const double p = factor * sat.p;
            const CO2::DensityResult result = CO2::densityTP(T, p);
            EXPECT_EQ(result.liquidSide, p > sat.p) << T << " " << factor;
            if (result.liquidSide) {
                EXPECT_GE(result.rho, sat.rhoL);
            } else {
                EXPECT_LE(result.rho, sat.rhoV);
            }
            EXPECT_NEAR(CO2::pressure(T, result.rho), p, 1e-9 * p);
        }
    }
}

TEST(DensitySolve, StartDensity) {
    const double T = 350.0;
    const double p = 8e6;
    const double rho = CO2::densityTP(T, p).rho;
    // A good start inside the bracket gives the same root; one at a bracket
    // end (the upper end 1800 here) is ignored.
    EXPECT_NEAR(CO2::densityTP(T, p, 0.999 * rho).rho, rho, 1e-10 * rho);
    EXPECT_NEAR(CO2::densityTP(T, p, 1800.0).rho, rho, 1e-10 * rho);
    EXPECT_NEAR(CO2::densityTP(T, p, 1e-10).rho, rho, 1e-10 * rho);
}

TEST(StateTP, PhasesAndFields) {
    struct Case {
        double T, p;
        CO2Phase phase;
    };
    const Case cases[] = {
        {250.0, 1e6, CO2Phase::gas},
        {250.0, 5e6, CO2Phase::liquid},
        {300.0, 8e6, CO2Phase::supercriticalLiquid},
        {350.0, 5e6, CO2Phase::supercriticalGas},
        {CO2::Tc, CO2::pc, CO2Phase::supercritical},
        {800.0, 2.5e7, CO2Phase::supercritical},
    };
    for (const Case& c : cases) {
        const CO2Thermo thermo = CO2::thermoTP(c.T, c.p);
        const CO2State state = CO2::stateTP(c.T, c.p);
        EXPECT_EQ(thermo.phase, c.phase) << c.T << " " << c.p;
        EXPECT_EQ(state.phase, c.phase);
        EXPECT_EQ(thermo.p, c.p);
        EXPECT_EQ(state.p, c.p);
        EXPECT_EQ(state.rho, thermo.rho);
        EXPECT_EQ(state.h, thermo.h);
        EXPECT_EQ(state.cp, thermo.cp);
        EXPECT_FALSE(thermo.quality || state.quality);
        EXPECT_TRUE(state.cv && state.speedOfSound && state.viscosity && state.conductivity &&
                    state.drhodpT && state.jouleThomson);
    }
}

// Thermodynamic identities over a spread of states: h = u + p/rho,
// cp = (dh/dT)_p, drhodpT = 1/(dp/drho)_T, and the Joule-Thomson coefficient
// equals (dT/dp)_h.
TEST(StateTP, Identities) {
    for (double T : {230.0, 290.0, 310.0, 400.0, 900.0}) {
        for (double p : {1e6, 7.5e6, 2e7, 1e8}) {
            if (T < 240.0 && p < 2e6) continue;
            const CO2State s = CO2::stateTP(T, p);
            EXPECT_NEAR(s.h, s.u + p / s.rho, 1e-6 * std::fabs(s.h)) << T << " " << p;
            const double dT = 1e-3;
            const double cp = (CO2::thermoTP(T + dT, p).h - CO2::thermoTP(T - dT, p).h) / (2 * dT);
            EXPECT_NEAR(*s.cp, cp, 1e-5 * cp) << T << " " << p;
            const double dp = 1e-5 * p;
            const double drho = (CO2::thermoTP(T, p + dp).rho - CO2::thermoTP(T, p - dp).rho) / (2 * dp);
            EXPECT_NEAR(*s.drhodpT, drho, 1e-5 * drho) << T << " " << p;
            const double dh = s.h - CO2::thermoTP(T, p + dp).h;  // h at p + dp shifted back by T
            const double jt = dh / *s.cp / dp;
            EXPECT_NEAR(*s.jouleThomson, jt, 1e-3 * std::fabs(jt) + 1e-12) << T << " " << p;
        }
    }
}

// Far into the gas p approaches rho R T and cp - cv approaches R. (The
// Joule-Thomson coefficient tends to (T dB/dT - B)/cp of the second virial
// coefficient, not to 0; the identity test above covers it.)
TEST(StateTP, IsTheCompletedThermoState) {
    for (const auto& [T, p] : {std::pair{250.0, 1e6}, std::pair{260.0, 1e7}, std::pair{600.0, 2e7}, std::pair{305.0, 7.4e6}}) {
        EXPECT_EQ(CO2::stateTP(T, p), CO2::stateFromThermo(CO2::thermoTP(T, p))) << T << " " << p;
    }
}

TEST(StateTP, IdealGasLimit) {
    for (double T : {250.0, 600.0, 1500.0}) {
        const CO2State s = CO2::stateTP(T, 0.01);
        EXPECT_NEAR(s.Z(), 1.0, 1e-7) << T;
        EXPECT_NEAR(*s.cp - *s.cv, CO2::R, 1e-6 * CO2::R) << T;
    }
}

TEST(StateTRho, SinglePhaseAndTwoPhase) {
    const double T = 280.0;
    const CO2::SaturationSolution sat = CO2::saturationSolveT(T);

    const CO2State liquid = CO2::stateTRho(T, sat.rhoL);
    EXPECT_EQ(liquid.phase, CO2Phase::liquid);
    EXPECT_FALSE(liquid.quality);
    EXPECT_NEAR(liquid.p, CO2::pressure(T, sat.rhoL), 1e-9 * liquid.p);

    const double rho = 400.0;
    const CO2State wet = CO2::stateTRho(T, rho);
    EXPECT_EQ(wet.phase, CO2Phase::twoPhase);
    ASSERT_TRUE(wet.quality);
    EXPECT_NEAR(wet.rho, rho, 1e-10 * rho);
    EXPECT_EQ(wet.p, sat.p);
    EXPECT_FALSE(wet.cp || wet.viscosity || wet.conductivity || wet.speedOfSound);

    EXPECT_EQ(CO2::stateTRho(T, sat.rhoV).phase, CO2Phase::gas);
    EXPECT_EQ(CO2::stateTRho(T, 1100.0).phase, CO2Phase::supercriticalLiquid);  // far above pc
    EXPECT_EQ(CO2::stateTRho(400.0, 300.0).phase, CO2Phase::supercritical);
    EXPECT_EQ(CO2::stateTRho(400.0, 30.0).phase, CO2Phase::supercriticalGas);
    // The critical density itself is evaluated, finitely, at Tc.
    const CO2State critical = CO2::stateTRho(CO2::Tc, CO2::rhoc);
    EXPECT_TRUE(std::isfinite(critical.p) && std::isfinite(critical.h) && std::isfinite(*critical.cp));
}

TEST(StateTX, MixtureAndItsEnds) {
    const double T = 260.0;
    const CO2Saturation sat = CO2::saturationAtT(T);
    const CO2State dry = CO2::stateTX(T, 1.0);
    const CO2State wet = CO2::stateTX(T, 0.0);
    EXPECT_EQ(dry.phase, CO2Phase::twoPhase);
    EXPECT_EQ(wet.phase, CO2Phase::twoPhase);
    EXPECT_NEAR(dry.rho, sat.vapor.rho, 1e-12 * sat.vapor.rho);
    EXPECT_NEAR(wet.rho, sat.liquid.rho, 1e-12 * sat.liquid.rho);
    const CO2State half = CO2::stateTX(T, 0.5);
    EXPECT_EQ(half.p, sat.p);
    EXPECT_NEAR(half.h, 0.5 * (sat.liquid.h + sat.vapor.h), 1e-9 * half.h);
    EXPECT_NEAR(half.s, 0.5 * (sat.liquid.s + sat.vapor.s), 1e-9 * half.s);
    EXPECT_NEAR(1.0 / half.rho, 0.5 * (1.0 / sat.liquid.rho + 1.0 / sat.vapor.rho), 1e-12);
    EXPECT_EQ(half.quality, 0.5);
    EXPECT_FALSE(half.cp || half.cv || half.speedOfSound || half.viscosity || half.conductivity ||
                 half.drhodpT || half.jouleThomson);
}

TEST(StatePX, MixtureAtTheSaturationTemperature) {
    const double p = 4e6;
    const CO2State s = CO2::statePX(p, 0.3);
    EXPECT_EQ(s.T, CO2::saturationTemperature(p));
    EXPECT_NEAR(s.p, p, 1e-9 * p);
    EXPECT_EQ(s.quality, 0.3);
    EXPECT_EQ(s.phase, CO2Phase::twoPhase);
}

TEST(StateFromThermo, CompletesEitherKind) {
    const CO2Thermo single = CO2::thermoTP(320.0, 9e6);
    const CO2State full = CO2::stateFromThermo(single);
    EXPECT_EQ(full.p, single.p);
    EXPECT_EQ(full.rho, single.rho);
    EXPECT_TRUE(full.viscosity);

    CO2Thermo wet{270.0, 3.2e6, 300.0, 0, 0, std::nullopt, CO2Phase::twoPhase, 0.25};
    const CO2State mixed = CO2::stateFromThermo(wet);
    EXPECT_EQ(mixed, CO2::stateTX(270.0, 0.25));
}

// The early stop of the Newton iterations: only a step far smaller than the
// one before it, with a predicted next step far below the tolerance, counts.
TEST(DensitySolve, QuadraticConvergenceNeedsTwoShrinkingSteps) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(CO2::quadraticallyConverged(1e-20, inf, 1e-12));  // first step
    EXPECT_TRUE(CO2::quadraticallyConverged(1e-9, 1e-5, 1e-12));   // next about 1e-17
    EXPECT_FALSE(CO2::quadraticallyConverged(1e-9, 1e-7, 1e-12));  // only linear
    EXPECT_FALSE(CO2::quadraticallyConverged(1e-7, 1e-5, 1e-12));  // next about 1e-11
}

// Densities across the liquid, gas and supercritical starts solve p(T, rho)
// to the tolerance of the solve.
TEST(DensitySolve, StartsConvergeToThePressure) {
    for (double T : {216.6, 240.0, 270.0, 300.0, 303.8, 304.2, 350.0, 800.0}) {
        for (double p : {6e5, 2e6, 5e6, 7.2e6, 7.5e6, 2e7, 1e8, 8e8}) {
            const CO2::DensityResult r = CO2::densityTP(T, p);
            EXPECT_NEAR(CO2::pressure(T, r.rho), p, 1e-9 * p) << T << " K " << p << " Pa";
        }
    }
}
