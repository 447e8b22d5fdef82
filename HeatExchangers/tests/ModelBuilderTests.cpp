// The exchanger's 3-D layout model: parts, counts of the drawn pieces, the
// placement rules of each construction, closed outward solids (also as read
// back by admesh) and the STEP text.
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

#include "HeatExchangers/HXModelBuilder.hpp"
#include "MachineCommon/StepWriter.hpp"
#include "MachineCommon/StlWriter.hpp"

namespace {

namespace fs = std::filesystem;
using Kind = RotorMesh::PartKind;
constexpr double pi = std::numbers::pi;

HXShapes::PCHE block(int series, int parallel) {
    return {.blockL = 1.0, .blockW = 0.6, .blockH = 0.5, .parallel = parallel, .series = series,
            .nozzleHot = 0.1, .nozzleCold = 0.08};
}

HXShapes::ShellTube shell() {
    return {.length = 4, .shellD = 0.6, .shellT = 0.012, .tubes = 400, .tubeOD = 0.019, .pitch = 0.024,
            .nozzleTube = 0.1, .nozzleShell = 0.12, .baffles = 10};
}

HXShapes::Finned bank(int rows, int perRow, bool cooler) {
    return {.tubeLength = 6, .width = 2, .rows = rows, .tubesPerRow = perRow, .finOD = 0.057, .pt = 0.0603,
            .pl = 0.0524, .fans = 2, .fanD = 1.8, .isCooler = cooler};
}

HXShapes::Fired heater(int rows) {
    return {.fireboxD = 2, .height = 4, .tubes = 24, .tubeOD = 0.0603, .tubeCircle = 1.8, .convWidth = 1.2,
            .convLength = 2.5, .rows = rows, .shieldRows = 2, .rowPitch = 0.1, .finOD = 0.1, .stackD = 0.6,
            .stackH = 12};
}

HXDesign designOf(HXShape shape, HXRole role = HXRole::recuperator) {
    HXDesign d;
    d.duty.role = role;
    d.shape = std::move(shape);
    return d;
}

const RotorMesh::Part* part(const RotorMesh& m, Kind kind) {
    for (const auto& p : m.parts)
        if (p.kind == kind) return &p;
    return nullptr;
}

int triangles(const RotorMesh& m, Kind kind) {
    const auto* p = part(m, kind);
    return p ? p->triangleCount() : 0;
}

double signedVolume(const RotorMesh::Part& p) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < p.positions.size(); i += 3) {
        const Vec3d a = toDouble(p.positions[i]), b = toDouble(p.positions[i + 1]), c = toDouble(p.positions[i + 2]);
        v += dot(a, cross(b, c)) / 6;
    }
    return v;
}

// Volume of a k-sided prism inscribed in a circle of radius r, length L.
double polygonPrism(double r, int k, double L) { return 0.5 * k * r * r * std::sin(2 * pi / k) * L; }
double boxVolume(double dx, double dy, double dz) { return dx * dy * dz; }

std::vector<HXDesign> allShapes() {
    return {designOf(block(2, 2)), designOf(shell()), designOf(bank(4, 30, true), HXRole::cooler),
            designOf(heater(6), HXRole::heater)};
}

TEST(HXModel, PrintedCircuitPiecesByBlockLayout) {
    // A prism over k points has 4k triangles: a box 16, a circle of 40 sides
    // 160, a half-circle header of 20 steps (21 points) 84. Each outer nozzle
    // is a neck and a flange, each jumper three cylinders.
    struct Case {
        int series, parallel;
        MeshDetail detail;
        int hub, blades, shaft;
    };
    const Case cases[] = {
        {1, 1, MeshDetail::display, 16, 4 * 84, 4 * 2 * 160},
        {3, 1, MeshDetail::display, 48, 12 * 84, 4 * 2 * 160 + 4 * 3 * 160},
        {2, 2, MeshDetail::display, 64, 16 * 84, 2 * (4 * 2 * 160 + 2 * 3 * 160)},
        {1, 1, MeshDetail::step, 16, 4 * 52, 4 * 2 * 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.series) + " x " + std::to_string(c.parallel));
        const RotorMesh m = HXModelBuilder::mesh(designOf(block(c.series, c.parallel)), c.detail);
        ASSERT_EQ(m.parts.size(), 3u);
        EXPECT_EQ(m.parts[0].kind, Kind::hub);
        EXPECT_EQ(m.parts[1].kind, Kind::blades);
        EXPECT_EQ(m.parts[2].kind, Kind::shaft);
        EXPECT_EQ(triangles(m, Kind::hub), c.hub);
        EXPECT_EQ(triangles(m, Kind::blades), c.blades);
        EXPECT_EQ(triangles(m, Kind::shaft), c.shaft);
    }
    for (auto [s, p] : {std::pair{0, 2}, std::pair{2, 0}})
        EXPECT_TRUE(HXModelBuilder::mesh(designOf(block(s, p)), MeshDetail::display).parts.empty());
}

