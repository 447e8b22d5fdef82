/*
 * Builds the column of compressor inputs and keeps it in step with the model. The widgets hold no
 * design values of their own: a user's change goes through edit() or setDuty() to the model, and
 * the model's signals bring the form back through refresh(). Number rows read and write through
 * bindings, while combo boxes, spin box and check box are connected directly. The cycle model
 * supplies only the results that the duty button takes over. Signals are blocked while refresh()
 * fills the widgets that would otherwise report the new value as an edit.
 */
#include "Kelvara/Compressor/CompressorInputForm.hpp"

#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

#include "TurbineDesign/TurbineRecords.hpp"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }


} // namespace

// Both models are held by reference and must outlive the form's use of them.
CompressorInputForm::CompressorInputForm(CompressorModel& model, CycleModel& cycle, UnitSystem units, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_cycle(cycle)
    , m_units(units)
{
    setObjectName(QStringLiteral("compressorInputForm"));
    // The column has to exist before the first addSection() call, which appends its box to it.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(14, 14, 14, 14);
    m_column->setSpacing(14);

    // Duty.
    {
        QVBoxLayout* layout = addSection(dutyTitle);
        auto* picker = new QWidget;
        picker->setObjectName(QStringLiteral("machinePicker"));
        picker->setAccessibleName(QStringLiteral("Machine"));
        auto* segments = new QHBoxLayout(picker);
        segments->setContentsMargins(0, 0, 0, 0);
        segments->setSpacing(0);
        auto* group = new QButtonGroup(picker);
        group->setExclusive(true);
        for (CompressorInputs::Duty duty : allCompressorDuties) {
            auto* segment = new QToolButton;
            segment->setText(text(label(duty)));
            segment->setCheckable(true);
            segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
            segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            group->addButton(segment);
            segments->addWidget(segment);
            (duty == CompressorInputs::Duty::main ? m_mainSegment : m_recompressorSegment) = segment;
            // The signal is clicked, not toggled: setChecked() in refresh() does not emit it, so
            // showing the model's duty never sets the duty again.
            connect(segment, &QToolButton::clicked, this, [this, duty] { m_model.setDuty(duty); });
        }
        layout->addWidget(picker);

        m_takeDuty = new QPushButton(symbolIcon(QStringLiteral("arrow.down.doc")), takeDutyText);
        m_takeDuty->setObjectName(QStringLiteral("takeDuty"));
        m_takeDuty->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_takeDuty, &QPushButton::clicked, this, [this] {
            // A number still being typed is stored before the duty is taken over, not after it,
            // when it could replace a value just taken.
            commitPendingEdits();
            m_model.takeDuty(m_cycle.results());
        });
        layout->addWidget(m_takeDuty);

        addRow(layout, QStringLiteral("Inlet pressure"), converted(&CompressorInputs::p01, Quantity::pressure));
        addRow(layout, QStringLiteral("Inlet temperature"), converted(&CompressorInputs::T01, Quantity::temperature));
        addRow(layout, QStringLiteral("Exit pressure"), converted(&CompressorInputs::p03, Quantity::pressure));
        // The lower limit is in the unit of the stored field, whatever unit is displayed, because
        // the clamp acts on the value written to the field.
        addRow(layout, QStringLiteral("CO₂ flow"), converted(&CompressorInputs::massFlow, Quantity::massFlow, 0.001));
    }

    // Speed.
    {
        QVBoxLayout* layout = addSection(speedTitle);
        m_speedMode = new QComboBox;
        m_speedMode->setObjectName(QStringLiteral("speedMode"));
        m_speedMode->setAccessibleName(QStringLiteral("Speed"));
        // The enum value travels as item data, so neither the handler nor refresh() depends on the
        // order of the entries.
        for (SpeedMode mode : allSpeedModes) m_speedMode->addItem(text(rawValue(mode)), static_cast<int>(mode));
        // Unlike currentIndexChanged, activated is emitted only for a choice by the user.
        connect(m_speedMode, &QComboBox::activated, this, [this](int index) {
            const auto mode = static_cast<SpeedMode>(m_speedMode->itemData(index).toInt());
            edit([mode](CompressorInputs& in) { in.speedMode = mode; });
        });
        layout->addWidget(m_speedMode);
        // The row is remembered because refresh() shows it only in the fixed speed mode.
        m_rpmRow = addRow(layout, QStringLiteral("Speed"), direct(&CompressorInputs::rpm, QStringLiteral("rpm"), 1));
        addRow(layout, QStringLiteral("Speed limit"), direct(&CompressorInputs::maxRPM, QStringLiteral("rpm"), 1));
        addRow(layout, QStringLiteral("Tip-speed limit"), converted(&CompressorInputs::maxTipSpeed, Quantity::speed, 1));
    }

    // Impeller and diffuser.
    {
        QVBoxLayout* layout = addSection(impellerTitle);
        // Out-of-range entries are pulled to the nearest limit: 0.95 is stored as 0.9.
        addRow(layout, QStringLiteral("Inducer hub/tip"), direct(&CompressorInputs::hubTipRatio, QStringLiteral("—"), 0, 0.9));
        addRow(layout, QStringLiteral("Backsweep"), direct(&CompressorInputs::backsweep, QStringLiteral("° from radial"), 0, 85));
        addRow(layout, QStringLiteral("Exit flow coeff. cm₂/U₂"),
               direct(&CompressorInputs::exitFlowCoefficient, QStringLiteral("—"), 0.01, 1));
        m_blades = new QSpinBox;
        m_blades->setObjectName(QStringLiteral("mainBlades"));
        m_blades->setAccessibleName(QStringLiteral("Main blades"));
        m_blades->setPrefix(QStringLiteral("Main blades: "));
        m_blades->setRange(minimumBlades, maximumBlades);
        m_blades->setSingleStep(1);
        m_blades->setAlignment(Qt::AlignLeft);
        // valueChanged also fires when code sets the number, which is why refresh() blocks this
        // box while filling it.
        connect(m_blades, &QSpinBox::valueChanged, this,
                [this](int count) { edit([count](CompressorInputs& in) { in.mainBlades = count; }); });
        layout->addWidget(m_blades);
        m_splitters = new QCheckBox(QStringLiteral("Splitter blades"));
        m_splitters->setObjectName(QStringLiteral("splitters"));
        connect(m_splitters, &QCheckBox::toggled, this,
                [this](bool on) { edit([on](CompressorInputs& in) { in.splitters = on; }); });
        layout->addWidget(m_splitters);
        addRow(layout, QStringLiteral("Tip clearance"), converted(&CompressorInputs::tipClearance, Quantity::length, 0));
        addRow(layout, QStringLiteral("Diffuser r₃/r₂"), direct(&CompressorInputs::diffuserRadiusRatio, QStringLiteral("—"), 1.01));
        addRow(layout, QStringLiteral("Suction-peak factor"),
               direct(&CompressorInputs::localAcceleration, QStringLiteral("× W₁ₛ"), 0));
        layout->addWidget(FormRows::caption(suctionPeakHelp));
    }

    // Material and calibration.
    {
        QVBoxLayout* layout = addSection(materialTitle);
        m_material = new QComboBox;
        m_material->setObjectName(QStringLiteral("impellerMaterial"));
        for (const RotorMaterial& material : RotorMaterial::all()) {
            const QString name = QString::fromStdString(material.name);
            // The name serves as both label and data; the data is what is stored in the inputs and
            // what refresh() searches for.
            m_material->addItem(name, name);
        }
        connect(m_material, &QComboBox::activated, this, [this](int index) {
            const std::string name = m_material->itemData(index).toString().toStdString();
            edit([&name](CompressorInputs& in) { in.materialName = name; });
        });
        // The title above the picker: the alloy names need the column's width.
        auto* materialLabel = new QLabel(QStringLiteral("Impeller material"));
        materialLabel->setBuddy(m_material);
        layout->addWidget(materialLabel);
        layout->addWidget(m_material);
        addRow(layout, QStringLiteral("Safety factor"), direct(&CompressorInputs::safetyFactor, QStringLiteral("—"), 1));
        addRow(layout, QStringLiteral("Loss multiplier"),
               direct(&CompressorInputs::lossMultiplier, QStringLiteral("× (1 = book)"), 0.1));
    }

    m_design = new QPushButton(symbolIcon(QStringLiteral("play.fill")), QStringLiteral("Design"));
    m_design->setObjectName(QStringLiteral("designButton"));
    m_design->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_design->setMinimumHeight(34);
    {
        // Prominent: the accent colour behind the label.
        const QPalette palette = this->palette();
        const QColor text = palette.color(QPalette::HighlightedText);
        // The fill is adjusted against the label colour, so that colour is read first and stays as
        // the palette gives it.
        const QColor fill = readableAccent(palette.color(QPalette::Highlight), text);
        m_design->setStyleSheet(
            QStringLiteral("QPushButton#designButton { background: %1; color: %2; border-radius: 6px; "
                           "font-weight: 600; padding: 6px 12px; }"
                           "QPushButton#designButton:pressed { background: %3; }"
                           "QPushButton#designButton:disabled { background: %4; color: %5; }")
                .arg(fill.name(), text.name(), fill.darker(115).name(), palette.color(QPalette::Mid).name(),
                     palette.color(QPalette::Window).name()));
    }
    // Pending numbers are stored first, so that the run sees what the fields show.
    connect(m_design, &QPushButton::clicked, this, [this] {
        commitPendingEdits();
        m_model.runDesign();
    });
    m_column->addWidget(m_design);
    m_column->addStretch(1);

    // The connections come after all widgets exist, because the refresh functions use them without
    // null checks. The three direct calls below then show the state the models already have, for
    // which no signal will come.
    connect(&m_model, &CompressorModel::inputsChanged, this, &CompressorInputForm::refresh);
    connect(&m_model, &CompressorModel::dutyChanged, this, &CompressorInputForm::refresh);
    connect(&m_model, &CompressorModel::runningChanged, this, &CompressorInputForm::refreshRunning);
    connect(&m_cycle, &CycleModel::resultsChanged, this, &CompressorInputForm::refreshCycle);
    refresh();
    refreshCycle();
    refreshRunning();
}

