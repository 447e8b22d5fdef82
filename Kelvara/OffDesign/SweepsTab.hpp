#pragma once
// The "Sweeps" tab of the off-design page: the variable, its range and the
// number of points, "Run sweep", net power and efficiency over the variable
// and a table of every swept point. The points are shown through the
// variable they were computed with; the range fields through the variable
// chosen now.
#include "EngineeringUnits/UnitSystem.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"

#include <QString>
#include <QStringList>
#include <QWidget>

class NumberRow;
class OffDesignModel;
class QChart;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace SweepText {

// SI value -> display value: percent of design flow, or the temperature in
// the unit system.
double displayValue(OffDesignVariable variable, UnitSystem units, double si);
// Display value -> SI value.
double siValue(OffDesignVariable variable, UnitSystem units, double shown);
// "%" or the temperature unit.
QString unit(OffDesignVariable variable, UnitSystem units);
// The picker's title of a variable ("Turbine inlet temperature" for the
// heat-source temperature of a fired plant).
QString title(OffDesignVariable variable, bool fired);
// The text shown while no swept point converged.
QString description(OffDesignVariable variable, bool fired);
// The nine cells of a point's table row.
QStringList row(const OffDesignPoint& point, OffDesignVariable variable, UnitSystem units);

} // namespace SweepText

class SweepsTab : public QWidget {
    Q_OBJECT
public:
    SweepsTab(OffDesignModel& model, const OffDesignBasis& basis, UnitSystem units, QWidget* parent = nullptr);

    QComboBox* variablePicker() const { return m_picker; }
    NumberRow* fromField() const { return m_from; }
    NumberRow* toField() const { return m_to; }
    QSpinBox* stepper() const { return m_steps; }
    QPushButton* runButton() const { return m_run; }
    // Null while no swept point converged.
    QChart* powerChart() const { return m_power; }
    QChart* efficiencyChart() const { return m_efficiency; }

private:
    QComboBox* m_picker = nullptr;
    NumberRow* m_from = nullptr;
    NumberRow* m_to = nullptr;
    QSpinBox* m_steps = nullptr;
    QPushButton* m_run = nullptr;
    QChart* m_power = nullptr;
    QChart* m_efficiency = nullptr;
};