TEST(HXModel, OnlyTheEndBlocksOfASeriesCarryOuterNozzles) {
    const auto s = block(3, 1);
    const RotorMesh m = HXModelBuilder::mesh(designOf(s), MeshDetail::display);
    // hr = 0.06; flanges reach |y| = W/2 + hr + 0.2 = 0.56, jumpers only 0.49.
    const double xA0 = 0.06 + 0.06;
    const double xB2 = 2 * (s.blockL + 0.12) + s.blockL - 0.06 - 0.06;
    bool nearFirst = false, nearLast = false;
    for (const Vec3f& p : part(m, Kind::shaft)->positions) {
        if (std::abs(p.y) < 0.5) continue;
        const bool first = std::abs(p.x - xA0) <= 1.9 * 0.05 + 1e-6;
        const bool last = std::abs(p.x - xB2) <= 1.9 * 0.05 + 1e-6;
        EXPECT_TRUE(first || last) << p.x;
        nearFirst |= first;
        nearLast |= last;
        EXPECT_LE(std::abs(p.y), 0.56 + 1e-6);
    }
    EXPECT_TRUE(nearFirst);
    EXPECT_TRUE(nearLast);
}

TEST(HXModel, NozzlesOfZeroSizeKeepTheirSmallestRadius) {
    auto p = block(1, 1);
    p.nozzleHot = p.nozzleCold = 0;
    RotorMesh shaftOnly;
    shaftOnly.parts.push_back(*part(HXModelBuilder::mesh(designOf(p), MeshDetail::display), Kind::shaft));
    const auto [lo, hi] = shaftOnly.bounds();
    EXPECT_NEAR(hi.z - 0.25, 1.9 * 0.012, 1e-6);  // flange about the header's mid-height
    EXPECT_NEAR(0.25 - lo.z, 1.9 * 0.012, 1e-6);

    auto s = shell();
    s.nozzleTube = s.nozzleShell = 0;
    RotorMesh nozzles;
    nozzles.parts.push_back(*part(HXModelBuilder::mesh(designOf(s), MeshDetail::display), Kind::shaft));
    const auto [slo, shi] = nozzles.bounds();
    EXPECT_NEAR(shi.y, 1.9 * 0.015, 1e-6);
    EXPECT_NEAR(slo.y, -1.9 * 0.015, 1e-6);
}

TEST(HXModel, FinnedTubesDrawnSinglyUpToSixHundred) {
    struct Case {
        int rows, perRow, blades;
    };
    const Case cases[] = {{20, 30, 600 * 48}, {25, 30, 16}, {0, 30, 0}};
    for (const Case& c : cases) {
        const RotorMesh m = HXModelBuilder::mesh(designOf(bank(c.rows, c.perRow, false)), MeshDetail::display);
        EXPECT_EQ(triangles(m, Kind::blades), c.blades) << c.rows << " x " << c.perRow;
    }
    // The air cooler adds a drum (80 sides) and a hub (40) per fan and four legs.
    const RotorMesh cooler = HXModelBuilder::mesh(designOf(bank(4, 30, true), HXRole::cooler), MeshDetail::display);
    EXPECT_EQ(triangles(cooler, Kind::shaft), 2 * 160 + 2 * 320);
    EXPECT_EQ(triangles(cooler, Kind::hub), 4 * 16 + 2 * 160 + 4 * 16);
    EXPECT_NEAR(cooler.bounds().first.z, 0.0, 1e-6); // legs stand on the ground
}

