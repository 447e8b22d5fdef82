#include "EngineeringUnits/UnitSystem.hpp"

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
