#include "Kelvara/Common/Symbols.hpp"

#include "Kelvara/Common/Resources.hpp"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <QSvgRenderer>

namespace {

// Freedesktop icon names that show the same idea, the monochrome
// ("-symbolic") drawing first so that theme icons sit well beside the bundled
// line drawings; symbols without an equivalent use the bundled drawing only.
const QHash<QString, QStringList>& themeNames()
{
    static const QHash<QString, QStringList> names = {
        {QStringLiteral("info.circle"), {QStringLiteral("help-about-symbolic"), QStringLiteral("help-about")}},
        {QStringLiteral("exclamationmark.triangle"),
         {QStringLiteral("dialog-warning-symbolic"), QStringLiteral("dialog-warning")}},
        {QStringLiteral("photo"), {QStringLiteral("image-x-generic-symbolic"), QStringLiteral("image-x-generic")}},
        {QStringLiteral("doc.richtext"),
         {QStringLiteral("x-office-document-symbolic"), QStringLiteral("x-office-document")}},
        {QStringLiteral("book.closed"),
         {QStringLiteral("accessories-dictionary-symbolic"), QStringLiteral("accessories-dictionary")}},
    };
    return names;
}

QString bundledPath(const QString& symbolName)
{
    return QStringLiteral(":/symbols/%1.svg").arg(symbolName);
}

// The drawing is black line art; recolour it so that it reads on light and
// dark palettes alike.
QIcon tintedBundledIcon(const QString& symbolName)
{
    QSvgRenderer renderer(bundledPath(symbolName));
    if (!renderer.isValid()) return {};
    const QColor ink = qApp ? qApp->palette().color(QPalette::WindowText) : QColor(Qt::black);
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), ink);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

bool hasBundledSymbol(const QString& symbolName)
{
    initKelvaraResources();
    return QFile::exists(bundledPath(symbolName));
}

QIcon symbolIcon(const QString& symbolName)
{
    initKelvaraResources();
    for (const QString& name : themeNames().value(symbolName)) {
        if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    }
    if (hasBundledSymbol(symbolName)) return tintedBundledIcon(symbolName);
    return {};
}
