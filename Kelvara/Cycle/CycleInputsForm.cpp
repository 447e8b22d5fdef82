/*
 * Builds a scrolling-free column of titled sections whose fields read from and write to one shared
 * CycleModel. User edits go through bindings or combo-box handlers into the model's updateInputs,
 * and the model's inputsChanged signal brings the form back in step through refresh. Submitting a
 * row created here starts a calculation. The heat source section is delegated to its own widget,
 * so lookups and unit changes treat it separately. A section must be added before it is filled,
 * and the widgets must all exist before the first refresh.
 */
#include "Kelvara/Cycle/CycleInputsForm.hpp"

#include "BraytonCycle/ExpanderCatalogue.hpp"
#include "BraytonCycle/HeatFluid.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Cycle/HeatSourceInputs.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Used while the expander entry has no default efficiency of its own.
constexpr double fallbackExpanderEfficiency = 80.0;

// A string_view need not end in a null character, so the length is passed along with the pointer.
QString fromStd(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Decides by a case-sensitive prefix: "Constant cp" gives true, while "constant cp" and "Water"
// give false. Renaming such a fluid in the catalogue therefore changes whether refresh shows the
// specific heat row.
bool isConstantCp(const std::string& fluidName)
{
    return QString::fromStdString(fluidName).startsWith(QStringLiteral("Constant"));
}

// Replaces the field's text only when it differs, so the cursor of a field
// being typed into stays where it is.
void showText(QLineEdit* field, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    if (field->text() != shown) field->setText(shown);
}

} // namespace

// Keeps a reference to the model, so the model must outlive the form. Sections appear in the order
// of the addSection calls.
CycleInputsForm::CycleInputsForm(CycleModel& model, UnitSystem units, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_units(units)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(14);

    buildProject(addSection(projectTitle));
    QGroupBox* heat = addSection(heatSourceTitle);
    m_heatSource = new HeatSourceInputs(model, units);
    // The layout entry exists only because addSection has just stored it; operator[] on an unknown
    // box would insert a null pointer, which would then be dereferenced.
    m_sectionLayouts[heat]->addWidget(m_heatSource);
    buildCooling(addSection(coolingTitle));
    buildCycle(addSection(cycleTitle));
    buildMachines(addSection(machinesTitle));
    buildDrivetrain(addSection(drivetrainTitle));
    // The stretch takes up leftover height, so the sections stay packed at the top when the form
    // is taller than its content.
    m_column->addStretch(1);

    // Connected after the build calls because refresh dereferences the widgets they create. The
    // direct refresh that follows fills the fields for the first time, without waiting for a
    // signal.
    connect(&m_model, &CycleModel::inputsChanged, this, &CycleInputsForm::refresh);
    refresh();
}

// Stored model values are not converted here. The unit bindings read m_units each time they are
// asked, so it has to be set before refresh redraws the rows.
void CycleInputsForm::setUnits(UnitSystem units)
{
    m_units = units;
    m_heatSource->setUnits(units);
    refresh();
}

bool CycleInputsForm::commitPendingEdits()
{
    bool allNumbers = true;
    // commit stands on the left of && so that it runs for each row even after a failure. With
    // results true, false, true, the third row is still committed and the method returns false.
    for (NumberRow* r : rows()) allNumbers = r->commit() && allNumbers;
    return allNumbers;
}

// Finds a section by its exact title and returns null when there is none.
QGroupBox* CycleInputsForm::section(const QString& title) const
{
    for (QGroupBox* box : m_sections) {
        if (box->title() == title) return box;
    }
    return nullptr;
}

NumberRow* CycleInputsForm::row(const QString& sectionTitle, const QString& label) const
{
    // The heat source rows are not created through addRow and so are missing from m_rows; their
    // own widget has to look them up.
    if (sectionTitle == heatSourceTitle) return m_heatSource->row(label);
    for (const auto& [box, r] : m_rows) {
        // Both section and label must match, as a label alone need not be unique across sections.
        // No match gives null.
        if (box->title() == sectionTitle && r->label() == label) return r;
    }
    return nullptr;
}

std::vector<NumberRow*> CycleInputsForm::rows() const
{
    std::vector<NumberRow*> list;
    for (QGroupBox* box : m_sections) {
        // findChildren searches recursively, so it reaches rows nested in the content widget and
        // in the heat source widget too. Hidden rows are included, which means commitPendingEdits
        // also commits a row that refresh has hidden.
        for (NumberRow* r : box->findChildren<NumberRow*>()) list.push_back(r);
    }
    return list;
}

