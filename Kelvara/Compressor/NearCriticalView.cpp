/*
 * Fills one page with the verdict of a near-critical check, a two-column table of its states and
 * limits, a chart and a method note. The constructor builds the fixed widgets once and leaves the
 * verdict and the table empty; setDesign fills them and may be called again for each new design or
 * unit system. The table text comes from stateRows, which needs no widget, and the same rows are
 * kept for the rows accessor. Numbers in the table follow the chosen units, while the chart
 * receives only the design.
 */
#include "Kelvara/Compressor/NearCriticalView.hpp"

#include "Kelvara/Common/PageIcons.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Compressor/NearCriticalChart.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {


// The verdict text and its icon share one of these colours, so the two always agree.
const QColor passGreen(40, 160, 60);
const QColor reviewOrange(235, 120, 0);

} // namespace

// Gives nine rows, or ten when a pseudo-critical temperature is present. Values come back as
// finished text, so a change of units needs a new call.
std::vector<NearCriticalView::Row> NearCriticalView::stateRows(const CompressorDesign& d, UnitSystem units)
{
    const NearCriticalCheck& c = d.nearCritical;
    const QString dash = QStringLiteral("—");
    std::vector<Row> rows;
    rows.emplace_back(QStringLiteral("Inlet state"), qtext(c.inletPhase));
    // Passed as a difference so that no scale offset is added: 5 K above critical is 9 degrees on
    // the Fahrenheit scale, not 41.
    rows.emplace_back(QStringLiteral("Inlet temperature above critical (30.98 °C)"),
                      quantityText(c.dTfromCritical, Quantity::temperatureDifference, units, 3));
    // A pressure difference, not an absolute pressure.
    rows.emplace_back(QStringLiteral("Inlet pressure above critical (73.77 bar)"),
                      quantityText(c.dPfromCritical, Quantity::pressureDifference, units, 3));
    // This row is left out when there is no value, unlike the dashes further down, so the index of
    // each later row depends on it.
    if (c.pseudoCriticalT)
        rows.emplace_back(QStringLiteral("Pseudo-critical temperature at inlet pressure (cp peak)"),
                          quantityText(*c.pseudoCriticalT, Quantity::temperature, units, 4));
    rows.emplace_back(QStringLiteral("Inducer static state"),
                      quantityText(c.inducerStaticP, Quantity::pressure, units, 4) + QStringLiteral(", ")
                          + quantityText(c.inducerStaticT, Quantity::temperature, units, 4));
    rows.emplace_back(QStringLiteral("Suction-side peak relative velocity"),
                      quantityText(c.peakVelocity, Quantity::speed, units, 4));
    rows.emplace_back(QStringLiteral("Local static state at the peak"),
                      quantityText(c.localStaticP, Quantity::pressure, units, 4) + QStringLiteral(", ")
                          + quantityText(c.localStaticT, Quantity::temperature, units, 4));
    // From here on a missing value keeps its row and shows a dash.
    rows.emplace_back(QStringLiteral("Inlet isentrope meets the dome at"),
                      c.saturationCrossingP ? quantityText(*c.saturationCrossingP, Quantity::pressure, units, 4) : dash);
    rows.emplace_back(QStringLiteral("Velocity limit before two-phase"),
                      c.velocityLimit ? quantityText(*c.velocityLimit, Quantity::speed, units, 4) : dash);
    rows.emplace_back(QStringLiteral("Pressure margin"),
                      c.pressureMargin ? quantityText(*c.pressureMargin, Quantity::pressureDifference, units, 3) : dash);
    return rows;
}

NearCriticalView::NearCriticalView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("nearCriticalView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // Lets the body follow the viewport's width, which the word-wrapped labels need in order to
    // wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the viewport width constant when the content grows or
    // shrinks, so text does not rewrap.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    scroll->setWidget(body);

    auto* verdictRow = new QHBoxLayout;
    verdictRow->setSpacing(6);
    m_verdictIcon = new QLabel;
    m_verdict = new QLabel;
    m_verdict->setObjectName(QStringLiteral("verdict"));
    // The note is shown literally, even if it contains characters that look like markup.
    m_verdict->setTextFormat(Qt::PlainText);
    m_verdict->setWordWrap(true);
    verdictRow->addWidget(m_verdictIcon, 0, Qt::AlignTop);
    verdictRow->addWidget(m_verdict, 1);
    stack->addLayout(verdictRow);

    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("stateTable"));
    m_table = new QGridLayout(table);
    m_table->setContentsMargins(0, 0, 0, 0);
    m_table->setHorizontalSpacing(24);
    m_table->setVerticalSpacing(6);
    stack->addWidget(table, 0, Qt::AlignLeft);

    m_chart = new NearCriticalChart;
    stack->addWidget(m_chart);

    auto* methodLabel = new QLabel(method);
    methodLabel->setObjectName(QStringLiteral("method"));
    methodLabel->setWordWrap(true);
    applyTextStyle(methodLabel, TextStyle::callout);
    applySecondaryForeground(methodLabel);
    stack->addWidget(methodLabel);
    stack->addStretch(1);
}

void NearCriticalView::setDesign(const CompressorDesign& d, UnitSystem units)
{
    m_passed = d.nearCritical.ok;
    const QColor colour = m_passed ? passGreen : reviewOrange;
    m_verdict->setText(qtext(d.nearCritical.note));
    QPalette palette = m_verdict->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_verdict->setPalette(palette);
    // The icon is as tall as a line of the verdict's font.
    const int size = QFontMetrics(m_verdict->font()).height();
    m_verdictIcon->setPixmap(tinted(
        symbolIcon(m_passed ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("exclamationmark.triangle.fill")),
        colour, size));

    m_rows = stateRows(d, units);
    // takeAt hands over the layout item but leaves its label alive under the table widget, so both
    // are deleted. It returns null once the grid is empty, which ends the loop.
    while (QLayoutItem* item = m_table->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        auto* label = new QLabel(m_rows[i].first);
        label->setTextFormat(Qt::PlainText);
        applyTextStyle(label, TextStyle::callout);
        applySecondaryForeground(label);
        auto* value = new QLabel(m_rows[i].second);
        value->setTextFormat(Qt::PlainText);
        applyTextStyle(value, TextStyle::callout, QFont::Bold, FontDesign::monospaced);
        m_table->addWidget(label, static_cast<int>(i), 0);
        m_table->addWidget(value, static_cast<int>(i), 1);
    }
    m_chart->setDesign(d);
}
