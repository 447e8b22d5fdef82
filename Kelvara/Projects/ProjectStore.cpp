/*
 * Keeps the projects in memory in step with a folder of project files. loadAll reads the folder,
 * lists the newest file of an id and notes in m_adopted the files that had no id and in
 * m_recovered those read only tolerantly. New revisions and variants are added to a copy that goes
 * to save, which stamps and writes it, then trashes older files and settles those two notes, and
 * at last puts the copy in the list. Outcomes reach the user through the message, and signals
 * follow the change they announce.
 */
#include "Kelvara/Projects/ProjectStore.hpp"

#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Projects/ProjectCoding.hpp"
#include "Kelvara/Projects/ProjectReading.hpp"
#include "Kelvara/Common/AppVersion.hpp"

#include "BraytonCycle/CycleResults.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

QByteArray digestOf(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// The whole file, or none when it cannot be read or is too large to be a
// project file.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (file.size() > ProjectCoding::maxDocumentBytes) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The file may have grown since the size was asked, so the read is bounded too. One byte
    // beyond the limit is let in, which makes such a file too large for the decoder instead of
    // silently cut to the limit.
    QByteArray bytes = file.read(ProjectCoding::maxDocumentBytes + 1);
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// Writes `bytes` whole to `path` (temporary file, then rename); the reason
// on failure.
std::optional<QString> writeWhole(const QString& path, const QByteArray& bytes)
{
    // Returning before commit leaves whatever was at `path` as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // A short write, as on a full disk, counts as a failure; the reason is read before the writing
    // is cancelled.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

std::optional<QString> makeFolder(const QString& folder)
{
    if (QDir().mkpath(folder)) return std::nullopt;
    return QStringLiteral("The folder “%1” could not be made.").arg(QDir::toNativeSeparators(folder));
}

// The inputs the cycle was solved from, compared with the page's effective
// inputs. A fired solve records the flue gas as its hot fluid (with the
// flame temperature and the final burner-air temperature), which the page
// never holds; those fields say nothing about whether the page changed.
bool solvedFrom(const CycleResults& results, const CycleInputs& effective)
{
    CycleInputs used = results.inputsUsed;
    // With a heater the four fields are made equal so that they cannot decide the comparison.
    // Without one they count like the rest: a changed T_hot_in makes the results stale.
    if (effective.firedHeater) {
        used.hotFluidName = effective.hotFluidName;
        used.T_hot_in = effective.T_hot_in;
        used.T_hot_return = effective.T_hot_return;
        used.firedAirAtBurner = effective.firedAirAtBurner;
    }
    return used == effective;
}

} // namespace

ProjectStore::ProjectStore(QObject* parent)
    : ProjectStore(defaultProjectsFolder(), parent)
{
}

ProjectStore::ProjectStore(const QString& projectsFolder, QObject* parent)
    : QObject(parent)
    , m_folder(projectsFolder)
{
    connect(this, &ProjectStore::projectsChanged, this, &ProjectStore::dropStaleCompareIDs);
    // Signals sent from the constructor reach no outside listener, so an owner has to fetch the
    // list itself.
    loadAll();
}

ProjectStore::~ProjectStore() = default;

QString ProjectStore::defaultProjectsFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Kelvara Projects"));
}

// ---- Loading ------------------------------------------------------------------

std::optional<Project> ProjectStore::readProject(const QByteArray& bytes)
{
    // Passes on the project alone; whether the reading was tolerant and what it lost stays behind,
    // so loadAll calls ProjectReading::read directly.
    std::optional<ProjectReading::ReadProject> read = ProjectReading::read(bytes);
    if (!read) return std::nullopt;
    return std::move(read->project);
}

// Matches the names keepRecoveredFile makes, such as "Loop (recovered 2025-03-14 09.26.53)
// 2.kelvara". The two must change together, or the copies would be loaded as projects.
bool ProjectStore::isRecoveredCopyName(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^.* \\(recovered \\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}\\)( \\d+)?\\.kelvara$"));
    return pattern.match(fileName).hasMatch();
}

