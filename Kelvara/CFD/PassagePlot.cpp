/*
 * Turns a structured passage mesh and an optional column of flow values into a picture of
 * neighbouring blade passages, and supplies the colour ramp and legend that go with it. A contour
 * choice names a field column, contourValues converts that column to display units, PassagePlot
 * stores it beside the mesh, and each repaint hands both to drawPassage. That function needs only
 * a QPainter, so it can also draw into an image. The plot scales its colours to the finite range
 * of its values, while the legend gets two numbers from its caller, so both must come from the
 * same converted values to agree.
 */
#include "Kelvara/CFD/PassagePlot.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The six stops of the ramp, lowest to highest (sRGB).
constexpr double stops[6][3] = {
    {0.19, 0.07, 0.42}, {0.13, 0.40, 0.67}, {0.13, 0.66, 0.62},
    {0.55, 0.80, 0.28}, {0.99, 0.78, 0.15}, {0.85, 0.25, 0.12},
};

// A bar of the ramp clipped to a capsule.
class RampBar : public QWidget {
public:
    RampBar()
    {
        setFixedHeight(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, width(), 0);
        // Eighths are exact in binary, so the last position is exactly 1 and stays inside the
        // range setColorAt accepts.
        for (int k = 0; k <= 8; ++k) gradient.setColorAt(k * 0.125, contourColor(k * 0.125));
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, gradient);
    }
};

} // namespace

// These texts are titles and also the field column names that contourColumn looks up, so changing
// one changes which column is plotted and which text cfdContourFromRaw accepts.
QString rawValue(CFDContour contour)
{
    switch (contour) {
    case CFDContour::pressure: return QStringLiteral("Pressure");
    case CFDContour::mach: return QStringLiteral("Mach");
    case CFDContour::temperature: return QStringLiteral("Temperature");
    case CFDContour::density: return QStringLiteral("Density");
    case CFDContour::mesh: return QStringLiteral("Mesh");
    }
    return QString();
}

// The match is exact and case-sensitive: "Mach" is found, "mach" gives none.
std::optional<CFDContour> cfdContourFromRaw(const QString& text)
{
    for (CFDContour c : allCFDContours)
        if (rawValue(c) == text) return c;
    return std::nullopt;
}

std::optional<std::string> contourColumn(CFDContour contour)
{
    if (contour == CFDContour::mesh) return std::nullopt;
    return rawValue(contour).toStdString();
}

// Pressure goes from pascal to bar and temperature from kelvin to °C: 250000 becomes 2.5 and 300
// becomes 26.85. Mach and density pass unchanged.
double contourDisplayValue(CFDContour contour, double value)
{
    switch (contour) {
    case CFDContour::pressure: return value / 100000.0;
    case CFDContour::temperature: return value - 273.15;
    default: return value;
    }
}

QString contourUnit(CFDContour contour)
{
    switch (contour) {
    case CFDContour::pressure: return QStringLiteral("bar");
    case CFDContour::mach: return QStringLiteral("–");
    case CFDContour::temperature: return QStringLiteral("°C");
    case CFDContour::density: return QStringLiteral("kg/m³");
    case CFDContour::mesh: return QString();
    }
    return QString();
}

std::optional<std::vector<double>> contourValues(CFDContour contour, const CFDField* field)
{
    const std::optional<std::string> name = contourColumn(contour);
    if (!name || !field) return std::nullopt;
    const std::vector<double>* column = field->column({*name});
    if (!column) return std::nullopt;
    // Sized beforehand because std::transform writes into existing elements and does not grow the
    // vector.
    std::vector<double> values(column->size());
    std::transform(column->begin(), column->end(), values.begin(),
                   [contour](double v) { return contourDisplayValue(contour, v); });
    return values;
}

QColor contourColor(double t)
{
    // NaN is treated as the lowest value; the plot never passes one.
    if (!(t > 0)) t = 0;
    if (t > 1) t = 1;
    const double s = 5 * t;
    // The cap matters at t = 1: s is 5, and an uncapped k of 5 would read a seventh stop. With k =
    // 4 the fraction is 1, which gives the last stop. For t = 0.5, s is 2.5, so the colour lies
    // halfway between the third and fourth stops.
    const int k = std::min(static_cast<int>(std::floor(s)), 4);
    const double f = s - k;
    auto channel = [&](int c) { return stops[k][c] + (stops[k + 1][c] - stops[k][c]) * f; };
    return QColor::fromRgbF(static_cast<float>(channel(0)), static_cast<float>(channel(1)),
                            static_cast<float>(channel(2)), 1.0f);
}

