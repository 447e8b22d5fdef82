/*
 * Turns a solved cycle into a Qt chart. Path, dome and states become lists of points in display
 * units, the axis ranges are taken from the path and the states, and buildChart assembles axes,
 * lines, marks and labels from those lists. The widget holds its own results, path and units, and
 * a change to them replaces the whole chart instead of editing it. The offscreen functions use the
 * same buildChart with a temporary chart, so they share no state with a widget on screen.
 */
#include "Kelvara/Cycle/CycleTSChart.hpp"

#include "EngineeringUnits/Quantity.hpp"
#include "Kelvara/Common/SaturationDome.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

// The coldest part of the dome (triple point to 250 K) lies far below any
// cycle and is not drawn.
constexpr double domeLowestTemperature = 250.0;  // K

const QColor stateRed(0xFF, 0x3B, 0x30);
constexpr double stateMarkSize = 8.0;

QString axisTitle(const char* name, UnitSystem units, Quantity quantity)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(name), QString::fromStdString(unitLabel(units, quantity)));
}

// Converts entropy and temperature to display units before anything is measured, so the domains,
// their least margins and the tick steps all work on converted numbers.
DiagramPoint plotted(int id, std::string series, double s, double T, UnitSystem units)
{
    return {id, std::move(series), toDisplay(units, Quantity::specificEntropy, s),
            toDisplay(units, Quantity::temperature, T)};
}

// Lowest and highest finite value of one coordinate; none when there is none.
template <typename Coordinate>
std::optional<std::pair<double, double>> span(const std::vector<DiagramPoint>& points, Coordinate coordinate)
{
    // The bounds start crossed, at plus and minus infinity, so the first finite value sets both.
    // They stay crossed only if no value was finite; a single value gives a span of zero, not
    // "none".
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const DiagramPoint& point : points) {
        const double v = coordinate(point);
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (lo > hi) return std::nullopt;
    return std::make_pair(lo, hi);
}

// A tick step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double niceStep(double range, int count)
{
    // A range of 426 with 5 ticks gives raw 85.2, power 10 and fraction 8.52, so the step is 100;
    // a range of 230 gives 46, fraction 4.6 and a step of 50. The negated comparison also catches
    // NaN, so the logarithm only sees positive finite numbers.
    const double raw = range / count;
    if (!(raw > 0) || !std::isfinite(raw)) return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / power;
    const double nice = fraction < 1.5 ? 1.0 : fraction < 3.5 ? 2.0 : fraction < 7.5 ? 5.0 : 10.0;
    return nice * power;
}

QValueAxis* valueAxis(const QString& title, std::pair<double, double> domain)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(domain.first, domain.second);
    axis->setLabelFormat(QStringLiteral("%.4g"));
    const double step = niceStep(domain.second - domain.first, 5);
    // Dynamic ticks are counted from the anchor. It is the first multiple of the step at or above
    // the lower bound, so labels fall on round numbers even if the range does not: a bound of 210
    // with step 100 gives ceil(2.1) times 100, or 300.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(std::ceil(domain.first / step) * step);
    axis->setTickInterval(step);
    return axis;
}

QLineSeries* line(const std::vector<DiagramPoint>& points, const QPen& pen)
{
    auto* series = new QLineSeries;
    QList<QPointF> values;
    values.reserve(static_cast<qsizetype>(points.size()));
    for (const DiagramPoint& point : points) values.append(QPointF(point.x, point.y));
    series->replace(values);
    series->setPen(pen);
    return series;
}

} // namespace

CycleTSChart::CycleTSChart(CycleResults results, std::vector<PathPoint> path, UnitSystem units, QWidget* parent)
    : QWidget(parent)
    , m_results(std::move(results))
    , m_path(std::move(path))
    , m_units(units)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView;
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view);
    rebuild();
}

CycleTSChart::~CycleTSChart() = default;

void CycleTSChart::setCycle(CycleResults results, std::vector<PathPoint> path)
{
    m_results = std::move(results);
    m_path = std::move(path);
    rebuild();
}

void CycleTSChart::setUnits(UnitSystem units)
{
    m_units = units;
    rebuild();
}

std::vector<DiagramPoint> CycleTSChart::pathPoints(const std::vector<PathPoint>& path, UnitSystem units)
{
    std::vector<DiagramPoint> points;
    points.reserve(path.size());
    for (const PathPoint& point : path) {
        points.push_back(plotted(point.id, "seg" + std::to_string(point.segment), point.s, point.T, units));
    }
    return points;
}

std::vector<DiagramPoint> CycleTSChart::domePoints(UnitSystem units)
{
    const std::vector<CO2Saturation>& dome = sharedSaturationDome();
    std::vector<DiagramPoint> points;
    points.reserve(2 * dome.size());
    int id = 0;
    for (const CO2Saturation& saturation : dome) {
        // The limit is in kelvin, so it is tested on the stored temperature before conversion. A
        // point at exactly 250 K is left out.
        if (saturation.T > domeLowestTemperature) {
            points.push_back(plotted(id++, "dome", saturation.liquid.s, saturation.T, units));
        }
    }
    // Walked backwards so that the vapour side starts at the end where the liquid side stopped and
    // both form one unbroken line. The ids run on from the first loop.
    for (auto it = dome.rbegin(); it != dome.rend(); ++it) {
        if (it->T > domeLowestTemperature) points.push_back(plotted(id++, "dome", it->vapor.s, it->T, units));
    }
    return points;
}

std::vector<DiagramPoint> CycleTSChart::statePoints(const std::vector<CycleStatePoint>& states, UnitSystem units)
{
    std::vector<DiagramPoint> points;
    points.reserve(states.size());
    for (const CycleStatePoint& state : states) {
        const std::string number = QString::fromStdString(state.name).left(1).toStdString();
        points.push_back(plotted(state.id, number, state.s, state.T, units));
    }
    return points;
}

