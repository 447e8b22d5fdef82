/*
 * Shows net power over cooling temperature, one curve for each heat level, with a button that
 * starts the computation in the model. The tab is built from the model's state at construction:
 * whether a run is going, how far it is and which records exist. Converged points become lines and
 * marks, and those outside the limits are collected as crosses. The crosses and the design
 * temperature go to a chart view that paints them over the finished chart. Temperatures are
 * converted to display units before they are plotted, so curves, crosses and rule share one scale.
 */
#include "Kelvara/OffDesign/EnvelopeTab.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"
#include "EngineeringUnits/Quantity.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace EnvelopeText {

QString seriesLabel(double heat, bool fired, UnitSystem units)
{
    // EngineeringFormat keeps every integer digit, so 1022 °F stays 1022.
    return QString::fromStdString((fired ? std::string("TIT ") : std::string("Source ")) +
                                  EngineeringFormat::format(toDisplay(units, Quantity::temperature, heat), 3) + " " +
                                  unitLabel(units, Quantity::temperature));
}

// Either limit is enough, and both comparisons are strict: a surge margin of exactly 0.05 still
// counts as inside. With a design pressure of 25 MPa the upper limit is 26.25 MPa. A point that
// did not converge is never reported, since its values mean nothing.
bool outsideEnvelope(const OffDesignPoint& p, double designHighPressure)
{
    return p.converged && (p.surgeMargin < 0.05 || p.P_hi > 1.05 * designHighPressure);
}

} // namespace EnvelopeText

namespace {

// The chart with the crosses and the design rule drawn over it, placed by
// the chart's own mapping of values to positions.
class EnvelopeChartView : public QChartView {
public:
    // Crosses and rule are given in axis values, not pixels, and the view keeps its own copy of
    // them.
    EnvelopeChartView(QChart* chart, std::vector<QPointF> crosses, double rule)
        : QChartView(chart), m_crosses(std::move(crosses)), m_rule(rule)
    {
    }

protected:
    // Runs on each repaint and maps the values afresh, so crosses and rule stay in place when the
    // plot area changes. The base class paints first, and save and restore keep the clip, pen and
    // font from leaking into later painting.
    void drawForeground(QPainter* painter, const QRectF& rect) override
    {
        QChartView::drawForeground(painter, rect);
        QChart* c = chart();
        const QRectF plot = c->plotArea();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipRect(plot);
        // The design rule, full height, dashed 4 on 3 off.
        const double x = c->mapToPosition(QPointF(m_rule, 0)).x();
        QPen rule(QColor(0x80, 0x80, 0x80), 1);
        rule.setDashPattern({4, 3});
        painter->setPen(rule);
        painter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter->setPen(QColor(0x60, 0x60, 0x60));
        painter->setFont(textFont(TextStyle::caption2));
        // drawText places the baseline, so the font's ascent is added to bring the whole word
        // below the top edge of the plot.
        painter->drawText(QPointF(x + 3, plot.top() + QFontMetricsF(painter->font()).ascent() + 1), QStringLiteral("design"));
        // Crosses of area 160 square points: about 12.6 points across.
        const double half = 6.3;
        painter->setPen(QPen(QColor(0xD0, 0x10, 0x10), 2));
        for (const QPointF& value : m_crosses) {
            const QPointF at = c->mapToPosition(value);
            painter->drawLine(at + QPointF(-half, -half), at + QPointF(half, half));
            painter->drawLine(at + QPointF(-half, half), at + QPointF(half, -half));
        }
        painter->restore();
    }

private:
    std::vector<QPointF> m_crosses;
    double m_rule;
};

} // namespace

