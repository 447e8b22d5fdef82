/*
 * Shows the performance map of a design: pressure ratio and efficiency against mass flow, a line
 * per speed, with surge marks, the design point and a table. setDesign chooses between the
 * progress row and the content and redraws only when the map or the design point differs from what
 * was last drawn. Static helpers turn the map into points, marks and table texts. rebuildCharts
 * groups the points into lines, has buildSeries create series only when the set of lines changed,
 * then fills them and fits the axes. The charts own series and axes; the pointers kept here hold
 * until the next buildSeries.
 */
#include "Kelvara/Compressor/CompressorMapView.hpp"

#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Common/DisplayText.hpp"

#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QProgressBar>
#include <QScatterSeries>
#include <QScrollArea>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {


// The smallest range of whole steps (1, 2, 2.5 or 5 times a power of ten,
// at most eight) that holds lo…hi, zero only when the data reach it.
void fitAxis(QValueAxis* axis, double lo, double hi)
{
    // A range that no finite point has extended arrives as infinities; the axis then keeps the
    // range it has.
    if (!(std::isfinite(lo) && std::isfinite(hi))) return;
    // A single value needs some width, or the step would be zero: 2 becomes 1.9 to 2.1, and 0
    // becomes -0.01 to 0.01.
    if (hi <= lo) {
        const double pad = std::max(std::abs(lo) * 0.05, 0.01);
        lo -= pad;
        hi += pad;
    }
    constexpr int maxSteps = 8;
    // For 1.13 to 2.87 the rough step is 0.2175, so 0.25 is taken; rounding outwards then gives 1
    // to 3, which is eight steps and nine ticks.
    const double rough = (hi - lo) / maxSteps;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * decade;
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * decade >= rough) {
            step = factor * decade;
            break;
        }
    }
    double first = std::floor(lo / step) * step;
    double last = std::ceil(hi / step) * step;
    // Rounding both ends outwards can add a step too many: 0.9 to 2.49 starts with a step of 0.2
    // and becomes 0.8 to 2.6, nine steps. Doubling the step to 0.4 gives 0.8 to 2.8 in five.
    while (std::lround((last - first) / step) > maxSteps) {
        step *= 2;
        first = std::floor(lo / step) * step;
        last = std::ceil(hi / step) * step;
    }
    axis->setRange(first, last);
    // Rounded, because the quotient can lie just under a whole number and a plain cast would then
    // lose a tick.
    axis->setTickCount(static_cast<int>(std::lround((last - first) / step)) + 1);
}

QChartView* makeChartView(int height)
{
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(height);
    view->setMinimumWidth(360);
    return view;
}

struct Axes {
    QValueAxis* x;
    QValueAxis* y;
};

Axes resetChart(QChart* chart, const QString& yTitle)
{
    // removeAllSeries deletes the series, whereas removeAxis only hands the axis back, hence the
    // delete below. Pointers kept to either are dead from here on, so buildSeries assigns them all
    // anew after calling this.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("CO₂ mass flow, kg/s"));
    x->setLabelFormat(QStringLiteral("%.2f"));
    auto* y = new QValueAxis;
    y->setTitleText(yTitle);
    y->setLabelFormat(QStringLiteral("%.2f"));
    // Short tick labels in a short chart: Qt Charts would elide every one
    // of them to "…" although there is room to draw them whole.
    x->setTruncateLabels(false);
    y->setTruncateLabels(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    return {x, y};
}

void attach(QChart* chart, QAbstractSeries* series, const Axes& axes, bool inLegend)
{
    // The order matters: an axis can be attached only when it and the series both belong to the
    // chart, and the legend has markers for a series only once it was added. The chart takes
    // ownership of the series.
    chart->addSeries(series);
    series->attachAxis(axes.x);
    series->attachAxis(axes.y);
    for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(inLegend);
}

} // namespace

QString CompressorMapView::speedLabel(double speedFraction) { return (fixedText(speedFraction * 100, 0) + QStringLiteral(" %")); }

