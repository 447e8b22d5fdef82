/*
 * Shows the turbine inputs held by the model and writes the user's changes back to it. The form
 * keeps no inputs of its own: number rows and steppers read the model through small functions and
 * write through edit(), and the model's inputsChanged signal brings every control up to date in
 * refresh(). Text typed but not yet committed lives in the rows, so the buttons that use the
 * inputs call commitPendingEdits() first. The running state of the design and the results of the
 * cycle have their own, smaller refresh methods.
 */
#include "Kelvara/Expander/ExpanderInputForm.hpp"

#include "Kelvara/Common/PageIcons.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"

#include "TurbineDesign/InputChecks.hpp"
#include "TurbineDesign/MultiStageDesigner.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fills the unit column for ratios and coefficients, which have no unit.
const QString dimensionless = QStringLiteral("—");

} // namespace

// ---------------------------------------------------------------------------

CountStepper::CountStepper(const QString& prefix, int minimum, int maximum, std::function<int()> get,
                           std::function<void(int)> set, QWidget* parent)
    : QWidget(parent), m_prefix(prefix), m_minimum(minimum), m_maximum(maximum), m_get(std::move(get)), m_set(std::move(set))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel;
    m_down = new QToolButton;
    m_down->setText(QStringLiteral("−"));
    // The prefix brings its own separator: "Stages: " gives "Stages: decrease", so a screen reader
    // says which count the button changes, which the bare sign does not.
    m_down->setAccessibleName(prefix + QStringLiteral("decrease"));
    m_up = new QToolButton;
    m_up->setText(QStringLiteral("+"));
    m_up->setAccessibleName(prefix + QStringLiteral("increase"));
    // Holding a button down repeats its click, and each repeat is one step; the clamp in step()
    // ends the run at the limit.
    for (QToolButton* b : {m_down, m_up}) b->setAutoRepeat(true);
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    row->addWidget(m_label, 1);
    row->addWidget(m_down);
    row->addWidget(m_up);
    // This already calls the getter, so whatever the getter reads must exist before the stepper is
    // made.
    refresh();
}

void CountStepper::step(int by)
{
    // Clamping after the step also brings an outside value back into range. With limits 7 to 41, a
    // count of 45 and a step of -1 give 44, clamped to 41, which differs from 45 and is set. A
    // step that leaves the count unchanged does not call the setter.
    const int next = std::clamp(m_get() + by, m_minimum, m_maximum);
    if (next != m_get()) m_set(next);
    // The label is read back through the getter rather than set to the wanted number, so it shows
    // what was really stored.
    refresh();
}

void CountStepper::refresh()
{
    const int value = m_get();
    m_label->setText(m_prefix + QString::number(value));
    // Inequalities, not tests for equality, keep the way back open for a value out of range: at 45
    // with limits 7 to 41 only the minus button is enabled.
    m_down->setEnabled(value > m_minimum);
    m_up->setEnabled(value < m_maximum);
}

QString CountStepper::text() const { return m_label->text(); }

// ---------------------------------------------------------------------------

QString ExpanderInputForm::geometryTitle(TurbineKind kind)
{
    // The titles double as keys: refresh() compares them with the group titles to decide which
    // geometry is visible, so a group must be created with the same constant that is returned
    // here. There is no default case, so compilers can warn about a kind that was left out.
    switch (kind) {
    case TurbineKind::radialInflow: return radialInflowTitle;
    case TurbineKind::axial: return axialTitle;
    case TurbineKind::radialOutflow: return radialOutflowTitle;
    case TurbineKind::bucket: return bucketTitle;
    }
    // Reached only with a value that is none of the enumerators.
    return radialInflowTitle;
}

