/*
 * Turns a compressor design into the bytes of one file format, asks for a path and passes both to
 * a shared write step. An empty result means that there is nothing to report, which covers a
 * finished write as well as a cancelled dialog; a text is a failure message ready to show. The
 * functions keep no state between calls and only read the design.
 */
#include "Kelvara/Compressor/CompressorExports.hpp"

#include "Kelvara/Common/RotorScene.hpp"
#include "Kelvara/Common/SaveDialog.hpp"

#include "CompressorDesign/CompressorCSV.hpp"
#include "CompressorDesign/ImpellerModelBuilder.hpp"
#include "TurbineDesign/DXFWriter.hpp"
#include "MachineCommon/StlWriter.hpp"

#include <QFileInfo>

namespace {

// The reason from writeFileAtomically is present only on failure; it is joined with the path into
// the message the user sees.
std::optional<QString> write(const QString& path, const QByteArray& bytes)
{
    if (auto reason = writeFileAtomically(path, bytes)) return saveFailureMessage(path, *reason);
    return std::nullopt;
}

} // namespace

std::optional<QString> exportCompressorCSV(const CompressorDesign& design, QWidget* parent)
{
    const QByteArray text = QByteArray::fromStdString(csvReport(design));
    const auto path = chooseSaveLocation(parent, {QStringLiteral("Kelvara-compressor.csv"), QStringLiteral("CSV table (*.csv)")});
    if (!path) return std::nullopt;
    return write(*path, text);
}

std::optional<QString> exportCompressorDXF(const CompressorDesign& design, QWidget* parent)
{
    const QByteArray text = QByteArray::fromStdString(ProfileDXF::dxf(design.profile));
    const auto path = chooseSaveLocation(parent, {QStringLiteral("Kelvara-compressor.dxf"), QStringLiteral("DXF drawing (*.dxf)")});
    if (!path) return std::nullopt;
    return write(*path, text);
}

std::optional<QString> exportImpellerPNG(const CompressorDesign& design, QWidget* parent)
{
    // The picture is made before the dialog: whatever the 3-D view shows,
    // the file is the default view at 1600 × 1200 on white.
    const std::optional<QImage> image = RotorScene::snapshot(displayMesh(design), Qt::white, 1600, 1200);
    if (!image) return std::nullopt;
    // A failed encoding ends here with the same empty result as a cancel, before a dialog is
    // opened.
    const std::optional<QByteArray> png = RotorScene::pngData(*image);
    if (!png) return std::nullopt;
    const auto path = chooseSaveLocation(parent, {QStringLiteral("Kelvara-impeller.png"), QStringLiteral("PNG image (*.png)")});
    if (!path) return std::nullopt;
    return write(*path, *png);
}

std::optional<QString> exportImpellerSTEP(const CompressorDesign& design, QWidget* parent)
{
    const auto path = chooseSaveLocation(parent, {QStringLiteral("Kelvara-impeller.step"), QStringLiteral("STEP file (*.step *.stp)")});
    if (!path) return std::nullopt;
    // The file carries the name the user finally chose.
    const std::string text = stepText(design, QFileInfo(*path).fileName().toStdString());
    return write(*path, QByteArray::fromStdString(text));
}

std::optional<QString> exportImpellerSTL(const CompressorDesign& design, QWidget* parent)
{
    const auto path = chooseSaveLocation(parent, {QStringLiteral("Kelvara-impeller.stl"), QStringLiteral("STL mesh (*.stl)")});
    if (!path) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // The mesh has to become STL bytes before the disk is touched. An StlError therefore leaves no
    // file behind and is reported in the same form as a failed write.
    try {
        bytes = stlData(compressorStlHeader.toStdString(), displayMesh(design));
    } catch (const StlError& error) {
        return saveFailureMessage(*path, QString::fromUtf8(error.what()));
    }
    // QByteArray copies the bytes, so the vector may end with this function; the cast only changes
    // the pointer type from unsigned bytes to char.
    return write(*path, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}
