// The projects page frame and its Projects tab over a private folder: the
// list and its rows, selection and the first variant, the detail form that
// edits the store's copy, "Save details", the variant row, the revision
// grid, "Load", the two naming sheets, the message line and plain-text names.
#include "Kelvara/Projects/tests/ProjectsViewTestSupport.hpp"

#include "Kelvara/Projects/NewProjectSheet.hpp"
#include "Kelvara/Projects/NewVariantSheet.hpp"
#include "Kelvara/Projects/ProjectsTab.hpp"
#include "Kelvara/Projects/ProjectsText.hpp"
#include "Kelvara/Shell/ContentView.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "Kelvara/Projects/TwoLineItemDelegate.hpp"

using namespace ProjectsViewTests;

namespace {

// isHidden() is used rather than isVisible(), which would also be false when a parent is not on
// screen. A null widget counts as not shown.
bool shown(const QWidget* widget) { return widget && !widget->isHidden(); }

// Titles are in row order, so the index of a title in this list is also its row in the widget.
QStringList listTitles(const QListWidget* list)
{
    QStringList titles;
    for (int row = 0; row < list->count(); ++row) titles << list->item(row)->text();
    return titles;
}

// The second line is kept as item data under the delegate's own role, apart from the item's text.
QString subtitle(const QListWidget* list, int row)
{
    return list->item(row)->data(TwoLineItemDelegate::secondLineRole).toString();
}

class ProjectsTabTest : public PageTest {};

TEST_F(ProjectsTabTest, TabsHaveTheirTitlesAndOnlyThoseNames)
{
    // Each tab must survive the way to its raw name and back. The lower-case "projects" is
    // refused, so the names are matched with their case.
    for (ProjectsView::Tab tab : ProjectsView::allTabs) EXPECT_EQ(ProjectsView::tabFromRaw(ProjectsView::rawValue(tab)), tab);
    EXPECT_EQ(ProjectsView::tabFromRaw("projects"), std::nullopt);

    ProjectsView& view = makePage();
    EXPECT_EQ(view.windowTitle(), "Projects and Reports");
    ASSERT_EQ(view.picker()->count(), 4);
    EXPECT_EQ(view.picker()->tabText(2), "Customer report");
    // The change is made on the tab bar and read from the view, which shows that the picker drives
    // the page. Index 3 is the fourth tab.
    view.picker()->setCurrentIndex(3);
    EXPECT_EQ(view.tab(), ProjectsView::Tab::library);
}

TEST_F(ProjectsTabTest, WithoutProjectsOrCycleThePaneSaysSoAndSavingIsOff)
{
    ProjectsView& view = makePage();
    ProjectsTab* tab = view.projectsTab();
    EXPECT_EQ(tab->projectList()->count(), 0);
    EXPECT_TRUE(shown(tab->placeholder()));
    EXPECT_FALSE(shown(tab->detail()));
    EXPECT_EQ(tab->placeholderTitle()->text(), "No project selected");
    // Creating a project needs a solved cycle, and the tooltip says so. Importing stays possible
    // because it takes nothing from the cycle.
    EXPECT_FALSE(tab->newProjectButton()->isEnabled());
    EXPECT_EQ(tab->newProjectButton()->toolTip(), "Solve a cycle first");
    EXPECT_FALSE(tab->newVariantButton()->isEnabled());
    EXPECT_FALSE(tab->saveRevisionButton()->isEnabled());
    EXPECT_TRUE(tab->importButton()->isEnabled());
    EXPECT_EQ(tab->folderButton()->text(), "Show folder in file manager");
    EXPECT_FALSE(shown(view.messageLine()));

    // The page is already open when the cycle is solved, so the button and its tooltip must follow
    // the change by themselves.
    solve();
    EXPECT_TRUE(tab->newProjectButton()->isEnabled());
    EXPECT_EQ(tab->newProjectButton()->toolTip(), "Save the current cycle as a new project");
}

TEST_F(ProjectsTabTest, ListRowsNameTheProjectCustomerAndVariantCount)
{
    // The cases cover an empty name, the singular for 1 and the plural for 0, a customer placed
    // before the count, no separator when there is no customer, and markup that must appear as
    // typed.
    const struct {
        QString name, customer;
        int variants;
        QString title, subtitle;
    } cases[] = {
        {"", "", 1, "Untitled", "1 variant"},
        {"Bare", "", 0, "Bare", "0 variants"},
        {"Three", "ACME", 3, "Three", "ACME · 3 variants"},
        {"<b>Tag</b> & co", "", 2, "<b>Tag</b> & co", "2 variants"},
    };
    for (const auto& c : cases) {
        QList<ProjectVariant> variants;
        for (int i = 0; i < c.variants; ++i) variants << variant(QStringLiteral("V%1").arg(i), 1);
        Project p = project(c.name, c.customer, variants);
        putProject(p);
    }
    ProjectsView& view = makePage();
    QListWidget* list = view.projectsTab()->projectList();
    ASSERT_EQ(list->count(), 4);
    for (const auto& c : cases) {
        // Rows are found by title, so the test does not depend on the order in which the list
        // sorts the projects.
        const qsizetype row = listTitles(list).indexOf(c.title);
        ASSERT_GE(row, 0) << c.title.toStdString();
        EXPECT_EQ(subtitle(list, static_cast<int>(row)), c.subtitle);
    }
}

TEST_F(ProjectsTabTest, SelectingAProjectShowsItsFirstVariantButTheFirstDisplayKeepsTheStoredOne)
{
    const Project two = project("Two", "", {variant("Base case", 2), variant("Hot", 1)});
    const Project none = project("None", "", {});
    const Project one = project("One", "", {variant("Only", 1)});
    for (const Project& p : {two, none, one}) putProject(p);

    makePage();
    // The page opens on what the store holds, the second variant here.
    store->setSelectedProjectID(two.id);
    // The variant is set after the project, because a page on display answers a new project
    // selection by choosing its first variant.
    store->setSelectedVariantID(two.variants[1].id);
    // With false the page is built over the store as it stands, so the selection made above is
    // still there when it opens.
    makePage(false);
    ProjectsTab* tab = page->projectsTab();
    EXPECT_EQ(store->selectedVariantID(), two.variants[1].id);
    EXPECT_EQ(tab->variantPicker()->currentText(), "Hot");
    EXPECT_TRUE(shown(tab->deleteVariantButton()));

    // A failed ASSERT leaves only this lambda, not the test, and the checks after the call still
    // run.
    const auto select = [&](const QString& title) {
        const qsizetype row = listTitles(tab->projectList()).indexOf(title);
        ASSERT_GE(row, 0);
        tab->projectList()->setCurrentRow(static_cast<int>(row));
    };
    select("One");
    EXPECT_EQ(store->selectedProjectID(), one.id);
    EXPECT_EQ(store->selectedVariantID(), one.variants[0].id);
    EXPECT_FALSE(shown(tab->deleteVariantButton()));  // a single variant cannot be deleted
    EXPECT_TRUE(shown(tab->revisionBox()));
    EXPECT_EQ(tab->revisionBoxTitle()->text(), "Revisions of “Only”");

    // A project without variants leaves nothing to select: the variant becomes nullopt, the picker
    // goes to -1 and the revision box is hidden.
    select("None");
    EXPECT_EQ(store->selectedVariantID(), std::nullopt);
    EXPECT_FALSE(shown(tab->revisionBox()));
    EXPECT_EQ(tab->variantPicker()->currentIndex(), -1);

    // The earlier choice of "Hot" is not remembered; coming back to the project starts at its
    // first variant.
    select("Two");
    EXPECT_EQ(store->selectedVariantID(), two.variants[0].id);
    EXPECT_EQ(tab->variantPicker()->currentText(), "Base case");
}

TEST_F(ProjectsTabTest, TypingEditsTheStoresCopyAtOnceAndOnlySaveDetailsWritesIt)
{
    const Project p = project("Plant", "ACME", {variant("Base case", 1)});
    putProject(p);
    ProjectsView& view = makePage();
    ProjectsTab* tab = view.projectsTab();
    store->setSelectedProjectID(p.id);
    // The file's bytes are kept from before the typing, so that the later comparison can show that
    // edits alone do not touch the disk.
    const QByteArray before = ProjectTests::readAll(folder.file(p.fileName()));

    QLineEdit* name = tab->field("Project");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // With the old name selected, the first key replaces it; otherwise the new text would be
    // joined to "Plant".
    name->selectAll();
    QTest::keyClicks(name, "North <i>loop</i>");
    QTest::keyClicks(tab->field("Site"), "Bay 4");
    tab->notesField()->setPlainText("first\nsecond");
    // Each key changes the store's copy and refreshes the page. The field must come through this
    // with its text whole, while the title and list row follow.
    EXPECT_EQ(name->text(), "North <i>loop</i>");
    EXPECT_EQ(tab->projectBoxTitle()->text(), "North <i>loop</i>");
    EXPECT_EQ(tab->projectBoxTitle()->textFormat(), Qt::PlainText);
    EXPECT_EQ(tab->projectList()->item(0)->text(), "North <i>loop</i>");
    ASSERT_TRUE(store->selectedProject());
    EXPECT_EQ(store->selectedProject()->site, "Bay 4");
    EXPECT_EQ(store->selectedProject()->notes, "first\nsecond");
    EXPECT_EQ(ProjectTests::readAll(folder.file(p.fileName())), before);  // not saved yet

    tab->saveDetailsButton()->click();
    EXPECT_EQ(store->message(), "Saved.");
    EXPECT_TRUE(shown(view.messageLine()));
    EXPECT_EQ(view.messageLine()->text(), "Saved.");
    EXPECT_EQ(view.messageLine()->textFormat(), Qt::PlainText);
    // A second store reads the folder afresh, so these values come from the file and not from the
    // edited copy in memory.
    ProjectStore reread(folder.path());
    ASSERT_EQ(reread.projects().size(), 1);
    EXPECT_EQ(reread.projects()[0].name, "North <i>loop</i>");
    EXPECT_EQ(reread.projects()[0].site, "Bay 4");
    EXPECT_EQ(reread.projects()[0].notes, "first\nsecond");

    // Cleared: the title falls back, the field stays empty.
    name->clear();
    // clear() does not emit textEdited, but key presses do. Typing a letter and removing it ends
    // with an empty field by way of user edits.
    QTest::keyClick(name, Qt::Key_A);
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(tab->projectBoxTitle()->text(), "Untitled");
    EXPECT_EQ(name->text(), "");
}

TEST_F(ProjectsTabTest, RevisionGridShowsStoredFiguresAndDashesWithoutSummary)
{
    Project p = project("Plant", "", {variant("Base case", 0)});
    // The first revision carries a summary and the second does not, so one grid shows both figures
    // and dashes.
    p.variants[0].revisions = {revision(1, "Initial", true), revision(2, "multi\nline", false)};
    putProject(p);
    ProjectsView& view = makePage();
    store->setSelectedProjectID(p.id);
    const QList<QStringList> rows = view.projectsTab()->revisionRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"Rev", "Date", "Note", "Net electric", "Efficiency", "Layout", "", ""}));
    EXPECT_EQ(rows[1][0], "1");
    // The expected date comes from the same formatter the page uses; the next line checks the year
    // independently.
    EXPECT_EQ(rows[1][1], ProjectsText::revisionDate(ProjectTests::utc("2025-03-14T09:26:53Z")));
    EXPECT_TRUE(rows[1][1].contains("2025")) << rows[1][1].toStdString();
    // Columns 2 to 6 are compared: 560000.25 W is shown as 560.0 kW and the fraction 0.2113 as
    // 21.13 %.
    EXPECT_EQ(rows[1].mid(2, 5), (QStringList{"Initial", "560.0 kW", "21.13 %", "Recuperated", "Load"}));
    // The line break in the note becomes a space, which keeps the revision on one line of the
    // grid.
    EXPECT_EQ(rows[2].mid(2, 4), (QStringList{"multi line", "—", "—", "—"}));
    EXPECT_EQ(rows[1][7], "");
}

