/*
 * Builds the table of design checks, pairing each judged number with its display text, its limit,
 * a verdict and a note. The rows are independent of one another and are appended in a fixed order.
 * Verdicts compare the unrounded numbers, or take over the result of the near-critical check, so
 * the printed text never decides a pass.
 */
#include "CompressorDesign/CompressorChecks.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "TurbineDesign/TurbomachineryCorrelations.hpp"

namespace {

// A Mach number needs a speed of sound: without one the row shows "—" and
// fails rather than passing on a 0.
MechanicalCheck machRow(const char* name, double velocity, double a, double limit, const char* limitText,
                        std::string note) {
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(a > 0)) return {name, "—", limitText, false, std::move(note)};
    const double mach = velocity / a;
    return {name, fmt::format("{:.2f}", mach), limitText, mach <= limit, std::move(note)};
}

} // namespace

std::vector<MechanicalCheck> compressorChecks(const CompressorCheckValues& v) {
    std::vector<MechanicalCheck> rows;
    rows.reserve(11);
    rows.push_back({"Tip speed U2", fmt::format("{:.0f} m/s", v.U2), fmt::format("{:.0f} m/s", v.maxTipSpeed),
                    v.U2 <= v.maxTipSpeed, ""});
    rows.push_back({"Impeller centre stress (solid disk)", TC::formatMPa(v.centreStress),
                    TC::formatMPa(v.allowable) + " (" + v.materialName + ")", v.allowable >= v.centreStress,
                    fmt::format("Metal at exit total temperature {:.0f} °C", v.metalT - 273.15)});
    rows.push_back(machRow("Inducer shroud relative Mach", v.W1s, v.a1, 0.85, "≤ 0.85",
                           "Real-gas speed of sound at the inducer static state"));
    rows.push_back(machRow("Impeller exit absolute Mach", v.c2, v.a2, 0.9, "≤ 0.9", ""));
    // A ratio of 0.696 prints as 0.70 and still fails, because the test sees the full value. NaN
    // fails too, as its comparison is false.
    const double deHaller = v.W2 / v.W1s;
    rows.push_back({"de Haller ratio W2/W1s", fmt::format("{:.2f}", deHaller), "≥ 0.70", deHaller >= 0.70, ""});
    rows.push_back({"Diffusion factor (Coppage)", fmt::format("{:.2f}", v.diffusion), "≤ 0.60",
                    v.diffusion <= 0.60, ""});
    // The limit is in degrees but the angle arrives in radians: 1.3 rad becomes 74.5° and passes.
    const double alpha2 = v.alpha2 * 180 / std::numbers::pi;
    rows.push_back({"Diffuser inlet flow angle (from radial)", fmt::format("{:.1f}°", alpha2),
                    "≤ 75° (vaneless stall)", alpha2 <= 75, ""});
    const double eye = v.r1s / v.r2;
    rows.push_back({"Inducer / tip radius r1s/r2", fmt::format("{:.2f}", eye), "≤ 0.75", eye <= 0.75, ""});
    // The ratio decides the verdict, while the note depends on the absolute width. An exit of 0.9
    // mm on a 20 mm radius gives 0.045, which passes and still carries the note.
    const double width = v.b2 / v.r2;
    rows.push_back({"Exit width ratio b2/r2", fmt::format("{:.3f}", width), "0.03 – 0.20",
                    0.03 <= width && width <= 0.20,
                    v.b2 < 0.001 ? "Very narrow exit; clearance dominates" : ""});
    const auto& nc = v.nearCritical;
    // A margin is held in Pa, so 230000 reads 2.3 bar. Without one, the ok flag tells a path that
    // misses the dome from a failed calculation.
    std::string margin = nc.pressureMargin ? fmt::format("{:.1f} bar", *nc.pressureMargin / 100000)
                         : nc.ok           ? "no crossing"
                                           : "—"; // a crossing whose margin could not be formed
    rows.push_back({"Two-phase margin at the inducer", margin, "> 0 (local static above the dome)", nc.ok, nc.note});
    // The sign is kept in the text but dropped for the test, so -6200 N reads -6.2 kN and fails
    // the 5000 N limit.
    rows.push_back({"Axial thrust (toward inlet)", fmt::format("{:.1f} kN", v.thrust / 1000), "Thrust bearing / balance",
                    std::fabs(v.thrust) < 5000, "Back face at impeller-exit pressure; a back-face seal reduces it"});
    return rows;
}
