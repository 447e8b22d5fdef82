/*
 * Turns exchanger roles and constructions into display text and back. The switches hold the text,
 * and the reverse lookups walk the header's arrays and compare each entry's rawValue, so a changed
 * label is accepted at once and its former spelling refused. The header's hashes use the same
 * text.
 */
#include "HeatExchangers/HXEnums.hpp"

std::string_view rawValue(HXRole role) {
    switch (role) {
    case HXRole::heater: return "Primary heater";
    case HXRole::recuperator: return "Recuperator";
    case HXRole::htRecuperator: return "HT recuperator";
    case HXRole::ltRecuperator: return "LT recuperator";
    case HXRole::cooler: return "Gas cooler";
    }
    return "";
}

std::optional<HXRole> hxRoleFromRaw(std::string_view text) {
    // An enumerator missing from allHXRoles would still print but could not be read back.
    for (HXRole role : allHXRoles)
        if (rawValue(role) == text) return role;
    return std::nullopt;
}

std::string_view rawValue(HXKind kind) {
    switch (kind) {
    case HXKind::pcheZigzag: return "PCHE, zigzag channels";
    case HXKind::pcheStraight: return "PCHE, straight channels";
    case HXKind::pcheSFin: return "PCHE, S-shaped fins";
    case HXKind::shellTube: return "Shell-and-tube";
    case HXKind::finnedTube: return "Finned tube (gas outside)";
    case HXKind::firedHeater: return "Direct-fired heater (radiant + convection)";
    }
    return "";
}

std::optional<HXKind> hxKindFromRaw(std::string_view text) {
    for (HXKind kind : allHXKinds)
        if (rawValue(kind) == text) return kind;
    return std::nullopt;
}

// These labels are for display only: hxKindFromRaw compares against the long labels and finds none
// of these.
std::string_view shortLabel(HXKind kind) {
    switch (kind) {
    case HXKind::pcheZigzag: return "PCHE zigzag";
    case HXKind::pcheStraight: return "PCHE straight";
    case HXKind::pcheSFin: return "PCHE S-fin";
    case HXKind::shellTube: return "Shell & tube";
    case HXKind::finnedTube: return "Finned tube";
    case HXKind::firedHeater: return "Fired heater";
    }
    return "";
}

bool isPCHE(HXKind kind) {
    return kind == HXKind::pcheZigzag || kind == HXKind::pcheStraight || kind == HXKind::pcheSFin;
}
