/*
 * Draws single P&ID symbols with the layout's builder and checks the exact elements they leave
 * behind. Each test starts with an empty builder, places symbols at round coordinates and reads
 * the builder's element list by index, so both the number and the order of the elements are part
 * of what is checked. The bubble tests matter beyond their own symbol, since code that reads a
 * finished sheet finds an instrument's tag by the order of circle, bar and texts. The last test
 * covers the number format with thousands separators.
 */
#include "PlantDesign/PIDBuilder.hpp"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Poly = PIDElement::Polygon;
using Line = PIDElement::Polyline;
using Rect = PIDElement::Rect;
using Circle = PIDElement::Circle;
using Text = PIDElement::Text;

// Throws when the element is of another kind, so a changed drawing order ends the test there
// instead of comparing the wrong fields.
template <class T>
const T& as(const PIDElement& e) {
    const T* p = std::get_if<T>(&e.value);
    if (!p) throw std::runtime_error("element of another kind");
    return *p;
}

// Gives a braced list the type of the points member; EXPECT_EQ cannot take a bare braced list as
// an argument.
std::vector<PIDPoint> pts(std::initializer_list<PIDPoint> l) { return l; }

// Requires rotation 0 as well, so it does not suit the turned recuperator labels. The text is
// added to the messages to show which label failed.
void expectText(const PIDElement& e, const std::string& s, PIDPoint at, double size, bool bold,
                PIDInk color, PIDAnchor anchor) {
    const auto& t = as<Text>(e);
    EXPECT_EQ(t.text, s);
    EXPECT_EQ(t.at, at) << s;
    EXPECT_EQ(t.size, size) << s;
    EXPECT_EQ(t.bold, bold) << s;
    EXPECT_EQ(t.color, color) << s;
    EXPECT_EQ(t.anchor, anchor) << s;
    EXPECT_EQ(t.rotation, 0) << s;
}

TEST(PIDSymbols, HorizontalControlValve) {
    PIDLayout::Builder b;
    b.controlValve(false, "TV-102", true, {1100, 148});
    // A valve is five elements: two triangles that meet at the centre, stem, head, tag. The body
    // reaches 12 units along the pipe and 9 across it. The stem rises 18 to y = 130, where the 18
    // by 8 head ends, centred on the valve: 1091 + 9 = 1100.
    ASSERT_EQ(b.e.size(), 5u);
    const auto& left = as<Poly>(b.e[0]);
    EXPECT_EQ(left.points, pts({{1088, 139}, {1088, 157}, {1100, 148}}));
    EXPECT_EQ(left.stroke, PIDInk::ink);
    EXPECT_EQ(left.fill, PIDInk::white);
    EXPECT_EQ(left.width, 2);
    EXPECT_EQ(as<Poly>(b.e[1]).points, pts({{1112, 139}, {1112, 157}, {1100, 148}}));
    const auto& stem = as<Line>(b.e[2]);
    EXPECT_EQ(stem.points, pts({{1100, 148}, {1100, 130}}));
    EXPECT_FALSE(stem.dashed || stem.arrow);
    const auto& head = as<Rect>(b.e[3]);
    EXPECT_EQ((std::array{head.x, head.y, head.w, head.h, head.radius}),
              (std::array<double, 5>{1091, 122, 18, 8, 2}));
    EXPECT_EQ(head.fill, PIDInk::white);
    // tagLeft has no effect on a horizontal valve.
    expectText(b.e[4], "TV-102", {1100, 174}, 13, true, PIDInk::ink, PIDAnchor::middle);
}

