#pragma once
// A message whose numbers keep their quantity, so that it reads in the unit
// system of the page that shows it: the engine writes a pattern with one "{}"
// per value, the page picks the units. Warnings and range errors are written
// this way; a plain text is a message without values.
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One number of a message: a value of a quantity in its internal unit,
// written with `digits` significant digits and the unit label; or, without a
// quantity, a number that reads the same in every unit system (a percentage,
// a ratio, a count) written with `digits` decimals.
struct MessageValue {
    double value = 0;
    std::optional<Quantity> quantity;
    int digits = 4;

    friend bool operator==(const MessageValue&, const MessageValue&) = default;
};

// A quantity with the significant digits of the displayed values (4 as a rule).
MessageValue quantityValue(double internal, Quantity quantity, int digits = 4);
// A number that does not depend on the unit system, with fixed decimals.
MessageValue plainValue(double value, int decimals);

class UnitMessage {
public:
    UnitMessage() = default;
    // A text without values; braces in it are kept as they are.
    UnitMessage(std::string text);  // NOLINT(google-explicit-constructor): a plain text is a message
    UnitMessage(const char* text);  // NOLINT(google-explicit-constructor)
    // `pattern` holds one "{}" for each of `values`, in order.
    UnitMessage(std::string pattern, std::vector<MessageValue> values);

    // The text in `system`: each "{}" replaced by its value. A placeholder
    // without a value stays "{}"; a value without a placeholder is dropped.
    std::string text(UnitSystem system) const;

    const std::string& pattern() const noexcept { return m_pattern; }
    const std::vector<MessageValue>& values() const noexcept { return m_values; }
    // Whether the fixed words of the message contain `part`.
    bool mentions(std::string_view part) const { return m_pattern.find(part) != std::string::npos; }

    friend bool operator==(const UnitMessage&, const UnitMessage&) = default;

private:
    std::string m_pattern;
    std::vector<MessageValue> m_values;
};

// The text of one value: a quantity converted for display, formatted by
// EngineeringFormat and followed by a blank and its unit label ("1850 °C",
// "1.450e+31 psia"; the label alone is left off for dimensionless values); a
// plain value with its decimals. Non-finite values read "—".
std::string valueText(const MessageValue& value, UnitSystem system);

// Implemented by the engine errors whose message carries quantities, so that
// a page can show the error in its own units; what() is the SI text.
class UnitMessageError {
public:
    virtual ~UnitMessageError() = default;
    // The whole message the user reads.
    virtual const UnitMessage& unitMessage() const noexcept = 0;

protected:
    UnitMessageError() = default;
    UnitMessageError(const UnitMessageError&) = default;
    UnitMessageError& operator=(const UnitMessageError&) = default;
};
