#pragma once
// Studies on one off-design basis: the part-load point of a control strategy,
// sweeps of one boundary condition, and the CO2 the storage tank must take up
// when inventory control turns the plant down.
//
// Free functions without state, run synchronously; any number may run at once
// on one basis. None throws: a point that cannot be solved comes back with
// converged false.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"

namespace OffDesignSolver {

// A loop section of the plant inventory: its volume (m3) and the codes of the
// loop states whose mean CO2 density fills it. Codes: 0 compressor inlet,
// 1 compressor outlet, 2 heater inlet, 3 turbine inlet, 4 turbine outlet,
// 5 cooler inlet, 6 recompressor outlet, 7 hot outlet of the high-temperature
// recuperator, 8 cold outlet of the low-temperature recuperator, 9 cold inlet
// of the high-temperature recuperator (after the mixer); other codes are
// ignored.
using LoopSection = std::pair<double, std::vector<int>>;

// The storage-tank duty of inventory control.
struct InventoryDuty {
    double mass = 0; // kg the tank must take up
    double load = 0; // load fraction at which the loop holds the least CO2
    // (load fraction, loop CO2 mass in kg) per converged point, highest load first.
    std::vector<std::pair<double, double>> masses;

    bool operator==(const InventoryDuty&) const = default;
};

// The search range of a strategy's control variable, first end then second:
// inventory and speed 0.55 ... 1, bypass 0 ... 0.8, throttle 0 ...
// 0.75 (P2_d - P1_d) of the basis (Pa).
std::pair<double, double> controlRange(const OffDesignBasis& basis, ControlStrategy strategy);

// The value of the strategy's control variable at the design load.
double designControlValue(ControlStrategy strategy);

// The strategy's control field of a condition.
double controlValue(const OffDesignCondition& condition, ControlStrategy strategy);

// True for the strategies whose net power rises with their variable
// (inventory, speed); bypass and throttle lower it.
bool powerRisesWithControl(ControlStrategy strategy);

// The operating point at which the plant makes `load` times the design net
// power under `strategy`, searched on the strategy's control variable with
// every other field from `base`. At 0.999 or more the variable is simply put
// at its design value (loadFraction exactly 1). A load the range cannot reach
// when turning down returns the range end with a warning. The result carries
// loadFraction (W_net over the design point's), strategy and controlValue. On
// a basis whose design point did not converge or makes no net power the result
// is a failed point saying so, loadFraction 0.
OffDesignPoint partLoad(const OffDesignBasis& basis, ControlStrategy strategy, double load,
                        const OffDesignCondition& base);

// One point per value, in the order of the values, each solved on its own from
// `base` with the variable's fields replaced; x holds the value. Values are in
// the variable's SI unit (K, or a fraction of design for the heat-source flow).
std::vector<OffDesignPoint> sweep(const OffDesignBasis& basis, OffDesignVariable variable,
                                  const std::vector<double>& values, const OffDesignCondition& base);

// `base` with the fields that a sweep of `variable` sets put at `value`.
OffDesignCondition sweepCondition(const OffDesignBasis& basis, OffDesignVariable variable, double value,
                                  const OffDesignCondition& base);

// CO2 held in the sections (kg) at a point; 0 for a point that did not converge.
double loopMass(const OffDesignPoint& point, const std::vector<LoopSection>& sections);

// The tank duty from the design point and the inventory-control part-load
// points; none when the design point holds no CO2 or no point converged.
std::optional<InventoryDuty> inventoryControlDuty(const OffDesignPoint& design,
                                                  const std::vector<OffDesignPoint>& points,
                                                  const std::vector<LoopSection>& sections);

// Operating-point solves made by the studies on the calling thread since it
// started; for measurements.
std::uint64_t studySolveCount();

} // namespace OffDesignSolver