// Both models are held by reference and must outlive the form. All sections have to be built
// before the first refresh(), which uses the geometry groups, the steppers and the kept rows
// without testing for null.
ExpanderInputForm::ExpanderInputForm(TurbineModel& model, CycleModel& cycle, UnitSystem units, QWidget* parent)
    : QWidget(parent), m_model(model), m_cycle(cycle), m_units(units)
{
    setObjectName(QStringLiteral("expanderInputForm"));
    // The unit column fits "psia" and "lb/h"; the few longer unit texts
    // ("° from tangent") take two lines rather than narrowing every field.
    {
        // The widest of the three texts plus 4 pixels becomes the column width. This has to come
        // before the first addRow(), which copies the width into each row.
        const QFontMetrics metrics(textFont(TextStyle::callout));
        for (const QString& unit : {QStringLiteral("lb/h"), QStringLiteral("psia"), QStringLiteral("kg/h")})
            m_unitWidth = std::max(m_unitWidth, metrics.horizontalAdvance(unit) + 4);
    }

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(14);

    // Turbine type
    QGroupBox* type = addSection(typeTitle);
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("kindPicker"));
    m_kind->setAccessibleName(QStringLiteral("Type"));
    for (TurbineKind kind : allTurbineKinds) m_kind->addItem(qtext(rawValue(kind)), static_cast<int>(kind));
    // activated is sent only for a choice made by the user, not when refresh() selects an entry in
    // code, so showing the model's kind does not write it back.
    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        const auto kind = static_cast<TurbineKind>(m_kind->itemData(index).toInt());
        edit([kind](TurbineInputs& in) { in.kind = kind; });
    });
    m_summary = FormRows::caption();
    m_summary->setObjectName(QStringLiteral("kindSummary"));
    type->layout()->itemAt(0)->widget()->layout()->addWidget(m_kind);
    type->layout()->itemAt(0)->widget()->layout()->addWidget(m_summary);

    // Duty
    QGroupBox* duty = addSection(dutyTitle);
    m_duty = new QPushButton(symbolOr(QStringLiteral("arrow.down.doc"), QStyle::SP_ArrowDown, style()),
                             QStringLiteral("Take duty from Brayton Cycle"));
    m_duty->setObjectName(QStringLiteral("takeDuty"));
    m_duty->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Pending text is committed before the duty is taken. The other way round, an old pressure
    // still standing in a field could be committed later and overwrite the duty just taken.
    connect(m_duty, &QPushButton::clicked, this, [this] {
        commitPendingEdits();
        m_model.takeDuty(m_cycle.results());
    });
    duty->layout()->itemAt(0)->widget()->layout()->addWidget(m_duty);
    addRow(duty, QStringLiteral("Inlet pressure"), converted(&TurbineInputs::p01, Quantity::pressure));
    addRow(duty, QStringLiteral("Inlet temperature"), converted(&TurbineInputs::T01, Quantity::temperature));
    addRow(duty, QStringLiteral("Exit pressure"), converted(&TurbineInputs::pExit, Quantity::pressure));
    // The limits are compared with the value as it is stored, not with the unit on display: a flow
    // entered as 0 is stored as 0.001.
    addRow(duty, QStringLiteral("CO₂ flow"), converted(&TurbineInputs::massFlow, Quantity::massFlow, 0.001, InputChecks::maxMassFlow));

    // Speed
    QGroupBox* speed = addSection(speedTitle);
    m_speed = new QComboBox;
    m_speed->setObjectName(QStringLiteral("speedPicker"));
    m_speed->setAccessibleName(QStringLiteral("Speed"));
    for (SpeedMode mode : allSpeedModes) m_speed->addItem(qtext(rawValue(mode)), static_cast<int>(mode));
    connect(m_speed, &QComboBox::activated, this, [this](int index) {
        const auto mode = static_cast<SpeedMode>(m_speed->itemData(index).toInt());
        edit([mode](TurbineInputs& in) { in.speedMode = mode; });
    });
    speed->layout()->itemAt(0)->widget()->layout()->addWidget(m_speed);
    // Kept in a member because refresh() hides this row while the speed is chosen automatically.
    m_fixedSpeed = addRow(speed, QStringLiteral("Speed"), plain(&TurbineInputs::rpm, QStringLiteral("rpm"), 1));
    addRow(speed, QStringLiteral("Speed limit"), plain(&TurbineInputs::maxRPM, QStringLiteral("rpm"), 1));
    addRow(speed, QStringLiteral("Tip-speed limit"), converted(&TurbineInputs::maxTipSpeed, Quantity::speed, 1));

    // Geometry of each kind; only the chosen kind's group is shown.
    QGroupBox* inflow = addSection(radialInflowTitle);
    addRow(inflow, QStringLiteral("Velocity ratio U/c₀"), plain(&TurbineInputs::velocityRatio, dimensionless));
    addRow(inflow, QStringLiteral("Nozzle exit angle"), plain(&TurbineInputs::nozzleExitAngle, QStringLiteral("° from radial")));
    addRow(inflow, QStringLiteral("Exit flow coeff. cm₃/U₂"), plain(&TurbineInputs::exitFlowCoefficient, dimensionless));
    addRow(inflow, QStringLiteral("Exit hub/shroud"), plain(&TurbineInputs::exitHubToShroud, dimensionless));
    addRow(inflow, QStringLiteral("Max exit shroud/tip"), plain(&TurbineInputs::maxExitShroudToTip, dimensionless));
    m_vanes = new CountStepper(
        QStringLiteral("Nozzle vanes: "), 7, 41, [this] { return m_model.inputs().nozzleVaneCount; },
        [this](int n) { edit([n](TurbineInputs& in) { in.nozzleVaneCount = n; }); });
    inflow->layout()->itemAt(0)->widget()->layout()->addWidget(m_vanes);
    // All four geometry groups have a row for this one field, so a clearance entered for one kind
    // also applies to the others. The lower limit of 0 allows a design without clearance.
    addRow(inflow, QStringLiteral("Tip clearance"), converted(&TurbineInputs::tipClearance, Quantity::length, 0));

    // The axial and the radial outflow group edit the same stage fields, so the stage count,
    // reaction and coefficients carry over when the kind is changed.
    addStageRows(addSection(axialTitle), false);
    addStageRows(addSection(radialOutflowTitle), true);

    QGroupBox* bucket = addSection(bucketTitle);
    addRow(bucket, QStringLiteral("Nozzle angle"), plain(&TurbineInputs::nozzleAngle, QStringLiteral("° from tangent")));
    addRow(bucket, QStringLiteral("Nozzle velocity coeff."), plain(&TurbineInputs::nozzleVelocityCoeff, dimensionless));
    // The upper limit of 1 means an entry of 1.05 is stored as 1.
    addRow(bucket, QStringLiteral("Bucket velocity coeff."), plain(&TurbineInputs::bucketVelocityCoeff, dimensionless, 0.01, 1));
    addRow(bucket, QStringLiteral("U/c₁ (0 = optimum)"), plain(&TurbineInputs::impulseVelocityRatio, dimensionless));
    addRow(bucket, QStringLiteral("Tip clearance"), converted(&TurbineInputs::tipClearance, Quantity::length, 0));

    // Material and calibration
    QGroupBox* material = addSection(materialTitle);
    m_material = new QComboBox;
    m_material->setObjectName(QStringLiteral("materialPicker"));
    // The name is both the visible text and the item's data, because the inputs refer to a
    // material by name; refresh() finds the entry by the same text.
    for (const RotorMaterial& m : RotorMaterial::all()) m_material->addItem(qtext(m.name), qtext(m.name));
    connect(m_material, &QComboBox::activated, this, [this](int index) {
        const std::string name = m_material->itemData(index).toString().toStdString();
        edit([name](TurbineInputs& in) { in.materialName = name; });
    });
    material->layout()->itemAt(0)->widget()->layout()->addWidget(
        FormRows::labelledRow(QStringLiteral("Rotor material"), m_material, 140));
    addRow(material, QStringLiteral("Safety factor"), plain(&TurbineInputs::safetyFactor, dimensionless, 1));
    addRow(material, QStringLiteral("Loss multiplier"), plain(&TurbineInputs::lossMultiplier, QStringLiteral("× (1 = book)"), 0));
    material->layout()->itemAt(0)->widget()->layout()->addWidget(FormRows::caption(
        QStringLiteral("Set the loss multiplier from test data to calibrate the correlations to your machines.")));

    // Design
    m_design = new QPushButton(symbolOr(QStringLiteral("play.fill"), QStyle::SP_MediaPlay, style()), QStringLiteral("Design"));
    m_design->setObjectName(QStringLiteral("designButton"));
    m_design->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_design->setMinimumHeight(34);
    {
        // A style sheet replaces the native drawing of the button, so the pressed and disabled
        // states need colours of their own. They are taken from the palette, with the pressed fill
        // a little darker than the normal one.
        const QPalette p = palette();
        const QColor text = p.color(QPalette::HighlightedText);
        const QColor fill = readableAccent(p.color(QPalette::Highlight), text);
        m_design->setStyleSheet(
            QStringLiteral("QPushButton#designButton { background: %1; color: %2; border-radius: 6px; font-weight: 600; "
                           "padding: 6px 12px; }"
                           "QPushButton#designButton:pressed { background: %3; }"
                           "QPushButton#designButton:disabled { background: %4; color: %5; }")
                .arg(fill.name(), text.name(), fill.darker(115).name(), p.color(QPalette::Mid).name(),
                     p.color(QPalette::Window).name()));
    }
    // Values still being typed are committed first, so the design runs with the numbers on screen.
    connect(m_design, &QPushButton::clicked, this, [this] {
        commitPendingEdits();
        m_model.runDesign();
    });
    m_column->addWidget(m_design);
    m_column->addStretch(1);

    connect(&m_model, &TurbineModel::inputsChanged, this, &ExpanderInputForm::refresh);
    connect(&m_model, &TurbineModel::runningChanged, this, &ExpanderInputForm::refreshRunning);
    connect(&m_cycle, &CycleModel::resultsChanged, this, &ExpanderInputForm::refreshDuty);
    // No signal has arrived yet, so all three parts of the state are read once to fill the new
    // controls.
    refresh();
    refreshRunning();
    refreshDuty();
}

