#pragma once
// The P&ID page, "P&ID and Run Parameters": the drawn P&ID and nine tabs of
// plant tables, inventory, operating sequences and the design-basis editor,
// all derived by the shared cycle model from the current solved cycle; the
// toolbar exports the drawing as a one-page PDF and as SVG. Without a solved
// cycle the page shows a placeholder. Only the Basis tab writes, into the
// cycle model's plant options.
#include "EngineeringUnits/UnitSystem.hpp"
#include "PlantDesign/PIDDrawing.hpp"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

class BasisView;
class CycleModel;
class InventoryView;
class PIDCanvas;
class PlantTableView;
class PageFrame;
class PageTabs;
class QAbstractButton;
class QAction;
class QLabel;
class QScrollArea;
class QToolBar;
class SequencesView;
class ValvesAndLoops;

class PIDView : public QWidget {
    Q_OBJECT
public:
    // The tabs in picker order; the raw value is the segment label.
    enum class PIDTab { pid, equipment, lines, instruments, alarms, relief, valves, inventory, sequences, basis };
    static constexpr std::array<PIDTab, 10> allTabs{PIDTab::pid,       PIDTab::equipment, PIDTab::lines,
                                                    PIDTab::instruments, PIDTab::alarms,  PIDTab::relief,
                                                    PIDTab::valves,    PIDTab::inventory, PIDTab::sequences,
                                                    PIDTab::basis};
    static std::string_view rawValue(PIDTab tab);
    static std::optional<PIDTab> tabFromRaw(std::string_view text);

    static inline const QString pageTitle = QStringLiteral("P&ID and Run Parameters");
    static inline const QString placeholderTitle = QStringLiteral("No cycle solved yet");
    static inline const QString placeholderDescription = QStringLiteral(
        "Solve a cycle on the Brayton Cycle page; the P&ID, line list, instruments, alarms, relief, inventory "
        "and sequences are generated from it.");
    static inline const QString pdfFileName = QStringLiteral("Kelvara-PID.pdf");
    static inline const QString svgFileName = QStringLiteral("Kelvara-PID.svg");
    // Width of the drawing on the P&ID tab; its height follows the sheet.
    static constexpr int canvasWidth = 1500;

    explicit PIDView(CycleModel& model, QWidget* parent = nullptr);

    UnitSystem units() const { return m_units; }

    PIDTab tab() const { return m_tab; }
    void setTab(PIDTab tab);

    // Writes the drawing as one page of width × height points with the
    // canvas at scale 1; false with the reason when the file cannot be written.
    static bool writePDF(const PIDDrawing& drawing, const QString& path, QString* error = nullptr);
    // Writes exactly the drawing's SVG text, UTF-8, whole or not at all.
    static bool writeSVG(const PIDDrawing& drawing, const QString& path, QString* error = nullptr);
    // Ask for a file and write to it; a failure shows on the message line.
    void exportPDF(const PIDDrawing& drawing);
    void exportSVG(const PIDDrawing& drawing);

    QToolBar* toolbar() const { return m_toolbar; }
    QAction* exportPDFAction() const { return m_exportPDF; }
    QAction* exportSVGAction() const { return m_exportSVG; }
    QAbstractButton* unitsSegment(UnitSystem units) const;
    QAbstractButton* tabSegment(PIDTab tab) const;
    QLabel* messageLine() const { return m_message; }
    QWidget* placeholder() const { return m_placeholder; }
    // The page content (picker and tabs), hidden while the placeholder shows.
    QWidget* content() const { return m_content; }
    QWidget* tabWidget(PIDTab tab) const;

    PIDCanvas* canvas() const { return m_canvas; }
    PlantTableView* table(PIDTab tab) const;  // the five table tabs
    ValvesAndLoops* valvesAndLoops() const { return m_valves; }
    InventoryView* inventoryView() const { return m_inventory; }
    SequencesView* sequencesView() const { return m_sequences; }
    BasisView* basisView() const { return m_basis; }

private:
    QToolBar* buildToolbar();
    QWidget* buildContent();
    QWidget* buildPlaceholder();
    void scheduleRefresh();
    void refresh();
    // A plant and its drawing for solved cycle results.
    bool available() const;
    void showMessage(const QString& message);
    void exportTo(const QString& suggested, const QString& filter,
                  const std::function<bool(const QString&, QString*)>& write);

    CycleModel& m_model;
    PageFrame* m_frame = nullptr;
    UnitSystem m_units;
    PIDTab m_tab = PIDTab::pid;
    bool m_refreshScheduled = false;

    QToolBar* m_toolbar = nullptr;
    QAction* m_exportPDF = nullptr;
    QAction* m_exportSVG = nullptr;
    QAction* m_exportSeparator = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_content = nullptr;
    PageTabs* m_tabs = nullptr;
    std::array<QWidget*, 10> m_tabPages{};
    QScrollArea* m_canvasScroll = nullptr;
    PIDCanvas* m_canvas = nullptr;
    std::array<PlantTableView*, 5> m_tables{};
    ValvesAndLoops* m_valves = nullptr;
    InventoryView* m_inventory = nullptr;
    SequencesView* m_sequences = nullptr;
    BasisView* m_basis = nullptr;
};
