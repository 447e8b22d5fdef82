/*
 * Lays out and paints the building blocks of a report page: text, columns, rows, tiles, tables and
 * embedded widgets. Each item works in two steps: layout() takes the offered width, fixes sizes
 * and offsets and returns the space needed, then draw() paints from those stored values at a given
 * corner. Containers own their children and pass both calls down, so layout() on the outermost
 * item must come before draw() and must be repeated when the width changes. Text is measured on
 * one shared 72 dpi device, which makes a layout unit one point. The factory functions at the end
 * assemble these items.
 */
#include "Kelvara/Report/ReportLayout.hpp"

#include "Kelvara/Common/Resources.hpp"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QString reportFamily()
{
    // The fonts are registered once, on the first call; later calls reuse the family name.
    static const QString family = [] {
        // The font files sit in the Qt resources, which have to be initialised before a ":/" path
        // can be opened.
        initKelvaraResources();
        QString name = QStringLiteral("DejaVu Sans");
        for (const char* file : {":/fonts/DejaVuSans.ttf", ":/fonts/DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            // A font that fails to load yields no families, so the preset name remains as the
            // fallback.
            if (!families.isEmpty()) name = families.first();
        }
        return name;
    }();
    return family;
}

// Lines of text laid out once on the measuring device and drawn from that
// layout, so the line breaks on the page are the measured ones.
class TextItem : public ReportItem {
public:
    TextItem(QString text, QFont font, QColor colour, bool wrap, Qt::Alignment alignment)
        : m_text(std::move(text)), m_font(std::move(font)), m_colour(std::move(colour)), m_wrap(wrap),
          m_alignment(alignment)
    {
        // QTextLayout handles a single paragraph and does not break at a newline; the line
        // separator forces a break inside it.
        m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    }

    QSizeF layout(double width) override
    {
        m_width = std::max(0.0, width);
        QString shown = m_text;
        if (!m_wrap) {
            // Elided with the same font and device as the layout, so the shortened text fits the
            // width measured below.
            const QFontMetricsF metrics(m_font, reportMeasureDevice());
            shown = metrics.elidedText(m_text, Qt::ElideRight, m_width);
        }
        // Built anew at each call, because an item may be laid out more than once; the last layout
        // is the one drawn.
        m_layout = std::make_unique<QTextLayout>(shown, m_font, reportMeasureDevice());
        QTextOption option;
        option.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        // Unwrapped lines get a huge width below, so right or centre alignment there would push
        // the text far off the page; they are shifted by hand instead.
        option.setAlignment(m_wrap ? m_alignment : Qt::AlignLeft);
        m_layout->setTextOption(option);
        double y = 0;
        double widest = 0;
        m_layout->beginLayout();
        // createLine() returns an invalid line once all the text is placed, which ends the loop.
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(m_wrap ? m_width : 1e6);
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        m_layout->endLayout();
        // Moves unwrapped lines as a block by the free width: text 40 wide in a width of 100
        // shifts by 60 when right-aligned and by 30 when centred.
        if (!m_wrap && (m_alignment & (Qt::AlignRight | Qt::AlignHCenter))) {
            const double free = std::max(0.0, m_width - widest);
            const double shift = (m_alignment & Qt::AlignRight) ? free : free / 2;
            for (int i = 0; i < m_layout->lineCount(); ++i) m_layout->lineAt(i).setPosition(QPointF(shift, m_layout->lineAt(i).y()));
        }
        // An empty wrapped text takes no space, while an empty unwrapped one keeps the height of a
        // line.
        if (m_text.isEmpty()) return {0, m_wrap ? 0.0 : QFontMetricsF(m_font, reportMeasureDevice()).height()};
        // Left-aligned unwrapped text reports its natural width, which RowItem uses for children
        // with a negative width; the other cases claim the full width.
        return {m_wrap || (m_alignment & (Qt::AlignRight | Qt::AlignHCenter)) ? m_width : std::min(widest, m_width), y};
    }

    void draw(QPainter& painter, QPointF topLeft) const override
    {
        if (!m_layout) return;
        painter.save();
        painter.setPen(m_colour);
        m_layout->draw(&painter, topLeft);
        painter.restore();
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_colour;
    bool m_wrap;
    Qt::Alignment m_alignment;
    double m_width = 0;
    std::unique_ptr<QTextLayout> m_layout;
};

// HTML text set through a QTextDocument, for passages that mix styles; it is rebuilt at each
// layout().
class RichTextItem : public ReportItem {
public:
    RichTextItem(QString html, QFont font, QColor colour) : m_html(std::move(html)), m_font(std::move(font)), m_colour(colour) {}

    QSizeF layout(double width) override
    {
        m_document = std::make_unique<QTextDocument>();
        // Set before the content, so the document measures at 72 dpi like the plain text items.
        m_document->documentLayout()->setPaintDevice(reportMeasureDevice());
        m_document->setDefaultFont(m_font);
        // QTextDocument adds a margin by default; zero keeps the text flush with its neighbours.
        m_document->setDocumentMargin(0);
        // The style sheet has to be in place before setHtml(), since it does not affect content
        // already loaded.
        m_document->setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(m_colour.name()));
        m_document->setHtml(QStringLiteral("<body>%1</body>").arg(m_html));
        // At least 1, because a negative text width means no limit to QTextDocument and would
        // switch wrapping off.
        m_document->setTextWidth(std::max(1.0, width));
        return {width, m_document->size().height()};
    }

    void draw(QPainter& painter, QPointF topLeft) const override
    {
        if (!m_document) return;
        painter.save();
        painter.translate(topLeft);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, m_colour);
        m_document->documentLayout()->draw(&painter, context);
        painter.restore();
    }

private:
    QString m_html;
    QFont m_font;
    QColor m_colour;
    std::unique_ptr<QTextDocument> m_document;
};

