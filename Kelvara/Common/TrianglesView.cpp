/*
 * Draws velocity triangles to a common scale and lays them out as a two-by-two grid of cells under
 * a legend. The constructor builds the cells once and hides them; setTriangles then stores the
 * shown triangles, fills the labels and reveals as many cells as there is data for. The canvases
 * hold no data of their own: they read the view's list through a pointer when they paint and work
 * out the scale from the whole list. The functions in the Triangles namespace need only a painter
 * or plain values, so they work without the widget.
 */
#include "Kelvara/Common/TrianglesView.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Triangles {

std::vector<VelocityTriangle> shown(const std::vector<VelocityTriangle>& triangles)
{
    return {triangles.begin(), triangles.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, triangles.size()))};
}

// The origin sits at mid-width, so hx is the furthest any tip of c or w reaches to either side,
// and 0.46 of the width leaves a margin. For a 300 × 110 canvas with ctheta 200, U 250 and cm 100,
// hx is 200, sx is 138 / 200 = 0.69, sy is 93.5 / 100 = 0.935, and the smaller, 0.69, makes both
// directions fit.
double scale(const std::vector<VelocityTriangle>& shown, double width, double height)
{
    double hx = shown.empty() ? 1.0 : 0.0;
    double cmx = 0;
    for (const VelocityTriangle& t : shown) {
        hx = std::max({hx, std::fabs(t.ctheta), std::fabs(t.ctheta - t.U)});
        cmx = std::max(cmx, std::fabs(t.cm));
    }
    // Extents below 1 m/s count as 1 here and in sx, so zero velocities neither divide by zero nor
    // give a huge scale.
    const double sy = cmx > 1 ? 0.85 * height / cmx : 0.85 * height;
    const double sx = 0.46 * width / std::max(1.0, hx);
    return std::min(sx, sy);
}

QString speedLine(const VelocityTriangle& t, UnitSystem units)
{
    auto speed = [units](double v) { return quantityText(v, Quantity::speed, units, 3); };
    // Both speeds are lengths of the drawn arrows; w takes the blade speed off the tangential part
    // first. U 200, ctheta 150 and cm 100 give c = 180 and w = hypot(-50, 100) = 112.
    const double c = std::hypot(t.cm, t.ctheta);
    const double w = std::hypot(t.ctheta - t.U, t.cm);
    return QStringLiteral("U ") + speed(t.U) + QStringLiteral(" · c ") + speed(c) + QStringLiteral(" · w ") + speed(w);
}

void drawArrow(QPainter& painter, const QColor& colour, const QPointF& from, const QPointF& to)
{
    painter.setPen(QPen(colour, 2));
    painter.drawLine(from, to);
    const QPointF d = to - from;
    // The floor of 1 avoids dividing by zero when both ends coincide; u is then zero and the head
    // shrinks to a point.
    const double length = std::max(1.0, std::hypot(d.x(), d.y()));
    const QPointF u = d / length;
    QPainterPath head;
    head.moveTo(to);
    // The two base corners lie 9 back along u and 4 to either side of it. An arrow pointing right,
    // u = (1, 0), gets corners at (x - 9, y + 4) and (x - 9, y - 4).
    head.lineTo(to.x() - 9 * u.x() - 4 * u.y(), to.y() - 9 * u.y() + 4 * u.x());
    head.lineTo(to.x() - 9 * u.x() + 4 * u.y(), to.y() - 9 * u.y() - 4 * u.x());
    head.closeSubpath();
    head.setFillRule(Qt::WindingFill);
    painter.fillPath(head, colour);
}

void drawTriangle(QPainter& painter, const QRectF& rect, const VelocityTriangle& t, double s)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    const double W = rect.width();
    const double H = rect.height();
    const QPointF origin(W / 2, 0.08 * H);
    // The painter's y axis points down, so a positive cm runs downwards from the origin and a
    // positive ctheta to the right. With the origin at 0.08 H and at most 0.85 H of travel, the
    // tips stay above 0.93 H.
    const QPointF c(W / 2 + t.ctheta * s, 0.08 * H + t.cm * s);
    const QPointF r(W / 2 + (t.ctheta - t.U) * s, 0.08 * H + t.cm * s);
    drawArrow(painter, absoluteColour, origin, c);
    drawArrow(painter, relativeColour, origin, r);
    // Both tips share the same height, so this arrow is level and exactly U × s long, closing the
    // triangle c = w + U.
    drawArrow(painter, bladeColour, r, c);
    painter.restore();
}

} // namespace Triangles

