#pragma once
// The two unit systems in which values are shown. Every value is held in SI
// base units; only the displayed number is converted (see Quantity.hpp).
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

enum class UnitSystem {
    si,  // "SI"
    us,  // "US customary"
};

// Every unit system in display order.
inline constexpr std::array<UnitSystem, 2> allUnitSystems = {UnitSystem::si, UnitSystem::us};

// The raw text: identity, display label and stored form ("SI", "US customary").
std::string rawValue(UnitSystem system);

// The unit system whose raw text is exactly `text`; any other text gives none.
std::optional<UnitSystem> unitSystemFromRaw(std::string_view text);

// Stored form: the raw text alone. Decoding any other value throws
// nlohmann::json::type_error (not a string) or std::invalid_argument.
void to_json(nlohmann::json& j, UnitSystem system);
void from_json(const nlohmann::json& j, UnitSystem& system);