std::pair<double, double> CycleTSChart::xDomain(const std::vector<DiagramPoint>& points)
{
    const auto range = span(points, [](const DiagramPoint& p) { return p.x; });
    const double lo = range ? range->first : 0.0;
    const double hi = range ? range->second : 1.0;
    // Entropies from 1.0 to 2.0 give a margin of 0.25 and the range 0.75 to 2.125. The least
    // margin keeps the axis from shrinking to zero width when all points share one entropy.
    const double margin = std::max(0.25 * (hi - lo), 1e-6);
    return {lo - margin, hi + 0.5 * margin};
}

std::pair<double, double> CycleTSChart::yDomain(const std::vector<DiagramPoint>& points)
{
    const auto range = span(points, [](const DiagramPoint& p) { return p.y; });
    const double lo = range ? range->first : 0.0;
    const double hi = range ? range->second : 1.0;
    // Temperatures from 300 to 600 give a margin of 36 and the range 210 to 636. When all are
    // equal, the margin of 1 still leaves a range 3.5 high.
    const double margin = std::max(0.12 * (hi - lo), 1.0);
    return {lo - 2.5 * margin, hi + margin};
}

// The pointer is good only until the next setCycle or setUnits, because rebuild() deletes the
// chart it replaces.
QChart* CycleTSChart::chart() const
{
    return m_view->chart();
}

QChart* CycleTSChart::buildChart(const CycleResults& results, const std::vector<PathPoint>& path, UnitSystem units)
{
    const std::vector<DiagramPoint> pathList = pathPoints(path, units);
    const std::vector<DiagramPoint> domeList = domePoints(units);
    const std::vector<DiagramPoint> stateList = statePoints(results.states, units);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);

    // The dome does not take part in the domains: the cycle fills the plot.
    std::vector<DiagramPoint> framed = pathList;
    // The states are framed together with the path, so a state lying off the path still comes into
    // view.
    framed.insert(framed.end(), stateList.begin(), stateList.end());
    QValueAxis* xAxis = valueAxis(axisTitle("Entropy", units, Quantity::specificEntropy), xDomain(framed));
    QValueAxis* yAxis = valueAxis(axisTitle("Temperature", units, Quantity::temperature), yDomain(framed));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    // A series must be in the chart before an axis can be attached to it, and unattached it would
    // not follow the ranges set above. Series added later are drawn over earlier ones, hence dome,
    // path, marks.
    auto add = [&](QXYSeries* series) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    };

    QColor grey(0x8E, 0x8E, 0x93);
    grey.setAlphaF(0.6f);
    QPen domePen(grey, 1.2);
    domePen.setCapStyle(Qt::FlatCap);
    domePen.setJoinStyle(Qt::MiterJoin);
    domePen.setMiterLimit(10.0);
    // Qt counts dash lengths in pen widths: 4 pt on, 3 pt off.
    domePen.setDashPattern({4.0 / 1.2, 3.0 / 1.2});
    add(line(domeList, domePen));

    // One line per leg, so no line joins the end of one leg to the next.
    QPen pathPen(QApplication::palette().color(QPalette::Highlight), 2.2);
    pathPen.setCapStyle(Qt::RoundCap);
    pathPen.setJoinStyle(Qt::RoundJoin);
    // The map sorts by text and would put "seg10" before "seg2", so the order of first appearance
    // is kept separately. Points of one segment share a line even if they are not adjacent in the
    // path.
    std::vector<std::string> order;
    std::map<std::string, std::vector<DiagramPoint>> legs;
    for (const DiagramPoint& point : pathList) {
        auto [it, added] = legs.try_emplace(point.series);
        if (added) order.push_back(point.series);
        it->second.push_back(point);
    }
    for (const std::string& name : order) add(line(legs[name], pathPen));

    if (!stateList.empty()) {
        auto* marks = new QScatterSeries;
        marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        marks->setMarkerSize(stateMarkSize);
        marks->setColor(stateRed);
        marks->setBorderColor(stateRed);
        for (const DiagramPoint& point : stateList) marks->append(point.x, point.y);
        add(marks);
        const QFont font = textFont(TextStyle::caption, QFont::Bold);
        for (const DiagramPoint& point : stateList) {
            addPointLabel(chart, QPointF(point.x, point.y), QString::fromStdString(point.series), font, stateRed,
                          LabelPlacement::topLeading, stateMarkSize);
        }
    }
    return chart;
}

void CycleTSChart::draw(QPainter& painter, const QRectF& target, const CycleResults& results,
                        const std::vector<PathPoint>& path, UnitSystem units)
{
    // buildChart leaves ownership with the caller; the smart pointer frees the chart after
    // drawing, also when drawing throws.
    std::unique_ptr<QChart> chart(buildChart(results, path, units));
    drawChartOffscreen(chart.get(), painter, target);
}

QImage CycleTSChart::image(const CycleResults& results, const std::vector<PathPoint>& path, UnitSystem units,
                           const QSize& size, double devicePixelRatio)
{
    std::unique_ptr<QChart> chart(buildChart(results, path, units));
    return chartImage(chart.get(), size, devicePixelRatio);
}

void CycleTSChart::rebuild()
{
    // setChart takes ownership of the new chart and releases the old one without deleting it, so
    // the old one is deleted here once the view has let go of it. On the first call that is the
    // empty chart QChartView creates for itself.
    QChart* old = m_view->chart();
    m_view->setChart(buildChart(m_results, m_path, m_units));
    delete old;
}