double CycleInputsForm::defaultExpanderEfficiency(const std::string& expanderName)
{
    // An entry with a default of 85 gives 85; an entry with an empty default gives the fallback of
    // 80.
    return ExpanderType::named(expanderName).defaultEfficiency.value_or(fallbackExpanderEfficiency);
}

// Joins two catalogue texts: a range of "70-80 %" and a note of "Oil-free" become "Typical 70-80
// %. Oil-free".
QString CycleInputsForm::expanderCaptionText(const std::string& expanderName)
{
    const ExpanderType entry = ExpanderType::named(expanderName);
    return QStringLiteral("Typical ") + QString::fromStdString(entry.typicalRange) + QStringLiteral(". ")
         + QString::fromStdString(entry.note);
}

QGroupBox* CycleInputsForm::addSection(const QString& title)
{
    auto* box = new QGroupBox(title);
    box->setFont(textFont(TextStyle::headline));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    // The headline font is for the title only.
    auto* content = new QWidget;
    // Child widgets inherit their parent's font, so setting it on this inner widget shields the
    // rows from the headline font of the box.
    content->setFont(textFont(TextStyle::body, QFont::Normal));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignTop);
    boxLayout->addWidget(content);
    // The box was created without a parent; adding it to the column's layout makes the form its
    // owner.
    m_column->addWidget(box);
    m_sections.push_back(box);
    // Rows go into the inner layout, not the box's own, so this map is how the build methods find
    // where to add widgets.
    m_sectionLayouts[box] = layout;
    return box;
}

// Creates the row, places it at the end of the section and registers it in m_rows, which is what
// lets row find it and refresh update it. The section must come from addSection.
NumberRow* CycleInputsForm::addRow(QGroupBox* section, const QString& label, NumberBinding binding)
{
    auto* row = new NumberRow(label, std::move(binding));
    connect(row, &NumberRow::submitted, this, [this] { m_model.calculate(); });
    m_sectionLayouts[section]->addWidget(row);
    m_rows.emplace_back(section, row);
    return row;
}

// The pointer to member picks the field, so one helper serves many rows. The unit system is
// fetched through a lambda instead of being copied, which lets setUnits take effect on existing
// rows. The inner update lambda holds references to the setter's locals, so updateInputs must run
// it before returning.
NumberBinding CycleInputsForm::inputsUnitBinding(double CycleInputs::*field, Quantity quantity)
{
    return unitBinding([this, field] { return m_model.inputs().*field; },
                       [this, field](double v) { m_model.updateInputs([&](CycleInputs& in) { in.*field = v; }); },
                       quantity, [this] { return m_units; });
}

// For values whose unit label is fixed, so m_units plays no part.
NumberBinding CycleInputsForm::inputsPlainBinding(double CycleInputs::*field, const QString& unit)
{
    return plainBinding([this, field] { return m_model.inputs().*field; },
                        [this, field](double v) { m_model.updateInputs([&](CycleInputs& in) { in.*field = v; }); },
                        unit);
}

// The getter passes on the optional itself, letting the binding tell an empty field from an
// entered one. The setter receives a plain double, so writing through it always leaves the field
// filled, even when the value equals the default. The default is fixed when the row is built.
NumberBinding CycleInputsForm::inputsOptionalBinding(std::optional<double> CycleInputs::*field, double defaultValue,
                                                     const QString& unit)
{
    return optionalValueBinding([this, field] { return m_model.inputs().*field; },
                                [this, field](double v) { m_model.updateInputs([&](CycleInputs& in) { in.*field = v; }); },
                                [defaultValue] { return defaultValue; }, unit);
}

void CycleInputsForm::buildProject(QGroupBox* section)
{
    QVBoxLayout* layout = m_sectionLayouts[section];
    m_project = new QLineEdit;
    m_project->setPlaceholderText(QStringLiteral("Project"));
    m_project->setAccessibleName(QStringLiteral("Project"));
    m_customer = new QLineEdit;
    m_customer->setPlaceholderText(QStringLiteral("Customer"));
    m_customer->setAccessibleName(QStringLiteral("Customer"));
    layout->addWidget(m_project);
    layout->addWidget(m_customer);
    // Stored as typed, so a calculation started from the toolbar sees the text.
    connect(m_project, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires for user typing but not for setText, so refresh can fill these fields
        // without writing back to the model.
        m_model.updateInputs([&](CycleInputs& in) { in.project = text.toStdString(); });
    });
    connect(m_customer, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.updateInputs([&](CycleInputs& in) { in.customer = text.toStdString(); });
    });
}

