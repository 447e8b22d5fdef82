/*
 * Shows a turbine design as one point on a chart of specific diameter against specific speed, both
 * logarithmic, over shaded machine ranges and the dashed Cordier line. The constructor builds the
 * chart, axes, background series and labels once. After that setDesign only replaces the point and
 * the two texts below the chart, which caption and stageLine make from the design alone. The label
 * beside the point is no part of the series, so placeMarkLabel puts it in place after each new
 * design and each change of the plot area.
 */
#include "Kelvara/Expander/BaljeView.hpp"

#include "Kelvara/Common/ChartDrawing.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include "TurbineDesign/BaljeChart.hpp"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QStringList>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

const QColor red(215, 40, 40);

// Four distinct hues that stay readable as 18 % washes.
constexpr std::array<QRgb, 4> regionColours{0x1f77b4, 0xff7f0e, 0x2ca02c, 0x9467bd};

} // namespace

QString BaljeView::caption(const TurbineDesign& d)
{
    // The efficiencies are fractions, so 0.853 is shown as 85.3 %. All four values go into one
    // arg() call, which fills the markers in a single pass; a percent sign followed by a space is
    // left as text.
    return QStringLiteral("Design point Ns = %1, Ds = %2; Balje chart first-estimate efficiency %3 % against %4 % "
                          "from the meanline loss model. Shaded areas are the usual ranges for each machine type; "
                          "the dashed line is the Cordier optimum.")
        .arg(fixedText(d.specificSpeed, 3), fixedText(d.specificDiameter, 2), fixedText(d.etaChart * 100, 1),
             fixedText(d.etaTS * 100, 1));
}

QString BaljeView::stageLine(const TurbineDesign& d)
{
    // An empty string means there is no stage line, and setDesign then hides its label. Speeds of
    // 0.5 and 0.62 would give "Stage specific speeds: 0.50, 0.62".
    if (d.stageSpecificSpeeds.empty()) return QString();
    QStringList values;
    for (double ns : d.stageSpecificSpeeds) values << fixedText(ns, 2);
    return QStringLiteral("Stage specific speeds: ") + values.join(QStringLiteral(", "));
}

