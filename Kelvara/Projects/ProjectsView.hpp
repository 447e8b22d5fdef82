#pragma once
// The "Projects and Reports" page: a section picker over four tabs
// (Projects, Compare, Customer report, Component library), the message line
// of the project store and the component library, and the sheets that name
// a new project or variant and edit a library entry.
//
// The page does no file work itself: every change to projects goes through
// the project store, every library change through the library store, and
// loading a revision or a starting point through the cycle model. Its own
// state (tab, sheets, typed texts, library selection) starts afresh each
// time the main window builds the page. A tab is built the first time it is
// shown and kept for the life of the page.
#include "Kelvara/Common/LibraryRecords.hpp"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class CompareTab;
class ComponentLibraryStore;
class CompressorModel;
class CycleModel;
class HeatExchangerModel;
class LibraryEditor;
class LibraryTab;
class NewProjectSheet;
class NewVariantSheet;
class OffDesignModel;
class ProjectStore;
class ProjectsTab;
class QLabel;
class QStackedWidget;
class QTabBar;
class ReportTab;
class TurbineModel;

class ProjectsView : public QWidget {
    Q_OBJECT
public:
    // The tabs in picker order; the raw value is the segment title.
    enum class Tab { projects, compare, report, library };
    static constexpr std::array<Tab, 4> allTabs{Tab::projects, Tab::compare, Tab::report, Tab::library};
    // "Projects", "Compare", "Customer report", "Component library".
    static QString rawValue(Tab tab);
    static std::optional<Tab> tabFromRaw(const QString& text);

    static inline const QString pageTitle = QStringLiteral("Projects and Reports");

    // The models the main window hands in; they outlive the page.
    struct Models {
        ProjectStore& store;
        ComponentLibraryStore& library;
        CycleModel& cycle;
        TurbineModel& turbine;
        CompressorModel& compressor;
        HeatExchangerModel& hx;
        OffDesignModel& offDesign;
    };

    // `goToCycle` switches the main window to the cycle page; it may delete
    // this page, so the page calls it last.
    ProjectsView(const Models& models, std::function<void()> goToCycle, QWidget* parent = nullptr);
    ~ProjectsView() override;

    ProjectStore& store() const { return m_models.store; }
    ComponentLibraryStore& library() const { return m_models.library; }
    CycleModel& cycle() const { return m_models.cycle; }
    const Models& models() const { return m_models; }
    void goToCycle() const;


    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    QTabBar* picker() const { return m_picker; }
    // The store's (or else the library's) message; hidden while there is none.
    QLabel* messageLine() const { return m_messageLine; }

    // The tabs, built on first use.
    ProjectsTab* projectsTab();
    CompareTab* compareTab();
    ReportTab* reportTab();
    LibraryTab* libraryTab();

    // ---- Sheets -------------------------------------------------------------

    // "New project…": the sheet filled with the cycle's project and customer.
    void showNewProjectSheet();
    // "New variant…": the sheet with an empty name.
    void showNewVariantSheet();
    // The open sheets; null while closed.
    NewProjectSheet* newProjectSheet() const { return m_newProjectSheet; }
    NewVariantSheet* newVariantSheet() const { return m_newVariantSheet; }

    // The library entry open in the editor sheet; setting one opens the
    // editor on a copy, none closes it. Saving upserts the edited entry.
    const std::optional<LibraryItem>& editing() const { return m_editing; }
    void setEditing(const std::optional<LibraryItem>& item);
    LibraryEditor* libraryEditor() const { return m_libraryEditor; }

    // The entry selected on the Component library tab.
    const std::optional<QUuid>& selectedItem() const { return m_selectedItem; }
    void setSelectedItem(const std::optional<QUuid>& id);

    // Asks the user to confirm a step that cannot be undone; tests put a
    // scripted answer here. The default is a modal question box.
    using Confirmation = std::function<bool(QWidget* parent, const QString& question, const QString& detail)>;
    static void setConfirmation(Confirmation confirm);
    static bool confirm(QWidget* parent, const QString& question, const QString& detail);

signals:
    void tabChanged();
    void editingChanged();
    void selectedItemChanged();

private:
    void showTab();
    void updateMessageLine();
    void closeNewProjectSheet();
    void closeNewVariantSheet();

    Models m_models;
    std::function<void()> m_goToCycle;

    Tab m_tab = Tab::projects;
    std::optional<LibraryItem> m_editing;
    std::optional<QUuid> m_selectedItem;

    QTabBar* m_picker = nullptr;
    QLabel* m_messageLine = nullptr;
    QStackedWidget* m_stack = nullptr;
    ProjectsTab* m_projectsTab = nullptr;
    CompareTab* m_compareTab = nullptr;
    ReportTab* m_reportTab = nullptr;
    LibraryTab* m_libraryTab = nullptr;
    QWidget* m_compareScroll = nullptr;
    QWidget* m_reportScroll = nullptr;

    NewProjectSheet* m_newProjectSheet = nullptr;
    NewVariantSheet* m_newVariantSheet = nullptr;
    LibraryEditor* m_libraryEditor = nullptr;
};
