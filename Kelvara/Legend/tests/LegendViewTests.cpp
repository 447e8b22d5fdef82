// The Legend page: filters, search, cards, pictures, the enlarged sheet and
// the dictionary and footnotes.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Shell/AppModule.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Legend/LegendView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <vector>

namespace {

using Part = LegendView::Part;

// Shared helpers that turn the drawn page into plain lists a test can compare. They find widgets
// by object name and read dynamic properties such as "order" or "term", so renaming either in the
// page breaks the tests without a compile error. They ask isHidden() rather than isVisible(),
// because a test that never shows the view has no visible widgets at all, while a widget's own
// hidden flag still tells what the filter did.
class LegendTest : public AppTest {
protected:
    // The page fills in its cards and rows from the event loop; the helpers
    // look at the finished page.
    static std::vector<int> shownCards(LegendView& view)
    {
        view.finishBuilding();
        std::vector<int> orders;
        for (QWidget* card : view.partContent()->findChildren<QWidget*>(QStringLiteral("componentCard"))) {
            if (!card->isHidden()) orders.push_back(card->property("order").toInt());
        }
        // Sorted because findChildren follows the widget tree; the expected lists can then be
        // written in ascending order whatever the layout does.
        std::sort(orders.begin(), orders.end());
        return orders;
    }

    // The texts come back in widget tree order and unsorted, so a test that compares the list also
    // checks the order in which the page holds its labels.
    static QStringList shownLabels(LegendView& view, const QString& objectName)
    {
        view.finishBuilding();
        QStringList texts;
        for (QLabel* label : view.partContent()->findChildren<QLabel*>(objectName)) {
            if (!label->isHidden()) texts << label->text();
        }
        return texts;
    }

    // The term is read from the row's property and not from a label, so changes to how a row is
    // drawn do not disturb the comparison.
    static QStringList shownTerms(LegendView& view)
    {
        view.finishBuilding();
        QStringList terms;
        for (QWidget* row : view.partContent()->findChildren<QWidget*>(QStringLiteral("termRow"))) {
            if (!row->isHidden()) terms << row->property("term").toString();
        }
        return terms;
    }

    // Reads the point number, such as "1.12", as a string; as a number, 1.12 would sort and
    // compare as smaller than 1.2.
    static QStringList shownPoints(LegendView& view)
    {
        view.finishBuilding();
        QStringList numbers;
        for (QLabel* point : view.partContent()->findChildren<QLabel*>(QStringLiteral("footnotePoint"))) {
            if (!point->isHidden()) numbers << point->property("pointNumber").toString();
        }
        return numbers;
    }

    // Unlike shownCards, this also finds a card that the filter has hidden. It returns nullptr
    // when no card of the current part has that order.
    static QWidget* card(LegendView& view, int order)
    {
        view.finishBuilding();
        for (QWidget* card : view.partContent()->findChildren<QWidget*>(QStringLiteral("componentCard"))) {
            if (card->property("order").toInt() == order) return card;
        }
        return nullptr;
    }

