/*
 * Lays out one-page sheets from stacked blocks: a block paints at a point and returns the height
 * it used, which the caller adds to y to place the next one. With a null painter the same code
 * only measures. The PDF export and DatasheetView both call a sheet once without a painter to
 * learn its height, size the page or widget from it, then call it again at the same width to
 * paint. Layout must therefore not depend on whether a painter is present, or the measured height
 * would no longer match the drawing.
 */
#include "Kelvara/Common/DatasheetParts.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/MeridionalSketch.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/SinglePagePDF.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace DatasheetParts {

namespace {

constexpr double rowSpacing = 8;     // between label and value
constexpr double sectionLineGap = 3;
constexpr double figureHeight = 240;
constexpr double figureGap = 12;
constexpr int wrap = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

QFontMetricsF metrics(const QFont& f) { return QFontMetricsF(f); }

// Height of the wrapped text. Empty text still takes one line, so a row without a value or label
// keeps its place. The 1e6 box height leaves the width as the only limit on wrapping.
double textHeight(const QString& text, const QFont& f, double width)
{
    if (text.isEmpty()) return metrics(f).height();
    return metrics(f).boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), wrap, text).height();
}

void drawText(QPainter* painter, const QRectF& rect, int flags, const QString& text, const QFont& f, const QColor& c)
{
    // Measuring passes arrive here with a null painter; the callers take their heights from font
    // metrics, not from the drawing.
    if (!painter) return;
    painter->setFont(f);
    painter->setPen(c);
    painter->drawText(rect, flags, text);
}

} // namespace

QFont font(Style style)
{
    QFont f = QApplication::font();
    // Unhinted glyphs keep nearly the same proportions at different resolutions, which helps lines
    // break alike on screen and in the PDF.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setWeight(QFont::Normal);
    switch (style) {
    case Style::caption: f.setPixelSize(10); break;
    case Style::captionBold: f.setPixelSize(10); f.setWeight(QFont::Bold); break;
    case Style::callout: f.setPixelSize(11); break;
    case Style::body: f.setPixelSize(12); break;
    case Style::headline: f.setPixelSize(12); f.setWeight(QFont::DemiBold); break;
    case Style::title2: f.setPixelSize(18); f.setWeight(QFont::Bold); break;
    }
    return f;
}

double paragraph(QPainter* painter, QPointF at, double width, const QString& text, const QFont& f, const QColor& colour)
{
    const double h = textHeight(text, f, width);
    drawText(painter, QRectF(at, QSizeF(width, h)), wrap, text, f, colour);
    return h;
}

double datasheetRow(QPainter* painter, QPointF at, double width, const Row& row)
{
    const QFont f = font(Style::callout);
    // The value takes its natural width, plus 1 so that rounding does not wrap it, but at most 60%
    // of the row. In a column 365 wide, a value 300 wide gets min(301, 219) = 219 and wraps,
    // leaving the label 365 - 219 - 8 = 138.
    const double valueWidth = std::min(metrics(f).horizontalAdvance(row.value) + 1, width * 0.6);
    const double labelWidth = std::max(1.0, width - valueWidth - rowSpacing);
    const double labelHeight = textHeight(row.label, f, labelWidth);
    const double valueHeight = textHeight(row.value, f, valueWidth);
    const double h = std::max(labelHeight, valueHeight);
    drawText(painter, QRectF(at.x(), at.y() + (h - labelHeight) / 2, labelWidth, labelHeight), wrap, row.label, f,
             secondaryColour);
    drawText(painter, QRectF(at.x() + width - valueWidth, at.y() + (h - valueHeight) / 2, valueWidth, valueHeight),
             Qt::TextWordWrap | Qt::AlignRight | Qt::AlignTop, row.value, f, primaryColour);
    return h;
}

double datasheetSection(QPainter* painter, QPointF at, double width, const Section& section)
{
    double y = at.y();
    y += paragraph(painter, QPointF(at.x(), y), width, section.title, font(Style::headline), primaryColour);
    for (const Row& row : section.rows) y += sectionLineGap + datasheetRow(painter, QPointF(at.x(), y), width, row);
    return y - at.y();
}

