// The project store on a private folder with its own Trash: loading, saving
// with the removal of older files, numbering, deleting, messages, failed
// writes, and import, backup and export through scripted panels.
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/tests/ProjectTestSupport.hpp"

#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Common/AppVersion.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <deque>

using namespace ProjectTests;

namespace {

// Answers the store's panels from a script and records what it was asked.
struct ScriptedPanels final : ProjectPanels {
    // The script and the record live outside the panels object because the store takes ownership
    // of the panels. The test keeps the Log, so it can queue answers before a call and read what
    // was asked after it.
    struct Log {
        std::deque<QStringList> importAnswers;
        std::deque<std::optional<QString>> folderAnswers;
        std::deque<std::optional<QString>> exportAnswers;
        QStringList suggestedNames;
        QStringList revealed;
    };
    explicit ScriptedPanels(Log& log) : log(log) {}

    // With no answer queued, this returns an empty list, which the store takes as a cancelled
    // panel. The two optional choosers below do the same with an empty optional.
    QStringList chooseImportFiles() override { return pop(log.importAnswers, QStringList()); }
    std::optional<QString> chooseBackupFolder() override { return pop(log.folderAnswers, std::optional<QString>()); }
    std::optional<QString> chooseExportFile(const QString& suggestedName) override
    {
        // The name is recorded before the answer is taken, so a cancelled export would still leave
        // its suggestion in the log.
        log.suggestedNames << suggestedName;
        return pop(log.exportAnswers, std::optional<QString>());
    }
    void reveal(const QString& path) override { log.revealed << path; }

    // T is deduced from both arguments, which must agree; that is why the callers pass
    // std::optional<QString>() and not std::nullopt. The front is copied out before pop_front,
    // because a reference to it would dangle afterwards.
    template <class T>
    static T pop(std::deque<T>& queue, T fallback)
    {
        if (queue.empty()) return fallback;
        T front = queue.front();
        queue.pop_front();
        return front;
    }

    // Only a reference, so the Log must outlive the store that owns these panels. The fixture
    // holds the Log as a member, while the stores are locals of the test bodies and go first.
    Log& log;
};

// GoogleTest makes a new fixture object for each test, so no files, queued answers or recorded
// calls carry over from one test to the next.
class ProjectStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it exists, so
        // both are static. The application object is not deleted here, and the instance check
        // prevents a second one.
        static int argc = 1;
        static char name[] = "ProjectStoreTests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    // An empty folder name means the fixture's own folder. The store reads its folder while it is
    // constructed, so files a test wants loaded must be written before this call. Panels are set
    // afterwards, and stores made in one test share one Log: whichever store asks first takes the
    // next answer.
    std::unique_ptr<ProjectStore> makeStore(const QString& folder = QString())
    {
        auto store = std::make_unique<ProjectStore>(folder.isEmpty() ? projects.path() : folder);
        store->setPanels(std::make_unique<ScriptedPanels>(panels));
        return store;
    }

    // A project file as another version, a copy or a hand edit left it.
    void putFile(const QString& name, const Project& project)
    {
        // Writes the encoded project directly, without the store. The file name can therefore
        // disagree with the project's own fileName(), which is what several tests need.
        writeFile(projects.file(name), projectEncoder().encode(project));
    }

    // A minimal project without variants. The modified time is a parameter because it decides the
    // order in which a store lists the projects it loads.
    static Project plain(const char* name, const char* id, const char* modified)
    {
        Project p;
        p.id = uuid(id);
        p.name = QString::fromUtf8(name);
        p.created = utc("2025-01-01T00:00:00Z");
        p.modified = utc(modified);
        p.formatVersion = 1;
        return p;
    }

    void expectEveryFileReadByPython(const QString& folder)
    {
        // QDir::Files leaves out subfolders, so only files directly in the folder are checked.
        // Reading them with Python checks the JSON with a parser other than the one that the store
        // uses.
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) EXPECT_PYTHON_READS_JSON(f.absoluteFilePath());
    }

    ProjectsFolder projects;
    ScriptedPanels::Log panels;
    CycleModel cycle;
};

// The files are written as Old, New, Mid and sort by name as Mid, New, Old. The expected New, Mid,
// Old can therefore come only from the modified times.
TEST_F(ProjectStoreTest, LoadsProjectFilesNewestFirstAndNothingElse)
{
    putFile(QStringLiteral("Old 11111111.kelvara"), plain("Old", "11111111-0000-4000-8000-000000000001", "2024-01-01T00:00:00Z"));
    putFile(QStringLiteral("New 22222222.kelvara"), plain("New", "22222222-0000-4000-8000-000000000002", "2025-06-01T00:00:00Z"));
    putFile(QStringLiteral("Mid 33333333.kelvara"), plain("Mid", "33333333-0000-4000-8000-000000000003", "2025-01-01T00:00:00Z"));
    // This holds a complete project, so only its extension keeps it out of the list. The next file
    // does the same for an upper-case extension, which is not accepted either.
    putFile(QStringLiteral("notes.json"), plain("Json", "44444444-0000-4000-8000-000000000004", "2025-01-01T00:00:00Z"));
    putFile(QStringLiteral("x.KELVARA"), plain("Upper", "55555555-0000-4000-8000-000000000005", "2025-01-01T00:00:00Z"));
    writeFile(projects.file(QStringLiteral("Component Library.json")), "[]");
    writeFile(projects.file(QStringLiteral("broken 66666666.kelvara")), fixture(QStringLiteral("truncated.kelvara")));

    const auto store = makeStore();
    QStringList names;
    for (const Project& p : store->projects()) names << p.name;
    EXPECT_EQ(names, (QStringList{"New", "Mid", "Old"}));
    // Loading selects nothing by itself, and the truncated file is left out without a message.
    EXPECT_FALSE(store->selectedProjectID());
    EXPECT_FALSE(store->message());

    // A folder that does not exist yet is made; it holds nothing.
    const QString fresh = projects.root() + QStringLiteral("/elsewhere/Kelvara Projects");
    EXPECT_TRUE(makeStore(fresh)->projects().isEmpty());
    EXPECT_TRUE(QFileInfo(fresh).isDir());
}

