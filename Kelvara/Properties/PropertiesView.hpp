#pragma once
// The CO₂ properties page: a state from one of six input pairs, its phase and
// properties in the chosen units, the state on a phase diagram and the
// saturation table. All values are held in SI units inside the page.
#include "CO2Properties/CO2.hpp"
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Common/PhaseDiagramView.hpp"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

class NumberRow;
class QAbstractButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SaturationTableView;

enum class InputPair {
    temperaturePressure,
    pressureEnthalpy,
    pressureEntropy,
    enthalpyEntropy,
    temperatureQuality,
    pressureQuality,
};

inline constexpr std::array<InputPair, 6> allInputPairs{
    InputPair::temperaturePressure, InputPair::pressureEnthalpy,   InputPair::pressureEntropy,
    InputPair::enthalpyEntropy,     InputPair::temperatureQuality, InputPair::pressureQuality};

std::string_view rawValue(InputPair pair);
std::optional<InputPair> inputPairFromRaw(std::string_view text);

// What a pair asks for and the values it starts from, in SI units.
struct InputPairInfo {
    QString firstLabel;
    Quantity firstQuantity;
    QString secondLabel;
    Quantity secondQuantity;
    double firstDefault;
    double secondDefault;
};
InputPairInfo inputPairInfo(InputPair pair);

// The state of a pair from its two SI values; throws the CO2Error of the solver.
CO2State solveInputPair(InputPair pair, double first, double second);

// One line of the results.
struct PropertyRow {
    QString id; // drawn new each time the list is built
    QString name;
    QString symbol;
    QString value;
    QString unit;
};

class PropertiesView : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesView(QWidget* parent = nullptr);

    // The rows shown for a state, in the given units.
    static std::vector<PropertyRow> propertyRows(const CO2State& state, UnitSystem units);
    // "Critical point: 30.9782 °C, 73.773 bar, 467.6 kg/m³" in the given units.
    static QString criticalPointText(UnitSystem units);
    // The method note; the reference state in the given units.
    static QString methodText(UnitSystem units);

    void calculate();
    void applyPairDefaults(InputPair pair);
    // Selects a pair as the picker does: loads its values and calculates.
    void setPair(InputPair pair);
    void setChartKind(ChartKind kind);

    InputPair pair() const { return m_pair; }
    double firstSI() const { return m_firstSI; }
    double secondSI() const { return m_secondSI; }
    const std::optional<CO2State>& result() const { return m_result; }
    // The error of the last calculation in the page's units; none after a success.
    std::optional<QString> errorMessage() const;
    ChartKind chartKind() const { return m_chartKind; }
    UnitSystem units() const;

    NumberRow* firstRow() const { return m_firstRow; }
    NumberRow* secondRow() const { return m_secondRow; }
    QPushButton* calculateButton() const { return m_calculate; }
    QComboBox* pairPicker() const { return m_pairPicker; }
    QString phaseLine() const;                  // "" while no result
    std::vector<PropertyRow> shownRows() const; // as on screen
    QString placeholderText() const;            // "" while a result is shown
    QLabel* errorLabel() const { return m_errorText; }
    QLabel* criticalPointLabel() const { return m_critical; }
    PhaseDiagramView* phaseDiagram() const { return m_diagram; }
    SaturationTableView* saturationTable() const { return m_saturation; }

private:
    void buildInputRows();
    void refreshUnits();
    void showResults();

    InputPair m_pair = InputPair::temperaturePressure;
    double m_firstSI = 823.15;
    double m_secondSI = 25e6;
    std::optional<CO2State> m_result;
    std::optional<UnitMessage> m_error; // numbers typed, shown in the page's units
    ChartKind m_chartKind = ChartKind::pressureEnthalpy;

    QComboBox* m_pairPicker = nullptr;
    QVBoxLayout* m_inputLayout = nullptr;
    NumberRow* m_firstRow = nullptr;
    NumberRow* m_secondRow = nullptr;
    QPushButton* m_calculate = nullptr;
    QWidget* m_errorLine = nullptr;
    QLabel* m_errorText = nullptr;
    QLabel* m_critical = nullptr;
    QLabel* m_method = nullptr;
    QWidget* m_resultsHost = nullptr;
    QVBoxLayout* m_resultsLayout = nullptr;
    QLabel* m_placeholder = nullptr;
    QLabel* m_phaseLabel = nullptr;
    QGridLayout* m_grid = nullptr;
    std::vector<PropertyRow> m_rowsShown;
    std::array<QAbstractButton*, 2> m_chartButtons{};
    std::array<QAbstractButton*, 2> m_unitButtons{};
    PhaseDiagramView* m_diagram = nullptr;
    SaturationTableView* m_saturation = nullptr;
};