namespace {

// The canvas of one cell; it asks the view for the common scale.
class TriangleCanvas : public QWidget {
public:
    // Keeps the address of the view's vector, not a copy, so a list assigned later is seen at the
    // next paint. That vector object must stay in place while the canvas can paint.
    TriangleCanvas(const std::vector<VelocityTriangle>* shown, std::size_t index)
        : m_shown(shown), m_index(index)
    {
        setFixedHeight(110);
        // The width hint is ignored, so the grid column alone decides how wide the drawing is.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(10);
    }
    void setIndex(std::size_t index) { m_index = index; update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The list may be shorter than the number of canvases.
        if (m_index >= m_shown->size()) return;
        QPainter painter(this);
        // The scale is common only while the canvases are equally large, which the fixed height
        // and the equal column stretches provide.
        const double s = Triangles::scale(*m_shown, width(), height());
        Triangles::drawTriangle(painter, QRectF(rect()), (*m_shown)[m_index], s);
    }

private:
    const std::vector<VelocityTriangle>* m_shown;
    std::size_t m_index;
};

// A legend entry: the arrow symbol and its text, both in the arrow's colour.
QWidget* legendItem(const QString& symbol, const QString& text, const QColor& colour)
{
    auto* item = new QWidget;
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    QPixmap pixmap = symbolIcon(symbol).pixmap(12, 12);
    if (!pixmap.isNull()) {
        QPainter p(&pixmap);
        // SourceIn keeps the icon's transparency and replaces its colour, so the symbol takes the
        // arrow's colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), colour);
    }
    auto* icon = new QLabel;
    icon->setPixmap(pixmap);
    auto* label = new QLabel(text);
    applyTextStyle(label, TextStyle::caption2);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    layout->addWidget(icon);
    layout->addWidget(label);
    return item;
}

} // namespace

TrianglesView::TrianglesView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* legend = new QHBoxLayout;
    legend->setSpacing(10);
    for (const auto& [symbol, text, colour] :
         {std::tuple{QStringLiteral("arrow.down.right"), QStringLiteral("c absolute"), Triangles::absoluteColour},
          std::tuple{QStringLiteral("arrow.down.left"), QStringLiteral("w relative"), Triangles::relativeColour},
          std::tuple{QStringLiteral("arrow.right"), QStringLiteral("U blade"), Triangles::bladeColour}}) {
        legend->addWidget(legendItem(symbol, text, colour));
    }
    legend->addStretch(1);
    column->addLayout(legend);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Four cells match the limit in Triangles::shown; raising one without the other would leave
    // triangles without a cell or cells without data.
    for (int i = 0; i < 4; ++i) {
        Cell cell;
        cell.box = new QWidget;
        auto* stack = new QVBoxLayout(cell.box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        cell.canvas = new TriangleCanvas(&m_shown, static_cast<std::size_t>(i));
        cell.name = new QLabel;
        cell.name->setAlignment(Qt::AlignHCenter);
        applyTextStyle(cell.name, TextStyle::caption, QFont::Bold);
        // Where the cell is narrow the line breaks between the speeds rather
        // than cutting the last one off.
        cell.speeds = new QLabel;
        cell.speeds->setTextFormat(Qt::PlainText);
        cell.speeds->setWordWrap(true);
        cell.speeds->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        applyTextStyle(cell.speeds, TextStyle::caption2);
        applySecondaryForeground(cell.speeds);
        stack->addWidget(cell.canvas);
        stack->addWidget(cell.name);
        stack->addWidget(cell.speeds);
        // Fills row by row: 0 and 1 on top, 2 and 3 below.
        grid->addWidget(cell.box, i / 2, i % 2);
        cell.box->hide();
        m_cells.push_back(cell);
    }
    column->addLayout(grid);

    m_note = new QLabel(note);
    m_note->setWordWrap(true);
    applyTextStyle(m_note, TextStyle::caption2);
    applySecondaryForeground(m_note);
    m_note->hide();
    column->addWidget(m_note);
    column->addStretch(1);
}

namespace {

// Each speed ("w 390 ft/s") kept on one line; the line may break only at the
// " · " between them.
QString unbreakableSpeeds(QString line)
{
    // Must match the separator speedLine writes. Otherwise the line stays one part, all its spaces
    // become non-breaking and it can no longer wrap there.
    const QString separator = QStringLiteral(" \u00B7 ");
    QStringList parts = line.split(separator);
    for (QString& part : parts) part.replace(QLatin1Char(' '), QChar(0x00A0));
    return parts.join(separator);
}

} // namespace

void TrianglesView::setTriangles(const std::vector<VelocityTriangle>& triangles, UnitSystem units)
{
    m_shown = Triangles::shown(triangles);
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        Cell& cell = m_cells[i];
        const bool present = i < m_shown.size();
        if (present) {
            cell.name->setText(QString::fromStdString(m_shown[i].name));
            cell.speeds->setText(unbreakableSpeeds(Triangles::speedLine(m_shown[i], units)));
            // Needed even if this triangle is unchanged, since another one may have altered the
            // common scale.
            cell.canvas->update();
        }
        cell.box->setVisible(present);
    }
    // Tests the full list, as m_shown never exceeds four: six triangles show the note, four do
    // not.
    m_note->setVisible(triangles.size() > 4);
}

int TrianglesView::cellCount() const { return static_cast<int>(m_shown.size()); }
// Valid indices are those below cellCount(). A hidden cell still holds its last text, and an index
// beyond the cells makes at() throw.
QString TrianglesView::cellName(int index) const { return m_cells.at(static_cast<std::size_t>(index)).name->text(); }
QString TrianglesView::cellSpeeds(int index) const
{
    // The replacement works on the returned copy, so the label keeps its non-breaking spaces.
    return m_cells.at(static_cast<std::size_t>(index)).speeds->text().replace(QChar(0x00A0), QLatin1Char(' '));
}
// isHidden reports the note's own flag, so the answer holds even while the view is not on screen.
bool TrianglesView::noteShown() const { return !m_note->isHidden(); }