// Stacks items downwards, each offered the full width.
class ColumnItem : public ReportItem {
public:
    ColumnItem(std::vector<ReportItemPtr> items, double spacing) : m_items(std::move(items)), m_spacing(spacing) {}

    QSizeF layout(double width) override
    {
        m_offsets.clear();
        double y = 0;
        bool first = true;
        for (auto& item : m_items) {
            const QSizeF size = item->layout(width);
            // Spacing goes between items only: heights 10 and 20 with spacing 4 give offsets 0 and
            // 14 and a total of 34.
            if (!first) y += m_spacing;
            first = false;
            m_offsets.push_back(y);
            y += size.height();
        }
        return {width, y};
    }

    void draw(QPainter& painter, QPointF topLeft) const override
    {
        // Reads one offset for each item, so layout() must have run first.
        for (std::size_t i = 0; i < m_items.size(); ++i) m_items[i]->draw(painter, topLeft + QPointF(0, m_offsets[i]));
    }

private:
    std::vector<ReportItemPtr> m_items;
    double m_spacing;
    std::vector<double> m_offsets;
};

// Places items side by side, aligned at the top. For example, a width of 100 with spacing 8 and
// children given 30, -1 (20 wide by nature) and 0 leaves 100 - 16 - 30 - 20 = 34 for the last; the
// offsets are 0, 38 and 66.
class RowItem : public ReportItem {
public:
    RowItem(std::vector<std::pair<double, ReportItemPtr>> items, double spacing) : m_items(std::move(items)), m_spacing(spacing) {}

    QSizeF layout(double width) override
    {
        // Fixed widths first, then children at their natural width (a
        // negative width), then the rest shared by the children given 0.
        const double gaps = m_items.empty() ? 0 : m_spacing * static_cast<double>(m_items.size() - 1);
        std::vector<double> given(m_items.size(), 0.0);
        double used = gaps;
        int shared = 0;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].first > 0) {
                given[i] = m_items[i].first;
                used += given[i];
            } else if (m_items[i].first == 0) {
                ++shared;
            }
        }
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].first >= 0) continue;
            // This layout only measures. The child is capped at the space still free, so earlier
            // natural-width children are served before later ones.
            given[i] = std::min(std::max(0.0, width - used), m_items[i].second->layout(std::max(0.0, width - used)).width());
            used += given[i];
        }
        // Zero when the other children have used up the width, never negative.
        const double share = shared > 0 ? std::max(0.0, width - used) / shared : 0;
        m_offsets.clear();
        double x = 0;
        double height = 0;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].first == 0) given[i] = share;
            m_offsets.push_back(x);
            // The final layout at the settled width; it replaces the measuring one and is what
            // draw() paints.
            height = std::max(height, m_items[i].second->layout(given[i]).height());
            x += given[i] + m_spacing;
        }
        // Takes off the spacing added after the last child. Fixed widths that exceed the offered
        // width make the row report its true, larger width.
        return {std::max(width, x - m_spacing), height};
    }

    void draw(QPainter& painter, QPointF topLeft) const override
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) m_items[i].second->draw(painter, topLeft + QPointF(m_offsets[i], 0));
    }