// Returns the layout inside the box, to which the caller adds its widgets. The box itself is kept
// in m_sections, where section() finds it by title.
QVBoxLayout* CompressorInputForm::addSection(const QString& title)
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
    return layout;
}

// Each row made here joins m_rows, and that list is what refresh(), setUnits() and
// commitPendingEdits() walk. A NumberRow created elsewhere would be missed by all three. The label
// is also the key for row(), so it should be unique in the form.
NumberRow* CompressorInputForm::addRow(QVBoxLayout* layout, const QString& label, NumberBinding binding)
{
    NumberRow::Metrics metrics;
    metrics.labelWidth = labelWidth;
    metrics.unitWidth = unitWidth;
    metrics.significantDigits = 6;
    metrics.unitWraps = true;  // "° from radial" and "× (1 = book)" do not fit one line of 58 points
    auto* row = new NumberRow(label, std::move(binding), metrics);
    // Return stores the number first, then designs; a running design does
    // not hold it back.
    connect(row, &NumberRow::submitted, this, [this] { m_model.runDesign(); });
    layout->addWidget(row);
    m_rows.push_back(row);
    return row;
}

// The member pointer lets one function serve every double field. The getter asks the model anew on
// each call, so a row follows a change of duty or inputs without being bound again. The units are
// read through a function too, which is why setUnits() needs only to refresh the rows.
NumberBinding CompressorInputForm::converted(double CompressorInputs::*field, Quantity quantity, double lo, double hi)
{
    return unitBinding([this, field] { return m_model.inputs().*field; },
                       [this, field, lo, hi](double v) {
                           edit([&](CompressorInputs& in) { in.*field = std::clamp(v, lo, hi); });
                       },
                       quantity, [this] { return m_units; });
}

