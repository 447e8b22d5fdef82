// The impeller mesh: span lines, blade grids, hub profile, part triangle
// counts with and without splitters, outward faces after the mirror, the STL
// read back by admesh and the STEP text (FreeCAD where installed).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <unistd.h>

#include "CompressorDesign/ImpellerModelBuilder.hpp"
#include "MachineCommon/StepWriter.hpp"
#include "MachineCommon/StlWriter.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ImpellerModelBuilder;

// A 45 mm wheel close to the default design.
ImpellerSpec wheel(bool splitters = true, int blades = 8) {
    ImpellerSpec s;
    s.r1s = 0.0088;
    s.r1h = 0.0031;
    s.r2 = 0.0223;
    s.b2 = 0.0012;
    // The axial length, blade thickness, back face and shaft length are all taken from r2, so a
    // change of the tip radius rescales them together. With r2 = 0.0223 m the length is 0.01338 m.
    s.Lz = 0.6 * s.r2;
    s.inletWrapRate = 9546.0 / 30.0;
    s.backsweep = 40 * std::numbers::pi / 180;
    s.mainBlades = blades;
    s.splitters = splitters;
    // 3 % of r2 is 0.669 mm here, so the 0.5 mm floor is not active; it takes over for tip radii
    // below about 16.7 mm.
    s.thickness = std::max(0.03 * s.r2, 0.0005);
    s.backface = 0.08 * s.r2;
    s.shaftD = 0.0077;
    s.shaftLength = 0.8 * s.r2;
    return s;
}

// The last argument of span is the fraction from hub (0) to shroud (1), and the count is in
// intervals, so 120 intervals give 121 samples.
TEST(ImpellerModel, SpanRunsFromTheInducerToTheTip) {
    const ImpellerSpec s = wheel();
    for (double x : {0.0, 0.5, 1.0}) {
        const Span sp = span(s, 120, x);
        ASSERT_EQ(sp.z.size(), 121u);
        EXPECT_EQ(sp.z.front(), 0);
        EXPECT_DOUBLE_EQ(sp.r.front(), s.r1h + x * (s.r1s - s.r1h));
        EXPECT_NEAR(sp.r.back(), s.r2, 1e-15);
        // The shroud line ends b2 short of the hub line: 0.01338 m at x = 0 against 0.01218 m at x
        // = 1. Both end at r2, so this gap is the blade width at the tip.
        EXPECT_NEAR(sp.z.back(), s.Lz - x * s.b2, 1e-15);
        EXPECT_EQ(sp.theta.front(), 0);
        // Blade angles are negative for this wheel. A constant wrap rate per metre makes the inlet
        // angle grow with radius: 318.2 × 0.0031 gives about -44.6° at the hub, 318.2 × 0.0088
        // about -70.3° at the shroud.
        EXPECT_NEAR(sp.beta.front(), -std::atan(s.inletWrapRate * sp.r.front()), 1e-12);
        EXPECT_NEAR(sp.beta.back(), -s.backsweep, 1e-12);
        // The argument of at() is a fraction of the meridional length, not a sample index, which
        // is why the positions below are divided by m.back().
        const auto first = sp.at(0), last = sp.at(1);
        EXPECT_EQ(first.z, sp.z.front());
        EXPECT_EQ(first.r, sp.r.front());
        EXPECT_NEAR(last.r, sp.r.back(), 1e-15);
        EXPECT_NEAR(last.theta, sp.theta.back(), 1e-15);
        // Halfway between two samples and beyond the ends on the end segments.
        const double f = (sp.m[10] + sp.m[11]) / 2 / sp.m.back();
        EXPECT_NEAR(sp.at(f).z, (sp.z[10] + sp.z[11]) / 2, 1e-15);
        // One last-segment length past the end must continue that segment in a straight line, r =
        // r120 + (r120 - r119), and not stop at the end value.
        const double ext = 1 + (sp.m[120] - sp.m[119]) / sp.m.back();
        EXPECT_NEAR(sp.at(ext).r, 2 * sp.r[120] - sp.r[119], 1e-12);
        const double pre = -sp.m[1] / sp.m.back();
        EXPECT_NEAR(sp.at(pre).z, 2 * sp.z[0] - sp.z[1], 1e-12);
    }
}

