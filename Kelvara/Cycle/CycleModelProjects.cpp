// The cycle model's side of projects and the component library: the
// snapshot a revision stores, putting a stored revision back on the page,
// and seeding the page from a library starting point.
#include "Kelvara/Cycle/CycleModel.hpp"

#include "Kelvara/Common/LibraryRecords.hpp"
#include "Kelvara/Common/ProjectRecords.hpp"

CycleUIState CycleModel::uiState() const
{
    CycleUIState ui;
    ui.heatMode = QString::fromUtf8(rawValue(m_heatMode == HeatMode::available ? HeatMode::available : HeatMode::flow));
    ui.hotFlow = m_hotFlow;
    ui.availableHeat = m_availableHeat;
    ui.useReturnTemperature = m_useReturnTemperature;
    ui.returnTemperature = m_returnTemperature;
    ui.useFiredHeater = m_useFiredHeater;
    ui.firedSpec = m_firedSpec;
    ui.fuelInput = m_fuelInput;
    return ui;
}

void CycleModel::loadRevision(const ProjectRevision& revision)
{
    CycleInputs inputs = revision.inputs;
    inputs.firedHeater.reset();
    setInputs(inputs);
    const CycleUIState& ui = revision.ui;
    setHeatMode(ui.heatMode == QString::fromUtf8(rawValue(HeatMode::available)) ? HeatMode::available : HeatMode::flow);
    setHotFlow(ui.hotFlow);
    setAvailableHeat(ui.availableHeat);
    setUseReturnTemperature(ui.useReturnTemperature);
    setReturnTemperature(ui.returnTemperature);
    setUseFiredHeater(ui.useFiredHeater);
    setFiredSpec(ui.firedSpec);
    setFuelInput(ui.fuelInput);
    setResults(std::nullopt);
    setPath({});
    calculate(CalculationRequest::program);
}

void CycleModel::applyPreset(const CyclePreset& preset, const QString& entryName)
{
    // One store per field that changes, so each edit is its own change.
    const auto set = [this](auto CycleInputs::*field, const auto& value) {
        if (m_inputs.*field == value) return;
        updateInputs([&](CycleInputs& in) { in.*field = value; });
    };

    set(&CycleInputs::project, (entryName + QStringLiteral(" (from the component library)")).toStdString());
    const CycleLayout layout = preset.layout == QLatin1String("Simple")          ? CycleLayout::simple
                               : preset.layout == QLatin1String("Recompression") ? CycleLayout::recompression
                                                                                 : CycleLayout::recuperated;
    set(&CycleInputs::layout, layout);
    set(&CycleInputs::cycleType, CycleType::brayton);
    set(&CycleInputs::P_max, preset.maxPressure);
    set(&CycleInputs::expanderName, preset.expanderName.toStdString());
    set(&CycleInputs::expanderEfficiency, std::optional<double>(preset.expanderEfficiency));
    set(&CycleInputs::compressorEfficiency, preset.compressorEfficiency);
    // Products without a recuperator say 0; the page keeps its own value for
    // when the user picks a recuperated layout.
    if (preset.recuperatorEffectiveness > 0) set(&CycleInputs::recuperatorEffectiveness, preset.recuperatorEffectiveness);
    set(&CycleInputs::generatorEfficiency, preset.generatorEfficiency);
    set(&CycleInputs::mechanicalLoss_kW, std::optional<double>(preset.mechanicalLoss ? *preset.mechanicalLoss / 1000 : 0.0));
    set(&CycleInputs::gearEfficiency, std::optional<double>(preset.gearEfficiency.value_or(100)));
    set(&CycleInputs::electronicsEfficiency, std::optional<double>(preset.electronicsEfficiency.value_or(100)));
    set(&CycleInputs::auxiliary_kW, preset.auxiliary ? *preset.auxiliary / 1000 : 0.0);
    const double T_cool_in = preset.compressorInlet - m_inputs.approachCooler;
    set(&CycleInputs::T_cool_in, T_cool_in);

    if (preset.fired) {
        setUseFiredHeater(true);
        FiredHeaterSpec burner = m_firedSpec;
        burner.turbineInletTemperature = preset.turbineInlet;
        setFiredSpec(burner);
        // Heat to the CO2 over a typical fired-heater efficiency of 85 %.
        setFuelInput(preset.heaterDuty / 0.85);
    } else {
        setUseFiredHeater(false);
        const double T_hot_in = m_inputs.approachHeater + preset.turbineInlet;
        set(&CycleInputs::T_hot_in, T_hot_in);
        // Above the range of the thermal oils: a hot gas.
        if (T_hot_in > 633) set(&CycleInputs::hotFluidName, std::string("Air / clean flue gas (1 atm)"));
        setHeatMode(HeatMode::available);
        setAvailableHeat(preset.heaterDuty);
        setReturnTemperature(layout != CycleLayout::simple ? preset.turbineInlet - 180 : T_cool_in + 65);
    }
    setResults(std::nullopt);
    setPath({});
    calculate(CalculationRequest::program);
}
