#pragma once
// The numbered state points of a solved cycle, one row per point, with
// temperature, pressure, enthalpy, entropy, density and phase in the chosen
// unit system. No selection, no sorting, no editing. The columns fit the
// table's width: long names are elided and shown whole in their tooltip.
#include "BraytonCycle/CycleResults.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <vector>

class StateTable : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int columnCount = 7;

    StateTable(std::vector<CycleStatePoint> states, UnitSystem units, QWidget* parent = nullptr);

    const std::vector<CycleStatePoint>& states() const { return m_states; }
    UnitSystem units() const { return m_units; }

    // Each rebuilds the table.
    void setStates(std::vector<CycleStatePoint> states);
    void setUnits(UnitSystem units);

    // "State", "T (°C)", "p (bar)", "h (kJ/kg)", "s (kJ/(kg·K))", "ρ (kg/m³)",
    // "Phase" in SI; the US customary unit labels otherwise.
    static QStringList headers(UnitSystem units);
    // The text of one cell: the name and the phase unchanged, numbers in
    // display units without their unit ("—" when not finite).
    static QString cellText(const CycleStatePoint& state, int column, UnitSystem units);
    // Narrowest and starting width of each column, in points.
    static int minimumWidth(int column);
    static int idealWidth(int column);

    // Sizes the six value columns to their text (never below their
    // minimum) and gives the rest of the width to the name column, which
    // stays at least at its minimum. Runs on every resize.
    void fitColumns();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    std::vector<CycleStatePoint> m_states;
    UnitSystem m_units;
};
