/*
 * Turns the exchanger designs and the cycle results into display text and lays it out as a table
 * with text lines below. The static functions do the formatting from the models alone, and
 * refresh() puts their output into widgets. Signals from both models and a change of units lead to
 * refresh(), which builds the whole table again instead of updating cells. The header, the design
 * rows and the total row share one column order, and refresh() styles cells by column index, so a
 * change of columns has to be made in all of them.
 */
#include "Kelvara/Exchangers/AllUnitsView.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

QStringList AllUnitsView::header()
{
    return {QStringLiteral("Exchanger"), QStringLiteral("Type"),   QStringLiteral("Duty"),
            QStringLiteral("UA"),        QStringLiteral("Pinch"),  QStringLiteral("ΔP hot"),
            QStringLiteral("ΔP cold"),   QStringLiteral("Area"),   QStringLiteral("Mass"),
            QStringLiteral("CO₂")};
}

// A role without a design is skipped, so there can be fewer rows than roles. The duty is divided
// by 1000 and shown in kW in both unit systems, while the other quantities follow the units: a Q
// of 250000 reads 250.0 kW.
std::vector<QStringList> AllUnitsView::designRows(const HeatExchangerModel& model, UnitSystem units)
{
    std::vector<QStringList> rows;
    for (HXRole role : model.roles()) {
        const auto it = model.designs().find(role);
        if (it == model.designs().end()) continue;
        const HXDesign& d = it->second;
        rows.push_back({qtext(rawValue(role)), qtext(shortLabel(d.settings.kind)),
                        fixedText(d.Q / 1000, 1) + QStringLiteral(" kW"),
                        quantityText(d.UA, Quantity::conductance, units, 4),
                        quantityText(d.pinch, Quantity::temperatureDifference, units, 3),
                        pressureDropText(d.dpHot, units), pressureDropText(d.dpCold, units),
                        quantityText(d.area, Quantity::area, units, 4), quantityText(d.mass, Quantity::mass, units, 4),
                        quantityText(d.co2Inventory, Quantity::mass, units, 4)});
    }
    return rows;
}

// Walks the same roles as designRows(), so the sums cover exactly the rows shown. The sums are
// made on the stored values and converted once, so they can differ in the last digit from a sum of
// the rounded cells. Without designs they are zero.
QStringList AllUnitsView::totalRow(const HeatExchangerModel& model, UnitSystem units)
{
    double area = 0, mass = 0, co2 = 0;
    for (HXRole role : model.roles()) {
        const auto it = model.designs().find(role);
        if (it == model.designs().end()) continue;
        area += it->second.area;
        mass += it->second.mass;
        co2 += it->second.co2Inventory;
    }
    QStringList row{QStringLiteral("Total")};
    // Blanks for columns 1 to 6, which put the three sums under Area, Mass and CO₂ in columns 7 to
    // 9.
    for (int i = 0; i < 6; ++i) row << QString();
    row << quantityText(area, Quantity::area, units, 4) << quantityText(mass, Quantity::mass, units, 4)
        << quantityText(co2, Quantity::mass, units, 4);
    return row;
}

// Sets the losses that follow from the designs beside those the cycle assumes now. Without the
// former there is no text, and refresh() hides the line.
std::optional<QString> AllUnitsView::lossText(const HeatExchangerModel& model)
{
    const auto& l = model.lossesFromDesigns();
    if (!l) return std::nullopt;
    const auto [hp, lp] = model.lossesInCycle();
    return lossText(l->dpHP, l->hp, l->dpLP, l->lp, hp, lp);
}

QString AllUnitsView::lossText(double dpHP, double hp, double dpLP, double lp, double cycleHP, double cycleLP)
{
    // A percent sign followed by a space is no place marker, so it stays as text. All six values
    // go into one arg() call, which fills the markers in a single pass.
    return QStringLiteral("CO₂-side pressure drop around the loop: high-pressure side %1 bar (%2 % of the compressor "
                          "outlet pressure), low-pressure side %3 bar (%4 %). The cycle currently assumes %5 % and %6 %.")
        .arg(fixedText(dpHP / 100000, 2), fixedText(hp * 100, 2), fixedText(dpLP / 100000, 2), fixedText(lp * 100, 2),
             fixedText(cycleHP * 100, 2), fixedText(cycleLP * 100, 2));
}

