#pragma once
// The "Stations" tab of the compressor page: one row per meanline station
// from the inlet to the volute exit with radius, static state, velocities,
// speed of sound and Mach number in the page's units.
#include "Kelvara/Common/ResultTable.hpp"

#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <vector>

class CompressorStationTable : public ResultTable {
    Q_OBJECT
public:
    explicit CompressorStationTable(QWidget* parent = nullptr);
    void setStations(const std::vector<TurbineStation>& stations, UnitSystem units);

    // The cell texts of each station, in column order.
    static std::vector<std::vector<QString>> rows(const std::vector<TurbineStation>& stations, UnitSystem units);
};
