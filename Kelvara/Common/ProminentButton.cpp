/*
 * Creates a push button whose look is a style sheet computed once from the given palette, so a
 * later palette change does not recolour it.
 */
#include "Kelvara/Common/ProminentButton.hpp"

#include "Kelvara/Common/PageIcons.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QApplication>
#include <QPushButton>

QPushButton* prominentButton(const QString& text, const QString& objectName, const QPalette& palette)
{
    auto* button = new QPushButton(symbolOr(QStringLiteral("play.fill"), QStyle::SP_MediaPlay, QApplication::style()), text);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(34);
    const QColor label = palette.color(QPalette::HighlightedText);
    const QColor fill = readableAccent(palette.color(QPalette::Highlight), label);
    // The selectors carry the object name, so the rules reach this button and not others near it.
    // The pressed fill divides the colour's brightness value by 1.15, for example 230 becomes 200.
    // All six strings go into one arg call, so a percent sign in the name is not substituted
    // again.
    button->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; color: %3; border-radius: 6px; "
                                         "font-weight: 600; padding: 6px 12px; }"
                                         "QPushButton#%1:pressed { background: %4; }"
                                         "QPushButton#%1:disabled { background: %5; color: %6; }")
                              .arg(objectName, fill.name(), label.name(), fill.darker(115).name(),
                                   palette.color(QPalette::Mid).name(), palette.color(QPalette::Window).name()));
    return button;
}
