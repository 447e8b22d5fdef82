// The one-page PDF writer, read back by poppler's pdfinfo and pdftotext, and
// the date line of the sheets.
#include "Kelvara/Common/SinglePagePDF.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <utility>

namespace {

class SinglePagePDFTest : public AppTest {};

// The output of a command-line reader, or an empty text when it failed.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SinglePagePDFTest, OnePageOfTheGivenSizeInPointsWithWhatWasDrawn)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdfinfo.isEmpty() || pdftotext.isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sheet.pdf"));
    // The page box is in whole points; a fraction is rounded up.
    for (const auto& [size, page] : {std::pair{QSizeF(816, 300), QSize(816, 300)},
                                     std::pair{QSizeF(1600, 1260), QSize(1600, 1260)},
                                     std::pair{QSizeF(200.5, 2999.2), QSize(201, 3000)}}) {
        SCOPED_TRACE(size.width());
        QRectF drawnInto;
        ASSERT_TRUE(writeSinglePagePDF(
            [&](QPainter& painter) {
                // Points: a frame just inside the page and a text at its top left.
                painter.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
                painter.drawText(QPointF(20, 40), QStringLiteral("TK-101 inventory tank"));
                drawnInto = painter.viewport();
            },
            path, size.width(), size.height()));
        EXPECT_EQ(drawnInto.size(), QSizeF(page));
        const QString info = run(pdfinfo, {path});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(
            QStringLiteral("Page size:\\s+%1 x %2 pts\\n").arg(page.width()).arg(page.height()))))
            << info.toStdString();
        EXPECT_FALSE(info.contains(QRegularExpression(QStringLiteral("Title:[ \\t]+\\S")))) << info.toStdString();
        EXPECT_TRUE(run(pdftotext, {path, QStringLiteral("-")}).contains(QStringLiteral("TK-101 inventory tank")));
    }
}

TEST_F(SinglePagePDFTest, AFailedWriteReportsItAndLeavesTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("old.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the previous export");
    }
    int drawn = 0;
    auto draw = [&drawn](QPainter&) { ++drawn; };
    QString error;
    // A page without size, a folder in place of the file, a missing folder.
    EXPECT_FALSE(writeSinglePagePDF(draw, path, 0, 100, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contents(path), "the previous export");
    error.clear();
    EXPECT_FALSE(writeSinglePagePDF(draw, folder.path(), 100, 100, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    const QString missing = folder.filePath(QStringLiteral("no such folder/sheet.pdf"));
    EXPECT_FALSE(writeSinglePagePDF(draw, missing, 100, 100, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(drawn, 0);
    // Nothing but the old file is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.pdf")});

    // A good write replaces it whole.
    EXPECT_TRUE(writeSinglePagePDF(draw, path, 100, 100));
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(contents(path).startsWith("%PDF-"));
}

// What a write killed before its commit leaves (the target's name, a dot and
// six letters or digits) is cleared by the next write of that target; other
// files are kept.
TEST_F(SinglePagePDFTest, TheNextWriteClearsTemporariesAKilledWriteLeft)
{
    QTemporaryDir folder;
    const QStringList stale{QStringLiteral("sheet.pdf.aB3xY9"), QStringLiteral("sheet.pdf.000000")};
    const QStringList kept{QStringLiteral("sheet.pdf.bak"), QStringLiteral("sheet.pdf.aB3xY9Z"),
                           QStringLiteral("other.pdf.aB3xY9"), QStringLiteral("sheet.pdf.aB-xY9"),
                           QStringLiteral("xsheet.pdf.aB3xY9")};
    for (const QString& name : stale + kept) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 cut off");
    }
    ASSERT_TRUE(writeSinglePagePDF([](QPainter&) {}, folder.filePath(QStringLiteral("sheet.pdf")), 100, 100));
    QStringList expected = kept;
    expected.push_back(QStringLiteral("sheet.pdf"));
    expected.sort();
    QStringList present = QDir(folder.path()).entryList(QDir::Files);
    present.sort();
    EXPECT_EQ(present, expected);
}

TEST(AbbreviatedDate, TheLocalesOrderWithTheMonthShortAndNoWeekday)
{
    const QDate day(2026, 12, 19);
    EXPECT_EQ(abbreviatedDate(day, QLocale(QLocale::English, QLocale::UnitedStates)), "Dec 19, 2026");
    EXPECT_EQ(abbreviatedDate(day, QLocale(QLocale::English, QLocale::UnitedKingdom)), "19 Dec 2026");
    EXPECT_EQ(abbreviatedDate(day, QLocale(QLocale::German, QLocale::Germany)), "19. Dez. 2026");
    EXPECT_FALSE(abbreviatedDate(day, QLocale(QLocale::Japanese, QLocale::Japan)).contains(QStringLiteral("土")));
}

} // namespace
