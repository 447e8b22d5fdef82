/*
 * Holds the table of wall materials and reads allowable stress from it. The selectors return
 * references into one static table, so the references stay valid while the program runs and no
 * caller owns them. The stress lookup takes kelvin and returns pascals, although the table is in
 * °C and MPa.
 */
#include "HeatExchangers/HXMaterial.hpp"

const std::vector<HXMaterial>& HXMaterial::all() {
    // A function-local static: initialised once, thread-safe.
    static const std::vector<HXMaterial> table{
        {"Stainless 316H", 8000, 14.6, 0.0127,
         {{40, 138}, {300, 118}, {400, 113}, {450, 111}, {500, 108}, {550, 101},
          {600, 80}, {650, 56}, {700, 37}, {750, 23}, {800, 14}}},
        {"Alloy 617", 8360, 13.4, 0.0157,
         {{40, 220}, {400, 190}, {500, 185}, {600, 175}, {650, 160}, {700, 115},
          {750, 80}, {800, 55}, {850, 36}, {900, 24}}},
        {"Alloy 740H", 8070, 10.2, 0.017,
         {{40, 280}, {500, 270}, {600, 260}, {700, 230}, {750, 180}, {800, 120}}},
        {"Carbon steel SA-516-70", 7850, 51, -0.03,
         {{40, 138}, {300, 138}, {350, 130}, {400, 101}, {425, 83}, {450, 65}}},
    };
    return table;
}

const HXMaterial& HXMaterial::named(std::string_view name) {
    for (const HXMaterial& m : all())
        if (m.name == name) return m;
    // An unknown name does not fail: it yields Stainless 316H, so the table's first row doubles as
    // the default.
    return all().front();
}

const HXMaterial& HXMaterial::automatic(double T) {
    if (T < 600) return named("Stainless 316H");
    if (T < 950) return named("Alloy 617");
    return named("Alloy 740H");
}

double HXMaterial::allowableStress(double T) const {
    if (allowable.empty()) return 0;
    // Kelvin in, °C in the table: 1073.15 K − 273.15 is not exactly 800, so
    // a table point is matched within a nanokelvin.
    constexpr double tol = 1e-9;
    const double t = T - 273.15;
    if (t <= allowable.front().first + tol) return allowable.front().second * 1e6;
    for (std::size_t i = 1; i < allowable.size(); ++i) {
        const auto [t1, s1] = allowable[i - 1];
        const auto [t2, s2] = allowable[i];
        // For 316H at 525 °C the segment is 500 to 550 °C: 108 + 25 × (101 − 108) / 50 = 104.5
        // MPa.
        if (t <= t2 + tol) return (s1 + (t - t1) * (s2 - s1) / (t2 - t1)) * 1e6;
    }
    return 0;
}

double HXMaterial::maxTemperature() const {
    return (allowable.empty() ? 0.0 : allowable.back().first) + 273.15;
}
