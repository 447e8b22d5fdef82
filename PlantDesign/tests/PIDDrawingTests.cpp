/*
 * Pins the SVG text that a PIDDrawing produces, down to the attribute order and the one-decimal
 * number format. The ink and anchor tables are checked first, then the fixed frame of an empty
 * drawing, then single elements placed in that frame. lineOf() relies on the frame having ten
 * lines before the first element, so a change to the header must be carried over to it and to the
 * line counts. Escaping and independence from the locale complete the set.
 */
#include "PlantDesign/PIDDrawing.hpp"

#include <clocale>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// getline drops the line breaks, and a final break does not add an empty entry, so text that ends
// in a newline gives exactly its visible lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The SVG line of a drawing holding just one element.
std::string lineOf(PIDElement element) {
    PIDDrawing d{100, 100, {std::move(element)}};
    const auto lines = linesOf(d.svgText());
    // Index 10 is the first line after the frame: XML declaration, svg tag, defs opening, five
    // markers, defs closing and background make ten lines, 0 to 9. at() throws if the output is
    // shorter, instead of reading past the end.
    return lines.at(10);
}

TEST(PIDInk, RawValuesAndColoursFollowTheTable) {
    struct Row {
        PIDInk ink;
        const char* raw;
        const char* hex;
    };
    const Row rows[] = {
        {PIDInk::ink, "ink", "#111a24"},
        {PIDInk::muted, "muted", "#3d4856"},
        {PIDInk::grid, "grid", "#b9c3cf"},
        {PIDInk::hp, "hp", "#b3261e"},
        {PIDInk::lp, "lp", "#1f5fa8"},
        {PIDInk::hot, "hot", "#c46a12"},
        {PIDInk::cool, "cool", "#17867a"},
        {PIDInk::recup, "recup", "#6a4795"},
        {PIDInk::instrument, "instrument", "#2b2b2b"},
        {PIDInk::white, "white", "#ffffff"},
        {PIDInk::machineFill, "machineFill", "#e8eef6"},
        {PIDInk::hotFill, "hotFill", "#fbe9dc"},
        {PIDInk::coolFill, "coolFill", "#e1f2ef"},
        {PIDInk::recupFill, "recupFill", "#f1ebf8"},
        {PIDInk::tankFill, "tankFill", "#eef1f4"},
        {PIDInk::panelFill, "panelFill", "#f4f7fa"},
    };
    // A new ink without a row here fails at once; the loop also requires the table to be in the
    // order of allPIDInks.
    ASSERT_EQ(std::size(rows), allPIDInks.size());
    for (std::size_t i = 0; i < allPIDInks.size(); ++i) {
        EXPECT_EQ(allPIDInks[i], rows[i].ink);
        EXPECT_EQ(rawValue(rows[i].ink), rows[i].raw);
        EXPECT_EQ(hex(rows[i].ink), rows[i].hex);
        // The way back from the name must give the same ink, so names have to be unique.
        EXPECT_EQ(pidInkFromRaw(rows[i].raw), rows[i].ink);
    }
    // Lookup is by the exact name: it is case-sensitive, and neither a colour code nor an empty
    // string is accepted.
    EXPECT_EQ(pidInkFromRaw("HP"), std::nullopt);
    EXPECT_EQ(pidInkFromRaw("#b3261e"), std::nullopt);
    EXPECT_EQ(pidInkFromRaw(""), std::nullopt);
}

TEST(PIDAnchor, RawValuesRoundTrip) {
    // Each anchor must survive the trip to its name and back; the names double as values of the
    // text-anchor attribute.
    for (PIDAnchor a : {PIDAnchor::start, PIDAnchor::middle, PIDAnchor::end})
        EXPECT_EQ(pidAnchorFromRaw(rawValue(a)), a);
    EXPECT_EQ(rawValue(PIDAnchor::middle), "middle");
    EXPECT_EQ(pidAnchorFromRaw("centre"), std::nullopt);
    EXPECT_EQ(pidAnchorFromRaw("Start"), std::nullopt);
}

TEST(PIDDrawingSvg, EmptyDrawingIsElevenLines) {
    // The arrowheads are defined even if nothing uses them, for five inks only: hp, lp, hot, cool
    // and ink. Each id is the letter a followed by the ink name, which is what an arrowed polyline
    // refers to in marker-end.
    PIDDrawing d{1600, 1260, {}};
    const std::string svg = d.svgText();
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1600.0 1260.0\" width=\"1600.0\" "
        "height=\"1260.0\" font-family=\"-apple-system, Helvetica Neue, Helvetica, Arial, "
        "sans-serif\">\n"
        "<defs>\n"
        "<marker id=\"ahp\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"4\" "
        "markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
        "fill=\"#b3261e\"/></marker>\n"
        "<marker id=\"alp\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"4\" "
        "markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
        "fill=\"#1f5fa8\"/></marker>\n"
        "<marker id=\"ahot\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"4\" "
        "markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
        "fill=\"#c46a12\"/></marker>\n"
        "<marker id=\"acool\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"4\" "
        "markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
        "fill=\"#17867a\"/></marker>\n"
        "<marker id=\"aink\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"4\" "
        "markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
        "fill=\"#111a24\"/></marker>\n"
        "</defs>\n"
        "<rect x=\"0\" y=\"0\" width=\"1600.0\" height=\"1260.0\" fill=\"#ffffff\"/>\n"
        "</svg>\n";
    EXPECT_EQ(svg, expected);
    EXPECT_EQ(linesOf(svg).size(), 11u);
}