// Follows one project through a first save, a save under the same name and a rename. The file name
// is the project name, a space, the file mark and the extension, so a rename changes the file's
// name but not its mark.
TEST_F(ProjectStoreTest, SavingReplacesInPlaceAndRenamingTrashesTheOldFileOnly)
{
    const auto store = makeStore();
    store->newProject(QStringLiteral("Plant A"), QStringLiteral("Acme"), cycle);
    ASSERT_EQ(store->projects().size(), 1);
    // A copy, because the saves and the second project below change the store's list while the
    // test still needs the first state and its ids.
    const Project made = store->projects().constFirst();
    const QString mark = made.fileMark();
    EXPECT_EQ(projects.files(), QStringList{QStringLiteral("Plant A ") + mark + QStringLiteral(".kelvara")});
    EXPECT_EQ(store->message(), QStringLiteral("Saved “Plant A” with revision 1."));
    // newProject also selects what it made: the project, its first variant and that variant's
    // first revision. Later calls such as addRevision depend on this selection.
    EXPECT_EQ(store->selectedProjectID(), made.id);
    EXPECT_EQ(store->selectedVariantID(), made.variants.constFirst().id);
    EXPECT_EQ(store->loadedRevisionID(), made.variants.constFirst().revisions.constFirst().id);
    EXPECT_EQ(made.variants.constFirst().name, QStringLiteral("Base case"));
    EXPECT_EQ(made.variants.constFirst().revisions.constFirst().note, QStringLiteral("Initial"));
    EXPECT_EQ(made.appVersion, appVersionString());

    // The file holds what the list holds.
    const auto onDisk = ProjectStore::readProject(readAll(projects.file(made.fileName())));
    ASSERT_TRUE(onDisk);
    // The file keeps the time in whole seconds while the list may hold a finer one, so the
    // expected value is cut down before comparing.
    EXPECT_EQ(onDisk->modified, wholeSeconds(made.modified));
    EXPECT_EQ(onDisk->formatVersion, 1);

    // Saving under the same name replaces the file in place.
    ASSERT_TRUE(store->save(made));
    // Replacing a file under its own name is not a removal, so nothing reaches the Trash.
    EXPECT_TRUE(projects.trashed().isEmpty());
    EXPECT_EQ(store->message(), QStringLiteral("Saved “Plant A” with revision 1."));  // a good save says nothing

    // A second project in front; renaming the first keeps its place.
    store->newProject(QStringLiteral("Plant Z"), QString(), cycle);
    // Built from the earlier copy, not from the list. The store finds the entry to replace by id,
    // so the changed name does not create a second project.
    Project renamed = made;
    renamed.name = QStringLiteral("Plant B");
    ASSERT_TRUE(store->save(renamed));
    // New projects go to the front, so Plant Z is at 0. Saving Plant B later does not move it up:
    // the newest-first order is applied on loading, not on each save.
    EXPECT_EQ(store->projects()[0].name, QStringLiteral("Plant Z"));
    EXPECT_EQ(store->projects()[1].name, QStringLiteral("Plant B"));
    EXPECT_TRUE(projects.files().contains(QStringLiteral("Plant B ") + mark + QStringLiteral(".kelvara")));
    EXPECT_FALSE(projects.files().contains(QStringLiteral("Plant A ") + mark + QStringLiteral(".kelvara")));
    EXPECT_EQ(projects.trashed(), QStringList{QStringLiteral("Plant A ") + mark + QStringLiteral(".kelvara")});
    expectEveryFileReadByPython(projects.path());
}