    // Both ends are included: range(25, 35) gives eleven numbers. A first above last gives an
    // empty list.
    static std::vector<int> range(int first, int last)
    {
        std::vector<int> orders;
        for (int k = first; k <= last; ++k) orders.push_back(k);
        return orders;
    }
};

// Every search case, on the filter functions and on the page as drawn.
TEST_F(LegendTest, SearchCases)
{
    // The cards expected for "pche" across all sections, shared by the cases that differ just in
    // letter case and surrounding blanks.
    const std::vector<int> pche = {11, 12, 13, 14, 16, 17, 38, 39, 40, 41};
    struct Case {
        const char* what;
        Part part;
        QString section;
        QString search;
        std::vector<int> cards;     // components part
        QStringList terms;          // dictionary part: empty list unless checked
        int termCount;              // dictionary: number of rows shown (-1: not checked)
        QStringList points;         // footnotes part
    };
    const std::vector<Case> cases = {
        {"everything", Part::components, LegendView::allSections, "", range(1, 47), {}, -1, {}},
        {"one section", Part::components, QStringLiteral("5 Bearings"), "", range(25, 35), {}, -1, {}},
        {"pche lower case", Part::components, LegendView::allSections, QStringLiteral("pche"), pche, {}, -1, {}},
        {"PCHE with blanks and tabs", Part::components, LegendView::allSections, QStringLiteral(" \tPCHE  "), pche,
         {}, -1, {}},
        {"line break is not trimmed", Part::components, LegendView::allSections, QStringLiteral("pche\n"), {}, {},
         -1, {}},
        {"picture names are not searched", Part::components, LegendView::allSections,
         QStringLiteral("manufacturing"), {}, {}, -1, {}},
        {"nothing matches", Part::components, LegendView::allSections, QStringLiteral("xyz"), {}, {}, -1, {}},
        {"section and search together", Part::components, QStringLiteral("6 Cooling - primary heat rejection"),
         QStringLiteral("PCHE"), {38, 39, 40, 41}, {}, -1, {}},
        {"search reaches the section title", Part::components, LegendView::allSections,
         QStringLiteral("night-time option"), {46, 47}, {}, -1, {}},
        {"dictionary, nothing matches", Part::dictionary, LegendView::allSections, QStringLiteral("xyz"), {}, {}, 0,
         {}},
        {"dictionary, all terms", Part::dictionary, LegendView::allSections, "", {}, {}, 120, {}},
        {"dictionary, term or meaning", Part::dictionary, LegendView::allSections, QStringLiteral("  SETTLE-OUT"),
         {}, {QStringLiteral("Settle-out pressure"), QString::fromUtf8("CO₂ inventory")}, -1, {}},
        {"footnotes, burner", Part::footnotes, LegendView::allSections, QStringLiteral("burner"), {}, {}, -1,
         {QStringLiteral("1.2"), QStringLiteral("1.3"), QStringLiteral("1.6"), QStringLiteral("1.7"),
          QStringLiteral("1.8"), QStringLiteral("1.12"), QStringLiteral("1.13")}},
        {"footnotes, nothing matches", Part::footnotes, LegendView::allSections, QStringLiteral("xyz"), {}, {}, -1,
         {}},
    };

    // Each case gets a new view, so no filter, part or search carries over from the one before.
    // The ASSERT checks leave the whole test when they fail, which also skips the remaining cases;
    // the EXPECT checks carry on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LegendView view;
        view.setSection(c.section);
        view.setPart(c.part);
        view.searchField()->setText(c.search);
        // The view hands back the text as typed, with its blanks and tabs. Trimming and
        // lower-casing belong to the query, not to the stored search.
        ASSERT_EQ(view.search(), c.search);

        switch (c.part) {
        case Part::components: {
            std::vector<int> filtered;
            // The same section and search go through the filter function first and the drawn page
            // next, so a failure shows whether the filter or the drawing disagrees with the
            // expected cards.
            for (const LegendComponent& component : filteredComponents(c.section, c.search)) {
                filtered.push_back(component.order);
            }
            EXPECT_EQ(filtered, c.cards);
            EXPECT_EQ(shownCards(view), c.cards);
            QStringList sections;
            for (int order : c.cards) {
                // Indexing by order - 1 relies on the component list being sorted by order,
                // starting at 1 with no gaps: card 25 is read from index 24. The contains check
                // keeps one title per section, in the order of the cards.
                const QString section = QString::fromStdString(legendComponents()[order - 1].section);
                if (!sections.contains(section)) sections << section;
            }
            EXPECT_EQ(shownLabels(view, QStringLiteral("sectionTitle")), sections);
            const QStringList noMatch = shownLabels(view, QStringLiteral("noMatch"));
            // An empty result must show exactly one message, and it quotes the search as typed:
            // for "pche\n" the line break stands inside the quotation marks.
            if (c.cards.empty()) {
                ASSERT_EQ(noMatch.size(), 1);
                EXPECT_EQ(noMatch[0], QString::fromUtf8("No components match “") + c.search + QString::fromUtf8("”."));
            } else {
                EXPECT_TRUE(noMatch.isEmpty());
            }
            // The guide note is expected once in every components case, including those where no
            // card matches.
            EXPECT_EQ(shownLabels(view, QStringLiteral("guideNote")).size(), 1);
            break;
        }
        case Part::dictionary: {
            const QStringList terms = shownTerms(view);
            // A count of -1 turns this check off, while 0 is a real expectation: the "xyz" case
            // demands that no row is left.
            if (c.termCount >= 0) {
                EXPECT_EQ(terms.size(), c.termCount);
            }
            // An empty list here means "not checked", so a dictionary case that expects no terms
            // has to say so through termCount.
            if (!c.terms.isEmpty()) {
                EXPECT_EQ(terms, c.terms);
            }
            // A group without a shown term is left out with its title.
            EXPECT_EQ(shownLabels(view, QStringLiteral("groupTitle")).isEmpty(), terms.isEmpty());
            break;
        }
        case Part::footnotes:
            // The points have no such opt-out. An empty list means that no point may be shown.
            EXPECT_EQ(shownPoints(view), c.points);
            // The footnote's title is expected even when none of its points match, unlike the
            // dictionary's group titles, which go away with their last term.
            EXPECT_EQ(shownLabels(view, QStringLiteral("footnoteTitle")),
                      QStringList{QString::fromUtf8(
                          "1. Front-end direct combustion (a natural-gas burner firing the CO₂ tubes)")});
            break;
        }
    }
}

