#include "Kelvara/Compressor/CompressorMapView.hpp"

#include "Kelvara/Common/ChartDrawing.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Common/DisplayText.hpp"

#include <QChart>
#include <QChartView>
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
    if (!(std::isfinite(lo) && std::isfinite(hi))) return;
    if (hi <= lo) {
        const double pad = std::max(std::abs(lo) * 0.05, 0.01);
        lo -= pad;
        hi += pad;
    }
    constexpr int maxSteps = 8;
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
    while (std::lround((last - first) / step) > maxSteps) {
        step *= 2;
        first = std::floor(lo / step) * step;
        last = std::ceil(hi / step) * step;
    }
    axis->setRange(first, last);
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
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    for (QGraphicsItem* child : chart->childItems()) {
        if (dynamic_cast<QGraphicsSimpleTextItem*>(child)) delete child;
    }
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("CO₂ mass flow, kg/s"));
    x->setLabelFormat(QStringLiteral("%.2f"));
    auto* y = new QValueAxis;
    y->setTitleText(yTitle);
    y->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    return {x, y};
}

void attach(QChart* chart, QAbstractSeries* series, const Axes& axes, bool inLegend)
{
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
    m_progress->setVisible(running && !hasMap);
    m_content->setVisible(hasMap);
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
    for (const SpeedLine& line : d.map) colourIndex.emplace(speedLabel(line.speedFraction), static_cast<int>(colourIndex.size()));

    // Pressure ratio: one polyline per speed and part (stable, surge side).
    QChart* pr = m_pressure->chart();
    const Axes prAxes = resetChart(pr, QStringLiteral("p₀₃ / p₀₁"));
    double xLo = std::numeric_limits<double>::infinity(), xHi = -xLo, yLo = xLo, yHi = -xLo;
    auto extend = [&](double x, double y) {
        if (!(std::isfinite(x) && std::isfinite(y))) return;
        xLo = std::min(xLo, x);
        xHi = std::max(xHi, x);
        yLo = std::min(yLo, y);
        yHi = std::max(yHi, y);
    };
    std::map<std::pair<QString, bool>, QLineSeries*> segments;
    std::map<QString, bool> inLegend;
    std::vector<std::pair<QString, bool>> order;
    for (const P& point : points) {
        const auto key = std::make_pair(point.speed, point.stable);
        QLineSeries*& series = segments[key];
        if (!series) {
            series = new QLineSeries;
            series->setName(point.speed);
            QPen pen(speedColour(colourIndex[point.speed]));
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setMiterLimit(10);
            if (point.stable) {
                pen.setWidthF(2.2);
            } else {
                pen.setWidthF(1.0);
                pen.setDashPattern({4, 3});
            }
            series->setPen(pen);
            order.push_back(key);
        }
        series->append(point.m, point.pr);
        extend(point.m, point.pr);
    }
    for (const auto& key : order) {
        // One legend entry per speed, whichever of its parts comes first.
        const bool first = !inLegend[key.first];
        inLegend[key.first] = true;
        attach(pr, segments[key], prAxes, first);
    }
    auto* surge = new QScatterSeries;
    surge->setName(QStringLiteral("Surge"));
    surge->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    surge->setMarkerSize(10);
    surge->setColor(Qt::red);
    surge->setBorderColor(Qt::red);
    for (const QPointF& marker : surgeMarkers(d.map)) {
        surge->append(marker);
        extend(marker.x(), marker.y());
    }
    attach(pr, surge, prAxes, false);
    auto* design = new QScatterSeries;
    design->setName(QStringLiteral("Design"));
    design->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    const double designSize = std::sqrt(140.0);  // the mark's area in square points
    design->setMarkerSize(designSize);
    design->setColor(Qt::black);
    design->setBorderColor(Qt::black);
    const QPointF designPoint(d.inputs.massFlow, d.design.pr);
    design->append(designPoint);
    extend(designPoint.x(), designPoint.y());
    attach(pr, design, prAxes, false);
    fitAxis(prAxes.x, xLo, xHi);
    fitAxis(prAxes.y, yLo, yHi);
    addPointLabel(pr, designPoint, QStringLiteral("Design"), textFont(TextStyle::caption, QFont::Bold),
                  palette().color(QPalette::WindowText), LabelPlacement::above, designSize);

    // Efficiency: the stable parts only.
    QChart* eta = m_efficiency->chart();
    const Axes etaAxes = resetChart(eta, QStringLiteral("η, %"));
    etaAxes.y->setLabelFormat(QStringLiteral("%.1f"));
    double exLo = std::numeric_limits<double>::infinity(), exHi = -exLo, eyLo = exLo, eyHi = -exLo;
    std::map<QString, QLineSeries*> lines;
    std::vector<QString> lineOrder;
    for (const P& point : points) {
        if (!point.stable) continue;
        QLineSeries*& series = lines[point.speed];
        if (!series) {
            series = new QLineSeries;
            series->setName(point.speed);
            QPen pen(speedColour(colourIndex[point.speed]));
            pen.setWidthF(2.0);
            series->setPen(pen);
            lineOrder.push_back(point.speed);
        }
        series->append(point.m, point.eta);
        if (std::isfinite(point.m) && std::isfinite(point.eta)) {
            exLo = std::min(exLo, point.m);
            exHi = std::max(exHi, point.m);
            eyLo = std::min(eyLo, point.eta);
            eyHi = std::max(eyHi, point.eta);
        }
    }
    for (const QString& speed : lineOrder) attach(eta, lines[speed], etaAxes, true);
    if (lineOrder.empty()) {
        // Nothing stable to draw: keep the flows of the pressure chart.
        exLo = xLo;
        exHi = xHi;
        eyLo = 0;
        eyHi = 100;
    }
    fitAxis(etaAxes.x, exLo, exHi);
    fitAxis(etaAxes.y, eyLo, eyHi);
}

void CompressorMapView::rebuildTable(const std::vector<SpeedLine>& map)
{
    while (QLayoutItem* item = m_table->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_tableTexts.clear();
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
