/*
 * Draws the compressor map as one chart and puts a caption below it. The constructor does all the
 * work: it adds the speed lines, then one scatter series for each run that has converged points,
 * then the design point, while a shared helper widens the axis limits with each plotted point. The
 * axes get their range once everything is in, so a new series has to be added before that step.
 * Flows of operating points are converted with the map's inlet density, which lets them share an
 * axis with the speed lines.
 */
#include "Kelvara/OffDesign/CompressorMapTab.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <fmt/printf.h>

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace CompressorMapText {

// Rounds to whole percent: 0.95 becomes "95 %".
QString speedLabel(double speedFraction)
{
    return QString::fromStdString(fmt::sprintf("%.0f %%", speedFraction * 100));
}

QString caption(const OffDesignBasis& basis)
{
    // Starting from opposite infinities lets the first line set both ends. Lines at 0.5 to 1.2
    // read "50–120 %"; with no lines lo stays infinite and a dash stands in for the range.
    double lo = INFINITY, hi = -INFINITY;
    for (const SpeedLine& line : basis.mapLines) {
        lo = std::min(lo, line.speedFraction);
        hi = std::max(hi, line.speedFraction);
    }
    const std::string range = std::isfinite(lo) ? fmt::sprintf("%.0f\u2013%.0f %%", lo * 100, hi * 100) : "\u2014";
    return QString::fromStdString(fmt::sprintf(
        "Grey: speed lines %s from the compressor design (stable part). Points: the operating points from the "
        "part-load runs and sweeps, placed by their inlet volume flow. Map anchored to the cycle design point "
        "(head \u00d7 %.3f, efficiency \u00d7 %.3f).",
        range, basis.calibration.head, basis.calibration.eta));
}

} // namespace CompressorMapText

namespace {

// Qt Charts sizes scatter marks by diameter; a mark of area 160 (square
// points) is about 12.6 points across.
constexpr double kDesignMarkSize = 12.6;

} // namespace

CompressorMapTab::CompressorMapTab(const OffDesignBasis& basis,
                                   const std::map<ControlStrategy, std::vector<OffDesignPoint>>& partLoad,
                                   const std::vector<OffDesignPoint>& sweepPoints, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("compressorMapTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    m_chart = new QChart;
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("Equivalent mass flow at the map inlet density, kg/s"));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("Pressure ratio"));
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    auto extend = [&](double m, double pr) {
        xlo = std::min(xlo, m);
        xhi = std::max(xhi, m);
        ylo = std::min(ylo, pr);
        yhi = std::max(yhi, pr);
    };
    // The series must be in the chart before its axes are attached, as Qt Charts ignores axes for
    // a series it does not hold yet.
    auto attach = [&](QAbstractSeries* series) {
        m_chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    };

    // 1. Speed lines, stable stretch only, grey, out of the legend.
    for (const SpeedLine& line : basis.mapLines) {
        auto* series = new QLineSeries;
        series->setName(CompressorMapText::speedLabel(line.speedFraction));
        series->setColor(QColor(0x9A, 0x9A, 0x9A));
        for (const MapPoint& p : line.points) {
            if (!p.stable) continue;
            series->append(p.massFlow, p.pr);
            extend(p.massFlow, p.pr);
        }
        attach(series);
        // Legend markers exist only once the series has been added, so hiding them has to follow
        // attach.
        for (QLegendMarker* marker : m_chart->legend()->markers(series)) marker->setVisible(false);
    }

    // 2. Operating points by run: each strategy, then the sweep.
    const double rho = basis.mapInletDensity;
    int runs = 0;
    auto runSeries = [&](const QString& name, const std::vector<OffDesignPoint>& points) {
        auto* series = new QScatterSeries;
        series->setName(name);
        series->setMarkerSize(8);
        for (const OffDesignPoint& p : points) {
            if (!p.converged) continue;
            series->append(p.equivalentMassFlow(rho), p.pressureRatio());
            extend(p.equivalentMassFlow(rho), p.pressureRatio());
        }
        // The chart takes ownership in addSeries, so a series that never gets there must be
        // deleted here. A run without converged points thus leaves no legend entry and does not
        // count in runs.
        if (series->count() == 0) {
            delete series;
            return;
        }
        attach(series);
        // The chart's theme gives the series its colour when it is added; read before attach, the
        // border would not match.
        series->setBorderColor(series->color());
        ++runs;
    };
    for (ControlStrategy s : allControlStrategies) {
        const auto entry = partLoad.find(s);
        if (entry != partLoad.end()) runSeries(QString::fromStdString(std::string(rawValue(s))), entry->second);
    }
    runSeries(QStringLiteral("Sweep"), sweepPoints);

    // 3. The design point: a black diamond named in the chart.
    const double mDesign = basis.designPoint.equivalentMassFlow(rho);
    const double prDesign = basis.designPoint.pressureRatio();
    // The design point counts towards the limits, so it stays in view even when no run has
    // converged.
    extend(mDesign, prDesign);
    auto* design = new QScatterSeries;
    design->setName(QStringLiteral("Design"));
    design->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    design->setMarkerSize(kDesignMarkSize);
    design->setColor(Qt::black);
    design->setBorderColor(Qt::black);
    design->append(mDesign, prDesign);
    design->setPointLabelsVisible(true);
    design->setPointLabelsFormat(QStringLiteral("Design"));
    QFont labelFont = textFont(TextStyle::caption, QFont::Bold);
    design->setPointLabelsFont(labelFont);
    design->setPointLabelsColor(Qt::black);
    attach(design);
    for (QLegendMarker* marker : m_chart->legend()->markers(design)) marker->setVisible(false);

    if (std::isfinite(xlo)) {
        // Adds 5 % of the span on each side: flows from 40 to 60 give a pad of 1 and a range of 39
        // to 61, which applyNiceNumbers then rounds outwards. The lower bound of 1e-3 keeps the
        // range from having zero width when all values are equal.
        const double padX = 0.05 * std::max(xhi - xlo, 1e-3);
        const double padY = 0.05 * std::max(yhi - ylo, 1e-3);
        x->setRange(xlo - padX, xhi + padX);
        y->setRange(ylo - padY, yhi + padY);
        x->applyNiceNumbers();
        y->applyNiceNumbers();
    }
    // The legend lists the runs only; without runs there is none.
    m_chart->legend()->setVisible(runs > 0);

    // The view takes over the chart, so m_chart is a plain pointer that is valid as long as this
    // view exists.
    auto* view = new QChartView(m_chart);
    view->setObjectName(QStringLiteral("mapChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(380);
    stack->addWidget(view);

    auto* caption = new QLabel(CompressorMapText::caption(basis));
    caption->setObjectName(QStringLiteral("mapCaption"));
    caption->setWordWrap(true);
    applyTextStyle(caption, TextStyle::callout, QFont::Normal);
    applySecondaryForeground(caption);
    stack->addWidget(caption);
}
