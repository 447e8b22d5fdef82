#pragma once
// The seven time charts of a transient result: which series each chart
// plots, the points of those series, the shared time axis, and the chart
// widget that draws them with the result's events as full-height rules.
//
// Nothing is kept between redraws: the page builds the charts anew from the
// shown result, the design net power of the plant model and the unit system.
#include "EngineeringUnits/UnitSystem.hpp"
#include "OffDesign/TransientRecords.hpp"

#include <QChartView>
#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct OffDesignBasis;
class QChart;
class QLineSeries;
class QValueAxis;

namespace TransientCharts {

// One plotted point: time in s (not yet scaled to the axis), value in the
// chart's unit, and the series it belongs to.
struct P {
    std::uint64_t id = 0; // new for every point built
    double t = 0;
    double v = 0;
    std::string s;
};

// A named line and how it reads its value from a sample.
struct Series {
    std::string name;
    std::function<double(const TransientSample&)> value;
};

struct Chart {
    QString title;
    QString unit;                // the y axis title
    std::vector<Series> series;
    bool surgeMargin = false;    // the speed chart: surge-margin points follow the series
};

// The name of the surge-margin series of the speed chart.
inline constexpr const char* surgeSeriesName = "Surge margin (shown above 30 % speed)";

// The time axis of all charts of one result: minutes once the last sample
// lies beyond 1200 s, seconds otherwise (also without samples).
struct TimeAxis {
    QString title;
    double divisor = 1;
};
TimeAxis timeAxis(const TransientResult& result);

// The design net power of the plant model in kW; 0 without a plant model.
double designNetPowerKW(const OffDesignBasis* basis);

// The seven charts in display order.
std::vector<Chart> charts(UnitSystem units, double designNetPowerKW);

// Series by series, sample by sample: one point each.
std::vector<P> seriesPoints(const std::vector<TransientSample>& samples, const std::vector<Series>& series);

// The plotted surge margin (%): -100 where the compressor cannot make the
// pressure ratio (margin at most -1), otherwise the margin capped at 100 %.
double surgeMarginValue(double surgeMargin);
// One point per sample above 30 % speed (strictly), named surgeSeriesName.
std::vector<P> surgePoints(const std::vector<TransientSample>& samples);

// The points of one chart: its series, then its surge-margin points.
std::vector<P> chartPoints(const Chart& chart, const std::vector<TransientSample>& samples);

// A vertical rule at an event of severity above 0, in axis time.
struct Rule {
    double x = 0;
    QColor color;
    double opacity = 1;
};
std::vector<Rule> eventRules(const TransientResult& result, double divisor);

// The colour of an event's text and rule: orange for severity 1, red for 2;
// an invalid colour (the text's own) otherwise.
QColor severityColor(int severity);

} // namespace TransientCharts

// One time chart: a line per series (automatic colours, legend entries), an
// automatic y scale that need not hold zero, and the event rules drawn over
// the plot area, from its top to its bottom.
class TransientChart : public QChartView {
    Q_OBJECT
public:
    explicit TransientChart(QWidget* parent = nullptr);

    // Plots `points` (x = t / divisor) with one line per series name of
    // `seriesNames`, and the rules.
    void setContent(const std::vector<std::string>& seriesNames, const std::vector<TransientCharts::P>& points,
                    const TransientCharts::TimeAxis& axis, const QString& unit,
                    std::vector<TransientCharts::Rule> rules);

    const std::vector<TransientCharts::Rule>& rules() const { return m_rules; }
    QValueAxis* xAxis() const { return m_x; }
    QValueAxis* yAxis() const { return m_y; }
    // The line of a series; null when the chart has no series of that name.
    QLineSeries* line(const QString& name) const;
    // Where a rule at axis time x stands in the view (widget coordinates).
    double ruleViewX(double x) const;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    QValueAxis* m_x = nullptr;
    QValueAxis* m_y = nullptr;
    std::vector<QLineSeries*> m_lines;
    std::vector<TransientCharts::Rule> m_rules;
};
