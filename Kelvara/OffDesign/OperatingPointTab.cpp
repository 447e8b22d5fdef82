/*
 * Turns an off-design point and the design basis it is compared with into display texts, and lays
 * those texts out as the body of a tab. The functions in OperatingPointText do the arithmetic and
 * formatting and touch no widgets. The constructor of the tab calls them and puts the results into
 * tiles, message lines and a table. It first settles whether there is a point and whether it
 * converged, and formats figures only when both hold. The texts are made once, during
 * construction, so a new point, basis or unit system needs a new tab.
 */
#include "Kelvara/OffDesign/OperatingPointTab.hpp"

#include "Kelvara/Common/DisplayText.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"
#include "EngineeringUnits/Quantity.hpp"
#include "Kelvara/Common/AdaptiveGridLayout.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <fmt/printf.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <QResizeEvent>

namespace OperatingPointText {
namespace {

// Printf-style formatting straight to a QString. The format and any text arguments must be plain C
// strings in UTF-8, which is why units are passed as const char*; a literal percent sign is
// written as %%.
template <class... Args>
QString c(const char* format, Args... args)
{
    return QString::fromStdString(fmt::sprintf(format, args...));
}

// Takes the value in SI, converts it to the chosen unit system and appends the unit label after a
// space. The value and the label must come from the same quantity and unit system, so both are
// looked up here and callers never add a unit themselves.
QString quantityText(double si, Quantity quantity, int digits, UnitSystem units)
{
    return QString::fromStdString(EngineeringFormat::format(toDisplay(units, quantity, si), digits) + " " +
                                  unitLabel(units, quantity));
}

// The values must already be scaled to the given unit, since nothing is converted here. The change
// is relative to the design value: 200 against 190 reads -5.0 %. When the unit is itself a
// percentage the change is still relative, so an efficiency going from 40 % to 38 % reads -5.0 %,
// not -2.0 %.
Row valueRow(const QString& label, double design, double point, const char* unit)
{
    // A change that rounds to nothing reads +0.0 %, never -0.0 %.
    const double percent = (point / design - 1) * 100;
    // A design value of zero has no relative change, so a dash is shown. The division above has
    // then already run, but in floating point it only yields an infinity or NaN, which this branch
    // discards.
    const QString change = design == 0 ? QStringLiteral("\u2014")
                                       : c("%+.1f %%", std::abs(percent) < 0.05 ? 0.0 : percent);
    return {label, c("%.2f %s", design, unit), c("%.2f %s", point, unit), change};
}

// A flow or a pressure in the page's units; the change stays a percentage.
Row quantityRow(const QString& label, double design, double point, Quantity quantity, UnitSystem units)
{
    const int digits = quantity == Quantity::massFlow ? 4 : 5;  // as the key figures
    // The ratio is taken from the SI values, before any conversion, so the percentage is the same
    // in each unit system.
    const QString change = design == 0 ? QStringLiteral("\u2014") : c("%+.1f %%", (point / design - 1) * 100);
    return {label, quantityText(design, quantity, digits, units), quantityText(point, quantity, digits, units), change};
}

// The change is point minus design in degrees, positive when the point is hotter. A percentage
// would depend on where the temperature scale has its zero. The difference is converted as
// temperatureDifference, because a scale with a shifted zero, such as Celsius, must not add its
// offset to a difference.
Row temperatureRow(const QString& label, double design, double point, UnitSystem units)
{
    return {label, quantityText(design, Quantity::temperature, 4, units),
            quantityText(point, Quantity::temperature, 4, units),
            quantityText(point - design, Quantity::temperatureDifference, 3, units)};
}

} // namespace

// Builds the tile texts in display order: five figures that are always present, then those that
// depend on the plant. Powers are stored in watts and shown in kW in either unit system; fractions
// are multiplied by 100. With 100 kW at design, a point at 80 kW reads "80.0 kW (80 %)". A design
// power of zero or less shows 0 % instead of dividing by it.
std::vector<Figure> keyFigures(const OffDesignPoint& p, const OffDesignBasis& basis, UnitSystem units)
{
    const double W_d = basis.designPoint.W_net;
    std::vector<Figure> figures{
        {QStringLiteral("Net power"), c("%.1f kW (%.0f %%)", p.W_net / 1000, W_d > 0 ? p.W_net / W_d * 100 : 0.0)},
        {QStringLiteral("Efficiency"), c("%.2f %%", p.efficiency * 100)},
        {QStringLiteral("CO\u2082 flow"), quantityText(p.m, Quantity::massFlow, 4, units)},
        {QStringLiteral("Pressures"), pressurePairText(p.P_hi, p.P_lo, units)},
        {QStringLiteral("Surge margin"), c("%.0f %%", p.surgeMargin * 100)},
    };
    // The recompressor's surge margin is optional in the point; without a value it is shown as 0
    // %.
    if (basis.layout == CycleLayout::recompression)
        figures.push_back({QStringLiteral("Recompression split"),
                           c("%.1f %% (RC surge %.0f %%)", p.split * 100, p.rcSurgeMargin.value_or(0) * 100)});
    if (basis.shafts == ShaftArrangement::split)
        figures.push_back({QStringLiteral("Compressor spool"), c("%.1f %% speed", p.compressorSpeed * 100)});
    // Exactly one of these two closes the list, so a plant gets between six and eight tiles.
    if (basis.isFired())
        figures.push_back({QStringLiteral("Fuel (LHV)"), c("%.0f kW", p.fuelInput / 1000)});
    else
        figures.push_back({QStringLiteral("Heat-source bypass"), c("%.0f %%", p.heatSourceBypass * 100)});
    return figures;
}

// Builds the table rows from the same fields of two points, the design point held in the basis and
// the point shown. Both sides of a row need the same scaling, or the change column is meaningless.
// The temperatures follow the gas round the loop from the compressor inlet to the cooler inlet,
// which is why T5 stands before T3.
std::vector<Row> comparisonRows(const OffDesignPoint& p, const OffDesignBasis& basis, UnitSystem units)
{
    const OffDesignPoint& d = basis.designPoint;
    std::vector<Row> rows{
        valueRow(QStringLiteral("Net power"), d.W_net / 1000, p.W_net / 1000, "kW"),
        valueRow(QStringLiteral("Turbine power"), d.W_turbine / 1000, p.W_turbine / 1000, "kW"),
        valueRow(QStringLiteral("Compressor power"), d.W_compressor / 1000, p.W_compressor / 1000, "kW"),
        valueRow(QStringLiteral("Heater duty"), d.Q_heater / 1000, p.Q_heater / 1000, "kW"),
        valueRow(QStringLiteral("Recuperator duty"), d.Q_recuperator / 1000, p.Q_recuperator / 1000, "kW"),
        valueRow(QStringLiteral("Cooler duty"), d.Q_cooler / 1000, p.Q_cooler / 1000, "kW"),
        valueRow(QStringLiteral("Efficiency"), d.efficiency * 100, p.efficiency * 100, "%"),
        quantityRow(QStringLiteral("CO\u2082 flow"), d.m, p.m, Quantity::massFlow, units),
        quantityRow(QStringLiteral("High pressure"), d.P_hi, p.P_hi, Quantity::pressure, units),
        quantityRow(QStringLiteral("Low pressure"), d.P_lo, p.P_lo, Quantity::pressure, units),
        temperatureRow(QStringLiteral("Compressor inlet T1"), d.T1, p.T1, units),
        temperatureRow(QStringLiteral("Compressor outlet T2"), d.T2, p.T2, units),
        temperatureRow(QStringLiteral("Heater inlet T5"), d.T5, p.T5, units),
        temperatureRow(QStringLiteral("Turbine inlet T3"), d.T3, p.T3, units),
        temperatureRow(QStringLiteral("Turbine outlet T4"), d.T4, p.T4, units),
        temperatureRow(QStringLiteral("Cooler inlet T6"), d.T6, p.T6, units),
        valueRow(QStringLiteral("Compressor \u03b7"), d.etaCompressor * 100, p.etaCompressor * 100, "%"),
        valueRow(QStringLiteral("Turbine \u03b7"), d.etaTurbine * 100, p.etaTurbine * 100, "%"),
        // The design point runs at the design cooling flow by definition.
        valueRow(QStringLiteral("Cooling flow"), 100, p.coolingFlowFraction * 100, "% of design"),
    };
    // The recompression and split-shaft blocks are tested independently, so a plant with both gets
    // both, appended in this order after the common rows.
    if (basis.layout == CycleLayout::recompression) {
        rows.push_back(valueRow(QStringLiteral("Recompression split"), d.split * 100, p.split * 100, "%"));
        rows.push_back(valueRow(QStringLiteral("Recompressor power"), d.W_recompressor / 1000, p.W_recompressor / 1000, "kW"));
        rows.push_back(valueRow(QStringLiteral("Recompressor \u03b7"), d.etaRecompressor * 100, p.etaRecompressor * 100, "%"));
        rows.push_back(temperatureRow(QStringLiteral("Recompressor outlet T7"), d.T7, p.T7, units));
        rows.push_back(temperatureRow(QStringLiteral("HT recuperator hot outlet T8"), d.T8, p.T8, units));
    }
    if (basis.shafts == ShaftArrangement::split) {
        rows.push_back(valueRow(QStringLiteral("Compressor spool speed"), d.compressorSpeed * 100, p.compressorSpeed * 100, "%"));
        rows.push_back(quantityRow(QStringLiteral("Drive / power turbine split"), d.intermediatePressure,
                                   p.intermediatePressure, Quantity::pressure, units));
        rows.push_back(valueRow(QStringLiteral("Power-turbine output"), d.W_powerTurbine / 1000, p.W_powerTurbine / 1000, "kW"));
    }
    return rows;
}

} // namespace OperatingPointText

