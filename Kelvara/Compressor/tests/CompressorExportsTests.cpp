// The compressor page's six exports through a scripted save dialog, each
// file read back by an independent reader where one is installed: the CSV by
// Python's csv module (with and without the map), the DXF by ezdxf's audit,
// the STL by admesh, the STEP by FreeCAD, the PNG decoded, and the datasheet
// PDF by poppler (one page, 816 points wide, its text and a white page).
#include "Kelvara/Compressor/CompressorExports.hpp"
#include "Kelvara/Compressor/CompressorSheet.hpp"
#include "Kelvara/Compressor/CompressorView.hpp"
#include "Kelvara/Compressor/tests/CompressorFixtures.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

#include "CompressorDesign/CompressorCSV.hpp"
#include "CompressorDesign/ImpellerModelBuilder.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace CompressorFixtures;

namespace {

// Replaces the save dialog with scripted answers, records what each export asked for and gives
// every test its own temporary folder.
class CompressorExportsTest : public AppTest {
protected:
    // The chooser set by answerWith captures this fixture and outlives the test unless it is
    // reset, so it is cleared before the fixture goes away.
    void TearDown() override
    {
        setSaveChooser({});
        AppTest::TearDown();
    }

    // An empty path plays the user cancelling. The answer stays in force for all later exports
    // until the next call, and requests accumulate across calls.
    void answerWith(std::optional<QString> path)
    {
        setSaveChooser([this, path](QWidget*, const SaveRequest& request) {
            requests.push_back(request);
            return path;
        });
    }

    // A file that cannot be opened and an empty one both give an empty array, so callers compare
    // against expected content.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs a tool; its standard output, or none when it is not installed.
    static std::optional<QString> run(const QString& tool, const QStringList& arguments, int* exitCode = nullptr)
    {
        // An absolute path is only checked for existence; a bare name is looked up on the PATH.
        const QString program = tool.startsWith(QLatin1Char('/')) ? (QFile::exists(tool) ? tool : QString())
                                                                  : QStandardPaths::findExecutable(tool);
        if (program.isEmpty()) return std::nullopt;
        QProcess process;
        process.start(program, arguments);
        // Waits up to two minutes. A program that cannot start or does not finish in that time
        // also gives no result, and exitCode is then left untouched.
        if (!process.waitForFinished(120000)) return std::nullopt;
        if (exitCode) *exitCode = process.exitCode();
        // Standard error is appended after standard output, so a tool's complaint appears in the
        // message of a failing assertion.
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    static bool pythonHas(const QString& module)
    {
        // Starts as a failure because run leaves it alone when the interpreter cannot be run.
        int code = 1;
        return run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ") + module}, &code)
               && code == 0;
    }

    std::vector<SaveRequest> requests;
    QTemporaryDir folder;
};

} // namespace

// The exporters return a failure, so a false result means nothing went wrong; cancelling counts as
// that. The six calls are made in the order in which the names are compared below.
TEST_F(CompressorExportsTest, CancelWritesNothingAndNamesAreSuggested)
{
    answerWith(std::nullopt);
    const CompressorDesign& d = mapped();
    EXPECT_FALSE(exportCompressorDatasheetPDF(d, UnitSystem::si, nullptr));
    EXPECT_FALSE(exportCompressorCSV(d, nullptr));
    EXPECT_FALSE(exportCompressorDXF(d, nullptr));
    EXPECT_FALSE(exportImpellerPNG(d, nullptr));
    EXPECT_FALSE(exportImpellerSTEP(d, nullptr));
    EXPECT_FALSE(exportImpellerSTL(d, nullptr));
    std::vector<QString> names;
    for (const SaveRequest& request : requests) names.push_back(request.proposedName);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Kelvara-compressor-datasheet.pdf"), QStringLiteral("Kelvara-compressor.csv"),
                                           QStringLiteral("Kelvara-compressor.dxf"), QStringLiteral("Kelvara-impeller.png"),
                                           QStringLiteral("Kelvara-impeller.step"), QStringLiteral("Kelvara-impeller.stl")}));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(CompressorExportsTest, CsvReadsBackWithAndWithoutTheMap)
{
    // The first design has no map yet and the second has one, which covers both shapes of the
    // report.
    for (const CompressorDesign* d : {&designed(), &mapped()}) {
        const bool withMap = !d->map.empty();
        SCOPED_TRACE(withMap ? "with map" : "before the map");
        const QString path = folder.filePath(withMap ? QStringLiteral("map.csv") : QStringLiteral("plain.csv"));
        answerWith(path);
        ASSERT_FALSE(exportCompressorCSV(*d, nullptr));
        // The exact bytes are compared before Python is needed, so this part runs on every
        // machine.
        ASSERT_EQ(read(path), QByteArray::fromStdString(csvReport(*d)));
        // The csv module belongs to Python's standard library, so a failed import is taken to mean
        // that Python is absent. The skip leaves the whole test, not just this pass of the loop.
        if (!pythonHas(QStringLiteral("csv"))) GTEST_SKIP() << "python3 is not installed";
        // Sections start after an empty row with their title alone; the map's
        // rows have seven fields.
        const auto out = run(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import csv,sys\n"
                                             "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline='')))\n"
                                             "titles=[r[0] for i,r in enumerate(rows) if len(r)==1 and i>0 and not rows[i-1]]\n"
                                             "m=titles.index('Map') if 'Map' in titles else -1\n"
                                             "print('|'.join(titles))\n"
                                             "print(sum(1 for r in rows if len(r)==7 and r[-1] in ('yes','surge side')))\n"),
                              path});
        ASSERT_TRUE(out);
        const QStringList lines = out->trimmed().split(QLatin1Char('\n'));
        // The script prints two lines: the section titles joined by bars, then the number of map
        // rows. The i>0 condition keeps a title on the very first row out of the list.
        ASSERT_EQ(lines.size(), 2) << out->toStdString();
        EXPECT_EQ(lines[0], withMap ? QStringLiteral("Geometry|Stations|Losses|Map") : QStringLiteral("Geometry|Stations|Losses"));
        // Each point of each speed line must have its own row: five lines of eight points would
        // need 40. Without a map the expected count is 0.
        int points = 0;
        for (const SpeedLine& line : d->map) points += static_cast<int>(line.points.size());
        EXPECT_EQ(lines[1].toInt(), points);
    }
}

