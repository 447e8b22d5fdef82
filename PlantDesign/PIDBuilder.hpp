#pragma once
// The element collector of the P&ID layout and the symbols it places many
// times: control valve, relief valve and instrument bubble.
#include "PlantDesign/PIDDrawing.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PIDLayout {

// The one sheet every P&ID is drawn on, in drawing units.
inline constexpr double sheetWidth = 1600;
inline constexpr double sheetHeight = 1260;

// Collects the elements of one layout run. Every operation appends to the end
// of `e`, so the order of calls is the painting order. One builder per run;
// never shared between threads.
class Builder {
public:
    std::vector<PIDElement> e;

    // Control valve centred on `at`: two triangles meeting point to point so
    // the pipe runs through, an actuator stem and head, and the tag. `tagLeft`
    // puts the tag of a vertical valve on the left; a horizontal valve has its
    // tag below.
    void controlValve(bool vertical, std::string_view tag, bool tagLeft, PIDPoint at);

    // Relief valve on the pipe at `at`; the body sits at at + offset, always
    // upright, with tag and set text beside it (on the left when `textLeft`).
    void reliefValve(std::string_view tag, std::string_view setText, bool textLeft, PIDPoint at,
                     PIDPoint offset);

    // Instrument bubble at `at` with a dashed leader from its edge to the
    // measured point; controllers (letters ending in "C") get the bar.
    void instrument(std::string_view tag, std::optional<PIDPoint> leaderTo, PIDPoint at);

    // Primitives.
    void rect(double x, double y, double w, double h, double radius, PIDInk stroke,
              std::optional<PIDInk> fill, double width);
    void polyline(std::vector<PIDPoint> points, PIDInk stroke, double width, bool dashed = false,
                  bool arrow = false);
    void polygon(std::vector<PIDPoint> points, PIDInk stroke, std::optional<PIDInk> fill,
                 double width);
    void circle(PIDPoint center, double radius, PIDInk stroke, std::optional<PIDInk> fill,
                double width);
    void text(std::string text, PIDPoint at, double size, bool bold, PIDInk color, PIDAnchor anchor,
              double rotation = 0);
};

// A whole number with a fixed "," every three digits, ties to even
// (12345.6 -> "12,346", 1.5 -> "2", -1234.4 -> "-1,234"); "—" when the value
// is not finite.
std::string groupedNumber(double value);

} // namespace PIDLayout
