/*
 * Holds the text labels of the enumerations, their JSON conversion, and the quantities derived
 * from stored station and design values. The labels serve both display and storage: to_json writes
 * what rawValue returns, and from_json searches the same labels for an exact match. The derived
 * quantities are computed anew on each call, so they follow changes to the stored fields.
 */
#include "TurbineDesign/TurbineRecords.hpp"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

// ---------------------------------------------------------------------------
// Enumerations

std::string_view rawValue(TurbineKind kind) {
    // Changing a label makes JSON written with the old one unreadable, because reading compares
    // against these strings.
    switch (kind) {
    case TurbineKind::radialInflow: return "Radial inflow (RIT)";
    case TurbineKind::axial: return "Axial, multi-stage";
    case TurbineKind::radialOutflow: return "Radial outflow (Brenmoor ROT)";
    case TurbineKind::bucket: return "Bucket / impulse (Brenmoor)";
    }
    return "Radial inflow (RIT)";
}

// Compares the whole text including case. Searching through rawValue avoids a second table that
// could drift from the first.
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

// Shared by both enumerations. It throws the JSON library's own type error, so callers handle a
// bad label like any other malformed value, and out is assigned after all checks, so a failure
// leaves it unchanged.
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

// ---------------------------------------------------------------------------
// Stations and design

double TurbineStation::c() const { return std::sqrt(cm * cm + ctheta * ctheta); }

// Speed seen from the rotating blade: U is taken off the tangential part, the meridional part is
// unchanged. With cm = 100, ctheta = 300 and U = 280 the result is 102.
double TurbineStation::w() const {
    const double wt = ctheta - U;
    return std::sqrt(cm * cm + wt * wt);
}

// Degrees from the meridional direction, positive with rotation. atan2 also covers cm = 0, giving
// 90 degrees for positive swirl.
double TurbineStation::alpha() const { return std::atan2(ctheta, cm) * 180.0 / std::numbers::pi; }

// For the values of the example at w() this is atan2(20, 100) = 11.3 degrees; it turns negative
// once the blade is faster than the swirl.
double TurbineStation::beta() const { return std::atan2(ctheta - U, cm) * 180.0 / std::numbers::pi; }

// A station whose sound speed is not set reports 0 instead of dividing by zero.
double TurbineStation::mach() const { return a > 0 ? c() / a : 0.0; }

double TurbineStation::machRel() const { return a > 0 ? w() / a : 0.0; }

// 30000 rpm gives 3141.6 rad/s.
double TurbineDesign::omega() const { return rpm * std::numbers::pi / 30.0; }

// Speed the isentropic drop would produce: 50000 J/kg gives 316 m/s. The drop must not be
// negative, or the result is NaN.
double TurbineDesign::c0s() const { return std::sqrt(2.0 * dhIsTS); }

// Takes the first station as the inlet, so the order of the stations matters.
double TurbineDesign::inletVolumeFlow() const {
    if (stations.empty()) return 0.0;
    return inputs.massFlow / stations.front().rho;
}

// Power over angular speed: 100000 W at 3141.6 rad/s gives 31.8 N m. A shaft at rest yields 0.
double TurbineDesign::torque() const {
    const double w = omega();
    return w > 0 ? shaftPower / w : 0.0;
}
