#pragma once
// Model of the transients page: the chosen scenario and the run settings,
// runs of the transient simulator in the background on copies of the plant
// model, the shown result and the last result of every scenario, and the
// transient CSV of the shown result.
//
// Created once by the main window. Lives on the GUI thread; the simulator
// runs on one background task at a time and touches no property. Runs are
// numbered: a run started before clearResults() drops its result.
#include "Kelvara/Common/LatestRun.hpp"

#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/TransientRecords.hpp"
#include "OffDesign/TransientSimulator.hpp"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

class TransientModel : public QObject {
    Q_OBJECT
public:
    using Sections = std::vector<TransientSimulator::LoopSection>;
    // The simulation a run calls; tests replace it to hold a run back.
    using Ratings = TransientSimulator::PressureRatings;
    using Runner = std::function<TransientResult(const OffDesignBasis&, const Sections&, TransientScenario,
                                                 const TransientSettings&, const Ratings&)>;

    explicit TransientModel(QObject* parent = nullptr);
    ~TransientModel() override;

    TransientScenario scenario() const { return m_scenario; }
    // An equal value changes nothing.
    void setScenario(TransientScenario scenario);
    const TransientSettings& settings() const { return m_settings; }
    void setSettings(const TransientSettings& settings);
    const std::optional<TransientResult>& result() const { return m_result; }
    bool running() const { return m_runs.running(); }
    bool isRunning() const { return m_runs.running(); }
    // The scenario of the run under way (the one taken when it started,
    // whatever the page shows now); none while no run is going.
    std::optional<TransientScenario> runningScenario() const
    {
        return m_runs.running() ? std::optional<TransientScenario>(m_runScenario) : std::nullopt;
    }
    const std::optional<QString>& errorMessage() const { return m_runs.error(); }
    const std::map<TransientScenario, TransientResult>& results() const { return m_results; }

    // Runs the current scenario and settings on copies of the basis and the
    // loop sections, unless a run is going; the design pressures of the two
    // sides, when known, let the run report a side above its rating.
    void run(const OffDesignBasis& basis, const Sections& sections, const Ratings& ratings = {});
    // Shows a scenario and its stored result (none when it has not run).
    void selectScenario(TransientScenario scenario);
    // Forgets every stored result and the shown one.
    void clearResults();
    // "Kelvara-transient.csv" of the shown result; empty without one.
    QString csvText() const;

    // An empty function restores the real simulator.
    void setRunner(Runner runner);

signals:
    void scenarioChanged();
    void settingsChanged();
    void resultChanged();
    void runningChanged();
    void errorMessageChanged();
    void resultsChanged();

private:
    using RunOutcome = std::variant<TransientResult, QString>;

    TransientScenario m_scenario = TransientScenario::generatorTrip;
    TransientSettings m_settings;
    std::optional<TransientResult> m_result;
    TransientScenario m_runScenario = TransientScenario::generatorTrip;
    std::map<TransientScenario, TransientResult> m_results;
    Runner m_runner;
    LatestRun<RunOutcome> m_runs{this};
};
