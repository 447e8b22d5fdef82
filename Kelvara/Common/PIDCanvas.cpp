/*
 * Paints a list of drawing elements on a white sheet, scaled evenly to fit an area and centred in
 * it. paint finds the sheet with sheetRect, moves and scales the painter, and calls draw, which
 * visits the elements in list order, so later ones cover earlier ones. From there on coordinates
 * are in drawing units. textBox measures a text without painting it and shares textFont with the
 * painting code, so both use the same family and weight. The widget holds one drawing and offers
 * its aspect ratio to the layout.
 */
#include "Kelvara/Common/PIDCanvas.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QPen>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace {

// Qt measures the miter limit from the join point, in pen widths; SVG (and
// the drawing) from the inner to the outer corner, in stroke widths: twice
// as far. The drawing's limit of 10 is 5 here.
constexpr double miterLimit = 10.0 / 2.0;

QPen strokePen(PIDInk ink, double width)
{
    QPen pen(colorFromHex(ink), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(miterLimit);
    return pen;
}

// Fill (when given) and outline of a closed path.
void fillAndStroke(QPainter& painter, QPainterPath path, const std::optional<PIDInk>& fill, PIDInk stroke,
                   double width)
{
    // Qt's default odd-even rule would leave holes where an outline overlaps itself; the winding
    // rule can fill them.
    path.setFillRule(Qt::WindingFill);
    if (fill) painter.fillPath(path, colorFromHex(*fill));
    // The outline comes after the fill because half its width lies inside the shape and would be
    // painted over.
    painter.strokePath(path, strokePen(stroke, width));
}

// Visitor for the variant in a PIDElement, with one call operator per element type; std::visit
// does not compile if an alternative has no matching operator. It refers to the painter without
// owning it, so it must not outlive it.
struct ElementPainter {
    QPainter& painter;

    void operator()(const PIDElement::Rect& r) const
    {
        QPainterPath path;
        if (r.radius > 0) path.addRoundedRect(QRectF(r.x, r.y, r.w, r.h), r.radius, r.radius);
        else path.addRect(QRectF(r.x, r.y, r.w, r.h));
        fillAndStroke(painter, path, r.fill, r.stroke, r.width);
    }

    void operator()(const PIDElement::Polyline& p) const
    {
        // arrowHead reads the last two points and relies on this check.
        if (p.points.size() < 2) return;
        QPainterPath path(QPointF(p.points[0].x, p.points[0].y));
        for (std::size_t i = 1; i < p.points.size(); ++i) path.lineTo(p.points[i].x, p.points[i].y);
        QPen pen = strokePen(p.stroke, p.width);
        pen.setJoinStyle(Qt::RoundJoin);
        // The width test also guards the divisions below. A width of 2 gives the pattern 5 and 3.
        if (p.dashed && p.width > 0) {
            // Qt counts dash lengths in pen widths; the drawing's are 10 and 6 units.
            pen.setDashPattern({10.0 / p.width, 6.0 / p.width});
            pen.setDashOffset(0);
        }
        painter.strokePath(path, pen);
        if (p.arrow) arrowHead(p);
    }

    // Fills a triangle with its tip on the last point, aimed along the last segment. For a line
    // from (0,0) to (10,0) of width 1, the base centre is (6,0) and the other corners are (6,2)
    // and (6,-2).
    void arrowHead(const PIDElement::Polyline& p) const
    {
        const PIDPoint& from = p.points[p.points.size() - 2];
        const PIDPoint& q = p.points.back();
        const double dx = q.x - from.x;
        const double dy = q.y - from.y;
        // When the last two points coincide, the floor avoids a division by zero; the direction is
        // then zero and the head shrinks to a point.
        const double length = std::max(std::hypot(dx, dy), 1e-6);
        const double ux = dx / length;
        const double uy = dy / length;
        const double a = 4 * p.width;  // head length
        const double b = 2 * p.width;  // half width
        const double cx = q.x - a * ux;
        const double cy = q.y - a * uy;
        QPainterPath head(QPointF(q.x, q.y));
        head.lineTo(cx - b * uy, cy + b * ux);
        head.lineTo(cx + b * uy, cy - b * ux);
        head.closeSubpath();
        head.setFillRule(Qt::WindingFill);
        painter.fillPath(head, colorFromHex(p.stroke));
    }

    void operator()(const PIDElement::Polygon& p) const
    {
        if (p.points.empty()) return;
        QPainterPath path(QPointF(p.points[0].x, p.points[0].y));
        for (std::size_t i = 1; i < p.points.size(); ++i) path.lineTo(p.points[i].x, p.points[i].y);
        path.closeSubpath();
        fillAndStroke(painter, path, p.fill, p.stroke, p.width);
    }

    void operator()(const PIDElement::Circle& c) const
    {
        QPainterPath path;
        path.addEllipse(QRectF(c.center.x - c.radius, c.center.y - c.radius, 2 * c.radius, 2 * c.radius));
        fillAndStroke(painter, path, c.fill, c.stroke, c.width);
    }

    void operator()(const PIDElement::Text& t) const
    {
        // Written as a negated comparison so that NaN is turned away along with zero and negative
        // sizes.
        if (!(t.size > 0) || !std::isfinite(t.size)) return;
        QFont font = PIDCanvas::textFont(t, painter.font());
        // `size` is in drawing units, which the painter's transform scales;
        // point sizes are turned into device pixels at the device's dpi.
        const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
        // At 96 dpi a size of 12 becomes 9 points, which the device turns back into 12 pixels
        // before the painter's transform applies.
        font.setPointSizeF(t.size * 72.0 / (dpi > 0 ? dpi : 72));
        const QString text = QString::fromStdString(t.text);
        const QFontMetricsF metrics(font, painter.device());
        const double ax = t.anchor == PIDAnchor::start ? 0.0 : t.anchor == PIDAnchor::middle ? 0.5 : 1.0;

        // Restoring afterwards also puts the painter's font back, so each text derives its font
        // from the same base.
        painter.save();
        painter.setFont(font);
        painter.setPen(colorFromHex(t.color));
        // The bottom of the text's box lies 0.22·size below `at`; the
        // baseline sits one descent above that bottom.
        painter.translate(t.at.x, t.at.y + 0.22 * t.size);
        if (t.rotation != 0) painter.rotate(t.rotation);
        painter.drawText(QPointF(-ax * metrics.horizontalAdvance(text), -metrics.descent()), text);
        painter.restore();
    }
};

} // namespace

