/*
 * Turns projects, numbers and dates into display strings through stateless functions, giving a
 * fallback text where a name is empty, a scaled number is not finite or a date is invalid.
 */
#include "Kelvara/Projects/ProjectsText.hpp"

#include "Kelvara/Common/ProjectRecords.hpp"

#include <QLocale>
#include <QRegularExpression>

#include <fmt/format.h>

#include <cmath>

namespace ProjectsText {

QString variantCount(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" variant") : QStringLiteral(" variants"));
}

QString projectSubtitle(const Project& project)
{
    const QString count = variantCount(project.variants.size());
    if (project.customer.isEmpty()) return count;
    return project.customer + QStringLiteral(" · ") + count;
}

QString projectTitle(const Project& project)
{
    return project.name.isEmpty() ? QStringLiteral("Untitled") : project.name;
}

QString fixed(double value, double scale, int decimals, const QString& suffix)
{
    // The product is tested rather than the input, so a finite value that overflows in scaling
    // also gives the dash. 560000 with scale 0.001 and one decimal gives 560.0 before the suffix.
    const double shown = value * scale;
    if (!std::isfinite(shown)) return missing;
    return QString::fromStdString(fmt::format("{:.{}f}", shown, decimals)) + suffix;
}

namespace {

// The locale's long date pattern without the weekday and with abbreviated
// month names: Qt has no "medium" date style of its own.
QString abbreviatedDatePattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Exactly four d's stand for the weekday name, so a day number written d or dd survives:
    // "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy" here and "MMM d, yyyy" below.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    pattern.remove(weekday);
    static const QRegularExpression fullMonth(QStringLiteral("M{4}"));
    pattern.replace(fullMonth, QStringLiteral("MMM"));
    return pattern.trimmed();
}

} // namespace

QString revisionDate(const QDateTime& date)
{
    if (!date.isValid()) return missing;
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), abbreviatedDatePattern(locale)) + QLatin1Char(' ')
           + locale.toString(local.time(), QLocale::ShortFormat);
}

QString withoutMnemonics(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace ProjectsText
