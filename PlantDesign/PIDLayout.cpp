/*
 * Draws the complete piping and instrumentation sheet for one cycle result, with fixed coordinates
 * for each of the three layouts. `build` works out the recompressor power, then lets the drawing
 * functions append to a single builder: title, equipment, tank, piping, and last the utilities and
 * panels. The equipment shapes and the pipe ends are separate numbers that have to match, so
 * moving a shape means moving its pipes too. A missing state travels as NaN through the arithmetic
 * and appears as a dash. Two further functions produce the label texts for lines and relief
 * valves.
 */
#include "PlantDesign/PIDLayout.hpp"

#include "PlantDesign/PIDCharacters.hpp"
#include "PlantDesign/PIDLayoutSteps.hpp"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace PIDLayout {
namespace detail {

// Takes the state number as printed, not the list position: number 5 maps to position 2. Numbers
// outside 1 to 8 and lists too short for the position give null, so callers must check.
const CycleStatePoint* Sheet::state(int number) const {
    // Positions of the points 1 ... 8 in `states`: the list runs 1, 2, 5, 3, 4, 6, 7, 8.
    static constexpr int position[] = {0, 1, 3, 4, 2, 5, 6, 7};
    if (number < 1 || number > 8) return nullptr;
    const auto i = static_cast<std::size_t>(position[number - 1]);
    return i < results.states.size() ? &results.states[i] : nullptr;
}

// The dash for non-finite values lets callers format results without testing them first.
std::string fixedText(double value, int decimals) {
    if (!std::isfinite(value)) return "—";
    return fmt::format("{:.{}f}", value, decimals);
}

// 1234567 W becomes "1234.6 kW"; a non-finite power keeps its unit and reads "— kW".
std::string kWText(double watts) { return fixedText(watts / 1000, 1) + " kW"; }

} // namespace detail