// The next number is the highest number in the variant plus one, not the count plus one. Numbers
// need not be contiguous, and a variant without revisions starts at 1.
TEST_F(ProjectStoreTest, RevisionsNumberFromTheHighestAndNeedASelectedVariant)
{
    const auto store = makeStore();
    store->newProject(QStringLiteral("Numbers"), QString(), cycle);
    Project p = store->projects().constFirst();
    // Together with the initial revision the variant now holds 1, 2 and 5. The next number must be
    // 6; counting the revisions would give 4.
    p.variants[0].revisions.push_back(ProjectStore::makeRevision(2, QStringLiteral("b"), cycle));
    p.variants[0].revisions.push_back(ProjectStore::makeRevision(5, QStringLiteral("c"), cycle));
    ProjectVariant empty;
    empty.id = QUuid::createUuid();
    empty.name = QStringLiteral("Empty");
    // Taken by value before the push_back below, which may move the list's elements and would
    // leave a reference dangling.
    const ProjectVariant base = p.variants[0];
    p.variants.push_back(empty);
    ASSERT_TRUE(store->save(p));

    struct Case {
        QUuid variant;
        std::int64_t next;
    };
    for (const Case& c : {Case{base.id, 6}, Case{empty.id, 1}}) {
        // Cleared in each round, so the message checked below can only come from this round's
        // addRevision and not from the one before.
        store->setMessage(std::nullopt);
        store->setSelectedVariantID(c.variant);
        store->addRevision(QStringLiteral("Updated"), cycle);
        const auto variant = store->selectedVariant();
        ASSERT_TRUE(variant);
        EXPECT_EQ(variant->revisions.constLast().number, c.next);
        // The new revision also becomes the loaded one, so the store's idea of what is loaded
        // follows what was just saved.
        EXPECT_EQ(store->loadedRevisionID(), variant->revisions.constLast().id);
        EXPECT_EQ(store->message(), QStringLiteral("Revision saved."));
    }

    // No variant selected, or one that is gone: nothing made, written or said.
    const QByteArray before = readAll(projects.file(store->projects()[0].fileName()));
    // The first value is no selection at all; the second is a fresh id that no variant has. Both
    // must make addRevision return without any effect.
    for (const std::optional<QUuid>& variant : {std::optional<QUuid>(), std::optional<QUuid>(QUuid::createUuid())}) {
        store->setMessage(std::nullopt);
        store->setSelectedVariantID(variant);
        // Read after the selection is set, so the comparison below covers only what addRevision
        // does, not what changing the selection may do.
        const auto loaded = store->loadedRevisionID();
        store->addRevision(QStringLiteral("Updated"), cycle);
        EXPECT_FALSE(store->message());
        EXPECT_EQ(store->loadedRevisionID(), loaded);
    }
    // Comparing bytes also catches a save that kept the revisions but changed another field of the
    // document.
    EXPECT_EQ(readAll(projects.file(store->projects()[0].fileName())), before);

    // Every revision in list, variant and revision order.
    const QList<RevisionEntry> all = store->allRevisions();
    // Base holds 1, 2, 5 and the added 6, and Empty holds its 1, which makes five. Index 3 is
    // therefore base's revision 6 and index 4 is the one in Empty.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[3].variant.id, base.id);
    EXPECT_EQ(all[3].revision.number, 6);
    EXPECT_EQ(all[4].variant.name, QStringLiteral("Empty"));
}

// Adding a variant selects it and loads its first revision. Deleting moves the selection only when
// the deleted variant was the selected one: to the first that remains, or to none after the last.
TEST_F(ProjectStoreTest, VariantsAreAddedAndDeletedWithTheSelectionFollowing)
{
    const auto store = makeStore();
    store->newProject(QStringLiteral("Variants"), QString(), cycle);
    const QUuid base = *store->selectedVariantID();
    store->addVariant(QStringLiteral("High pressure"), cycle);
    const QUuid high = *store->selectedVariantID();
    EXPECT_NE(high, base);
    EXPECT_EQ(store->selectedVariant()->revisions.constFirst().note, QStringLiteral("Variant created"));
    EXPECT_EQ(store->loadedRevisionID(), store->selectedVariant()->revisions.constFirst().id);

    // Selecting base first makes the next deletion one of an unselected variant; addVariant had
    // left High pressure selected.
    store->setSelectedVariantID(base);
    store->deleteVariant(high);  // not the selected one: the selection stays
    EXPECT_EQ(store->selectedVariantID(), base);
    store->addVariant(QStringLiteral("Third"), cycle);
    // The variant just added is the selected one, so this deletes Third and the selection has to
    // move.
    store->deleteVariant(*store->selectedVariantID());
    EXPECT_EQ(store->selectedVariantID(), base);  // the first remaining
    store->deleteVariant(base);
    EXPECT_FALSE(store->selectedVariantID());
    // The project stays listed and selected without any variant, and the file on disk is checked
    // to have lost them too.
    EXPECT_TRUE(store->selectedProject()->variants.isEmpty());
    EXPECT_TRUE(ProjectStore::readProject(readAll(projects.file(store->projects()[0].fileName())))->variants.isEmpty());
}

