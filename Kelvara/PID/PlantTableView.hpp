#pragma once
// A read-only table of plant records: the columns of a PlantTable with their
// widths, bold, wrapped (at most so many lines) and tinted cells.
#include "Kelvara/PID/PlantTables.hpp"

#include <QTableWidget>

class PlantTableView : public QTableWidget {
    Q_OBJECT
public:
    explicit PlantTableView(PlantTable table = {}, QWidget* parent = nullptr);

    const PlantTable& table() const { return m_table; }
    // Shows new rows (and columns); the user's column widths stay when the
    // columns are the same.
    void setTable(PlantTable table);

    // The colour of a tint on this table's palette; invalid for plain text.
    QColor tintColor(PlantTint tint) const;

private:
    void fitRows();

    PlantTable m_table;
};
