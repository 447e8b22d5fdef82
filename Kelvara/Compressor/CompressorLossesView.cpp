/*
 * Draws the losses of a design point as horizontal bars and states the work balance beneath them
 * in a sentence. setDesign hands the losses to the chart, which stores them, fixes its height by
 * their number and asks for a repaint; then it sets the balance text. Painting derives the layout
 * from the stored list each time: the name column from the widest name, the axis end from the
 * largest share and the tick step from the axis end.
 */
#include "Kelvara/Compressor/CompressorLossesView.hpp"

#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Common/DisplayText.hpp"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {


// Tick step of the share axis: 1, 2 or 5 times a power of ten, at most
// about six ticks.
double tickStep(double end)
{
    // With end = 5 the rough step is 0.83 and the decade 0.1; 0.1, 0.2 and 0.5 are too small, so
    // the last return gives 1. The logarithm needs a positive end, which axisEnd ensures by
    // returning at least 1.
    const double rough = end / 6;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * decade >= rough) return factor * decade;
    return 10 * decade;
}

} // namespace

CompressorLossChart::CompressorLossChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lossChart"));
    setFixedHeight(chartHeight(0));
}

void CompressorLossChart::setLosses(std::vector<LossItem> losses)
{
    m_losses = std::move(losses);
    // A fixed height makes the surrounding scroll area scroll the chart instead of squeezing its
    // bars: four losses take 180.
    setFixedHeight(chartHeight(m_losses.size()));
    update();
}

double CompressorLossChart::axisEnd(const std::vector<LossItem>& losses)
{
    if (losses.empty()) return 1;
    double largest = -std::numeric_limits<double>::infinity();
    for (const LossItem& loss : losses)
        if (std::isfinite(loss.fraction)) largest = std::max(largest, loss.fraction);
    // Times 100 turns the fraction into per cent, and a further quarter leaves space beyond the
    // longest bar: a largest share of 0.04 gives 5, so its bar fills four fifths of the axis. With
    // no finite share, largest is still minus infinity and the result is 1.
    return std::max(1.0, 125 * largest);
}

int CompressorLossChart::chartHeight(std::size_t lossCount) { return 30 * static_cast<int>(lossCount) + 60; }

QColor CompressorLossChart::barColour(const std::string& name)
{
    return name.find("parasitic") != std::string::npos ? parasiticColour : internalColour;
}

void CompressorLossChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

