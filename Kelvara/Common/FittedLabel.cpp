/*
 * Draws one line of text that shrinks to fit the widget's width, down to a minimum scale, and is
 * elided if it is still too long. The font is worked out from the current width whenever it is
 * needed, so resizing needs no stored state. showsWholeText repeats the steps of paintEvent and so
 * must use the same font and elision.
 */
#include "Kelvara/Common/FittedLabel.hpp"

#include <QPainter>

#include <algorithm>

FittedLabel::FittedLabel(const QString& text, double minimumScale, QWidget* parent)
    : QWidget(parent), m_text(text), m_minimumScale(minimumScale)
{
    // Ignored lets a layout make the label narrower than its text, which is what brings the
    // shrinking into play.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void FittedLabel::setText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    setToolTip(text);
    updateGeometry();
    update();
}

void FittedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

double FittedLabel::scaleFor(int width) const
{
    const double natural = fontMetrics().horizontalAdvance(m_text);
    if (natural <= width || natural <= 0) return 1.0;
    // Text 200 wide in a width of 150 gives 0.75; with a minimum scale of 0.8 it stays at 0.8 and
    // is elided.
    return std::max(m_minimumScale, width / natural);
}

QFont FittedLabel::drawnFont() const
{
    const QFont natural = this->font();
    auto scaled = [&natural](double scale) {
        QFont font = natural;
        // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead,
        // never below 1.
        if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * scale);
        else font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
        return font;
    };
    double scale = scaleFor(width());
    if (scale >= 1.0) return natural;
    // Glyph widths do not shrink in proportion with the size (hinting rounds
    // them), so step down until the text really fits or the floor is reached.
    QFont font = scaled(scale);
    while (scale > m_minimumScale && QFontMetrics(font).horizontalAdvance(m_text) > width()) {
        // The clamp lands exactly on the minimum, which ends the loop even when the text still
        // does not fit.
        scale = std::max(m_minimumScale, scale - 0.02);
        font = scaled(scale);
    }
    return font;
}

bool FittedLabel::showsWholeText() const
{
    return QFontMetrics(drawnFont()).elidedText(m_text, Qt::ElideRight, width()) == m_text;
}

QSize FittedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text) + 2, fontMetrics().height()};
}

QSize FittedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = drawnFont();
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString shown = QFontMetrics(font).elidedText(m_text, Qt::ElideRight, width());
    painter.drawText(rect(), static_cast<int>(m_alignment | Qt::TextSingleLine), shown);
}