TEST(ImpellerModel, BladeGridsAndHubProfile) {
    const ImpellerSpec s = wheel();
    struct Case {
        MeshDetail detail;
        size_t stations, spans, hubPoints;
    };
    // These literal sizes tie the test to the mesh resolution. PartsWithAndWithoutSplitters
    // derives its triangle counts from the same stations and spans, and from one segment fewer
    // than the hub points, so both tests change together.
    for (const Case c : {Case{MeshDetail::display, 29, 8, 47}, Case{MeshDetail::step, 16, 5, 23}}) {
        const BladeGrid g = bladeGrid(s, c.detail, 0, false);
        ASSERT_EQ(g.camber.size(), c.stations);
        for (const auto& row : g.camber) EXPECT_EQ(row.size(), c.spans);
        EXPECT_EQ(hubProfile(s, c.detail).size(), c.hubPoints);

        // Thickness: 0.35 at the leading edge, 1 from 12 %, 0.6 at the
        // trailing edge, thinning to 60 % at the shroud.
        const Span hub = span(s, 120, 0);
        // The grids are indexed by station from the leading edge, then by span from the hub. The
        // offset is half the thickness, measured here in the plane across the axis.
        auto half = [&](const BladeGrid& grid, size_t j, size_t k) {
            const Vec3d o = grid.offset[j][k];
            return std::hypot(o.x, o.y);
        };
        // Dividing by cos(beta) turns the thickness normal to the blade into the wider cut across
        // the axis. The floor of 0.3 limits that widening to 3.33 times; the shroud leading edge,
        // with a cosine of about 0.336, lies just above it.
        const double cosLE = std::max(0.3, std::cos(hub.at(0).beta));
        EXPECT_NEAR(half(g, 0, 0), 0.35 * s.thickness / 2 / cosLE, 1e-12);
        EXPECT_NEAR(half(g, c.stations - 1, 0), 0.6 * s.thickness / 2 / std::max(0.3, std::cos(hub.at(1).beta)), 1e-12);
        const Span tipSpan = span(s, 120, 1);
        // The leading-edge and shroud factors multiply, so this corner has 0.35 × 0.6 = 0.21 of
        // the full thickness before the angle correction.
        EXPECT_NEAR(half(g, 0, c.spans - 1), 0.35 * 0.6 * s.thickness / 2 / std::max(0.3, std::cos(tipSpan.at(0).beta)),
                    1e-12);

        // The splitter starts at 30 % of the meridional length, half a pitch on.
        const BladeGrid sg = bladeGrid(s, c.detail, 0, true);
        // A splitter has as many stations as a main blade, spread over its shorter length, so one
        // triangle count serves both kinds of blade.
        ASSERT_EQ(sg.camber.size(), c.stations);
        const auto start = hub.at(0.3);
        const Vec3d p = sg.camber[0][0];
        EXPECT_NEAR(std::hypot(p.x, p.y), start.r, 1e-12);
        EXPECT_NEAR(p.z, start.z, 1e-12);
        // With 8 main blades the pitch is π/4 and half of it π/8. atan2 returns angles within ±π,
        // so the comparison holds only while the expected angle stays in that range.
        EXPECT_NEAR(std::atan2(p.y, p.x), start.theta + std::numbers::pi / 8, 1e-9);
        EXPECT_NEAR(half(sg, 0, 0), 0.35 * s.thickness / 2 / std::max(0.3, std::cos(start.beta)), 1e-12);
    }
}

// Sums the signed tetrahedra between the origin and each triangle. For a closed surface the origin
// cancels out, and the result is positive when the corners run counter-clockwise seen from
// outside, negative when the surface is inside out. The unit is cubic metres, and an empty part
// gives 0.
double signedVolume(const RotorMesh::Part& part) {
    double V = 0;
    // Writing t + 2 on the left avoids an unsigned wrap of size() - 2 on an empty part.
    for (size_t t = 0; t + 2 < part.positions.size(); t += 3) {
        const Vec3d a = toDouble(part.positions[t]), b = toDouble(part.positions[t + 1]), c = toDouble(part.positions[t + 2]);
        V += dot(a, cross(b, c));
    }
    return V / 6;
}

