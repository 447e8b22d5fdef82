#pragma once
// Model of the off-design page. Created by the main window; the transients
// and projects pages and the report read its basis and part-load results.
#include <QObject>

class OffDesignModel : public QObject {
    Q_OBJECT
public:
    explicit OffDesignModel(QObject* parent = nullptr) : QObject(parent) {}

    // No basis is fixed and nothing is solved until the page runs.
    bool hasBasis() const { return false; }

signals:
    void changed();
};
