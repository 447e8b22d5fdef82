// The parameter sweep of the cycle model: the optimised cycle solved for a
// row of evenly spaced values of one input, one point after the other in the
// background, each solved point appended to `sweep` as it arrives.
//
// The points in `sweep` belong to the variable and the inputs they were
// solved for. Choosing another variable empties them (a point solved at a
// heat-source temperature is never shown as a pressure), and so does
// "Load example"; a sweep under way when either happens drops the rest of
// its points and ends once the point being solved returns.
#include "Kelvara/Cycle/CycleModel.hpp"

#include "BraytonCycle/BraytonDesign.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

struct CycleModel::SweepRun {
    // The variable the points in `sweep` were solved for.
    SweepVariable variable = SweepVariable::heatSourceTemperature;
    // Inputs with every sweep value; all fixed when the sweep starts.
    CycleInputs base;
    std::vector<double> values;
    std::size_t next = 0;
    // Solving; false once the last value has returned.
    bool active = false;
    // The points would no longer belong to the page: the variable changed
    // or the inputs were reset while solving.
    bool stale = false;
    // Set while the sweep stores into `sweep` itself, so that its own stores
    // are not taken for a reset.
    bool storing = false;

    // Solves the value at `next` in the background; its return appends the
    // point and starts the next value, or ends the sweep.
    static void solveNext(CycleModel* model, const std::shared_ptr<SweepRun>& run);
    // Stores into `sweep` as the sweep's own store.
    static void store(SweepRun& run, const std::function<void()>& change);
};

namespace {

// The values of a sweep: n = steps when 3 or more, else 2, from `from` to
// `to` both included, each computed from the bounds (never summed up).
std::vector<double> sweepValues(double from, double to, int steps)
{
    const int n = steps >= 3 ? steps : 2;
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values.push_back(from + (i * (to - from)) / (n - 1));
    return values;
}

CycleInputs withSweepValue(CycleInputs inputs, SweepVariable variable, double value)
{
    switch (variable) {
    case SweepVariable::heatSourceTemperature:
        // A burner's own temperature is its turbine inlet temperature.
        if (inputs.firedHeater) {
            inputs.firedHeater->turbineInletTemperature = value;
        } else {
            inputs.T_hot_in = value;
        }
        break;
    case SweepVariable::coolingTemperature: inputs.T_cool_in = value; break;
    case SweepVariable::maxPressure: inputs.P_max = value; break;
    }
    return inputs;
}

} // namespace

void CycleModel::runSweep()
{
    if (sweepRunning()) return;

    if (!m_sweepRun) {
        // Keep the points in step with the page from the first sweep on
        // (before it there are none).
        connect(this, &CycleModel::sweepVariableChanged, this, [this] {
            SweepRun& run = *m_sweepRun;
            if (m_sweepVariable == run.variable) return;
            if (run.active) run.stale = true;
            if (!m_sweep.empty()) SweepRun::store(run, [this] { setSweep({}); });
        });
        connect(this, &CycleModel::sweepChanged, this, [this] {
            SweepRun& run = *m_sweepRun;
            if (!run.storing && run.active && m_sweep.empty()) run.stale = true;  // "Load example"
        });
    }

    auto run = std::make_shared<SweepRun>();
    run->variable = m_sweepVariable;
    run->base = effectiveInputs();
    run->values = sweepValues(m_sweepFrom, m_sweepTo, m_sweepSteps);
    run->active = true;
    m_sweepRun = run;

    SweepRun::store(*run, [this] { setSweep({}); });
    setSweepProgress(0);
    SweepRun::solveNext(this, run);
}

void CycleModel::SweepRun::store(SweepRun& run, const std::function<void()>& change)
{
    run.storing = true;
    change();
    run.storing = false;
}

void CycleModel::SweepRun::solveNext(CycleModel* model, const std::shared_ptr<SweepRun>& run)
{
    const std::size_t index = run->next;
    const double value = run->values[index];
    CycleInputs inputs = withSweepValue(run->base, run->variable, value);

    model->m_sweepSolve.start(
        [inputs = std::move(inputs)]() -> std::optional<CycleResults> {
            // A point that cannot be solved is left out of the sweep.
            try {
                return BraytonDesign::design(inputs, false);
            } catch (...) {
                return std::nullopt;
            }
        },
        [model, run, index, value](const std::optional<CycleResults>& results) {
            if (run->stale) {
                run->active = false;
                return;
            }
            if (results) {
                const SweepPoint point{static_cast<int>(index), value, results->W_net, results->efficiency,
                                       results->P_hi, results->P_lo};
                store(*run, [model, &point] { model->appendSweepPoint(point); });
            }
            run->next = index + 1;
            model->setSweepProgress(static_cast<double>(run->next) / static_cast<double>(run->values.size()));
            if (run->next < run->values.size()) {
                solveNext(model, run);
            } else {
                run->active = false;
            }
        });
}