// The counterpart of converted() for fields whose unit does not change with the unit system. The
// limits work the same way: a backsweep of 90 is stored as 85.
NumberBinding CompressorInputForm::direct(double CompressorInputs::*field, const QString& unit, double lo, double hi)
{
    return plainBinding([this, field] { return m_model.inputs().*field; },
                        [this, field, lo, hi](double v) {
                            edit([&](CompressorInputs& in) { in.*field = std::clamp(v, lo, hi); });
                        },
                        unit);
}

// Changes a copy and hands the whole record to setInputs(), so the model sees each edit as one
// step. The change runs before this function returns, which is why callers may capture their
// locals by reference.
void CompressorInputForm::edit(const std::function<void(CompressorInputs&)>& change)
{
    CompressorInputs inputs = m_model.inputs();
    change(inputs);
    m_model.setInputs(inputs);
}

void CompressorInputForm::setUnits(UnitSystem units)
{
    if (units == m_units) return;
    // The new system must be stored before the rows refresh, since their bindings read m_units at
    // that moment.
    m_units = units;
    for (NumberRow* row : m_rows) row->refresh();
}

// Returns true only if every row accepted its number; with no rows it is true.
bool CompressorInputForm::commitPendingEdits()
{
    bool ok = true;
    // commit() stands left of && so that it runs for each row even after a failure. If the second
    // of three rows fails, the third is still committed and the result stays false; with the
    // operands swapped, the third would be skipped.
    for (NumberRow* row : m_rows) ok = row->commit() && ok;
    return ok;
}

