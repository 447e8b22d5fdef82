#pragma once
// Icons by system symbol name ("info.circle", "exclamationmark.triangle").
// The desktop's icon theme is asked first; the application carries its own
// drawing of every symbol it uses for desktops without a matching icon.
#include <QIcon>
#include <QString>

// The icon of a symbol, tinted in the palette's text colour when it is one of
// the bundled drawings. An unknown name gives an empty icon.
QIcon symbolIcon(const QString& symbolName);

// Whether the application carries a drawing of the symbol.
bool hasBundledSymbol(const QString& symbolName);
