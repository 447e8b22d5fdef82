#pragma once
// Every project in memory, the selection of the projects page and its status
// line; performs every change to projects and writes each change to the
// project's file at once. One file per project in the projects folder
// ("Kelvara Projects" in the user's Documents folder unless a folder is
// given), named by Project::fileName.
//
// Files are written whole or not at all (QSaveFile). Older files of a project
// (an earlier name) are moved to the Trash only after the new file is
// written, and only when they read back as the same project (same full id),
// so two projects whose ids share their first 8 characters never take each
// other's files.
//
// Lives on the GUI thread; every operation is synchronous.
#include "Kelvara/Projects/ProjectPanels.hpp"
#include "Kelvara/Common/ProjectRecords.hpp"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class CycleModel;

class ProjectStore : public QObject {
    Q_OBJECT
public:
    // The store of the user's projects folder; reads every project file.
    explicit ProjectStore(QObject* parent = nullptr);
    // The store of another folder (tests, tools); reads every project file.
    explicit ProjectStore(const QString& projectsFolder, QObject* parent = nullptr);
    ~ProjectStore() override;

    // "Kelvara Projects" in the user's Documents folder.
    static QString defaultProjectsFolder();
    const QString& projectsFolder() const { return m_folder; }

    // Fills `projects` from the folder's ".kelvara" files (the extension as
    // written), newest `modified` first; unreadable files are skipped without
    // a message. Files holding the same full id are one project: the newest
    // by `modified` is listed, and the others go to the Trash once the
    // newest has read back whole. Copies kept aside by a save ("… (recovered
    // <date time>).kelvara") are not read. A project that only a tolerant
    // pass could read, losing parts of its file, is named in the message with
    // what could not be read. Called once by the constructor.
    void loadAll();

    // Whether a file name is that of a copy kept aside by a save.
    static bool isRecoveredCopyName(const QString& fileName);

    // The project of one file's bytes (strict, else tolerant reading), or none.
    static std::optional<Project> readProject(const QByteArray& bytes);

    // A snapshot of the cycle page: its effective inputs, its heat-source
    // settings and, when the page holds results of exactly those inputs, their
    // summary; a new id and the present time.
    static ProjectRevision makeRevision(std::int64_t number, const QString& note, const CycleModel& cycle);

    // ---- State -----------------------------------------------------------

    const QList<Project>& projects() const { return m_projects; }

    const std::optional<QUuid>& selectedProjectID() const { return m_selectedProjectID; }
    void setSelectedProjectID(const std::optional<QUuid>& id);
    const std::optional<QUuid>& selectedVariantID() const { return m_selectedVariantID; }
    void setSelectedVariantID(const std::optional<QUuid>& id);
    // The revision last taken from or loaded into the cycle page.
    const std::optional<QUuid>& loadedRevisionID() const { return m_loadedRevisionID; }
    void setLoadedRevisionID(const std::optional<QUuid>& id);
    // Status line of the projects page; kept until an operation replaces it.
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    // Revisions ticked on the Compare tab. Ids of revisions that are no
    // longer in any project are dropped whenever the projects change, so a
    // deleted revision neither counts against the limit nor comes back.
    const QSet<QUuid>& compareSelection() const { return m_compareSelection; }
    void setCompareSelection(const QSet<QUuid>& selection);

    std::optional<Project> selectedProject() const;
    std::optional<ProjectVariant> selectedVariant() const;

    // Every revision of every project, in list, variant and revision order.
    QList<RevisionEntry> allRevisions() const;

    // ---- Changes ---------------------------------------------------------

    // Edits the listed project with `id` in place without writing its file
    // (the projects page's detail form); the next save of the project writes
    // the edits. Nothing when no project has the id.
    void editProject(const QUuid& id, const std::function<void(Project&)>& edit);

