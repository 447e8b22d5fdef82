// The component library: the built-in table, the library file on a private
// folder (no file, empty, damaged, absent optional keys), the matching of
// names, upsert and remove, and failed writes.
#include "Kelvara/Projects/ComponentLibraryStore.hpp"
#include "Kelvara/Projects/LibraryCoding.hpp"
#include "Kelvara/Projects/tests/ProjectTestSupport.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include <map>

using namespace ProjectTests;
using json = nlohmann::json;

namespace {

// gtest makes a new fixture object for each test, so every test starts with a folder of its own.
// The store is deliberately not a member: a test can put bytes, or even a folder, at the library
// file's path first and construct the store afterwards. Several stores on the same folder also
// show what one reads of another's file.
class LibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and the argv pointers for its whole life, so
        // these are static rather than locals of this function. The application is never deleted,
        // and an instance that already exists is reused.
        static int argc = 1;
        static char name[] = "ComponentLibraryTests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    QString libraryFile() const { return projects.file(QStringLiteral("Component Library.json")); }

    // Two calls with the same name give entries with different ids, which the tests of name
    // matching rely on. Each entry has one rating, so that there is a nested record to damage or
    // compare.
    static LibraryItem own(const QString& name)
    {
        LibraryItem item = LibraryItem::newProduct();
        item.name = name;
        item.kind = QStringLiteral("Kind");
        item.ratings = {{QUuid::createUuid(), QStringLiteral("Power"), QStringLiteral("1 MW")}};
        return item;
    }

    static QStringList names(const QList<LibraryItem>& items)
    {
        QStringList out;
        for (const LibraryItem& item : items) out << item.name;
        return out;
    }

    // json::parse throws on anything that is not JSON, so a test that calls this also fails when
    // the file is cut short or empty.
    json fileJson() const { return json::parse(readAll(libraryFile()).toStdString()); }

    ProjectsFolder projects;
};

TEST_F(LibraryTest, BuiltInTableHasTheShapeOfTheRange)
{
    const QList<LibraryItem>& table = builtInLibraryItems();
    ASSERT_EQ(table.size(), 7);
    std::vector<std::pair<QString, int>> families;
    std::map<QString, int> layouts;
    int presets = 0;
    for (const LibraryItem& item : table) {
        EXPECT_TRUE(item.builtIn);
        for (const QString* text : {&item.name, &item.family, &item.kind, &item.status, &item.offered,
                                    &item.description, &item.source}) {
            EXPECT_FALSE(text->isEmpty()) << item.name.toStdString();
        }
        EXPECT_GE(item.ratings.size(), 2);
        EXPECT_LE(item.ratings.size(), 10);
        // A new group starts whenever the family differs from the one before, not when it is new
        // to the table. A family split over two places would therefore give two groups, and the
        // sizes below would no longer match: the check covers order as well as counts.
        if (families.empty() || families.back().first != item.family) families.push_back({item.family, 0});
        ++families.back().second;
        if (!item.preset) continue;
        ++presets;
        const CyclePreset& p = *item.preset;
        ++layouts[p.layout];
        EXPECT_EQ(p.expanderName, QStringLiteral("Radial inflow turbine"));
        EXPECT_FALSE(p.fired);
        EXPECT_TRUE(p.lossNote && !p.lossNote->isEmpty());
        // Each has_value() counts as 0 or 1, so the sum is the number of loss terms given. A
        // preset must name one or two of the four and leave the others absent.
        const int terms = int(p.mechanicalLoss.has_value()) + int(p.gearEfficiency.has_value()) +
                          int(p.electronicsEfficiency.has_value()) + int(p.auxiliary.has_value());
        EXPECT_TRUE(terms == 1 || terms == 2) << item.name.toStdString();
        if (p.layout == QStringLiteral("Simple")) {
            EXPECT_EQ(p.recuperatorEffectiveness, 0);
        }
    }
    std::vector<int> sizes;
    for (const auto& family : families) sizes.push_back(family.second);
    // 2 + 1 + 3 + 1 is the table size of 7. A product added to the table changes the size, one of
    // these counts and perhaps the presets, so they have to be updated together.
    EXPECT_EQ(sizes, (std::vector<int>{2, 1, 3, 1}));
    EXPECT_EQ(presets, 4);
    EXPECT_EQ(layouts, (std::map<QString, int>{{"Recuperated", 3}, {"Simple", 1}}));
    // Built once per run.
    EXPECT_EQ(&builtInLibraryItems(), &table);
}

