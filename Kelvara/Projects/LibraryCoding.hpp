#pragma once
// The JSON form of the library records, with the project files' encoder and
// decoder (ProjectCoding.hpp): keys are the field names; "preset" and the
// starting point's five optional members are written only when present;
// every other key is required when reading (the whole file is then
// unreadable), and keys that are not fields are ignored.
#include "Kelvara/Common/LibraryRecords.hpp"

#include <QByteArray>

#include <nlohmann/json.hpp>

void to_json(nlohmann::json& j, const LibraryRating& rating);
void from_json(const nlohmann::json& j, LibraryRating& rating);
void to_json(nlohmann::json& j, const CyclePreset& preset);
void from_json(const nlohmann::json& j, CyclePreset& preset);
void to_json(nlohmann::json& j, const LibraryItem& item);
void from_json(const nlohmann::json& j, LibraryItem& item);

namespace LibraryCoding {

// The library file's text: one JSON array of the entries, in order.
// Throws EncodingError for a number that is not finite.
QByteArray encode(const QList<LibraryItem>& items);
// The same text built from the entries' own texts (encodeEntry), so a save
// re-encodes only the entries that changed.
QByteArray joinEntries(const QList<QByteArray>& entryTexts);
// One entry's text as it stands inside the file's array.
QByteArray encodeEntry(const LibraryItem& item);

// The entries of a library file; DecodingError when any part is missing or
// of the wrong type.
QList<LibraryItem> decode(const QByteArray& bytes);

} // namespace LibraryCoding
