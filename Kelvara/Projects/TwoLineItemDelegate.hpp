#pragma once
// List rows of the projects page: a bold first line (the item's display
// text) and under it a second line in the caption font and the secondary
// colour (the item's `secondLineRole` text), both painted as plain text, so
// names from imported files never turn into markup.
#include <QStyledItemDelegate>

class TwoLineItemDelegate : public QStyledItemDelegate {
public:
    static constexpr int secondLineRole = Qt::UserRole + 20;

    // `secondLines`: how many lines the second text may take before it is
    // cut with "…"; `gap`: points between the two lines.
    explicit TwoLineItemDelegate(int secondLines, int gap, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_secondLines;
    int m_gap;
};
