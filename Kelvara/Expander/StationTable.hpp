#pragma once
// The "Stations" tab: one row per meanline station with radius, static
// pressure, temperature and density, the three velocities, the flow angles
// and the Mach numbers in the page's unit system.
#include "Kelvara/Common/ResultTable.hpp"

#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <vector>

class StationTable : public ResultTable {
    Q_OBJECT
public:
    // The ten cell texts of one station.
    static std::vector<QString> cells(const TurbineStation& station, UnitSystem units);

    explicit StationTable(QWidget* parent = nullptr);
    void setStations(const std::vector<TurbineStation>& stations, UnitSystem units);
};