namespace {

// Adapts the accent to the window colour, against which the message lines are drawn. The palette
// is read when the line is built.
QColor accentFor(const QColor& accent, const QPalette& palette)
{
    return readableAccent(accent, palette.color(QPalette::Window));
}

// Title above value on a rounded card in the secondary background.
class FigureTile : public QWidget {
public:
    explicit FigureTile(const OperatingPointText::Figure& figure)
    {
        setObjectName(QStringLiteral("figureTile"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(2);
        auto* title = new QLabel(figure.title);
        title->setObjectName(QStringLiteral("figureTitle"));
        applyTextStyle(title, TextStyle::caption, QFont::Normal);
        applySecondaryForeground(title);
        m_value = new QLabel(figure.value);
        m_value->setObjectName(QStringLiteral("figureValue"));
        m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Lets the layout make the label narrower than its text. Otherwise the text's own width
        // would be the label's minimum and would hold the tile open, and the shrinking in
        // resizeEvent could not do its work.
        m_value->setMinimumWidth(1);
        m_value->setFont(textFont(TextStyle::title3, QFont::DemiBold));
        layout->addWidget(title);
        layout->addWidget(m_value);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // One line, shrinking to at most 60 % of the size to fit.
        QFont font = textFont(TextStyle::title3, QFont::DemiBold);
        // Each resize starts again from the full size, so the text grows back when the tile
        // widens. The scale falls in steps of 0.05 and is clamped at 0.6: a 15 pt font tries 14.25
        // pt, then 13.5 pt, and stops at 9 pt even if the text is still too wide.
        const double full = font.pointSizeF();
        // The 16 is the left and right layout margin of 8 each, set in the constructor; change
        // them together.
        const int room = width() - 16;
        for (double scale = 1.0; scale > 0.6 && QFontMetrics(font).horizontalAdvance(m_value->text()) > room;) {
            scale = std::max(0.6, scale - 0.05);
            font.setPointSizeF(full * scale);
        }
        // Setting a font makes the layout recalculate, so it is skipped when the size has not
        // changed.
        if (font != m_value->font()) m_value->setFont(font);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A faint wash of the text colour darkens a light background and lightens a dark one, so
        // one setting serves both kinds of palette.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    QLabel* m_value = nullptr;
};

// Builds an icon with wrapping text beside it, both in the given colour. The widget is returned
// without a parent, so the caller has to add it to a layout, which then takes it over.
QWidget* symbolLine(const QString& symbol, const QString& text, const QColor& color)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel;
    QPixmap pixmap = symbolIcon(symbol).pixmap(16, 16);
    if (!pixmap.isNull()) {
        QPainter painter(&pixmap);
        // SourceIn keeps the transparency of the icon and replaces its colour, so the fill tints
        // only the drawn shape. The painter lives in this block so that it has finished before the
        // pixmap is handed to the label; a null pixmap cannot be painted on and is left as it is.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    icon->setPixmap(pixmap);
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("lineText"));
    label->setWordWrap(true);
    // Plain text keeps characters such as < in a message from being read as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return line;
}

} // namespace

// Ends in one of three states: a hint when there is no point, a single failure line when the point
// did not converge, or the tiles, warnings and comparison table. The first two return early.
OperatingPointTab::OperatingPointTab(const std::optional<OffDesignPoint>& point, const OffDesignBasis& basis,
                                     UnitSystem units, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("operatingPointTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    if (!point) {
        auto* hint = new QLabel(hintText);
        hint->setObjectName(QStringLiteral("hint"));
        applySecondaryForeground(hint);
        stack->addWidget(hint);
        return;
    }
    // The figures of an unconverged point are not shown. Only the first warning is used as the
    // reason, with a general text when there is none.
    if (!point->converged) {
        const QString text = point->warnings.empty() ? QStringLiteral("Did not converge")
                                                     : QString::fromStdString(point->warnings.front());
        QWidget* line = symbolLine(QStringLiteral("xmark.octagon.fill"), text, accentFor(QColor(0xC0, 0x1C, 0x28), palette()));
        line->setObjectName(QStringLiteral("failure"));
        stack->addWidget(line);
        return;
    }

    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("figureTiles"));
    auto* grid = new AdaptiveGridLayout(128, 10, 10, true, tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const auto& figure : OperatingPointText::keyFigures(*point, basis, units)) grid->addWidget(new FigureTile(figure));
    stack->addWidget(tiles);

