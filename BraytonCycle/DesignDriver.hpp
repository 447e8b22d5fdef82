#pragma once
// The texts and figures the design driver adds to a solved cycle: the
// comparison with another layout, the order of the warnings and the
// fired-heater summary and texts.
#include <optional>
#include <string>
#include <vector>

#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/CycleResults.hpp"

namespace BraytonDesign {

// The other layout a Brayton design is compared with: recuperated, or simple
// for a recuperated design.
CycleLayout comparisonLayout(CycleLayout layout);

// The comparison text, only when the other layout makes more than 2 % more
// net power than W_net.
std::optional<std::string> comparisonWarning(double W_net, const CycleResults::Alternative& other);

// Input texts, then the results texts (without the "Compressor inlet is"
// texts when an input text already speaks of the critical temperature), then
// the comparison text.
std::vector<UnitMessage> mergeWarnings(const std::vector<UnitMessage>& inputTexts,
                                       const std::vector<UnitMessage>& resultsTexts,
                                       const std::optional<std::string>& comparison);

// The fired-heater figures of one solution solved with combustion air at
// `airAtBurner`: fuel, air and flue flows, the air preheater, furnace
// efficiency and CO2 emission.
FiredSummary firedFigures(const FiredHeaterSpec& burnerSettings, double airAtBurner, const CycleResults& solution);

// The fired-heater texts for the returned solution, in order.
std::vector<UnitMessage> firedWarnings(const FiredHeaterSpec& burnerSettings, const FiredSummary& summary,
                                       const CycleResults& solution);

} // namespace BraytonDesign
