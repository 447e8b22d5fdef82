#pragma once
// The one-page PDF file of the datasheets and the P&ID: a page exactly as
// large as what is drawn on it, in points, and the date line of the sheets.
#include <QDate>
#include <QLocale>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// Writes one page of `width` × `height` points (a fraction rounded up to a
// whole point) to `path`, running `draw`
// with a painter whose units are points (72 per inch, origin at the top
// left, no margins). The file is written whole or not at all: it goes to a
// temporary file beside the target that replaces it only once complete, so
// a failure leaves any old file untouched. Returns false, with the reason in
// `error` when given, when the file cannot be written; the document carries
// no title, author or other information.
bool writeSinglePagePDF(const std::function<void(QPainter&)>& draw, const QString& path, double width,
                        double height, QString* error = nullptr);

// A date as the sheets print it: the locale's own date order with the month
// abbreviated and no weekday ("Dec 19, 2026", "19 Dec 2026", "19.12.2026"
// where the locale writes no month names).
QString abbreviatedDate(const QDate& date, const QLocale& locale = QLocale());
