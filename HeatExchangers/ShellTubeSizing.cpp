// Shell-and-tube: one shell pass, tubes on a 30° triangular pitch; the tube
// pass count chosen by area over the one-shell-pass F (Bowman et al. 1940),
// the bundle by the tube-count fit Db = do (Nt / 0.319)^(1/2.142) of a
// triangular layout, walls and tubesheets by UG-27.
#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include <fmt/format.h>

#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/HXConstructions.hpp"

namespace HXDesigner {

// Sizes a shell-and-tube exchanger by running the common sizing for each allowed tube pass count,
// scoring each run by area over F, and turning the winner into geometry, checks, warnings, mass
// and shape. Pass counts are tried in rising order, and a later one wins only with a score more
// than 3 % lower, so near ties keep fewer passes. When several counts compete, the winner is sized
// a second time, and that result is what gets rounded to whole tubes and evaluated again. The
// prepared inputs are read but never changed; each run works on its own copy.
bool replacesBest(double score, double bestScore) { return score < 0.97 * bestScore; }

std::vector<std::string> shellTubeWarnings(double L, double Ds) {
    std::vector<std::string> w;
    // At exactly 12 m there is no warning. Both warnings can appear together, as for a 13 m shell
    // 5 m wide.
    if (L > 12) w.push_back(fmt::format("Tube length {:.1f} m: use two shells in series.", L));
    if (L / Ds < 3) w.push_back("Short, wide shell (L/D < 3); the 1-pass counterflow model is optimistic here.");
    return w;
}

KindResult sizeShellTube(const Preparation& prep, const HXDuty& duty) {
    const HXSettings& s = prep.settings;
    // A setting of 1 or more fixes the pass count; zero or less tries all five.
    const std::vector<int> candidates =
        s.tubePasses >= 1 ? std::vector<int>{s.tubePasses} : std::vector<int>{1, 2, 4, 6, 8};
    const double Fduty = bowmanF(duty);
    const bool single = candidates.size() == 1;

    struct Best {
        int passes = 0;
        double F = 1;
        double baffleRatio = 0;
        SizingResult result;
        double score = 0;
    };
    std::optional<Best> best;
    std::exception_ptr lastError;
    for (int c : candidates) {
        const double F = c == 1 ? 1.0 : Fduty;
        // One pass has F = 1 and is never dropped here. A fixed count of 4 with F = 0.7 leaves no
        // run at all and no stored error.
        if (c >= 2 && F < 0.75) continue;
        // A fresh copy for each count, because the baffle ratio is read back from it after the run
        // and must not carry over to the next count.
        SearchInputs in = prep.search;
        in.construction.passes = c;
        in.construction.F = F;
        try {
            SizingResult res = sizingRun(single, in, prep.hot, prep.cold);
            double area = 0;
            for (const HXSegment& seg : res.run.segs) area += seg.area;
            // 90 m² at F = 0.9 scores 100, so it replaces a best of 104 (limit 100.9) but not one
            // of 102 (limit 98.9).
            const double score = area / F;
            if (!best || replacesBest(score, best->score))
                best = Best{c, F, in.construction.baffleRatio, std::move(res), score};
        } catch (const HXError&) {
            // A failed count does not end the search. The error is kept and matters only if no
            // count succeeds.
            lastError = std::current_exception();
        } catch (const CO2Error&) {
            lastError = std::current_exception();
        }
    }
    if (!best) {
        if (lastError) std::rethrow_exception(lastError);
        throw HXError::invalid(std::string(rawValue(duty.role)) + ": no shell-and-tube arrangement fits");
    }

    Construction chosen = prep.search.construction;
    chosen.passes = best->passes;
    chosen.F = best->F;
    chosen.baffleRatio = best->baffleRatio;
    SizingResult final = std::move(best->result);
    if (!single) {
        SearchInputs in = prep.search;
        in.construction = chosen;
        final = sizingRun(true, in, prep.hot, prep.cold);
        // The second run may settle on another baffle ratio, and the spacing below has to match
        // the result actually used.
        chosen.baffleRatio = in.construction.baffleRatio;
    }

    KindResult r;
    // Rounded up, then evaluated again, so the length belongs to the whole tube count: 812.3
    // becomes 813 tubes.
    const int tubes = wholeCount(std::ceil(final.m), duty, "tubes");
    r.sides = sideModels(chosen, tubes, s, prep.kWall);
    // This reads final.hot and final.cold, so it must come before they are moved into the result.
    auto run = evaluate(r.sides, duty, final.hot, final.cold, true);
    if (!run) throw crossedError(duty);
    r.run = std::move(*run);
    r.hot = std::move(final.hot);
    r.cold = std::move(final.cold);

    const double L = r.run.length;
    const double dOut = s.tubeOD, dIn = dOut - 2 * prep.tubeWall.chosen;
    const double pitch = s.tubePitchRatio * dOut;
    // 100 tubes give a bundle of about 14.6 tube diameters.
    const double Db = dOut * std::pow(std::max(1, tubes) / 0.319, 1 / 2.142);
    const double Ds = 1.01 * Db + 0.012;
    const double spacing = std::max(0.05, Ds * chosen.baffleRatio);
    // A 4 m length at 0.3 m spacing holds 13 whole spaces, hence 12 baffles between them; a length
    // under two spacings has none.
    const int baffles = std::max(0, wholeCount(std::floor(L / spacing), duty, "baffles") - 1);
    const bool hotInTubes = chosen.hotInTubes;
    const double Ptube = hotInTubes ? prep.designHot : prep.designCold;
    const double Pshell = hotInTubes ? prep.designCold : prep.designHot;
    const HXMechanical::Wall shell = HXMechanical::shellWall(Pshell, Ds, prep.Sw);
    const double sheet = HXMechanical::tubesheetThickness(Ptube, Pshell, Ds, prep.Sw);
    const HXStream& tubeStream = hotInTubes ? duty.hot : duty.cold;

    using K = GeometryKind;
    r.geometry = {
        {"Tubes", "Fluid in the tubes", 0, K::text, tubeStream.label},
        {"Tubes", "Tube OD", dOut, K::length, ""},
        {"Tubes", "Tube wall", prep.tubeWall.chosen, K::length, ""},
        {"Tubes", "Tube count", static_cast<double>(tubes), K::count, ""},
        {"Tubes", "Tube length", L, K::length, ""},
        {"Tubes", "Pitch (30° triangular)", pitch, K::length, ""},
        {"Tubes", "Tube passes", static_cast<double>(chosen.passes), K::count, ""},
        {"Tubes", "LMTD correction F", chosen.F, K::ratio, ""},
        {"Shell", "Shell inside diameter", Ds, K::length, ""},
        {"Shell", "Shell wall", shell.chosen, K::length, ""},
        {"Shell", "Baffle spacing", spacing, K::length, ""},
        {"Shell", "Baffles", static_cast<double>(baffles), K::count, ""},
        {"Shell", "Tubesheet thickness", sheet, K::length, ""},
        {"Shell", "Length / diameter", L / Ds, K::ratio, ""},
    };
    r.checks.push_back(HXMechanical::tubeWallCheck(prep.tubeWall, Ptube, dOut, prep.S, true));
    r.checks.push_back(HXMechanical::shellWallCheck(shell, Pshell, Ds, prep.S));
    if (Ptube < Pshell) r.checks.push_back(HXMechanical::externalPressureCheck(Ptube, Pshell));
    r.warnings = shellTubeWarnings(L, Ds);
    r.notes.push_back("Tube side: Gnielinski (1976), laminar Nu 4.36");
    r.notes.push_back(chosen.passes == 1
                          ? std::string("Shell side: Kern (1950), counterflow idealization")
                          : fmt::format("Shell side: Kern (1950); {} tube passes with the 1-shell-pass F correction "
                                        "(Bowman et al. 1940)",
                                        chosen.passes));

    const double pi = std::numbers::pi;
    const double sw = shell.chosen;
    // Metal volume, term by term: tubes, shell cylinder, two hemispherical heads as one sphere,
    // two tubesheets as full discs, and 8 mm baffles covering 75 % of the bore.
    const double metal = tubes * L * pi / 4 * (dOut * dOut - dIn * dIn) + L * pi * (Ds + sw) * sw +
                         4 * pi * (Ds / 2 + sw) * (Ds / 2 + sw) * sw + 2 * pi * Ds * Ds / 4 * sheet +
                         baffles * 0.75 * pi * Ds * Ds / 4 * 0.008;
    r.mass = 1.08 * prep.material.density * metal;
    // The extra Ds in the length is the two hemispherical heads, each half a diameter deep.
    r.envelope = {Ds + L + 2 * sheet + 0.3, Ds + 2 * sw + 0.3, Ds + 2 * sw + 0.3};
    const double nozzleTube = hotInTubes ? prep.hotNozzle.bore : prep.coldNozzle.bore;
    const double nozzleShell = hotInTubes ? prep.coldNozzle.bore : prep.hotNozzle.bore;
    r.shape = HXShapes::ShellTube{L, Ds, sw, tubes, dOut, pitch, nozzleTube, nozzleShell, baffles};
    return r;
}

} // namespace HXDesigner
