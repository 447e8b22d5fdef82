#pragma once
// The "Part load" tab of the off-design page: the strategies to compare, the
// comparison's button and progress, cycle efficiency over load per strategy,
// a table of points per strategy and the "Inventory and tank" box. The tab
// keeps nothing: it is made afresh from the model and the cycle's plant.
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"
#include "OffDesign/OffDesignStudies.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "PlantDesign/RunParameters.hpp"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class OffDesignModel;
class QChart;
class QChartView;
class QCheckBox;
class QPushButton;

namespace PartLoadText {

// "low side 72 %", "bypass 30 %", "ΔP 12.5 bar" (a drop: psi in US customary), "speed 80 %".
QString control(ControlStrategy strategy, double controlValue, UnitSystem units);
// The seventh column: "Split / spool", "RC split", "Spool speed" or " ".
QString splitSpoolHeader(const OffDesignBasis& basis);
QString splitSpoolCell(const OffDesignPoint& point, const OffDesignBasis& basis);
// The nine cells of a point's row in its strategy's table.
// Flows and pressures in `units`.
QStringList row(const OffDesignPoint& point, ControlStrategy strategy, const OffDesignBasis& basis, UnitSystem units);
// Per element of the duty's masses: load, CO2 in the loop, CO2 in the tank.
// Masses in `units`.
std::vector<QStringList> tankRows(const OffDesignSolver::InventoryDuty& duty, UnitSystem units);
// "Inventory control moves … (see P&ID and Run Parameters → Inventory)."
// The mass and the tank volumes in `units`.
QString tankSentence(const OffDesignSolver::InventoryDuty& duty, const Inventory& inventory, UnitSystem units);
// Where the loop volumes come from.
QString volumeSource(const Inventory& inventory);

} // namespace PartLoadText

class PartLoadTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString introText = QStringLiteral(
        "Compares inventory control, turbine bypass, inlet throttling and variable speed from 100 % down to 30 % of "
        "design net power, holding the turbine inlet and compressor inlet temperatures. About 30–60 s.");

    PartLoadTab(OffDesignModel& model, const OffDesignBasis& basis, const std::optional<RunParameters>& plant,
                UnitSystem units = UnitSystem::si, QWidget* parent = nullptr);

    QCheckBox* strategyBox(ControlStrategy strategy) const;
    QPushButton* runButton() const { return m_run; }
    // Null while no strategy has results.
    QChart* chart() const { return m_chart; }

private:
    std::vector<QCheckBox*> m_boxes;
    QPushButton* m_run = nullptr;
    QChart* m_chart = nullptr;
};
