#pragma once
// Errors and helpers of the JSON coding of the cycle records (cycle inputs,
// fired heater, fuel, combustion) as stored in project files. Decoding either
// yields a whole record or throws DecodingError; it never leaves a half-filled
// record behind.
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class DecodingError : public std::exception {
public:
    enum class Case {
        keyNotFound,   // a required key is missing
        valueNotFound, // a required key holds null
        typeMismatch,  // a value of the wrong JSON type, or a malformed case object
        dataCorrupted, // a text that is not one of an enumeration's raw values
    };

    // `codingPath` is the chain of keys from the top object down to the
    // offending value, e.g. {"firedHeater", "fuel", "methane"}; `detail` the
    // sentence that says what is wrong.
    DecodingError(Case errorCase, std::vector<std::string> codingPath, std::string detail);

    Case errorCase() const noexcept { return errorCase_; }
    const std::vector<std::string>& codingPath() const noexcept { return codingPath_; }
    // The last key of the coding path (the missing key for keyNotFound); empty at the top.
    std::string key() const { return codingPath_.empty() ? std::string() : codingPath_.back(); }
    const std::string& detail() const noexcept { return detail_; }
    // The detail, followed by the key path when the value is nested.
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // The same error one level down, below `key`.
    DecodingError nestedIn(const std::string& key) const;

private:
    Case errorCase_;
    std::vector<std::string> codingPath_;
    std::string detail_;
    std::string description_;
};

// Thrown when a record holds a number JSON cannot represent (NaN or infinity):
// writing it as null would make the stored record unreadable.
class EncodingError : public std::exception {
public:
    explicit EncodingError(std::string description) : description_(std::move(description)) {}
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::string description_;
};

// Building blocks shared by the record codings of this library.
namespace JsonCoding {

// Reads the keys of one JSON object; every failure is a DecodingError whose
// coding path names the key.
class ObjectReader {
public:
    // Throws typeMismatch when `j` is not an object.
    explicit ObjectReader(const nlohmann::json& j);

    // Required: a missing key gives keyNotFound, null valueNotFound, another
    // type typeMismatch.
    double number(const char* key) const;
    std::string text(const char* key) const;
    const nlohmann::json& value(const char* key) const; // any non-null value
    // Optional: a missing key or null gives none; another type typeMismatch.
    std::optional<double> optionalNumber(const char* key) const;
    const nlohmann::json* optionalValue(const char* key) const;

    const nlohmann::json& object() const { return j_; }

private:
    const nlohmann::json& j_;
};

// Decodes the nested value `j[key]` with `decode`, putting `key` in front of
// the coding path of any DecodingError.
template <typename F>
auto nested(const char* key, F&& decode) -> decltype(decode()) {
    try {
        return decode();
    } catch (const DecodingError& e) {
        throw e.nestedIn(key);
    }
}

// `x` unchanged when finite; EncodingError naming `key` otherwise.
double finite(double x, const char* key);

} // namespace JsonCoding
