/*
 * Turns the samples of a transient run into chart descriptions and points, and draws them with Qt
 * Charts. The free functions choose the time unit, pair each curve with a lambda that reads and
 * converts one sample value, and flatten the samples into points tagged with their series name.
 * The widget's setContent sorts those points back into lines by name, fits both axes and keeps the
 * event rules, which drawForeground paints over the plot. Point times arrive in seconds and are
 * divided in setContent, while rule positions arrive already divided, so both must use the divisor
 * of the same time axis.
 */
#include "Kelvara/Transients/TransientCharts.hpp"

#include "EngineeringUnits/Quantity.hpp"
#include "OffDesign/OffDesignBasis.hpp"

#include <QChart>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

namespace TransientCharts {

namespace {

// The counter is shared by the whole process and atomic, so ids stay distinct even when points are
// built on several threads. Ids start at 1, and the same sample gets a new id each time its points
// are rebuilt.
std::uint64_t newPointId()
{
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// The last sample decides, so the samples must be in time order. A run ending at exactly 1200 s
// stays in seconds; one ending at 1800 s is shown as 30 min. With no samples the axis is in
// seconds.
TimeAxis timeAxis(const TransientResult& result)
{
    if (!result.samples.empty() && result.samples.back().t > 1200) return {QStringLiteral("Time, min"), 60};
    return {QStringLiteral("Time, s"), 1};
}

// Watts to kilowatts. Without a basis the result is 0, which puts the demand curve of charts()
// flat on zero.
double designNetPowerKW(const OffDesignBasis* basis) { return basis ? basis->designPoint.W_net / 1000 : 0; }

// The lambdas stored in the list are called after this function has returned, so they capture the
// converters and the net power by value; a reference to a local here would dangle. Sample values
// are taken as SI and fractions, and each curve scales to its chart's unit itself.
std::vector<Chart> charts(UnitSystem units, double designNetPowerKW)
{
    const auto pressure = [units](double pa) { return toDisplay(units, Quantity::pressure, pa); };
    const auto temperature = [units](double k) { return toDisplay(units, Quantity::temperature, k); };
    const QString pressureUnit = fromStd(unitLabel(units, Quantity::pressure));
    const QString temperatureUnit = fromStd(unitLabel(units, Quantity::temperature));
    // Transient flows read in kg/s in SI (the loop's own time scale), in the
    // display mass-flow unit otherwise.
    const bool flowsPerSecond = units == UnitSystem::si;
    const auto flow = [units, flowsPerSecond](double kgs) {
        return flowsPerSecond ? kgs : toDisplay(units, Quantity::massFlow, kgs);
    };
    const auto mass = [units](double kg) { return toDisplay(units, Quantity::mass, kg); };
    const double netPower = designNetPowerKW;

    std::vector<Chart> list;
    list.push_back({QStringLiteral("Power"),
                    QStringLiteral("kW"),
                    {{"Turbine", [](const TransientSample& s) { return s.W_turbine / 1000; }},
                     {"Compressor", [](const TransientSample& s) { return s.W_compressor / 1000; }},
                     {"Generator", [](const TransientSample& s) { return s.W_generator / 1000; }},
                     {"Demand", [netPower](const TransientSample& s) { return s.loadDemand * netPower; }}},
                    false});
    // The closing true makes chartPoints add the surge margin as a further line. That line is not
    // in this series list, so the names given to setContent must also include surgeSeriesName, or
    // its points are dropped there.
    list.push_back({QStringLiteral("Shaft speed and surge margin"),
                    QStringLiteral("%"),
                    {{"Speed", [](const TransientSample& s) { return s.speed * 100; }}},
                    true});
    list.push_back({QStringLiteral("Pressure"),
                    pressureUnit,
                    {{"High side", [pressure](const TransientSample& s) { return pressure(s.P_hi); }},
                     {"Low side", [pressure](const TransientSample& s) { return pressure(s.P_lo); }}},
                    false});
    list.push_back({QStringLiteral("Temperatures"),
                    temperatureUnit,
                    {{"Turbine inlet T3", [temperature](const TransientSample& s) { return temperature(s.T3); }},
                     {"Heater inlet T5", [temperature](const TransientSample& s) { return temperature(s.T5); }},
                     {"Cooler inlet T6", [temperature](const TransientSample& s) { return temperature(s.T6); }},
                     {"Compressor inlet T1", [temperature](const TransientSample& s) { return temperature(s.T1); }}},
                    false});
    list.push_back({QStringLiteral("CO\u2082 flows"),
                    flowsPerSecond ? QStringLiteral("kg/s") : fromStd(unitLabel(units, Quantity::massFlow)),
                    {{"Compressor", [flow](const TransientSample& s) { return flow(s.mCompressor); }},
                     {"Turbine", [flow](const TransientSample& s) { return flow(s.mTurbine); }},
                     {"Bypass", [flow](const TransientSample& s) { return flow(s.mBypass); }},
                     {"Recycle", [flow](const TransientSample& s) { return flow(s.mRecycle); }}},
                    false});
    list.push_back({QStringLiteral("Valves and actuators"),
                    QStringLiteral("%"),
                    {{"Heat input", [](const TransientSample& s) { return s.heatInput * 100; }},
                     {"Cooling flow", [](const TransientSample& s) { return s.coolingFlow * 100; }},
                     {"Bypass PV-103", [](const TransientSample& s) { return s.bypass * 100; }},
                     {"Recycle FV-101", [](const TransientSample& s) { return s.recycle * 100; }},
                     {"Trip valve XV-101", [](const TransientSample& s) { return s.tripValve * 100; }}},
                    false});
    list.push_back({QStringLiteral("CO\u2082 in the loop (rest in tank TK-101)"),
                    fromStd(unitLabel(units, Quantity::mass)),
                    {{"Loop inventory", [mass](const TransientSample& s) { return mass(s.loopMass); }}},
                    false});
    return list;
}

// Goes series by series, not sample by sample: 2 series over 3 samples give 6 points, the first 3
// of one name. setContent then looks a name up only where the block changes.
std::vector<P> seriesPoints(const std::vector<TransientSample>& samples, const std::vector<Series>& series)
{
    std::vector<P> points;
    points.reserve(samples.size() * series.size());
    for (const Series& line : series) {
        for (const TransientSample& sample : samples) {
            points.push_back({newPointId(), sample.t, line.value(sample), line.name});
        }
    }
    return points;
}

// Fraction to percent, held between -100 and 100 so that an extreme margin cannot flatten the
// speed curve on the same axis: -0.2 gives -20, 1.7 gives 100 and -4 gives -100.
double surgeMarginValue(double surgeMargin)
{
    if (surgeMargin <= -1) return -100;
    return 100 * std::min(surgeMargin, 1.0);
}

std::vector<P> surgePoints(const std::vector<TransientSample>& samples)
{
    std::vector<P> points;
    for (const TransientSample& sample : samples) {
        // Near standstill the map says little about surge.
        if (sample.speed > 0.3) points.push_back({newPointId(), sample.t, surgeMarginValue(sample.surgeMargin), surgeSeriesName});
    }
    return points;
}

std::vector<P> chartPoints(const Chart& chart, const std::vector<TransientSample>& samples)
{
    std::vector<P> points = seriesPoints(samples, chart.series);
    if (chart.surgeMargin) {
        std::vector<P> surge = surgePoints(samples);
        points.insert(points.end(), std::make_move_iterator(surge.begin()), std::make_move_iterator(surge.end()));
    }
    return points;
}

QColor severityColor(int severity)
{
    if (severity == 2) return QColor(0xd7, 0x26, 0x1e);
    if (severity == 1) return QColor(0xe8, 0x7a, 0x00);
    return {};
}

// The divisor must be that of the time axis passed to setContent, which does not scale rules
// again. With 60, an event at 1800 s lands at 30. Events of severity 0 or below get no rule.
std::vector<Rule> eventRules(const TransientResult& result, double divisor)
{
    std::vector<Rule> rules;
    for (const TransientEvent& event : result.events) {
        if (event.severity <= 0) continue;
        rules.push_back({event.t / divisor, severityColor(event.severity), event.severity == 2 ? 0.5 : 0.4});
    }
    return rules;
}

} // namespace TransientCharts

namespace {

// Bounds of the values with 5 % room on both sides; equal values get a band
// around them. The scale does not reach out to zero.
std::pair<double, double> paddedDomain(double low, double high)
{
    // Written as a negation so that NaN bounds end here too, along with the inverted infinities
    // setContent starts from when there are no points.
    if (!(low <= high)) return {0, 1};
    const double span = high - low;
    // 10 to 30 becomes 9 to 31. For equal values the pad is at least 1, so a flat line at 0 gets
    // -1 to 1 and one at 100 gets 95 to 105.
    const double pad = span > 0 ? 0.05 * span : std::max(1.0, 0.05 * std::abs(high));
    return {low - pad, high + pad};
}

// The "nice" step (1, 2 or 5 times a power of ten) nearest x (Heckbert,
// "Nice numbers for graph labels", Graphics Gems, 1990).
double niceNumber(double x)
{
    const double exponent = std::floor(std::log10(x));
    const double fraction = x / std::pow(10.0, exponent);
    double nice = 10;
    if (fraction < 1.5) nice = 1;
    else if (fraction < 3) nice = 2;
    else if (fraction < 7) nice = 5;
    return nice * std::pow(10.0, exponent);
}

struct Scale {
    double min = 0;
    double max = 1;
    int ticks = 5;
};

// The range widened to whole steps of a nice size, at most `maxTicks` ticks
// (the charts are short, and vertical labels closer than their line height
// are cut to dots). Set on the axis once: each change of an axis lays out
// the whole chart again.
Scale niceScale(double low, double high, int maxTicks)
{
    if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) return {low, high, 5};
    // Aims at about four intervals, then coarsens until the ticks fit. For 9 to 31 with 6 ticks,
    // 22 / 4 = 5.5 gives step 5, hence 5 to 35 with 7 ticks; that is too many, so step 10 gives 0
    // to 40 with 5.
    double step = niceNumber((high - low) / 4);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const double min = std::floor(low / step) * step;
        const double max = std::ceil(high / step) * step;
        const int ticks = static_cast<int>(std::lround((max - min) / step)) + 1;
        if (ticks <= maxTicks) return {min, max, std::max(ticks, 2)};
        // The next nice step: 1 -> 2 -> 5 -> 10.
        const double exponent = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        const double fraction = step / exponent;
        step = (fraction < 1.5 ? 2 : fraction < 3 ? 5 : 10) * exponent;
    }
    return {low, high, 5};
}

// Exact comparison is enough: the same bounds give the same numbers from niceScale, so a refresh
// that does not move the scale triggers no layout.
void applyScale(QValueAxis* axis, const Scale& scale)
{
    if (axis->min() != scale.min || axis->max() != scale.max) axis->setRange(scale.min, scale.max);
    if (axis->tickCount() != scale.ticks) axis->setTickCount(scale.ticks);
}

} // namespace

