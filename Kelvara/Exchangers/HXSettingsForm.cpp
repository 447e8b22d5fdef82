/*
 * Builds and keeps up to date the form that edits the settings of the selected exchanger role. The
 * model holds the values: a row reads them through a getter, writes them through store, and is
 * brought up to date by refresh, which the model's signals call. When the role, the kind, the kind
 * of fluid or the units change, rebuild replaces the groups; any other change only runs the
 * refreshers of the existing rows. The row pointers, refreshers, titles and kinds belong to one
 * build and are cleared together. The design action passes the stored settings' role and the
 * current cycle results to the model.
 */
#include "Kelvara/Exchangers/HXSettingsForm.hpp"

#include "HeatExchangers/HXMaterial.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Exchangers/LoopPanel.hpp"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <cmath>

namespace {

constexpr double metresPerInch = 0.0254;

} // namespace

bool HXSettingsForm::hasGasSide(const HXDuty& duty) { return duty.hot.fluid.isGas() || duty.cold.fluid.isGas(); }

// The flue test comes first, so a hot flue stream gives the fired heater alone, whatever the cold
// stream is. The order of each list is the order of the entries in the Type box.
std::vector<HXKind> HXSettingsForm::allowedKinds(const HXDuty& duty)
{
    if (duty.hot.fluid.isFlue()) return {HXKind::firedHeater};
    if (hasGasSide(duty))
        return {HXKind::pcheZigzag, HXKind::pcheStraight, HXKind::pcheSFin, HXKind::shellTube, HXKind::finnedTube};
    return {HXKind::pcheZigzag, HXKind::pcheStraight, HXKind::pcheSFin, HXKind::shellTube};
}

int HXSettingsForm::tubePasses(double typed)
{
    const double r = std::round(typed);
    // Written as a negated comparison because every comparison with NaN is false, so NaN ends here
    // too. 0.4 rounds to 0 and gives 0; 2.5 rounds to 3 and goes on.
    if (!(r >= 1)) return 0;  // also not a number
    // Capped before the cast: converting a double too large for int, or infinity, would be
    // undefined behaviour.
    if (r > 8) return 8;
    return static_cast<int>(r);
}

QString HXSettingsForm::designText(HXRole role, bool running)
{
    if (running) return QStringLiteral("Designing…");
    return QStringLiteral("Design ") + qtext(rawValue(role)).toLower();
}

// The cycle link, the two buttons and the empty m_groups container are made once and stay for the
// life of the form; only the content of m_groups is replaced later. The closing refresh fills it
// for the first time.
HXSettingsForm::HXSettingsForm(HeatExchangerModel& model, CycleModel& cycle, QWidget* parent)
    : QWidget(parent), m_model(model), m_cycle(cycle)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* link = new QGroupBox(QStringLiteral("Cycle link"));
    auto* linkLayout = new QVBoxLayout(link);
    linkLayout->setContentsMargins(4, 4, 4, 4);
    m_loop = new LoopPanel(m_model, m_cycle);
    linkLayout->addWidget(m_loop);
    column->addWidget(link);
    m_groups = new QWidget;
    m_groupLayout = new QVBoxLayout(m_groups);
    m_groupLayout->setContentsMargins(0, 0, 0, 0);
    m_groupLayout->setSpacing(14);
    column->addWidget(m_groups);
    m_design = new QPushButton(symbolIcon(QStringLiteral("play.fill")), QString());
    m_design->setObjectName(QStringLiteral("designRole"));
    m_design->setDefault(true);
    m_design->setMinimumHeight(32);
    column->addWidget(m_design);
    m_reset = new QPushButton(QStringLiteral("Reset to defaults"));
    m_reset->setObjectName(QStringLiteral("resetSettings"));
    applyTextStyle(m_reset, TextStyle::caption);
    column->addWidget(m_reset, 0, Qt::AlignLeft);
    column->addStretch(1);

    connect(m_design, &QPushButton::clicked, this, &HXSettingsForm::design);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        const HXDuty* duty = selectedDuty();
        if (!duty) return;
        // The duty pointer leads into the model's list, and setSettings sets off signals and
        // further work there. The copy keeps role and streams usable for both calls. The settings
        // are stored before the design is started so that it runs with the recommended values.
        const HXDuty copy = *duty;
        m_model.setSettings(copy.role, HXSettings::recommended(copy));
        m_model.design(copy.role, m_cycle.results());
    });
    // All five signals lead to the same refresh, which works out for itself whether a rebuild is
    // needed.
    for (auto signal : {&HeatExchangerModel::dutiesChanged, &HeatExchangerModel::settingsChanged,
                        &HeatExchangerModel::selectedChanged, &HeatExchangerModel::runningChanged,
                        &HeatExchangerModel::iteratingChanged})
        connect(&m_model, signal, this, &HXSettingsForm::refresh);
    refresh();
}

