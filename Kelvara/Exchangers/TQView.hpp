#pragma once
// The T–Q tab: the chart of the design at 340 points, a table of the two
// streams (inlet, outlet, flow, pressures) and a one-sentence caption.
#include "EngineeringUnits/UnitSystem.hpp"
#include "HeatExchangers/HXRecords.hpp"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class TQChartView;

class TQView : public QWidget {
    Q_OBJECT
public:
    // The header row and one row per stream, five texts each.
    static std::vector<QStringList> streamRows(const HXDesign& d, UnitSystem units);
    // "ΔP 250 Pa", "ΔP 0.12 bar" for a stream that is not CO₂, else
    // "p in → p out" in the display unit.
    static QString pressureCell(const HXStream& s, double outletPressure, UnitSystem units);
    static QString caption(const HXDesign& d, UnitSystem units);

    explicit TQView(QWidget* parent = nullptr);
    void setContent(const HXDesign& d, UnitSystem units);

    TQChartView* chartView() const { return m_chart; }
    QString captionText() const;

private:
    TQChartView* m_chart = nullptr;
    QGridLayout* m_table = nullptr;
    QLabel* m_caption = nullptr;
};
