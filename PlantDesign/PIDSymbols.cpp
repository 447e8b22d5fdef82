/*
 * Turns calls for shapes and plant symbols into elements appended to the one list `e`, so the
 * order of calls is the order of the drawing. The basic shapes add one element each and check
 * nothing; valves and instruments are composed from them at offsets from a single point. y grows
 * downwards throughout. The number formatter at the end stands apart and touches no drawing.
 */
#include "PlantDesign/PIDBuilder.hpp"

#include "EngineeringUnits/NumberText.hpp"

#include <algorithm>
#include <cmath>

namespace PIDLayout {

// x and y are the upper left corner.
void Builder::rect(double x, double y, double w, double h, double radius, PIDInk stroke,
                   std::optional<PIDInk> fill, double width) {
    e.push_back({PIDElement::Rect{x, y, w, h, radius, stroke, fill, width}});
}

void Builder::polyline(std::vector<PIDPoint> points, PIDInk stroke, double width, bool dashed,
                       bool arrow) {
    e.push_back({PIDElement::Polyline{std::move(points), stroke, width, dashed, arrow}});
}

// Callers give each corner once and do not repeat the first: a triangle is three points.
void Builder::polygon(std::vector<PIDPoint> points, PIDInk stroke, std::optional<PIDInk> fill,
                      double width) {
    e.push_back({PIDElement::Polygon{std::move(points), stroke, fill, width}});
}

void Builder::circle(PIDPoint center, double radius, PIDInk stroke, std::optional<PIDInk> fill,
                     double width) {
    e.push_back({PIDElement::Circle{center, radius, stroke, fill, width}});
}

void Builder::text(std::string text, PIDPoint at, double size, bool bold, PIDInk color,
                   PIDAnchor anchor, double rotation) {
    e.push_back({PIDElement::Text{std::move(text), at, size, bold, color, anchor, rotation}});
}

// `vertical` describes the pipe. Two triangles meet tip to tip at `at`, with the actuator above a
// horizontal pipe or to the right of a vertical one. `tagLeft` matters only for vertical pipes;
// otherwise the tag is centred below.
void Builder::controlValve(bool vertical, std::string_view tag, bool tagLeft, PIDPoint at) {
    const double x = at.x, y = at.y;
    if (!vertical) {
        polygon({{x - 12, y - 9}, {x - 12, y + 9}, {x, y}}, PIDInk::ink, PIDInk::white, 2);
        polygon({{x + 12, y - 9}, {x + 12, y + 9}, {x, y}}, PIDInk::ink, PIDInk::white, 2);
        polyline({{x, y}, {x, y - 18}}, PIDInk::ink, 2);
        rect(x - 9, y - 26, 18, 8, 2, PIDInk::ink, PIDInk::white, 2);
        text(std::string(tag), {x, y + 26}, 13, true, PIDInk::ink, PIDAnchor::middle);
        return;
    }
    polygon({{x - 9, y - 12}, {x + 9, y - 12}, {x, y}}, PIDInk::ink, PIDInk::white, 2);
    polygon({{x - 9, y + 12}, {x + 9, y + 12}, {x, y}}, PIDInk::ink, PIDInk::white, 2);
    polyline({{x, y}, {x + 18, y}}, PIDInk::ink, 2);
    // The actuator ends at x + 26, which is why a tag on the right starts at x + 32. Leaders aimed
    // at a valve rely on these offsets.
    rect(x + 18, y - 9, 8, 18, 2, PIDInk::ink, PIDInk::white, 2);
    if (tagLeft)
        text(std::string(tag), {x - 16, y + 5}, 13, true, PIDInk::ink, PIDAnchor::end);
    else
        text(std::string(tag), {x + 32, y + 5}, 13, true, PIDInk::ink, PIDAnchor::start);
}

void Builder::reliefValve(std::string_view tag, std::string_view setText, bool textLeft,
                          PIDPoint at, PIDPoint offset) {
    // The symbol is built around `q`; only the connecting line touches the pipe at `at`.
    const PIDPoint q{at.x + offset.x, at.y + offset.y};
    polyline({at, q}, PIDInk::ink, 2);
    polygon({{q.x - 9, q.y - 9}, {q.x + 9, q.y - 9}, {q.x, q.y + 4}}, PIDInk::ink, PIDInk::white, 2);
    polyline({{q.x, q.y - 9}, {q.x, q.y - 26}}, PIDInk::ink, 2);
    // Alternating left and right corners make the spring's zigzag across the stem. It has no fill,
    // so the stem is not covered.
    polygon({{q.x - 6, q.y - 26}, {q.x + 6, q.y - 22}, {q.x - 6, q.y - 18}, {q.x + 6, q.y - 14}},
            PIDInk::ink, std::nullopt, 1.5);
    const double tx = textLeft ? q.x - 12 : q.x + 12;
    const PIDAnchor anchor = textLeft ? PIDAnchor::end : PIDAnchor::start;
    text(std::string(tag), {tx, q.y - 14}, 13, true, PIDInk::ink, anchor);
    text(std::string(setText), {tx, q.y + 2}, 12, false, PIDInk::muted, anchor);
}

void Builder::instrument(std::string_view tag, std::optional<PIDPoint> leaderTo, PIDPoint at) {
    constexpr double bubbleRadius = 21;
    if (leaderTo) {
        const double dx = leaderTo->x - at.x, dy = leaderTo->y - at.y;
        // The floor of 1 avoids dividing by zero when the target is the bubble's own centre.
        const double length = std::max(std::hypot(dx, dy), 1.0);
        // Starts the leader on the rim: a bubble at x 1240 with its target at x 1290 has length
        // 50, so the edge lies at 1240 + 50 * 21 / 50 = 1261.
        const PIDPoint edge{at.x + dx * bubbleRadius / length, at.y + dy * bubbleRadius / length};
        polyline({edge, *leaderTo}, PIDInk::instrument, 1.2, true, false);
    }
    circle(at, bubbleRadius, PIDInk::instrument, PIDInk::white, 1.6);

    std::vector<std::string_view> pieces;
    // Splits at dashes and drops empty pieces, so "TIC-102" gives "TIC" and "102". Without a
    // further dash, find returns npos, min turns that into the tag's end, and the next start lies
    // past it and ends the loop.
    for (std::size_t start = 0; start <= tag.size();) {
        const std::size_t dash = std::min(tag.find('-', start), tag.size());
        if (dash > start) pieces.push_back(tag.substr(start, dash - start));
        start = dash + 1;
    }
    // A missing piece becomes empty text, and pieces after the second are not drawn.
    const std::string letters = pieces.size() > 0 ? std::string(pieces[0]) : std::string();
    const std::string number = pieces.size() > 1 ? std::string(pieces[1]) : std::string();

    // A final C marks a controller, as in "PIC", and gets a line across the bubble between letters
    // and number.
    if (!letters.empty() && letters.back() == 'C')
        polyline({{at.x - bubbleRadius, at.y}, {at.x + bubbleRadius, at.y}}, PIDInk::instrument, 1.2);
    text(letters, {at.x, at.y - 3}, 11, true, PIDInk::instrument, PIDAnchor::middle);
    text(number, {at.x, at.y + 14}, 11, false, PIDInk::instrument, PIDAnchor::middle);
}

// Rounds to a whole number. NaN and infinity are caught before formatting, so callers can pass
// results on unchecked.
std::string groupedNumber(double value) {
    if (!std::isfinite(value)) return "—";
    std::string s = NumberText::grouped(value, 0);
    if (s == "-0") s = "0"; // a negative value that rounds to zero
    return s;
}

} // namespace PIDLayout
