/*
 * Picks icons with a fallback and recolours pixmaps.
 */
#include "Kelvara/Common/PageIcons.hpp"

#include "Kelvara/Common/Symbols.hpp"

#include <QPainter>

QIcon symbolOr(const QString& symbol, QStyle::StandardPixmap fallback, const QStyle* style)
{
    const QIcon icon = symbolIcon(symbol);
    return icon.isNull() ? style->standardIcon(fallback) : icon;
}

QPixmap tinted(const QIcon& icon, const QColor& colour, int size)
{
    return tinted(icon.pixmap(size, size), colour);
}

QPixmap tinted(QPixmap pixmap, const QColor& colour)
{
    if (pixmap.isNull()) return pixmap;
    QPainter painter(&pixmap);
    // SourceIn takes the colour from the fill and scales it by the alpha already in the pixmap, so
    // clear pixels stay clear and soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}
