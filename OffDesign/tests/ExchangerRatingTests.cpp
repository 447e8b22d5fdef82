/*
 * Checks the duty that rateExchanger finds from two inlet enthalpies, two mass flows and a
 * conductance, and the enthalpy-to-temperature inversion of fluidTemperature. Constant heat
 * capacities give a closed-form answer to compare with; real CO2 has none, so there the tests rely
 * on limits, on zero duty for unusable input and on the duty not falling as conductance grows. The
 * streams are descriptions built from a fluid, a CO2 pressure or a flue gas, and are reused
 * between calls with different flows and inlet states.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/HeatFluid.hpp"
#include "CO2Properties/CO2.hpp"
#include "OffDesign/OffDesignSolver.hpp"

namespace {

using OffDesignSolver::ExchangerStream;
using OffDesignSolver::fluidTemperature;
using OffDesignSolver::rateExchanger;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Counter-flow effectiveness for constant heat capacities (Incropera,
// Fundamentals of Heat and Mass Transfer, Table 11.3).
double effectiveness(double NTU, double Cr) {
    // With equal capacity rates the general formula becomes 0 / 0, so its limit is used instead:
    // NTU = 2 gives 2 / 3.
    if (std::abs(1 - Cr) < 1e-12) return NTU / (1 + NTU);
    const double e = std::exp(-NTU * (1 - Cr));
    return (1 - e) / (1 - Cr * e);
}

TEST(ExchangerRating, ConstantCpStreamsMatchTheEffectivenessRelation) {
    // With constant heat capacities both temperatures are linear in the duty,
    // so the segment sum of log-mean differences is exact.
    const HeatFluid oil = HeatFluid::named("Constant Cp (as entered)", 2000, 600);
    const HeatFluid water = HeatFluid::named("Constant Cp (as entered)", 4000, 600);
    const ExchangerStream hot = ExchangerStream::fluid(oil);
    const ExchangerStream cold = ExchangerStream::fluid(water);
    struct Case {
        double mHot, mCold, UA;
    };
    // The first three cases have equal capacity rates, 2 x 2000 = 1 x 4000, and take the limiting
    // branch. The fourth has the hot stream as the smaller one: Cmin = 2000, Cr = 0.5 and NTU =
    // 1.5 give an effectiveness of about 0.691. In the last the cold stream is the smaller, with
    // Cr = 0.25.
    const Case cases[] = {{2, 1, 1000}, {2, 1, 8000}, {2, 1, 40000}, {1, 1, 3000}, {4, 0.5, 2500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.UA);
        const double Ch = c.mHot * 2000;
        const double Cc = c.mCold * 4000;
        const double Cmin = std::min(Ch, Cc);
        const double Cr = Cmin / std::max(Ch, Cc);
        const double Qmax = Cmin * (500 - 300);
        const double Q = rateExchanger(hot, cold, oil.enthalpy(500), c.mHot, water.enthalpy(300), c.mCold, c.UA);
        // The error is measured against the largest possible duty. The highest effectiveness here
        // is 10 / 11, at a UA of 40000, so no case reaches the cap of 0.99999.
        EXPECT_NEAR(Q, effectiveness(c.UA / Cmin, Cr) * Qmax, 2e-5 * Qmax);
        EXPECT_LE(Q, 0.99999 * Qmax * (1 + 1e-12));
    }
}

TEST(ExchangerRating, LimitsAndDegenerateCases) {
    const HeatFluid oil = HeatFluid::named("Constant Cp (as entered)", 2000, 600);
    const ExchangerStream fluid = ExchangerStream::fluid(oil);
    const ExchangerStream hotCO2 = ExchangerStream::co2(8e6);
    const ExchangerStream coldCO2 = ExchangerStream::co2(2.4e7);
    const double hHot = CO2::thermoTP(600, 8e6).h;
    const double hCold = CO2::thermoTP(350, 2.4e7).h;
    // Largest duty: each stream brought to the other's inlet temperature.
    const double Qmax = std::min(CO2::thermoTP(600, 2.4e7).h - hCold, hHot - CO2::thermoTP(350, 8e6).h);

    struct Case {
        const char* name;
        double Q;
        double expected;
    };
    // The duties are computed while the table is built, before any trace is set. Unusable input
    // must give a duty of exactly zero, not a negative one. For the two fluids the smaller
    // capacity rate is 1 x 2000 over 200 K, so infinite UA gives 0.99999 x 400000 = 399996.
    const Case cases[] = {
        {"infinite UA", rateExchanger(hotCO2, coldCO2, hHot, 1, hCold, 1, kInf), 0.99999 * Qmax},
        {"infinite UA, fluids", rateExchanger(fluid, fluid, oil.enthalpy(500), 1, oil.enthalpy(300), 2, kInf),
         0.99999 * 2000 * 200},
        {"no UA", rateExchanger(hotCO2, coldCO2, hHot, 1, hCold, 1, 0), 0},
        {"no hot flow", rateExchanger(hotCO2, coldCO2, hHot, 0, hCold, 1, 1e4), 0},
        {"negative cold flow", rateExchanger(hotCO2, coldCO2, hHot, 1, hCold, -1, 1e4), 0},
        {"hot colder than cold", rateExchanger(hotCO2, coldCO2, hCold, 1, hHot, 1, 1e4), 0},
        {"inlets 0.005 K apart",
         rateExchanger(fluid, fluid, oil.enthalpy(400.005), 1, oil.enthalpy(400), 1, 1e4), 0},
        {"hot inlet state out of range", rateExchanger(hotCO2, coldCO2, 1e9, 1, hCold, 1, 1e4), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Equality to a few units in the last place means that infinite conductance must return
        // the cap itself, not a value that an iteration came close to.
        EXPECT_DOUBLE_EQ(c.Q, c.expected);
    }
    // 0.02 K apart is enough to rate.
    EXPECT_GT(rateExchanger(fluid, fluid, oil.enthalpy(400.02), 1, oil.enthalpy(400), 1, 1e4), 0);

    // Duty rises with conductance up to 0.99999 Q_max, never beyond.
    double previous = 0;
    // The conductances must stay in ascending order, because each duty is compared with the one
    // before it.
    for (double UA : {500.0, 2000.0, 8000.0, 30000.0, 1e5, 1e6, 1e8}) {
        SCOPED_TRACE(UA);
        const double Q = rateExchanger(hotCO2, coldCO2, hHot, 1, hCold, 1, UA);
        // At larger conductances the duty may already sit on the cap, where two successive values
        // can be equal.
        if (UA <= 1e5) {
            EXPECT_GT(Q, previous);
        } else {
            EXPECT_GE(Q, previous);
        }
        EXPECT_LE(Q, 0.99999 * Qmax * (1 + 1e-9));
        previous = Q;
    }
}

TEST(ExchangerRating, StreamTemperatures) {
    FiredHeaterSpec burner;
    const Combustion flue = Combustion::compute(burner);
    const ExchangerStream flueStream = ExchangerStream::flue(flue);
    for (double T : {400.0, 1000.0, 1900.0}) {
        SCOPED_TRACE(T);
        // A round trip: the enthalpy of a known temperature must lead back to that temperature.
        EXPECT_NEAR(*fluidTemperature(flue.flueEnthalpy(T), flueStream), T, 1e-9);
    }
    const HeatFluid oil = HeatFluid::named("Therminol 66", 2300, 600);
    EXPECT_NEAR(*fluidTemperature(oil.enthalpy(550), ExchangerStream::fluid(oil)), 550, 1e-6);
    const ExchangerStream co2 = ExchangerStream::co2(2e7);
    EXPECT_NEAR(*fluidTemperature(CO2::thermoTP(700, 2e7).h, co2), 700, 1e-6);
    // An enthalpy outside the CO2 range gives an empty result. The same value as a hot inlet gives
    // zero duty in the test above.
    EXPECT_FALSE(fluidTemperature(1e9, co2).has_value());

    // A flue-gas stream is rated like any other: flue gas heating CO2.
    const double Q = rateExchanger(flueStream, ExchangerStream::co2(2e7), flue.flueEnthalpy(1200), 2,
                                   CO2::thermoTP(600, 2e7).h, 1, 5000);
    EXPECT_GT(Q, 0);
    // The gas cannot be cooled below the CO2 inlet at 600 K, so its flow of 2 times that enthalpy
    // drop bounds the duty.
    EXPECT_LT(Q, 2 * (flue.flueEnthalpy(1200) - flue.flueEnthalpy(600)));
}

} // namespace
