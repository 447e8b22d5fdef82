/*
 * Draws the CO₂ phase diagram by building a whole new chart for a change instead of editing the
 * one on screen. The constructor, the setters and the isobar task lead to rebuild(), where
 * buildChart() turns the held state and isobar into series, axes and labels. States stay in SI and
 * pass through axisValues() as points are made, so another kind or unit system needs no new
 * isobar. Solving the isobar is put off to the event loop: scheduleIsobar() notes the pressure,
 * loadIsobar() solves, stores and redraws. A pointer from chart() dies with the next rebuild.
 */
#include "Kelvara/Common/PhaseDiagramView.hpp"

#include "EngineeringUnits/Quantity.hpp"
#include "Kelvara/Common/SaturationDome.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QScatterSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double isobarLowestTemperature = 217.092;  // K, just above the triple point
constexpr double isobarHighestTemperature = 1100.0;  // K
constexpr int isobarPointCount = 90;
constexpr int isobarIdOffset = 10000;  // keeps isobar ids apart from the dome's (at most 180)

QString axisTitle(const char* name, UnitSystem units, Quantity quantity)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(name), QString::fromStdString(unitLabel(units, quantity)));
}

QLineSeries* lineSeries(const std::vector<DiagramPoint>& points, const QPen& pen)
{
    auto* series = new QLineSeries;
    QList<QPointF> values;
    values.reserve(static_cast<qsizetype>(points.size()));
    for (const DiagramPoint& point : points) values.append(QPointF(point.x, point.y));
    series->replace(values);
    series->setPen(pen);
    return series;
}

// Sets the axis to the smallest range of whole steps (1, 2, 2.5 or 5 times
// a power of ten, at most eight of them) that holds lo…hi; Qt's own nice
// numbers take steps so coarse that a small dome ends up in one corner.
void fitAxis(QValueAxis* axis, double lo, double hi)
{
    // Needs hi > lo, which the callers check: equal ends would put a zero into the logarithm. For
    // 0.9…2.3 the rough step is 0.175 and its decade 0.1; factor 2 is the first to reach it, so
    // the step is 0.2 and the range 0.8…2.4.
    constexpr int maxSteps = 8;
    const double rough = (hi - lo) / maxSteps;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    // Stands when even factor 5 is too small: a rough step of 0.7 has decade 0.1 and takes step 1.
    double step = 10 * decade;
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * decade >= rough) {
            step = factor * decade;
            break;
        }
    }
    // A step that leaves the rounded range one step too long is widened.
    double first = std::floor(lo / step) * step;
    double last = std::ceil(hi / step) * step;
    // Rounding both ends outwards can add a step. For 1…17 the step 2 gives 0…18, nine steps, so
    // it doubles to 4 and gives 0…20 with five. The ends are worked out again from the data, not
    // from the range already widened.
    while (std::lround((last - first) / step) > maxSteps) {
        step *= 2;
        first = std::floor(lo / step) * step;
        last = std::ceil(hi / step) * step;
    }
    axis->setRange(first, last);
    // Both ends carry a tick, hence one more tick than steps: eight steps take nine ticks. A count
    // that does not match would put labels between the whole steps.
    axis->setTickCount(static_cast<int>(std::lround((last - first) / step)) + 1);
}

} // namespace

std::string_view rawValue(ChartKind kind)
{
    switch (kind) {
    case ChartKind::pressureEnthalpy: return "Pressure – enthalpy";
    case ChartKind::temperatureEntropy: return "Temperature – entropy";
    }
    // Reached for a value outside the enum; it then shares the text, and so the hash, of the first
    // kind.
    return "Pressure – enthalpy";
}

std::optional<ChartKind> chartKindFromRaw(std::string_view text)
{
    // The match is exact, en dash and blanks included, so a text typed with a plain hyphen gives
    // nullopt.
    for (ChartKind kind : allChartKinds) {
        if (rawValue(kind) == text) return kind;
    }
    return std::nullopt;
}