// Finds a row by its exact label, hidden rows included, or returns null when none matches: "Speed"
// does not find "Speed limit".
NumberRow* CompressorInputForm::row(const QString& label) const
{
    for (NumberRow* row : m_rows)
        if (row->label() == label) return row;
    return nullptr;
}

QGroupBox* CompressorInputForm::section(const QString& title) const
{
    for (QGroupBox* box : m_sections)
        if (box->title() == title) return box;
    return nullptr;
}

QAbstractButton* CompressorInputForm::dutySegment(CompressorInputs::Duty duty) const
{
    return duty == CompressorInputs::Duty::main ? m_mainSegment : m_recompressorSegment;
}

void CompressorInputForm::refresh()
{
    const CompressorInputs& in = m_model.inputs();
    for (NumberRow* row : m_rows) row->refresh();
    // Qt ignores unchecking the checked button of an exclusive group. On a change from main to
    // recompressor this line therefore does nothing, and checking the other segment below is what
    // releases this one.
    m_mainSegment->setChecked(m_model.duty() == CompressorInputs::Duty::main);
    m_recompressorSegment->setChecked(m_model.duty() == CompressorInputs::Duty::recompressor);
    {
        const QSignalBlocker block(m_speedMode);
        FormRows::selectData(m_speedMode, static_cast<int>(in.speedMode));
    }
    // The fixed speed keeps its value while its row is hidden.
    m_rpmRow->setVisible(in.speedMode == SpeedMode::fixed);
    {
        // Without the block, setValue() would send the number back through edit() in the middle of
        // the refresh. The box also limits what it shows to its range, so a stored count above
        // maximumBlades would be overwritten by the limit just by being displayed.
        const QSignalBlocker block(m_blades);
        m_blades->setValue(in.mainBlades);
    }
    {
        const QSignalBlocker block(m_splitters);
        m_splitters->setChecked(in.splitters);
    }
    {
        const QSignalBlocker block(m_material);
        FormRows::selectData(m_material, QString::fromStdString(in.materialName));
    }
}

// The duty can be taken over only from a solved cycle, so the button and its tool tip follow
// whether results are present.
void CompressorInputForm::refreshCycle()
{
    const bool solved = m_cycle.results().has_value();
    m_takeDuty->setEnabled(solved);
    m_takeDuty->setToolTip(solved ? takeDutyHelpWith : takeDutyHelpWithout);
}

// Only the button is held back during a run; the inputs stay editable.
void CompressorInputForm::refreshRunning()
{
    const bool running = m_model.running();
    m_design->setEnabled(!running);
    m_design->setText(running ? QStringLiteral("Designing…") : QStringLiteral("Design"));
}
