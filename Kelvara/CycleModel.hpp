#pragma once
// The one current cycle, shared by every page. Created by the main window
// with the default inputs, no results and default plant options.
#include <QObject>

#include <map>
#include <string>
#include <vector>

class CycleModel : public QObject {
    Q_OBJECT
public:
    using ComponentVolumes = std::map<std::string, std::vector<double>>;

    explicit CycleModel(QObject* parent = nullptr) : QObject(parent) {}

    // Whether a calculation has succeeded and its results are current.
    bool hasResults() const { return false; }

    // Cycle link key of the current results; empty when there are none.
    std::string resultsLinkKey() const { return {}; }

    // Key of the cycle the exchanger volumes and inventory values in the
    // plant options belong to.
    const std::string& plantLinkKey() const { return m_plantLinkKey; }

    // Exchanger CO₂-side volumes (m³) by equipment tag in the plant options.
    const ComponentVolumes& componentVolumes() const { return m_componentVolumes; }

    // Stores the exchanger volumes unless they equal the stored ones (a NaN
    // entry never does), then rebuilds the plant data.
    void setComponentVolumes(const ComponentVolumes& volumes);

signals:
    // After every change of the results.
    void resultsChanged();
    // After every change of the plant options.
    void plantOptionsChanged();

private:
    // Run after every change of the results: a new cycle identity empties the
    // exchanger volumes that belonged to the old one.
    void resultsDidChange();
    void rebuildPlant();

    std::string m_plantLinkKey;
    ComponentVolumes m_componentVolumes;
};
