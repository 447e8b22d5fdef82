// The cycle model's side of projects: the snapshot a revision stores and
// putting a stored revision back on the page.
#include "Kelvara/Cycle/CycleModel.hpp"

#include "Kelvara/Projects/ProjectRecords.hpp"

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
