/*
 * Turns the run-parameter records of a solved plant into the widgets of three P&ID tabs. The valve
 * and loop tables and the inventory build their widgets once in the constructor and refill them in
 * setContent, with texts and units coming from the Qt-free functions of PlantTables. The sequence
 * tab has no fixed widgets: setSequences builds a new set of cards and then swaps it for the old
 * one. None of the three reads a model, so a change of plant or units reaches them when the caller
 * passes the data again.
 */
#include "Kelvara/PID/PlantViews.hpp"

#include "Kelvara/Common/AdaptiveGridLayout.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/PID/PlantTableView.hpp"
#include "Kelvara/PID/PlantTables.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------

ValvesAndLoops::ValvesAndLoops(QWidget* parent)
    : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("valvesAndLoops"));
    // Dragging the handle stops at the minimum heights below, 220 and 200, so neither table can be
    // pushed out of sight.
    setChildrenCollapsible(false);
    m_valves = new PlantTableView;
    m_valves->setObjectName(QStringLiteral("controlValves"));
    m_valves->setMinimumHeight(220);
    m_loops = new PlantTableView;
    m_loops->setObjectName(QStringLiteral("controlLoops"));
    m_loops->setMinimumHeight(200);
    // The tables were created without a parent; adding them hands them to the splitter, and the
    // order of the two calls puts the valves on top.
    addWidget(m_valves);
    addWidget(m_loops);
}

void ValvesAndLoops::setContent(const std::vector<ControlValve>& valves, const std::vector<ControlLoop>& loops,
                                UnitSystem units)
{
    m_valves->setTable(controlValveTable(valves, units));
    m_loops->setTable(controlLoopTable(loops));
}

// ---------------------------------------------------------------------------

InventoryView::InventoryView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inventory"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(28);
    // Five pairs to match the five figures of inventoryFigures. A title and its value share one
    // index in the two vectors, which setContent relies on; the labels stay empty until then.
    for (int i = 0; i < 5; ++i) {
        auto* pair = new QVBoxLayout;
        pair->setSpacing(2);
        auto* title = new QLabel;
        applyTextStyle(title, TextStyle::caption);
        applySecondaryForeground(title);
        auto* value = new QLabel;
        applyTextStyle(value, TextStyle::title3, QFont::Bold, FontDesign::monospaced);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        pair->addWidget(title);
        pair->addWidget(value);
        figures->addLayout(pair);
        m_figureTitles.push_back(title);
        m_figureValues.push_back(value);
    }
    figures->addStretch(1);
    layout->addLayout(figures);

    m_tankBasis = new QLabel;
    m_tankBasis->setWordWrap(true);
    applyTextStyle(m_tankBasis, TextStyle::callout);
    applySecondaryForeground(m_tankBasis);
    layout->addWidget(m_tankBasis);

    m_volumeNote = new QLabel;
    m_volumeNote->setWordWrap(true);
    applyTextStyle(m_volumeNote, TextStyle::caption);
    applySecondaryForeground(m_volumeNote);
    layout->addWidget(m_volumeNote);

    m_table = new PlantTableView;
    m_table->setObjectName(QStringLiteral("inventoryTable"));
    layout->addWidget(m_table, 1);
}

void InventoryView::setContent(const Inventory& inventory, UnitSystem units)
{
    const std::vector<PlantFigure> figures = inventoryFigures(inventory, units);
    // The shorter list ends the loop, so a sixth figure would go unseen until the constructor
    // makes a sixth pair.
    for (std::size_t i = 0; i < m_figureTitles.size() && i < figures.size(); ++i) {
        m_figureTitles[i]->setText(QString::fromStdString(figures[i].title));
        m_figureValues[i]->setText(QString::fromStdString(figures[i].value));
    }
    m_tankBasis->setText(QString::fromStdString(inventory.tankBasis));
    m_volumeNote->setText(QString::fromStdString(inventoryVolumeNote(inventory)));
    m_table->setTable(inventoryTable(inventory.items, units));
}

// ---------------------------------------------------------------------------

SequencesView::SequencesView(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("sequences"));
    // The content follows the viewport's width, from which the grid gets the room for its columns.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void SequencesView::setSequences(const std::vector<OperatingSequence>& sequences)
{
    m_sequences = sequences;
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 16);
    m_grid = new QWidget;
    auto* grid = new AdaptiveGridLayout(minimumCardWidth, 16, 16, true, m_grid);
    for (const OperatingSequence& sequence : m_sequences) {
        auto* card = new QGroupBox(QString::fromStdString(sequence.name));
        card->setObjectName(QStringLiteral("sequenceCard"));
        // A group box passes its font on to its children, so the step labels below set the body
        // font themselves or they would appear as headlines.
        card->setFont(textFont(TextStyle::headline));
        auto* steps = new QVBoxLayout(card);
        steps->setContentsMargins(6, 6, 6, 6);
        steps->setSpacing(8);
        for (const SequenceStep& step : sequence.steps) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* number = new QLabel(QStringLiteral("%1.").arg(step.id));
            number->setObjectName(QStringLiteral("stepNumber"));
            number->setFont(textFont(TextStyle::body, QFont::Bold));
            // One width with right alignment lets "1." and "10." end at the same edge and all step
            // texts begin at the same x.
            number->setFixedWidth(22);
            number->setAlignment(Qt::AlignRight | Qt::AlignTop);
            auto* text = new QLabel(QString::fromStdString(step.text));
            text->setObjectName(QStringLiteral("stepText"));
            text->setFont(textFont(TextStyle::body, QFont::Normal));
            text->setWordWrap(true);
            // Without this a label guesses the format, and a text that looks like markup would be
            // rendered instead of shown as written.
            text->setTextFormat(Qt::PlainText);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            row->addWidget(number, 0, Qt::AlignTop);
            row->addWidget(text, 1);
            steps->addLayout(row);
        }
        grid->addWidget(card);
    }
    outer->addWidget(m_grid);
    outer->addStretch(1);
    // On the first call there is nothing to take and deleting null does nothing. Later the old
    // cards go with their content, so pointers from an earlier cards() must not be kept across
    // this call.
    delete takeWidget();
    setWidget(content);
}

QList<QWidget*> SequencesView::cards() const
{
    QList<QWidget*> list;
    // Null until setSequences has run once.
    if (!m_grid) return list;
    for (QGroupBox* box : m_grid->findChildren<QGroupBox*>(QStringLiteral("sequenceCard"), Qt::FindDirectChildrenOnly))
        list << box;
    return list;
}
