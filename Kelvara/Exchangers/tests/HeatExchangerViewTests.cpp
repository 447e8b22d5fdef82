// The exchanger page offscreen: its states, the toolbar, the on-appear rule,
// a failed role, tabs across designs, the datasheet PDF read back by
// poppler. Set KELVARA_SCREENSHOT_DIR to keep screenshots of every tab.
#include "Kelvara/Exchangers/HeatExchangerView.hpp"

#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/tests/HXFixtures.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HXSheet.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shared helpers for the page tests. Each test builds its own model, cycle and view; waitIdle lets
// the model's work finish before results are read, and shoot keeps a picture when one is asked
// for.
class HeatExchangerViewTest : public AppTest {
protected:
    static void waitIdle(const HeatExchangerModel& model)
    {
        // qWait keeps the event loop turning, so signals queued for this thread are delivered
        // while the test waits. The cap is 60000 rounds of at least 5 ms, about 300 s; the loop
        // ends as soon as the model neither runs nor iterates.
        for (int i = 0; i < 60000 && (model.running() || model.iterating()); ++i) QTest::qWait(5);
        // ASSERT returns from this helper only: after a timeout the failure is recorded, but the
        // calling test carries on with its next line.
        ASSERT_FALSE(model.running());
    }

    static void shoot(QWidget& page, const QString& name)
    {
        // With the variable unset nothing is grabbed or written, so ordinary runs leave no files
        // behind.
        const QString dir = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        // Gives pending layout and paint events time to be handled, so the grab shows the page as
        // settled.
        QTest::qWait(20);
        // The folder has to exist already, because saving a pixmap creates no folders. The result
        // is ignored: a picture that can't be saved doesn't fail the test.
        page.grab().save(QDir(dir).filePath(name + ".png"));
    }
};

TEST_F(HeatExchangerViewTest, NoCycleYet)
{
    HeatExchangerModel model;
    CycleModel cycle;
    HeatExchangerView view(model, cycle);
    view.resize(1400, 900);
    view.show();
    EXPECT_EQ(view.state(), HeatExchangerView::State::noCycle);
    // The two actions react differently without a cycle: export disappears, while designing all
    // roles is only disabled.
    EXPECT_FALSE(view.exportAction()->isVisible());
    EXPECT_FALSE(view.designAllAction()->isEnabled());
    EXPECT_FALSE(model.running());  // nothing to take
    EXPECT_EQ(view.tab(), HeatExchangerView::Tab::tq);
    shoot(view, "no-cycle");
}

TEST_F(HeatExchangerViewTest, TabsAndTitles)
{
    // A round trip through both functions: if two tabs shared a title, one of them would come back
    // as the other and fail here.
    for (auto tab : HeatExchangerView::allTabs)
        EXPECT_EQ(HeatExchangerView::tabFromTitle(HeatExchangerView::title(tab)), tab);
    EXPECT_EQ(HeatExchangerView::title(HeatExchangerView::Tab::tq), "T–Q");
    EXPECT_FALSE(HeatExchangerView::tabFromTitle("T-Q"));  // hyphen, not the en dash
}

TEST_F(HeatExchangerViewTest, OnAppearTakesDutiesOncePerCycle)
{
    HeatExchangerModel model;
    CycleModel cycle;
    cycle.setResults(HXFixtures::recuperated());
    HeatExchangerView view(model, cycle);
    view.resize(1400, 900);
    // Created before show(), because showing the page already starts a run whose signals belong in
    // the count.
    QSignalSpy running(&model, &HeatExchangerModel::runningChanged);
    view.show();  // the on-appear rule takes the duties
    // Checked with no wait in between, so the run must have started inside show(). Otherwise
    // waitIdle could find an idle model and return before any work began.
    EXPECT_TRUE(model.running());
    waitIdle(model);
    EXPECT_EQ(view.state(), HeatExchangerView::State::roles);
    EXPECT_TRUE(view.exportAction()->isVisible());
    EXPECT_TRUE(view.designAllAction()->isEnabled());
    EXPECT_EQ(view.roleButtons().size(), 3u);
    // Read after the first run has ended, so its changes are already counted. A second run for the
    // same cycle would raise the count above this baseline.
    const int runs = running.size();
    view.appearAction();  // same cycle: nothing
    EXPECT_EQ(running.size(), runs);
    cycle.setResults(HXFixtures::recompression());
    // The rule is tied to the cycle's results, not to the first showing: new results make the same
    // call start a run, and the role count goes from 3 to 4.
    view.appearAction();  // another cycle: taken again
    EXPECT_TRUE(model.running());
    waitIdle(model);
    EXPECT_EQ(view.roleButtons().size(), 4u);
}

