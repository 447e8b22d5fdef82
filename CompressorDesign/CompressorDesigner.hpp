#pragma once
// Meanline design of a single-stage centrifugal CO2 compressor and its
// performance map. Pure functions of their arguments; safe from any thread,
// also concurrently.
#include <optional>
#include <vector>

#include "CompressorDesign/CompressorDesignRecord.hpp"
#include "CompressorDesign/CompressorError.hpp"
#include "CompressorDesign/InducerSizing.hpp"
#include "CompressorDesign/NearCritical.hpp"
#include "CompressorDesign/StageModel.hpp"

namespace CompressorDesigner {

// Inlet and isentropic exit states, speed and its limits, the near-critical
// speed cut, the inducer, the tip radius that just reaches p03 (with lower
// exit flow coefficients and, at optimum speed, lower speeds as fallbacks),
// the final stage and the result, with a warning when the design flow lies
// left of the surge point of its own design speed line. Throws CompressorError
// with the sentence the user reads (also for an input outside its physical
// range, naming the input and the range), or passes a CO2Error of the inlet,
// exit or station states on. The map comes back empty.
CompressorDesign design(const CompressorInputs& inputs);

// One speed line per fraction that yields a point, n points from 25 % to
// 160 % of the design flow scaled with speed, choke checks on, surge and the
// stable part marked. Never throws; n < 2 gives no lines.
std::vector<SpeedLine> map(const CompressorDesign& design, const std::vector<double>& speedFractions, int n);

// The line rules of the map over the points of one line in rising flow (none
// where the stage could not be evaluated): leading failures skipped, the next
// failure ends the line, surge at the largest pressure ratio or the highest
// flow with a diffuser inlet angle above 78°, whichever is later. Point ids
// continue from nextId. None when no point was evaluated.
std::optional<SpeedLine> speedLine(const std::vector<std::optional<StagePoint>>& evaluated, int id,
                                   double fraction, double rpm, int& nextId);

} // namespace CompressorDesigner