void ProjectStore::loadAll()
{
    QDir().mkpath(m_folder);

    struct Loaded {
        ProjectReading::ReadProject read;
        QString path;
        QByteArray digest;
    };
    std::vector<Loaded> loaded;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QLatin1String("kelvara")) continue;
        if (isRecoveredCopyName(entry.fileName())) continue;
        const std::optional<QByteArray> bytes = readFile(entry.absoluteFilePath());
        if (!bytes) continue;
        std::optional<ProjectReading::ReadProject> read = ProjectReading::read(*bytes);
        // A file that cannot be read as a project stays in the folder, untouched and unlisted.
        if (!read) continue;
        loaded.push_back({std::move(*read), entry.absoluteFilePath(), digestOf(*bytes)});
    }
    // Newest first; of files saved at the same moment the one under the
    // project's own file name comes first, then the listing's name order.
    std::stable_sort(loaded.begin(), loaded.end(), [](const Loaded& a, const Loaded& b) {
        if (a.read.project.modified != b.read.project.modified)
            return a.read.project.modified > b.read.project.modified;
        const bool aOwn = QFileInfo(a.path).fileName() == a.read.project.fileName();
        const bool bOwn = QFileInfo(b.path).fileName() == b.read.project.fileName();
        return aOwn && !bOwn;
    });

    QList<Project> projects;
    // Per id, the file listed and the other files holding that id.
    QHash<QUuid, qsizetype> listedAt;
    // The pointers lead into `loaded`, which must not grow or be sorted again from here on.
    QHash<QUuid, QList<const Loaded*>> others;
    m_adopted.clear();
    m_recovered.clear();
    QStringList recoveredNotes;
    for (Loaded& item : loaded) {
        Project& project = item.read.project;
        if (!item.read.idFromReader && listedAt.contains(project.id)) {
            // A second file of one project (a save killed between writing the
            // new file and trashing the old one, or a copy): the newest holds it.
            others[project.id].push_back(&item);
            continue;
        }
        // Such a file does not contain the id it was given, so filesHolding cannot find it later;
        // the path and digest let save and deleteProject retire it.
        if (item.read.idFromReader) m_adopted.insert(project.id, {item.path, item.digest});
        if (item.read.tolerant) {
            // Noted even when nothing is missing, so the first save copies the file aside in that
            // case too.
            m_recovered.insert(project.id, {item.path, item.read.unread});
            if (!item.read.unread.isEmpty()) {
                recoveredNotes.push_back(QStringLiteral("“%1” could not be read whole from “%2” (could not read: %3).")
                                             .arg(project.name, QFileInfo(item.path).fileName(),
                                                  item.read.unread.join(QStringLiteral("; "))));
            }
        }
        listedAt.insert(project.id, projects.size());
        // Copied rather than moved, since the id in `loaded` is looked up again below.
        projects.push_back(project);
    }

    // The other files of a project go to the Trash only once the listed
    // file reads back whole: unchanged since it was read, and read strictly.
    for (auto it = others.cbegin(); it != others.cend(); ++it) {
        const Loaded* listed = nullptr;
        for (const Loaded& item : loaded) {
            if (!item.read.idFromReader && item.read.project.id == it.key()) {
                listed = &item;
                break;
            }
        }
        if (!listed) continue;
        const std::optional<QByteArray> bytes = readFile(listed->path);
        if (!bytes || digestOf(*bytes) != listed->digest) continue;
        const std::optional<ProjectReading::ReadProject> back = ProjectReading::read(*bytes);
        // A tolerant reading may lack something an older file still holds, so then nothing is
        // trashed.
        if (!back || back->tolerant || back->project.id != it.key()) continue;
        for (const Loaded* other : it.value()) {
            const std::optional<QByteArray> otherBytes = readFile(other->path);
            // A file changed since it was read stays. The result is not looked at: a file that
            // could not be moved is met again at the next load.
            if (otherBytes && digestOf(*otherBytes) == other->digest) QFile::moveToTrash(other->path);
        }
    }

    // List, message and signal come in this order so that listeners find the finished state.
    m_projects = std::move(projects);
    if (!recoveredNotes.isEmpty()) {
        setMessage(recoveredNotes.join(u' ') +
                   QStringLiteral(" The file is copied aside before the project is next saved."));
    }
    emit projectsChanged();
}