TEST(PIDSymbols, VerticalControlValveTagSides) {
    PIDLayout::Builder b;
    // The same symbol turned by a quarter, with stem and head on the right. A tag on the left ends
    // 16 units from the centre. On the right it starts at 32, because the head reaches out to 18 +
    // 8 = 26. The second valve begins at element 5.
    b.controlValve(true, "XV-101", true, {1290, 250});
    b.controlValve(true, "PV-9", false, {0, 0});
    ASSERT_EQ(b.e.size(), 10u);
    EXPECT_EQ(as<Poly>(b.e[0]).points, pts({{1281, 238}, {1299, 238}, {1290, 250}}));
    EXPECT_EQ(as<Poly>(b.e[1]).points, pts({{1281, 262}, {1299, 262}, {1290, 250}}));
    EXPECT_EQ(as<Line>(b.e[2]).points, pts({{1290, 250}, {1308, 250}}));
    const auto& head = as<Rect>(b.e[3]);
    EXPECT_EQ((std::array{head.x, head.y, head.w, head.h}), (std::array<double, 4>{1308, 241, 8, 18}));
    expectText(b.e[4], "XV-101", {1274, 255}, 13, true, PIDInk::ink, PIDAnchor::end);
    expectText(b.e[9], "PV-9", {32, 5}, 13, true, PIDInk::ink, PIDAnchor::start);
}

TEST(PIDSymbols, ReliefValveBodyStaysUprightWhateverTheOffset) {
    PIDLayout::Builder b;
    // The first point is the connection on the pipe, the second the offset to the valve body:
    // (1080, 700) + (40, 0) puts the body at (1120, 700). Only the stem follows the direction of
    // the offset. The spring zigzag has no fill, which is not the same as a white one.
    b.reliefValve("PSV-102", "set 10 bar g", false, {1080, 700}, {40, 0});
    ASSERT_EQ(b.e.size(), 6u);
    EXPECT_EQ(as<Line>(b.e[0]).points, pts({{1080, 700}, {1120, 700}})); // horizontal stem
    EXPECT_EQ(as<Poly>(b.e[1]).points, pts({{1111, 691}, {1129, 691}, {1120, 704}}));
    EXPECT_EQ(as<Poly>(b.e[1]).fill, PIDInk::white);
    EXPECT_EQ(as<Line>(b.e[2]).points, pts({{1120, 691}, {1120, 674}}));
    const auto& spring = as<Poly>(b.e[3]);
    EXPECT_EQ(spring.points, pts({{1114, 674}, {1126, 678}, {1114, 682}, {1126, 686}}));
    EXPECT_EQ(spring.fill, std::nullopt);
    EXPECT_EQ(spring.width, 1.5);
    expectText(b.e[4], "PSV-102", {1132, 686}, 13, true, PIDInk::ink, PIDAnchor::start);
    expectText(b.e[5], "set 10 bar g", {1132, 702}, 12, false, PIDInk::muted, PIDAnchor::start);

    PIDLayout::Builder left;
    left.reliefValve("PSV-103", "", true, {75, 860}, {0, -28});
    ASSERT_EQ(left.e.size(), 6u); // the set text is appended even when empty
    expectText(left.e[4], "PSV-103", {63, 818}, 13, true, PIDInk::ink, PIDAnchor::end);
    expectText(left.e[5], "", {63, 834}, 12, false, PIDInk::muted, PIDAnchor::end);
}

