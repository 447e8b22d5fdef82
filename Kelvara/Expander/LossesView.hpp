#pragma once
// The "Losses" tab: each loss as a horizontal bar of its share of the
// total-to-static isentropic drop (recoveries green, to the left of zero),
// the balance line that adds losses and shaft work up to the whole drop, and
// the note on disk friction, reheat and the loss multiplier.
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QLabel;
class QPainter;
class QRectF;

class LossesView : public QWidget {
    Q_OBJECT
public:
    // Horizontal domain in per cent: min(0, 1.3 × smallest), max(1, 1.25 × largest).
    static std::pair<double, double> domain(const std::vector<LossItem>& losses);
    static QString balanceLine(const TurbineDesign& design);
    static QString note(const TurbineDesign& design);
    // 34 points per loss plus 60.
    static int chartHeight(std::size_t lossCount) { return 34 * static_cast<int>(lossCount) + 60; }

    // The bar chart into `rect` (any paint device).
    static void paintChart(QPainter& painter, const QRectF& rect, const std::vector<LossItem>& losses,
                           const QColor& primary, const QColor& secondary);

    explicit LossesView(QWidget* parent = nullptr);
    void setDesign(const TurbineDesign& design);

    QString balanceText() const;
    QString noteText() const;
    QWidget* chart() const { return m_chart; }

private:
    std::vector<LossItem> m_losses;
    QWidget* m_chart = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_note = nullptr;
};