// Drops the first character, whatever it is, and reads the rest as a hexadecimal number with an
// optional sign. "#1E90FF" gives 30, 144, 255. Empty text, stray characters and numbers beyond 64
// bits give black; of longer numbers that fit, the low 24 bits count.
QColor colorFromHexText(std::string_view hexText)
{
    std::string_view digits = hexText.empty() ? hexText : hexText.substr(1);
    std::int64_t v = 0;
    if (!digits.empty()) {
        bool negative = false;
        // std::from_chars takes no plus sign, and no minus for an unsigned type, so the sign is
        // removed by hand.
        if (digits.front() == '+' || digits.front() == '-') {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        std::uint64_t magnitude = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, 16);
        // The end check refuses text that is a number only in part, such as "12G4".
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
            v = 0;
        } else {
            v = static_cast<std::int64_t>(magnitude);
            if (negative) v = -v;
        }
    }
    return QColor::fromRgb(static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255),
                           static_cast<int>(v & 255));
}

QColor colorFromHex(PIDInk ink)
{
    return colorFromHexText(hex(ink));
}

QFont PIDCanvas::textFont(const PIDElement::Text& text, const QFont& base)
{
    QFont font = base;
    font.setWeight(text.bold ? QFont::ExtraBold : QFont::DemiBold);
    return font;
}

