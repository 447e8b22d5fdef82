// CO2 inventory by section, standstill settle-out pressures and the storage
// tank TK-101.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "BraytonCycle/CycleResults.hpp"
#include "PlantDesign/DesignText.hpp"
#include "PlantDesign/PipeSizing.hpp"
#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {
namespace {

// Pa, the pressure at which `inventory` looks up the saturated liquid density that sizes the tank.
constexpr double tankPressure = 2000000;       // Pa, refrigerated liquid storage
constexpr double fallbackTankDensity = 1032;   // kg/m3, saturated liquid near 20 bar
// A conductance of 1,000,000 W/K gives 3 m3 with this factor and 0.125 m3 with the PCHE one, which
// is applied to each side separately.
constexpr double heaterHoldUpPerUA = 3e-6;     // m3 per W/K, shell-and-tube tube side
constexpr double pcheHoldUpPerUA = 1.25e-7;    // m3 per W/K per side

// State labels of the positions in the results' state list.
constexpr const char* stateLabels[] = {"1", "2", "5", "3", "4", "6", "7", "8"};

// The zero density lets callers add and average without a branch, and the flag keeps the failure
// visible, since 0 alone would look like a result.
struct Density {
    double rho;          // 0 for a failed state
    bool failed;
};

// Recomputes the density from the stored pressure and enthalpy. A position outside the list, an
// exception and a non-finite result all end in the same failed value, so no NaN from here reaches
// the mass totals.
Density stateDensity(int position, const std::vector<CycleStatePoint>& states) {
    if (position < 0 || static_cast<std::size_t>(position) >= states.size()) return {0, true};
    const CycleStatePoint& point = states[static_cast<std::size_t>(position)];
    try {
        const double rho = CO2::thermoPH(point.p, point.h).rho;
        if (std::isfinite(rho)) return {rho, false};
    } catch (const std::exception&) {
    }
    return {0, true};
}

// Mean density of two positions (one state when they are equal), with the
// failed states named for the section's basis.
struct SectionDensity {
    double rho;
    std::string warning; // empty when both states computed
};

// Always divides by two, also when one state failed: densities of 0 and 700 give 350. The
// section's mass is then low, and the warning text is what tells the reader.
SectionDensity sectionDensity(int a, int b, const std::vector<CycleStatePoint>& states) {
    const Density da = stateDensity(a, states);
    // Equal positions reuse the first result, so the mean equals that state's own density and the
    // property call runs once.
    const Density db = a == b ? da : stateDensity(b, states);
    std::vector<std::string> failed;
    // A position outside the list is one of the ways to fail, so the index is clamped to keep the
    // label lookup within its eight entries.
    if (da.failed) failed.push_back(stateLabels[std::clamp(a, 0, 7)]);
    // The extra test keeps a section with a single state from naming it twice.
    if (db.failed && a != b) failed.push_back(stateLabels[std::clamp(b, 0, 7)]);
    std::string warning;
    if (!failed.empty()) {
        // At least one and at most two labels are present here, which is why the second form may
        // read both entries.
        warning = failed.size() == 1
                      ? fmt::format("; warning: density of state {} not computed, counted as 0", failed[0])
                      : fmt::format("; warning: densities of states {} and {} not computed, counted as 0",
                                    failed[0], failed[1]);
    }
    return {(da.rho + db.rho) / 2, warning};
}

} // namespace

// The positions follow the results' list and not the numbers: "5" is at position 2, ahead of "3"
// at position 3. A known label gives one position and an unknown one gives an empty vector.
std::vector<int> stateIndices(const std::string& state) {
    if (state == "1") return {0};
    if (state == "2") return {1};
    // The main flow leaving the LT recuperator (8) and the flow after the
    // mixer (9) have states of their own, outside the results' state list.
    if (state == "2b") return {8};
    if (state == "2c") return {9};
    if (state == "5") return {2};
    if (state == "3") return {3};
    if (state == "4") return {4};
    if (state == "6") return {5};
    if (state == "7") return {6};
    if (state == "8") return {7};
    return {};
}

// Unlike `sectionDensity` this reports no warning: a failed state silently counts as 0, so 0 and
// 600 give 300.
double meanDensity(int a, int b, const std::vector<CycleStatePoint>& states) {
    return (stateDensity(a, states).rho + stateDensity(b, states).rho) / 2;
}

// At standstill the mass and the volume are fixed, so the density M / V and the temperature
// determine the pressure: 300 kg in 2 m3 is looked up at 150 kg/m3. A pressure of 0 with a dash as
// phase means that nothing was computed.
SettleOutResult settleOut(double T, double V, double M) {
    // Written as a negation so that a NaN volume also leaves here; `V <= 0` would let it through.
    if (!(V > 0)) return {0, std::string(text::dash)};
    try {
        const CO2State state = CO2::stateTRho(T, M / V);
        if (std::isfinite(state.p)) return {state.p, text::phaseText(state.phase)};
    } catch (const std::exception&) {
    }
    return {0, std::string(text::dash)};
}

