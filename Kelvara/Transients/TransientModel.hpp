#pragma once
// Model of the transients page. Created by the main window.
#include <QObject>

class TransientModel : public QObject {
    Q_OBJECT
public:
    explicit TransientModel(QObject* parent = nullptr) : QObject(parent) {}

    bool isRunning() const { return m_running; }

signals:
    void changed();

private:
    bool m_running = false;
};
