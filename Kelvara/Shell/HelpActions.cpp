/*
 * Supplies the Help menu's texts and hands its links to the desktop through DesktopServices. The
 * manual falls back to the product page, and support mail becomes a mailto: URL before it is
 * opened.
 */
#include "Kelvara/Shell/HelpActions.hpp"

#include "Kelvara/Common/AppVersion.hpp"
#include "Kelvara/Common/DesktopServices.hpp"
#include "Kelvara/Common/Resources.hpp"

namespace Help {

QString supportAddress()
{
    return QStringLiteral(KELVARA_SUPPORT_ADDRESS);
}

QString productPageAddress()
{
    return QStringLiteral(KELVARA_PRODUCT_PAGE_ADDRESS);
}

QString productPageMenuTitle()
{
    const QUrl url(productPageAddress());
    QString host = url.host();
    // Removes the four characters of the prefix for display only; the opened address keeps them.
    if (host.startsWith(QStringLiteral("www."))) host = host.mid(4);
    return host.isEmpty() ? QStringLiteral("Kelvara on the Web") : QStringLiteral("Kelvara on ") + host;
}

void openUserManual()
{
    if (const std::optional<QString> manual = Bundle::resourceFile(QStringLiteral("Kelvara-User-Manual"),
                                                                    QStringLiteral("pdf"))) {
        DesktopServices::openUrl(QUrl::fromLocalFile(*manual));
        return;
    }
    openProductPage();
}

void openProductPage()
{
    const QUrl url(productPageAddress(), QUrl::StrictMode);
    // A relative address can count as a valid URL, so a missing scheme is tested separately.
    if (!url.isValid() || url.scheme().isEmpty()) return;
    DesktopServices::openUrl(url);
}

QString supportMailSubject()
{
    return QStringLiteral("Kelvara support (version ") + appVersionString() + QStringLiteral(")");
}

void sendSupportMail()
{
    composeMail(supportMailSubject(), QString());
}

QUrl mailUrl(const QString& address, const QString& subject, const QString& body)
{
    // Encoded by hand: QUrlQuery leaves "+" and "&" inside values ambiguous
    // for some mail programs.
    QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(address, "@");
    encoded += "?subject=" + QUrl::toPercentEncoding(subject);
    encoded += "&body=" + QUrl::toPercentEncoding(body);
    // The bytes are already percent-encoded, so they are parsed as encoded text.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

void composeMail(const QString& subject, const QString& body)
{
    const QUrl url = mailUrl(supportAddress(), subject, body);
    if (!url.isValid()) return;
    DesktopServices::openUrl(url);
}

} // namespace Help