private:
    std::vector<std::pair<double, ReportItemPtr>> m_items;
    double m_spacing;
    std::vector<double> m_offsets;
};

// A drawing of fixed size made by a callback; the offered width is ignored.
class CanvasItem : public ReportItem {
public:
    CanvasItem(QSizeF size, std::function<void(QPainter&, const QRectF&)> draw) : m_size(size), m_draw(std::move(draw)) {}
    QSizeF layout(double) override { return m_size; }
    void draw(QPainter& painter, QPointF topLeft) const override
    {
        if (!m_draw) return;
        // Saving and restoring keeps the callback's pens, brushes and transforms from reaching the
        // items drawn after it.
        painter.save();
        m_draw(painter, QRectF(topLeft, m_size));
        painter.restore();
    }

private:
    QSizeF m_size;
    std::function<void(QPainter&, const QRectF&)> m_draw;
};

class RuleItem : public ReportItem {
public:
    RuleItem(double height, QColor colour) : m_height(height), m_colour(colour) {}
    QSizeF layout(double width) override
    {
        // Remembered because draw() is given only a corner, not a width.
        m_width = width;
        return {width, m_height};
    }
    void draw(QPainter& painter, QPointF topLeft) const override { painter.fillRect(QRectF(topLeft, QSizeF(m_width, m_height)), m_colour); }

private:
    double m_height;
    QColor m_colour;
    double m_width = 0;
};

// Content on a rounded, filled background of fixed width.
class TileItem : public ReportItem {
public:
    TileItem(ReportItemPtr content, double width, double inset, double radius, QColor fill)
        : m_content(std::move(content)), m_width(width), m_inset(inset), m_radius(radius), m_fill(fill) {}
    QSizeF layout(double) override
    {
        // The inset counts on both sides: a tile 100 wide with inset 8 offers its content 84, and
        // content 30 high makes the tile 46 high.
        m_height = m_content->layout(std::max(0.0, m_width - 2 * m_inset)).height() + 2 * m_inset;
        return {m_width, m_height};
    }
    void draw(QPainter& painter, QPointF topLeft) const override
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(topLeft, QSizeF(m_width, m_height)), m_radius, m_radius);
        painter.fillPath(path, m_fill);
        painter.restore();
        // Drawn after the fill so that it lies on top, and after restore() so that the
        // antialiasing set for the tile does not carry over.
        m_content->draw(painter, topLeft + QPointF(m_inset, m_inset));
    }

private:
    ReportItemPtr m_content;
    double m_width, m_inset, m_radius;
    QColor m_fill;
    double m_height = 0;
};

// Holds its content to a set width whatever the parent offers, and reports that width even if the
// content is narrower.
class FixedWidthItem : public ReportItem {
public:
    FixedWidthItem(ReportItemPtr content, double width) : m_content(std::move(content)), m_width(width) {}
    QSizeF layout(double) override { return {m_width, m_content->layout(m_width).height()}; }
    void draw(QPainter& painter, QPointF topLeft) const override { m_content->draw(painter, topLeft); }

private:
    ReportItemPtr m_content;
    double m_width;
};

