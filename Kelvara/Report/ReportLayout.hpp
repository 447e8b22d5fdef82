#pragma once
// A small layout toolkit for the design report's pages. Every piece of a page
// is laid out at the width it is offered, reports its natural size and draws
// itself with a painter whose unit is the point. Text uses one bundled font at
// fixed point sizes, measured on a 72-dpi device like the PDF it lands in, so
// a page looks the same on every machine.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QWidget;

// The report's font at a point size: DejaVu Sans, shipped with the application.
QFont reportFont(double pointSize, QFont::Weight weight = QFont::Normal);
// The 72-dpi device every report text is measured on.
QPaintDevice* reportMeasureDevice();

QColor reportAccent();            // sRGB (0.1, 0.35, 0.6)
QColor reportSecondary();         // the secondary text colour on white
QColor reportGrey(double level);  // a grey fill of the given level

class ReportItem {
public:
    virtual ~ReportItem() = default;
    // The natural size when offered `width` points (the height is never cut).
    virtual QSizeF layout(double width) = 0;
    // Draws at `topLeft` what the last layout measured.
    virtual void draw(QPainter& painter, QPointF topLeft) const = 0;
};
using ReportItemPtr = std::unique_ptr<ReportItem>;

// Text in one font and colour. Wrapping text takes the offered width and as
// many lines as it needs; single-line text is cut short with an ellipsis.
ReportItemPtr reportText(QString text, QFont font, QColor colour = Qt::black, bool wrap = true,
                         Qt::Alignment alignment = Qt::AlignLeft);
// A paragraph of simple HTML (bold runs) wrapped to the offered width.
ReportItemPtr reportRichText(QString html, QFont font, QColor colour = Qt::black);
// Children one above the other, left-aligned.
ReportItemPtr reportColumn(std::vector<ReportItemPtr> items, double spacing);
// Children side by side, top-aligned, each offered its fixed width; a
// negative width takes the child's natural width, 0 shares what is left
// equally among such children.
ReportItemPtr reportRow(std::vector<std::pair<double, ReportItemPtr>> items, double spacing);
// A fixed-size drawing.
ReportItemPtr reportCanvas(QSizeF size, std::function<void(QPainter&, const QRectF&)> draw);
// A filled rectangle across the offered width.
ReportItemPtr reportRule(double height, QColor colour);
// An item inside a box of fixed width with an inset and a rounded grey fill.
ReportItemPtr reportTile(ReportItemPtr content, double width, double inset, double radius, QColor fill);
// An item at a fixed width whatever it is offered.
ReportItemPtr reportFixedWidth(ReportItemPtr content, double width);
// A widget laid out at the offered width, its height for that width, drawn
// through the painter (vector text). The item owns the widget.
ReportItemPtr reportWidget(std::unique_ptr<QWidget> widget);

// Key–value list: label left in the secondary colour, value right-aligned,
// regular 9 pt, spacing 2.
ReportItemPtr reportKV(const std::vector<std::pair<QString, QString>>& rows);
// Titled block: the title in semibold 10.5 pt in the accent colour, then the
// content, spacing 4.
ReportItemPtr reportBlock(const QString& title, ReportItemPtr content);
// Table without grid lines: a grey header row of bold 8 pt cells, body rows of
// wrapping 7.5 pt cells with every second row shaded. Column i takes
// widths[i], or the last width when the list is shorter.
ReportItemPtr reportTable(const std::vector<QString>& headers, const std::vector<std::vector<QString>>& rows,
                          const std::vector<double>& widths);
