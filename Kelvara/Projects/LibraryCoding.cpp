/*
 * Turns library records into JSON and back. nlohmann::json finds the to_json and from_json pairs
 * by argument type, so converting an item also converts its ratings and preset. The LibraryCoding
 * functions deal with the array around the entries: encodeEntry and joinEntries build it from
 * separate texts, and decode takes it apart. Each key is spelled out in both functions of a pair
 * and must stay the same in both.
 */
#include "Kelvara/Projects/LibraryCoding.hpp"

#include "Kelvara/Projects/ProjectCoding.hpp"

using JsonCoding::finite;
using JsonCoding::ObjectReader;
using namespace ProjectCoding;

void to_json(nlohmann::json& j, const LibraryRating& rating)
{
    j = nlohmann::json{{"id", uuid(rating.id)}, {"label", text(rating.label)}, {"value", text(rating.value)}};
}

void from_json(const nlohmann::json& j, LibraryRating& rating)
{
    // Fields are read into a local record and moved over at the end, so a missing or mistyped key
    // throws while the caller's rating is still unchanged. The other two readers work the same
    // way.
    const ObjectReader r(j);
    LibraryRating x;
    x.id = uuid(r, "id");
    x.label = text(r, "label");
    x.value = text(r, "value");
    rating = std::move(x);
}

void to_json(nlohmann::json& j, const CyclePreset& p)
{
    // Numbers pass through finite because JSON has no form for infinity or NaN.
    j = nlohmann::json{
        {"layout", text(p.layout)},
        {"maxPressure", finite(p.maxPressure, "maxPressure")},
        {"turbineInlet", finite(p.turbineInlet, "turbineInlet")},
        {"compressorInlet", finite(p.compressorInlet, "compressorInlet")},
        {"expanderName", text(p.expanderName)},
        {"expanderEfficiency", finite(p.expanderEfficiency, "expanderEfficiency")},
        {"compressorEfficiency", finite(p.compressorEfficiency, "compressorEfficiency")},
        {"recuperatorEffectiveness", finite(p.recuperatorEffectiveness, "recuperatorEffectiveness")},
        {"generatorEfficiency", finite(p.generatorEfficiency, "generatorEfficiency")},
        {"fired", p.fired},
        {"heaterDuty", finite(p.heaterDuty, "heaterDuty")},
    };
    // An absent value leaves its key out instead of writing 0, so that reading gives back an
    // absent value and not a real zero.
    if (p.mechanicalLoss) j["mechanicalLoss"] = finite(*p.mechanicalLoss, "mechanicalLoss");
    if (p.gearEfficiency) j["gearEfficiency"] = finite(*p.gearEfficiency, "gearEfficiency");
    if (p.electronicsEfficiency) j["electronicsEfficiency"] = finite(*p.electronicsEfficiency, "electronicsEfficiency");
    if (p.auxiliary) j["auxiliary"] = finite(*p.auxiliary, "auxiliary");
    if (p.lossNote) j["lossNote"] = text(*p.lossNote);
}

void from_json(const nlohmann::json& j, CyclePreset& preset)
{
    const ObjectReader r(j);
    CyclePreset x;
    x.layout = text(r, "layout");
    x.maxPressure = r.number("maxPressure");
    x.turbineInlet = r.number("turbineInlet");
    x.compressorInlet = r.number("compressorInlet");
    x.expanderName = text(r, "expanderName");
    x.expanderEfficiency = r.number("expanderEfficiency");
    x.compressorEfficiency = r.number("compressorEfficiency");
    x.recuperatorEffectiveness = r.number("recuperatorEffectiveness");
    x.generatorEfficiency = r.number("generatorEfficiency");
    x.fired = boolean(r, "fired");
    x.heaterDuty = r.number("heaterDuty");
    x.mechanicalLoss = r.optionalNumber("mechanicalLoss");
    x.gearEfficiency = r.optionalNumber("gearEfficiency");
    x.electronicsEfficiency = r.optionalNumber("electronicsEfficiency");
    x.auxiliary = r.optionalNumber("auxiliary");
    x.lossNote = optionalText(r, "lossNote");
    preset = std::move(x);
}

