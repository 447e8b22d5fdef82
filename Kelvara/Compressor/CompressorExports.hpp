#pragma once
// The compressor page's exports: the design values and map as CSV, the
// meridional sketch as DXF, and the impeller as a PNG picture, a STEP model
// and an STL mesh. Each asks where to save, writes the file whole or not at
// all, and returns the message for the page's message line when the write
// failed; a cancelled dialog writes nothing and says nothing. The CSV, DXF
// and PNG contents are made before the dialog (a picture that cannot be made
// opens none), the STEP text after it, with the file name chosen.
#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QString>

#include <optional>

class QWidget;

inline const QString compressorStlHeader = QStringLiteral("Brenmoor Kelvara compressor impeller, mm");

std::optional<QString> exportCompressorCSV(const CompressorDesign& design, QWidget* parent);
std::optional<QString> exportCompressorDXF(const CompressorDesign& design, QWidget* parent);
std::optional<QString> exportImpellerPNG(const CompressorDesign& design, QWidget* parent);
std::optional<QString> exportImpellerSTEP(const CompressorDesign& design, QWidget* parent);
std::optional<QString> exportImpellerSTL(const CompressorDesign& design, QWidget* parent);
