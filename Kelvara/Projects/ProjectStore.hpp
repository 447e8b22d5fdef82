#pragma once
// The saved projects in "Kelvara Projects" in the user's Documents folder.
// Created by the main window, which owns it for the life of the window.
#include <QObject>
#include <QString>

class ProjectStore : public QObject {
    Q_OBJECT
public:
    explicit ProjectStore(QObject* parent = nullptr);

    // Reads every project file of the projects folder, newest first.
    // Unreadable files are skipped; nothing is reported.
    void loadAll();

    // Status line of the projects page; empty when there is nothing to say.
    const QString& message() const { return m_message; }

signals:
    void changed();

private:
    QString m_message;
};
