#pragma once
// The main button at the foot of a page's input column (Calculate, Solve,
// Run): full width, the accent colour behind a bold label, a play symbol.
#include <QPalette>
#include <QString>

class QPushButton;

// A button named objectName reading `text`, in the accent of `palette` (the
// palette of the column it stands in; its Mid and Window colours draw the
// disabled state).
QPushButton* prominentButton(const QString& text, const QString& objectName, const QPalette& palette);
