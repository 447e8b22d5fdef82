// The off-design basis solved at its own design conditions must give back the
// cycle it was frozen from, with and without pressure losses and with an
// entered recompression split: hardware frozen at the design point runs at
// that point under those conditions, every control at its design value.
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "OffDesignFixtures.hpp"

namespace {

using namespace OffDesignTest;

struct Case {
    const char* name;
    Plant plant;
    ShaftArrangement shafts;
    double lossHP;
    double lossLP;
    std::optional<double> split; // entered; none: optimised
};

const Case kCases[] = {
    {"simple", Plant::simple, ShaftArrangement::single, 0, 0, {}},
    {"simple, 2 % losses", Plant::simple, ShaftArrangement::single, 0.02, 0.02, {}},
    {"recuperated", Plant::recuperated, ShaftArrangement::single, 0, 0, {}},
    {"recuperated, 2 % losses", Plant::recuperated, ShaftArrangement::single, 0.02, 0.02, {}},
    {"recuperated split shaft, 2 % losses", Plant::recuperated, ShaftArrangement::split, 0.02, 0.02, {}},
    {"fired", Plant::fired, ShaftArrangement::single, 0, 0, {}},
    {"fired, 2 % losses", Plant::fired, ShaftArrangement::single, 0.02, 0.02, {}},
    {"recompression", Plant::recompression, ShaftArrangement::single, 0, 0, {}},
    {"recompression, 2 % losses", Plant::recompression, ShaftArrangement::single, 0.02, 0.02, {}},
    {"recompression split 0.2", Plant::recompression, ShaftArrangement::single, 0, 0, 0.2},
    {"recompression split 0.3", Plant::recompression, ShaftArrangement::single, 0, 0, 0.3},
    {"recompression split 0.4", Plant::recompression, ShaftArrangement::single, 0, 0, 0.4},
    {"recompression split 0.2, 1 %/2 % losses", Plant::recompression, ShaftArrangement::single, 0.01, 0.02, 0.2},
    {"recompression split 0.3, 1 %/2 % losses", Plant::recompression, ShaftArrangement::single, 0.01, 0.02, 0.3},
    {"recompression split 0.4, 1 %/2 % losses", Plant::recompression, ShaftArrangement::single, 0.01, 0.02, 0.4},
};

void expectRelative(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-3 * std::abs(expected)) << what;
}

TEST(DesignReproduction, EveryLayoutWithAndWithoutLossesAndEnteredSplits) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CycleInputs in = inputsFor(c.plant);
        in.pressureLossHP = c.lossHP;
        in.pressureLossLP = c.lossLP;
        in.recompressionSplit = c.split;
        const CycleResults R = BraytonDesign::design(in, false);
        const OffDesignBasis B = OffDesignBasis::make(R, std::nullopt, std::nullopt, c.shafts);
        const OffDesignPoint& p = B.designPoint;
        ASSERT_TRUE(p.converged) << p.warnings.front();

        expectRelative(p.W_net, R.W_net, "W_net");
        expectRelative(p.W_turbine, R.W_turbine, "W_turbine");
        expectRelative(p.W_compressor, R.W_compressor, "W_compressor");
        expectRelative(p.efficiency, R.efficiency, "efficiency");
        expectRelative(p.Q_heater, R.Q_heater, "Q_heater");
        expectRelative(p.Q_recuperator, R.Q_recuperator, "Q_recuperator");
        expectRelative(p.Q_cooler, R.Q_cooler, "Q_cooler");
        const std::pair<const char*, double> temperatures[] = {
            {"1 ", p.T1}, {"2 ", p.T2}, {"3 ", p.T3}, {"4 ", p.T4}, {"5 ", p.T5}, {"6 ", p.T6},
        };
        for (const auto& [prefix, T] : temperatures) EXPECT_NEAR(T, state(R, prefix).T, 0.1) << "state " << prefix;
        if (R.layout == CycleLayout::recompression) {
            EXPECT_NEAR(p.split, R.split, 0.001);
            EXPECT_NEAR(p.T7, state(R, "7 ").T, 0.1);
            if (c.split) {
                EXPECT_EQ(R.split, *c.split);
            }
        }
        // Every control at its design value: the cooling flow that holds the
        // compressor inlet, and no heat-source duty bypassed.
        EXPECT_NEAR(p.coolingFlowFraction, 1.0, 1e-3);
        EXPECT_LT(p.heatSourceBypass, 1e-3);
        // The cycle sized its exchangers on the isobars the plant model rates
        // them on: its conductances are the model's to a fraction of a per cent.
        const std::pair<double, double> conductances[] = {
            {B.UAh, B.isFired() ? B.UAh : R.UA_heater},
            {B.UAc, R.UA_cooler},
            {R.layout == CycleLayout::recuperated ? B.UAr : 0.0,
             R.layout == CycleLayout::recuperated ? R.UA_recuperator : 0.0},
            {B.UAht, R.UA_HT},
            {B.UAlt, R.UA_LT},
        };
        for (const auto& [model, cycle] : conductances) EXPECT_NEAR(model, cycle, 0.01 * cycle);
    }
}

} // namespace
