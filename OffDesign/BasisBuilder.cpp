// The basis builder: the compressors of a solved cycle, designed here unless
// handed in, with their maps over the nine speed fractions of the off-design
// range.
#include <exception>

#include "CompressorDesign/CompressorDesigner.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignSolver.hpp"

namespace {

const std::vector<double> kSpeedFractions{0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.05, 1.1, 1.2};
constexpr int kPointsPerLine = 26;

CompressorDesign designFor(const CycleResults& R, CompressorInputs::Duty duty) {
    CompressorInputs inputs;
    inputs.takeDuty(R, duty);
    return CompressorDesigner::design(inputs);
}

// A recompressor that cannot be designed within the default limits (its
// small flow wants a fast, small wheel) is tried once more with wider ones.
CompressorDesign designRecompressor(const CycleResults& R) {
    CompressorInputs inputs;
    inputs.takeDuty(R, CompressorInputs::Duty::recompressor);
    try {
        return CompressorDesigner::design(inputs);
    } catch (const std::exception&) {
    }
    inputs.maxRPM = 400000;
    inputs.maxTipSpeed = 560;
    try {
        return CompressorDesigner::design(inputs);
    } catch (const std::exception& e) {
        throw OffDesignError(std::string("Recompressor could not be designed for the cycle duty: ") + e.what());
    }
}

} // namespace

OffDesignBasis OffDesignBasis::make(const CycleResults& R, const std::optional<CompressorDesign>& compressor,
                                    const std::optional<CompressorDesign>& recompressor, ShaftArrangement shafts) {
    for (StateRole role : {StateRole::compressorInlet, StateRole::compressorOutlet, StateRole::expanderInlet,
                           StateRole::expanderOutlet, StateRole::heaterInlet, StateRole::coolerInlet})
        OffDesignSolver::cycleState(role, R);

    const CompressorDesign main = compressor ? *compressor : designFor(R, CompressorInputs::Duty::main);
    const MachineMap mainMap{main.inputs, CompressorDesigner::map(main, kSpeedFractions, kPointsPerLine)};

    std::optional<CompressorDesign> rc;
    OffDesignBasis B = assemble(
        R, mainMap,
        [&] {
            rc = recompressor ? *recompressor : designRecompressor(R);
            return MachineMap{rc->inputs, CompressorDesigner::map(*rc, kSpeedFractions, kPointsPerLine)};
        },
        shafts);
    B.compressor = main;
    B.recompressor = std::move(rc);
    return B;
}
