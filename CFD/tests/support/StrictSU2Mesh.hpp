/*
 * Turns the text of a grid into a Mesh in two passes. The first walks the lines in their fixed
 * order (dimension, elements, points, markers) and stores indices as read, because elements come
 * before the points they name. The second pass, once all counts are known, checks the indices,
 * then the orientation, then counts how often each edge is used and matches the markers against
 * the edges used once. A Mesh is returned only when both passes succeed.
 */
#pragma once
// A strict reader of SU2 native 2-D grids made of quadrilaterals, written apart
// from the writer: it takes the text line by line and throws on the first
// departure from the format — counts that do not match, an index that does not
// exist, a quadrilateral that is not counter-clockwise with positive area, or
// boundary markers that do not cover each boundary edge exactly once.
#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace StrictSU2Mesh {

// Point indices start at 0 and refer to places in points. Quads keep their corner order and marker
// edges their written direction; only the later edge lookup sorts the ends.
struct Mesh {
    std::vector<std::array<long, 4>> quads;
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<std::string, std::vector<std::pair<long, long>>>> markers;
};

namespace detail {

// Empty fields are kept, so a line with n tabs gives n + 1 fields. A doubled or trailing tab
// therefore changes the count and fails the caller's size check. The views point into the caller's
// text.
inline std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return out;
}

// The number must fill the whole field: from_chars skips no blanks and takes no plus sign, and the
// end pointer test rejects a tail, so "12 " and "+12" both throw.
inline long integer(std::string_view s, const std::string& where) {
    long v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) throw std::runtime_error("not an integer at " + where + ": '" + std::string(s) + "'");
    return v;
}

inline double real(std::string_view s, const std::string& where) {
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) throw std::runtime_error("not a number at " + where);
    return v;
}

// The key includes the blank after "=", so "NELEM= 12" gives 12 while "NELEM=12" throws. A line
// shorter than the key simply fails the comparison.
inline long keyed(std::string_view line, std::string_view key, const std::string& where) {
    if (line.substr(0, key.size()) != key) throw std::runtime_error("expected " + std::string(key) + " at " + where);
    return integer(line.substr(key.size()), where);
}

} // namespace detail

