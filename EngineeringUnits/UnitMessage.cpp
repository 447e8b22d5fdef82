/*
 * Builds message text by putting formatted values into the "{}" places of a pattern. The values
 * stay in internal units until text is called, so one message can be rendered in either unit
 * system; valueText does the conversion and adds the label.
 */
#include "EngineeringUnits/UnitMessage.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <utility>

MessageValue quantityValue(double internal, Quantity quantity, int digits) { return {internal, quantity, digits}; }

MessageValue plainValue(double value, int decimals) { return {value, std::nullopt, decimals}; }

UnitMessage::UnitMessage(std::string text) : m_pattern(std::move(text)) {}

UnitMessage::UnitMessage(const char* text) : m_pattern(text ? text : "") {}

UnitMessage::UnitMessage(std::string pattern, std::vector<MessageValue> values)
    : m_pattern(std::move(pattern)), m_values(std::move(values)) {}

std::string valueText(const MessageValue& value, UnitSystem system) {
    if (!value.quantity) {
        if (!std::isfinite(value.value)) return "\u2014";
        // A negative digit count is raised to 0 because fmt rejects a negative precision with an
        // exception.
        return fmt::format("{:.{}f}", value.value, std::max(0, value.digits));
    }
    std::string out = EngineeringFormat::format(toDisplay(system, *value.quantity, value.value), value.digits);
    const std::string label = unitLabel(system, *value.quantity);
    if (!label.empty()) out += " " + label;
    return out;
}

std::string UnitMessage::text(UnitSystem system) const {
    if (m_values.empty()) return m_pattern;
    std::string out;
    out.reserve(m_pattern.size() + 12 * m_values.size());
    std::size_t next = 0;
    std::size_t from = 0;
    for (std::size_t at = m_pattern.find("{}"); at != std::string::npos; at = m_pattern.find("{}", from)) {
        out.append(m_pattern, from, at - from);
        if (next < m_values.size()) out += valueText(m_values[next++], system);
        else out += "{}";
        // Searching goes on in the pattern, behind the placeholder, so inserted text is never
        // scanned for placeholders itself.
        from = at + 2;
    }
    out.append(m_pattern, from, std::string::npos);
    return out;
}
