// Pictures of the projects page to look at: every tab empty and filled, long
// names, SI and US units, and the sheets. Written only when
// KELVARA_SCREENSHOT_DIR names a folder; otherwise the test is skipped.
#include "Kelvara/Projects/tests/ProjectsViewTestSupport.hpp"

#include "Kelvara/Projects/CompareTab.hpp"
#include "Kelvara/Projects/LibraryEditor.hpp"
#include "Kelvara/Projects/NewProjectSheet.hpp"
#include "Kelvara/Projects/NewVariantSheet.hpp"
#include "Kelvara/Projects/ProjectsTab.hpp"
#include "Kelvara/Projects/ReportTab.hpp"

#include <QDir>
#include <QImage>
#include <QPushButton>

using namespace ProjectsViewTests;

namespace {

class ProjectsPagePictures : public PageTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the skip is decided, because tests and teardown of
        // this class rest on it.
        PageTest::SetUp();
        folderPath = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
        // A skip in SetUp returns at once and keeps the test body from running, so no folder is
        // made and no picture is taken.
        if (folderPath.isEmpty()) GTEST_SKIP() << "KELVARA_SCREENSHOT_DIR not set";
        QDir().mkpath(folderPath);
    }

    void shoot(QWidget* widget, const QString& name)
    {
        // The widget is shown and the events settled before the grab, so that the picture has the
        // final layout. A picture that cannot be saved is reported without stopping the others.
        widget->show();
        settle();
        const QImage image = widget->grab().toImage();
        EXPECT_TRUE(image.save(QDir(folderPath).filePath(name + ".png"))) << name.toStdString();
    }

    void shootTabs(const QString& suffix)
    {
        for (ProjectsView::Tab tab : ProjectsView::allTabs) {
            page->setTab(tab);
            // Spaces become dashes in the file name: a raw value of "A B" with the suffix "empty"
            // is saved as A-B-empty.png.
            shoot(page.get(), ProjectsView::rawValue(tab).replace(' ', '-') + "-" + suffix);
        }
    }

    QString folderPath;
};

TEST_F(ProjectsPagePictures, EveryTabEmptyAndFilled)
{
    makePage();
    shootTabs("empty");

    Project longName = project(
        "Combined heat and power retrofit for the northern district heating network, phase two", "A customer with a "
        "rather long name & Co. KG",
        {variant("Base case", 4), variant("Recompression at 650 °C with a fired heater and a very long name", 2)});
    // One revision without a summary puts the dashes for absent figures into the picture.
    longName.variants[0].revisions[2].summary.reset();
    longName.variants[0].revisions[1].note = "A note that says a lot about what changed between these revisions";
    putProject(longName);
    putProject(project("Plant A", "ACME", {variant("Base case", 2)}));
    putProject(project("", "", {}));
    // The page is made again so that it shows the projects just written to the folder.
    makePage();
    solve();
    // The last project is selected first and then the long-named one, which remains selected. The
    // next step reads the selected project's first variant and needs at least two revisions in it.
    store->setSelectedProjectID(store->projects().constLast().id);
    for (const Project& p : store->projects()) {
        if (p.name.startsWith("Combined")) store->setSelectedProjectID(p.id);
    }
    store->setLoadedRevisionID(store->selectedProject()->variants[0].revisions[1].id);
    store->setMessage(QStringLiteral("Saved “Plant A” with revision 1."));
    int n = 0;
    for (const Compare::Entry& entry : Compare::allEntries(*store)) {
        // Counting from 0, the entries 0, 2, 4 and so on are marked, so the compare tab has both
        // marked and unmarked rows.
        if (n++ % 2 == 0) Compare::setCompared(*store, entry.revision->id, true);
    }
    page->setSelectedItem(builtInLibraryItems().constFirst().id);
    // The report goes beside the projects folder, not into it, and no dialog waits for an answer.
    setSaveChooser([this](QWidget*, const SaveRequest& request) -> std::optional<QString> {
        return folder.root() + "/" + request.proposedName;
    });
    page->reportTab()->createReport();
    shootTabs("filled-SI");
    // The page is not made again here: the second set shows the same page after a change of units.
    AppSettings::instance().setUnitSystemRaw("US customary");
    shootTabs("filled-US");

    page->setTab(ProjectsView::Tab::projects);
    page->showNewProjectSheet();
    shoot(page->newProjectSheet(), "sheet-new-project");
    // Cancel closes the sheet without creating a project, so the data stays as it was for the next
    // sheet.
    page->newProjectSheet()->cancelButton()->click();
    page->showNewVariantSheet();
    shoot(page->newVariantSheet(), "sheet-new-variant");
    page->newVariantSheet()->cancelButton()->click();
    page->setEditing(builtInLibraryItems().constFirst());
    shoot(page->libraryEditor(), "sheet-library-entry");
    page->setEditing(std::nullopt);
}

} // namespace
