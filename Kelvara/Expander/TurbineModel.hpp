#pragma once
// Model of the expander page. Created by the main window; the expander, CFD
// and projects pages read it.
#include "TurbineDesign/TurbineRecords.hpp"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class TurbineModel : public QObject {
    Q_OBJECT
public:
    explicit TurbineModel(QObject* parent = nullptr) : QObject(parent) {}

    const TurbineInputs& inputs() const { return m_inputs; }
    const std::optional<TurbineDesign>& design() const { return m_design; }
    const QString& errorText() const { return m_errorText; }
    bool isRunning() const { return m_running; }
    const std::vector<TurbineDesign>& comparison() const { return m_comparison; }
    bool isComparing() const { return m_comparing; }
    // Cycle figures of the duty taken from the cycle page.
    std::optional<double> cycleEfficiency() const { return m_cycleEfficiency; }
    std::optional<double> cyclePower() const { return m_cyclePower; }
    bool isDutyFromCycle() const { return m_dutyFromCycle; }

signals:
    void changed();

private:
    TurbineInputs m_inputs;
    std::optional<TurbineDesign> m_design;
    QString m_errorText;
    bool m_running = false;
    std::vector<TurbineDesign> m_comparison;
    bool m_comparing = false;
    std::optional<double> m_cycleEfficiency;
    std::optional<double> m_cyclePower;
    bool m_dutyFromCycle = false;
};
