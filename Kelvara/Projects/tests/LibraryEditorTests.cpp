// The library entry editor and its starting-point editor, driven as a user
// would on the offscreen platform: new products, the starting-point switch,
// number rows in display units, ratings, Save and Cancel with their keys.
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Projects/ComponentLibraryStore.hpp"
#include "Kelvara/Projects/LibraryEditor.hpp"
#include "Kelvara/Projects/PresetEditor.hpp"
#include "Kelvara/Projects/tests/ProjectTestSupport.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <clocale>

using namespace ProjectTests;

namespace {

// The editor knows nothing of a store here; it reports through the two callbacks, which write into
// this fixture. Both results add up over all editors opened in one test, so tests check the count
// as well as the last entry. The callbacks hold `this`, so an editor must not outlive the test
// body.
class LibraryEditorTest : public AppTest {
protected:
    // Opens the editor on `item`; Save stores into `saved`, Cancel counts.
    std::unique_ptr<LibraryEditor> open(const LibraryItem& item)
    {
        auto editor = std::make_unique<LibraryEditor>(
            item, [this](const LibraryItem& i) { saved.push_back(i); }, [this] { ++cancelled; });
        editor->show();
        return editor;
    }

    // Types into a number row and leaves it, as the user does.
    static void type(NumberRow* row, const QString& text)
    {
        // ASSERT returns from this helper only, not from the calling test, and needs a function
        // that returns void. A missing row is thus reported without a null dereference here.
        ASSERT_NE(row, nullptr);
        row->field()->setFocus();
        // Selecting everything first makes the typed keys replace the shown number instead of
        // adding to it.
        row->field()->selectAll();
        QTest::keyClicks(row->field(), text);
        row->commit();
    }