// Takes the larger of two volumes. With a 1000 kg charge and 1000 kg/m3, let-down needs 1200 / 900
// = 1.33 m3; moving 700 kg for control needs (840 + 100) / 900 = 1.04 m3, so the let-down governs.
// Control takes over once it moves more than about 92 % of the charge. `rhoL` must be positive,
// which the caller ensures.
TankSizing tankSizing(double totalMass,
                      std::optional<double> controlMass,
                      std::optional<double> controlLoad,
                      double rhoL) {
    TankSizing tank{};
    // Whole charge with a 20 % margin at 90 % fill.
    tank.volumeLetDown = 1.2 * totalMass / (0.9 * rhoL);
    // Control mass with a 20 % margin plus a heel of 10 % of the charge.
    if (controlMass) tank.volumeControl = (1.2 * *controlMass + 0.1 * totalMass) / (0.9 * rhoL);
    // Without a control mass the fallback compares the let-down volume with itself, so the
    // let-down decides.
    tank.volume = std::max(tank.volumeLetDown, tank.volumeControl.value_or(tank.volumeLetDown));

    tank.basis = fmt::format(
        "Refrigerated liquid storage at 20 bar (\u03c1 = {} kg/m\u00b3), 90 % fill, 20 % margin. "
        "Whole-charge let-down (maintenance): {} m\u00b3",
        text::fixed(rhoL, 0), text::fixed(tank.volumeLetDown, 2));
    if (!controlMass) {
        tank.basis += ". Run the off-design part load (inventory control) to add the control requirement.";
    } else {
        // A tie is credited to the let-down; the volume is the same either way.
        const bool byControl = *tank.volumeControl > tank.volumeLetDown;
        // The load is a fraction, so 0.5 is printed as 50 %; when no load is given the text shows
        // 0 %.
        tank.basis += fmt::format(
            "; inventory control to {} % load moves {} kg: {} m\u00b3 with a 10 % heel. Sized by {}.",
            text::fixed(controlLoad.value_or(0) * 100, 0), text::fixed(*controlMass, 0),
            text::fixed(*tank.volumeControl, 2), byControl ? "inventory control" : "the let-down");
    }
    return tank;
}

