/*
 * Turns a solved cycle into a page of widgets: key figures, a summary line, warnings, titled
 * sections of rows, the state table and the T–s chart. The view keeps the results, the path and
 * the unit system, and setContent and setUnits store what changed and then call rebuild, which
 * makes the whole body again. The figures come from functions that take the results as arguments
 * and return label and value texts, so they work without a widget. Values stay in SI or as
 * fractions until the formatting helpers convert them at the moment the text is made.
 */
#include "Kelvara/Cycle/CycleResultsView.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"
#include "EngineeringUnits/NumberText.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/PageIcons.hpp"
#include "Kelvara/Cycle/CycleTSChart.hpp"
#include "Kelvara/Cycle/StateTable.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string_view>

// ---------------------------------------------------------------------------
// Texts

namespace ResultText {

// Text of a value with a set number of decimals. Callers append their own unit, so a value that is
// not finite reads "— kW" or "— %". Ratios without a guard of their own, such as P_hi / P_lo with
// a low pressure of zero, rely on this.
QString fixed(double value, int decimals)
{
    if (!std::isfinite(value)) return QStringLiteral("—");
    return QString::fromStdString(NumberText::fixed(value, decimals));
}

// Converts from SI first and formats afterwards, so digits applies to the number in the display
// unit and not to the SI value. The unit label must come from the same units and quantity as the
// conversion, or number and unit would disagree.
QString quantity(double si, Quantity quantity, int digits, UnitSystem units)
{
    const std::string number = EngineeringFormat::format(toDisplay(units, quantity, si), digits);
    return QString::fromStdString(number + " " + unitLabel(units, quantity));
}

} // namespace ResultText

