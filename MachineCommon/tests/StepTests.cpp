/*
 * Builds small meshes in metres and checks the STEP export in two stages: splitting triangles into
 * welded, outward-wound bodies in millimetres, then writing bodies as numbered entities. Local
 * helpers turn bare corner lists into mesh parts and cut the DATA section out of the written text,
 * so entities can be compared line by line. Ids run consecutively, so an entity added or removed
 * early shifts the later expectations. Calls that write a whole file pass a fixed time stamp,
 * which keeps the text repeatable.
 */
#include "MachineCommon/StepWriter.hpp"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

using StepWriter::Body;

RotorMesh::Part partOf(RotorMesh::PartKind kind, std::vector<Vec3f> positions) {
    RotorMesh::Part p;
    p.kind = kind;
    // Sized before positions is moved from on the next line. The +z normals are mere filler: boxes
    // get them on every side and must still come out wound by their geometry.
    p.normals.assign(positions.size(), Vec3f{0, 0, 1});
    p.positions = std::move(positions);
    return p;
}

// A closed unit box of side s at offset (ox, 0, 0), metres, wound outwards
// (or inwards when flipped).
std::vector<Vec3f> box(float ox, float s, bool inwards = false) {
    const Vec3f v[8] = {{ox, 0, 0}, {ox + s, 0, 0}, {ox + s, s, 0}, {ox, s, 0},
                        {ox, 0, s}, {ox + s, 0, s}, {ox + s, s, s}, {ox, s, s}};
    // Corners 0 to 3 lie at z = 0 and 4 to 7 above them. Each quad runs counter-clockwise seen
    // from outside, e.g. 0, 3, 2 gives a normal along -z for the bottom.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<Vec3f> out;
    for (const auto& q : quads) {
        // Both triangles share the diagonal q[0]-q[2]. A box becomes 12 triangles with 36 separate
        // corners, which welding has to bring back to 8 points.
        int tri[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (auto& t : tri) {
            if (inwards) std::swap(t[1], t[2]);
            for (int k : t) out.push_back(v[k]);
        }
    }
    return out;
}

// Returns the lines strictly between "DATA;" and the next "ENDSEC;". With one entity per line and
// ids from 1, entity #n sits at index n - 1.
std::vector<std::string> dataLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool inData = false;
    while (std::getline(in, line)) {
        if (line == "DATA;") { inData = true; continue; }
        // The header section ends with its own "ENDSEC;", so the terminator counts only once DATA
        // has been seen.
        if (line == "ENDSEC;" && inData) break;
        if (inData) lines.push_back(line);
    }
    return lines;
}

TEST(StepBodies, WeldKeysRoundPerCoordinate) {
    StepWriter::WeldTable table;
    std::vector<std::array<double, 3>> points;
    EXPECT_EQ(StepWriter::weld({0, 0, 0}, table, points), 0);
    // Keys are whole micrometres: 0.4 rounds to 0 and reuses vertex 0, while 0.6 on the next line
    // rounds to 1 and becomes a new vertex.
    EXPECT_EQ(StepWriter::weld({4e-7f, 0, 0}, table, points), 0);
    EXPECT_EQ(StepWriter::weld({6e-7f, 0, 0}, table, points), 1);
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(StepWriter::weld({std::numeric_limits<float>::quiet_NaN(), 0, 0}, table, points), -1);
    EXPECT_EQ(points.size(), 2u);
}

TEST(StepBodies, RepeatsSliversAndNonFiniteCornersAreDropped) {
    const Vec3f a{0, 0, 0}, b{0.003f, 0, 0}, c{0, 0.004f, 0};
    RotorMesh m;
    // The second triangle has the corners of the first in reverse order and still counts as a
    // repeat; the third has a NaN corner. One triangle remains, and its edges have no partner, so
    // the body is open.
    m.parts.push_back(partOf(RotorMesh::PartKind::hub, {a, b, c, a, c, b, a, b, {std::numeric_limits<float>::quiet_NaN(), 0, 0}}));
    auto bodies = StepWriter::bodies(m);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].tris.size(), 1u);
    EXPECT_EQ(bodies[0].points.size(), 3u);
    EXPECT_FALSE(bodies[0].closed);

    RotorMesh slivers;
    // An offset of 1e-9 m is 0.001 micrometres, so all three corners weld to one vertex and the
    // part yields no body.
    slivers.parts.push_back(partOf(RotorMesh::PartKind::blades, {a, {1e-9f, 0, 0}, {0, 1e-9f, 0}}));
    EXPECT_TRUE(StepWriter::bodies(slivers).empty());
}