    // Stamps `modified`, writes the project's file and lists the project
    // (replacing the one with its id in place, else in front). False, with
    // "Could not save the project: " and the reason, when the file could not
    // be written; the list is updated all the same. The first save of a
    // project read from a file that only a tolerant pass could read first
    // copies that file aside (see loadAll) and says so in the message; when
    // the copy cannot be made, nothing is written.
    bool save(const Project& project);

    // A project with variant "Base case" and revision 1 "Initial"; saved and
    // selected.
    void newProject(const QString& name, const QString& customer, const CycleModel& cycle);
    // A revision numbered one above the highest of the selected variant;
    // saved; becomes the loaded revision. Nothing without a selected variant.
    void addRevision(const QString& note, const CycleModel& cycle);
    // A variant with revision 1 "Variant created" in the selected project;
    // saved and selected.
    void addVariant(const QString& name, const CycleModel& cycle);
    // Moves every file of the project to the Trash and takes it out of the
    // list; a file that cannot be moved keeps the project, with a message.
    // Taken by value: callers may pass an element of `projects`, which the
    // removal destroys.
    void deleteProject(Project project);
    // Takes the variant out of the selected project and saves it.
    void deleteVariant(const QUuid& variantID);

    // ---- Files across the folder's boundary -------------------------------

    // Reads the chosen files; each readable one is saved into the folder and
    // selected. "Imported N project(s)." with the files that could not be
    // read or saved.
    void importProjects();
    // One file per project into a new "Kelvara Projects backup <date time>"
    // folder inside the chosen folder, which is then shown.
    void backupAll();
    // The project's document to the chosen file.
    void exportProject(const Project& project);
    // Shows the projects folder in the file viewer.
    void revealFolder();

    // The panels the four operations above ask; the desktop's dialogs unless
    // replaced.
    void setPanels(std::unique_ptr<ProjectPanels> panels);

signals:
    void projectsChanged();
    void selectedProjectIDChanged();
    void selectedVariantIDChanged();
    void loadedRevisionIDChanged();
    void messageChanged();
    void compareSelectionChanged();

private:
    // A file whose project was given a new id when it was read (no id in the
    // file, or the older of two files with one id). The project's first good
    // save moves it to the Trash if it still holds the bytes read.
    struct AdoptedFile {
        QString path;
        QByteArray digest;
    };
    // A file that only a tolerant pass could read. Before the project's first
    // save replaces it, its bytes are copied aside under a "(recovered …)"
    // name; `unread` names what the project lost in the reading.
    struct RecoveredFile {
        QString path;
        QStringList unread;
    };

    ProjectPanels& panels();
    void dropStaleCompareIDs();
    void putInList(const Project& project);
    // Paths of the folder's files that hold the project with `id` (by its
    // file mark, read back), apart from files adopted by other projects.
    QStringList filesHolding(const QUuid& id, const QString& mark, const QString& except) const;
    bool adoptedFileUnchanged(const AdoptedFile& file) const;
    // Copies the file aside as "<name> (recovered yyyy-MM-dd HH.mm.ss).kelvara";
    // the copy's name, or the reason it could not be made.
    std::optional<QString> keepRecoveredFile(const QString& path, QString& copyName) const;
    // Sets the message, followed by what the last save said about a
    // recovered file.
    void setMessageAfterSave(const QString& text);
    // Writes `project` as a document (formatVersion 1, this version) to
    // `path`; the reason on failure.
    static std::optional<QString> writeDocument(Project project, const QString& path);

    QString m_folder;
    QList<Project> m_projects;
    std::optional<QUuid> m_selectedProjectID;
    std::optional<QUuid> m_selectedVariantID;
    std::optional<QUuid> m_loadedRevisionID;
    std::optional<QString> m_message;
    QSet<QUuid> m_compareSelection;
    QHash<QUuid, AdoptedFile> m_adopted;
    QHash<QUuid, RecoveredFile> m_recovered;
    // What the last save said about the file it kept aside; empty otherwise.
    QString m_saveNote;
    std::unique_ptr<ProjectPanels> m_panels;
};
