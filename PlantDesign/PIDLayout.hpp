#pragma once
// The preliminary P&ID of a solved plant: one fixed 1600 x 1260 sheet on which
// every symbol, line and text has its place, chosen by the cycle layout.
#include "BraytonCycle/CycleResults.hpp"
#include "PlantDesign/PIDBuilder.hpp"
#include "PlantDesign/PIDDrawing.hpp"
#include "PlantDesign/RunParameters.hpp"

#include <map>
#include <string>
#include <string_view>

namespace PIDLayout {

// The P&ID of these results and run parameters. Never fails; texts whose
// value cannot be computed show "—".
PIDDrawing build(const CycleResults& results, const RunParameters& runParameters);

// "CO2-103 · 4" S80" for the first CO₂ line carrying state `state`
// ("1" ... "8"); empty when no CO₂ line does.
std::string lineLabel(std::string_view state, const RunParameters& runParameters);

// "set 27 bar g" for the relief valve `tag`; empty when there is none.
std::string reliefSetText(std::string_view tag,
                          const std::map<std::string, ReliefValve, std::less<>>& reliefValvesByTag);

} // namespace PIDLayout
