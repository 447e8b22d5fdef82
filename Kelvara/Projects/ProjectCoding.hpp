#pragma once
// The JSON form of project files and of the component library file.
//
// Members are named as the record fields and written in sorted key order,
// indented by two blanks. UUIDs are written as canonical upper-case text and
// read in either case; dates are written in UTC to the whole second with "Z"
// (2025-03-14T09:26:53Z) and read as ISO 8601 date-times with "Z" or a UTC
// offset (a fraction of a second is accepted). Integers must be exact (2.0
// reads as 2, 1.5 fails). Optional fields are left out when absent and read
// as absent when missing or null. Members that are not fields are ignored.
//
// Decoding throws DecodingError (BraytonCycle/JsonCoding.hpp) and never
// yields a half-filled record; encoding a number that is not finite throws
// EncodingError. Documents larger than 64 MB or nested deeper than 64 levels
// are not read.
#include "Kelvara/Common/ProjectRecords.hpp"

#include "BraytonCycle/JsonCoding.hpp"

#include <QByteArray>

#include <nlohmann/json.hpp>

void to_json(nlohmann::json& j, const CycleUIState& ui);
void from_json(const nlohmann::json& j, CycleUIState& ui);
void to_json(nlohmann::json& j, const RevisionSummary& summary);
void from_json(const nlohmann::json& j, RevisionSummary& summary);
void to_json(nlohmann::json& j, const ProjectRevision& revision);
void from_json(const nlohmann::json& j, ProjectRevision& revision);
void to_json(nlohmann::json& j, const ProjectVariant& variant);
void from_json(const nlohmann::json& j, ProjectVariant& variant);
void to_json(nlohmann::json& j, const Project& project);
void from_json(const nlohmann::json& j, Project& project);

// Pieces of the coding shared with the component library records.
namespace ProjectCoding {

constexpr qsizetype maxDocumentBytes = qsizetype(64) * 1024 * 1024;
constexpr int maxNesting = 64;

nlohmann::json text(const QString& value);
nlohmann::json uuid(const QUuid& id);
nlohmann::json date(const QDateTime& when);

// Required members of `r.object()`; failures name the key.
QString text(const JsonCoding::ObjectReader& r, const char* key);
QUuid uuid(const JsonCoding::ObjectReader& r, const char* key);
QDateTime date(const JsonCoding::ObjectReader& r, const char* key);
bool boolean(const JsonCoding::ObjectReader& r, const char* key);
std::int64_t integer(const JsonCoding::ObjectReader& r, const char* key);
std::optional<std::int64_t> optionalInteger(const JsonCoding::ObjectReader& r, const char* key);
std::optional<QString> optionalText(const JsonCoding::ObjectReader& r, const char* key);

// ISO 8601 date-time text -> UTC date; none for any other form.
std::optional<QDateTime> parseDate(const QString& text);
// UUID text in either case, 36 characters with hyphens -> UUID; none otherwise.
std::optional<QUuid> parseUuid(const QString& text);

// Decodes the required member `key` as a T, naming the key in errors.
template <class T>
T member(const JsonCoding::ObjectReader& r, const char* key)
{
    const nlohmann::json& value = r.value(key);
    return JsonCoding::nested(key, [&] { return value.get<T>(); });
}

// Decodes the array `j[key]` element by element, naming "key.N" in errors.
template <class T>
QList<T> list(const JsonCoding::ObjectReader& r, const char* key)
{
    const nlohmann::json& array = r.value(key);
    if (!array.is_array()) {
        throw DecodingError(DecodingError::Case::typeMismatch, {key}, std::string("Expected an array for \"") + key + "\".");
    }
    QList<T> out;
    out.reserve(qsizetype(array.size()));
    for (std::size_t i = 0; i < array.size(); ++i) {
        try {
            out.push_back(array[i].get<T>());
        } catch (const DecodingError& e) {
            throw e.nestedIn(std::to_string(i)).nestedIn(key);
        }
    }
    return out;
}

template <class T>
nlohmann::json list(const QList<T>& values)
{
    nlohmann::json array = nlohmann::json::array();
    for (const T& value : values) array.push_back(nlohmann::json(value));
    return array;
}

} // namespace ProjectCoding

// The one encoder of project documents, backups, exports and the library
// file. Stateless; shared through projectEncoder().
class ProjectEncoder {
public:
    template <class T>
    QByteArray encode(const T& value) const
    {
        return text(nlohmann::json(value));
    }
    // Pretty-printed UTF-8 text of a JSON value, keys sorted, "." decimal
    // points whatever the locale; EncodingError for text that is not UTF-8.
    QByteArray text(const nlohmann::json& document) const;
};

// The one decoder of project documents and the library file.
class ProjectDecoder {
public:
    template <class T>
    T decode(const QByteArray& bytes) const
    {
        const nlohmann::json document = parse(bytes);
        T value;
        from_json(document, value);
        return value;
    }
    // Any JSON text within the size and nesting limits; DecodingError
    // (dataCorrupted) otherwise.
    nlohmann::json parse(const QByteArray& bytes) const;
};

const ProjectEncoder& projectEncoder();
const ProjectDecoder& projectDecoder();
