#pragma once
// Files the application carries: the Qt resources compiled in (licences,
// symbols, Legend pictures) and files installed beside the executable.
#include <QString>
#include <QStringList>
#include <optional>

// Registers the compiled-in resources; safe to call more than once. The
// resources live in a static library, so the linker keeps them only when
// something calls this.
void initKelvaraResources();

namespace Bundle {

// Folders searched for a resource, in order: the compiled-in resources, then
// "resources" beside the executable and "../share/kelvara" above it.
QStringList searchFolders();

// Replaces the folders searched (tests use a temporary folder); an empty list
// restores the default.
void setSearchFolders(const QStringList& folders);

// Path of the resource `name`.`extension` at the top of a search folder, or
// in its `subfolder` when given; none when it is nowhere.
std::optional<QString> resourcePath(const QString& name, const QString& extension,
                                    const QString& subfolder = {});

// The resource as a file that another program can open: compiled-in
// resources are first copied to the user's cache folder. None when missing or
// when the copy fails.
std::optional<QString> resourceFile(const QString& name, const QString& extension);

// The resource's UTF-8 text; none when it is missing or cannot be read or
// decoded.
std::optional<QString> resourceText(const QString& name, const QString& extension,
                                    const QString& subfolder = {});

} // namespace Bundle
