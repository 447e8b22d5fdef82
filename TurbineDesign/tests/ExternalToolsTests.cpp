// The STL and STEP files of every rotor kind, read back by independent tools:
// admesh for the STL (connectivity, volume, winding) and FreeCAD's OpenCASCADE
// kernel for the STEP solids. Each check runs only where its tool is installed.
#include "TurbineDesign/RotorModelBuilder.hpp"
#include "MachineCommon/StepWriter.hpp"
#include "MachineCommon/StlWriter.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// Walks PATH from colon to colon and skips empty entries. It tests only that a file of that name
// exists in the directory, not that it can be executed.
bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
        const size_t end = p.find(':', start);
        const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && fs::exists(fs::path(dir) / tool)) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Runs a command made only of fixed words and our own temporary paths.
std::string run(const std::string& command) {
    std::string out;
    // If the pipe cannot be opened the result is an empty string, which the callers then see as a
    // report without the expected text. Only standard output is captured, so callers add 2>&1 to
    // get error messages too.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
        // The exit status is dropped; the tests judge a tool by what it prints.
        pclose(pipe);
    }
    return out;
}

// The name becomes part of file names that are put between single quotes in shell commands, so it
// must hold no quote or slash.
struct Kind {
    const char* name;
    RotorSpec rotorShape;
};

// Lengths are in metres here, while the volumes computed below are in mm³.
std::vector<Kind> kinds() {
    RotorSpec::Radial r;
    r.r2 = 0.06; r.b2 = 0.006; r.r3s = 0.042; r.r3h = 0.015; r.Lz = 0.035;
    r.blades = 13; r.wrapRate = 20; r.thickness = 0.0015; r.shaftD = 0.025; r.shaftLength = 0.08;
    RotorSpec::BladeRow a1{0.08, 0.095, 0, 0, 0.0, 0.02, 41, 0.2, -1.1};
    RotorSpec::BladeRow a2{0.08, 0.097, 0, 0, 0.03, 0.02, 47, -0.3, 1.0};
    RotorSpec::BladeRow o1{0.05, 0.07, 0.008, 0.010, 0, 0, 60, 0.3, -0.9};
    RotorSpec::BladeRow o2{0.08, 0.10, 0.011, 0.013, 0, 0, 72, -0.4, 0.8};
    RotorSpec::Bucket b;
    b.R = 0.12; b.height = 0.02; b.chord = 0.018; b.buckets = 40; b.bucketAngle = 0.35;
    b.diskThickness = 0.012; b.shaftD = 0.03; b.shaftLength = 0.1;
    return {{"radial-inflow", RotorSpec(r)},
            {"axial", RotorSpec(RotorSpec::Axial{{a1, a2}, 0.08, 0.03, 0.12})},
            {"radial-outflow", RotorSpec(RotorSpec::RadialOutflow{{o1, o2}, 0.12, 0.015, 0.03, 0.1})},
            {"bucket", RotorSpec(b)}};
}

// Sums p·(q×s) over the triangles, which is six times the signed volume of the tetrahedron each
// one spans with the origin. For a closed surface the parts outside the body cancel, and outward
// winding gives a positive total. Example: for the tetrahedron with corners at the origin and at 1
// on each axis, only the slanted face contributes, 1, so V = 1/6.
double bodyVolume(const StepWriter::Body& b) {
    double V = 0;
    for (const auto& t : b.tris) {
        const auto& p = b.points[t[0]];
        const auto& q = b.points[t[1]];
        const auto& s = b.points[t[2]];
        V += p[0] * (q[1] * s[2] - q[2] * s[1]) - p[1] * (q[0] * s[2] - q[2] * s[0]) +
             p[2] * (q[0] * s[1] - q[1] * s[0]);
    }
    return V / 6.0; // mm³
}

double meshVolume(const RotorMesh& m) {
    double V = 0;
    for (const auto& b : StepWriter::bodies(m)) V += bodyVolume(b);
    return V;
}

