#include "Kelvara/Common/ResultTable.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QHeaderView>

#include <algorithm>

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
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(10);
    for (int i = 0; i < columnCount(); ++i) setColumnWidth(i, m_columns[static_cast<std::size_t>(i)].idealWidth);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &ResultTable::keepMinimum);
    m_lineHeight = fontMetrics().lineSpacing();
    verticalHeader()->setDefaultSectionSize(m_lineHeight + 10);
}

void ResultTable::keepMinimum(int column, int, int newSize)
{
    const int minimum = m_columns.at(static_cast<std::size_t>(column)).minimumWidth;
    if (newSize < minimum) horizontalHeader()->resizeSection(column, minimum);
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
    for (int r = 0; r < rowCount(); ++r) {
        int lines = 1;
        const std::vector<ResultCell>& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < columnCount(); ++c) {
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
            if (cell.maximumLines > 1 && !cell.text.isEmpty()) {
                const int width = std::max(20, columnWidth(c) - 8);
                const int needed = fontMetrics().boundingRect(0, 0, width, 10000, Qt::TextWordWrap, cell.text).height()
                                   / std::max(1, m_lineHeight);
                lines = std::max(lines, std::min(cell.maximumLines, std::max(1, needed)));
            }
        }
        setRowHeight(r, lines * m_lineHeight + 10);
    }
    // A column starts at its ideal width and grows to show its longest
    // one-line text whole; it never shrinks under the user's hand.
    for (int c = 0; c + 1 < columnCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < rowCount(); ++r) {
            const QTableWidgetItem* it = item(r, c);
            if (!it || it->text().isEmpty()) continue;
            const int lines = rows[static_cast<std::size_t>(r)].size() > static_cast<std::size_t>(c)
                                  ? rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].maximumLines
                                  : 1;
            if (lines > 1) continue;
            widest = std::max(widest, QFontMetrics(it->font()).horizontalAdvance(it->text()) + 14
                                          + (it->icon().isNull() ? 0 : iconSize().width() + 4));
        }
        if (widest > columnWidth(c)) setColumnWidth(c, widest);
    }
    setUpdatesEnabled(true);
}

QString ResultTable::cellText(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}
