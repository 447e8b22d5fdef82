#pragma once
// Text styles of the pages, as fonts relative to the application font, so
// that a user's larger system font scales every page alike.
#include <QColor>
#include <QFont>
#include <optional>

class QWidget;
class QPalette;

enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

enum class FontDesign {
    proportional,
    monospaced,
};

// The application font scaled for `style`, with the weight given (the
// style's own weight when none is given: semibold for headline).
QFont textFont(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt,
               FontDesign design = FontDesign::proportional);

// Sets the widget's font to `textFont(style, weight, design)`.
void applyTextStyle(QWidget* widget, TextStyle style,
                    std::optional<QFont::Weight> weight = std::nullopt,
                    FontDesign design = FontDesign::proportional);

// Text colour of secondary information: the text colour blended towards the
// background, kept dark enough to read (at least 4.5:1 contrast).
QColor secondaryTextColor(const QPalette& palette);

// Background for text in `text` colour: `accent`, darkened or lightened just
// enough for 4.5:1 contrast.
QColor readableAccent(const QColor& accent, const QColor& text);

// Contrast ratio of two colours (1 to 21) as the WCAG defines it.
double contrastRatio(const QColor& a, const QColor& b);

// Gives the widget the secondary foreground colour.
void applySecondaryForeground(QWidget* widget);
