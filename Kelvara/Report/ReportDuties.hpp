#pragma once
// The texts of the report that set the designs of the other pages against the
// cycle the report shows: the duty each datasheet was designed for, and the
// rows of the equipment list.
#include "BraytonCycle/CycleResults.hpp"
#include "CompressorDesign/CompressorDesignRecord.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "HeatExchangers/HXRecords.hpp"
#include "PlantDesign/RunParameters.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>

#include <optional>
#include <vector>

struct DatasheetDuty {
    QString designedFor;   // "Designed for …": the flow, inlet and outlet the design took
    bool earlierCycle = false;
    QString reportedCycle; // the same figures of the reported cycle, when they differ

    // One paragraph for the datasheet page.
    QString text() const;
};

// A design belongs to an earlier cycle when its flow or a pressure differs
// from the reported cycle's by more than 0.5 %, or a temperature by more than 1 K.
DatasheetDuty expanderDuty(const TurbineDesign& design, const CycleResults& cycle, UnitSystem units);
DatasheetDuty compressorDuty(const CompressorDesign& design, const CycleResults& cycle, UnitSystem units);
DatasheetDuty exchangerDuty(const HXDesign& design, const CycleResults& cycle, UnitSystem units);

// Tag, equipment, service, rating, design pressure (gauge, as on the P&ID) and
// design temperature; "—" for a field that does not apply. With an expander
// design, X-101 names the turbine kind that design is.
std::vector<std::vector<QString>> equipmentRows(const RunParameters& plant, const std::optional<TurbineDesign>& turbine,
                                                UnitSystem units);
