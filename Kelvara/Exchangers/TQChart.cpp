/*
 * Turns the temperature and heat points of a design into a chart, either for the widget or for a
 * painter. The points are first converted to display units, and the same list then sets the axis
 * ranges and fills the two stream lines. The pinch is searched in the unconverted points, so its
 * place does not depend on the unit system. The widget and the offscreen drawing both start from
 * build, which makes a new chart on each call.
 */
#include "Kelvara/Exchangers/TQChart.hpp"

#include "Kelvara/Common/ChartDrawing.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace TQChart {

namespace {

double displayT(double kelvin, UnitSystem units) { return toDisplay(units, Quantity::temperature, kelvin); }

const QColor hotColour{220, 40, 40};
const QColor coldColour{30, 90, 220};
const QColor pinchColour{220, 30, 30};

// A domain around the values with a little air, or a unit span around a
// single value; non-finite values take no part.
std::pair<double, double> domain(const std::vector<double>& values, bool padded = true)
{
    // Starting from an inverted range means that an empty list, or one without a finite value,
    // leaves lo above hi and gives the range 0 to 1.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (!(lo <= hi)) return {0, 1};
    // Equal values would give an axis of no length, so the range is opened by one on both sides:
    // 350 alone becomes 349 to 351.
    if (hi - lo < 1e-9) return {lo - 1, hi + 1};
    // The air is 4 % of the span at each end: values from 300 to 400 give 296 to 404.
    const double pad = padded ? 0.04 * (hi - lo) : 0.0;
    return {lo - pad, hi + pad};
}

} // namespace

QString hotName(const HXDesign& d) { return QStringLiteral("Hot: ") + qtext(d.duty.hot.label); }
QString coldName(const HXDesign& d) { return QStringLiteral("Cold: ") + qtext(d.duty.cold.label); }

std::vector<P> points(const HXDesign& d, UnitSystem units)
{
    std::vector<P> out;
    out.reserve(2 * d.tq.size());
    const QString hot = hotName(d), cold = coldName(d);
    for (const TQPoint& p : d.tq) {
        // The heat is divided by 1000 for the kW axis, so 2500000 becomes 2500. Both streams share
        // this position, which puts their points at the same place along the heat axis.
        out.push_back({QStringLiteral("h%1").arg(p.id), p.Q / 1000, displayT(p.Th, units), hot});
        out.push_back({QStringLiteral("c%1").arg(p.id), p.Q / 1000, displayT(p.Tc, units), cold});
    }
    return out;
}

std::optional<std::size_t> pinchIndex(const std::vector<TQPoint>& tq)
{
    std::optional<std::size_t> best;
    // The strict comparison keeps the earlier point on a tie: differences of 12, 8, 8 and 10 give
    // index 1.
    for (std::size_t i = 0; i < tq.size(); ++i)
        if (!best || tq[i].Th - tq[i].Tc < tq[*best].Th - tq[*best].Tc) best = i;
    return best;
}

QString pinchLabel(const TQPoint& p, UnitSystem units)
{
    // A difference must not be converted as a temperature, which would shift it by the zero point
    // of the scale: 10 K apart is 10 degrees Celsius apart, not −263.15.
    return QStringLiteral("Pinch ") + quantityText(p.Th - p.Tc, Quantity::temperatureDifference, units, 3);
}

QChart* build(const HXDesign& d, UnitSystem units)
{
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignBottom);

    const std::vector<P> list = points(d, units);
    std::vector<double> qs, Ts;
    for (const P& p : list) {
        qs.push_back(p.q);
        Ts.push_back(p.T);
    }
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("Heat transferred from the hot end, kW"));
    const auto [x0, x1] = domain(qs, false);  // the duty runs from 0 to Q
    x->setRange(x0, x1);
    x->setLabelFormat(QStringLiteral("%.4g"));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("Temperature, ") + qtext(unitLabel(units, Quantity::temperature)));
    const auto [y0, y1] = domain(Ts);
    y->setRange(y0, y1);
    // This widens the range that is set at the time to round limits, so it has to follow setRange.
    y->applyNiceNumbers();  // temperature ticks on round values
    y->setLabelFormat(QStringLiteral("%.4g"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // A series can be attached to an axis only when both belong to the chart, so the axes are
    // added above and the series is added before it is attached.
    auto add = [&](QLineSeries* s) {
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    };
    for (const auto& [name, colour] : {std::pair{hotName(d), hotColour}, std::pair{coldName(d), coldColour}}) {
        auto* s = new QLineSeries;
        s->setName(name);
        QPen pen(colour, 2.2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        s->setPen(pen);
        // The name decides which points belong to the line. The prefixes keep the two names apart
        // even when both streams have the same label.
        for (const P& p : list)
            if (p.stream == name) s->append(p.q, p.T);
        add(s);
    }

    // The rule is added after the lines, so it is drawn over them.
    if (const auto i = pinchIndex(d.tq)) {
        const TQPoint& p = d.tq[*i];
        auto* rule = new QLineSeries;
        rule->setName(QString());
        QPen pen(pinchColour, 2);
        // Other caps would lengthen a dash by half the pen width at both ends, and at width 2 the
        // gap of 3 would shrink to 1.
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({4.0 / 2, 3.0 / 2});  // in pen widths: 4 on, 3 off
        rule->setPen(pen);
        rule->append(p.Q / 1000, displayT(p.Tc, units));
        rule->append(p.Q / 1000, displayT(p.Th, units));
        add(rule);
        // The legend has a marker for the rule only once the series is in the chart, so hiding it
        // comes after add.
        for (QLegendMarker* m : chart->legend()->markers(rule)) m->setVisible(false);
        addPointLabel(chart, QPointF(p.Q / 1000, displayT(p.Th, units)), pinchLabel(p, units),
                      textFont(TextStyle::caption, QFont::Bold), pinchColour, LabelPlacement::topLeading, 0);
    }
    return chart;
}

void draw(QPainter& painter, const QRectF& target, const HXDesign& d, UnitSystem units)
{
    // The chart belongs to no view here, so it is deleted when the drawing is done.
    std::unique_ptr<QChart> chart(build(d, units));
    drawChartOffscreen(chart.get(), painter, target);
}

} // namespace TQChart

TQChartView::TQChartView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView;
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view);
}

void TQChartView::setContent(const HXDesign& d, UnitSystem units)
{
    // The view takes over the new chart and hands the old one back to the caller, so it is deleted
    // here once it has been replaced. A pointer obtained from chart() earlier is invalid after
    // this call.
    QChart* old = m_view->chart();
    m_view->setChart(TQChart::build(d, units));
    delete old;
}

QChart* TQChartView::chart() const { return m_view->chart(); }
