/*
 * Draws the loss breakdown of a turbine design as horizontal bars, with an energy balance line and
 * a note below. setDesign copies the losses into the view, sizes the chart to their number and
 * rewrites both texts. The chart widget keeps a pointer to that copy and hands it to the static
 * paintChart on each repaint, so the drawing code depends only on its arguments. Fractions of the
 * isentropic drop become percent when drawn.
 */
#include "Kelvara/Expander/LossesView.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <fmt/format.h>

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor lossColour(240, 130, 0);
const QColor recoveryColour(40, 160, 60);

// A step of 1, 2 or 5 × 10ⁿ giving about five ticks over the span.
double tickStep(double span)
{
    // For a span of 23, raw is 4.6 and the magnitude 1, so 1 and 2 are too small and the step is
    // 5.
    const double raw = span / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * magnitude >= raw) return m * magnitude;
    }
    return 10 * magnitude;
}

QString tickText(double value, double step)
{
    // Just enough decimals to tell neighbouring ticks apart: a step of 5 needs none, 0.5 needs one
    // and 0.05 needs two.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    return QString::fromStdString(fmt::format("{:.{}f}", value, decimals));
}

class LossChart : public QWidget {
public:
    explicit LossChart(const std::vector<LossItem>* losses) : m_losses(losses) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        LossesView::paintChart(painter, QRectF(rect()), *m_losses, palette().color(QPalette::WindowText),
                               secondaryTextColor(palette()));
    }

private:
    // Points at the view's own list, which setDesign assigns in place, so the pointer stays valid
    // and a repaint sees the new losses.
    const std::vector<LossItem>* m_losses;
};

} // namespace

std::pair<double, double> LossesView::domain(const std::vector<LossItem>& losses)
{
    if (losses.empty()) return {0, 1};
    double smallest = losses.front().fraction;
    double largest = losses.front().fraction;
    for (const LossItem& l : losses) {
        smallest = std::min(smallest, l.fraction);
        largest = std::max(largest, l.fraction);
    }
    return {std::min(0.0, 1.3 * 100 * smallest), std::max(1.0, 1.25 * 100 * largest)};
}

// Recoveries are negative and lower the sum. With losses of 16 % and shaft work of 85 % the total
// reads 101 %, the excess being the reheat that the note explains.
QString LossesView::balanceLine(const TurbineDesign& d)
{
    double sum = 0;
    for (const LossItem& l : d.losses) sum += l.fraction;
    return QStringLiteral("Isentropic drop %1 kJ/kg (total-to-static). Losses %2 % + shaft work %3 % = %4 %.")
        .arg(fixedText(d.dhIsTS / 1000, 2), fixedText(sum * 100, 1), fixedText(d.etaTS * 100, 1),
             fixedText((d.etaTS + sum) * 100, 1));
}

QString LossesView::note(const TurbineDesign& d)
{
    return QStringLiteral("Disk friction is charged to the shaft (dense CO₂ makes it significant). In multi-stage "
                          "machines the reheat of earlier-stage losses is partly recovered downstream; the balance "
                          "line shows it. Loss multiplier ")
           + fixedText(d.inputs.lossMultiplier, 2) + QStringLiteral(".");
}