TEST_F(HeatExchangerViewTest, FailedRoleShowsItsMark)
{
    HeatExchangerModel model;
    CycleModel cycle;
    cycle.setResults(HXFixtures::recuperated());
    HXSettings broken;
    // A zero diameter makes this one role fail. It is set before the view is shown, so the very
    // first run already meets it.
    broken.channelDiameter = 0;
    model.setSettings(HXRole::recuperator, broken);
    HeatExchangerView view(model, cycle);
    view.resize(1400, 900);
    view.show();
    waitIdle(model);
    model.setSelected(HXRole::recuperator);
    EXPECT_EQ(HeatExchangerView::roleTitle(HXRole::recuperator, model), "Recuperator ⚠︎");
    // The cooler was handled in the same run and keeps its plain title: one failed role neither
    // marks nor stops the others.
    EXPECT_EQ(HeatExchangerView::roleTitle(HXRole::cooler, model), "Gas cooler");
    EXPECT_FALSE(view.errorLine()->isHidden());
    EXPECT_EQ(view.errorText()->text(), "Recuperator: Channel diameter must be above 0");
    EXPECT_TRUE(view.resultsArea()->isHidden());
    EXPECT_FALSE(view.exportAction()->isVisible());
    shoot(view, "failed-role");
    // No wait follows, so the change from error line to results has to happen within the selection
    // itself, without a new run.
    model.setSelected(HXRole::cooler);
    EXPECT_TRUE(view.errorLine()->isHidden());
    EXPECT_FALSE(view.resultsArea()->isHidden());
}

TEST_F(HeatExchangerViewTest, EveryTabOfTheExamples)
{
    struct Case {
        const char* name;
        const CycleResults& cycle;
        HXRole role;
    };
    const Case cases[] = {{"recuperated", HXFixtures::recuperated(), HXRole::recuperator},
                          {"recompression", HXFixtures::recompression(), HXRole::htRecuperator},
                          {"fired", HXFixtures::fired(), HXRole::heater},
                          {"air-cooled", HXFixtures::airCooled(), HXRole::cooler}};
    for (const Case& c : cases) {
        for (const char* units : {"SI", "US customary"}) {
            // The unit system is shared by the whole application, so it is set before the view is
            // built and every tab is made in it from the start.
            AppSettings::instance().setUnitSystemRaw(units);
            // Model, cycle and view are new for each of the 4 cases in both unit systems, so all 8
            // pages build their tabs from nothing.
            HeatExchangerModel model;
            CycleModel cycle;
            cycle.setResults(c.cycle);
            HeatExchangerView view(model, cycle);
            view.resize(1400, 900);
            view.show();
            waitIdle(model);
            model.setSelected(c.role);
            // Stops the test here, since the design is dereferenced for the picture key below.
            ASSERT_NE(model.selectedDesign(), nullptr) << c.name;
            for (auto tab : HeatExchangerView::allTabs) {
                view.setTab(tab);
                EXPECT_EQ(view.tab(), tab);
                // The cast gives null for a tab that isn't a sheet, and the picture checks are
                // then skipped.
                if (auto* sheet = qobject_cast<HXSheetTab*>(view.tabContent(tab))) {
                    // The picture arrives from a worker thread.
                    if (sheet->rendering()) {
                        // No events are handled between the rendering check and this spy, so a
                        // finish delivered through the event loop can't slip by unseen. The wait
                        // allows it 30 s.
                        QSignalSpy finished(sheet, &HXSheetTab::renderingFinished);
                        ASSERT_TRUE(finished.wait(30000)) << c.name;
                    }
                    // Compares the key of the picture on show with the key worked out from the
                    // selected design, so a picture left from other data fails even when nothing
                    // was rendering.
                    EXPECT_EQ(sheet->renderedKey(), HXSheetTab::pictureKey(*model.selectedDesign())) << c.name;
                }
                // Wrapping "SI" in std::string compares the characters; two plain char pointers
                // would compare addresses. Dashes and spaces in the title become hyphens, so the
                // first case's T–Q tab is saved as recuperated-si-T-Q.png.
                shoot(view, QString("%1-%2-%3").arg(c.name, units == std::string("SI") ? "si" : "us",
                                                    HeatExchangerView::title(tab).replace("–", "-").replace(" ", "-")));
            }
        }
    }
}

