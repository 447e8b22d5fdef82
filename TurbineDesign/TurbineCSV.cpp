/*
 * Builds the report as one string, section by section: key figures, geometry, stations, losses.
 * Values are converted from the SI units of the design to the units in the headings just before
 * formatting, and the design itself is not changed. Text passes through quoted(), while numbers
 * and units are appended bare, so a unit must not contain a comma.
 */
#include "TurbineDesign/TurbineCSV.hpp"

#include <fmt/format.h>

namespace {

// A text field between double quotes, inner quotes doubled (RFC 4180).
std::string quoted(std::string_view text) {
    // The text a"b becomes "a""b", so commas and quotes in names cannot split a field.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

struct UnitValue {
    double value;
    const char* unit;
};

// A length of 0.0125 is returned as 12.5 mm, an area of 0.0002 as 200 mm2.
UnitValue converted(const GeometryItem& g) {
    switch (g.kind) {
    case GeometryKind::length: return {g.value * 1000, "mm"};
    case GeometryKind::angle: return {g.value, "deg"};
    case GeometryKind::area: return {g.value * 1e6, "mm2"};
    case GeometryKind::count:
    case GeometryKind::ratio:
    case GeometryKind::text: return {g.value, "-"};
    }
    return {g.value, "-"};
}

} // namespace

std::string csvReport(const TurbineDesign& d) {
    const auto& in = d.inputs;
    std::string s = "Brenmoor Kelvara - expander meanline design\nItem,Value,Unit\n";
    // The trailing comma leaves the unit empty and keeps the row at three columns.
    s += quoted("Type") + "," + quoted(rawValue(in.kind)) + ",\n";
    const struct {
        const char* name;
        double value;
        const char* unit;
    } summary[] = {
        {"Inlet total pressure", in.p01 / 100000, "bar"},
        {"Inlet total temperature", in.T01 - 273.15, "C"},
        {"Exit static pressure", in.pExit / 100000, "bar"},
        {"Mass flow", in.massFlow, "kg/s"},
        {"Speed", d.rpm, "rpm"},
        {"Shaft power", d.shaftPower / 1000, "kW"},
        {"Efficiency total-to-static", d.etaTS * 100, "%"},
        {"Efficiency total-to-total", d.etaTT * 100, "%"},
        {"Isentropic drop (t-s)", d.dhIsTS / 1000, "kJ/kg"},
        {"Specific speed Ns", d.specificSpeed, "-"},
        {"Specific diameter Ds", d.specificDiameter, "-"},
        {"Velocity ratio U/c0s", d.velocityRatio, "-"},
        {"Reaction", d.reaction, "-"},
    };
    // Six significant digits: 30000 stays 30000, 1234567 becomes 1.23457e+06. fmt ignores the
    // locale here, so the decimal sign cannot turn into a comma.
    for (const auto& row : summary) s += quoted(row.name) + "," + fmt::format("{:.6g}", row.value) + "," + row.unit + "\n";

    s += "\nGeometry\nGroup,Item,Value,Unit\n";
    for (const auto& g : d.geometry) {
        const UnitValue v = converted(g);
        s += quoted(g.group) + "," + quoted(g.name) + "," + fmt::format("{:.6g}", v.value) + "," + v.unit + "\n";
    }

    s += "\nStations\nStation,r mm,p bar,T C,h kJ/kg,rho kg/m3,c m/s,cm m/s,ctheta m/s,U m/s,w m/s,alpha deg,beta deg,Mach,Mach rel\n";
    for (const auto& st : d.stations) {
        // The order must match the fourteen columns after the station name in the heading above.
        const double values[] = {st.r * 1000, st.p / 100000, st.T - 273.15, st.h / 1000, st.rho, st.c(), st.cm,
                                 st.ctheta, st.U, st.w(), st.alpha(), st.beta(), st.mach(), st.machRel()};
        s += quoted(st.name);
        for (double v : values) s += "," + fmt::format("{:.5g}", v);
        s += "\n";
    }

    s += "\nLosses\nLoss,kJ/kg,% of isentropic drop\n";
    for (const auto& l : d.losses)
        s += quoted(l.name) + "," + fmt::format("{:.4g}", l.dh / 1000) + "," + fmt::format("{:.3g}", l.fraction * 100) + "\n";
    return s;
}
