/*
 * Converts projects, with their variants, revisions, inputs and result summaries, to JSON and
 * back. The to_json and from_json functions call each other down this tree, using small overloads
 * that write a value when given one and read it when given a reader and a key. Reading is strict:
 * a wrong type, malformed date or inexact integer throws a DecodingError that names the key.
 * ProjectDecoder limits size and nesting before it parses bytes into a JSON document, and
 * ProjectEncoder turns a document into text; converting between document and Project is a separate
 * step for the caller.
 */
#include "Kelvara/Projects/ProjectCoding.hpp"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

using JsonCoding::finite;
using JsonCoding::nested;
using JsonCoding::ObjectReader;

namespace {

DecodingError typeMismatch(const char* key, const char* expected)
{
    return DecodingError(DecodingError::Case::typeMismatch, {key},
                         std::string("Expected ") + expected + " for \"" + key + "\".");
}

DecodingError corrupted(const char* key, const std::string& detail)
{
    return DecodingError(DecodingError::Case::dataCorrupted, {key}, detail);
}

// Whether the JSON text nests arrays and objects deeper than `limit`. A plain
// scan, so a hostile file cannot make the parser recurse without bound.
bool nestsDeeperThan(const QByteArray& bytes, int limit)
{
    // Brackets inside strings must not count, so the scan follows quotes and backslashes: in
    // "a\"[" the escaped quote does not end the string and the bracket is ignored. Comparing
    // single bytes works for UTF-8, since the bytes of a multi-byte character are never equal to
    // these ASCII characters.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            // The limit itself is allowed: with a limit of 2, [[1]] passes and the third bracket
            // of [[[1]]] returns true at once.
            if (++depth > limit) return true;
            break;
        case ']':
        // Bracket kinds are not matched and the count may drop below zero; such text is left for
        // the parser to reject.
        case '}': --depth; break;
        default: break;
        }
    }
    return false;
}

} // namespace

