#pragma once
// The P&ID as a plain vector drawing: a sheet size and primitive elements in
// painting order, coloured in sixteen named inks, and its SVG text.
//
// Coordinates are drawing units (one unit is one point on an exported page),
// x to the right and y downwards from the sheet's top-left corner, as in SVG
// user space.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class PIDInk {
    ink,
    muted,
    grid,
    hp,
    lp,
    hot,
    cool,
    recup,
    instrument,
    white,
    machineFill,
    hotFill,
    coolFill,
    recupFill,
    tankFill,
    panelFill,
};

// Every ink in declaration order.
inline constexpr std::array<PIDInk, 16> allPIDInks = {
    PIDInk::ink,        PIDInk::muted,       PIDInk::grid,    PIDInk::hp,
    PIDInk::lp,         PIDInk::hot,         PIDInk::cool,    PIDInk::recup,
    PIDInk::instrument, PIDInk::white,       PIDInk::machineFill, PIDInk::hotFill,
    PIDInk::coolFill,   PIDInk::recupFill,   PIDInk::tankFill, PIDInk::panelFill,
};

// The case name ("hp", "machineFill", ...).
std::string_view rawValue(PIDInk ink);
// "#" and six lower-case hexadecimal digits.
std::string_view hex(PIDInk ink);
// Exactly the sixteen case names; anything else gives no ink.
std::optional<PIDInk> pidInkFromRaw(std::string_view text);

// How a text's x coordinate is read; the raw values are SVG text-anchor values.
enum class PIDAnchor { start, middle, end };

std::string_view rawValue(PIDAnchor anchor);
std::optional<PIDAnchor> pidAnchorFromRaw(std::string_view text);

struct PIDPoint {
    double x = 0;
    double y = 0;
    bool operator==(const PIDPoint&) const = default;
};

// One primitive of the drawing. Later elements paint over earlier ones.
struct PIDElement {
    struct Rect {
        double x = 0, y = 0; // top-left corner
        double w = 0, h = 0;
        double radius = 0; // corner radius, 0 for square corners
        PIDInk stroke = PIDInk::ink;
        std::optional<PIDInk> fill;
        double width = 1; // outline width
    };
    struct Polyline {
        std::vector<PIDPoint> points; // open, in drawing order
        PIDInk stroke = PIDInk::ink;
        double width = 1;
        bool dashed = false; // 10 on, 6 off
        bool arrow = false;  // arrow head at the last point
    };
    struct Polygon {
        std::vector<PIDPoint> points; // closed back to the first
        PIDInk stroke = PIDInk::ink;
        std::optional<PIDInk> fill;
        double width = 1;
    };
    struct Circle {
        PIDPoint center;
        double radius = 0;
        PIDInk stroke = PIDInk::ink;
        std::optional<PIDInk> fill;
        double width = 1;
    };
    struct Text {
        std::string text;
        PIDPoint at; // anchor point on the baseline
        double size = 12;
        bool bold = false;
        PIDInk color = PIDInk::ink;
        PIDAnchor anchor = PIDAnchor::start;
        double rotation = 0; // degrees about `at`, positive clockwise on the sheet
    };

    std::variant<Rect, Polyline, Polygon, Circle, Text> value;
};

struct PIDDrawing {
    double width = 0;
    double height = 0;
    std::vector<PIDElement> elements; // painting order

    // The whole SVG document, UTF-8, one element per line. Never fails.
    std::string svgText() const;
};

// Text content escaped for XML: characters XML 1.0 forbids (controls below
// U+0020 other than tab, line feed and carriage return) are dropped, then
// "&", "<", ">" and the double quote become entity references.
std::string pidEscapedText(std::string_view text);
