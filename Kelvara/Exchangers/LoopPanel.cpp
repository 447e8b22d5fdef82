/*
 * Shows how the exchanger designs and the cycle stand to each other and lets the user move duties
 * one way and pressure losses the other. The buttons only pass the request to HeatExchangerModel;
 * the panel keeps no copy of the results. Signals from both models lead to refresh, which reads
 * their state again and rewrites the whole panel. Both models are held by reference and must
 * outlive it.
 */
#include "Kelvara/Exchangers/LoopPanel.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleLinkKey.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Takes a fraction, not a percentage: 0.0123 becomes "1.23 %".
QString LoopPanel::percentText(double fraction) { return fixedText(fraction * 100, 2) + QStringLiteral(" %"); }

// Without cycle results there is nothing to compare with, so the answer is false and the note
// stays hidden. Otherwise the key of the current results is compared with the one the exchanger
// model holds.
bool LoopPanel::stale(const HeatExchangerModel& model, const CycleModel& cycle)
{
    return cycle.results() && cycleLinkKey(*cycle.results()) != model.cycleKey();
}

LoopPanel::LoopPanel(HeatExchangerModel& model, CycleModel& cycle, QWidget* parent)
    : QWidget(parent), m_model(model), m_cycle(cycle)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_take = new QPushButton(symbolIcon(QStringLiteral("arrow.down.doc")), QStringLiteral("Take duties from Brayton Cycle"));
    m_take->setObjectName(QStringLiteral("takeDuties"));
    column->addWidget(m_take);
    m_note = new QLabel(QStringLiteral("The cycle changed since these exchangers were designed."));
    m_note->setWordWrap(true);
    applyTextStyle(m_note, TextStyle::caption);
    m_note->setStyleSheet(QStringLiteral("color: rgb(230, 126, 0);"));
    column->addWidget(m_note);
    // The text is left empty because refresh sets it, depending on whether the loop is running.
    m_apply = new QPushButton(symbolIcon(QStringLiteral("arrow.triangle.2.circlepath")), QString());
    m_apply->setObjectName(QStringLiteral("applyLosses"));
    m_apply->setToolTip(QStringLiteral("Puts the exchanger pressure drops into the cycle, re-solves it and redesigns "
                                       "the exchangers until the losses settle"));
    column->addWidget(m_apply);
    auto* table = new QWidget;
    m_table = new QGridLayout(table);
    m_table->setContentsMargins(0, 0, 0, 0);
    m_table->setHorizontalSpacing(10);
    m_table->setVerticalSpacing(3);
    column->addWidget(table, 0, Qt::AlignLeft);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    applyTextStyle(m_status, TextStyle::caption);
    applySecondaryForeground(m_status);
    column->addWidget(m_status);
    m_remove = new QPushButton(QStringLiteral("Remove pressure losses from the cycle"));
    m_remove->setObjectName(QStringLiteral("removeLosses"));
    applyTextStyle(m_remove, TextStyle::caption);
    column->addWidget(m_remove, 0, Qt::AlignLeft);

    // The results are read at the moment of the click, so the duties come from the cycle as it is
    // then; refresh keeps the button disabled while there are none.
    connect(m_take, &QPushButton::clicked, this, [this] { m_model.takeDuties(m_cycle.results()); });
    connect(m_apply, &QPushButton::clicked, this, [this] { m_model.iterate(m_cycle); });
    connect(m_remove, &QPushButton::clicked, this, [this] { m_model.removeLosses(m_cycle); });
    // The braced list needs one common pointer type, so a signal with other parameters cannot join
    // it and needs its own connect. The cycle's signal belongs to another class and is connected
    // separately below.
    for (auto signal : {&HeatExchangerModel::runningChanged, &HeatExchangerModel::iteratingChanged,
                        &HeatExchangerModel::errorsChanged, &HeatExchangerModel::statusChanged,
                        &HeatExchangerModel::lossesInCycleChanged, &HeatExchangerModel::lossesFromDesignsChanged,
                        &HeatExchangerModel::cycleKeyChanged})
        connect(&m_model, signal, this, &LoopPanel::refresh);
    connect(&m_cycle, &CycleModel::resultsChanged, this, &LoopPanel::refresh);
    // Comes last because it uses the widgets created above; without it the table and the apply
    // button would stay blank until a model sent its first signal.
    refresh();
}

// Gives a heading row, the losses now in the cycle and, only when the model has them, the losses
// from the designs, so there are two or three rows.
std::vector<QStringList> LoopPanel::lossRows() const
{
    const auto [hp, lp] = m_model.lossesInCycle();
    std::vector<QStringList> rows{{QString(), QStringLiteral("HP side"), QStringLiteral("LP side")},
                                  {QStringLiteral("In the cycle"), percentText(hp), percentText(lp)}};
    if (const auto& d = m_model.lossesFromDesigns())
        rows.push_back({QStringLiteral("From these designs"), percentText(d->hp), percentText(d->lp)});
    return rows;
}

void LoopPanel::refresh()
{
    const bool results = m_cycle.hasResults();
    m_take->setEnabled(results && !m_model.running());
    m_note->setVisible(stale(m_model, m_cycle));
    m_apply->setText(m_model.iterating() ? QStringLiteral("Iterating…") : QStringLiteral("Apply pressure drops and re-solve"));
    // Needs cycle results, no design run or loop in progress and no design errors; a single failed
    // role is enough to block the loop.
    m_apply->setEnabled(results && !m_model.running() && !m_model.iterating() && m_model.errors().empty());

    // The rows are rebuilt because their number can change. takeAt hands over only the layout
    // item, and deleting that leaves its label alive, so both are deleted. It returns null once
    // the layout is empty, which ends the loop.
    while (QLayoutItem* item = m_table->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto rows = lossRows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* label = new QLabel(rows[r][c]);
            if (r == 0) {
                applyTextStyle(label, TextStyle::caption, QFont::Bold);
            } else if (c == 0) {
                applyTextStyle(label, TextStyle::caption);
                applySecondaryForeground(label);
            } else {
                applyTextStyle(label, TextStyle::caption, std::nullopt, FontDesign::monospaced);
            }
            m_table->addWidget(label, r, c);
        }

    // A loop's outcome names the net power of the cycle it solved; once the
    // cycle holds other results (recalculated, another revision) it is gone.
    auto status = m_model.status();
    const std::string& about = m_model.statusCycleKey();
    // A status with an empty key is tied to no cycle and stays. With a key it is dropped when
    // there are no results or their key differs; the null test must come first, as the results are
    // dereferenced after it. Only the local copy is reset, so the message returns if the cycle
    // matches again at a later refresh.
    if (!about.empty() && (!m_cycle.results() || cycleLinkKey(*m_cycle.results()) != about)) status.reset();
    m_status->setVisible(status.has_value());
    m_status->setText(status ? qtext(*status) : QString());
    const auto [hp, lp] = m_model.lossesInCycle();
    // A loss on one side is enough: with 0.01 on the HP side and 0 on the LP side the button is
    // shown, and with both at 0 it is hidden.
    m_remove->setVisible(hp > 0 || lp > 0);
}
