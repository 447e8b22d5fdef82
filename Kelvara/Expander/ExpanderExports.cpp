/*
 * Writes a design to a text file chosen by the user. Each export builds its complete text first,
 * proposes a name made from the turbine kind and leaves the dialog, the writing and the failure
 * message to save().
 */
#include "Kelvara/Expander/ExpanderExports.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/SaveDialog.hpp"

#include "TurbineDesign/DXFWriter.hpp"
#include "TurbineDesign/TurbineCSV.hpp"

#include <QStringList>

namespace {

// An empty result means either saved or cancelled; callers cannot tell the two apart. Only a
// failed write gives a message.
std::optional<QString> save(QWidget* parent, const SaveRequest& request, const std::string& text)
{
    const std::optional<QString> path = chooseSaveLocation(parent, request);
    if (!path) return std::nullopt;
    if (auto reason = writeFileAtomically(*path, QByteArray::fromStdString(text))) return saveFailureMessage(*path, *reason);
    return std::nullopt;
}

} // namespace

QString expanderExportName(const TurbineDesign& design)
{
    // Words are runs of letters and digits (any script); everything else
    // separates them, so the name holds no path or shell characters.
    QStringList words;
    QString word;
    // With "Radial inflow (RIT)" the space closes "Radial", the next one closes "inflow", "("
    // finds no open word and adds nothing, and ")" closes "RIT".
    for (const QChar c : qtext(rawValue(design.inputs.kind))) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    // A label that ends in a letter or digit leaves its last word open, so it is added here.
    if (!word.isEmpty()) words << word;
    return QStringLiteral("Kelvara-") + words.join(QLatin1Char('-'));
}

std::optional<QString> exportExpanderCSV(const TurbineDesign& design, QWidget* parent)
{
    const std::string text = csvReport(design);
    return save(parent, {expanderExportName(design) + QStringLiteral(".csv"), QStringLiteral("CSV file (*.csv)")}, text);
}

std::optional<QString> exportExpanderDXF(const TurbineDesign& design, QWidget* parent)
{
    const std::string text = ProfileDXF::dxf(design.profile);
    return save(parent, {expanderExportName(design) + QStringLiteral(".dxf"), QStringLiteral("DXF drawing (*.dxf)")}, text);
}