EnvelopeTab::EnvelopeTab(OffDesignModel& model, const OffDesignBasis& basis, UnitSystem units, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("envelopeTab"));
    const bool fired = basis.isFired();
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    auto* header = new QHBoxLayout;
    auto* intro = new QLabel(fired ? QStringLiteral("Net power over cooling temperature for several turbine inlet temperatures.")
                                   : QStringLiteral("Net power over cooling temperature for several heat-source "
                                                    "temperatures (design flows, compressor inlet floating)."));
    intro->setWordWrap(true);
    applySecondaryForeground(intro);
    header->addWidget(intro, 1);
    const bool running = model.envelopeRunning();
    m_run = new QPushButton(running ? QStringLiteral("Running…") : QStringLiteral("Compute envelope"));
    m_run->setObjectName(QStringLiteral("computeEnvelope"));
    m_run->setEnabled(!running);
    {
        const QPalette p = palette();
        const QColor text = p.color(QPalette::HighlightedText);
        const QColor fill = readableAccent(p.color(QPalette::Highlight), text);
        // The palette's colours are written into the style sheet as fixed names, so they are those
        // in force when the tab is built.
        m_run->setStyleSheet(QStringLiteral("QPushButton#computeEnvelope { background: %1; color: %2; border-radius: 6px; "
                                            "font-weight: 600; padding: 5px 14px; }"
                                            "QPushButton#computeEnvelope:disabled { background: %3; color: %4; }")
                                 .arg(fill.name(), text.name(), p.color(QPalette::Mid).name(),
                                      p.color(QPalette::Window).name()));
    }
    connect(m_run, &QPushButton::clicked, &model, &OffDesignModel::computeEnvelope);
    header->addWidget(m_run);
    stack->addLayout(header);

    if (running) {
        auto* progress = new QProgressBar;
        progress->setRange(0, 1000);
        // The bar runs in thousandths: a progress of 0.4237 becomes 424. The clamp keeps a value
        // outside 0 to 1 from leaving the bar's range, where QProgressBar would ignore it.
        progress->setValue(static_cast<int>(std::lround(std::clamp(model.envelopeProgress(), 0.0, 1.0) * 1000)));
        progress->setTextVisible(false);
        progress->setMaximumWidth(300);
        stack->addWidget(progress);
    }
    // Without records the tab ends at the button and, during a run, the bar. A run in progress
    // does not return here, so records the model already holds are drawn below the bar.
    if (model.envelope().empty()) return;

    m_chart = new QChart;
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("Cooling inlet temperature, ") +
                    QString::fromStdString(unitLabel(units, Quantity::temperature)));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("Net power, kW"));
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    for (const OffDesignModel::EnvelopeRecord& record : model.envelope()) {
        auto* line = new QLineSeries;
        line->setName(EnvelopeText::seriesLabel(record.heat, fired, units));
        auto* marks = new QScatterSeries;
        marks->setMarkerSize(7);
        // Line and marks get the same points. Skipping one that did not converge joins its
        // neighbours directly, without a gap in the line.
        for (const OffDesignPoint& p : record.points) {
            if (!p.converged) continue;
            const QPointF value(toDisplay(units, Quantity::temperature, p.condition.coolingTemperature), p.W_net / 1000);
            line->append(value);
            marks->append(value);
            xlo = std::min(xlo, value.x());
            xhi = std::max(xhi, value.x());
            ylo = std::min(ylo, value.y());
            yhi = std::max(yhi, value.y());
            if (EnvelopeText::outsideEnvelope(p, basis.design.P_hi)) m_crosses.push_back(value);
        }
        m_chart->addSeries(line);
        m_chart->addSeries(marks);
        // The theme assigns the line's colour in addSeries, so the marks can copy it only
        // afterwards.
        marks->setColor(line->color());
        marks->setBorderColor(line->color());
        for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(marks)}) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        // The marks belong to their line, so each heat level appears once in the legend.
        for (QLegendMarker* marker : m_chart->legend()->markers(marks)) marker->setVisible(false);
    }
    m_designRule = toDisplay(units, Quantity::temperature, basis.design.inputsUsed.T_cool_in);
    // Widens the range to the design temperature, so the rule is visible even when no computed
    // point reaches it.
    xlo = std::min(xlo, m_designRule);
    xhi = std::max(xhi, m_designRule);
    // ylo is still infinite when no point converged, and the axes then keep their default range.
    if (std::isfinite(ylo)) {
        // Temperatures from 15 to 45 get 1.5 on each side, giving 13.5 to 46.5 before rounding.
        // The span counts as at least 1.0, so a single point still gets a usable range.
        const double padX = 0.05 * std::max(xhi - xlo, 1.0);
        const double padY = 0.05 * std::max(yhi - ylo, 1.0);
        x->setRange(xlo - padX, xhi + padX);
        y->setRange(ylo - padY, yhi + padY);
        x->applyNiceNumbers();
        y->applyNiceNumbers();
    }
    // The view copies the crosses here, so m_crosses must be complete by now; points added later
    // would not be drawn.
    auto* view = new EnvelopeChartView(m_chart, m_crosses, m_designRule);
    view->setObjectName(QStringLiteral("envelopeChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(360);
    stack->addWidget(view);
    auto* note = new QLabel(noteText);
    note->setWordWrap(true);
    applyTextStyle(note, TextStyle::callout, QFont::Normal);
    applySecondaryForeground(note);
    stack->addWidget(note);
}
