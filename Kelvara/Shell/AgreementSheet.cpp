/*
 * Shows the agreement in a window-modal dialog that stays open until a decision is made. Each way
 * of closing it passes through m_closeAllowed: reject() and closeEvent() do nothing useful to the
 * user while it is false, and only dismiss() and quitApplication() set it. Agreeing just stores a
 * version number, and the dialog stays up until dismiss() is called from outside.
 */
#include "Kelvara/Shell/AgreementSheet.hpp"

#include "Kelvara/Shell/AgreementText.hpp"
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// CustomizeWindowHint drops the default window decorations, so the title bar is asked for by
// itself and no close button is requested.
AgreementSheet::AgreementSheet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Kelvara License Agreement"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(640);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    auto* welcome = new QLabel(QStringLiteral("Welcome to Kelvara"));
    applyTextStyle(welcome, TextStyle::title2, QFont::Bold);
    layout->addWidget(welcome);

    auto* prompt = new QLabel(QStringLiteral("Please read and accept the license agreement and disclaimer."));
    prompt->setWordWrap(true);
    applySecondaryForeground(prompt);
    layout->addWidget(prompt);

    m_text = new QTextBrowser;
    m_text->setObjectName(QStringLiteral("agreementBox"));
    m_text->setPlainText(agreementText());
    m_text->setFont(textFont(TextStyle::callout));
    m_text->setOpenLinks(false);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->document()->setDocumentMargin(10);
    m_text->setFixedHeight(380);
    // The box reads as a text field: base colour inside a thin, light,
    // rounded border.
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.22f);
    // The selector matches the object name set above. HexArgb keeps the alpha, which a plain
    // name() would drop: black at 0.22 becomes #38000000.
    m_text->setStyleSheet(QStringLiteral("QTextBrowser#agreementBox { background: palette(base);"
                                         " border: 1px solid %1; border-radius: 4px; }")
                              .arg(border.name(QColor::HexArgb)));
    layout->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    m_quit = new QPushButton(QStringLiteral("Quit"));
    // Buttons in a dialog are auto-default unless told otherwise and become the default when
    // focused; with this off, "I Agree" remains the default.
    m_quit->setAutoDefault(false);
    m_agree = new QPushButton(QStringLiteral("I Agree"));
    m_agree->setDefault(true);
    m_agree->setAutoDefault(true);
    // The prominent style: the accent colour behind the label.
    const QPalette colours = palette();
    const QColor accent = readableAccent(colours.color(QPalette::Highlight), colours.color(QPalette::HighlightedText));
    // The third colour serves as both border and pressed background; darker(130) divides the
    // brightness by 1.3, so 200 becomes about 154. The colours are fixed in the string when the
    // sheet is built.
    m_agree->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 4px; padding: 4px 16px; }"
                                          " QPushButton:pressed { background: %3; }")
                               .arg(accent.name(), colours.color(QPalette::HighlightedText).name(),
                                    accent.darker(130).name()));
    buttons->addWidget(m_quit);
    buttons->addStretch(1);
    buttons->addWidget(m_agree);
    layout->addLayout(buttons);

    connect(m_agree, &QPushButton::clicked, this, &AgreementSheet::agree);
    connect(m_quit, &QPushButton::clicked, this, &AgreementSheet::quitApplication);

    m_agree->setFocus();
}

void AgreementSheet::agree()
{
    // The main window watches the stored value and closes the sheet.
    AppSettings::instance().setAcceptedAgreementVersion(currentVersion);
}

void AgreementSheet::quitApplication()
{
    // Quitting asks every window to close, this one included.
    m_closeAllowed = true;
    // A refused close would cancel the quit, so the flag has to be set before this call.
    QCoreApplication::quit();
}

void AgreementSheet::dismiss()
{
    // Set first, so that a close event sent while the dialog finishes is let through.
    m_closeAllowed = true;
    QDialog::done(QDialog::Accepted);
}

void AgreementSheet::reject()
{
    if (m_closeAllowed) QDialog::reject();
}

// QDialog::closeEvent() itself calls reject() and ignores the event if the dialog is still
// visible, so both overrides must test the same flag.
void AgreementSheet::closeEvent(QCloseEvent* event)
{
    if (m_closeAllowed) {
        QDialog::closeEvent(event);
    } else {
        // A close event arrives accepted, so doing nothing here would let the window close.
        event->ignore();
    }
}
