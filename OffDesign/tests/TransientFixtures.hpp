#pragma once
// Loop sections of a plant from the inventory of its run parameters, as the
// pages hand them to the transient simulator.
#include <vector>

#include "OffDesign/TransientSimulator.hpp"
#include "OffDesignFixtures.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace OffDesignTest {

inline std::vector<TransientSimulator::LoopSection> loopSections(const CycleResults& R) {
    const RunParameters plant = RunParameterDesign::design(R, PlantOptions{});
    std::vector<TransientSimulator::LoopSection> sections;
    for (const InventoryItem& item : plant.inventory.items) sections.emplace_back(item.volume, item.states);
    return sections;
}

} // namespace OffDesignTest