// Checks the gradual building itself, so it must not call finishBuilding or the fixture's helpers
// that do; they would complete the page at once and hide what is tested.
TEST_F(LegendTest, PageFillsInFromTheEventLoopAndFiltersWhatArrives)
{
    LegendView view;
    // Counts hidden cards too, since it measures how many have been built and not how many pass
    // the filter.
    auto builtCards = [&view] {
        return view.partContent()->findChildren<QWidget*>(QStringLiteral("componentCard")).size();
    };
    // The two bounds together say that a new view already holds some cards but not yet all 47.
    // Building everything in the constructor would fail the second one.
    EXPECT_GT(builtCards(), 0);
    EXPECT_LT(builtCards(), 47);
    // A search typed before the matching cards exist applies to them as they come.
    view.setSearch(QStringLiteral("night-sky"));
    // Runs the event loop until the count reaches 47 or the wait times out, which gives the page
    // the chance to build its remaining cards.
    QTRY_COMPARE(builtCards(), 47);
    std::vector<int> shown;
    for (QWidget* card : view.partContent()->findChildren<QWidget*>(QStringLiteral("componentCard"))) {
        if (!card->isHidden()) shown.push_back(card->property("order").toInt());
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{44, 46, 47}));  // the cold store names night-sky cooling
}

TEST_F(LegendTest, QueryTrimsBlanksAndTabsOnlyAndLowerCasesUnicode)
{
    EXPECT_EQ(legendQuery(QStringLiteral(" \t PCHE\t ")), QStringLiteral("pche"));
    // Line breaks are kept at both ends, which is why the "pche\n" search above finds nothing.
    EXPECT_EQ(legendQuery(QStringLiteral("\npche\n")), QStringLiteral("\npche\n"));
    // The subscript two has no lower-case form and stays as it is, while Ü becomes ü; lower-casing
    // limited to ASCII would fail here.
    EXPECT_EQ(legendQuery(QString::fromUtf8("SCO₂ ÜBER")), QString::fromUtf8("sco₂ über"));
    // A search of nothing but blanks and tabs becomes the empty query.
    EXPECT_EQ(legendQuery(QStringLiteral(" \t ")), QString());
    EXPECT_EQ(filteredComponents(LegendView::allSections, QString::fromUtf8("CO₂ GAS COOLER")).size(),
              filteredComponents(LegendView::allSections, QString::fromUtf8("co₂ gas cooler")).size());
    // A section title that no component carries gives an empty list, not a fall-back to all
    // sections, even though the search is empty.
    EXPECT_TRUE(filteredComponents(QStringLiteral("no such section"), QString()).empty());
}

TEST_F(LegendTest, SectionsComeFromAllComponentsInOrder)
{
    const QStringList sections = legendSections();
    ASSERT_EQ(sections.size(), 9);
    EXPECT_EQ(sections.first(), QStringLiteral("1 Expanders (turbines)"));
    EXPECT_EQ(sections.last(), QStringLiteral("9 Cooling - night-time option"));

    LegendView view;
    QComboBox* combo = view.sectionCombo();
    ASSERT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("All sections"));
    // The first entry of the box is "All sections", so section k stands at index k + 1, and nine
    // sections make ten entries.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(combo->itemText(k + 1), sections[k]);
}