namespace ProjectCoding {

// toStdString gives UTF-8, the encoding nlohmann expects in its strings.
nlohmann::json text(const QString& value) { return value.toStdString(); }

nlohmann::json uuid(const QUuid& id) { return uuidText(id).toStdString(); }

nlohmann::json date(const QDateTime& when)
{
    // Whole seconds: a date read back from a file has whole seconds too.
    const QDateTime utc = when.toUTC();
    // The format has no field for milliseconds, so they are cut off, not rounded: 12:00:00.900 is
    // written as 12:00:00Z. The Z is a quoted literal and is correct only because the time was
    // converted to UTC first.
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")).toStdString();
}

std::optional<QDateTime> parseDate(const QString& text)
{
    // Fraction digits are optional, but a zone is required, either Z or a signed hh:mm. The
    // pattern checks only the shape; ranges are checked below.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QString fraction = m.captured(7);
    // Padding and cutting to three digits gives milliseconds: "5" becomes "500" and 500 ms, "05"
    // becomes "050" and 50 ms, and "123456789" is cut to 123 ms.
    const int ms = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // Turns away values that fit the pattern but do not exist, such as 30 February or hour 24.
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    const QString zone = m.captured(8);
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z")) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        // For "+05:30" this is 5 × 3600 + 30 × 60 = 19800 seconds, and for "-05:30" it is −19800.
        // A local 00:00 at +05:30 thus becomes 18:30 UTC on the day before.
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime local(day, time, QTimeZone(offsetSeconds));
    // An offset may pass the check above and still be beyond what QTimeZone supports; the
    // date-time is then invalid.
    if (!local.isValid()) return std::nullopt;
    return local.toUTC();
}

std::optional<QUuid> parseUuid(const QString& text)
{
    // The pattern is checked first because QUuid::fromString also accepts text in braces, and
    // reports malformed text only by returning a null id.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    return QUuid::fromString(text);
}

QString text(const ObjectReader& r, const char* key) { return QString::fromStdString(r.text(key)); }

// Only a missing value gives nullopt; a value of another type throws, so a damaged entry is not
// mistaken for an absent one.
std::optional<QString> optionalText(const ObjectReader& r, const char* key)
{
    const nlohmann::json* v = r.optionalValue(key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_string()) throw typeMismatch(key, "a string");
    return QString::fromStdString(v->get<std::string>());
}

// Failures come in two kinds: a value that text cannot read is reported by the reader, while a
// string that is not a UUID is reported here as corrupted data.
QUuid uuid(const ObjectReader& r, const char* key)
{
    const QString t = text(r, key);
    const std::optional<QUuid> id = parseUuid(t);
    if (!id) throw corrupted(key, "Attempted to decode UUID from invalid UUID string.");
    return *id;
}

QDateTime date(const ObjectReader& r, const char* key)
{
    const QString t = text(r, key);
    const std::optional<QDateTime> when = parseDate(t);
    if (!when) throw corrupted(key, "Expected date string to be ISO8601-formatted.");
    return *when;
}

bool boolean(const ObjectReader& r, const char* key)
{
    const nlohmann::json& v = r.value(key);
    if (!v.is_boolean()) throw typeMismatch(key, "a boolean");
    return v.get<bool>();
}

namespace {

// Accepts every JSON number whose value is exactly a 64-bit signed integer, however it is written:
// 3, 3.0 and 3e0 all give 3, while 3.5 throws dataCorrupted and "3" in quotes throws typeMismatch.
std::int64_t exactInteger(const nlohmann::json& v, const char* key)
{
    // nlohmann counts unsigned numbers as integers too, and its parser stores non-negative ones as
    // unsigned. Without the second test, a value above INT64_MAX would be converted here without
    // the range check below.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // 9223372036854775807 still passes; one more throws.
        if (u <= std::uint64_t(INT64_MAX)) return std::int64_t(u);
        throw corrupted(key, std::string("The number for \"") + key + "\" does not fit a 64-bit integer.");
    }
    // Literals with a fraction or exponent arrive here, as do integers too large for 64 bits,
    // which the parser stores as doubles.
    if (v.is_number_float()) {
        const double x = v.get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (std::isfinite(x) && std::trunc(x) == x && x >= -9223372036854775808.0 && x < 9223372036854775808.0) {
            return std::int64_t(x);
        }
        throw corrupted(key, std::string("The number for \"") + key + "\" is not an exact integer.");
    }
    throw typeMismatch(key, "an integer");
}

} // namespace

std::int64_t integer(const ObjectReader& r, const char* key) { return exactInteger(r.value(key), key); }

std::optional<std::int64_t> optionalInteger(const ObjectReader& r, const char* key)
{
    const nlohmann::json* v = r.optionalValue(key);
    if (v == nullptr) return std::nullopt;
    return exactInteger(*v, key);
}

} // namespace ProjectCoding

using namespace ProjectCoding;

// ---- CycleUIState -------------------------------------------------------------

void to_json(nlohmann::json& j, const CycleUIState& ui)
{
    // Doubles go through finite together with their key; left to itself, nlohmann would write NaN
    // or infinity as null, which cannot be read back as a number.
    j = nlohmann::json{
        {"heatMode", text(ui.heatMode)},
        {"hotFlow", finite(ui.hotFlow, "hotFlow")},
        {"availableHeat", finite(ui.availableHeat, "availableHeat")},
        {"useReturnTemperature", ui.useReturnTemperature},
        {"returnTemperature", finite(ui.returnTemperature, "returnTemperature")},
        {"useFiredHeater", ui.useFiredHeater},
        {"firedSpec", nlohmann::json(ui.firedSpec)},
        {"fuelInput", finite(ui.fuelInput, "fuelInput")},
    };
}

void from_json(const nlohmann::json& j, CycleUIState& ui)
{
    const ObjectReader r(j);
    // Everything is read into a local object and moved into ui at the end, so an exception from
    // any field leaves the caller's object as it was. The other from_json functions here follow
    // the same pattern.
    CycleUIState x;
    x.heatMode = text(r, "heatMode");
    x.hotFlow = r.number("hotFlow");
    x.availableHeat = r.number("availableHeat");
    x.useReturnTemperature = boolean(r, "useReturnTemperature");
    x.returnTemperature = r.number("returnTemperature");
    x.useFiredHeater = boolean(r, "useFiredHeater");
    x.firedSpec = member<FiredHeaterSpec>(r, "firedSpec");
    x.fuelInput = r.number("fuelInput");
    ui = std::move(x);
}

