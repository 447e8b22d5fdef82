// States from (p, h), (p, s) and (h, s): round trips through (T, p) across
// liquid, gas, supercritical and near-critical states, the lever rule inside
// the dome, the range errors and the warm starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CO2Properties/CO2.hpp"
#include "CO2Properties/InverseSolve.hpp"
#include "CO2Properties/Saturation.hpp"

namespace {

struct Point {
    double T;
    double p;
};

// Liquid, gas, supercritical and the near-critical band (7.3-7.9 MPa at
// 300-320 K) where the isobars are steepest.
std::vector<Point> roundTripPoints() {
    std::vector<Point> points;
    for (double p : {0.3e6, 0.6e6, 2e6, 5e6, 7e6, 2e7, 5e7, 2e8, 8e8}) {
        for (double T : {217.0, 240.0, 270.0, 295.0, 330.0, 450.0, 800.0, 1400.0, 1990.0}) {
            points.push_back({T, p});
        }
    }
    for (double p : {7.3e6, 7.35e6, 7.377e6, 7.3773e6, 7.38e6, 7.4e6, 7.5e6, 7.6e6, 7.7e6, 7.8e6, 7.9e6}) {
        for (double T = 300.0; T <= 320.0; T += 0.5) points.push_back({T, p});
        points.push_back({CO2::Tc, p});
    }
    return points;
}

std::string where(const Point& pt) {
    return "T = " + std::to_string(pt.T) + " K, p = " + std::to_string(pt.p) + " Pa";
}

// A point is skipped where (T, p) lies within 1e-6 relative of the vapour
// pressure: the (p, y) result is then legitimately the saturated state.
bool onSaturationLine(const Point& pt) {
    if (pt.T >= CO2::Tc) return false;
    return std::fabs(CO2::saturationSolveT(pt.T).p / pt.p - 1.0) < 1e-6;
}

} // namespace

TEST(InverseStates, PressureEnthalpyRoundTrip) {
    for (const Point& pt : roundTripPoints()) {
        if (onSaturationLine(pt)) continue;
        SCOPED_TRACE(where(pt));
        const CO2Thermo tp = CO2::thermoTP(pt.T, pt.p);
        const CO2Thermo ph = CO2::thermoPH(pt.p, tp.h);
        EXPECT_FALSE(ph.quality);
        EXPECT_NEAR(ph.T, pt.T, 1e-7 * pt.T);
        EXPECT_EQ(ph.p, pt.p);
        EXPECT_NEAR(CO2::thermoTP(ph.T, pt.p).h, tp.h, 1e-6 * std::fabs(tp.h));
        // At Tc itself the result may land a hair below it.
        if (pt.T != CO2::Tc) {
            EXPECT_EQ(ph.phase, tp.phase);
        }
    }
}

// Random states over the whole range, asked in random order, so that no two
// solves share an isobar and every start comes from somewhere else: each
// answer is the (T, p) state it came from, on the same side of the dome; and
// again after a solve far away on the same isobar.
TEST(InverseStates, ShuffledRoundTripsOverTheWholeRange) {
    std::mt19937_64 random(1996);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Point> points;
    while (points.size() < 3000) {
        const double p = std::exp(std::log(1e4) + unit(random) * (std::log(8e8) - std::log(1e4)));
        // Half of the temperatures within 60 K of the critical temperature.
        const double T = unit(random) < 0.5 ? 216.6 + unit(random) * (CO2::Tmax - 216.6)
                                            : std::max(216.6, CO2::Tc - 60.0 + 120.0 * unit(random));
        const Point pt{T, p};
        if (!onSaturationLine(pt)) points.push_back(pt);
    }
    for (const Point& pt : points) {
        SCOPED_TRACE(where(pt));
        const CO2Thermo tp = CO2::thermoTP(pt.T, pt.p);
        for (const CO2Thermo& back : {CO2::thermoPH(pt.p, tp.h), CO2::thermoPS(pt.p, tp.s)}) {
            EXPECT_FALSE(back.quality);
            EXPECT_NEAR(back.T, pt.T, 1e-7 * pt.T);
            EXPECT_NEAR(back.rho, tp.rho, 1e-6 * tp.rho);
            EXPECT_EQ(back.phase, tp.phase);
        }
        // The same right after a solve at the same pressure elsewhere on the
        // isobar (the start of a solve on a known isobar).
        for (const double otherT : {230.0, 550.0, 1500.0}) {
            const CO2Thermo other = CO2::thermoTP(otherT, pt.p);
            CO2::thermoPH(pt.p, other.h);
            CO2::thermoPS(pt.p, other.s);
            for (const CO2Thermo& back : {CO2::thermoPH(pt.p, tp.h), CO2::thermoPS(pt.p, tp.s)}) {
                EXPECT_NEAR(back.T, pt.T, 1e-7 * pt.T);
                EXPECT_NEAR(back.rho, tp.rho, 1e-6 * tp.rho);
            }
        }
    }
}

