// The compressor CSV report: layout, key values of the default inlet, the
// loss and map sections, quoting, and a read-back by Python's csv module.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "CompressorDesign/CompressorCSV.hpp"
#include "CompressorDesign/CompressorDesigner.hpp"

namespace {

namespace fs = std::filesystem;

// The design is solved once, on first use, and shared by the tests. It is returned const, so a
// test that needs a map or altered rows works on its own copy.
const CompressorDesign& designed() {
    static const CompressorDesign d = [] {
        CompressorInputs in;
        in.speedMode = SpeedMode::fixed;
        in.rpm = 90000;
        return CompressorDesigner::design(in);
    }();
    return d;
}

// getline drops the newline, and the final one yields no extra entry, so the size equals the
// number of rows and an empty string is a real blank row.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(CompressorCSV, LayoutWithoutMap) {
    const std::string text = csvReport(designed());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // The indices follow from the row counts: 12 items at 2 to 13, 19 geometry rows at 17 to 35, 5
    // stations at 39 to 43 and 10 losses at 47 to 56. Adding a row to one section shifts all later
    // ones.
    const auto l = lines(text);
    EXPECT_EQ(l[0], "Brenmoor Kelvara - centrifugal compressor meanline design");
    EXPECT_EQ(l[1], "Item,Value,Unit");
    EXPECT_EQ(l[2], "\"Inlet total pressure\",87.69,bar");
    EXPECT_EQ(l[3], "\"Inlet total temperature\",36.67,C");
    EXPECT_EQ(l[5], "\"Mass flow\",4.072,kg/s");
    EXPECT_EQ(l[9], "\"Speed\",90000,rpm");
    EXPECT_EQ(l[14], "");
    EXPECT_EQ(l[15], "Geometry");
    EXPECT_EQ(l[16], "Group,Item,Value,Unit");
    EXPECT_EQ(l[23], "\"Inducer\",\"Sizing rule\",0,-"); // the text row writes its value, not its text
    EXPECT_EQ(l[36], "");
    EXPECT_EQ(l[37], "Stations");
    EXPECT_EQ(l[38], "Station,r mm,p bar,T C,h kJ/kg,rho kg/m3,c m/s,U m/s,w m/s,Mach");
    // rfind from position 0 can match only at the start, so this checks the label and leaves the
    // numbers free.
    EXPECT_EQ(l[39].rfind("\"0 Inlet (total)\",", 0), 0u);
    EXPECT_EQ(l[45], "Losses");
    EXPECT_EQ(l[46], "Loss,kJ/kg,% of input work");
    EXPECT_EQ(l[47].rfind("\"Incidence\",", 0), 0u);
    EXPECT_EQ(l[56].rfind("\"Disk friction (parasitic)\",", 0), 0u);
    EXPECT_EQ(l.size(), 57u); // no Map section before the map is computed
    EXPECT_EQ(text.find("Map"), std::string::npos);
}

TEST(CompressorCSV, MapSectionAndQuoting) {
    CompressorDesign d = designed();
    d.map = CompressorDesigner::map(d, {0.9, 1.0}, 12);
    ASSERT_EQ(d.map.size(), 2u);
    d.map.push_back({2, 1.05, 94500, {}, std::nullopt, std::nullopt}); // a line without points adds no rows
    // A comma and quotes together force both rules: the field is enclosed in quotes and each inner
    // quote is doubled.
    d.geometryItems[0].group = "Inducer, \"eye\"";
    const auto l = lines(csvReport(d));
    EXPECT_EQ(l[17].rfind("\"Inducer, \"\"eye\"\"\",\"Shroud diameter\",", 0), 0u) << l[17];
    ASSERT_GT(l.size(), 60u);
    EXPECT_EQ(l[57], "");
    EXPECT_EQ(l[58], "Map");
    EXPECT_EQ(l[59], "Speed %,rpm,Mass flow kg/s,PR t-t,Efficiency %,Power kW,Stable");
    const size_t points = d.map[0].points.size() + d.map[1].points.size();
    // The 57 rows without a map, plus a blank, a title and a header, make 60; then comes one row
    // per point.
    EXPECT_EQ(l.size(), 60 + points);
    const auto& first = d.map[0].points[0];
    char expected[200];
    // 90 % of 90000 rpm is 81000. Efficiency is written in percent and power in kW, so both are
    // converted from the record's values.
    std::snprintf(expected, sizeof expected, "90,81000,%.4f,%.4f,%.2f,%.2f,%s", first.massFlow, first.pr,
                  first.eta * 100, first.power / 1000, first.stable ? "yes" : "surge side");
    EXPECT_EQ(l[60], expected);
    bool sawSurgeSide = false, sawStable = false;
    for (size_t i = 60; i < l.size(); ++i) {
        sawSurgeSide |= l[i].ends_with(",surge side");
        sawStable |= l[i].ends_with(",yes");
    }
    // Both words of the Stable column must occur, so the map has to reach both sides of the surge
    // limit.
    EXPECT_TRUE(sawStable);
    EXPECT_TRUE(sawSurgeSide);
}

// Returns what the command prints, or an empty string when the pipe cannot be opened. Error output
// is included only if the command redirects it.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
        pclose(pipe);
    }
    return out;
}

TEST(CompressorCSV, PythonCsvReadsItBack) {
    if (std::system("python3 -c 'import csv' > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    CompressorDesign d = designed();
    // The map is needed for more than its own rows: the script finds the end of the losses by the
    // blank row that precedes the Map section.
    d.map = CompressorDesigner::map(d, {1.0}, 8);
    d.geometryItems[1].name = "Hub, \"diameter\"";
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("kelvara-csv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "Kelvara-compressor.csv";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Python opens it. The script below is written the same way.
    std::ofstream(file) << csvReport(d);
    const fs::path py = dir / "read.py";
    std::ofstream(py) << "import csv, sys\n"
                         "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
                         "print('ROWS', len(rows))\n"
                         "print('WIDTHS', ' '.join(str(len(r)) for r in rows))\n"
                         "print('PR', rows[2][1])\n"
                         "print('HUB', rows[18][1])\n"
                         "start = rows.index(['Losses']) + 2\n"
                         "end = rows.index([], start)\n"
                         "print('LOSS', end - start, all(float(r[1]) >= 0 for r in rows[start:end]))\n";
    const std::string out = run("python3 '" + py.string() + "' '" + file.string() + "' 2>&1");
    fs::remove_all(dir);
    const size_t mapRows = d.map[0].points.size();
    EXPECT_NE(out.find("ROWS " + std::to_string(60 + mapRows)), std::string::npos) << out;
    EXPECT_NE(out.find("PR 87.69\n"), std::string::npos) << out;
    EXPECT_NE(out.find("HUB Hub, \"diameter\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("LOSS 10 True\n"), std::string::npos) << out;
    // Field counts: title 1, items 3, geometry 4, stations 10, losses 3, map 7.
    std::string widths = "WIDTHS 1 3";
    // One number per row, 0 for a blank one. The sections add up to 60 widths before the map
    // points, matching the ROWS check.
    for (int i = 0; i < 12; ++i) widths += " 3";
    widths += " 0 1 4";
    for (int i = 0; i < 19; ++i) widths += " 4";
    widths += " 0 1 10";
    for (int i = 0; i < 5; ++i) widths += " 10";
    widths += " 0 1 3";
    for (int i = 0; i < 10; ++i) widths += " 3";
    widths += " 0 1 7";
    for (size_t i = 0; i < mapRows; ++i) widths += " 7";
    EXPECT_NE(out.find(widths + "\n"), std::string::npos) << out;
}

} // namespace
