#pragma once
// The user's component library ("Component Library.json" in the projects
// folder). Created by the main window, which owns it for the life of the window.
#include <QObject>

class ComponentLibraryStore : public QObject {
    Q_OBJECT
public:
    explicit ComponentLibraryStore(QObject* parent = nullptr) : QObject(parent) {}

signals:
    void changed();
};
