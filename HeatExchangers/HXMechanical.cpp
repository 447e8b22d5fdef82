/*
 * Sizes walls, tubesheets and nozzles, and builds the pass/fail rows that report on them. Sizing
 * and checking are separate steps: a Wall is computed first at a sizing stress, then the check
 * functions work out the required thickness again at the material's own stress and compare it with
 * the chosen one. A row starts as failed with a dash for the number that cannot be computed, and
 * is filled in only when its formula has a valid denominator.
 */
#include "HeatExchangers/HXMechanical.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace HXMechanical {

namespace {

// Round up to a whole step, but not for a representation error: 19.99999…
// or 20.0000000001 steps both give 20.
double ceilSteps(double x) { return std::ceil(x - 1e-6); }

} // namespace

Wall tubeWall(double P, double Do, double S) {
    Wall w;
    w.required = P * Do / (2 * (S + 0.4 * P));
    // Multiplying by 10000 counts steps of 0.1 mm. A required 2.0 mm becomes 2.25 mm with the
    // allowance, or 22.5 steps, and is rounded up to 2.3 mm.
    w.chosen = std::max(0.0012, ceilSteps(1.125 * w.required * 10000) / 10000);
    return w;
}

Wall shellWall(double P, double Ds, double S) {
    Wall w;
    // Needs S above 0.6 P, since the denominator reaches zero there. A required 10 mm gives 11.5
    // mm with the allowance and is rounded up to 12 mm.
    w.required = P * (Ds / 2) / (S - 0.6 * P);
    w.chosen = std::max(0.006, ceilSteps(1000 * w.required + 1.5) / 1000);
    return w;
}

double tubesheetThickness(double Ptube, double Pshell, double Ds, double S) {
    return std::max(0.02, Ds / 3 * std::sqrt(std::max(Ptube, Pshell) / S));
}

Nozzle nozzle(const HXStream& stream, HXKind kind, double rho, double allowance) {
    if (kind == HXKind::finnedTube && stream.fluid.isGas()) return {};
    // The first root solves 1.5 rho v² = 0.15 × allowance for v, the second rho v² = 2230, and the
    // slower one wins. With 100 kg/m3 and an allowance of 100 kPa they give 10 and 4.72 m/s, so
    // 4.72 is used and the drop is 3345 Pa.
    double v = std::min(std::sqrt(0.15 * allowance / (1.5 * rho)), std::sqrt(2230 / rho));
    v = std::clamp(v, 0.3, 40.0);
    Nozzle n;
    // Continuity, m = rho v π bore² / 4, solved for the bore.
    n.bore = std::sqrt(4 * stream.m / (std::numbers::pi * rho * v));
    n.drop = 1.5 * rho * v * v;
    return n;
}

std::vector<MechanicalCheck> pcheChecks(double Pmax, const HXSettings& s, double S) {
    const double d = s.channelDiameter, p = s.channelPitch, t = s.plateThickness;
    std::vector<MechanicalCheck> rows;
    // A pitch not above the channel diameter leaves no ridge, and a plate not
    // thicker than the channel depth no wall: such rows fail without a value.
    MechanicalCheck ridge{"Ridge (fin) tension between channels", "—", fmt::format("S = {:.0f} MPa", S / 1e6), false,
                          "P·d/(pitch − d)"};
    if (p - d > 0) {
        // The ridge left between two channels carries the pressure load of one channel width. At
        // 25 MPa with 2 mm channels on a 2.5 mm pitch this is 25 × 2 / 0.5 = 100 MPa.
        const double sigma = Pmax * d / (p - d);
        ridge.value = fmt::format("{:.0f} MPa", sigma / 1e6);
        ridge.ok = S >= sigma;
    }
    rows.push_back(std::move(ridge));

    // The channel is taken as half a diameter deep. A 1.6 mm plate with 2 mm channels keeps 0.6
    // mm, and 25 MPa then bends it to 25 × 4 / (2 × 0.36) ≈ 139 MPa.
    const double w = t - d / 2;
    MechanicalCheck plate{"Plate wall bending over a channel", "—", fmt::format("1.5 S = {:.0f} MPa", 1.5 * S / 1e6),
                          false, fmt::format("clamped strip, wall {:.2f} mm", w * 1000)};
    if (w > 0) {
        const double sigma = Pmax * d * d / (2 * w * w);
        plate.value = fmt::format("{:.0f} MPa", sigma / 1e6);
        plate.ok = 1.5 * S >= sigma;
    }
    rows.push_back(std::move(plate));
    return rows;
}

MechanicalCheck tubeWallCheck(const Wall& wall, double P, double Do, double S, bool withDesignNote) {
    // The wall was sized at a stress of at least 20 MPa; the row holds it to
    // what the material itself allows.
    MechanicalCheck c{"Tube wall (UG-27)", fmt::format("{:.2f} mm", wall.chosen * 1000), "—", false,
                      withDesignNote ? fmt::format("design {:.0f} bar", P / 1e5) : std::string()};
    // A stress of 0 means the metal is above its table, so the row stays failed with a dash as its
    // limit.
    if (S > 0) {
        const double required = P * Do / (2 * (S + 0.4 * P));
        c.limit = fmt::format("≥ {:.2f} mm", required * 1000);
        c.ok = wall.chosen >= required;
    }
    return c;
}

MechanicalCheck shellWallCheck(const Wall& wall, double P, double Ds, double S) {
    MechanicalCheck c{"Shell wall (UG-27)", fmt::format("{:.1f} mm", wall.chosen * 1000), "—", false,
                      fmt::format("design {:.0f} bar", P / 1e5)};
    // The second condition keeps the denominator positive. Without it a negative required
    // thickness would pass the comparison.
    if (S > 0 && S - 0.6 * P > 0) {
        const double required = P * (Ds / 2) / (S - 0.6 * P);
        c.limit = fmt::format("≥ {:.1f} mm", required * 1000);
        c.ok = wall.chosen >= required;
    }
    return c;
}

MechanicalCheck externalPressureCheck(double Ptube, double Pshell) {
    // The result is fixed to failed because no buckling calculation is made here. The caller
    // decides whether the row applies.
    return {"Tubes under external pressure", fmt::format("{:.0f} bar", (Pshell - Ptube) / 1e5), "check UG-28", false,
            "put the higher-pressure fluid in the tubes"};
}

MechanicalCheck finMaterialCheck(double hotTIn, bool aluminiumFins) {
    // The row shows °C but compares in kelvin: 523.15 K is 250 °C and 723.15 K is 450 °C.
    return {"Fin material temperature", fmt::format("{:.0f} °C", hotTIn - 273.15),
            aluminiumFins ? "≤ 250 °C (aluminium)" : "≤ 450 °C (carbon steel)",
            hotTIn <= (aluminiumFins ? 523.15 : 723.15), ""};
}

MechanicalCheck materialTemperatureCheck(const HXMaterial& material, double hotTIn) {
    return {"Material temperature", fmt::format("{:.0f} °C", hotTIn - 273.15),
            fmt::format("≤ {:.0f} °C ({})", material.maxTemperature() - 273.15, material.name),
            material.maxTemperature() >= hotTIn, ""};
}

MechanicalCheck pinchCheck(double pinch, double pinchAt) {
    // pinchAt is a fraction of the duty, so 0.35 prints as 35 %.
    return {"Internal pinch", fmt::format("{:.1f} K", pinch), "≥ 2 K", pinch >= 2,
            fmt::format("at {:.0f} % of the duty from the hot end", pinchAt * 100)};
}

} // namespace HXMechanical