TEST(PIDDrawingSvg, SheetSizeWithFractionsAndNegativeValues) {
    // A negative height is written as it stands; the size is neither clamped nor rejected.
    PIDDrawing d{12.25, -3, {}};
    const std::string svg = d.svgText();
    // printf rounds the binary value: 12.25 is exact and goes to even.
    EXPECT_THAT(svg, HasSubstr("viewBox=\"0 0 12.2 -3.0\" width=\"12.2\" height=\"-3.0\""));
    EXPECT_THAT(svg, HasSubstr("<rect x=\"0\" y=\"0\" width=\"12.2\" height=\"-3.0\""));
}

TEST(PIDDrawingSvg, ElementsInOrderWithTheirAttributes) {
    struct Case {
        PIDElement element;
        const char* line;
    };
    // Beyond the plain attributes, the rows fix several choices. A missing fill is written as
    // none, and a radius of 0 is still written. Dashes and arrowheads appear only when asked for,
    // dashes first. Bold text gets weight 800 and other text 600. A rotation turns the text about
    // its own position, and -0.0 counts as no rotation, so no transform is written. A stroke of
    // 2.25 comes out as 2.2. An empty point list still gives an element.
    const Case cases[] = {
        {{PIDElement::Rect{600, 130, 400, 90, 8, PIDInk::hot, PIDInk::hotFill, 3}},
         "<rect x=\"600.0\" y=\"130.0\" width=\"400.0\" height=\"90.0\" rx=\"8.0\" fill=\"#fbe9dc\" "
         "stroke=\"#c46a12\" stroke-width=\"3.0\"/>"},
        {{PIDElement::Rect{1, 2, 3, 4, 0, PIDInk::grid, std::nullopt, 2.25}},
         "<rect x=\"1.0\" y=\"2.0\" width=\"3.0\" height=\"4.0\" rx=\"0.0\" fill=\"none\" "
         "stroke=\"#b9c3cf\" stroke-width=\"2.2\"/>"},
        {{PIDElement::Polyline{{{10, 20}, {30, 20}}, PIDInk::ink, 2, false, false}},
         "<polyline points=\"10.0,20.0 30.0,20.0\" fill=\"none\" stroke=\"#111a24\" "
         "stroke-width=\"2.0\" stroke-linejoin=\"round\"/>"},
        {{PIDElement::Polyline{{{1, 2}}, PIDInk::hot, 5, true, false}},
         "<polyline points=\"1.0,2.0\" fill=\"none\" stroke=\"#c46a12\" stroke-width=\"5.0\" "
         "stroke-linejoin=\"round\" stroke-dasharray=\"10 6\"/>"},
        {{PIDElement::Polyline{{{1, 2}, {3, 4}}, PIDInk::lp, 4, false, true}},
         "<polyline points=\"1.0,2.0 3.0,4.0\" fill=\"none\" stroke=\"#1f5fa8\" "
         "stroke-width=\"4.0\" stroke-linejoin=\"round\" marker-end=\"url(#alp)\"/>"},
        {{PIDElement::Polyline{{{1, 2}, {3, 4}}, PIDInk::cool, 5, true, true}},
         "<polyline points=\"1.0,2.0 3.0,4.0\" fill=\"none\" stroke=\"#17867a\" "
         "stroke-width=\"5.0\" stroke-linejoin=\"round\" stroke-dasharray=\"10 6\" "
         "marker-end=\"url(#acool)\"/>"},
        {{PIDElement::Polyline{{}, PIDInk::ink, 1, false, false}},
         "<polyline points=\"\" fill=\"none\" stroke=\"#111a24\" stroke-width=\"1.0\" "
         "stroke-linejoin=\"round\"/>"},
        {{PIDElement::Polygon{{{1260, 310}, {1320, 310}, {1365, 460}}, PIDInk::ink,
                              PIDInk::machineFill, 3}},
         "<polygon points=\"1260.0,310.0 1320.0,310.0 1365.0,460.0\" fill=\"#e8eef6\" "
         "stroke=\"#111a24\" stroke-width=\"3.0\"/>"},
        {{PIDElement::Polygon{{{0, 0}, {1, -1.5}}, PIDInk::ink, std::nullopt, 1.5}},
         "<polygon points=\"0.0,0.0 1.0,-1.5\" fill=\"none\" stroke=\"#111a24\" "
         "stroke-width=\"1.5\"/>"},
        {{PIDElement::Circle{{1458, 385}, 40, PIDInk::ink, PIDInk::white, 3}},
         "<circle cx=\"1458.0\" cy=\"385.0\" r=\"40.0\" fill=\"#ffffff\" stroke=\"#111a24\" "
         "stroke-width=\"3.0\"/>"},
        {{PIDElement::Circle{{5, 6}, 21, PIDInk::instrument, std::nullopt, 1.6}},
         "<circle cx=\"5.0\" cy=\"6.0\" r=\"21.0\" fill=\"none\" stroke=\"#2b2b2b\" "
         "stroke-width=\"1.6\"/>"},
        {{PIDElement::Text{"G", {1458, 393}, 24, true, PIDInk::ink, PIDAnchor::middle, 0}},
         "<text x=\"1458.0\" y=\"393.0\" font-size=\"24.0\" font-weight=\"800\" fill=\"#111a24\" "
         "text-anchor=\"middle\">G</text>"},
        {{PIDElement::Text{"x", {1, 2}, 14.5, false, PIDInk::muted, PIDAnchor::end, -0.0}},
         "<text x=\"1.0\" y=\"2.0\" font-size=\"14.5\" font-weight=\"600\" fill=\"#3d4856\" "
         "text-anchor=\"end\">x</text>"},
        {{PIDElement::Text{"E-102 RECUPERATOR", {120, 400}, 16, true, PIDInk::ink,
                           PIDAnchor::start, -90}},
         "<text x=\"120.0\" y=\"400.0\" font-size=\"16.0\" font-weight=\"800\" fill=\"#111a24\" "
         "text-anchor=\"start\" transform=\"rotate(-90.0 120.0 400.0)\">E-102 RECUPERATOR</text>"},
    };
    for (const auto& c : cases) EXPECT_EQ(lineOf(c.element), c.line);
}