namespace {

using detail::fixedText;
using detail::kWText;
using detail::Sheet;

// Marks a missing enthalpy. Any duty or power computed from it is also NaN, which `fixedText`
// shows as a dash.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Changes only the letters A to Z, independent of the locale, so multi-byte UTF-8 characters pass
// unaltered.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Empty parts are skipped together with their separator, and a fixed title is used when both are
// empty.
std::string titleText(const CycleInputs& inputs) {
    std::string title;
    for (const std::string* part : {&inputs.project, &inputs.customer}) {
        if (part->empty()) continue;
        if (!title.empty()) title += " · ";
        title += *part;
    }
    if (title.empty()) return "sCO₂ Brayton cycle";
    // A text of 44 characters fits as it is; one of 45 is cut to 43 plus the ellipsis, which again
    // makes 44. Counting perceived characters instead of bytes keeps accented letters whole.
    if (PIDCharacters::count(title) > 44) return PIDCharacters::prefix(title, 43) + "…";
    return title;
}

double enthalpy(const Sheet& sheet, int number) {
    const CycleStatePoint* s = sheet.state(number);
    return s ? s->h : nan;
}

void drawTitle(PIDLayout::Builder& b, const CycleResults& r) {
    b.text(titleText(r.inputsUsed), {24, 38}, 24, true, PIDInk::ink, PIDAnchor::start);
    b.text(std::string(rawValue(r.layout)) + " " + lowerAscii(rawValue(r.cycleType)) +
               " cycle · P&ID (preliminary) · Brenmoor Kelvara",
           {24, 64}, 16, false, PIDInk::muted, PIDAnchor::start);
}

// Draws what each layout has. `recompressorPower` is the part of the total compressor power that
// belongs to K-102; it is 0 for the other layouts.
void drawCommonEquipment(PIDLayout::Builder& b, const CycleResults& r, double recompressorPower) {
    using A = PIDAnchor;
    b.rect(600, 130, 400, 90, 8, PIDInk::hot, PIDInk::hotFill, 3);
    b.text("E-101  HEATER", {800, 168}, 22, true, PIDInk::ink, A::middle);
    b.text(kWText(r.Q_heater) + "  ·  UA " + fixedText(r.UA_heater / 1000, 1) + " kW/K", {800, 196}, 15,
           true, PIDInk::muted, A::middle);

    // The expander widens downwards: the inlet pipe ends just above its top edge at y 310, and the
    // exhaust starts at its bottom edge at y 460.
    b.polygon({{1260, 310}, {1320, 310}, {1365, 460}, {1215, 460}}, PIDInk::ink, PIDInk::machineFill, 3);
    b.text("X-101", {1290, 392}, 18, true, PIDInk::ink, A::middle);
    b.polyline({{1365, 385}, {1418, 385}}, PIDInk::ink, 6);
    b.circle({1458, 385}, 40, PIDInk::ink, PIDInk::white, 3);
    b.text("G", {1458, 393}, 24, true, PIDInk::ink, A::middle);
    b.text("G-101", {1458, 448}, 14, true, PIDInk::ink, A::middle);
    // Three short lines: one long line would reach back over the outlet pipe.
    b.text(r.expander.name, {1585, 486}, 14, true, PIDInk::muted, A::end);
    b.text(fixedText(r.eta_t * 100, 0) + " % · " + kWText(r.W_turbine), {1585, 506}, 14, true, PIDInk::muted,
           A::end);
    b.text(fixedText(r.grossElectricPower() / 1000, 1) + " kWe gross", {1585, 526}, 14, true, PIDInk::muted,
           A::end);

    // The compressor is the reverse, with suction at the wide lower edge and discharge at the
    // narrow top, where the high-pressure pipe begins.
    b.polygon({{170, 680}, {270, 680}, {253, 590}, {187, 590}}, PIDInk::ink, PIDInk::machineFill, 3);
    b.text("K-101", {220, 642}, 16, true, PIDInk::ink, A::middle);
    // The total is reduced by the recompressor's share, so this label shows K-101 alone.
    b.text(kWText(r.W_compressor - recompressorPower) + " · " + fixedText(r.eta_c * 100, 0) + " %",
           {168, 612}, 14, true, PIDInk::muted, A::end);

    b.rect(600, 760, 400, 90, 8, PIDInk::cool, PIDInk::coolFill, 3);
    b.text("E-104  GAS COOLER", {800, 798}, 22, true, PIDInk::ink, A::middle);
    b.text(kWText(r.Q_cooler) + "  ·  UA " + fixedText(r.UA_cooler / 1000, 1) + " kW/K", {800, 826}, 15,
           true, PIDInk::muted, A::middle);
}

void drawRecuperator(PIDLayout::Builder& b, const CycleResults& r) {
    b.rect(320, 270, 110, 230, 8, PIDInk::recup, PIDInk::recupFill, 3);
    b.text("E-102 RECUPERATOR", {368, 385}, 16, true, PIDInk::ink, PIDAnchor::middle, -90);
    b.text(kWText(r.Q_recuperator) + " · UA " + fixedText(r.UA_recuperator / 1000, 1) + " kW/K",
           {395, 385}, 13, true, PIDInk::muted, PIDAnchor::middle, -90);
}

void drawRecompressionEquipment(PIDLayout::Builder& b, const Sheet& sheet, double recompressorPower) {
    const CycleResults& r = sheet.results;
    // Both duties are taken on the low-pressure side, which carries the full flow through both
    // recuperators because the split comes after E-103. A drop of 100 kJ/kg at 10 kg/s gives 1000
    // kW.
    const double hotDuty = (enthalpy(sheet, 4) - enthalpy(sheet, 8)) * r.m_co2;
    const double coldDuty = (enthalpy(sheet, 8) - enthalpy(sheet, 6)) * r.m_co2;
    b.rect(320, 230, 110, 120, 8, PIDInk::recup, PIDInk::recupFill, 3);
    b.text("E-102 HT", {368, 290}, 15, true, PIDInk::ink, PIDAnchor::middle, -90);
    b.text(kWText(hotDuty), {395, 290}, 13, true, PIDInk::muted, PIDAnchor::middle, -90);
    b.rect(320, 410, 110, 120, 8, PIDInk::recup, PIDInk::recupFill, 3);
    b.text("E-103 LT", {368, 470}, 15, true, PIDInk::ink, PIDAnchor::middle, -90);
    b.text(kWText(coldDuty), {395, 470}, 13, true, PIDInk::muted, PIDAnchor::middle, -90);
    b.polygon({{590, 500}, {690, 500}, {673, 420}, {607, 420}}, PIDInk::ink, PIDInk::machineFill, 3);
    b.text("K-102", {640, 470}, 15, true, PIDInk::ink, PIDAnchor::middle);
    b.text(kWText(recompressorPower) + " · split " + fixedText(r.split * 100, 0) + " %", {700, 492}, 13,
           true, PIDInk::muted, PIDAnchor::start);
}

void drawTank(PIDLayout::Builder& b, const RunParameters& rp) {
    b.rect(60, 860, 80, 140, 30, PIDInk::ink, PIDInk::tankFill, 2.5);
    b.text("TK-101", {100, 935}, 14, true, PIDInk::ink, PIDAnchor::middle);
    b.text(fixedText(rp.inventory.tankVolume, 2) + " m³", {100, 954}, 12, false, PIDInk::muted,
           PIDAnchor::middle);
}

// Process piping: width 4 with an arrow head at the downstream end.
void pipe(PIDLayout::Builder& b, PIDInk ink, std::vector<PIDPoint> points) {
    b.polyline(std::move(points), ink, 4, false, true);
}

// The pipe ends stop about 2 units short of an outline, such as x 598 before the heater's edge at
// 600, so the arrow tip does not run into the shape.
void drawLayoutPiping(PIDLayout::Builder& b, CycleLayout layout) {
    const PIDInk hp = PIDInk::hp, lp = PIDInk::lp;
    switch (layout) {
    case CycleLayout::simple:
        pipe(b, hp, {{220, 590}, {220, 545}, {350, 545}, {350, 195}, {598, 195}});
        pipe(b, lp, {{1290, 460}, {1290, 650}, {1080, 650}, {1080, 790}, {1002, 790}});
        break;
    case CycleLayout::recuperated:
        pipe(b, hp, {{220, 590}, {220, 545}, {350, 545}, {350, 502}});
        pipe(b, hp, {{350, 270}, {350, 195}, {598, 195}});
        pipe(b, lp, {{1290, 460}, {1290, 540}, {760, 540}, {760, 245}, {400, 245}, {400, 268}});
        pipe(b, lp, {{400, 500}, {400, 650}, {1080, 650}, {1080, 790}, {1002, 790}});
        break;
    case CycleLayout::recompression:
        // This run at y 565 and the exhaust run at y 620 below repeat the two heights that `build`
        // puts into the sheet for this layout; change them together.
        pipe(b, hp, {{220, 590}, {220, 565}, {350, 565}, {350, 532}});
        pipe(b, hp, {{350, 410}, {350, 352}});
        pipe(b, hp, {{350, 230}, {350, 195}, {598, 195}});
        pipe(b, lp, {{1290, 460}, {1290, 620}, {500, 620}, {500, 250}, {432, 250}});
        pipe(b, lp, {{400, 352}, {400, 408}});
        pipe(b, lp, {{400, 532}, {400, 680}, {1080, 680}, {1080, 790}, {1002, 790}});
        // K-102 draws from the low-pressure line at the split point and, in the next call,
        // discharges into the line between the two recuperators at (350, 380).
        pipe(b, lp, {{640, 680}, {640, 502}});
        pipe(b, hp, {{640, 420}, {640, 380}, {352, 380}});
        // Drawn after the pipes they join, so the dots lie on top of them.
        b.circle({350, 380}, 5, hp, hp, 1); // mixing point
        b.circle({640, 680}, 5, lp, lp, 1); // split point
        break;
    }
    // These two runs, heater to expander and gas cooler to K-101, are the same in each layout.
    pipe(b, hp, {{1000, 195}, {1290, 195}, {1290, 308}});
    pipe(b, lp, {{600, 790}, {220, 790}, {220, 682}});
}

} // namespace

