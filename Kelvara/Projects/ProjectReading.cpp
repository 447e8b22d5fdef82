/*
 * Turns the bytes of a project file into a Project, giving up as little of the file as it can. The
 * strict decode comes first; when it fails, the file's JSON is laid over encoded default records
 * level by level (project, variant, revision, inputs, ui) and the merged object is decoded. The
 * project that results is encoded again and compared with the file, and the differences become the
 * texts in `unread`. The steps work on JSON values and keep no state between calls; a decoding
 * error leads to the next attempt or, at the end, to none.
 */
#include "Kelvara/Projects/ProjectReading.hpp"

#include "Kelvara/Projects/ProjectCoding.hpp"

namespace ProjectReading {

namespace {

using json = nlohmann::json;

// The optional members of the cycle inputs; a tolerant pass keeps each one
// that decodes on its own.
constexpr const char* optionalInputNumbers[] = {
    "T_hot_return", "expanderEfficiency", "recompressionSplit", "firedAirAtBurner",
    "mechanicalLoss_kW", "gearEfficiency", "electronicsEfficiency",
};

// `j[key]` as a list of objects; empty when it is missing, not an array or
// holds anything but objects.
std::vector<json> objectList(const json& j, const char* key)
{
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return {};
    std::vector<json> out;
    for (const json& element : *it) {
        // One wrong element empties the whole list, so an element that is kept has the same index
        // as in the file. collectDifferences relies on that: it compares by index and reports a
        // list of another length as a whole.
        if (!element.is_object()) return {};
        out.push_back(element);
    }
    return out;
}

// Returns a reference into `j` or to a shared empty object, so `j` must outlive its use.
const json& objectMember(const json& j, const char* key)
{
    static const json empty = json::object();
    const auto it = j.find(key);
    return it != j.end() && it->is_object() ? *it : empty;
}

json mergedInputs(const json& defaults, const json& file)
{
    json inputs = mergeDictionaries(defaults, file);
    // mergeDictionaries drops members the defaults lack, and an absent optional is left out when
    // the defaults are encoded. These numbers are therefore put back by hand.
    for (const char* key : optionalInputNumbers) {
        const auto it = file.find(key);
        if (it != file.end() && it->is_number()) inputs[key] = *it;
    }
    if (const auto it = file.find("firedHeater"); it != file.end()) {
        // A trial decode whose value is thrown away: the heater is copied here only if it decodes,
        // so that a broken one need not cost the rest of the inputs.
        try {
            (void)it->get<FiredHeaterSpec>();
            inputs["firedHeater"] = *it;
        } catch (const DecodingError&) {
        }
    }
    if (const auto it = file.find("heatSource"); it != file.end()) {
        try {
            (void)it->get<HeatSourceSpec>();
            inputs["heatSource"] = *it;
        } catch (const DecodingError&) {
        }
    }
    return inputs;
}

json objectOf(const json& value)
{
    // The defaults go through the encoder as a file would; a default that
    // cannot be encoded contributes nothing.
    try {
        json j = projectDecoder().parse(projectEncoder().text(value));
        return j.is_object() ? j : json::object();
    } catch (const std::exception&) {
        return json::object();
    }
}

std::optional<Project> decodeMerged(const json& merged)
{
    try {
        Project project;
        from_json(merged, project);
        return project;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// One step of a path into the file's object: a member name or a list index.
struct Step {
    std::string key;
    std::size_t index = 0;
    bool isIndex = false;
};

// Tells whether two leaf values mean the same although written differently. JSON numbers compare
// by value, so 2 equals 2.0; strings are tried as UUIDs, then as dates.
bool sameScalar(const json& file, const json& ours)
{
    if (file == ours) return true;
    if (!file.is_string() || !ours.is_string()) return false;
    const QString a = QString::fromStdString(file.get<std::string>());
    const QString b = QString::fromStdString(ours.get<std::string>());
    // Identities are written upper-case and read in either case; dates are
    // written in UTC and may have been stored with an offset.
    const QUuid ua = QUuid::fromString(a);
    // Text that is no UUID parses to the null UUID, so without the null test two different plain
    // strings would count as equal.
    if (!ua.isNull() && ua == QUuid::fromString(b)) return true;
    const QDateTime da = QDateTime::fromString(a, Qt::ISODateWithMs);
    const QDateTime db = QDateTime::fromString(b, Qt::ISODateWithMs);
    // Valid dates compare as instants: 10:00+02:00 equals 08:00Z.
    return da.isValid() && db.isValid() && da == db;
}

// Walks the file's side only, so members filled in from defaults are not reported. A difference is
// recorded at the highest point where the shapes part: three revisions against none gives one
// path, not three. `path` is shared by the recursion, so each push needs its pop.
void collectDifferences(const json& file, const json& ours, std::vector<Step>& path,
                        std::vector<std::vector<Step>>& out)
{
    if (file.is_object()) {
        if (!ours.is_object()) {
            out.push_back(path);
            return;
        }
        for (auto it = file.begin(); it != file.end(); ++it) {
            // Skipped at the root only; a member of that name deeper down is compared.
            if (path.empty() && (it.key() == "formatVersion" || it.key() == "appVersion")) continue;
            path.push_back({it.key(), 0, false});
            const auto mine = ours.find(it.key());
            if (mine == ours.end()) out.push_back(path);
            else collectDifferences(*it, *mine, path, out);
            path.pop_back();
        }
        return;
    }
    if (file.is_array()) {
        if (!ours.is_array() || ours.size() != file.size()) {
            out.push_back(path);
            return;
        }
        for (std::size_t i = 0; i < file.size(); ++i) {
            path.push_back({{}, i, true});
            collectDifferences(file[i], ours[i], path, out);
            path.pop_back();
        }
        return;
    }
    if (!sameScalar(file, ours)) out.push_back(path);
}

QString quoted(const QString& text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

// The member path from `from` on, as "inputs.firedHeater" or "a[2].b".
QString memberPath(const std::vector<Step>& path, std::size_t from)
{
    QString text;
    for (std::size_t i = from; i < path.size(); ++i) {
        if (path[i].isIndex) {
            text += QStringLiteral("[%1]").arg(path[i].index + 1);
        } else {
            if (!text.isEmpty()) text += u'.';
            text += QString::fromStdString(path[i].key);
        }
    }
    return text;
}

// A path into the file, named by the variants and revisions it passes.
QString describe(const json& file, const std::vector<Step>& path)
{
    auto is = [&](std::size_t i, const char* key) {
        return path.size() > i && !path[i].isIndex && path[i].key == key;
    };
    // The path variants, 0, revisions, 2, summary, with the file's name "Base case" and number 3,
    // passes the tests below in turn and ends as: summary of revision 3 of “Base case”.
    if (!is(0, "variants")) return memberPath(path, 0);
    if (path.size() == 1) return QStringLiteral("the variants");
    if (!path[1].isIndex) return QStringLiteral("variants.") + memberPath(path, 1);

    // operator[] on a const value needs the key to be there; it is, because the path was collected
    // from this same file.
    const json& v = file["variants"][path[1].index];
    QString variant = QStringLiteral("variant %1").arg(path[1].index + 1);
    if (const auto name = v.find("name"); name != v.end() && name->is_string() && !name->get<std::string>().empty())
        variant = quoted(QString::fromStdString(name->get<std::string>()));
    if (path.size() == 2) return QStringLiteral("variant ") + variant;
    if (!is(2, "revisions")) return memberPath(path, 2) + QStringLiteral(" of ") + variant;
    if (path.size() == 3 || !path[3].isIndex) return QStringLiteral("the revisions of ") + variant;

    const json& r = v["revisions"][path[3].index];
    // The position serves only when the file gives no whole number of its own.
    QString revision = QStringLiteral("revision %1").arg(path[3].index + 1);
    if (r.is_object()) {
        if (const auto n = r.find("number"); n != r.end() && n->is_number_integer())
            revision = QStringLiteral("revision %1").arg(n->get<std::int64_t>());
    }
    if (path.size() == 4) return revision + QStringLiteral(" of ") + variant;
    return memberPath(path, 4) + QStringLiteral(" of ") + revision + QStringLiteral(" of ") + variant;
}

} // namespace

QStringList unreadParts(const json& file, const Project& project)
{
    std::vector<Step> path;
    std::vector<std::vector<Step>> differences;
    collectDifferences(file, json(project), path, differences);
    QStringList parts;
    for (const auto& difference : differences) {
        const QString part = describe(file, difference);
        // Different paths can read alike, as with two variants of one name, so a text is listed
        // once.
        if (!parts.contains(part)) parts.push_back(part);
    }
    return parts;
}

json mergeDictionaries(const json& base, const json& overlay)
{
    json result = base;
    if (!result.is_object() || !overlay.is_object()) return result;
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        const auto existing = result.find(it.key());
        if (existing == result.end()) continue;
        // Base {a:1, b:{c:2}} with overlay {b:{c:5, d:6}, e:7} gives {a:1, b:{c:5}}. Where one
        // side is not an object the overlay's value wins, even when its type is wrong; judging
        // that is left to the decoding.
        if (existing->is_object() && it->is_object()) {
            *existing = mergeDictionaries(*existing, *it);
        } else {
            *existing = *it;
        }
    }
    return result;
}

json mergeProjectDefaults(Pass pass, const json& file, const json& projectDefaults, const json& variantDefaults,
                          const json& revisionDefaults, const json& inputsDefaults, const json& uiDefaults)
{
    // Any "variants" taken over here is raw and is replaced at the end by the list built below, in
    // which each variant and revision has its own defaults merged in.
    json project = mergeDictionaries(projectDefaults, file);
    json variants = json::array();
    for (const json& v : objectList(file, "variants")) {
        json variant = mergeDictionaries(variantDefaults, v);
        json revisions = json::array();
        for (const json& r : objectList(v, "revisions")) {
            json revision = mergeDictionaries(revisionDefaults, r);
            revision["inputs"] = mergedInputs(inputsDefaults, objectMember(r, "inputs"));
            revision["ui"] = mergeDictionaries(uiDefaults, objectMember(r, "ui"));
            // Whatever the merge left is removed. The first pass then puts back the file's own
            // summary untouched, with no defaults mixed in; the second leaves it out.
            revision.erase("summary");
            if (pass == Pass::first) {
                if (const auto s = r.find("summary"); s != r.end()) revision["summary"] = *s;
            }
            revisions.push_back(std::move(revision));
        }
        variant["revisions"] = std::move(revisions);
        variants.push_back(std::move(variant));
    }
    project["variants"] = std::move(variants);
    return project;
}

std::optional<ReadProject> read(const QByteArray& bytes)
{
    json file;
    try {
        file = projectDecoder().parse(bytes);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    if (!file.is_object()) return std::nullopt;

    try {
        Project project;
        from_json(file, project);
        return ReadProject{std::move(project), false, false, {}};
    } catch (const DecodingError&) {
    }

    const QDateTime now = QDateTime::currentDateTimeUtc();
    Project projectDefault;
    projectDefault.id = QUuid::createUuid();
    projectDefault.created = now;
    projectDefault.modified = now;
    projectDefault.formatVersion = 1;
    ProjectVariant variantDefault;
    variantDefault.id = QUuid::createUuid();
    ProjectRevision revisionDefault;
    revisionDefault.id = QUuid::createUuid();
    revisionDefault.number = 1;
    revisionDefault.date = now;
    revisionDefault.inputs = CycleInputs{};
    revisionDefault.ui = CycleUIState::readerDefaults();

    const json projectObject = objectOf(json(projectDefault));
    const json variantObject = objectOf(json(variantDefault));
    const json revisionObject = objectOf(json(revisionDefault));
    const json inputsObject = objectOf(json(CycleInputs{}));
    const json uiObject = objectOf(json(CycleUIState::readerDefaults()));

    // Only presence counts: an id that is there but null is still the file's, and the merge lets
    // it replace the default.
    const bool idFromReader = !file.contains("id");
    for (Pass pass : {Pass::first, Pass::second}) {
        const json merged = mergeProjectDefaults(pass, file, projectObject, variantObject, revisionObject,
                                                 inputsObject, uiObject);
        if (std::optional<Project> project = decodeMerged(merged)) {
            // Named before the move on the next line empties `project`.
            QStringList unread = unreadParts(file, *project);
            return ReadProject{std::move(*project), idFromReader, true, std::move(unread)};
        }
    }
    return std::nullopt;
}

} // namespace ProjectReading
