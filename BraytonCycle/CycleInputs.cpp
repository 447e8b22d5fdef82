/*
 * Converts the cycle's input record and its enumerations to and from JSON, and builds the
 * ready-made example case. Enumeration values travel as text: rawValue looks the text up in a
 * table, and reading compares the incoming text with rawValue of the listed cases, so both
 * directions share one table. The record's writer passes its plain numbers through finite and its
 * reader pulls keys through an ObjectReader, handing enumerations, the heat source and the fired
 * heater to their own converters. Both record converters finish a local object first and move it
 * into the target last.
 */
#include "BraytonCycle/CycleInputs.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

// Indexed by the enumerator's numeric value, so the order here must follow the declaration order
// of CycleLayout. These texts are also what gets stored: changing one makes files holding the old
// text fail to decode.
constexpr std::array<std::string_view, 3> kLayoutRaw{"Simple", "Recuperated", "Recompression"};
// Same rule as the layout table: position 0 is brayton and position 1 is transcritical.
constexpr std::array<std::string_view, 2> kTypeRaw{"Brayton", "Transcritical"};

using JsonCoding::finite;
using JsonCoding::nested;
using JsonCoding::ObjectReader;

// Shared decoder for both enumerations. It tries the cases in turn and compares their raw text
// exactly, so "simple" does not match "Simple". The two failures stay distinct: a value that is
// not a string is a typeMismatch, a string that matches no case is dataCorrupted.
template <typename E, std::size_t N>
E enumFromJson(const nlohmann::json& j, const std::array<E, N>& cases, const char* typeName) {
    if (!j.is_string()) {
        throw DecodingError(DecodingError::Case::typeMismatch, {},
                            fmt::format("Expected a string for {}.", typeName));
    }
    // get_ref borrows the string inside j without copying it; it needs j to hold a string, which
    // the check above ensures.
    const auto& text = j.get_ref<const std::string&>();
    for (E e : cases) {
        if (rawValue(e) == text) return e;
    }
    throw DecodingError(DecodingError::Case::dataCorrupted, {},
                        fmt::format("Cannot initialize {} from invalid text \"{}\".", typeName, text));
}

} // namespace

std::string_view rawValue(CycleLayout layout) { return kLayoutRaw[static_cast<std::size_t>(layout)]; }

// Unlike the JSON path, unknown text here is an ordinary outcome: the caller gets nullopt and no
// exception.
std::optional<CycleLayout> cycleLayoutFromRaw(std::string_view text) {
    for (CycleLayout l : allCycleLayouts) {
        if (rawValue(l) == text) return l;
    }
    return std::nullopt;
}

std::string_view rawValue(CycleType type) { return kTypeRaw[static_cast<std::size_t>(type)]; }

// The search runs over allCycleTypes, so a new enumerator must be added there as well as to the
// raw text table before it can be found.
std::optional<CycleType> cycleTypeFromRaw(std::string_view text) {
    for (CycleType t : allCycleTypes) {
        if (rawValue(t) == text) return t;
    }
    return std::nullopt;
}

// Fields not set here keep the defaults of the record, for instance 96 % generator efficiency and
// zero pressure losses. Values given in US units are stored converted: 600 F becomes (600 +
// 459.67) / 1.8 = 588.7056 K.
CycleInputs CycleInputs::example() {
    CycleInputs x;
    x.project = "Example - thermal oil heat recovery";
    x.customer = "Brenmoor demo";
    x.layout = CycleLayout::recuperated;
    x.cycleType = CycleType::brayton;
    x.hotFluidName = "Therminol 66";
    x.hotFluidCp = 2300;
    x.T_hot_in = 588.7055555555555; // 600 F
    x.heatSource = HeatSourceSpec::flow(2.5199576111111113); // 20,000 lb/h
    x.coolFluidName = "Pressurized water";
    x.coolFluidCp = 4186.8;
    x.T_cool_in = 299.81666666666666; // 80 F
    // Zero is not a real flow; it leaves the cooling flow to be found by the cycle.
    x.m_cool = 0;
    x.coolRise = 10;
    x.approachHeater = 20;
    x.approachCooler = 10;
    x.expanderName = "Radial outflow turbine (ROT)";
    x.compressorEfficiency = 80;
    x.recuperatorEffectiveness = 0.9;
    x.P_max = 24821126.2554048; // 3600 psia
    return x;
}