TEST(StepBodies, DisjointBoxesAndInwardWinding) {
    RotorMesh m;
    std::vector<Vec3f> both = box(0.0f, 0.01f);
    const auto second = box(0.05f, 0.02f, /*inwards=*/true);
    both.insert(both.end(), second.begin(), second.end());
    m.parts.push_back(partOf(RotorMesh::PartKind::hub, both));
    const auto bodies = StepWriter::bodies(m);
    ASSERT_EQ(bodies.size(), 2u);
    for (const Body& body : bodies) {
        EXPECT_TRUE(body.closed);
        EXPECT_EQ(body.tris.size(), 12u);
        EXPECT_EQ(body.points.size(), 8u);
        double V = 0;
        for (const auto& t : body.tris) {
            const auto& p = body.points[t[0]];
            const auto& q = body.points[t[1]];
            const auto& r = body.points[t[2]];
            // Adds the triple product p · (q × r), which over a closed surface sums to six times
            // the enclosed volume: about 6000 for the 10 mm box. Inward winding would give the
            // same size with a minus sign.
            V += p[0] * (q[1] * r[2] - q[2] * r[1]) - p[1] * (q[0] * r[2] - q[2] * r[0]) +
                 p[2] * (q[0] * r[1] - q[1] * r[0]);
        }
        EXPECT_GT(V, 0.0);
    }
    // In the order of their first triangles: the first box comes first.
    EXPECT_NEAR(bodies[0].points[0][0], 0.0, 1e-9);
    // The first corner of the second box is at x = 0.05 m, hence 50 mm. The tolerance is wider
    // because 0.05 has no exact single-precision value.
    EXPECT_NEAR(bodies[1].points[0][0], 50.0, 1e-4);
}

// Pieces join only through shared edges: boxes that touch at one corner (as
// a PCHE jumper's cap centre sits on the neighbouring cylinder's rim) stay two
// closed bodies, each with all eight of its corners.
TEST(StepBodies, PiecesJoinThroughSharedEdgesNotSharedCorners) {
    const struct {
        const char* name;
        float secondOffset;
        std::size_t bodies;
    } cases[] = {
        {"touching at a corner", 0.01f, 2},
        {"apart", 0.05f, 2},
    };
    for (const auto& c : cases) {
        std::vector<Vec3f> both = box(0.0f, 0.01f);
        // The second box is lifted by its own side, so it meets the first one
        // at the single corner (0.01, 0.01, 0.01) when offset by 0.01.
        for (Vec3f p : box(c.secondOffset, 0.01f)) both.push_back({p.x, p.y + 0.01f, p.z + 0.01f});
        RotorMesh m;
        m.parts.push_back(partOf(RotorMesh::PartKind::hub, both));
        const auto bodies = StepWriter::bodies(m);
        ASSERT_EQ(bodies.size(), c.bodies) << c.name;
        for (const Body& body : bodies) {
            EXPECT_TRUE(body.closed) << c.name;
            // The touching boxes have only 15 distinct corners between them, so the common one
            // must appear in the point lists of both bodies.
            EXPECT_EQ(body.points.size(), 8u) << c.name;
            EXPECT_EQ(body.tris.size(), 12u) << c.name;
        }
    }

    // Two triangles sharing an edge are one piece.
    RotorMesh fan;
    // The common edge runs from (0.01, 0, 0) to (0, 0.01, 0), so six corners weld to four points.
    fan.parts.push_back(partOf(RotorMesh::PartKind::hub,
                               {{0, 0, 0}, {0.01f, 0, 0}, {0, 0.01f, 0}, {0.01f, 0, 0}, {0.01f, 0.01f, 0}, {0, 0.01f, 0}}));
    const auto one = StepWriter::bodies(fan);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].points.size(), 4u);
}