void CycleInputsForm::buildCooling(QGroupBox* section)
{
    QVBoxLayout* layout = m_sectionLayouts[section];
    m_coolFluid = new QComboBox;
    for (const std::string& name : HeatFluid::coolFluidNames()) {
        m_coolFluid->addItem(QString::fromStdString(name), QString::fromStdString(name));
    }
    layout->addWidget(FormRows::labelledRow(QStringLiteral("Fluid"), m_coolFluid));
    // activated fires only when the user picks an entry, so the selection made by refresh does not
    // come back as an edit. The other combo boxes rely on the same behaviour.
    connect(m_coolFluid, &QComboBox::activated, this, [this](int index) {
        const std::string name = m_coolFluid->itemData(index).toString().toStdString();
        m_model.updateInputs([&](CycleInputs& in) { in.coolFluidName = name; });
    });
    addRow(section, QStringLiteral("Inlet temperature"), inputsUnitBinding(&CycleInputs::T_cool_in, Quantity::temperature));
    addRow(section, QStringLiteral("Temperature rise"),
           inputsUnitBinding(&CycleInputs::coolRise, Quantity::temperatureDifference));
    addRow(section, QStringLiteral("Flow rate (0 = auto)"), inputsUnitBinding(&CycleInputs::m_cool, Quantity::massFlow));
    // Kept in a member because refresh shows it only for constant-specific-heat fluids.
    m_coolCpRow = addRow(section, QStringLiteral("Specific heat"),
                         inputsUnitBinding(&CycleInputs::coolFluidCp, Quantity::specificEntropy));
}

void CycleInputsForm::buildCycle(QGroupBox* section)
{
    QVBoxLayout* layout = m_sectionLayouts[section];
    m_layout = new QComboBox;
    for (CycleLayout value : allCycleLayouts) m_layout->addItem(fromStd(rawValue(value)), fromStd(rawValue(value)));
    layout->addWidget(FormRows::labelledRow(QStringLiteral("Layout"), m_layout));
    connect(m_layout, &QComboBox::activated, this, [this](int index) {
        // Text that matches no layout yields an empty optional, and the inputs are then left
        // unchanged.
        if (auto value = cycleLayoutFromRaw(m_layout->itemData(index).toString().toStdString())) {
            m_model.updateInputs([&](CycleInputs& in) { in.layout = *value; });
        }
    });
    m_cycleType = new QComboBox;
    for (CycleType value : allCycleTypes) m_cycleType->addItem(fromStd(rawValue(value)), fromStd(rawValue(value)));
    layout->addWidget(FormRows::labelledRow(QStringLiteral("Cycle type"), m_cycleType));
    connect(m_cycleType, &QComboBox::activated, this, [this](int index) {
        if (auto value = cycleTypeFromRaw(m_cycleType->itemData(index).toString().toStdString())) {
            m_model.updateInputs([&](CycleInputs& in) { in.cycleType = *value; });
        }
    });

    addRow(section, QStringLiteral("Maximum pressure"), inputsUnitBinding(&CycleInputs::P_max, Quantity::pressure));
    addRow(section, QStringLiteral("Heater approach"),
           inputsUnitBinding(&CycleInputs::approachHeater, Quantity::temperatureDifference));
    addRow(section, QStringLiteral("Cooler approach"),
           inputsUnitBinding(&CycleInputs::approachCooler, Quantity::temperatureDifference));
    // Kept so that refresh can hide it for the simple layout.
    m_effectivenessRow = addRow(section, QStringLiteral("Recuperator effectiveness"),
                                inputsPlainBinding(&CycleInputs::recuperatorEffectiveness, QString()));
    // Builds two rows that differ only in label and target field.
    for (const auto& [label, lossField] : {std::pair{"HP-side pressure loss", &CycleInputs::pressureLossHP},
                                           std::pair{"LP-side pressure loss", &CycleInputs::pressureLossLP}}) {
        // Copied to an ordinary local because lambdas cannot capture structured bindings before
        // C++20. The lambdas take it by value, as they outlive this loop pass.
        double CycleInputs::*field = lossField;
        addRow(section, QString::fromUtf8(label),
               percentBinding([this, field] { return m_model.inputs().*field; },
                              [this, field](double v) { m_model.updateInputs([&](CycleInputs& in) { in.*field = v; }); },
                              20, QStringLiteral("%")));
    }
    layout->addWidget(FormRows::caption(QStringLiteral(
        "Heat-exchanger pressure losses: compressor outlet to expander inlet (HP) and expander outlet to "
        "compressor inlet (LP). Set them from the Heat Exchangers page with “Apply pressure drops”.")));
}

