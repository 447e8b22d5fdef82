/*
 * Turns a design's dimension items into three-column rows for ResultTable, with the group marked
 * secondary and the value bold.
 */
#include "Kelvara/Common/GeometryTable.hpp"

#include "Kelvara/Common/DisplayText.hpp"

GeometryTable::GeometryTable(QWidget* parent)
    : ResultTable({{QStringLiteral("Part"), 80, 110}, {QStringLiteral("Dimension"), 200, 300}, {QStringLiteral("Value"), 90, 130}},
                  parent)
{
    setObjectName(QStringLiteral("geometryTable"));
}

GeometryTable::GeometryTable(std::vector<ResultColumn> columns, QWidget* parent) : ResultTable(std::move(columns), parent)
{
    setObjectName(QStringLiteral("geometryTable"));
}

// Neither the items nor the units are kept here, so a switch of units shows only after another
// call; an empty list passes no rows to setRows.
void GeometryTable::setItems(const std::vector<GeometryItem>& items, UnitSystem units)
{
    std::vector<std::vector<ResultCell>> rows;
    rows.reserve(items.size());
    for (const GeometryItem& item : items) {
        ResultCell part{qtext(item.group)};
        part.secondary = true;
        ResultCell value{valueText(item, units)};
        value.bold = true;
        value.monospacedDigits = true;
        rows.push_back({part, ResultCell{qtext(item.name)}, value});
    }
    setRows(rows);
}