// Paints a live QWidget onto the page; the item owns the widget, which must not be null.
class WidgetItem : public ReportItem {
public:
    explicit WidgetItem(std::unique_ptr<QWidget> widget) : m_widget(std::move(widget))
    {
        // Lets Qt treat the widget as shown without a window appearing on the screen.
        m_widget->setAttribute(Qt::WA_DontShowOnScreen);
    }
    QSizeF layout(double width) override
    {
        const int w = std::max(1, static_cast<int>(std::lround(width)));
        m_widget->setFixedWidth(w);
        // Applies the new width at once; otherwise the layout would wait for the event loop and
        // the height asked for next could be out of date.
        if (m_widget->layout()) m_widget->layout()->activate();
        // -1 marks a widget whose height does not depend on its width; the size hint is used
        // instead.
        int h = m_widget->hasHeightForWidth() ? m_widget->heightForWidth(w) : -1;
        if (h <= 0) h = m_widget->sizeHint().height();
        m_widget->resize(w, std::max(1, h));
        // A second pass puts the children in place for the final height.
        if (m_widget->layout()) m_widget->layout()->activate();
        return {static_cast<double>(w), static_cast<double>(std::max(1, h))};
    }
    void draw(QPainter& painter, QPointF topLeft) const override
    {
        painter.save();
        painter.translate(topLeft);
        // Without the window background flag, the page behind the widget shows through.
        m_widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
    }

private:
    std::unique_ptr<QWidget> m_widget;
};

// One table row: cells at their column widths, each with its padding.
class TableRowItem : public ReportItem {
public:
    // `widths` needs an entry for each cell, as both loops index it by cell; columnWidths()
    // supplies exactly that many.
    TableRowItem(std::vector<ReportItemPtr> cells, std::vector<double> widths, double trailing, double vertical,
                 std::optional<QColor> background)
        : m_cells(std::move(cells)), m_widths(std::move(widths)), m_trailing(trailing), m_vertical(vertical),
          m_background(background) {}

    QSizeF layout(double) override
    {
        double height = 0;
        m_rowWidth = 0;
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            const double w = m_widths[i];
            // The trailing padding comes out of the cell's own width and keeps neighbouring
            // columns apart: a 40 wide column with 4 trailing gives its text 36.
            height = std::max(height, m_cells[i]->layout(std::max(0.0, w - m_trailing)).height());
            m_rowWidth += w;
        }
        m_height = height + 2 * m_vertical;
        return {m_rowWidth, m_height};
    }

    void draw(QPainter& painter, QPointF topLeft) const override
    {
        // Painted first and over the full row, paddings included, so the cells lie on an unbroken
        // band.
        if (m_background) painter.fillRect(QRectF(topLeft, QSizeF(m_rowWidth, m_height)), *m_background);
        double x = 0;
        for (std::size_t i = 0; i < m_cells.size(); ++i) {
            m_cells[i]->draw(painter, topLeft + QPointF(x, m_vertical));
            x += m_widths[i];
        }
    }

private:
    std::vector<ReportItemPtr> m_cells;
    std::vector<double> m_widths;
    double m_trailing, m_vertical;
    std::optional<QColor> m_background;
    double m_rowWidth = 0, m_height = 0;
};

std::vector<double> columnWidths(std::size_t count, const std::vector<double>& widths)
{
    std::vector<double> out;
    out.reserve(count);
    // The last width repeats for further columns: {60, 40} for four columns gives 60, 40, 40, 40.
    // The check for an empty list also keeps size() - 1 from wrapping round.
    for (std::size_t i = 0; i < count; ++i) out.push_back(widths.empty() ? 0.0 : widths[std::min(i, widths.size() - 1)]);
    return out;
}

} // namespace