// The file mark is the first eight characters of the id, so these two projects share the mark
// 3F2A91C0 and differ only in the last digit of their ids. Older files must be matched by the full
// id read from them; going by the mark would trash Beta's file when Alpha is renamed.
TEST_F(ProjectStoreTest, IdsSharingTheirFirstEightCharactersKeepTheirFiles)
{
    putFile(QStringLiteral("Alpha 3F2A91C0.kelvara"), plain("Alpha", "3F2A91C0-0000-4000-8000-000000000001", "2025-01-02T00:00:00Z"));
    putFile(QStringLiteral("Beta 3F2A91C0.kelvara"), plain("Beta", "3F2A91C0-0000-4000-8000-000000000002", "2025-01-01T00:00:00Z"));
    const auto store = makeStore();
    ASSERT_EQ(store->projects().size(), 2);

    // Index 0 is Alpha because its modified time is one day later than Beta's.
    Project alpha = store->projects()[0];
    alpha.name = QStringLiteral("Alpha 2");
    ASSERT_TRUE(store->save(alpha));
    EXPECT_EQ(projects.files(), (QStringList{"Alpha 2 3F2A91C0.kelvara", "Beta 3F2A91C0.kelvara"}));
    EXPECT_EQ(projects.trashed(), QStringList{"Alpha 3F2A91C0.kelvara"});

    store->deleteProject(store->projects()[1]);
    EXPECT_EQ(projects.files(), QStringList{"Alpha 2 3F2A91C0.kelvara"});
    EXPECT_EQ(store->message(), QStringLiteral("“Beta” moved to the Trash."));
}

// Deletion finds files by the id inside them, not by the name the project has now. Neither file on
// disk matches the name in memory, yet both must go.
TEST_F(ProjectStoreTest, DeletingTrashesEveryFileOfTheProject)
{
    const auto store = makeStore();
    store->newProject(QStringLiteral("Doomed"), QString(), cycle);
    Project p = store->projects().constFirst();
    // An older copy under another name (left by a version that kept it).
    putFile(QStringLiteral("Doomed old ") + p.fileMark() + QStringLiteral(".kelvara"), p);
    p.name = QStringLiteral("Doomed renamed");  // renamed in memory, not saved
    // Set so that the check after the deletion means something: the project and variant selections
    // are cleared, but the loaded revision id is kept.
    store->setLoadedRevisionID(p.variants[0].revisions[0].id);

    store->deleteProject(p);
    EXPECT_TRUE(projects.files().isEmpty());
    EXPECT_EQ(projects.trashed().size(), 2);
    EXPECT_TRUE(store->projects().isEmpty());
    EXPECT_FALSE(store->selectedProjectID());
    EXPECT_FALSE(store->selectedVariantID());
    EXPECT_TRUE(store->loadedRevisionID());
    // The message uses the name of the project passed in, not the name in either file.
    EXPECT_EQ(store->message(), QStringLiteral("“Doomed renamed” moved to the Trash."));

    // A project without a file is reported as moved all the same.
    store->deleteProject(plain("Never saved", "77777777-0000-4000-8000-000000000007", "2025-01-01T00:00:00Z"));
    EXPECT_EQ(store->message(), QStringLiteral("“Never saved” moved to the Trash."));
}

// A failed save still keeps the change in the list, so the user's work is not lost from memory,
// while the file on disk stays as it was. The old file may go to the Trash only after the new one
// is written.
TEST_F(ProjectStoreTest, FailedWritesKeepTheOldFileAndSayWhy)
{
    const auto store = makeStore();
    store->newProject(QStringLiteral("Kept"), QString(), cycle);
    const Project p = store->projects().constFirst();
    const QString oldFile = projects.file(p.fileName());
    const QByteArray oldBytes = readAll(oldFile);

    // The renamed file cannot be written (a folder holds its name): the old
    // file stays, the change is listed and the message says why.
    Project renamed = p;
    renamed.name = QStringLiteral("Blocked");
    // A directory already has the name the save needs, and a file cannot replace it. This makes
    // the write fail without relying on permissions, which would not stop root.
    QDir().mkpath(projects.file(renamed.fileName()));
    EXPECT_FALSE(store->save(renamed));
    EXPECT_TRUE(store->message()->startsWith(QStringLiteral("Could not save the project: ")));
    // Longer than the bare prefix means that a reason follows it; the wording is left open because
    // it depends on the system.
    EXPECT_GT(store->message()->size(), QStringLiteral("Could not save the project: ").size());
    EXPECT_EQ(readAll(oldFile), oldBytes);
    EXPECT_TRUE(projects.trashed().isEmpty());
    EXPECT_EQ(store->projects().constFirst().name, QStringLiteral("Blocked"));

    // A folder below a regular file cannot be made (root may write anywhere
    // else); newProject selects all the same and keeps the failure message.
    writeFile(projects.root() + QStringLiteral("/plain-file"), "x");
    const auto blocked = makeStore(projects.root() + QStringLiteral("/plain-file/Kelvara Projects"));
    blocked->newProject(QStringLiteral("Nowhere"), QString(), cycle);
    ASSERT_TRUE(blocked->message());
    EXPECT_TRUE(blocked->message()->startsWith(QStringLiteral("Could not save the project: ")));
    // The project exists only in memory here: it is listed and selected although no file could be
    // made for it.
    EXPECT_EQ(blocked->projects().size(), 1);
    EXPECT_EQ(blocked->selectedProjectID(), blocked->projects().constFirst().id);

    // A number that JSON cannot hold fails the save the same way.
    Project broken = p;
    // JSON has no form for NaN, so encoding fails before there is anything to write. The message
    // must name the field, so that the user can find the bad value.
    broken.variants[0].revisions[0].ui.hotFlow = std::nan("");
    EXPECT_FALSE(store->save(broken));
    EXPECT_TRUE(store->message()->contains(QStringLiteral("hotFlow")));
}

