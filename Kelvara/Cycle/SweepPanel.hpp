#pragma once
// The "Sweep" box under the cycle results: choose the swept input, its range
// and the number of points, run the cycle model's sweep and watch net power
// and cycle efficiency grow point by point in two charts. Everything it shows
// and edits lives in the cycle model.
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

#include <QString>
#include <QWidget>

#include <optional>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class SweepPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumSteps = 2;
    static constexpr int maximumSteps = 15;
    static constexpr int chartHeight = 240;

    SweepPanel(CycleModel& model, UnitSystem units, QWidget* parent = nullptr);

    UnitSystem units() const { return m_units; }
    void setUnits(UnitSystem units);

    // Display quantity of the swept input: pressure for the maximum
    // pressure, temperature otherwise.
    static Quantity quantity(SweepVariable variable);
    // Sets the range for a newly chosen variable from the edited inputs:
    // heat source T_hot_in − 60 K … + 60 K, cooling T_cool_in − 10 K … + 15 K,
    // maximum pressure 15 … 30 MPa.
    static void resetRange(CycleModel& model, SweepVariable variable);
    // "Heat-source temperature (°C)" and the like.
    static QString axisTitle(SweepVariable variable, UnitSystem units);

    // Locale number text of a range field (1 to 6 significant digits) and
    // its reading; text that is not a number gives none.
    static QString rangeText(double display);
    static std::optional<double> parseRange(const QString& text);

    QComboBox* variablePicker() const { return m_variable; }
    QSpinBox* stepsStepper() const { return m_steps; }
    QLineEdit* fromField() const { return m_from; }
    QLineEdit* toField() const { return m_to; }
    QLabel* fromUnit() const { return m_fromUnit; }
    QLabel* toUnit() const { return m_toUnit; }
    QPushButton* runButton() const { return m_run; }
    QProgressBar* progressBar() const { return m_progress; }
    // The two charts' box; hidden while the sweep holds no point.
    QWidget* charts() const { return m_charts; }
    QChart* powerChart() const { return m_powerChart; }
    QChart* efficiencyChart() const { return m_efficiencyChart; }

private:
    void variableChosen(int index);
    void commitRange(QLineEdit* field, bool from);
    void refreshVariable();
    void refreshRange();
    void refreshSteps();
    void refreshRunState();
    void refreshCharts();

    CycleModel& m_model;
    UnitSystem m_units;

    QComboBox* m_variable = nullptr;
    QSpinBox* m_steps = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLabel* m_fromUnit = nullptr;
    QLabel* m_toUnit = nullptr;
    QPushButton* m_run = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_charts = nullptr;
    QChartView* m_powerView = nullptr;
    QChartView* m_efficiencyView = nullptr;
    QChart* m_powerChart = nullptr;
    QChart* m_efficiencyChart = nullptr;
};
