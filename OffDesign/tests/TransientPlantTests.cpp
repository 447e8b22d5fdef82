#include <algorithm>
#include <cmath>
#include <tuple>

#include <gtest/gtest.h>

#include "TransientFixtures.hpp"

namespace {

using namespace OffDesignTest;
using namespace TransientSimulator;

// The plant of a basis at its design point with the design controls.
struct DesignPlant {
    const OffDesignBasis& B;
    TransientDesign d;
    SectionsBySide sides;
    TransientState x;
    TransientControls u;
    TransientShared shared;

    explicit DesignPlant(const OffDesignBasis& basis, const TransientSettings& settings = {})
        : B(basis), d(setUp(basis, settings)), sides(splitSections(loopSections(basis.design))) {
        const OffDesignPoint& dp = B.designPoint;
        x.speed = 1;
        x.P_hi = dp.P_hi;
        x.P_lo = dp.P_lo;
        x.T1 = dp.T1;
        x.T3 = dp.T3;
        x.T5 = dp.T5;
        x.T6 = dp.T6;
        x.heatIntegral = 1;
        correctPressures(std::nullopt, dp, x, sides, shared);
        shared.inventoryRate = (x.M_hi + x.M_lo) / 900;
        u.heatInput = 1;
        u.coolingFlow = 1;
        u.tripValve = 1;
        u.turbineInletSetPoint = dp.T3;
        u.compressorInletSetPoint = dp.T1;
        u.lowPressureSetPoint = dp.P_lo;
    }