TEST(PIDSymbols, InstrumentBubbleTagsAndControllerBar) {
    struct Case {
        const char* tag;
        const char* letters;
        const char* number;
        bool bar;
    };
    // The tag is split at hyphens, empty pieces are skipped and the first two are used: "-TT--7-x"
    // gives "TT" and "7". The bar that marks a controller depends on the letters ending in a
    // capital C, so "TIC" gets one and "TIc" does not.
    const Case cases[] = {
        {"PT-101", "PT", "101", false}, {"FT-101", "FT", "101", false},
        {"PIC-101", "PIC", "101", true}, {"SIC-101", "SIC", "101", true},
        {"TIC", "TIC", "", true},        {"-TT--7-x", "TT", "7", false},
        {"", "", "", false},             {"---", "", "", false},
        {"C-1", "C", "1", true},         {"TIc-1", "TIc", "1", false},
    };
    for (const auto& c : cases) {
        PIDLayout::Builder b;
        b.instrument(c.tag, std::nullopt, {130, 640});
        ASSERT_EQ(b.e.size(), c.bar ? 4u : 3u) << c.tag;
        const auto& bubble = as<Circle>(b.e[0]);
        EXPECT_EQ(bubble.center, (PIDPoint{130, 640}));
        EXPECT_EQ(bubble.radius, 21);
        EXPECT_EQ(bubble.stroke, PIDInk::instrument);
        EXPECT_EQ(bubble.fill, PIDInk::white);
        EXPECT_EQ(bubble.width, 1.6);
        std::size_t i = 1;
        if (c.bar) {
            const auto& bar = as<Line>(b.e[i++]);
            EXPECT_EQ(bar.points, pts({{109, 640}, {151, 640}}));
            EXPECT_EQ(bar.width, 1.2);
            EXPECT_FALSE(bar.dashed);
        }
        expectText(b.e[i], c.letters, {130, 637}, 11, true, PIDInk::instrument, PIDAnchor::middle);
        expectText(b.e[i + 1], c.number, {130, 654}, 11, false, PIDInk::instrument, PIDAnchor::middle);
    }
}

TEST(PIDSymbols, InstrumentLeaderStartsAtTheBubbleEdge) {
    PIDLayout::Builder b;
    // The start is the centre plus 21 · offset / distance, with the distance taken as at least 1.
    // That avoids a division by zero when target and centre coincide. At a distance of 0.5 the
    // start is 130 + 0.5 · 21 = 140.5, beyond the target. For PT-4 the offset (−30, −40) has
    // length 50. Each call adds four elements, so the leaders are at 0, 4, 8 and 12.
    b.instrument("PT-1", PIDPoint{230, 640}, {130, 640}); // target 100 to the right
    b.instrument("PT-2", PIDPoint{130, 640}, {130, 640}); // target at the centre
    b.instrument("PT-3", PIDPoint{130.5, 640}, {130, 640}); // closer than one unit
    b.instrument("PT-4", PIDPoint{100, 600}, {130, 640});
    ASSERT_EQ(b.e.size(), 16u);
    const auto& right = as<Line>(b.e[0]);
    EXPECT_EQ(right.points, pts({{151, 640}, {230, 640}}));
    EXPECT_EQ(right.stroke, PIDInk::instrument);
    EXPECT_EQ(right.width, 1.2);
    EXPECT_TRUE(right.dashed);
    EXPECT_FALSE(right.arrow);
    EXPECT_EQ(as<Line>(b.e[4]).points, pts({{130, 640}, {130, 640}}));
    EXPECT_EQ(as<Line>(b.e[8]).points, pts({{140.5, 640}, {130.5, 640}}));
    const auto& diagonal = as<Line>(b.e[12]).points;
    EXPECT_NEAR(diagonal[0].x, 130 - 30 * 21.0 / 50, 1e-12);
    EXPECT_NEAR(diagonal[0].y, 640 - 40 * 21.0 / 50, 1e-12);
    EXPECT_EQ(as<Circle>(b.e[13]).center, (PIDPoint{130, 640})); // leader first, then bubble
}

TEST(PIDSymbols, GroupedNumberFixedSeparatorTiesToEven) {
    struct Case {
        double value;
        const char* text;
    };
    // Halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Rounding comes
    // before grouping, so 999.5 gains a separator as 1,000. A negative value that rounds to zero
    // loses its sign, and NaN and infinity become a dash.
    const Case cases[] = {
        {12345.6, "12,346"}, {0.5, "0"},     {1.5, "2"},           {2.5, "2"},
        {-1234.4, "-1,234"}, {0, "0"},       {-0.3, "0"},          {999.5, "1,000"},
        {1160.3, "1,160"},   {1e9, "1,000,000,000"}, {123, "123"}, {-999999.7, "-1,000,000"},
        {std::nan(""), "—"}, {INFINITY, "—"},
    };
    for (const auto& c : cases) EXPECT_EQ(PIDLayout::groupedNumber(c.value), c.text) << c.value;
}

} // namespace
