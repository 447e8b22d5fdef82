// The exchanger CSV report: its fixed lines and formats, quoting, "—" for a
// value that could not be computed, and every section read back by Python's
// csv module for designs of real cycle duties.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "HXFixtures.hpp"
#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/HXReport.hpp"

namespace {

namespace fs = std::filesystem;

// A design filled in by hand, so that the report can be predicted to the character without running
// the designer. Its values aim at the formats: rounding, a very small number, a text row, a NaN,
// commas and quotation marks. They need not fit together physically.
HXDesign small() {
    HXDesign d;
    d.duty.role = HXRole::cooler;
    d.settings.kind = HXKind::pcheZigzag;
    d.material.name = "SS 316L";
    d.Q = 1234567.8;
    d.UA = 98765.4;
    d.area = 12.3456;
    d.pinch = 7.5;
    d.LMTD = 20.25;
    d.effectiveness = 0.91234;
    d.dpHot = 25000;
    d.dpCold = 1234.5;
    d.mass = 1500.04;
    d.co2Inventory = 12.345;
    d.fanPower = 0;
    d.geometry = {{"Core", "Plate thickness", 0.0016, GeometryKind::length, ""},
                  {"Core", "Channels", 40, GeometryKind::count, ""},
                  {"Core", "Tiny", 0.00001, GeometryKind::length, ""},
                  {"Core", "Pattern", 0, GeometryKind::text, "zigzag, 32.5°"}};
    HXSegment s;
    s.id = 0;
    s.qFrom = 0;
    s.qTo = 30864.195;
    s.xFrom = 0;
    s.xTo = 0.012345;
    s.ThIn = 350.1234;
    s.ThOut = 340;
    s.TcIn = 300;
    s.TcOut = 310;
    s.ph = 7.7e6;
    s.pc = 1.5e5;
    s.hHot = 1234.567;
    s.hCold = 5000;
    s.U = 900.5;
    s.UA = 1500.25;
    s.area = 1.666666;
    s.dpHot = 12.345;
    // Stands in the middle of the row, so the dash must fill its column without shifting those
    // after it.
    s.dpCold = std::numeric_limits<double>::quiet_NaN();
    s.ReHot = 12345.6;
    s.ReCold = 800.4;
    s.PrHot = 2.5;
    s.PrCold = 7;
    s.noteHot = "Gnielinski + Jackson";
    s.noteCold = "Water \"film\"";
    d.segments = {s};
    d.checks = {{"Plate wall", "1.20 mm", "≥ 1.00 mm, ASME", true, ""}};
    return d;
}

// Compares the report with literal text, so a changed label, unit, number of decimals or line
// order fails here.
TEST(HXReport, LinesAndFormats) {
    const std::string text = csvReport(small());
    // Totals are converted and rounded: 1234567.8 W becomes 1234.568 kW and 25000 Pa becomes
    // 0.25000 bar. Quotes appear in this part only where a comma needs them, as in the
    // construction. Dimension values use the shortest form that keeps a decimal part or an
    // exponent: 40.0, 1e-05.
    const std::string head = "Brenmoor Kelvara heat exchanger,Gas cooler\n"
                             "Construction,\"PCHE, zigzag channels\"\n"
                             "Material,SS 316L\n"
                             "Duty kW,1234.568\nUA kW/K,98.7654\nArea m2,12.346\nPinch K,7.500\nLMTD K,20.250\n"
                             "Effectiveness,0.9123\n"
                             "Hot-side dp bar,0.25000\nCold-side dp bar,0.01235\nMass kg,1500.0\n"
                             "CO2 inventory kg,12.35\nFan power kW,0.000\n"
                             "\nGroup,Dimension,Value,Text\n"
                             "Core,Plate thickness,0.0016,\n"
                             "Core,Channels,40.0,\n"
                             "Core,Tiny,1e-05,\n"
                             "Core,Pattern,0.0,\"zigzag, 32.5°\"\n"
                             "\nSegment,";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // Heat is in kW and pressure in bar, so 30864.195 reads 30.8642 and 7.7e6 reads 77.0000.
    // Segment pressure drops stay in pascals, unlike the totals: 12.345 reads 12.35. Notes are
    // quoted even without a comma, and a quotation mark inside one is doubled.
    EXPECT_NE(text.find("\n0,0.0000,30.8642,0.00000,0.01235,350.123,340.000,300.000,310.000,77.0000,1.5000,"
                        "1234.57,5000.00,900.50,1500.250,1.66667,12.35,—,12346,800,2.500,7.000,"
                        "\"Gnielinski + Jackson\",\"Water \"\"film\"\"\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n\nCheck,Value,Limit,OK,Note\n\"Plate wall\",\"1.20 mm\",\"≥ 1.00 mm, ASME\",true,\"\"\n"),
              std::string::npos);
    EXPECT_EQ(text.back(), '\n');

    // A design without rows still writes each section's heading and the blank line before it, so a
    // reader finds the same sections every time. Infinity gets the same dash as NaN.
    HXDesign empty;
    empty.Q = std::numeric_limits<double>::infinity();
    const std::string bare = csvReport(empty);
    EXPECT_NE(bare.find("Duty kW,—\n"), std::string::npos);
    EXPECT_NE(bare.find("\nGroup,Dimension,Value,Text\n\nSegment,"), std::string::npos);
    EXPECT_NE(bare.find("Correlation cold\n\nCheck,Value,Limit,OK,Note\n"), std::string::npos);
    // 27 is the length of the expected ending: 25 characters and the two line breaks.
    EXPECT_EQ(bare.substr(bare.size() - 27), "\nCheck,Value,Limit,OK,Note\n");
}

// Splits PATH at its colons and looks for the tool in each directory. An unset PATH gives false,
// and empty entries are skipped.
bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    const std::string p = path;
    std::size_t start = 0;
    // Start may equal the length when PATH ends in a colon; substr then yields an empty entry, and
    // the break below ends the loop before start can go past the end.
    while (start <= p.size()) {
        const std::size_t end = p.find(':', start);
        const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && fs::exists(fs::path(dir) / tool)) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Runs the command through the shell and returns what it wrote to standard output. If the pipe
// cannot be opened the result is empty, which the caller's comparison reports as a failure.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (std::size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
        // Waits for the command to finish as well as closing the pipe.
        pclose(pipe);
    }
    return out;
}