BaljeView::BaljeView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    m_chart = new QChart;
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->setBackgroundRoundness(0);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->legend()->setFont(textFont(TextStyle::caption));
    keepLegendWhole(m_chart);

    auto* x = new QLogValueAxis;
    x->setBase(10);
    // A logarithmic axis can't show zero or negative values, so both ends of each range must stay
    // above 0.
    x->setRange(nsMin, nsMax);
    x->setLabelFormat(QStringLiteral("%g"));
    // Eight minor lines fit the steps 2 to 9 inside a decade of base 10.
    x->setMinorTickCount(8);
    x->setTitleText(QStringLiteral("Specific speed Ns = ω√Q₃ / Δhᵢₛ^¾"));
    auto* y = new QLogValueAxis;
    y->setBase(10);
    y->setRange(dsMin, dsMax);
    y->setLabelFormat(QStringLiteral("%g"));
    y->setMinorTickCount(8);
    y->setTitleText(QStringLiteral("Specific diameter Ds = D Δhᵢₛ^¼ / √Q₃"));
    for (QLogValueAxis* axis : {x, y}) {
        axis->setLabelsFont(textFont(TextStyle::caption));
        axis->setTitleFont(textFont(TextStyle::caption));
        // Decades stand out; the minor lines only guide the eye.
        axis->setGridLineColor(QColor(190, 190, 196));
        axis->setMinorGridLineColor(QColor(232, 232, 236));
    }
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);

    const std::vector<BaljeChart::Region>& regions = BaljeChart::regions();
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const BaljeChart::Region& region = regions[i];
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        // Each region is a rectangle between two level lines. For Ns 0.3 to 1 and Ds 2 to 5, the
        // upper line runs from (0.3, 5) to (1, 5) and the lower from (0.3, 2) to (1, 2).
        upper->append(region.nsRange.lower, region.dsRange.upper);
        upper->append(region.nsRange.upper, region.dsRange.upper);
        lower->append(region.nsRange.lower, region.dsRange.lower);
        lower->append(region.nsRange.upper, region.dsRange.lower);
        auto* area = new QAreaSeries(upper, lower);
        area->setName(qtext(region.name));
        // The index wraps round, so a fifth region would take the first colour again. fromRgb
        // makes the colour opaque; the wash comes from the alpha set next.
        QColor fill = QColor::fromRgb(regionColours[i % regionColours.size()]);
        fill.setAlphaF(0.18f);
        area->setBrush(fill);
        area->setPen(Qt::NoPen);
        // The series must be in the chart before it can be attached to the axes and before the
        // legend has a marker for it. Regions go in first, so the line and the point are drawn
        // over them.
        m_chart->addSeries(area);
        area->attachAxis(x);
        area->attachAxis(y);
        // The legend swatch in the region's full hue, so it reads at a glance.
        for (QLegendMarker* marker : m_chart->legend()->markers(area)) {
            QColor swatch = fill;
            swatch.setAlphaF(0.6f);
            marker->setBrush(swatch);
        }
    }

    auto* cordier = new QLineSeries;
    cordier->setName(QStringLiteral("Cordier"));
    for (const BaljeChart::Point& p : BaljeChart::optimumLine()) cordier->append(p.Ns, p.Ds);
    QPen dashed(QColor(128, 128, 128), 1.5);
    // Dash lengths count in pen widths, hence the division: 4 and 2 widths of 1.5 give a dash of 6
    // and a gap of 3.
    dashed.setDashPattern({6 / 1.5, 3 / 1.5});
    cordier->setPen(dashed);
    m_chart->addSeries(cordier);
    cordier->attachAxis(x);
    cordier->attachAxis(y);

    m_point = new QScatterSeries;
    m_point->setName(QStringLiteral("This design"));
    m_point->setColor(red);
    m_point->setBorderColor(red);
    // A mark of 160 square points is about 14 points across.
    m_point->setMarkerSize(std::sqrt(160.0) * 1.13);
    m_chart->addSeries(m_point);
    m_point->attachAxis(x);
    m_point->attachAxis(y);
    for (QLegendMarker* marker : m_chart->legend()->markers(m_point)) marker->setVisible(false);

    // A child of the chart, so it shares the coordinates that mapToPosition returns and is deleted
    // with the chart.
    m_pointLabel = new QGraphicsSimpleTextItem(QStringLiteral("This design"), m_chart);
    m_pointLabel->setFont(textFont(TextStyle::caption, QFont::Bold));
    m_pointLabel->setBrush(red);
    m_pointLabel->setZValue(100);
    // The point's place in the chart depends on the plot area, which changes with layout and
    // resizing, so the label has to be placed again each time.
    connect(m_chart, &QChart::plotAreaChanged, this, &BaljeView::placeMarkLabel);

    m_view = new QChartView(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(380);
    column->addWidget(m_view, 1);

    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("baljeCaption"));
    m_caption->setWordWrap(true);
    applyTextStyle(m_caption, TextStyle::callout);
    applySecondaryForeground(m_caption);
    column->addWidget(m_caption);
    m_stages = new QLabel;
    m_stages->setObjectName(QStringLiteral("stageSpeeds"));
    m_stages->setWordWrap(true);
    applyTextStyle(m_stages, TextStyle::callout);
    column->addWidget(m_stages);
}

void BaljeView::setDesign(const TurbineDesign& design)
{
    // A point that cannot sit on logarithmic axes is left out.
    const bool plottable = std::isfinite(design.specificSpeed) && std::isfinite(design.specificDiameter)
                           && design.specificSpeed > 0 && design.specificDiameter > 0;
    // Replacing the points keeps the series with its axes and hidden legend marker. It holds one
    // point or none, which placeMarkLabel relies on, so that call comes after this line.
    m_point->replace(plottable ? QList<QPointF>{QPointF(design.specificSpeed, design.specificDiameter)} : QList<QPointF>{});
    m_caption->setText(caption(design));
    const QString stages = stageLine(design);
    m_stages->setText(stages);
    m_stages->setVisible(!stages.isEmpty());
    placeMarkLabel();
}

void BaljeView::placeMarkLabel()
{
    if (m_point->count() == 0) {
        m_pointLabel->hide();
        return;
    }
    const QPointF value = m_point->at(0);
    const QPointF at = m_chart->mapToPosition(value, m_point);
    const QRectF box = m_pointLabel->boundingRect();
    // Sets the label 4 beyond the right edge of the mark and centres it on the mark's height.
    m_pointLabel->setPos(at.x() + m_point->markerSize() / 2 + 4, at.y() - box.height() / 2);
    // A design outside the axis ranges gets no label; this line also brings the label back after
    // an earlier design without a point.
    m_pointLabel->setVisible(m_chart->plotArea().contains(at));
}

QString BaljeView::captionText() const { return m_caption->text(); }
// isHidden() reads the label's own flag, so the text can be read even while the window is not on
// screen.
QString BaljeView::stageText() const { return m_stages->isHidden() ? QString() : m_stages->text(); }
