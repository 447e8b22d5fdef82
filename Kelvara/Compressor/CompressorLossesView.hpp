#pragma once
// The "Losses" tab of the compressor page: one bar per loss of the design
// point as a share of the shaft work input (internal losses orange,
// parasitic ones purple), the balance of work input against delivered
// isentropic work and losses, and what the two colours mean.
#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;

// The bar chart, painted on any device.
class CompressorLossChart : public QWidget {
    Q_OBJECT
public:
    static inline const QColor internalColour{255, 149, 0};
    static inline const QColor parasiticColour{175, 82, 222};

    explicit CompressorLossChart(QWidget* parent = nullptr);
    void setLosses(std::vector<LossItem> losses);
    const std::vector<LossItem>& losses() const { return m_losses; }

    // The end of the share axis in per cent: the larger of 1 and 125 × the
    // largest share; 1 without losses.
    static double axisEnd(const std::vector<LossItem>& losses);
    // 30 points a loss and 60 more.
    static int chartHeight(std::size_t lossCount);
    // Purple for a name containing the lower-case "parasitic".
    static QColor barColour(const std::string& name);

    void paint(QPainter& painter, const QRectF& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<LossItem> m_losses;
};

class CompressorLossesView : public QWidget {
    Q_OBJECT
public:
    static inline const QString explanation = QStringLiteral(
        "Internal losses (orange) reduce the pressure rise; parasitic losses (purple: recirculation, leakage, disk "
        "friction) add shaft work without adding pressure.");

    explicit CompressorLossesView(QWidget* parent = nullptr);
    void setDesign(const CompressorDesign& d);

    // "Work input … kJ/kg (Euler … + parasitic …). Isentropic work delivered
    // … % + losses … % = … %." The shares are summed as they are.
    static QString balanceLine(const CompressorDesign& d);

    CompressorLossChart* chart() const { return m_chart; }
    QLabel* balance() const { return m_balance; }

private:
    CompressorLossChart* m_chart = nullptr;
    QLabel* m_balance = nullptr;
};
