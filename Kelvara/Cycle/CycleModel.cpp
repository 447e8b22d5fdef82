/*
 * Holds the current cycle's state and turns edits into results, passing each change on as a
 * signal. A solve takes a copy of the inputs from effectiveInputs, runs in the background and
 * comes back through finishCalculation, which stores either results and path or an error. Storing
 * results goes through resultsDidChange, which decides by link key whether the plant options still
 * fit, and ends in rebuildPlant for the run parameters and the drawing. Setters store before they
 * emit, so a listener reads the new value.
 */
#include "Kelvara/Cycle/CycleModel.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "Kelvara/Cycle/CycleLinkKey.hpp"
#include "PlantDesign/PIDLayout.hpp"
#include "PlantDesign/RunParameterDesign.hpp"


#include <exception>
#include <utility>

// Rewording one of these texts breaks the match with the text already stored in projects.
std::string_view rawValue(HeatMode mode)
{
    switch (mode) {
    case HeatMode::flow: return "Heat-source flow rate";
    case HeatMode::available: return "Available heat";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new mode lacks its case.
    return {};
}

// Searches through rawValue, so both directions share one set of texts. The match is exact:
// "available heat" with a small a gives no value. A new mode must also enter allHeatModes to be
// found.
std::optional<HeatMode> heatModeFromRaw(std::string_view text)
{
    for (HeatMode mode : allHeatModes) {
        if (rawValue(mode) == text) return mode;
    }
    return std::nullopt;
}

std::string_view rawValue(SweepVariable variable)
{
    switch (variable) {
    case SweepVariable::heatSourceTemperature: return "Heat-source temperature";
    case SweepVariable::coolingTemperature: return "Cooling temperature";
    case SweepVariable::maxPressure: return "Maximum pressure";
    }
    return {};
}

// Works as heatModeFromRaw does, over allSweepVariables.
std::optional<SweepVariable> sweepVariableFromRaw(std::string_view text)
{
    for (SweepVariable variable : allSweepVariables) {
        if (rawValue(variable) == text) return variable;
    }
    return std::nullopt;
}

// What one background calculation hands back to the GUI thread: the results
// with their path, or the error's description.
struct CycleModel::CalculationOutcome {
    // Empty means the calculation failed; finishCalculation decides by this alone.
    std::optional<CycleResults> results;
    std::vector<PathPoint> path;
    std::string errorMessage;
    UnitMessage errorInUnits;
};

namespace {

// Stores `value` and emits `changed` only when it differs from the stored one.
// Numbers compare with ==, so a NaN always counts as a change.
template <class T, class Signal>
void storeIfChanged(CycleModel* model, T& stored, const T& value, Signal changed)
{
    if (stored == value) return;
    stored = value;
    emit(model->*changed)();
}

} // namespace

CycleModel::CycleModel(QObject* parent)
    : QObject(parent)
    , m_inputs(CycleInputs::example())
{
    // The running and error states live in the two runners, not in fields of the model, so their
    // callbacks are turned into the model's signals here.
    m_calculation.onRunningChanged([this] { emit runningChanged(); });
    m_calculation.onErrorChanged([this] { emit errorMessageChanged(); });
    m_sweepSolve.onRunningChanged([this] { emit sweepRunningChanged(); });
}

// Defaulted here rather than in the header, where CalculationOutcome is only declared.
CycleModel::~CycleModel() = default;

// ---- Inputs and heat-source choices ---------------------------------------

void CycleModel::setInputs(const CycleInputs& inputs)
{
    m_inputs = inputs;
    emit inputsChanged();
}

void CycleModel::updateInputs(const std::function<void(CycleInputs&)>& edit)
{
    // If the edit throws, the stored inputs are untouched and nothing is signalled.
    CycleInputs edited = m_inputs;
    edit(edited);
    setInputs(edited);
}

void CycleModel::setHeatMode(HeatMode mode) { storeIfChanged(this, m_heatMode, mode, &CycleModel::heatModeChanged); }

void CycleModel::setHotFlow(double flow) { storeIfChanged(this, m_hotFlow, flow, &CycleModel::hotFlowChanged); }

void CycleModel::setAvailableHeat(double heat)
{
    storeIfChanged(this, m_availableHeat, heat, &CycleModel::availableHeatChanged);
}

void CycleModel::setUseReturnTemperature(bool use)
{
    storeIfChanged(this, m_useReturnTemperature, use, &CycleModel::useReturnTemperatureChanged);
}

void CycleModel::setUseFiredHeater(bool use)
{
    storeIfChanged(this, m_useFiredHeater, use, &CycleModel::useFiredHeaterChanged);
}

void CycleModel::setFiredSpec(const FiredHeaterSpec& burnerSettings)
{
    storeIfChanged(this, m_firedSpec, burnerSettings, &CycleModel::firedSpecChanged);
}

void CycleModel::setFuelInput(double heat) { storeIfChanged(this, m_fuelInput, heat, &CycleModel::fuelInputChanged); }

void CycleModel::setReturnTemperature(double temperature)
{
    storeIfChanged(this, m_returnTemperature, temperature, &CycleModel::returnTemperatureChanged);
}

CycleInputs CycleModel::effectiveInputs() const
{
    CycleInputs solver = m_inputs;
    if (m_useFiredHeater) {
        solver.heatSource = HeatSourceSpec::availableHeat(m_fuelInput);
        // The edited inputs may carry a return temperature of their own; it must not reach a
        // burner solve.
        solver.T_hot_return.reset();
        solver.firedHeater = m_firedSpec;
        return solver;
    }
    solver.heatSource = m_heatMode == HeatMode::flow ? HeatSourceSpec::flow(m_hotFlow)
                                                     : HeatSourceSpec::availableHeat(m_availableHeat);
    // Available heat fixes no flow, so the return temperature goes along whatever the flag says.
    // With the defaults (flow mode, flag off) the solver gets about 2.52 kg/s and no return
    // temperature.
    if (m_heatMode == HeatMode::available || m_useReturnTemperature) {
        solver.T_hot_return = m_returnTemperature;
    } else {
        solver.T_hot_return.reset();
    }
    // Drops a burner that came in with the inputs, since m_useFiredHeater alone decides whether
    // there is one.
    solver.firedHeater.reset();
    return solver;
}

void CycleModel::loadExample()
{
    setInputs(CycleInputs::example());
    setHeatMode(HeatMode::flow);
    setHotFlow(defaultHotFlow);
    setUseReturnTemperature(false);
    // Going through setResults, not just emptying the member, also removes the plant and the
    // drawing.
    setResults(std::nullopt);
    setPath({});
    setSweep({});
    setErrorMessage(std::nullopt);
}

// ---- Calculation ------------------------------------------------------------

void CycleModel::calculate(CalculationRequest request)
{
    if (m_calculation.running()) {
        // One flag, not a counter: three program requests during a run lead to a single further
        // solve, which reads the inputs as they are by then.
        if (request == CalculationRequest::program) m_calculationQueued = true;
        return;
    }
    startCalculation();
}

void CycleModel::startCalculation()
{
    // The solve works on this copy: edits made while it runs wait for the
    // next calculation, and the results record the inputs actually solved.
    CycleInputs solverInputs = effectiveInputs();
    // The work captures only its copy of the inputs, not the model; the model is touched in the
    // second function, which receives the outcome.
    m_calculation.start(
        [solverInputs = std::move(solverInputs)] {
            CalculationOutcome outcome;
            try {
                CycleResults results = BraytonDesign::design(solverInputs, true);
                // The path is built before the results are moved away, and the results are stored
                // last. If buildPath throws, the results stay empty and the outcome counts as a
                // failure.
                outcome.path = ::buildPath(results);
                outcome.results = std::move(results);
            } catch (const std::exception& error) {
                outcome.errorMessage = error.what();
                // Errors with unit-aware numbers keep them, so the message can be shown in another
                // unit system; the text of other exceptions is wrapped as it is.
                const auto* typed = dynamic_cast<const UnitMessageError*>(&error);
                outcome.errorInUnits = typed ? typed->unitMessage() : UnitMessage(outcome.errorMessage);
            } catch (...) {
                outcome.errorMessage = "The cycle could not be designed.";
                outcome.errorInUnits = outcome.errorMessage;
            }
            return outcome;
        },
        [this](CalculationOutcome& outcome) { finishCalculation(outcome); });
}

void CycleModel::finishCalculation(const CalculationOutcome& outcome)
{
    // Checked before success or failure, so an error from replaced inputs is dropped as well.
    if (m_calculationQueued) {
        // The inputs were replaced while this one ran: its outcome belongs to
        // inputs no longer on the page, so solve the current ones instead.
        m_calculationQueued = false;
        // The flag is already cleared here; left set, it would make every finished solve start
        // another.
        startCalculation();
        return;
    }
    // Everything below happens in this one turn of the event loop, so no view
    // sees new results with an old path or an old plant.
    if (outcome.results) {
        setResults(outcome.results);
        setPath(outcome.path);
    } else {
        setResults(std::nullopt);
        setPath({});
        // Stored before the message, whose signal may make listeners ask for errorMessage(units).
        // That compares both texts and falls back to the SI one when they differ.
        m_errorInUnits = outcome.errorInUnits;
        setErrorMessage(outcome.errorMessage);
    }
}

void CycleModel::setErrorMessage(std::optional<std::string> message) { m_calculation.setError(std::move(message)); }

// ---- Solved cycle -----------------------------------------------------------

void CycleModel::setResults(std::optional<CycleResults> results)
{
    m_results = std::move(results);
    resultsDidChange();
    emit resultsChanged();
}

std::string CycleModel::resultsLinkKey() const
{
    // A real key contains separators, so the empty text never equals the key of a solved cycle.
    return m_results ? cycleLinkKey(*m_results) : std::string();
}

void CycleModel::setPath(std::vector<PathPoint> path)
{
    m_path = std::move(path);
    emit pathChanged();
}

// ---- Plant data ---------------------------------------------------------------

void CycleModel::setPlantOptions(const PlantOptions& options)
{
    // Compared before the store, which would make both sides equal. The signal comes after the
    // rebuild, so its listeners find a plant that fits the new options.
    const bool changed = !(options == m_plantOptions);
    m_plantOptions = options;
    rebuildPlant();
    if (changed) emit plantOptionsChanged();
}

void CycleModel::updatePlantOptions(const std::function<void(PlantOptions&)>& edit)
{
    // Edits the stored options directly, unlike updateInputs, and without a comparison: an edit
    // that changes nothing still rebuilds and signals.
    edit(m_plantOptions);
    rebuildPlant();
    emit plantOptionsChanged();
}

void CycleModel::setComponentVolumes(const ComponentVolumes& volumes)
{
    // std::vector<double> compares element by element with ==, so a NaN
    // volume never equals the stored one.
    if (volumes == m_plantOptions.componentVolumes) return;
    updatePlantOptions([&volumes](PlantOptions& options) { options.componentVolumes = volumes; });
}

void CycleModel::setInventoryControl(std::optional<double> mass, std::optional<double> load)
{
    // Two absent values are equal, absent and present are not, present values
    // compare numerically.
    if (mass == m_plantOptions.inventoryControlMass && load == m_plantOptions.inventoryControlLoad) return;
    // Each update signals on its own, so after the first one listeners see the new mass beside the
    // old load.
    updatePlantOptions([mass](PlantOptions& options) { options.inventoryControlMass = mass; });
    updatePlantOptions([load](PlantOptions& options) { options.inventoryControlLoad = load; });
}

void CycleModel::setHeaterMetalTemperature(std::optional<double> temperature)
{
    if (temperature == m_plantOptions.heaterMetalTemperature) return;
    updatePlantOptions([temperature](PlantOptions& options) { options.heaterMetalTemperature = temperature; });
}

void CycleModel::resultsDidChange()
{
    const std::string key = resultsLinkKey();
    // Keys keep six significant digits: a W_net of 1000000.4 and one of 1000000 both read "1e+06".
    // Such a re-solve keeps the exchanger values, but the plant is still rebuilt because the
    // results object is new. Going from results to none changes the key and so empties the values.
    if (key == m_plantLinkKey) {
        rebuildPlant();
        return;
    }
    // Set before the options are edited, so listeners to plantOptionsChanged already read the new
    // key.
    setPlantLinkKey(key);
    // Exchanger volumes, the heater's coil temperature and inventory values
    // describe the old cycle. A load
    // left behind on its own goes with them too.
    const PlantOptions& options = m_plantOptions;
    if (!options.componentVolumes.empty() || options.inventoryControlMass || options.inventoryControlLoad ||
        options.heaterMetalTemperature) {
        updatePlantOptions([](PlantOptions& o) { o.componentVolumes.clear(); });
        // `options` refers to the stored value, so this reads its state after the volumes were
        // cleared.
        if (options.heaterMetalTemperature)
            updatePlantOptions([](PlantOptions& o) { o.heaterMetalTemperature.reset(); });
        updatePlantOptions([](PlantOptions& o) { o.inventoryControlMass.reset(); });
        updatePlantOptions([](PlantOptions& o) { o.inventoryControlLoad.reset(); });
        // Each update above has rebuilt the plant from the new results, so no further rebuild is
        // needed.
        return;
    }
    rebuildPlant();
}

void CycleModel::rebuildPlant()
{
    if (!m_results) {
        setPlant(std::nullopt);
        setPid(std::nullopt);
        return;
    }
    // Synchronous: the plant design of one cycle takes milliseconds, and
    // readers must never see the plant of another cycle.
    setPlant(RunParameterDesign::design(*m_results, m_plantOptions));
    // Reads m_plant, so the plant must be stored first. While plantChanged is emitted, pid() still
    // returns the previous drawing; pidChanged marks the point where both match.
    setPid(PIDLayout::build(*m_results, *m_plant));
}

void CycleModel::setPlantLinkKey(const std::string& key)
{
    storeIfChanged(this, m_plantLinkKey, key, &CycleModel::plantLinkKeyChanged);
}

void CycleModel::setPlant(std::optional<RunParameters> plant)
{
    m_plant = std::move(plant);
    emit plantChanged();
}

void CycleModel::setPid(std::optional<PIDDrawing> pid)
{
    m_pid = std::move(pid);
    emit pidChanged();
}

// ---- Parameter sweep ------------------------------------------------------------

void CycleModel::setSweepVariable(SweepVariable variable)
{
    // Stores the choice only: sweepFrom and sweepTo keep their numbers, though their unit follows
    // the variable.
    storeIfChanged(this, m_sweepVariable, variable, &CycleModel::sweepVariableChanged);
}

// Both ends are stored as given, with no check of their order or range.
void CycleModel::setSweepFrom(double value) { storeIfChanged(this, m_sweepFrom, value, &CycleModel::sweepFromChanged); }

void CycleModel::setSweepTo(double value) { storeIfChanged(this, m_sweepTo, value, &CycleModel::sweepToChanged); }

void CycleModel::setSweepSteps(int steps) { storeIfChanged(this, m_sweepSteps, steps, &CycleModel::sweepStepsChanged); }

void CycleModel::setSweep(std::vector<SweepPoint> sweep)
{
    m_sweep = std::move(sweep);
    emit sweepChanged();
}

void CycleModel::appendSweepPoint(const SweepPoint& point)
{
    // Signals for every point, so a view can draw the sweep while it grows.
    m_sweep.push_back(point);
    emit sweepChanged();
}


void CycleModel::setSweepProgress(double progress)
{
    storeIfChanged(this, m_sweepProgress, progress, &CycleModel::sweepProgressChanged);
}
