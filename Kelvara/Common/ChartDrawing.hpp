#pragma once
// Pieces every chart of the application shares: the plotted point record,
// labels pinned to chart points, and drawing a chart offscreen onto any paint
// device (an image, a PDF page) at its physical size.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QString>

#include <string>

class QChart;
class QGraphicsSimpleTextItem;
class QPainter;
class QRectF;
class QSize;

// One plotted point, x and y already in display units.
struct DiagramPoint {
    int id = 0;          // unique within one chart's list
    std::string series;  // the branch or line the point belongs to
    double x = 0;
    double y = 0;

    bool operator==(const DiagramPoint&) const = default;
};

// Where a label stands against its point.
enum class LabelPlacement {
    aboveLeading,  // above the point, its leading edge at the point
    topLeading,    // above and to the left of the point, centred there
    trailing,      // right of the point, centred vertically
};

// Pins `text` beside the point at chart value `value`, mapped through the
// chart's first series (already in `chart`); the label follows the plot area
// when the chart is resized and the value axes on the chart when their
// ranges change (axes put on the chart later are not followed). The label is
// a child item of `chart`.
QGraphicsSimpleTextItem* addPointLabel(QChart* chart, const QPointF& value, const QString& text, const QFont& font,
                   const QColor& color, LabelPlacement placement, double markSize);

// Keeps the legend's entries whole: under the plot while they fit there in one
// row, beside it (one entry a line, in a smaller font where a label needs it)
// when the chart is too narrow for that. Call it after setting the legend's
// font.
void keepLegendWhole(QChart* chart);

// Draws `chart` (not shown in any view; ownership stays with the caller) into
// `target` of `painter`, laid out at the target's physical size (96 units to
// the inch, so text keeps its point size). Works on any paint device and
// painter scale: a QImage, a QPdfWriter page, a printer. Under a painter that
// shrinks the drawing, the text shrinks with the chart.
void drawChartOffscreen(QChart* chart, QPainter& painter, const QRectF& target);

// `chart` drawn into an image of `size` points at `devicePixelRatio`.
QImage chartImage(QChart* chart, const QSize& size, double devicePixelRatio = 1.0);
