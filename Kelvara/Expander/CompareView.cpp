/*
 * Shows the model's comparison rows as a table and lets the user start a new comparison. The view
 * keeps no copy of the results: refresh() reads the model, has cells() turn each row into text and
 * replaces the whole table. Both model signals and a change of units lead to refresh(), so the
 * order in which they arrive does not matter. The model is held by reference and has to outlive
 * the view.
 */
#include "Kelvara/Expander/CompareView.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/ResultTable.hpp"
#include "Kelvara/Common/Symbols.hpp"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

std::vector<ResultCell> CompareView::cells(const TurbineModel::ComparisonRow& row, UnitSystem units)
{
    ResultCell type{qtext(rawValue(row.id))};
    type.bold = true;
    ResultCell note;
    note.secondary = true;
    note.maximumLines = 2;
    const QString dash = QStringLiteral("—");
    // A kind that could not be designed still gets its row: the type, six dashes and the error as
    // the note make the same eight cells as below, so the columns stay aligned.
    if (!row.design) {
        note.text = row.error.value_or(QString());
        return {type, {dash}, {dash}, {dash}, {dash}, {dash}, {dash}, note};
    }
    const TurbineDesign& d = *row.design;
    // Efficiency is stored as a fraction, so 0.853 is shown as "85.3 %".
    ResultCell eta{fixedText(d.etaTS * 100, 1) + QStringLiteral(" %")};
    eta.bold = true;
    const auto failing = std::count_if(d.checks.begin(), d.checks.end(), [](const MechanicalCheck& c) { return !c.ok; });
    ResultCell checks;
    if (failing > 0) {
        checks.text = QString::number(failing) + QStringLiteral(" to review");
        checks.colour = reviewColour;
    } else {
        checks.text = QStringLiteral("all pass");
        checks.colour = passColour;
    }
    // An error takes the note before any warning, and only the first warning is shown, since the
    // cell holds two lines at most.
    if (row.error) note.text = *row.error;
    else if (!d.warnings.empty()) note.text = qtext(d.warnings.front());
    return {type,
            {fixedText(d.shaftPower / 1000, 1) + QStringLiteral(" kW")},
            eta,
            {fixedText(d.rpm, 0) + QStringLiteral(" rpm")},
            {quantityText(d.referenceDiameter, Quantity::length, units, 4)},
            {fixedText(d.specificSpeed, 2) + QStringLiteral(" · ") + fixedText(d.specificDiameter, 2)},
            checks,
            note};
}

CompareView::CompareView(TurbineModel& model, UnitSystem units, QWidget* parent)
    : QWidget(parent), m_model(model), m_units(units)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 16, 16, 0);
    m_button = new QPushButton(symbolIcon(QStringLiteral("square.grid.2x2")),
                               QStringLiteral("Design all four types for this duty"));
    m_button->setObjectName(QStringLiteral("compareButton"));
    connect(m_button, &QPushButton::clicked, this, [this] { m_model.compare(); });
    m_progress = new QProgressBar;
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(60, 8);
    top->addWidget(m_button);
    top->addWidget(m_progress);
    top->addStretch(1);
    column->addLayout(top);

    m_table = new ResultTable({{QStringLiteral("Type"), 160, 210},
                               {QStringLiteral("Shaft power"), 80, 90},
                               {QStringLiteral("η t-s"), 60, 70},
                               {QStringLiteral("Speed"), 80, 100},
                               {QStringLiteral("Diameter"), 70, 90},
                               {QStringLiteral("Ns · Ds"), 80, 100},
                               {QStringLiteral("Checks"), 70, 90},
                               {QStringLiteral("Note"), 160, 320}});
    m_table->setObjectName(QStringLiteral("compareTable"));
    column->addWidget(m_table, 1);

    connect(&m_model, &TurbineModel::comparisonChanged, this, &CompareView::refresh);
    connect(&m_model, &TurbineModel::comparingChanged, this, &CompareView::refresh);
    // The model may already hold a comparison, or be running one, before this view exists, so its
    // state is read once here without waiting for a signal.
    refresh();
}

void CompareView::setUnits(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    refresh();
}

void CompareView::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They start nothing; only a show made by the program, such as a change of tab,
    // does.
    QWidget::showEvent(event);
    // Only when nothing is there and nothing is on its way: a second
    // comparison would only repeat the one still running.
    if (!event->spontaneous() && m_model.comparison().empty() && !m_model.comparing()) m_model.compare();
}

void CompareView::refresh()
{
    m_button->setEnabled(!m_model.comparing());
    m_progress->setVisible(m_model.comparing());
    std::vector<std::vector<ResultCell>> rows;
    for (const TurbineModel::ComparisonRow& row : m_model.comparison()) rows.push_back(cells(row, m_units));
    m_table->setRows(rows);
}
