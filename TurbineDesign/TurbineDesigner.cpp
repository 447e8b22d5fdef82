#include "TurbineDesign/TurbineDesigner.hpp"

#include <chrono>

#include "TurbineDesign/BucketWheelDesigner.hpp"
#include "TurbineDesign/MultiStageDesigner.hpp"
#include "TurbineDesign/RadialInflowDesigner.hpp"

namespace TurbineDesigner {

TurbineDesign design(const TurbineInputs& inputs) {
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
        TurbineInputs copy = inputs;
        copy.kind = kind;
        KindOutcome entry;
        entry.kind = kind;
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
    for (const auto& st : results.states) {
        if (st.name.rfind("3 ", 0) == 0) {
            inputs.p01 = st.p;
            inputs.T01 = st.T;
            break;
        }
    }
    inputs.pExit = results.P_lo;
    inputs.massFlow = results.m_co2;
    inputs.name = "X-101 expander";
    const std::string& name = results.expander.name;
    if (name.find("outflow") != std::string::npos) inputs.kind = TurbineKind::radialOutflow;
    else if (name.find("Axial") != std::string::npos) inputs.kind = TurbineKind::axial;
    else if (name.find("Bucket") != std::string::npos) inputs.kind = TurbineKind::bucket;
    else if (name.find("inflow") != std::string::npos) inputs.kind = TurbineKind::radialInflow;
}