PhaseDiagramView::PhaseDiagramView(ChartKind kind, std::optional<CO2State> state, UnitSystem units,
                                   QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_state(std::move(state))
    , m_units(units)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView;
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view);
    // The view and its layout must exist by now, since rebuild() goes through m_view. This first
    // chart has no isobar yet; it comes with the redraw after the deferred task.
    rebuild();
    scheduleIsobar();
}

PhaseDiagramView::~PhaseDiagramView() = default;

void PhaseDiagramView::setKind(ChartKind kind)
{
    if (kind == m_kind) return;
    m_kind = kind;
    rebuild();
}

void PhaseDiagramView::setState(std::optional<CO2State> state)
{
    m_state = std::move(state);
    // Taken after m_state is replaced, because scheduleIsobar() reads the pressure from there too.
    // Two absent pressures compare equal, so clearing an already empty state starts nothing. Until
    // a restarted task has run, the chart shows the new marker with the previous isobar.
    const std::optional<double> pressure = m_state ? std::optional<double>(m_state->p) : std::nullopt;
    // A NaN pressure never equals the last one, so it always restarts.
    if (!m_isobarStarted || pressure != m_isobarPressure) scheduleIsobar();
    rebuild();
}

void PhaseDiagramView::setUnits(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    rebuild();
}

std::pair<double, double> PhaseDiagramView::axisValues(const CO2State& state) const
{
    return axisValues(m_kind, m_units, state);
}

std::pair<double, double> PhaseDiagramView::axisValues(ChartKind kind, UnitSystem units, const CO2State& state)
{
    if (kind == ChartKind::pressureEnthalpy) {
        return {toDisplay(units, Quantity::specificEnergy, state.h), toDisplay(units, Quantity::pressure, state.p)};
    }
    return {toDisplay(units, Quantity::specificEntropy, state.s), toDisplay(units, Quantity::temperature, state.T)};
}

std::vector<DiagramPoint> PhaseDiagramView::domePoints() const
{
    return domePoints(m_kind, m_units);
}

std::vector<DiagramPoint> PhaseDiagramView::domePoints(ChartKind kind, UnitSystem units)
{
    const std::vector<CO2Saturation>& dome = sharedSaturationDome();
    const int n = static_cast<int>(dome.size());
    std::vector<DiagramPoint> points;
    points.reserve(2 * dome.size());
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = axisValues(kind, units, dome[static_cast<std::size_t>(i)].liquid);
        points.push_back({i, "Saturated liquid", x, y});
    }
    // Walks the dome backwards so the line goes on from the top of the liquid branch instead of
    // jumping to the bottom of the vapour one. With n = 3, ids 3, 4, 5 take the vapour of entries
    // 2, 1, 0.
    for (int k = 0; k < n; ++k) {
        const auto [x, y] = axisValues(kind, units, dome[static_cast<std::size_t>(n - 1 - k)].vapor);
        points.push_back({n + k, "Saturated vapor", x, y});
    }
    return points;
}

std::vector<DiagramPoint> PhaseDiagramView::isobarPoints() const
{
    std::vector<DiagramPoint> points;
    points.reserve(m_isobar.size());
    for (std::size_t i = 0; i < m_isobar.size(); ++i) {
        const auto [x, y] = axisValues(m_isobar[i]);
        points.push_back({isobarIdOffset + static_cast<int>(i), "Isobar", x, y});
    }
    return points;
}

void PhaseDiagramView::scheduleIsobar()
{
    // The pressure is noted even when a run is already waiting, so that setState() compares with
    // the newest request.
    m_isobarStarted = true;
    m_isobarPressure = m_state ? std::optional<double>(m_state->p) : std::nullopt;
    // Several changes within one turn of the event loop share one run. That is enough because
    // loadIsobar() reads m_state when it runs, not when it was scheduled.
    if (m_isobarPending) return;
    m_isobarPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the run, so a slot on isobarChanged that sets another pressure can
        // schedule the next one. With the view as the timer's context, the call is dropped if the
        // view is destroyed first.
        m_isobarPending = false;
        loadIsobar();
    });
}

