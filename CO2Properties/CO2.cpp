/*
 * Converts phases to and from their text, builds the error messages and derives ratios from a
 * stored state. An error is composed once, in the constructor, as fixed SI text and as a message
 * that still holds its values; the ratios are computed anew on each call.
 */
#include "CO2Properties/CO2.hpp"

#include <utility>

std::string_view rawValue(CO2Phase phase) {
    switch (phase) {
    case CO2Phase::liquid: return "Liquid";
    case CO2Phase::gas: return "Gas";
    case CO2Phase::twoPhase: return "Two-phase";
    case CO2Phase::supercritical: return "Supercritical";
    case CO2Phase::supercriticalGas: return "Supercritical gas";
    case CO2Phase::supercriticalLiquid: return "Supercritical liquid";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "";
}

// Searching through rawValue keeps both directions in step. The match is case-sensitive: "gas"
// gives none.
std::optional<CO2Phase> phaseFromRaw(std::string_view text) {
    for (CO2Phase phase : allCO2Phases) {
        if (rawValue(phase) == text) return phase;
    }
    return std::nullopt;
}

CO2Error::CO2Error(Case errorCase, UnitMessage text)
    : errorCase_(errorCase), text_(text.text(UnitSystem::si)) {
    const std::string prefix = errorCase_ == Case::outOfRange ? "Out of range: " : "Did not converge: ";
    description_ = prefix + text_;
    // A plain text may hold braces of its own: only a text with values is a pattern.
    message_ = text.values().empty() ? UnitMessage(description_) : UnitMessage(prefix + text.pattern(), text.values());
}

CO2Error CO2Error::outOfRange(const ValueRange& range, std::string_view name, std::string_view condition) {
    // The value fills the first "{}", and the two in the condition take the lowest and highest, so
    // the order of this list matters.
    CO2Error error(Case::outOfRange,
                   UnitMessage(std::string(name) + " {} " + std::string(condition),
                               {quantityValue(range.value, range.quantity), quantityValue(range.lowest, range.quantity),
                                quantityValue(range.highest, range.quantity)}));
    error.range_ = range;
    return error;
}

double CO2State::Z() const { return p / (rho * CO2::R * T); }

// Empty for two-phase states, which carry neither heat capacity.
std::optional<double> CO2State::gamma() const {
    if (!cp || !cv) return std::nullopt;
    return *cp / *cv;
}

std::optional<double> CO2State::prandtl() const {
    if (!cp || !viscosity || !conductivity) return std::nullopt;
    return *cp * *viscosity / *conductivity;
}

std::optional<double> CO2State::kinematicViscosity() const {
    if (!viscosity) return std::nullopt;
    return *viscosity / rho;
}