TEST_F(LegendTest, PartsKeepTheirFilterAndSearch)
{
    LegendView view;
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Legend"));
    EXPECT_EQ(view.part(), Part::components);
    EXPECT_EQ(view.section(), QStringLiteral("All sections"));
    EXPECT_EQ(view.searchField()->placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(view.partButton(Part::components)->text(), QStringLiteral("Components"));
    EXPECT_EQ(view.partButton(Part::dictionary)->text(), QStringLiteral("Dictionary of terms"));
    EXPECT_EQ(view.partButton(Part::footnotes)->text(), QStringLiteral("Footnotes"));

    // Chosen through the combo box and not through setSection, so the path from the control to the
    // view's state is tested as well.
    view.sectionCombo()->setCurrentIndex(view.sectionCombo()->findText(QStringLiteral("5 Bearings")));
    EXPECT_EQ(view.section(), QStringLiteral("5 Bearings"));
    EXPECT_EQ(shownCards(view), range(25, 35));
    EXPECT_FALSE(view.sectionPicker()->isHidden());

    view.partButton(Part::dictionary)->click();
    EXPECT_EQ(view.part(), Part::dictionary);
    EXPECT_TRUE(view.sectionPicker()->isHidden());
    // All 120 terms are still there although "5 Bearings" remains chosen: the section filter does
    // not reach the dictionary, and its picker is hidden there.
    EXPECT_EQ(shownTerms(view).size(), 120);

    // The search is typed while the dictionary is open and must carry over to the components.
    // There it combines with the section kept from before, so the eleven bearing cards shrink to
    // four.
    view.searchField()->setText(QStringLiteral("foil"));
    view.partButton(Part::components)->click();
    EXPECT_FALSE(view.sectionPicker()->isHidden());
    EXPECT_EQ(view.section(), QStringLiteral("5 Bearings"));
    EXPECT_EQ(shownCards(view), (std::vector<int>{25, 26, 28, 34}));
}

// Card 20 has no picture, so its thumbnail shows a flame symbol instead, carries no tool tip and
// opens no sheet when clicked.
TEST_F(LegendTest, FiredHeaterCardShowsTheFlameAndLinksToTheFootnote)
{
    LegendView view;
    QWidget* heater = card(view, 20);
    ASSERT_NE(heater, nullptr);
    auto* thumbnail = heater->findChild<QAbstractButton*>(QStringLiteral("thumbnail"));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_TRUE(thumbnail->toolTip().isEmpty());
    auto* image = thumbnail->findChild<LegendImage*>();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->hasPicture());
    EXPECT_EQ(image->placeholderSymbol(), QStringLiteral("flame.fill"));
    thumbnail->click();
    EXPECT_FALSE(view.enlarged().has_value());
    EXPECT_EQ(view.sheet(), nullptr);

    auto* link = heater->findChild<QPushButton*>(QStringLiteral("footnoteLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("see footnote 1"));
    // The neighbouring card has no link, which shows that the link depends on the component and is
    // not part of every card.
    EXPECT_EQ(card(view, 19)->findChild<QPushButton*>(QStringLiteral("footnoteLink")), nullptr);

    view.searchField()->setText(QStringLiteral("burner"));
    // The link was fetched before the search changed, so this click works only while filtering
    // keeps the card's widgets alive. Following the link changes the part but leaves the search,
    // hence the seven "burner" points also listed in SearchCases.
    link->click();
    EXPECT_EQ(view.part(), Part::footnotes);
    EXPECT_EQ(view.search(), QStringLiteral("burner"));
    EXPECT_EQ(shownPoints(view).size(), 7);
}

TEST_F(LegendTest, CardsShowTheirPicturesAndLabelledTexts)
{
    LegendView view;
    // A sample from both ends of the list and from between them. The tool tip and the empty
    // placeholder symbol are the opposite of what the fired heater's card shows.
    for (int order : {1, 11, 46, 47}) {
        auto* thumbnail = card(view, order)->findChild<QAbstractButton*>(QStringLiteral("thumbnail"));
        EXPECT_EQ(thumbnail->toolTip(), QStringLiteral("Click to enlarge"));
        EXPECT_EQ(thumbnail->size(), QSize(240, 160));
        auto* image = thumbnail->findChild<LegendImage*>();
        EXPECT_TRUE(image->hasPicture()) << order;
        EXPECT_EQ(image->placeholderSymbol(), QString());
    }
    // Two components may share one drawing; cards 46 and 47 must name the same one.
    EXPECT_EQ(card(view, 46)->findChild<LegendImage*>()->name(), card(view, 47)->findChild<LegendImage*>()->name());

    QStringList rows;
    for (QLabel* label : card(view, 6)->findChildren<QLabel*>()) {
        // An unset property is invalid, so labels without "plainText", such as plain headings,
        // drop out. The remaining texts are compared as a list, which also fixes the order of the
        // rows.
        if (label->property("plainText").isValid()) rows << label->property("plainText").toString();
    }
    EXPECT_EQ(rows, (QStringList{
                        QString::fromUtf8("Function: Gas spirals inward between closely spaced smooth discs and "
                                          "drags them round by viscous shear; there are no blades."),
                        QStringLiteral("Typical: Efficiency 25-50% (40% used)."),
                        QStringLiteral("Effect on the cycle: So little work is recovered that the cycle may make "
                                       "little or no net power after the compressor."),
                        QStringLiteral("Choose when: Demonstrations and education."),
                        QStringLiteral("Avoid when: Any production power plant."),
                    }));
}

TEST_F(LegendTest, EveryPictureNameResolvesToADrawing)
{
    for (const LegendComponent& component : legendComponents()) {
        // A component without a picture name is allowed and is skipped; a name that is given has
        // to lead to a drawing.
        if (component.image.empty()) continue;
        const std::optional<QImage> image =
            loadLegendImage(QString::fromStdString(component.image), QSize(240, 160));
        ASSERT_TRUE(image.has_value()) << component.image;
        // The size asked for is a lower bound, so a drawing may come back larger but not smaller.
        EXPECT_GE(image->width(), 240) << component.image;
        EXPECT_GE(image->height(), 160) << component.image;
        // White background: the corners of every drawing are white.
        EXPECT_EQ(image->pixelColor(1, 1), QColor(Qt::white)) << component.image;
    }
    EXPECT_FALSE(loadLegendImage(QString()).has_value());
}

TEST_F(LegendTest, PictureLookupTopLevelFirstThenSubfolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("LegendImages")));
    // Two plain colours make it possible to tell from a single pixel which of the two files named
    // Both.jpg was loaded.
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(30, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("LegendImages/OnlyInSubfolder.jpg")), "JPG"));
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("LegendImages/Both.jpg")), "JPG"));
    ASSERT_TRUE(blue.save(folder.filePath(QStringLiteral("Both.jpg")), "JPG"));
    {
        // The inner block matters: the file is written out and closed when the QFile leaves it,
        // before the loader reads it.
        QFile broken(folder.filePath(QStringLiteral("Broken.jpg")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    // Replaces the search folders with the temporary one, so the lookups below meet just the files
    // written above.
    Bundle::setSearchFolders({folder.path()});

    const std::optional<QImage> sub = loadLegendImage(QStringLiteral("OnlyInSubfolder"));
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(sub->size(), QSize(30, 20));
    const std::optional<QImage> both = loadLegendImage(QStringLiteral("Both"));
    ASSERT_TRUE(both.has_value());
    // JPEG is lossy, so the blue is checked against a threshold and not for equality. A red pixel
    // here would mean that the subfolder had won over the top level.
    EXPECT_GT(both->pixelColor(15, 10).blue(), 200);
    // An unreadable file and an absent one look the same to the caller: both give an empty
    // optional.
    EXPECT_FALSE(loadLegendImage(QStringLiteral("Broken")).has_value());
    EXPECT_FALSE(loadLegendImage(QStringLiteral("Nowhere")).has_value());

    LegendImage missing(QStringLiteral("Nowhere"));
    missing.resize(240, 160);
    EXPECT_FALSE(missing.hasPicture());
    // A picture that has a name but cannot be found gets the general "photo" symbol, not the flame
    // of the fired heater.
    EXPECT_EQ(missing.placeholderSymbol(), QStringLiteral("photo"));
    // The placeholder draws without a picture.
    EXPECT_FALSE(missing.grab().isNull());
}

TEST_F(LegendTest, EnlargedSheetOpensFromTheThumbnailAndClosesByEscapeOrClose)
{
    LegendView view;
    view.resize(1200, 800);
    view.show();
    // The sheet's visibility is checked below, and a dialog's place on screen depends on its
    // parent window, so the test waits until the view is really exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Opening the sheet a second time in the same view also shows that the first close left
    // nothing behind that blocks it.
    for (bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Close");
        card(view, 3)->findChild<QAbstractButton*>(QStringLiteral("thumbnail"))->click();
        ASSERT_TRUE(view.enlarged().has_value());
        EXPECT_EQ(view.enlarged()->order, 3);
        QDialog* sheet = view.sheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Axial turbine"));
        auto* image = sheet->findChild<LegendImage*>();
        ASSERT_NE(image, nullptr);
        // The enlarged picture has a fixed size of 900 by 600, the same 3 to 2 shape as the 240 by
        // 160 thumbnail.
        EXPECT_EQ(image->size(), QSize(900, 600));
        EXPECT_TRUE(image->hasPicture());

        if (byEscape) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else {
            sheet->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        }
        EXPECT_FALSE(view.enlarged().has_value());
        EXPECT_EQ(view.sheet(), nullptr);
        // The old pointer is still read here, after the view has let go of the sheet. Closing may
        // therefore schedule the dialog's deletion but must not delete it on the spot.
        EXPECT_FALSE(sheet->isVisible());
    }

    // Clearing the state from code closes the sheet too.
    view.setEnlarged(legendComponents()[0]);
    // State and sheet follow each other both ways: setting a component opens the sheet without any
    // click.
    ASSERT_NE(view.sheet(), nullptr);
    view.setEnlarged(std::nullopt);
    EXPECT_EQ(view.sheet(), nullptr);
}

// Pictures of the page for a person to look at; runs only when asked for
// with LEGEND_SCREENSHOT_DIR.
TEST_F(LegendTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("LEGEND_SCREENSHOT_DIR");
    // An unset variable and an empty one both skip the test.
    if (folder.isEmpty()) GTEST_SKIP() << "set LEGEND_SCREENSHOT_DIR to write screenshots";
    LegendView view;
    view.resize(1230, 940);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    int shot = 0;
    // Finishes the page and lets pending events run before each grab, so no picture shows a
    // half-built page. The counter is shared by all calls and keeps the files in the order taken:
    // the first is "01-section1.png", the digit at the end being the first character of the
    // section title.
    auto save = [&](QWidget* widget, const QString& name) {
        view.finishBuilding();
        QApplication::processEvents();
        widget->grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(++shot, 2, 10, QLatin1Char('0')).arg(name)));
    };
    // The whole component guide, section by section.
    for (const QString& section : legendSections()) {
        view.setSection(section);
        save(&view, QStringLiteral("section") + section.left(1));
    }
    view.setSection(LegendView::allSections);
    save(&view, QStringLiteral("all"));
    // The full guide as one long picture.
    QWidget* guide = view.partContent();
    // Grabs the content widget itself, so the picture is not limited to the stretch that fits the
    // window.
    save(guide, QStringLiteral("guide-full"));
    view.setSearch(QStringLiteral("xyz"));
    save(&view, QStringLiteral("nomatch"));
    view.setSearch(QString());
    view.setPart(Part::dictionary);
    save(&view, QStringLiteral("dictionary"));
    save(view.partContent(), QStringLiteral("dictionary-full"));
    view.setPart(Part::footnotes);
    view.setSearch(QStringLiteral("burner"));
    save(&view, QStringLiteral("footnotes-burner"));
    view.setSearch(QString());
    save(&view, QStringLiteral("footnotes"));
    view.setPart(Part::components);
    view.setEnlarged(legendComponents()[0]);
    ASSERT_NE(view.sheet(), nullptr);
    QTest::qWait(50);
    save(view.sheet(), QStringLiteral("enlarged"));
    view.setEnlarged(std::nullopt);
    // The page in the main window.
    AppSettings::instance().setAcceptedAgreementVersion(1);
    MainWindow window;
    window.contentView()->select(AppModule::legend);
    window.resize(1480, 940);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The page inside the main window is a different LegendView from the one above and needs its
    // own finishBuilding; the cast gives null if another page is showing.
    if (auto* page = qobject_cast<LegendView*>(window.contentView()->detailPage())) page->finishBuilding();
    QTest::qWait(400);
    window.grab().save(QDir(folder).filePath(QStringLiteral("window.png")));
    // Every drawing at sheet size.
    for (const LegendComponent& component : legendComponents()) {
        if (component.image.empty()) continue;
        if (std::optional<QImage> image = loadLegendImage(QString::fromStdString(component.image), QSize(600, 400))) {
            // Named by the component's order, so components that share a drawing each get a file
            // of their own.
            image->save(QDir(folder).filePath(QStringLiteral("pic-%1.png").arg(component.order, 2, 10, QLatin1Char('0'))));
        }
    }
}

} // namespace

