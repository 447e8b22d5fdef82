/*
 * Checks the text that csvReport makes, first from hand-filled designs and then from one solved by
 * TurbineDesigner. linesOf cuts the report into lines, and fields cuts a line into cells with the
 * quoting undone. The line indexes used here rest on a fixed order: title, summary items, then
 * Geometry, Stations and Losses, each opened by a blank line, its name and a column header.
 */
#include "TurbineDesign/TurbineCSV.hpp"

#include <gtest/gtest.h>
#include <sstream>

#include "TurbineDesign/TurbineDesigner.hpp"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Splits one RFC 4180 record.
std::vector<std::string> fields(const std::string& line) {
    // Starting with one empty field makes n unquoted commas give n + 1 fields, so a trailing comma
    // yields an empty last field.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote has to be tried before the closing quote. In the ending main""" the
            // first two quotes add one literal quote, and the third closes the field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

TEST(TurbineCSV, EmptyDesignHasEverySection) {
    TurbineDesign d;
    d.inputs.kind = TurbineKind::bucket;
    d.inputs.p01 = 24780000;
    d.rpm = 60000;
    d.shaftPower = 250000;
    const std::string csv = csvReport(d);
    EXPECT_EQ(csv.find('\r'), std::string::npos);
    const auto l = linesOf(csv);
    // Title, header and Type row make 3, the items in l[3] to l[15] make 13, and three empty
    // sections of 3 lines each make 9: 25 in all.
    ASSERT_EQ(l.size(), 3u + 13u + 3u * 3u);
    EXPECT_EQ(l[0], "Brenmoor Kelvara - expander meanline design");
    EXPECT_EQ(l[1], "Item,Value,Unit");
    EXPECT_EQ(l[2], "\"Type\",\"Bucket / impulse (Brenmoor)\",");
    EXPECT_EQ(l[3], "\"Inlet total pressure\",247.8,bar");
    EXPECT_EQ(l[7], "\"Speed\",60000,rpm");
    EXPECT_EQ(l[8], "\"Shaft power\",250,kW");
    EXPECT_EQ(l[15], "\"Reaction\",0,-");
    EXPECT_EQ(l[16], "");
    EXPECT_EQ(l[17], "Geometry");
    EXPECT_EQ(l[18], "Group,Item,Value,Unit");
    EXPECT_EQ(l[20], "Stations");
    EXPECT_EQ(l[21], "Station,r mm,p bar,T C,h kJ/kg,rho kg/m3,c m/s,cm m/s,ctheta m/s,U m/s,w m/s,alpha deg,beta deg,Mach,Mach rel");
    EXPECT_EQ(l[23], "Losses");
    EXPECT_EQ(l[24], "Loss,kJ/kg,% of isentropic drop");
    EXPECT_TRUE(csv.ends_with("% of isentropic drop\n"));
}

TEST(TurbineCSV, RowsConvertUnitsAndQuoteNames) {
    TurbineDesign d;
    // Stored values are SI: 0.06 m prints as 60 mm and 2.5e-5 m2 as 25 mm2, while angles stay in
    // degrees.
    d.geometry = {{"Rotor", "Tip radius", 0.06, GeometryKind::length, ""},
                  {"Rotor", "Blade angle", -63.4, GeometryKind::angle, ""},
                  {"Nozzle", "Throat area", 2.5e-5, GeometryKind::area, ""},
                  {"Rotor", "Blades, \"main\"", 13, GeometryKind::count, "ignored"}};
    d.losses = {{"Nozzle", 7327.0, 0.0784}};
    const auto l = linesOf(csvReport(d));
    EXPECT_EQ(l[19], "\"Rotor\",\"Tip radius\",60,mm");
    EXPECT_EQ(l[20], "\"Rotor\",\"Blade angle\",-63.4,deg");
    EXPECT_EQ(l[21], "\"Nozzle\",\"Throat area\",25,mm2");
    EXPECT_EQ(l[22], "\"Rotor\",\"Blades, \"\"main\"\"\",13,-");
    EXPECT_EQ(fields(l[22]), (std::vector<std::string>{"Rotor", "Blades, \"main\"", "13", "-"}));
    EXPECT_EQ(l.back(), "\"Nozzle\",7.327,7.84");
}

// A real design reads back with a standard CSV reader into the sections.
TEST(TurbineCSV, DefaultDesignParses) {
    const TurbineDesign d = TurbineDesigner::design(TurbineInputs{});
    const auto l = linesOf(csvReport(d));
    size_t stations = 0;
    bool inStations = false;
    for (const auto& line : l) {
        if (line == "Stations") { inStations = true; continue; }
        // The blank line ends the section before the test below, so it isn't counted as a station.
        if (line == "" ) inStations = false;
        if (inStations && line.rfind("Station,", 0) != 0) {
            EXPECT_EQ(fields(line).size(), 15u) << line;
            ++stations;
        }
    }
    EXPECT_EQ(stations, d.stations.size());
}

} // namespace
