#pragma once
// The checks of a machine or exchanger design, one row each in the
// designer's order: a status symbol (green check when passed, orange
// warning otherwise), the check, its value (bold), its limit and a note of
// up to three lines.
#include "Kelvara/Common/ResultTable.hpp"

#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <vector>

class ChecksTable : public ResultTable {
    Q_OBJECT
public:
    static inline const QColor passColour{40, 160, 60};
    static inline const QColor reviewColour{235, 120, 0};
    static constexpr int noteLines = 3;

    explicit ChecksTable(QWidget* parent = nullptr);
    // Values, limits and notes in `units` where a check carries its numbers.
    void setChecks(const std::vector<MechanicalCheck>& checks, UnitSystem units = UnitSystem::si);

    // The status symbol's name of a check.
    static QString symbolName(bool ok);
};
