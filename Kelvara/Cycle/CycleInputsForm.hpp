#pragma once
// The input column of the cycle page: the sections "Project", "Heat source",
// "Cooling", "Cycle", "Machines" and "Drivetrain and electrical", in that
// order, each a titled box. Every field edits the shared cycle model in
// place; values stay in SI (or the fraction or percentage the field holds)
// and only the rows convert, into the unit system given. Return in any
// number row starts the model's calculation; pickers, toggles and text fields
// only store their value.
#include "BraytonCycle/CycleInputs.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Common/NumberRow.hpp"

#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CycleModel;
class HeatSourceInputs;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class CycleInputsForm : public QWidget {
    Q_OBJECT
public:
    // Section titles, in column order.
    static inline const QString projectTitle = QStringLiteral("Project");
    static inline const QString heatSourceTitle = QStringLiteral("Heat source");
    static inline const QString coolingTitle = QStringLiteral("Cooling");
    static inline const QString cycleTitle = QStringLiteral("Cycle");
    static inline const QString machinesTitle = QStringLiteral("Machines");
    static inline const QString drivetrainTitle = QStringLiteral("Drivetrain and electrical");

    CycleInputsForm(CycleModel& model, UnitSystem units, QWidget* parent = nullptr);

    UnitSystem units() const { return m_units; }
    // Shows every row in the new units; the stored values stay untouched.
    void setUnits(UnitSystem units);

    // Commits text typed into any row but not yet confirmed, as leaving the
    // field would. Call it before a calculation started from elsewhere (the
    // toolbar, a shortcut) so that it sees what the user typed. Returns false
    // when some typed text was not a number (that row keeps its value).
    bool commitPendingEdits();

    // The column's stack (spacing 14, margins 16): the page appends its
    // Calculate button here.
    QVBoxLayout* columnLayout() const { return m_column; }

    // The box of a section, by its title; nullptr for another title.
    QGroupBox* section(const QString& title) const;
    // The number row of that label in that section, or nullptr.
    NumberRow* row(const QString& sectionTitle, const QString& label) const;
    // Every number row of the column, heat source included.
    std::vector<NumberRow*> rows() const;

    HeatSourceInputs* heatSource() const { return m_heatSource; }
    QLineEdit* projectField() const { return m_project; }
    QLineEdit* customerField() const { return m_customer; }
    QComboBox* coolFluidPicker() const { return m_coolFluid; }
    QComboBox* layoutPicker() const { return m_layout; }
    QComboBox* cycleTypePicker() const { return m_cycleType; }
    QComboBox* expanderPicker() const { return m_expander; }
    // "Typical <range>. <note>" of the chosen expander.
    QLabel* expanderCaption() const { return m_expanderCaption; }

    // The efficiency (per cent) the expander row shows while none is
    // entered: the catalogue default of that expander, or 80 without one.
    static double defaultExpanderEfficiency(const std::string& expanderName);
    static QString expanderCaptionText(const std::string& expanderName);

private:
    QGroupBox* addSection(const QString& title);
    NumberRow* addRow(QGroupBox* section, const QString& label, NumberBinding binding);
    NumberBinding inputsUnitBinding(double CycleInputs::*field, Quantity quantity);
    NumberBinding inputsPlainBinding(double CycleInputs::*field, const QString& unit);
    NumberBinding inputsOptionalBinding(std::optional<double> CycleInputs::*field, double defaultValue,
                                        const QString& unit);
    void buildProject(QGroupBox* section);
    void buildCooling(QGroupBox* section);
    void buildCycle(QGroupBox* section);
    void buildMachines(QGroupBox* section);
    void buildDrivetrain(QGroupBox* section);
    void refresh();

    CycleModel& m_model;
    UnitSystem m_units;
    QVBoxLayout* m_column = nullptr;

    std::vector<QGroupBox*> m_sections;
    std::map<QGroupBox*, QVBoxLayout*> m_sectionLayouts;
    std::vector<std::pair<QGroupBox*, NumberRow*>> m_rows;
    HeatSourceInputs* m_heatSource = nullptr;
    QLineEdit* m_project = nullptr;
    QLineEdit* m_customer = nullptr;
    QComboBox* m_coolFluid = nullptr;
    NumberRow* m_coolCpRow = nullptr;
    QComboBox* m_layout = nullptr;
    QComboBox* m_cycleType = nullptr;
    NumberRow* m_effectivenessRow = nullptr;
    QComboBox* m_expander = nullptr;
    QLabel* m_expanderCaption = nullptr;
};
