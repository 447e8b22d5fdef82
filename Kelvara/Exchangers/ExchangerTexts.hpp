#pragma once
// Texts the exchanger page's views share: pressures and pressure drops for
// the key figures and stream tables, the value of a dimension row for the
// Sizing tab and the datasheet, and the unit system read from the stored
// setting. Locale-free; a value that could not be computed reads "—".
#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>

// From 10000 Pa up "%.2f bar", below (and for a value that is not a number) "%.0f Pa".
QString pressureText(double pascals);

// Lengths below 0.1 m in mm (2 decimals) or in (4 decimals), others in m
// (3 decimals) or ft (2 decimals); every other kind as the machine pages
// write it.
QString dimensionText(const GeometryItem& item, bool us);
