// The Customer report tab: the notice and the available-content rows before
// and after a solve, both project lines, the proposed file names (safe as
// file names), "Prepared by" as the stored setting, and "Create PDF report…"
// with its status, its open request, a cancelled panel and a failed write.
#include "Kelvara/Projects/tests/ProjectsViewTestSupport.hpp"

#include "Kelvara/Projects/ReportTab.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace ProjectsViewTests;

namespace {

// Reads the widget's own hidden flag: the page is resized but not put on screen here, so
// isVisible() would be false whatever the tab does. A null widget counts as not shown.
bool shown(const QWidget* widget) { return widget && !widget->isHidden(); }

// Puts lambdas in place of the save panel and the PDF writer. They record what they get and read
// `answer` and `outcome` at the moment of the call, so a test can change either between two
// clicks.
class ReportTabTest : public PageTest {
protected:
    void SetUp() override
    {
        // Has to run first: the base set-up clears the save chooser and would wipe out the one
        // installed below.
        PageTest::SetUp();
        setSaveChooser([this](QWidget*, const SaveRequest& request) -> std::optional<QString> {
            proposed << request.proposedName;
            return answer;
        });
        ReportTab::setWriter([this](ProjectsView&, const ReportOptions& options, const QString& path) {
            written << path;
            lastOptions = options;
            return outcome;
        });
    }
    void TearDown() override
    {
        // The writer captures this fixture, so it is taken out before the fixture goes. The base
        // class does the same for the save chooser.
        ReportTab::setWriter({});
        PageTest::TearDown();
    }

    // Builds new stores from the folder, so project files must be put there beforehand. Each call
    // destroys the page before it, and with it the tab returned earlier.
    ReportTab* open()
    {
        ProjectsView& view = makePage();
        view.setTab(ProjectsView::Tab::report);
        return view.reportTab();
    }

