#pragma once
// The one current cycle, shared by reference by every page: what the user
// enters on the Brayton cycle page (the cycle inputs and the heat-source
// choices around them), the solved cycle with its T–s path, the plant data
// derived from it, the message of the last failed calculation and the
// parameter sweep. Created by the main window and owned by it for the life of
// the window.
//
// Lives on the GUI thread; every read and store happens there. Background
// work (the cycle solve, the path, the sweep solves) gets copies of plain
// records and never touches the model; its results are stored back on the GUI
// thread.
//
// Change signals. The properties of plain values (heat-source fields, flags,
// numbers, texts, firedSpec, plantOptions, the sweep settings) signal only
// when the stored value really changes (numbers compare numerically, so a NaN
// always counts as a change). The record and list properties (inputs,
// results, path, plant, pid, sweep) signal on every store. Side effects are
// separate from signals: every store of results re-links the plant options
// and rebuilds the plant; every store into plantOptions rebuilds the plant.
#include "BraytonCycle/Combustion.hpp"
#include "BraytonCycle/CycleInputs.hpp"
#include "BraytonCycle/CycleResults.hpp"
#include "Kelvara/Common/LatestRun.hpp"
#include "Kelvara/Cycle/CyclePath.hpp"
#include "PlantDesign/PIDDrawing.hpp"
#include "PlantDesign/PlantOptions.hpp"
#include "PlantDesign/RunParameters.hpp"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a heat-source fluid is given when no burner is used. The raw value is
// the display title and what project files store.
enum class HeatMode { flow, available };

inline constexpr std::array<HeatMode, 2> allHeatModes{HeatMode::flow, HeatMode::available};

// "Heat-source flow rate", "Available heat".
std::string_view rawValue(HeatMode mode);
// Exactly one of the raw values; anything else gives no value.
std::optional<HeatMode> heatModeFromRaw(std::string_view text);

// The input varied by the parameter sweep. The raw value is the display title.
enum class SweepVariable { heatSourceTemperature, coolingTemperature, maxPressure };

inline constexpr std::array<SweepVariable, 3> allSweepVariables{
    SweepVariable::heatSourceTemperature, SweepVariable::coolingTemperature, SweepVariable::maxPressure};

// "Heat-source temperature", "Cooling temperature", "Maximum pressure".
std::string_view rawValue(SweepVariable variable);
std::optional<SweepVariable> sweepVariableFromRaw(std::string_view text);

// One solved point of the parameter sweep.
struct SweepPoint {
    int id = 0;            // index of the point's value in the row of sweep values, from 0
    double x = 0;          // value of the swept input, K or Pa
    double W_net = 0;      // W
    double efficiency = 0; // fraction, as in the results
    double P_hi = 0;       // Pa
    double P_lo = 0;       // Pa

    bool operator==(const SweepPoint&) const = default;
};

// Who asks for a calculation. The user's own request (Calculate, Return in a
// number field) is ignored while a calculation runs; a request that follows a
// replacement of the inputs by the program (a loaded project revision, a
// library starting point) is kept and runs once more when the current
// calculation ends, so the results shown always belong to the inputs shown.
enum class CalculationRequest { user, program };

// Project records (Kelvara/Common/ProjectRecords.hpp).
struct CycleUIState;
struct CyclePreset;
struct ProjectRevision;

class CycleModel final : public QObject {
    Q_OBJECT
public:
    using ComponentVolumes = std::map<std::string, std::vector<double>>;

    // 20 000 lb/h, the heat-source flow of the built-in example.
    static constexpr double defaultHotFlow = 2.5199576111111113;

    // Starts with the built-in example inputs, no results, no path, no plant
    // data, no message, default plant options and the default sweep settings.
    explicit CycleModel(QObject* parent = nullptr);
    ~CycleModel() override;

    // ---- Inputs and heat-source choices -----------------------------------

    // The cycle inputs as edited. Its heatSource, T_hot_return and
    // firedHeater are replaced by effectiveInputs before every solve.
    const CycleInputs& inputs() const { return m_inputs; }
    void setInputs(const CycleInputs& inputs);
    // Edits a copy of the inputs in place and stores it (one store, one signal).
    void updateInputs(const std::function<void(CycleInputs&)>& edit);

    HeatMode heatMode() const { return m_heatMode; }
    void setHeatMode(HeatMode mode);
    // kg/s, heat-source fluid flow in flow mode.
    double hotFlow() const { return m_hotFlow; }
    void setHotFlow(double flow);
    // W, heat offered by the heat source in available-heat mode.
    double availableHeat() const { return m_availableHeat; }
    void setAvailableHeat(double heat);
    // In flow mode, also hold the heat-source return temperature.
    bool useReturnTemperature() const { return m_useReturnTemperature; }
    void setUseReturnTemperature(bool use);
    // A natural-gas burner fires the CO₂ heater instead of a heat-source fluid.
    bool useFiredHeater() const { return m_useFiredHeater; }
    void setUseFiredHeater(bool use);
    const FiredHeaterSpec& firedSpec() const { return m_firedSpec; }
    void setFiredSpec(const FiredHeaterSpec& burnerSettings);
    // W, fuel heat input of the burner.
    double fuelInput() const { return m_fuelInput; }
    void setFuelInput(double heat);
    // K, heat-source return temperature.
    double returnTemperature() const { return m_returnTemperature; }
    void setReturnTemperature(double temperature);

