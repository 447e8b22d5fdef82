#pragma once
// A design's dimension rows ("Part", "Dimension", "Value") in the order the
// designer wrote them, values by GeometryItem kind in the page's units.
#include "Kelvara/Common/ResultTable.hpp"

#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <vector>

class GeometryTable : public ResultTable {
    Q_OBJECT
public:
    explicit GeometryTable(QWidget* parent = nullptr);
    // The same rows under columns of other widths ("Part", "Dimension", "Value").
    explicit GeometryTable(std::vector<ResultColumn> columns, QWidget* parent = nullptr);
    void setItems(const std::vector<GeometryItem>& items, UnitSystem units);
};