void HXSettingsForm::setUnits(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    // The rows carry their unit (lengths, the gas drop): built again for the new system.
    rebuild();
    refresh();
}

// The pointer leads into the model's list, so it is for immediate use and not for keeping across
// changes of the duties. Null when no duty has the selected role, which callers check before use.
const HXDuty* HXSettingsForm::selectedDuty() const
{
    for (const HXDuty& d : m_model.duties())
        if (d.role == m_model.selected()) return &d;
    return nullptr;
}

// Joins everything that decides which rows exist and how they are labelled. Number values are left
// out on purpose of the comparison in refresh: an edited diameter leaves the key as it was, so the
// field being typed in is not replaced. Without a duty the key is empty.
QString HXSettingsForm::structureKey() const
{
    const HXDuty* duty = selectedDuty();
    if (!duty) return QString();
    return qtext(rawValue(duty->role)) + qtext(rawValue(m_model.settingsFor(duty->role).kind)) +
           (hasGasSide(*duty) ? "g" : "") + (duty->hot.fluid.isFlue() ? "f" : "") +
           QString::fromStdString(rawValue(m_units));
}

// Edits a copy of the whole record and hands it back in one call, so the fields that edit does not
// touch keep their stored values. It writes to the role selected at the time of the call; without
// a duty the edit is dropped.
void HXSettingsForm::store(const std::function<void(HXSettings&)>& edit)
{
    const HXDuty* duty = selectedDuty();
    if (!duty) return;
    HXSettings s = m_model.settingsFor(duty->role);
    edit(s);
    m_model.setSettings(duty->role, s);
}

void HXSettingsForm::design()
{
    if (const HXDuty* duty = selectedDuty()) m_model.design(duty->role, m_cycle.results());
}

QStringList HXSettingsForm::groupTitles() const { return m_titles; }

// The first match in build order wins. A fired heater has "Tube OD" in both the radiant and the
// convection group, and this returns the radiant one.
NumberRow* HXSettingsForm::row(const QString& label) const
{
    for (NumberRow* r : m_rows)
        if (r->label() == label) return r;
    return nullptr;
}

std::vector<HXKind> HXSettingsForm::kindChoices() const { return m_kinds; }

void HXSettingsForm::refresh()
{
    const HXDuty* duty = selectedDuty();
    const QString key = structureKey();
    // The titles are empty exactly when the last build found no duty, so the second test also
    // rebuilds when the groups shown and the presence of a duty disagree while the key is
    // unchanged.
    if (key != m_key || (duty == nullptr) != m_titles.isEmpty()) {
        m_key = key;
        rebuild();
    }
    // Runs after a possible rebuild, because the refreshers hold pointers to the widgets of the
    // current build.
    for (auto& r : m_refreshers) r();
    m_design->setVisible(duty != nullptr);
    m_reset->setVisible(duty != nullptr);
    if (duty) m_design->setText(designText(duty->role, m_model.running()));
    m_design->setEnabled(!m_model.running() && !m_model.iterating());
}

