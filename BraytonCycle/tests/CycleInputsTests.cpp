/*
 * Checks the default and example values of a CycleInputs record, its trip to JSON and back, and
 * what damaged JSON does to it. The two key lists and a record with every optional set drive the
 * tests that take one key at a time out of a copy of a good object. Expected failures go through
 * decodeFailure, which decodes into an existing record so that a partial write shows up as a
 * change. A key added to the record has to be entered in one of the lists and in the expected
 * object sizes.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "BraytonCycle/CycleInputs.hpp"

using nlohmann::json;

namespace {

// Keys written just when their value is set. withEveryOptional sets all eight, which gives the 26
// + 8 = 34 keys expected of a full record.
const std::vector<std::string> kOptionalKeys{
    "T_hot_return",     "expanderEfficiency", "recompressionSplit", "firedHeater",
    "firedAirAtBurner", "mechanicalLoss_kW",  "gearEfficiency",     "electronicsEfficiency",
};

// Keys that must be present and not null. The names are distinct, so finding all 26 in an object
// of size 26 proves that it holds nothing else.
const std::vector<std::string> kRequiredKeys{
    "project",        "customer",       "layout",
    "cycleType",      "hotFluidName",   "hotFluidCp",
    "T_hot_in",       "heatSource",     "coolFluidName",
    "coolFluidCp",    "T_cool_in",      "m_cool",
    "coolRise",       "approachHeater", "approachCooler",
    "expanderName",   "compressorEfficiency", "recuperatorEffectiveness",
    "P_max",          "pressureLossHP", "pressureLossLP",
    "generatorEfficiency", "auxiliary_kW", "hoursPerYear",
    "pricePerKWh",    "currency",
};

// Sets one value for each entry of kOptionalKeys. A new optional left out here would never be
// written in the tests that erase keys, and its decoding would go unchecked.
CycleInputs withEveryOptional() {
    CycleInputs x;
    x.T_hot_return = 420;
    x.expanderEfficiency = 83;
    x.recompressionSplit = 0.3;
    FiredHeaterSpec fired;
    fired.airPreheaterEffectiveness = 0.7;
    x.firedHeater = fired;
    x.firedAirAtBurner = 550;
    x.mechanicalLoss_kW = 4;
    x.gearEfficiency = 97.5;
    x.electronicsEfficiency = 96.5;
    return x;
}

// Decodes into a sentinel record and checks the error and that the record
// was left as it was.
DecodingError decodeFailure(const json& j) {
    // The example differs from a default record in seven fields, so a decoder that resets its
    // target before failing is caught as well as one that fills it halfway.
    CycleInputs target = CycleInputs::example();
    try {
        // Called directly because j.get would decode into a new object, and the state left behind
        // by a failure could not be seen.
        from_json(j, target);
    } catch (const DecodingError& e) {
        EXPECT_EQ(target, CycleInputs::example()) << "record changed by a failed decode";
        return e;
    }
    // Reached when nothing was thrown. The failure is recorded without stopping, because a
    // function that returns a value cannot use the fatal assertions. An exception of another type
    // passes through and fails the calling test.
    ADD_FAILURE() << "decoded without error: " << j.dump();
    // Placeholder that lets the caller go on to its own checks; the test has already failed by
    // now.
    return DecodingError(DecodingError::Case::dataCorrupted, {}, "");
}

} // namespace

TEST(CycleInputs, EnumerationsRawValues) {
    EXPECT_EQ(rawValue(CycleLayout::simple), "Simple");
    EXPECT_EQ(rawValue(CycleLayout::recuperated), "Recuperated");
    EXPECT_EQ(rawValue(CycleLayout::recompression), "Recompression");
    EXPECT_EQ(rawValue(CycleType::brayton), "Brayton");
    EXPECT_EQ(rawValue(CycleType::transcritical), "Transcritical");
    // Each value must survive the trip to text and back, which also shows that no two values share
    // a text.
    for (CycleLayout l : allCycleLayouts) EXPECT_EQ(cycleLayoutFromRaw(rawValue(l)), l);
    for (CycleType t : allCycleTypes) EXPECT_EQ(cycleTypeFromRaw(rawValue(t)), t);
    // The match is exact: neither a different case nor a trailing space is forgiven.
    EXPECT_FALSE(cycleLayoutFromRaw("recuperated"));
    EXPECT_FALSE(cycleTypeFromRaw("brayton "));
}

TEST(CycleInputs, Defaults) {
    const CycleInputs d;
    EXPECT_EQ(d.layout, CycleLayout::recuperated);
    EXPECT_EQ(d.cycleType, CycleType::brayton);
    EXPECT_EQ(d.hotFluidName, "Therminol 66");
    EXPECT_EQ(d.T_hot_in, 588.7);
    EXPECT_EQ(d.heatSource, HeatSourceSpec::flow(2.5199576111111113));
    EXPECT_EQ(d.coolFluidName, "Pressurized water");
    EXPECT_EQ(d.coolFluidCp, 4186.8);
    EXPECT_EQ(d.T_cool_in, 299.8);
    EXPECT_EQ(d.expanderName, "Radial inflow turbine");
    EXPECT_EQ(d.compressorEfficiency, 85);
    EXPECT_EQ(d.P_max, 25e6);
    EXPECT_EQ(d.generatorEfficiency, 96);
    EXPECT_EQ(d.currency, "$");
    // An optional counts as true when it holds a value, even zero, so this fails as soon as one of
    // the eight is set by default.
    EXPECT_FALSE(d.T_hot_return || d.expanderEfficiency || d.recompressionSplit || d.firedHeater ||
                 d.firedAirAtBurner || d.mechanicalLoss_kW || d.gearEfficiency || d.electronicsEfficiency);
}

TEST(CycleInputs, ExampleDiffersFromDefaultOnlyWhereIntended) {
    CycleInputs example = CycleInputs::example();
    EXPECT_EQ(example.project, "Example - thermal oil heat recovery");
    EXPECT_EQ(example.customer, "Brenmoor demo");
    // 600 °F is 315.56 °C or 588.706 K, close to the default of 588.7 K but not equal to it. That
    // is why the temperature has to be put back below before the records can compare equal.
    EXPECT_DOUBLE_EQ(example.T_hot_in, (600 - 32) / 1.8 + 273.15);
    EXPECT_DOUBLE_EQ(example.T_cool_in, (80 - 32) / 1.8 + 273.15);
    EXPECT_EQ(example.expanderName, "Radial outflow turbine (ROT)");
    EXPECT_EQ(example.compressorEfficiency, 80);
    // 3600 psi is about 24.82 MPa, against the default of 25 MPa.
    EXPECT_NEAR(example.P_max, 3600 * 6894.757293168, 1e-3);
    // Put those seven fields back and nothing else differs.
    const CycleInputs d;
    example.project = d.project;
    example.customer = d.customer;
    example.T_hot_in = d.T_hot_in;
    example.T_cool_in = d.T_cool_in;
    example.expanderName = d.expanderName;
    example.compressorEfficiency = d.compressorEfficiency;
    example.P_max = d.P_max;
    // Compares whole records, so a further field that differs between example and default fails
    // here without being named.
    EXPECT_EQ(example, d);
}

TEST(CycleInputs, DefaultWritesTheTwentySixRequiredKeysAndReadsBack) {
    const json j = CycleInputs{};
    // Stops the test on a wrong size, since the lookups with at() further down would throw on a
    // missing key.
    ASSERT_EQ(j.size(), 26u);
    for (const std::string& k : kRequiredKeys) EXPECT_TRUE(j.contains(k)) << k;
    EXPECT_EQ(j.at("layout"), "Recuperated");
    EXPECT_EQ(j.at("cycleType"), "Brayton");
    // The case name is the outer key and its value sits under "_0". Comparing parsed objects keeps
    // spacing and number formatting out of the check.
    EXPECT_EQ(j.at("heatSource"), json::parse(R"({"flow":{"_0":2.5199576111111113}})"));
    EXPECT_EQ(j.get<CycleInputs>(), CycleInputs{});
    // Through text as well: the stored number reads back bit for bit.
    EXPECT_EQ(json::parse(j.dump()).get<CycleInputs>(), CycleInputs{});
    // The example's temperatures come from divisions and have no short decimal form, so the text
    // must carry enough digits to restore the exact doubles.
    EXPECT_EQ(json::parse(json(CycleInputs::example()).dump()).get<CycleInputs>(), CycleInputs::example());
}

TEST(CycleInputs, OptionalsWrittenOnlyWhenPresent) {
    const CycleInputs full = withEveryOptional();
    const json j = full;
    ASSERT_EQ(j.size(), 34u);
    EXPECT_EQ(j.get<CycleInputs>(), full);
    EXPECT_EQ(j.at("firedHeater").at("airPreheaterEffectiveness"), 0.7);
    // Takes the optionals out one by one, once by erasing the key and once by setting it to null.
    // Both must read as "not set".
    for (const std::string& key : kOptionalKeys) {
        SCOPED_TRACE(key);
        json removed = j;
        removed.erase(key);
        json nulled = j;
        nulled[key] = nullptr;
        for (const json& variant : {removed, nulled}) {
            const CycleInputs back = variant.get<CycleInputs>();
            const json again = back;
            // 34 - 1 = 33: the other seven optionals are kept, and the cleared one is left out
            // rather than written back as null.
            EXPECT_EQ(again.size(), 33u);
            EXPECT_FALSE(again.contains(key));
        }
    }
}

TEST(CycleInputs, HeatSourceCaseObjects) {
    CycleInputs x;
    x.heatSource = HeatSourceSpec::availableHeat(500000);
    const json j = x;
    // The record holds a double and the parsed text an integer; the JSON library compares the two
    // by value.
    EXPECT_EQ(j.at("heatSource"), json::parse(R"({"availableHeat":{"_0":500000}})"));
    EXPECT_EQ(j.get<CycleInputs>().heatSource, HeatSourceSpec::availableHeat(500000));
    // The same number under a different case is a different heat source.
    EXPECT_NE(HeatSourceSpec::availableHeat(5), HeatSourceSpec::flow(5));

    // Keys other than the two cases are not counted, and ignored.
    json extra = j;
    // Extra keys are tried at three depths: beside the case name, beside "_0" inside the case, and
    // at the top level. The first matters most, because the decoder counts case keys and must not
    // take "note" for a second one.
    extra["heatSource"]["note"] = "from the library";
    extra["heatSource"]["availableHeat"]["unit"] = "W";
    extra["somethingElse"] = {1, 2, 3};
    EXPECT_EQ(extra.get<CycleInputs>(), x);
}

TEST(CycleInputs, EveryRequiredKeyIsRequired) {
    const json j = CycleInputs::example();
    // A missing key and a null give different errors here: keyNotFound for the first,
    // valueNotFound for the second. For the optional keys both are accepted.
    for (const std::string& key : kRequiredKeys) {
        SCOPED_TRACE(key);
        json missing = j;
        missing.erase(key);
        const DecodingError e = decodeFailure(missing);
        EXPECT_EQ(e.errorCase(), DecodingError::Case::keyNotFound);
        EXPECT_EQ(e.codingPath(), std::vector<std::string>{key});
        // The message must quote the key, so that a reader of the text alone can find the gap.
        EXPECT_NE(std::string(e.what()).find("\"" + key + "\""), std::string::npos);

        json nulled = j;
        nulled[key] = nullptr;
        EXPECT_EQ(decodeFailure(nulled).errorCase(), DecodingError::Case::valueNotFound);
    }
}

TEST(CycleInputs, DamagedObjectsGiveTypedErrors) {
    using Case = DecodingError::Case;
    // One way to spoil a good object: "damage" edits a fresh copy, and "path" lists the keys from
    // the top level down to the place where decoding must stop.
    struct Damage {
        const char* what;
        std::function<void(json&)> damage;
        Case expected;
        std::vector<std::string> path;
    };
    // A wrong JSON type gives typeMismatch, while a text that names no known value gives
    // dataCorrupted; "layout" is tried both ways. With two case keys or none, the path ends at
    // "heatSource" because no case could be chosen. Once a case is chosen, the path goes on to
    // "_0".
    const Damage cases[] = {
        {"text for a number", [](json& j) { j["P_max"] = "25000000"; }, Case::typeMismatch, {"P_max"}},
        {"boolean for a number", [](json& j) { j["m_cool"] = true; }, Case::typeMismatch, {"m_cool"}},
        {"number for a text", [](json& j) { j["currency"] = 36; }, Case::typeMismatch, {"currency"}},
        {"text for an optional number", [](json& j) { j["gearEfficiency"] = "97"; }, Case::typeMismatch,
         {"gearEfficiency"}},
        {"lower-case layout", [](json& j) { j["layout"] = "recuperated"; }, Case::dataCorrupted, {"layout"}},
        {"unknown cycle type", [](json& j) { j["cycleType"] = "Rankine"; }, Case::dataCorrupted, {"cycleType"}},
        {"number for layout", [](json& j) { j["layout"] = 1; }, Case::typeMismatch, {"layout"}},
        {"both heat-source keys",
         [](json& j) { j["heatSource"] = json::parse(R"({"flow":{"_0":1},"availableHeat":{"_0":2}})"); },
         Case::typeMismatch, {"heatSource"}},
        {"no heat-source key", [](json& j) { j["heatSource"] = json::parse(R"({"mass":{"_0":1}})"); },
         Case::typeMismatch, {"heatSource"}},
        {"heat source not an object", [](json& j) { j["heatSource"] = 2.5; }, Case::typeMismatch, {"heatSource"}},
        {"case without _0", [](json& j) { j["heatSource"] = json::parse(R"({"flow":{"value":1}})"); },
         Case::keyNotFound, {"heatSource", "flow", "_0"}},
        {"text in _0", [](json& j) { j["heatSource"] = json::parse(R"({"flow":{"_0":"1"}})"); }, Case::typeMismatch,
         {"heatSource", "flow", "_0"}},
        {"fired heater without fuel", [](json& j) { j["firedHeater"] = json::parse(R"({"excessAir":0.15})"); },
         Case::keyNotFound, {"firedHeater", "fuel"}},
        {"fired heater fuel damaged",
         [](json& j) {
             // Starts from a complete heater so that decoding gets as far as the one spoiled fuel
             // entry, three keys deep.
             j["firedHeater"] = FiredHeaterSpec{};
             j["firedHeater"]["fuel"]["butane"] = "0.002";
         },
         Case::typeMismatch, {"firedHeater", "fuel", "butane"}},
    };
    const json good = CycleInputs::example();
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // A new copy for each row keeps one row's damage out of the next.
        json j = good;
        d.damage(j);
        const DecodingError e = decodeFailure(j);
        EXPECT_EQ(e.errorCase(), d.expected);
        EXPECT_EQ(e.codingPath(), d.path);
    }
    json both = good;
    // Same damage as in the table, repeated because the table checks the error case and path but
    // not the message.
    both["heatSource"] = json::parse(R"({"flow":{"_0":1},"availableHeat":{"_0":2}})");
    EXPECT_STREQ(decodeFailure(both).what(), "Invalid number of keys found, expected one.");
    // The outermost value must be an object too.
    EXPECT_EQ(decodeFailure(json::array()).errorCase(), DecodingError::Case::typeMismatch);
}

// The JSON library writes NaN and infinity as null. For P_max such a text could not be read back,
// and for recompressionSplit it would read back as "not set" and lose the value silently, so
// encoding has to throw instead.
TEST(CycleInputs, NonFiniteNumbersAreNotWrittenAsNull) {
    CycleInputs x;
    x.P_max = std::nan("");
    EXPECT_THROW(json(x).dump(), EncodingError);
    CycleInputs y;
    y.recompressionSplit = INFINITY;
    EXPECT_THROW(json(y).dump(), EncodingError);
}
