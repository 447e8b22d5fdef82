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
        if (!element.is_object()) return {};
        out.push_back(element);
    }
    return out;
}

const json& objectMember(const json& j, const char* key)
{
    static const json empty = json::object();
    const auto it = j.find(key);
    return it != j.end() && it->is_object() ? *it : empty;
}

json mergedInputs(const json& defaults, const json& file)
{
    json inputs = mergeDictionaries(defaults, file);
    for (const char* key : optionalInputNumbers) {
        const auto it = file.find(key);
        if (it != file.end() && it->is_number()) inputs[key] = *it;
    }
    if (const auto it = file.find("firedHeater"); it != file.end()) {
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

} // namespace

json mergeDictionaries(const json& base, const json& overlay)
{
    json result = base;
    if (!result.is_object() || !overlay.is_object()) return result;
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        const auto existing = result.find(it.key());
        if (existing == result.end()) continue;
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
    json project = mergeDictionaries(projectDefaults, file);
    json variants = json::array();
    for (const json& v : objectList(file, "variants")) {
        json variant = mergeDictionaries(variantDefaults, v);
        json revisions = json::array();
        for (const json& r : objectList(v, "revisions")) {
            json revision = mergeDictionaries(revisionDefaults, r);
            revision["inputs"] = mergedInputs(inputsDefaults, objectMember(r, "inputs"));
            revision["ui"] = mergeDictionaries(uiDefaults, objectMember(r, "ui"));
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
        return ReadProject{std::move(project), false};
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

    const bool idFromReader = !file.contains("id");
    for (Pass pass : {Pass::first, Pass::second}) {
        const json merged = mergeProjectDefaults(pass, file, projectObject, variantObject, revisionObject,
                                                 inputsObject, uiObject);
        if (std::optional<Project> project = decodeMerged(merged)) {
            return ReadProject{std::move(*project), idFromReader};
        }
    }
    return std::nullopt;
}

} // namespace ProjectReading
