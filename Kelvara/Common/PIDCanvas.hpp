#pragma once
// Paints a P&ID drawing: the same elements, in the same order and inks, as
// its SVG text, scaled uniformly into the space the view gets (never
// distorted) on a white sheet. Used on the P&ID page, for its PDF export and
// by the design report.
#include "PlantDesign/PIDDrawing.hpp"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <string_view>
#include <vector>

class QPainter;

// The sRGB colour of an ink, from its "#rrggbb" text.
QColor colorFromHex(PIDInk ink);
// The colour of a "#rrggbb" text: the first character is dropped and the
// rest read as one base-16 number (an optional sign, then hexadecimal digits
// only); black when nothing remains or the rest is not such a number.
QColor colorFromHexText(std::string_view hexText);

class PIDCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PIDCanvas(PIDDrawing drawing = {}, QWidget* parent = nullptr);

    const PIDDrawing& drawing() const { return m_drawing; }
    void setDrawing(PIDDrawing drawing);

    // The largest rectangle of the sheet's proportion inside `area`,
    // centred in it; empty for a sheet without size.
    static QRectF sheetRect(const PIDDrawing& drawing, const QRectF& area);
    // The scale at which the sheet fills `area`: min(width ratio, height ratio).
    static double scale(const PIDDrawing& drawing, const QSizeF& area);

    // Paints the sheet into a painter whose units are drawing units: the
    // white sheet (0, 0, width, height), then every element in order.
    static void draw(QPainter& painter, const std::vector<PIDElement>& elements, double width, double height);
    // Paints the whole drawing fitted into `area` of the painter.
    static void paint(QPainter& painter, const PIDDrawing& drawing, const QRectF& area);

    // The font a text is painted in, from the painter's font `base` (its
    // size is set when painting), and the box its glyphs take, in drawing
    // units (the bounding box when the text is turned).
    static QFont textFont(const PIDElement::Text& text, const QFont& base);
    static QRectF textBox(const PIDElement::Text& text, const QFont& base);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PIDDrawing m_drawing;
};
