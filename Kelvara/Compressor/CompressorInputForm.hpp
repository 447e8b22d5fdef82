#pragma once
#include <limits>
// The input column of the compressor page: "Duty" (which machine, the button
// that takes its duty from the solved cycle, inlet state, exit pressure and
// flow), "Speed", "Impeller and diffuser" and "Material and calibration",
// then the Design button. Every control edits the page model's inputs at
// once; quantities are shown in the page's units and stored in SI. Return in
// a number row stores the number and starts a design, even while one runs.
// The form sets no limits: the designer rejects what it cannot design.
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Common/NumberRow.hpp"

#include "CompressorDesign/CompressorInputs.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class CompressorModel;
class CycleModel;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

class CompressorInputForm : public QWidget {
    Q_OBJECT
public:
    static inline const QString dutyTitle = QStringLiteral("Duty");
    static inline const QString speedTitle = QStringLiteral("Speed");
    static inline const QString impellerTitle = QStringLiteral("Impeller and diffuser");
    static inline const QString materialTitle = QStringLiteral("Material and calibration");
    static inline const QString takeDutyText = QStringLiteral("Take duty from Brayton Cycle");
    static inline const QString takeDutyHelpWithout = QStringLiteral("Solve a cycle on the Brayton Cycle page first");
    static inline const QString takeDutyHelpWith = QStringLiteral("Compressor inlet state, high pressure and CO₂ flow");
    static inline const QString suctionPeakHelp = QStringLiteral(
        "The suction-peak factor sets how far the local blade-surface velocity rises above the inducer shroud "
        "relative velocity for the two-phase check.");
    static constexpr int labelWidth = 140;
    static constexpr int unitWidth = 58;
    static constexpr int minimumBlades = 5;
    static constexpr int maximumBlades = 24;

    CompressorInputForm(CompressorModel& model, CycleModel& cycle, UnitSystem units, QWidget* parent = nullptr);

    UnitSystem units() const { return m_units; }
    // Shows the converted rows in the new units; stored values stay.
    void setUnits(UnitSystem units);

    // Stores text typed into a row but not yet committed (before a design
    // started from the toolbar or the shortcut).
    bool commitPendingEdits();

    // The number row with this label, or nullptr.
    NumberRow* row(const QString& label) const;
    QGroupBox* section(const QString& title) const;
    QAbstractButton* dutySegment(CompressorInputs::Duty duty) const;
    QPushButton* takeDutyButton() const { return m_takeDuty; }
    QComboBox* speedModePicker() const { return m_speedMode; }
    QSpinBox* bladeStepper() const { return m_blades; }
    QCheckBox* splittersToggle() const { return m_splitters; }
    QComboBox* materialPicker() const { return m_material; }
    QPushButton* designButton() const { return m_design; }

private:
    QVBoxLayout* addSection(const QString& title);
    NumberRow* addRow(QVBoxLayout* layout, const QString& label, NumberBinding binding);
    // Typed values are held within [lo, hi] (SI) before they are stored:
    // the floors and ceilings lie inside the ranges the designer accepts.
    NumberBinding converted(double CompressorInputs::*field, Quantity quantity, double lo = -inf, double hi = inf);
    NumberBinding direct(double CompressorInputs::*field, const QString& unit, double lo = -inf, double hi = inf);
    static constexpr double inf = std::numeric_limits<double>::infinity();
    void edit(const std::function<void(CompressorInputs&)>& change);
    void refresh();
    void refreshCycle();
    void refreshRunning();

    CompressorModel& m_model;
    CycleModel& m_cycle;
    UnitSystem m_units;

    QVBoxLayout* m_column = nullptr;
    std::vector<QGroupBox*> m_sections;
    std::vector<NumberRow*> m_rows;
    QAbstractButton* m_mainSegment = nullptr;
    QAbstractButton* m_recompressorSegment = nullptr;
    QPushButton* m_takeDuty = nullptr;
    QComboBox* m_speedMode = nullptr;
    NumberRow* m_rpmRow = nullptr;
    QSpinBox* m_blades = nullptr;
    QCheckBox* m_splitters = nullptr;
    QComboBox* m_material = nullptr;
    QPushButton* m_design = nullptr;
};
