#pragma once
// The user-editable options that steer the run-parameter design of a plant.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct PlantOptions {
    // Pipe length counted for every CO2 line in the inventory, m.
    double pipeLengthPerLine = 6;
    // Ambient temperature for the standstill settle-out pressure at design, K.
    double ambientDesign = 293.15;
    // Highest ambient temperature; the low-pressure design pressure must cover
    // the settle-out pressure at it, K.
    double ambientMax = 313.15;
    // Relative margin of the design pressure over the operating pressure.
    double designPressureMargin = 0.1;
    // Smallest margin of the design pressure over the operating pressure, Pa.
    double designPressureMinMargin = 350000;
    // Margin of the design temperature over the operating temperature, K.
    double designTemperatureMargin = 25;
    // Time in which the fill and let-down valves move the whole CO2 charge, s.
    double fillTime = 1800;
    // Pressure drop of the liquid utility control valves (cooling, heat source), Pa.
    double utilityValveDP = 100000;
    // CO2-side internal volumes of the heat exchangers by equipment tag
    // ("E-101" to "E-104"), m3: element 0 the first CO2 side (heater CO2 side,
    // recuperator high-pressure side, gas cooler CO2 side), element 1 a
    // recuperator's low-pressure side. Only volumes above zero count.
    std::map<std::string, std::vector<double>> componentVolumes;
    // CO2 mass that inventory control moves to reach the part load below, kg.
    std::optional<double> inventoryControlMass;
    // The part load (fraction of design load) the inventory-control mass belongs to.
    std::optional<double> inventoryControlLoad;
    // Design metal temperature of a fired heater's CO2 coil from the heater's
    // own design, K. Without one the coil takes the CO2 outlet temperature
    // plus the margin.
    std::optional<double> heaterMetalTemperature;

    // Field by field: a NaN field makes two records unequal (so a NaN option
    // rebuilds on every set), the volume tables compare by key whatever the
    // insertion order.
    bool operator==(const PlantOptions&) const = default;
};
