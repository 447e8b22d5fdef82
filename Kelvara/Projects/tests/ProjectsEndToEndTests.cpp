// The projects page end to end on a real solve: solve the cycle, save it as a
// new project, add a revision, load the first revision back (which solves
// again), and write the customer report, read back by poppler's pdfinfo and
// pdftotext.
#include "Kelvara/Projects/tests/ProjectsViewTestSupport.hpp"

#include "Kelvara/Projects/NewProjectSheet.hpp"
#include "Kelvara/Projects/ProjectsTab.hpp"
#include "Kelvara/Projects/ReportTab.hpp"

#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>

using namespace ProjectsViewTests;

namespace {

// The tool's standard output, or none when it is not installed or failed.
std::optional<QString> runTool(const QString& tool, const QStringList& arguments)
{
    // An empty optional stands for a program that is not installed, so a caller can skip. A
    // program that is found but fails adds a test failure and gives an empty string instead.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    // The tool gets 60 seconds. The checks run left to right, so the exit status and code are
    // looked at only once the process has finished.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ProjectsEndToEnd : public PageTest {};

TEST_F(ProjectsEndToEnd, SolveSaveReviseLoadAndReport)
{
    ProjectsView& view = makePage();
    // The new project sheet takes its default name and customer from these inputs, which is why
    // the sheet can be accepted unchanged below.
    cycle.updateInputs([](CycleInputs& in) {
        in.project = "Plant A";
        in.customer = "ACME";
    });
    cycle.calculate();
    // The solve runs on after calculate() returns, so the results are looked at only when
    // running() is false.
    ASSERT_TRUE(waitFor([&] { return !cycle.running(); }));
    ASSERT_TRUE(cycle.hasResults()) << cycle.errorMessage().value_or("");

    ProjectsTab* tab = view.projectsTab();
    tab->newProjectButton()->click();
    ASSERT_NE(view.newProjectSheet(), nullptr);
    view.newProjectSheet()->createButton()->click();
    settle();
    ASSERT_EQ(store->projects().size(), 1);
    // This reference into the store's list is used only up to the next save. After the list has
    // changed, the test goes through store->projects() again.
    const Project& saved = store->projects()[0];
    EXPECT_EQ(saved.name, "Plant A");
    EXPECT_EQ(saved.customer, "ACME");
    ASSERT_EQ(saved.variants.size(), 1);
    ASSERT_TRUE(saved.variants[0].revisions[0].summary);
    EXPECT_EQ(folder.files().size(), 1);

    tab->revisionNoteField()->setText("Second look");
    tab->saveRevisionButton()->click();
    ASSERT_EQ(store->projects()[0].variants[0].revisions.size(), 2);
    // Row 0 holds the column titles, so two revisions make three rows.
    EXPECT_EQ(tab->revisionRows().size(), 3);

    const QUuid first = store->projects()[0].variants[0].revisions[0].id;
    tab->loadButton(0)->click();
    settle();
    EXPECT_EQ(cyclePageRequests, 1);
    EXPECT_EQ(store->loadedRevisionID(), first);
    // Loading starts another solve, and the report further down needs its results.
    ASSERT_TRUE(waitFor([&] { return !cycle.running() && cycle.hasResults(); }));
    EXPECT_EQ(tab->revisionRows()[1][7], "loaded");

    // The report of the loaded revision.
    const QString path = folder.root() + "/Plant A report.pdf";
    QString proposedName;
    // The chooser answers in place of a file dialog and notes the proposed name. It holds
    // proposedName and path by reference, so both must outlive the click on the create button.
    setSaveChooser([&](QWidget*, const SaveRequest& request) -> std::optional<QString> {
        proposedName = request.proposedName;
        return path;
    });
    view.setTab(ProjectsView::Tab::report);
    ReportTab* report = view.reportTab();
    // The report takes the stored preparer and unit system, not the tab's copy.
    AppSettings::instance().setReportPreparedBy("Jane Roe");
    AppSettings::instance().setUnitSystemRaw("US customary");
    report->createButton()->click();
    EXPECT_EQ(proposedName, "Plant A - Kelvara report.pdf");
    ASSERT_TRUE(report->reportStatus());
    ASSERT_TRUE(report->reportStatus()->endsWith(" pages written.")) << report->reportStatus()->toStdString();
    // The first word of the status is the page count: "5 pages written." gives 5, which is then
    // compared with what pdfinfo counts.
    const int pages = report->reportStatus()->section(' ', 0, 0).toInt();
    EXPECT_GT(pages, 3);
    ASSERT_EQ(openedUrls().size(), 1u);
    EXPECT_EQ(openedUrls()[0], QUrl::fromLocalFile(path));

    const std::optional<QString> info = runTool("pdfinfo", {path});
    // Skipping leaves the test here, after the checks on saving, loading and writing have already
    // run.
    if (!info) GTEST_SKIP() << "pdfinfo not installed";
    // The word boundary keeps a count of 5 from matching a file of 50 pages.
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages)))) << info->toStdString();
    // The size is in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_TRUE(info->contains("612 x 792")) << info->toStdString();  // US Letter
    // The dash sends the text to standard output, which is what runTool returns.
    const std::optional<QString> text = runTool("pdftotext", {path, "-"});
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains("Plant A")) << text->left(2000).toStdString();
    EXPECT_TRUE(text->contains("Jane Roe"));
    EXPECT_TRUE(text->contains("°F"));
    EXPECT_TRUE(text->contains("Rev 1")) << "the loaded revision is named";
}

} // namespace