// Builds the rows shared by the two staged kinds and then, for radial outflow only, the growth and
// inner radius controls. Each group gets its own stepper, though both change the same stage count.
void ExpanderInputForm::addStageRows(QGroupBox* section, bool outflow)
{
    auto* stepper = new CountStepper(
        QStringLiteral("Stages: "), MultiStageDesigner::minStages, MultiStageDesigner::maxStages, [this] { return m_model.inputs().stages; },
        [this](int n) { edit([n](TurbineInputs& in) { in.stages = n; }); });
    (outflow ? m_outflowStages : m_axialStages) = stepper;
    section->layout()->itemAt(0)->widget()->layout()->addWidget(stepper);
    addRow(section, QStringLiteral("Reaction"), plain(&TurbineInputs::reaction, dimensionless));
    addRow(section, QStringLiteral("Flow coefficient cm/U"), plain(&TurbineInputs::flowCoefficient, dimensionless, 0.05, 2));
    addRow(section, QStringLiteral("Aspect ratio h/c"), plain(&TurbineInputs::aspectRatio, dimensionless, 0.1, 10));
    addRow(section, QStringLiteral("Zweifel coefficient"), plain(&TurbineInputs::zweifel, dimensionless, 0.2, 2));
    addRow(section, QStringLiteral("Tip clearance"), converted(&TurbineInputs::tipClearance, Quantity::length, 0));
    // The axial group ends here. The check box and the inner radius row are therefore created only
    // by the radial outflow call, and refresh() depends on that call having been made.
    if (!outflow) return;
    addRow(section, QStringLiteral("Radius growth per stage"), plain(&TurbineInputs::rotRadialGrowth, dimensionless));
    m_holdInner = new QCheckBox(QStringLiteral("Hold the inner radius, solve the speed"));
    m_holdInner->setObjectName(QStringLiteral("holdInnerRadius"));
    // toggled is sent for every change of state, also one made in code, unlike the activated
    // signal of the combo boxes. refresh() has to block it for that reason.
    connect(m_holdInner, &QCheckBox::toggled, this, [this](bool on) {
        edit([on](TurbineInputs& in) { in.rotFixInnerRadius = on; });
    });
    m_holdInnerRow = m_holdInner;
    section->layout()->itemAt(0)->widget()->layout()->addWidget(m_holdInner);
    m_innerRadius = addRow(section, QStringLiteral("Inner radius"), converted(&TurbineInputs::rotInnerRadius, Quantity::length));
}