    // The solver inputs: `inputs` with its heat source, return temperature
    // and fired heater completed from the heat-source choices. Burner on:
    // available heat of fuelInput, no return temperature, firedSpec. Otherwise
    // a flow of hotFlow or available heat of availableHeat by heatMode, the
    // return temperature in available-heat mode or when useReturnTemperature
    // is on, and no fired heater.
    CycleInputs effectiveInputs() const;

    // Resets the page to the built-in example: inputs, flow mode at the
    // example's flow without return temperature; no results, path, sweep or
    // message. The burner settings, fuel input, available heat, return
    // temperature, plant options, sweep settings and running flags stay.
    void loadExample();

    // ---- Project revisions (CycleModelProjects.cpp) -------------------------

    // The page's heat-source settings as a revision stores them.
    CycleUIState uiState() const;

    // Puts a stored revision on the page: its inputs without the fired heater
    // (the page holds that in useFiredHeater and firedSpec), its heat-source
    // settings ("Available heat" gives the available-heat mode, every other
    // text the flow mode), no results; then solves. A solve already running
    // is followed by one of the loaded inputs.
    void loadRevision(const ProjectRevision& revision);

    // Seeds the page from a library entry's starting point: the project name
    // "<entryName> (from the component library)", layout, pressure, machine
    // and drivetrain efficiencies (absent loss terms give 0 kW and 100 %),
    // the cooling inlet from the compressor inlet, and the heat input as a
    // fired heater or as available heat; no results; then solves. Each field
    // is stored, and signals, on its own; a solve already running is followed
    // by one of the applied inputs.
    void applyPreset(const CyclePreset& preset, const QString& entryName);

    // ---- Calculation --------------------------------------------------------

    // Solves effectiveInputs() in the background with the comparison against
    // another layout on; returns at once. While it runs, `running` is true
    // and the previous results stay visible. On success the results (with
    // the plant rebuilt from them), the path and running = false are stored
    // in one GUI-thread turn; on failure results and path are cleared and
    // errorMessage holds the error's description, the inputs untouched.
    // See CalculationRequest for a request that arrives while one runs.
    void calculate(CalculationRequest request = CalculationRequest::user);

    // A calculation is in progress.
    bool running() const { return m_calculation.running(); }
    // Description of the error of the last failed calculation; cleared when
    // a calculation starts.
    const std::optional<std::string>& errorMessage() const { return m_calculation.error(); }
    // The same error with its numbers in `units`.
    std::optional<std::string> errorMessage(UnitSystem units) const
    {
        const std::optional<std::string>& si = errorMessage();
        if (!si || m_errorInUnits.text(UnitSystem::si) != *si) return si;
        return m_errorInUnits.text(units);
    }

    // ---- Solved cycle -------------------------------------------------------

    // The current solved cycle; none before the first calculation and after a
    // failed one.
    const std::optional<CycleResults>& results() const { return m_results; }
    bool hasResults() const { return m_results.has_value(); }
    // Stores new results (or none) for other pages that solve the cycle
    // themselves: re-links the plant options, rebuilds the plant, then
    // signals resultsChanged (listeners see the plant of the new results).
    void setResults(std::optional<CycleResults> results);

    // Cycle link key of the current results; empty when there are none.
    std::string resultsLinkKey() const;

    // T–s path of the current results; empty without results.
    const std::vector<PathPoint>& path() const { return m_path; }
    void setPath(std::vector<PathPoint> path);

    // The path of any solved cycle (see buildPath in CyclePath.hpp).
    static std::vector<PathPoint> buildPath(const CycleResults& results) { return ::buildPath(results); }

    // ---- Plant data ---------------------------------------------------------

    // Plant-design settings with the exchanger volumes and inventory-control
    // values other pages push in.
    const PlantOptions& plantOptions() const { return m_plantOptions; }
    // Stores a whole options value: signals only when it differs, rebuilds
    // the plant in either case.
    void setPlantOptions(const PlantOptions& options);
    // Edits fields of the options in place (the design-basis editor): always
    // signals and rebuilds.
    void updatePlantOptions(const std::function<void(PlantOptions&)>& edit);

    // Key of the cycle the exchanger volumes and inventory values in the
    // plant options belong to.
    const std::string& plantLinkKey() const { return m_plantLinkKey; }

