#pragma once
// Model of the expander page: the expander inputs being edited, the design of
// the last successful run or the message of the last failed one, the
// comparison of the four turbine kinds for the same duty, and the cycle's
// figures beside a duty taken from it. Designs and comparisons run in the
// background on a copy of the inputs; their outcomes are stored on the GUI
// thread. Runs are numbered: only the newest run of each activity stores its
// outcome, so a slow older run never replaces a newer result.
//
// Created once by the main window; the expander page edits it, the CFD,
// projects and report pages read its design.
#include "Kelvara/Common/LatestRun.hpp"

#include "BraytonCycle/CycleResults.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class TurbineModel : public QObject {
    Q_OBJECT
public:
    // One turbine kind of the comparison: its design, or why it failed.
    struct ComparisonRow {
        TurbineKind id = TurbineKind::radialInflow;
        std::optional<TurbineDesign> design;
        std::optional<QString> error;
    };

    explicit TurbineModel(QObject* parent = nullptr);
    ~TurbineModel() override;

    const TurbineInputs& inputs() const { return m_inputs; }
    // Stores edited inputs; an equal record changes nothing.
    void setInputs(const TurbineInputs& inputs);

    const std::optional<TurbineDesign>& design() const { return m_design; }
    const std::optional<QString>& errorMessage() const { return m_designRun.error(); }
    bool running() const { return m_designRun.running(); }
    const std::vector<ComparisonRow>& comparison() const { return m_comparison; }
    bool comparing() const { return m_compareRun.running(); }
    std::optional<double> cycleEfficiency() const { return m_cycleEfficiency; }  // fraction
    std::optional<double> cyclePower() const { return m_cyclePower; }            // W
    bool dutyFromCycle() const { return m_dutyFromCycle; }

    // Designs the current inputs in the background.
    void runDesign();
    // Copies the cycle's expander duty into the inputs, records the cycle's
    // figures and designs; without results nothing happens.
    void takeDuty(const std::optional<CycleResults>& results);
    // What the message line says when `results` give another duty than the
    // one last taken; nothing for a duty never taken from the cycle.
    std::optional<QString> dutyNotice(const std::optional<CycleResults>& results) const;
    // Designs all four kinds for the current inputs in the background.
    void compare();

    // The function a run designs with (TurbineDesigner::design unless
    // replaced); tests replace it to hold a run back.
    using Designer = std::function<TurbineDesign(const TurbineInputs&)>;
    void setDesigner(Designer designer);

signals:
    void inputsChanged();
    void designChanged();
    void errorMessageChanged();
    void runningChanged();
    void comparisonChanged();
    void comparingChanged();
    void cycleEfficiencyChanged();
    void cyclePowerChanged();
    void dutyFromCycleChanged();

private:
    using DesignOutcome = std::variant<TurbineDesign, QString>;

    TurbineInputs m_inputs;
    std::optional<TurbineDesign> m_design;
    std::vector<ComparisonRow> m_comparison;
    std::optional<double> m_cycleEfficiency;
    std::optional<double> m_cyclePower;
    bool m_dutyFromCycle = false;
    std::optional<TurbineInputs> m_taken;  // the inputs as the last take of the duty left them
    Designer m_designer;
    LatestRun<DesignOutcome> m_designRun{this};
    LatestRun<std::vector<ComparisonRow>> m_compareRun{this};
};
