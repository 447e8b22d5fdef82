#pragma once
// The Help menu's actions: the user manual, the support mail and the
// product web page.
#include <QString>
#include <QUrl>

namespace Help {

// Settings of the build.
QString supportAddress();
QString productPageAddress();

// Title of the Help menu's product page item: "Kelvara on <host>".
QString productPageMenuTitle();

// Opens the user manual "Kelvara-User-Manual.pdf" in the default PDF viewer,
// or the product page when the application carries no manual.
void openUserManual();

// Opens the product page in the default browser; an address that forms no
// URL does nothing.
void openProductPage();

// A new mail to the support address with the subject
// "Kelvara support (version <appVersionString>)" and an empty body.
void sendSupportMail();

// The subject of the support mail.
QString supportMailSubject();

// Hands a mail to `supportAddress` with `subject` and `body` to the user's
// mail program; nothing is sent by the application.
void composeMail(const QString& subject, const QString& body);

// The mailto: URL composeMail opens (subject and body percent-encoded as
// query values); invalid when the address forms no URL.
QUrl mailUrl(const QString& address, const QString& subject, const QString& body);

} // namespace Help
