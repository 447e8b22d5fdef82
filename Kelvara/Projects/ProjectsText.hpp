#pragma once
// Texts of the projects page shared by its tabs: list lines, fixed-unit
// numbers (never the user's locale: "." always, "—" for a value that could
// not be computed), revision dates and labels for controls that read "&" as
// a shortcut mark.
#include <QDateTime>
#include <QString>

struct Project;

namespace ProjectsText {

// "—", shown for a value that is missing or could not be computed.
inline const QString missing = QStringLiteral("\u2014");

// "1 variant", "0 variants", "3 variants".
QString variantCount(qsizetype count);
// The second line of a project's list row: the customer (when not empty) and
// the variant count, joined by " · ".
QString projectSubtitle(const Project& project);
// The project's name, or "Untitled" when it is empty.
QString projectTitle(const Project& project);

// `value` × `scale` with `decimals` decimals and `suffix` ("560.0 kW"), or
// "—" when the product is not finite.
QString fixed(double value, double scale, int decimals, const QString& suffix);

// The date in the locale's abbreviated date style ("Mar 14, 2025") followed
// by its short time style, in local time.
QString revisionDate(const QDateTime& date);

// `text` with every "&" doubled, for buttons and check boxes, which would
// take a single "&" for a keyboard shortcut and drop it.
QString withoutMnemonics(QString text);

} // namespace ProjectsText