// ---------------------------------------------------------------------------
// JSON

void to_json(nlohmann::json& j, CycleLayout layout) { j = std::string(rawValue(layout)); }

// The assignment happens after enumFromJson returns, so a throw leaves layout at its previous
// value.
void from_json(const nlohmann::json& j, CycleLayout& layout) {
    layout = enumFromJson(j, allCycleLayouts, "CycleLayout");
}

void to_json(nlohmann::json& j, CycleType type) { j = std::string(rawValue(type)); }

void from_json(const nlohmann::json& j, CycleType& type) { type = enumFromJson(j, allCycleTypes, "CycleType"); }

// Writes an object with a single key that names the case, so the unit of the number (kg/s or W)
// follows from the key. A flow of 2.5 becomes {"flow":{"_0":2.5}}.
void to_json(nlohmann::json& j, const HeatSourceSpec& sourceSetting) {
    const char* key = sourceSetting.isFlow() ? "flow" : "availableHeat";
    j = nlohmann::json{{key, {{"_0", finite(sourceSetting.value, key)}}}};
}

void from_json(const nlohmann::json& j, HeatSourceSpec& sourceSetting) {
    const ObjectReader r(j);
    // Other keys are ignored; exactly one of the two case keys must be there.
    const bool hasFlow = j.contains("flow");
    const bool hasHeat = j.contains("availableHeat");
    // Equal flags mean either both keys or neither, and both situations are rejected; past this
    // point hasFlow alone decides the case.
    if (hasFlow == hasHeat) {
        throw DecodingError(DecodingError::Case::typeMismatch, {}, "Invalid number of keys found, expected one.");
    }
    const char* key = hasFlow ? "flow" : "availableHeat";
    const nlohmann::json& payload = r.value(key);
    // The number sits one level down under "_0", so a second reader is opened on the payload,
    // inside nested so that the work is tied to the outer key.
    const double value = nested(key, [&] { return ObjectReader(payload).number("_0"); });
    sourceSetting = HeatSourceSpec{hasFlow ? HeatSourceSpec::Case::flow : HeatSourceSpec::Case::availableHeat, value};
}

// Builds the whole object in o first. If finite throws for a NaN or infinite number, j has not
// been touched yet.
void to_json(nlohmann::json& j, const CycleInputs& x) {
    nlohmann::json o{
        {"project", x.project},
        {"customer", x.customer},
        {"layout", x.layout},
        {"cycleType", x.cycleType},
        {"hotFluidName", x.hotFluidName},
        {"hotFluidCp", finite(x.hotFluidCp, "hotFluidCp")},
        {"T_hot_in", finite(x.T_hot_in, "T_hot_in")},
        {"heatSource", x.heatSource},
        {"coolFluidName", x.coolFluidName},
        {"coolFluidCp", finite(x.coolFluidCp, "coolFluidCp")},
        {"T_cool_in", finite(x.T_cool_in, "T_cool_in")},
        {"m_cool", finite(x.m_cool, "m_cool")},
        {"coolRise", finite(x.coolRise, "coolRise")},
        {"approachHeater", finite(x.approachHeater, "approachHeater")},
        {"approachCooler", finite(x.approachCooler, "approachCooler")},
        {"expanderName", x.expanderName},
        {"compressorEfficiency", finite(x.compressorEfficiency, "compressorEfficiency")},
        {"recuperatorEffectiveness", finite(x.recuperatorEffectiveness, "recuperatorEffectiveness")},
        {"P_max", finite(x.P_max, "P_max")},
        {"pressureLossHP", finite(x.pressureLossHP, "pressureLossHP")},
        {"pressureLossLP", finite(x.pressureLossLP, "pressureLossLP")},
        {"generatorEfficiency", finite(x.generatorEfficiency, "generatorEfficiency")},
        {"auxiliary_kW", finite(x.auxiliary_kW, "auxiliary_kW")},
        {"hoursPerYear", finite(x.hoursPerYear, "hoursPerYear")},
        {"pricePerKWh", finite(x.pricePerKWh, "pricePerKWh")},
        {"currency", x.currency},
    };
    // An absent optional produces no key at all instead of a null. The lambda holds o by
    // reference, so it has to run before o is moved into j.
    const auto optional = [&o](const char* key, const std::optional<double>& v) {
        if (v) o[key] = finite(*v, key);
    };
    optional("T_hot_return", x.T_hot_return);
    optional("expanderEfficiency", x.expanderEfficiency);
    optional("recompressionSplit", x.recompressionSplit);
    if (x.firedHeater) o["firedHeater"] = *x.firedHeater;
    optional("firedAirAtBurner", x.firedAirAtBurner);
    optional("mechanicalLoss_kW", x.mechanicalLoss_kW);
    optional("gearEfficiency", x.gearEfficiency);
    optional("electronicsEfficiency", x.electronicsEfficiency);
    j = std::move(o);
}