TEST_F(LibraryTest, WithoutAFileTheLibraryIsTheBuiltInTableAndNothingIsWritten)
{
    ComponentLibraryStore store(projects.path());
    EXPECT_EQ(store.fileURL(), libraryFile());
    EXPECT_TRUE(store.userItems().isEmpty());
    EXPECT_EQ(store.allItems(), builtInLibraryItems());
    EXPECT_TRUE(projects.files().isEmpty());
}

TEST_F(LibraryTest, TheFileIsReadAllOrNothing)
{
    const LibraryItem good = own(QStringLiteral("Good"));
    json entry = json(good);
    struct Case {
        const char* what;
        QByteArray bytes;
        // The number of entries the store should end up with. It is 0 for an empty array and for
        // damaged bytes alike, so userItems() alone does not tell the two apart.
        qsizetype own;
    };
    json noBuiltIn = json::array({entry});
    noBuiltIn[0].erase("builtIn");
    // The first of the two entries is intact. Expecting 0 rather than 1 shows that one bad entry
    // rejects the whole list instead of being skipped.
    json noRatings = json::array({entry, entry});
    noRatings[1].erase("ratings");
    json ratingWithoutId = json::array({entry});
    ratingWithoutId[0]["ratings"][0].erase("id");
    json extraKeys = json::array({entry});
    extraKeys[0]["colour"] = "red";
    const Case cases[] = {
        {"empty array", "[]", 0},
        {"one entry", QByteArray::fromStdString(json::array({entry}).dump()), 1},
        {"an entry without builtIn", QByteArray::fromStdString(noBuiltIn.dump()), 0},
        {"a second entry without ratings", QByteArray::fromStdString(noRatings.dump()), 0},
        {"a rating without id", QByteArray::fromStdString(ratingWithoutId.dump()), 0},
        {"keys that are not fields", QByteArray::fromStdString(extraKeys.dump()), 1},
        {"an object", "{}", 0},
        {"not JSON", "[{", 0},
    };
    // All cases share one file. Each overwrites it before constructing its store, and that store
    // is gone before the next case writes.
    for (const Case& c : cases) {
        writeFile(libraryFile(), c.bytes);
        ComponentLibraryStore store(projects.path());
        EXPECT_EQ(store.userItems().size(), c.own) << c.what;
        EXPECT_EQ(readAll(libraryFile()), c.bytes) << c.what << ": reading never writes";
    }
}

TEST_F(LibraryTest, AnUnreadableFileIsCopiedAsideBeforeTheFirstSave)
{
    json entry = json(own(QStringLiteral("Lost key")));
    entry.erase("builtIn");
    // Indented output, so the comparison with the copy further down also notices if the text was
    // parsed and written anew instead of copied byte for byte.
    const QByteArray damaged = QByteArray::fromStdString(json::array({entry}).dump(2));
    writeFile(libraryFile(), damaged);

    ComponentLibraryStore store(projects.path());
    EXPECT_TRUE(store.userItems().isEmpty());
    store.upsert(own(QStringLiteral("First")));
    store.upsert(own(QStringLiteral("Second")));

    QStringList copies;
    for (const QString& name : projects.files()) {
        // The folder also holds the library file itself by now, so the copies are picked out by
        // the start of their name.
        if (name.startsWith(QStringLiteral("Component Library (unreadable "))) copies << name;
    }
    ASSERT_EQ(copies.size(), 1);  // once, before the first save only
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Component Library \(unreadable \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\)\.json$)"))
                    .match(copies[0]).hasMatch());
    EXPECT_EQ(readAll(projects.file(copies[0])), damaged);
    // Only the two new entries are in the new file. The entry that could not be read survives in
    // the copy alone, which is why the copy has to be made before the first save.
    EXPECT_EQ(fileJson().size(), 2u);
    EXPECT_FALSE(store.message());
}

