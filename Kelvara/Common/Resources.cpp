/*
 * Finds named files in an ordered list of folders and hands them out as a path, a file on disk or
 * decoded text. resourcePath does the search, and both resourceFile and resourceText go through
 * it. The folder list is process-wide state: setSearchFolders replaces it for later lookups.
 */
#include "Kelvara/Common/Resources.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <mutex>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void registerKelvaraResources()
{
    Q_INIT_RESOURCE(Kelvara);
}

void initKelvaraResources()
{
    static std::once_flag once;
    std::call_once(once, registerKelvaraResources);
}

namespace Bundle {
namespace {

QStringList& overrideFolders()
{
    static QStringList folders;
    return folders;
}

// Without an application object there is no executable folder to ask for, so the list is then just
// ":", the root of the compiled-in resources.
QStringList defaultFolders()
{
    QStringList folders{QStringLiteral(":")};
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        folders << appDir + QStringLiteral("/resources")
                << QDir::cleanPath(appDir + QStringLiteral("/../share/kelvara"));
    }
    return folders;
}

} // namespace

QStringList searchFolders()
{
    // Registration must come before the first lookup under ":", and every lookup passes through
    // here.
    initKelvaraResources();
    return overrideFolders().isEmpty() ? defaultFolders() : overrideFolders();
}

void setSearchFolders(const QStringList& folders)
{
    overrideFolders() = folders;
}

std::optional<QString> resourcePath(const QString& name, const QString& extension, const QString& subfolder)
{
    const QString fileName = name + QLatin1Char('.') + extension;
    // The first match wins, so with the default order a compiled-in file hides one of the same
    // name on disk.
    for (const QString& folder : searchFolders()) {
        const QString path = subfolder.isEmpty() ? folder + QLatin1Char('/') + fileName
                                                 : folder + QLatin1Char('/') + subfolder + QLatin1Char('/') + fileName;
        if (QFileInfo(path).isFile()) return path;
    }
    return std::nullopt;
}

std::optional<QString> resourceFile(const QString& name, const QString& extension)
{
    const std::optional<QString> path = resourcePath(name, extension);
    if (!path) return std::nullopt;
    if (!path->startsWith(QLatin1Char(':'))) return path;

    // Another program cannot read compiled-in data: hand it a copy.
    QFile source(*path);
    if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
    // The user's own cache folder, not the shared temporary folder, where
    // another account could plant a file of the same name.
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cacheDir.isEmpty() || !QDir().mkpath(cacheDir)) return std::nullopt;
    const QString copyPath = QDir(cacheDir).filePath(name + QLatin1Char('.') + extension);
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never meets a
    // half-written copy. A failed write makes commit fail too, which is why the result of write is
    // not checked. The copy is written anew on each call.
    QSaveFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly)) return std::nullopt;
    copy.write(source.readAll());
    if (!copy.commit()) return std::nullopt;
    return copyPath;
}

std::optional<QString> resourceText(const QString& name, const QString& extension, const QString& subfolder)
{
    const std::optional<QString> path = resourcePath(name, extension, subfolder);
    if (!path) return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace Bundle