TEST(HXModel, SolidsAreClosedAndTurnedOutwards) {
    // Box bank in a duct: every solid of known volume.
    const auto s = bank(25, 30, false);
    const RotorMesh m = HXModelBuilder::mesh(designOf(s), MeshDetail::display);
    const double zb = 0.3, zt = zb + 25 * s.pl + 0.1, W = s.width, L = s.tubeLength;
    const double hub = 2 * boxVolume(0.25, W + 0.1, zt - zb + 0.1) + 2 * boxVolume(L - 0.006, 0.028, zt - zb + 0.1) +
                       2 * boxVolume(L - 0.006, W + 0.1, 0.047);
    EXPECT_NEAR(signedVolume(*part(m, Kind::hub)), hub, 1e-5 * hub);
    EXPECT_NEAR(signedVolume(*part(m, Kind::blades)), boxVolume(L, W, zt - zb), 1e-5);
    EXPECT_NEAR(signedVolume(*part(m, Kind::shaft)), 2 * polygonPrism(0.04, 40, 0.3), 1e-7);

    // Shell with its dished heads: close to the smooth solid.
    const auto st = shell();
    const double Ro = st.shellD / 2 + st.shellT, Ls = std::max(0.15, 0.35 * st.shellD);
    const double smooth = pi * Ro * Ro * st.length + 2 * (pi * Ro * Ro * Ls + pi * Ro * Ro * Ro / 3);
    EXPECT_NEAR(signedVolume(*part(HXModelBuilder::mesh(designOf(st), MeshDetail::display), Kind::hub)), smooth,
                0.005 * smooth);

    for (const HXDesign& d : allShapes()) {
        const RotorMesh step = HXModelBuilder::mesh(d, MeshDetail::step);
        for (const auto& b : StepWriter::bodies(step)) EXPECT_TRUE(b.closed) << d.shape.index();
        for (const auto& p : step.parts) EXPECT_GT(signedVolume(p), 0) << d.shape.index();
        EXPECT_LT(step.triangleCount(), HXModelBuilder::mesh(d, MeshDetail::display).triangleCount());
    }
}

TEST(HXModel, FiredHeaterConvectionBoxAndStack) {
    const auto f = heater(0);
    const RotorMesh display = HXModelBuilder::mesh(designOf(f, HXRole::heater), MeshDetail::display);
    const RotorMesh step = HXModelBuilder::mesh(designOf(f, HXRole::heater), MeshDetail::step);
    // No convection rows: only the radiant tubes in blades; the box is 0.4 m tall.
    EXPECT_EQ(triangles(display, Kind::blades), f.tubes * 48);
    const double zc1 = f.height + 1.85 + 0.4;
    RotorMesh hubOnly;
    hubOnly.parts.push_back(*part(display, Kind::hub));
    EXPECT_NEAR(hubOnly.bounds().second.z, zc1 + 0.2, 1e-5);
    // The stack is full height only in the STEP model.
    EXPECT_NEAR(display.bounds().second.z, zc1 + 0.2 + std::min(0.6 * zc1, f.stackH), 1e-5);
    EXPECT_NEAR(step.bounds().second.z, zc1 + 0.2 + f.stackH, 1e-5);
    // Casing: 36 or 24 panels of 4-point prisms (16 triangles each) beside
    // legs, floor, roof, breeching and the convection walls and roof.
    const int others = 4 * 16 + 2 * 4 * 80 + 16 + 3 * 16 + 16;
    EXPECT_EQ(triangles(display, Kind::hub), others + 36 * 16);
    EXPECT_EQ(triangles(step, Kind::hub), 4 * 16 + 2 * 4 * 48 + 16 + 3 * 16 + 16 + 24 * 16);

    // Six rows of round(1.2 / 0.1206) = 10 tubes at pitch 0.12, all inside.
    EXPECT_EQ(triangles(HXModelBuilder::mesh(designOf(heater(6), HXRole::heater), MeshDetail::display), Kind::blades),
              (24 + 60) * 48);
    // Big finned tubes: 3 per row at pitch 0.4; the last tube of an odd,
    // shifted finned row (y = 0.5, radius 0.175) would reach past the wall.
    auto big = heater(6);
    big.tubeOD = 0.2;
    big.finOD = 0.35;
    EXPECT_EQ(triangles(HXModelBuilder::mesh(designOf(big, HXRole::heater), MeshDetail::display), Kind::blades),
              (24 + 3 + 3 + 3 + 2 + 3 + 2) * 48);
}