double datasheetHeader(QPainter* painter, QPointF at, double width, const QString& title, const QString& subtitle,
                       const QDate& date)
{
    const QFont maker = font(Style::captionBold);
    const QFont dateFont = font(Style::body);
    const QString dateText = abbreviatedDate(date);
    const double dateWidth = metrics(dateFont).horizontalAdvance(dateText) + 1;
    // Maker line, title and subtitle all wrap within this width, which keeps them 16 clear of the
    // date.
    const double left = std::max(1.0, width - dateWidth - 16);
    double y = at.y();
    const double makerHeight = paragraph(painter, QPointF(at.x(), y), left, QStringLiteral("BRENMOOR LLC"), maker,
                                         secondaryColour);
    // The date stands on the first line's baseline.
    const double baseline = y + metrics(maker).ascent();
    if (painter) {
        painter->setFont(dateFont);
        painter->setPen(secondaryColour);
        painter->drawText(QPointF(at.x() + width - dateWidth, baseline), dateText);
    }
    y += makerHeight + 3;
    y += paragraph(painter, QPointF(at.x(), y), left, title, font(Style::title2), primaryColour) + 3;
    y += paragraph(painter, QPointF(at.x(), y), left, subtitle, font(Style::body), secondaryColour);
    return y - at.y();
}

double datasheetFigureRow(QPainter* painter, QPointF at, double width, const std::vector<ProfileLine>& profile,
                          const std::optional<QImage>& image, UnitSystem units)
{
    double imageWidth = 0;
    if (image && !image->isNull() && image->height() > 0) {
        // The image takes the width its aspect gives at full height, but no more than half the
        // row. At width 760 an image of 1600 x 900 would need 426.7 and is held to (760 - 12) / 2
        // = 374, the same as the sketch. It is then drawn 374 x 210.4, centred in the 240 high
        // box.
        imageWidth = std::min(figureHeight * image->width() / image->height(), (width - figureGap) / 2);
    }
    const double sketchWidth = imageWidth > 0 ? width - figureGap - imageWidth : width;
    if (painter) {
        MeridionalSketch::draw(*painter, QRectF(at.x(), at.y(), sketchWidth, figureHeight), profile, primaryColour,
                               secondaryColour, font(Style::caption), units);
        if (imageWidth > 0) {
            // Scaled to fit, aspect kept, centred in its box.
            const QSizeF fitted = QSizeF(image->size()).scaled(QSizeF(imageWidth, figureHeight), Qt::KeepAspectRatio);
            const QRectF box(at.x() + width - imageWidth, at.y(), imageWidth, figureHeight);
            const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, *image);
        }
    }
    return figureHeight;
}

double datasheetWarningLine(QPainter* painter, QPointF at, double width, const QString& warning)
{
    return paragraph(painter, at, width, QStringLiteral("\u26A0\uFE0E ") + warning, font(Style::callout), warningColour);
}

std::vector<Row> dimensionRows(const std::vector<GeometryItem>& items, UnitSystem units)
{
    std::vector<Row> rows;
    for (std::size_t i = 0; i < items.size() && i < maximumDimensionRows; ++i)
        rows.push_back({qtext(items[i].group) + QStringLiteral(": ") + qtext(items[i].name), valueText(items[i], units)});
    return rows;
}

std::vector<Row> checkRows(const std::vector<MechanicalCheck>& checks, UnitSystem units)
{
    std::vector<Row> rows;
    for (const MechanicalCheck& check : checks)
        rows.push_back({(check.ok ? QStringLiteral("✓ ") : QStringLiteral("\u26A0\uFE0E ")) + qtext(check.name),
                        qtext(check.valueIn(units))});
    return rows;
}

