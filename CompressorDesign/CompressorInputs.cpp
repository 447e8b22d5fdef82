/*
 * Converts a compressor duty to and from its label and fills the duty fields from a solved cycle.
 */
#include "CompressorDesign/CompressorInputs.hpp"

std::string_view rawValue(CompressorInputs::Duty duty) {
    return duty == CompressorInputs::Duty::recompressor ? "Recompressor" : "Main compressor";
}

std::optional<CompressorInputs::Duty> compressorDutyFromRaw(std::string_view text) {
    for (auto duty : allCompressorDuties)
        if (rawValue(duty) == text) return duty;
    return std::nullopt;
}

void CompressorInputs::takeDuty(const CycleResults& results, Duty duty) {
    const bool recompression = results.layout == CycleLayout::recompression;
    const bool recompressor = duty == Duty::recompressor && recompression;
    // Without that state, p01 and T01 keep their earlier values while pressure, flow and name
    // still change.
    if (const CycleStatePoint* inlet =
            results.state(recompressor ? StateRole::coolerInlet : StateRole::compressorInlet)) {
        p01 = inlet->p;
        T01 = inlet->T;
    }
    p03 = results.P_hi;
    // At 10 kg/s and a split of 0.3, the recompressor takes 3 kg/s and the main compressor 7.
    if (!recompression) massFlow = results.m_co2;
    else massFlow = recompressor ? results.m_co2 * results.split : results.m_co2 * (1 - results.split);
    name = recompressor ? "K-102 recompressor" : "K-101 main compressor";
}
