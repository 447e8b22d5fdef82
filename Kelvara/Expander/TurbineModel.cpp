/*
 * Two background runs, one for the design and one for the comparison, work on copies of the inputs
 * and hand their outcomes to callbacks that store them and then emit the change signal, so a
 * listener reads the new state. Edits enter through setInputs and start no run by themselves.
 * Taking the cycle's duty also ends in a design run.
 */
#include "Kelvara/Expander/TurbineModel.hpp"

#include "Kelvara/Common/DutyNotice.hpp"

#include "TurbineDesign/TurbineDesigner.hpp"

#include <exception>
#include <variant>

namespace {

// Exceptions become a message here, so a failed design travels back as an ordinary outcome. The
// second handler covers thrown types not derived from std::exception.
std::variant<TurbineDesign, QString> designOrMessage(const TurbineModel::Designer& designer, const TurbineInputs& inputs)
{
    try {
        return designer(inputs);
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QStringLiteral("The expander could not be designed.");
    }
}

std::vector<TurbineModel::ComparisonRow> compareKinds(const TurbineInputs& inputs)
{
    std::vector<TurbineModel::ComparisonRow> rows;
    // A kind that cannot be designed keeps its row, with the error in place of the design. The
    // comparison calls the designer library directly, so a function set by setDesigner does not
    // affect it.
    for (TurbineDesigner::KindOutcome& outcome : TurbineDesigner::designAllKinds(inputs)) {
        TurbineModel::ComparisonRow row;
        row.id = outcome.kind;
        if (outcome.design) row.design = std::move(outcome.design);
        else row.error = QString::fromStdString(outcome.error);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

TurbineModel::TurbineModel(QObject* parent) : QObject(parent), m_designer(&TurbineDesigner::design)
{
    m_designRun.onRunningChanged([this] { emit runningChanged(); });
    m_designRun.onErrorChanged([this] { emit errorMessageChanged(); });
    m_compareRun.onRunningChanged([this] { emit comparingChanged(); });
}

void TurbineModel::setDesigner(Designer designer)
{
    // An empty function would throw when called, so passing one restores the default.
    m_designer = designer ? std::move(designer) : Designer(&TurbineDesigner::design);
}

TurbineModel::~TurbineModel() = default;

void TurbineModel::setInputs(const TurbineInputs& inputs)
{
    // Without this check, a listener that writes the same values back would cause a further signal
    // each time.
    if (inputs == m_inputs) return;
    m_inputs = inputs;
    emit inputsChanged();
}

void TurbineModel::runDesign()
{
    // The designer and inputs are captured by value, so edits made during the run do not reach it.
    m_designRun.start([designer = m_designer, inputs = m_inputs] { return designOrMessage(designer, inputs); },
                      [this](DesignOutcome& outcome) {
                          if (auto* design = std::get_if<TurbineDesign>(&outcome)) {
                              m_design = std::move(*design);
                              emit designChanged();
                          } else {
                              // A failure drops the previous design, so old results never stand
                              // beside a new error. The change is signalled only if there was a
                              // design to lose, and before the error is set.
                              const bool hadDesign = m_design.has_value();
                              m_design.reset();
                              if (hadDesign) emit designChanged();
                              m_designRun.setError(std::get<QString>(outcome));
                          }
                      });
}

void TurbineModel::takeDuty(const std::optional<CycleResults>& results)
{
    if (!results) return;
    // The duty goes into a copy, so setInputs can compare the whole record and signal at most
    // once. The leading :: is needed below because this method hides the free function of the same
    // name.
    TurbineInputs inputs = m_inputs;
    ::takeDuty(inputs, *results);
    // Stored before setInputs emits, so a listener that asks for dutyNotice already compares with
    // the new duty.
    m_taken = inputs;
    setInputs(inputs);
    // An empty optional differs from any number, so the first take signals even when the figure is
    // zero.
    if (m_cycleEfficiency != results->eta_t) {
        m_cycleEfficiency = results->eta_t;
        emit cycleEfficiencyChanged();
    }
    if (m_cyclePower != results->W_turbine) {
        m_cyclePower = results->W_turbine;
        emit cyclePowerChanged();
    }
    if (!m_dutyFromCycle) {
        m_dutyFromCycle = true;
        emit dutyFromCycleChanged();
    }
    runDesign();
}

std::optional<QString> TurbineModel::dutyNotice(const std::optional<CycleResults>& results) const
{
    if (!results || !m_taken) return std::nullopt;
    // The results are laid over the inputs as last taken, not over the current ones, so the user's
    // own edits since then raise no notice. If the cycle's p01 has moved from 8 to 9 bar, the
    // figures differ and the notice appears.
    TurbineInputs now = *m_taken;
    ::takeDuty(now, *results);
    using DutyNotice::sameFigure;
    const bool same = sameFigure(now.p01, m_taken->p01) && sameFigure(now.T01, m_taken->T01) &&
                      sameFigure(now.pExit, m_taken->pExit) && sameFigure(now.massFlow, m_taken->massFlow) &&
                      now.kind == m_taken->kind;
    if (!same) return DutyNotice::otherCycleText;
    return std::nullopt;
}

void TurbineModel::compare()
{
    // The previous rows stay in place until the new ones arrive.
    m_compareRun.start([inputs = m_inputs] { return compareKinds(inputs); },
                       [this](std::vector<ComparisonRow>& rows) {
                           m_comparison = std::move(rows);
                           emit comparisonChanged();
                       });
}
