/*
 * Builds the two Qt charts of solver data and the widget that shows one. Each chart function
 * copies its points into a series, tracks the finite extent of the data in a Range as it goes, and
 * turns that extent into axis limits. Series and axes are handed to the chart, which then owns
 * them, and CFDChartView passes the chart on to its view. Axes have to be added to the chart
 * before a series can be attached to them, so both functions attach last.
 */
#include "Kelvara/CFD/CFDCharts.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Running extent of the plotted values. It starts inverted (lo = +inf, hi = -inf), so the first
// finite value sets both ends, and an lo that is still infinite means nothing was added.
struct Range {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v)
    {
        // A diverged residual can be NaN or infinite; letting one in would spoil the limits for
        // the good points.
        if (!std::isfinite(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Automatic bounds around the data that need not include zero.
    void applyTo(QValueAxis* axis) const
    {
        if (!std::isfinite(lo)) {
            axis->setRange(0, 1);
            return;
        }
        const double span = hi - lo;
        // Five percent of air on each side. Equal values have no span to scale, so the pad comes
        // from the value itself: 10 alone gives 0.05 * 10 + 0.5 = 1 and an axis from 9 to 11
        // before rounding to nice numbers.
        const double pad = span > 0 ? 0.05 * span : std::max(1e-9, 0.05 * std::fabs(lo) + 0.5);
        axis->setRange(lo - pad, hi + pad);
        axis->applyNiceNumbers();
    }
};

QChart* plainChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

QValueAxis* axis(const QString& title)
{
    auto* a = new QValueAxis;
    a->setTitleText(title);
    a->setTitleFont(textFont(TextStyle::caption));
    a->setLabelsFont(textFont(TextStyle::caption2));
    a->setLabelFormat(QStringLiteral("%.4g"));
    return a;
}

} // namespace

namespace CFDCharts {

std::vector<double> radii(const std::vector<double>& x, const std::vector<double>& y)
{
    const size_t n = std::min(x.size(), y.size());
    std::vector<double> r(n);
    for (size_t k = 0; k < n; ++k) r[k] = std::sqrt(x[k] * x[k] + y[k] * y[k]);
    return r;
}

QString convergenceTitle(const std::vector<CFDRow>& rows, int rowIndex)
{
    QString title = QStringLiteral("Convergence — ");
    if (rowIndex >= 0 && static_cast<size_t>(rowIndex) < rows.size())
        title += QString::fromStdString(rows[static_cast<size_t>(rowIndex)].name);
    return title;
}

QChart* convergenceChart(const CFDProgress& progress, int count, double target)
{
    QChart* chart = plainChart();
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("log₁₀ residual"));
    Range xs, ys;
    // Limited by both lists as well as by the requested count, so the loop cannot index past the
    // shorter list; a negative count plots nothing.
    const int n = std::max(0, std::min({count, static_cast<int>(progress.iterations.size()),
                                        static_cast<int>(progress.residual.size())}));
    for (int k = 0; k < n; ++k) {
        const double x = progress.iterations[static_cast<size_t>(k)];
        const double y = progress.residual[static_cast<size_t>(k)];
        line->append(x, y);
        xs.add(x);
        ys.add(y);
    }
    // The target joins the vertical extent, so its line stays visible even when the residuals are
    // far above it.
    ys.add(target);
    chart->addSeries(line);

    QValueAxis* x = axis(QStringLiteral("Iteration"));
    QValueAxis* y = axis(QStringLiteral("log₁₀ RMS density residual"));
    if (!std::isfinite(xs.lo)) xs.add(0), xs.add(1);
    // The iteration axis fits the data exactly, without padding. A single iteration 5 would give
    // an empty range, so it becomes 5 to 6.
    x->setRange(xs.lo, xs.hi > xs.lo ? xs.hi : xs.lo + 1);
    ys.applyTo(y);

    // The target as a rule across the whole plot.
    auto* rule = new QLineSeries;
    rule->setName(QStringLiteral("Target"));
    // The ends come from the axis, so its range has to be set before this point.
    rule->append(x->min(), target);
    rule->append(x->max(), target);
    QColor green(0x2E, 0xA0, 0x43);
    green.setAlphaF(0.6f);
    QPen pen(green, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern({4, 3});
    rule->setPen(pen);
    chart->addSeries(rule);

    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    return chart;
}

QChart* bladeLoadingChart(const std::vector<double>& positions, const std::vector<double>& pressures, bool axial)
{
    QChart* chart = plainChart();
    auto* points = new QScatterSeries;
    points->setName(QStringLiteral("p bar"));
    points->setMarkerSize(8);
    points->setBorderColor(Qt::transparent);
    Range xs, ys;
    const size_t n = std::min(positions.size(), pressures.size());
    for (size_t k = 0; k < n; ++k) {
        // 0.012 m is plotted as 12 mm and 250000 Pa as 2.5 bar; the ranges take the converted
        // values, in the units of the axis titles.
        const double x = positions[k] * 1000, y = pressures[k] / 100000;
        points->append(x, y);
        xs.add(x);
        ys.add(y);
    }
    chart->addSeries(points);
    QValueAxis* x = axis(axial ? QStringLiteral("Axial position, mm") : QStringLiteral("Radius, mm"));
    QValueAxis* y = axis(QStringLiteral("Static pressure, bar"));
    xs.applyTo(x);
    ys.applyTo(y);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    points->attachAxis(x);
    points->attachAxis(y);
    return chart;
}

} // namespace CFDCharts

CFDChartView::CFDChartView(QChart* chart, int height, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view takes over the chart, and the layout makes this widget the parent of the view, so
    // deleting the widget frees all of them.
    m_view = new QChartView(chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFixedHeight(height);
    m_view->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_view);
}

QChart* CFDChartView::chart() const
{
    return m_view->chart();
}