    std::vector<LibraryItem> saved;
    int cancelled = 0;
};

TEST_F(LibraryEditorTest, ANewProductSavesAsItIsAndReplacesItsNamesake)
{
    ProjectsFolder projects;
    ComponentLibraryStore store(projects.path());
    // Both rounds use an entry with an id of its own but the same default name. The store matches
    // on the name, so one entry is left and it has the second id.
    for (int i = 0; i < 2; ++i) {
        const LibraryItem fresh = LibraryItem::newProduct();
        auto editor = open(fresh);
        EXPECT_EQ(editor->textField(QStringLiteral("Name"))->text(), QStringLiteral("New product"));
        EXPECT_EQ(editor->textField(QStringLiteral("Family"))->text(), QStringLiteral("My products"));
        EXPECT_EQ(editor->textField(QStringLiteral("Offered as"))->placeholderText(), QStringLiteral("Offered"));
        EXPECT_EQ(editor->textField(QStringLiteral("Source"))->placeholderText(), QStringLiteral("Source document"));
        EXPECT_TRUE(editor->ratingRows().empty());
        EXPECT_FALSE(editor->presetSwitch()->isChecked());
        EXPECT_EQ(editor->presetEditor(), nullptr);
        EXPECT_EQ(editor->width(), 700);
        editor->saveButton()->click();
        ASSERT_EQ(saved.size(), std::size_t(i + 1));
        // Compares the whole record: opening an entry and saving it untouched must not alter a
        // field, for example by turning a placeholder into text.
        EXPECT_EQ(saved.back(), fresh);
        store.upsert(saved.back());
    }
    ASSERT_EQ(store.userItems().size(), 1);  // same name: the second replaced the first
    EXPECT_EQ(store.userItems()[0].id, saved.back().id);
}

TEST_F(LibraryEditorTest, TheSwitchShowsTheDefaultStartingPointAndOffLosesIt)
{
    auto editor = open(LibraryItem::newProduct());
    editor->presetSwitch()->click();
    ASSERT_TRUE(editor->item().preset);
    EXPECT_EQ(*editor->item().preset, CyclePreset{});
    // presetEditor() returns null once the switch is off, so p is good only until then. The last
    // check asks for the editor again instead of using p.
    PresetEditor* p = editor->presetEditor();
    ASSERT_NE(p, nullptr);
    struct Shown {
        const char* label;
        const char* text;
        const char* unit;
    };
    // The texts are in display units: a stored pressure of 2e7 shows as 200 bar. Losses that are
    // absent from the record show the value that means no loss, 0 kW or 100 %. The generator's 96
    // % is a default value of the record itself.
    const Shown shown[] = {
        {"Maximum pressure", "200", "bar"}, {"Turbine inlet", "500", "°C"}, {"Compressor inlet", "35", "°C"},
        {"Heat to CO₂", "500", "kW"},       {"Expander η", "80", "%"},     {"Compressor η", "75", "%"},
        {"Recuperator ε", "0.9", "–"},      {"Mechanical losses", "0", "kW"}, {"Gear η", "100", "%"},
        {"Generator η", "96", "%"},         {"Electronics η", "100", "%"}, {"Auxiliary load", "0", "kW"},
    };
    for (const Shown& s : shown) {
        NumberRow* row = p->row(QString::fromUtf8(s.label));
        ASSERT_NE(row, nullptr) << s.label;
        EXPECT_EQ(row->text(), QString::fromUtf8(s.text)) << s.label;
        EXPECT_EQ(row->unitText(), QString::fromUtf8(s.unit)) << s.label;
    }
    EXPECT_EQ(p->layoutPicker()->currentText(), QStringLiteral("Recuperated"));
    EXPECT_FALSE(p->firedSwitch()->isChecked());

    // Edits, then off and on again: the defaults once more.
    type(p->row(QStringLiteral("Maximum pressure")), QStringLiteral("250"));
    p->firedSwitch()->click();
    EXPECT_EQ(editor->item().preset->maxPressure, 2.5e7);
    EXPECT_TRUE(editor->item().preset->fired);
    editor->presetSwitch()->click();
    EXPECT_FALSE(editor->item().preset);
    EXPECT_EQ(editor->presetEditor(), nullptr);
    editor->presetSwitch()->click();
    // Switching off discards the starting point with its edits, so the 250 bar and the fired flag
    // must not come back.
    EXPECT_EQ(*editor->item().preset, CyclePreset{});
    EXPECT_EQ(editor->presetEditor()->row(QStringLiteral("Maximum pressure"))->text(), QStringLiteral("200"));
}

TEST_F(LibraryEditorTest, NumberRowsStoreInTheRecordsUnits)
{
    LibraryItem item = LibraryItem::newProduct();
    item.preset = CyclePreset{};
    item.preset->layout = QStringLiteral("recuperated");  // not a display name
    auto editor = open(item);
    PresetEditor* p = editor->presetEditor();
    ASSERT_NE(p, nullptr);
    // The picker's names are compared with their case, so "recuperated" matches none of them and
    // the picker shows no choice instead of a wrong one.
    EXPECT_EQ(p->layoutPicker()->currentIndex(), -1);

    struct Entry {
        const char* label;
        const char* typed;
        // Two of these getters dereference an optional, so they may run only after the row has
        // been typed into, as the loop below does.
        std::function<double(const CyclePreset&)> stored;
        double expected;
    };
    // Pressure is multiplied by 1e5 (185.5 bar gives 1.855e7), temperature gains 273.15 (480 °C
    // gives 753.15) and power is multiplied by 1000. Efficiencies are stored as percent, 84 for 84
    // %, while the recuperator's value stays a fraction.
    const Entry entries[] = {
        {"Maximum pressure", "185.5", [](const CyclePreset& x) { return x.maxPressure; }, 1.855e7},
        {"Turbine inlet", "480", [](const CyclePreset& x) { return x.turbineInlet; }, 753.15},
        {"Compressor inlet", "32.5", [](const CyclePreset& x) { return x.compressorInlet; }, 305.65},
        {"Heat to CO₂", "620", [](const CyclePreset& x) { return x.heaterDuty; }, 620000},
        {"Recuperator ε", "0.88", [](const CyclePreset& x) { return x.recuperatorEffectiveness; }, 0.88},
        {"Expander η", "84", [](const CyclePreset& x) { return x.expanderEfficiency; }, 84},
        {"Auxiliary load", "6", [](const CyclePreset& x) { return *x.auxiliary; }, 6000},
        {"Gear η", "98.2", [](const CyclePreset& x) { return *x.gearEfficiency; }, 98.2},
    };
    for (const Entry& e : entries) {
        type(p->row(QString::fromUtf8(e.label)), QString::fromUtf8(e.typed));
        // The tolerance is relative, as the values run from 0.88 to 1.855e7. Unit conversion may
        // leave a rounding error in the last digits.
        EXPECT_NEAR(e.stored(*editor->item().preset), e.expected, 1e-9 * std::abs(e.expected)) << e.label;
    }
    // 0 kW typed over the shown 0 makes the loss present.
    EXPECT_FALSE(editor->item().preset->mechanicalLoss);
    type(p->row(QStringLiteral("Mechanical losses")), QStringLiteral("0"));
    // An empty optional never equals 0.0, so this one comparison checks both that the loss is
    // present and that it is zero.
    EXPECT_EQ(editor->item().preset->mechanicalLoss, 0.0);
    EXPECT_FALSE(editor->item().preset->electronicsEfficiency);  // untouched stays absent

    // Text that is not a number keeps the value.
    type(p->row(QStringLiteral("Generator η")), QStringLiteral("abc"));
    EXPECT_EQ(editor->item().preset->generatorEfficiency, 96);

    p->layoutPicker()->setCurrentIndex(0);
    // setCurrentIndex() called from code does not emit activated(), which Qt sends only for a
    // user's choice. The signal is emitted by hand so that the editor stores the layout.
    emit p->layoutPicker()->activated(0);
    EXPECT_EQ(editor->item().preset->layout, QStringLiteral("Simple"));

    // Saved through the store, the file holds the present zero.
    ProjectsFolder projects;
    ComponentLibraryStore store(projects.path());
    editor->saveButton()->click();
    ASSERT_EQ(saved.size(), 1u);
    store.upsert(saved.back());
    const auto file = nlohmann::json::parse(readAll(store.fileURL()).toStdString());
    EXPECT_EQ(file[0]["preset"]["mechanicalLoss"], 0.0);
    EXPECT_FALSE(file[0]["preset"].contains("electronicsEfficiency"));
    EXPECT_PYTHON_READS_JSON(store.fileURL());
}

TEST_F(LibraryEditorTest, RatingsAreAddedAndRemovedOneByOne)
{
    auto editor = open(LibraryItem::newProduct());
    for (int i = 0; i < 3; ++i) editor->addRatingButton()->click();
    ASSERT_EQ(editor->ratingRows().size(), 3u);
    QSet<QUuid> ids;
    for (const auto& row : editor->ratingRows()) ids.insert(row.id);
    // A set drops duplicates, so three members mean three different ids. Removal goes by id, which
    // is how the right row is found when labels are equal or empty.
    EXPECT_EQ(ids.size(), 3);
    QTest::keyClicks(editor->ratingRows()[0].label, QStringLiteral("Power"));
    QTest::keyClicks(editor->ratingRows()[1].label, QStringLiteral("Speed"));
    QTest::keyClicks(editor->ratingRows()[1].value, QStringLiteral("40 000 rpm"));
    QTest::keyClicks(editor->ratingRows()[2].label, QStringLiteral("Mass"));
    EXPECT_EQ(editor->ratingRows()[0].label->placeholderText(), QStringLiteral("Label"));
    EXPECT_EQ(editor->ratingRows()[0].value->placeholderText(), QStringLiteral("Value"));

    // The id is read before the click, since the row is gone afterwards. The middle row is chosen
    // to show that its neighbours keep their text and their order.
    const QUuid removed = editor->ratingRows()[1].id;
    editor->ratingRows()[1].remove->click();
    ASSERT_EQ(editor->item().ratings.size(), 2);
    EXPECT_EQ(editor->item().ratings[0].label, QStringLiteral("Power"));
    EXPECT_EQ(editor->item().ratings[1].label, QStringLiteral("Mass"));
    for (const LibraryRating& r : editor->item().ratings) EXPECT_NE(r.id, removed);
    EXPECT_EQ(editor->ratingRows().size(), 2u);
}

TEST_F(LibraryEditorTest, CancelAndEscapeDropTheCopyReturnSavesIt)
{
    ProjectsFolder projects;
    ComponentLibraryStore store(projects.path());
    // Storing a table entry gives the store an own entry that has a starting point, which the
    // edits below then take away from the editor's copy only.
    store.upsert(builtInLibraryItems()[0]);
    const QByteArray before = readAll(store.fileURL());

    auto editor = open(store.userItems()[0]);
    QTest::keyClicks(editor->textField(QStringLiteral("Kind")), QStringLiteral(" edited"));
    editor->presetSwitch()->click();
    editor->cancelButton()->click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(readAll(store.fileURL()), before);
    // The switch was turned off in the editor, yet the stored entry still has its starting point:
    // the editor works on a copy.
    EXPECT_TRUE(store.userItems()[0].preset);

    // The new editor is built before the assignment destroys the old one, so for a moment both
    // exist.
    editor = open(store.userItems()[0]);
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 2);
    EXPECT_TRUE(saved.empty());