TEST(HXModel, StepTextNamesTheRole) {
    struct Case {
        HXRole role;
        const char* file;
    };
    for (const Case& c : {Case{HXRole::heater, "Primary-heater.step"}, Case{HXRole::htRecuperator, "HT-recuperator.step"},
                          Case{HXRole::cooler, "Gas-cooler.step"}})
        EXPECT_EQ(HXModelBuilder::stepFileName(c.role), c.file);
    const std::string text =
        HXModelBuilder::stepText(designOf(shell(), HXRole::cooler), std::string("2026-01-02T03:04:05Z"));
    EXPECT_EQ(text.rfind("ISO-10303-21;", 0), 0u);
    for (const char* s : {"Brenmoor Kelvara Gas cooler", "Gas-cooler.step", "Brenmoor LLC", "2026-01-02T03:04:05"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
}

// ---------------------------------------------------------------------------
// Independent readers

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    const std::string p = path;
    std::size_t start = 0;
    while (start <= p.size()) {
        const std::size_t end = p.find(':', start);
        const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && fs::exists(fs::path(dir) / tool)) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (std::size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
        pclose(pipe);
    }
    return out;
}

fs::path scratch() {
    fs::path dir = fs::temp_directory_path() / ("kelvara-hxmodel-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

TEST(HXModel, AdmeshReadsEveryShapeAsClosedOutwardSolids) {
    if (!onPath("admesh")) GTEST_SKIP() << "admesh not installed";
    const fs::path dir = scratch();
    for (const HXDesign& d : allShapes()) {
        const RotorMesh m = HXModelBuilder::mesh(d, MeshDetail::display);
        // Part by part: the parts touch each other, which admesh would count as one shell.
        for (const auto& p : m.parts) {
            RotorMesh one;
            one.parts.push_back(p);
            const auto bytes = stlData("Brenmoor Kelvara test exchanger, mm", one);
            const fs::path file = dir / "part.stl";
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            const std::string report = run("admesh '" + file.string() + "' 2>&1");
            SCOPED_TRACE(std::to_string(d.shape.index()) + " " + std::string(rawValue(p.kind)));
            std::smatch match;
            ASSERT_TRUE(std::regex_search(report, match, std::regex(R"(Volume\s*:\s*([0-9.eE+-]+))"))) << report;
            const double ours = signedVolume(p) * 1e9; // mm³
            EXPECT_GT(ours, 0);
            EXPECT_NEAR(std::stod(match[1]), ours, 0.01 * ours);
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Backwards edges\s*:\s*0\b)"))) << report;
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Edges fixed\s*:\s*0\b)"))) << report;
            // Zero-area facets and corners whose bits differ (-0 against 0)
            // show as degenerate facets and disconnected edges.
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Degenerate facets\s*:\s*0\b)"))) << report;
            EXPECT_TRUE(std::regex_search(report, std::regex(R"(Total disconnected facets\s*:\s*0\b)"))) << report;
        }
    }
    fs::remove_all(dir);
}

// OpenCASCADE (through FreeCAD) reads every exchanger's STEP file as one
// solid of one shell per closed body, with the faceted mesh's volume. Bodies
// that only touch at a point (a PCHE jumper's cap centre on the next
// cylinder's rim) must stay separate solids: one shell touching itself there
// reads as a solid with a cavity.
TEST(HXModel, FreeCadImportsEveryStepAsPositiveSolids) {
    if (!onPath("freecadcmd")) GTEST_SKIP() << "freecadcmd not installed";
    const fs::path dir = scratch();
    std::vector<std::pair<std::string, HXDesign>> designs;
    for (const HXDesign& d : allShapes()) designs.emplace_back("shape " + std::to_string(d.shape.index()), d);
    designs.emplace_back("PCHE, two blocks in series", designOf(block(2, 1)));
    designs.emplace_back("PCHE heater, five blocks in series", designOf(block(5, 1), HXRole::heater));
    designs.emplace_back("PCHE, three by two blocks", designOf(block(3, 2)));

    std::string script = "import Part\n";
    struct Expected {
        std::size_t solids = 0;
        double volume = 0;
    };
    std::vector<Expected> expected;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        const HXDesign& d = designs[i].second;
        const fs::path file = dir / ("model" + std::to_string(i) + ".step");
        std::ofstream(file) << HXModelBuilder::stepText(d);
        script += "s = Part.Shape()\ns.read('" + file.string() + "')\n"
                  "print('RESULT', len(s.Solids), sum(1 for x in s.Solids if len(x.Shells) != 1), "
                  "sum(abs(x.Volume) for x in s.Solids), min(x.Volume for x in s.Solids) if s.Solids else 0)\n";
        const RotorMesh mesh = HXModelBuilder::mesh(d, MeshDetail::step);
        Expected e;
        for (const auto& body : StepWriter::bodies(mesh)) {
            EXPECT_TRUE(body.closed) << designs[i].first;
            ++e.solids;
        }
        for (const auto& p : mesh.parts) e.volume += signedVolume(p) * 1e9; // mm³
        expected.push_back(e);
    }
    std::ofstream(dir / "check.py") << script;
    const std::string out = run("cd '" + dir.string() + "' && freecadcmd '" + (dir / "check.py").string() + "' 2>&1");
    const std::regex line(R"(RESULT (\d+) (\d+) ([0-9.eE+-]+) ([0-9.eE+-]+))");
    std::size_t i = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it, ++i) {
        ASSERT_LT(i, expected.size());
        SCOPED_TRACE(designs[i].first);
        EXPECT_EQ(std::stoul((*it)[1]), expected[i].solids);
        EXPECT_EQ(std::stoul((*it)[2]), 0u) << "solids with more than one shell";
        EXPECT_NEAR(std::stod((*it)[3]), expected[i].volume, 1e-4 * expected[i].volume);
        EXPECT_GT(std::stod((*it)[4]), 0.0);
    }
    EXPECT_EQ(i, expected.size()) << out;
    fs::remove_all(dir);
}

} // namespace
