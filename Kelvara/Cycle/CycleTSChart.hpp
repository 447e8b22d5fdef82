#pragma once
// A solved cycle on the temperature–entropy plane: the CO₂ saturation dome as
// a thin dashed grey line, the T–s path as one solid line per leg and the
// numbered state points as red dots. The axes are scaled to the cycle, not
// to the dome, which is cut off at the plot edges.
//
// The same chart draws offscreen, into an image or onto a PDF page, for the
// design report.
#include "BraytonCycle/CycleResults.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Cycle/CyclePath.hpp"
#include "Kelvara/Common/PhaseDiagramView.hpp"

#include <QImage>
#include <QWidget>

#include <utility>
#include <vector>

class QChart;
class QChartView;
class QPainter;
class QRectF;
class QSize;

class CycleTSChart : public QWidget {
    Q_OBJECT
public:
    CycleTSChart(CycleResults results, std::vector<PathPoint> path, UnitSystem units,
                 QWidget* parent = nullptr);
    ~CycleTSChart() override;

    const CycleResults& results() const { return m_results; }
    const std::vector<PathPoint>& path() const { return m_path; }
    UnitSystem units() const { return m_units; }

    // Each redraws the chart.
    void setCycle(CycleResults results, std::vector<PathPoint> path);
    void setUnits(UnitSystem units);

    // One point per path point, in path order: its id, series "seg" and the
    // segment number, entropy and temperature in display units.
    static std::vector<DiagramPoint> pathPoints(const std::vector<PathPoint>& path, UnitSystem units);
    // The dome above 250 K: up the liquid side, then down the vapour side,
    // ids from 0, series "dome".
    static std::vector<DiagramPoint> domePoints(UnitSystem units);
    // One point per state, in list order: its id, series the first character
    // of its name (the state number).
    static std::vector<DiagramPoint> statePoints(const std::vector<CycleStatePoint>& states, UnitSystem units);

    // Axis bounds (lower, upper) over the given points: 0 to 1 when there are
    // none; a margin of 25 % of the span (at least 1e-6) below and half of it
    // above for x; 12 % of the span (at least one display unit) for y, two
    // and a half margins below and one above.
    static std::pair<double, double> xDomain(const std::vector<DiagramPoint>& points);
    static std::pair<double, double> yDomain(const std::vector<DiagramPoint>& points);

    // The chart as currently drawn (owned by the view).
    QChart* chart() const;
    // A new chart of this cycle; the caller owns it.
    static QChart* buildChart(const CycleResults& results, const std::vector<PathPoint>& path, UnitSystem units);

    // Draws the chart of this cycle into `target` of any painter (an image,
    // a QPdfWriter page, whatever the painter's scale), at the target's physical size.
    static void draw(QPainter& painter, const QRectF& target, const CycleResults& results,
                     const std::vector<PathPoint>& path, UnitSystem units);
    // The chart of this cycle as an image of `size` points.
    static QImage image(const CycleResults& results, const std::vector<PathPoint>& path, UnitSystem units,
                        const QSize& size, double devicePixelRatio = 1.0);

private:
    void rebuild();

    CycleResults m_results;
    std::vector<PathPoint> m_path;
    UnitSystem m_units;
    QChartView* m_view = nullptr;
};
