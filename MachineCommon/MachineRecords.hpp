#pragma once
// Records every machine design shares: the dimension rows and mechanical
// checks of a result, the rotor alloys, and the error base of the designers.
//
// Units are SI base units (Pa, K, kg/m³, m) unless a field says otherwise.
#include "EngineeringUnits/UnitMessage.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Enumerations. The raw value is the display label, the identity and the
// coded form in project files; rawValue gives it, *FromRaw reads it back.

// Unit kind of a dimension row; the raw value is the word.
enum class GeometryKind { length, angle, count, area, ratio, text };

std::string_view rawValue(GeometryKind kind);
std::optional<GeometryKind> geometryKindFromRaw(std::string_view text);

// ---------------------------------------------------------------------------
// Rotor alloys

struct RotorMaterial {
    std::string name;
    double density = 0;        // kg/m³
    double yield20 = 0;        // Pa, yield strength at 293.15 K
    double yieldAtMax = 0;     // Pa, yield strength at maxTemperature
    double maxTemperature = 0; // K, maximum service temperature
    double modulus = 0;        // Pa, Young's modulus

    bool operator==(const RotorMaterial&) const = default;

    // The fixed table of five alloys, in display order.
    static const std::vector<RotorMaterial>& all();
    // The row whose name equals the text exactly (case-sensitive); "Inconel 718"
    // when none does.
    static const RotorMaterial& named(std::string_view name);
    // Yield strength at a metal temperature T (K), interpolated linearly
    // between 293.15 K and maxTemperature and held constant outside.
    double yieldAt(double T) const;
};

template <>
struct std::hash<RotorMaterial> {
    std::size_t operator()(const RotorMaterial& m) const noexcept;
};

// ---------------------------------------------------------------------------
// Result pieces

struct GeometryItem {
    std::string group;   // "Nozzle", "Rotor", "Shaft", ...
    std::string name;
    double value = 0;    // m, degrees, count, m² or plain number by kind
    GeometryKind kind = GeometryKind::length;
    std::string text;    // shown for text rows; "" otherwise
    // A text row whose numbers keep their quantities, for pages in US
    // customary; empty when the row has none. SI pages show `text`.
    UnitMessage message{};

    bool operator==(const GeometryItem&) const = default;
    std::string id() const { return group + name; }
    // The text of a text row in `units`.
    std::string textIn(UnitSystem units) const {
        return units == UnitSystem::si || message.pattern().empty() ? text : message.text(units);
    }
};

struct MechanicalCheck {
    std::string name;
    std::string value;   // formatted result
    std::string limit;   // formatted limit or rule
    bool ok = false;
    std::string note;    // "" when none
    // The value, limit and note with their quantities, for pages in US
    // customary; each empty when the SI text above is all there is.
    UnitMessage valueMessage{};
    UnitMessage limitMessage{};
    UnitMessage noteMessage{};

    bool operator==(const MechanicalCheck&) const = default;
    std::string valueIn(UnitSystem units) const { return shown(valueMessage, value, units); }
    std::string limitIn(UnitSystem units) const { return shown(limitMessage, limit, units); }
    std::string noteIn(UnitSystem units) const { return shown(noteMessage, note, units); }

private:
    static std::string shown(const UnitMessage& message, const std::string& text, UnitSystem units) {
        return units == UnitSystem::si || message.pattern().empty() ? text : message.text(units);
    }
};

// ---------------------------------------------------------------------------
// Error

// Base of the designers' errors (turbine, compressor, heat exchanger): one
// case, `invalid`, carrying the sentence the user reads.
class MachineError : public std::exception {
public:
    enum class Case { invalid };

    explicit MachineError(std::string message) : message_(std::move(message)) {}

    Case kind() const noexcept { return Case::invalid; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};
