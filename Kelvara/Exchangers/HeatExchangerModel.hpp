#pragma once
// Model of the heat-exchanger page. Created by the main window, which pushes
// its CO₂-side volumes into the cycle's plant options while its designs
// belong to the current cycle.
#include <QObject>
#include <QString>

#include <map>
#include <string>
#include <vector>

class HeatExchangerModel : public QObject {
    Q_OBJECT
public:
    using ComponentVolumes = std::map<std::string, std::vector<double>>;

    explicit HeatExchangerModel(QObject* parent = nullptr) : QObject(parent) {}

    // Cycle link key of the cycle the current duties and designs were made
    // for; empty before the first design.
    const std::string& cycleKey() const { return m_cycleKey; }
    void setCycleKey(const std::string& key);

    // CO₂-side internal volumes (m³) of the current designs by equipment tag:
    // "E-101" heater [cold side], "E-102" (high-temperature) recuperator
    // [cold, hot], "E-103" low-temperature recuperator [cold, hot], "E-104"
    // gas cooler [hot side].
    ComponentVolumes componentVolumes() const;

    // Changes whenever the volumes or the cycle key change: "tag=[v,...]"
    // per tag in tag order, joined by ";", then the cycle key.
    std::string designKey() const;

signals:
    void designKeyChanged();

private:
    std::string m_cycleKey;
};