QColor CompressorMapView::speedColour(int index)
{
    static const std::array<QColor, 8> palette{QColor(0x1f, 0x77, 0xb4), QColor(0x2c, 0xa0, 0x2c),
                                               QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd),
                                               QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
                                               QColor(0x17, 0xbe, 0xcf), QColor(0x7f, 0x7f, 0x7f)};
    // A negative index uses the first colour, and the ninth line, index 8, starts again at the
    // first.
    return palette[static_cast<std::size_t>(std::max(0, index)) % palette.size()];
}

std::vector<CompressorMapView::P> CompressorMapView::linePoints(const SpeedLine& line)
{
    std::vector<P> out;
    const QString speed = speedLabel(line.speedFraction);
    out.reserve(line.points.size() + 1);
    for (const MapPoint& point : line.points)
        out.push_back({point.id, speed, point.massFlow, point.pr, point.eta * 100, point.stable});
    const auto firstStable =
        std::find_if(line.points.begin(), line.points.end(), [](const MapPoint& p) { return p.stable; });
    // The first stable point is repeated as an unstable one so that the surge-side line reaches
    // the start of the stable line instead of stopping a point short. Two unstable points followed
    // by two stable ones give five entries, the fifth a copy of the third with its own id. It may
    // stand at the end because rebuildCharts splits the entries by stability and keeps their
    // order. A line that starts stable, or has no stable point, has no gap to close.
    if (firstStable != line.points.end() && firstStable != line.points.begin()) {
        P joint = out[static_cast<std::size_t>(firstStable - line.points.begin())];
        joint.id += jointIdOffset;
        joint.stable = false;
        out.push_back(joint);
    }
    return out;
}

std::vector<CompressorMapView::P> CompressorMapView::linePoints(const std::vector<SpeedLine>& map)
{
    std::vector<P> out;
    for (const SpeedLine& line : map) {
        std::vector<P> points = linePoints(line);
        out.insert(out.end(), points.begin(), points.end());
    }
    return out;
}

std::vector<QPointF> CompressorMapView::surgeMarkers(const std::vector<SpeedLine>& map)
{
    std::vector<QPointF> out;
    for (const SpeedLine& line : map) {
        if (!line.surgeFlow) continue;
        for (const MapPoint& point : line.points) {
            // The mark sits at the surge flow itself but takes the pr of the first point at or
            // above it, without interpolation: a surge flow of 2.1 between points at 2.0 and 2.2
            // gets the pr at 2.2. This counts on points in order of rising flow. If all flows lie
            // below the surge flow, the line gets no mark.
            if (point.massFlow >= *line.surgeFlow) {
                out.emplace_back(*line.surgeFlow, point.pr);
                break;
            }
        }
    }
    return out;
}

std::vector<std::array<QString, 5>> CompressorMapView::tableRows(const std::vector<SpeedLine>& map)
{
    std::vector<std::array<QString, 5>> rows;
    const QString dash = QStringLiteral("—");
    const QString kgs = QStringLiteral(" kg/s");
    for (const SpeedLine& line : map) {
        QString range = dash;
        // The range is the part of the choke flow that lies above surge: surge at 3 and choke at 4
        // kg/s give 25 %. It needs both flows, so the dash stays when either is absent.
        if (line.surgeFlow && line.chokeFlow)
            range = (fixedText((*line.chokeFlow - *line.surgeFlow) * 100 / *line.chokeFlow, 0) + QStringLiteral(" %"));
        rows.push_back({speedLabel(line.speedFraction), fixedText(line.rpm, 0),
                        line.surgeFlow ? (fixedText(*line.surgeFlow, 2) + kgs) : dash,
                        line.chokeFlow ? (fixedText(*line.chokeFlow, 2) + kgs) : dash, range});
    }
    return rows;
}

