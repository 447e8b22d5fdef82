#pragma once
// Errors of the JSON coding of the cycle records (cycle inputs, fired heater,
// fuel, combustion) as stored in project files. Decoding either yields a whole
// record or throws DecodingError; it never leaves a half-filled record behind.
#include <exception>
#include <string>
#include <vector>

class DecodingError : public std::exception {
public:
    enum class Case {
        keyNotFound,   // a required key is missing
        valueNotFound, // a required key holds null
        typeMismatch,  // a value of the wrong JSON type, or a malformed case object
        dataCorrupted, // a text that is not one of an enumeration's raw values
    };

    // `codingPath` is the chain of keys from the top object down to the
    // offending value, e.g. {"firedHeater", "fuel", "methane"}.
    DecodingError(Case errorCase, std::vector<std::string> codingPath, std::string description)
        : errorCase_(errorCase), codingPath_(std::move(codingPath)), description_(std::move(description)) {}

    Case errorCase() const noexcept { return errorCase_; }
    const std::vector<std::string>& codingPath() const noexcept { return codingPath_; }
    // The last key of the coding path (the missing key for keyNotFound); empty at the top.
    std::string key() const { return codingPath_.empty() ? std::string() : codingPath_.back(); }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Case errorCase_;
    std::vector<std::string> codingPath_;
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