// Returns the text's bounds in drawing units, or an empty rectangle for a size that would not be
// painted.
QRectF PIDCanvas::textBox(const PIDElement::Text& text, const QFont& base)
{
    if (!(text.size > 0) || !std::isfinite(text.size)) return {};
    // Measured on an image at one pixel per drawing unit, as painted there.
    static const QImage device(1, 1, QImage::Format_RGB32);
    QFont font = textFont(text, base);
    font.setPointSizeF(text.size * 72.0 / std::max(1, device.logicalDpiY()));
    const QFontMetricsF metrics(font, &device);
    const double width = metrics.horizontalAdvance(QString::fromStdString(text.text));
    // With size 10 and a font height of 12, the box below runs from 9.8 above `at` to 2.2 under
    // it.
    const double ax = text.anchor == PIDAnchor::start ? 0.0 : text.anchor == PIDAnchor::middle ? 0.5 : 1.0;
    // The painter puts the bottom of the text's box 0.22·size below `at`.
    const QRectF local(-ax * width, 0.22 * text.size - metrics.height(), width, metrics.height());
    QTransform transform;
    transform.translate(text.at.x, text.at.y);
    if (text.rotation != 0) transform.rotate(text.rotation);
    // For turned text this is the upright rectangle around the turned box, so it is larger than
    // the text itself.
    return transform.mapRect(local);
}

PIDCanvas::PIDCanvas(PIDDrawing drawing, QWidget* parent)
    : QWidget(parent)
    , m_drawing(std::move(drawing))
{
    // paint leaves the area beside the sheet untouched, so Qt has to keep filling the widget's
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts consult heightForWidth through this policy flag; overriding the function alone is
    // not enough.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PIDCanvas::setDrawing(PIDDrawing drawing)
{
    m_drawing = std::move(drawing);
    // A new drawing may have another aspect ratio, so the layout must ask for the size hints
    // again, not just repaint.
    updateGeometry();
    update();
}

double PIDCanvas::scale(const PIDDrawing& drawing, const QSizeF& area)
{
    if (!(drawing.width > 0 && drawing.height > 0)) return 0;
    return std::min(area.width() / drawing.width, area.height() / drawing.height);
}

// A 1500 by 1000 drawing in a 600 by 500 area gets the scale min(0.4, 0.5) = 0.4 and a 600 by 400
// sheet with 50 free above and below. An area or drawing without size gives an empty rectangle, on
// which paint stops.
QRectF PIDCanvas::sheetRect(const PIDDrawing& drawing, const QRectF& area)
{
    const double s = scale(drawing, area.size());
    if (!(s > 0)) return {};
    const QSizeF size(drawing.width * s, drawing.height * s);
    return {area.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

// Expects the painter to be set up in drawing units already. The render hints stay on afterwards,
// so a caller that minds must save and restore the painter, as paint does. Nothing is clipped to
// the sheet.
void PIDCanvas::draw(QPainter& painter, const std::vector<PIDElement>& elements, double width, double height)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(0, 0, width, height), Qt::white);
    const ElementPainter element{painter};
    for (const PIDElement& e : elements) std::visit(element, e.value);
}

void PIDCanvas::paint(QPainter& painter, const PIDDrawing& drawing, const QRectF& area)
{
    const QRectF sheet = sheetRect(drawing, area);
    if (sheet.isEmpty()) return;
    const double s = scale(drawing, area.size());
    painter.save();
    // The move comes before the scaling because the sheet's corner is given in the units of the
    // area.
    painter.translate(sheet.topLeft());
    painter.scale(s, s);
    draw(painter, drawing.elements, drawing.width, drawing.height);
    painter.restore();
}

bool PIDCanvas::hasHeightForWidth() const
{
    return m_drawing.width > 0 && m_drawing.height > 0;
}

int PIDCanvas::heightForWidth(int width) const
{
    if (!hasHeightForWidth()) return QWidget::heightForWidth(width);
    // A 1500 by 1000 drawing at width 300 asks for a height of 200. hasHeightForWidth has already
    // excluded a zero divisor.
    return static_cast<int>(std::lround(width * m_drawing.height / m_drawing.width));
}

QSize PIDCanvas::sizeHint() const
{
    if (!hasHeightForWidth()) return {400, 300};
    return {1500, heightForWidth(1500)};
}

void PIDCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, m_drawing, QRectF(rect()));
}