TEST(HXReport, PythonReadsEverySectionAtItsWidth) {
    if (!onPath("python3")) GTEST_SKIP() << "python3 not installed";
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("kelvara-hxreport-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Section by section: the widths each row must have, checked by Python.
    const char* script = R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
widths = {None: 2, 'Group': 4, 'Segment': 24, 'Check': 5}
section = None
bad = []
counts = {}
for row in rows:
    if not row:
        section = 'next'
        continue
    if section == 'next':
        section = row[0]
        continue
    counts[section] = counts.get(section, 0) + 1
    if len(row) != widths[section]:
        bad.append((section, len(row)))
print('BAD', len(bad), 'ROWS', counts.get(None, 0), counts.get('Group', 0), counts.get('Segment', 0), counts.get('Check', 0))
)";
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before Python opens it. The report below is written the same way and replaces the
    // previous one.
    std::ofstream(dir / "check.py") << script;
    std::vector<HXDesign> designs{small()};
    for (const CycleResults* c : {&HXFixtures::recuperated(), &HXFixtures::fired()})
        for (const HXDuty& d : HXCycleLink::duties(*c)) designs.push_back(HXDesigner::design(d, HXSettings::recommended(d)));
    bool sawFired = false;
    for (const HXDesign& d : designs) {
        SCOPED_TRACE(std::string(rawValue(d.duty.role)) + " " + std::string(rawValue(d.settings.kind)));
        sawFired |= d.fired.has_value();
        std::ofstream(dir / "report.csv", std::ios::binary) << csvReport(d);
        const std::string out = run("python3 '" + (dir / "check.py").string() + "' '" + (dir / "report.csv").string() + "'");
        // The 14 are the lines from the title to the fan power. For the hand-made design the whole
        // answer is "BAD 0 ROWS 14 4 1 1".
        EXPECT_EQ(out, "BAD 0 ROWS 14 " + std::to_string(d.geometry.size()) + " " +
                           std::to_string(d.segments.size()) + " " + std::to_string(d.checks.size()) + "\n");
    }
    // Makes sure the loop really included a design with fired heater results.
    EXPECT_TRUE(sawFired);
    fs::remove_all(dir);
}

TEST(HXReport, FiredHeaterConstructionLine) {
    for (const HXDuty& d : HXCycleLink::duties(HXFixtures::fired())) {
        if (d.role != HXRole::heater) continue;
        const std::string text = csvReport(HXDesigner::design(d, HXSettings::recommended(d)));
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the report. The construction has no comma and is therefore written without
        // quotes, unlike the PCHE names.
        EXPECT_EQ(text.rfind("Brenmoor Kelvara heat exchanger,Primary heater\n"
                             "Construction,Direct-fired heater (radiant + convection)\n", 0),
                  0u);
    }
}

} // namespace