CompressorMapView::CompressorMapView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compressorMapView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    scroll->setWidget(body);

    m_progress = new QWidget;
    m_progress->setObjectName(QStringLiteral("mapProgress"));
    {
        auto* row = new QHBoxLayout(m_progress);
        row->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QProgressBar;
        // Minimum and maximum both 0 make this a busy indicator without a measured progress.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(80, 10);
        auto* label = new QLabel(runningText);
        applySecondaryForeground(label);
        row->addWidget(bar);
        row->addWidget(label);
        row->addStretch(1);
    }
    stack->addWidget(m_progress);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("mapContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* prTitle = new QLabel(QStringLiteral("Pressure ratio (total-to-total)"));
    applyTextStyle(prTitle, TextStyle::headline);
    column->addWidget(prTitle);
    m_pressure = makeChartView(pressureChartHeight);
    column->addWidget(m_pressure);
    // As a child item of the chart the label is placed in the chart's coordinates and deleted with
    // it; the high z value keeps it above the lines. It stays hidden until placeDesignLabel has a
    // mark to place it by.
    m_designLabel = new QGraphicsSimpleTextItem(QStringLiteral("Design"), m_pressure->chart());
    m_designLabel->setFont(textFont(TextStyle::caption, QFont::Bold));
    m_designLabel->setBrush(palette().color(QPalette::WindowText));
    m_designLabel->setZValue(100);
    m_designLabel->setVisible(false);
    // A resize moves the plot area without a new design, so the label has to be placed again then.
    connect(m_pressure->chart(), &QChart::plotAreaChanged, this, &CompressorMapView::placeDesignLabel);
    auto* etaTitle = new QLabel(QStringLiteral("Efficiency (total-to-total), %"));
    applyTextStyle(etaTitle, TextStyle::headline);
    column->addWidget(etaTitle);
    m_efficiency = makeChartView(efficiencyChartHeight);
    column->addWidget(m_efficiency);
    auto* noteLabel = new QLabel(note);
    noteLabel->setObjectName(QStringLiteral("mapNote"));
    noteLabel->setWordWrap(true);
    applyTextStyle(noteLabel, TextStyle::callout);
    applySecondaryForeground(noteLabel);
    column->addWidget(noteLabel);
    auto* tableBox = new QWidget;
    tableBox->setObjectName(QStringLiteral("speedLineTable"));
    m_table = new QGridLayout(tableBox);
    m_table->setContentsMargins(0, 0, 0, 0);
    m_table->setHorizontalSpacing(18);
    m_table->setVerticalSpacing(4);
    // Without the alignment the table would take the full width and spread its columns apart.
    column->addWidget(tableBox, 0, Qt::AlignLeft);
    stack->addWidget(m_content);
    stack->addStretch(1);
}

QChart* CompressorMapView::pressureChart() const { return m_pressure->chart(); }
QChart* CompressorMapView::efficiencyChart() const { return m_efficiency->chart(); }
std::vector<std::array<QString, 5>> CompressorMapView::tableTexts() const { return m_tableTexts; }

void CompressorMapView::setDesign(const CompressorDesign& d, bool running)
{
    const bool hasMap = !d.map.empty();
    // Progress shows only while there is no map to look at; during a new run a map that the design
    // already has stays on view.
    m_progress->setVisible(running && !hasMap);
    m_content->setVisible(hasMap);
    // m_drawn is left alone here, so when the same map and design point come back, the hidden
    // charts are shown again without a rebuild.
    if (!hasMap) return;
    // The running flag alone does not redraw a map that is on view.
    const QPointF designPoint(d.inputs.massFlow, d.design.pr);
    if (m_drawn && d.map == *m_drawn && designPoint == m_drawnPoint) return;
    rebuildCharts(d);
    rebuildTable(d.map);
    m_drawn = d.map;
    m_drawnPoint = designPoint;
}

