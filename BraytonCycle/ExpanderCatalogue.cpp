/*
 * Keeps a fixed catalogue of expander machines and resolves typed text to one of its entries. Both
 * the lookup and the fallback read the same static list, so the order of the entries decides which
 * partial match wins and which entry stands for unknown text. The hash combines the fields of an
 * entry so that it can serve as a key in unordered containers.
 */
#include "BraytonCycle/ExpanderCatalogue.hpp"

namespace {

// Only A to Z change, whatever the locale; other bytes, such as those of UTF-8 letters, pass
// through as they are.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The shifts of the running seed make the result depend on the order of the calls, so equal field
// values in different positions do not cancel out.
void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// A missing value contributes a fixed number rather than being skipped.
std::size_t hashOptional(const std::optional<double>& x) {
    return x ? std::hash<double>{}(*x) : 0x51ed2701u;
}

} // namespace

const std::vector<ExpanderType>& ExpanderType::catalog() {
    static const std::vector<ExpanderType> all{
        {"Radial inflow turbine", 85, "80-90%", std::nullopt,
         "High-speed radial turbine; best for 50 kW and up; needs high-speed generator or gearbox",
         ExpanderKind::radialInflow},
        {"Radial outflow turbine (ROT)", 80, "75-85%", std::nullopt,
         "Brenmoor ROT; tolerant of high volume ratios, lower tip speed", ExpanderKind::radialOutflow},
        {"Axial turbine", 85, "80-90%", std::nullopt, "Multi-stage; suited to MW-scale units", ExpanderKind::axial},
        {"Bucket (impulse) turbine", 65, "55-72%", std::nullopt, "Brenmoor bucket turbine; simple, robust, low speed",
         ExpanderKind::bucket},
        {"Screw expander", 70, "60-75%", 5.0, "Twin-screw; built-in volume ratio about 5", ExpanderKind::screw},
        {"Scroll expander", 65, "55-70%", 3.5, "Small units under about 10 kW; built-in volume ratio about 3.5",
         ExpanderKind::scroll},
        {"Piston expander", 70, "60-80%", 12.0, "Reciprocating with valve cut-off; handles large volume ratios",
         ExpanderKind::piston},
        {"Tesla (disc) turbine", 40, "25-50%", std::nullopt, "Bladeless disc turbine; low efficiency, very tolerant",
         ExpanderKind::tesla},
        {"Custom (efficiency as entered)", std::nullopt, "-", std::nullopt, "Uses the efficiency you enter",
         ExpanderKind::custom},
    };
    return all;
}

ExpanderType ExpanderType::named(std::string_view name) {
    const std::vector<ExpanderType>& all = catalog();
    // The fallback is found by position, so the custom entry must stay last in the catalogue.
    const ExpanderType& custom = all.back();
    // An empty text would be contained in every name; it means "custom".
    if (name.empty()) return custom;
    for (const ExpanderType& e : all) {
        if (e.name == name) return e;
    }
    const std::string typed = lowerAscii(name);
    for (const ExpanderType& e : all) {
        // Catalogue order settles ties: "turbine" gives the radial inflow entry and "expander" the
        // screw expander.
        if (lowerAscii(e.name).find(typed) != std::string::npos) return e;
    }
    return custom;
}

// The kind is left out: equal entries still hash alike, and two that differ only in kind collide
// but compare unequal.
std::size_t std::hash<ExpanderType>::operator()(const ExpanderType& type) const noexcept {
    std::size_t seed = std::hash<std::string>{}(type.name);
    combine(seed, hashOptional(type.defaultEfficiency));
    combine(seed, std::hash<std::string>{}(type.typicalRange));
    combine(seed, hashOptional(type.builtInVolumeRatio));
    combine(seed, std::hash<std::string>{}(type.note));
    return seed;
}
