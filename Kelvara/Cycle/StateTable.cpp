#include "Kelvara/Cycle/StateTable.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"
#include "EngineeringUnits/Quantity.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QHeaderView>
#include <QResizeEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace {

struct NumericColumn {
    const char* symbol;
    Quantity quantity;
    int digits;  // significant
};

// Columns 1 to 5.
constexpr std::array<NumericColumn, 5> numericColumns{{
    {"T", Quantity::temperature, 4},
    {"p", Quantity::pressure, 4},
    {"h", Quantity::specificEnergy, 5},
    {"s", Quantity::specificEntropy, 5},
    {"ρ", Quantity::density, 4},
}};

constexpr int stateColumn = 0;
constexpr int phaseColumn = 6;

double fieldValue(const CycleStatePoint& state, int column)
{
    switch (column) {
    case 1: return state.T;
    case 2: return state.p;
    case 3: return state.h;
    case 4: return state.s;
    case 5: return state.rho;
    }
    return 0.0;
}

} // namespace

StateTable::StateTable(std::vector<CycleStatePoint> states, UnitSystem units, QWidget* parent)
    : QTableWidget(parent)
    , m_states(std::move(states))
    , m_units(units)
{
    setColumnCount(columnCount);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setSortingEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(26);

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(minimumWidth(1));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int column = 0; column < columnCount; ++column) setColumnWidth(column, idealWidth(column));
    // The header has one minimum for all sections; the wider minimums of the
    // name and phase columns are held here.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (size < minimumWidth(column)) setColumnWidth(column, minimumWidth(column));
    });

    rebuild();
}

void StateTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    fitColumns();
}

void StateTable::fitColumns()
{
    // The numbers and the phase take the width of their text; the name
    // column takes what is left (elided, its full text in the tooltip) and
    // scrolls sideways only below its own minimum.
    int others = 0;
    for (int column = 1; column < columnCount; ++column) {
        const int width = std::max({minimumWidth(column), sizeHintForColumn(column),
                                    horizontalHeader()->sectionSizeHint(column)});
        setColumnWidth(column, width);
        others += width;
    }
    setColumnWidth(stateColumn, std::max(minimumWidth(stateColumn), viewport()->width() - others));
}

void StateTable::setStates(std::vector<CycleStatePoint> states)
{
    m_states = std::move(states);
    rebuild();
}

void StateTable::setUnits(UnitSystem units)
{
    m_units = units;
    rebuild();
}

QStringList StateTable::headers(UnitSystem units)
{
    QStringList list{QStringLiteral("State")};
    for (const NumericColumn& column : numericColumns) {
        list << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(column.symbol),
                                              QString::fromStdString(unitLabel(units, column.quantity)));
    }
    list << QStringLiteral("Phase");
    return list;
}

QString StateTable::cellText(const CycleStatePoint& state, int column, UnitSystem units)
{
    if (column == stateColumn) return QString::fromStdString(state.name);
    if (column == phaseColumn) return QString::fromStdString(state.phase);
    if (column < 1 || column > 5) return QString();
    const NumericColumn& numeric = numericColumns[static_cast<std::size_t>(column - 1)];
    return QString::fromStdString(
        EngineeringFormat::format(toDisplay(units, numeric.quantity, fieldValue(state, column)), numeric.digits));
}

int StateTable::minimumWidth(int column)
{
    if (column == stateColumn) return 150;
    if (column == phaseColumn) return 90;
    return 55;
}

int StateTable::idealWidth(int column)
{
    if (column == stateColumn) return 250;
    if (column == phaseColumn) return 160;
    return 80;
}

void StateTable::rebuild()
{
    setHorizontalHeaderLabels(headers(m_units));
    setRowCount(static_cast<int>(m_states.size()));
    const QFont digits = textFont(TextStyle::body, std::nullopt, FontDesign::monospaced);
    for (int row = 0; row < rowCount(); ++row) {
        const CycleStatePoint& state = m_states[static_cast<std::size_t>(row)];
        for (int column = 0; column < columnCount; ++column) {
            auto* item = new QTableWidgetItem(cellText(state, column, m_units));
            item->setFlags(Qt::ItemIsEnabled);
            if (column != stateColumn && column != phaseColumn) {
                item->setFont(digits);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } else {
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                item->setToolTip(item->text());
            }
            setItem(row, column, item);
        }
    }
    if (isVisible()) fitColumns();
}
