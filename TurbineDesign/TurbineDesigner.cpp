/*
 * Dispatches turbine inputs to the designer of their kind and times the call. designAllKinds runs
 * the same dispatch on one duty for each kind and turns exceptions into text, whereas design lets
 * them through. takeDuty prepares the inputs beforehand from a cycle result.
 */
#include "TurbineDesign/TurbineDesigner.hpp"

#include <chrono>

#include "TurbineDesign/BucketWheelDesigner.hpp"
#include "TurbineDesign/MultiStageDesigner.hpp"
#include "TurbineDesign/RadialInflowDesigner.hpp"

namespace TurbineDesigner {

TurbineDesign design(const TurbineInputs& inputs) {
    // A steady clock keeps the duration right when the system time is changed during the run.
    const auto start = std::chrono::steady_clock::now();
    TurbineDesign d;
    switch (inputs.kind) {
    case TurbineKind::radialInflow: d = RadialInflowDesigner::design(inputs); break;
    case TurbineKind::axial:
    case TurbineKind::radialOutflow: d = MultiStageDesigner::design(inputs); break;
    case TurbineKind::bucket: d = designBucketTurbine(inputs); break;
    }
    d.solveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return d;
}

std::vector<KindOutcome> designAllKinds(const TurbineInputs& inputs) {
    std::vector<KindOutcome> out;
    out.reserve(4);
    for (TurbineKind kind : allTurbineKinds) {
        // Each kind works on its own copy, so the caller's inputs keep their kind.
        TurbineInputs copy = inputs;
        copy.kind = kind;
        KindOutcome entry;
        entry.kind = kind;
        // Catching inside the loop lets the remaining kinds run after one fails; the failed entry
        // keeps an empty design.
        try {
            entry.design = design(copy);
        } catch (const std::exception& e) {
            entry.error = e.what();
        } catch (...) {
            entry.error = "The design failed.";
        }
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace TurbineDesigner

void takeDuty(TurbineInputs& inputs, const CycleResults& results) {
    // Without an expander inlet state the previous p01 and T01 stand, while pressure, flow and
    // name below are still replaced.
    if (const CycleStatePoint* inlet = results.state(StateRole::expanderInlet)) {
        inputs.p01 = inlet->p;
        inputs.T01 = inlet->T;
    }
    inputs.pExit = results.P_lo;
    inputs.massFlow = results.m_co2;
    inputs.name = "X-101 expander";
    // The turbines this designer lays out; the other machines keep the kind.
    switch (results.expander.kind) {
    case ExpanderKind::radialInflow: inputs.kind = TurbineKind::radialInflow; break;
    case ExpanderKind::radialOutflow: inputs.kind = TurbineKind::radialOutflow; break;
    case ExpanderKind::axial: inputs.kind = TurbineKind::axial; break;
    case ExpanderKind::bucket: inputs.kind = TurbineKind::bucket; break;
    default: break;
    }
}