    TransientStep step() const { return plantDerivatives(x, u, B, d, shared).value(); }
};

TEST(TransientPlant, DesignPointIsNearlySteady) {
    for (Plant plant : {Plant::recuperated, Plant::simple, Plant::fired}) {
        SCOPED_TRACE(static_cast<int>(plant));
        const DesignPlant p(basis(plant));
        const TransientStep s = p.step();
        const OffDesignPoint& dp = p.B.designPoint;
        EXPECT_NEAR(s.mCompressor, dp.m, 0.03 * dp.m);
        EXPECT_NEAR(s.mTurbine, dp.m, 0.03 * dp.m);
        EXPECT_NEAR(s.W_turbine - s.W_compressor, dp.W_net, 0.05 * dp.W_net);
        EXPECT_NEAR(s.Q_heater, dp.Q_heater, 0.05 * dp.Q_heater);
        EXPECT_NEAR(s.T2, dp.T2, 3);
        EXPECT_NEAR(s.T4, dp.T4, 3);
        EXPECT_EQ(s.mBypass, 0);
        EXPECT_EQ(s.mRecycle, 0);
        EXPECT_GT(s.surgeMargin, 0);
        EXPECT_LT(std::abs(s.derivative.T3), 0.5); // K/s
        EXPECT_LT(std::abs(s.derivative.T1), 0.5);
    }
}

TEST(TransientPlant, StepCases) {
    const OffDesignBasis& B = basis(Plant::recuperated);

    {   // Trip valve closed and bypass shut: no turbine flow, no work.
        DesignPlant p(B);
        p.u.tripValve = 0;
        p.u.bypass = 0;
        const TransientStep s = p.step();
        EXPECT_EQ(s.mTurbine, 0);
        EXPECT_EQ(s.mBypass, 0);
        EXPECT_EQ(s.W_turbine, 0);
        EXPECT_EQ(s.T4, p.x.T3);
    }
    {   // No cooling: the cooler removes nothing and T1 rises toward the
        // mixed cooler inlet, with the lag of the cooler metal.
        DesignPlant p(B);
        p.u.coolingFlow = 0;
        p.u.recycle = 0.5;
        const TransientStep s = p.step();
        const double mCl = s.mTurbine + s.mBypass + s.mRecycle;
        const double Tin = (p.x.T6 * (s.mTurbine + s.mBypass) + s.T2 * s.mRecycle) / mCl;
        EXPECT_GT(s.mRecycle, 0);
        EXPECT_EQ(s.Q_cooler, 0);
        EXPECT_GT(s.derivative.T1, 0);
        // The lag: at most the approach to the inlet over the bare 2 s.
        EXPECT_LT(s.derivative.T1, (Tin - p.x.T1) / 2);
    }
    {   // A simple cycle without recuperator metal: 2 s and 3 s lags toward
        // the compressor outlet and the turbine exhaust (targets found from
        // the nodes' enthalpies, so to within a tenth of a kelvin).
        DesignPlant p(basis(Plant::simple));
        p.x.T5 += 10;
        p.x.T6 -= 10;
        const TransientStep s = p.step();
        const double mHot = s.mTurbine + s.mBypass;
        const double Tmix = mHot > 1e-6 ? (s.mTurbine * s.T4 + s.mBypass * p.x.T3) / mHot : s.T4;
        EXPECT_NEAR(s.derivative.T5, (s.T2 - p.x.T5) / 2, 0.1 / 2);
        EXPECT_NEAR(s.derivative.T6, (Tmix - p.x.T6) / 3, 0.1 / 3);
    }
    {   // Breaker open at design speed: the surplus accelerates the shaft;
        // with a surplus of Wref that is (1 - 0.002) / (2 H) = 0.83 per s.
        DesignPlant p(B);
        p.u.generatorConnected = false;
        const TransientStep s = p.step();
        EXPECT_EQ(s.W_generator, 0);
        EXPECT_EQ(s.derivative.generatorIntegral, 0);
        const double surplus = (s.W_turbine - s.W_compressor) / p.d.Wref;
        EXPECT_NEAR(s.derivative.speed, (surplus - 0.002) / (2 * 0.6), 1e-12);
        EXPECT_NEAR(s.derivative.speed, 0.83, 0.05);
        EXPECT_FALSE(s.bypassCommand || s.lowPressureSetPoint); // no load control off the grid
    }
    {   // Connected generator absorbs the surplus; only a motoring one takes
        // negative power.
        DesignPlant p(B);
        p.u.speedSetPoint = 1.5;
        EXPECT_EQ(p.step().W_generator, 0);
        p.u.motoring = true;
        EXPECT_LT(p.step().W_generator, 0);
    }
    {   // Below 45 % speed the compressor runs on the 45 % line by the fan
        // laws: the map head asked for rises with 1/n^2, the flow falls with n.
        DesignPlant p(B);
        p.x.speed = 0.3;
        const CO2Thermo in = CO2::thermoTP(p.x.T1, p.x.P_lo);
        // A delivery pressure whose head the 45 % line reaches at mid flow.
        const double lineHead = B.map.lookup(0.45, 0.45 * p.d.m / B.mapInletDensity).head;
        p.x.P_hi = CO2::thermoHS(in.h + 0.5 * lineHead * std::pow(0.3 / 0.45, 2), in.s).p;
        const TransientStep s = p.step();
        const double dhs = CO2::thermoPS(p.x.P_hi, in.s).h - in.h;
        const double required = dhs * std::pow(0.45 / 0.3, 2);
        double lo = 0.05 * p.d.m / B.mapInletDensity * 0.45;
        double hi = 2 * p.d.m / B.mapInletDensity * 0.45;
        ASSERT_GE(B.map.lookup(0.45, lo).head, required);
        for (int i = 0; i < 40; ++i) {
            const double mid = 0.5 * (lo + hi);
            (B.map.lookup(0.45, mid).head > required ? lo : hi) = mid;
        }
        EXPECT_NEAR(s.mCompressor, 0.5 * (lo + hi) * (0.3 / 0.45) * in.rho, 1e-6 * s.mCompressor);
    }
    {   // A pressure ratio beyond the map: margin -1 and full recycle demand.
        DesignPlant p(B);
        p.x.P_hi = 3 * B.designPoint.P_hi;
        const TransientStep s = p.step();
        EXPECT_EQ(s.surgeMargin, -1);
        EXPECT_EQ(s.recycleDemand, 1);
    }
    {   // A compressor inlet the properties cannot evaluate: no step.
        DesignPlant p(B);
        p.x.T1 = 150;
        EXPECT_FALSE(plantDerivatives(p.x, p.u, p.B, p.d, p.shared).has_value());
    }
}

// Every evaluation balances: heat in less shaft work less heat rejected plus
// the tank's enthalpy is what the loop stores, over a spread of states far
// from the design point.
TEST(TransientPlant, EveryEvaluationBalancesItsEnergy) {
    struct Case {
        const char* name;
        Plant plant;
        void (*change)(DesignPlant&);
    };
    const Case cases[] = {
        {"design", Plant::recuperated, [](DesignPlant&) {}},
        {"lumps off their targets", Plant::recuperated,
         [](DesignPlant& p) {
             p.x.T1 += 4;
             p.x.T3 -= 40;
             p.x.T5 += 25;
             p.x.T6 -= 20;
         }},
        {"bypass and recycle open", Plant::recuperated,
         [](DesignPlant& p) {
             p.u.bypass = 0.7;
             p.u.recycle = 0.6;
         }},
        {"trip valve closed, no cooling", Plant::recuperated,
         [](DesignPlant& p) {
             p.u.tripValve = 0;
             p.u.bypass = 1;
             p.u.coolingFlow = 0;
         }},
        {"recycle beyond the compressor flow", Plant::recuperated,
         [](DesignPlant& p) {
             p.x.speed = 0.5;
             p.u.recycle = 1;
             p.u.bypass = 1;
         }},
        {"heat cut, let-down running", Plant::recuperated,
         [](DesignPlant& p) {
             p.u.heatInput = 0.2;
             p.u.lowPressureSetPoint = 0.8 * p.x.P_lo;
         }},
        {"fill pump running", Plant::recuperated,
         [](DesignPlant& p) { p.u.lowPressureSetPoint = 1.2 * p.x.P_lo; }},
        {"no flow through the turbine, the bypass or the recycle", Plant::recuperated,
         [](DesignPlant& p) {
             p.u.tripValve = 0;
             p.u.bypass = 0;
             p.u.recycle = 0;
             p.x.T1 += 3;
         }},
        {"a trickle below the lumps' floor", Plant::recuperated,
         [](DesignPlant& p) {
             p.x.speed = 0.05;
             p.u.tripValve = 0.002;
             p.x.T5 += 30;
         }},
        {"fired heater at a low flow", Plant::fired,
         [](DesignPlant& p) {
             p.x.speed = 0.6;
             p.u.heatInput = 1.1;
         }},
        {"simple cycle", Plant::simple,
         [](DesignPlant& p) {
             p.x.T5 += 10;
             p.x.T6 -= 10;
             p.u.bypass = 0.3;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignPlant p(basis(c.plant));
        c.change(p);
        const TransientStep s = p.step();
        const double balance =
            s.Q_heater - (s.W_turbine - s.W_compressor) - s.Q_cooler + s.tankEnthalpyFlow - s.storedPower;
        const double scale = std::max({std::abs(s.Q_heater), std::abs(s.Q_cooler), std::abs(s.W_turbine), 1.0});
        EXPECT_NEAR(balance, 0, 1e-9 * scale) << "Q_heater " << s.Q_heater << " Q_cooler " << s.Q_cooler;
    }
}

TEST(TransientPlant, LoadControllerModes) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    struct Case {
        LoadFollowing mode;
        bool bypass;
        bool pressure;
    };
    for (const Case& c : {Case{LoadFollowing::inventory, false, true}, Case{LoadFollowing::bypass, true, false},
                          Case{LoadFollowing::combined, true, true}}) {
        SCOPED_TRACE(std::string(rawValue(c.mode)));
        TransientSettings settings;
        settings.loadFollowing = c.mode;
        DesignPlant p(B, settings);
        p.u.loadDemand = 0.6; // power well above demand
        const TransientStep s = p.step();
        EXPECT_EQ(s.bypassCommand.has_value(), c.bypass);
        EXPECT_EQ(s.lowPressureSetPoint.has_value(), c.pressure);
        if (c.mode == LoadFollowing::combined) {
            EXPECT_GT(*s.bypassCommand, 0);
            EXPECT_LE(*s.bypassCommand, 0.8);
        }
        p.u.motoring = true;
        const TransientStep m = p.step();
        EXPECT_FALSE(m.bypassCommand || m.lowPressureSetPoint);
        EXPECT_EQ(m.derivative.loadIntegral, 0);
    }
    // Inventory demand: the set point stays within 0.5 ... 1 of design and
    // the integral stops at either end.
    struct Row {
        double x, e, scale, rate;
    };
    const Row rows[] = {
        {0, 0, 1, 0},           {-0.2, 0, 0.8, 0},        {0, 0.1, 1, 0},  // above 1 with e > 0: no windup
        {0, -0.1, 0.97, -0.1 / 90}, {-0.6, -0.1, 0.5, 0}, {-0.6, 0.1, 0.5, 0.1 / 90},
    };
    for (const Row& r : rows) {
        const auto [set, rate] = inventoryDemand(r.x, r.e, 8e6);
        EXPECT_NEAR(set, 8e6 * r.scale, 1e-6);
        EXPECT_NEAR(rate, r.rate, 1e-15);
    }
}

TEST(TransientPlant, AdvanceTemperaturesAndMasses) {
    TransientState s;
    s.speed = 0.1;
    s.inventoryIntegral = 0.9;
    s.loadIntegral = -1.9;
    TransientState d;
    d.speed = -10;
    d.inventoryIntegral = 10;
    d.loadIntegral = -10;
    d.T3 = 2;
    const TransientState n = advance(s, d, 0.5);
    EXPECT_EQ(n.speed, 0.02);
    EXPECT_EQ(n.inventoryIntegral, 1);
    EXPECT_EQ(n.loadIntegral, -2);
    EXPECT_EQ(n.T3, s.T3 + 1);

    TransientState t;
    t.T1 = 1;
    t.T3 = 3;
    t.T5 = 5;
    t.T6 = 6;
    EXPECT_EQ(stateTemperatures(t, 2, 4), (std::array<double, 10>{1, 2, 5, 3, 4, 6, 2, 4, 2, 2}));

    // Mean density of the section's codes; failing codes and unknown codes
    // are skipped, a section with none adds nothing.
    const std::array<double, 10> temps{310, 350, 400, 500, 420, 330, 350, 100, 350, 350};
    const double P = 8e6;
    const auto [mass, dMdP] = sideMass({{2.0, {0, 5}}, {1.0, {7}}, {1.0, {10}}}, temps, P);
    const double rho = 0.5 * (CO2::thermoTP(310, P).rho + CO2::thermoTP(330, P).rho);
    EXPECT_NEAR(mass, 2.0 * rho, 1e-6 * mass);
    EXPECT_GT(dMdP, 0);
    EXPECT_EQ(sideMass({}, temps, P).second, 1e-9);

    // The first correction sets the tracked masses; the next holds the
    // pressures at those masses.
    const OffDesignBasis& B = basis(Plant::recuperated);
    const SectionsBySide sides = splitSections(loopSections(B.design));
    TransientState x;
    x.P_hi = B.designPoint.P_hi;
    x.P_lo = B.designPoint.P_lo;
    x.T1 = B.designPoint.T1;
    x.T3 = B.designPoint.T3;
    x.T5 = B.designPoint.T5;
    x.T6 = B.designPoint.T6;
    TransientShared shared;
    correctPressures(std::nullopt, B.designPoint, x, sides, shared);
    EXPECT_GT(x.M_hi, 0);
    EXPECT_GT(x.M_lo, 0);
    EXPECT_NEAR(x.P_hi, B.designPoint.P_hi, 1e-6 * x.P_hi);
    EXPECT_NEAR(shared.rho2, CO2::thermoTP(B.designPoint.T2, x.P_hi).rho, 1e-6 * shared.rho2);
    // Half a per cent more CO2 on the high side raises its pressure.
    x.M_hi *= 1.005;
    correctPressures(std::nullopt, B.designPoint, x, sides, shared);
    EXPECT_GT(x.P_hi, B.designPoint.P_hi);
    EXPECT_NEAR(x.P_lo, B.designPoint.P_lo, 1e-6 * x.P_lo);
}

} // namespace

namespace {

// Each property call of the model starts from its own last answer: a model
// that has just been evaluated along a path of states gives the outputs of
// one evaluated from cold at each of them, and the side masses those of
// calls without warm starts, codes shared between sections included.
TEST(TransientPlant, WarmStartsMoveNoResult) {
    struct Move {
        double speed, T1, P_lo, T3, P_hi;
    };
    // Fractions of the design values (temperatures in K added), as a run
    // walks away from the design point: part speed, a warm compressor inlet
    // near the critical point, a cold turbine inlet, lower pressures.
    const Move moves[] = {{1, 0, 1, 0, 1},         {0.98, 0.3, 0.995, -2, 0.99}, {0.9, 1.0, 0.98, -15, 0.95},
                          {0.7, 2.5, 0.96, -60, 0.85}, {0.5, 4.0, 1.0, -120, 0.7}, {0.52, 3.8, 1.001, -118, 0.71}};
    auto close = [](double a, double b) { return std::abs(a - b) <= 1e-8 * std::max(1.0, std::abs(b)); };
    for (Plant plant : {Plant::recuperated, Plant::simple, Plant::fired}) {
        DesignPlant p(basis(plant));
        const OffDesignPoint& dp = p.B.designPoint;
        const TransientState base = p.x;
        for (const Move& m : moves) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(plant) << " speed " << m.speed << " T3 " << m.T3);
            p.x = base;
            p.x.speed = m.speed;
            p.x.T1 = dp.T1 + m.T1;
            p.x.P_lo = dp.P_lo * m.P_lo;
            p.x.T3 = dp.T3 + m.T3;
            p.x.P_hi = dp.P_hi * m.P_hi;
            const TransientStep warm = p.step();
            TransientShared fresh = p.shared;
            fresh.warm = {};
            const TransientStep cold = plantDerivatives(p.x, p.u, p.B, p.d, fresh).value();
            for (const auto& [name, a, b] : {std::tuple{"T2", warm.T2, cold.T2},
                                             {"T4", warm.T4, cold.T4},
                                             {"mCompressor", warm.mCompressor, cold.mCompressor},
                                             {"mTurbine", warm.mTurbine, cold.mTurbine},
                                             {"W_turbine", warm.W_turbine, cold.W_turbine},
                                             {"W_compressor", warm.W_compressor, cold.W_compressor},
                                             {"Q_heater", warm.Q_heater, cold.Q_heater},
                                             {"Q_cooler", warm.Q_cooler, cold.Q_cooler},
                                             {"surgeMargin", warm.surgeMargin, cold.surgeMargin},
                                             {"dT1", warm.derivative.T1, cold.derivative.T1},
                                             {"dT3", warm.derivative.T3, cold.derivative.T3},
                                             {"dP_hi", warm.derivative.P_hi, cold.derivative.P_hi},
                                             {"dspeed", warm.derivative.speed, cold.derivative.speed}}) {
                EXPECT_TRUE(close(a, b)) << name << ": " << a << " warm, " << b << " cold";
            }
        }
    }

