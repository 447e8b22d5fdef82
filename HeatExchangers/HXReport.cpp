/*
 * Builds the report by appending to one string in a fixed order, each table after the key values
 * set off by an empty line and its own heading row. Numbers go through fixed or shortest, which
 * put a dash in place of NaN or infinity, so a failed value still fills its column. Free texts go
 * through field or quoted, which keep a comma inside a name from splitting a row. The design is
 * only read, and watts and pascals are scaled to kW and bar where the headings say so.
 */
#include "HeatExchangers/HXReport.hpp"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "EngineeringUnits/NumberText.hpp"

namespace {

// "%.Nf" with a point; "—" for a value that is not finite.
std::string fixed(double x, int decimals) {
    if (!std::isfinite(x)) return "—";
    return fmt::format("{:.{}f}", x, decimals);
}

// Doubling keeps an inner quote from ending the field: 3" pipe comes out as "3"" pipe".
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// A field as it stands, quoted only when it holds a comma, quote or line break.
std::string field(std::string_view text) {
    // An empty text stays empty here, whereas quoted would write a pair of quotes.
    return text.find_first_of(",\"\r\n") == std::string_view::npos ? std::string(text) : quoted(text);
}

std::string shortest(double x) { return std::isfinite(x) ? NumberText::shortest(x) : "—"; }

} // namespace

std::string csvReport(const HXDesign& d) {
    std::string out;
    out += "Brenmoor Kelvara heat exchanger," + field(rawValue(d.duty.role)) + "\n";
    out += "Construction," + field(rawValue(d.settings.kind)) + "\n";
    out += "Material," + field(d.material.name) + "\n";

    out += "Duty kW," + fixed(d.Q / 1000, 3) + "\n";
    out += "UA kW/K," + fixed(d.UA / 1000, 4) + "\n";
    out += "Area m2," + fixed(d.area, 3) + "\n";
    out += "Pinch K," + fixed(d.pinch, 3) + "\n";
    out += "LMTD K," + fixed(d.LMTD, 3) + "\n";
    out += "Effectiveness," + fixed(d.effectiveness, 4) + "\n";
    // Five decimals of a bar resolve 1 Pa: 12345 Pa is written 0.12345.
    out += "Hot-side dp bar," + fixed(d.dpHot / 100000, 5) + "\n";
    out += "Cold-side dp bar," + fixed(d.dpCold / 100000, 5) + "\n";
    out += "Mass kg," + fixed(d.mass, 1) + "\n";
    out += "CO2 inventory kg," + fixed(d.co2Inventory, 2) + "\n";
    out += "Fan power kW," + fixed(d.fanPower / 1000, 3) + "\n";

    out += "\nGroup,Dimension,Value,Text\n";
    for (const GeometryItem& g : d.geometry)
        out += field(g.group) + "," + field(g.name) + "," + shortest(g.value) + "," + field(g.text) + "\n";

    // These 24 headings must keep the order of the row code below: the id, the 21 entries of
    // numbers, then the two correlation notes.
    out += "\nSegment,Q from kW,Q to kW,x from m,x to m,Th in K,Th out K,Tc in K,Tc out K,p hot bar,p cold bar,"
           "h hot W/m2K,h cold W/m2K,U W/m2K,UA W/K,Area m2,dp hot Pa,dp cold Pa,Re hot,Re cold,Pr hot,Pr cold,"
           "Correlation hot,Correlation cold\n";
    for (const HXSegment& s : d.segments) {
        out += std::to_string(s.id);
        // Each pair holds a value already scaled to its heading's unit and its count of decimals.
        const std::pair<double, int> numbers[] = {
            {s.qFrom / 1000, 4}, {s.qTo / 1000, 4}, {s.xFrom, 5},      {s.xTo, 5},          {s.ThIn, 3},
            {s.ThOut, 3},        {s.TcIn, 3},       {s.TcOut, 3},      {s.ph / 100000, 4},  {s.pc / 100000, 4},
            {s.hHot, 2},         {s.hCold, 2},      {s.U, 2},          {s.UA, 3},           {s.area, 5},
            {s.dpHot, 2},        {s.dpCold, 2},     {s.ReHot, 0},      {s.ReCold, 0},       {s.PrHot, 3},
            {s.PrCold, 3}};
        for (const auto& [x, decimals] : numbers) out += "," + fixed(x, decimals);
        out += "," + quoted(s.noteHot) + "," + quoted(s.noteCold) + "\n";
    }

    out += "\nCheck,Value,Limit,OK,Note\n";
    for (const MechanicalCheck& c : d.checks)
        out += quoted(c.name) + "," + quoted(c.value) + "," + quoted(c.limit) + "," + (c.ok ? "true" : "false") +
               "," + quoted(c.note) + "\n";
    return out;
}