TEST_F(CompressorExportsTest, DxfPassesTheAudit)
{
    const QString path = folder.filePath(QStringLiteral("section.dxf"));
    answerWith(path);
    ASSERT_FALSE(exportCompressorDXF(designed(), nullptr));
    ASSERT_TRUE(read(path).startsWith("0\nSECTION") || read(path).contains("SECTION"));
    if (!pythonHas(QStringLiteral("ezdxf"))) GTEST_SKIP() << "ezdxf is not installed";
    const auto out = run(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import ezdxf,sys\n"
                                         "doc=ezdxf.readfile(sys.argv[1])\n"
                                         "a=doc.audit()\n"
                                         "print(len(a.errors), len(doc.modelspace().query('LINE')))\n"),
                          path});
    ASSERT_TRUE(out);
    const QStringList figures = out->trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(figures.size(), 2) << out->toStdString();
    // No audit errors, and more than ten LINE entities so that an empty but valid drawing does not
    // pass.
    EXPECT_EQ(figures[0], QStringLiteral("0"));
    EXPECT_GT(figures[1].toInt(), 10);
}

TEST_F(CompressorExportsTest, PngIsTheDefaultViewAt1600By1200OnWhite)
{
    const QString path = folder.filePath(QStringLiteral("impeller.png"));
    answerWith(path);
    ASSERT_FALSE(exportImpellerPNG(designed(), nullptr));
    QImage image;
    // Naming the format makes the load fail if the file holds some other kind of image.
    ASSERT_TRUE(image.load(path, "PNG"));
    EXPECT_EQ(image.size(), QSize(1600, 1200));
    // The corner lies outside the wheel and shows the background.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(800, 600), QColor(Qt::white));  // the wheel is in the middle
}

