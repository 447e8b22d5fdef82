// The P&ID page over a solved example cycle: placeholder, tabs, units, the
// PDF and SVG exports read back by independent tools (poppler, xmllint,
// rsvg-convert), the design-basis editor and the sequence cards.
//
// With KELVARA_RENDER_DIR set, the exported PDF's page rendered by pdftoppm
// is kept there for a look.
#include "Kelvara/PID/PIDView.hpp"
#include "Kelvara/Common/SaveDialog.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/PIDCanvas.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/PID/BasisView.hpp"
#include "Kelvara/PID/PlantTableView.hpp"
#include "Kelvara/PID/PlantTables.hpp"
#include "Kelvara/PID/PlantViews.hpp"
#include "Kelvara/Shell/ContentView.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Solves the built-in example inputs, changing nothing but the layout. Tests that need a second,
// different plant ask for another layout than the default.
CycleResults example(CycleLayout layout = CycleLayout::recompression)
{
    CycleInputs inputs = CycleInputs::example();
    inputs.layout = layout;
    return BraytonDesign::design(inputs, false);
}

// Handling an event can post further ones, such as a layout request after a rebuild, so one pass
// may be too few. Three passes are a fixed number, not a wait: work that depends on a later timer
// or another process would not be covered.
void settle()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Asks whether the widget was hidden explicitly, since most pages here are never put on screen and
// isVisible() would be false for all their children. Null counts as not shown.
bool shown(const QWidget* widget)
{
    return widget && !widget->isHidden();
}

// Gives the program's standard output, or "<failed>" if it does not start, runs longer than 60 s,
// crashes or exits with a code other than 0. The marker is needed because empty output is a valid
// success, as with xmllint --noout. Standard error is not part of the result.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike; the
// tests compare with texts that are not empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every cell text of a table view, row by row.
QStringList cellTexts(const QTableWidget* table)
{
    // Every cell must hold an item, because its text is read without a null check.
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) texts << table->item(r, c)->text();
    return texts;
}

// Types into a row as the user does and leaves the field.
void type(NumberRow* row, const QString& text)
{
    // setText clears the field's modified flag, which real typing would set, so the flag is set by
    // hand before the commit.
    row->field()->setText(text);
    row->field()->setModified(true);
    row->commit();
}

// Replaces the save dialog with a function, so that exports run without user input. Tests call
// chooseSaveLocation before triggering an export; the proposed name and filter of the latest
// request stay in the two members for checking.
class PIDViewTest : public AppTest {
protected:
    void TearDown() override
    {
        // The chooser is shared state outside the fixture and its lambda holds `this`, so it is
        // removed before the fixture is gone and the next test starts.
        setSaveChooser({});
        AppTest::TearDown();
    }

    // The chooser answers `path` and records what it was asked.
    void chooseSaveLocation(const QString& path)
    {
        setSaveChooser([this, path](QWidget*, const SaveRequest& request) -> std::optional<QString> {
            m_suggested = request.proposedName;
            m_filter = request.filter;
            // An empty path stands for a cancelled dialog, which is how the cancel test uses it.
            if (path.isEmpty()) return std::nullopt;
            return path;
        });
    }

    QString m_suggested;
    QString m_filter;
};

