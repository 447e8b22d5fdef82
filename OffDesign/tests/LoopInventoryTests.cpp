// The loop CO2 mass of the off-design design point against the plant
// inventory it was built from.
#include <algorithm>

#include <gtest/gtest.h>

#include "OffDesign/OffDesignStudies.hpp"
#include "TransientFixtures.hpp"

namespace {

using namespace OffDesignTest;

// Every section's CO2 is evaluated at the states of its own streams, so the
// design point holds the charge the plant inventory counts; on the
// recompression cycle that needs the low-temperature recuperator's cold
// outlet as a state of its own.
TEST(LoopInventory, DesignPointHoldsThePlantCharge) {
    for (Plant plant : {Plant::simple, Plant::recuperated, Plant::recompression}) {
        SCOPED_TRACE(static_cast<int>(plant));
        const OffDesignBasis& B = basis(plant);
        ASSERT_TRUE(B.designPoint.converged);
        const RunParameters run = RunParameterDesign::design(B.design, PlantOptions{});
        std::vector<OffDesignSolver::LoopSection> sections;
        for (const InventoryItem& item : run.inventory.items) sections.emplace_back(item.volume, item.states);
        const double charge = run.inventory.totalMass;
        ASSERT_GT(charge, 0);
        EXPECT_NEAR(OffDesignSolver::loopMass(B.designPoint, sections), charge, 0.002 * charge);
    }
    // The cold outlet of the LT recuperator is its own state, between the
    // compressor outlet and the heater inlet.
    const OffDesignPoint& rc = basis(Plant::recompression).designPoint;
    EXPECT_GT(rc.T2b, rc.T2);
    EXPECT_LT(rc.T2b, rc.T5);
    // The mixer's outlet lies between its two inlets.
    EXPECT_GT(rc.T2c, std::min(rc.T2b, rc.T7));
    EXPECT_LT(rc.T2c, std::max(rc.T2b, rc.T7));
    EXPECT_EQ(basis(Plant::recuperated).designPoint.T2b, 0);
}

} // namespace
