#include "Kelvara/Expander/TurbineModel.hpp"

#include "TurbineDesign/TurbineDesigner.hpp"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrent>

#include <exception>
#include <variant>

namespace {

using DesignOutcome = std::variant<TurbineDesign, QString>;

DesignOutcome designOrMessage(const TurbineModel::Designer& designer, const TurbineInputs& inputs)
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

TurbineModel::TurbineModel(QObject* parent) : QObject(parent), m_designer(&TurbineDesigner::design) {}

void TurbineModel::setDesigner(Designer designer)
{
    m_designer = designer ? std::move(designer) : Designer(&TurbineDesigner::design);
}

TurbineModel::~TurbineModel() = default;

void TurbineModel::setInputs(const TurbineInputs& inputs)
{
    if (inputs == m_inputs) return;
    m_inputs = inputs;
    emit inputsChanged();
}

void TurbineModel::setRunning(bool running)
{
    if (running == m_running) return;
    m_running = running;
    emit runningChanged();
}

void TurbineModel::setComparing(bool comparing)
{
    if (comparing == m_comparing) return;
    m_comparing = comparing;
    emit comparingChanged();
}

void TurbineModel::setErrorMessage(std::optional<QString> message)
{
    if (message == m_errorMessage) return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

void TurbineModel::runDesign()
{
    const std::uint64_t run = ++m_designRun;
    setRunning(true);
    setErrorMessage(std::nullopt);
    auto* watcher = new QFutureWatcher<DesignOutcome>(this);
    connect(watcher, &QFutureWatcher<DesignOutcome>::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        if (run != m_designRun) return;  // a newer run owns the result
        DesignOutcome outcome = watcher->result();
        if (auto* design = std::get_if<TurbineDesign>(&outcome)) {
            m_design = std::move(*design);
            emit designChanged();
            setErrorMessage(std::nullopt);
        } else {
            const bool hadDesign = m_design.has_value();
            m_design.reset();
            if (hadDesign) emit designChanged();
            setErrorMessage(std::get<QString>(outcome));
        }
        setRunning(false);
    });
    watcher->setFuture(QtConcurrent::run([designer = m_designer, inputs = m_inputs] { return designOrMessage(designer, inputs); }));
}

void TurbineModel::takeDuty(const std::optional<CycleResults>& results)
{
    if (!results) return;
    TurbineInputs inputs = m_inputs;
    ::takeDuty(inputs, *results);
    setInputs(inputs);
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

void TurbineModel::compare()
{
    const std::uint64_t run = ++m_compareRun;
    setComparing(true);
    using Rows = std::vector<ComparisonRow>;
    auto* watcher = new QFutureWatcher<Rows>(this);
    connect(watcher, &QFutureWatcher<Rows>::finished, this, [this, watcher, run] {
        watcher->deleteLater();
        if (run != m_compareRun) return;
        m_comparison = watcher->result();
        emit comparisonChanged();
        setComparing(false);
    });
    watcher->setFuture(QtConcurrent::run([inputs = m_inputs] { return compareKinds(inputs); }));
}
