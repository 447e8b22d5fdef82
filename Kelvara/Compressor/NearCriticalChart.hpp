#pragma once
// Pressure against temperature near the CO₂ critical point: the saturation
// curve from 280 K to 304 K, the critical point and the three states of the
// inducer's near-critical check (inlet total, inducer static, suction peak).
// Always in °C and bar.
#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QValueAxis;

class NearCriticalChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int chartHeight = 260;
    static constexpr double criticalT = 30.98;  // °C, as marked
    static constexpr double criticalP = 73.77;  // bar

    struct Pt {
        double T = 0;  // °C
        double p = 0;  // bar
        QString label;
        bool operator==(const Pt&) const = default;
    };

    explicit NearCriticalChart(QWidget* parent = nullptr);

    void setDesign(const CompressorDesign& d);

    // Saturation at 280.0, 280.5, … 304.0 K (computed afresh every time;
    // a temperature where the saturation fails is left out).
    static std::vector<Pt> saturationPoints();
    // "Inlet (total)", "Inducer static", "Suction peak".
    static std::vector<Pt> statePoints(const CompressorDesign& d);
    // 15 … max(45, T01 + 5) °C and 50 … max(100, p01 + 10) bar.
    static std::pair<double, double> temperatureRange(const CompressorDesign& d);
    static std::pair<double, double> pressureRange(const CompressorDesign& d);

    QChart* chart() const;
    // The "Critical point" label, once a design is shown.
    const QGraphicsSimpleTextItem* criticalLabel() const { return m_criticalLabel; }

private:
    QChartView* m_view = nullptr;
    QValueAxis* m_x = nullptr;
    QValueAxis* m_y = nullptr;
    QGraphicsSimpleTextItem* m_criticalLabel = nullptr;
};