TEST(InverseStates, PressureEntropyRoundTrip) {
    for (const Point& pt : roundTripPoints()) {
        if (onSaturationLine(pt)) continue;
        SCOPED_TRACE(where(pt));
        const CO2Thermo tp = CO2::thermoTP(pt.T, pt.p);
        const CO2Thermo ps = CO2::thermoPS(pt.p, tp.s);
        EXPECT_FALSE(ps.quality);
        EXPECT_NEAR(ps.T, pt.T, 1e-7 * pt.T);
        EXPECT_NEAR(CO2::thermoTP(ps.T, pt.p).s, tp.s, 1e-6 * std::fabs(tp.s));
    }
}

TEST(InverseStates, EnthalpyEntropyRoundTrip) {
    for (const Point& pt : roundTripPoints()) {
        if (pt.p < CO2::ptriple || pt.p > 2e8 || onSaturationLine(pt)) continue;
        SCOPED_TRACE(where(pt));
        const CO2Thermo tp = CO2::thermoTP(pt.T, pt.p);
        const CO2Thermo hs = CO2::thermoHS(tp.h, tp.s);
        EXPECT_FALSE(hs.quality);
        EXPECT_NEAR(hs.T, pt.T, 1e-6 * pt.T);
        EXPECT_NEAR(hs.p, pt.p, 1e-6 * pt.p);
        EXPECT_NEAR(hs.h, tp.h, 1e-6 * std::fabs(tp.h));
        EXPECT_NEAR(hs.s, tp.s, 1e-6 * std::fabs(tp.s));
    }
}

// Hot, thin gas: the isentrope through the state leaves the valid range
// (2000 K) well below the 200 MPa end of the pressure search.
TEST(InverseStates, EnthalpyEntropyOfHotThinGas) {
    for (const Point& pt : {Point{1900.0, 6e5}, Point{1500.0, 8e5}, Point{1950.0, 2.5e6}}) {
        CO2::resetWarmStarts();
        const CO2Thermo tp = CO2::thermoTP(pt.T, pt.p);
        const CO2Thermo hs = CO2::thermoHS(tp.h, tp.s);
        EXPECT_NEAR(hs.T, pt.T, 1e-6 * pt.T) << where(pt);
        EXPECT_NEAR(hs.p, pt.p, 1e-6 * pt.p) << where(pt);
    }
}

TEST(InverseStates, StateConstructorsCompleteTheResult) {
    const CO2State ph = CO2::statePH(2e7, 6e5);
    const CO2State tp = CO2::stateTP(ph.T, 2e7);
    EXPECT_NEAR(ph.rho, tp.rho, 1e-9 * tp.rho);
    EXPECT_NEAR(*ph.viscosity, *tp.viscosity, 1e-8 * *tp.viscosity);
    EXPECT_TRUE(ph.conductivity && ph.jouleThomson);
    const CO2State ps = CO2::statePS(2e7, ph.s);
    EXPECT_NEAR(ps.T, ph.T, 1e-8 * ph.T);
    const CO2State hs = CO2::stateHS(ph.h, ph.s);
    EXPECT_NEAR(hs.p, 2e7, 1e-5 * 2e7);
    EXPECT_TRUE(hs.viscosity);
}

