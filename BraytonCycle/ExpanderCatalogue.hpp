#pragma once
// Expander types: the efficiency the cycle uses when none is entered, the
// usual efficiency range and, for positive-displacement machines, the built-in
// volume ratio that limits the expansion.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The machine of a catalogue entry.
enum class ExpanderKind { radialInflow, radialOutflow, axial, bucket, screw, scroll, piston, tesla, custom };

struct ExpanderType {
    std::string name;                         // catalogue name, stored in expanderName
    std::optional<double> defaultEfficiency;  // % isentropic, used when none is entered
    std::string typicalRange;                 // display text, e.g. "80-90%"
    std::optional<double> builtInVolumeRatio; // positive-displacement machines only
    std::string note;                         // one-line description
    ExpanderKind kind = ExpanderKind::custom;

    bool operator==(const ExpanderType&) const = default;

    // The nine entries in picker order; the last is the custom entry.
    // Built once (thread-safe), read-only afterwards.
    static const std::vector<ExpanderType>& catalog();

    // The entry for a typed name: empty gives the custom entry; then the exact
    // name; then the first entry whose lower-case name contains the lower-case
    // text; else the custom entry. Never fails.
    static ExpanderType named(std::string_view name);
};

template <>
struct std::hash<ExpanderType> {
    std::size_t operator()(const ExpanderType& type) const noexcept;
};

// Expansion check of one evaluated cycle.
struct ExpansionInfo {
    double volumeRatioNeeded = 0;             // expander inlet density / isentropic outlet density
    std::optional<double> volumeRatioBuiltIn; // the machine's built-in ratio, if it has one
    double underExpansionLossPct = 0;         // % of the isentropic work lost to under-expansion

    bool operator==(const ExpansionInfo&) const = default;
};