TEST_F(ProjectsTabTest, LoadMarksExactlyThatRevisionAndAsksForTheCyclePage)
{
    Project p = project("Plant", "", {variant("Base case", 3)});
    // Only the middle revision gets this project name, so finding it in the cycle's inputs proves
    // which revision was loaded.
    p.variants[0].revisions[1].inputs.project = "Loaded one";
    putProject(p);
    ProjectsView& view = makePage();
    store->setSelectedProjectID(p.id);
    ProjectsTab* tab = view.projectsTab();
    ASSERT_NE(tab->loadButton(1), nullptr);
    // Buttons count revisions from 0 while the rows begin with the titles, so button 1 belongs to
    // row 2.
    tab->loadButton(1)->click();
    settle();
    EXPECT_EQ(store->loadedRevisionID(), p.variants[0].revisions[1].id);
    EXPECT_EQ(cycle.inputs().project, "Loaded one");
    EXPECT_EQ(cyclePageRequests, 1);
    const QList<QStringList> rows = tab->revisionRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1][7], "");
    EXPECT_EQ(rows[2][7], "loaded");
    EXPECT_EQ(rows[3][7], "");
}

TEST_F(ProjectsTabTest, LoadFromTheWindowShowsTheCyclePage)
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", folder.root().toUtf8());  // the window's store reads <home>/Documents
    Project p = project("Window plant", "", {variant("Base case", 1)});
    {
        QDir().mkpath(folder.root() + "/Documents/Kelvara Projects");
        // The file is in place before the window is made, so that the window's own store finds it.
        ProjectTests::writeFile(folder.root() + "/Documents/Kelvara Projects/" + p.fileName(), projectEncoder().encode(p));
    }
    {
        // The inner block destroys the window before HOME is put back.
        ContentView content;
        content.select(AppModule::reports);
        auto* projects = qobject_cast<ProjectsView*>(content.detailPage());
        ASSERT_NE(projects, nullptr);
        // The window has a store and a cycle model of its own; the fixture's store and cycle play
        // no part here.
        content.projectStore().setSelectedProjectID(p.id);
        ASSERT_NE(projects->projectsTab()->loadButton(0), nullptr);
        projects->projectsTab()->loadButton(0)->click();
        settle();
        EXPECT_EQ(content.selection(), AppModule::cycle);
        EXPECT_EQ(content.projectStore().loadedRevisionID(), p.variants[0].revisions[0].id);
        // Loading starts a solve, which is given time to end before the window goes away. Its
        // outcome does not matter here.
        waitFor([&] { return !content.cycleModel().running(); });
    }
    qputenv("HOME", home);
}