void CompressorLossChart::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor grid = secondaryTextColor(palette());
    const QFont labelFont = textFont(TextStyle::caption);
    // Measured for the painter's own device, since text widths can differ between a screen and a
    // printer.
    const QFontMetricsF metrics(labelFont, painter.device());
    painter.setFont(labelFont);

    double nameWidth = 0;
    for (const LossItem& loss : m_losses)
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(qtext(loss.name)));
    const double left = rect.left() + nameWidth + 10;
    const double right = rect.right() - 44;  // room for the last annotation
    const double top = rect.top() + 6;
    const double axisTitle = metrics.height() + 4;
    const double bottom = rect.bottom() - metrics.height() - 6 - axisTitle;
    if (right <= left || bottom <= top) {
        painter.restore();
        return;
    }
    const double end = axisEnd(m_losses);
    // Clamping keeps the bars inside the plot: a negative share gets a bar of no width, though its
    // label still prints the number.
    auto xOf = [&](double percent) { return left + (right - left) * std::clamp(percent / end, 0.0, 1.0); };

    // Grid and axis labels.
    const double step = tickStep(end);
    painter.setPen(QPen(grid, 0.5, Qt::DotLine));
    // The slack keeps the last tick when repeated adding of a step such as 0.2 lands just above
    // the end.
    for (double v = 0; v <= end + 1e-9; v += step) {
        const double x = xOf(v);
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        painter.setPen(text);
        const QString label = fixedText(v, step < 1 ? 1 : 0);
        painter.drawText(QRectF(x - 30, bottom + 3, 60, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, label);
        // The label switched the pen to the text colour, so the dotted pen is set again for the
        // next grid line.
        painter.setPen(QPen(grid, 0.5, Qt::DotLine));
    }
    painter.setPen(text);
    painter.drawText(QRectF(left, bottom + 3 + metrics.height(), right - left, axisTitle),
                     Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Share of the shaft work input, %"));

    // Without losses the band is 0, which avoids a division by zero. A band of 30 or more gives
    // bars of the full 18; a narrower one keeps two fifths of its height as a gap.
    const double band = m_losses.empty() ? 0 : (bottom - top) / static_cast<double>(m_losses.size());
    const double thickness = std::min(18.0, band * 0.6);
    for (std::size_t i = 0; i < m_losses.size(); ++i) {
        const LossItem& loss = m_losses[i];
        const double centre = top + band * (static_cast<double>(i) + 0.5);
        const double percent = loss.fraction * 100;
        painter.setPen(text);
        painter.drawText(QRectF(rect.left(), centre - band / 2, nameWidth, band), Qt::AlignRight | Qt::AlignVCenter,
                         qtext(loss.name));
        // Tested here because clamp would pass NaN through to the coordinates; such a share gets a
        // bar of no width at the axis.
        const double x1 = std::isfinite(percent) ? xOf(percent) : left;
        painter.setPen(Qt::NoPen);
        painter.setBrush(barColour(loss.name));
        painter.drawRect(QRectF(QPointF(std::min(left, x1), centre - thickness / 2), QPointF(std::max(left, x1), centre + thickness / 2)));
        painter.setPen(text);
        painter.drawText(QRectF(x1 + 3, centre - band / 2, 60, band), Qt::AlignLeft | Qt::AlignVCenter,
                         (fixedText(percent, 1) + QStringLiteral(" %")));
    }
    // Drawn last so that the axis line lies over the left ends of the bars.
    painter.setPen(QPen(text, 1));
    painter.drawLine(QPointF(left, top), QPointF(left, bottom));
    painter.restore();
}

QString CompressorLossesView::balanceLine(const CompressorDesign& d)
{
    const StagePoint& p = d.design;
    double shares = 0;
    for (const LossItem& loss : p.losses) shares += loss.fraction;
    // Each figure is rounded on its own from full precision, so the printed total can differ by
    // 0.1 from the sum of the printed parts: 85.04 and 14.94 show as 85.0 and 14.9, but their
    // total as 100.0.
    return QStringLiteral("Work input %1 kJ/kg (Euler %2 + parasitic %3). Isentropic work delivered %4 % + losses %5 % = %6 %.")
        .arg(fixedText((p.eulerWork + p.parasitic) / 1000, 2), fixedText(p.eulerWork / 1000, 2), fixedText(p.parasitic / 1000, 2),
             fixedText(p.etaTT * 100, 1), fixedText(shares * 100, 1), fixedText((shares + p.etaTT) * 100, 1));
}

CompressorLossesView::CompressorLossesView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compressorLossesView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    scroll->setWidget(body);

    m_chart = new CompressorLossChart;
    stack->addWidget(m_chart);
    m_balance = new QLabel;
    m_balance->setObjectName(QStringLiteral("balanceLine"));
    m_balance->setTextFormat(Qt::PlainText);
    m_balance->setWordWrap(true);
    applyTextStyle(m_balance, TextStyle::callout);
    stack->addWidget(m_balance);
    auto* note = new QLabel(explanation);
    note->setObjectName(QStringLiteral("lossExplanation"));
    note->setWordWrap(true);
    applyTextStyle(note, TextStyle::callout);
    applySecondaryForeground(note);
    stack->addWidget(note);
    stack->addStretch(1);
}

void CompressorLossesView::setDesign(const CompressorDesign& d)
{
    m_chart->setLosses(d.design.losses);
    m_balance->setText(balanceLine(d));
}