// A file without an id is given a new one when it is read. That id becomes lasting only with the
// first save, which is why the save must also deal with the file the project came from.
TEST_F(ProjectStoreTest, FilesWithoutIdBecomeProjectsOfTheirOwn)
{
    writeFile(projects.file(QStringLiteral("North loop 3F2A91C0.kelvara")), fixture(QStringLiteral("current.kelvara")));
    writeFile(projects.file(QStringLiteral("Handmade.kelvara")), fixture(QStringLiteral("no-id.kelvara")));

    auto store = makeStore();
    ASSERT_EQ(store->projects().size(), 2);
    const QUuid original = uuid("3F2A91C0-5B7D-4E21-9C3A-0D6E8F1B2A44");
    // The fixture with the known id is told apart by that id, so the test does not depend on the
    // order of the two projects.
    Project handmade = store->projects()[0].id == original ? store->projects()[1] : store->projects()[0];
    ASSERT_FALSE(handmade.id.isNull());
    ASSERT_NE(handmade.id, original);

    // Its first good save replaces the file it came from; the bytes read are
    // kept beside it, as for every file read tolerantly.
    ASSERT_TRUE(store->save(handmade));
    EXPECT_EQ(projects.trashed(), QStringList{"Handmade.kelvara"});
    // The three are the untouched North loop file, the new file of the handmade project and the
    // recovered copy of the bytes that were read.
    EXPECT_EQ(projects.files().size(), 3);
    EXPECT_EQ(projects.files().filter(QRegularExpression(QStringLiteral("^Handmade \\(recovered .*\\)\\.kelvara$"))).size(), 1);

    // Reading again finds the same two projects, each once.
    store = makeStore();
    // A recovered copy read as a project would have no id of its own, would be given a new one and
    // would show up here as a third id.
    QSet<QUuid> ids;
    for (const Project& p : store->projects()) ids.insert(p.id);
    EXPECT_EQ(ids, (QSet<QUuid>{original, handmade.id}));
}