QPointF passageCopyPoint(const PassageMesh& mesh, int copies, int k, double x, double y)
{
    // Integer division picks the copy that stays in place: three copies give d = −1, 0, 1, and
    // four give −2, −1, 0, 1.
    const int d = k - copies / 2;
    switch (mesh.layout) {
    case CFDLayout::axial:
        return {x, y + mesh.pitchAngle * d};
    case CFDLayout::centrifugal:
    case CFDLayout::centripetal: {
        // Radial rows turn about the origin, so their mesh coordinates must be centred on the
        // axis. The sign reverses the turn for centripetal rows; drawPassage pairs each copy's
        // first j line with the previous copy's last one, so the direction decides which walls
        // meet.
        const double a = (mesh.layout == CFDLayout::centrifugal ? 1.0 : -1.0) * mesh.pitchAngle * d;
        const double c = std::cos(a), s = std::sin(a);
        return {x * c - y * s, x * s + y * c};
    }
    }
    return {x, y};
}

std::optional<std::pair<double, double>> finiteRange(const std::vector<double>& values)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The lower bound stays infinite only when no finite value was seen, so testing it alone is
    // enough.
    if (!std::isfinite(lo)) return std::nullopt;
    return std::make_pair(lo, hi);
}

void drawPassage(QPainter& painter, double width, double height, const PassageMesh& mesh,
                 const std::vector<double>* values, int copies, const QColor& lineColor)
{
    const int ni = mesh.ni, nj = mesh.nj;
    const int n = mesh.pointCount();
    if (ni <= 0 || nj <= 0 || copies <= 0 || mesh.x.size() < static_cast<size_t>(n) ||
        mesh.y.size() < static_cast<size_t>(n))
        return;

    // Every passage's points once, in canvas order.
    std::vector<std::vector<QPointF>> moved(static_cast<size_t>(copies));
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    for (int k = 0; k < copies; ++k) {
        auto& points = moved[static_cast<size_t>(k)];
        points.resize(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p) points[static_cast<size_t>(p)] = passageCopyPoint(mesh, copies, k, mesh.x[p], mesh.y[p]);
        // The bounds from every seventh point are close enough and quick.
        for (int p = 0; p < n; p += 7) {
            const QPointF& q = points[static_cast<size_t>(p)];
            minX = std::min(minX, q.x());
            maxX = std::max(maxX, q.x());
            minY = std::min(minY, q.y());
            maxY = std::max(maxY, q.y());
        }
    }
    const double spanX = maxX - minX, spanY = maxY - minY;
    // Leaves 12 units free on each side and uses the smaller scale for both axes, so the shape is
    // not distorted. Spans of 2 by 1 on a 1000 by 420 canvas allow 488 and 396; 396 is used, with
    // offsets 104 and 12. The tiny floor avoids dividing by zero when a span is flat.
    const double scale = std::min((width - 24) / std::max(spanX, 1e-12), (height - 24) / std::max(spanY, 1e-12));
    const double offX = (width - spanX * scale) / 2, offY = (height - spanY * scale) / 2;
    // A second pass is needed because the scale depends on the bounds of all copies. The y axis is
    // flipped here, since painter coordinates grow downwards.
    for (auto& points : moved)
        for (QPointF& q : points) q = QPointF(offX + (q.x() - minX) * scale, height - (offY + (q.y() - minY) * scale));

    // Nodes are stored with i running fastest: with ni = 5, node (2, 3) is at index 17. The value
    // lookup below uses the same layout.
    auto at = [&](int k, int i, int j) -> const QPointF& { return moved[static_cast<size_t>(k)][static_cast<size_t>(i + j * ni)]; };

    if (!values) {
        QColor color = lineColor;
        color.setAlphaF(0.55f);
        painter.setPen(QPen(color, 0.35));
        painter.setBrush(Qt::NoBrush);
        for (int k = 0; k < copies; ++k) {
            QPainterPath path;
            for (int j = 0; j < nj; ++j) {
                path.moveTo(at(k, 0, j));
                for (int i = 1; i < ni; ++i) path.lineTo(at(k, i, j));
            }
            for (int i = 0; i < ni; ++i) {
                path.moveTo(at(k, i, 0));
                for (int j = 1; j < nj; ++j) path.lineTo(at(k, i, j));
            }
            painter.drawPath(path);
        }
    } else {
        const auto range = finiteRange(*values);
        // Without a finite value the range 0 to 1 is only a placeholder, because every cell is
        // then skipped.
        const double lo = range ? range->first : 0, hi = range ? range->second : 1;
        // A uniform field has equal bounds; the floor keeps the division below defined.
        const double span = std::max(hi - lo, 1e-30);
        const size_t count = values->size();
        auto value = [&](int i, int j) {
            const size_t index = static_cast<size_t>(i + j * ni);
            // A column shorter than the mesh yields NaN for the missing nodes, which then count as
            // absent corners.
            return index < count ? (*values)[index] : std::numeric_limits<double>::quiet_NaN();
        };
        QPolygonF cell(4);
        for (int k = 0; k < copies; ++k) {
            for (int j = 0; j + 1 < nj; ++j) {
                for (int i = 0; i + 1 < ni; ++i) {
                    const double corners[4] = {value(i, j), value(i + 1, j), value(i + 1, j + 1), value(i, j + 1)};
                    double sum = 0;
                    int present = 0;
                    for (double v : corners)
                        if (std::isfinite(v)) {
                            sum += v;
                            ++present;
                        }
                    if (present == 0) continue;
                    // The mean uses the finite corners alone: 10, 12, 14 and NaN give 12, and in a
                    // range of 10 to 20 that is 0.2, exactly the second stop.
                    const QColor color = contourColor((sum / present - lo) / span);
                    // The corners go round the cell; swapping the last two would make the polygon
                    // cross itself.
                    cell[0] = at(k, i, j);
                    cell[1] = at(k, i + 1, j);
                    cell[2] = at(k, i + 1, j + 1);
                    cell[3] = at(k, i, j + 1);
                    // Filled and stroked in one colour, so no seams show between cells.
                    painter.setPen(QPen(color, 0.6));
                    painter.setBrush(color);
                    painter.drawPolygon(cell);
                }
            }
        }
    }

    // The blades: passage k's lower wall and passage k − 1's upper wall
    // bound the blade between them.
    const QColor bladeColor = QColor::fromRgbF(0.25f, 0.25f, 0.25f);
    // The edge indices come from the mesh and are used to index points, so they are held inside
    // the row. The early return guarantees that ni − 1 is not negative, as std::clamp needs.
    const int iLE = std::clamp(mesh.iLE, 0, ni - 1), iTE = std::clamp(mesh.iTE, 0, ni - 1);
    for (int k = 0; k < copies; ++k) {
        QPainterPath path;
        path.moveTo(at(k, iLE, 0));
        for (int i = iLE; i <= iTE; ++i) path.lineTo(at(k, i, 0));
        if (k >= 1) {
            // Runs back from trailing to leading edge so the outline continues round the blade
            // instead of crossing it.
            for (int i = iTE; i >= iLE; --i) path.lineTo(at(k - 1, i, nj - 1));
            path.closeSubpath();
            painter.setPen(Qt::NoPen);
            painter.setBrush(bladeColor);
            painter.drawPath(path);
        } else {
            // The first passage has no neighbour below, so its lower wall is only a line; the last
            // passage's upper wall gets the same treatment after the loop. Three copies give two
            // filled blades and two lines.
            painter.setPen(QPen(bladeColor, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }
    QPainterPath last;
    last.moveTo(at(copies - 1, iLE, nj - 1));
    for (int i = iLE; i <= iTE; ++i) last.lineTo(at(copies - 1, i, nj - 1));
    painter.setPen(QPen(bladeColor, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(last);
}

PassagePlot::PassagePlot(QWidget* parent)
    : QWidget(parent)
{
    // The plot does not paint its whole area, so Qt must still clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setObjectName(QStringLiteral("passagePlot"));
}

void PassagePlot::setPassage(const PassageMesh& mesh, std::optional<std::vector<double>> values, int copies)
{
    m_mesh = mesh;
    m_values = std::move(values);
    m_copies = copies;
    update();
}

void PassagePlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pointer is only lent for this call, and null selects the mesh lines. The line colour is
    // read from the palette at each paint.
    drawPassage(painter, width(), height(), m_mesh, m_values ? &*m_values : nullptr, m_copies,
                secondaryTextColor(palette()));
}

std::pair<QString, QString> contourLegendTexts(double lowest, double highest, CFDContour contour)
{
    // The numbers are printed as given, so they must already be in display units. Four significant
    // digits turn 123456 into 1.235e+05.
    return {QString::fromStdString(fmt::format("{:.4g}", lowest)),
            QString::fromStdString(fmt::format("{:.4g} ", highest)) + contourUnit(contour)};
}

ContourLegend::ContourLegend(double lowest, double highest, CFDContour contour, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contourLegend"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto [low, high] = contourLegendTexts(lowest, highest, contour);
    m_low = new QLabel(low);
    m_high = new QLabel(high);
    for (QLabel* label : {m_low, m_high}) {
        // Plain text stops QLabel from interpreting the text as markup.
        label->setTextFormat(Qt::PlainText);
        applyTextStyle(label, TextStyle::caption, QFont::Normal, FontDesign::monospaced);
    }
    row->addWidget(m_low);
    // The stretch factor gives the bar the width the labels leave over; the layout also makes all
    // three widgets children of the legend.
    row->addWidget(new RampBar, 1);
    row->addWidget(m_high);
}

QString ContourLegend::lowText() const { return m_low->text(); }
QString ContourLegend::highText() const { return m_high->text(); }
