#include "Kelvara/Cycle/HeatSourceInputs.hpp"

#include "BraytonCycle/HeatFluid.hpp"
#include "EngineeringUnits/NumberText.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Common/DisclosureGroup.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString fromStd(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVBoxLayout* stack(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

} // namespace

HeatSourceInputs::HeatSourceInputs(CycleModel& model, UnitSystem units, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_units(units)
{
    QVBoxLayout* layout = stack(this);

    // "Source": a segmented picker with its label hidden.
    auto* source = new QWidget;
    source->setAccessibleName(QStringLiteral("Source"));
    auto* sourceLayout = new QHBoxLayout(source);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(0);
    auto* sourceGroup = new QButtonGroup(source);
    m_fluidButton = new QPushButton(QStringLiteral("Heating fluid"));
    m_burnerButton = new QPushButton(QStringLiteral("Natural gas burner"));
    for (QAbstractButton* button : {m_fluidButton, m_burnerButton}) {
        button->setCheckable(true);
        sourceGroup->addButton(button);
        sourceLayout->addWidget(button, 1);
    }
    layout->addWidget(source);
    connect(m_fluidButton, &QAbstractButton::clicked, this, [this] { m_model.setUseFiredHeater(false); });
    connect(m_burnerButton, &QAbstractButton::clicked, this, [this] { m_model.setUseFiredHeater(true); });

    // The heating-fluid form.
    m_fluidForm = new QWidget;
    QVBoxLayout* fluid = stack(m_fluidForm);
    layout->addWidget(m_fluidForm);

    m_fluidPicker = new QComboBox;
    for (const std::string& name : HeatFluid::hotFluidNames()) {
        m_fluidPicker->addItem(QString::fromStdString(name), QString::fromStdString(name));
    }
    fluid->addWidget(FormRows::labelledRow(QStringLiteral("Fluid"), m_fluidPicker));
    connect(m_fluidPicker, &QComboBox::activated, this, [this](int index) {
        const std::string name = m_fluidPicker->itemData(index).toString().toStdString();
        m_model.updateInputs([&](CycleInputs& inputs) { inputs.hotFluidName = name; });
    });

    auto unitsNow = [this] { return m_units; };
    fluid->addWidget(addRow(QStringLiteral("Inlet temperature"),
                            unitBinding([this] { return m_model.inputs().T_hot_in; },
                                        [this](double v) { m_model.updateInputs([v](CycleInputs& in) { in.T_hot_in = v; }); },
                                        Quantity::temperature, unitsNow)));

    m_specifyPicker = new QComboBox;
    for (HeatMode mode : allHeatModes) m_specifyPicker->addItem(fromStd(rawValue(mode)), fromStd(rawValue(mode)));
    fluid->addWidget(FormRows::labelledRow(QStringLiteral("Specify"), m_specifyPicker));
    connect(m_specifyPicker, &QComboBox::activated, this, [this](int index) {
        if (auto mode = heatModeFromRaw(m_specifyPicker->itemData(index).toString().toStdString())) {
            m_model.setHeatMode(*mode);
        }
    });

    m_availableHeatRow = addRow(QStringLiteral("Available heat"),
                                unitBinding([this] { return m_model.availableHeat(); },
                                            [this](double v) { m_model.setAvailableHeat(v); }, Quantity::heatFlow,
                                            unitsNow));
    fluid->addWidget(m_availableHeatRow);
    m_flowRow = addRow(QStringLiteral("Flow rate"),
                       unitBinding([this] { return m_model.hotFlow(); }, [this](double v) { m_model.setHotFlow(v); },
                                   Quantity::massFlow, unitsNow));
    fluid->addWidget(m_flowRow);

    m_returnToggle = new QCheckBox(QStringLiteral("Minimum return temperature"));
    fluid->addWidget(m_returnToggle);
    connect(m_returnToggle, &QCheckBox::toggled, this, [this](bool on) { m_model.setUseReturnTemperature(on); });

    m_returnRow = addRow(QStringLiteral("Return temperature"),
                         unitBinding([this] { return m_model.returnTemperature(); },
                                     [this](double v) { m_model.setReturnTemperature(v); }, Quantity::temperature,
                                     unitsNow));
    fluid->addWidget(m_returnRow);
    m_cpRow = addRow(QStringLiteral("Specific heat"),
                     unitBinding([this] { return m_model.inputs().hotFluidCp; },
                                 [this](double v) { m_model.updateInputs([v](CycleInputs& in) { in.hotFluidCp = v; }); },
                                 Quantity::specificEntropy, unitsNow));
    fluid->addWidget(m_cpRow);
    m_note = FormRows::caption();
    fluid->addWidget(m_note);

    // The burner form.
    m_firedForm = new QWidget;
    QVBoxLayout* fired = stack(m_firedForm);
    layout->addWidget(m_firedForm);

    fired->addWidget(addRow(QStringLiteral("Fuel input (LHV)"),
                            unitBinding([this] { return m_model.fuelInput(); },
                                        [this](double v) { m_model.setFuelInput(v); }, Quantity::heatFlow, unitsNow)));
    fired->addWidget(addRow(QStringLiteral("Turbine inlet temperature"),
                            firedUnitBinding(&FiredHeaterSpec::turbineInletTemperature, Quantity::temperature)));
    fired->addWidget(addRow(QStringLiteral("Excess air"),
                            firedPercentBinding(&FiredHeaterSpec::excessAir, 200, QStringLiteral("%"))));
    fired->addWidget(addRow(QStringLiteral("Combustion air"),
                            firedUnitBinding(&FiredHeaterSpec::airTemperature, Quantity::temperature)));
    fired->addWidget(addRow(QStringLiteral("Air preheater"),
                            firedPercentBinding(&FiredHeaterSpec::airPreheaterEffectiveness, 95,
                                                QStringLiteral("% eff."))));
    fired->addWidget(addRow(QStringLiteral("Casing loss"),
                            firedPercentBinding(&FiredHeaterSpec::casingLoss, 10, QStringLiteral("% of fuel"))));
    fired->addWidget(addRow(QStringLiteral("Minimum stack"),
                            firedUnitBinding(&FiredHeaterSpec::minimumStackTemperature, Quantity::temperature)));

    auto* fuelForm = new QWidget;
    QVBoxLayout* fuel = stack(fuelForm);
    const std::pair<const char*, double FuelGas::*> components[] = {
        {"Methane CH₄", &FuelGas::methane},       {"Ethane C₂H₆", &FuelGas::ethane},
        {"Propane C₃H₈", &FuelGas::propane},      {"Butane C₄H₁₀", &FuelGas::butane},
        {"Carbon dioxide", &FuelGas::carbonDioxide}, {"Nitrogen", &FuelGas::nitrogen},
    };
    for (const auto& [label, field] : components) fuel->addWidget(addRow(QString::fromUtf8(label), fuelBinding(field)));
    m_preview = FormRows::caption();
    fuel->addWidget(m_preview);
    m_fuelGroup = new DisclosureGroup(QStringLiteral("Fuel gas composition (mol %)"), fuelForm);
    fired->addWidget(m_fuelGroup);

    fired->addWidget(FormRows::caption(QStringLiteral(
        "The heater approach below is the cold-end approach: flue leaving the convection bank above the CO₂ "
        "entering it. Direct combustion has specific risks: see Legend, footnote 1.")));

    for (auto signal : {&CycleModel::inputsChanged, &CycleModel::heatModeChanged, &CycleModel::hotFlowChanged,
                        &CycleModel::availableHeatChanged, &CycleModel::useReturnTemperatureChanged,
                        &CycleModel::useFiredHeaterChanged, &CycleModel::firedSpecChanged,
                        &CycleModel::fuelInputChanged, &CycleModel::returnTemperatureChanged}) {
        connect(&m_model, signal, this, &HeatSourceInputs::refresh);
    }
    refresh();
}

void HeatSourceInputs::setUnits(UnitSystem units)
{
    m_units = units;
    refresh();
}

NumberRow* HeatSourceInputs::row(const QString& label) const
{
    for (NumberRow* r : m_rows) {
        if (r->label() == label) return r;
    }
    return nullptr;
}

QString HeatSourceInputs::combustionPreview(const FiredHeaterSpec& burnerSettings)
{
    const Combustion combustion = Combustion::compute(burnerSettings);
    const double lhv = combustion.lhvMolar / combustion.fuelMolarMass / 1000000.0;
    return QStringLiteral("LHV %1 MJ/kg · air/fuel %2 · flame %3 °C (no preheat)")
        .arg(QString::fromStdString(NumberText::fixed(lhv, 2)),
             QString::fromStdString(NumberText::fixed(combustion.airPerFuel, 1)),
             QString::fromStdString(NumberText::fixed(combustion.adiabaticTemperature - 273.15, 0)));
}

QString HeatSourceInputs::fluidNote(const QString& fluidName, double cp, double inletTemperature, UnitSystem units)
{
    return QString::fromStdString(HeatFluid::named(fluidName.toStdString(), cp, inletTemperature).note.text(units));
}

NumberRow* HeatSourceInputs::addRow(const QString& label, NumberBinding binding)
{
    auto* row = new NumberRow(label, std::move(binding));
    connect(row, &NumberRow::submitted, this, [this] { m_model.calculate(); });
    m_rows.push_back(row);
    return row;
}

NumberBinding HeatSourceInputs::firedUnitBinding(double FiredHeaterSpec::*field, Quantity quantity)
{
    return unitBinding([this, field] { return m_model.firedSpec().*field; },
                       [this, field](double v) {
                           FiredHeaterSpec burnerSettings = m_model.firedSpec();
                           burnerSettings.*field = v;
                           m_model.setFiredSpec(burnerSettings);
                       },
                       quantity, [this] { return m_units; });
}

NumberBinding HeatSourceInputs::firedPercentBinding(double FiredHeaterSpec::*field, double upperPercent,
                                                    const QString& unit)
{
    return percentBinding([this, field] { return m_model.firedSpec().*field; },
                          [this, field](double v) {
                              FiredHeaterSpec burnerSettings = m_model.firedSpec();
                              burnerSettings.*field = v;
                              m_model.setFiredSpec(burnerSettings);
                          },
                          upperPercent, unit);
}

NumberBinding HeatSourceInputs::fuelBinding(double FuelGas::*field)
{
    return fuelPercentBinding([this, field] { return m_model.firedSpec().fuel.*field; },
                              [this, field](double v) {
                                  FiredHeaterSpec burnerSettings = m_model.firedSpec();
                                  burnerSettings.fuel.*field = v;
                                  m_model.setFiredSpec(burnerSettings);
                              });
}

void HeatSourceInputs::refresh()
{
    const bool fired = m_model.useFiredHeater();
    {
        const QSignalBlocker fluidBlocker(m_fluidButton);
        const QSignalBlocker burnerBlocker(m_burnerButton);
        m_fluidButton->setChecked(!fired);
        m_burnerButton->setChecked(fired);
    }
    m_fluidForm->setVisible(!fired);
    m_firedForm->setVisible(fired);
    // The fuel composition starts closed each time the burner form appears.
    if (fired && !m_burnerShown) m_fuelGroup->setExpanded(false);
    m_burnerShown = fired;

    const CycleInputs& inputs = m_model.inputs();
    FormRows::selectData(m_fluidPicker, QString::fromStdString(inputs.hotFluidName));
    FormRows::selectData(m_specifyPicker, fromStd(rawValue(m_model.heatMode())));
    {
        const QSignalBlocker blocker(m_returnToggle);
        m_returnToggle->setChecked(m_model.useReturnTemperature());
    }
    const bool available = m_model.heatMode() == HeatMode::available;
    m_availableHeatRow->setVisible(available);
    m_flowRow->setVisible(!available);
    m_returnToggle->setVisible(!available);
    m_returnRow->setVisible(available || m_model.useReturnTemperature());
    m_cpRow->setVisible(QString::fromStdString(inputs.hotFluidName).startsWith(QStringLiteral("Constant")));
    m_note->setText(
        fluidNote(QString::fromStdString(inputs.hotFluidName), inputs.hotFluidCp, inputs.T_hot_in, m_units));
    m_preview->setText(combustionPreview(m_model.firedSpec()));

    for (NumberRow* row : m_rows) row->refresh();
}