TEST(InverseStates, TwoPhaseInsideTheDome) {
    for (double p : {0.6e6, 2e6, 5e6, 7e6, 7.35e6}) {
        const CO2::SatCore sat = CO2::saturationCoreAtP(p);
        for (double x : {0.0, 0.1, 0.5, 0.9, 1.0}) {
            SCOPED_TRACE("p = " + std::to_string(p) + ", x = " + std::to_string(x));
            const double h = (1 - x) * sat.L.h + x * sat.V.h;
            const CO2Thermo ph = CO2::thermoPH(p, h);
            EXPECT_EQ(ph.phase, CO2Phase::twoPhase);
            ASSERT_TRUE(ph.quality);
            EXPECT_NEAR(*ph.quality, x, 1e-12);
            EXPECT_EQ(ph.T, sat.T);
            EXPECT_EQ(ph.p, p);
            EXPECT_FALSE(ph.cp);
            EXPECT_NEAR(ph.h, h, 1e-9 * h);
            const double s = (1 - x) * sat.L.s + x * sat.V.s;
            const CO2Thermo ps = CO2::thermoPS(p, s);
            EXPECT_NEAR(*ps.quality, x, 1e-12);
            // The full state is re-mixed at the saturation temperature and
            // carries the vapour pressure computed there.
            const CO2State full = CO2::statePH(p, h);
            EXPECT_EQ(full.phase, CO2Phase::twoPhase);
            EXPECT_NEAR(full.p, p, 1e-8 * p);
            EXPECT_NEAR(full.h, h, 1e-8 * h);
        }
    }
    // Exactly the saturated liquid value gives quality 0.
    const CO2::SatCore sat = CO2::saturationCoreAtP(5e6);
    EXPECT_EQ(CO2::thermoPH(5e6, sat.L.h).quality, 0.0);
}

// A wet (h, s) pair ends in the pressure search, whose (p, s) result is the
// lever-rule mixture.
TEST(InverseStates, EnthalpyEntropyInsideTheDome) {
    const CO2State wet = CO2::stateTX(270.0, 0.4);
    const CO2Thermo hs = CO2::thermoHS(wet.h, wet.s);
    EXPECT_EQ(hs.phase, CO2Phase::twoPhase);
    EXPECT_NEAR(hs.T, 270.0, 1e-6);
    EXPECT_NEAR(*hs.quality, 0.4, 1e-6);
}

TEST(InverseStates, TargetsOutsideWhatThePressureAllows) {
    const double p = 1e7;
    const double hCold = CO2::thermoTP(CO2::Ttriple, p).h;
    const double hHot = CO2::thermoTP(CO2::Tmax, p).h;
    const auto message = [](auto call) {
        try {
            call();
        } catch (const CO2Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { CO2::thermoPH(p, hCold - 1000.0); }),
              "Out of range: enthalpy is below the valid range at this pressure (solid region)");
    EXPECT_EQ(message([&] { CO2::statePH(p, hHot + 1000.0); }),
              "Out of range: enthalpy is above the valid range at this pressure");
    const double sCold = CO2::thermoTP(CO2::Ttriple, 3e6).s;
    EXPECT_EQ(message([&] { CO2::thermoPS(3e6, sCold - 10.0); }),
              "Out of range: entropy is below the valid range at this pressure (solid region)");
    EXPECT_EQ(message([&] { CO2::thermoPS(1e5, 1e5); }),
              "Out of range: entropy is above the valid range at this pressure");
    // Values just inside the ends are found.
    EXPECT_NEAR(CO2::thermoPH(p, hCold + 1.0).T, CO2::Ttriple, 0.01);
    EXPECT_NEAR(CO2::thermoPH(p, hHot - 1.0).T, CO2::Tmax, 0.01);

    // An isentrope that needs more than 200 MPa, and one below the triple
    // point, as the pressure search sees them (without a flash warm start; a
    // converged flash may return such a state, which is valid up to 800 MPa).
    CO2::resetWarmStarts();
    const CO2Thermo dense = CO2::thermoTP(300.0, 5e8);
    EXPECT_EQ(message([&] { CO2::thermoHS(dense.h, dense.s); }),
              "Out of range: enthalpy/entropy pair needs a pressure above 200 MPa");
    const CO2Thermo thin = CO2::thermoTP(400.0, 1e5);
    CO2::resetWarmStarts();
    EXPECT_EQ(message([&] { CO2::stateHS(thin.h, thin.s); }),
              "Out of range: enthalpy/entropy pair is below the triple-point pressure");
}