TEST(ImpellerModel, PartsWithAndWithoutSplitters) {
    for (MeshDetail detail : {MeshDetail::display, MeshDetail::step}) {
        const RotorMesh with = build(wheel(true), detail);
        const RotorMesh without = build(wheel(false), detail);
        ASSERT_EQ(with.parts.size(), 3u);
        // Consumers index the parts by position, so the order hub, blades, shaft is part of what
        // is checked.
        EXPECT_EQ(with.parts[0].kind, RotorMesh::PartKind::hub);
        EXPECT_EQ(with.parts[1].kind, RotorMesh::PartKind::blades);
        EXPECT_EQ(with.parts[2].kind, RotorMesh::PartKind::shaft);
        // Each blade solid: two faces of (stations − 1)(spans − 1) quads and
        // four closing strips, two triangles per quad.
        const int stations = detail == MeshDetail::display ? 29 : 16;
        const int spans = detail == MeshDetail::display ? 8 : 5;
        // Display: 2 × (2·28·7 + 2·7 + 2·28) = 924 triangles per blade; step: 2 × (2·15·4 + 2·4 +
        // 2·15) = 316.
        const int perBlade = 2 * (2 * (stations - 1) * (spans - 1) + 2 * (spans - 1) + 2 * (stations - 1));
        EXPECT_EQ(without.parts[1].triangleCount(), 8 * perBlade);
        EXPECT_EQ(with.parts[1].triangleCount(), 16 * perBlade);
        EXPECT_EQ(with.parts[0], without.parts[0]);
        // Hub: the 46 (22) profile segments around 96 (48) segments, two
        // triangles each but one on the two segments that end on the axis
        // (fans); the shaft's cylinder and two end fans around half as many.
        const int hubSegments = detail == MeshDetail::display ? 96 : 48;
        const int hubSteps = detail == MeshDetail::display ? 46 : 22;
        // Display gives 96·2·44 + 192 = 8640 triangles and step 48·2·20 + 96 = 2016.
        EXPECT_EQ(with.parts[0].triangleCount(), hubSegments * 2 * (hubSteps - 2) + 2 * hubSegments);
        EXPECT_EQ(with.parts[2].triangleCount(), hubSegments / 2 * 4);
        // Mirrored to face +z with the inducer, every part still outward.
        for (const auto& part : with.parts) EXPECT_GT(signedVolume(part), 0) << rawValue(part.kind);
        const auto [lo, hi] = with.bounds();
        // The nose stands 0.55 of the hub inlet radius in front of the leading edges at z = 0. The
        // 0.0031 repeats r1h from wheel() and has to follow it.
        EXPECT_NEAR(hi.z, 0.55 * 0.0031, 1e-6);
        // The shaft reaches below the back face, which lies at -(0.01338 + 0.001784) m.
        EXPECT_LT(lo.z, -(wheel().Lz + wheel().backface));
    }
    // Zero or negative blade counts leave the blades part in its place but empty, so indexing by
    // position still works.
    EXPECT_EQ(build(wheel(true, 0), MeshDetail::display).parts[1].triangleCount(), 0);
    EXPECT_EQ(build(wheel(true, -3), MeshDetail::display).parts[1].triangleCount(), 0);
}

// Splits PATH at the colons and looks for the file name in each directory. Only existence is
// tested, empty entries are skipped, and an unset PATH counts as not found.
bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    size_t start = 0;
    // start can equal the size after a trailing colon; substr then returns an empty entry instead
    // of throwing.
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
    // If the pipe cannot be opened the result is an empty string, which the callers' pattern
    // checks then reject. The exit status is dropped, so callers judge by the text alone.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
        pclose(pipe);
    }
    return out;
}

