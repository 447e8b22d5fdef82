/*
 * Fits the z-r polylines of a profile into a rectangle and paints them on both sides of a
 * horizontal axis, with a scale bar along the bottom edge. draw asks frame for one scale and
 * origin, path sends each point through that Frame, and layerStyle turns a layer name into pen and
 * fill settings. The bar is measured with the same scale, so it stays true to the drawing. The
 * widget keeps a profile and a unit system between paints; its setters request a repaint on a
 * change, and paintEvent hands both to draw.
 */
#include "Kelvara/Common/MeridionalSketch.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include <algorithm>
#include <array>
#include <limits>

namespace MeridionalSketch {

namespace {

const QColor blue(0, 110, 230);
const QColor orange(240, 130, 0);
const QColor gray(142, 142, 147);
const QColor brown(150, 110, 70);

// Both tables hold metres and must stay in ascending order, since scaleBarLength returns the first
// entry that is long enough.
constexpr std::array<double, 8> barLengths{0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2};
// 0.05, 0.1, 0.2, 0.5, 1, 2, 5 and 10 in.
constexpr std::array<double, 8> usBarLengths{0.00127, 0.00254, 0.00508, 0.0127, 0.0254, 0.0508, 0.127, 0.254};

// v is +1 or -1. Qt's y grows downward, so +1 subtracts the radius and lands above the axis at
// f.yc, while -1 lands below it.
QPainterPath path(const ProfileLine& line, const Frame& f, double v)
{
    QPainterPath p;
    if (line.points.empty()) return p;
    auto place = [&](const ZRPoint& pt) { return QPointF(f.x0 + (pt.z - f.zmin) * f.scale, f.yc - v * pt.r * f.scale); };
    p.moveTo(place(line.points.front()));
    for (std::size_t i = 1; i < line.points.size(); ++i) p.lineTo(place(line.points[i]));
    if (line.closed) p.closeSubpath();
    return p;
}

} // namespace

std::optional<Frame> frame(const std::vector<ProfileLine>& profile, double width, double height)
{
    double zmin = std::numeric_limits<double>::max();
    double zmax = std::numeric_limits<double>::lowest();
    double rmax = std::numeric_limits<double>::lowest();
    bool any = false;
    for (const ProfileLine& line : profile) {
        for (const ZRPoint& p : line.points) {
            any = true;
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
            rmax = std::max(rmax, p.r);
        }
    }
    if (!any) return std::nullopt;
    Frame f;
    // The 32 leaves 16 points on each side, and 2 * rmax makes room for the mirrored half. The
    // smaller ratio wins so that both directions fit: with 632 by 232 points, z from 0 to 2 m and
    // rmax 0.5 m, the scale is min(200, 300) = 200 and x0 becomes 16 + (600 - 400) / 2 = 116. The
    // 1e-6 floors keep a profile of zero length or zero radius from dividing by zero.
    f.scale = std::min((height - 32) / std::max(1e-6, 2 * rmax), (width - 32) / std::max(1e-6, zmax - zmin));
    f.x0 = 16 + (width - 32 - (zmax - zmin) * f.scale) / 2;
    f.yc = height / 2;
    f.zmin = zmin;
    return f;
}

double scaleBarLength(double scale, UnitSystem units)
{
    const auto& lengths = units == UnitSystem::us ? usBarLengths : barLengths;
    for (double length : lengths) {
        // At 1000 points per metre the 0.05 m entry gives 50 points and is passed over, so 0.1 m
        // is returned.
        if (length * scale > 60) return length;
    }
    return lengths.back();
}

QString scaleBarText(double length, UnitSystem units)
{
    // One significant digit writes each round length whole: 50, 0.5, 0.05.
    return quantityText(length, Quantity::length, units, 1);
}

LayerStyle layerStyle(const std::string& layer, const QColor& primary, const QColor& secondary)
{
    LayerStyle style;
    style.colour = primary;
    // rfind at position 0 tests for a prefix, so ROTOR-1 matches too; the other layer names must
    // match in full.
    if (layer.rfind("ROTOR", 0) == 0 || layer == "BUCKETS" || layer == "WHEEL-DISK") {
        style.colour = blue;
    } else if (layer == "NOZZLE") {
        style.colour = orange;
        style.filled = false;
    } else if (layer == "STATOR") {
        style.colour = orange;
    } else if (layer == "CASING") {
        style.colour = gray;
    } else if (layer == "CENTERLINE") {
        style.colour = secondary;
        style.width = 1;
        style.dashes = {8, 4, 2, 4};
        style.mirrored = false;
    } else if (layer == "SHAFT") {
        style.colour = brown;
    }
    return style;
}

void draw(QPainter& painter, const QRectF& rect, const std::vector<ProfileLine>& profile, const QColor& primary,
          const QColor& secondary, const QFont& captionFont, UnitSystem units)
{
    const std::optional<Frame> f = frame(profile, rect.width(), rect.height());
    if (!f) return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    struct Half {
        double v, fill, line;
    };
    for (const Half half : {Half{+1, 0.18, 1.0}, Half{-1, 0.08, 0.4}}) {
        for (const ProfileLine& line : profile) {
            const LayerStyle style = layerStyle(line.layer, primary, secondary);
            if (half.v < 0 && !style.mirrored) continue;
            QPainterPath shape = path(line, *f, half.v);
            if (shape.isEmpty()) continue;
            shape.setFillRule(Qt::WindingFill);
            if (line.closed && style.filled) {
                QColor fill = style.colour;
                // Multiplying the alpha, rather than replacing it, keeps a translucent input
                // colour translucent in proportion.
                fill.setAlphaF(static_cast<float>(fill.alphaF() * half.fill));
                painter.fillPath(shape, fill);
            }
            QColor stroke = style.colour;
            stroke.setAlphaF(static_cast<float>(stroke.alphaF() * half.line));
            QPen pen(stroke, style.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            if (!style.dashes.isEmpty()) {
                // Qt counts dashes in pen widths.
                QVector<qreal> dashes;
                for (qreal d : style.dashes) dashes << d / style.width;
                pen.setDashPattern(dashes);
                pen.setDashOffset(0);
            }
            painter.strokePath(shape, pen);
        }
    }
    const double length = scaleBarLength(f->scale, units);
    const double y = rect.height() - 8;
    const double end = 16 + length * f->scale;
    painter.setPen(QPen(primary, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(16, y), QPointF(end, y));
    painter.setFont(captionFont);
    const QString label = scaleBarText(length, units);
    const QFontMetricsF metrics(captionFont, painter.device());
    // Half of ascent minus descent centres the text on the bar: with 9 and 3 the baseline sits 3
    // below the bar and the text reaches 6 either way.
    painter.drawText(QPointF(end + 6, y + (metrics.ascent() - metrics.descent()) / 2), label);
    painter.restore();
}

} // namespace MeridionalSketch

MeridionalSketchView::MeridionalSketchView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MeridionalSketchView::setProfile(std::vector<ProfileLine> profile)
{
    if (profile == m_profile) return;
    m_profile = std::move(profile);
    update();
}

void MeridionalSketchView::setUnits(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    update();
}

void MeridionalSketchView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    MeridionalSketch::draw(painter, QRectF(rect()), m_profile, palette().color(QPalette::WindowText),
                           secondaryTextColor(palette()), textFont(TextStyle::caption), m_units);
}
