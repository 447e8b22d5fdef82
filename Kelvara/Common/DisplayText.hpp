#pragma once
// Texts of result values shared by the machine pages, the datasheets and the
// report. Numbers are written without the user's locale ("." always), and a
// value that could not be computed reads "—".
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>

#include <string_view>

// UTF-8 text of the engineering libraries as a QString.
QString qtext(std::string_view text);

// `value` with `decimals` decimals ("%.1f"); "—" when it is not finite.
QString fixedText(double value, int decimals);

// An SI value in the display unit of `quantity`: significant-digit text, a
// blank and the unit label ("100.00 bar", "295.6 °C", "— mm").
QString quantityText(double si, Quantity quantity, UnitSystem units, int digits);

// The value of one dimension row by its kind: lengths in mm or in (4
// significant digits), areas in mm² or in², angles in degrees, counts,
// ratios and text as they are. The one rule for dimension values on every
// page, datasheet and report.
QString valueText(const GeometryItem& item, UnitSystem units);
