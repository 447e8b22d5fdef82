#include "Kelvara/Compressor/NearCriticalChart.hpp"

#include "Kelvara/Common/ChartDrawing.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include "CO2Properties/CO2.hpp"

#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const std::array<QColor, 3> stateColours{QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e), QColor(0xd6, 0x27, 0x28)};

} // namespace

std::vector<NearCriticalChart::Pt> NearCriticalChart::saturationPoints()
{
    std::vector<Pt> out;
    // 280 + 0.5·i K, each temperature formed directly so no sum drifts.
    for (int i = 0; 280.0 + 0.5 * i < 304.1; ++i) {
        const double T = 280.0 + 0.5 * i;
        try {
            const CO2Saturation sat = CO2::saturationAtT(T);
            out.push_back({T - 273.15, sat.p / 100000, QStringLiteral("Saturation")});
        } catch (const std::exception&) {
            // A temperature without a converged saturation is left out.
        }
    }
    return out;
}

std::vector<NearCriticalChart::Pt> NearCriticalChart::statePoints(const CompressorDesign& d)
{
    const NearCriticalCheck& c = d.nearCritical;
    return {{d.inputs.T01 - 273.15, d.inputs.p01 / 100000, QStringLiteral("Inlet (total)")},
            {c.inducerStaticT - 273.15, c.inducerStaticP / 100000, QStringLiteral("Inducer static")},
            {c.localStaticT - 273.15, c.localStaticP / 100000, QStringLiteral("Suction peak")}};
}

std::pair<double, double> NearCriticalChart::temperatureRange(const CompressorDesign& d)
{
    return {15.0, std::max(45.0, d.inputs.T01 - 273.15 + 5)};
}

std::pair<double, double> NearCriticalChart::pressureRange(const CompressorDesign& d)
{
    return {50.0, std::max(100.0, d.inputs.p01 / 100000 + 10)};
}

NearCriticalChart::NearCriticalChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("nearCriticalChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_view = new QChartView(chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFixedHeight(chartHeight);
    layout->addWidget(m_view);

    // The axes stay for the chart's life and only change their ranges, so the
    // critical point's label follows them from one design to the next.
    m_x = new QValueAxis;
    m_x->setTitleText(QStringLiteral("Temperature, °C"));
    m_x->setLabelFormat(QStringLiteral("%.0f"));
    // Whole steps of 5 °C and 10 bar from the lower ends.
    m_x->setTickType(QValueAxis::TicksDynamic);
    m_x->setTickInterval(5);
    m_y = new QValueAxis;
    m_y->setTitleText(QStringLiteral("Pressure, bar"));
    m_y->setLabelFormat(QStringLiteral("%.0f"));
    m_y->setTickType(QValueAxis::TicksDynamic);
    m_y->setTickInterval(10);
    chart->addAxis(m_x, Qt::AlignBottom);
    chart->addAxis(m_y, Qt::AlignLeft);
}

QChart* NearCriticalChart::chart() const { return m_view->chart(); }

void NearCriticalChart::setDesign(const CompressorDesign& d)
{
    QChart* chart = m_view->chart();
    chart->removeAllSeries();
    auto add = [&](QAbstractSeries* series, bool inLegend) {
        chart->addSeries(series);
        series->attachAxis(m_x);
        series->attachAxis(m_y);
        for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(inLegend);
    };

    const QColor blue(0x1f, 0x5f, 0xd0);
    auto* saturation = new QLineSeries;
    saturation->setName(QStringLiteral("sat"));
    saturation->setPen(QPen(blue, 2));
    for (const Pt& point : saturationPoints()) saturation->append(point.T, point.p);
    add(saturation, false);

    auto* critical = new QScatterSeries;
    critical->setName(QStringLiteral("Critical point"));
    critical->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    critical->setMarkerSize(8);
    critical->setColor(blue);
    critical->setBorderColor(blue);
    critical->append(criticalT, criticalP);
    add(critical, false);

    const std::vector<Pt> states = statePoints(d);
    for (std::size_t i = 0; i < states.size(); ++i) {
        auto* mark = new QScatterSeries;
        mark->setName(states[i].label);
        mark->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        mark->setMarkerSize(std::sqrt(90.0));  // the mark's area in square points
        mark->setColor(stateColours[i]);
        mark->setBorderColor(stateColours[i]);
        mark->append(states[i].T, states[i].p);
        add(mark, true);
    }

    // The ranges are set once the new series hang on the axes, so the label
    // is placed through them.
    const auto [tLo, tHi] = temperatureRange(d);
    m_x->setRange(tLo, tHi);
    m_x->setTickAnchor(tLo);
    const auto [pLo, pHi] = pressureRange(d);
    m_y->setRange(pLo, pHi);
    m_y->setTickAnchor(pLo);
    if (!m_criticalLabel)
        m_criticalLabel = addPointLabel(chart, QPointF(criticalT, criticalP), QStringLiteral("Critical point"),
                                        textFont(TextStyle::caption2), palette().color(QPalette::WindowText),
                                        LabelPlacement::trailing, 8);
}
