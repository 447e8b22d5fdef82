// The Component library tab: families in code-point order, the detail pane
// with its starting-point line, the four actions (starting point, edit,
// duplicate, delete) and "Add product…" through the page's editor sheet.
#include "Kelvara/Projects/tests/ProjectsViewTestSupport.hpp"

#include "Kelvara/Projects/LibraryEditor.hpp"
#include "Kelvara/Projects/LibraryTab.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace ProjectsViewTests;

namespace {

// Starts from an empty item instead of newProduct(), so that the detail pane tests see only the
// fields set here. Without a preset the entry has no starting point at all.
LibraryItem own(const QString& name, const QString& family, bool withPreset)
{
    LibraryItem item;
    item.id = QUuid::createUuid();
    item.name = name;
    item.family = family;
    item.kind = QStringLiteral("Kind of ") + name;
    if (withPreset) item.preset = CyclePreset{};
    return item;
}

// The top level of the tree holds the families; the products below them are not listed.
QStringList sections(const QTreeWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) names << list->topLevelItem(i)->text(0);
    return names;
}

class LibraryTabTest : public PageTest {
protected:
    // Creates the page and switches it to the library, for tests that need no entries beforehand.
    // Others call makePage() themselves and fill the library first.
    LibraryTab* open()
    {
        ProjectsView& view = makePage();
        view.setTab(ProjectsView::Tab::library);
        return view.libraryTab();
    }
};

TEST(LibraryFamilies, OrderIsByCodePointsOfTheNormalisedText)
{
    // Code-point order puts capitals before small letters and "Ä" after both: Z is U+005A, a is
    // U+0061 and Ä is U+00C4. In the last case the decomposed letter is compared as U+00E9, after
    // f (U+0066), though its raw text begins with e. The result keeps the spelling it was given.
    const struct {
        QStringList families;
        QStringList sorted;
    } cases[] = {
        {{"turbines", "Turbines", "Boilers"}, {"Boilers", "Turbines", "turbines"}},
        {{"Zeta", "alpha", "Ärger", "Beta"}, {"Beta", "Zeta", "alpha", "Ärger"}},
        // U+1D504 (a surrogate pair) sorts after U+FF21, as code points do,
        // though its first UTF-16 unit is below it.
        {{QString::fromUcs4(U"\U0001D504"), QString::fromUcs4(U"\uFF21")},
         {QString::fromUcs4(U"\uFF21"), QString::fromUcs4(U"\U0001D504")}},
        // A decomposed "é" sorts where the composed one does.
        {{"f", QStringLiteral("e\u0301"), "e"}, {"e", "f", QStringLiteral("e\u0301")}},
    };
    for (const auto& c : cases) {
        QList<LibraryItem> items;
        for (const QString& family : c.families) items << own("x", family, false);
        items << own("y", c.families[0], false);  // a family counts once
        EXPECT_EQ(LibraryView::families(items), c.sorted) << c.families.join(',').toStdString();
    }
}

TEST(LibraryStartingPoint, LineOfTheDefaultStartingPointAndOfGivenLosses)
{
    // The default starting point has none of the optional losses, and the line still names each of
    // them with the value that means no loss.
    EXPECT_EQ(LibraryView::startingPointLine(CyclePreset{}),
              "Starting point: 200 bar, 500 °C turbine inlet, η expander 80.0 % / compressor 75.0 %; drivetrain: "
              "mechanical losses 0.0 kW, gear 100.0 %, generator 96.0 %, electronics 100.0 %, auxiliary 0.0 kW.");
    CyclePreset given;
    given.maxPressure = 2.45e7;
    given.turbineInlet = 873.15;
    given.mechanicalLoss = 12500;
    given.gearEfficiency = 97.5;
    // Chosen for its rounding: 98.25 is exact in binary and lies halfway between two one-decimal
    // values. It goes to the even digit and shows as 98.2.
    given.electronicsEfficiency = 98.25;
    given.auxiliary = 3000;
    EXPECT_EQ(LibraryView::startingPointLine(given),
              "Starting point: 245 bar, 600 °C turbine inlet, η expander 80.0 % / compressor 75.0 %; drivetrain: "
              "mechanical losses 12.5 kW, gear 97.5 %, generator 96.0 %, electronics 98.2 %, auxiliary 3.0 kW.");
}

TEST_F(LibraryTabTest, BuiltInFamiliesInOrderAndThePlaceholderWithoutSelection)
{
    LibraryTab* tab = open();
    QStringList expected;
    for (const QString& family : LibraryView::families(builtInLibraryItems())) expected << family;
    EXPECT_EQ(sections(tab->productList()), expected);
    EXPECT_EQ(tab->detailTexts(), QStringList{LibraryTab::placeholderText});
    // action() returns null for a button that is not shown, so this checks that nothing can be
    // edited without a selection.
    EXPECT_EQ(tab->action("Edit…"), nullptr);
}