double machineSheet(QPainter* painter, const MachineSheet& sheet, double width)
{
    double y = 0;
    y += datasheetHeader(painter, QPointF(0, y), width, sheet.title, sheet.subtitle, sheet.date) + blockSpacing;
    // Only the painting is conditional; the divider's height is added to y below in both passes.
    // The 0.5 offset centres the 1 wide line within its own row of units, so it does not straddle
    // two.
    if (painter) {
        painter->setPen(QPen(QColor(200, 200, 204), 1));
        painter->drawLine(QPointF(0, y + 0.5), QPointF(width, y + 0.5));
    }
    y += 1 + blockSpacing;
    const double column = (width - 30) / 2;
    const double left = datasheetSection(painter, QPointF(0, y), column, sheet.left);
    const double right = datasheetSection(painter, QPointF(column + 30, y), column, sheet.right);
    // Both sections start at the same y, so the taller one decides where the figure row begins.
    y += std::max(left, right) + blockSpacing;
    y += datasheetFigureRow(painter, QPointF(0, y), width, sheet.profile, sheet.image, sheet.units) + blockSpacing;
    y += datasheetSection(painter, QPointF(0, y), width, {QStringLiteral("Main dimensions"), sheet.dimensions}) + blockSpacing;
    y += datasheetSection(painter, QPointF(0, y), width, {sheet.checksTitle, sheet.checks}) + blockSpacing;
    if (sheet.note) y += paragraph(painter, QPointF(0, y), width, *sheet.note, font(Style::callout), primaryColour) + blockSpacing;
    for (const QString& warning : sheet.warnings) y += datasheetWarningLine(painter, QPointF(0, y), width, warning) + blockSpacing;
    y += paragraph(painter, QPointF(0, y), width, sheet.footnote, font(Style::caption), secondaryColour);
    // The small subtraction absorbs floating-point noise from the many additions: a sum of
    // 900.0000000001 gives 900 and not 901, while 900.2 still gives 901.
    return std::ceil(y - 1e-9);
}

// Returns nothing both after a cancelled dialog and after a successful write; a returned text
// means the write failed.
std::optional<QString> exportDatasheetPDF(QWidget* parent, const QString& suggestedName,
                                          const std::function<SheetPainter()>& buildSheet)
{
    const std::optional<QString> path = chooseSaveLocation(parent, {suggestedName, QStringLiteral("PDF document (*.pdf)")});
    if (!path) return std::nullopt;
    const SheetPainter sheet = buildSheet();
    // The page size has to be known before the page is written, so the sheet is measured first. A
    // sheet 1000 high gives a page of 816 x 1056, the margin of 28 being added on both sides.
    const double height = sheet(nullptr, sheetWidth);
    QString error;
    const bool written = writeSinglePagePDF(
        [&](QPainter& painter) {
            // The white background is filled before the origin moves, so that it covers the
            // margins too; after the translation the sheet can paint from (0, 0).
            painter.fillRect(QRectF(0, 0, sheetWidth + 2 * pageMargin, height + 2 * pageMargin), Qt::white);
            painter.translate(pageMargin, pageMargin);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            sheet(&painter, sheetWidth);
        },
        *path, sheetWidth + 2 * pageMargin, height + 2 * pageMargin, &error);
    if (written) return std::nullopt;
    return saveFailureMessage(*path, error);
}

} // namespace DatasheetParts

DatasheetView::DatasheetView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The function is kept and called again on each repaint, so whatever it captures must stay valid
// as long as the view holds it. An empty function gives a height of 0. The height is measured at
// the width paintEvent uses, and rounding it up keeps the last line from being cut.
void DatasheetView::setSheet(DatasheetParts::SheetPainter sheet)
{
    m_sheet = std::move(sheet);
    m_height = m_sheet ? m_sheet(nullptr, DatasheetParts::sheetWidth) : 0;
    setFixedSize(static_cast<int>(DatasheetParts::sheetWidth), static_cast<int>(std::ceil(m_height)));
    update();
}

QSize DatasheetView::sizeHint() const
{
    return {static_cast<int>(DatasheetParts::sheetWidth), static_cast<int>(std::ceil(m_height))};
}

void DatasheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_sheet) m_sheet(&painter, DatasheetParts::sheetWidth);
}