// Files holding one full id are one project (a rename-save killed between
// writing the new file and trashing the old one, or a copy made in the file
// viewer): the newest by its saved time is listed with its id, and the
// others go to the Trash only when the newest reads back whole.
TEST_F(ProjectStoreTest, FilesOfOneIdAreOneProjectTheNewestKept)
{
    const QByteArray current = fixture(QStringLiteral("current.kelvara"));     // modified 2025-03-15
    const QByteArray older = fixture(QStringLiteral("duplicate-older.kelvara")); // modified 2025-03-01
    // Newer than both, but only a tolerant pass reads it (a summary figure as text).
    QByteArray lossyNewest = fixture(QStringLiteral("summary-text.kelvara"));
    lossyNewest.replace("\"modified\": \"2025-03-15T10:00:00Z\"", "\"modified\": \"2025-03-20T10:00:00Z\"");
    // QByteArray::replace does nothing when the text is not found, for instance after a change of
    // spacing in the fixture. This check stops the test before the last case runs with the wrong
    // time.
    ASSERT_NE(lossyNewest, fixture(QStringLiteral("summary-text.kelvara")));

    // listedModified tells which file won, since the files share one id. An empty trashed list
    // means that nothing may be removed: in the last case the newest file is listed, but the older
    // one is the only copy that reads whole.
    const struct {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> files;
        const char* listedModified;
        QStringList trashed;
    } cases[] = {
        {"renamed, old file left",
         {{"North loop 3F2A91C0.kelvara", current}, {"Old name 3F2A91C0.kelvara", older}},
         "2025-03-15T10:00:00Z", {"Old name 3F2A91C0.kelvara"}},
        {"the older under the own name",
         {{"North loop 3F2A91C0.kelvara", older}, {"South loop 3F2A91C0.kelvara", current}},
         "2025-03-15T10:00:00Z", {"North loop 3F2A91C0.kelvara"}},
        {"three files",
         {{"A 3F2A91C0.kelvara", older}, {"B 3F2A91C0.kelvara", current}, {"C copy.kelvara", older}},
         "2025-03-15T10:00:00Z", {"A 3F2A91C0.kelvara", "C copy.kelvara"}},
        {"the newest does not read whole",
         {{"North loop 3F2A91C0.kelvara", current}, {"Newer 3F2A91C0.kelvara", lossyNewest}},
         "2025-03-20T10:00:00Z", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder and Trash, in place of the fixture's, so files from one
        // case cannot join the duplicates of the next.
        ProjectsFolder folder;
        for (const auto& [name, bytes] : c.files) writeFile(folder.file(name), bytes);
        const auto store = std::make_unique<ProjectStore>(folder.path());
        ASSERT_EQ(store->projects().size(), 1);
        const Project& listed = store->projects().constFirst();
        EXPECT_EQ(listed.id, uuid("3F2A91C0-5B7D-4E21-9C3A-0D6E8F1B2A44"));
        EXPECT_EQ(listed.modified, utc(c.listedModified));
        QStringList trashed = folder.trashed();
        QStringList expected = c.trashed;
        // Both lists are sorted because the order in which files reach the Trash does not matter
        // here.
        trashed.sort();
        expected.sort();
        EXPECT_EQ(trashed, expected);
        // No file may vanish: those kept and those trashed add up to those written. In the case of
        // three files, 1 is kept and 2 are trashed.
        EXPECT_EQ(folder.files().size() + trashed.size(), static_cast<qsizetype>(c.files.size()));
        // The next start lists the project once, with the same id.
        const ProjectStore again(folder.path());
        ASSERT_EQ(again.projects().size(), 1);
        EXPECT_EQ(again.projects().constFirst().id, listed.id);
    }
}

// A file only a tolerant pass reads loses parts on its next save; the store
// names them, and the first save keeps the file's bytes beside it under a
// "(recovered …)" name that later starts do not read as a project.
TEST_F(ProjectStoreTest, ATolerantlyReadFileIsKeptAsideBeforeItsFirstSave)
{
    // unread lists the lost parts in the words and order of the store's message, which joins them
    // with a semicolon and a space.
    const struct {
        const char* fixture;
        QStringList unread;
    } cases[] = {
        {"revision-not-object.kelvara", {"the revisions of “Base case”"}},
        {"summary-text.kelvara", {"summary of revision 1 of “Base case”", "summary of revision 1 of “Fired”"}},
        {"methane-text.kelvara", {"inputs.firedHeater of revision 1 of “Fired”"}},
    };
    // This is the name the store itself gives the project, so the save replaces the file in place.
    // That is why the Trash must stay empty and only the recovered copy holds the old bytes.
    const QString fileName = QStringLiteral("North loop 3F2A91C0.kelvara");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        ProjectsFolder folder;
        const QByteArray bytes = fixture(QString::fromLatin1(c.fixture));
        writeFile(folder.file(fileName), bytes);

        auto store = std::make_unique<ProjectStore>(folder.path());
        ASSERT_EQ(store->projects().size(), 1);
        ASSERT_TRUE(store->message());
        const QString atStart = *store->message();
        EXPECT_TRUE(atStart.contains(QStringLiteral("“North loop”"))) << atStart.toStdString();
        // At the start this phrase stands inside a sentence, in lower case; after the save it
        // opens a sentence of its own. The two checks differ for that reason.
        EXPECT_TRUE(atStart.contains(QStringLiteral("could not read: ") + c.unread.join(QStringLiteral("; "))))
            << atStart.toStdString();

        ASSERT_TRUE(store->save(store->projects().constFirst()));
        const QStringList copies =
            folder.files().filter(QRegularExpression(QStringLiteral("^North loop 3F2A91C0 \\(recovered "
                                                                    "\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d\\)\\.kelvara$")));
        ASSERT_EQ(copies.size(), 1) << folder.files().join(u',').toStdString();
        EXPECT_EQ(readAll(folder.file(copies[0])), bytes);
        // The copy comes first in the sorted list because the space before its bracket sorts ahead
        // of the dot in the plain name.
        EXPECT_EQ(folder.files(), (QStringList{copies[0], fileName}));
        EXPECT_TRUE(folder.trashed().isEmpty());
        ASSERT_TRUE(store->message());
        EXPECT_TRUE(store->message()->contains(QStringLiteral("kept as “") + copies[0] + QStringLiteral("”")));
        EXPECT_TRUE(store->message()->contains(QStringLiteral("Could not read: ") + c.unread.join(QStringLiteral("; "))));

        // The saved file reads strictly now; a second save keeps no second copy.
        ASSERT_TRUE(store->save(store->projects().constFirst()));
        EXPECT_EQ(folder.files().size(), 2);

        // The next start lists the project once, without a message, and the
        // copy stays where it is through further saves.
        store = std::make_unique<ProjectStore>(folder.path());
        ASSERT_EQ(store->projects().size(), 1);
        // No message means that the saved file now reads strictly and that the recovered copy,
        // though it has the same extension and id, was passed over.
        EXPECT_FALSE(store->message());
        ASSERT_TRUE(store->save(store->projects().constFirst()));
        EXPECT_EQ(folder.files(), (QStringList{copies[0], fileName}));
        EXPECT_EQ(readAll(folder.file(copies[0])), bytes);
    }
}

// The note of the kept copy follows an operation's own message.
TEST_F(ProjectStoreTest, AddingARevisionToARecoveredProjectSaysWhereItsFileWent)
{
    writeFile(projects.file(QStringLiteral("North loop 3F2A91C0.kelvara")), fixture(QStringLiteral("methane-text.kelvara")));
    const auto store = makeStore();
    ASSERT_EQ(store->projects().size(), 1);
    // Loading selects nothing, so the project and the variant must both be chosen before
    // addRevision has anything to work on.
    store->setSelectedProjectID(store->projects()[0].id);
    store->setSelectedVariantID(store->projects()[0].variants[0].id);
    store->addRevision(QStringLiteral("Updated"), cycle);
    ASSERT_TRUE(store->message());
    // The save inside addRevision produces the note about the kept copy. Setting the operation's
    // own message afterwards must not overwrite that note, so the two are joined.
    EXPECT_TRUE(store->message()->startsWith(QStringLiteral("Revision saved. “North loop” was read from a file")))
        << store->message()->toStdString();
    EXPECT_TRUE(store->message()->contains(QStringLiteral("(recovered ")));
}