// The box holds a single content widget, and the rows go into that widget's layout. This is why
// callers reach it through itemAt(0) of the box's layout; another item placed before the content
// would break them all.
QGroupBox* ExpanderInputForm::addSection(const QString& title)
{
    auto* box = new QGroupBox(title);
    box->setFont(textFont(TextStyle::headline));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    // The headline font is for the title only.
    auto* content = new QWidget;
    content->setFont(textFont(TextStyle::body, QFont::Normal));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignTop);
    boxLayout->addWidget(content);
    m_column->addWidget(box);
    m_sections.push_back(box);
    return box;
}

NumberRow* ExpanderInputForm::addRow(QGroupBox* section, const QString& label, NumberBinding binding)
{
    NumberRow::Metrics metrics;
    metrics.labelWidth = 140;
    metrics.unitWidth = m_unitWidth;
    metrics.significantDigits = 6;
    metrics.unitWraps = true;
    auto* row = new NumberRow(label, std::move(binding), metrics);
    connect(row, &NumberRow::submitted, this, [this] { m_model.runDesign(); });
    section->layout()->itemAt(0)->widget()->layout()->addWidget(row);
    // The section is stored with the row because labels repeat, such as "Tip clearance" and
    // "Speed"-like names across groups; row() needs both to find the right one.
    m_rows.emplace_back(section, row);
    return row;
}

