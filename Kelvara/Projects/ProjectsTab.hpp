#pragma once
// The Projects tab of the projects page: the list of saved projects beside
// the selected project's detail form, its variants and the revisions of the
// selected variant. The form edits the store's copy of the project as it is
// typed (list row and box title follow at once); only "Save details" or
// another saving operation writes the file.
#include <QWidget>

#include <optional>

class ProjectsView;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
struct Project;

class ProjectsTab : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsTab(ProjectsView& page, QWidget* parent = nullptr);

    // The five detail fields by label: "Project", "Customer", "Site",
    // "Contact"; "Notes" is notesField.
    QLineEdit* field(const QString& label) const;
    QPlainTextEdit* notesField() const { return m_notes; }

    QListWidget* projectList() const { return m_list; }
    QPushButton* newProjectButton() const { return m_newProject; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* folderButton() const { return m_folder; }
    QPushButton* backupButton() const { return m_backup; }

    // The placeholder shown while no project is selected, and its title.
    QWidget* placeholder() const { return m_placeholder; }
    QLabel* placeholderTitle() const { return m_placeholderTitle; }
    QWidget* detail() const { return m_detail; }
    QLabel* projectBoxTitle() const { return m_boxTitle; }
    QPushButton* saveDetailsButton() const { return m_saveDetails; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* deleteProjectButton() const { return m_deleteProject; }

    QComboBox* variantPicker() const { return m_variantPicker; }
    QPushButton* newVariantButton() const { return m_newVariant; }
    QPushButton* deleteVariantButton() const { return m_deleteVariant; }

    QWidget* revisionBox() const { return m_revisionBox; }
    QLabel* revisionBoxTitle() const { return m_revisionTitle; }
    QLineEdit* revisionNoteField() const { return m_revisionNote; }
    QPushButton* saveRevisionButton() const { return m_saveRevision; }
    // Texts of the revision grid, header row first, eight cells a row; the
    // "Load" cell reads "Load".
    QList<QStringList> revisionRows() const;
    // The "Load" button of the revision row `row` (0 for the first revision).
    QPushButton* loadButton(int row) const;

    // "Save details", "Delete variant", "Save current cycle as new revision".
    void saveDetails();
    void deleteVariant();
    void saveRevision();

private:
    void rebuildList();
    void selectionChanged();
    void updateDetail();
    void updateVariantRow(const Project& project);
    void updateRevisions(const Project& project);
    void updateCycleButtons();
    void listSelectionChanged();
    void writeField(int field, const QString& text);

    ProjectsView& m_page;
    bool m_updating = false;

    QListWidget* m_list = nullptr;
    QPushButton* m_newProject = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_folder = nullptr;
    QPushButton* m_backup = nullptr;

    QWidget* m_placeholder = nullptr;
    QLabel* m_placeholderTitle = nullptr;
    QWidget* m_detail = nullptr;
    QLabel* m_boxTitle = nullptr;
    std::array<QLineEdit*, 4> m_fields{};
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_saveDetails = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_deleteProject = nullptr;

    QComboBox* m_variantPicker = nullptr;
    QPushButton* m_newVariant = nullptr;
    QPushButton* m_deleteVariant = nullptr;

    QWidget* m_revisionBox = nullptr;
    QLabel* m_revisionTitle = nullptr;
    QLineEdit* m_revisionNote = nullptr;
    QPushButton* m_saveRevision = nullptr;
    QWidget* m_revisionGrid = nullptr;
    QGridLayout* m_revisionLayout = nullptr;
    // What the grid was built from, so typing in the form rebuilds nothing.
    QString m_revisionKey;
};
