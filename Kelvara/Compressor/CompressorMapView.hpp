#pragma once
// The "Map" tab of the compressor page: pressure ratio and efficiency
// against mass flow, one line per speed, the part of each line left of surge
// dashed and its surge limit marked with a red diamond, the design point,
// a note on the method and the table of the speed lines with their surge
// and choke flows. While the map is computed and none is stored yet, only a
// progress line shows. Mass flows are in kg/s whatever the unit system.
#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>
#include <map>
#include <utility>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QGridLayout;
class QLabel;

class CompressorMapView : public QWidget {
    Q_OBJECT
public:
    static inline const QString runningText = QStringLiteral("Computing the performance map…");
    static inline const QString note = QStringLiteral(
        "Red diamonds: surge limit on each speed line (peak pressure ratio or vaneless-diffuser stall at 78° from "
        "radial); dashed: left of surge. Each line ends at choke (mass flux at the inducer or blade throat reaching "
        "the real-gas sonic maximum). Off-design meanline at fixed geometry; incidence loss after Conrad.");
    static constexpr int jointIdOffset = 1000000;
    static constexpr int pressureChartHeight = 300;
    static constexpr int efficiencyChartHeight = 220;

    // One plotted point.
    struct P {
        int id = 0;
        QString speed;    // "70 %"
        double m = 0;     // kg/s
        double pr = 0;
        double eta = 0;   // per cent
        bool stable = false;
        bool operator==(const P&) const = default;
    };

    explicit CompressorMapView(QWidget* parent = nullptr);

    void setDesign(const CompressorDesign& d, bool running);

    // "%.0f %%" of the fraction × 100.
    static QString speedLabel(double speedFraction);
    // The line's points, then (when the line turns stable after its first
    // point) the first stable point again, unstable, with id + 1000000, so
    // that the dashed part reaches the solid one.
    static std::vector<P> linePoints(const SpeedLine& line);
    static std::vector<P> linePoints(const std::vector<SpeedLine>& map);
    // (surge flow, pressure ratio of the first point at or above it) per line
    // that has a surge flow and a point reaching it.
    static std::vector<QPointF> surgeMarkers(const std::vector<SpeedLine>& map);
    // "Speed", "rpm", "Surge flow", "Choke flow", "Range" of each line.
    static std::vector<std::array<QString, 5>> tableRows(const std::vector<SpeedLine>& map);
    // The colour of the n-th speed label of the map.
    static QColor speedColour(int index);

    QWidget* progress() const { return m_progress; }
    QWidget* content() const { return m_content; }
    QChart* pressureChart() const;
    QChart* efficiencyChart() const;
    // The speed-line table's cell texts, header first.
    std::vector<std::array<QString, 5>> tableTexts() const;

private:
    using SeriesKey = std::pair<QString, bool>;  // speed label, stable part
    void rebuildCharts(const CompressorDesign& d);
    void buildSeries(const std::vector<SeriesKey>& prKeys, const std::vector<QString>& etaKeys,
                     const std::map<QString, int>& colourIndex);
    void placeDesignLabel();
    void rebuildTable(const std::vector<SpeedLine>& map);

    QWidget* m_progress = nullptr;
    QWidget* m_content = nullptr;
    QChartView* m_pressure = nullptr;
    QChartView* m_efficiency = nullptr;
    QGridLayout* m_table = nullptr;
    std::vector<std::array<QString, 5>> m_tableTexts;
    // The series on view, in drawing order, kept across redesigns.
    std::vector<std::pair<SeriesKey, QLineSeries*>> m_prSeries;
    std::vector<std::pair<QString, QLineSeries*>> m_etaSeries;
    QScatterSeries* m_surge = nullptr;
    QScatterSeries* m_designMark = nullptr;
    QGraphicsSimpleTextItem* m_designLabel = nullptr;  // "Design", owned by the chart
    QPointF m_designLabelAt;
    std::pair<QValueAxis*, QValueAxis*> m_prAxes{};
    std::pair<QValueAxis*, QValueAxis*> m_etaAxes{};
    std::optional<std::vector<SpeedLine>> m_drawn;  // the map the charts show
    QPointF m_drawnPoint;
};
