#pragma once
// The expander page: the input form in a fixed column on the left, the
// results on the right (error line, then the key figures with the nine
// result tabs, "Designing…", or the empty-state panel) and the page's
// toolbar (Export, Design on Ctrl+Return, Units). Showing the page without
// a design designs: the cycle's duty when a cycle is solved, the inputs as
// they stand otherwise (and after a failed design, so typed values stay).
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Common/PageFrameDesignRules.hpp"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class CompareView;
class CycleModel;
class DatasheetTab;
class ExpanderInputForm;
class GeometryTable;
class HeaderKPIs;
class LossesView;
class MechanicalTable;
class BaljeView;
class PageFrame;
class PageTabs;
class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;
class RotorTab;
class SectionTab;
class StationTable;
class TurbineModel;

class ExpanderView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { overview, rotor, balje, losses, stations, geometry, mechanical, compare, datasheet };
    static constexpr std::array<Tab, 9> allTabs{Tab::overview, Tab::rotor,      Tab::balje,   Tab::losses,   Tab::stations,
                                                Tab::geometry, Tab::mechanical, Tab::compare, Tab::datasheet};
    static QString title(Tab tab);
    static std::optional<Tab> tabFromTitle(const QString& title);

    static inline const QString pageTitle = QStringLiteral("Expander (Turbine)");
    static inline const QString emptyTitle = QStringLiteral("No turbine designed yet");
    // Names the primary shortcut as this platform writes it.
    static QString emptyDescription();
    static inline const QString designingText = QStringLiteral("Designing…");
    static constexpr int inputsColumnWidth = 345;

    // What the results area shows besides the error line.
    using State = DesignPage::State;

    ExpanderView(TurbineModel& model, CycleModel& cycle, QWidget* parent = nullptr);

    UnitSystem units() const { return m_units; }
    State state() const;
    Tab tab() const;
    void setTab(Tab tab);

    // The rule run each time the page comes into view.
    void applyDutyRule();

    QToolBar* toolbar() const { return m_toolbar; }
    QToolButton* exportButton() const { return m_exportButton; }
    QMenu* exportMenu() const { return m_exportMenu; }
    QAction* exportAction() const { return m_exportAction; }  // the menu's place in the toolbar
    QAction* designAction() const { return m_designAction; }
    QAbstractButton* unitsSegment(UnitSystem units) const;
    QAbstractButton* tabButton(Tab tab) const;

    ExpanderInputForm* inputForm() const { return m_form; }
    QScrollArea* inputsColumn() const { return m_inputsColumn; }
    QLabel* errorText() const;
    QWidget* errorLine() const;
    QLabel* exportMessage() const { return m_exportMessage; }
    QWidget* designedArea() const { return m_designed; }
    QWidget* designingArea() const { return m_designing; }
    QWidget* emptyArea() const { return m_empty; }
    HeaderKPIs* keyFigures() const { return m_kpis; }
    // The content of a tab once it has been shown; nullptr before.
    QWidget* tabContent(Tab tab) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolBar* buildToolbar();
    QScrollArea* buildInputsColumn();
    QWidget* buildResults();
    QWidget* buildDesigned();
    void runExport(int item);
    void unitSystemChanged(UnitSystem units);
    void refreshState();
    void refreshRunning();
    void refreshError();
    void designChanged();
    void refreshKeyFigures();
    QWidget* makeTab(Tab tab);
    void refreshTab(Tab tab);

    TurbineModel& m_model;
    PageFrame* m_frame = nullptr;
    CycleModel& m_cycle;
    UnitSystem m_units;

    QToolBar* m_toolbar = nullptr;
    QToolButton* m_exportButton = nullptr;
    QMenu* m_exportMenu = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_designAction = nullptr;

    QScrollArea* m_inputsColumn = nullptr;
    ExpanderInputForm* m_form = nullptr;
    QLabel* m_exportMessage = nullptr;
    QWidget* m_designed = nullptr;
    QWidget* m_designing = nullptr;
    QWidget* m_empty = nullptr;
    HeaderKPIs* m_kpis = nullptr;
    PageTabs* m_tabs = nullptr;

    SectionTab* m_section = nullptr;
    RotorTab* m_rotor = nullptr;
    BaljeView* m_balje = nullptr;
    LossesView* m_losses = nullptr;
    StationTable* m_stations = nullptr;
    GeometryTable* m_geometry = nullptr;
    MechanicalTable* m_mechanical = nullptr;
    CompareView* m_compare = nullptr;
    DatasheetTab* m_datasheet = nullptr;
};
