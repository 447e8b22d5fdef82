/*
 * Runs the compressor design and then its performance map as background tasks, and stores both
 * results in the model. takeDuty fills the inputs and calls runDesign; a successful design sets a
 * flag, and when the run reports that it has ended, the constructor's handler calls computeMap.
 * The finished map is stored only if the design then held has the inputs the map was computed for.
 * Both tasks work on copies, so the inputs can be edited while they run.
 */
#include "Kelvara/Compressor/CompressorModel.hpp"

#include "Kelvara/Common/DutyNotice.hpp"

#include "CompressorDesign/CompressorDesigner.hpp"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrent>

#include <exception>
#include <variant>

namespace {

CompressorDesign realDesign(const CompressorInputs& inputs) { return CompressorDesigner::design(inputs); }

std::vector<SpeedLine> realMap(const CompressorDesign& design)
{
    return CompressorDesigner::map(design, CompressorModel::mapSpeedFractions(), CompressorModel::mapPointsPerLine);
}

// Turns a thrown exception into a message, so that a failed design comes back as an ordinary
// outcome; runDesign tells success from failure by the type held in the variant.
std::variant<CompressorDesign, QString> designOrMessage(const CompressorModel::Designer& designer, const CompressorInputs& inputs)
{
    try {
        return designer(inputs);
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QStringLiteral("The compressor could not be designed.");
    }
}

} // namespace

const std::vector<double>& CompressorModel::mapSpeedFractions()
{
    // The datasheet looks for a line whose fraction equals 1.0 exactly, so that value has to stay
    // here for its surge and choke note to appear.
    static const std::vector<double> fractions{0.7, 0.8, 0.9, 1.0, 1.05};
    return fractions;
}

CompressorModel::CompressorModel(QObject* parent) : QObject(parent), m_designer(&realDesign), m_mapper(&realMap)
{
    m_designRun.onRunningChanged([this] {
        emit runningChanged();
        // Clearing the flag before the call keeps a later change of the running state from mapping
        // the same design again.
        if (!m_designRun.running() && m_mapWhenIdle) {
            m_mapWhenIdle = false;
            computeMap();
        }
    });
    m_designRun.onErrorChanged([this] { emit errorMessageChanged(); });
}

CompressorModel::~CompressorModel() = default;

void CompressorModel::setDesigner(Designer designer) { m_designer = designer ? std::move(designer) : Designer(&realDesign); }

void CompressorModel::setMapper(Mapper mapper) { m_mapper = mapper ? std::move(mapper) : Mapper(&realMap); }

void CompressorModel::setInputs(const CompressorInputs& inputs)
{
    if (inputs == m_inputs) return;
    m_inputs = inputs;
    emit inputsChanged();
}

// Changes the choice alone: the inputs keep the duty they had until takeDuty runs, and for a
// recompression cycle dutyNotice points this out.
void CompressorModel::setDuty(Duty duty)
{
    if (duty == m_duty) return;
    m_duty = duty;
    emit dutyChanged();
}

void CompressorModel::updateMapRunning()
{
    const bool running = m_mapsOutstanding > 0;
    if (running == m_mapRunning) return;
    m_mapRunning = running;
    emit mapRunningChanged();
}

void CompressorModel::takeDuty(const std::optional<CycleResults>& results)
{
    if (!results) return;
    // Taking the duty always tells the views, even when it changes nothing.
    m_inputs.takeDuty(*results, m_duty);
    m_taken = m_inputs;
    m_takenFor = m_duty;
    emit inputsChanged();
    // The stored efficiency starts empty, and an empty optional differs from any number, so the
    // first take signals a change.
    if (m_cycleEfficiency != results->eta_c) {
        m_cycleEfficiency = results->eta_c;
        emit cycleEfficiencyChanged();
    }
    if (!m_dutyFromCycle) {
        m_dutyFromCycle = true;
        emit dutyFromCycleChanged();
    }
    runDesign();
}

std::optional<QString> CompressorModel::dutyNotice(const std::optional<CycleResults>& results) const
{
    if (!results || !m_taken) return std::nullopt;
    if (m_duty != m_takenFor && results->layout == CycleLayout::recompression) {
        return m_duty == Duty::recompressor ? stillMainText : stillRecompressorText;
    }
    // The new results are applied to a copy of the inputs as last taken, so edits made on the page
    // since then don't raise the notice.
    CompressorInputs now = *m_taken;
    now.takeDuty(*results, m_takenFor);
    using DutyNotice::sameFigure;
    const bool same = sameFigure(now.p01, m_taken->p01) && sameFigure(now.T01, m_taken->T01) &&
                      sameFigure(now.p03, m_taken->p03) && sameFigure(now.massFlow, m_taken->massFlow) &&
                      now.name == m_taken->name;
    if (!same) return DutyNotice::otherCycleText;
    return std::nullopt;
}

void CompressorModel::runDesign()
{
    // Drops a map still waiting for an earlier design, as this run is about to replace that
    // design.
    m_mapWhenIdle = false;
    m_designRun.start([designer = m_designer, inputs = m_inputs] { return designOrMessage(designer, inputs); },
                      [this](DesignOutcome& outcome) {
                          if (auto* design = std::get_if<CompressorDesign>(&outcome)) {
                              m_design = std::move(*design);
                              emit designChanged();
                              m_mapWhenIdle = true;
                          } else {
                              const bool hadDesign = m_design.has_value();
                              m_design.reset();
                              if (hadDesign) emit designChanged();
                              m_designRun.setError(std::get<QString>(outcome));
                          }
                      });
}

void CompressorModel::computeMap()
{
    if (!m_design) return;
    // A count rather than a flag, because maps can overlap: with two under way, the first to
    // finish leaves 1 and the state stays running until the second brings it to 0.
    ++m_mapsOutstanding;
    updateMapRunning();
    using Lines = std::vector<SpeedLine>;
    auto* watcher = new QFutureWatcher<Lines>(this);
    const CompressorInputs mappedInputs = m_design->inputs;
    connect(watcher, &QFutureWatcher<Lines>::finished, this, [this, watcher, mappedInputs] {
        watcher->deleteLater();
        --m_mapsOutstanding;
        // The new map is announced before the running state can drop, so a view never sees the map
        // as finished but not yet stored. A map whose inputs no longer match is discarded.
        if (m_design && m_design->inputs == mappedInputs) {
            m_design->map = watcher->result();
            emit designChanged();
        }
        updateMapRunning();
    });
    // The future is set after the connection so that its finish can't be missed. A failed map
    // becomes an empty list, since an exception kept in the future would be thrown again by
    // result().
    watcher->setFuture(QtConcurrent::run([mapper = m_mapper, design = *m_design] {
        try {
            return mapper(design);
        } catch (...) {
            return Lines{};
        }
    }));
}