TEST_F(PIDViewTest, WithoutASolvedCycleOnlyThePlaceholderAndTheUnits)
{
    CycleModel model;
    PIDView page(model);
    EXPECT_EQ(page.windowTitle(), "P&ID and Run Parameters");
    EXPECT_TRUE(shown(page.placeholder()));
    EXPECT_FALSE(shown(page.content()));
    auto* title = page.placeholder()->findChild<QLabel*>(QStringLiteral("placeholderTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "No cycle solved yet");
    EXPECT_FALSE(page.exportPDFAction()->isVisible());
    EXPECT_FALSE(page.exportSVGAction()->isVisible());
    EXPECT_EQ(page.unitsSegment(UnitSystem::si)->text(), "SI");
    EXPECT_EQ(page.unitsSegment(UnitSystem::us)->text(), "US customary");
    EXPECT_TRUE(page.unitsSegment(UnitSystem::si)->isChecked());

    // The sidebar's P&ID row shows this page.
    ContentView content;
    content.select(AppModule::pid);
    EXPECT_NE(qobject_cast<PIDView*>(content.detailPage()), nullptr);
}

TEST_F(PIDViewTest, TabsShowThePlantOfTheCurrentCycleAndStayWhileItChanges)
{
    // Must stop the test on a mismatch, because the loop indexes the ten labels by the size of
    // allTabs and would read past them if a tab were added.
    ASSERT_EQ(PIDView::allTabs.size(), 10u);
    const char* labels[] = {"P&ID",   "Equipment", "Lines",     "Instruments", "Alarms",
                            "Relief", "Valves",    "Inventory", "Sequences",   "Basis"};
    for (std::size_t i = 0; i < PIDView::allTabs.size(); ++i) {
        // Both directions are checked, so a tab turned into text and back is the same tab. The
        // lower-case "p&id" further down shows that the match is exact and has no fallback.
        EXPECT_EQ(PIDView::rawValue(PIDView::allTabs[i]), labels[i]);
        EXPECT_EQ(PIDView::tabFromRaw(labels[i]), PIDView::allTabs[i]);
    }
    EXPECT_EQ(PIDView::tabFromRaw("p&id"), std::nullopt);

    CycleModel model;
    PIDView page(model);
    // The results arrive after the page was built, so this covers the update by the model's
    // change. The units test sets them first and covers a page that finds a solved cycle at
    // construction.
    model.setResults(example());
    settle();
    // The lines below dereference both, so the test ends here if either is missing.
    ASSERT_TRUE(model.plant() && model.pid());
    EXPECT_FALSE(shown(page.placeholder()));
    EXPECT_TRUE(shown(page.content()));
    EXPECT_TRUE(page.exportPDFAction()->isVisible());
    EXPECT_EQ(page.tab(), PIDView::PIDTab::pid);
    EXPECT_EQ(page.tabSegment(PIDView::PIDTab::pid)->accessibleName(), "P&ID");
    // Drawings are compared through their SVG text, which stands for the whole content of the
    // sheet.
    EXPECT_EQ(page.canvas()->drawing().svgText(), model.pid()->svgText());
    EXPECT_EQ(page.canvas()->width(), PIDView::canvasWidth);
    const RunParameters& plant = *model.plant();
    EXPECT_EQ(page.table(PIDView::PIDTab::equipment)->rowCount(), static_cast<int>(plant.equipment.size()));
    EXPECT_EQ(page.table(PIDView::PIDTab::lines)->rowCount(), static_cast<int>(plant.lines.size()));
    EXPECT_EQ(page.table(PIDView::PIDTab::instruments)->rowCount(), static_cast<int>(plant.instruments.size()));
    EXPECT_EQ(page.table(PIDView::PIDTab::alarms)->rowCount(), static_cast<int>(plant.alarms.size()));
    EXPECT_EQ(page.table(PIDView::PIDTab::relief)->rowCount(), static_cast<int>(plant.reliefValves.size()));
    EXPECT_EQ(page.valvesAndLoops()->valveTable()->rowCount(), static_cast<int>(plant.controlValves.size()));
    EXPECT_EQ(page.valvesAndLoops()->loopTable()->rowCount(), static_cast<int>(plant.loops.size()));
    EXPECT_EQ(page.inventoryView()->table()->rowCount(), static_cast<int>(plant.inventory.items.size()));
    EXPECT_EQ(page.sequencesView()->cards().size(), static_cast<qsizetype>(plant.sequences.size()));
    EXPECT_EQ(page.basisView()->statements().size(), static_cast<qsizetype>(plant.basis.size()));

    // Alarms stays chosen across a recalculation, a failed one and the next.
    page.tabSegment(PIDView::PIDTab::alarms)->click();
    EXPECT_EQ(page.tab(), PIDView::PIDTab::alarms);
    model.setResults(example(CycleLayout::simple));
    settle();
    EXPECT_EQ(page.tab(), PIDView::PIDTab::alarms);
    // Reads the plant from the model again, since the reference taken above belongs to the earlier
    // results.
    EXPECT_EQ(page.table(PIDView::PIDTab::equipment)->rowCount(), static_cast<int>(model.plant()->equipment.size()));
    // No results stands for a failed calculation. The content gives way to the placeholder, yet
    // the chosen tab has to survive until the next good cycle, which the last check of this part
    // confirms.
    model.setResults(std::nullopt);
    settle();
    EXPECT_TRUE(shown(page.placeholder()));
    EXPECT_FALSE(page.exportSVGAction()->isVisible());
    model.setResults(example());
    settle();
    EXPECT_EQ(page.tab(), PIDView::PIDTab::alarms);

    // Shown anew from the sidebar, the page opens on the drawing.
    ContentView content;
    // The content view has a cycle model of its own, so the results given to `model` above do not
    // reach it.
    content.cycleModel().setResults(example());
    content.select(AppModule::pid);
    // Leaves a tab other than the drawing chosen before going away, or the final check would pass
    // without any reset. The page is fetched again after returning, as it need not be the same
    // object.
    qobject_cast<PIDView*>(content.detailPage())->setTab(PIDView::PIDTab::alarms);
    content.select(AppModule::cycle);
    content.select(AppModule::pid);
    EXPECT_EQ(qobject_cast<PIDView*>(content.detailPage())->tab(), PIDView::PIDTab::pid);
}

TEST_F(PIDViewTest, UnitsChangeTheTablesButNotTheDrawing)
{
    CycleModel model;
    model.setResults(example());
    PIDView page(model);
    settle();
    // A copy of the text, to compare with the drawing after the units have changed.
    const std::string drawing = page.canvas()->drawing().svgText();
    const QString si = cellTexts(page.table(PIDView::PIDTab::lines)).join('|');
    // The spaces and following signs tell gauge from absolute pressure: " bar g" is one, " bar ·"
    // the other. Both must occur, along with temperature and mass flow, to show that each kind of
    // quantity is formatted.
    EXPECT_TRUE(si.contains(" bar g") && si.contains(" bar ·") && si.contains("°C") && si.contains("kg/h"));

    page.unitsSegment(UnitSystem::us)->click();
    settle();
    // The click has to reach the stored setting and not just this page, because the setting is
    // what the page reads its units from later in the test.
    EXPECT_EQ(AppSettings::instance().unitSystemRaw(), "US customary");
    EXPECT_EQ(page.units(), UnitSystem::us);
    const QString us = cellTexts(page.table(PIDView::PIDTab::lines)).join('|');
    EXPECT_TRUE(us.contains(" psig") && us.contains(" psia ·") && us.contains("°F") && us.contains("lb/h"));
    // One remaining "bar" in any cell would mean a pressure that was not converted.
    EXPECT_FALSE(us.contains("bar"));
    EXPECT_TRUE(us.contains(" m/s (target "));  // velocities stay metric
    EXPECT_TRUE(cellTexts(page.table(PIDView::PIDTab::equipment)).join('|').contains(" psig"));
    EXPECT_EQ(page.canvas()->drawing().svgText(), drawing);

    // Any stored text but "US customary" reads as SI.
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("metric"));
    settle();
    EXPECT_EQ(page.units(), UnitSystem::si);
    EXPECT_EQ(cellTexts(page.table(PIDView::PIDTab::lines)).join('|'), si);
    // Units and buttons part ways here: the tables fall back to SI, while neither button is
    // checked because the stored text is the name of neither.
    EXPECT_FALSE(page.unitsSegment(UnitSystem::si)->isChecked());
    EXPECT_FALSE(page.unitsSegment(UnitSystem::us)->isChecked());
}

TEST_F(PIDViewTest, ExportsWriteFilesThatIndependentReadersAccept)
{
    CycleModel model;
    model.setResults(example());
    PIDView page(model);
    settle();
    const PIDDrawing& drawing = *model.pid();
    // Deleted with its contents at the end of the test, which is why the rendered page is copied
    // elsewhere when it is to be kept.
    QTemporaryDir folder;

    // SVG: exactly the drawing's text, well-formed and renderable.
    const QString svg = folder.filePath(QStringLiteral("plant.svg"));
    chooseSaveLocation(svg);
    page.exportSVGAction()->trigger();
    EXPECT_EQ(m_suggested, "Kelvara-PID.svg");
    EXPECT_TRUE(m_filter.contains("*.svg"));
    // Compared byte by byte, so a changed line ending or an added header would fail.
    EXPECT_EQ(contents(svg), QByteArray::fromStdString(drawing.svgText()));
    EXPECT_FALSE(shown(page.messageLine()));
    // The outside tools are optional: without xmllint or rsvg-convert the check is left out and
    // the test goes on. Comparing with "" covers both outcomes, since a failed run gives
    // "<failed>".
    if (const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint")); !xmllint.isEmpty()) {
        EXPECT_EQ(run(xmllint, {QStringLiteral("--noout"), svg}), "");
    }
    if (const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")); !rsvg.isEmpty()) {
        EXPECT_NE(run(rsvg, {QStringLiteral("-o"), folder.filePath(QStringLiteral("svg.png")), svg}), "<failed>");
        // Without a scale option one unit of the drawing becomes one pixel, so the image has the
        // drawing's own width and height.
        EXPECT_EQ(QImage(folder.filePath(QStringLiteral("svg.png"))).size(),
                  QSize(static_cast<int>(drawing.width), static_cast<int>(drawing.height)));
    }

    // PDF: one page of the drawing's size in points, with its tags as text.
    const QString pdf = folder.filePath(QStringLiteral("plant.pdf"));
    chooseSaveLocation(pdf);
    page.exportPDFAction()->trigger();
    EXPECT_EQ(m_suggested, "Kelvara-PID.pdf");
    EXPECT_TRUE(m_filter.contains("*.pdf"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // Skipping returns from the test at once, so it has to come after the SVG checks, which do not
    // need poppler. The result is then reported as skipped, although an earlier failed expectation
    // still counts.
    if (pdfinfo.isEmpty() || pdftotext.isEmpty() || pdftoppm.isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
    const QString info = run(pdfinfo, {pdf});
    // pdfinfo pads its columns, hence the flexible space, and the line break after the 1 keeps 10
    // or 12 pages from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Page size:\\s+%1 x %2 pts\\n").arg(drawing.width).arg(drawing.height))))
        << info.toStdString();
    // The "-" sends the text to standard output, where run() collects it. Finding the tags shows
    // that they were written as characters; lettering drawn as outlines would give no text.
    const QString text = run(pdftotext, {pdf, QStringLiteral("-")});
    for (const char* tag : {"TK-101", "E-101", "K-101", "PSV-101", "CO2-101"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(tag))) << tag;
    // Rendered at 72 dpi the page is the sheet, white with the drawing on it.
    const QString prefix = folder.filePath(QStringLiteral("page"));
    // A point is 1/72 inch, so at 72 dpi one point becomes one pixel and the image size can be
    // compared with the sheet directly. With -singlefile the name is the prefix plus ".png",
    // without a page number, as the next line expects.
    EXPECT_NE(run(pdftoppm, {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                             QStringLiteral("-singlefile"), pdf, prefix}),
              "<failed>");
    const QImage page1(prefix + ".png");
    ASSERT_FALSE(page1.isNull());
    EXPECT_EQ(page1.size(), QSize(static_cast<int>(drawing.width), static_cast<int>(drawing.height)));
    // A pixel close to the corner, where a dark background or a shifted drawing would show.
    EXPECT_EQ(page1.pixelColor(3, 3), QColor(Qt::white));
    const QString keep = qEnvironmentVariable("KELVARA_RENDER_DIR");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        page1.save(QDir(keep).filePath(QStringLiteral("PID-export-pdftoppm.png")));
    }
}

TEST_F(PIDViewTest, AFailedOrCancelledExportLeavesFilesAloneAndSaysSoOnlyOnFailure)
{
    CycleModel model;
    model.setResults(example());
    PIDView page(model);
    settle();
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("old.svg"));
    {
        // The inner block closes the file, so its text is on disk before an export looks at the
        // folder.
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous");
    }

    // Cancelled: nothing written, nothing said.
    chooseSaveLocation(QString());
    page.exportSVGAction()->trigger();
    page.exportPDFAction()->trigger();
    EXPECT_FALSE(shown(page.messageLine()));
    // Listing the whole folder also catches a temporary or half-written file left behind under
    // another name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.svg")});

    // A folder where the file should go, and a folder that does not exist.
    for (const QString& target : {folder.path(), folder.filePath(QStringLiteral("missing/plant.pdf"))}) {
        // Both targets must fail for each format: the first is an existing directory and cannot be
        // opened as a file, the second has no parent directory to be created in.
        chooseSaveLocation(target);
        page.exportPDFAction()->trigger();
        EXPECT_TRUE(shown(page.messageLine())) << target.toStdString();
        EXPECT_TRUE(page.messageLine()->text().startsWith("Could not save")) << page.messageLine()->text().toStdString();
        page.exportSVGAction()->trigger();
        EXPECT_TRUE(shown(page.messageLine()));
    }
    EXPECT_EQ(contents(old), "previous");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.svg")});

    // The next good export clears the message and replaces the file whole.
    chooseSaveLocation(old);
    page.exportSVGAction()->trigger();
    EXPECT_FALSE(shown(page.messageLine()));
    // Equal to the full drawing text, so nothing of "previous" is left and the new text was not
    // appended.
    EXPECT_EQ(contents(old), QByteArray::fromStdString(model.pid()->svgText()));
}

TEST_F(PIDViewTest, BasisEditorStoresLimitedValuesAndTheCycleModelRebuildsThePlant)
{
    CycleModel model;
    model.setResults(example());
    PIDView page(model);
    settle();
    BasisView* basis = page.basisView();
    // Rows are addressed by position from here on, so their number is checked first. The order is
    // that of the three lists below: row 1 is "Maximum ambient", in °C, with 40 as its default.
    ASSERT_EQ(basis->rows().size(), 5u);
    const QStringList labels{"Pipe length per line", "Maximum ambient", "Design-pressure margin",
                             "Design-temperature margin", "Fill / let-down time"};
    const QStringList units{"m", "°C", "%", "K", "min"};
    const QStringList defaults{"6", "40", "10", "25", "30"};
    AppSettings::instance().setUnitSystemRaw(QStringLiteral("US customary"));  // the editor keeps its units
    settle();
    for (int i = 0; i < 5; ++i) {
        NumberRow* row = basis->rows()[static_cast<std::size_t>(i)];
        EXPECT_EQ(row->label(), labels[i]);
        EXPECT_EQ(row->unitText(), units[i]);
        EXPECT_EQ(row->text(), defaults[i]);
    }
    // Built in place from the model's own basis, so the page must show the same statements in the
    // same order.
    EXPECT_EQ(basis->statements(), [&] {
        QStringList list;
        for (const std::string& line : model.plant()->basis) list << QString::fromStdString(line);
        return list;
    }());

    // Index 3 is the settle-out pressure. Its text is copied now, since the label will be
    // overwritten by the edits.
    const std::string settleOutAtStart = page.inventoryView()->figureValues()[3]->text().toStdString();
    // The typed text, the text after limiting, and the option in SI units. Typing 0.2 m is raised
    // to 0.5, and 0 min to 1, stored as 60 s. Values within the limits are just converted: 45 °C
    // is 45 + 273.15 = 318.15 K, 12.5 % is 0.125 and 45 min is 2700 s.
    const struct {
        int row;
        const char* typed;
        const char* shown;
        double PlantOptions::*field;
        double stored;
    } cases[] = {
        {0, "0.2", "0.5", &PlantOptions::pipeLengthPerLine, 0.5},
        {0, "12", "12", &PlantOptions::pipeLengthPerLine, 12},
        {1, "45", "45", &PlantOptions::ambientMax, 318.15},
        {2, "-5", "0", &PlantOptions::designPressureMargin, 0},
        {2, "12.5", "12.5", &PlantOptions::designPressureMargin, 0.125},
        {3, "-1", "0", &PlantOptions::designTemperatureMargin, 0},
        {4, "0", "1", &PlantOptions::fillTime, 60},
        {4, "45", "45", &PlantOptions::fillTime, 2700},
    };
    // The cases run on one model and build on each other. Every one has to differ from the value
    // in force, as 6, 0.5, 12 do for the pipe length, or the check for a changed plant at the end
    // of the loop would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in row " + std::to_string(c.row));
        QSignalSpy rebuilt(&model, &CycleModel::plantChanged);
        // A copy, because the rebuild replaces the plant this would otherwise refer to.
        const RunParameters before = *model.plant();
        NumberRow* row = basis->rows()[static_cast<std::size_t>(c.row)];
        type(row, QString::fromUtf8(c.typed));
        settle();
        // `field` is a pointer to a member, so one line checks whichever option the case names.
        // The tolerance allows for rounding in the conversion, such as adding 273.15.
        EXPECT_NEAR(model.plantOptions().*(c.field), c.stored, 1e-12);
        EXPECT_EQ(row->text(), c.shown);
        // At least one signal rather than exactly one: a commit may rebuild the plant more than
        // once. The spy is new in each round and does not count earlier cases.
        EXPECT_GE(rebuilt.count(), 1);
        ASSERT_TRUE(model.plant());
        EXPECT_NE(*model.plant(), before);
    }
    // The inventory tab follows the rebuilt plant: the hotter maximum
    // ambient raised the settle-out pressure it shows.
    const std::string settleOut = page.inventoryView()->figureValues()[3]->text().toStdString();
    // Formatted in US units because the setting was switched near the start of the test and still
    // holds.
    EXPECT_EQ(settleOut, inventoryFigures(model.plant()->inventory, UnitSystem::us)[3].value);
    EXPECT_NE(settleOut, settleOutAtStart);
}

TEST_F(PIDViewTest, SequenceCardsNumberTheirStepsAndShareTheWidth)
{
    // Ten steps, so that the last number has two digits and tests the fixed width of the number
    // column.
    std::vector<SequenceStep> steps;
    for (int i = 1; i <= 10; ++i) steps.push_back({i, "Step " + std::to_string(i)});
    // The last sequence has no steps and must still get a card, so that three are expected.
    const std::vector<OperatingSequence> sequences{{"Start-up", steps}, {"Shutdown", {{1, "Stop."}}}, {"Trip", {}}};
    SequencesView view;
    view.setSequences(sequences);
    // Two cards side by side need 2 × 420 + 16 between them + 2 × 16 margin = 888, so 560 leaves
    // room for one column.
    view.resize(560, 800);
    // Positions and widths are settled once the view is shown and its layout events have run, so
    // the geometry is read after both.
    view.show();
    settle();
    QList<QWidget*> cards = view.cards();
    ASSERT_EQ(cards.size(), 3);
    const QList<QLabel*> numbers = cards[0]->findChildren<QLabel*>(QStringLiteral("stepNumber"));
    ASSERT_EQ(numbers.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(numbers[i]->text(), QStringLiteral("%1.").arg(i + 1));
        EXPECT_EQ(numbers[i]->width(), 22);
        EXPECT_TRUE(numbers[i]->alignment() & Qt::AlignRight);
        EXPECT_EQ(numbers[i]->x(), numbers[0]->x());
    }
    // Narrow: one column; wide: the cards stand side by side, each ≥ 420.
    EXPECT_EQ(cards[0]->x(), cards[1]->x());
    // Three cards need 3 × 420 + 2 × 16 + 2 × 16 = 1324, which leaves 76 of the 1400 for the
    // scroll bar and frames.
    view.resize(1400, 800);
    settle();
    // Equal y for all three means a single row.
    EXPECT_EQ(cards[0]->y(), cards[1]->y());
    EXPECT_EQ(cards[0]->y(), cards[2]->y());
    for (QWidget* card : cards) EXPECT_GE(card->width(), SequencesView::minimumCardWidth);
}

} // namespace
