#pragma once
// A read-only result table: fixed columns with an ideal starting width and a
// minimum the user cannot drag below, rows replaced in place (items are
// reused, so showing a new design does not rebuild the table). The last
// column fills the width left, never narrower than its minimum or its
// longest one-line text (the table scrolls instead), and rows with wrapping
// cells keep the height their lines need at the columns' current widths.
#include <QColor>
#include <QIcon>
#include <QString>
#include <QTableWidget>

#include <optional>
#include <utility>
#include <vector>

struct ResultColumn {
    QString title;
    int minimumWidth = 60;
    int idealWidth = 80;
};

struct ResultCell {
    ResultCell() = default;
    ResultCell(QString cellText) : text(std::move(cellText)) {}  // NOLINT: a plain text cell

    QString text;
    bool bold = false;
    bool secondary = false;           // the secondary text colour
    std::optional<QColor> colour;     // a colour of its own (wins over secondary)
    QIcon icon;
    int maximumLines = 1;             // the row grows to show up to this many lines
    bool monospacedDigits = false;
};

class ResultTable : public QTableWidget {
    Q_OBJECT
public:
    explicit ResultTable(std::vector<ResultColumn> columns, QWidget* parent = nullptr);

    // Replaces the rows; each row holds one cell per column.
    void setRows(const std::vector<std::vector<ResultCell>>& rows);

    // The text of a cell, for tests and accessibility.
    QString cellText(int row, int column) const;

    const std::vector<ResultColumn>& columns() const { return m_columns; }

protected:
    void updateGeometries() override;

private:
    void keepMinimum(int column, int oldSize, int newSize);
    void fitLastColumn();
    void fitRowHeights();

    std::vector<ResultColumn> m_columns;
    std::vector<std::vector<int>> m_cellLines;  // each cell's maximumLines
    int m_lastColumnNeeded = 0;
    int m_lineHeight = 0;
    bool m_fitting = false;
};
