#pragma once
// The temperature–heat diagram of one exchanger design: the hot and the cold
// stream as two lines against the heat transferred from the hot end, and a
// dashed red rule at the pinch (the first point of smallest Th − Tc). Shown
// on the T–Q tab and, smaller, on the datasheet.
#include "EngineeringUnits/UnitSystem.hpp"
#include "HeatExchangers/HXRecords.hpp"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QChart;
class QChartView;
class QPainter;
class QRectF;

namespace TQChart {

struct P {
    QString id;     // "h0", "c0", "h1", ...
    double q = 0;   // kW from the hot end
    double T = 0;   // display temperature
    QString stream; // the hot or the cold series name
    bool operator==(const P&) const = default;
};

// "Hot: <label>" and "Cold: <label>".
QString hotName(const HXDesign& d);
QString coldName(const HXDesign& d);
// Per T–Q point the hot and then the cold point.
std::vector<P> points(const HXDesign& d, UnitSystem units);
// Index into `tq` of the first point with the smallest Th − Tc; none when empty.
std::optional<std::size_t> pinchIndex(const std::vector<TQPoint>& tq);
// "Pinch " and the temperature-difference text at that point.
QString pinchLabel(const TQPoint& p, UnitSystem units);

// A new chart (the caller owns it).
QChart* build(const HXDesign& d, UnitSystem units);
// Draws the chart into `target` (the datasheet, the PDF).
void draw(QPainter& painter, const QRectF& target, const HXDesign& d, UnitSystem units);

} // namespace TQChart

// The chart in a widget.
class TQChartView : public QWidget {
    Q_OBJECT
public:
    explicit TQChartView(QWidget* parent = nullptr);
    void setContent(const HXDesign& d, UnitSystem units);
    QChart* chart() const;

private:
    QChartView* m_view = nullptr;
};