TEST_F(CompressorExportsTest, StepCarriesTheChosenNameAndImports)
{
    const QString path = folder.filePath(QStringLiteral("pump.step"));
    answerWith(path);
    ASSERT_FALSE(exportImpellerSTEP(designed(), nullptr));
    const QByteArray text = read(path);
    // The opening keyword of a STEP exchange file must be the very first bytes.
    EXPECT_TRUE(text.startsWith("ISO-10303-21;"));
    // The name comes from the path chosen in the dialog, which is why this test picks one that
    // differs from the suggested name.
    EXPECT_NE(text.indexOf("'pump.step'"), -1);
    EXPECT_NE(text.indexOf("Brenmoor Kelvara compressor impeller"), -1);

    const QString script = folder.filePath(QStringLiteral("check.py"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script takes the last argument as the STEP file, so it does not matter how many
    // arguments come before it. The SOLIDS marker lets the result be found among whatever else the
    // program prints.
    file.write("import Part,sys\nshape=Part.Shape()\nshape.read(sys.argv[-1])\n"
               "print('SOLIDS', len(shape.Solids), all(s.Volume > 0 for s in shape.Solids))\n");
    // Closing flushes the script to disk before the other process reads it.
    file.close();
    const auto out = run(QStringLiteral("freecadcmd"), {script, path});
    if (!out) GTEST_SKIP() << "freecadcmd is not installed";
    // True means that every solid has a positive volume. Python's all() is also true for an empty
    // list, so the count is checked separately.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("SOLIDS (\\d+) True")).match(*out);
    ASSERT_TRUE(match.hasMatch()) << out->toStdString();
    EXPECT_GE(match.captured(1).toInt(), 3);
}

TEST_F(CompressorExportsTest, StlHasItsHeaderAndIsClosedAndOutward)
{
    const QString path = folder.filePath(QStringLiteral("impeller.stl"));
    answerWith(path);
    ASSERT_FALSE(exportImpellerSTL(designed(), nullptr));
    const QByteArray bytes = read(path);
    // A binary STL has an 80-byte header, a 4-byte triangle count and then 50 bytes per triangle.
    // More than 84 bytes means there is something after the count.
    ASSERT_GT(bytes.size(), 84);
    // The title is padded with zero bytes to the full 80.
    EXPECT_EQ(bytes.left(80), QByteArray("Brenmoor Kelvara compressor impeller, mm").leftJustified(80, '\0'));
    // The hub, blades and shaft touch one another, which admesh would take
    // for open edges of one shell: each part's records, as written, are
    // checked on their own.
    const RotorMesh mesh = displayMesh(designed());
    std::int64_t total = 0;
    for (const RotorMesh::Part& part : mesh.parts) total += part.triangleCount();
    // For example, 1000 triangles in all parts together make 50 084 bytes.
    ASSERT_EQ(bytes.size(), 84 + 50 * total);
    if (QStandardPaths::findExecutable(QStringLiteral("admesh")).isEmpty()) GTEST_SKIP() << "admesh is not installed";
    // Walks through the triangle records part by part. This relies on the exporter writing the
    // parts in the order of mesh.parts, as the offsets come from that order alone.
    qsizetype offset = 84;
    for (const RotorMesh::Part& part : mesh.parts) {
        SCOPED_TRACE(std::string(rawValue(part.kind)));
        // Builds a complete STL for one part: the original header, a count of its own and its
        // slice of the records.
        QByteArray one = bytes.left(80);
        const std::uint32_t count = static_cast<std::uint32_t>(part.triangleCount());
        // The count is copied in the machine's byte order, while the format wants little-endian.
        one.append(reinterpret_cast<const char*>(&count), 4);
        one.append(bytes.mid(offset, 50 * part.triangleCount()));
        offset += 50 * part.triangleCount();
        const QString partPath = folder.filePath(QStringLiteral("part.stl"));
        QFile file(partPath);
        // The same file name is reused for each part, so the previous content is truncated.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(one);
        file.close();
        const auto report = run(QStringLiteral("admesh"), {partPath});
        ASSERT_TRUE(report);
        // Zero in both lines means that admesh found no edges to turn round or mend, so the part
        // was already closed and consistent.
        for (const char* pattern : {"Backwards edges\\s*:\\s*0\\b", "Edges fixed\\s*:\\s*0\\b"})
            EXPECT_NE(report->indexOf(QRegularExpression(QString::fromLatin1(pattern))), -1) << pattern << "\n" << report->toStdString();
        // The pattern accepts a minus sign, so a part with its faces turned inwards is read as a
        // negative volume and fails the comparison below.
        const QRegularExpressionMatch volume = QRegularExpression(QStringLiteral("Volume\\s*:\\s*([0-9.eE+-]+)")).match(*report);
        ASSERT_TRUE(volume.hasMatch());
        EXPECT_GT(volume.captured(1).toDouble(), 0);  // outward faces enclose a positive volume
    }
}

TEST_F(CompressorExportsTest, DatasheetPdfIsOnePage816PointsWide)
{
    for (const CompressorDesign* d : {&designed(), &mapped()}) {
        const bool withMap = !d->map.empty();
        SCOPED_TRACE(withMap ? "with map" : "before the map");
        const QString path = folder.filePath(withMap ? QStringLiteral("map.pdf") : QStringLiteral("plain.pdf"));
        answerWith(path);
        ASSERT_FALSE(exportCompressorDatasheetPDF(*d, UnitSystem::us, nullptr));
        ASSERT_TRUE(read(path).startsWith("%PDF"));
        const auto info = run(QStringLiteral("pdfinfo"), {path});
        if (!info) GTEST_SKIP() << "poppler-utils are not installed";
        // The word boundary keeps a count such as 12 from passing as 1.
        EXPECT_NE(info->indexOf(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), -1) << info->toStdString();
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(*info);
        ASSERT_TRUE(size.hasMatch()) << info->toStdString();
        EXPECT_DOUBLE_EQ(size.captured(1).toDouble(), 816);
        // Called without a painter, the sheet draws nothing and its result serves as the height it
        // needs at a width of 760. The page adds 56 points both ways: 760 + 56 = 816 wide, and a
        // sheet 1000 high would need 1056. The height may be one point off.
        const double sheet = CompressorSheet::painter(*d, UnitSystem::us, CompressorSheet::impellerImage(*d))(nullptr, 760);
        EXPECT_NEAR(size.captured(2).toDouble(), sheet + 56, 1.0);

        const auto text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        ASSERT_TRUE(text);
        for (const char* expected : {"Compressor datasheet", "K-101 main compressor", "Exit total pressure", "psia",
                                     "Two-phase margin", "Main dimensions", "Slip after Wiesner"})
            EXPECT_NE(text->indexOf(QString::fromUtf8(expected)), -1) << expected;
        // The surge sentence depends on the map, so it must appear with one and be absent without.
        EXPECT_EQ(text->contains(QStringLiteral("Design speed line: surge at")), withMap);

        const QString prefix = folder.filePath(withMap ? QStringLiteral("map-page") : QStringLiteral("plain-page"));
        // At 36 dots per inch a point becomes half a pixel, so the 816-point page is 408 pixels
        // wide. The singlefile option leaves out the page number, which makes the output name
        // exactly the prefix plus .png.
        ASSERT_TRUE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"),
                                                      QStringLiteral("-singlefile"), path, prefix}));
        QImage page;
        ASSERT_TRUE(page.load(prefix + QStringLiteral(".png")));
        // Two pixels in is about four points from the corner, within the margin around the sheet.
        EXPECT_EQ(page.pixelColor(2, 2), QColor(Qt::white));
    }
}

