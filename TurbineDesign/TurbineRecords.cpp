#include "TurbineDesign/TurbineRecords.hpp"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

// ---------------------------------------------------------------------------
// Enumerations

std::string_view rawValue(TurbineKind kind) {
    switch (kind) {
    case TurbineKind::radialInflow: return "Radial inflow (RIT)";
    case TurbineKind::axial: return "Axial, multi-stage";
    case TurbineKind::radialOutflow: return "Radial outflow (Brenmoor ROT)";
    case TurbineKind::bucket: return "Bucket / impulse (Brenmoor)";
    }
    return "Radial inflow (RIT)";
}

std::optional<TurbineKind> turbineKindFromRaw(std::string_view text) {
    for (auto k : allTurbineKinds)
        if (rawValue(k) == text) return k;
    return std::nullopt;
}

std::string_view summary(TurbineKind kind) {
    switch (kind) {
    case TurbineKind::radialInflow:
        return "Single-stage 90° inward-flow turbine with vaned nozzle ring. Rohlik/Baines loss set; "
               "best near Ns ≈ 0.55.";
    case TurbineKind::axial:
        return "Repeating axial stages (stator + rotor). Soderberg profile loss with aspect-ratio and "
               "Reynolds corrections, Kacker–Okapuu tip clearance.";
    case TurbineKind::radialOutflow:
        return "Brenmoor radial-outflow layout: stator and rotor rows at increasing radius on one disk. "
               "Same stage loss set as the axial design, with centrifugal work in the rothalpy.";
    case TurbineKind::bucket:
        return "Brenmoor bucket (impulse) wheel: full expansion in convergent or convergent–divergent "
               "nozzles, partial admission, symmetric buckets.";
    }
    return "";
}

std::string_view rawValue(SpeedMode mode) {
    switch (mode) {
    case SpeedMode::automatic: return "Optimum (from specific speed)";
    case SpeedMode::fixed: return "Fixed rpm";
    }
    return "Optimum (from specific speed)";
}

std::optional<SpeedMode> speedModeFromRaw(std::string_view text) {
    for (auto m : allSpeedModes)
        if (rawValue(m) == text) return m;
    return std::nullopt;
}

namespace {

template <class E, class FromRaw>
void decodeLabel(const nlohmann::json& j, E& out, FromRaw fromRaw, const char* what) {
    if (!j.is_string())
        throw nlohmann::json::type_error::create(302, std::string(what) + " must be a text", &j);
    const auto text = j.get<std::string>();
    const auto value = fromRaw(text);
    if (!value)
        throw nlohmann::json::type_error::create(302, std::string("unknown ") + what + " \"" + text + "\"", &j);
    out = *value;
}

} // namespace

void to_json(nlohmann::json& j, TurbineKind kind) { j = std::string(rawValue(kind)); }
void from_json(const nlohmann::json& j, TurbineKind& kind) {
    decodeLabel(j, kind, turbineKindFromRaw, "turbine kind");
}
void to_json(nlohmann::json& j, SpeedMode mode) { j = std::string(rawValue(mode)); }
void from_json(const nlohmann::json& j, SpeedMode& mode) {
    decodeLabel(j, mode, speedModeFromRaw, "speed mode");
}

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
    return table[1]; // Inconel 718
}

double RotorMaterial::yieldAt(double T) const {
    double f = (T - 293.15) / (maxTemperature - 293.15);
    if (f <= 0) f = 0;
    else if (f > 1) f = 1;
    return yield20 + f * (yieldAtMax - yield20);
}

std::size_t std::hash<RotorMaterial>::operator()(const RotorMaterial& m) const noexcept {
    std::size_t h = std::hash<std::string>{}(m.name);
    for (double v : {m.density, m.yield20, m.yieldAtMax, m.maxTemperature, m.modulus})
        h ^= std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// ---------------------------------------------------------------------------
// Stations and design

double TurbineStation::c() const { return std::sqrt(cm * cm + ctheta * ctheta); }

double TurbineStation::w() const {
    const double wt = ctheta - U;
    return std::sqrt(cm * cm + wt * wt);
}

double TurbineStation::alpha() const { return std::atan2(ctheta, cm) * 180.0 / std::numbers::pi; }

double TurbineStation::beta() const { return std::atan2(ctheta - U, cm) * 180.0 / std::numbers::pi; }

double TurbineStation::mach() const { return a > 0 ? c() / a : 0.0; }

double TurbineStation::machRel() const { return a > 0 ? w() / a : 0.0; }

double TurbineDesign::omega() const { return rpm * std::numbers::pi / 30.0; }

double TurbineDesign::c0s() const { return std::sqrt(2.0 * dhIsTS); }

double TurbineDesign::inletVolumeFlow() const {
    if (stations.empty()) return 0.0;
    return inputs.massFlow / stations.front().rho;
}

double TurbineDesign::torque() const {
    const double w = omega();
    return w > 0 ? shaftPower / w : 0.0;
}