TransientChart::TransientChart(QWidget* parent) : QChartView(parent)
{
    auto* chart = new QChart;
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_x = new QValueAxis;
    m_y = new QValueAxis;
    m_x->setLabelFormat(QStringLiteral("%.4g"));
    // Six digits keep flows in lb/h (tens of thousands) out of exponent form.
    m_y->setLabelFormat(QStringLiteral("%.6g"));
    // The chart takes ownership of both axes and the view takes the chart, so m_x and m_y are
    // plain pointers that need no delete.
    chart->addAxis(m_x, Qt::AlignBottom);
    chart->addAxis(m_y, Qt::AlignLeft);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setFixedHeight(210);
}

void TransientChart::setContent(const std::vector<std::string>& seriesNames,
                                const std::vector<TransientCharts::P>& points, const TransientCharts::TimeAxis& axis,
                                const QString& unit, std::vector<TransientCharts::Rule> rules)
{
    QChart* chart = this->chart();
    // A chart keeps its lines while their names stay; every change of the
    // axes or the points lays all lines out again, so the scales are set
    // while the lines are empty and each line then gets its points once.
    bool sameLines = m_lines.size() == seriesNames.size();
    // Names are compared by position, so the same names in another order also rebuild the lines.
    // This keeps m_lines[i] matched to seriesNames[i], which the final replace relies on.
    for (std::size_t i = 0; sameLines && i < seriesNames.size(); ++i) {
        sameLines = m_lines[i]->name() == QString::fromStdString(seriesNames[i]);
    }
    if (!sameLines) {
        for (QLineSeries* line : m_lines) {
            // removeSeries hands ownership back to the caller, hence the delete. It also means a
            // pointer obtained from line() does not survive a change of names.
            chart->removeSeries(line);
            delete line;
        }
        m_lines.clear();
        for (const std::string& name : seriesNames) {
            auto* line = new QLineSeries;
            line->setName(QString::fromStdString(name));
            // The series must be in the chart before its axes can be attached.
            chart->addSeries(line);
            line->attachAxis(m_x);
            line->attachAxis(m_y);
            m_lines.push_back(line);
        }
    } else {
        for (QLineSeries* line : m_lines) line->clear();
    }

    // Points of one series stand together and in order, so one pass splits them.
    std::vector<QList<QPointF>> values(seriesNames.size());
    // Inverted infinities mean "nothing seen yet": the first finite point replaces both bounds.
    double xLow = std::numeric_limits<double>::infinity();
    double xHigh = -xLow;
    double yLow = xLow;
    double yHigh = -xLow;
    std::size_t current = 0;
    for (const TransientCharts::P& p : points) {
        // A point whose name is not in seriesNames is left out and does not affect the scales.
        if (current >= seriesNames.size() || seriesNames[current] != p.s) {
            const auto found = std::find(seriesNames.begin(), seriesNames.end(), p.s);
            if (found == seriesNames.end()) continue;
            current = static_cast<std::size_t>(found - seriesNames.begin());
        }
        const double x = p.t / axis.divisor;
        // Checked before the bounds are updated, since one infinite value would spoil the scale of
        // the whole chart. The line runs straight across the omitted point.
        if (!std::isfinite(x) || !std::isfinite(p.v)) continue;
        // Inside a level stretch the middle points draw nothing: the line
        // keeps its ends only, which spares the layout of long flat runs.
        QList<QPointF>& line = values[current];
        const qsizetype n = line.size();
        // Values 5, 5, 5, 5 at 0, 1, 2, 3 end as two points, at 0 and 3: the third and fourth only
        // move the second one along. The test on x stops a point that goes back in time from
        // shortening the stretch.
        if (n >= 2 && line[n - 1].y() == p.v && line[n - 2].y() == p.v && line[n - 1].x() <= x) {
            line[n - 1].setX(x);
        } else {
            line.append(QPointF(x, p.v));
        }
        xLow = std::min(xLow, x);
        xHigh = std::max(xHigh, x);
        yLow = std::min(yLow, p.v);
        yHigh = std::max(yHigh, p.v);
    }
    // Rules widen the time range, so an event outside the samples still shows; they have no part
    // in the value range.
    for (const TransientCharts::Rule& rule : rules) {
        if (!std::isfinite(rule.x)) continue;
        xLow = std::min(xLow, rule.x);
        xHigh = std::max(xHigh, rule.x);
    }

    m_x->setTitleText(axis.title);
    m_y->setTitleText(unit);
    // Time gets no padding unless there is just one instant or none. The range is still widened to
    // whole steps: 0 to 1200 s takes step 500 and ends at 1500.
    const auto [x0, x1] = xLow < xHigh ? std::pair<double, double>(xLow, xHigh) : paddedDomain(xLow, xHigh);
    applyScale(m_x, niceScale(x0, x1, 11));
    const auto [y0, y1] = paddedDomain(yLow, yHigh);
    applyScale(m_y, niceScale(y0, y1, 6));

    for (std::size_t i = 0; i < m_lines.size(); ++i) m_lines[i]->replace(values[i]);

    m_rules = std::move(rules);
    // The rules are not chart items but are painted by drawForeground, so a change in them needs
    // its own repaint request.
    viewport()->update();
}