    // A converged point can still carry warnings; each gets its own line between the tiles and the
    // table.
    for (const std::string& warning : point->warnings) {
        QWidget* line = symbolLine(QStringLiteral("exclamationmark.triangle"), QString::fromStdString(warning),
                                   accentFor(QColor(0xE0, 0x6C, 0x00), palette()));
        line->setObjectName(QStringLiteral("warning"));
        stack->addWidget(line);
    }

    auto* box = new QGroupBox(QStringLiteral("Design vs this operating point"));
    box->setObjectName(QStringLiteral("comparison"));
    box->setFont(textFont(TextStyle::headline));
    auto* table = new QWidget;
    // Child widgets inherit the font of the group box, so the table sets its own to keep the
    // headline style to the box title. The bold cells below start from this font.
    table->setFont(textFont(TextStyle::callout, QFont::Normal));
    auto* cells = new QGridLayout(table);
    cells->setContentsMargins(4, 4, 4, 4);
    cells->setHorizontalSpacing(24);
    cells->setVerticalSpacing(5);
    const QStringList header{QString(), QStringLiteral("Design"), QStringLiteral("This point"), QStringLiteral("Change")};
    for (int col = 0; col < header.size(); ++col) {
        auto* label = new QLabel(header[col]);
        QFont bold = table->font();
        bold.setBold(true);
        label->setFont(bold);
        cells->addWidget(label, 0, col);
    }
    // Grid row 0 holds the header, so the data begins at row 1.
    int r = 1;
    for (const auto& row : OperatingPointText::comparisonRows(*point, basis, units)) {
        const QString texts[] = {row.label, row.design, row.point, row.change};
        for (int col = 0; col < 4; ++col) {
            auto* label = new QLabel(texts[col]);
            label->setTextFormat(Qt::PlainText);
            // The label and change columns are toned down and the column of this point is bold, so
            // the eye goes to the current values.
            if (col == 0 || col == 3) applySecondaryForeground(label);
            if (col == 2) {
                QFont bold = table->font();
                bold.setBold(true);
                label->setFont(bold);
            }
            cells->addWidget(label, r, col);
        }
        ++r;
    }
    // Column 4 holds no cells. It takes up the spare width, which keeps the four real columns
    // together at the left.
    cells->setColumnStretch(4, 1);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    boxLayout->addWidget(table);
    stack->addWidget(box);
}
