/*
 * Turns a RotorMesh into the text of a STEP exchange file, in which numbered entities refer to
 * each other by number. write emits the header and a fixed block of product, unit and context
 * entities, then takes the welded bodies one by one and builds each from points up through edges,
 * faces and shell to a named solid. All entities pass through addEntity, which shares one counter
 * and one line list, so whatever is referred to by a returned number has to be added first. Names
 * go through encodeString and computed coordinates through number.
 */
#include "MachineCommon/StepWriter.hpp"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fmt/format.h>


namespace StepWriter {
namespace {

using P3 = std::array<double, 3>;

P3 sub(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
P3 crossP(const P3& a, const P3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const P3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
P3 scaled(const P3& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }

std::string triple(const P3& p) { return number(p[0]) + "," + number(p[1]) + "," + number(p[2]); }

// Decodes one UTF-8 sequence at i; invalid bytes read as U+FFFD.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    // The caller must keep i below s.size(). Each path moves i forward by at least one byte, so
    // the loop in encodeString ends on any input.
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) { i += 1; return b0; }
    if ((b0 & 0xE0) == 0xC0 && cont(1)) {
        // The bytes C3 A9 give (3 << 6) | 29 hex = E9. A result below 80 hex is an overlong form
        // and is replaced, though both its bytes are consumed.
        char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | bits(1);
        i += 2;
        return c >= 0x80 ? c : U'\uFFFD';
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
        i += 3;
        // Overlong forms and UTF-16 surrogate values are not valid in UTF-8, so both are replaced.
        return (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) ? c : U'\uFFFD';
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
        i += 4;
        return (c >= 0x10000 && c <= 0x10FFFF) ? c : U'\uFFFD';
    }
    // A stray or cut-off sequence costs one byte only, so decoding resumes at the next one. E2 82
    // at the end of the text reads as two replacement characters.
    i += 1;
    return U'\uFFFD';
}

} // namespace

// Fixed notation keeps the decimal point that STEP reals require. Tiny negative values such as
// -0.0000004 round to a negative zero, which is rewritten so that both zeros give the same text.
std::string number(double x) {
    std::string s = fmt::format("{:.6f}", x);
    if (s == "-0.000000") s = "0.000000";
    return s;
}

// Makes text fit between the quotes of a STEP string: quotes and backslashes are doubled, and
// characters beyond ASCII are gathered as hex into one run. For example, A followed by U+00E9
// becomes A\X2\00E9\X0\. The run is closed before the next ASCII character.
std::string encodeString(std::string_view utf8) {
    std::string out;
    std::string wide; // pending \X2\ run
    auto flush = [&] {
        if (!wide.empty()) {
            out += "\\X2\\" + wide + "\\X0\\";
            wide.clear();
        }
    };
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue; // control characters
        if (c < 0x80) {
            flush();
            if (c == U'\'') out += "''";
            else if (c == U'\\') out += "\\\\";
            else out += static_cast<char>(c);
            continue;
        }
        if (c > 0xFFFF) {
            // The run holds 16-bit units, so higher code points are split into a surrogate pair:
            // U+1F600 leaves F600 hex and is written as D83DDE00.
            const char32_t v = c - 0x10000;
            wide += fmt::format("{:04X}{:04X}", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
        } else {
            wide += fmt::format("{:04X}", static_cast<unsigned>(c));
        }
    }
    // Text that ends in a non-ASCII character still has its run pending here.
    flush();
    return out;
}

// Since the counter starts at 1 in write, entity n is stored at lines[n - 1].
int addEntity(const std::string& text, int& counter, std::vector<std::string>& lines) {
    const int id = counter++;
    lines.push_back("#" + std::to_string(id) + "=" + text + ";");
    return id;
}

std::string bodyName(RotorMesh::PartKind kind, int& bladeCounter) {
    switch (kind) {
    case RotorMesh::PartKind::hub: return "Hub";
    case RotorMesh::PartKind::shaft: return "Shaft";
    // The counter moves only for blade bodies and runs across the whole mesh, so the first is
    // "Blade 1". Separate hub or shaft pieces share one name.
    case RotorMesh::PartKind::blades: return "Blade " + std::to_string(++bladeCounter);
    }
    return "Hub";
}

std::string currentTimeStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    // gmtime_r fills the caller's own struct instead of shared static storage; its years count
    // from 1900 and its months from 0.
    gmtime_r(&now, &utc);
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string write(const RotorMesh& mesh, std::string_view productName, std::string_view fileName,
                  std::string_view organisation, std::optional<std::string> timeStamp) {
    const std::string name = encodeString(productName);
    const std::string file = encodeString(fileName);
    const std::string org = encodeString(organisation);
    // Passing a time stamp makes the output repeatable, since the clock is the only input that
    // comes from outside the arguments.
    const std::string stamp = timeStamp ? *timeStamp : currentTimeStamp();

    std::string text = "ISO-10303-21;\nHEADER;\n";
    text += "FILE_DESCRIPTION(('" + name + "','Meanline rotor model, faceted solids, millimetres'),'2;1');\n";
    text += "FILE_NAME('" + file + "','" + encodeString(stamp) + "',('" + org + "'),('" + org +
            "'),'Brenmoor Kelvara','Brenmoor Kelvara','');\n";
    text += "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n";

    int counter = 1;
    std::vector<std::string> lines;
    auto put = [&](const std::string& entity) { return addEntity(entity, counter, lines); };

    // The calls from here to the placement must keep their order: they become #1 to #18, and the
    // texts here and at the end of write spell those numbers out. An entity inserted among them
    // would shift every later reference.
    put("APPLICATION_CONTEXT('automotive design')");
    put("APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000,#1)");
    put("PRODUCT_CONTEXT('',#1,'mechanical')");
    put("PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design')");
    put("PRODUCT('" + name + "','" + name + "','',(#3))");
    put("PRODUCT_RELATED_PRODUCT_CATEGORY('part',$,(#5))");
    put("PRODUCT_DEFINITION_FORMATION('','',#5)");
    put("PRODUCT_DEFINITION('design','',#7,#4)");
    put("PRODUCT_DEFINITION_SHAPE('','',#8)");
    // This is #10. The millimetre unit has to match weld, which scales the mesh's metres by 1000.
    put("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
    put("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
    put("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())");
    put("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-04),#10,'distance_accuracy_value','confusion accuracy')");
    put("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#13))"
        "GLOBAL_UNIT_ASSIGNED_CONTEXT((#10,#11,#12))REPRESENTATION_CONTEXT('Context #1',"
        "'3D Context with UNIT and UNCERTAINTY'))");
    put("CARTESIAN_POINT('',(0.,0.,0.))");
    put("DIRECTION('',(0.,0.,1.))");
    put("DIRECTION('',(1.,0.,0.))");
    put("AXIS2_PLACEMENT_3D('',#15,#16,#17)");

    std::vector<int> solids;
    int bladeCounter = 0;
    for (const Body& body : bodies(mesh)) {
        const auto& P = body.points;
        // Both lists map a body's point index to entity numbers: cp to the bare point, vp to the
        // vertex on it. They are filled before the faces, which refer to both.
        std::vector<int> cp(P.size()), vp(P.size());
        for (size_t i = 0; i < P.size(); ++i) {
            cp[i] = put("CARTESIAN_POINT('',(" + triple(P[i]) + "))");
            vp[i] = put("VERTEX_POINT('',#" + std::to_string(cp[i]) + ")");
        }
        // Each undirected edge gets one curve per body, running from the lower index to the
        // higher, so the faces on both sides refer to the same entity.
        std::map<EdgeKey, int> curves;
        std::vector<int> faces;
        for (const auto& tr : body.tris) {
            const P3& pa = P[static_cast<size_t>(tr[0])];
            const P3 ab = sub(P[static_cast<size_t>(tr[1])], pa);
            const P3 n = [&] {
                const P3 c = crossP(ab, sub(P[static_cast<size_t>(tr[2])], pa));
                return scaled(c, 1.0 / norm(c));
            }();
            // The first edge serves as the plane's reference direction; it lies in the triangle
            // and is thus perpendicular to n.
            const P3 d = scaled(ab, 1.0 / norm(ab));

            std::string loopItems;
            for (int e = 0; e < 3; ++e) {
                const int u = tr[static_cast<size_t>(e)];
                const int v = tr[static_cast<size_t>((e + 1) % 3)];
                const int lo = std::min(u, v), hi = std::max(u, v);
                auto it = curves.find({lo, hi});
                if (it == curves.end()) {
                    const P3 span = sub(P[static_cast<size_t>(hi)], P[static_cast<size_t>(lo)]);
                    const double len = norm(span);
                    const int dir = put("DIRECTION('',(" + triple(scaled(span, 1.0 / len)) + "))");
                    const int vec = put("VECTOR('',#" + std::to_string(dir) + "," + number(len) + ")");
                    const int line = put("LINE('',#" + std::to_string(cp[static_cast<size_t>(lo)]) + ",#" +
                                         std::to_string(vec) + ")");
                    const int curve = put("EDGE_CURVE('',#" + std::to_string(vp[static_cast<size_t>(lo)]) + ",#" +
                                          std::to_string(vp[static_cast<size_t>(hi)]) + ",#" +
                                          std::to_string(line) + ",.T.)");
                    it = curves.emplace(EdgeKey{lo, hi}, curve).first;
                }
                // The flag tells whether the face runs along the shared curve or against it.
                // Triangle (2,5,3) gives .T. for 2 to 5, then .F. for 5 to 3 and for 3 to 2.
                const int oriented = put("ORIENTED_EDGE('',*,*,#" + std::to_string(it->second) + "," +
                                         (v > u ? ".T." : ".F.") + ")");
                if (e > 0) loopItems += ",";
                loopItems += "#" + std::to_string(oriented);
            }
            const int loop = put("EDGE_LOOP('',(" + loopItems + "))");
            const int bound = put("FACE_OUTER_BOUND('',#" + std::to_string(loop) + ",.T.)");
            // The normal follows the winding left by orient, so loop direction and plane normal
            // agree and the face can be marked .T.
            const int nd = put("DIRECTION('',(" + triple(n) + "))");
            const int rd = put("DIRECTION('',(" + triple(d) + "))");
            const int ax = put("AXIS2_PLACEMENT_3D('',#" + std::to_string(cp[static_cast<size_t>(tr[0])]) + ",#" +
                               std::to_string(nd) + ",#" + std::to_string(rd) + ")");
            const int pl = put("PLANE('',#" + std::to_string(ax) + ")");
            faces.push_back(put("ADVANCED_FACE('',(#" + std::to_string(bound) + "),#" + std::to_string(pl) + ",.T.)"));
        }
        std::string shellItems;
        // Face numbers are not consecutive, because each face's edges and plane are numbered in
        // between; hence the collected list.
        for (size_t i = 0; i < faces.size(); ++i) shellItems += (i ? ",#" : "#") + std::to_string(faces[i]);
        const int shell = put("CLOSED_SHELL('',(" + shellItems + "))");
        solids.push_back(put("MANIFOLD_SOLID_BREP('" + bodyName(body.kind, bladeCounter) + "',#" +
                             std::to_string(shell) + ")"));
    }

    // The placement #18 comes first, so the item list is not empty even when the mesh yields no
    // bodies.
    std::string items = "#18";
    for (int id : solids) items += ",#" + std::to_string(id);
    const int absr = put("ADVANCED_BREP_SHAPE_REPRESENTATION('" + name + "',(" + items + "),#14)");
    put("SHAPE_DEFINITION_REPRESENTATION(#9,#" + std::to_string(absr) + ")");

    // Line breaks go only between entities; the closing text brings its own leading one.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\n";
        text += lines[i];
    }
    text += "\nENDSEC;\nEND-ISO-10303-21;\n";
    return text;
}

} // namespace StepWriter