// ---- Selection and messages ---------------------------------------------------------

void ProjectStore::setSelectedProjectID(const std::optional<QUuid>& id)
{
    // The setters signal only on a real change, after storing it, so a listener that sets the same
    // value again causes no loop.
    if (m_selectedProjectID == id) return;
    m_selectedProjectID = id;
    emit selectedProjectIDChanged();
}

void ProjectStore::setSelectedVariantID(const std::optional<QUuid>& id)
{
    if (m_selectedVariantID == id) return;
    m_selectedVariantID = id;
    emit selectedVariantIDChanged();
}

void ProjectStore::setLoadedRevisionID(const std::optional<QUuid>& id)
{
    if (m_loadedRevisionID == id) return;
    m_loadedRevisionID = id;
    emit loadedRevisionIDChanged();
}

void ProjectStore::setMessage(const std::optional<QString>& message)
{
    if (m_message == message) return;
    m_message = message;
    emit messageChanged();
}

void ProjectStore::setCompareSelection(const QSet<QUuid>& selection)
{
    if (m_compareSelection == selection) return;
    m_compareSelection = selection;
    emit compareSelectionChanged();
}

// Runs on each projectsChanged. The selection is rebuilt from the ids still found in some
// revision, and the setter stays quiet when none was dropped.
void ProjectStore::dropStaleCompareIDs()
{
    if (m_compareSelection.isEmpty()) return;
    QSet<QUuid> present;
    for (const Project& project : m_projects) {
        for (const ProjectVariant& variant : project.variants) {
            for (const ProjectRevision& revision : variant.revisions) {
                if (m_compareSelection.contains(revision.id)) present.insert(revision.id);
            }
        }
    }
    setCompareSelection(present);
}

// Changes the project in memory only and writes no file. `edit` gets a reference into m_projects,
// so it must not add to or remove from that list.
void ProjectStore::editProject(const QUuid& id, const std::function<void(Project&)>& edit)
{
    for (Project& project : m_projects) {
        if (project.id != id) continue;
        edit(project);
        emit projectsChanged();
        // Leaving at once matters: a listener may have changed m_projects, which would break the
        // loop.
        return;
    }
}

std::optional<Project> ProjectStore::selectedProject() const
{
    if (!m_selectedProjectID) return std::nullopt;
    for (const Project& project : m_projects) {
        if (project.id == *m_selectedProjectID) return project;
    }
    return std::nullopt;
}

// Looks only inside the selected project, so a variant id left over from another project gives
// none.
std::optional<ProjectVariant> ProjectStore::selectedVariant() const
{
    const std::optional<Project> project = selectedProject();
    if (!project || !m_selectedVariantID) return std::nullopt;
    for (const ProjectVariant& variant : project->variants) {
        if (variant.id == *m_selectedVariantID) return variant;
    }
    return std::nullopt;
}

QList<RevisionEntry> ProjectStore::allRevisions() const
{
    QList<RevisionEntry> entries;
    for (const Project& project : m_projects) {
        for (const ProjectVariant& variant : project.variants) {
            for (const ProjectRevision& revision : variant.revisions) entries.push_back({project, variant, revision});
        }
    }
    return entries;
}

// ---- Revisions --------------------------------------------------------------------------