void LossesView::paintChart(QPainter& painter, const QRectF& rect, const std::vector<LossItem>& losses,
                            const QColor& primary, const QColor& secondary)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont caption = textFont(TextStyle::caption);
    const QFontMetricsF metrics(caption, painter.device());
    painter.setFont(caption);

    double nameWidth = 0;
    for (const LossItem& l : losses) nameWidth = std::max(nameWidth, metrics.horizontalAdvance(qtext(l.name)));
    // Long names may take at most 40 % of the width, so a 300 wide chart leaves them 120. Longer
    // ones are elided when the rows are drawn.
    nameWidth = std::min(nameWidth + 10, rect.width() * 0.4);
    const double valueRoom = metrics.horizontalAdvance(QStringLiteral("-00.0 %")) + 8;
    // The height follows from the number of losses at 34 per row, not from the rectangle, and the
    // bar loop uses the same pitch. The floor of 10 keeps a usable plot in a very narrow widget.
    const QRectF plot(rect.left() + nameWidth, rect.top() + 8, std::max(10.0, rect.width() - nameWidth - valueRoom),
                      34.0 * static_cast<double>(losses.size()));
    const auto [lo, hi] = domain(losses);
    auto x = [&](double percent) { return plot.left() + (percent - lo) / (hi - lo) * plot.width(); };

    // Grid and ticks.
    const double step = tickStep(hi - lo);
    const QColor grid = [&] {
        QColor c = secondary;
        c.setAlphaF(0.25f);
        return c;
    }();
    const double axisY = plot.bottom();
    // Starts at the first multiple of the step inside the range: from -1.3 to 10 with a step of 5
    // the ticks are 0, 5 and 10. The small tolerance keeps the last tick when rounding pushes it
    // just past the end.
    for (double t = std::ceil(lo / step) * step; t <= hi + 1e-9; t += step) {
        const double tx = x(t);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(tx, plot.top()), QPointF(tx, axisY));
        painter.setPen(secondary);
        // Rounding can leave a tiny or negative zero here, which would print as "-0".
        const QString label = tickText(std::fabs(t) < step * 1e-6 ? 0.0 : t, step);
        const double w = metrics.horizontalAdvance(label);
        painter.drawText(QPointF(tx - w / 2, axisY + 4 + metrics.ascent()), label);
    }
    painter.setPen(QPen(secondary, 1));
    painter.drawLine(QPointF(plot.left(), axisY), QPointF(plot.right(), axisY));
    const QString title = QStringLiteral("Share of the isentropic enthalpy drop, %");
    painter.drawText(QPointF(plot.center().x() - metrics.horizontalAdvance(title) / 2,
                             axisY + 6 + metrics.height() + metrics.ascent()),
                     title);

    for (std::size_t i = 0; i < losses.size(); ++i) {
        const LossItem& l = losses[i];
        const double rowTop = plot.top() + 34.0 * static_cast<double>(i);
        const double centre = rowTop + 17;
        const double value = l.fraction * 100;
        const double x0 = x(0);
        // Bars run from zero, to the left for negative values. A value that is not finite gets a
        // bar of no width.
        const double x1 = std::isfinite(value) ? x(std::clamp(value, lo, hi)) : x0;
        const QRectF bar(QPointF(std::min(x0, x1), centre - 10), QPointF(std::max(x0, x1), centre + 10));
        // The sign of the enthalpy change picks the colour, while the fraction sets the length.
        painter.fillRect(bar, l.dh < 0 ? recoveryColour : lossColour);
        painter.setPen(primary);
        const QString name = metrics.elidedText(qtext(l.name), Qt::ElideRight, nameWidth - 8);
        painter.drawText(QPointF(rect.left(), centre + (metrics.ascent() - metrics.descent()) / 2), name);
        const QString text = fixedText(value, 1) + QStringLiteral(" %");
        // Follows the bar's right end, which for a negative value is the zero line.
        painter.drawText(QPointF(bar.right() + 4, centre + (metrics.ascent() - metrics.descent()) / 2), text);
    }
    painter.restore();
}

LossesView::LossesView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    m_chart = new LossChart(&m_losses);
    m_chart->setObjectName(QStringLiteral("lossChart"));
    // The height is fixed by setDesign, so only the width follows the window. The stretch at the
    // end of the column takes the spare height.
    m_chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_balance = new QLabel;
    m_balance->setObjectName(QStringLiteral("balanceLine"));
    m_balance->setWordWrap(true);
    applyTextStyle(m_balance, TextStyle::callout);
    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("lossNote"));
    m_note->setWordWrap(true);
    applyTextStyle(m_note, TextStyle::callout);
    applySecondaryForeground(m_note);
    column->addWidget(m_chart);
    column->addWidget(m_balance);
    column->addWidget(m_note);
    column->addStretch(1);
}

void LossesView::setDesign(const TurbineDesign& design)
{
    // The copy comes first because the chart height and the repaint both depend on it.
    m_losses = design.losses;
    m_chart->setFixedHeight(chartHeight(m_losses.size()));
    m_chart->update();
    m_balance->setText(balanceLine(design));
    m_note->setText(note(design));
}

QString LossesView::balanceText() const { return m_balance->text(); }
QString LossesView::noteText() const { return m_note->text(); }