TEST(InverseStates, WarmStarts) {
    CO2::resetWarmStarts();
    EXPECT_FALSE(CO2::warmStartPH(CO2::PropertyMode::enthalpy));
    // Inside the two-phase band the warm start is neither read nor written.
    CO2::thermoPH(5e6, 4.5e5);
    EXPECT_FALSE(CO2::warmStartPH(CO2::PropertyMode::enthalpy));
    const CO2Thermo first = CO2::thermoPH(2e7, 7e5);
    ASSERT_TRUE(CO2::warmStartPH(CO2::PropertyMode::enthalpy));
    EXPECT_EQ(*CO2::warmStartPH(CO2::PropertyMode::enthalpy), first.T);
    EXPECT_FALSE(CO2::warmStartPH(CO2::PropertyMode::entropy));
    const CO2Thermo ps = CO2::thermoPS(2e7, 2000.0);
    EXPECT_EQ(*CO2::warmStartPH(CO2::PropertyMode::entropy), ps.T);

    // The first (h, s) request goes through the pressure search and seeds the
    // flash; a nearby second request converges in the flash.
    EXPECT_FALSE(CO2::flashWarmStart());
    EXPECT_FALSE(CO2::flashHS(first.h, first.s));
    const CO2Thermo hs = CO2::thermoHS(first.h, first.s);
    ASSERT_TRUE(CO2::flashWarmStart());
    EXPECT_EQ(CO2::flashWarmStart()->T, hs.T);
    const CO2Thermo near = CO2::thermoTP(first.T + 5.0, 2.1e7);
    const std::optional<CO2Thermo> flashed = CO2::flashHS(near.h, near.s);
    ASSERT_TRUE(flashed);
    EXPECT_NEAR(flashed->T, near.T, 1e-8 * near.T);
    EXPECT_NEAR(flashed->p, 2.1e7, 1e-6 * 2.1e7);
    EXPECT_EQ(CO2::flashWarmStart()->T, flashed->T);
    // A two-phase target is left to the pressure search.
    const CO2State wet = CO2::stateTX(280.0, 0.5);
    EXPECT_FALSE(CO2::flashHS(wet.h, wet.s));
}

// Warm starts are the calling thread's own: solves on another thread, at
// other states, neither move nor clear them.
TEST(InverseStates, WarmStartsArePerThread) {
    CO2::resetWarmStarts();
    const CO2Thermo ph = CO2::thermoPH(2e7, 7e5);
    const CO2Thermo hs = CO2::thermoHS(ph.h, ph.s);
    std::thread([] {
        EXPECT_FALSE(CO2::warmStartPH(CO2::PropertyMode::enthalpy));
        EXPECT_FALSE(CO2::flashWarmStart());
        const CO2Thermo other = CO2::thermoPH(2.5e7, 1.8e6);
        CO2::thermoHS(other.h, other.s);
        EXPECT_EQ(*CO2::warmStartPH(CO2::PropertyMode::enthalpy), other.T);
        CO2::resetWarmStarts();
    }).join();
    ASSERT_TRUE(CO2::warmStartPH(CO2::PropertyMode::enthalpy));
    EXPECT_EQ(*CO2::warmStartPH(CO2::PropertyMode::enthalpy), ph.T);
    ASSERT_TRUE(CO2::flashWarmStart());
    EXPECT_EQ(CO2::flashWarmStart()->T, hs.T);
}

TEST(InverseStates, ResultsDoNotDependOnTheWarmStart) {
    CO2::resetWarmStarts();
    const CO2Thermo cold = CO2::thermoPH(2.5e7, 3e5);
    CO2::thermoPH(2.5e7, 1.8e6);  // leaves a hot warm start
    const CO2Thermo again = CO2::thermoPH(2.5e7, 3e5);
    EXPECT_NEAR(again.T, cold.T, 1e-9 * cold.T);
    EXPECT_NEAR(again.rho, cold.rho, 1e-9 * cold.rho);
}

// The warm start also carries the density of the last solve; a solve at the
// same pressure starts there, one at another pressure must not.
TEST(InverseStates, WarmDensityFromOtherPressuresIsNotUsed) {
    const double hDense = CO2::thermoTP(320.0, 3e7).h;
    const double hThin = CO2::thermoTP(400.0, 1e5).h;
    CO2::resetWarmStarts();
    const CO2Thermo cold = CO2::thermoPH(3e7, hDense);
    EXPECT_NEAR(cold.T, 320.0, 1e-9 * 320.0);
    CO2::thermoPH(1e5, hThin);  // leaves T near 400 K with a thin-gas density
    const CO2Thermo afterThin = CO2::thermoPH(3e7, hDense);
    EXPECT_NEAR(afterThin.T, cold.T, 1e-9 * cold.T);
    EXPECT_NEAR(afterThin.rho, cold.rho, 1e-9 * cold.rho);
    // Same pressure, same target: the warm density is that of the answer.
    const CO2Thermo repeated = CO2::thermoPH(3e7, hDense);
    EXPECT_NEAR(repeated.T, cold.T, 1e-9 * cold.T);
    EXPECT_NEAR(repeated.rho, cold.rho, 1e-9 * cold.rho);
    EXPECT_NEAR(repeated.h, hDense, 1e-6 * std::fabs(hDense));
}
