#pragma once
// Exchanger wall materials: density, a linear thermal conductivity and the
// allowable stress by metal temperature. Identity, equality and hash are the
// name alone.
//
// The allowable stresses are the design values of ASME VIII-1 wall rules
// (MPa by metal temperature in °C), read linearly between points and never
// extrapolated above the table.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HXMaterial {
    std::string name;
    double density = 0; // kg/m3
    double kA = 0;      // W/(m K) at 0 °C
    double kB = 0;      // W/(m K) per °C
    std::vector<std::pair<double, double>> allowable; // (°C, MPa), rising temperature

    bool operator==(const HXMaterial& other) const { return name == other.name; }

    // "Stainless 316H", "Alloy 617", "Alloy 740H", "Carbon steel SA-516-70";
    // built once, thread-safe.
    static const std::vector<HXMaterial>& all();
    // The row of exactly that name; the first row for any other text.
    static const HXMaterial& named(std::string_view name);
    // Chosen by temperature (K): 316H below 600 K, 617 below 950 K, else 740H.
    static const HXMaterial& automatic(double T);

    // W/(m K) at a metal temperature T (K).
    double conductivity(double T) const { return kA + kB * (T - 273.15); }
    // Pa at a metal temperature T (K): the first value at or below the first
    // tabulated point, linear between points, 0 above the last.
    double allowableStress(double T) const;
    // K: the highest tabulated temperature.
    double maxTemperature() const;
};

template <>
struct std::hash<HXMaterial> {
    std::size_t operator()(const HXMaterial& m) const noexcept { return std::hash<std::string>{}(m.name); }
};
