/*
 * Adds to a sheet that already carries the process piping what surrounds it: heating and cooling
 * streams, valves, instrument bubbles, state boxes, summary and legend. Positions are mostly fixed
 * numbers; the layout decides which bubbles and boxes appear, and the two heights in Sheet move
 * what hangs on them. The steps share nothing but the inputs and the Builder they append to, and
 * the entry point at the end calls them so that utility pipes come before the symbols placed on
 * them. Values pass through small text helpers that take SI units and show a dash for a number
 * that is not finite.
 */
#include "PlantDesign/PIDLayoutSteps.hpp"

#include "PlantDesign/PIDCharacters.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace PIDLayout::detail {
namespace {

using A = PIDAnchor;

// The turbine bypass valve sits above the expander whatever the layout, so
// its controller's bubble stays clear of the machine.
constexpr double bypassValveY = 300;

// A flow of 1 kg/s is 3600 kg/h, and 3600 / 0.45359237 makes 7937 lb/h.
constexpr double poundsPerKilogram = 1 / 0.45359237;
constexpr double pascalsPerPsi = 6894.757;

// Both functions take kelvin: 305.15 K gives 32 °C and then 32 * 1.8 + 32 = 89.6 °F.
double celsius(double kelvin) { return kelvin - 273.15; }
double fahrenheit(double kelvin) { return celsius(kelvin) * 1.8 + 32; }

// Stream texts carry two blanks on each side of the bar.
std::string temperatureOneDecimal(double T) {
    // NaN survives both conversions, so each half then shows its own dash beside the unit.
    return fixedText(celsius(T), 1) + " °C  |  " + fixedText(fahrenheit(T), 0) + " °F";
}

std::string temperatureWhole(double T) {
    return fixedText(celsius(T), 0) + " °C  |  " + fixedText(fahrenheit(T), 0) + " °F";
}

// Takes kg/s. Both halves are converted from the unrounded flow, so the lb/h figure does not
// inherit the rounding of the kg/h one.
std::string flowText(double m) {
    return groupedNumber(m * 3600) + " kg/h  |  " + groupedNumber(m * 3600 * poundsPerKilogram) + " lb/h";
}

// Takes an absolute pressure in Pa: 7.7e6 becomes "77.0 bar" and, after division by 6894.757, 1117
// psia.
std::string pressureText(double p) {
    return fixedText(p / 100000, 1) + " bar  |  " + groupedNumber(p / pascalsPerPsi) + " psia";
}

// Tests for the one layout without a recuperator, so a layout added to the enum counts as
// recuperated until this line is changed.
bool hasRecuperator(CycleLayout layout) { return layout != CycleLayout::simple; }

void drawUtilityPiping(Builder& b, bool fired) {
    // The flue of a fired heater runs in a duct: drawn solid and wide, where a
    // heat-transfer fluid's pipe is dashed.
    const double hotWidth = fired ? 10 : 5;
    // Points run in flow direction, from the source on the right towards the heater. The fourth
    // argument is the dashing, hence the negated flag.
    b.polyline({{1258, 148}, {1002, 148}}, PIDInk::hot, hotWidth, !fired, true);
    // It leaves through the heater's top, clear of the title in the corner.
    b.polyline({{780, 130}, {780, 61}}, PIDInk::hot, hotWidth, !fired, true);
    b.polyline({{330, 920}, {640, 920}, {640, 852}}, PIDInk::cool, 5, true, true);
    b.polyline({{960, 850}, {960, 920}, {1250, 920}}, PIDInk::cool, 5, true, true);
    // Valves do not cut or find a pipe. Each centre must be a point on a line drawn above, here
    // the hot inlet at y 148 and the cooling inlet at y 920, so move pipe and valve together.
    b.controlValve(false, "TV-102", false, {1100, 148});
    b.controlValve(false, "TV-101", false, {470, 920});
}

// A white data box with its title and value lines 21 units apart, the first
// 22 units below the title.
void utilityBox(Builder& b, double x, double y, double w, double h, PIDInk ink, std::string title,
                std::vector<std::string> lines) {
    // The height is not derived from the lines: the caller must pass 51 for one line and 21 more
    // for each further one, so three lines need 93. That leaves 8 units below the last text.
    b.rect(x, y, w, h, 6, ink, PIDInk::white, 2.2);
    const double tx = x + 10, ty = y + 21;
    b.text(std::move(title), {tx, ty}, 14.5, true, ink, A::start);
    for (std::size_t i = 0; i < lines.size(); ++i)
        b.text(std::move(lines[i]), {tx, ty + 22 + 21 * static_cast<double>(i)}, 14, true, PIDInk::ink,
               A::start);
}

// Inlet temperatures are inputs and outlet temperatures are results. The outlet boxes give the
// temperature alone, because the flow stands in the inlet box of the same stream.
void drawUtilityBoxes(Builder& b, const CycleResults& r) {
    const CycleInputs& in = r.inputsUsed;
    // A fired heater's hot side is its own flame: the flue enters at the
    // adiabatic flame temperature and leaves for the stack.
    const bool fired = r.fired.has_value();
    utilityBox(b, 1262, 8, 330, 93, PIDInk::hot, fired ? "Burner flue gas (flame)" : "Heat source in",
               {PIDCharacters::prefix(in.hotFluidName, 34), temperatureWhole(in.T_hot_in), flowText(r.m_hot)});
    utilityBox(b, 760, 8, 230, 51, PIDInk::hot, fired ? "Flue gas to stack" : "Heat source out",
               {temperatureWhole(r.T_hot_out)});
    utilityBox(b, 300, 992, 330, 93, PIDInk::cool, "Cooling in",
               {PIDCharacters::prefix(in.coolFluidName, 30), temperatureOneDecimal(in.T_cool_in),
                flowText(r.m_cool)});
    utilityBox(b, 1260, 895, 230, 51, PIDInk::cool, "Cooling out", {temperatureOneDecimal(r.T_cool_out)});
}

void drawValveLines(Builder& b, const Sheet& sheet) {
    // The pipe under this valve belongs to the process piping. The tag goes left because on the
    // right it would start at x 1322 and run into the TT-103 bubble at (1360, 268).
    b.controlValve(true, "XV-101", true, {1290, 250});

    // Only the lower end follows the layout. y grows downwards, so exhaustReturnY has to stay well
    // below the valve's lower edge at 312 for the valve to sit on this line.
    b.polyline({{1150, 197}, {1150, sheet.exhaustReturnY - 2}}, PIDInk::hp, 2.5);
    b.controlValve(true, "PV-103", true, {1150, bypassValveY});

    // Starts on the discharge header, whose height varies with the layout; from the corner at y
    // 720 on, the route is fixed, and so is FV-101 on it.
    b.polyline({{290, sheet.dischargeHeaderY}, {290, 720}, {1040, 720}, {1040, 788}}, PIDInk::hp, 2.5, false,
               true);
    b.controlValve(false, "FV-101", false, {480, 720});

    // This line and the next run in opposite directions between the left edge of the sheet and the
    // piping near x 218 to 260, each with its own valve.
    b.polyline({{90, 860}, {90, 770}, {218, 770}}, PIDInk::lp, 2.5, false, true);
    b.controlValve(false, "PV-101", false, {160, 770});

    b.polyline({{260, 792}, {260, 1000}, {142, 1000}}, PIDInk::lp, 2.5, false, true);
    b.controlValve(false, "PV-102", false, {200, 1000});
}

void drawReliefValves(Builder& b, const RunParameters& rp) {
    // emplace keeps the first valve when two share a tag. The map exists for the lookup in
    // reliefSetText.
    std::map<std::string, ReliefValve, std::less<>> byTag;
    for (const ReliefValve& valve : rp.reliefValves) byTag.emplace(valve.tag, valve);
    struct Placement {
        const char* tag;
        PIDPoint pipe, offset;
    };
    // `pipe` is the connection point and `offset` moves the symbol away from it: PSV-102 joins at
    // (1080, 700) and has its body at (1120, 700).
    static const Placement placements[] = {
        {"PSV-101", {470, 195}, {0, -40}},  // high-pressure line into the heater
        {"PSV-102", {1080, 700}, {40, 0}},  // low-pressure return to the gas cooler
        {"PSV-103", {115, 860}, {0, -28}},  // storage tank
    };
    // The symbols do not depend on the run parameters: a tag with no valve in the list is still
    // drawn, with an empty set pressure text.
    for (const Placement& p : placements)
        b.reliefValve(p.tag, reliefSetText(p.tag, byTag), false, p.pipe, p.offset);
}

enum class Shown { all, withRecuperator, recompressionOnly };

// The conditions nest: recompression also has a recuperator, so it shows entries of all three
// kinds, while the simple layout shows only the unconditional ones.
bool shownFor(Shown shown, CycleLayout layout) {
    switch (shown) {
    case Shown::all: return true;
    case Shown::withRecuperator: return hasRecuperator(layout);
    case Shown::recompressionOnly: return layout == CycleLayout::recompression;
    }
    // Reached only by a value outside the enumerators; each of them returns above.
    return true;
}

void drawInstruments(Builder& b, const Sheet& sheet) {
    const double hy = sheet.dischargeHeaderY;
    // `leaderTo` is the point being measured or controlled, and `at` is the bubble's centre.
    struct Bubble {
        const char* tag;
        PIDPoint leaderTo, at;
        Shown shown;
    };
    // Not static like the other tables here, because FT-101 depends on this sheet's header height
    // and a static table would keep the first one. Controller leaders aim at valve symbols:
    // TIC-102 ends at y 122, the top of the TV-102 actuator at 148 - 26.
    const Bubble bubbles[] = {
        {"PT-101", {220, 700}, {130, 640}, Shown::all},
        {"TT-101", {220, 730}, {130, 690}, Shown::all},
        {"PT-102", {220, 575}, {150, 530}, Shown::all},
        {"TT-102", {220, 578}, {105, 560}, Shown::all},
        {"FT-101", {300, hy}, {290, hy - 50}, Shown::all},
        {"PT-103", {1290, 215}, {1360, 222}, Shown::all},
        {"TT-103", {1290, 275}, {1360, 268}, Shown::all},
        {"PT-104", {1290, 490}, {1240, 490}, Shown::all},
        {"TT-104", {1290, 520}, {1405, 545}, Shown::all},
        {"PT-105", {350, 200}, {296, 172}, Shown::withRecuperator},
        {"TT-105", {350, 220}, {296, 220}, Shown::withRecuperator},
        {"PT-106", {1080, 760}, {1130, 750}, Shown::withRecuperator},
        {"TT-106", {1080, 778}, {1130, 800}, Shown::withRecuperator},
        {"PT-107", {640, 395}, {700, 330}, Shown::recompressionOnly},
        {"TT-107", {642, 400}, {750, 330}, Shown::recompressionOnly},
        {"ST-101", {1390, 385}, {1415, 300}, Shown::all},
        {"VT-101", {1400, 385}, {1465, 300}, Shown::all},
        {"TT-111", {1410, 385}, {1515, 300}, Shown::all},
        {"JT-101", {1498, 385}, {1545, 385}, Shown::all},
        {"SIC-101", {1545, 406}, {1560, 440}, Shown::all},
        {"TT-201", {1165, 148}, {1165, 95}, Shown::all},
        {"FT-201", {1212, 148}, {1212, 95}, Shown::all},
        {"TIC-102", {1100, 122}, {1100, 95}, Shown::all},
        {"TT-202", {780, 95}, {835, 95}, Shown::all},
        {"TT-301", {640, 885}, {690, 885}, Shown::all},
        {"FT-301", {640, 905}, {735, 905}, Shown::all},
        {"TIC-101", {434, 922}, {410, 965}, Shown::all},
        {"TT-302", {1060, 920}, {1060, 970}, Shown::all},
        {"FIC-101", {492, 720}, {560, 755}, Shown::all},
        {"PIC-101", {148, 762}, {52, 760}, Shown::all},
        {"PIC-102", {1178, bypassValveY}, {1215, bypassValveY}, Shown::all},
        {"PT-401", {60, 930}, {30, 930}, Shown::all},
    };
    for (const Bubble& bubble : bubbles)
        if (shownFor(bubble.shown, sheet.results.layout)) b.instrument(bubble.tag, bubble.leaderTo, bubble.at);
}

// The size at which a bold line of `text` fits `width`, at most `size`. The
// sheet is shown in whatever sans-serif face the viewer has; bold DejaVu
// Sans, the widest of the common ones, averages 0.66 em a character over
// line labels such as "5 · CO2-104 · 10" · 39.0 mm wall".
double fittedSize(const std::string& text, double width, double size) {
    // The estimate is per character, not per byte; signs such as "·" and "₂" take several bytes in
    // UTF-8 and would shrink the text too far.
    const double characters = static_cast<double>(PIDCharacters::count(text));
    // With a width of 240 and size 14.5, up to 25 characters keep the full size, while 35 get 240
    // / 23.1 = 10.4. An empty text would divide by zero and so keeps `size`.
    return characters > 0 ? std::min(size, width / (0.66 * characters)) : size;
}

void drawStateBoxes(Builder& b, const Sheet& sheet) {
    struct Box {
        int state;
        double x, y, w;
        PIDInk ink;
        Shown shown;
    };
    // Boxes are placed by hand in free areas of the sheet, so their order carries no meaning. The
    // simple layout shows states 1 to 4, a recuperator adds 5 and 6, and recompression adds 7 and
    // 8.
    static const Box boxes[] = {
        {3, 1310, 128, 280, PIDInk::hp, Shown::all},
        {4, 1330, 640, 260, PIDInk::lp, Shown::all},
        {6, 1170, 800, 260, PIDInk::lp, Shown::withRecuperator},
        {1, 290, 800, 260, PIDInk::lp, Shown::all},
        {2, 10, 390, 250, PIDInk::hp, Shown::all},
        {5, 10, 150, 250, PIDInk::hp, Shown::withRecuperator},
        {8, 10, 270, 250, PIDInk::lp, Shown::recompressionOnly},
        {7, 720, 395, 260, PIDInk::hp, Shown::recompressionOnly},
    };
    for (const Box& box : boxes) {
        if (!shownFor(box.shown, sheet.results.layout)) continue;
        const CycleStatePoint* point = sheet.state(box.state);
        if (!point) continue; // results without this point cannot come from the cycle design
        // lineLabel looks a state up by its text, not by its number.
        const std::string number = std::to_string(box.state);
        b.rect(box.x, box.y, box.w, 72, 6, box.ink, PIDInk::white, 2.2);
        const double tx = box.x + 10;
        const std::string title = number + " · " + lineLabel(number, sheet.runParameters);
        // The text starts 10 units inside the box and keeps 10 free on the right, hence the width
        // less 20. Only the title is fitted, since line labels vary in length.
        b.text(title, {tx, box.y + 22}, fittedSize(title, box.w - 20, 14.5), true, box.ink, A::start);
        b.text(temperatureOneDecimal(point->T), {tx, box.y + 44}, 14.5, true, PIDInk::ink, A::start);
        b.text(pressureText(point->p), {tx, box.y + 64}, 14.5, true, PIDInk::ink, A::start);
    }
}

void drawSummary(Builder& b, const CycleResults& r, const RunParameters& rp) {
    b.rect(6, 1114, 1588, 140, 8, PIDInk::grid, PIDInk::panelFill, 2);
    const double netElectric = r.netElectricPower();
    // Without heat input this gives 0 instead of dividing by zero.
    const double electricEfficiency = r.Q_heater > 0 ? netElectric / r.Q_heater * 100 : 0;
    // Heat rates from the cycle efficiency; 0 when it is not positive.
    const auto heatRate = [&](double perUnit) {
        // NaN would fail the comparison below and come out as 0; passing it on makes groupedNumber
        // print a dash.
        if (std::isnan(r.efficiency)) return std::numeric_limits<double>::quiet_NaN();
        // An efficiency of 0.25 gives 3600 / 0.25 = 14400 kJ/kWh and 3412.142 / 0.25 = 13649
        // Btu/kWh.
        return r.efficiency > 0 ? perUnit / r.efficiency : 0.0;
    };
    // The summary has one blank on each side of its bars.
    const std::pair<std::string, std::string> items[] = {
        {"Net power (shaft) | electric",
         fixedText(r.W_net / 1000, 1) + " kW | " + fixedText(netElectric / 1000, 1) + " kWe"},
        {"Efficiency, cycle | electric",
         fixedText(r.efficiency * 100, 1) + " % | " + fixedText(electricEfficiency, 1) + " %"},
        {"Heat rate, cycle",
         groupedNumber(heatRate(3600)) + " kJ/kWh | " + groupedNumber(heatRate(3412.142)) + " Btu/kWh"},
        {"CO₂ flow", groupedNumber(r.m_co2 * 3600) + " kg/h | " +
                         groupedNumber(r.m_co2 * 3600 * poundsPerKilogram) + " lb/h"},
        {"High / low pressure", fixedText(r.P_hi / 100000, 1) + " / " + fixedText(r.P_lo / 100000, 1) + " bar"},
        {"MAWP HP / LP (PSV set)", fixedText(rp.designPressureHP / 100000, 0) + " / " +
                                       fixedText(rp.designPressureLP / 100000, 0) + " bar g"},
        {"CO₂ charge (estimate)", fixedText(rp.inventory.totalMass, 0) + " kg | settle-out " +
                                      fixedText(rp.inventory.settleOutPressureDesign / 100000, 0) + " bar"},
        {"Heat used of available",
         fixedText(r.Q_heater / 1000, 0) + " of " + fixedText(r.Q_available / 1000, 0) + " kW"},
    };
    // Fills rows of four: item 5 has column 5 % 4 = 1 and row 5 / 4 = 1, so it stands at (414,
    // 1194). Eight items fill the panel; a ninth would put its value at y 1268, below the panel's
    // edge at 1254.
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const double x = 18 + 396 * static_cast<double>(i % 4);
        const double y = 1142 + 52 * static_cast<double>(i / 4);
        b.text(items[i].first, {x, y}, 14, false, PIDInk::muted, A::start);
        b.text(items[i].second, {x, y + 22}, 17, true, PIDInk::ink, A::start);
    }
}