namespace {

using ResultText::fixed;
using ResultText::quantity;

QString text(std::string_view raw)
{
    // A string_view need not end in a zero byte, so the length is passed along instead of letting
    // Qt search for the end.
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

QString lowerCase(std::string_view raw)
{
    // For names used in the middle of a sentence or after a colon, where the raw value's capitals
    // would look out of place.
    return text(raw).toLower();
}

// Takes watts and gives kW with one decimal, in both unit systems: 1234000 W becomes 1234 before
// formatting. Passing a value already in kW would show a thousandth of it.
QString kW(double watts)
{
    return fixed(watts / 1000, 1) + QStringLiteral(" kW");
}

// The value must already be in per cent. The results hold fractions, so callers multiply by 100
// first: an efficiency of 0.42 is passed as 42.
QString percent(double value, int decimals)
{
    return fixed(value, decimals) + QStringLiteral(" %");
}

// Mechanical loss in W: the entered kW when given and not negative.
double mechanicalLoss(const CycleInputs& inputs)
{
    // The dereference is reached only when a value is present. NaN fails the comparison and counts
    // as no loss, like a negative entry. An entry of 2.5 kW returns 2500 W, the unit of W_net,
    // from which electricalRows subtracts it.
    const std::optional<double>& loss = inputs.mechanicalLoss_kW;
    return loss && *loss >= 0 ? 1000 * *loss : 0.0;
}

// Adjusts an accent against the window background of the given palette, so a result belongs to
// that palette and must be asked for again when the palette changes.
QColor tintedTowards(const QColor& accent, const QPalette& palette)
{
    return readableAccent(accent, palette.color(QPalette::Window));
}

void setForeground(QWidget* widget, const QColor& color)
{
    // Works on a copy of the widget's palette and changes just the two text roles, so the other
    // colours stay as they were. Both roles are set so that the colour holds whichever one the
    // widget draws its text with.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// ---------------------------------------------------------------------------
// Widgets

// Label above value on a rounded, lightly filled card.
class KeyFigureTile : public QWidget {
public:
    KeyFigureTile(const FigureRow& figure, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("keyFigureTile"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(2);
        auto* label = new QLabel(figure.label);
        label->setObjectName(QStringLiteral("keyFigureLabel"));
        // Plain text keeps Qt from guessing the format, so characters such as < in a label or
        // value are shown and not read as markup.
        label->setTextFormat(Qt::PlainText);
        applyTextStyle(label, TextStyle::caption, QFont::Normal);
        applySecondaryForeground(label);
        auto* value = new QLabel(figure.value);
        value->setObjectName(QStringLiteral("keyFigureValue"));
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        applyTextStyle(value, TextStyle::title2, QFont::Bold);
        layout->addWidget(label);
        layout->addWidget(value);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fill is the text colour at 6 % opacity, so the card stands out slightly from the
        // background with dark text on light as well as light text on dark.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Two columns: one-line labels in the secondary colour, values that wrap
// and can be selected.
QWidget* rowsGrid(const std::vector<FigureRow>& rows)
{
    // Has no parent yet; the SectionBox it is handed to takes it over through its layout. An empty
    // list of rows gives an empty grid.
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("figureRows"));
    // An explicit font also marks the grid with WA_SetFont. SectionBox tests that mark and then
    // leaves the callout font alone instead of putting the body font in its place.
    grid->setFont(textFont(TextStyle::callout, QFont::Normal));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(5);
    int row = 0;
    for (const FigureRow& figure : rows) {
        auto* label = new QLabel(figure.label);
        label->setObjectName(QStringLiteral("figureLabel"));
        label->setTextFormat(Qt::PlainText);
        // The label keeps the width of its text and does not wrap. Together with the column
        // stretch below, spare or missing width goes to the value column, where the text can wrap.
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        applySecondaryForeground(label);
        auto* value = new QLabel(figure.value);
        value->setObjectName(QStringLiteral("figureValue"));
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Top alignment keeps the label level with the first line of a value that wraps over
        // several lines.
        layout->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(value, row, 1, Qt::AlignTop);
        ++row;
    }
    layout->setColumnStretch(1, 1);
    return grid;
}

QWidget* warningsList(const std::vector<UnitMessage>& warnings, UnitSystem units)
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("warningsList"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    // Colour and tinted icons are fixed when the list is built, from the palette it has at that
    // point. A later palette change reaches them only when the list is made again.
    const QColor orange = warningColor(list->palette());
    const int iconSize = QFontMetrics(list->font()).height();
    for (const UnitMessage& warning : warnings) {
        auto* entry = new QWidget;
        entry->setObjectName(QStringLiteral("warningEntry"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* icon = new QLabel;
        icon->setPixmap(tinted(symbolIcon(QStringLiteral("exclamationmark.triangle")), orange, iconSize));
        icon->setAlignment(Qt::AlignTop);
        // The message is turned into text here with the display units, which is why a change of
        // units has to rebuild the warnings as well.
        auto* text = new QLabel(messageText(warning, units));
        text->setObjectName(QStringLiteral("warningText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setForeground(text, orange);
        row->addWidget(icon, 0, Qt::AlignTop);
        // The text takes all the width the icon leaves, so long messages wrap beside the icon and
        // not below it.
        row->addWidget(text, 1);
        layout->addWidget(entry);
    }
    return list;
}

} // namespace

QColor warningColor(const QPalette& palette)
{
    // Shared by everything that marks a warning; errorColor does the same with a red accent. Both
    // depend on the palette passed in, so use the palette of the widget that will show the colour.
    return tintedTowards(QColor(255, 149, 0), palette);
}

QColor errorColor(const QPalette& palette)
{
    return tintedTowards(QColor(255, 59, 48), palette);
}

// ---------------------------------------------------------------------------

SectionBox::SectionBox(const QString& title, QWidget* content, QWidget* parent)
    : QGroupBox(title, parent)
    , m_content(content)
{
    setFont(textFont(TextStyle::headline));
    // The content keeps the body font (a group box passes its own on).
    // (The weight is named: a font that leaves it open would take the title's.)
    if (!content->testAttribute(Qt::WA_SetFont)) content->setFont(textFont(TextStyle::body, QFont::Normal));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // Adding the content to the layout makes it a child of this box, which then deletes it.
    // m_content is a second pointer to the same widget and owns nothing. The content must not be
    // null, since its font has already been tested above.
    layout->addWidget(content);
}

// ---------------------------------------------------------------------------
// The figures

std::vector<FigureRow> CycleResultsView::keyFigures(const CycleResults& r, UnitSystem units)
{
    const double electric = r.netElectricPower();
    const bool us = units == UnitSystem::us;
    // Heat needed per kWh of net shaft work, from the cycle efficiency as a fraction. An
    // efficiency of 0.25 gives 3600 / 0.25 = 14400 kJ/kWh, or 3412.142 / 0.25 = 13649 Btu/kWh.
    // Without a positive efficiency the row shows 0 and the division is skipped.
    const double heatRate = r.efficiency > 0 ? (us ? 3412.142 : 3600.0) / r.efficiency : 0.0;
    std::vector<FigureRow> figures{
        {QStringLiteral("Net shaft power"), kW(r.W_net)},
        {QStringLiteral("Net electric"), kW(electric)},
        {QStringLiteral("Cycle efficiency"), percent(100 * r.efficiency, 1)},
        {QStringLiteral("Heat rate"), fixed(heatRate, 0) + (us ? QStringLiteral(" Btu/kWh") : QStringLiteral(" kJ/kWh"))},
    };
    // For a fired cycle the same two powers are also set against the fuel's heat, not the heat
    // that reached the CO₂. With 1 MW of fuel, 400 kW electric reads 40.0 %. This makes the number
    // of tiles depend on the results.
    if (r.fired) {
        figures.push_back({QStringLiteral("Fuel to shaft"), percent(100 * r.W_net / r.fired->fuelInput, 1)});
        figures.push_back({QStringLiteral("Fuel to electric"), percent(100 * electric / r.fired->fuelInput, 1)});
    }
    return figures;
}

QString CycleResultsView::summaryLine(const CycleResults& r)
{
    // Half a per cent rounds up, unlike printf's rounding to even.
    const double etaPercent = std::floor(100 * r.eta_t + 0.5);
    // etaPercent is already a whole number here, so formatting it with no decimals cannot round
    // again. An efficiency of 0.125 is 12.5 %, which the floor above turns into 13, where rounding
    // to even would give 12.
    return text(rawValue(r.layout)) + QStringLiteral(" ") + lowerCase(rawValue(r.cycleType))
         + QStringLiteral(" cycle · ") + QString::fromStdString(r.expander.name) + QStringLiteral(" at ")
         + fixed(etaPercent, 0) + QStringLiteral(" % · solved in ") + fixed(r.solveSeconds, 1) + QStringLiteral(" s");
}

std::vector<FigureRow> CycleResultsView::cycleRows(const CycleResults& r, UnitSystem units)
{
    // Ratios whose divisor is not positive fall back to 0 instead of dividing by zero.
    const double backWork = r.W_turbine > 0 ? r.W_compressor / r.W_turbine : 0.0;
    const double specificWork = r.m_co2 > 0 ? r.W_net / r.m_co2 : 0.0;
    // Share of the available heat that the cycle takes up: 400 kW of 500 kW gives 80 %. With no
    // available heat on record the share counts as 100 %, not 0.
    const double used = r.Q_available > 0 ? 100 * r.Q_heater / r.Q_available : 100.0;
    std::vector<FigureRow> rows{
        {QStringLiteral("High pressure"), quantity(r.P_hi, Quantity::pressure, 4, units)},
        {QStringLiteral("Low pressure"), quantity(r.P_lo, Quantity::pressure, 4, units)},
        {QStringLiteral("Pressure ratio"), fixed(r.P_hi / r.P_lo, 2)},
        {QStringLiteral("CO₂ flow"), quantity(r.m_co2, Quantity::massFlow, 5, units)},
        {QStringLiteral("Turbine power"), kW(r.W_turbine)},
        {QStringLiteral("Compressor power"), kW(r.W_compressor)},
        {QStringLiteral("Back-work ratio"), fixed(backWork, 2)},
        {QStringLiteral("Specific work"), quantity(specificWork, Quantity::specificEnergy, 4, units)},
        {QStringLiteral("Heater duty"), kW(r.Q_heater)},
        {QStringLiteral("Recuperator duty"), kW(r.Q_recuperator)},
        {QStringLiteral("Cooler duty"), kW(r.Q_cooler)},
        {QStringLiteral("Heat used"), fixed(r.Q_heater / 1000, 0) + QStringLiteral(" of ") + fixed(r.Q_available / 1000, 0)
                                          + QStringLiteral(" kW (") + fixed(used, 0) + QStringLiteral(" %)")},
    };
    // The split has a meaning only where part of the flow goes through a recompressor. The number
    // of rows therefore varies with the layout, so find a row by its label and not by counting
    // from the end.
    if (r.layout == CycleLayout::recompression)
        rows.push_back({QStringLiteral("Recompressor split"), percent(100 * r.split, 0)});
    return rows;
}

std::vector<FigureRow> CycleResultsView::machineRows(const CycleResults& r, UnitSystem units)
{
    // Shows stored results without further arithmetic. The closest approaches use
    // temperatureDifference, not temperature: a difference of 10 K is 18 °F, and a conversion with
    // the offset of the Fahrenheit scale would give a wrong figure.
    return {
        {QStringLiteral("Heat source out"), quantity(r.T_hot_out, Quantity::temperature, 4, units)},
        {QStringLiteral("Heat-source flow"), quantity(r.m_hot, Quantity::massFlow, 5, units)},
        {QStringLiteral("Cooling out"), quantity(r.T_cool_out, Quantity::temperature, 4, units)},
        {QStringLiteral("Cooling flow"), quantity(r.m_cool, Quantity::massFlow, 5, units)},
        {QStringLiteral("UA heater"), quantity(r.UA_heater, Quantity::conductance, 4, units)},
        {QStringLiteral("UA recuperator"), quantity(r.UA_recuperator, Quantity::conductance, 4, units)},
        {QStringLiteral("UA cooler"), quantity(r.UA_cooler, Quantity::conductance, 4, units)},
        {QStringLiteral("Closest approach heater"), quantity(r.dTmin_heater, Quantity::temperatureDifference, 3, units)},
        {QStringLiteral("Closest approach cooler"), quantity(r.dTmin_cooler, Quantity::temperatureDifference, 3, units)},
        {QStringLiteral("Closest approach recup."),
         quantity(r.dTmin_recuperator, Quantity::temperatureDifference, 3, units)},
        {QStringLiteral("Compressor inlet flow"), quantity(r.compressorInletVolumeFlow, Quantity::volumeFlow, 4, units)},
        {QStringLiteral("Expander in / out flow"), quantity(r.expanderInletVolumeFlow, Quantity::volumeFlow, 4, units)
                                                       + QStringLiteral(" / ")
                                                       + quantity(r.expanderOutletVolumeFlow, Quantity::volumeFlow, 4, units)},
        {QStringLiteral("Expander volume ratio"), fixed(r.volumeRatioNeeded, 2)},
    };
}

std::vector<FigureRow> CycleResultsView::electricalRows(const CycleResults& r, UnitSystem units)
{
    // The inputs the results were solved with, not those now on the page, so the rows stay
    // consistent with the results while the user edits.
    const CycleInputs& in = r.inputsUsed;
    const double loss = mechanicalLoss(in);
    // The three factors are in per cent. A missing or non-positive gear or electronics entry
    // counts as 100, a non-positive generator entry as 96. They feed only the row that lists the
    // factors; the drivetrain row gets its figure from electricConversionEfficiency(), so changing
    // a fallback here does not move it.
    const double gear = in.gearEfficiency && *in.gearEfficiency > 0 ? *in.gearEfficiency : 100.0;
    const double generator = in.generatorEfficiency > 0 ? in.generatorEfficiency : 96.0;
    const double electronics = in.electronicsEfficiency && *in.electronicsEfficiency > 0 ? *in.electronicsEfficiency : 100.0;
    const double electric = r.netElectricPower();
    const double electricEfficiency = r.Q_heater > 0 ? 100 * electric / r.Q_heater : 0.0;
    // The Carnot fraction needs absolute temperatures. A source at 600 K and cooling at 300 K give
    // 1 - 300 / 600 = 0.5, and a cycle efficiency of 0.3 is then 60 % of Carnot. If the cooling is
    // not colder than the source, both figures are 0.
    const double carnot = in.T_cool_in < in.T_hot_in ? 1 - in.T_cool_in / in.T_hot_in : 0.0;
    const double secondLaw = in.T_hot_in > in.T_cool_in && carnot > 0 ? 100 * r.efficiency / carnot : 0.0;
    const double co2PerKW = r.W_net > 0 ? r.m_co2 / (r.W_net / 1000) : 0.0; // kg/s per kW

    // W to kW, times hours to kWh, then to MWh: 500000 W over 8000 h is 4000 MWh. Zero hours or no
    // net output shows a dash instead of a zero.
    const double energy = electric / 1000 * in.hoursPerYear / 1000;
    const QString annualEnergy =
        in.hoursPerYear > 0 && energy > 0 ? fixed(energy, 0) + QStringLiteral(" MWh/yr") : QStringLiteral("—");
    // The price is per kWh, so electric is brought to kW once and not on to MWh. At 0.10 per kWh,
    // 500 kW over 8000 h is worth 400000 a year. The currency text is set directly before the
    // number, without a space.
    const double value = in.pricePerKWh * in.hoursPerYear * electric / 1000;
    const QString annualValue = in.hoursPerYear > 0 && in.pricePerKWh > 0 && value > 0
                                  ? QString::fromStdString(in.currency) + fixed(value, 0) + QStringLiteral(" /yr")
                                  : QStringLiteral("—");

    // The shaft power left for the generator stops at zero: a net 50 kW with 60 kW of losses shows
    // 0.0 kW, not a negative power.
    std::vector<FigureRow> rows{
        {QStringLiteral("Shaft to generator"), kW(std::max(r.W_net - loss, 0.0))},
        {QStringLiteral("Mechanical losses"), kW(loss)},
        {QStringLiteral("Gear × generator × electronics"),
         fixed(gear, 1) + QStringLiteral(" × ") + fixed(generator, 1) + QStringLiteral(" × ") + fixed(electronics, 1)
             + QStringLiteral(" %")},
        {QStringLiteral("Drivetrain (of net shaft)"), percent(100 * r.electricConversionEfficiency(), 1)},
        {QStringLiteral("Electric efficiency"), percent(electricEfficiency, 1)},
        {QStringLiteral("Carnot limit"), percent(100 * carnot, 1)},
        {QStringLiteral("Second-law efficiency"), fixed(secondLaw, 0) + QStringLiteral(" % of Carnot")},
        {QStringLiteral("CO₂ per kW"), quantity(co2PerKW, Quantity::massFlow, 3, units) + QStringLiteral(" per kW")},
        {QStringLiteral("Annual energy"), annualEnergy},
        {QStringLiteral("Annual value"), annualValue},
    };
    // Present only when the results carry a second layout to compare with, so this row, too, may
    // be absent.
    if (r.alternative) {
        rows.push_back({QStringLiteral("Compare: ") + lowerCase(rawValue(r.alternative->layout)),
                        fixed(r.alternative->W_net / 1000, 1) + QStringLiteral(" kW at ")
                            + percent(100 * r.alternative->efficiency, 1)});
    }
    return rows;
}

std::vector<FigureRow> CycleResultsView::firedRows(const CycleResults& r, UnitSystem units)
{
    // Without a fired heater there is nothing to list. rebuild calls this for every result and
    // relies on getting an empty list here before anything reads the fired summary.
    if (!r.fired) return {};
    const FiredSummary& f = *r.fired;
    const double electric = r.netElectricPower();
    // Fuel heat per electric kWh, formed in kJ/kWh and then converted: 1 MW of fuel for 400 kW
    // electric is 3600 × 1000 / 400 = 9000 kJ/kWh. Unlike the key figure of a similar name, it
    // counts fuel and electric output, not heat to the CO₂ and shaft power.
    const QString heatRate = electric > 0 ? fixed(toDisplay(units, Quantity::heatRate, 3600 * f.fuelInput / electric), 0) +
                                                QLatin1Char(' ') + QString::fromStdString(unitLabel(units, Quantity::heatRate))
                                          : QStringLiteral("—");
    // kg or lb: an hour's emission in the display mass flow, per MWh as well.
    const double perHour = toDisplay(units, Quantity::massFlow, f.co2Emission);
    // Emission per hour divided by the electric output in MW: 200 kg/h at 400 kW is 200 / 0.4 =
    // 500 kg/MWh. The literal kg and lb in the last row depend on the display mass flow being per
    // hour.
    const double perMWh = electric > 0 ? perHour / (electric / 1e6) : 0.0;
    const bool us = units == UnitSystem::us;
    return {
        {QStringLiteral("Fuel input (LHV)"), kW(f.fuelInput)},
        {QStringLiteral("Fuel flow"), quantity(f.fuelFlow, Quantity::massFlow, 5, units)},
        {QStringLiteral("Combustion air"), quantity(f.airFlow, Quantity::massFlow, 5, units) + QStringLiteral(" at ")
                                               + quantity(f.airAfterPreheater, Quantity::temperature, 4, units)},
        {QStringLiteral("Flue gas"), quantity(f.flueFlow, Quantity::massFlow, 5, units)},
        {QStringLiteral("Adiabatic flame"), quantity(r.inputsUsed.T_hot_in, Quantity::temperature, 4, units)},
        {QStringLiteral("Flue leaving heater"), quantity(f.flueLeavingHeater, Quantity::temperature, 4, units)},
        {QStringLiteral("Stack"), quantity(f.stackTemperature, Quantity::temperature, 4, units)},
        {QStringLiteral("Heat to CO₂"), fixed(100 * f.furnaceEfficiency, 1) + QStringLiteral(" % of fuel")},
        {QStringLiteral("Heat rate (fuel, electric)"), heatRate},
        {QStringLiteral("O₂ in dry flue"), percent(100 * f.combustion.dryO2Fraction(), 1)},
        {QStringLiteral("CO₂ emitted"), fixed(perHour, 0) + (us ? QStringLiteral(" lb/h (") : QStringLiteral(" kg/h ("))
                                            + fixed(perMWh, 0)
                                            + (us ? QStringLiteral(" lb/MWh electric)") : QStringLiteral(" kg/MWh electric)"))},
    };
}

QStringList CycleResultsView::sectionTitles(const CycleResults& results)
{
    // The order must match the list of row sets in rebuild, which pairs titles and rows by index.
    // The fired heater comes last so that leaving it out does not shift the others.
    QStringList titles{QStringLiteral("Cycle"), QStringLiteral("Heat exchangers and machines"),
                       QStringLiteral("Electrical and comparison")};
    if (results.fired) titles.append(QStringLiteral("Fired heater (natural gas)"));
    return titles;
}

// ---------------------------------------------------------------------------

CycleResultsView::CycleResultsView(CycleResults results, std::vector<PathPoint> path, UnitSystem units,
                                   QWidget* parent)
    : QWidget(parent)
    , m_results(std::move(results))
    , m_path(std::move(path))
    , m_units(units)
{
    setObjectName(QStringLiteral("cycleResultsView"));
    // The outer layout lasts as long as the view and must exist before rebuild, which adds the
    // body to it. Later rebuilds replace only the body.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void CycleResultsView::setContent(CycleResults results, std::vector<PathPoint> path, UnitSystem units)
{
    // All three are stored before the single rebuild, so no layout mixes new results with an old
    // path. The path has to belong to the same results, since the chart receives both.
    m_results = std::move(results);
    m_path = std::move(path);
    m_units = units;
    rebuild();
}

void CycleResultsView::setUnits(UnitSystem units)
{
    // The stored results need no new calculation; only the texts, table and chart are made again
    // in the new units.
    m_units = units;
    rebuild();
}

void CycleResultsView::rebuild()
{
    // The old body goes only once the new one stands in its place, shown at
    // once: the column never passes through a shorter layout, so a reader
    // scrolled down to the state points stays there when new results come.
    QWidget* old = m_body;
    // These point into the old body, which is deleted at the end. The warnings box is made only
    // when there are warnings, so without the reset its pointer could be left dangling; the state
    // and diagram boxes are always assigned anew below.
    m_sectionBoxes.clear();
    m_warningsBox = nullptr;

    m_body = new QWidget;
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("keyFigures"));
    auto* tileGrid = new AdaptiveGridLayout(170, 12, 12, false, tiles);
    for (const FigureRow& figure : keyFigures(m_results, m_units)) tileGrid->addWidget(new KeyFigureTile(figure));
    layout->addWidget(tiles);

    auto* summary = new QLabel(summaryLine(m_results));
    summary->setObjectName(QStringLiteral("summaryLine"));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    applySecondaryForeground(summary);
    layout->addWidget(summary);

    // Without warnings there is no box at all and m_warningsBox stays null, so test it before use.
    if (!m_results.warnings.empty()) {
        m_warningsBox = new SectionBox(QStringLiteral("Checks and warnings"), warningsList(m_results.warnings, m_units));
        m_warningsBox->setObjectName(QStringLiteral("warningsBox"));
        layout->addWidget(m_warningsBox);
    }

    auto* sections = new QWidget;
    sections->setObjectName(QStringLiteral("sections"));
    auto* sectionGrid = new AdaptiveGridLayout(310, 14, 14, true, sections);
    const QStringList titles = sectionTitles(m_results);
    const std::vector<std::vector<FigureRow>> rows{cycleRows(m_results, m_units), machineRows(m_results, m_units),
                                                   electricalRows(m_results, m_units), firedRows(m_results, m_units)};
    // Runs over the titles, not the row sets. There are always four row sets, but only three
    // titles without a fired heater, so the empty fourth set gets no box.
    for (int i = 0; i < titles.size(); ++i) {
        auto* box = new SectionBox(titles[i], rowsGrid(rows[static_cast<std::size_t>(i)]));
        m_sectionBoxes.append(box);
        sectionGrid->addWidget(box);
    }
    layout->addWidget(sections);

    auto* stateContent = new QWidget;
    auto* stateLayout = new QVBoxLayout(stateContent);
    stateLayout->setContentsMargins(0, 0, 0, 0);
    stateLayout->addWidget(new StateTable(m_results.states, m_units));
    // The height follows the number of states, so the table's space grows and shrinks with each
    // new set of results.
    stateContent->setFixedHeight(stateTableHeight(m_results.states.size()));
    m_stateBox = new SectionBox(QStringLiteral("State points"), stateContent);
    m_stateBox->setObjectName(QStringLiteral("stateBox"));
    layout->addWidget(m_stateBox);

    auto* diagramContent = new QWidget;
    auto* diagramLayout = new QVBoxLayout(diagramContent);
    diagramLayout->setContentsMargins(6, 6, 6, 6);
    diagramLayout->addWidget(new CycleTSChart(m_results, m_path, m_units));
    // The extra 12 makes up for the margins of 6 above and below, which leaves the chart exactly
    // diagramHeight.
    diagramContent->setFixedHeight(diagramHeight + 12);
    m_diagramBox = new SectionBox(QStringLiteral("Temperature – entropy diagram"), diagramContent);
    m_diagramBox->setObjectName(QStringLiteral("diagramBox"));
    layout->addWidget(m_diagramBox);

    m_layout->addWidget(m_body);
    m_body->show();
    // Null on the first call from the constructor, where delete does nothing, so m_body must start
    // out as null. The deletion is immediate and takes all the old child widgets with it, so a
    // rebuild must not be started from inside an event handler of one of them.
    delete old;
}