// Binds a row to one field through a member pointer. The unit system is passed as a function and
// not as a value, so after a change of units the rows need only a refresh and no new bindings. The
// setter clamps to lo and hi, which must be in that order, before it writes through edit().
NumberBinding ExpanderInputForm::converted(double TurbineInputs::*field, Quantity quantity, double lo, double hi)
{
    return unitBinding([this, field] { return m_model.inputs().*field; },
                       [this, field, lo, hi](double v) {
                           edit([field, v = std::clamp(v, lo, hi)](TurbineInputs& in) { in.*field = v; });
                       },
                       quantity, [this] { return m_units; });
}

// The same as converted(), but the number is shown as stored and the unit is a fixed text. With a
// lower limit of 1, a safety factor entered as 0.8 is stored as 1.
NumberBinding ExpanderInputForm::plain(double TurbineInputs::*field, const QString& unit, double lo, double hi)
{
    return plainBinding([this, field] { return m_model.inputs().*field; },
                        [this, field, lo, hi](double v) {
                            edit([field, v = std::clamp(v, lo, hi)](TurbineInputs& in) { in.*field = v; });
                        },
                        unit);
}

// The change is made on a copy, which is then handed over whole, so the model's inputs are altered
// only through setInputs() and the other fields keep their current values.
void ExpanderInputForm::edit(const std::function<void(TurbineInputs&)>& change)
{
    TurbineInputs inputs = m_model.inputs();
    change(inputs);
    m_model.setInputs(inputs);
}