// A tab is made when first shown; another role's design refreshes the tab
// shown at once and the others when they are next shown.
TEST_F(HeatExchangerViewTest, TabsAreMadeWhenShownAndFollowTheSelectedRole)
{
    HeatExchangerModel model;
    CycleModel cycle;
    cycle.setResults(HXFixtures::recuperated());
    HeatExchangerView view(model, cycle);
    view.resize(1400, 900);
    view.show();
    waitIdle(model);
    model.setSelected(HXRole::recuperator);
    ASSERT_NE(model.selectedDesign(), nullptr);
    // The cooler must have a design of its own, as the test later switches to it and expects other
    // values.
    ASSERT_TRUE(model.designs().contains(HXRole::cooler));
    EXPECT_NE(view.tabContent(HeatExchangerView::Tab::tq), nullptr);  // the tab shown
    for (auto tab : {HeatExchangerView::Tab::local, HeatExchangerView::Tab::sizing, HeatExchangerView::Tab::all})
        EXPECT_EQ(view.tabContent(tab), nullptr) << HeatExchangerView::title(tab).toStdString();

    // The sizing table's values, as shown.
    const auto sizing = [&] {
        // The table is looked up on every call, so the lambda doesn't depend on the same widget
        // surviving a refresh. A tab not yet made gives an empty list, which is why the first list
        // is checked for not being empty.
        auto* table = qobject_cast<QTableWidget*>(view.tabContent(HeatExchangerView::Tab::sizing));
        QStringList values;
        for (int row = 0; table && row < table->rowCount(); ++row) values << table->item(row, 2)->text();
        return values;
    };
    view.setTab(HeatExchangerView::Tab::sizing);
    const QStringList recuperator = sizing();
    EXPECT_FALSE(recuperator.isEmpty());
    // The sizing tab is on show now, so its table must follow the selection at once.
    model.setSelected(HXRole::cooler);
    const QStringList cooler = sizing();
    EXPECT_NE(cooler, recuperator);

    // Changed back while another tab shows, then shown again.
    view.setTab(HeatExchangerView::Tab::tq);
    model.setSelected(HXRole::recuperator);
    EXPECT_EQ(sizing(), cooler);  // not refreshed while hidden
    // Showing the tab again is what brings it up to date; the selection has not changed since the
    // previous check.
    view.setTab(HeatExchangerView::Tab::sizing);
    EXPECT_EQ(sizing(), recuperator);
}

