/*
 * Checks the CO₂ inventory: volume and mass of each plant section, the pressure the charge settles
 * to at standstill, and the size of the storage tank. The data build on each other, since section
 * volumes and densities add up to totals, the totals fix the settle-out state, and the total mass
 * sizes the tank. Most tests run the full design and compare it with the same formulas written out
 * by hand, while settle-out and tank sizing are also called directly with round numbers. The last
 * test feeds in failing states and an infinite UA to see that the totals stay finite and the
 * section's basis text names the cause.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "PlantDesign/RunParameterDesign.hpp"
#include "PlantFixtures.hpp"

namespace {

using namespace RunParameterDesign;

// The tank tests take the density from the same property call at 2 MPa, so their expected volumes
// don't depend on a typed-in density.
double liquidAt20Bar() { return CO2::saturationAtP(2000000).liquid.rho; }

// Stream labels map to positions in flow order, not to label minus one: "5" is position 2, ahead
// of "3" at position 3. The intercooling points "2b" and "2c" come last, at 8 and 9. A dash, an
// unknown number or an empty label gives an empty list and no error.
TEST(Inventory, StateIndicesOfStreamLabels) {
    struct Case { const char* label; std::vector<int> positions; };
    const Case cases[] = {{"1", {0}}, {"2", {1}}, {"2b", {8}}, {"2c", {9}}, {"5", {2}}, {"3", {3}},
                          {"4", {4}}, {"6", {5}}, {"7", {6}}, {"8", {7}}, {"—", {}}, {"9", {}}, {"", {}}};
    for (const Case& c : cases) EXPECT_EQ(stateIndices(c.label), c.positions) << c.label;
}

// The items come in a fixed order: one per CO₂ line, then the exchanger sides, then a single
// machines entry. The state pairs below are positions, so {5, 0} is the gas cooler from state 6 to
// state 1.
TEST(Inventory, SectionsPerLayout) {
    struct Case { CycleLayout layout; std::vector<std::string> exchangerSections; std::vector<std::vector<int>> states; };
    const Case cases[] = {
        {CycleLayout::simple, {"E-101 heater, CO₂ side", "E-104 gas cooler, CO₂ side"}, {{2, 3}, {5, 0}}},
        {CycleLayout::recuperated,
         {"E-101 heater, CO₂ side", "E-102 recuperator, HP side", "E-102 recuperator, LP side",
          "E-104 gas cooler, CO₂ side"},
         {{2, 3}, {1, 2}, {4, 5}, {5, 0}}},
        {CycleLayout::recompression,
         {"E-101 heater, CO₂ side", "E-102 HT recuperator, HP side", "E-102 HT recuperator, LP side",
          "E-103 LT recuperator, HP side", "E-103 LT recuperator, LP side", "E-104 gas cooler, CO₂ side"},
         {{2, 3}, {2, 2}, {4, 7}, {1, 1}, {7, 5}, {5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        const auto r = PlantFixtures::cycle(c.layout);
        const auto run = design(r, PlantOptions{});
        const Inventory& inv = run.inventory;
        std::size_t co2Lines = 0;
        // Adds the comparison result as 0 or 1. Heat source and cooling water lines hold no CO₂
        // and don't belong in the charge.
        for (const auto& l : run.lines) co2Lines += l.fluid == "CO₂";
        // The checks below index into the items by these counts, so a wrong size has to stop the
        // test here.
        ASSERT_EQ(inv.items.size(), co2Lines + c.exchangerSections.size() + 1);

        // Items and lines share the index i, which requires the CO₂ lines to come first in the
        // line list and in the same order.
        for (std::size_t i = 0; i < co2Lines; ++i) {
            const auto& item = inv.items[i];
            const auto& line = run.lines[i];
            EXPECT_EQ(item.section, "Line " + line.tag + " (" + line.nps + "\" Sch " + line.schedule + ")");
            // The volume of a 6 m cylinder from the inside diameter, π d² / 4 · 6, since the wall
            // holds no CO₂.
            EXPECT_NEAR(item.volume, std::numbers::pi * line.insideDiameter * line.insideDiameter / 4 * 6, 1e-15);
            EXPECT_EQ(item.density, line.density);
            EXPECT_EQ(item.basis, "6 m of pipe");
            EXPECT_EQ(item.states, stateIndices(line.statePoint));
        }
        for (std::size_t j = 0; j < c.exchangerSections.size(); ++j) {
            const auto& item = inv.items[co2Lines + j];
            EXPECT_EQ(item.section, c.exchangerSections[j]);
            EXPECT_EQ(item.states, c.states[j]);
            // The heater comes first in each layout and is the one exchanger with the
            // shell-and-tube factor. The others use the PCHE factor.
            EXPECT_EQ(item.basis, j == 0 ? "shell-and-tube estimate from UA" : "PCHE estimate from UA");
            // The density is the mean of the two end states. Where both positions are equal, as
            // {2, 2} or {1, 1}, it is simply the density of that one state.
            EXPECT_NEAR(item.density, meanDensity(c.states[j][0], c.states[j][1], r.states), 1e-9 * item.density);
            EXPECT_NEAR(item.mass, item.volume * item.density, 1e-12);
        }
        const auto& machines = inv.items.back();
        EXPECT_EQ(machines.section, "Machines (casings, seals, volutes)");
        // A fixed 0.004 m³ plus a part that grows with the 1.9 MW expander: 2e-8 · 1.9e6 = 0.038,
        // together 0.042 m³.
        EXPECT_NEAR(machines.volume, 0.004 + 2e-8 * 1.9e6, 1e-15);
        EXPECT_EQ(machines.basis, "allowance");
        EXPECT_EQ(machines.states, (std::vector<int>{3, 4}));

        // Adds up the items again, so a section that is listed but left out of the totals, or
        // counted twice, shows up.
        double V = 0, M = 0;
        for (const auto& item : inv.items) {
            V += item.volume;
            M += item.mass;
        }
        EXPECT_NEAR(inv.totalVolume, V, 1e-12);
        EXPECT_NEAR(inv.totalMass, M, 1e-9);
        EXPECT_EQ(inv.designedVolumeShare, 0);
    }
}

TEST(Inventory, UAEstimates) {
    const auto r = PlantFixtures::cycle(CycleLayout::recompression);
    const auto inv = design(r, PlantOptions{}).inventory;
    // The last seven items are the six exchanger sides of this layout plus the machines entry.
    // Counting from the end avoids depending on the number of lines.
    const std::size_t first = inv.items.size() - 7;
    // Volume is UA times a factor for the type of exchanger: the heater gives 3e-6 · 60 000 = 0.18
    // m³, and a side of the HT recuperator 1.25e-7 · 200 000 = 0.025 m³. Both sides of a
    // recuperator get the same estimate.
    const double expected[] = {3e-6 * 60e3, 1.25e-7 * 200e3, 1.25e-7 * 200e3, 1.25e-7 * 300e3, 1.25e-7 * 300e3,
                               1.25e-7 * 250e3};
    for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(inv.items[first + j].volume, expected[j], 1e-15) << j;
    // The HT recuperator HP side stands for state 5 alone.
    EXPECT_NEAR(inv.items[first + 1].density, CO2::thermoPH(r.states[2].p, r.states[2].h).rho, 1e-9);
}

// Volumes from an exchanger design replace the UA estimate one side at a time. In each list the
// first element is the high-pressure or only CO₂ side and the second the low-pressure side. A side
// that is missing or zero falls back to its estimate.
TEST(Inventory, DesignedVolumesReplaceEstimatesSideBySide) {
    const auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    PlantOptions options;
    options.componentVolumes["E-101"] = {0.05};
    options.componentVolumes["E-102"] = {0.02}; // no LP-side element: that side keeps its estimate
    options.componentVolumes["E-104"] = {0.0};  // zero does not count
    const auto inv = design(r, options).inventory;
    const auto find = [&](const std::string& section) -> const InventoryItem& {
        for (const auto& i : inv.items)
            if (i.section == section) return i;
        throw std::runtime_error(section);
    };
    EXPECT_EQ(find("E-101 heater, CO₂ side").volume, 0.05);
    EXPECT_EQ(find("E-101 heater, CO₂ side").basis, "Heat Exchangers design");
    EXPECT_EQ(find("E-102 recuperator, HP side").volume, 0.02);
    EXPECT_EQ(find("E-102 recuperator, LP side").basis, "PCHE estimate from UA");
    EXPECT_NEAR(find("E-102 recuperator, LP side").volume, 1.25e-7 * 400e3, 1e-15);
    EXPECT_EQ(find("E-104 gas cooler, CO₂ side").basis, "PCHE estimate from UA");
    // Only the volumes actually taken over count as designed: 0.05 + 0.02 = 0.07 m³. The estimated
    // low-pressure side and the cooler with its zero entry are part of the total alone.
    EXPECT_NEAR(inv.designedVolumeShare, 0.07 / inv.totalVolume, 1e-12);

    // Every exchanger side designed: the share is their part of the total.
    options.componentVolumes["E-102"] = {0.02, 0.03};
    options.componentVolumes["E-104"] = {0.01};
    const auto all = design(r, options).inventory;
    // Now 0.05 + 0.02 + 0.03 + 0.01 = 0.11 m³ is designed. The share still stays below 1 because
    // pipes and machines remain in the total.
    EXPECT_NEAR(all.designedVolumeShare, 0.11 / all.totalVolume, 1e-12);
    EXPECT_LT(all.designedVolumeShare, 1);
}

TEST(Inventory, SettleOut) {
    // Without a positive volume or any mass there is no mean density to look up. The result is
    // then pressure 0 with a dash as phase, not a division by zero.
    EXPECT_EQ(settleOut(313.15, 0, 100), (SettleOutResult{0, "\u2014"}));
    EXPECT_EQ(settleOut(313.15, -1, 100), (SettleOutResult{0, "\u2014"}));
    EXPECT_EQ(settleOut(313.15, 1, 0), (SettleOutResult{0, "\u2014"})) << "no mass: no state";
    const auto s = settleOut(313.15, 2, 800); // 400 kg/m³ at 40 °C
    const CO2State state = CO2::stateTRho(313.15, 400);
    EXPECT_EQ(s.pressure, state.p);
    EXPECT_EQ(s.phase, "supercritical");
    // At 20 °C a mean density of 400 kg/m³ lies between those of saturated vapor and liquid, so
    // both phases are present.
    EXPECT_EQ(settleOut(293.15, 1, 400).phase, "two-phase");

    // The stored results belong to two standstill temperatures: 20 °C for the design value and 40
    // °C for the maximum. Both use the unchanged total volume and mass, since a closed plant keeps
    // its charge.
    const auto inv = design(PlantFixtures::cycle(CycleLayout::recuperated), PlantOptions{}).inventory;
    EXPECT_EQ(inv.settleOutPressureDesign, settleOut(293.15, inv.totalVolume, inv.totalMass).pressure);
    EXPECT_EQ(inv.settleOutPressureMax, settleOut(313.15, inv.totalVolume, inv.totalMass).pressure);
    EXPECT_EQ(inv.settleOutPhaseMax, settleOut(313.15, inv.totalVolume, inv.totalMass).phase);
}

// Two requirements compete and the larger one sizes the tank. Let-down takes the whole charge with
// 20 % margin, and control takes the moved mass with 20 % margin plus a heel of 10 % of the
// charge. Both are divided by 0.9 times the liquid density, for 90 % fill. Without a control mass
// only the let-down counts, and the text asks for the part-load run.
TEST(Inventory, TankSizing) {
    const auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    const double rhoL = liquidAt20Bar();
    const auto plain = design(r, PlantOptions{}).inventory;
    const double M = plain.totalMass;
    EXPECT_NEAR(plain.tankVolumeLetDown, 1.2 * M / (0.9 * rhoL), 1e-12);
    EXPECT_FALSE(plain.tankVolumeControl);
    EXPECT_EQ(plain.tankVolume, plain.tankVolumeLetDown);
    EXPECT_EQ(plain.tankBasis,
              fmt::format("Refrigerated liquid storage at 20 bar (\u03c1 = {:.0f} kg/m\u00b3), 90 % fill, 20 % margin. "
                          "Whole-charge let-down (maintenance): {:.2f} m\u00b3. Run the off-design part load "
                          "(inventory control) to add the control requirement.",
                          rhoL, plain.tankVolumeLetDown));

    struct Case { double controlMass; std::optional<double> load; const char* loadText; const char* sizedBy; };
    // With 1.5 M moved, control needs 1.8 M + 0.1 M = 1.9 M against 1.2 M for let-down and takes
    // over. A control mass without a load is still used, and its load prints as 0 %.
    const Case cases[] = {
        {0.8 * M, 0.6, "60", "the let-down"},  // (0.96 M + 0.1 M) < 1.2 M
        {1.5 * M, 0.4, "40", "inventory control"},
        {1.5 * M, std::nullopt, "0", "inventory control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controlMass / M);
        PlantOptions options;
        options.inventoryControlMass = c.controlMass;
        options.inventoryControlLoad = c.load;
        const auto inv = design(r, options).inventory;
        ASSERT_TRUE(inv.tankVolumeControl);
        const double control = (1.2 * c.controlMass + 0.1 * M) / (0.9 * rhoL);
        EXPECT_NEAR(*inv.tankVolumeControl, control, 1e-12);
        EXPECT_NEAR(inv.tankVolume, std::max(control, inv.tankVolumeLetDown), 1e-12);
        EXPECT_EQ(inv.tankBasis,
                  fmt::format("Refrigerated liquid storage at 20 bar (\u03c1 = {:.0f} kg/m\u00b3), 90 % fill, 20 % "
                              "margin. Whole-charge let-down (maintenance): {:.2f} m\u00b3; inventory control to {} % "
                              "load moves {:.0f} kg: {:.2f} m\u00b3 with a 10 % heel. Sized by {}.",
                              rhoL, inv.tankVolumeLetDown, c.loadText, c.controlMass, control, c.sizedBy));
    }
}

TEST(Inventory, TankExampleAt1032) {
    // 1000 kg at 1032 kg/m³: 1200 / 928.8 = 1.292 m³; 800 kg of control mass
    // needs (960 + 100) / 928.8 = 1.141 m³, so the let-down sizes the tank.
    struct Case {
        std::optional<double> controlMass; std::optional<double> load;
        double volume; std::optional<double> control; const char* basis;
    };
    // In the last case control wins: 1.2 · 1200 + 0.1 · 1000 = 1540 kg, divided by 928.8 gives
    // 1.658 m³, shown as 1.66. The divisor is 0.9 · 1032.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1200 / 928.8, std::nullopt,
         "Refrigerated liquid storage at 20 bar (ρ = 1032 kg/m³), 90 % fill, 20 % margin. Whole-charge "
         "let-down (maintenance): 1.29 m³. Run the off-design part load (inventory control) to add the control "
         "requirement."},
        {800, 0.6, 1200 / 928.8, 1060 / 928.8,
         "Refrigerated liquid storage at 20 bar (ρ = 1032 kg/m³), 90 % fill, 20 % margin. Whole-charge "
         "let-down (maintenance): 1.29 m³; inventory control to 60 % load moves 800 kg: 1.14 m³ with a 10 % "
         "heel. Sized by the let-down."},
        {1200, 0.35, 1540 / 928.8, 1540 / 928.8,
         "Refrigerated liquid storage at 20 bar (ρ = 1032 kg/m³), 90 % fill, 20 % margin. Whole-charge "
         "let-down (maintenance): 1.29 m³; inventory control to 35 % load moves 1200 kg: 1.66 m³ with a 10 % "
         "heel. Sized by inventory control."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.basis);
        // Called directly with a given density, so the round numbers and the full texts hold
        // without any property calculation.
        const TankSizing tank = tankSizing(1000, c.controlMass, c.load, 1032);
        EXPECT_NEAR(tank.volumeLetDown, 1200 / 928.8, 1e-12);
        EXPECT_NEAR(tank.volume, c.volume, 1e-12);
        ASSERT_EQ(tank.volumeControl.has_value(), c.control.has_value());
        if (c.control) { EXPECT_NEAR(*tank.volumeControl, *c.control, 1e-12); }
        EXPECT_EQ(tank.basis, c.basis);
    }
}

// A property failure or an unbounded UA must not stop the design. The affected part counts as 0,
// and the basis text of the section says so, because the total would otherwise look complete
// although it is too low.
TEST(Inventory, FailuresAreNamedNotSilent) {
    auto r = PlantFixtures::cycle(CycleLayout::recuperated);
    r.states[5].h = -2e6; // state 6 fails
    r.UA_heater = std::numeric_limits<double>::infinity();
    const auto inv = design(r, PlantOptions{}).inventory;
    const auto find = [&](const std::string& section) -> const InventoryItem& {
        for (const auto& i : inv.items)
            if (i.section == section) return i;
        throw std::runtime_error(section);
    };
    const auto& lp = find("E-102 recuperator, LP side");
    EXPECT_EQ(lp.basis, "PCHE estimate from UA; warning: density of state 6 not computed, counted as 0");
    // The failed state 6 enters the mean as 0 and is not left out, so the density is half that of
    // state 4. The section thus weighs too little, which is what the warning tells the reader.
    EXPECT_NEAR(lp.density, CO2::thermoPH(r.states[4].p, r.states[4].h).rho / 2, 1e-9);
    EXPECT_EQ(find("E-104 gas cooler, CO₂ side").basis,
              "PCHE estimate from UA; warning: density of state 6 not computed, counted as 0");
    const auto& heater = find("E-101 heater, CO₂ side");
    // An infinite volume would carry over into total volume and mass, and from there into
    // settle-out and tank size. Counting it as 0 keeps these finite.
    EXPECT_EQ(heater.volume, 0);
    EXPECT_EQ(heater.basis, "shell-and-tube estimate from UA; warning: UA not finite, volume not counted");
    EXPECT_TRUE(std::isfinite(inv.totalVolume));
    EXPECT_TRUE(std::isfinite(inv.totalMass));

    r.states[4].h = -2e6; // states 4 and 6 both fail
    // Runs the design again because the earlier result doesn't change with the cycle data. With
    // both end states failed, one warning names the two states in the plural instead of two
    // separate warnings.
    const auto both = design(r, PlantOptions{}).inventory;
    for (const auto& i : both.items)
        if (i.section == "E-102 recuperator, LP side") {
            EXPECT_EQ(i.basis, "PCHE estimate from UA; warning: densities of states 4 and 6 not computed, counted as 0");
        }
}

} // namespace
