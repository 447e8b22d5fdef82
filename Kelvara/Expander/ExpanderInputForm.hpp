#pragma once
#include <limits>
// The input column of the expander page: "Turbine type", "Duty", "Speed",
// the geometry of the chosen kind, "Material and calibration" and the
// Design button. Every control edits one field of the page model's inputs
// in place (SI inside, the page's units on screen); the form keeps no
// values of its own. Hidden rows keep their values. Return in a number row
// stores the typed value and then designs.
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class CycleModel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TurbineModel;

// A whole number stepped between bounds: "Nozzle vanes: 17" with − and +.
class CountStepper : public QWidget {
    Q_OBJECT
public:
    CountStepper(const QString& prefix, int minimum, int maximum, std::function<int()> get, std::function<void(int)> set,
                 QWidget* parent = nullptr);
    void refresh();
    QString text() const;
    QToolButton* downButton() const { return m_down; }
    QToolButton* upButton() const { return m_up; }

private:
    void step(int by);

    QString m_prefix;
    int m_minimum;
    int m_maximum;
    std::function<int()> m_get;
    std::function<void(int)> m_set;
    QLabel* m_label = nullptr;
    QToolButton* m_down = nullptr;
    QToolButton* m_up = nullptr;
};

class ExpanderInputForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString typeTitle = QStringLiteral("Turbine type");
    static inline const QString dutyTitle = QStringLiteral("Duty");
    static inline const QString speedTitle = QStringLiteral("Speed");
    static inline const QString radialInflowTitle = QStringLiteral("Radial inflow geometry");
    static inline const QString axialTitle = QStringLiteral("Axial stages");
    static inline const QString radialOutflowTitle = QStringLiteral("Radial-outflow stages");
    static inline const QString bucketTitle = QStringLiteral("Bucket wheel");
    static inline const QString materialTitle = QStringLiteral("Material and calibration");
    static inline const QString dutyHelpWithoutCycle = QStringLiteral("Solve a cycle on the Brayton Cycle page first");
    static inline const QString dutyHelpWithCycle = QStringLiteral("Expander inlet (state 3), exit pressure and CO₂ flow");

    // The title of the geometry group of a kind.
    static QString geometryTitle(TurbineKind kind);

    ExpanderInputForm(TurbineModel& model, CycleModel& cycle, UnitSystem units, QWidget* parent = nullptr);

    UnitSystem units() const { return m_units; }
    void setUnits(UnitSystem units);

    // Commits text typed into a row but not yet confirmed (before a design
    // started from the toolbar or the shortcut). False when some text was
    // not a number.
    bool commitPendingEdits();

    QGroupBox* section(const QString& title) const;
    // The row of that label in that section, or nullptr.
    NumberRow* row(const QString& sectionTitle, const QString& label) const;
    std::vector<NumberRow*> rows() const;

    QComboBox* kindPicker() const { return m_kind; }
    QLabel* kindSummary() const { return m_summary; }
    QPushButton* dutyButton() const { return m_duty; }
    QComboBox* speedPicker() const { return m_speed; }
    CountStepper* vaneStepper() const { return m_vanes; }
    // The stage stepper of the axial or of the radial-outflow group.
    CountStepper* stageStepper(TurbineKind kind) const;
    QCheckBox* holdInnerRadius() const { return m_holdInner; }
    QComboBox* materialPicker() const { return m_material; }
    QPushButton* designButton() const { return m_design; }

private:
    QGroupBox* addSection(const QString& title);
    NumberRow* addRow(QGroupBox* section, const QString& label, NumberBinding binding);
    // Typed values are held within [lo, hi] (SI) before they are stored:
    // the floors and ceilings lie inside the ranges the designers accept.
    NumberBinding converted(double TurbineInputs::*field, Quantity quantity, double lo = -inf, double hi = inf);
    NumberBinding plain(double TurbineInputs::*field, const QString& unit, double lo = -inf, double hi = inf);
    static constexpr double inf = std::numeric_limits<double>::infinity();
    void edit(const std::function<void(TurbineInputs&)>& change);
    void addStageRows(QGroupBox* section, bool outflow);
    void refresh();
    void refreshRunning();
    void refreshDuty();

    TurbineModel& m_model;
    CycleModel& m_cycle;
    UnitSystem m_units;
    int m_unitWidth = 58;

    QVBoxLayout* m_column = nullptr;
    std::vector<QGroupBox*> m_sections;
    std::vector<std::pair<QGroupBox*, NumberRow*>> m_rows;
    QComboBox* m_kind = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_duty = nullptr;
    QComboBox* m_speed = nullptr;
    NumberRow* m_fixedSpeed = nullptr;
    CountStepper* m_vanes = nullptr;
    CountStepper* m_axialStages = nullptr;
    CountStepper* m_outflowStages = nullptr;
    QWidget* m_holdInnerRow = nullptr;
    QCheckBox* m_holdInner = nullptr;
    NumberRow* m_innerRadius = nullptr;
    QComboBox* m_material = nullptr;
    QPushButton* m_design = nullptr;
};
