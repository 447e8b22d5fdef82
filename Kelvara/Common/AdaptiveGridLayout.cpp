/*
 * Places items row by row in equal columns whose number follows from the width on offer. One
 * routine, arrange, does both the measuring and the placing, so the height reported for a width
 * agrees with the rows later laid out at that width. The layout owns its items from addItem until
 * takeAt hands them back, and the destructor deletes those still held.
 */
#include "Kelvara/Common/AdaptiveGridLayout.hpp"

#include <algorithm>
#include <cmath>

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, bool alignTop,
                                       QWidget* parent)
    : QLayout(parent)
    , m_minimumColumnWidth(minimumColumnWidth)
    , m_columnSpacing(columnSpacing)
    , m_rowSpacing(rowSpacing)
    , m_alignTop(alignTop)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

int AdaptiveGridLayout::columnCount(int width) const
{
    // n columns need n widths but only n - 1 gaps, so one gap is added to the width before
    // dividing: with minimum 200 and spacing 10, 620 gives 630 / 210 = 3 columns and 619 gives 2.
    // The lower bound of 1 matters because arrange steps by this number and would never end at
    // zero.
    return std::max(1, (width + m_columnSpacing) / (m_minimumColumnWidth + m_columnSpacing));
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { m_items.append(item); }
int AdaptiveGridLayout::count() const { return static_cast<int>(m_items.size()); }
QLayoutItem* AdaptiveGridLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations AdaptiveGridLayout::expandingDirections() const { return Qt::Horizontal; }
bool AdaptiveGridLayout::hasHeightForWidth() const { return true; }

int AdaptiveGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = m_minimumColumnWidth + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize AdaptiveGridLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    return {m_minimumColumnWidth + m.left() + m.right(), 0};
}

void AdaptiveGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int columns = columnCount(area.width());
    // Kept fractional so that rounding does not add up across a row: 3 columns in 640 with spacing
    // 10 are 206.67 wide, cells take 206, and they start at 0, 217 and 433.
    const double columnWidth =
        std::max(0.0, (area.width() - (columns - 1) * m_columnSpacing) / static_cast<double>(columns));
    const int cellWidth = static_cast<int>(std::floor(columnWidth));

    auto itemHeight = [cellWidth](QLayoutItem* item) {
        return item->hasHeightForWidth() ? item->heightForWidth(cellWidth) : item->sizeHint().height();
    };

    int y = area.top();
    for (int first = 0; first < count(); first += columns) {
        const int last = std::min<int>(count(), first + columns);
        int rowHeight = 0;
        for (int i = first; i < last; ++i) rowHeight = std::max(rowHeight, itemHeight(m_items[i]));
        if (apply) {
            for (int i = first; i < last; ++i) {
                const int x = area.left() + static_cast<int>(std::lround((i - first) * (columnWidth + m_columnSpacing)));
                const int height = m_alignTop ? itemHeight(m_items[i]) : rowHeight;
                m_items[i]->setGeometry(QRect(x, y, cellWidth, height));
            }
        }
        y += rowHeight;
        // No spacing follows the last row, so an empty layout measures just its margins.
        if (last < count()) y += m_rowSpacing;
    }
    return y - area.top() + m.top() + m.bottom();
}
