#pragma once
// The key figures above the compressor page's tabs: shaft power, speed, tip
// diameter, pressure ratio, the two efficiencies, the cycle's assumed
// efficiency (only for a duty taken from the cycle), Ns / Ds and the
// two-phase margin, each a small tile in a grid that wraps with the width.
// Only the tip diameter follows the unit system.
#include "EngineeringUnits/UnitSystem.hpp"

#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class AdaptiveGridLayout;

class CompressorKPIs : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumnWidth = 128;

    using Tile = std::pair<QString, QString>;  // label, value

    explicit CompressorKPIs(QWidget* parent = nullptr);

    void setDesign(const CompressorDesign& d, UnitSystem units, std::optional<double> cycleEta);

    // The tiles of a design, in grid order.
    static std::vector<Tile> tiles(const CompressorDesign& d, UnitSystem units, std::optional<double> cycleEta);
    // (eulerWork + parasitic) × massFlow of the design point, W.
    static double shaftPower(const CompressorDesign& d);
    // The inducer's margin above the two-phase dome, a pressure difference
    // with one decimal ("0.9 bar", "13.1 psi").
    static QString marginText(double margin, UnitSystem units);

    const std::vector<Tile>& shown() const { return m_shown; }

private:
    AdaptiveGridLayout* m_grid = nullptr;
    std::vector<Tile> m_shown;
};
