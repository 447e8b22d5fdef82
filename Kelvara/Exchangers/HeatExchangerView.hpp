#pragma once
// The heat-exchanger page: the cycle link (take duties, pressure-drop loop)
// in a fixed column on the left; on the right "No cycle yet", "Designing
// exchangers…", or the role picker, the error line of the selected role and
// its key figures with seven result tabs; the toolbar with Export, "Design
// all" (Ctrl+Return) and Units. Each time the page is shown it takes the
// duties of the current cycle when it has none or they belong to another
// cycle. Tabs are made when first shown and brought up to date when shown
// again.
#include "EngineeringUnits/UnitSystem.hpp"
#include "HeatExchangers/HXRecords.hpp"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class AllUnitsView;
class CycleModel;
class HeaderKPIs;
class HeatExchangerModel;
class LoopPanel;
class ChecksTable;
class PageFrame;
class PageTabs;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class RotorModelView;
class TQView;
class LocalView;
class HXSheetTab;
class HXSettingsForm;

class HeatExchangerView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { tq, local, sizing, model3D, checks, all, sheet };
    static constexpr std::array<Tab, 7> allTabs{Tab::tq,     Tab::local, Tab::sizing, Tab::model3D,
                                                Tab::checks, Tab::all,   Tab::sheet};
    static QString title(Tab tab);
    static std::optional<Tab> tabFromTitle(const QString& title);

    static inline const QString pageTitle = QStringLiteral("Heat Exchangers");
    static inline const QString noCycleTitle = QStringLiteral("No cycle yet");
    static inline const QString noCycleDescription = QStringLiteral(
        "Solve a cycle on the Brayton Cycle page; its heater, recuperator(s) and gas cooler are designed here.");
    static constexpr int settingsColumnWidth = 345;

    enum class State { noCycle, designingAll, roles };

    // The role's label, with " ⚠︎" when its last design failed.
    static QString roleTitle(HXRole role, const HeatExchangerModel& model);
    // The caption under the 3-D model, by the shape's construction.
    static QString modelCaption(const HXDesign& design, UnitSystem units = UnitSystem::si);
    // Role, area, construction and mass: a new key rebuilds the 3-D model.
    static QString modelKey(const HXDesign& design);

    HeatExchangerView(HeatExchangerModel& model, CycleModel& cycle, QWidget* parent = nullptr);

    UnitSystem units() const { return m_units; }
    State state() const;
    Tab tab() const;
    void setTab(Tab tab);

    // The rule run each time the page is shown.
    void appearAction();

    QToolBar* toolbar() const { return m_toolbar; }
    QAction* exportAction() const { return m_exportAction; }
    QMenu* exportMenu() const { return m_exportMenu; }
    QAction* designAllAction() const { return m_designAll; }
    QAbstractButton* unitsSegment(UnitSystem units) const;
    QAbstractButton* tabButton(Tab tab) const;
    // The role segments in duty order.
    std::vector<QAbstractButton*> roleButtons() const;
    QLabel* errorText() const;
    QWidget* errorLine() const;
    QLabel* exportMessage() const { return m_exportMessage; }
    HeaderKPIs* keyFigures() const { return m_kpis; }
    QWidget* resultsArea() const { return m_designed; }
    QWidget* designingRole() const { return m_designingRole; }
    LoopPanel* loopPanel() const { return m_loop; }
    HXSettingsForm* settingsForm() const { return m_form; }
    // The content of a tab once it has been shown; nullptr before.
    QWidget* tabContent(Tab tab) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolBar* buildToolbar();
    QWidget* buildSettingsColumn();
    QWidget* buildRight();
    QWidget* buildDesigned();
    void unitSystemChanged(UnitSystem units);
    void refresh();
    void refreshRoles();
    QWidget* makeTab(Tab tab);
    void refreshTab(Tab tab);
    void showExportOutcome(const std::optional<QString>& failure);
    void runExport(int item);

    HeatExchangerModel& m_model;
    PageFrame* m_frame = nullptr;
    CycleModel& m_cycle;
    UnitSystem m_units;

    QToolBar* m_toolbar = nullptr;
    QMenu* m_exportMenu = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_designAll = nullptr;

    LoopPanel* m_loop = nullptr;
    HXSettingsForm* m_form = nullptr;
    QStackedWidget* m_right = nullptr;
    QWidget* m_noCycle = nullptr;
    QWidget* m_designingAll = nullptr;
    QWidget* m_rolesPane = nullptr;
    QHBoxLayout* m_roleRow = nullptr;
    QButtonGroup* m_roleGroup = nullptr;
    QLabel* m_exportMessage = nullptr;
    QWidget* m_designed = nullptr;
    QWidget* m_designingRole = nullptr;
    HeaderKPIs* m_kpis = nullptr;
    PageTabs* m_tabs = nullptr;
    TQView* m_tq = nullptr;
    LocalView* m_local = nullptr;
    QTableWidget* m_sizing = nullptr;
    RotorModelView* m_model3D = nullptr;
    QVBoxLayout* m_warnings = nullptr;
    ChecksTable* m_checks = nullptr;
    AllUnitsView* m_all = nullptr;
    HXSheetTab* m_sheet = nullptr;
};