    const std::vector<LoopSection> sections{{1.0, {1, 6, 8, 9}}, {2.0, {1, 2}}, {0.5, {3}}, {0.2, {7}}};
    std::vector<CO2::WarmStart> warm;
    for (const double T2 : {350.0, 351.0, 349.5, 100.0, 352.0}) {
        // A compressor outlet below the triple point fails: its sections
        // keep the other codes, and the next calls start cold again there.
        const std::array<double, 10> temps{310, T2, 420, 800, 600, 340, T2, 100, T2, T2};
        for (const double P : {2e7, 2.02e7, 1.97e7}) {
            const auto [mass, dMdP] = sideMass(sections, temps, P, &warm);
            const auto [massCold, dMdPCold] = sideMass(sections, temps, P);
            EXPECT_NEAR(mass, massCold, 1e-10 * massCold) << T2 << " K, " << P << " Pa";
            if (T2 > 300) {
                // Each section's mean over its codes; code 7 (100 K) fails.
                auto rho = [P](double T) { return CO2::thermoTP(T, P).rho; };
                const double expected = rho(T2) + 2.0 * 0.5 * (rho(T2) + rho(420)) + 0.5 * rho(800);
                EXPECT_NEAR(mass, expected, 1e-10 * expected) << T2 << " K, " << P << " Pa";
            }
            EXPECT_NEAR(dMdP, dMdPCold, 1e-7 * dMdPCold) << T2 << " K, " << P << " Pa";
        }
    }
}

} // namespace