TEST_F(LibraryTest, AnUnreadableFileThatCannotBeCopiedIsNotReplaced)
{
    // A folder in the file's place can be neither read nor copied.
    QDir().mkpath(libraryFile());
    // The content keeps the folder from being removed by a plain rmdir or replaced by a rename,
    // and it serves as the mark to look for afterwards.
    QDir().mkpath(libraryFile() + QStringLiteral("/inside"));
    ComponentLibraryStore store(projects.path());
    EXPECT_TRUE(store.userItems().isEmpty());
    store.upsert(own(QStringLiteral("Kept in memory")));
    // ASSERT rather than EXPECT, since the next line dereferences the message.
    ASSERT_TRUE(store.message());
    EXPECT_TRUE(store.message()->startsWith(QStringLiteral("Could not save the component library: ")));
    EXPECT_TRUE(QFileInfo(libraryFile() + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(names(store.userItems()), QStringList{"Kept in memory"});
}

TEST_F(LibraryTest, OwnEntriesHideTheirBuiltInNamesakes)
{
    ComponentLibraryStore store(projects.path());
    const LibraryItem builtIn = builtInLibraryItems()[1];
    LibraryItem edited = builtIn;
    edited.description = QStringLiteral("Edited");
    store.upsert(edited);
    ASSERT_EQ(store.userItems().size(), 1);
    // The entry came from the table with builtIn set; upsert clears the flag and keeps the id.
    EXPECT_FALSE(store.userItems()[0].builtIn);
    EXPECT_EQ(store.userItems()[0].id, builtIn.id);
    QStringList expected = names(builtInLibraryItems());
    // The hidden entry leaves its place at index 1 and the own one comes after the remaining
    // built-in entries, so the list still has 6 + 1 = 7 names.
    expected.removeAt(1);
    expected << builtIn.name;
    EXPECT_EQ(names(store.allItems()), expected);
    EXPECT_EQ(store.allItems().constLast().description, QStringLiteral("Edited"));

    // Renamed, the copy no longer hides the built-in entry.
    edited = store.userItems()[0];
    edited.name = QStringLiteral("My HR-300");
    store.upsert(edited);
    EXPECT_EQ(store.userItems().size(), 1);
    EXPECT_EQ(store.allItems().size(), 8);
    // Removing an own entry that carries a built-in name shows the built-in again.
    store.upsert(builtInLibraryItems()[0]);
    EXPECT_EQ(store.allItems().size(), 8);
    // The built-in entry has the same id, but remove only touches own entries. The total is 8
    // before (6 + 2) and after (7 + 1), so the comparison of names is what proves the built-in
    // entry is back.
    store.remove(builtInLibraryItems()[0].id);
    EXPECT_EQ(store.allItems().size(), 8);
    EXPECT_EQ(names(store.allItems()).mid(0, 7), names(builtInLibraryItems()));
}

TEST_F(LibraryTest, NamesMatchAfterNormalisationButNotAcrossCase)
{
    const QString composed = QStringLiteral("Caf") + QChar(0x00E9);
    const QString decomposed = QStringLiteral("Cafe") + QChar(0x0301);
    EXPECT_TRUE(sameLibraryName(composed, decomposed));
    EXPECT_FALSE(sameLibraryName(QStringLiteral("A"), QStringLiteral("a")));
    EXPECT_FALSE(sameLibraryName(QStringLiteral("A "), QStringLiteral("A")));

    ComponentLibraryStore store(projects.path());
    store.upsert(own(composed));
    store.upsert(own(QStringLiteral("A")));
    store.upsert(own(QStringLiteral("A")));  // another id, same name: replaces
    LibraryItem second = own(QStringLiteral("B"));
    store.upsert(second);
    store.upsert(own(decomposed));             // replaces the composed one
    store.upsert(own(QStringLiteral("a")));    // a name of its own
    // A replacement keeps the place of the old entry but takes the new spelling: QString compares
    // code units, so index 0 must really hold the decomposed text.
    EXPECT_EQ(names(store.userItems()), (QStringList{decomposed, "A", "B", "a"}));

    // Only the first match is replaced: an entry with B's id and A's name
    // replaces A and leaves B.
    LibraryItem both = own(QStringLiteral("A"));
    both.id = second.id;
    both.kind = QStringLiteral("Replaced");
    store.upsert(both);
    EXPECT_EQ(names(store.userItems()), (QStringList{decomposed, "A", "B", "a"}));
    EXPECT_EQ(store.userItems()[1].kind, QStringLiteral("Replaced"));
    EXPECT_EQ(store.userItems()[2].id, second.id);

    // A built-in name written in another normal form hides it too.
    LibraryItem other = own(builtInLibraryItems()[0].name.normalized(QString::NormalizationForm_D));
    store.upsert(other);
    // Seven built-in entries less the hidden one, plus the four own entries from before and this
    // one: 11.
    EXPECT_EQ(store.allItems().size(), 6 + 5);
}

TEST_F(LibraryTest, TheFileHoldsTheOwnEntriesWithOptionalKeysOnlyWhenPresent)
{
    ComponentLibraryStore store(projects.path());
    QSignalSpy changed(&store, &ComponentLibraryStore::userItemsChanged);
    LibraryItem plain = own(QStringLiteral("Plain"));
    LibraryItem seeded = own(QStringLiteral("Seeded"));
    seeded.preset = CyclePreset{};
    LibraryItem full = builtInLibraryItems()[0];
    // Needs a first table entry that has a preset. mechanicalLoss and lossNote are not set here,
    // so the key checks below rely on that entry bringing them.
    full.preset->gearEfficiency = 97;
    full.preset->electronicsEfficiency = 99;
    full.preset->auxiliary = 1000;
    for (const LibraryItem& item : {plain, seeded, full}) store.upsert(item);
    EXPECT_EQ(changed.count(), 3);
    store.upsert(seeded);  // the same again: no change to tell
    EXPECT_EQ(changed.count(), 3);

    // Entries written earlier are reused as text: the file is byte for byte
    // the encoding of the whole list.
    LibraryItem renamed = store.userItems()[1];
    renamed.name = QStringLiteral("Seeded, renamed");
    renamed.description = QStringLiteral("Two\nlines");
    store.upsert(renamed);
    EXPECT_EQ(readAll(libraryFile()), LibraryCoding::encode(store.userItems()));

    const json file = fileJson();
    ASSERT_EQ(file.size(), 3u);
    EXPECT_FALSE(file[0].contains("preset"));
    for (const char* key : {"mechanicalLoss", "gearEfficiency", "electronicsEfficiency", "auxiliary", "lossNote"}) {
        EXPECT_FALSE(file[1]["preset"].contains(key)) << key;
        EXPECT_TRUE(file[2]["preset"].contains(key)) << key;
    }
    EXPECT_EQ(file[2]["builtIn"], false);
    EXPECT_EQ(file[1]["preset"]["maxPressure"], 2e7);
    EXPECT_PYTHON_READS_JSON(libraryFile());

    // Read back whole, in order.
    ComponentLibraryStore again(projects.path());
    EXPECT_EQ(again.userItems(), store.userItems());

    // Removing the last entry leaves an empty array.
    const QList<LibraryItem> all = store.userItems();
    for (const LibraryItem& item : all) store.remove(item.id);
    EXPECT_EQ(fileJson(), json::array());
    EXPECT_EQ(readAll(libraryFile()).trimmed(), QByteArray("[]"));
}

TEST_F(LibraryTest, AFailedWriteKeepsTheChangeInMemoryAndSaysWhy)
{
    ComponentLibraryStore store(projects.path());
    store.upsert(own(QStringLiteral("Kept")));
    const QByteArray before = readAll(libraryFile());

    // A folder in the place of the file's temporary name cannot be written
    // by anyone, root included: put the store on a folder under a file.
    writeFile(projects.root() + QStringLiteral("/plain-file"), "x");
    ComponentLibraryStore blocked(projects.root() + QStringLiteral("/plain-file/Kelvara Projects"));
    blocked.upsert(own(QStringLiteral("Only in memory")));
    ASSERT_TRUE(blocked.message());
    EXPECT_TRUE(blocked.message()->startsWith(QStringLiteral("Could not save the component library: ")));
    EXPECT_EQ(names(blocked.userItems()), QStringList{"Only in memory"});

    LibraryItem broken = own(QStringLiteral("NaN"));
    broken.preset = CyclePreset{};
    // JSON has no way to write NaN. The save is refused with a message naming the field, and the
    // file keeps the bytes of the last good save, while the entry stays in memory until it is
    // removed.
    broken.preset->maxPressure = std::nan("");
    store.upsert(broken);
    ASSERT_TRUE(store.message());
    EXPECT_TRUE(store.message()->contains(QStringLiteral("maxPressure")));
    EXPECT_EQ(readAll(libraryFile()), before);
    EXPECT_EQ(store.userItems().size(), 2);
    store.remove(broken.id);
    EXPECT_FALSE(store.message());  // the next good save clears it
}

} // namespace
