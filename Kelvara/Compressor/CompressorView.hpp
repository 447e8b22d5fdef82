#pragma once
// The compressor page: the input form in a fixed column on the left, the
// results on the right (error line, then the key figures with the nine
// result tabs, "Designing…", or the empty-state panel) and the page's
// toolbar (Export, Design on Ctrl+Return, Units). Showing the page without
// a design designs: the cycle's duty when a cycle is solved, the inputs as
// they stand otherwise (and after a failed design, so typed values stay).
// Tabs are made when first shown and brought up to date when shown again.
#include "EngineeringUnits/UnitSystem.hpp"
#include "Kelvara/Common/PageFrameDesignRules.hpp"

#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <string_view>

class ChecksTable;
class CompressorInputForm;
class CompressorKPIs;
class CompressorLossesView;
class CompressorMapView;
class CompressorModel;
class CompressorSectionView;
class CompressorSheetTab;
class CompressorStationTable;
class CycleModel;
class GeometryTable;
class ImpellerTab;
class NearCriticalView;
class PageFrame;
class PageTabs;
class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;

class CompressorView : public QWidget {
    Q_OBJECT
public:
    enum class Tab { overview, impeller, map, losses, stations, nearCritical, dims, checks, sheet };
    static constexpr std::array<Tab, 9> allTabs{Tab::overview, Tab::impeller,     Tab::map,  Tab::losses, Tab::stations,
                                                Tab::nearCritical, Tab::dims, Tab::checks, Tab::sheet};
    // The title, also the tab's identity.
    static QString title(Tab tab);
    static std::optional<Tab> tabFromTitle(const QString& title);

    static inline const QString pageTitle = QStringLiteral("Compressor");
    static inline const QString emptyTitle = QStringLiteral("No compressor designed yet");
    // Names the primary shortcut as this platform writes it.
    static QString emptyDescription();
    static inline const QString designingText = QStringLiteral("Designing…");
    static constexpr int inputsColumnWidth = 345;

    // The export menu's items, in order; the divider stands after the third.
    static constexpr std::array<std::string_view, 6> exportItems{
        "Datasheet (PDF)…", "Design values and map (CSV)…", "Meridional sketch (DXF)…",
        "Impeller image (PNG)…", "Impeller 3-D model (STEP)…", "Impeller 3-D model (STL)…"};

    // What the results area shows besides the error line.
    using State = DesignPage::State;

    CompressorView(CompressorModel& model, CycleModel& cycle, QWidget* parent = nullptr);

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

    CompressorInputForm* inputForm() const { return m_form; }
    QScrollArea* inputsColumn() const { return m_inputsColumn; }
    QWidget* errorLine() const;
    QLabel* errorText() const;
    QLabel* exportMessage() const { return m_exportMessage; }
    QWidget* designedArea() const { return m_designed; }
    QWidget* designingArea() const { return m_designing; }
    QWidget* emptyArea() const { return m_empty; }
    CompressorKPIs* keyFigures() const { return m_kpis; }
    // The content of a tab once it has been shown; nullptr before.
    QWidget* tabContent(Tab tab) const;

    // Runs export item `item` (0 … 5) on the design shown now.
    void runExport(int item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolBar* buildToolbar();
    QScrollArea* buildInputsColumn();
    QWidget* buildResults();
    QWidget* buildDesigned();
    void unitSystemChanged(UnitSystem units);
    void refreshState();
    void refreshRunning();
    void refreshError();
    void designChanged();
    void refreshKeyFigures();
    QWidget* makeTab(Tab tab);
    void refreshTab(Tab tab);

    CompressorModel& m_model;
    PageFrame* m_frame = nullptr;
    CycleModel& m_cycle;
    UnitSystem m_units;
    std::optional<CompressorDesign> m_shown;  // the design the tabs were last told of

    QToolBar* m_toolbar = nullptr;
    QToolButton* m_exportButton = nullptr;
    QMenu* m_exportMenu = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_designAction = nullptr;

    QScrollArea* m_inputsColumn = nullptr;
    CompressorInputForm* m_form = nullptr;
    QLabel* m_exportMessage = nullptr;
    QWidget* m_designed = nullptr;
    QWidget* m_designing = nullptr;
    QWidget* m_empty = nullptr;
    CompressorKPIs* m_kpis = nullptr;
    PageTabs* m_tabs = nullptr;

    CompressorSectionView* m_section = nullptr;
    ImpellerTab* m_impeller = nullptr;
    CompressorMapView* m_map = nullptr;
    CompressorLossesView* m_losses = nullptr;
    CompressorStationTable* m_stations = nullptr;
    NearCriticalView* m_nearCritical = nullptr;
    GeometryTable* m_dims = nullptr;
    ChecksTable* m_checks = nullptr;
    CompressorSheetTab* m_sheet = nullptr;
};