QFont reportFont(double pointSize, QFont::Weight weight)
{
    QFont font(reportFamily());
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    // Hinting fits glyphs to a device's pixel grid; without it, text measured at 72 dpi keeps its
    // proportions on a finer device.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

QPaintDevice* reportMeasureDevice()
{
    // Created on first use and never deleted, because text layouts keep the pointer and may be
    // drawn much later.
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 2835 dots per metre times 0.0254 m is 72.009 dots per inch.
        image->setDotsPerMeterX(2835);  // 72 dpi, the PDF's point
        image->setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

QColor reportAccent() { return QColor::fromRgbF(0.1f, 0.35f, 0.6f); }
QColor reportSecondary() { return QColor(0x6e, 0x6e, 0x73); }
QColor reportGrey(double level)
{
    // QColor::fromRgbF() expects components from 0 to 1, so the level is clamped first.
    const float g = static_cast<float>(std::clamp(level, 0.0, 1.0));
    return QColor::fromRgbF(g, g, g);
}

ReportItemPtr reportText(QString text, QFont font, QColor colour, bool wrap, Qt::Alignment alignment)
{
    return std::make_unique<TextItem>(std::move(text), std::move(font), std::move(colour), wrap, alignment);
}

ReportItemPtr reportRichText(QString html, QFont font, QColor colour)
{
    return std::make_unique<RichTextItem>(std::move(html), std::move(font), std::move(colour));
}

ReportItemPtr reportColumn(std::vector<ReportItemPtr> items, double spacing)
{
    return std::make_unique<ColumnItem>(std::move(items), spacing);
}

ReportItemPtr reportRow(std::vector<std::pair<double, ReportItemPtr>> items, double spacing)
{
    return std::make_unique<RowItem>(std::move(items), spacing);
}

ReportItemPtr reportCanvas(QSizeF size, std::function<void(QPainter&, const QRectF&)> draw)
{
    return std::make_unique<CanvasItem>(size, std::move(draw));
}

ReportItemPtr reportRule(double height, QColor colour) { return std::make_unique<RuleItem>(height, colour); }

ReportItemPtr reportTile(ReportItemPtr content, double width, double inset, double radius, QColor fill)
{
    return std::make_unique<TileItem>(std::move(content), width, inset, radius, fill);
}

ReportItemPtr reportFixedWidth(ReportItemPtr content, double width)
{
    return std::make_unique<FixedWidthItem>(std::move(content), width);
}

ReportItemPtr reportWidget(std::unique_ptr<QWidget> widget) { return std::make_unique<WidgetItem>(std::move(widget)); }

ReportItemPtr reportKV(const std::vector<std::pair<QString, QString>>& rows)
{
    std::vector<ReportItemPtr> lines;
    for (const auto& [label, value] : rows) {
        std::vector<std::pair<double, ReportItemPtr>> cells;
        // The -1 gives the label its natural width, and the 0 below gives the value all that is
        // left, right-aligned. A value too long for that space is elided.
        cells.emplace_back(-1.0, reportText(label, reportFont(9), reportSecondary(), false));
        cells.emplace_back(0.0, reportText(value, reportFont(9), Qt::black, false, Qt::AlignRight));
        lines.push_back(reportRow(std::move(cells), 8));
    }
    return reportColumn(std::move(lines), 2);
}

ReportItemPtr reportBlock(const QString& title, ReportItemPtr content)
{
    std::vector<ReportItemPtr> items;
    items.push_back(reportText(title, reportFont(10.5, QFont::DemiBold), reportAccent()));
    items.push_back(std::move(content));
    return reportColumn(std::move(items), 4);
}

ReportItemPtr reportTable(const std::vector<QString>& headers, const std::vector<std::vector<QString>>& rows,
                          const std::vector<double>& widths)
{
    std::vector<ReportItemPtr> lines;
    std::vector<ReportItemPtr> headerCells;
    for (const QString& header : headers) headerCells.push_back(reportText(header, reportFont(8, QFont::Bold)));
    // Header and body rows draw their widths from the same list, which is what keeps the columns
    // in line, since each row is laid out on its own.
    lines.push_back(std::make_unique<TableRowItem>(std::move(headerCells), columnWidths(headers.size(), widths), 4, 3,
                                                   reportGrey(0.9)));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<ReportItemPtr> cells;
        for (const QString& cell : rows[i]) cells.push_back(reportText(cell, reportFont(7.5)));
        std::optional<QColor> shade;
        // Shades the second, fourth and further even rows, counted from the first body row.
        if (i % 2 == 1) shade = reportGrey(0.96);
        // Sized by this row's own cell count, so a row with fewer cells ends early, and so does
        // its shading.
        lines.push_back(std::make_unique<TableRowItem>(std::move(cells), columnWidths(rows[i].size(), widths), 4, 2, shade));
    }
    // No spacing, so the shaded bands meet; the vertical padding inside the rows separates the
    // text.
    return reportColumn(std::move(lines), 0);
}
