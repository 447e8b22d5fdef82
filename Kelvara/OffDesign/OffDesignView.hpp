#pragma once
// The off-design page: the conditions panel on the left (the plant fixed at
// the design point, the heat source or burner, cooling and controls, the
// solve and reset buttons), and on the right the message lines and either
// the "No cycle yet" placeholder, the building indicator or the six tabs (a
// tab's body is built when it is shown after its study changed); the
// toolbar with "Export CSV", "Rebuild from cycle" and the "Units" picker.
//
// A thin view over the shared off-design model: it keeps only its unit
// system and the selected tab. The model is rebuilt from the cycle when the
// page comes into view with no basis or a stale one, on "Rebuild from
// cycle" and on every choice of the shaft arrangement, never otherwise.
#include "EngineeringUnits/UnitSystem.hpp"
#include "OffDesign/OffDesignRecords.hpp"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class CompressorModel;
class CycleModel;
class NumberRow;
class OffDesignModel;
class PageFrame;
class PageTabs;
class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;

class OffDesignView : public QWidget {
    Q_OBJECT
public:
    // The six tabs, in the order of the tab bar; the raw value is the title.
    enum class Tab { point, partLoad, sweeps, envelope, map, method };
    static constexpr std::array<Tab, 6> allTabs{Tab::point, Tab::partLoad, Tab::sweeps,
                                                Tab::envelope, Tab::map, Tab::method};
    // "Operating point", "Part load", "Sweeps", "Envelope", "Compressor map", "Method".
    static QString title(Tab tab);
    static std::optional<Tab> tabFromTitle(const QString& title);

    // What the right side shows below its message lines.
    enum class Area { noCycle, building, empty, tabs };

    static inline const QString pageTitle = QStringLiteral("Off-Design");
    static inline const QString buildingText =
        QStringLiteral("Building the plant model: compressor map and exchanger conductances…");
    static inline const QString cycleChangedText = QStringLiteral("The cycle changed: press Rebuild from cycle.");
    static constexpr int panelWidth = 345;

    OffDesignView(OffDesignModel& model, CycleModel& cycle, CompressorModel& compressor, QWidget* parent = nullptr);

    UnitSystem units() const { return m_units; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    Area area() const;

    OffDesignModel& model() const { return m_model; }

    QToolBar* toolbar() const { return m_toolbar; }
    QAction* exportAction() const { return m_export; }
    QAction* rebuildAction() const { return m_rebuild; }
    QAction* solveAction() const { return m_solveAction; }
    QAbstractButton* unitsSegment(UnitSystem units) const;
    QAbstractButton* tabSegment(Tab tab) const;

    QScrollArea* conditionsPanel() const { return m_panel; }
    // The number row of the panel with this label; null when none is shown.
    NumberRow* row(const QString& label) const;
    std::vector<NumberRow*> rows() const;
    QCheckBox* toggle(const QString& label) const;
    QComboBox* shaftsPicker() const { return m_shaftsPicker; }
    QPushButton* solveButton() const { return m_solveButton; }
    QPushButton* resetButton() const { return m_resetButton; }
    // The texts of the panel's captions and box titles, top to bottom.
    QStringList panelTexts() const;

    QLabel* errorText() const;
    QWidget* errorLine() const;
    // The message of a failed CSV save; hidden while empty.
    QLabel* saveMessage() const { return m_saveMessage; }
    // The content of a tab (its host widget inside the tab's scroll area).
    QWidget* tabContent(Tab tab) const;

    // The CSV export as the toolbar runs it.
    void exportCsv();

    // Hands the loop sections of the cycle's plant to the model for the tank
    // duty of inventory control and pushes a duty found into the plant
    // options. Runs when a comparison ends and when the plant's loop volume
    // changes; a volume change caused by its own push runs it once more
    // afterwards, and that run asks for no further one.
    void updateInventoryAndTank();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolBar* buildToolbar();
    QWidget* buildRightSide();
    void rebuildFromCycle();
    void rebuildPanel();
    void refreshRows();
    void refreshRunState();
    void refreshArea();
    void refreshToolbar();
    void refreshError();
    // Puts a new body into a tab in place of its old one.
    void setTabBody(Tab tab, QWidget* body);
    // Builds the body of a tab from the model (the tabs call it for the tab
    // shown when it is stale).
    void refreshTab(Tab tab);
    void schedulePartLoadTab();
    void scheduleSweepsTab();
    void plantChanged();
    void runInventoryUpdate();
    void unitSystemChanged(UnitSystem units);
    QGroupBox* box(const QString& title);
    enum class RowKind { temperature, percent, pressure, pressureDrop };
    NumberRow* addRow(QVBoxLayout* layout, const QString& label, RowKind kind, double OffDesignCondition::*field,
                      double fallback);
    QCheckBox* addToggle(QVBoxLayout* layout, const QString& label, bool OffDesignCondition::*field);

    OffDesignModel& m_model;
    PageFrame* m_frame = nullptr;
    CycleModel& m_cycle;
    CompressorModel& m_compressor;
    UnitSystem m_units;
    Tab m_tab = Tab::point;

    QToolBar* m_toolbar = nullptr;
    QAction* m_export = nullptr;
    QAction* m_rebuild = nullptr;
    QAction* m_solveAction = nullptr;

    QScrollArea* m_panel = nullptr;
    QWidget* m_panelContent = nullptr;
    std::vector<NumberRow*> m_rows;
    std::vector<QWidget*> m_holdTurbineRows;   // shown while the turbine inlet is limited
    std::vector<QWidget*> m_holdInletRows;     // shown while the compressor inlet is held
    std::vector<QWidget*> m_freeCoolingRows;   // shown while it is not
    std::vector<QCheckBox*> m_toggles;
    QComboBox* m_shaftsPicker = nullptr;
    QPushButton* m_solveButton = nullptr;
    QPushButton* m_resetButton = nullptr;

    QLabel* m_saveMessage = nullptr;
    QStackedWidget* m_area = nullptr;
    PageTabs* m_tabs = nullptr;
    std::array<QWidget*, 6> m_tabHosts{};
    std::array<QWidget*, 6> m_tabContents{};
    std::array<QWidget*, 6> m_tabBodies{};
    bool m_partLoadTabScheduled = false;
    bool m_sweepsTabScheduled = false;
    double m_seenLoopVolume = 0;
    bool m_updatingInventory = false;
    bool m_inventoryAgain = false;
};
