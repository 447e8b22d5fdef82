#pragma once
// Machine-level performance of the rows that were run, from the first result's
// inlet and the last result's outlet, with the solver's real-gas model.
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CFD/CFDPlan.hpp"
#include "CFD/SU2History.hpp"

namespace CFDCase {

struct Summary {
    double etaTS = 0;          // total-to-static efficiency
    double etaTT = 0;          // total-to-total efficiency
    double power = 0;          // W
    double massFlow = 0;       // kg/s, machine mass flow of the first row
    double exitP0 = 0;         // Pa
    double exitT0 = 0;         // K
    double specificWork = 0;   // J/kg, inlet minus outlet total enthalpy
    double prDensityError = 0; // %, Peng–Robinson inlet density against the reference model

    bool operator==(const Summary&) const = default;
};

void to_json(nlohmann::json& j, const Summary& s);

// Why the machine figures cannot be formed from these results: no results, a
// row that did not converge or diverged (its figures are not valid), or no
// rotor among the rows run (a nozzle or stator alone does no work). Empty
// when they can be formed from the rows' values.
std::string summaryBlocker(const CFDPlan& plan, const std::vector<CFDRowResult>& results);

// None when summaryBlocker gives a reason, without a positive inlet or outlet
// total pressure, or when a needed
// Peng–Robinson density cannot be found. Negative work is kept.
std::optional<Summary> summary(const CFDPlan& plan, const std::vector<CFDRowResult>& results);

} // namespace CFDCase