void CycleInputsForm::buildMachines(QGroupBox* section)
{
    QVBoxLayout* layout = m_sectionLayouts[section];
    m_expander = new QComboBox;
    for (const ExpanderType& entry : ExpanderType::catalog()) {
        m_expander->addItem(QString::fromStdString(entry.name), QString::fromStdString(entry.name));
    }
    layout->addWidget(FormRows::labelledRow(QStringLiteral("Expander"), m_expander));
    connect(m_expander, &QComboBox::activated, this, [this](int index) {
        const std::string name = m_expander->itemData(index).toString().toStdString();
        // Only the name is written. An empty efficiency stays empty, and its row picks up the new
        // default because that is looked up from the current name at each request.
        m_model.updateInputs([&](CycleInputs& in) { in.expanderName = name; });
    });
    // While no efficiency is entered the row shows the chosen expander's
    // default; a typed value stays whatever expander is chosen later.
    addRow(section, QStringLiteral("Expander efficiency"),
           optionalValueBinding([this] { return m_model.inputs().expanderEfficiency; },
                                [this](double v) { m_model.updateInputs([&](CycleInputs& in) { in.expanderEfficiency = v; }); },
                                [this] { return defaultExpanderEfficiency(m_model.inputs().expanderName); },
                                QStringLiteral("%")));
    // Created without text; refresh fills it in for the selected expander.
    m_expanderCaption = FormRows::caption();
    layout->addWidget(m_expanderCaption);
    addRow(section, QStringLiteral("Compressor efficiency"),
           inputsPlainBinding(&CycleInputs::compressorEfficiency, QStringLiteral("%")));
}

void CycleInputsForm::buildDrivetrain(QGroupBox* section)
{
    QVBoxLayout* layout = m_sectionLayouts[section];
    // The optional rows in this section show a neutral default while nothing is entered: 0 kW of
    // loss here, 100 % for gear and electronics. The generator efficiency is a plain double and
    // has no such empty state.
    addRow(section, QStringLiteral("Mechanical losses"),
           inputsOptionalBinding(&CycleInputs::mechanicalLoss_kW, 0, QStringLiteral("kW")));
    addRow(section, QStringLiteral("Gear efficiency"),
           inputsOptionalBinding(&CycleInputs::gearEfficiency, 100, QStringLiteral("%")));
    addRow(section, QStringLiteral("Generator efficiency"),
           inputsPlainBinding(&CycleInputs::generatorEfficiency, QStringLiteral("%")));
    addRow(section, QStringLiteral("Electronics efficiency"),
           inputsOptionalBinding(&CycleInputs::electronicsEfficiency, 100, QStringLiteral("%")));
    layout->addWidget(FormRows::caption(QStringLiteral(
        "Mechanical: bearings, seals and windage (a generator cavity full of dense CO₂ can be the largest). "
        "Gear 100 % = direct drive; electronics 100 % = none or supplied by the buyer.")));
    addRow(section, QStringLiteral("Auxiliary load"), inputsPlainBinding(&CycleInputs::auxiliary_kW, QStringLiteral("kW")));
    addRow(section, QStringLiteral("Operating hours"),
           inputsPlainBinding(&CycleInputs::hoursPerYear, QStringLiteral("h/yr")));
    addRow(section, QStringLiteral("Electricity price"),
           inputsPlainBinding(&CycleInputs::pricePerKWh, QStringLiteral("per kWh")));
}

// Copies the model's state into the widgets and writes nothing back itself. It runs after each
// inputsChanged signal, possibly while the user is typing, so text fields are touched only when
// they differ.
void CycleInputsForm::refresh()
{
    const CycleInputs& inputs = m_model.inputs();
    showText(m_project, inputs.project);
    showText(m_customer, inputs.customer);
    FormRows::selectData(m_coolFluid, QString::fromStdString(inputs.coolFluidName));
    FormRows::selectData(m_layout, fromStd(rawValue(inputs.layout)));
    FormRows::selectData(m_cycleType, fromStd(rawValue(inputs.cycleType)));
    FormRows::selectData(m_expander, QString::fromStdString(inputs.expanderName));
    // Hiding a row leaves its stored value alone, so the value is still there when the row is
    // shown again.
    m_coolCpRow->setVisible(isConstantCp(inputs.coolFluidName));
    m_effectivenessRow->setVisible(inputs.layout != CycleLayout::simple);
    m_expanderCaption->setText(expanderCaptionText(inputs.expanderName));
    // Covers only rows made by addRow; the heat source widget was handed the model itself and is
    // not updated from here.
    for (const auto& entry : m_rows) entry.second->refresh();
}
