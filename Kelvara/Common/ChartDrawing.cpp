#include "Kelvara/Common/ChartDrawing.hpp"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QPointer>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

QGraphicsSimpleTextItem* addPointLabel(QChart* chart, const QPointF& value, const QString& text, const QFont& font,
                   const QColor& color, LabelPlacement placement, double markSize)
{
    auto* item = new QGraphicsSimpleTextItem(text, chart);
    item->setFont(font);
    item->setBrush(color);
    item->setZValue(100);
    const QPointer<QChart> owner(chart);
    auto place = [owner, item, value, placement, markSize] {
        if (!owner) return;
        const QPointF at = owner->mapToPosition(value);
        const QRectF box = item->boundingRect();
        const double gap = markSize / 2.0 + 2.0;
        QPointF topLeft;
        switch (placement) {
        case LabelPlacement::aboveLeading:
            topLeft = QPointF(at.x(), at.y() - gap - box.height());
            break;
        case LabelPlacement::topLeading:
            topLeft = QPointF(at.x() - gap - box.width() / 2.0 - 2.0, at.y() - gap - box.height());
            break;
        case LabelPlacement::trailing:
            topLeft = QPointF(at.x() + gap, at.y() - box.height() / 2.0);
            break;
        }
        item->setPos(topLeft);
        item->setVisible(owner->plotArea().contains(at));
    };
    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
    for (QAbstractAxis* axis : chart->axes())
        if (auto* value = qobject_cast<QValueAxis*>(axis)) QObject::connect(value, &QValueAxis::rangeChanged, chart, place);
    place();
    return item;
}

void keepLegendWhole(QChart* chart)
{
    const QFont base = chart->legend()->font();
    auto fit = [chart, base] {
        QLegend* legend = chart->legend();
        const QFontMetrics metrics(base);
        // Each entry: its swatch and the gaps around it, about two text
        // heights, and its label.
        const int overhead = 2 * metrics.height() + 8;
        int row = 0;
        int widest = 0;
        for (const QLegendMarker* marker : legend->markers()) {
            if (!marker->isVisible()) continue;
            const int label = metrics.horizontalAdvance(marker->label());
            row += label + overhead;
            widest = std::max(widest, label);
        }
        // Qt Charts hides the entries while it lays a moved legend out anew.
        if (row == 0) return;
        const double room = chart->size().width() - chart->margins().left() - chart->margins().right();
        const bool below = row <= room;
        // Beside the plot Qt Charts gives the legend at most 0.4 of the
        // chart's width: a longer label gets a smaller font, down to 3/4.
        QFont font = base;
        const double labelRoom = 0.4 * chart->size().width() - overhead - metrics.height();
        if (!below && widest > labelRoom && labelRoom > 0) {
            const double scale = std::max(0.75, labelRoom / widest);
            if (base.pointSizeF() > 0) font.setPointSizeF(base.pointSizeF() * scale);
            else font.setPixelSize(std::max(1, static_cast<int>(base.pixelSize() * scale)));
        }
        const Qt::Alignment alignment = below ? Qt::AlignBottom : Qt::AlignRight;
        bool same = legend->alignment() == alignment;
        for (const QLegendMarker* marker : legend->markers()) same = same && marker->font() == font;
        if (same) return;
        legend->setAlignment(alignment);
        // Set on the entries: a new legend font would give them back their
        // series' own swatch colours.
        for (QLegendMarker* marker : legend->markers()) marker->setFont(font);
        // The chart's layout does not hear of its legend's new size by itself.
        if (chart->layout()) chart->layout()->invalidate();
    };
    // New entries change the plot area, a new size the chart's geometry.
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, chart, fit);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, fit);
    fit();
}

namespace {

// Point-sized fonts are resolved against each paint device's resolution, so
// a chart scaled onto a 1200-dpi PDF page would get its text twelve times
// too large. Pixel sizes scale with the drawing instead.
QFont pixelFont(QFont font)
{
    if (font.pixelSize() <= 0) font.setPixelSize(std::max(1, qRound(font.pointSizeF() * 96.0 / 72.0)));
    return font;
}

void usePixelFonts(QChart* chart)
{
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsFont(pixelFont(axis->labelsFont()));
        axis->setTitleFont(pixelFont(axis->titleFont()));
    }
    for (QGraphicsItem* child : chart->childItems()) {
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(child)) text->setFont(pixelFont(text->font()));
    }
}

} // namespace

void drawChartOffscreen(QChart* chart, QPainter& painter, const QRectF& target)
{
    // Laid out in 96-dpi units (the points of an image), then scaled onto
    // the target, whatever the device's resolution and the painter's scale.
    const int dpi = painter.device() ? painter.device()->logicalDpiX() : 96;
    const QTransform& transform = painter.worldTransform();
    // A painter that shrinks the drawing (a sheet fitted onto a report page)
    // shrinks the chart's text with it: the chart is laid out as if unshrunk.
    const double painterScale = std::max(1.0, std::hypot(transform.m11(), transform.m12()));
    const double scale = dpi > 0 && painterScale > 0 ? painterScale * 96.0 / dpi : 1.0;
    const QRectF frame(QPointF(0, 0), target.size() * scale);
    usePixelFonts(chart);
    QGraphicsScene scene;
    scene.addItem(chart);
    scene.setSceneRect(frame);
    chart->setGeometry(frame);
    // Lay the plot area out now rather than on the next turn of the event loop.
    if (chart->layout()) chart->layout()->activate();
    scene.render(&painter, target, frame);
    scene.removeItem(chart);
}

QImage chartImage(QChart* chart, const QSize& size, double devicePixelRatio)
{
    QImage image(QSize(qRound(size.width() * devicePixelRatio), qRound(size.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawChartOffscreen(chart, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}