TEST_F(ProjectsTabTest, SheetsCreateFromTheCycleWithDefaultNamesAndCancelDoesNothing)
{
    ProjectsView& view = makePage();
    cycle.updateInputs([](CycleInputs& in) {
        in.project = "From cycle";
        in.customer = "Cycle customer";
    });
    solve();
    ProjectsTab* tab = view.projectsTab();

    tab->newProjectButton()->click();
    ASSERT_NE(view.newProjectSheet(), nullptr);
    EXPECT_EQ(view.newProjectSheet()->nameField()->text(), "From cycle");
    EXPECT_EQ(view.newProjectSheet()->customerField()->text(), "Cycle customer");
    view.newProjectSheet()->cancelButton()->click();
    EXPECT_EQ(view.newProjectSheet(), nullptr);
    EXPECT_TRUE(store->projects().isEmpty());

    // The sheet is opened again with the cycle's defaults. Clearing the name makes "Project" the
    // fallback, while the customer still comes from the cycle.
    tab->newProjectButton()->click();
    view.newProjectSheet()->nameField()->clear();
    view.newProjectSheet()->createButton()->click();
    settle();
    EXPECT_EQ(view.newProjectSheet(), nullptr);
    ASSERT_EQ(store->projects().size(), 1);
    EXPECT_EQ(store->projects()[0].name, "Project");
    EXPECT_EQ(store->projects()[0].customer, "Cycle customer");
    EXPECT_EQ(store->selectedProjectID(), store->projects()[0].id);
    EXPECT_TRUE(shown(tab->detail()));

    tab->newVariantButton()->click();
    ASSERT_NE(view.newVariantSheet(), nullptr);
    // Unlike the project sheet, this one opens with an empty name, and creating it that way gives
    // the name "Variant".
    EXPECT_EQ(view.newVariantSheet()->nameField()->text(), "");
    view.newVariantSheet()->cancelButton()->click();
    EXPECT_EQ(store->projects()[0].variants.size(), 1);
    tab->newVariantButton()->click();
    view.newVariantSheet()->createButton()->click();
    settle();
    ASSERT_EQ(store->projects()[0].variants.size(), 2);
    EXPECT_EQ(store->projects()[0].variants[1].name, "Variant");
    EXPECT_EQ(tab->variantPicker()->currentText(), "Variant");
    EXPECT_TRUE(shown(tab->deleteVariantButton()));
}

