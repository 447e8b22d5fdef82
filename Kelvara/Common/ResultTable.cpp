/*
 * Shows rows of styled cells and keeps column widths and row heights in step with them. setRows
 * fills the items, records each cell's line limit, widens columns and ends in fitLastColumn, which
 * gives the last column its width and then calls fitRowHeights. A dragged header section enters
 * the same path through keepMinimum, and a change of the table's geometry through
 * updateGeometries. Row heights come last because wrapping depends on the final widths.
 */
#include "Kelvara/Common/ResultTable.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QHeaderView>

#include <algorithm>

// The base class is initialised before m_columns, so the column count is read before the vector is
// moved from.
ResultTable::ResultTable(std::vector<ResultColumn> columns, QWidget* parent)
    : QTableWidget(0, static_cast<int>(columns.size()), parent), m_columns(std::move(columns))
{
    QStringList titles;
    for (const ResultColumn& c : m_columns) titles << c.title;
    setHorizontalHeaderLabels(titles);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setAlternatingRowColors(true);
    setShowGrid(false);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);  // fitLastColumn stretches it
    horizontalHeader()->setMinimumSectionSize(10);
    // Ideal widths are set before sectionResized is connected, so keepMinimum does not run for
    // them.
    for (int i = 0; i < columnCount(); ++i) setColumnWidth(i, m_columns[static_cast<std::size_t>(i)].idealWidth);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &ResultTable::keepMinimum);
    m_lineHeight = fontMetrics().lineSpacing();
    verticalHeader()->setDefaultSectionSize(m_lineHeight + 10);
}

// Resizing to the minimum emits sectionResized again. With a minimum of 60, a drag to 40 leads to
// a nested call with 60, which passes the test and goes on to the fit.
void ResultTable::keepMinimum(int column, int, int newSize)
{
    const int minimum = m_columns.at(static_cast<std::size_t>(column)).minimumWidth;
    if (newSize < minimum) horizontalHeader()->resizeSection(column, minimum);
    fitLastColumn();
}

void ResultTable::updateGeometries()
{
    QTableWidget::updateGeometries();
    fitLastColumn();
}

void ResultTable::fitLastColumn()
{
    // Setting the last column's width comes back here through keepMinimum; the flag ends that
    // recursion.
    if (m_fitting || columnCount() == 0) return;
    m_fitting = true;
    const int last = columnCount() - 1;
    int others = 0;
    for (int c = 0; c < last; ++c) others += columnWidth(c);
    const int needed = std::max(m_columns.back().minimumWidth, m_lastColumnNeeded);
    // With a viewport of 500, other columns of 300 and a need of 120, the last column gets 200. In
    // a viewport of 350 only 50 would be left, so it gets 120 and the table scrolls.
    const int width = std::max(needed, viewport()->width() - others);
    if (columnWidth(last) != width) setColumnWidth(last, width);
    m_fitting = false;
    fitRowHeights();
}

void ResultTable::fitRowHeights()
{
    // Both loops stop at the shorter of the table and m_cellLines, because setRows changes the row
    // count before it assigns the limits.
    for (int r = 0; r < rowCount() && r < static_cast<int>(m_cellLines.size()); ++r) {
        int lines = 1;
        const std::vector<int>& maximum = m_cellLines[static_cast<std::size_t>(r)];
        for (int c = 0; c < columnCount() && c < static_cast<int>(maximum.size()); ++c) {
            const QTableWidgetItem* it = item(r, c);
            const int most = maximum[static_cast<std::size_t>(c)];
            if (most <= 1 || !it || it->text().isEmpty()) continue;
            // The wrap width is a little less than the column, and the floor of 20 keeps it
            // positive in a very narrow one.
            const int width = std::max(20, columnWidth(c) - 8);
            const int needed = fontMetrics().boundingRect(0, 0, width, 10000, Qt::TextWordWrap, it->text()).height()
                               / std::max(1, m_lineHeight);
            // The row takes its tallest cell, each capped at its own limit. With a line height of
            // 16, text measuring 48 needs 3 lines; a limit of 2 gives a row of 2 * 16 + 10 = 42.
            lines = std::max(lines, std::min(most, std::max(1, needed)));
        }
        const int height = lines * m_lineHeight + 10;
        if (rowHeight(r) != height) setRowHeight(r, height);
    }
}

void ResultTable::setRows(const std::vector<std::vector<ResultCell>>& rows)
{
    setUpdatesEnabled(false);
    setRowCount(static_cast<int>(rows.size()));
    const QColor secondary = secondaryTextColor(palette());
    const QColor primary = palette().color(QPalette::Text);
    QFont plain = font();
    QFont bold = font();
    bold.setBold(true);
    m_cellLines.assign(rows.size(), std::vector<int>(static_cast<std::size_t>(columnCount()), 1));
    for (int r = 0; r < rowCount(); ++r) {
        const std::vector<ResultCell>& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < columnCount(); ++c) {
            // A row shorter than the table is filled up with blank cells, which also clears what a
            // reused item showed before; cells past the last column are ignored.
            const ResultCell cell = c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : ResultCell{};
            QTableWidgetItem* it = item(r, c);
            if (!it) {
                it = new QTableWidgetItem;
                it->setFlags(Qt::ItemIsEnabled);
                setItem(r, c, it);
            }
            if (it->text() != cell.text) it->setText(cell.text);
            it->setToolTip(cell.maximumLines > 1 ? cell.text : QString());
            it->setFont(cell.bold ? bold : plain);
            it->setForeground(cell.colour ? *cell.colour : (cell.secondary ? secondary : primary));
            it->setIcon(cell.icon);
            it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_cellLines[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = cell.maximumLines;
        }
    }
    // A column starts at its ideal width and grows to show its title and its
    // longest one-line text whole; it never shrinks under the user's hand.
    for (int c = 0; c < columnCount(); ++c) {
        const QTableWidgetItem* title = horizontalHeaderItem(c);
        int widest = title && !title->text().isEmpty() ? horizontalHeader()->sectionSizeHint(c) : 0;
        for (int r = 0; r < rowCount(); ++r) {
            const QTableWidgetItem* it = item(r, c);
            if (!it || it->text().isEmpty()) continue;
            const int lines = rows[static_cast<std::size_t>(r)].size() > static_cast<std::size_t>(c)
                                  ? rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].maximumLines
                                  : 1;
            // Text that may wrap does not widen its column; it makes the row taller instead.
            if (lines > 1) continue;
            widest = std::max(widest, QFontMetrics(it->font()).horizontalAdvance(it->text()) + 14
                                          + (it->icon().isNull() ? 0 : iconSize().width() + 4));
        }
        // The last column's need is stored afresh, so it can shrink with new rows, while the other
        // columns only grow here.
        if (c + 1 == columnCount()) m_lastColumnNeeded = widest;
        else if (widest > columnWidth(c)) setColumnWidth(c, widest);
    }
    // Needed even when no width changed, since the line limits and the last column's need are new.
    fitLastColumn();
    setUpdatesEnabled(true);
}

QString ResultTable::cellText(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}
