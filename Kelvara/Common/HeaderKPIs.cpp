/*
 * Lays out labelled figures as a grid of panels that wraps to the width at hand. setContent
 * formats a design into label and value pairs for setFigures, which fills the cells and positions
 * them through place; a resize runs place again. The grid is computed by hand, so heightForWidth
 * and place both take their columns from columnCount and cellMinimum and must go on agreeing, or
 * the height asked for would not fit the rows. cellHeight and cellMinimum repeat the fonts and
 * margins that setFigures gives the cells.
 */
#include "Kelvara/Common/HeaderKPIs.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/FittedLabel.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A cell's rounded panel in the secondary background colour.
class FigureBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor window = palette().color(QPalette::Window);
        // A light window gets a slightly darker panel and a dark one a lighter panel; reading the
        // palette at each paint lets the panel follow a change of theme.
        const QColor fill = window.lightness() > 128 ? window.darker(106) : window.lighter(125);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// Takes a fraction, so 0.853 reads as 85.3 %; a value already in per cent would come out a hundred
// times too large.
QString percent(double fraction) { return fixedText(fraction * 100, 1) + QStringLiteral(" %"); }

QString diameterLabel(TurbineKind kind)
{
    switch (kind) {
    case TurbineKind::bucket: return QStringLiteral("Wheel diameter");
    case TurbineKind::axial: return QStringLiteral("Mean diameter");
    case TurbineKind::radialInflow:
    case TurbineKind::radialOutflow: break;
    }
    return QStringLiteral("Rotor diameter");
}

} // namespace

std::vector<HeaderKPIs::Figure> HeaderKPIs::figures(const TurbineDesign& d, UnitSystem units,
                                                    std::optional<double> cycleEta)
{
    std::vector<Figure> list{
        {QStringLiteral("Shaft power"), fixedText(d.shaftPower / 1000, 1) + QStringLiteral(" kW")},
        {QStringLiteral("Speed"), fixedText(d.rpm, 0) + QStringLiteral(" rpm")},
        {diameterLabel(d.inputs.kind), quantityText(d.referenceDiameter, Quantity::length, units, 4)},
        {QStringLiteral("η total-to-static"), percent(d.etaTS)},
        {QStringLiteral("η total-to-total"), percent(d.etaTT)},
        {QStringLiteral("Balje chart η"), percent(d.etaChart)},
    };
    if (cycleEta) list.push_back({QStringLiteral("Cycle assumed η"), percent(*cycleEta)});
    list.push_back({QStringLiteral("Ns / Ds"), fixedText(d.specificSpeed, 3) + QStringLiteral(" / ") + fixedText(d.specificDiameter, 2)});
    list.push_back({QStringLiteral("U/c₀ · reaction"), fixedText(d.velocityRatio, 2) + QStringLiteral(" · ") + fixedText(d.reaction, 2)});
    return list;
}

int HeaderKPIs::columnCount(int width, int cellMinimum)
{
    // n cells need n · cellMinimum + (n − 1) · spacing, hence the spacing added to both terms. At
    // 600 wide and 128 a cell, 610 / 138 gives 4 columns; the max keeps one column, and so a
    // non-zero divisor for the callers, at tiny widths.
    return std::max(1, (width + spacing) / (cellMinimum + spacing));
}

int HeaderKPIs::cellMinimum() const
{
    // The values' font shrinks to m_minimumScale before a value is cut; a
    // point or two is kept for the rounding of the smaller font.
    const QFontMetricsF value(textFont(TextStyle::title3, QFont::DemiBold));
    double widest = 0;
    for (const Figure& figure : m_figures) widest = std::max(widest, value.horizontalAdvance(figure.value));
    // The 16 is the cell's left and right margins of 8. A widest value of 200 at scale 0.7 needs
    // 140 + 16 + 4 = 160, which then replaces the 128.
    const int needed = static_cast<int>(std::ceil(widest * m_minimumScale)) + 16 + 4;
    return std::max(minimumCellWidth, needed);
}

HeaderKPIs::HeaderKPIs(QWidget* parent, double minimumScale) : QWidget(parent), m_minimumScale(minimumScale)
{
    setObjectName(QStringLiteral("headerKPIs"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int HeaderKPIs::cellHeight() const
{
    const QFontMetrics label(textFont(TextStyle::caption));
    const QFontMetrics value(textFont(TextStyle::title3, QFont::DemiBold));
    return 8 + label.height() + 2 + value.height() + 8;
}

int HeaderKPIs::heightForWidth(int width) const
{
    const int n = static_cast<int>(m_figures.size());
    // With no figures the formula below would count 0 rows and give a height of −10.
    if (n == 0) return 0;
    const int columns = columnCount(width, cellMinimum());
    // Rounds up: 9 figures in 4 columns take 3 rows.
    const int rows = (n + columns - 1) / columns;
    return rows * cellHeight() + (rows - 1) * spacing;
}

QSize HeaderKPIs::sizeHint() const
{
    return {600, heightForWidth(600)};
}

QSize HeaderKPIs::minimumSizeHint() const
{
    return {cellMinimum(), heightForWidth(cellMinimum())};
}

void HeaderKPIs::setContent(const TurbineDesign& design, UnitSystem units, std::optional<double> cycleEta)
{
    setFigures(figures(design, units, cycleEta));
}

void HeaderKPIs::setFigures(std::vector<Figure> next)
{
    const bool countChanged = next.size() != m_figures.size();
    // Measured before the figures are replaced, since cellMinimum reads m_figures; the comparison
    // below tells whether the size hints are out of date.
    const int minimumBefore = cellMinimum();
    m_figures = std::move(next);
    // Cells are only added; those left over from a longer list are hidden further down and used
    // again.
    while (m_cells.size() < m_figures.size()) {
        Cell cell;
        cell.box = new FigureBox(this);
        auto* stack = new QVBoxLayout(cell.box);
        stack->setContentsMargins(8, 8, 8, 8);
        stack->setSpacing(2);
        cell.label = new QLabel;
        applyTextStyle(cell.label, TextStyle::caption);
        applySecondaryForeground(cell.label);
        cell.value = new FittedLabel(QString(), m_minimumScale);
        applyTextStyle(cell.value, TextStyle::title3, QFont::DemiBold);
        stack->addWidget(cell.label);
        stack->addWidget(cell.value);
        m_cells.push_back(cell);
    }
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const bool present = i < m_figures.size();
        if (present) {
            if (m_cells[i].label->text() != m_figures[i].label) m_cells[i].label->setText(m_figures[i].label);
            m_cells[i].value->setText(m_figures[i].value);
        }
        m_cells[i].box->setVisible(present);
    }
    if (countChanged || cellMinimum() != minimumBefore) updateGeometry();
    place();
}

void HeaderKPIs::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void HeaderKPIs::place()
{
    const int minimum = cellMinimum();
    const int columns = columnCount(width(), minimum);
    // Shares out the width left after the gaps: at 600 with 4 columns, (600 − 30) / 4 = 142. In a
    // widget narrower than one minimum the single column keeps its minimum width.
    const int cellWidth = std::max(minimum, (width() - (columns - 1) * spacing) / columns);
    const int height = cellHeight();
    for (std::size_t i = 0; i < m_figures.size() && i < m_cells.size(); ++i) {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        m_cells[i].box->setGeometry(column * (cellWidth + spacing), row * (height + spacing), cellWidth, height);
    }
}
