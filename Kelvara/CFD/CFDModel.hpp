#pragma once
// Model of the CFD verification page. Created by the main window.
#include <QObject>
#include <QString>

class CFDModel : public QObject {
    Q_OBJECT
public:
    explicit CFDModel(QObject* parent = nullptr) : QObject(parent) {}

    // Key of the expander design the plan was built from; empty before any.
    const QString& planKey() const { return m_planKey; }
    const QString& resolution() const { return m_resolution; }
    bool isRunning() const { return m_running; }
    const QString& status() const { return m_status; }
    int selectedRow() const { return m_selectedRow; }

signals:
    void changed();

private:
    QString m_planKey;
    QString m_resolution = QStringLiteral("Normal");
    bool m_running = false;
    QString m_status;
    int m_selectedRow = 0;
};
