#pragma once
// The run-parameter tables of the P&ID page as plain text: their columns
// (title, minimum and ideal width in points, cell style) and one row of cell
// texts per record, in the order of the record list. Free of Qt, so the
// texts are tested and reused without a widget.
#include "EngineeringUnits/UnitSystem.hpp"
#include "PlantDesign/RunParameters.hpp"

#include <string>
#include <vector>

enum class PlantTint { plain, secondary, red, orange };

struct PlantColumn {
    std::string title;
    int minimumWidth = 60;
    int idealWidth = 80;
    bool bold = false;
    int lines = 1;  // the cell text wraps over at most this many lines
    PlantTint tint = PlantTint::plain;
};

struct PlantTable {
    std::vector<PlantColumn> columns;
    std::vector<std::vector<std::string>> rows;
};

// "—", the text of a value that is absent or not given.
inline const std::string plantDash = "—";

PlantTable equipmentTable(const std::vector<EquipmentItem>& items, UnitSystem units);
PlantTable lineTable(const std::vector<ProcessLine>& lines, UnitSystem units);
PlantTable instrumentTable(const std::vector<Instrument>& items, UnitSystem units);
PlantTable alarmTable(const std::vector<AlarmLimit>& items, UnitSystem units);
PlantTable reliefTable(const std::vector<ReliefValve>& items, UnitSystem units);
PlantTable controlValveTable(const std::vector<ControlValve>& valves, UnitSystem units);
PlantTable controlLoopTable(const std::vector<ControlLoop>& loops);
PlantTable inventoryTable(const std::vector<InventoryItem>& items, UnitSystem units);

// The five key figures of the inventory: title and value.
struct PlantFigure {
    std::string title;
    std::string value;
};
std::vector<PlantFigure> inventoryFigures(const Inventory& inventory, UnitSystem units);
// Where the loop volume comes from: designed exchangers or estimates.
std::string inventoryVolumeNote(const Inventory& inventory);