// Removes the old groups, then builds those for the current duty, kind and units. The helper
// lambdas below capture locals by reference and live only during this call; the callbacks they
// hand to rows and signals capture by value, since they run long after it.
void HXSettingsForm::rebuild()
{
    // Later, not now: the control that changed the kind is still in its signal.
    while (QLayoutItem* item = m_groupLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the old group is hidden at once to keep it
            // from showing beside the new one.
            w->hide();
            w->deleteLater();
        }
        // takeAt passes the layout item to the caller, and the item does not own its widget; both
        // have to be released.
        delete item;
    }
    // Cleared before the early return, so that no pointer to a removed row remains when there is
    // no duty.
    m_rows.clear();
    m_refreshers.clear();
    m_titles.clear();
    m_kinds.clear();
    const HXDuty* duty = selectedDuty();
    if (!duty) return;
    const HXRole role = duty->role;
    const HXSettings now = m_model.settingsFor(role);
    const HXKind kind = now.kind;
    const bool us = m_units == UnitSystem::us;
    const NumberRow::Metrics metrics{140, 58, 6, false};

    // The layout of the group opened last. The row helpers add to it, so group has to be called
    // before the first row.
    QVBoxLayout* rows = nullptr;
    auto group = [&](const QString& title) {
        auto* box = new QGroupBox(title);
        box->setFont(textFont(TextStyle::headline));
        rows = new QVBoxLayout(box);
        rows->setContentsMargins(4, 4, 4, 4);
        rows->setSpacing(8);
        m_groupLayout->addWidget(box);
        m_titles << title;
    };
    auto addRow = [&](const QString& label, NumberBinding binding) {
        auto* r = new NumberRow(label, std::move(binding), metrics);
        connect(r, &NumberRow::submitted, this, &HXSettingsForm::design);
        rows->addWidget(r);
        m_rows.push_back(r);
        m_refreshers.push_back([r] { r->refresh(); });
    };
    using Field = double HXSettings::*;
    // Reads the role this build was made for, while set goes through store to the selected role.
    // The two agree because the role is part of the structure key: another selection rebuilds the
    // rows.
    auto get = [this, role](Field f) { return [this, role, f] { return m_model.settingsFor(role).*f; }; };
    auto set = [this](Field f) { return [this, f](double v) { store([f, v](HXSettings& s) { s.*f = v; }); }; };
    static constexpr double unbounded = std::numeric_limits<double>::infinity();
    auto plain = [&](const QString& label, Field f, const QString& unit) { addRow(label, plainBinding(get(f), set(f), unit)); };
    // A typed value is held within [lo, hi], inside the range the designer accepts.
    auto bounded = [&](const QString& label, Field f, const QString& unit, double lo, double hi) {
        addRow(label, plainBinding(get(f), [s = set(f), lo, hi](double v) { s(std::clamp(v, lo, hi)); }, unit));
    };
    // k is the number of shown units per metre; it multiplies for display and divides for storing.
    // 0.0127 m shows as 12.7 mm or 0.5 in, and a typed 0.5 in is stored as 0.0127 m again.
    auto length = [&](const QString& label, Field f) {
        const double k = us ? 1 / metresPerInch : 1000;
        addRow(label, plainBinding([g = get(f), k] { return g() * k; }, [s = set(f), k](double v) { s(v / k); },
                                   us ? QStringLiteral("in") : QStringLiteral("mm")));
    };
    // The floor applies to the SI value about to be stored, not to the number typed. The default
    // of minus infinity lets every number through.
    auto quantity = [&](const QString& label, Field f, Quantity q, double floor = -std::numeric_limits<double>::infinity()) {
        addRow(label, unitBinding(get(f), [s = set(f), floor](double v) { s(std::max(floor, v)); }, q,
                                  [this] { return m_units; }));
    };
    // Floor and ceiling are in the shown unit, because the clamp comes before the division by
    // scale.
    auto scaled = [&](const QString& label, Field f, double scale, double floor, const QString& unit,
                      double ceiling = std::numeric_limits<double>::infinity()) {
        addRow(label, plainBinding([g = get(f), scale] { return g() * scale; },
                                   [s = set(f), scale, floor, ceiling](double v) {
                                       s(std::clamp(v, floor, ceiling) / scale);
                                   },
                                   unit));
    };
    auto stepper = [&](const QString& prefix, int HXSettings::* f, int lo, int hi, int step) {
        auto* spin = new QSpinBox;
        // A stored value outside the bounds is shown as it is.
        spin->setRange(std::min(lo, now.*f), std::max(hi, now.*f));
        spin->setSingleStep(step);
        spin->setValue(now.*f);
        auto* label = new QLabel(prefix + QString::number(now.*f));
        auto* line = new QWidget;
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(label, 1);
        h->addWidget(spin);
        rows->addWidget(line);
        connect(spin, &QSpinBox::valueChanged, this, [this, f, lo, hi, spin, role](int v) {
            // A value equal to the stored one is no edit; this also ends the signal that a range
            // change below can send.
            if (v == m_model.settingsFor(role).*f) return;
            const int next = std::clamp(v, lo, hi);
            store([f, next](HXSettings& s) { s.*f = next; });
            // The first edit brings the normal bounds back. From a stored 250, one step of 10 down
            // gives 240, which is stored as 200, and the range becomes 10 to 200.
            spin->setRange(lo, hi);
        });
        m_refreshers.push_back([this, spin, label, prefix, f, role] {
            const int v = m_model.settingsFor(role).*f;
            label->setText(prefix + QString::number(v));
            if (spin->value() != v) {
                // Blocks valueChanged while the model's value is copied into the box, so that a
                // refresh is not taken for an edit and stored again.
                const QSignalBlocker block(spin);
                spin->setValue(v);
            }
        });
    };

    group(qtext(rawValue(role)) + QStringLiteral(": construction"));
    m_kinds = allowedKinds(*duty);
    auto* type = new QComboBox;
    // The raw text goes in as item data as well, so the handler below and the refresher identify a
    // kind by its data and not by its position in a list that varies with the duty.
    for (HXKind k : m_kinds) type->addItem(qtext(rawValue(k)), QString::fromUtf8(rawValue(k).data(), rawValue(k).size()));
    FormRows::selectData(type, QString::fromUtf8(rawValue(kind).data(), rawValue(kind).size()));
    // activated is sent only for a choice by the user, so setting the selection from code stores
    // nothing. Storing another kind changes the structure key, and the groups are then built for
    // it. Data that names no kind is ignored.
    connect(type, &QComboBox::activated, this, [this, type](int i) {
        if (const auto k = hxKindFromRaw(type->itemData(i).toString().toStdString()))
            store([k](HXSettings& s) { s.kind = *k; });
    });
    rows->addWidget(FormRows::labelledRow(QStringLiteral("Type"), type, 140));
    auto* material = new QComboBox;
    // The text shown and the name stored differ here: the settings hold "Auto".
    material->addItem(QStringLiteral("Auto (by temperature)"), QStringLiteral("Auto"));
    for (const HXMaterial& m : HXMaterial::all()) material->addItem(qtext(m.name), qtext(m.name));
    FormRows::selectData(material, qtext(now.materialName));
    connect(material, &QComboBox::activated, this, [this, material](int i) {
        const std::string name = material->itemData(i).toString().toStdString();
        store([name](HXSettings& s) { s.materialName = name; });
    });
    m_refreshers.push_back([this, type, material, role] {
        const HXSettings s = m_model.settingsFor(role);
        FormRows::selectData(type, QString::fromUtf8(rawValue(s.kind).data(), rawValue(s.kind).size()));
        FormRows::selectData(material, qtext(s.materialName));
    });
    rows->addWidget(FormRows::labelledRow(QStringLiteral("Material"), material, 140));
    if (kind != HXKind::firedHeater) stepper(QStringLiteral("Segments: "), &HXSettings::segments, 10, 200, 10);

    if (kind != HXKind::firedHeater) {
        group(QStringLiteral("Pressure-drop allowance (sets the size)"));
        // The fraction is shown as a percentage and held between 0.05 and 50: a typed 80 becomes
        // 50 and is stored as 0.5, a typed 0 becomes 0.05 and is stored as 0.0005.
        scaled(QStringLiteral("CO₂ streams"), &HXSettings::co2DPFraction, 100, 0.05, QStringLiteral("% of p"), 50);
        quantity(QStringLiteral("Liquid stream"), &HXSettings::liquidDP, Quantity::pressureDifference, 100);
        if (hasGasSide(*duty)) {
            // A gas-side drop is a few hundred pascals: Pa in SI, psi (a difference) in US customary.
            if (us)
                addRow(QStringLiteral("Gas stream"),
                       unitBinding(get(&HXSettings::gasDP),
                                   [s = set(&HXSettings::gasDP)](double v) { s(std::max(1.0, v)); },
                                   Quantity::pressureDifference, [this] { return m_units; }));
            else
                bounded(QStringLiteral("Gas stream"), &HXSettings::gasDP, QStringLiteral("Pa"), 1, unbounded);
        }
        // A factor of at least 1 keeps the design pressure from falling below the inlet pressure.
        bounded(QStringLiteral("Design pressure"), &HXSettings::designPressureFactor, QStringLiteral("× inlet"), 1, unbounded);

        group(QStringLiteral("Geometry"));
        if (isPCHE(kind)) {
            length(QStringLiteral("Channel diameter"), &HXSettings::channelDiameter);
            length(QStringLiteral("Channel pitch"), &HXSettings::channelPitch);
            length(QStringLiteral("Plate thickness"), &HXSettings::plateThickness);
            // Only the zigzag kind has this row; the kind is in the structure key, so it comes and
            // goes with the choice of type.
            if (kind == HXKind::pcheZigzag) plain(QStringLiteral("Zigzag half-angle"), &HXSettings::zigzagAngle, QStringLiteral("°"));
            quantity(QStringLiteral("Block width max."), &HXSettings::blockMaxWidth, Quantity::length);
            quantity(QStringLiteral("Block height max."), &HXSettings::blockMaxHeight, Quantity::length);
        } else if (kind == HXKind::shellTube) {
            length(QStringLiteral("Tube OD"), &HXSettings::tubeOD);
            plain(QStringLiteral("Pitch / OD"), &HXSettings::tubePitchRatio, QStringLiteral("—"));
            plain(QStringLiteral("Baffle spacing / Ds"), &HXSettings::baffleSpacingRatio, QStringLiteral("0 = auto"));
            // The field is an int, so it does not fit the double helpers and gets its own binding.
            // The typed number passes through tubePasses: 9 is stored as 8, and 0.3 as 0, which
            // the row labels as auto.
            addRow(QStringLiteral("Tube passes"),
                   plainBinding([this, role] { return static_cast<double>(m_model.settingsFor(role).tubePasses); },
                                [this](double v) { store([v](HXSettings& s) { s.tubePasses = tubePasses(v); }); },
                                QStringLiteral("0 = auto")));
            plain(QStringLiteral("Max. length / Ds"), &HXSettings::maxLengthToDiameter, QStringLiteral("—"));
        } else {
            // Reached for a kind that is neither a PCHE, shell-and-tube nor a fired heater; in
            // allowedKinds that leaves the finned tube.
            length(QStringLiteral("Tube OD (root)"), &HXSettings::finTubeOD);
            length(QStringLiteral("Fin height"), &HXSettings::finHeight);
            length(QStringLiteral("Fin pitch"), &HXSettings::finPitch);
            length(QStringLiteral("Fin thickness"), &HXSettings::finThickness);
            quantity(QStringLiteral("Tube length"), &HXSettings::finTubeLength, Quantity::length);
            quantity(QStringLiteral("Face velocity"), &HXSettings::faceVelocity, Quantity::speed);
            length(QStringLiteral("Transverse pitch"), &HXSettings::transversePitch);
            length(QStringLiteral("Row pitch"), &HXSettings::longitudinalPitch);
            // Held between 0.05 and 1, so zero and efficiencies above 100 % cannot be stored from
            // this row.
            bounded(QStringLiteral("Fan efficiency"), &HXSettings::fanEfficiency, QStringLiteral("—"), 0.05, 1);
        }
    } else {
        group(QStringLiteral("Radiant section"));
        // The floor of 5000 is in the stored SI unit, whichever unit the row shows.
        quantity(QStringLiteral("Average flux"), &HXSettings::radiantFlux, Quantity::heatFlux, 5000);
        length(QStringLiteral("Tube OD"), &HXSettings::radiantTubeOD);
        plain(QStringLiteral("Pitch / OD"), &HXSettings::radiantPitchRatio, QStringLiteral("—"));
        plain(QStringLiteral("Height / diameter"), &HXSettings::fireboxHeightToDiameter, QStringLiteral("—"));
        // The fired heater has its own row for the same field, since the group holding the other
        // one is skipped for this kind.
        bounded(QStringLiteral("Design pressure"), &HXSettings::designPressureFactor, QStringLiteral("× inlet"), 1, unbounded);

        group(QStringLiteral("Convection section"));
        length(QStringLiteral("Tube OD"), &HXSettings::convTubeOD);
        quantity(QStringLiteral("Tube length (0 = auto)"), &HXSettings::convTubeLength, Quantity::length);
        quantity(QStringLiteral("Flue mass velocity"), &HXSettings::convMassVelocity, Quantity::massVelocity);
        stepper(QStringLiteral("Bare shield rows: "), &HXSettings::shieldRows, 1, 6, 1);
        length(QStringLiteral("Fin height"), &HXSettings::convFinHeight);
        length(QStringLiteral("Fin pitch"), &HXSettings::convFinPitch);
        length(QStringLiteral("Fin thickness"), &HXSettings::convFinThickness);
        rows->addWidget(FormRows::caption(QStringLiteral(
            "Burner, excess air, air preheater and turbine inlet temperature are set on the Brayton Cycle page.")));
    }
}