// ---- RevisionSummary ------------------------------------------------------------

void to_json(nlohmann::json& j, const RevisionSummary& s)
{
    j = nlohmann::json{
        {"layout", text(s.layout)},
        {"expander", text(s.expander)},
        {"W_net", finite(s.W_net, "W_net")},
        {"W_electricNet", finite(s.W_electricNet, "W_electricNet")},
        {"efficiency", finite(s.efficiency, "efficiency")},
        {"efficiencyElectric", finite(s.efficiencyElectric, "efficiencyElectric")},
        {"P_hi", finite(s.P_hi, "P_hi")},
        {"P_lo", finite(s.P_lo, "P_lo")},
        {"m_co2", finite(s.m_co2, "m_co2")},
        {"Q_heater", finite(s.Q_heater, "Q_heater")},
        {"Q_recuperator", finite(s.Q_recuperator, "Q_recuperator")},
        {"Q_cooler", finite(s.Q_cooler, "Q_cooler")},
        {"heatUsedPct", finite(s.heatUsedPct, "heatUsedPct")},
        {"T_turbineIn", finite(s.T_turbineIn, "T_turbineIn")},
        {"T_compressorIn", finite(s.T_compressorIn, "T_compressorIn")},
        {"warnings", s.warnings},
    };
    // An absent optional leaves its key out of the object instead of writing null; from_json reads
    // these three with optionalNumber to match.
    if (s.UA_total) j["UA_total"] = finite(*s.UA_total, "UA_total");
    if (s.fuelInput) j["fuelInput"] = finite(*s.fuelInput, "fuelInput");
    if (s.fuelToElectric) j["fuelToElectric"] = finite(*s.fuelToElectric, "fuelToElectric");
}

void from_json(const nlohmann::json& j, RevisionSummary& s)
{
    const ObjectReader r(j);
    RevisionSummary x;
    x.layout = text(r, "layout");
    x.expander = text(r, "expander");
    x.W_net = r.number("W_net");
    x.W_electricNet = r.number("W_electricNet");
    x.efficiency = r.number("efficiency");
    x.efficiencyElectric = r.number("efficiencyElectric");
    x.P_hi = r.number("P_hi");
    x.P_lo = r.number("P_lo");
    x.m_co2 = r.number("m_co2");
    x.Q_heater = r.number("Q_heater");
    x.Q_recuperator = r.number("Q_recuperator");
    x.Q_cooler = r.number("Q_cooler");
    x.heatUsedPct = r.number("heatUsedPct");
    x.T_turbineIn = r.number("T_turbineIn");
    x.T_compressorIn = r.number("T_compressorIn");
    x.UA_total = r.optionalNumber("UA_total");
    x.fuelInput = r.optionalNumber("fuelInput");
    x.fuelToElectric = r.optionalNumber("fuelToElectric");
    // Goes through the exact integer check, so a fractional count is refused, not rounded.
    x.warnings = integer(r, "warnings");
    s = std::move(x);
}

// ---- Revisions, variants, projects ---------------------------------------------------

void to_json(nlohmann::json& j, const ProjectRevision& rev)
{
    j = nlohmann::json{
        {"id", uuid(rev.id)},
        {"number", rev.number},
        {"date", date(rev.date)},
        {"note", text(rev.note)},
        {"inputs", nlohmann::json(rev.inputs)},
        {"ui", nlohmann::json(rev.ui)},
    };
    // A revision without a summary has no such key, and reading it back leaves the summary empty.
    if (rev.summary) j["summary"] = nlohmann::json(*rev.summary);
}

