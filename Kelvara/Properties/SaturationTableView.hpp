#pragma once
// Saturated CO₂ from 217 K to 304 K: vapour pressure, densities, enthalpies,
// latent heat and entropies of the saturated liquid and vapour, in the
// chosen display units. The rows are solved once, the first time the table is
// shown; a change of units only re-labels and converts.
#include "CO2Properties/CO2.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <QGroupBox>

#include <vector>

class QTableWidget;

struct SaturationRow {
    double id = 0; // saturation temperature, K
    CO2Saturation sat;
};

class SaturationTableView : public QGroupBox {
    Q_OBJECT
public:
    explicit SaturationTableView(UnitSystem units, QWidget* parent = nullptr);

    // 217 K to 302 K in steps of 2.5 K, then 303, 303.5 and 304 K.
    static std::vector<double> temperatures();

    // Solves the rows unless they are already there.
    void loadRows();

    UnitSystem units() const { return m_units; }
    void setUnits(UnitSystem units);

    const std::vector<SaturationRow>& rows() const { return m_rows; }
    QTableWidget* table() const { return m_table; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();

    UnitSystem m_units;
    std::vector<SaturationRow> m_rows;
    QTableWidget* m_table = nullptr;
};