void PhaseDiagramView::loadIsobar()
{
    // Without a state the isobar stays empty, yet the redraw and the signal still follow, so
    // listeners learn that it is gone.
    m_isobar.clear();
    if (m_state) {
        for (CO2State& state :
             CO2::isobarStates(m_state->p, isobarLowestTemperature, isobarHighestTemperature, isobarPointCount)) {
            // Dropped two-phase states leave no break in the series: the line joins the neighbours
            // on either side with one straight segment.
            if (state.phase != CO2Phase::twoPhase) m_isobar.push_back(std::move(state));
        }
    }
    rebuild();
    emit isobarChanged();
}

QChart* PhaseDiagramView::chart() const
{
    return m_view->chart();
}

QChart* PhaseDiagramView::buildChart() const
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);

    auto* xAxis = new QValueAxis;
    xAxis->setLabelFormat(QStringLiteral("%.4g"));
    QAbstractAxis* yAxis = nullptr;
    if (m_kind == ChartKind::pressureEnthalpy) {
        xAxis->setTitleText(axisTitle("Enthalpy", m_units, Quantity::specificEnergy));
        auto* logAxis = new QLogValueAxis;
        logAxis->setBase(10.0);
        logAxis->setLabelFormat(QStringLiteral("%g"));
        logAxis->setMinorTickCount(-1);
        logAxis->setTitleText(axisTitle("Pressure", m_units, Quantity::pressure));
        yAxis = logAxis;
    } else {
        xAxis->setTitleText(axisTitle("Entropy", m_units, Quantity::specificEntropy));
        auto* valueAxis = new QValueAxis;
        valueAxis->setLabelFormat(QStringLiteral("%.4g"));
        valueAxis->setTitleText(axisTitle("Temperature", m_units, Quantity::temperature));
        yAxis = valueAxis;
    }
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);

    std::vector<QXYSeries*> series;
    QXYSeries* isobar = nullptr;

    QPen domePen(QColor(0x00, 0x7A, 0xFF), 2.0);
    domePen.setCapStyle(Qt::FlatCap);
    domePen.setJoinStyle(Qt::MiterJoin);
    domePen.setMiterLimit(10.0);
    series.push_back(lineSeries(domePoints(), domePen));

    if (m_kind == ChartKind::temperatureEntropy) {
        QColor orange(0xFF, 0x95, 0x00);
        orange.setAlphaF(0.8f);
        QPen isobarPen(orange, 1.5);
        // Qt counts dash lengths in pen widths: 5 pt drawn, 3 pt gap.
        isobarPen.setDashPattern({5.0 / 1.5, 3.0 / 1.5});
        isobar = lineSeries(isobarPoints(), isobarPen);
        series.push_back(isobar);
    }

    std::optional<QPointF> critical;
    // If the critical state cannot be solved, `critical` stays empty and the chart is drawn
    // without its mark and label.
    try {
        const auto [x, y] = axisValues(CO2::stateTRho(CO2::Tc, CO2::rhoc));
        critical = QPointF(x, y);
        auto* mark = new QScatterSeries;
        mark->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
        mark->setMarkerSize(9.0);
        mark->setColor(QColor(0x8E, 0x8E, 0x93));
        mark->setBorderColor(QColor(0x8E, 0x8E, 0x93));
        mark->append(*critical);
        series.push_back(mark);
    } catch (const CO2Error&) {
    }

    std::optional<QPointF> stateAt;
    if (m_state) {
        const auto [x, y] = axisValues(*m_state);
        stateAt = QPointF(x, y);
        // The diameter follows from 2·√(120/π) ≈ 12.36, rounded to 12.4; the state's label below
        // is given the same figure.
        auto* mark = new QScatterSeries;
        mark->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        // An area of 120 square points, as a circle's diameter.
        mark->setMarkerSize(12.4);
        mark->setColor(QColor(0xFF, 0x3B, 0x30));
        mark->setBorderColor(QColor(0xFF, 0x3B, 0x30));
        mark->append(*stateAt);
        series.push_back(mark);
    }

    // Domains over the dome, the critical point and the state (attached
    // series do not widen an axis beyond the first one's data on their own).
    // The isobar runs from the triple point to 1100 K and is cut at the
    // edges: spanning it would flatten the dome into the bottom of the chart.
    double xLo = std::numeric_limits<double>::infinity();
    double xHi = -xLo;
    double yLo = xLo;
    double yHi = -xLo;
    for (QXYSeries* s : series) {
        // The series has to join the chart before its axes can be attached; the axes were added
        // above for the same reason.
        chart->addSeries(s);
        s->attachAxis(xAxis);
        s->attachAxis(yAxis);
        if (s == isobar) continue;
        for (const QPointF& point : s->points()) {
            // Skipped points merely do not count towards the range. One NaN or infinity would
            // spoil it, and a pressure of zero or less has no place on a logarithmic axis.
            if (!std::isfinite(point.x()) || !std::isfinite(point.y())) continue;
            if (m_kind == ChartKind::pressureEnthalpy && point.y() <= 0) continue;
            xLo = std::min(xLo, point.x());
            xHi = std::max(xHi, point.x());
            yLo = std::min(yLo, point.y());
            yHi = std::max(yHi, point.y());
        }
    }
    // Adds 6 % at each end: 1…2 becomes 0.94…2.06, which fitAxis() then rounds outwards to 0.8…2.2
    // in steps of 0.2.
    if (m_kind == ChartKind::temperatureEntropy && xLo < xHi && yLo < yHi) {
        // Room around the marks, so the state and its label stand clear of the frame.
        const double dx = 0.06 * (xHi - xLo);
        const double dy = 0.06 * (yHi - yLo);
        xLo -= dx;
        xHi += dx;
        yLo -= dy;
        yHi += dy;
    }
    if (m_kind == ChartKind::temperatureEntropy) {
        if (xLo < xHi) fitAxis(xAxis, xLo, xHi);
        if (yLo < yHi) fitAxis(static_cast<QValueAxis*>(yAxis), yLo, yHi);
    } else if (xLo < xHi) {
        // The range must be set first, since applyNiceNumbers() rounds the range the axis already
        // has.
        xAxis->setRange(xLo, xHi);
        xAxis->applyNiceNumbers();
    }
    if (m_kind == ChartKind::pressureEnthalpy && yLo < yHi) {
        // A logarithmic axis gets room above and below its marks, since it
        // has no nice numbers of its own.
        yAxis->setRange(yLo / 1.5, yHi * 1.5);
    }

    if (critical) {
        QColor secondary = secondaryTextColor(chart->palette());
        addPointLabel(chart, *critical, QStringLiteral("Critical point"), textFont(TextStyle::caption2),
                      secondary.isValid() ? secondary : QColor(Qt::darkGray), LabelPlacement::aboveLeading, 9.0);
    }
    if (stateAt) {
        addPointLabel(chart, *stateAt, QStringLiteral("State"), textFont(TextStyle::caption, QFont::Bold),
                      QColor(0xFF, 0x3B, 0x30), LabelPlacement::trailing, 12.4);
    }
    return chart;
}

void PhaseDiagramView::rebuild()
{
    // The view gives up the old chart without deleting it, so it is deleted here, and only after
    // the new one is in place. On the first call this is the empty chart QChartView made for
    // itself.
    QChart* old = m_view->chart();
    m_view->setChart(buildChart());
    delete old;
}