TEST(StepWriter, EmptyMeshGivesFixedAndClosingEntities) {
    const std::string text = StepWriter::write(RotorMesh{}, "name", "a.step", "Org", "2026-01-02T03:04:05Z");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('name','Meanline rotor model, faceted "
                         "solids, millimetres'),'2;1');\nFILE_NAME('a.step','2026-01-02T03:04:05Z',('Org'),"
                         "('Org'),'Brenmoor Kelvara','Brenmoor Kelvara','');\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN "
                         "{ 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n#1=APPLICATION_CONTEXT('automotive "
                         "design');\n",
                         0),
              0u);
    const auto lines = dataLines(text);
    // Entities #1 to #18 precede the bodies and two more close the data. Without bodies the
    // closing pair follows directly as #19 and #20, and the representation lists only the
    // placement #18.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[4], "#5=PRODUCT('name','name','',(#3));");
    EXPECT_EQ(lines[17], "#18=AXIS2_PLACEMENT_3D('',#15,#16,#17);");
    EXPECT_EQ(lines[18], "#19=ADVANCED_BREP_SHAPE_REPRESENTATION('name',(#18),#14);");
    EXPECT_EQ(lines[19], "#20=SHAPE_DEFINITION_REPRESENTATION(#9,#19);");
    EXPECT_TRUE(text.ends_with("\nENDSEC;\nEND-ISO-10303-21;\n"));
}

TEST(StepWriter, SingleTriangleEntities) {
    RotorMesh m;
    m.parts.push_back(partOf(RotorMesh::PartKind::hub, {{0, 0, 0}, {0.003f, 0, 0}, {0, 0.004f, 0}}));
    const auto lines = dataLines(StepWriter::write(m, "name", "f", "o", "t"));
    // A 3-4-5 triangle keeps the numbers short: the edge from (3,0,0) to (0,4,0) has length 5 and
    // direction (-0.6, 0.8, 0). Edges are stored from the lower to the higher vertex index, so the
    // third curve runs from #20 to #24 while the loop travels back, hence its .F. flag.
    const std::vector<std::string> expected = {
        "#19=CARTESIAN_POINT('',(0.000000,0.000000,0.000000));",
        "#20=VERTEX_POINT('',#19);",
        "#21=CARTESIAN_POINT('',(3.000000,0.000000,0.000000));",
        "#22=VERTEX_POINT('',#21);",
        "#23=CARTESIAN_POINT('',(0.000000,4.000000,0.000000));",
        "#24=VERTEX_POINT('',#23);",
        "#25=DIRECTION('',(1.000000,0.000000,0.000000));",
        "#26=VECTOR('',#25,3.000000);",
        "#27=LINE('',#19,#26);",
        "#28=EDGE_CURVE('',#20,#22,#27,.T.);",
        "#29=ORIENTED_EDGE('',*,*,#28,.T.);",
        "#30=DIRECTION('',(-0.600000,0.800000,0.000000));",
        "#31=VECTOR('',#30,5.000000);",
        "#32=LINE('',#21,#31);",
        "#33=EDGE_CURVE('',#22,#24,#32,.T.);",
        "#34=ORIENTED_EDGE('',*,*,#33,.T.);",
        "#35=DIRECTION('',(0.000000,1.000000,0.000000));",
        "#36=VECTOR('',#35,4.000000);",
        "#37=LINE('',#19,#36);",
        "#38=EDGE_CURVE('',#20,#24,#37,.T.);",
        "#39=ORIENTED_EDGE('',*,*,#38,.F.);",
        "#40=EDGE_LOOP('',(#29,#34,#39));",
        "#41=FACE_OUTER_BOUND('',#40,.T.);",
        "#42=DIRECTION('',(0.000000,0.000000,1.000000));",
        "#43=DIRECTION('',(1.000000,0.000000,0.000000));",
        "#44=AXIS2_PLACEMENT_3D('',#19,#42,#43);",
        "#45=PLANE('',#44);",
        "#46=ADVANCED_FACE('',(#41),#45,.T.);",
        "#47=CLOSED_SHELL('',(#46));",
        "#48=MANIFOLD_SOLID_BREP('Hub',#47);",
        "#49=ADVANCED_BREP_SHAPE_REPRESENTATION('name',(#18,#48),#14);",
        "#50=SHAPE_DEFINITION_REPRESENTATION(#9,#49);",
    };
    // The 18 fixed entities come first, so the expected list starts at index 18 with #19.
    // Asserting the size keeps the loop within bounds.
    ASSERT_EQ(lines.size(), 18 + expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[18 + i], expected[i]);
}

