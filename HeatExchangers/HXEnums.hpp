#pragma once
// The role of an exchanger in the cycle and its construction. The raw value is
// the display label and the identity; *FromRaw accepts only an exact match.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

enum class HXRole { heater, recuperator, htRecuperator, ltRecuperator, cooler };

inline constexpr std::array<HXRole, 5> allHXRoles{
    HXRole::heater, HXRole::recuperator, HXRole::htRecuperator, HXRole::ltRecuperator, HXRole::cooler};

// "Primary heater", "Recuperator", "HT recuperator", "LT recuperator", "Gas cooler".
std::string_view rawValue(HXRole role);
std::optional<HXRole> hxRoleFromRaw(std::string_view text);

enum class HXKind { pcheZigzag, pcheStraight, pcheSFin, shellTube, finnedTube, firedHeater };

inline constexpr std::array<HXKind, 6> allHXKinds{HXKind::pcheZigzag, HXKind::pcheStraight, HXKind::pcheSFin,
                                                  HXKind::shellTube,  HXKind::finnedTube,   HXKind::firedHeater};

// The long label, e.g. "PCHE, zigzag channels".
std::string_view rawValue(HXKind kind);
std::optional<HXKind> hxKindFromRaw(std::string_view text);
// The compact label used in warnings, e.g. "PCHE zigzag", "Shell & tube".
std::string_view shortLabel(HXKind kind);
// The three printed-circuit constructions.
bool isPCHE(HXKind kind);

template <>
struct std::hash<HXRole> {
    std::size_t operator()(HXRole role) const noexcept { return std::hash<std::string_view>{}(rawValue(role)); }
};

template <>
struct std::hash<HXKind> {
    std::size_t operator()(HXKind kind) const noexcept { return std::hash<std::string_view>{}(rawValue(kind)); }
};