void drawLegend(Builder& b) {
    struct Entry {
        PIDInk ink;
        const char* text;
        bool dashed;
    };
    static const Entry entries[] = {
        {PIDInk::hp, "CO₂ high pressure", false},
        {PIDInk::lp, "CO₂ low pressure", false},
        {PIDInk::hot, "Heat source", true},
        {PIDInk::cool, "Cooling", true},
    };
    // Entries stand 190 units apart from x 800, so the fourth begins at 1370. They share one row
    // just above the summary panel, which starts at y 1114.
    for (std::size_t j = 0; j < std::size(entries); ++j) {
        const double x = 800 + 190 * static_cast<double>(j);
        b.polyline({{x, 1091}, {x + 34, 1091}}, entries[j].ink, 5, entries[j].dashed, false);
        b.text(entries[j].text, {x + 42, 1096}, 13, true, PIDInk::muted, A::start);
    }
}

} // namespace

// Call this after the process piping is in the Builder: several valves, relief valves and leaders
// added here refer to points on those lines.
void drawUtilitiesAndPanels(Builder& b, const Sheet& sheet) {
    drawUtilityPiping(b, sheet.results.fired.has_value());
    drawUtilityBoxes(b, sheet.results);
    drawValveLines(b, sheet);
    drawReliefValves(b, sheet.runParameters);
    drawInstruments(b, sheet);
    drawStateBoxes(b, sheet);
    drawSummary(b, sheet.results, sheet.runParameters);
    drawLegend(b);
}

} // namespace PIDLayout::detail
