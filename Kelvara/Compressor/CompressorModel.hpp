#pragma once
// Model of the compressor page. Created by the main window; the compressor,
// off-design, transients and projects pages read it.
#include <QObject>
#include <QString>

#include <optional>

#include "CompressorDesign/CompressorInputs.hpp"

class CompressorModel : public QObject {
    Q_OBJECT
public:
    // Which machine of the cycle the duty comes from.
    using Duty = CompressorInputs::Duty;

    explicit CompressorModel(QObject* parent = nullptr) : QObject(parent) {}

    Duty duty() const { return m_duty; }
    const QString& errorText() const { return m_errorText; }
    bool isRunning() const { return m_running; }
    bool isMapRunning() const { return m_mapRunning; }
    std::optional<double> cycleEfficiency() const { return m_cycleEfficiency; }
    bool isDutyFromCycle() const { return m_dutyFromCycle; }

signals:
    void changed();

private:
    Duty m_duty = Duty::main;
    QString m_errorText;
    bool m_running = false;
    bool m_mapRunning = false;
    std::optional<double> m_cycleEfficiency;
    bool m_dutyFromCycle = false;
};