// Builds the items first (pipes, exchanger sides, machines), then sums them, and only then derives
// settle-out pressures and tank size, which need the complete mass and volume. The lines must
// already be sized, because their bore and density are taken as they are.
Inventory inventory(const CycleResults& results,
                    const std::vector<ProcessLine>& lines,
                    const PlantOptions& options) {
    Inventory inv{};
    const auto& states = results.states;

    for (const ProcessLine& line : lines) {
        // Leaves out the utility lines. The text must match, subscript included, what
        // `processLines` writes for its CO2 lines.
        if (line.fluid != "CO₂") continue;
        InventoryItem item;
        item.section = "Line " + line.tag + " (" + PipeSizing::sizeText(line.nps, line.schedule, line.wall) + ")";
        // Bore area times one common length for each line: a 0.1 m bore over 10 m holds about
        // 0.079 m3.
        item.volume = std::numbers::pi * line.insideDiameter * line.insideDiameter / 4 * options.pipeLengthPerLine;
        item.density = line.density;
        item.mass = item.volume * item.density;
        item.basis = fmt::format("{} m of pipe", text::fixed(options.pipeLengthPerLine, 0));
        // Only records which states the item refers to; the density above comes from the line
        // itself.
        item.states = stateIndices(line.statePoint);
        inv.items.push_back(std::move(item));
    }

    // One row for each exchanger side. `element` picks the side's entry among the designed volumes
    // stored under the tag, and `a` and `b` are the state positions at its two ends, whose
    // densities are averaged.
    struct Side {
        const char* section;
        const char* tag;
        std::size_t element;
        double holdUpPerUA;
        double UA;
        const char* estimateBasis;
        int a;
        int b;
    };
    std::vector<Side> sides;
    sides.push_back({"E-101 heater, CO₂ side", "E-101", 0, heaterHoldUpPerUA, results.UA_heater,
                     "shell-and-tube estimate from UA", 2, 3});
    // The simple layout adds no rows here and keeps just the heater and the gas cooler.
    if (results.layout == CycleLayout::recuperated) {
        sides.push_back({"E-102 recuperator, HP side", "E-102", 0, pcheHoldUpPerUA, results.UA_recuperator,
                         "PCHE estimate from UA", 1, 2});
        sides.push_back({"E-102 recuperator, LP side", "E-102", 1, pcheHoldUpPerUA, results.UA_recuperator,
                         "PCHE estimate from UA", 4, 5});
    } else if (results.layout == CycleLayout::recompression) {
        // The stream entering this side is 2c, which is not in the state list, so state 5 at the
        // outlet stands for both ends.
        sides.push_back({"E-102 HT recuperator, HP side", "E-102", 0, pcheHoldUpPerUA, results.UA_HT,
                         "PCHE estimate from UA", 2, 2});
        sides.push_back({"E-102 HT recuperator, LP side", "E-102", 1, pcheHoldUpPerUA, results.UA_HT,
                         "PCHE estimate from UA", 4, 7});
        // The outlet here is 2b, also outside the list, so the inlet state 2 stands for the whole
        // side.
        sides.push_back({"E-103 LT recuperator, HP side", "E-103", 0, pcheHoldUpPerUA, results.UA_LT,
                         "PCHE estimate from UA", 1, 1});
        sides.push_back({"E-103 LT recuperator, LP side", "E-103", 1, pcheHoldUpPerUA, results.UA_LT,
                         "PCHE estimate from UA", 7, 5});
    }
    sides.push_back({"E-104 gas cooler, CO₂ side", "E-104", 0, pcheHoldUpPerUA, results.UA_cooler,
                     "PCHE estimate from UA", 5, 0});

    // Collects only volumes taken from an exchanger design; it becomes the numerator of the
    // designed share at the end.
    double designedVolume = 0;
    for (const Side& side : sides) {
        InventoryItem item;
        item.section = side.section;
        std::optional<double> designed;
        // A designed volume counts only if it is present, positive and finite. The check is made
        // per side, so a tag with one stored value uses it for element 0 and falls back to the
        // estimate for element 1.
        if (const auto it = options.componentVolumes.find(side.tag); it != options.componentVolumes.end()) {
            if (side.element < it->second.size() && it->second[side.element] > 0 &&
                std::isfinite(it->second[side.element]))
                designed = it->second[side.element];
        }
        if (designed) {
            item.volume = *designed;
            item.basis = "Heat Exchangers design";
            designedVolume += *designed;
        } else {
            item.volume = side.holdUpPerUA * side.UA;
            item.basis = side.estimateBasis;
            // An infinite volume would spread into the total volume, the mass and the tank size,
            // so it is set to zero and reported in the basis.
            if (!std::isfinite(item.volume) || item.volume < 0) {
                // An unbounded conductance gives no usable hold-up estimate.
                item.volume = 0;
                item.basis += "; warning: UA not finite, volume not counted";
            }
        }
        const SectionDensity density = sectionDensity(side.a, side.b, states);
        item.density = density.rho;
        item.mass = item.volume * item.density;
        item.basis += density.warning;
        item.states = {side.a, side.b};
        inv.items.push_back(std::move(item));
    }

    {
        InventoryItem machines;
        machines.section = "Machines (casings, seals, volutes)";
        // A fixed part plus a part that grows with power: 10 MW gives 0.004 + 0.2 = 0.204 m3. The
        // sum turns negative only below -200 kW.
        machines.volume = 0.004 + 2e-8 * results.W_turbine;
        machines.basis = "allowance";
        if (!std::isfinite(machines.volume) || machines.volume < 0) {
            machines.volume = 0;
            machines.basis += "; warning: expander power not finite, volume not counted";
        }
        // The casings are filled at the mean of expander inlet (3) and outlet (4).
        const SectionDensity density = sectionDensity(3, 4, states);
        machines.density = density.rho;
        machines.mass = machines.volume * machines.density;
        machines.basis += density.warning;
        machines.states = {3, 4};
        inv.items.push_back(std::move(machines));
    }

    for (const InventoryItem& item : inv.items) {
        inv.totalVolume += item.volume;
        inv.totalMass += item.mass;
    }

    // The same mass and volume are evaluated at two ambient temperatures; the phase is kept only
    // for the maximum.
    inv.settleOutPressureDesign = settleOut(options.ambientDesign, inv.totalVolume, inv.totalMass).pressure;
    const SettleOutResult atMax = settleOut(options.ambientMax, inv.totalVolume, inv.totalMass);
    inv.settleOutPressureMax = atMax.pressure;
    inv.settleOutPhaseMax = atMax.phase;

    // The fallback stays in place if the lookup throws or returns an unusable value, so the
    // division in `tankSizing` gets a positive density.
    double rhoL = fallbackTankDensity;
    try {
        const double rho = CO2::saturationAtP(tankPressure).liquid.rho;
        if (std::isfinite(rho) && rho > 0) rhoL = rho;
    } catch (const std::exception&) {
    }

    const TankSizing tank =
        tankSizing(inv.totalMass, options.inventoryControlMass, options.inventoryControlLoad, rhoL);
    inv.tankVolume = tank.volume;
    inv.tankBasis = tank.basis;
    inv.tankVolumeLetDown = tank.volumeLetDown;
    inv.tankVolumeControl = tank.volumeControl;

    // A share by volume, not by mass; an empty inventory gives 0 instead of 0 / 0.
    inv.designedVolumeShare = inv.totalVolume > 0 ? designedVolume / inv.totalVolume : 0;
    return inv;
}

} // namespace RunParameterDesign
