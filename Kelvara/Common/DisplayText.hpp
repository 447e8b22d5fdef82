#pragma once
// Texts of result values shared by the machine pages, the datasheets and the
// report. Numbers are written without the user's locale ("." always), and a
// value that could not be computed reads "—".
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitMessage.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>

#include <exception>
#include <string_view>

// UTF-8 text of the engineering libraries as a QString.
QString qtext(std::string_view text);

// An engine message (a warning, an error) with its numbers in `units`.
QString messageText(const UnitMessage& message, UnitSystem units);

// The message of a failed calculation for a page in `units`: the engine's
// typed errors read in the page's units, any other error as its what().
QString errorText(const std::exception& error, UnitSystem units);

// `value` with `decimals` decimals ("%.1f"); "—" when it is not finite.
QString fixedText(double value, int decimals);

// An SI value in the display unit of `quantity`: significant-digit text, a
// blank and the unit label ("100.00 bar", "295.6 °C", "— mm").
QString quantityText(double si, Quantity quantity, UnitSystem units, int digits);

// A cycle's high and low pressure in whole display units: "248 / 88 bar",
// "3594 / 1272 psia".
QString pressurePairText(double high, double low, UnitSystem units);

// A pressure drop: in SI from 10000 Pa up "%.2f bar", below "%.0f Pa"; in US
// customary psi (a difference, never psia) to three significant digits.
QString pressureDropText(double pascals, UnitSystem units);
// Two drops side by side ("hot / cold") in the one unit the larger of them
// takes: "0.10 / 0.69 bar", "1.45 / 10.0 psi".
QString pressureDropPairText(double first, double second, UnitSystem units);

// The value of one dimension row by its kind: lengths in mm or in (4
// significant digits), areas in mm² or in², angles in degrees, counts,
// ratios as they are, text rows in `units` when they carry their numbers. The one rule for dimension values on every
// page, datasheet and report.
QString valueText(const GeometryItem& item, UnitSystem units);