    // Run parameters and P&ID of the current results and plant options; both
    // absent without results.
    const std::optional<RunParameters>& plant() const { return m_plant; }
    const std::optional<PIDDrawing>& pid() const { return m_pid; }

    // Stores the exchanger CO₂-side volumes (m³ by equipment tag "E-101" to
    // "E-104") unless they equal the stored ones (a NaN entry never does),
    // then rebuilds the plant.
    void setComponentVolumes(const ComponentVolumes& volumes);
    // Stores the storage-tank mass (kg) and the load of the inventory duty
    // unless both equal the stored pair; both are stored, each with a rebuild.
    void setInventoryControl(std::optional<double> mass, std::optional<double> load);
    // The fired heater design's coil metal temperature (K) for the plant's
    // E-101, absent without a fired heater design.
    void setHeaterMetalTemperature(std::optional<double> temperature);

    // ---- Parameter sweep ----------------------------------------------------

    SweepVariable sweepVariable() const { return m_sweepVariable; }
    void setSweepVariable(SweepVariable variable);
    // First and last sweep value, K or Pa by the variable.
    double sweepFrom() const { return m_sweepFrom; }
    void setSweepFrom(double value);
    double sweepTo() const { return m_sweepTo; }
    void setSweepTo(double value);
    // Number of sweep points asked for; fewer than 3 sweeps the two ends.
    int sweepSteps() const { return m_sweepSteps; }
    void setSweepSteps(int steps);

    // Solved sweep points, in the order solved.
    const std::vector<SweepPoint>& sweep() const { return m_sweep; }
    bool sweepRunning() const { return m_sweepSolve.running(); }
    // Share of the sweep values already tried, 0 to 1.
    double sweepProgress() const { return m_sweepProgress; }

    // Solves the cycle for each sweep value in the background, one after the
    // other, filling `sweep` as points arrive; a second request while a
    // sweep runs is ignored.
    void runSweep();

signals:
    void inputsChanged();
    void heatModeChanged();
    void hotFlowChanged();
    void availableHeatChanged();
    void useReturnTemperatureChanged();
    void useFiredHeaterChanged();
    void firedSpecChanged();
    void fuelInputChanged();
    void returnTemperatureChanged();
    // After every store of results, once the plant options are re-linked and
    // the plant rebuilt.
    void resultsChanged();
    void plantLinkKeyChanged();
    void pathChanged();
    void plantOptionsChanged();
    void plantChanged();
    void pidChanged();
    void errorMessageChanged();
    void runningChanged();
    void sweepVariableChanged();
    void sweepFromChanged();
    void sweepToChanged();
    void sweepStepsChanged();
    void sweepChanged();
    void sweepRunningChanged();
    void sweepProgressChanged();

private:
    struct CalculationOutcome;
    // State of a sweep under way; defined beside runSweep.
    struct SweepRun;

    void startCalculation();
    void finishCalculation(const CalculationOutcome& outcome);

    // Run after every store of results: a new cycle identity empties the
    // exchanger volumes and inventory-control values of the old one.
    void resultsDidChange();
    void rebuildPlant();

    void setPlantLinkKey(const std::string& key);
    void setPlant(std::optional<RunParameters> plant);
    void setPid(std::optional<PIDDrawing> pid);
    void setErrorMessage(std::optional<std::string> message);

    void setSweep(std::vector<SweepPoint> sweep);
    void appendSweepPoint(const SweepPoint& point);
    void setSweepProgress(double progress);

    CycleInputs m_inputs;
    HeatMode m_heatMode = HeatMode::flow;
    double m_hotFlow = defaultHotFlow;
    double m_availableHeat = 1e6;
    bool m_useReturnTemperature = false;
    bool m_useFiredHeater = false;
    FiredHeaterSpec m_firedSpec;
    double m_fuelInput = 1.5e6;
    double m_returnTemperature = 423.15;
    std::optional<CycleResults> m_results;
    UnitMessage m_errorInUnits; // of the last failed calculation
    std::string m_plantLinkKey;
    std::vector<PathPoint> m_path;
    PlantOptions m_plantOptions;
    std::optional<RunParameters> m_plant;
    std::optional<PIDDrawing> m_pid;
    SweepVariable m_sweepVariable = SweepVariable::heatSourceTemperature;
    double m_sweepFrom = 533.15;
    double m_sweepTo = 643.15;
    int m_sweepSteps = 6;
    std::vector<SweepPoint> m_sweep;
    double m_sweepProgress = 0;

    // Only the newest calculation may store its outcome.
    LatestRun<CalculationOutcome, std::string> m_calculation{this};
    // A program request arrived while a calculation ran.
    bool m_calculationQueued = false;

    std::shared_ptr<SweepRun> m_sweepRun;
    // The sweep's point being solved; the sweep runs while one is.
    LatestRun<std::optional<CycleResults>> m_sweepSolve{this};
};