void ExpanderInputForm::setUnits(UnitSystem units)
{
    if (units == m_units) return;
    // Has to be set before refresh(), because the bindings read m_units when the rows ask for
    // their values.
    m_units = units;
    refresh();
}

bool ExpanderInputForm::commitPendingEdits()
{
    bool allNumbers = true;
    // commit() stands on the left of && on purpose of order: it then runs for every row, even
    // after an earlier one returned false. With the operands swapped, the first failure would
    // leave all later rows uncommitted. Rows of hidden groups are included.
    for (const auto& entry : m_rows) allNumbers = entry.second->commit() && allNumbers;
    return allNumbers;
}

// Gives null for an unknown title. refresh() uses the result directly, so each title in its list
// needs a group.
QGroupBox* ExpanderInputForm::section(const QString& title) const
{
    for (QGroupBox* box : m_sections) {
        if (box->title() == title) return box;
    }
    return nullptr;
}

NumberRow* ExpanderInputForm::row(const QString& sectionTitle, const QString& label) const
{
    for (const auto& [box, r] : m_rows) {
        if (box->title() == sectionTitle && r->label() == label) return r;
    }
    return nullptr;
}

std::vector<NumberRow*> ExpanderInputForm::rows() const
{
    std::vector<NumberRow*> list;
    for (const auto& entry : m_rows) list.push_back(entry.second);
    return list;
}

CountStepper* ExpanderInputForm::stageStepper(TurbineKind kind) const
{
    // Every kind other than radial outflow gets the axial stepper, including the two kinds whose
    // groups have no stage count.
    return kind == TurbineKind::radialOutflow ? m_outflowStages : m_axialStages;
}

void ExpanderInputForm::refresh()
{
    // This is a reference into the model, not a copy, so nothing below may write to the model
    // while the controls are being filled.
    const TurbineInputs& in = m_model.inputs();
    FormRows::selectData(m_kind, static_cast<int>(in.kind));
    m_summary->setText(qtext(summary(in.kind)));
    FormRows::selectData(m_speed, static_cast<int>(in.speedMode));
    FormRows::selectData(m_material, qtext(in.materialName));
    {
        // Without the blocker, setChecked() would send toggled and call edit() in the middle of
        // the refresh.
        const QSignalBlocker blocker(m_holdInner);
        m_holdInner->setChecked(in.rotFixInnerRadius);
    }
    const QString geometry = geometryTitle(in.kind);
    // Exactly the group whose title matches the kind stays visible; the other three are hidden but
    // keep their rows.
    for (const QString& title : {radialInflowTitle, axialTitle, radialOutflowTitle, bucketTitle})
        section(title)->setVisible(title == geometry);
    // With a fixed speed the speed row is shown and both inner radius controls are hidden. With
    // automatic speed it is the reverse, except that the radius itself appears only once the box
    // is ticked.
    const bool automatic = in.speedMode == SpeedMode::automatic;
    m_fixedSpeed->setVisible(!automatic);
    m_holdInnerRow->setVisible(automatic);
    m_innerRadius->setVisible(automatic && in.rotFixInnerRadius);
    // Hidden rows are refreshed too, so they are already right when their group is shown.
    for (const auto& entry : m_rows) entry.second->refresh();
    m_vanes->refresh();
    m_axialStages->refresh();
    m_outflowStages->refresh();
}

// Disabling the button while a design runs keeps a second click from asking for another run; the
// changed text tells the user why it is grey.
void ExpanderInputForm::refreshRunning()
{
    const bool running = m_model.running();
    m_design->setEnabled(!running);
    m_design->setText(running ? QStringLiteral("Designing…") : QStringLiteral("Design"));
}

// The duty can be taken only when the cycle has results, and the tool tip changes along with the
// button to explain either state.
void ExpanderInputForm::refreshDuty()
{
    const bool results = m_cycle.hasResults();
    m_duty->setEnabled(results);
    m_duty->setToolTip(results ? dutyHelpWithCycle : dutyHelpWithoutCycle);
}