ProjectRevision ProjectStore::makeRevision(std::int64_t number, const QString& note, const CycleModel& cycle)
{
    ProjectRevision revision;
    revision.id = QUuid::createUuid();
    revision.number = number;
    revision.date = QDateTime::currentDateTimeUtc();
    revision.note = note;
    // Set before the summary, because solvedFrom compares the results with these inputs.
    revision.inputs = cycle.effectiveInputs();
    revision.ui = cycle.uiState();
    // Results of earlier inputs would put figures beside inputs they do not
    // belong to; such a revision keeps no summary.
    if (cycle.results() && solvedFrom(*cycle.results(), revision.inputs)) {
        revision.summary = RevisionSummary(*cycle.results());
    }
    return revision;
}

// ---- Saving -----------------------------------------------------------------------------

std::optional<QString> ProjectStore::writeDocument(Project project, const QString& path)
{
    // Stamps its own copy, so the caller's project keeps its version fields, and `modified` is
    // left alone.
    project.formatVersion = 1;
    project.appVersion = appVersionString();
    QByteArray bytes;
    try {
        // The whole text exists before any file is opened, so a number that cannot be encoded
        // leaves the disk as it was.
        bytes = projectEncoder().encode(project);
    } catch (const EncodingError& error) {
        return QString::fromStdString(error.what());
    }
    return writeWhole(path, bytes);
}

bool ProjectStore::adoptedFileUnchanged(const AdoptedFile& file) const
{
    // A file that is gone or unreadable counts as changed, so callers leave it alone.
    const std::optional<QByteArray> bytes = readFile(file.path);
    return bytes && digestOf(*bytes) == file.digest;
}

// Finds the files of one project in two steps: the mark in the name narrows the choice cheaply,
// then the content has to carry the id. A marked file without an id or with another one is not
// returned.
QStringList ProjectStore::filesHolding(const QUuid& id, const QString& mark, const QString& except) const
{
    QSet<QString> adoptedByOthers;
    for (auto it = m_adopted.cbegin(); it != m_adopted.cend(); ++it) {
        if (it.key() != id) adoptedByOthers.insert(QFileInfo(it->path).absoluteFilePath());
    }
    QStringList paths;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().contains(mark) || entry.fileName() == except) continue;
        // Copies set aside are not counted as the project's files, so neither saving nor deleting
        // moves them to the Trash.
        if (isRecoveredCopyName(entry.fileName())) continue;
        const QString path = entry.absoluteFilePath();
        if (adoptedByOthers.contains(path)) continue;
        const std::optional<QByteArray> bytes = readFile(path);
        if (!bytes) continue;
        const std::optional<ProjectReading::ReadProject> read = ProjectReading::read(*bytes);
        if (read && !read->idFromReader && read->project.id == id) paths.push_back(path);
    }
    return paths;
}

void ProjectStore::putInList(const Project& project)
{
    const auto it = std::find_if(m_projects.begin(), m_projects.end(),
                                 [&](const Project& p) { return p.id == project.id; });
    // A known project keeps its place though it is now the newest; a new one goes first. The order
    // by date returns with the next load.
    if (it != m_projects.end()) *it = project;
    else m_projects.push_front(project);
    emit projectsChanged();
}

