// The basis builder: the compressors of a solved cycle, designed here unless
// handed in, with their maps over the nine speed fractions of the off-design
// range.
#include <atomic>
#include <cstddef>
#include <functional>
#include <exception>
#include <optional>

#include "EngineeringUnits/ParallelFor.hpp"

#include "CompressorDesign/CompressorDesigner.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignSolver.hpp"

namespace {

const std::vector<double> kSpeedFractions{0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.05, 1.1, 1.2};
constexpr int kPointsPerLine = 26;

CompressorInputs dutyInputs(const CycleResults& R, CompressorInputs::Duty duty) {
    CompressorInputs inputs;
    inputs.takeDuty(R, duty);
    return inputs;
}

// A recompressor that cannot be designed within the default limits (its
// small flow wants a fast, small wheel) is tried once more with wider ones.
CompressorInputs widerLimits(CompressorInputs inputs) {
    inputs.maxRPM = 400000;
    inputs.maxTipSpeed = 560;
    return inputs;
}

OffDesignError recompressorFailure(const std::exception& e) {
    return OffDesignError(std::string("Recompressor could not be designed for the cycle duty: ") + e.what());
}

// One attempt at a machine: its design and map, or the reason it failed.
struct Machine {
    std::optional<CompressorDesign> design;
    std::optional<OffDesignBasis::MachineMap> map;
    std::exception_ptr failure;

    // Designs (unless given) and maps; `mapWanted` asked after the design,
    // false leaving the design unmapped.
    void build(const std::optional<CompressorDesign>& given, const CompressorInputs& inputs,
               const std::function<bool()>& mapWanted = [] { return true; }) {
        try {
            design = given ? *given : CompressorDesigner::design(inputs);
            if (mapWanted())
                map = OffDesignBasis::MachineMap{design->inputs,
                                                 CompressorDesigner::map(*design, kSpeedFractions, kPointsPerLine)};
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

} // namespace

OffDesignBasis OffDesignBasis::make(const CycleResults& R, const std::optional<CompressorDesign>& compressor,
                                    const std::optional<CompressorDesign>& recompressor, ShaftArrangement shafts) {
    for (StateRole role : {StateRole::compressorInlet, StateRole::compressorOutlet, StateRole::expanderInlet,
                           StateRole::expanderOutlet, StateRole::heaterInlet, StateRole::coolerInlet})
        OffDesignSolver::cycleState(role, R);

    // The machines are designed and mapped side by side; each one's failure
    // is kept and raised where the build order meets it, the main
    // compressor's first. A recompressor designed here is tried at the
    // default limits and, should that fail, at the wider ones; the default
    // attempt that fails takes several times as long as the wider one, so
    // with a thread to spare the wider attempt runs beside it, and maps its
    // design while the default attempt is still undecided. Its result is
    // used only when the default attempt fails, so the basis is the same.
    const bool recompression = R.layout == CycleLayout::recompression;
    const bool retryPossible = recompression && !recompressor;
    std::optional<Parallel::SpareThreads> spare;
    if (retryPossible) spare.emplace(1);
    const bool ahead = spare && spare->count() > 0;
    enum class Outcome { pending, built, failed };
    std::atomic<Outcome> defaultAttempt{Outcome::pending};
    Machine machines[3]; // main, recompressor, recompressor at the wider limits
    const CompressorInputs rcInputs = recompression ? dutyInputs(R, CompressorInputs::Duty::recompressor)
                                                    : CompressorInputs{};
    const std::size_t tasks = !recompression ? 1 : ahead ? 3 : 2;
    Parallel::forEachIndex(tasks, [&](std::size_t k) {
        if (k == 0) {
            machines[0].build(compressor, dutyInputs(R, CompressorInputs::Duty::main));
        } else if (k == 1) {
            machines[1].build(recompressor, rcInputs);
            defaultAttempt = machines[1].failure ? Outcome::failed : Outcome::built;
            if (machines[1].failure && retryPossible && !ahead) machines[2].build(std::nullopt, widerLimits(rcInputs));
        } else {
            machines[2].build(std::nullopt, widerLimits(rcInputs),
                              [&] { return defaultAttempt.load() != Outcome::built; });
        }
    });
    spare.reset();
    Machine& main = machines[0];
    if (main.failure) std::rethrow_exception(main.failure);
    // The wider attempt maps unless the default one was built first, so the
    // one taken is always mapped or failed.
    Machine& rc = machines[1].failure && retryPossible ? machines[2] : machines[1];

    OffDesignBasis B = assemble(
        R, *main.map,
        [&] {
            if (rc.failure) {
                if (&rc == &machines[1]) std::rethrow_exception(rc.failure);
                try {
                    std::rethrow_exception(rc.failure);
                } catch (const std::exception& e) {
                    throw recompressorFailure(e);
                }
            }
            return *rc.map;
        },
        shafts);
    B.compressor = *main.design;
    B.recompressor = std::move(rc.design);
    return B;
}
