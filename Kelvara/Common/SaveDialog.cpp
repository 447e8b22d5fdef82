/*
 * Asks where an export goes, writes it through QSaveFile and words the failure. An empty optional
 * means cancelled from chooseSaveLocation but success from writeFileAtomically, so callers must
 * read the two results differently.
 */
#include "Kelvara/Common/SaveDialog.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

SaveChooser& chooser()
{
    static SaveChooser replacement;
    return replacement;
}

} // namespace

std::optional<QString> chooseSaveLocation(QWidget* parent, const SaveRequest& request)
{
    if (chooser()) return chooser()(parent, request);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(parent, QString(), QDir(folder).filePath(request.proposedName),
                                                      request.filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void setSaveChooser(SaveChooser replacement) { chooser() = std::move(replacement); }

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // A short write counts as a failure too. The reason is read before cancelling, so it still
    // describes the write.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    // Only commit puts the temporary file in the target's place; every earlier return leaves the
    // target as it was.
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

QString saveFailureMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("Could not save \u201C%1\u201D: %2").arg(QFileInfo(path).fileName(), reason);
}
