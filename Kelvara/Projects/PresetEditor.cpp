/*
 * Edits a cycle starting point in place through two grids of rows, a layout picker and a check
 * box. Each control reads and writes the record by calling the supplied function again, so no
 * reference or copy of the record is kept between edits. A user's change is stored first and then
 * announced with edited, so a slot already sees the new value. refresh goes the other way,
 * bringing the controls back in line with the record after it was changed elsewhere.
 */
#include "Kelvara/Projects/PresetEditor.hpp"

#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include "BraytonCycle/CycleInputs.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

constexpr int labelWidth = 120;
constexpr int fieldWidth = 90;

// How a stored value is shown: shown = stored / scale − offset.
struct Scale {
    double scale = 1;
    double offset = 0;
};
constexpr Scale pressure{100000, 0};
// A stored 773.15 shows as 773.15 / 1 − 273.15 = 500, and typing 500 stores (500 + 273.15) × 1 =
// 773.15.
constexpr Scale temperature{1, 273.15};
constexpr Scale power{1000, 0};
constexpr Scale plain{1, 0};

QLabel* rowLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setMinimumWidth(labelWidth);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applySecondaryForeground(label);
    return label;
}

} // namespace

// The function is called during construction, by refresh at the end, so it must already return a
// valid record by then, and it must go on doing so as long as the editor is in use.
PresetEditor::PresetEditor(std::function<CyclePreset&()> preset, QWidget* parent)
    : QWidget(parent)
    , m_preset(std::move(preset))
{
    applyTextStyle(this, TextStyle::callout);
    auto* grids = new QHBoxLayout(this);
    grids->setContentsMargins(0, 0, 0, 0);
    grids->setSpacing(24);

    const auto makeGrid = [grids] {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grids->addLayout(grid);
        return grid;
    };
    QGridLayout* left = makeGrid();
    QGridLayout* right = makeGrid();
    grids->addStretch(1);

    // A number row: the label, the 90-point field and the unit in its three
    // cells of the grid.
    const auto addRow = [this](QGridLayout* grid, const QString& label, const QString& unit, Scale s,
                               std::function<double(const CyclePreset&)> get,
                               std::function<void(CyclePreset&, double)> set) {
        // The getter and setter apply the scale in opposite directions: a stored pressure of
        // 20000000 shows as 20000000 / 100000 − 0 = 200, and typing 250 stores (250 + 0) × 100000
        // = 25000000. Both lambdas copy get, set and s, because addRow's parameters are gone by
        // the time the row uses them.
        NumberBinding binding = plainBinding(
            [this, get, s] { return get(m_preset()) / s.scale - s.offset; },
            [this, set, s](double shown) {
                set(m_preset(), (shown + s.offset) * s.scale);
                emit edited();
            },
            unit);
        auto* row = new NumberRow(label, binding, NumberRow::Metrics{labelWidth, 30, 6});
        row->field()->setFixedWidth(fieldWidth);
        // The grid's own label cell stands in for the row's label, so that
        // number rows line up with the picker and the switch.
        for (QLabel* l : row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The row's own labels are told apart by their text, so a row's label and unit must
            // differ, or the unit would be hidden as well.
            if (l->text() == label) l->hide();
            else if (l->text() == unit) applyTextStyle(l, TextStyle::caption);
        }
        const int line = grid->rowCount();
        grid->addWidget(rowLabel(label), line, 0);
        grid->addWidget(row, line, 1, 1, 2, Qt::AlignLeft);
        m_rows.push_back(row);
    };

    // ---- Left grid ----------------------------------------------------------
    m_layout = new QComboBox;
    m_layout->setAccessibleName(QStringLiteral("Layout"));
    m_layout->setFixedWidth(150);
    for (CycleLayout layout : allCycleLayouts) {
        // The name is both the visible text and the item data; the data is what gets stored in the
        // record and what refresh looks up.
        const QString name = QString::fromUtf8(rawValue(layout));
        m_layout->addItem(name, name);
    }
    left->addWidget(rowLabel(QStringLiteral("Layout")), 0, 0);
    left->addWidget(m_layout, 0, 1, 1, 2);
    // activated is sent only for a choice by the user, not when code changes the index, so refresh
    // can select an entry without storing it back or emitting edited.
    connect(m_layout, &QComboBox::activated, this, [this](int index) {
        m_preset().layout = m_layout->itemData(index).toString();
        emit edited();
    });

    addRow(left, QStringLiteral("Maximum pressure"), QStringLiteral("bar"), pressure,
           [](const CyclePreset& p) { return p.maxPressure; }, [](CyclePreset& p, double v) { p.maxPressure = v; });
    addRow(left, QStringLiteral("Turbine inlet"), QStringLiteral("°C"), temperature,
           [](const CyclePreset& p) { return p.turbineInlet; }, [](CyclePreset& p, double v) { p.turbineInlet = v; });
    addRow(left, QStringLiteral("Compressor inlet"), QStringLiteral("°C"), temperature,
           [](const CyclePreset& p) { return p.compressorInlet; }, [](CyclePreset& p, double v) { p.compressorInlet = v; });
    addRow(left, QStringLiteral("Heat to CO₂"), QStringLiteral("kW"), power,
           [](const CyclePreset& p) { return p.heaterDuty; }, [](CyclePreset& p, double v) { p.heaterDuty = v; });

    m_fired = new QCheckBox;
    m_fired->setAccessibleName(QStringLiteral("Fired"));
    const int firedLine = left->rowCount();
    left->addWidget(rowLabel(QStringLiteral("Fired heater")), firedLine, 0);
    left->addWidget(m_fired, firedLine, 1);
    // An empty widget takes the third column, where the number rows have their unit.
    left->addWidget(new QWidget, firedLine, 2);
    connect(m_fired, &QCheckBox::toggled, this, [this](bool on) {
        // Stops a toggle that only repeats the stored value from being reported as an edit.
        if (m_preset().fired == on) return;
        m_preset().fired = on;
        emit edited();
    });

    // ---- Right grid -----------------------------------------------------------
    addRow(right, QStringLiteral("Expander η"), QStringLiteral("%"), plain,
           [](const CyclePreset& p) { return p.expanderEfficiency; },
           [](CyclePreset& p, double v) { p.expanderEfficiency = v; });
    addRow(right, QStringLiteral("Compressor η"), QStringLiteral("%"), plain,
           [](const CyclePreset& p) { return p.compressorEfficiency; },
           [](CyclePreset& p, double v) { p.compressorEfficiency = v; });
    addRow(right, QStringLiteral("Recuperator ε"), QStringLiteral("–"), plain,
           [](const CyclePreset& p) { return p.recuperatorEffectiveness; },
           [](CyclePreset& p, double v) { p.recuperatorEffectiveness = v; });
    // The substitute is only for display: an absent loss shows 0 but stays absent until the setter
    // runs, and then even an entered 0 is stored as a present value. The other optional fields
    // below work the same way, with 100 as the substitute for efficiencies.
    addRow(right, QStringLiteral("Mechanical losses"), QStringLiteral("kW"), power,
           [](const CyclePreset& p) { return p.mechanicalLoss.value_or(0); },
           [](CyclePreset& p, double v) { p.mechanicalLoss = v; });
    addRow(right, QStringLiteral("Gear η"), QStringLiteral("%"), plain,
           [](const CyclePreset& p) { return p.gearEfficiency.value_or(100); },
           [](CyclePreset& p, double v) { p.gearEfficiency = v; });
    addRow(right, QStringLiteral("Generator η"), QStringLiteral("%"), plain,
           [](const CyclePreset& p) { return p.generatorEfficiency; },
           [](CyclePreset& p, double v) { p.generatorEfficiency = v; });
    addRow(right, QStringLiteral("Electronics η"), QStringLiteral("%"), plain,
           [](const CyclePreset& p) { return p.electronicsEfficiency.value_or(100); },
           [](CyclePreset& p, double v) { p.electronicsEfficiency = v; });
    addRow(right, QStringLiteral("Auxiliary load"), QStringLiteral("kW"), power,
           [](const CyclePreset& p) { return p.auxiliary.value_or(0); },
           [](CyclePreset& p, double v) { p.auxiliary = v; });

    // The picker, check box and rows must all exist before this first fill.
    refresh();
}

void PresetEditor::refresh()
{
    FormRows::selectData(m_layout, m_preset().layout);
    // setChecked would send toggled when the state changes; blocking it keeps a refresh from
    // running the edit handler.
    const QSignalBlocker blocker(m_fired);
    m_fired->setChecked(m_preset().fired);
    for (NumberRow* row : m_rows) row->refresh();
}

// Compares the label exactly as it was given to addRow. The labels are distinct, so the first
// match is the only one; the layout picker and the fired heater are not number rows and give null.
NumberRow* PresetEditor::row(const QString& label) const
{
    for (NumberRow* row : m_rows) {
        if (row->label() == label) return row;
    }
    return nullptr;
}