inline Mesh read(const std::string& text) {
    using namespace detail;
    // The splitting loop relies on this: with a final line feed, find always succeeds. Without it,
    // end + 1 would wrap to 0 and the loop would start over.
    if (text.empty() || text.back() != '\n') throw std::runtime_error("text does not end with a line feed");
    std::vector<std::string_view> lines;
    std::string_view all(text);
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\n', start);
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    size_t at = 0;
    auto next = [&]() -> std::string_view {
        if (at >= lines.size()) throw std::runtime_error("text ends early");
        return lines[at++];
    };
    // After next() has returned, at equals the one-based number of the line just taken.
    auto where = [&] { return "line " + std::to_string(at); };

    Mesh m;
    if (next().substr(0, 1) != "%") throw std::runtime_error("first line is not a comment");
    if (keyed(next(), "NDIME= ", where()) != 2) throw std::runtime_error("not a 2-D grid");
    const long nelem = keyed(next(), "NELEM= ", where());
    for (long e = 0; e < nelem; ++e) {
        const auto f = fields(next());
        // Type, four corners and the element's own number: "9 0 1 5 4 0", tab-separated, is
        // element 0 with corners 0, 1, 5, 4.
        if (f.size() != 6 || f[0] != "9") throw std::runtime_error("not a quadrilateral at " + where());
        m.quads.push_back({integer(f[1], where()), integer(f[2], where()), integer(f[3], where()), integer(f[4], where())});
        if (integer(f[5], where()) != e) throw std::runtime_error("element number out of order at " + where());
    }
    const long npoin = keyed(next(), "NPOIN= ", where());
    for (long p = 0; p < npoin; ++p) {
        const auto f = fields(next());
        if (f.size() != 3) throw std::runtime_error("point line without three fields at " + where());
        m.points.emplace_back(real(f[0], where()), real(f[1], where()));
        if (integer(f[2], where()) != p) throw std::runtime_error("point number out of order at " + where());
    }
    const long nmark = keyed(next(), "NMARK= ", where());
    for (long k = 0; k < nmark; ++k) {
        const std::string_view tagLine = next();
        // The key is 12 characters long, so a line of exactly that size has an empty name and is
        // refused.
        if (tagLine.substr(0, 12) != "MARKER_TAG= " || tagLine.size() == 12) throw std::runtime_error("bad marker tag at " + where());
        const long n = keyed(next(), "MARKER_ELEMS= ", where());
        std::vector<std::pair<long, long>> edges;
        for (long e = 0; e < n; ++e) {
            const auto f = fields(next());
            if (f.size() != 3 || f[0] != "3") throw std::runtime_error("not a line element at " + where());
            edges.emplace_back(integer(f[1], where()), integer(f[2], where()));
        }
        // The tag is copied into a string because the views end with the caller's text, while the
        // Mesh may outlive it.
        m.markers.emplace_back(std::string(tagLine.substr(12)), std::move(edges));
    }
    if (at != lines.size()) throw std::runtime_error("text after the last marker");

    // Every index exists; every quadrilateral is counter-clockwise with positive area.
    auto check = [&](long p) {
        if (p < 0 || p >= npoin) throw std::runtime_error("point index " + std::to_string(p) + " does not exist");
    };
    std::map<std::pair<long, long>, int> boundary;
    for (const auto& q : m.quads) {
        double area = 0;
        // All four corners are checked before the area loop, which reads corner k + 1 as well as
        // k.
        for (int k = 0; k < 4; ++k) {
            check(q[static_cast<size_t>(k)]);
        }
        for (int k = 0; k < 4; ++k) {
            const auto& a = m.points[static_cast<size_t>(q[static_cast<size_t>(k)])];
            const auto& b = m.points[static_cast<size_t>(q[static_cast<size_t>((k + 1) % 4)])];
            // Shoelace sum, twice the signed area: the unit square (0,0), (1,0), (1,1), (0,1)
            // gives 0 + 1 + 1 + 0 = 2, and the reverse order gives -2.
            area += a.first * b.second - b.first * a.second;
        }
        // Written as a negation so that a NaN area is rejected too.
        if (!(area > 0)) throw std::runtime_error("quadrilateral not counter-clockwise with positive area");
        for (int k = 0; k < 4; ++k) {
            const long a = q[static_cast<size_t>(k)], b = q[static_cast<size_t>((k + 1) % 4)];
            // Neighbours run along a shared edge in opposite directions; sorting the ends gives
            // both the same key.
            ++boundary[{std::min(a, b), std::max(a, b)}];
        }
    }
    // Edges of exactly one element are the boundary; markers cover each once.
    for (auto it = boundary.begin(); it != boundary.end();) {
        if (it->second > 2) throw std::runtime_error("edge shared by more than two elements");
        // Inner edges, counted twice, are dropped. Two quadrilaterals side by side give 7 keys, of
        // which 6 remain.
        it = it->second == 1 ? std::next(it) : boundary.erase(it);
    }
    std::map<std::pair<long, long>, int> covered;
    for (const auto& [tag, edges] : m.markers)
        for (const auto& [a, b] : edges) {
            check(a);
            check(b);
            const std::pair<long, long> key{std::min(a, b), std::max(a, b)};
            if (!boundary.count(key)) throw std::runtime_error("marker " + tag + " names an inner or unknown edge");
            if (++covered[key] > 1) throw std::runtime_error("boundary edge covered twice");
        }
    // Each covered key is a boundary edge and none occurs twice, so equal sizes prove that the
    // markers cover the whole boundary.
    if (covered.size() != boundary.size()) throw std::runtime_error("boundary edges without a marker");
    return m;
}

} // namespace StrictSU2Mesh