// When the bytes cannot be copied aside, nothing replaces them.
TEST_F(ProjectStoreTest, AFileThatCannotBeCopiedAsideIsNotReplaced)
{
    const QString original = projects.file(QStringLiteral("North loop 3F2A91C0.kelvara"));
    writeFile(original, fixture(QStringLiteral("summary-text.kelvara")));
    const auto store = makeStore();
    ASSERT_EQ(store->projects().size(), 1);
    // A folder where the file was: it can be neither read nor copied.
    ASSERT_TRUE(QFile::remove(original));
    ASSERT_TRUE(QDir().mkdir(original));
    // The new name is free in the folder, so writing there could succeed. The save can then fail
    // only because the old bytes cannot be copied aside, which is the rule under test.
    Project renamed = store->projects().constFirst();
    renamed.name = QStringLiteral("Renamed");
    EXPECT_FALSE(store->save(renamed));
    ASSERT_TRUE(store->message());
    EXPECT_TRUE(store->message()->startsWith(
        QStringLiteral("Could not save the project: the file it was read from could not be copied aside")))
        << store->message()->toStdString();
    // The directory does not count as a file, so an empty list shows that Renamed was not written
    // either.
    EXPECT_TRUE(projects.files().isEmpty());
    EXPECT_TRUE(QFileInfo(original).isDir());
}

// The counterpart of the test in which the unchanged Handmade file goes to the Trash after the
// first save. Once the file differs from what was read, it may hold someone else's work and must
// stay.
TEST_F(ProjectStoreTest, AFileChangedSinceItWasReadIsNotTrashed)
{
    writeFile(projects.file(QStringLiteral("Handmade.kelvara")), fixture(QStringLiteral("no-id.kelvara")));
    const auto store = makeStore();
    ASSERT_EQ(store->projects().size(), 1);
    // The added newline leaves the JSON meaning the same and changes only the bytes, so even a
    // difference that does not alter the project keeps the file in place.
    writeFile(projects.file(QStringLiteral("Handmade.kelvara")), fixture(QStringLiteral("no-id.kelvara")) + "\n");
    ASSERT_TRUE(store->save(store->projects().constFirst()));
    EXPECT_TRUE(projects.trashed().isEmpty());
    EXPECT_TRUE(projects.files().contains(QStringLiteral("Handmade.kelvara")));
}

// One run reads the chosen files, saves each project, selects an imported one and reports in a
// single message. Files that cannot be read and projects that cannot be saved are named there and
// left out of the count.
TEST_F(ProjectStoreTest, ImportReadsSavesAndSelectsWithOneSummary)
{
    // Beside the store's folder, not in it, so these files become projects only through an import.
    const QString outside = projects.root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    const auto store = makeStore();

    writeFile(outside + QStringLiteral("/good.kelvara"), fixture(QStringLiteral("current.kelvara")));
    writeFile(outside + QStringLiteral("/older.json"), fixture(QStringLiteral("no-ui.kelvara")));
    writeFile(outside + QStringLiteral("/a.json"), "{");
    writeFile(outside + QStringLiteral("/b.kelvara"), fixture(QStringLiteral("wrong-types.kelvara")));

    // projectsAfter is the running total of the one store the cases share: 1 after the first run,
    // still 1 after the second, and 3 after the third.
    struct Case {
        QStringList files;
        QString message;
        qsizetype projectsAfter;
    };
    const Case cases[] = {
        {{outside + "/good.kelvara"}, QStringLiteral("Imported 1 project."), 1},
        {{outside + "/a.json", outside + "/b.kelvara"}, QStringLiteral("Imported 0 projects. Could not read: a.json, b.kelvara."), 1},
        // Known ids come in as copies, also twice in one run.
        {{outside + "/good.kelvara", outside + "/older.json", outside + "/missing.kelvara"},
         QStringLiteral("Imported 2 projects. Could not read: missing.kelvara."), 3},
    };
    // The order of the cases matters. The first run gives the store the original id, so in the
    // third run both readable files carry a known id and come in as copies.
    for (const Case& c : cases) {
        panels.importAnswers.push_back(c.files);
        store->importProjects();
        EXPECT_EQ(store->message(), c.message);
        EXPECT_EQ(store->projects().size(), c.projectsAfter);
    }
    const QUuid original = uuid("3F2A91C0-5B7D-4E21-9C3A-0D6E8F1B2A44");
    QStringList names;
    for (const Project& p : store->projects()) names << p.name;
    // Imports go to the front of the list, so the original ends up last, without the suffix.
    EXPECT_EQ(names, (QStringList{"North loop (imported)", "North loop (imported)", "North loop"}));
    EXPECT_EQ(store->projects().constLast().id, original);
    // Two copies made in one run must differ from each other as well, or the second would replace
    // the first in the list and on disk.
    EXPECT_NE(store->projects()[0].id, store->projects()[1].id);
    EXPECT_EQ(store->selectedProjectID(), store->projects()[0].id);
    EXPECT_EQ(store->selectedVariantID(), store->projects()[0].variants.constFirst().id);
    EXPECT_EQ(projects.files().size(), 3);
    expectEveryFileReadByPython(projects.path());

    // Cancelling changes nothing.
    store->setMessage(std::nullopt);
    // The script's answers are used up, so the panel returns an empty list, as if cancelled.
    store->importProjects();
    EXPECT_FALSE(store->message());

    // Projects that cannot be saved are not counted.
    writeFile(projects.root() + QStringLiteral("/plain-file"), "x");
    const auto blocked = makeStore(projects.root() + QStringLiteral("/plain-file/Kelvara Projects"));
    panels.importAnswers.push_back({outside + "/good.kelvara"});
    blocked->importProjects();
    EXPECT_EQ(blocked->message(), QStringLiteral("Imported 0 projects. Could not save: good.kelvara."));
    // The project is listed in memory although the message counts 0, because the count covers only
    // projects that reached the disk.
    EXPECT_EQ(blocked->projects().size(), 1);
}

