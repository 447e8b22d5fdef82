/*
 * Shows a page's icon, title and a note in a centred column, using the shared lookups in
 * AppModule; ContentView falls back to it when no case matches.
 */
#include "Kelvara/Shell/PlaceholderPage.hpp"

#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(AppModule module, QWidget* parent)
    : QWidget(parent)
    , m_module(module)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(10);
    // Spare height is split one to two with the stretch at the end: 300 pixels give 100 above and
    // 200 below.
    layout->addStretch(1);

    auto* icon = new QLabel;
    icon->setPixmap(symbolIcon(symbolName(module)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);

    auto* heading = new QLabel(title(module));
    // Stops QLabel from guessing whether the title is rich text.
    heading->setTextFormat(Qt::PlainText);
    applyTextStyle(heading, TextStyle::title2, QFont::Bold);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);

    auto* note = new QLabel(notBuiltText);
    note->setObjectName(QStringLiteral("placeholderNote"));
    applySecondaryForeground(note);
    note->setAlignment(Qt::AlignHCenter);
    layout->addWidget(note);

    layout->addStretch(2);
}
