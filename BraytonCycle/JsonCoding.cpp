/*
 * Reads typed values from a JSON object and reports failures as errors that carry the path of keys
 * to the offending value. A reader knows only its own key; as an error passes outward through
 * nested decoders, each level puts its key in front and the message is rebuilt. For writing, a
 * check refuses numbers that are not finite.
 */
#include "BraytonCycle/JsonCoding.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

std::string joined(const std::vector<std::string>& path) {
    std::string out;
    for (const std::string& k : path) {
        if (!out.empty()) out += '.';
        out += k;
    }
    return out;
}

// Supplies the words after "but found" in the messages. The three number types of the library read
// alike, and the default covers its binary and discarded values.
std::string typeText(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

} // namespace

DecodingError::DecodingError(Case errorCase, std::vector<std::string> codingPath, std::string detail)
    : errorCase_(errorCase), codingPath_(std::move(codingPath)), detail_(std::move(detail)) {
    description_ = detail_;
    // A path of one key is left out, since the readers' messages already name that key. With
    // firedHeater, fuel and methane the text ends in "(at firedHeater.fuel.methane)".
    if (codingPath_.size() > 1) description_ += " (at " + joined(codingPath_) + ")";
}

// Passes on the bare detail rather than the description, so the constructor appends the longer
// path once instead of adding to an earlier one.
DecodingError DecodingError::nestedIn(const std::string& key) const {
    std::vector<std::string> path{key};
    path.insert(path.end(), codingPath_.begin(), codingPath_.end());
    return {errorCase_, std::move(path), detail_};
}

namespace JsonCoding {

// Only a reference is kept, so the JSON object must outlive the reader. The error path starts
// empty because the reader does not know its own key; nested() adds it.
ObjectReader::ObjectReader(const nlohmann::json& j) : j_(j) {
    if (!j.is_object()) {
        throw DecodingError(DecodingError::Case::typeMismatch, {},
                            fmt::format("Expected an object but found {}.", typeText(j)));
    }
}

const nlohmann::json& ObjectReader::value(const char* key) const {
    const auto it = j_.find(key);
    if (it == j_.end()) {
        throw DecodingError(DecodingError::Case::keyNotFound, {key},
                            fmt::format("No value associated with key \"{}\".", key));
    }
    if (it->is_null()) {
        throw DecodingError(DecodingError::Case::valueNotFound, {key},
                            fmt::format("Expected a value for \"{}\" but found null.", key));
    }
    // The reference points into the document and is valid only while that lives unchanged.
    return *it;
}

double ObjectReader::number(const char* key) const {
    const auto it = j_.find(key);
    // Null is tested before value() is called so that the message can say a number was expected;
    // value() is then left to report a missing key.
    if (it != j_.end() && it->is_null()) {
        throw DecodingError(DecodingError::Case::valueNotFound, {key},
                            fmt::format("Expected a number for \"{}\" but found null.", key));
    }
    const nlohmann::json& v = value(key);
    // Integers pass and are converted to double; booleans and numbers written as text are refused.
    if (!v.is_number()) {
        throw DecodingError(DecodingError::Case::typeMismatch, {key},
                            fmt::format("Expected a number for \"{}\" but found {}.", key, typeText(v)));
    }
    return v.get<double>();
}

std::string ObjectReader::text(const char* key) const {
    const auto it = j_.find(key);
    if (it != j_.end() && it->is_null()) {
        throw DecodingError(DecodingError::Case::valueNotFound, {key},
                            fmt::format("Expected a string for \"{}\" but found null.", key));
    }
    const nlohmann::json& v = value(key);
    // Nothing is converted to text: a number under this key is an error. An empty string is
    // accepted.
    if (!v.is_string()) {
        throw DecodingError(DecodingError::Case::typeMismatch, {key},
                            fmt::format("Expected a string for \"{}\" but found {}.", key, typeText(v)));
    }
    return v.get<std::string>();
}

const nlohmann::json* ObjectReader::optionalValue(const char* key) const {
    const auto it = j_.find(key);
    // Missing and null are treated alike here, so callers cannot tell them apart from the result.
    if (it == j_.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<double> ObjectReader::optionalNumber(const char* key) const {
    const nlohmann::json* v = optionalValue(key);
    if (v == nullptr) return std::nullopt;
    // A value of the wrong type still throws, so a damaged entry is not mistaken for an absent
    // one.
    if (!v->is_number()) {
        throw DecodingError(DecodingError::Case::typeMismatch, {key},
                            fmt::format("Expected a number for \"{}\" but found {}.", key, typeText(*v)));
    }
    return v->get<double>();
}

// Returning the value lets the check stand inside the expression that stores it; the key serves
// only the message.
double finite(double x, const char* key) {
    if (!std::isfinite(x)) {
        throw EncodingError(fmt::format("Cannot store \"{}\": the value is not a finite number.", key));
    }
    return x;
}

} // namespace JsonCoding
