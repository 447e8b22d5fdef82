#pragma once
// The expander page's text exports: the design values as CSV and the
// meridional sketch as DXF, saved under a name made from the turbine kind
// ("Kelvara-Radial-inflow-RIT.csv"). Each returns the message for the page
// when the file could not be written; a cancelled dialog says nothing.
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>

#include <optional>

class QWidget;

// "Kelvara-" and the words of the kind's label joined by "-".
QString expanderExportName(const TurbineDesign& design);

std::optional<QString> exportExpanderCSV(const TurbineDesign& design, QWidget* parent);
std::optional<QString> exportExpanderDXF(const TurbineDesign& design, QWidget* parent);