TEST_F(LibraryTabTest, AddProductOpensTheEditorAndOnlySavingStoresIt)
{
    LibraryTab* tab = open();
    tab->addButton()->click();
    ASSERT_TRUE(page->editing());
    EXPECT_EQ(page->editing()->name, "New product");
    EXPECT_EQ(page->editing()->family, "My products");
    ASSERT_NE(page->libraryEditor(), nullptr);
    page->libraryEditor()->cancelButton()->click();
    settle();
    EXPECT_FALSE(page->editing());
    EXPECT_TRUE(library->userItems().isEmpty());

    tab->addButton()->click();
    page->libraryEditor()->textField("Name")->setText("Pump <b>1</b>");
    // QLineEdit::setText() does not emit textEdited(), which is kept for typing. Emitting it by
    // hand tells the editor about the new name.
    emit page->libraryEditor()->textField("Name")->textEdited("Pump <b>1</b>");
    page->libraryEditor()->saveButton()->click();
    settle();
    EXPECT_FALSE(page->editing());
    ASSERT_EQ(library->userItems().size(), 1);
    EXPECT_TRUE(sections(tab->productList()).contains("My products"));
    EXPECT_EQ(page->selectedItem(), std::nullopt);  // saving selects nothing
}

TEST_F(LibraryTabTest, DuplicateSelectsTheCopyAndDuplicatingAgainReplacesIt)
{
    LibraryTab* tab = open();
    // A reference is enough, as the table is built once and stays in place.
    const LibraryItem& first = builtInLibraryItems().constFirst();
    page->setSelectedItem(first.id);
    ASSERT_NE(tab->action("Duplicate"), nullptr);
    EXPECT_EQ(tab->action("Delete"), nullptr);  // built-in
    EXPECT_TRUE(tab->detailTexts().contains(LibraryTab::builtInNote));

    tab->action("Duplicate")->click();
    settle();
    ASSERT_EQ(library->userItems().size(), 1);
    const QUuid firstCopy = library->userItems()[0].id;
    EXPECT_EQ(library->userItems()[0].name, first.name + " copy");
    EXPECT_FALSE(library->userItems()[0].builtIn);
    // The selection moves to the copy, which is an own entry: so "Delete" appears and the note
    // about built-in entries goes.
    EXPECT_EQ(page->selectedItem(), firstCopy);
    EXPECT_NE(tab->action("Delete"), nullptr);
    EXPECT_FALSE(tab->detailTexts().contains(LibraryTab::builtInNote));

    // The original has to be selected again, as the selection is now on the copy and a duplicate
    // of that would get another name.
    page->setSelectedItem(first.id);
    tab->action("Duplicate")->click();
    settle();
    ASSERT_EQ(library->userItems().size(), 1);
    // The second copy has the same name as the first but a new id. The store replaces by name, so
    // one entry is left, and the selection must follow the new id.
    EXPECT_NE(library->userItems()[0].id, firstCopy);
    EXPECT_EQ(page->selectedItem(), library->userItems()[0].id);

    tab->action("Delete")->click();
    settle();
    EXPECT_TRUE(library->userItems().isEmpty());
    EXPECT_EQ(page->selectedItem(), std::nullopt);
    EXPECT_EQ(tab->detailTexts(), QStringList{LibraryTab::placeholderText});
}

TEST_F(LibraryTabTest, DetailShowsOnlyWhatTheEntryHasAndItsStartingPointSeedsTheCycle)
{
    // Called directly instead of open(), so that both entries are in the library before the tab is
    // shown.
    makePage();
    LibraryItem bare = own("Bare <i>unit</i>", "My products", false);
    LibraryItem seeded = own("Seeded", "My products", true);
    seeded.source = "Datasheet 7";
    seeded.status = "In design";
    seeded.ratings = {{QUuid::createUuid(), "Power", "500 kW"}};
    seeded.preset->lossNote = "Loss figures from tests";
    library->upsert(bare);
    library->upsert(seeded);
    page->setTab(ProjectsView::Tab::library);
    LibraryTab* tab = page->libraryTab();

    page->setSelectedItem(bare.id);
    QStringList texts = tab->detailTexts();
    EXPECT_TRUE(texts.contains("Bare <i>unit</i>"));
    EXPECT_EQ(tab->action("Use as cycle starting point"), nullptr);
    for (const QString& text : texts) {
        EXPECT_FALSE(text.startsWith("Source: ")) << text.toStdString();
        EXPECT_FALSE(text.startsWith("Starting point: ")) << text.toStdString();
    }
    EXPECT_NE(tab->action("Delete"), nullptr);

    page->setSelectedItem(seeded.id);
    texts = tab->detailTexts();
    EXPECT_TRUE(texts.contains("Source: Datasheet 7"));
    // The expected text comes from the function whose wording is checked above, so a change of
    // wording needs no edit here.
    EXPECT_TRUE(texts.contains(LibraryView::startingPointLine(*seeded.preset)));
    EXPECT_TRUE(texts.contains("Loss figures from tests"));
    EXPECT_TRUE(texts.contains("500 kW"));
    ASSERT_NE(tab->action("Use as cycle starting point"), nullptr);
    tab->action("Use as cycle starting point")->click();
    EXPECT_EQ(cycle.inputs().project, "Seeded (from the component library)");
    EXPECT_EQ(cyclePageRequests, 1);
    // Using a starting point sets the cycle's inputs, and the test lets any run of the cycle end
    // before it goes on to the editor.
    waitFor([&] { return !cycle.running(); });

    tab->action("Edit…")->click();
    ASSERT_TRUE(page->editing());
    // Editing keeps the entry's id, so saving would replace the entry even under a new name.
    EXPECT_EQ(page->editing()->id, seeded.id);
    page->libraryEditor()->cancelButton()->click();
}

} // namespace