TEST(PIDDrawingSvg, PaintingOrderIsElementOrder) {
    PIDDrawing d{10, 10,
                 {{PIDElement::Text{"first", {0, 0}, 12, false, PIDInk::ink, PIDAnchor::start, 0}},
                  {PIDElement::Circle{{1, 1}, 1, PIDInk::ink, std::nullopt, 1}},
                  {PIDElement::Text{"last", {0, 0}, 12, false, PIDInk::ink, PIDAnchor::start, 0}}}};
    const auto lines = linesOf(d.svgText());
    // Ten frame lines, three elements and the closing tag. SVG paints later elements over earlier
    // ones, so the order of the list decides what covers what.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_THAT(lines[10], HasSubstr(">first<"));
    EXPECT_THAT(lines[11], HasSubstr("<circle "));
    EXPECT_THAT(lines[12], HasSubstr(">last<"));
    EXPECT_EQ(lines[13], "</svg>");
}

TEST(PIDDrawingSvg, TextIsEscaped) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Text that already looks escaped is escaped again, so it is displayed exactly as given. The
    // literals with control characters are split because a hex escape would otherwise swallow a
    // following letter such as b. The DEL character 0x7f stays, as XML 1.0 permits it.
    const Case cases[] = {
        {"P&ID <1>", "P&amp;ID &lt;1&gt;"},
        {"&lt;", "&amp;lt;"},
        {"4\" S 80", "4&quot; S 80"},
        {"it's", "it's"},
        // Non-ASCII text goes out as it stands (UTF-8).
        {"CO₂ · 26.9 °C … m³", "CO₂ · 26.9 °C … m³"},
        // Controls that XML forbids are dropped; tab, LF and CR stay.
        {"a\x01" "b\x1f" "c\x7f", "abc\x7f"},
        {"t\tl\nr\r", "t\tl\nr\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(pidEscapedText(c.in), c.out) << c.in;
    // An embedded NUL is dropped like the other controls.
    EXPECT_EQ(pidEscapedText(std::string_view("n\0ul", 4)), "nul");

    // Confirms that svgText() applies the escaping itself, including the removal of the control
    // character, so callers pass raw text.
    const std::string line =
        lineOf({PIDElement::Text{"P&ID <1>\x02", {0, 0}, 12, false, PIDInk::ink, PIDAnchor::start, 0}});
    EXPECT_THAT(line, HasSubstr(">P&amp;ID &lt;1&gt;</text>"));
}

TEST(PIDDrawingSvg, NumbersIgnoreTheLocale) {
    // With a null pointer setlocale only reports the current locale. The name is copied because a
    // later call may overwrite the returned buffer.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    // German formatting uses a decimal comma, which would break SVG numbers. A failed call leaves
    // the locale unchanged, so the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not generated";
    const std::string line =
        lineOf({PIDElement::Circle{{1234.5, 0.25}, 1.75, PIDInk::ink, std::nullopt, 1.2}});
    // The old locale is restored before the checks, so a failed expectation does not affect later
    // tests.
    std::setlocale(LC_ALL, saved.c_str());
    // 0.25 and 1.75 are exact ties in binary and go to the even digit: 0.2 and 1.8.
    EXPECT_THAT(line, HasSubstr("cx=\"1234.5\" cy=\"0.2\" r=\"1.8\""));
    // A circle suits this check because its line has no legitimate commas, unlike the point lists
    // of polylines.
    EXPECT_THAT(line, Not(HasSubstr(",")));
}

} // namespace
