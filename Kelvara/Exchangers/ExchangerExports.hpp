#pragma once
// Saving one exchanger design: its design values and segments (CSV), a
// rendered picture of its 3-D model (PNG), the model as solid bodies (STEP)
// and as a triangle mesh (STL). Each asks where to save under the name
// "Kelvara-<role in lower case, spaces as hyphens>" and writes the file whole
// or not at all; a cancelled dialog writes nothing and says nothing, a failed
// write returns the message for the page's message line.
#include "HeatExchangers/HXRecords.hpp"

#include <QString>

#include <optional>

class QWidget;

// "Kelvara-gas-cooler", "Kelvara-ht-recuperator", ...
QString exchangerExportBase(HXRole role);
// "Brenmoor Kelvara HT recuperator, mm".
QString exchangerStlHeader(HXRole role);

std::optional<QString> exportExchangerCSV(const HXDesign& design, QWidget* parent);
std::optional<QString> exportExchangerPNG(const HXDesign& design, QWidget* parent);
std::optional<QString> exportExchangerSTEP(const HXDesign& design, QWidget* parent);
std::optional<QString> exportExchangerSTL(const HXDesign& design, QWidget* parent);
