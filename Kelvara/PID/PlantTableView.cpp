/*
 * Shows a PlantTable as a read-only grid whose row heights follow the wrapped text. setTable
 * stores the table, creates the items and, when the columns changed, sets new widths; fitRows then
 * derives each height from the current widths. A width change by the user comes back through the
 * header signal and fits the rows again. The delegate reads the same stored table while painting,
 * so m_table has to describe the columns on screen.
 */
#include "Kelvara/PID/PlantTableView.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Taken off the column width before text is measured and added once to the row height.
constexpr int cellPadding = 8;

// Single-line columns are elided rather than wrapped; wrapped columns keep
// the lines the row height gives them (the last one elided).
class PlantCellDelegate : public QStyledItemDelegate {
public:
    explicit PlantCellDelegate(PlantTableView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto& columns = m_view->table().columns;
        // The column is checked against the stored table because the widget's column count is set
        // separately and can differ from it for a moment in setTable.
        const bool wraps = index.column() < static_cast<int>(columns.size()) &&
                           columns[static_cast<std::size_t>(index.column())].lines > 1;
        if (wraps) option->features |= QStyleOptionViewItem::WrapText;
        else option->features &= ~QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideRight;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }

private:
    const PlantTableView* m_view;
};

// Titles alone decide; a change of widths, tint or line count under the same titles does not reset
// the user's widths.
bool sameColumns(const PlantTable& a, const PlantTable& b)
{
    if (a.columns.size() != b.columns.size()) return false;
    for (std::size_t i = 0; i < a.columns.size(); ++i)
        if (a.columns[i].title != b.columns[i].title) return false;
    return true;
}

} // namespace

PlantTableView::PlantTableView(PlantTable table, QWidget* parent)
    : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    setAlternatingRowColors(true);
    setItemDelegate(new PlantCellDelegate(this));
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(30);
    // A column keeps its own minimum width; a narrower one refits the rows.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Setting the width emits this signal again, and that nested call fits the rows, hence the
        // return. A column with a minimum of 34 dragged to 31 goes back to 34 and the rows are
        // fitted once, for the final width.
        if (column < static_cast<int>(m_table.columns.size())) {
            const int minimum = m_table.columns[static_cast<std::size_t>(column)].minimumWidth;
            if (size < minimum) {
                setColumnWidth(column, minimum);
                return;
            }
        }
        fitRows();
    });
    setTable(std::move(table));
}

QColor PlantTableView::tintColor(PlantTint tint) const
{
    switch (tint) {
    case PlantTint::plain: return {};
    case PlantTint::secondary: return secondaryTextColor(palette());
    // Red and orange dark enough to read on a light row (4.5:1 on white).
    case PlantTint::red: return QColor(0xC4, 0x1E, 0x16);
    case PlantTint::orange: return QColor(0xA8, 0x55, 0x00);
    }
    return {};
}

void PlantTableView::setTable(PlantTable table)
{
    // Must be worked out before the move, as it compares the new columns with those still stored.
    // The first real table differs from the empty default and so gets fresh widths.
    const bool keepWidths = sameColumns(table, m_table) && columnCount() == static_cast<int>(table.columns.size());
    m_table = std::move(table);
    const int columns = static_cast<int>(m_table.columns.size());
    setColumnCount(columns);
    QStringList titles;
    for (const PlantColumn& c : m_table.columns) titles << QString::fromStdString(c.title);
    setHorizontalHeaderLabels(titles);

    setRowCount(static_cast<int>(m_table.rows.size()));
    const QFont boldFont = [this] {
        QFont f = font();
        f.setBold(true);
        return f;
    }();
    for (int r = 0; r < rowCount(); ++r) {
        const std::vector<std::string>& row = m_table.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < columns; ++c) {
            const PlantColumn& column = m_table.columns[static_cast<std::size_t>(c)];
            // A row with fewer cells than columns is filled up with empty text; surplus cells are
            // ignored.
            const QString text = c < static_cast<int>(row.size()) ? QString::fromStdString(row[static_cast<std::size_t>(c)])
                                                                  : QString();
            auto* item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The tooltip gives the full text where the cell is elided.
            item->setToolTip(text);
            if (column.bold) item->setFont(boldFont);
            const QColor tint = tintColor(column.tint);
            if (tint.isValid()) item->setForeground(tint);
            // The table widget owns the item and deletes the one it replaces, so repeated calls do
            // not pile up items.
            setItem(r, c, item);
        }
    }
    if (!keepWidths) {
        // The ideal width, wider where a one-line cell would be cut.
        for (int c = 0; c < columns; ++c) {
            const PlantColumn& column = m_table.columns[static_cast<std::size_t>(c)];
            int width = std::max(column.idealWidth, horizontalHeader()->sectionSizeHint(c));
            // Wrapped columns are left out, because their unwrapped text would make them very
            // wide. With an ideal width of 60, a header needing 45 and a longest cell of 82, a
            // one-line column becomes 82.
            if (column.lines <= 1) width = std::max(width, sizeHintForColumn(c));
            setColumnWidth(c, width);
        }
    }
    // Needed even when no width changed: new texts may wrap differently and no resize signal is
    // sent for them.
    fitRows();
}

void PlantTableView::fitRows()
{
    // Each row as high as its tallest cell, a wrapped cell counting at most
    // its column's lines.
    const int columns = static_cast<int>(m_table.columns.size());
    for (int r = 0; r < rowCount(); ++r) {
        int lines = 1;
        int lineHeight = fontMetrics().lineSpacing();
        for (int c = 0; c < columns; ++c) {
            const PlantColumn& column = m_table.columns[static_cast<std::size_t>(c)];
            const QTableWidgetItem* cell = item(r, c);
            if (!cell) continue;
            const QFontMetrics metrics(cell->font());
            // Bold cells may have a taller font, so the largest line spacing in the row counts.
            lineHeight = std::max(lineHeight, metrics.lineSpacing());
            if (column.lines <= 1 || cell->text().isEmpty()) continue;
            const int width = std::max(1, columnWidth(c) - cellPadding);
            // The rectangle is far higher than a cell needs, so the result is the full height of
            // the wrapped text at this width.
            const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, cell->text());
            // Rounds up to whole lines: 46 pixels at a spacing of 15 give (46 + 14) / 15 = 4
            // lines. In a column limited to 3 lines the row then becomes 3 * 15 + 8 = 53 pixels
            // high.
            const int cellLines = (needed.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing();
            lines = std::max(lines, std::min(column.lines, cellLines));
        }
        setRowHeight(r, lines * lineHeight + cellPadding);
    }
}