std::optional<QString> AllUnitsView::cycleText(const CycleModel& cycle, UnitSystem units)
{
    const auto& r = cycle.results();
    if (!r) return std::nullopt;
    return QStringLiteral("Cycle: net %1 kW, efficiency %2 %, high pressure %3, low pressure %4.")
        .arg(fixedText(r->W_net / 1000, 1), fixedText(r->efficiency * 100, 2),
             quantityText(r->P_hi, Quantity::pressure, units, 5), quantityText(r->P_lo, Quantity::pressure, units, 5));
}

QString AllUnitsView::explanation()
{
    return QStringLiteral("“Apply pressure drops and re-solve” writes these losses into the cycle (turbine inlet pressure "
                          "lowered by the HP-side loss, turbine back-pressure raised by the LP-side loss), re-solves it "
                          "and redesigns the exchangers until the losses settle.");
}

// Keeps references to both models, which refresh() reads each time, so they must outlive the
// view's use. The widgets created without a parent get one when they enter a layout.
AllUnitsView::AllUnitsView(HeatExchangerModel& model, CycleModel& cycle, QWidget* parent)
    : QWidget(parent), m_model(model), m_cycle(cycle)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* table = new QWidget;
    m_grid = new QGridLayout(table);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(6);
    // Aligned left so that the table keeps its natural width and the columns do not spread across
    // the page.
    column->addWidget(table, 0, Qt::AlignLeft);
    m_losses = new QLabel;
    m_cycleLine = new QLabel;
    auto* explain = new QLabel(explanation());
    for (QLabel* l : {m_losses, m_cycleLine, explain}) {
        l->setWordWrap(true);
        applyTextStyle(l, TextStyle::callout);
        column->addWidget(l);
    }
    applySecondaryForeground(m_cycleLine);
    applySecondaryForeground(explain);
    column->addStretch(1);

    // The list works because these signals share one signature, which gives their pointers one
    // type. A signal with arguments would need a connection of its own.
    for (auto signal : {&HeatExchangerModel::dutiesChanged, &HeatExchangerModel::designsChanged,
                        &HeatExchangerModel::lossesInCycleChanged, &HeatExchangerModel::lossesFromDesignsChanged})
        connect(&m_model, signal, this, &AllUnitsView::refresh);
    connect(&m_cycle, &CycleModel::resultsChanged, this, &AllUnitsView::refresh);
    // The signals report later changes, so the first contents have to be filled in here.
    refresh();
}

void AllUnitsView::setUnits(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    refresh();
}

void AllUnitsView::refresh()
{
    // takeAt() takes an item out of the grid without deleting it or its widget, so both are
    // deleted here, the widget first because it is reached through the item. At the end it returns
    // null and the loop stops.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Shared by both lambdas through capture by reference. With three designs the header is row 0,
    // a divider 1, the designs 2 to 4, a divider 5 and the total 6.
    int row = 0;
    auto addRow = [&](const QStringList& cells, bool bold, bool secondType) {
        for (int c = 0; c < cells.size(); ++c) {
            auto* label = new QLabel(cells[c]);
            // Row 0, the header, is bold throughout. In the total row, the other one added as
            // bold, columns 1 to 6 stay regular, so the weight falls on the label and the three
            // sums.
            const bool strong = bold && !(row > 0 && c > 0 && c < 7);
            label->setFont(textFont(TextStyle::callout, strong ? std::optional(QFont::Bold) : std::nullopt,
                                    c >= 2 ? FontDesign::monospaced : FontDesign::proportional));
            if (secondType && c == 1) applySecondaryForeground(label);
            m_grid->addWidget(label, row, c);
        }
        ++row;
    };
    auto divider = [&] {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        m_grid->addWidget(line, row++, 0, 1, static_cast<int>(header().size()));
    };
    addRow(header(), true, false);
    divider();
    for (const QStringList& r : designRows(m_model, m_units)) addRow(r, false, true);
    divider();
    addRow(totalRow(m_model, m_units), true, false);

    const auto losses = lossText(m_model);
    // Without a value the label is hidden and its text cleared, so no old figures remain in it.
    m_losses->setVisible(losses.has_value());
    m_losses->setText(losses.value_or(QString()));
    const auto cycleLine = cycleText(m_cycle, m_units);
    m_cycleLine->setVisible(cycleLine.has_value());
    m_cycleLine->setText(cycleLine.value_or(QString()));
}
