#pragma once
// Entry of the turbine design: hands the inputs to the designer of their kind
// and times the run, designs one duty with all four kinds for comparison, and
// takes the expander duty from a solved cycle.
#include <optional>
#include <string>
#include <vector>

#include "BraytonCycle/CycleResults.hpp"
#include "TurbineDesign/BaljeChart.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

namespace TurbineDesigner {

// The design of the inputs' kind with solveSeconds set; the designer's error
// is passed on unchanged.
TurbineDesign design(const TurbineInputs& inputs);

// One entry per kind: the design, or the readable description of the error
// that kind's designer raised.
struct KindOutcome {
    TurbineKind kind = TurbineKind::radialInflow;
    std::optional<TurbineDesign> design;
    std::string error; // "" on success

    bool succeeded() const { return design.has_value(); }
};

// Always four entries, radial inflow, axial, radial outflow, bucket; never throws.
std::vector<KindOutcome> designAllKinds(const TurbineInputs& inputs);

} // namespace TurbineDesigner

// Fills the expander duty from a solved cycle: inlet from the state point named
// "3 …", exit pressure P_lo, flow m_co2, the name "X-101 expander" and the kind
// from the cycle's expander name. Never fails.
void takeDuty(TurbineInputs& inputs, const CycleResults& results);
