/*
 * Draws each list row in two passes: the style paints the row with its text taken out, which
 * leaves the background, selection and focus to it, and then both texts are painted by hand on
 * top. Painting and measuring break the second text with the same helper, caption font and line
 * limit, so the height asked for in sizeHint() is the height paint() fills when both work with the
 * same text width. A change to the margins, the fonts or the gap therefore has to reach both
 * methods.
 */
#include "Kelvara/Projects/TwoLineItemDelegate.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 4;

// Lines of `text` broken to `width`, at most `maxLines`, the last one cut
// with "…" when the text goes on.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0) return lines;
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just what the layout put on
        // it, so that elidedText() can tell whether anything is left over: a rest that fits comes
        // back without "…". Line breaks in the rest become spaces through simplified().
        if (lines.size() + 1 == maxLines) {
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

TwoLineItemDelegate::TwoLineItemDelegate(int secondLines, int gap, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_secondLines(secondLines)
    , m_gap(gap)
{
}

void TwoLineItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    const QString first = base.text;
    const QString second = index.data(secondLineRole).toString();
    // The text is kept in `first` and then removed, otherwise the style would paint it a second
    // time under the two lines.
    base.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor secondary = selected ? primary : secondaryTextColor(option.palette);
    const QRect area = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);

    painter->save();
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    painter->setFont(bold);
    painter->setPen(primary);
    painter->drawText(QRect(area.left(), area.top(), area.width(), boldMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      boldMetrics.elidedText(first, Qt::ElideRight, area.width()));
    const QFont caption = textFont(TextStyle::caption);
    const QFontMetrics captionMetrics(caption);
    painter->setFont(caption);
    painter->setPen(secondary);
    int y = area.top() + boldMetrics.height() + m_gap;
    for (const QString& line : wrappedLines(second, caption, area.width(), m_secondLines)) {
        painter->drawText(QRect(area.left(), y, area.width(), captionMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += captionMetrics.height();
    }
    painter->restore();
}

QSize TwoLineItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QFont bold = option.font;
    bold.setBold(true);
    const QFont caption = textFont(TextStyle::caption);
    const QString second = index.data(secondLineRole).toString();
    int lines = 0;
    if (!second.isEmpty()) {
        // A row without a width yet is measured as if 260 were free for the text; a row 200 wide
        // leaves 188 after both side margins.
        const int width = option.rect.width() > 0 ? option.rect.width() - 2 * horizontalPadding : 260;
        lines = static_cast<int>(wrappedLines(second, caption, width, m_secondLines).size());
    }
    // The gap counts only when there is a second text. With a bold height of 17, a caption height
    // of 14, a gap of 2 and two lines this gives 17 + 2 + 28 = 47, and 55 with the margins.
    const int height = QFontMetrics(bold).height() + (lines > 0 ? m_gap + lines * QFontMetrics(caption).height() : 0);
    return {option.rect.width() > 0 ? option.rect.width() : 260, height + 2 * verticalPadding};
}