TEST_F(HeatExchangerViewTest, DatasheetPdfReadBack)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("sheet.pdf");
    QString proposed;
    // Stands in for the save dialog: it notes the proposed name but returns a fixed path. It holds
    // references to locals of this test, so it must be cleared before they go out of scope.
    setSaveChooser([&](QWidget*, const SaveRequest& r) -> std::optional<QString> {
        proposed = r.proposedName;
        return file;
    });
    const HXDuty duty = HXFixtures::duty(HXFixtures::recuperated(), HXRole::cooler);
    const HXDesign d = HXDesigner::design(duty, HXSettings::recommended(duty));
    // A false result means success here: the export returns something that tests true only when
    // there is a failure to report.
    EXPECT_FALSE(exportExchangerDatasheetPDF(d, UnitSystem::si, nullptr));
    setSaveChooser({});
    EXPECT_EQ(proposed, "Kelvara-gas-cooler-datasheet.pdf");
    QProcess info;
    info.start("pdfinfo", {file});
    info.waitForFinished();
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // The word boundary after the 1 keeps a count such as 10 from passing as a single page.
    EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+1\\b"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("Page size:\\s+816 x"))) << out.toStdString();
    // The page checks above stand on their own, so a missing pdftotext ends the test early without
    // marking it skipped.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return;
    QProcess text;
    text.start("pdftotext", {file, "-"});
    text.waitForFinished();
    // simplified() turns each run of spaces and line breaks into one space, so a phrase wrapped
    // over two lines in the PDF is still found.
    const QString body = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    EXPECT_TRUE(body.contains("Heat exchanger datasheet — Gas cooler")) << body.toStdString();
    // The PDF font sets "fi" as a ligature.
    EXPECT_TRUE(body.contains("Mechanical values are")) << body.right(600).toStdString();
    const QString keep = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (!keep.isEmpty() && !QStandardPaths::findExecutable("pdftoppm").isEmpty())
        QProcess::execute("pdftoppm", {"-png", "-r", "60", "-singlefile", file, QDir(keep).filePath("datasheet")});
}

TEST_F(HeatExchangerViewTest, ExportsFromTheMenu)
{
    HeatExchangerModel model;
    CycleModel cycle;
    cycle.setResults(HXFixtures::recuperated());
    HeatExchangerView view(model, cycle);
    view.show();
    waitIdle(model);
    model.setSelected(HXRole::cooler);
    QTemporaryDir dir;
    QStringList proposed;
    QString target;
    // While target is empty each export lands under its own proposed name. Since target is
    // captured by reference, setting it later redirects the next export without installing a new
    // chooser.
    setSaveChooser([&](QWidget*, const SaveRequest& r) -> std::optional<QString> {
        proposed << r.proposedName;
        return QDir(dir.path()).filePath(target.isEmpty() ? r.proposedName : target);
    });
    const auto actions = view.exportMenu()->actions();
    QStringList titles;
    // Separators are listed as a dash, so the comparison fixes their place in the menu as well as
    // the order of the entries.
    for (QAction* a : actions) titles << (a->isSeparator() ? QString("—") : a->text());
    EXPECT_EQ(titles, (QStringList{"Datasheet (PDF)…", "Design values and segments (CSV)…", "—", "Exchanger image (PNG)…",
                                   "3-D model (STEP)…", "3-D model (STL)…"}));
    // The names are compared right after this loop, so each trigger must ask for its file before
    // it returns.
    for (QAction* a : actions)
        if (!a->isSeparator()) a->trigger();
    EXPECT_EQ(proposed, (QStringList{"Kelvara-gas-cooler-datasheet.pdf", "Kelvara-gas-cooler.csv", "Kelvara-gas-cooler.png",
                                     "Kelvara-gas-cooler.step", "Kelvara-gas-cooler.stl"}));
    EXPECT_TRUE(view.exportMessage()->isHidden());
    const QImage png(QDir(dir.path()).filePath("Kelvara-gas-cooler.png"));
    // An image that failed to load has size 0 by 0, so this also catches a missing or unreadable
    // file.
    EXPECT_EQ(png.size(), QSize(1600, 1200));
    QFile csv(QDir(dir.path()).filePath("Kelvara-gas-cooler.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readLine().startsWith("Brenmoor Kelvara heat exchanger,Gas cooler"));
    QFile stl(QDir(dir.path()).filePath("Kelvara-gas-cooler.stl"));
    ASSERT_TRUE(stl.open(QIODevice::ReadOnly));
    // A binary STL file opens with an 80-byte header of free text, and the title is looked for
    // there.
    EXPECT_TRUE(stl.read(80).startsWith("Brenmoor Kelvara Gas cooler, mm"));

    // A folder in place of the file: the write fails, the page says so and
    // the folder stays.
    QDir(dir.path()).mkdir("taken.csv");
    target = "taken.csv";
    // Index 1 is the CSV entry, as the list of titles above shows; a new entry placed before it
    // would shift this.
    actions[1]->trigger();
    EXPECT_FALSE(view.exportMessage()->isHidden());
    EXPECT_FALSE(view.exportMessage()->text().isEmpty());
    EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath("taken.csv")).isDir());
    setSaveChooser({});
}

} // namespace