std::optional<QString> ProjectStore::keepRecoveredFile(const QString& path, QString& copyName) const
{
    const QFileInfo original(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString base = original.completeBaseName() + QStringLiteral(" (recovered %1)").arg(stamp);
    copyName = base + QStringLiteral(".kelvara");
    for (int n = 2; QFileInfo::exists(original.dir().filePath(copyName)); ++n)
        copyName = base + QStringLiteral(" %1.kelvara").arg(n);
    // Copied, not renamed, so the original is still in place if the save that follows fails.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return file.errorString();
    return writeWhole(original.dir().filePath(copyName), bytes);
}

// Adds the note save left, which a plain setMessage after saving would wipe out.
void ProjectStore::setMessageAfterSave(const QString& text)
{
    setMessage(m_saveNote.isEmpty() ? text : text + u' ' + m_saveNote);
}

bool ProjectStore::save(const Project& project)
{
    // A note from an earlier save must not end up in this one's message.
    m_saveNote.clear();
    Project copy = project;
    copy.modified = QDateTime::currentDateTimeUtc();
    copy.formatVersion = 1;
    copy.appVersion = appVersionString();

    const QString fileName = copy.fileName();
    std::optional<QString> failure = makeFolder(m_folder);

    // A file that only a tolerant pass could read keeps what this version
    // could not read: its bytes go aside before anything replaces them.
    const auto recovered = m_recovered.constFind(copy.id);
    QString keptAs;
    // With the file gone there is nothing to copy; keptAs stays empty and no note is written.
    if (!failure && recovered != m_recovered.cend() && QFileInfo::exists(recovered->path)) {
        if (const std::optional<QString> reason = keepRecoveredFile(recovered->path, keptAs)) {
            failure = QStringLiteral("the file it was read from could not be copied aside (%1), so it was left as it is")
                          .arg(*reason);
        }
    }
    if (!failure) failure = writeDocument(copy, QDir(m_folder).filePath(fileName));

    if (failure) {
        setMessage(QStringLiteral("Could not save the project: ") + *failure);
    } else {
        // The new file is safely written: only now do the older files of the
        // same project go.
        for (const QString& path : filesHolding(copy.id, copy.fileMark(), fileName)) QFile::moveToTrash(path);
        if (const auto adopted = m_adopted.constFind(copy.id); adopted != m_adopted.cend()) {
            // Under the same name the adopted file has just been replaced by the new one. Under
            // another name it goes to the Trash, unless its content has changed since loading.
            if (QFileInfo(adopted->path).fileName() != fileName && adoptedFileUnchanged(*adopted)) {
                QFile::moveToTrash(adopted->path);
            }
            // The saved file contains the id, so from now on it can be recognised by its content.
            m_adopted.remove(copy.id);
        }
        if (recovered != m_recovered.cend()) {
            if (!keptAs.isEmpty()) {
                m_saveNote = QStringLiteral("“%1” was read from a file this version could not read whole; that file is "
                                            "kept as “%2”.")
                                 .arg(copy.name, keptAs);
                if (!recovered->unread.isEmpty())
                    m_saveNote += QStringLiteral(" Could not read: ") + recovered->unread.join(QStringLiteral("; ")) + u'.';
            }
            // Removed last: `recovered` points into this hash and is read just above.
            m_recovered.remove(copy.id);
        }
        // Without a note the message is left to the caller.
        if (!m_saveNote.isEmpty()) setMessage(m_saveNote);
    }
    // Done after a failure too: the edit stays in memory, and the entries in m_adopted and
    // m_recovered are still there for the next attempt.
    putInList(copy);
    return !failure;
}

void ProjectStore::newProject(const QString& name, const QString& customer, const CycleModel& cycle)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Project project;
    project.id = QUuid::createUuid();
    project.name = name;
    project.customer = customer;
    project.created = now;
    project.modified = now;
    project.formatVersion = 1;

    ProjectVariant variant;
    variant.id = QUuid::createUuid();
    variant.name = QStringLiteral("Base case");
    variant.revisions.push_back(makeRevision(1, QStringLiteral("Initial"), cycle));
    project.variants.push_back(variant);

    // Saving puts the project in the list even when the write fails, so the ids selected next can
    // be found.
    const bool saved = save(project);
    setSelectedProjectID(project.id);
    setSelectedVariantID(variant.id);
    setLoadedRevisionID(variant.revisions.constFirst().id);
    if (saved) setMessage(QStringLiteral("Saved “%1” with revision 1.").arg(name));
}