// A backup writes into a new dated folder inside the chosen one, then shows that folder. The
// store's own files must keep their bytes.
TEST_F(ProjectStoreTest, BackupWritesEveryProjectIntoADatedFolderAndShowsIt)
{
    const auto store = makeStore();
    store->newProject(QStringLiteral("One"), QString(), cycle);
    const QByteArray storedBytes = readAll(projects.file(store->projects()[0].fileName()));
    const QString target = projects.root() + QStringLiteral("/backups");
    QDir().mkpath(target);

    panels.folderAnswers.push_back(target);
    store->backupAll();
    const QStringList made = QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1);
    // The time uses a dot between hours and minutes, since a colon is not allowed in file names on
    // some systems.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Kelvara Projects backup \\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d$")).match(made[0]).hasMatch())
        << made[0].toStdString();
    EXPECT_EQ(store->message(), QStringLiteral("Backed up 1 projects to “") + made[0] + QStringLiteral("”."));
    const QString folder = target + u'/' + made[0];
    EXPECT_EQ(panels.revealed, QStringList{folder});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{store->projects()[0].fileName()});
    expectEveryFileReadByPython(folder);
    EXPECT_EQ(readAll(projects.file(store->projects()[0].fileName())), storedBytes);  // the store's file is untouched

    // An empty list still makes the folder and reports 0; a folder that
    // cannot be made fails with the reason.
    const auto empty = makeStore(projects.root() + QStringLiteral("/empty"));
    // This folder does not exist yet; the backup has to make it together with the dated folder
    // inside it.
    panels.folderAnswers.push_back(projects.root() + QStringLiteral("/emptyBackups"));
    empty->backupAll();
    EXPECT_TRUE(empty->message()->startsWith(QStringLiteral("Backed up 0 projects to “")));
    writeFile(projects.root() + QStringLiteral("/plain-file"), "x");
    // A regular file is given as the target, so no folder can be made below it.
    panels.folderAnswers.push_back(projects.root() + QStringLiteral("/plain-file"));
    store->backupAll();
    EXPECT_TRUE(store->message()->startsWith(QStringLiteral("Backup failed: ")));
    // Cancelled: nothing.
    store->setMessage(std::nullopt);
    // Each of the three earlier backups used one queued answer, so this call gets none and ends as
    // cancelled.
    store->backupAll();
    EXPECT_FALSE(store->message());
}

// The exported document carries the running application's version, while the project in the list
// keeps the version it was read with. The modified time is not touched, as an export is not an
// edit.
TEST_F(ProjectStoreTest, ExportWritesTheDocumentWithThisVersionAndLeavesTheStore)
{
    const auto store = makeStore();
    writeFile(projects.file(QStringLiteral("North loop 3F2A91C0.kelvara")), fixture(QStringLiteral("current.kelvara")));
    // A store reads its folder when it is made, so this one has to be created after the file is
    // written in order to list the project.
    const auto loaded = makeStore();
    const Project p = loaded->projects().constFirst();
    // The fixture's version is checked first, so that the difference between the exported file and
    // the list further down has a known starting point.
    ASSERT_EQ(p.appVersion, QStringLiteral("1.4 (112)"));

    const QString target = projects.root() + QStringLiteral("/exported.kelvara");
    panels.exportAnswers.push_back(target);
    loaded->exportProject(p);
    EXPECT_EQ(panels.suggestedNames, QStringList{p.fileName()});
    const auto exported = ProjectStore::readProject(readAll(target));
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->appVersion, appVersionString());
    EXPECT_EQ(exported->formatVersion, 1);
    EXPECT_EQ(exported->modified, p.modified);
    EXPECT_EQ(loaded->projects().constFirst().appVersion, QStringLiteral("1.4 (112)"));
    // A good export says nothing; only a failed one sets a message.
    EXPECT_FALSE(loaded->message());
    EXPECT_PYTHON_READS_JSON(target);

    writeFile(projects.root() + QStringLiteral("/plain-file"), "x");
    panels.exportAnswers.push_back(projects.root() + QStringLiteral("/plain-file/x.kelvara"));
    loaded->exportProject(p);
    EXPECT_TRUE(loaded->message()->startsWith(QStringLiteral("Could not export the project: ")));

    loaded->revealFolder();
    // The list holds just this one path, so neither export above revealed anything.
    EXPECT_EQ(panels.revealed, QStringList{projects.path()});
}

} // namespace
