/*
 * Turns the segments of one exchanger design into a line chart above a table. Calling setContent
 * replaces both: buildChart plots the list that points makes, and row supplies the cells for one
 * segment. The functions that prepare this data are static and need no widget. The series names
 * tie points to the chart, and the column order ties headings, row and the width list together, so
 * a change to one has to be made in the others.
 */
#include "Kelvara/Exchangers/LocalView.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLineSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// These names are both the legend text and the key by which buildChart picks its points, so points
// and the chart must use the same constants.
const QString hotSeries = QStringLiteral("h hot side");
const QString coldSeries = QStringLiteral("h cold side");
const QString uSeries = QStringLiteral("U (reference area)");

QString pair0(double a, double b) { return fixedText(a, 0) + QStringLiteral(" / ") + fixedText(b, 0); }

} // namespace

// Gives three points per segment, all at the middle of its duty range. A segment from 100000 to
// 150000 W lands at (100000 + 150000) / 2 / 1000 = 125 kW.
std::vector<LocalView::P> LocalView::points(const HXDesign& d)
{
    std::vector<P> out;
    out.reserve(3 * d.segments.size());
    for (const HXSegment& s : d.segments) {
        const double q = (s.qFrom + s.qTo) / 2 / 1000;
        // The raw segment id is used here, while the table shows id + 1: id 4 is "h4" in the chart
        // data and 5 in the table.
        out.push_back({QStringLiteral("h%1").arg(s.id), q, s.hHot, hotSeries});
        out.push_back({QStringLiteral("c%1").arg(s.id), q, s.hCold, coldSeries});
        out.push_back({QStringLiteral("u%1").arg(s.id), q, s.U, uSeries});
    }
    return out;
}

QStringList LocalView::headings()
{
    return {QStringLiteral("#"),     QStringLiteral("Q, kW"),        QStringLiteral("T hot / cold"),
            QStringLiteral("ΔT"),    QStringLiteral("h hot / cold"), QStringLiteral("U"),
            QStringLiteral("Re hot / cold"), QStringLiteral("ΔP hot / cold, Pa"), QStringLiteral("x end"),
            QStringLiteral("Correlations")};
}

// Cells must stay in the order of headings. Only temperatures, ΔT and position follow the chosen
// units; duty, coefficients and pressure drops are printed as stored or in kW, whichever system is
// set.
QStringList LocalView::row(const HXSegment& s, UnitSystem units)
{
    // Used on the mean of a side's inlet and outlet, so a hot side going from 400 to 380 is shown
    // as 390 before unit conversion.
    auto T = [units](double x) { return quantityText(x, Quantity::temperature, units, 4); };
    return {QString::number(s.id + 1),
            fixedText(s.qFrom / 1000, 1) + QStringLiteral("–") + fixedText(s.qTo / 1000, 1),
            T((s.ThIn + s.ThOut) / 2) + QStringLiteral(" / ") + T((s.TcIn + s.TcOut) / 2),
            quantityText(s.dTmin(), Quantity::temperatureDifference, units, 3),
            pair0(s.hHot, s.hCold),
            fixedText(s.U, 0),
            pair0(s.ReHot, s.ReCold),
            pair0(s.dpHot, s.dpCold),
            quantityText(s.xTo, Quantity::length, units, 3),
            qtext(s.noteHot) + QStringLiteral(" | ") + qtext(s.noteCold)};
}

QChart* LocalView::buildChart(const HXDesign& d)
{
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    const std::vector<P> list = points(d);
    // The range starts inverted, so the first finite value sets both ends and an empty list leaves
    // it inverted for the check below.
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    for (const P& p : list) {
        if (std::isfinite(p.q)) x0 = std::min(x0, p.q), x1 = std::max(x1, p.q);
        if (std::isfinite(p.v)) y0 = std::min(y0, p.v), y1 = std::max(y1, p.v);
    }
    // Written as a negation so that it catches an empty list (infinity is not below minus
    // infinity) as well as equal ends, either of which would give the axis no usable width.
    if (!(x0 < x1)) x0 = 0, x1 = 1;
    if (!(y0 < y1)) y0 = 0, y1 = 1;
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("Heat transferred from the hot end, kW"));
    x->setRange(x0, x1);
    x->setLabelFormat(QStringLiteral("%.4g"));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("W/(m²·K)"));
    // With values from 100 to 500 the pad is 20 and the axis runs from 80 to 520; with values from
    // 10 to 500 the lower end would be -14.5 and is held at 0.
    const double pad = 0.05 * (y1 - y0);
    // Coefficients are positive: no room below zero.
    y->setRange(y0 >= 0 ? std::max(0.0, y0 - pad) : y0 - pad, y1 + pad);
    y->setLabelFormat(QStringLiteral("%.4g"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (const QString& name : {hotSeries, coldSeries, uSeries}) {
        auto* s = new QLineSeries;
        s->setName(name);
        for (const P& p : list)
            if (p.s == name) s->append(p.q, p.v);
        // A series has to be in the chart before it can be attached to an axis, and the axes were
        // added above for the same reason. The chart owns them all from then on.
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
        QPen pen = s->pen();
        pen.setWidthF(2);
        s->setPen(pen);
    }
    return chart;
}

LocalView::LocalView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_chart = new QChartView;
    m_chart->setRenderHint(QPainter::Antialiasing);
    // The height is 248: 220 plus the margins of 14 at top and bottom.
    m_chart->setFixedHeight(220 + 2 * 14);
    m_chart->setContentsMargins(14, 14, 14, 14);
    column->addWidget(m_chart);
    m_table = new QTableWidget(0, static_cast<int>(headings().size()));
    m_table->setHorizontalHeaderLabels(headings());
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    // One width per heading, ten in all. The loop runs over the table's columns, so a new heading
    // without a width here would read past the end of the array.
    const int widths[] = {28, 90, 140, 55, 90, 50, 100, 110, 65, 260};
    for (int c = 0; c < m_table->columnCount(); ++c)
        m_table->setColumnWidth(c, std::max(widths[c], m_table->horizontalHeader()->sectionSizeHint(c)));
    m_table->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(m_table, 1);
}

void LocalView::setContent(const HXDesign& d, UnitSystem units)
{
    // setChart hands the previous chart back to the caller, so it is deleted here once the new one
    // is in place. A pointer obtained from chart() is therefore invalid after the next setContent.
    QChart* old = m_chart->chart();
    m_chart->setChart(buildChart(d));
    delete old;
    m_table->setRowCount(static_cast<int>(d.segments.size()));
    const int lineHeight = m_table->fontMetrics().lineSpacing();
    for (int r = 0; r < static_cast<int>(d.segments.size()); ++r) {
        const QStringList cells = row(d.segments[static_cast<std::size_t>(r)], units);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == cells.size() - 1) item->setForeground(secondaryTextColor(m_table->palette()));
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // calls do not pile up items.
            m_table->setItem(r, c, item);
        }
        // Correlation notes take at most two lines.
        m_table->setRowHeight(r, 2 * lineHeight + 6);
    }
}

QChart* LocalView::chart() const { return m_chart->chart(); }
