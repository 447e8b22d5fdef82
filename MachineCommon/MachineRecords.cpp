/*
 * Turns geometry kinds into words and back, and supplies rotor alloys with their yield strength at
 * temperature. Reading a kind compares against the words that writing produces, so the two
 * directions agree. Alloy lookups return references into one static table, which stays valid until
 * the program exits.
 */
#include "MachineCommon/MachineRecords.hpp"

#include <string>

// ---------------------------------------------------------------------------
// Enumerations

std::string_view rawValue(GeometryKind kind) {
    switch (kind) {
    case GeometryKind::length: return "length";
    case GeometryKind::angle: return "angle";
    case GeometryKind::count: return "count";
    case GeometryKind::area: return "area";
    case GeometryKind::ratio: return "ratio";
    case GeometryKind::text: return "text";
    }
    return "length";
}

std::optional<GeometryKind> geometryKindFromRaw(std::string_view text) {
    // A new kind must join this list as well as the switch above, or its word reads back as
    // nullopt.
    for (auto k : {GeometryKind::length, GeometryKind::angle, GeometryKind::count, GeometryKind::area,
                   GeometryKind::ratio, GeometryKind::text})
        if (rawValue(k) == text) return k;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Rotor alloys

const std::vector<RotorMaterial>& RotorMaterial::all() {
    // Typical handbook values (aged or annealed condition) for rotor forgings.
    static const std::vector<RotorMaterial> table{
        {"17-4 PH stainless (H1025)", 7800, 1.0e9, 8.3e8, 588.15, 1.97e11},
        {"Inconel 718", 8190, 1.03e9, 8.6e8, 923.15, 2.0e11},
        {"Haynes 282", 8270, 7.0e8, 6.4e8, 1073.15, 2.11e11},
        {"Ti-6Al-4V", 4430, 8.8e8, 5.3e8, 673.15, 1.14e11},
        {"Aluminium 7075-T6", 2810, 5.0e8, 3.3e8, 393.15, 7.2e10},
    };
    return table;
}

const RotorMaterial& RotorMaterial::named(std::string_view name) {
    const auto& table = all();
    for (const auto& m : table)
        if (m.name == name) return m;
    // The index relies on the row order in all(); a row inserted above this alloy would change the
    // fallback.
    return table[1]; // Inconel 718
}

double RotorMaterial::yieldAt(double T) const {
    // Inconel 718 at 608.15 K gives f = 315 / 630 = 0.5, hence 1.03e9 + 0.5 * (8.6e8 - 1.03e9) =
    // 9.45e8 Pa.
    double f = (T - 293.15) / (maxTemperature - 293.15);
    if (f <= 0) f = 0;
    else if (f > 1) f = 1;
    return yield20 + f * (yieldAtMax - yield20);
}

std::size_t std::hash<RotorMaterial>::operator()(const RotorMaterial& m) const noexcept {
    std::size_t h = std::hash<std::string>{}(m.name);
    // Covers the same fields as the defaulted operator==, so equal alloys hash alike.
    for (double v : {m.density, m.yield20, m.yieldAtMax, m.maxTemperature, m.modulus})
        h ^= std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}