void to_json(nlohmann::json& j, const LibraryItem& item)
{
    j = nlohmann::json{
        {"id", uuid(item.id)},
        {"name", text(item.name)},
        {"family", text(item.family)},
        {"kind", text(item.kind)},
        {"status", text(item.status)},
        {"offered", text(item.offered)},
        {"description", text(item.description)},
        {"ratings", list(item.ratings)},
        {"source", text(item.source)},
        {"builtIn", item.builtIn},
    };
    if (item.preset) j["preset"] = nlohmann::json(*item.preset);
}

void from_json(const nlohmann::json& j, LibraryItem& item)
{
    const ObjectReader r(j);
    LibraryItem x;
    x.id = uuid(r, "id");
    x.name = text(r, "name");
    x.family = text(r, "family");
    x.kind = text(r, "kind");
    x.status = text(r, "status");
    x.offered = text(r, "offered");
    x.description = text(r, "description");
    x.ratings = list<LibraryRating>(r, "ratings");
    x.source = text(r, "source");
    if (const nlohmann::json* preset = r.optionalValue("preset")) {
        // An entry without the key has no starting point, but a preset that is there must be
        // complete: a fault inside it fails the whole entry.
        x.preset = JsonCoding::nested("preset", [&] { return preset->get<CyclePreset>(); });
    }
    x.builtIn = boolean(r, "builtIn");
    item = std::move(x);
}

namespace LibraryCoding {

QByteArray encode(const QList<LibraryItem>& items) { return projectEncoder().text(list(items)); }

QByteArray encodeEntry(const LibraryItem& item)
{
    // An element of the top array sits one level deep: two more blanks
    // after every line break.
    QByteArray text = projectEncoder().text(nlohmann::json(item));
    // JSON escapes line breaks inside strings, so each one found here is layout and no text is
    // altered. The first line gets no blanks, since joinEntries puts them before it.
    text.replace('\n', QByteArrayLiteral("\n  "));
    return text;
}

QByteArray joinEntries(const QList<QByteArray>& entryTexts)
{
    // The general form below would leave a blank line between the brackets. decode reads this
    // short form back as no entries.
    if (entryTexts.isEmpty()) return QByteArrayLiteral("[]");
    qsizetype size = 4;
    // Reserves enough for one allocation: 4 bytes for the opening, then each text and up to 4 for
    // its separator. Texts of 100 and 50 bytes reserve 4 + 104 + 54 = 162, and 4 + 100 + 4 + 50 +
    // 2 = 160 are written.
    for (const QByteArray& text : entryTexts) size += text.size() + 4;
    QByteArray out;
    out.reserve(size);
    out += "[\n  ";
    for (qsizetype i = 0; i < entryTexts.size(); ++i) {
        if (i > 0) out += ",\n  ";
        out += entryTexts[i];
    }
    out += "\n]";
    return out;
}

QList<LibraryItem> decode(const QByteArray& bytes)
{
    const nlohmann::json document = projectDecoder().parse(bytes);
    // Valid JSON of another shape, such as an object, is refused here instead of being walked as
    // if it were a list of entries.
    if (!document.is_array()) {
        throw DecodingError(DecodingError::Case::typeMismatch, {}, "Expected an array of library entries.");
    }
    QList<LibraryItem> items;
    for (std::size_t i = 0; i < document.size(); ++i) {
        try {
            items.push_back(document[i].get<LibraryItem>());
        } catch (const DecodingError& e) {
            // The error carries the entry's index from 0, so "2" means the third entry. One bad
            // entry ends the whole read: a shortened list would look complete to the store, and
            // its next save would make the loss permanent.
            throw e.nestedIn(std::to_string(i));
        }
    }
    return items;
}

} // namespace LibraryCoding
