/*
 * Each export goes the same way: get the rotor data from the design, ask for a location, then pass
 * the finished bytes to write(). A step that yields nothing ends the export with an empty result,
 * which is also what a successful save returns, so a caller learns of nothing but a failed write.
 * The picture and the STL mesh both start from displayMesh, the STEP file from the builder's own
 * solid description.
 */
#include "Kelvara/Expander/RotorExports.hpp"

#include "Kelvara/Common/RotorScene.hpp"
#include "Kelvara/Common/SaveDialog.hpp"

#include "TurbineDesign/RotorModelBuilder.hpp"
#include "MachineCommon/StepWriter.hpp"
#include "MachineCommon/StlWriter.hpp"

#include <QFileInfo>

namespace {

std::optional<QString> write(const QString& path, const QByteArray& bytes)
{
    // A value from writeFileAtomically is the reason for a failure, so a filled result here means
    // the file was not written.
    if (auto reason = writeFileAtomically(path, bytes)) return saveFailureMessage(path, *reason);
    return std::nullopt;
}

} // namespace

QString rotorStlHeader(const TurbineDesign& design)
{
    // The label is passed with its length, so the conversion does not depend on a terminating
    // zero.
    return QStringLiteral("Brenmoor Kelvara %1 rotor, mm").arg(QString::fromUtf8(rawValue(design.inputs.kind).data(),
                                                                                  static_cast<qsizetype>(rawValue(design.inputs.kind).size())));
}

std::optional<QString> exportRotorPNG(const TurbineDesign& design, QWidget* parent)
{
    // The picture is made before the dialog, so a design without a rotor
    // opens none.
    const std::optional<RotorMesh> mesh = displayMesh(design);
    if (!mesh) return std::nullopt;
    const std::optional<QImage> image = RotorScene::snapshot(*mesh, Qt::white, 1600, 1200);
    if (!image) return std::nullopt;
    const std::optional<QByteArray> png = RotorScene::pngData(*image);
    if (!png) return std::nullopt;
    const auto path = chooseSaveLocation(parent, {QStringLiteral("Kelvara-rotor.png"), QStringLiteral("PNG image (*.png)")});
    if (!path) return std::nullopt;
    return write(*path, *png);
}

std::optional<QString> exportRotorSTEP(const TurbineDesign& design, QWidget* parent)
{
    // The mesh serves only as a test here. The text itself has to wait until after the dialog,
    // because it needs the chosen file name.
    if (!stepMesh(design)) return std::nullopt;
    const auto path = chooseSaveLocation(parent, {QStringLiteral("Kelvara-rotor.step"), QStringLiteral("STEP file (*.step *.stp)")});
    if (!path) return std::nullopt;
    // The file carries the name the user finally chose.
    const std::optional<std::string> text = stepText(design, QFileInfo(*path).fileName().toStdString());
    if (!text) return std::nullopt;
    return write(*path, QByteArray::fromStdString(*text));
}

std::optional<QString> exportRotorSTL(const TurbineDesign& design, QWidget* parent)
{
    const std::optional<RotorMesh> mesh = displayMesh(design);
    if (!mesh) return std::nullopt;
    const auto path = chooseSaveLocation(parent, {QStringLiteral("Kelvara-rotor.stl"), QStringLiteral("STL mesh (*.stl)")});
    if (!path) return std::nullopt;
    const std::vector<std::uint8_t> bytes = stlData(rotorStlHeader(design).toStdString(), *mesh);
    // The cast only changes the pointer type for QByteArray, which copies the bytes, so the vector
    // need not outlive this call.
    return write(*path, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}
