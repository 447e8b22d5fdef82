/*
 * Maps the unit systems to their raw texts and back, and builds the JSON form on the same two
 * functions so that stored and displayed text agree.
 */
#include "EngineeringUnits/UnitSystem.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

std::string rawValue(UnitSystem system) {
    switch (system) {
    case UnitSystem::si: return "SI";
    case UnitSystem::us: return "US customary";
    }
    return "SI";
}

std::optional<UnitSystem> unitSystemFromRaw(std::string_view text) {
    for (UnitSystem system : allUnitSystems)
        if (rawValue(system) == text) return system;
    return std::nullopt;
}

void to_json(nlohmann::json& j, UnitSystem system) { j = rawValue(system); }

void from_json(const nlohmann::json& j, UnitSystem& system) {
    const auto text = j.get<std::string>();
    const auto decoded = unitSystemFromRaw(text);
    // Thrown before the assignment, so the caller's value is unchanged on failure.
    if (!decoded) throw std::invalid_argument("unknown unit system \"" + text + "\"");
    system = *decoded;
}