// Within one process both tests get the same directory, and each deletes it at its end, so it has
// to be created again on every call.
fs::path scratch() {
    fs::path dir = fs::temp_directory_path() / ("kelvara-tools-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

TEST(ExternalTools, AdmeshReadsEveryStlAsOutwardSolids) {
    if (!onPath("admesh")) GTEST_SKIP() << "admesh not installed";
    const fs::path dir = scratch();
    for (const Kind& k : kinds()) {
        const RotorMesh m = RotorModelBuilder::mesh(k.rotorShape, MeshDetail::display);
        // Part by part: hub, blades and shaft touch each other, which admesh
        // would count as one shell.
        for (const auto& part : m.parts) {
            RotorMesh one;
            one.parts.push_back(part);
            const auto bytes = stlData("Kelvara test rotor, mm", one);
            const fs::path file = dir / (std::string(k.name) + "-" + std::string(rawValue(part.kind)) + ".stl");
            // The unnamed stream is closed at the end of the statement, before admesh opens the
            // file.
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
            const std::string report = run("admesh '" + file.string() + "' 2>&1");
            std::smatch match;
            // Must stop the test on a missing volume, because match[1] is converted to a number
            // below.
            ASSERT_TRUE(std::regex_search(report, match, std::regex(R"(Volume\s*:\s*([0-9.eE+-]+))"))) << report;
            const double ours = meshVolume(one);
            // Positive means outward winding by our own sum. A negative volume would also make the
            // 1 % tolerance below negative.
            EXPECT_GT(ours, 0.0) << k.name;
            EXPECT_NEAR(std::stod(match[1]), ours, 0.01 * ours) << k.name << " " << rawValue(part.kind);
            // Matches a count of exactly 0: with 10 the digit after the blanks is 1, so the
            // pattern fails.
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Backwards edges\s*:\s*0\b)"))) << k.name;
            // Zero-area facets and corners whose bits differ (-0 against 0)
            // show as degenerate facets and disconnected edges.
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Degenerate facets\s*:\s*0\b)"))) << report;
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Total disconnected facets\s*:\s*0\b)"))) << report;
        }
    }
    fs::remove_all(dir);
}

// Builds one script for the whole list of kinds and starts FreeCAD once. The script prints one
// RESULT line per kind, and these are paired by order with the expected volumes.
TEST(ExternalTools, FreeCadImportsEveryStepAsPositiveSolids) {
    if (!onPath("freecadcmd")) GTEST_SKIP() << "freecadcmd not installed";
    const fs::path dir = scratch();
    std::string script = "import Part\n";
    std::vector<double> expected;
    for (const Kind& k : kinds()) {
        const RotorMesh m = RotorModelBuilder::mesh(k.rotorShape, MeshDetail::step);
        const fs::path file = dir / (std::string(k.name) + ".step");
        std::ofstream(file) << StepWriter::write(m, std::string("Test ") + k.name, file.filename().string(), "Kelvara");
        // Prints the number of solids, the sum of absolute volumes, the smallest signed volume and
        // the validity. An inverted solid therefore shows as a negative minimum instead of
        // cancelling part of the sum. Python's min fails on an empty list, hence the 0 when there
        // is no solid.
        script += "s = Part.Shape()\ns.read('" + file.string() + "')\n"
                  "print('RESULT', len(s.Solids), sum(abs(x.Volume) for x in s.Solids), "
                  "min(x.Volume for x in s.Solids) if s.Solids else 0, s.isValid())\n";
        // Taken from the same mesh that was written, so the facet approximation of curved surfaces
        // does not enter the comparison.
        expected.push_back(meshVolume(m));
    }
    const fs::path py = dir / "check.py";
    std::ofstream(py) << script;
    const std::string out = run("cd '" + dir.string() + "' && freecadcmd '" + py.string() + "' 2>&1");
    // The RESULT prefix picks our lines out of whatever else FreeCAD prints.
    std::regex line(R"(RESULT (\d+) ([0-9.eE+-]+) ([0-9.eE+-]+) (True|False))");
    auto it = std::sregex_iterator(out.begin(), out.end(), line);
    size_t i = 0;
    for (; it != std::sregex_iterator() && i < expected.size(); ++it, ++i) {
        const auto& m = *it;
        EXPECT_GT(std::stoi(m[1]), 0) << kinds()[i].name;
        EXPECT_NEAR(std::stod(m[2]), expected[i], 0.01 * expected[i]) << kinds()[i].name;
        EXPECT_GT(std::stod(m[3]), 0.0) << kinds()[i].name;
        EXPECT_EQ(m[4], "True") << kinds()[i].name;
    }
    // Catches a script that stopped early: failing on the second kind leaves i = 1 against 4
    // expected volumes.
    EXPECT_EQ(i, expected.size()) << out;
    fs::remove_all(dir);
}

} // namespace
