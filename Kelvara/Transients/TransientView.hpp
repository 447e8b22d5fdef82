#pragma once
// The transients page: a control panel (case, plant, control, trips,
// exchanger metal, Run) beside the result area (no cycle, building,
// simulating, the result with its summary, sequence of events and seven
// time charts, or no run yet).
//
// The page keeps no state of its own beyond what it shows: the settings and
// results live in the transient model, the plant model in the off-design
// model, which this page keeps current for the shown cycle. A rebuild of the
// plant model for a changed cycle clears the stored transient results, so a
// result never belongs to an older cycle.
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"
#include "OffDesign/TransientRecords.hpp"
#include "PlantDesign/RunParameters.hpp"

#include "Kelvara/Transients/TransientModel.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CompressorModel;
class CycleModel;
class NumberRow;
class OffDesignModel;
class PageFrame;
class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TransientChart;

class TransientView : public QWidget {
    Q_OBJECT
public:
    static inline const QString pageTitle = QStringLiteral("Transients");
    static inline const QString csvName = QStringLiteral("Kelvara-transient.csv");

    // The right-hand area, by precedence.
    enum class ResultState { noCycle, building, simulating, result, noRun };

    TransientView(TransientModel& model, OffDesignModel& offDesign, CycleModel& cycle, CompressorModel& compressor,
                  QWidget* parent = nullptr);
    ~TransientView() override;

    // Why the plant model cannot be run, or none (also without a plant model).
    static std::optional<QString> availabilityMessage(const OffDesignBasis* basis);
    std::optional<QString> availabilityMessage() const;
    // The loop sections of the plant inventory, in stored order; empty
    // without plant data.
    static TransientModel::Sections plantVolumes(const std::optional<RunParameters>& plant);
    TransientModel::Sections plantVolumes() const;
    // "Recuperated cycle, … kW net; … / … bar; CO₂ … kg/s; loop CO₂ … kg."
    static QString plantSummary(const OffDesignBasis& basis, const std::optional<RunParameters>& plant,
                                UnitSystem units = UnitSystem::si);
    // A picker row: the title, and "  ✓" when a result of the case is stored.
    static QString caseTitle(TransientScenario scenario, bool stored);

    // Run is possible: no run going, no plant-model build going, a plant
    // model that the transient model handles.
    bool runEnabled() const;
    ResultState resultState() const;

    // Keeps the plant model current for the shown cycle; a rebuild clears
    // the stored transient results.
    void ensurePlantModel();
    void runScenario();
    void resetSettings();
    void exportCSV();

    // The message line of a failed export; empty when none is shown.
    QString exportMessage() const;
    // The shown result's charts (empty while no result is shown).
    const std::vector<TransientChart*>& charts() const { return m_charts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildToolbar();
    QScrollArea* buildControlPanel();
    QWidget* buildResultArea();
    QWidget* group(const QString& title, QVBoxLayout*& content);
    // A settings row; `read` and `write` deal in the stored value. With a
    // `usQuantity` the row shows that kind's US customary unit (followed by
    // `usSuffix`) in US customary and `unit` with the stored value in SI.
    NumberRow* numberRow(const QString& label, const QString& unit, std::function<double(const TransientSettings&)> read,
                         std::function<void(TransientSettings&, double)> write,
                         std::optional<Quantity> usQuantity = std::nullopt, const QString& usSuffix = QString());

    void cycleResultsChanged();
    void refreshCasePicker();
    void refreshPlant();
    void refreshRunState();
    void refreshSettings();
    void refreshErrorLine();
    void refreshResultState();
    void rebuildResultView();
    // The charts of the shown result in the present units and design power.
    void refreshCharts();

    TransientModel& m_model;
    PageFrame* m_frame = nullptr;
    OffDesignModel& m_offDesign;
    CycleModel& m_cycle;
    CompressorModel& m_compressor;

    std::string m_watchedKey;     // the cycle key last seen
    bool m_upkeepPending = false; // an upkeep was skipped because a build was running

    QAction* m_exportAction = nullptr;
    QAction* m_runAction = nullptr;
    QLabel* m_exportMessage = nullptr;

    QComboBox* m_casePicker = nullptr;
    QLabel* m_caseDescription = nullptr;
    QLabel* m_plantSummary = nullptr;
    QLabel* m_availability = nullptr;
    QLabel* m_buildingText = nullptr;
    QPushButton* m_buildButton = nullptr;
    QComboBox* m_loadFollowing = nullptr;
    std::vector<NumberRow*> m_rows;
    QPushButton* m_runButton = nullptr;
    QPushButton* m_resetButton = nullptr;

    QStackedWidget* m_states = nullptr;
    QLabel* m_simulatingText = nullptr;
    QScrollArea* m_resultScroll = nullptr;
    std::vector<TransientChart*> m_charts;
};
