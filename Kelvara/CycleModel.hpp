#pragma once
// The one current cycle, shared by every page. Created by the main window
// with the default inputs, no results and default plant options.
#include "BraytonCycle/CycleInputs.hpp"
#include "BraytonCycle/CycleResults.hpp"
#include "PlantDesign/PlantOptions.hpp"

#include <QObject>

#include <map>
#include <optional>
#include <string>
#include <vector>

class CycleModel : public QObject {
    Q_OBJECT
public:
    using ComponentVolumes = std::map<std::string, std::vector<double>>;

    explicit CycleModel(QObject* parent = nullptr) : QObject(parent) {}

    // The edited cycle inputs.
    const CycleInputs& inputs() const { return m_inputs; }

    // Results of the last successful calculation; none before the first
    // calculation and after a failed one.
    const std::optional<CycleResults>& results() const { return m_results; }
    bool hasResults() const { return m_results.has_value(); }

    // Stores new results (or none), applies resultsDidChange and then emits
    // resultsChanged.
    void setResults(std::optional<CycleResults> results);

    // Cycle link key of the current results; empty when there are none.
    std::string resultsLinkKey() const;

    // Options of the plant design, with the exchanger volumes and the
    // inventory-control values other pages push in.
    const PlantOptions& plantOptions() const { return m_plantOptions; }

    // Key of the cycle the exchanger volumes and inventory values in the
    // plant options belong to.
    const std::string& plantLinkKey() const { return m_plantLinkKey; }

    // Stores the exchanger CO₂-side volumes (m³ by equipment tag) in the plant
    // options unless they equal the stored ones (a NaN entry never does),
    // then rebuilds the plant data.
    void setComponentVolumes(const ComponentVolumes& volumes);

signals:
    // After every change of the results, once resultsDidChange has run, so
    // that listeners see the plant options of the new results.
    void resultsChanged();
    // After every change of the plant options.
    void plantOptionsChanged();

private:
    // Run after every change of the results: a new cycle identity empties the
    // exchanger volumes and inventory-control values that belonged to the old one.
    void resultsDidChange();
    void rebuildPlant();

    CycleInputs m_inputs;
    std::optional<CycleResults> m_results;
    PlantOptions m_plantOptions;
    std::string m_plantLinkKey;
};
