#pragma once
// The "Local" tab: the hot-side, cold-side and overall coefficients along the
// exchanger against the heat transferred from the hot end, and one table row
// per equal-duty segment (temperatures, ΔT, coefficients, Reynolds numbers,
// pressure drops, position, correlations).
#include "EngineeringUnits/UnitSystem.hpp"
#include "HeatExchangers/HXRecords.hpp"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QTableWidget;

class LocalView : public QWidget {
    Q_OBJECT
public:
    struct P {
        QString id;   // "h0", "c0", "u0", ...
        double q = 0; // kW at the middle of the segment
        double v = 0; // W/(m² K)
        QString s;    // "h hot side", "h cold side", "U (reference area)"
        bool operator==(const P&) const = default;
    };
    static std::vector<P> points(const HXDesign& d);
    static QStringList headings();
    static QStringList row(const HXSegment& s, UnitSystem units);
    static QChart* buildChart(const HXDesign& d);

    explicit LocalView(QWidget* parent = nullptr);
    void setContent(const HXDesign& d, UnitSystem units);

    QChart* chart() const;
    QTableWidget* table() const { return m_table; }

private:
    QChartView* m_chart = nullptr;
    QTableWidget* m_table = nullptr;
};
