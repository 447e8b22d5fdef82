#pragma once
// A layout of adaptive columns, shared by the pages that set out boxes side
// by side when the width allows and one above the other when it does not.
#include <QLayout>
#include <QList>

// A vertical grid of adaptive columns: as many columns as fit at
// `minimumColumnWidth` each, sharing the width equally; items fill the rows
// from the leading edge. With `alignTop` each item keeps its own height at
// the top of its row, otherwise it fills the row's height.
class AdaptiveGridLayout : public QLayout {
public:
    AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, bool alignTop,
                       QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    // Columns at a content width (margins excluded).
    int columnCount(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_minimumColumnWidth;
    int m_columnSpacing;
    int m_rowSpacing;
    bool m_alignTop;
};
