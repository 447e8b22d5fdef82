/*
 * Derives the pages' fonts from the application font and their muted or accent colours from the
 * colours in use. Fonts are a style factor times the application's size. Colours are found by
 * trial: a candidate is moved in small steps and measured with the same contrast function until it
 * reaches 4.5:1 or the steps run out. Nothing is cached, so each call sees the current font or the
 * palette it is given.
 */
#include "Kelvara/Common/TextStyles.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Scale against the body size. The small styles stop at 85 % so that caption
// text stays readable at the usual 9–10 pt desktop fonts.
double scale(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return 2.0;
    case TextStyle::title: return 1.7;
    case TextStyle::title2: return 1.35;
    case TextStyle::title3: return 1.2;
    case TextStyle::headline: return 1.0;
    case TextStyle::body: return 1.0;
    case TextStyle::callout: return 0.95;
    case TextStyle::subheadline: return 0.92;
    case TextStyle::footnote: return 0.9;
    case TextStyle::caption: return 0.88;
    case TextStyle::caption2: return 0.85;
    }
    return 1.0;
}

// WCAG relative luminance, from 0 for black to 1 for white: each sRGB channel is made linear
// first, then weighted by how bright the eye sees it.
double relativeLuminance(const QColor& color)
{
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
         + 0.0722 * channel(color.blueF());
}

// Sorting the two luminances makes the order of the arguments irrelevant. Black and white give
// 1.05 / 0.05 = 21, equal colours give 1.
double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Linear mix per channel: t = 0 gives `from`, t = 1 gives `to`. Alpha is not carried over, so the
// result is opaque.
QColor blend(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
}

} // namespace

QFont textFont(TextStyle style, std::optional<QFont::Weight> weight, FontDesign design)
{
    QFont font = design == FontDesign::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                  : QApplication::font();
    // The size comes from the application font even for the monospaced design, so both designs
    // match in size. A QFont is sized in points or in pixels and reports -1 for the other, hence
    // the two branches.
    const QFont base = QApplication::font();
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() * scale(style));
    } else if (base.pixelSize() > 0) {
        // Pixel sizes are whole and must be above zero: 13 px as caption is 11.44, set as 11.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(base.pixelSize() * scale(style)))));
    }
    if (weight) {
        font.setWeight(*weight);
    } else if (style == TextStyle::headline) {
        font.setWeight(QFont::DemiBold);
    }
    return font;
}

void applyTextStyle(QWidget* widget, TextStyle style, std::optional<QFont::Weight> weight, FontDesign design)
{
    widget->setFont(textFont(style, weight, design));
}

QColor secondaryTextColor(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor background = palette.color(QPalette::Window);
    // Start at 45 % towards the background and step back until it reads.
    for (double t = 0.45; t > 0.0; t -= 0.05) {
        const QColor candidate = blend(text, background, t);
        if (contrast(candidate, background) >= 4.5) return candidate;
    }
    // No blend passed, so the text colour is returned unblended and without a contrast test of its
    // own.
    return text;
}

double contrastRatio(const QColor& a, const QColor& b)
{
    return contrast(a, b);
}

QColor readableAccent(const QColor& accent, const QColor& text)
{
    const bool darkText = relativeLuminance(text) < 0.5;
    QColor candidate = accent;
    // Each step changes the brightness by about 8 %, away from the text's own. An accent that
    // already passes is returned unchanged, and the cap of 20 steps bounds the loop.
    for (int step = 0; step < 20 && contrast(candidate, text) < 4.5; ++step) {
        candidate = darkText ? candidate.lighter(108) : candidate.darker(108);
    }
    return candidate;
}

void applySecondaryForeground(QWidget* widget)
{
    QPalette palette = widget->palette();
    const QColor color = secondaryTextColor(palette);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}
