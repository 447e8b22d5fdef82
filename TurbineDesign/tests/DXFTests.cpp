/*
 * Checks the DXF text by splitting it into lines, then comparing values at fixed positions or
 * counting LINE entities. Outlines go in as metres and come out as millimetres, and a segment is
 * drawn together with its mirror image across the axis unless its layer is CENTERLINE. The last
 * test takes a default design through a temporary file to a separate Python process.
 */
#include "TurbineDesign/DXFWriter.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "TurbineDesign/TurbineDesigner.hpp"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Compares whole lines, so the layer name CENTERLINE does not count as an entity.
size_t lineEntities(const std::string& text) {
    size_t n = 0;
    for (const auto& l : linesOf(text)) n += l == "LINE";
    return n;
}

TEST(DXF, HeaderTrailerAndEmptyList) {
    const auto l = linesOf(ProfileDXF::dxf({}));
    const std::vector<std::string> expected{"0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "4", "0",
                                            "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"};
    EXPECT_EQ(l, expected);
}

TEST(DXF, SegmentsMirrorsAndNumbers) {
    const ProfileLine rect{0, "NOZZLE", {{0.01, 0.05}, {0.02, 0.05}, {0.02, 0.06}, {0.01, 0.06}}, true};
    EXPECT_EQ(lineEntities(ProfileDXF::dxf({rect})), 8u);

    EXPECT_EQ(lineEntities(ProfileDXF::dxf({{0, "HUB", {{0, 0.01}}, true}})), 0u);
    // Closing a two-point outline adds the way back: 2 segments, 4 with mirrors.
    EXPECT_EQ(lineEntities(ProfileDXF::dxf({{0, "HUB", {{0, 0.01}, {0.01, 0.02}}, true}})), 4u);
    EXPECT_EQ(lineEntities(ProfileDXF::dxf({{0, "CENTERLINE", {{0, 0}, {0.1, 0}}, false}})), 1u);
    // The layer match is case-sensitive, so the lower-case name is mirrored like an ordinary
    // outline.
    EXPECT_EQ(lineEntities(ProfileDXF::dxf({{0, "centerline", {{0, 0}, {0.1, 0}}, false}})), 2u);

    const auto l = linesOf(ProfileDXF::dxf({{3, "ROTOR", {{0.025, 0.06}, {0.00000001, 0.00001}}, false}}));
    // header (14 lines), then one LINE and its mirror, 16 lines each
    EXPECT_EQ(l[19], "25.0");
    EXPECT_EQ(l[21], "60.0");
    EXPECT_EQ(l[25], "1e-05");
    EXPECT_EQ(l[27], "0.01");
    EXPECT_EQ(l[37], "-60.0");
    EXPECT_EQ(l[43], "-0.01");
    // A point on the axis mirrors to negative zero, and the sign is printed.
    EXPECT_EQ(linesOf(ProfileDXF::dxf({{0, "HUB", {{0, 0}, {0.01, 0}}, false}}))[37], "-0.0");
}

// The DXF of a real design opens in an independent DXF reader and passes its
// audit, where the reader is installed.
TEST(DXF, DefaultDesignOpensInEzdxf) {
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "ezdxf not installed";
    const TurbineDesign d = TurbineDesigner::design(TurbineInputs{});
    const auto path = std::filesystem::temp_directory_path() / ("kelvara-" + std::to_string(::getpid()) + ".dxf");
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // Python reads it.
    std::ofstream(path) << profileDXF(d);
    const std::string cmd = "/usr/bin/python3 -c \"import ezdxf,sys; doc=ezdxf.readfile(sys.argv[1]); "
                            "a=doc.audit(); n=len(doc.modelspace().query('LINE')); "
                            "sys.exit(0 if (not a.has_errors and n > 0) else 1)\" '" + path.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::filesystem::remove(path);
}

} // namespace
