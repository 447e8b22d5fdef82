#pragma once
// Reading one project file, tolerant of files written by earlier versions.
//
// A file is first read strictly. When that fails it is read again with every
// member it lacks taken from default records (first pass), and once more
// without any revision summaries (second pass), since a summary missing a
// newer figure is the usual obstacle. Either pass also keeps the file's
// optional cycle inputs and its heat source where they decode on their own.
#include "Kelvara/Common/ProjectRecords.hpp"

#include <QByteArray>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace ProjectReading {

enum class Pass { first, second };

// A project read from a file. `idFromReader` is true when the reader gave
// the project its id because the file has none. `tolerant` is true when the
// strict reading failed and a tolerant pass gave the project; `unread` then
// names, for the user, each part of the file the project does not hold
// (dropped, or replaced by a default), e.g. "summary of revision 1 of “Base
// case”". A file saved again from such a project would lose those parts.
struct ReadProject {
    Project project;
    bool idFromReader = false;
    bool tolerant = false;
    QStringList unread;
};

// The project of one file's bytes, or none when neither the strict reading
// nor a tolerant pass accepts them. Never reports anything.
std::optional<ReadProject> read(const QByteArray& bytes);

// The parts of the file's object that `project` does not hold, named for the
// user; the members the saving always rewrites (formatVersion, appVersion)
// are not counted.
QStringList unreadParts(const nlohmann::json& file, const Project& project);

// The base with the members of the overlay merged in: members that are
// objects on both sides merge recursively, other members of the overlay
// replace the base's, and members the base lacks are dropped.
nlohmann::json mergeDictionaries(const nlohmann::json& base, const nlohmann::json& overlay);

// The merged object of one project for the given pass (see the file
// comment); every argument but the pass is a JSON object.
nlohmann::json mergeProjectDefaults(Pass pass, const nlohmann::json& file, const nlohmann::json& projectDefaults,
                                    const nlohmann::json& variantDefaults, const nlohmann::json& revisionDefaults,
                                    const nlohmann::json& inputsDefaults, const nlohmann::json& uiDefaults);

} // namespace ProjectReading
