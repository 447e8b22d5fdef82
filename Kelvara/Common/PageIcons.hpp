#pragma once
// The icons of the pages: a symbol of the application's set with the
// desktop style's nearest icon where neither the theme nor the application
// has a drawing of it, and a symbol drawn in one colour (warnings in red,
// checks in green).
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStyle>

// The icon of `symbol`, or the style's `fallback` when there is none.
QIcon symbolOr(const QString& symbol, QStyle::StandardPixmap fallback, const QStyle* style);

// `icon` at `size` × `size` pixels with every drawn pixel in `colour`; an icon
// without a pixmap gives a null pixmap.
QPixmap tinted(const QIcon& icon, const QColor& colour, int size);
// The pixmap with every drawn pixel in `colour`.
QPixmap tinted(QPixmap pixmap, const QColor& colour);
