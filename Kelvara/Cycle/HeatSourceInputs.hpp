#pragma once
// The "Heat source" section of the cycle inputs: a heating fluid given by its
// flow rate or by the heat it offers (with its return temperature), or a
// natural-gas burner firing the CO₂ heater, with its fuel composition and a
// preview of the combustion figures. Edits the shared cycle model directly;
// only Return in a number row starts a calculation.
#include "BraytonCycle/Combustion.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Common/NumberRow.hpp"

#include <QString>
#include <QWidget>

#include <vector>

class CycleModel;
class DisclosureGroup;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;

class HeatSourceInputs : public QWidget {
    Q_OBJECT
public:
    HeatSourceInputs(CycleModel& model, UnitSystem units, QWidget* parent = nullptr);

    UnitSystem units() const { return m_units; }
    // Shows every row in the new units; the stored values stay untouched.
    void setUnits(UnitSystem units);

    // The number row of that label in either form, or nullptr.
    NumberRow* row(const QString& label) const;

    // "LHV %.2f MJ/kg · air/fuel %.1f · flame %.0f °C (no preheat)" for the
    // burner settings, with the combustion air entering at its own
    // temperature.
    static QString combustionPreview(const FiredHeaterSpec& burnerSettings);

    // The note under the heating-fluid form: that of the fluid for the
    // entered specific heat and inlet temperature, so that pressurized water
    // names the pressure level the inlet temperature needs.
    static QString fluidNote(const QString& fluidName, double cp, double inletTemperature,
                             UnitSystem units = UnitSystem::si);

    QWidget* heatingFluidForm() const { return m_fluidForm; }
    QWidget* firedHeaterForm() const { return m_firedForm; }
    QAbstractButton* heatingFluidButton() const { return m_fluidButton; }
    QAbstractButton* burnerButton() const { return m_burnerButton; }
    QComboBox* fluidPicker() const { return m_fluidPicker; }
    QComboBox* specifyPicker() const { return m_specifyPicker; }
    QCheckBox* returnTemperatureToggle() const { return m_returnToggle; }
    DisclosureGroup* fuelGroup() const { return m_fuelGroup; }
    QLabel* noteLabel() const { return m_note; }
    QLabel* previewLabel() const { return m_preview; }

private:
    NumberRow* addRow(const QString& label, NumberBinding binding);
    NumberBinding firedUnitBinding(double FiredHeaterSpec::*field, Quantity quantity);
    NumberBinding firedPercentBinding(double FiredHeaterSpec::*field, double upperPercent, const QString& unit);
    NumberBinding fuelBinding(double FuelGas::*field);
    void refresh();

    CycleModel& m_model;
    UnitSystem m_units;
    bool m_burnerShown = false;

    QAbstractButton* m_fluidButton = nullptr;
    QAbstractButton* m_burnerButton = nullptr;
    QWidget* m_fluidForm = nullptr;
    QWidget* m_firedForm = nullptr;
    QComboBox* m_fluidPicker = nullptr;
    QComboBox* m_specifyPicker = nullptr;
    QCheckBox* m_returnToggle = nullptr;
    NumberRow* m_availableHeatRow = nullptr;
    NumberRow* m_flowRow = nullptr;
    NumberRow* m_returnRow = nullptr;
    NumberRow* m_cpRow = nullptr;
    QLabel* m_note = nullptr;
    DisclosureGroup* m_fuelGroup = nullptr;
    QLabel* m_preview = nullptr;
    std::vector<NumberRow*> m_rows;
};