    QStringList proposed;
    // No value stands for a cancelled panel.
    std::optional<QString> answer;
    QStringList written;
    ReportOptions lastOptions;
    // Page count, then the error text if the write failed.
    ReportTab::WriteOutcome outcome{12, std::nullopt};
};

TEST_F(ReportTabTest, BeforeASolveTheNoticeShowsAndNothingIsWritten)
{
    ReportTab* tab = open();
    EXPECT_TRUE(shown(tab->noticeLabel()));
    EXPECT_EQ(tab->noticeLabel()->text(), ReportTabText::notice);
    EXPECT_FALSE(tab->createButton()->isEnabled());
    EXPECT_EQ(tab->availabilityTexts(),
              (QStringList{"Cycle — solve it on the Brayton Cycle page", "P&ID and run parameters — solve the cycle",
                           "Expander — design it on the Expander page",
                           "Compressor — design it on the Compressor page",
                           "Heat exchangers — open the Heat Exchangers page",
                           "Off-design part load — run the comparison on the Off-Design page"}));
    // Called directly because a disabled button ignores click(). The empty `proposed` proves that
    // the request stops before the save panel.
    tab->createReport();
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_FALSE(tab->reportStatus());

    solve();
    EXPECT_FALSE(shown(tab->noticeLabel()));
    EXPECT_TRUE(tab->createButton()->isEnabled());
    // Only the first two rows depend on the cycle alone, so only they lose their hint here.
    EXPECT_EQ(tab->availabilityTexts().mid(0, 2), (QStringList{"Cycle", "P&ID and run parameters"}));
    EXPECT_EQ(tab->sectionSwitches()[3]->text(), "P&&ID");  // shown as "P&ID", not as a shortcut
}

TEST_F(ReportTabTest, ProjectLineAndProposedNameFollowTheSelection)
{
    // Written before open(), which makes the store that reads them.
    putProject(project("Plant A", "", {variant("Base case", 1)}));
    putProject(project("A/B: ../.hidden", "", {variant("Base case", 1)}));
    putProject(project("", "", {variant("Base case", 1)}));
    ReportTab* tab = open();
    // Leaves the selection as it is when no project has the name.
    const auto select = [&](const QString& name) {
        for (const Project& p : store->projects()) {
            if (p.name == name) store->setSelectedProjectID(p.id);
        }
    };
    EXPECT_EQ(tab->projectLineLabel()->text(),
              "Project, customer and revision come from the project selected on the Projects tab (none selected: "
              "the cycle's project and customer fields are used).");
    select("Plant A");
    EXPECT_EQ(tab->projectLineLabel()->text(),
              "Project, customer and revision come from the project selected on the Projects tab: Plant A.");

    // In the last case "/" and ":" each become "-", and so does each dot: "A/B:" gives "A-B-" and
    // "../." gives "----". The first case shows that a selected project wins over the cycle's
    // name.
    const struct {
        QString selected;  // empty: none selected
        QString cycleProject;
        QString name;
    } cases[] = {
        {"Plant A", "Cycle name", "Plant A - Kelvara report.pdf"},
        {"", "", "Kelvara - Kelvara report.pdf"},
        {"", "From the cycle", "From the cycle - Kelvara report.pdf"},
        {"A/B: ../.hidden", "", "A-B- ----hidden - Kelvara report.pdf"},
    };
    for (const auto& c : cases) {
        // Cleared each round so that a row with no selection does not inherit the one before it.
        store->setSelectedProjectID(std::nullopt);
        if (!c.selected.isEmpty()) select(c.selected);
        EXPECT_EQ(ReportTabText::proposedFileName(*store, c.cycleProject), c.name) << c.name.toStdString();
    }
    // An empty selected name falls back to "Kelvara", not to the cycle's.
    select("");
    EXPECT_EQ(ReportTabText::proposedFileName(*store, "Cycle name"), "Kelvara - Kelvara report.pdf");
    // A long name is cut so the whole file name fits 255 bytes.
    Project longOne = project(QString(300, QChar(0x00E9)), "", {});
    // The name is 300 characters of two UTF-8 bytes each, 600 bytes in all, so a limit counted in
    // characters would let too much through.
    store->save(longOne);
    store->setSelectedProjectID(longOne.id);
    EXPECT_LE(ReportTabText::proposedFileName(*store, "").toUtf8().size(), 255);
}

TEST_F(ReportTabTest, CreatingAReportShowsThePageCountAndOpensTheFile)
{
    ReportTab* tab = open();
    cycle.updateInputs([](CycleInputs& in) { in.project = "Plant A"; });
    // A copy, since exampleResults() hands out one shared constant object. Inputs and results both
    // get the name, so they agree on the project.
    CycleResults results = exampleResults();
    results.inputsUsed.project = "Plant A";
    cycle.setResults(results);

    // Cancelled: nothing written, nothing shown.
    answer = std::nullopt;
    tab->createButton()->click();
    EXPECT_EQ(proposed, QStringList{"Plant A - Kelvara report.pdf"});
    EXPECT_TRUE(written.isEmpty());
    EXPECT_FALSE(tab->reportStatus());
    EXPECT_TRUE(openedUrls().empty());

    tab->titleField()->setText("Offer 7");
    // setText() does not emit textEdited, which typing would, so the test sends it itself.
    emit tab->titleField()->textEdited("Offer 7");
    tab->notesField()->setPlainText("For <b>you</b>");
    // Switch 2 is the T-s diagram and switch 3 the P&ID, which must stay on.
    tab->sectionSwitches()[2]->setChecked(false);
    answer = folder.file("out.pdf");
    tab->createButton()->click();
    EXPECT_EQ(written, QStringList{folder.file("out.pdf")});
    EXPECT_EQ(lastOptions.reportTitle, "Offer 7");
    EXPECT_EQ(lastOptions.notes, "For <b>you</b>");
    EXPECT_FALSE(lastOptions.tsDiagram);
    EXPECT_TRUE(lastOptions.pid);
    EXPECT_EQ(tab->reportStatus(), "12 pages written.");
    EXPECT_TRUE(shown(tab->statusLabel()));
    // An assertion that stops the test, because the next line reads the first element.
    ASSERT_EQ(openedUrls().size(), 1u);
    EXPECT_EQ(openedUrls()[0], QUrl::fromLocalFile(folder.file("out.pdf")));

    // A failed write says why and opens nothing.
    outcome = {0, QStringLiteral("No space left on device")};
    // `answer` still holds a path, so this click reaches the writer; the one opened URL is from
    // the click before.
    tab->createButton()->click();
    EXPECT_EQ(tab->reportStatus(), "Could not write the report: No space left on device");
    EXPECT_EQ(openedUrls().size(), 1u);
}

TEST_F(ReportTabTest, PreparedByIsTheStoredSetting)
{
    ReportTab* tab = open();
    EXPECT_EQ(tab->preparedByField()->text(), "Brenmoor LLC");
    // With the old text selected, the typed keys replace it. Real key events are sent, so the
    // field reacts as it does to a user.
    tab->preparedByField()->selectAll();
    QTest::keyClicks(tab->preparedByField(), "Jane Roe");
    EXPECT_EQ(AppSettings::instance().reportPreparedBy(), "Jane Roe");
    // A new page (the next start) shows it; title and switches start afresh.
    ReportTab* again = open();
    EXPECT_EQ(again->preparedByField()->text(), "Jane Roe");
    EXPECT_EQ(again->options(), ReportOptions{});
}

} // namespace