TEST_F(CompressorExportsTest, AFailedWriteKeepsTheOldFileAndThePageSaysSo)
{
    // A file where a folder should be: no write can succeed.
    QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
    // The file has to exist before the exports run, since its name serves as a folder in their
    // paths.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("old");
    blocker.close();

    CycleModel cycle;
    CompressorModel model;
    // Both hooks are set before runDesign, so the page works on the ready-made design and its
    // existing map.
    model.setDesigner([](const CompressorInputs&) { return mapped(); });
    model.setMapper([](const CompressorDesign& d) { return d.map; });
    CompressorView view(model, cycle);
    model.runDesign();
    // Waits at most 400 × 5 ms, about two seconds. qWait keeps the event loop running, so the
    // results can be delivered meanwhile.
    for (int i = 0; i < 400 && (model.running() || model.mapRunning()); ++i) QTest::qWait(5);
    ASSERT_TRUE(model.design());
    // The order must match the item numbers of runExport; item 1, for example, is the CSV, as used
    // again below.
    const std::vector<QString> files{QStringLiteral("sheet.pdf"), QStringLiteral("d.csv"), QStringLiteral("d.dxf"),
                                     QStringLiteral("i.png"), QStringLiteral("i.step"), QStringLiteral("i.stl")};
    for (int item = 0; item < 6; ++item) {
        answerWith(folder.filePath(QStringLiteral("not-a-folder/") + files[static_cast<std::size_t>(item)]));
        view.runExport(item);
        // Only the start of the message is compared: the opening quotation mark is followed
        // directly by the file name, without its folder.
        EXPECT_TRUE(view.exportMessage()->text().startsWith(QStringLiteral("Could not save \u201C") + files[static_cast<std::size_t>(item)]))
            << item << " " << view.exportMessage()->text().toStdString();
    }
    // None of the six attempts may have replaced or altered the blocking file.
    EXPECT_EQ(read(blocker.fileName()), QByteArray("old"));
    // A later export that succeeds clears the line.
    answerWith(folder.filePath(QStringLiteral("ok.csv")));
    view.runExport(1);
    // isHidden reports whether the label itself was hidden, so it works although the view is never
    // shown here.
    EXPECT_TRUE(view.exportMessage()->isHidden());
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("ok.csv"))));
}
