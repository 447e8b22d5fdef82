#pragma once
// The bridge between a solved cycle and the exchanger designers: the duties
// of a cycle, and the CO2-side pressure losses of a set of designs that the
// pressure-drop loop writes back into the cycle inputs. Pure functions; none
// throws.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BraytonCycle/CycleResults.hpp"
#include "HeatExchangers/HXRecords.hpp"

namespace HXCycleLink {

// Primary heater, then the recuperator or the HT and LT recuperators, then
// the gas cooler; each only when the cycle has it. Empty when any of states
// 1 to 6 is missing.
std::vector<HXDuty> duties(const CycleResults& cycle);

// High- and low-pressure losses as fractions and the summed CO2-side drops.
struct Losses {
    double hp = 0;   // dpHP / P_hi
    double lp = 0;   // dpLP / (P_lo + dpLP): relative to the start of the low-pressure side
    double dpHP = 0; // Pa
    double dpLP = 0; // Pa

    bool operator==(const Losses&) const = default;
};
Losses pressureLosses(const std::vector<HXDesign>& designs, const CycleResults& cycle);

// Pa given to the non-CO2 stream of the fluid typed as `name` whose hottest
// temperature is T (K): 1.05 bar for air and steam, the catalogue's level for
// pressurized water, 4 bar for solar salt, 6 bar otherwise.
double fluidPressure(std::string_view name, double T);

} // namespace HXCycleLink