    editor = open(store.userItems()[0]);
    editor->textField(QStringLiteral("Status"))->setFocus();
    // Nothing is selected, so the keys go in at the end of the text that is already there.
    QTest::keyClicks(editor->textField(QStringLiteral("Status")), QStringLiteral(" (2026)"));
    QTest::keyClick(editor->textField(QStringLiteral("Status")), Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].status, store.userItems()[0].status + QStringLiteral(" (2026)"));
    EXPECT_EQ(cancelled, 2);

    // Return in a number field stores the typed number before saving.
    editor = open(store.userItems()[0]);
    NumberRow* duty = editor->presetEditor()->row(QStringLiteral("Heat to CO₂"));
    duty->field()->setFocus();
    duty->field()->selectAll();
    QTest::keyClicks(duty->field(), QStringLiteral("700"));
    // No commit() here, unlike in type(): Return alone has to take over the typed number and only
    // then save. In the other order the saved entry would still hold the old duty.
    QTest::keyClick(duty->field(), Qt::Key_Return);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].preset->heaterDuty, 700000);
}

TEST_F(LibraryEditorTest, NumbersFollowTheUsersDecimalSeparator)
{
    // Only a probe for the installed locale; the C library goes back to "C" at once. The number
    // rows follow the default QLocale set below.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        LibraryItem item = LibraryItem::newProduct();
        item.preset = CyclePreset{};
        auto editor = open(item);
        PresetEditor* p = editor->presetEditor();
        EXPECT_EQ(p->row(QStringLiteral("Recuperator ε"))->text(), QStringLiteral("0,9"));
        type(p->row(QStringLiteral("Heat to CO₂")), QStringLiteral("612,5"));
        type(p->row(QStringLiteral("Recuperator ε")), QStringLiteral("0,875"));
        // Exact comparison works because 612.5 and 0.875 have exact binary forms.
        EXPECT_EQ(editor->item().preset->heaterDuty, 612500);
        EXPECT_EQ(editor->item().preset->recuperatorEffectiveness, 0.875);
    }
    // The default locale belongs to the whole process. Left on German, it would make later tests
    // see "0,9" where they expect "0.9".
    QLocale::setDefault(QLocale::c());
}

TEST_F(LibraryEditorTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("LIBRARY_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "set LIBRARY_SCREENSHOT_DIR to write screenshots";
    auto grab = [&](QWidget* widget, const QString& name) {
        // Resizing and handling pending events lets the layout settle first, so that rows just
        // added are in the picture.
        widget->adjustSize();
        QApplication::processEvents();
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    };
    auto fresh = open(LibraryItem::newProduct());
    grab(fresh.get(), QStringLiteral("library-editor-new"));
    fresh->presetSwitch()->click();
    fresh->addRatingButton()->click();
    grab(fresh.get(), QStringLiteral("library-editor-starting-point"));
    auto builtIn = open(builtInLibraryItems()[1]);
    grab(builtIn.get(), QStringLiteral("library-editor-built-in"));
}

} // namespace
