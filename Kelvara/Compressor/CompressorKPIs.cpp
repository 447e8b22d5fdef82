/*
 * Turns a finished design into caption-and-value texts and lays each pair out as a painted card in
 * a wrapping grid. Control enters through setDesign, which has tiles() format the design and
 * compares the texts with m_shown, the list now on view; when they differ, the old cards are
 * deleted and new ones built. The formatting is static and touches no widget. m_shown and the
 * cards in the grid must describe the same list, so setDesign changes both together.
 */
#include "Kelvara/Compressor/CompressorKPIs.hpp"

#include "Kelvara/Common/AdaptiveGridLayout.hpp"
#include "Kelvara/Common/FittedLabel.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Common/DisplayText.hpp"


#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>


namespace {


// One figure: the caption over the value on a rounded secondary-shade card.
class Card : public QWidget {
public:
    Card(const QString& label, const QString& value)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(2);
        auto* caption = new QLabel(label);
        caption->setObjectName(QStringLiteral("tileLabel"));
        caption->setTextFormat(Qt::PlainText);
        applyTextStyle(caption, TextStyle::caption);
        applySecondaryForeground(caption);
        // One line that shrinks to 0.7 of its size before it is cut.
        auto* figure = new FittedLabel(value, 0.7);
        figure->setObjectName(QStringLiteral("tileValue"));
        applyTextStyle(figure, TextStyle::title3, QFont::DemiBold, FontDesign::monospaced);
        column->addWidget(caption);
        column->addWidget(figure);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each paint, so a change of palette shows at the next repaint. The card is shaded
        // darker than a light window and lighter than a dark one.
        const QColor window = palette().color(QPalette::Window);
        painter.setPen(Qt::NoPen);
        painter.setBrush(window.lightness() > 128 ? window.darker(106) : window.lighter(125));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

CompressorKPIs::CompressorKPIs(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compressorKPIs"));
    m_grid = new AdaptiveGridLayout(minimumColumnWidth, 10, 10, true, this);
    m_grid->setContentsMargins(0, 0, 0, 0);
}

double CompressorKPIs::shaftPower(const CompressorDesign& d)
{
    return (d.design.eulerWork + d.design.parasitic) * d.design.massFlow;
}

std::vector<CompressorKPIs::Tile> CompressorKPIs::tiles(const CompressorDesign& d, UnitSystem units,
                                                        std::optional<double> cycleEta)
{
    std::vector<Tile> out;
    const QString percent = QStringLiteral(" %");
    out.emplace_back(QStringLiteral("Shaft power"), (fixedText(shaftPower(d) / 1000, 1) + QStringLiteral(" kW")));
    out.emplace_back(QStringLiteral("Speed"), (fixedText(d.rpm, 0) + QStringLiteral(" rpm")));
    out.emplace_back(QStringLiteral("Tip diameter"), quantityText(2 * d.geometry.r2, Quantity::length, units, 4));
    out.emplace_back(QStringLiteral("Pressure ratio"), fixedText(d.design.pr, 3));
    out.emplace_back(QStringLiteral("η total-to-total"), (fixedText(d.design.etaTT * 100, 1) + percent));
    out.emplace_back(QStringLiteral("Balje chart η"), (fixedText(d.etaChart * 100, 1) + percent));
    // Present only with a cycle efficiency, so the tiles after it move by one place; find a tile
    // by its label, not by a fixed index.
    if (cycleEta) out.emplace_back(QStringLiteral("Cycle assumed η"), (fixedText(*cycleEta * 100, 1) + percent));
    out.emplace_back(QStringLiteral("Ns / Ds"),
                     fixedText(d.specificSpeed, 3) + QStringLiteral(" / ") + fixedText(d.specificDiameter, 2));
    // Tests whether a margin exists, not its value: a margin of 0 is still shown as a number.
    const std::optional<double>& margin = d.nearCritical.pressureMargin;
    out.emplace_back(QStringLiteral("Two-phase margin"),
                     margin ? marginText(*margin, units) : QStringLiteral("none"));
    return out;
}

QString CompressorKPIs::marginText(double margin, UnitSystem units)
{
    return fixedText(toDisplay(units, Quantity::pressureDifference, margin), 1) + QLatin1Char(' ') +
           qtext(unitLabel(units, Quantity::pressureDifference));
}

void CompressorKPIs::setDesign(const CompressorDesign& d, UnitSystem units, std::optional<double> cycleEta)
{
    std::vector<Tile> next = tiles(d, units, cycleEta);
    // Compares the formatted texts: a power going from 812.51 to 812.53 kW reads 812.5 both times,
    // and the cards stay. The first call gets past this because m_shown starts empty and tiles()
    // never returns an empty list.
    if (next == m_shown) return;
    m_shown = std::move(next);
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both go, the widget first while
        // the item can still name it.
        delete item->widget();
        delete item;
    }
    for (const Tile& tile : m_shown) m_grid->addWidget(new Card(tile.first, tile.second));
}