void ProjectStore::addRevision(const QString& note, const CycleModel& cycle)
{
    if (!m_selectedProjectID || !m_selectedVariantID) return;
    const auto project = std::find_if(m_projects.cbegin(), m_projects.cend(),
                                      [&](const Project& p) { return p.id == *m_selectedProjectID; });
    if (project == m_projects.cend()) return;

    Project copy = *project;
    std::optional<QUuid> made;
    for (ProjectVariant& variant : copy.variants) {
        if (variant.id != *m_selectedVariantID) continue;
        std::int64_t highest = 0;
        // The highest number counts, not the length: revisions 1, 2 and 5 are followed by 6, and
        // an empty variant starts at 1.
        for (const ProjectRevision& revision : variant.revisions) highest = std::max(highest, revision.number);
        const ProjectRevision revision = makeRevision(highest + 1, note, cycle);
        made = revision.id;
        variant.revisions.push_back(revision);
        break;
    }
    // A variant that is no longer there makes no revision: nothing to save
    // and nothing to report.
    if (!made) return;
    const bool saved = save(copy);
    setLoadedRevisionID(made);
    if (saved) setMessageAfterSave(QStringLiteral("Revision saved."));
}

void ProjectStore::addVariant(const QString& name, const CycleModel& cycle)
{
    if (!m_selectedProjectID) return;
    ProjectVariant variant;
    variant.id = QUuid::createUuid();
    variant.name = name;
    variant.revisions.push_back(makeRevision(1, QStringLiteral("Variant created"), cycle));

    const auto project = std::find_if(m_projects.cbegin(), m_projects.cend(),
                                      [&](const Project& p) { return p.id == *m_selectedProjectID; });
    if (project != m_projects.cend()) {
        Project copy = *project;
        copy.variants.push_back(variant);
        // A failure is reported by save itself, and the variant is in the list either way, so the
        // selection below can follow.
        save(copy);
    }
    setSelectedVariantID(variant.id);
    setLoadedRevisionID(variant.revisions.constFirst().id);
}

// `project` is a copy, so its id and name remain usable after the list entry is removed.
void ProjectStore::deleteProject(Project project)
{
    QStringList paths = filesHolding(project.id, project.fileMark(), QString());
    // The adopted file had no id inside and so is missing from `paths`; it goes too, unless its
    // content has changed.
    if (const auto adopted = m_adopted.constFind(project.id); adopted != m_adopted.cend()) {
        if (adoptedFileUnchanged(*adopted)) paths.push_back(adopted->path);
    }
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.moveToTrash()) {
            // The project stays listed, so what remains of it is not lost.
            setMessage(QStringLiteral("Could not move “%1” to the Trash: %2").arg(project.name, file.errorString()));
            // Files already moved stay in the Trash; the entries in m_adopted and m_recovered are
            // kept so that deleting can be tried again.
            return;
        }
    }
    m_adopted.remove(project.id);
    m_recovered.remove(project.id);

    const auto removed = m_projects.removeIf([&](const Project& p) { return p.id == project.id; });
    if (removed > 0) emit projectsChanged();
    if (m_selectedProjectID == project.id) {
        setSelectedProjectID(std::nullopt);
        setSelectedVariantID(std::nullopt);
    }
    setMessage(QStringLiteral("“%1” moved to the Trash.").arg(project.name));
}

void ProjectStore::deleteVariant(const QUuid& variantID)
{
    if (!m_selectedProjectID) return;
    const auto project = std::find_if(m_projects.cbegin(), m_projects.cend(),
                                      [&](const Project& p) { return p.id == *m_selectedProjectID; });
    std::optional<QUuid> firstRemaining;
    if (project != m_projects.cend()) {
        Project copy = *project;
        copy.variants.removeIf([&](const ProjectVariant& v) { return v.id == variantID; });
        // The next selection is taken from the shortened copy: with A, B and C, deleting the
        // selected A selects B, and deleting the last variant selects none.
        if (!copy.variants.isEmpty()) firstRemaining = copy.variants.constFirst().id;
        save(copy);
    }
    if (m_selectedVariantID == variantID) setSelectedVariantID(firstRemaining);
}