TEST_F(ProjectsTabTest, SavingARevisionWithoutNoteCallsItUpdatedAndClearsTheField)
{
    const Project p = project("Plant", "", {variant("Base case", 1)});
    putProject(p);
    ProjectsView& view = makePage();
    solve();
    store->setSelectedProjectID(p.id);
    ProjectsTab* tab = view.projectsTab();

    // The first save leaves the note empty and is stored as "Updated"; the second has a note,
    // after which the field must be empty again.
    tab->saveRevisionButton()->click();
    tab->revisionNoteField()->setText("Hotter source");
    tab->saveRevisionButton()->click();
    // One revision was there and two were saved, which makes three, and the numbering goes on from
    // 1 to 3.
    const QList<ProjectRevision>& revisions = store->projects()[0].variants[0].revisions;
    ASSERT_EQ(revisions.size(), 3);
    EXPECT_EQ(revisions[1].note, "Updated");
    EXPECT_EQ(revisions[2].note, "Hotter source");
    EXPECT_EQ(revisions[2].number, 3);
    EXPECT_EQ(tab->revisionNoteField()->text(), "");
    // The revision just saved holds the current cycle, so it is the one marked as loaded.
    EXPECT_EQ(tab->revisionRows().last()[7], "loaded");
}

TEST_F(ProjectsTabTest, DeleteVariantAsksNamingItsRevisionsAndDeleteProjectDoesNot)
{
    const Project p = project("Plant", "", {variant("Base case", 1), variant("Fired & hot", 3)});
    putProject(p);
    ProjectsView& view = makePage();
    store->setSelectedProjectID(p.id);
    store->setSelectedVariantID(p.variants[1].id);
    ProjectsTab* tab = view.projectsTab();

    QStringList asked;
    bool answer = false;
    // The reply is given here instead of by a dialog. answer is held by reference, so setting it
    // later changes what the next question gets.
    ProjectsView::setConfirmation([&](QWidget*, const QString& question, const QString&) {
        asked << question;
        return answer;
    });
    tab->deleteVariantButton()->click();
    ASSERT_EQ(asked.size(), 1);
    // The question carries the variant's name with its ampersand as written, and the count of its
    // revisions. Refusing leaves both variants in place.
    EXPECT_EQ(asked[0], "Delete the variant “Fired & hot” with its 3 revisions?");
    EXPECT_EQ(store->projects()[0].variants.size(), 2);

    answer = true;
    tab->deleteVariantButton()->click();
    EXPECT_EQ(store->projects()[0].variants.size(), 1);
    // When the selected variant is deleted, the selection moves to the one that remains, and that
    // last one offers no delete button.
    EXPECT_EQ(store->selectedVariantID(), p.variants[0].id);
    EXPECT_FALSE(shown(tab->deleteVariantButton()));

    tab->deleteProjectButton()->click();
    EXPECT_EQ(asked.size(), 2);  // no question for the project: it goes to the Trash
    EXPECT_TRUE(store->projects().isEmpty());
    EXPECT_TRUE(shown(tab->placeholder()));
    EXPECT_TRUE(folder.files().isEmpty());
}

TEST_F(ProjectsTabTest, ColumnButtonsReachTheStoresOperations)
{
    const Project p = project("Plant", "", {variant("Base case", 1)});
    putProject(p);
    ProjectsView& view = makePage();
    store->setSelectedProjectID(p.id);
    ProjectsTab* tab = view.projectsTab();
    // The fixture's panels record the requests, so the test can check that each button passed on
    // the right one.
    tab->folderButton()->click();
    EXPECT_EQ(panels.revealed, QStringList{folder.path()});
    tab->backupButton()->click();
    EXPECT_EQ(panels.backups, 1);
    tab->exportButton()->click();
    EXPECT_EQ(panels.suggestedNames.size(), 1);
}

} // namespace
