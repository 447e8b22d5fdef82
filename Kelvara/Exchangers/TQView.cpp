/*
 * Puts one exchanger design into words and numbers and shows them below its chart. The static
 * functions build the table rows and the caption from the design and the unit system alone,
 * without a widget. The constructor lays out an empty page; setContent then refills the chart, the
 * table and the caption together, so a change of units needs a full call as well.
 */
#include "Kelvara/Exchangers/TQView.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Exchangers/TQChart.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString temperature(double T, UnitSystem units) { return quantityText(T, Quantity::temperature, units, 4); }
QString difference(double dT, UnitSystem units)
{
    return quantityText(dT, Quantity::temperatureDifference, units, 3);
}

} // namespace

QString TQView::pressureCell(const HXStream& s, double outletPressure, UnitSystem units)
{
    // CO₂ shows both pressures, while for other fluids only the drop is shown: 101325 Pa in and
    // 101075 Pa out become a drop of 250 Pa.
    if (s.fluid.isCO2())
        return quantityText(s.pIn, Quantity::pressure, units, 5) + QStringLiteral(" → ") +
               quantityText(outletPressure, Quantity::pressure, units, 5);
    const double dp = s.pIn - outletPressure;
    return QStringLiteral("ΔP ") + pressureDropText(dp, units);
}

std::vector<QStringList> TQView::streamRows(const HXDesign& d, UnitSystem units)
{
    std::vector<QStringList> rows{{QString(), QStringLiteral("Inlet"), QStringLiteral("Outlet"), QStringLiteral("Flow"),
                                   QStringLiteral("Pressure in → out")}};
    // The outlet pressures are results of the design and not part of the duty's streams, so each
    // stream is paired with its own here. The pairs point into the design and copy no stream.
    for (const auto& [s, pOut] : {std::pair{&d.duty.hot, d.hotOutletPressure}, std::pair{&d.duty.cold, d.coldOutletPressure}})
        rows.push_back({qtext(s->label), temperature(s->TIn, units), temperature(s->TOut, units),
                        quantityText(s->m, Quantity::massFlow, units, 4), pressureCell(*s, pOut, units)});
    return rows;
}

QString TQView::caption(const HXDesign& d, UnitSystem units)
{
    // The position is a fraction of the duty, so 0.37 is written as 37.
    const QString at = fixedText(d.pinchAt * 100, 0);
    // The bridgewall temperature exists only for a fired design, so this test must come before it
    // is read. One segment is left out of the row count: 13 segments give 12 convection rows. The
    // count is made signed before the subtraction, as an unsigned zero would wrap to a huge
    // number.
    if (d.fired)
        return QStringLiteral("Radiant firebox (flame %1 to bridgewall %2), then %3 convection rows · closest approach %4 "
                              "at %5 % of the duty from the hot end · real-gas CO₂ properties.")
            .arg(temperature(d.duty.hot.TIn, units), temperature(d.fired->bridgewallTemperature, units),
                 QString::number(static_cast<long long>(d.segments.size()) - 1), difference(d.pinch, units), at);
    // All the texts go into a single arg call, which fills the places in one pass, so a percent
    // sign inside an inserted text is not taken for another place.
    return QStringLiteral("LMTD %1 · internal pinch %2 at %3 % of the duty from the hot end · %4 equal-duty segments, "
                          "real-gas CO₂ properties at each node.")
        .arg(difference(d.LMTD, units), difference(d.pinch, units), at, QString::number(d.segments.size()));
}

TQView::TQView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_chart = new TQChartView;
    m_chart->setFixedHeight(340);
    column->addWidget(m_chart);
    auto* table = new QWidget;
    m_table = new QGridLayout(table);
    m_table->setContentsMargins(0, 0, 0, 0);
    m_table->setHorizontalSpacing(20);
    m_table->setVerticalSpacing(4);
    // Left alignment keeps the table at its natural width instead of stretching its columns across
    // the page.
    column->addWidget(table, 0, Qt::AlignLeft);
    m_caption = new QLabel;
    m_caption->setWordWrap(true);
    applyTextStyle(m_caption, TextStyle::callout);
    applySecondaryForeground(m_caption);
    column->addWidget(m_caption);
    // The stretch takes the spare height, so the content stays together at the top.
    column->addStretch(1);
}

void TQView::setContent(const HXDesign& d, UnitSystem units)
{
    m_chart->setContent(d, units);
    // takeAt gives null once the layout is empty, which ends the loop. Deleting a layout item does
    // not delete its widget, so the old label goes separately; otherwise it would stay visible
    // under the new ones.
    while (QLayoutItem* item = m_table->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto rows = streamRows(d, units);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            // The label has no parent yet; addWidget gives it to the table widget, which then owns
            // it.
            auto* label = new QLabel(rows[r][c]);
            // Monospaced digits keep the columns of numbers aligned.
            label->setFont(textFont(TextStyle::callout, r == 0 ? std::optional(QFont::Bold) : std::nullopt,
                                    r == 0 || c == 0 ? FontDesign::proportional : FontDesign::monospaced));
            if (r > 0 && c == 0) applySecondaryForeground(label);
            m_table->addWidget(label, r, c);
        }
    m_caption->setText(caption(d, units));
}

QString TQView::captionText() const { return m_caption->text(); }