TEST(StepWriter, NumbersNamesAndStrings) {
    // At six decimals -4e-7 rounds to zero and must lose its sign, whereas -6e-7 rounds to a real
    // -0.000001 and keeps it.
    EXPECT_EQ(StepWriter::number(-4e-7), "0.000000");
    EXPECT_EQ(StepWriter::number(-6e-7), "-0.000001");
    EXPECT_EQ(StepWriter::number(12.5), "12.500000");

    // The caller owns the counter and only blades advance it, so the hub between blades 2 and 3
    // uses up no number.
    int blades = 0;
    EXPECT_EQ(StepWriter::bodyName(RotorMesh::PartKind::blades, blades), "Blade 1");
    EXPECT_EQ(StepWriter::bodyName(RotorMesh::PartKind::blades, blades), "Blade 2");
    EXPECT_EQ(StepWriter::bodyName(RotorMesh::PartKind::hub, blades), "Hub");
    EXPECT_EQ(StepWriter::bodyName(RotorMesh::PartKind::blades, blades), "Blade 3");
    EXPECT_EQ(StepWriter::bodyName(RotorMesh::PartKind::shaft, blades), "Shaft");

    // ISO 10303-21 string encoding.
    const struct { const char* in; const char* out; } cases[] = {
        {"Brenmoor Kelvara Radial inflow (RIT) rotor", "Brenmoor Kelvara Radial inflow (RIT) rotor"},
        {"the rotor's hub", "the rotor''s hub"},
        {"C:\\cases\\a.step", "C:\\\\cases\\\\a.step"},
        {"Düse \xE2\x80\x93 1", "D\\X2\\00FC\\X0\\se \\X2\\2013\\X0\\ 1"},
        {"a\tb\nc\x7f", "abc"},
        {"\xF0\x9F\x94\xA5", "\\X2\\D83DDD25\\X0\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(StepWriter::encodeString(c.in), c.out) << c.in;

    // Each text argument holds an apostrophe, which would end its quoted string early if it were
    // not doubled at every place the text is written.
    const std::string text = StepWriter::write(RotorMesh{}, "the rotor's hub", "it's.step", "O'Neil", "t");
    EXPECT_NE(text.find("PRODUCT('the rotor''s hub','the rotor''s hub','',(#3))"), std::string::npos);
    EXPECT_NE(text.find("FILE_NAME('it''s.step','t',('O''Neil'),('O''Neil')"), std::string::npos);
    EXPECT_NE(text.find("ADVANCED_BREP_SHAPE_REPRESENTATION('the rotor''s hub',(#18),#14)"), std::string::npos);
}

// The clock value changes from run to run, so only the shape is checked: 10 characters of date, T,
// 8 of time and Z make 20.
TEST(StepWriter, TimeStampIsIsoUtc) {
    const std::string t = StepWriter::currentTimeStamp();
    ASSERT_EQ(t.size(), 20u);
    EXPECT_EQ(t[4], '-');
    EXPECT_EQ(t[10], 'T');
    EXPECT_EQ(t[19], 'Z');
}

} // namespace
