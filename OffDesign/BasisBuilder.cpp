// The basis builder: the compressors of a solved cycle, designed here unless
// handed in, with their maps over the nine speed fractions of the off-design
// range.
#include <cstddef>
#include <exception>
#include <optional>

#include "EngineeringUnits/ParallelFor.hpp"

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

    // The two machines are designed and mapped side by side; each one's
    // failure is kept and raised where the build order meets it, the main
    // compressor's first.
    struct Machine {
        std::optional<CompressorDesign> design;
        std::optional<MachineMap> map;
        std::exception_ptr failure;
    };
    const bool recompression = R.layout == CycleLayout::recompression;
    Machine machines[2];
    Parallel::forEachIndex(recompression ? 2 : 1, [&](std::size_t k) {
        Machine& machine = machines[k];
        try {
            const bool main = k == 0;
            const std::optional<CompressorDesign>& given = main ? compressor : recompressor;
            machine.design = given                ? *given
                             : main               ? designFor(R, CompressorInputs::Duty::main)
                                                  : designRecompressor(R);
            machine.map = MachineMap{machine.design->inputs,
                                     CompressorDesigner::map(*machine.design, kSpeedFractions, kPointsPerLine)};
        } catch (...) {
            machine.failure = std::current_exception();
        }
    });
    Machine& main = machines[0];
    Machine& rc = machines[1];
    if (main.failure) std::rethrow_exception(main.failure);

    OffDesignBasis B = assemble(
        R, *main.map,
        [&] {
            if (rc.failure) std::rethrow_exception(rc.failure);
            return *rc.map;
        },
        shafts);
    B.compressor = *main.design;
    B.recompressor = std::move(rc.design);
    return B;
}