namespace {

// A number followed by a metric unit label: what must not be left on a page
// in US customary.
const QRegularExpression& metricValue()
{
    // Compiled once and reused. The lookahead refuses a unit that goes on: "12 mm" matches, but in
    // "12 m/s" the slash after the m rules it out, and in "3 min" the i does.
    static const QRegularExpression pattern(
        QStringLiteral("\\d\\s?(°C|kW/m²|kg/\\(m²·s\\)|kg/h|kg/s|MJ/kg|kJ/kg|mm|m²|m|bar|Pa)(?![\\w²³/·])"));
    return pattern;
}

} // namespace

// The fired heater's sizing rows, checks and datasheet in US customary: the
// text rows and the checks' values, limits and notes in US units.
TEST_F(HeatExchangerViewTest, FiredHeaterRowsInUSCustomary)
{
    AppSettings::instance().setUnitSystem(UnitSystem::us);
    HeatExchangerModel model;
    CycleModel cycle;
    cycle.setResults(HXFixtures::fired());
    HeatExchangerView view(model, cycle);
    view.resize(1400, 900);
    view.show();
    waitIdle(model);
    model.setSelected(HXRole::heater);
    const HXDesign* design = model.selectedDesign();
    ASSERT_NE(design, nullptr);
    // The checks below rely on this kind of heater, including the Burner rows looked up in the
    // datasheet.
    ASSERT_EQ(design->settings.kind, HXKind::firedHeater);

    struct Column {
        HeatExchangerView::Tab tab;
        int column;
    };
    const Column columns[] = {{HeatExchangerView::Tab::sizing, 2},
                              {HeatExchangerView::Tab::checks, 2},
                              {HeatExchangerView::Tab::checks, 3},
                              {HeatExchangerView::Tab::checks, 4}};
    // Blank cells would also be free of metric units, so at least one °F has to turn up somewhere
    // in the columns read.
    bool fahrenheit = false;
    for (const Column& c : columns) {
        view.setTab(c.tab);
        auto* table = qobject_cast<QTableWidget*>(view.tabContent(c.tab));
        ASSERT_NE(table, nullptr);
        ASSERT_GT(table->rowCount(), 10);
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString text = table->item(row, c.column)->text();
            const QRegularExpressionMatch match = metricValue().match(text);
            EXPECT_FALSE(match.hasMatch()) << HeatExchangerView::title(c.tab).toStdString() << " row " << row << ": \""
                                           << text.toStdString() << "\"";
            fahrenheit = fahrenheit || text.contains(QStringLiteral("°F"));
        }
    }
    EXPECT_TRUE(fahrenheit);

    // The datasheet: its dimension rows and check values as the page shows them.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return;
    QTemporaryDir dir;
    const QString file = dir.filePath("fired.pdf");
    setSaveChooser([&](QWidget*, const SaveRequest&) -> std::optional<QString> { return file; });
    EXPECT_FALSE(exportExchangerDatasheetPDF(*design, UnitSystem::us, nullptr));
    setSaveChooser({});
    QProcess text;
    text.start("pdftotext", {file, "-"});
    text.waitForFinished();
    QString body = QString::fromUtf8(text.readAllStandardOutput());
    // All white space is dropped here and from each text searched for, so a value that wraps
    // inside a table cell still matches: "1200 °F" is looked up as "1200°F".
    body.remove(QRegularExpression(QStringLiteral("\\s")));
    const auto shown = [&](const std::string& t) { return body.contains(qtext(t).remove(QRegularExpression("\\s"))); };
    for (const MechanicalCheck& check : design->checks)
        EXPECT_TRUE(shown(check.valueIn(UnitSystem::us))) << check.name << ": " << check.valueIn(UnitSystem::us);
    // Of the geometry, only the text items in the Burner group are looked for in the PDF.
    for (const GeometryItem& item : design->geometry)
        if (item.kind == GeometryKind::text && item.group == "Burner") {
            EXPECT_TRUE(shown(item.textIn(UnitSystem::us))) << item.name << ": " << item.textIn(UnitSystem::us);
        }
}