// The call order sets what covers what: pipes go over the equipment, and utilities and panels over
// both.
PIDDrawing build(const CycleResults& results, const RunParameters& runParameters) {
    const CycleLayout layout = results.layout;
    const bool recompression = layout == CycleLayout::recompression;
    // The last two values are the heights of the compressor discharge run and the expander exhaust
    // run, as drawn in `drawLayoutPiping`: 545 and 650 for simple, 545 and 540 for recuperated,
    // 565 and 620 for recompression.
    const Sheet sheet{results, runParameters, recompression ? 565.0 : 545.0,
                      layout == CycleLayout::simple ? 650.0 : recompression ? 620.0 : 540.0};
    // Only the split share passes K-102: 50 kJ/kg at 10 kg/s with a split of 0.3 gives 150 kW.
    const double recompressorPower =
        recompression ? (enthalpy(sheet, 7) - enthalpy(sheet, 6)) * results.m_co2 * results.split : 0.0;

    Builder b;
    drawTitle(b, results);
    drawCommonEquipment(b, results, recompressorPower);
    if (layout == CycleLayout::recuperated) drawRecuperator(b, results);
    if (recompression) drawRecompressionEquipment(b, sheet, recompressorPower);
    drawTank(b, runParameters);
    drawLayoutPiping(b, layout);
    detail::drawUtilitiesAndPanels(b, sheet);
    // The elements are moved out, so the builder must not be used after this.
    return PIDDrawing{sheetWidth, sheetHeight, std::move(b.e)};
}

// Uses the first CO2 line with this state label, so the order of `lines` decides when several
// share it. No match gives an empty text.
std::string lineLabel(std::string_view state, const RunParameters& runParameters) {
    for (const ProcessLine& line : runParameters.lines) {
        if (line.statePoint != state || line.fluid != "CO₂") continue;
        // A known schedule identifies the wall by itself, as in 6" S80. Otherwise the wall is
        // printed if there is one, converted from metres: 0.0125 becomes 12.5 mm.
        if (line.schedule == "80" || line.schedule == "160") return line.tag + " · " + line.nps + "\" S" + line.schedule;
        if (line.wall > 0) return line.tag + " · " + line.nps + "\" · " + detail::fixedText(line.wall * 1000, 1) + " mm wall";
        return line.tag + " · " + line.nps + "\"";
    }
    return "";
}

std::string reliefSetText(std::string_view tag,
                          const std::map<std::string, ReliefValve, std::less<>>& reliefValvesByTag) {
    // The map's transparent comparison lets the view be looked up without first building a string.
    const auto it = reliefValvesByTag.find(tag);
    if (it == reliefValvesByTag.end()) return "";
    // Converts from Pa, so 25000000 reads "set 250 bar g". An unknown tag has already returned an
    // empty text.
    return "set " + detail::fixedText(it->second.setPressure / 100000, 0) + " bar g";
}

} // namespace PIDLayout