void from_json(const nlohmann::json& j, ProjectRevision& rev)
{
    const ObjectReader r(j);
    ProjectRevision x;
    x.id = uuid(r, "id");
    x.number = integer(r, "number");
    x.date = date(r, "date");
    x.note = text(r, "note");
    x.inputs = member<CycleInputs>(r, "inputs");
    x.ui = member<CycleUIState>(r, "ui");
    // A summary that is present must decode completely; an error inside it makes the whole
    // revision fail instead of dropping the summary.
    if (const nlohmann::json* summary = r.optionalValue("summary")) {
        x.summary = nested("summary", [&] { return summary->get<RevisionSummary>(); });
    }
    rev = std::move(x);
}

void to_json(nlohmann::json& j, const ProjectVariant& variant)
{
    j = nlohmann::json{
        {"id", uuid(variant.id)},
        {"name", text(variant.name)},
        {"revisions", list(variant.revisions)},
    };
}

void from_json(const nlohmann::json& j, ProjectVariant& variant)
{
    const ObjectReader r(j);
    ProjectVariant x;
    x.id = uuid(r, "id");
    x.name = text(r, "name");
    // Decodes each element with ProjectRevision's from_json, so one bad revision makes the
    // variant, and with it the project, fail to load.
    x.revisions = list<ProjectRevision>(r, "revisions");
    variant = std::move(x);
}

void to_json(nlohmann::json& j, const Project& p)
{
    j = nlohmann::json{
        {"id", uuid(p.id)},
        {"name", text(p.name)},
        {"customer", text(p.customer)},
        {"site", text(p.site)},
        {"contact", text(p.contact)},
        {"notes", text(p.notes)},
        {"created", date(p.created)},
        {"modified", date(p.modified)},
        {"variants", list(p.variants)},
    };
    // Both version fields are optional on reading as well. They are carried along as data: no step
    // of this decoding depends on their values.
    if (p.formatVersion) j["formatVersion"] = *p.formatVersion;
    if (p.appVersion) j["appVersion"] = text(*p.appVersion);
}

void from_json(const nlohmann::json& j, Project& p)
{
    const ObjectReader r(j);
    Project x;
    x.id = uuid(r, "id");
    x.name = text(r, "name");
    x.customer = text(r, "customer");
    x.site = text(r, "site");
    x.contact = text(r, "contact");
    x.notes = text(r, "notes");
    x.created = date(r, "created");
    x.modified = date(r, "modified");
    x.variants = list<ProjectVariant>(r, "variants");
    x.formatVersion = optionalInteger(r, "formatVersion");
    x.appVersion = optionalText(r, "appVersion");
    p = std::move(x);
}

// ---- Encoder and decoder ---------------------------------------------------------------

QByteArray ProjectEncoder::text(const nlohmann::json& document) const
{
    try {
        // nlohmann's objects keep their keys sorted; numbers are written by
        // its own shortest round-trip conversion, independent of the locale.
        const std::string out = document.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
        return QByteArray::fromStdString(out);
    } catch (const nlohmann::json::exception& e) {
        throw EncodingError(std::string("The text cannot be written as JSON: ") + e.what());
    }
}

// The checks run from cheap to costly: the size first, so an oversized input is not even scanned,
// then the nesting, and only then the parser. All three failures are thrown as dataCorrupted with
// an empty key path, since no field has been reached yet.
nlohmann::json ProjectDecoder::parse(const QByteArray& bytes) const
{
    if (bytes.size() > maxDocumentBytes) {
        throw DecodingError(DecodingError::Case::dataCorrupted, {}, "The file is larger than 64 MB.");
    }
    if (nestsDeeperThan(bytes, maxNesting)) {
        throw DecodingError(DecodingError::Case::dataCorrupted, {}, "The file is nested more than 64 levels deep.");
    }
    try {
        return nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::exception& e) {
        // Translates the library's exception so that callers need to handle only DecodingError.
        throw DecodingError(DecodingError::Case::dataCorrupted, {},
                            std::string("The data couldn't be read because it isn't valid JSON: ") + e.what());
    }
}

const ProjectEncoder& projectEncoder()
{
    // Created on the first call and then shared; C++ guarantees that this happens once even when
    // threads call at the same time.
    static const ProjectEncoder encoder;
    return encoder;
}

const ProjectDecoder& projectDecoder()
{
    static const ProjectDecoder decoder;
    return decoder;
}