// Because x starts from the defaults, an optional missing from the JSON ends up empty even if the
// caller's record held a value before.
void from_json(const nlohmann::json& j, CycleInputs& inputs) {
    const ObjectReader r(j);
    // Decoded into a local record and assigned only when every key has been
    // read, so a failure leaves the caller's record as it was.
    CycleInputs x;
    // Serves the fields with their own from_json overload, the heat source included; the type of
    // target selects the overload. The key is looked up outside nested, and the decoding runs
    // inside it. The result goes directly into target, so the returned 0 is discarded.
    const auto enumeration = [&r](const char* key, auto& target) {
        const nlohmann::json& v = r.value(key);
        nested(key, [&] {
            from_json(v, target);
            return 0;
        });
    };
    x.project = r.text("project");
    x.customer = r.text("customer");
    enumeration("layout", x.layout);
    enumeration("cycleType", x.cycleType);
    x.hotFluidName = r.text("hotFluidName");
    x.hotFluidCp = r.number("hotFluidCp");
    x.T_hot_in = r.number("T_hot_in");
    enumeration("heatSource", x.heatSource);
    x.T_hot_return = r.optionalNumber("T_hot_return");
    x.coolFluidName = r.text("coolFluidName");
    x.coolFluidCp = r.number("coolFluidCp");
    x.T_cool_in = r.number("T_cool_in");
    x.m_cool = r.number("m_cool");
    x.coolRise = r.number("coolRise");
    x.approachHeater = r.number("approachHeater");
    x.approachCooler = r.number("approachCooler");
    x.expanderName = r.text("expanderName");
    x.expanderEfficiency = r.optionalNumber("expanderEfficiency");
    x.compressorEfficiency = r.number("compressorEfficiency");
    x.recuperatorEffectiveness = r.number("recuperatorEffectiveness");
    x.P_max = r.number("P_max");
    x.recompressionSplit = r.optionalNumber("recompressionSplit");
    x.pressureLossHP = r.number("pressureLossHP");
    x.pressureLossLP = r.number("pressureLossLP");
    // A null pointer means there is no fired heater, and x.firedHeater stays empty. When the key
    // is present its content must decode fully; a malformed heater is an error, not an absent one.
    if (const nlohmann::json* fired = r.optionalValue("firedHeater")) {
        x.firedHeater = nested("firedHeater", [&] { return fired->get<FiredHeaterSpec>(); });
    }
    x.firedAirAtBurner = r.optionalNumber("firedAirAtBurner");
    x.generatorEfficiency = r.number("generatorEfficiency");
    x.auxiliary_kW = r.number("auxiliary_kW");
    x.mechanicalLoss_kW = r.optionalNumber("mechanicalLoss_kW");
    x.gearEfficiency = r.optionalNumber("gearEfficiency");
    x.electronicsEfficiency = r.optionalNumber("electronicsEfficiency");
    x.hoursPerYear = r.number("hoursPerYear");
    x.pricePerKWh = r.number("pricePerKWh");
    x.currency = r.text("currency");
    inputs = std::move(x);
}