// ---- Import, backup, export ---------------------------------------------------------------

ProjectPanels& ProjectStore::panels()
{
    // Made on first use, so panels given through setPanels before that keep the desktop ones from
    // being made; setting null brings them back.
    if (!m_panels) m_panels = makeDesktopProjectPanels();
    return *m_panels;
}

void ProjectStore::setPanels(std::unique_ptr<ProjectPanels> panels) { m_panels = std::move(panels); }

void ProjectStore::importProjects()
{
    const QStringList files = panels().chooseImportFiles();
    if (files.isEmpty()) return;

    int count = 0;
    QStringList unreadable;
    QStringList unsaved;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        const std::optional<QByteArray> bytes = readFile(path);
        std::optional<Project> project = bytes ? readProject(*bytes) : std::nullopt;
        if (!project) {
            unreadable.push_back(name);
            continue;
        }
        // The list grows with each import, so a file with an id of its own, chosen twice, is new
        // the first time and gets a fresh id and " (imported)" the second time.
        const bool known = std::any_of(m_projects.cbegin(), m_projects.cend(),
                                       [&](const Project& p) { return p.id == project->id; });
        if (known) {
            project->id = QUuid::createUuid();
            project->name += QStringLiteral(" (imported)");
        }
        const bool saved = save(*project);
        setSelectedProjectID(project->id);
        // Each import moves the selection, so the last project stays selected, saved or not.
        setSelectedVariantID(project->variants.isEmpty() ? std::nullopt
                                                         : std::optional<QUuid>(project->variants.constFirst().id));
        if (saved) ++count;
        else unsaved.push_back(name);
    }

    QString text = QStringLiteral("Imported %1 project%2.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
    if (!unreadable.isEmpty()) text += QStringLiteral(" Could not read: ") + unreadable.join(QStringLiteral(", ")) + u'.';
    if (!unsaved.isEmpty()) text += QStringLiteral(" Could not save: ") + unsaved.join(QStringLiteral(", ")) + u'.';
    // Replaces the messages the single saves left, which is why the failures are gathered by name.
    setMessage(text);
}

void ProjectStore::backupAll()
{
    const std::optional<QString> parent = panels().chooseBackupFolder();
    if (!parent || parent->isEmpty()) return;

    // The name goes down to the minute, so a second backup within it writes to the same folder.
    const QString folderName = QStringLiteral("Kelvara Projects backup ") +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    const QString folder = QDir(*parent).filePath(folderName);
    if (const std::optional<QString> failure = makeFolder(folder)) {
        setMessage(QStringLiteral("Backup failed: ") + *failure);
        return;
    }
    for (const Project& project : std::as_const(m_projects)) {
        // Writes the projects as they are in memory, including changes not yet saved. The first
        // failure ends the backup, and files written before it stay.
        if (const std::optional<QString> failure = writeDocument(project, QDir(folder).filePath(project.fileName()))) {
            setMessage(QStringLiteral("Backup failed: ") + *failure);
            return;
        }
    }
    setMessage(QStringLiteral("Backed up %1 projects to “%2”.").arg(m_projects.size()).arg(folderName));
    panels().reveal(folder);
}

void ProjectStore::exportProject(const Project& project)
{
    const std::optional<QString> path = panels().chooseExportFile(project.fileName());
    if (!path || path->isEmpty()) return;
    // Success is silent, and neither the list nor the selection changes.
    if (const std::optional<QString> failure = writeDocument(project, *path)) {
        setMessage(QStringLiteral("Could not export the project: ") + *failure);
    }
}

void ProjectStore::revealFolder() { panels().reveal(m_folder); }
