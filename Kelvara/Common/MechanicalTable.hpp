#pragma once
// A design's mechanical first checks: a status symbol (green check when
// passed, orange warning otherwise), "Check", "Value", "Limit" and "Note",
// texts exactly as the designer wrote them, in its order.
#include "Kelvara/Common/ResultTable.hpp"

#include "TurbineDesign/TurbineRecords.hpp"

#include <vector>

class MechanicalTable : public ResultTable {
    Q_OBJECT
public:
    static inline const QColor passColour{40, 160, 60};
    static inline const QColor reviewColour{235, 120, 0};

    explicit MechanicalTable(QWidget* parent = nullptr);
    void setChecks(const std::vector<MechanicalCheck>& checks);
};
