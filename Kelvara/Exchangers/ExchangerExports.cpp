/*
 * Turns one exchanger design into a CSV, PNG, STEP or STL file. Each export asks for a path,
 * suggesting a name made from the design's role, and hands the finished bytes to one shared write
 * step. An empty return stands for success and for a cancelled dialog alike, so a caller can
 * report failures but cannot tell those two apart.
 */
#include "Kelvara/Exchangers/ExchangerExports.hpp"

#include "HeatExchangers/HXModelBuilder.hpp"
#include "HeatExchangers/HXReport.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/RotorScene.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "MachineCommon/StlWriter.hpp"

namespace {

// Reverses the sense of the result: a reason from the atomic write becomes the message to show,
// and no reason becomes an empty optional.
std::optional<QString> write(const QString& path, const QByteArray& bytes)
{
    if (auto reason = writeFileAtomically(path, bytes)) return saveFailureMessage(path, *reason);
    return std::nullopt;
}

} // namespace

QString exchangerExportBase(HXRole role)
{
    return QStringLiteral("Kelvara-") + qtext(rawValue(role)).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

// STL coordinates carry no unit, so the header text names it.
QString exchangerStlHeader(HXRole role)
{
    return QStringLiteral("Brenmoor Kelvara ") + qtext(rawValue(role)) + QStringLiteral(", mm");
}

std::optional<QString> exportExchangerCSV(const HXDesign& design, QWidget* parent)
{
    const std::string text = csvReport(design);
    const auto path = chooseSaveLocation(
        parent, {exchangerExportBase(design.duty.role) + QStringLiteral(".csv"), QStringLiteral("CSV text (*.csv)")});
    if (!path) return std::nullopt;
    return write(*path, QByteArray::fromStdString(text));
}

std::optional<QString> exportExchangerPNG(const HXDesign& design, QWidget* parent)
{
    // Rendered before the dialog: a model that cannot be drawn opens none.
    const auto image = RotorScene::snapshot(HXModelBuilder::mesh(design, MeshDetail::display), Qt::white, 1600, 1200);
    // Also returns without a message, as does a failed PNG encoding below.
    if (!image) return std::nullopt;
    const auto png = RotorScene::pngData(*image);
    if (!png) return std::nullopt;
    const auto path = chooseSaveLocation(
        parent, {exchangerExportBase(design.duty.role) + QStringLiteral(".png"), QStringLiteral("PNG image (*.png)")});
    if (!path) return std::nullopt;
    return write(*path, *png);
}

std::optional<QString> exportExchangerSTEP(const HXDesign& design, QWidget* parent)
{
    const auto path = chooseSaveLocation(parent, {exchangerExportBase(design.duty.role) + QStringLiteral(".step"),
                                                  QStringLiteral("STEP file (*.step *.stp)")});
    if (!path) return std::nullopt;
    // The solid model text is built after the path is known, so a cancelled dialog costs no
    // modelling work.
    return write(*path, QByteArray::fromStdString(HXModelBuilder::stepText(design)));
}

std::optional<QString> exportExchangerSTL(const HXDesign& design, QWidget* parent)
{
    const auto path = chooseSaveLocation(
        parent, {exchangerExportBase(design.duty.role) + QStringLiteral(".stl"), QStringLiteral("STL mesh (*.stl)")});
    if (!path) return std::nullopt;
    const std::vector<std::uint8_t> bytes =
        stlData(exchangerStlHeader(design.duty.role).toStdString(), HXModelBuilder::mesh(design, MeshDetail::display));
    // QByteArray takes char data, hence the cast, and this constructor copies the bytes, so the
    // result does not depend on the vector.
    return write(*path, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}
