// Finned-tube banks with the CO2 in the tubes and a gas near atmospheric
// pressure across the fins, treated as counterflow; fans for an air-cooled
// gas cooler.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "HeatExchangers/HXConstructions.hpp"

namespace HXDesigner {

// The limit is inclusive: 523 K still gives aluminium, 523.15 K does not.
bool aluminiumFins(double hotTIn) { return hotTIn <= 523; }

// Divides the tube length into bays about as long as the bundle is wide, with 1.5 m as the
// smallest bay. A 10 m tube on a 3 m bundle gives ceil(3.33) = 4 fans; the outer max keeps at
// least one.
int fanCount(double tubeLength, double bundleWidth) {
    return std::max(1, static_cast<int>(std::ceil(tubeLength / std::max(1.5, bundleWidth))));
}

// Turns the solver's continuous answer into a buildable bank: it rounds the tube count, rates the
// duty again with that count, then derives rows, fans, geometry, checks, mass and envelope from
// the new run. The construction must hold a finBank, which is dereferenced unchecked.
KindResult finishFinned(const Preparation& prep, const HXDuty& duty, const SizingResult& solved) {
    const HXSettings& s = prep.settings;
    const Construction& c = prep.search.construction;
    const FinBankGeometry& g = *c.finBank;
    const bool gasIsHot = c.gasIsHot;
    const HXStream& gas = gasIsHot ? duty.hot : duty.cold;

    KindResult r;
    // solved.m is a fractional tube count. The side models depend on it, so they are rebuilt and
    // evaluated again after rounding; the length and pressure drops used below belong to the whole
    // count.
    const int parallel = wholeCount(std::ceil(solved.m), duty, "parallel tubes");
    r.sides = sideModels(c, parallel, s, prep.kWall);
    auto run = evaluate(r.sides, duty, solved.hot, solved.cold, true);
    // No result from evaluate is reported as crossed temperatures, before r.run is filled.
    if (!run) throw crossedError(duty);
    r.run = std::move(*run);
    r.hot = solved.hot;
    r.cold = solved.cold;

    const double path = r.run.length;
    // Total tube length over the length in one row, rounded up: 40 parallel tubes of 30 m make
    // 1200 m, and 20 tubes of 6 m per row hold 120 m, so 10 rows. That is 200 tubes and 200 / 40 =
    // 5 passes, which need not come out whole.
    const int rows =
        std::max(1, wholeCount(std::ceil(parallel * path / (g.tubesPerRow * s.finTubeLength)), duty, "tube rows"));
    const double totalTubes = static_cast<double>(rows) * g.tubesPerRow;
    const double passes = totalTubes / parallel;
    const double gasDrop = gasIsHot ? r.run.dpHot : r.run.dpCold;
    const bool cooler = duty.role == HXRole::cooler;

    int fans = 0;
    double fanD = 0;
    if (cooler) {
        fans = fanCount(s.finTubeLength, g.bundleWidth);
        // Volume flow times pressure rise over efficiency, with a fixed 60 Pa added to the
        // bundle's drop: 100 m³/s at 120 Pa and 0.6 gives 30 kW.
        r.fanPower = (gas.m / prep.gasDensity) * (gasDrop + 60) / s.fanEfficiency;
        // Sized so that the fan discs together cover 45 % of the face area, capped at 0.9 of the
        // bundle width. Four fans on 30 m² give sqrt(13.5 / 3.14) = 2.07 m, below the 2.7 m cap of
        // a 3 m bundle.
        fanD = std::min(0.9 * g.bundleWidth, std::sqrt(0.45 * g.faceArea / (fans * std::numbers::pi / 4)));
    }

    using K = GeometryKind;
    r.geometry = {
        {"Tubes", "Tube OD (root)", g.tubeOD, K::length, ""},
        {"Tubes", "Tube wall", prep.tubeWall.chosen, K::length, ""},
        {"Tubes", "Tube length", s.finTubeLength, K::length, ""},
        {"Tubes", "Tubes per row", static_cast<double>(g.tubesPerRow), K::count, ""},
        {"Tubes", "Rows", static_cast<double>(rows), K::count, ""},
        {"Tubes", "Parallel CO₂ tubes", static_cast<double>(parallel), K::count, ""},
        {"Tubes", "CO₂ passes (approx.)", passes, K::ratio, ""},
        {"Fins", "Fin OD", g.finOD, K::length, ""},
        {"Fins", "Fin pitch", s.finPitch, K::length, ""},
        {"Fins", "Fin thickness", s.finThickness, K::length, ""},
        {"Fins", "Fin material", 0, K::text, prep.aluminiumFins ? "Aluminium" : "Carbon steel"},
        {"Bundle", "Face area", g.faceArea, K::text, fmt::format("{:.2f} m²", g.faceArea)},
        {"Bundle", "Bundle width", g.bundleWidth, K::length, ""},
        {"Bundle", "Face velocity", s.faceVelocity, K::ratio, fmt::format("{:.1f} m/s", s.faceVelocity)},
        {"Bundle", "Outside area / bare area", g.outsideAreaPerMetre / (std::numbers::pi * g.tubeOD), K::ratio, ""},
    };
    // Fans stay at 0 for the other roles, and no fan rows are listed.
    if (cooler) {
        r.geometry.push_back({"Fans", "Fans", static_cast<double>(fans), K::count, ""});
        r.geometry.push_back({"Fans", "Fan diameter", fanD, K::length, ""});
        r.geometry.push_back({"Fans", "Fan shaft power", r.fanPower / 1000, K::ratio, fmt::format("{:.1f} kW", r.fanPower / 1000)});
    }
    r.checks.push_back(HXMechanical::tubeWallCheck(prep.tubeWall, prep.tubeSidePressure, g.tubeOD, prep.S, false));
    r.checks.push_back(HXMechanical::finMaterialCheck(duty.hot.TIn, prep.aluminiumFins));
    // Exceeding the allowance only adds a warning; the sizing is still returned.
    if (gasDrop > s.gasDP)
        r.warnings.push_back(fmt::format(
            "Gas-side pressure drop {:.0f} Pa is above the {:.0f} Pa allowance; lower the face velocity.", gasDrop, s.gasDP));
    r.notes.push_back("Gas side: Briggs & Young (1963), Robinson & Briggs (1966), Schmidt fin efficiency");
    r.notes.push_back("Tube side: Gnielinski (1976); counter-crossflow treated as counterflow");

    const double pi = std::numbers::pi;
    // Metal volumes follow the tube length the rating needs, parallel * path, as cross-section
    // times length. The fins add their annulus times thickness for each fin along that length.
    const double tubeMetal = pi / 4 * (g.tubeOD * g.tubeOD - g.tubeID * g.tubeID) * parallel * path;
    const double finMetal = pi / 4 * (g.finOD * g.finOD - g.tubeOD * g.tubeOD) * s.finThickness * g.finsPerMetre *
                            parallel * path;
    const double finDensity = prep.aluminiumFins ? 2700 : 7850;
    // A quarter is added on top of the bare tube and fin metal.
    r.mass = 1.25 * (prep.material.density * tubeMetal + finDensity * finMetal);
    r.envelope = {s.finTubeLength + 0.4, g.bundleWidth + 0.2, rows * s.longitudinalPitch + (cooler ? 1.2 : 0.4)};
    r.shape = HXShapes::Finned{s.finTubeLength, g.bundleWidth, rows, g.tubesPerRow, g.finOD, s.transversePitch,
                               s.longitudinalPitch, fans, fanD, cooler};
    return r;
}

} // namespace HXDesigner