void CompressorMapView::rebuildCharts(const CompressorDesign& d)
{
    const std::vector<P> points = linePoints(d.map);
    std::map<QString, int> colourIndex;
    // Colours follow the order of the map. emplace ignores a label that is already present, and
    // labels are speeds rounded to whole per cent, so two lines are told apart only if their
    // rounded speeds differ.
    for (const SpeedLine& line : d.map) colourIndex.emplace(speedLabel(line.speedFraction), static_cast<int>(colourIndex.size()));

    // The polylines, in drawing order: pressure ratio per speed and part
    // (stable, surge side), efficiency per speed (stable points only).
    std::vector<SeriesKey> prKeys;
    std::map<SeriesKey, QList<QPointF>> prValues;
    std::vector<QString> etaKeys;
    std::map<QString, QList<QPointF>> etaValues;
    // Each range starts inverted, from infinity to minus infinity, so the first finite pair sets
    // both ends. extend takes a pair only when both coordinates are finite.
    double xLo = std::numeric_limits<double>::infinity(), xHi = -xLo, yLo = xLo, yHi = -xLo;
    double exLo = xLo, exHi = -xLo, eyLo = xLo, eyHi = -xLo;
    auto extend = [](double x, double y, double& x0, double& x1, double& y0, double& y1) {
        if (!(std::isfinite(x) && std::isfinite(y))) return;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (const P& point : points) {
        const SeriesKey key{point.speed, point.stable};
        if (!prValues.count(key)) prKeys.push_back(key);
        prValues[key].append(QPointF(point.m, point.pr));
        extend(point.m, point.pr, xLo, xHi, yLo, yHi);
        // This also skips the joint that linePoints adds, so its stable original is the only one
        // of the two in the efficiency line.
        if (!point.stable) continue;
        if (!etaValues.count(point.speed)) etaKeys.push_back(point.speed);
        etaValues[point.speed].append(QPointF(point.m, point.eta));
        extend(point.m, point.eta, exLo, exHi, eyLo, eyHi);
    }
    QList<QPointF> markers;
    for (const QPointF& marker : surgeMarkers(d.map)) {
        markers.append(marker);
        extend(marker.x(), marker.y(), xLo, xHi, yLo, yHi);
    }
    const QPointF designPoint(d.inputs.massFlow, d.design.pr);
    // The design point counts towards the ranges, so the axes make room for it even when it lies
    // off the lines.
    extend(designPoint.x(), designPoint.y(), xLo, xHi, yLo, yHi);
    if (etaKeys.empty()) {
        // Nothing stable to draw: keep the flows of the pressure chart.
        exLo = xLo;
        exHi = xHi;
        // From 0 to 100 fitAxis takes a step of 20 and so keeps these ends.
        eyLo = 0;
        eyHi = 100;
    }

    // The same lines as last time (a redesign of the same map's speeds):
    // new points into the series on view, which is much cheaper than
    // building the charts again.
    if (!(m_prSeries.size() == prKeys.size() && m_etaSeries.size() == etaKeys.size()
          && std::equal(prKeys.begin(), prKeys.end(), m_prSeries.begin(), [](const SeriesKey& k, const auto& s) { return k == s.first; })
          && std::equal(etaKeys.begin(), etaKeys.end(), m_etaSeries.begin(), [](const QString& k, const auto& s) { return k == s.first; })
          && m_surge && m_designMark)) {
        buildSeries(prKeys, etaKeys, colourIndex);
    }
    // New and reused series are both filled here, as buildSeries leaves them empty. The lookups
    // find their values because the stored keys now match the ones just collected.
    for (auto& [key, series] : m_prSeries) series->replace(prValues[key]);
    for (auto& [key, series] : m_etaSeries) series->replace(etaValues[key]);
    m_surge->replace(markers);
    m_designMark->replace(QList<QPointF>{designPoint});
    m_designLabelAt = designPoint;
    fitAxis(m_prAxes.first, xLo, xHi);
    fitAxis(m_prAxes.second, yLo, yHi);
    fitAxis(m_etaAxes.first, exLo, exHi);
    fitAxis(m_etaAxes.second, eyLo, eyHi);
    // Comes after the axes are fitted because the label's place depends on their ranges. The
    // signal alone would not do: new ranges need not change the plot area.
    placeDesignLabel();
}

void CompressorMapView::placeDesignLabel()
{
    // Centred above the design mark, shown only inside the plot area.
    QChart* chart = m_pressure->chart();
    // The plot area can change before a design has been drawn, when there is no mark to follow.
    if (!m_designMark) {
        m_designLabel->setVisible(false);
        return;
    }
    const QPointF at = chart->mapToPosition(m_designLabelAt, m_designMark);
    const QRectF box = m_designLabel->boundingRect();
    // Half the mark's diameter, about 5.9, plus 2 of space. The 140 is the one behind the marker
    // size in buildSeries, so the two must change together.
    const double gap = std::sqrt(140.0) / 2 + 2;
    m_designLabel->setPos(at.x() - box.width() / 2, at.y() - gap - box.height());
    m_designLabel->setVisible(chart->plotArea().contains(at));
}

void CompressorMapView::buildSeries(const std::vector<SeriesKey>& prKeys, const std::vector<QString>& etaKeys,
                                    const std::map<QString, int>& colourIndex)
{
    auto colourOf = [&](const QString& speed) {
        const auto found = colourIndex.find(speed);
        return speedColour(found == colourIndex.end() ? 0 : found->second);
    };
    QChart* pr = m_pressure->chart();
    const Axes prAxes = resetChart(pr, QStringLiteral("p₀₃ / p₀₁"));
    m_prSeries.clear();
    std::map<QString, bool> inLegend;
    for (const SeriesKey& key : prKeys) {
        auto* series = new QLineSeries;
        series->setName(key.first);
        QPen pen(colourOf(key.first));
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(10);
        if (key.second) {
            pen.setWidthF(2.2);
        } else {
            pen.setWidthF(1.0);
            // Dash lengths count in pen widths, here 4 on and 3 off at a width of 1. The flat cap
            // set above matters: square caps would lengthen each dash by one width and narrow the
            // gaps to 2.
            pen.setDashPattern({4, 3});
        }
        series->setPen(pen);
        // One legend entry per speed, whichever of its parts comes first.
        const bool first = !inLegend[key.first];
        inLegend[key.first] = true;
        attach(pr, series, prAxes, first);
        m_prSeries.emplace_back(key, series);
    }
    // The surge and design marks are added after the lines so that they are drawn over them, and
    // both are kept out of the legend.
    m_surge = new QScatterSeries;
    m_surge->setName(QStringLiteral("Surge"));
    m_surge->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    m_surge->setMarkerSize(10);
    m_surge->setColor(Qt::red);
    m_surge->setBorderColor(Qt::red);
    attach(pr, m_surge, prAxes, false);
    m_designMark = new QScatterSeries;
    m_designMark->setName(QStringLiteral("Design"));
    m_designMark->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_designMark->setMarkerSize(std::sqrt(140.0));  // the mark's area in square points
    m_designMark->setColor(Qt::black);
    m_designMark->setBorderColor(Qt::black);
    attach(pr, m_designMark, prAxes, false);
    // Kept because rebuildCharts fits the axes on each call, also when it reuses the series and
    // does not come through here.
    m_prAxes = {prAxes.x, prAxes.y};

    QChart* eta = m_efficiency->chart();
    const Axes etaAxes = resetChart(eta, QStringLiteral("η, %"));
    etaAxes.y->setLabelFormat(QStringLiteral("%.1f"));
    m_etaSeries.clear();
    for (const QString& speed : etaKeys) {
        auto* series = new QLineSeries;
        series->setName(speed);
        QPen pen(colourOf(speed));
        pen.setWidthF(2.0);
        series->setPen(pen);
        attach(eta, series, etaAxes, true);
        m_etaSeries.emplace_back(speed, series);
    }
    m_etaAxes = {etaAxes.x, etaAxes.y};
}

void CompressorMapView::rebuildTable(const std::vector<SpeedLine>& map)
{
    // Taking item 0 moves the others down, so index 0 serves until the grid is empty and takeAt
    // returns null. Old cells must go first, or new labels would be laid over them.
    while (QLayoutItem* item = m_table->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_tableTexts.clear();
    // The headings are row 0 of the stored texts, so the loop below places them like data and the
    // row index alone decides on bold; tableTexts() returns them too.
    m_tableTexts.push_back({QStringLiteral("Speed"), QStringLiteral("rpm"), QStringLiteral("Surge flow"),
                            QStringLiteral("Choke flow"), QStringLiteral("Range")});
    for (const auto& row : tableRows(map)) m_tableTexts.push_back(row);
    for (std::size_t r = 0; r < m_tableTexts.size(); ++r) {
        for (std::size_t c = 0; c < 5; ++c) {
            auto* cell = new QLabel(m_tableTexts[r][c]);
            cell->setTextFormat(Qt::PlainText);
            applyTextStyle(cell, TextStyle::callout, r == 0 ? std::optional(QFont::Bold) : std::nullopt,
                           FontDesign::monospaced);
            m_table->addWidget(cell, static_cast<int>(r), static_cast<int>(c), c == 0 ? Qt::AlignLeft : Qt::AlignRight);
        }
    }
}
