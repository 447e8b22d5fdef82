#include "Kelvara/Common/SinglePagePDF.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace {

// A write killed before its commit can leave its temporary file beside the
// target: the target's name, a dot and the six letters or digits QSaveFile
// chose. The next write of the same target clears such leftovers; files of
// any other name are not touched.
void removeStaleTemporaries(const QString& path)
{
    const QFileInfo target(path);
    const QRegularExpression pattern(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                         .arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.absoluteDir();
    for (const QFileInfo& entry : folder.entryInfoList({target.fileName() + QStringLiteral(".*")},
                                                       QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.isSymLink() || !pattern.match(entry.fileName()).hasMatch()) continue;
        QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace

bool writeSinglePagePDF(const std::function<void(QPainter&)>& draw, const QString& path, double width,
                        double height, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0))
        return fail(QStringLiteral("The page has no size."));

    // Qt writes the page box in whole points: a fraction is rounded up, so
    // nothing drawn is cut off.
    width = std::ceil(width - 1e-9);
    height = std::ceil(height - 1e-9);

    removeStaleTemporaries(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(72);  // one device unit is one point
        writer.setCreator(QString());
        writer.setTitle(QString());
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(),
                                                   QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return fail(QStringLiteral("The PDF document could not be started."));
        }
        draw(painter);
        if (!painter.end()) {
            file.cancelWriting();
            return fail(QStringLiteral("The PDF document could not be completed."));
        }
    }
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

QString abbreviatedDate(const QDate& date, const QLocale& locale)
{
    // The locale's long form without its weekday, the month name shortened.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    format.replace(QRegularExpression(QStringLiteral("M{4}")), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}
