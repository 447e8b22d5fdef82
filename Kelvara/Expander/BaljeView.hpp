#pragma once
// The "Ns–Ds" tab: the design point on the specific-speed / specific-diameter
// chart, over the usual ranges of the four machine types and the Cordier
// optimum, on fixed logarithmic axes, with the caption comparing the
// chart's first-estimate efficiency with the meanline one and, for
// multi-stage designs, the stage specific speeds.
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>
#include <QWidget>

class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;
class QScatterSeries;

class BaljeView : public QWidget {
    Q_OBJECT
public:
    static constexpr double nsMin = 0.02, nsMax = 4, dsMin = 0.8, dsMax = 60;

    static QString caption(const TurbineDesign& design);
    // "Stage specific speeds: 0.62, 0.71, 0.80"; empty without stage values.
    static QString stageLine(const TurbineDesign& design);

    explicit BaljeView(QWidget* parent = nullptr);
    void setDesign(const TurbineDesign& design);

    QChart* chart() const { return m_chart; }
    QString captionText() const;
    QString stageText() const;  // empty while the line is hidden

private:
    void placeMarkLabel();

    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    QScatterSeries* m_point = nullptr;
    QGraphicsSimpleTextItem* m_pointLabel = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_stages = nullptr;
};
