/*
 * Turns a finished list of drawing elements into one SVG document. `svgText` writes the header,
 * the arrow markers and a white background, then sends each element through a visitor that appends
 * its tag to the same string. List order is therefore painting order. Ink names and colours come
 * from one table, and the names also form the marker ids, so the table, the enumeration and the
 * marker list have to agree.
 */
#include "PlantDesign/PIDDrawing.hpp"

#include <fmt/format.h>

namespace {

// The rows of the table below must stay in the order of `PIDInk`, because the lookup uses the
// enumerator's value as index and compares no names.
struct InkEntry {
    std::string_view raw;
    std::string_view hex;
};

// Indexed by the enumeration's value.
constexpr std::array<InkEntry, 16> inkTable = {{
    {"ink", "#111a24"},
    {"muted", "#3d4856"},
    {"grid", "#b9c3cf"},
    {"hp", "#b3261e"},
    {"lp", "#1f5fa8"},
    {"hot", "#c46a12"},
    {"cool", "#17867a"},
    {"recup", "#6a4795"},
    {"instrument", "#2b2b2b"},
    {"white", "#ffffff"},
    {"machineFill", "#e8eef6"},
    {"hotFill", "#fbe9dc"},
    {"coolFill", "#e1f2ef"},
    {"recupFill", "#f1ebf8"},
    {"tankFill", "#eef1f4"},
    {"panelFill", "#f4f7fa"},
}};

// Inks that own an arrow-head marker in <defs>, in the order written.
constexpr std::array<PIDInk, 5> markerInks = {PIDInk::hp, PIDInk::lp, PIDInk::hot, PIDInk::cool,
                                              PIDInk::ink};

// Every coordinate, size and width is written like C's "%.1f".
std::string num(double v) { return fmt::format("{:.1f}", v); }

// With "none" the shape keeps its outline while whatever was painted earlier shows through; white
// has to be asked for as an ink.
std::string fillText(const std::optional<PIDInk>& fill) {
    return fill ? std::string(hex(*fill)) : std::string("none");
}

// Joins the pairs in SVG form: (1, 2) and (3, 4) become "1.0,2.0 3.0,4.0". No points give an empty
// string.
std::string pointsText(const std::vector<PIDPoint>& points) {
    std::string out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i) out += ' ';
        out += num(points[i].x);
        out += ',';
        out += num(points[i].y);
    }
    return out;
}

// Has one overload for each alternative of the element variant, so a new alternative does not
// compile until it is handled here. It holds a reference, and the target string must outlive it.
struct ElementWriter {
    std::string& out;

    void operator()(const PIDElement::Rect& r) const {
        out += fmt::format(
            "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"{}\" fill=\"{}\" stroke=\"{}\" "
            "stroke-width=\"{}\"/>\n",
            num(r.x), num(r.y), num(r.w), num(r.h), num(r.radius), fillText(r.fill), hex(r.stroke),
            num(r.width));
    }
    void operator()(const PIDElement::Polyline& p) const {
        out += fmt::format(
            "<polyline points=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\" "
            "stroke-linejoin=\"round\"",
            pointsText(p.points), hex(p.stroke), num(p.width));
        // The tag is still open at this point, so the optional attributes can be appended before
        // it is closed.
        if (p.dashed) out += " stroke-dasharray=\"10 6\"";
        // The id is "a" plus the ink name and is defined only for the inks in `markerInks`. An ink
        // that is to carry an arrow has to be added there as well.
        if (p.arrow) out += fmt::format(" marker-end=\"url(#a{})\"", rawValue(p.stroke));
        out += "/>\n";
    }
    void operator()(const PIDElement::Polygon& p) const {
        out += fmt::format("<polygon points=\"{}\" fill=\"{}\" stroke=\"{}\" stroke-width=\"{}\"/>\n",
                           pointsText(p.points), fillText(p.fill), hex(p.stroke), num(p.width));
    }
    void operator()(const PIDElement::Circle& c) const {
        out += fmt::format(
            "<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\" stroke=\"{}\" stroke-width=\"{}\"/>\n",
            num(c.center.x), num(c.center.y), num(c.radius), fillText(c.fill), hex(c.stroke),
            num(c.width));
    }
    void operator()(const PIDElement::Text& t) const {
        out += fmt::format(
            "<text x=\"{}\" y=\"{}\" font-size=\"{}\" font-weight=\"{}\" fill=\"{}\" "
            "text-anchor=\"{}\"",
            num(t.at.x), num(t.at.y), num(t.size), t.bold ? 800 : 600, hex(t.color),
            rawValue(t.anchor));
        // -0.0 compares equal to 0 and so also writes no transform.
        if (t.rotation != 0)
            out += fmt::format(" transform=\"rotate({} {} {})\"", num(t.rotation), num(t.at.x),
                               num(t.at.y));
        out += '>';
        // The label is free text, unlike the numbers and table values elsewhere, so it is escaped
        // before it enters the markup.
        out += pidEscapedText(t.text);
        out += "</text>\n";
    }
};

} // namespace

// There is no range check: the ink must be one of the declared enumerators. The returned view
// points into a constant table and stays valid.
std::string_view rawValue(PIDInk ink) { return inkTable[static_cast<std::size_t>(ink)].raw; }

std::string_view hex(PIDInk ink) { return inkTable[static_cast<std::size_t>(ink)].hex; }

// Compares exactly, including case: "hp" is found and "HP" gives no ink.
std::optional<PIDInk> pidInkFromRaw(std::string_view text) {
    for (PIDInk ink : allPIDInks)
        if (rawValue(ink) == text) return ink;
    return std::nullopt;
}

std::string_view rawValue(PIDAnchor anchor) {
    switch (anchor) {
    case PIDAnchor::start: return "start";
    case PIDAnchor::middle: return "middle";
    case PIDAnchor::end: return "end";
    }
    // Reached only by a value outside the three enumerators; it gives such a value a defined
    // result.
    return "start";
}

std::optional<PIDAnchor> pidAnchorFromRaw(std::string_view text) {
    for (PIDAnchor a : {PIDAnchor::start, PIDAnchor::middle, PIDAnchor::end})
        if (rawValue(a) == text) return a;
    return std::nullopt;
}

std::string pidEscapedText(std::string_view text) {
    // One pass gives the same result as replacing "&" first and then "<", ">"
    // and '"', because no replacement brings in a character replaced later.
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Needed where char is signed: the bytes of a multi-byte UTF-8 letter would be negative,
        // fall below 0x20 and be dropped by the next test.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue; // not allowed in XML 1.0
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string PIDDrawing::svgText() const {
    const std::string W = num(width);
    const std::string H = num(height);
    std::string out;
    // A rough size estimate to save reallocations; a longer document still grows normally.
    out.reserve(200 + elements.size() * 160);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 {} {}\" width=\"{}\" height=\"{}\" "
        "font-family=\"-apple-system, Helvetica Neue, Helvetica, Arial, sans-serif\">\n",
        W, H, W, H);
    out += "<defs>\n";
    for (PIDInk ink : markerInks)
        out += fmt::format(
            "<marker id=\"a{}\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"4\" "
            "markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\"{}\"/></marker>\n",
            rawValue(ink), hex(ink));
    out += "</defs>\n";
    // Has to precede the elements, since anything written later paints over it.
    out += fmt::format("<rect x=\"0\" y=\"0\" width=\"{}\" height=\"{}\" fill=\"#ffffff\"/>\n", W, H);
    const ElementWriter writer{out};
    for (const PIDElement& e : elements) std::visit(writer, e.value);
    out += "</svg>\n";
    return out;
}