// The process id keeps test processes running side by side apart. Within one process the tests
// share the directory, and each removes it when done.
fs::path scratch() {
    fs::path dir = fs::temp_directory_path() / ("kelvara-impeller-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

TEST(ImpellerModel, AdmeshReadsTheStlAsClosedOutwardSolids) {
    if (!onPath("admesh")) GTEST_SKIP() << "admesh not installed";
    const fs::path dir = scratch();
    for (bool splitters : {true, false}) {
        const RotorMesh m = build(wheel(splitters), MeshDetail::display);
        // Part by part: hub, blades and shaft touch each other, which admesh
        // would count as one shell.
        for (const auto& part : m.parts) {
            RotorMesh one;
            one.parts.push_back(part);
            const auto bytes = stlData("Kelvara test impeller, mm", one);
            const fs::path file = dir / (std::string(rawValue(part.kind)) + ".stl");
            // The stream is a temporary that closes at the end of this statement, so the bytes are
            // on file before admesh is started.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            const std::string report = run("admesh '" + file.string() + "' 2>&1");
            SCOPED_TRACE(std::string(rawValue(part.kind)) + (splitters ? " with splitters" : ""));
            std::smatch match;
            // An ASSERT, because match[1] is read below. The match points into report, which
            // therefore has to stay alive and unchanged.
            ASSERT_TRUE(std::regex_search(report, match, std::regex(R"(Volume\s*:\s*([0-9.eE+-]+))"))) << report;
            const double ours = signedVolume(part) * 1e9; // mm³
            EXPECT_NEAR(std::stod(match[1]), ours, 0.01 * ours);
            // Zero backwards edges means neighbouring facets run along their shared edge in
            // opposite directions, so all facets of a shell face the same way.
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Backwards edges\s*:\s*0\b)"))) << report;
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Edges fixed\s*:\s*0\b)"))) << report;
            // Zero-area facets and corners whose bits differ (-0 against 0)
            // show as degenerate facets and disconnected edges.
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Degenerate facets\s*:\s*0\b)"))) << report;
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Total disconnected facets\s*:\s*0\b)"))) << report;
            // admesh counts connected shells, and blades do not share edges with one another: 8
            // main blades plus 8 splitters give 16.
            if (part.kind == RotorMesh::PartKind::blades) {
                ASSERT_TRUE(std::regex_search(report, match, std::regex(R"(Number of parts\s*:\s*(\d+))"))) << report;
                EXPECT_EQ(std::stoi(match[1]), splitters ? 16 : 8);
            }
        }
    }
    fs::remove_all(dir);
}

TEST(ImpellerModel, StepTextOfADesign) {
    CompressorDesign d;
    d.impeller = wheel();
    // The time stamp is passed in, so the text does not depend on the clock.
    const std::string text = stepText(d, "Kelvara-impeller.step", "2026-01-02T03:04:05Z");
    // rfind with position 0 can only match at the very start, which makes it a starts-with test.
    EXPECT_EQ(text.rfind("ISO-10303-21;", 0), 0u);
    EXPECT_NE(text.find("Brenmoor Kelvara compressor impeller"), std::string::npos);
    EXPECT_NE(text.find("Brenmoor LLC"), std::string::npos);
    EXPECT_NE(text.find("Kelvara-impeller.step"), std::string::npos);
    const auto bodies = StepWriter::bodies(build(d.impeller, MeshDetail::step));
    EXPECT_EQ(bodies.size(), 18u); // hub, 16 blades, shaft
    for (const auto& b : bodies) EXPECT_TRUE(b.closed);
    EXPECT_EQ(displayMesh(d), build(d.impeller, MeshDetail::display));
}

TEST(ImpellerModel, FreeCadImportsTheStepAsPositiveSolids) {
    if (!onPath("freecadcmd")) GTEST_SKIP() << "freecadcmd not installed";
    const fs::path dir = scratch();
    CompressorDesign d;
    d.impeller = wheel();
    const fs::path file = dir / "impeller.step";
    std::ofstream(file) << stepText(d, "impeller.step");
    double expected = 0;
    // Volumes are added part by part, as the script adds solid by solid, so space shared by hub
    // and blades counts twice on both sides. The step detail is used because its facets enclose a
    // different volume than the display mesh.
    for (const auto& part : build(d.impeller, MeshDetail::step).parts) expected += signedVolume(part) * 1e9;
    const fs::path py = dir / "check.py";
    // The RESULT tag picks the line out of FreeCAD's other output. The sum takes absolute volumes
    // and would hide an inverted solid; the signed minimum reveals it. Without solids the script
    // prints 0, since min() of nothing raises an error.
    std::ofstream(py) << "import Part\ns = Part.Shape()\ns.read('" + file.string() +
                             "')\nprint('RESULT', len(s.Solids), sum(abs(x.Volume) for x in s.Solids), "
                             "min(x.Volume for x in s.Solids) if s.Solids else 0)\n";
    const std::string out = run("cd '" + dir.string() + "' && freecadcmd '" + py.string() + "' 2>&1");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(RESULT (\d+) ([0-9.eE+-]+) ([0-9.eE+-]+))"))) << out;
    EXPECT_EQ(std::stoi(m[1]), 18);
    EXPECT_NEAR(std::stod(m[2]), expected, 0.02 * expected);
    EXPECT_GT(std::stod(m[3]), 0.0);
    fs::remove_all(dir);
}

} // namespace
