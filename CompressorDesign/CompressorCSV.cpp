/*
 * Turns a finished compressor design into one string of comma-separated text, appending the
 * sections in a fixed order. Stored SI values are scaled to display units as each row is written,
 * so the design itself stays unchanged. Names pass through a quoting helper, and the summary,
 * geometry and station figures through formatters that put a dash for a non-finite value. The map
 * section is left out while the design holds no speed lines.
 */
#include "CompressorDesign/CompressorCSV.hpp"

#include <cmath>

#include <fmt/format.h>

namespace {

// A text field between double quotes, inner quotes doubled (RFC 4180).
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // An inner quote is written twice, so a"b leaves as "a""b" and a reader does not end the
        // field early.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Six significant digits, so 1234567 reads 1.23457e+06. The decimal sign is a point whatever the
// locale, since a decimal comma would split the number into two columns.
std::string g6(double x) { return std::isfinite(x) ? fmt::format("{:.6g}", x) : "—"; }
std::string g5(double x) { return std::isfinite(x) ? fmt::format("{:.5g}", x) : "—"; }

struct UnitValue {
    double value;
    const char* unit;
};

UnitValue converted(const GeometryItem& g) {
    switch (g.kind) {
    case GeometryKind::length: return {g.value * 1000, "mm"};
    case GeometryKind::angle: return {g.value, "deg"};
    case GeometryKind::area: return {g.value * 1e6, "mm2"};
    case GeometryKind::count:
    case GeometryKind::ratio:
    case GeometryKind::text: return {g.value, "-"};
    }
    // Reached only by a kind outside the enumerators above; the value then passes unscaled.
    return {g.value, "-"};
}

} // namespace

std::string csvReport(const CompressorDesign& d) {
    const auto& in = d.inputs;
    const StagePoint& p = d.design;
    std::string s = "Brenmoor Kelvara - centrifugal compressor meanline design\nItem,Value,Unit\n";
    // Shaft power uses the stage point's own mass flow, while the mass flow row shows the input.
    // With work in J/kg, 10 kg/s at 30000 J/kg gives 300 kW.
    const struct {
        const char* name;
        double value;
        const char* unit;
    } summary[] = {
        {"Inlet total pressure", in.p01 / 100000, "bar"},
        {"Inlet total temperature", in.T01 - 273.15, "C"},
        {"Exit total pressure", p.p03 / 100000, "bar"},
        {"Mass flow", in.massFlow, "kg/s"},
        {"Pressure ratio (t-t)", p.pr, "-"},
        {"Efficiency (t-t)", p.etaTT * 100, "%"},
        {"Shaft power", p.massFlow * (p.eulerWork + p.parasitic) / 1000, "kW"},
        {"Speed", d.rpm, "rpm"},
        {"Specific speed Ns", d.specificSpeed, "-"},
        {"Specific diameter Ds", d.specificDiameter, "-"},
        {"Flow coefficient", d.flowCoefficient, "-"},
        {"Work coefficient", d.workCoefficient, "-"},
    };
    for (const auto& row : summary) s += quoted(row.name) + "," + g6(row.value) + "," + row.unit + "\n";

    s += "\nGeometry\nGroup,Item,Value,Unit\n";
    for (const auto& g : d.geometryItems) {
        const UnitValue v = converted(g);
        s += quoted(g.group) + "," + quoted(g.name) + "," + g6(v.value) + "," + v.unit + "\n";
    }

    s += "\nStations\nStation,r mm,p bar,T C,h kJ/kg,rho kg/m3,c m/s,U m/s,w m/s,Mach\n";
    for (const auto& st : d.stations) {
        // Same order as the header's columns after the station name; change both together.
        const double values[] = {st.r * 1000, st.p / 100000, st.T - 273.15, st.h / 1000, st.rho,
                                 st.c(),      st.U,          st.w(),         st.mach()};
        s += quoted(st.name);
        for (double v : values) s += "," + g5(v);
        s += "\n";
    }

    s += "\nLosses\nLoss,kJ/kg,% of input work\n";
    for (const auto& l : p.losses) {
        const double dh = l.dh / 1000, pct = l.fraction * 100;
        s += quoted(l.name) + "," + (std::isfinite(dh) ? fmt::format("{:.4g}", dh) : "—") + "," +
             (std::isfinite(pct) ? fmt::format("{:.3g}", pct) : "—") + "\n";
    }

    if (!d.map.empty()) {
        s += "\nMap\nSpeed %,rpm,Mass flow kg/s,PR t-t,Efficiency %,Power kW,Stable\n";
        // Flattened to one row per point, with the line's speed and rpm repeated on each.
        for (const auto& line : d.map)
            for (const auto& pt : line.points)
                s += fmt::format("{:.0f},{:.0f},{:.4f},{:.4f},{:.2f},{:.2f},{}\n", line.speedFraction * 100, line.rpm,
                                 pt.massFlow, pt.pr, pt.eta * 100, pt.power / 1000,
                                 pt.stable ? "yes" : "surge side");
    }
    return s;
}