// Returns null for an unknown name. The line belongs to the chart, so callers must not delete it.
QLineSeries* TransientChart::line(const QString& name) const
{
    for (QLineSeries* line : m_lines) {
        if (line->name() == name) return line;
    }
    return nullptr;
}

// Takes x in axis units, as stored in a rule, and goes from chart to scene to view coordinates.
// The axis minimum merely completes the point; only the horizontal result is used.
double TransientChart::ruleViewX(double x) const
{
    QChart* chart = this->chart();
    QAbstractSeries* series = m_lines.empty() ? nullptr : m_lines.front();
    const QPointF inChart = chart->mapToPosition(QPointF(x, m_y->min()), series);
    return mapFromScene(chart->mapToScene(inChart)).x();
}

void TransientChart::drawForeground(QPainter* painter, const QRectF& rect)
{
    QChartView::drawForeground(painter, rect);
    // Mapping a value to a position goes through a series, so without lines no rule is drawn.
    if (m_rules.empty() || m_lines.empty()) return;
    QChart* chart = this->chart();
    const QRectF plot = chart->plotArea();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const TransientCharts::Rule& rule : m_rules) {
        const QPointF at = chart->mapToPosition(QPointF(rule.x, m_y->min()), m_lines.front());
        // Half a pixel of tolerance keeps a rule sitting on the plot's edge from being lost to
        // rounding.
        if (!std::isfinite(at.x()) || at.x() < plot.left() - 0.5 || at.x() > plot.right() + 0.5) continue;
        QColor color = rule.color;
        color.setAlphaF(static_cast<float>(rule.opacity));
        QPen pen(color);
        pen.setWidthF(1.0);
        painter->setPen(pen);
        // The painter works in scene coordinates here, whereas the plot area and mapped position
        // are in the chart's.
        const QPointF top = chart->mapToScene(QPointF(at.x(), plot.top()));
        const QPointF bottom = chart->mapToScene(QPointF(at.x(), plot.bottom()));
        painter->drawLine(top, bottom);
    }
    painter->restore();
}
