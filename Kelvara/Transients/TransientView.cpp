/*
 * Shows the transients page: inputs on the left, the outcome of a run on the right. Signals of the
 * transient, off-design and cycle models drive the refresh methods, which read the state anew from
 * those models. Edits go the other way, into the transient model, whose signals then bring the
 * widgets up to date. The page also keeps the plant model in step with the cycle:
 * ensurePlantModel() starts a rebuild when one is needed and clears the results of the old plant.
 * A run needs a finished plant model with a supported layout and a single shaft.
 */
#include "Kelvara/Transients/TransientView.hpp"

#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Common/PageIcons.hpp"
#include "Kelvara/Common/ProminentButton.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Transients/TransientCharts.hpp"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <fmt/format.h>

namespace {

const QColor red(0xd7, 0x26, 0x1e);
const QColor green(0x1e, 0x8e, 0x3e);
const QColor orange(0xc2, 0x5e, 0x00);

QString fromStd(std::string_view text)
{
    // Takes the length from the view, as a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // Both roles are set because labels draw with WindowText, while input widgets draw with Text.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel* wrappingLabel(const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    // Without a fixed format QLabel guesses, and a text that looks like markup would lose its
    // tags.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(label, style);
    return label;
}

QLabel* note(const QString& text)
{
    QLabel* label = wrappingLabel(text, TextStyle::caption2);
    applySecondaryForeground(label);
    return label;
}

// An icon and a text side by side, the icon in `color`.
QWidget* iconLabel(const QString& symbol, const QString& text, const QColor& color, QLabel** textLabel = nullptr)
{
    // The row has no parent yet; the caller has to add it to a layout, whose widget then owns it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel;
    // The size passed is the font's line height, so the icon follows the font.
    icon->setPixmap(tinted(symbolIcon(symbol), color, QFontMetrics(row->font()).height()));
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (color.isValid()) setTextColor(label, color);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    if (textLabel) *textLabel = label;
    return row;
}

// The empty state of the result area: icon, title and description, centred.
QWidget* emptyState(const QString& objectName, const QString& title, const QString& description)
{
    // The object name also serves as a prefix: the description label is looked up as the name plus
    // "Description", and refreshResultState() finds noRunDescription in the same way.
    QWidget* page = PageFrame::emptyPanel(QStringLiteral("waveform.path.ecg"), title, description, objectName, objectName);
    if (auto* text = page->findChild<QLabel*>(objectName + QStringLiteral("Description"))) {
        // Centred in the area, a word-wrapped label is laid out at its size
        // hint, so it gets its width and the height that width needs.
        text->setFixedWidth(460);
        text->setMinimumHeight(text->heightForWidth(460));
        page->layout()->setAlignment(text, Qt::AlignHCenter);
    }
    return page;
}

// Lower case, since the name stands in the middle of a sentence in the simulating text.
QString lowerTitle(TransientScenario scenario) { return fromStd(rawValue(scenario)).toLower(); }

// Decoded with QString::fromUtf8 where the label is made, so the literal has to be UTF-8 for the
// subscript two to come out right.
constexpr const char* modelNote =
    "Lumped dynamic model on the off-design hardware: shaft speed, high- and low-side pressure from the CO\u2082 mass "
    "in the plant volumes, exchanger outlet temperatures with metal heat capacity, and PI loops for speed, turbine "
    "inlet temperature, compressor inlet temperature, inventory pressure, net power and anti-surge recycle. Machines "
    "are quasi-steady (map and Stodola). Valve strokes are rate-limited. For control-system studies, confirm with a "
    "detailed dynamic simulation (fluid inertia, acoustic waves and valve characteristics are not modelled).";

} // namespace

// ---- Derived values ---------------------------------------------------------

std::optional<QString> TransientView::availabilityMessage(const OffDesignBasis* basis)
{
    // A missing plant model gives no message here; runEnabled() tests for it separately.
    if (!basis) return std::nullopt;
    // The layout is tested before the shafts, so a recompression cycle on several shafts gets the
    // layout message; changing the shafts would not make it runnable.
    if (basis->layout == CycleLayout::recompression) {
        return QStringLiteral(
            "Transients are modelled for the simple and recuperated layouts; this cycle is recompression.");
    }
    if (basis->shafts != ShaftArrangement::single) {
        return QStringLiteral(
            "Transients are modelled for a single shaft: set Shafts to single shaft on the Off-Design page.");
    }
    return std::nullopt;
}

std::optional<QString> TransientView::availabilityMessage() const { return availabilityMessage(m_offDesign.basis()); }

TransientModel::Sections TransientView::plantVolumes(const std::optional<RunParameters>& plant)
{
    TransientModel::Sections sections;
    // Without run parameters the list is empty, and runEnabled() does not hold a run back for
    // that. Otherwise each inventory item gives one section, made of its volume and its states.
    if (!plant) return sections;
    for (const InventoryItem& item : plant->inventory.items) sections.emplace_back(item.volume, item.states);
    return sections;
}

TransientModel::Sections TransientView::plantVolumes() const { return plantVolumes(m_cycle.plant()); }

QString TransientView::plantSummary(const OffDesignBasis& basis, const std::optional<RunParameters>& plant,
                                   UnitSystem units)
{
    const CycleResults& design = basis.design;
    // Without run parameters the summary shows a loop charge of 0.
    const double loopMass = plant ? plant->inventory.totalMass : 0;
    // Net power stays in kW in both unit systems. In SI, a W_net of 250000 W with a P_hi of
    // 20000000 Pa and a P_lo of 8000000 Pa reads "250.0 kW net; 200 / 80 bar".
    if (units == UnitSystem::us)
        return QString::fromStdString(fmt::format("{} cycle, {:.1f} kW net; ", rawValue(design.layout), design.W_net / 1000))
               + pressurePairText(design.P_hi, design.P_lo, units) + QStringLiteral("; CO\u2082 ")
               + quantityText(design.m_co2, Quantity::massFlow, units, 4)
               + QStringLiteral("; loop CO\u2082 ") + quantityText(loopMass, Quantity::mass, units, 3) + QLatin1Char('.');
    return QString::fromStdString(fmt::format("{} cycle, {:.1f} kW net; {:.0f} / {:.0f} bar; CO\u2082 {:.2f} kg/s; "
                                              "loop CO\u2082 {:.0f} kg.",
                                              rawValue(design.layout), design.W_net / 1000, design.P_hi / 100000,
                                              design.P_lo / 100000, design.m_co2, loopMass));
}

QString TransientView::caseTitle(TransientScenario scenario, bool stored)
{
    QString title = fromStd(rawValue(scenario));
    // The check mark tells the user that choosing this case brings up a result without a new run.
    if (stored) title += QStringLiteral("  \u2713");
    return title;
}

// The two Run controls and runScenario() all ask this method, so what the buttons show and what a
// press does follow one rule. The basis is tested before the availability message, because that
// message is also absent when there is no basis.
bool TransientView::runEnabled() const
{
    if (m_model.running()) return false;
    // While a build runs the held plant model is the old cycle's.
    if (m_offDesign.building()) return false;
    if (!m_offDesign.basis()) return false;
    return !availabilityMessage();
}

// The first match wins. A missing cycle hides even a result that is still held, a build or a run
// hides the earlier result until it ends, and noRun is what remains: a cycle is there, nothing is
// under way and there is nothing to show. The value doubles as the page index in
// refreshResultState().
TransientView::ResultState TransientView::resultState() const
{
    if (!m_cycle.results()) return ResultState::noCycle;
    if (m_offDesign.building()) return ResultState::building;
    if (m_model.running()) return ResultState::simulating;
    if (m_model.result()) return ResultState::result;
    return ResultState::noRun;
}

// ---- Actions ----------------------------------------------------------------

void TransientView::ensurePlantModel()
{
    // Brings the plant model to the cycle shown now. Nothing happens without a cycle or while the
    // present basis still fits it. During a build the request is only noted, and the
    // buildingChanged handler set up in the constructor calls this method again. Callers therefore
    // need not check anything first: the show event, the build button and a changed cycle all just
    // call it.
    const std::optional<CycleResults>& results = m_cycle.results();
    if (!results) return;
    if (m_offDesign.basis() && !m_offDesign.needsRebuild(results)) return;
    if (m_offDesign.building()) {
        // Asked again once the build ends, so the plant model and the stored
        // results follow the cycle shown now.
        m_upkeepPending = true;
        return;
    }
    // Cleared before the rebuild starts, so that its buildingChanged signals do not set off
    // another round for the same request.
    m_upkeepPending = false;
    m_offDesign.rebuild(results, m_compressor.design());
    // The stored results were computed on the plant model now being replaced. Clearing them also
    // makes the transient model drop the result of a run still under way.
    m_model.clearResults();
}

void TransientView::runScenario()
{
    // A number still being typed is written to the settings first; otherwise the run would use the
    // old value. This has to come before the run starts, as the run takes its own copy of the
    // settings.
    for (NumberRow* row : m_rows) row->commit();
    if (!runEnabled()) return;
    const OffDesignBasis* basis = m_offDesign.basis();
    if (!basis) return;
    // Without run parameters the ratings keep their defaults, and the run is given no design
    // pressures from here.
    TransientModel::Ratings ratings;
    if (const std::optional<RunParameters>& plant = m_cycle.plant()) {
        ratings.highSide = plant->designPressureHP;
        ratings.lowSide = plant->designPressureLP;
    }
    m_model.run(*basis, plantVolumes(), ratings);
}

void TransientView::resetSettings() { m_model.setSettings(TransientSettings{}); }

void TransientView::exportCSV()
{
    // The message of an earlier export goes first, so that it cannot be taken for the outcome of
    // this one, even if the dialog is then cancelled.
    m_exportMessage->clear();
    m_exportMessage->setVisible(false);
    if (!m_model.result()) return;
    // Built before the dialog opens, so the file holds the result shown when the export was
    // chosen, even if another result arrives while the dialog is up.
    const QString text = m_model.csvText();
    const std::optional<QString> path =
        chooseSaveLocation(this, {csvName, QStringLiteral("Comma-separated values (*.csv)")});
    if (!path || path->isEmpty()) return;
    // A returned value is the reason for a failure; with none the file has been written and the
    // page stays silent.
    if (const std::optional<QString> reason = writeFileAtomically(*path, text.toUtf8())) {
        m_exportMessage->setText(saveFailureMessage(*path, *reason));
        m_exportMessage->setVisible(true);
    }
}

QString TransientView::exportMessage() const
{
    // isVisibleTo() asks whether the label would show if the page did, so the message is also
    // found while the page itself is hidden. It takes a non-const pointer, hence the cast.
    return m_exportMessage->isVisibleTo(const_cast<TransientView*>(this)) ? m_exportMessage->text() : QString();
}

// ---- Page -------------------------------------------------------------------

TransientView::TransientView(TransientModel& model, OffDesignModel& offDesign, CycleModel& cycle,
                             CompressorModel& compressor, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_offDesign(offDesign)
    , m_cycle(cycle)
    , m_compressor(compressor)
{
    setObjectName(QStringLiteral("transientView"));
    m_frame = new PageFrame(this, pageTitle, QStringLiteral("transientsToolbar"));
    // The key of the cycle seen last. Set from the cycle present now, so that a later
    // resultsChanged for the same cycle does not count as a change.
    m_watchedKey = m_cycle.results() ? OffDesignModel::key(*m_cycle.results()) : std::string();

    // All widgets have to exist before the signals are connected and the refresh methods run,
    // since those write to them directly. The frame comes before them, as each build method adds
    // its part to it.
    buildToolbar();
    QWidget* inputs = buildControlPanel();
    m_frame->layOut(inputs, buildResultArea());

    connect(&m_model, &TransientModel::scenarioChanged, this, &TransientView::refreshCasePicker);
    connect(&m_model, &TransientModel::resultsChanged, this, &TransientView::refreshCasePicker);
    connect(&m_model, &TransientModel::settingsChanged, this, &TransientView::refreshSettings);
    // The start and the end of a run change the Run controls as well as the page shown on the
    // right.
    connect(&m_model, &TransientModel::runningChanged, this, [this] {
        refreshRunState();
        refreshResultState();
    });
    // The view is rebuilt before the stack turns to it; the other way round, the stack could turn
    // to a page still holding the previous result.
    connect(&m_model, &TransientModel::resultChanged, this, [this] {
        rebuildResultView();
        refreshResultState();
        refreshRunState();
    });
    connect(&m_model, &TransientModel::errorMessageChanged, this, &TransientView::refreshErrorLine);
    connect(&m_offDesign, &OffDesignModel::basisChanged, this, [this] {
        refreshPlant();
        refreshRunState();
        refreshResultState();
        refreshCharts(); // the demand line follows the design net power
    });
    connect(&m_offDesign, &OffDesignModel::buildingChanged, this, [this] {
        refreshPlant();
        refreshRunState();
        refreshResultState();
        // A cycle change that came in during the build is caught up here, now that a new build can
        // start.
        if (!m_offDesign.building() && m_upkeepPending) ensurePlantModel();
    });
    connect(&m_cycle, &CycleModel::resultsChanged, this, &TransientView::cycleResultsChanged);
    connect(&m_cycle, &CycleModel::plantChanged, this, &TransientView::refreshPlant);
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &TransientView::refreshCharts);
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &TransientView::refreshPlant);
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &TransientView::refreshSettings);
    // The summary and event texts are written once, when the view is built, so new units need a
    // full rebuild and not just new chart data.
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &TransientView::rebuildResultView);

    // Signals report changes only, so the state the models already hold is brought in once by
    // hand.
    refreshCasePicker();
    refreshPlant();
    refreshSettings();
    refreshRunState();
    refreshErrorLine();
    rebuildResultView();
    refreshResultState();
}

TransientView::~TransientView() = default;

void TransientView::showEvent(QShowEvent* event)
{
    // Covers the cycle that was already there when the page was made: the constructor does not
    // build a plant model, and no resultsChanged arrives for that cycle.
    QWidget::showEvent(event);
    ensurePlantModel();
}

void TransientView::cycleResultsChanged()
{
    // Plant texts and page state are refreshed on each signal, but the plant model is looked at
    // only when the key differs. A signal for the same cycle thus starts no build and leaves the
    // stored results alone.
    const std::string key = m_cycle.results() ? OffDesignModel::key(*m_cycle.results()) : std::string();
    const bool changed = key != m_watchedKey;
    m_watchedKey = key;
    refreshPlant();
    refreshResultState();
    if (changed) ensurePlantModel();
}

QWidget* TransientView::buildToolbar()
{
    m_exportAction = m_frame->addAction(QStringLiteral("Export CSV"), QStringLiteral("exportCSV"),
                                        QStringLiteral("square.and.arrow.up"), QStyle::SP_DialogSaveButton);
    connect(m_exportAction, &QAction::triggered, this, &TransientView::exportCSV);
    m_runAction = m_frame->addPrimaryAction({QStringLiteral("Run"), QStringLiteral("run")}, {}, [this] { runScenario(); });
    return m_frame->toolbar();
}

// Returns the titled box and hands out, through `content`, the layout its rows go into.
// buildControlPanel() reuses one pointer for all its groups, so a row is added to the group made
// last, and the order of the calls decides where it lands.
QWidget* TransientView::group(const QString& title, QVBoxLayout*& content)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = new QLabel(title);
    applyTextStyle(heading, TextStyle::headline);
    column->addWidget(heading);
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    content = new QVBoxLayout(frame);
    content->setContentsMargins(4, 4, 4, 4);
    content->setSpacing(8);
    column->addWidget(frame);
    return box;
}

// Ties one settings field to an input row. `read` and `write` deal in the number as shown in SI;
// the bindings put the US conversion around them. They ask for the unit system at each call, so
// after a switch the row needs a refresh but no new binding. `usSuffix` follows the US unit label,
// where the converted quantity alone does not say enough, as for a rate per minute.
NumberRow* TransientView::numberRow(const QString& label, const QString& unit,
                                    std::function<double(const TransientSettings&)> read,
                                    std::function<void(TransientSettings&, double)> write,
                                    std::optional<Quantity> usQuantity, const QString& usSuffix)
{
    // The kind the row converts now; none in SI and for rows that keep their
    // stored unit, which then show the stored value as it is.
    const auto converted = [usQuantity]() -> std::optional<Quantity> {
        if (AppSettings::instance().unitSystem() != UnitSystem::us) return std::nullopt;
        return usQuantity;
    };
    NumberBinding binding;
    binding.read = [this, read, converted] {
        const double stored = read(m_model.settings());
        const std::optional<Quantity> quantity = converted();
        return quantity ? toDisplay(UnitSystem::us, *quantity, stored) : stored;
    };
    binding.write = [this, write, converted](double value) {
        const std::optional<Quantity> quantity = converted();
        // One field is changed in a copy of all settings, and the whole goes back through
        // setSettings(). That signals only a real change, upon which refreshSettings() refreshes
        // all rows.
        TransientSettings settings = m_model.settings();
        write(settings, quantity ? fromDisplay(UnitSystem::us, *quantity, value) : value);
        m_model.setSettings(settings);
    };
    binding.unitText = [unit, usSuffix, converted] {
        const std::optional<Quantity> quantity = converted();
        return quantity ? fromStd(unitLabel(UnitSystem::us, *quantity)) + usSuffix : unit;
    };
    NumberRow::Metrics metrics;
    // The same widths in each row line the inputs up across the groups.
    metrics.labelWidth = 130;
    metrics.unitWidth = 62;
    auto* row = new NumberRow(label, binding, metrics);
    row->setObjectName(label);
    // Kept so that runScenario() can commit the rows and refreshSettings() can refresh them. The
    // list does not own them; the widget whose layout takes the row does.
    m_rows.push_back(row);
    return row;
}

QScrollArea* TransientView::buildControlPanel()
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    // Optional values: shown 0 while unset; only a positive value is kept.
    const auto optionalRead = [](std::optional<double> TransientSettings::*field) {
        // The member pointer is captured by value, because the function lives on in the row after
        // this method has returned.
        return [field](const TransientSettings& s) { return (s.*field).value_or(0.0); };
    };
    const auto optionalWrite = [](std::optional<double> TransientSettings::*field) {
        return [field](TransientSettings& s, double v) {
            s.*field = v > 0 ? std::optional<double>(v) : std::nullopt;
        };
    };
    const auto plainRead = [](double TransientSettings::*field) {
        return [field](const TransientSettings& s) { return s.*field; };
    };
    const auto plainWrite = [](double TransientSettings::*field) {
        return [field](TransientSettings& s, double v) { s.*field = v; };
    };
    // Stored as a fraction and shown in percent: a trip stored as 1.1 reads 110, and an entry of
    // 110 is stored as 110 / 100 = 1.1.
    const auto percentRead = [](double TransientSettings::*field) {
        return [field](const TransientSettings& s) { return s.*field * 100; };
    };
    const auto percentWrite = [](double TransientSettings::*field) {
        return [field](TransientSettings& s, double v) { s.*field = v / 100; };
    };

    QVBoxLayout* content = nullptr;
    column->addWidget(group(QStringLiteral("Case"), content));
    m_casePicker = new QComboBox;
    m_casePicker->setObjectName(QStringLiteral("casePicker"));
    m_casePicker->setAccessibleName(QStringLiteral("Case"));
    for (TransientScenario scenario : allTransientScenarios) {
        // The enum value travels as item data, so the handlers depend neither on the order of the
        // items nor on their texts, which change when a result is stored.
        m_casePicker->addItem(caseTitle(scenario, false), static_cast<int>(scenario));
    }
    // Qt sends activated only for a choice by the user, not when refreshCasePicker() sets the
    // item, so a refresh does not call back into selectScenario(). It is also sent when the same
    // case is picked again.
    connect(m_casePicker, &QComboBox::activated, this, [this](int index) {
        m_model.selectScenario(static_cast<TransientScenario>(m_casePicker->itemData(index).toInt()));
    });
    content->addWidget(m_casePicker);
    m_caseDescription = wrappingLabel(QString(), TextStyle::caption);
    m_caseDescription->setObjectName(QStringLiteral("caseDescription"));
    applySecondaryForeground(m_caseDescription);
    content->addWidget(m_caseDescription);

    column->addWidget(group(QStringLiteral("Plant"), content));
    m_plantSummary = wrappingLabel(QString(), TextStyle::caption);
    m_plantSummary->setObjectName(QStringLiteral("plantSummary"));
    content->addWidget(m_plantSummary);
    m_availability = wrappingLabel(QString(), TextStyle::caption);
    m_availability->setObjectName(QStringLiteral("availabilityMessage"));
    setTextColor(m_availability, orange);
    content->addWidget(m_availability);
    // While there is no plant model, refreshPlant() shows either this text or the button below,
    // depending on whether a build is going.
    m_buildingText = wrappingLabel(QStringLiteral("Building the plant model from the cycle\u2026"), TextStyle::caption);
    m_buildingText->setObjectName(QStringLiteral("plantBuilding"));
    applySecondaryForeground(m_buildingText);
    content->addWidget(m_buildingText);
    m_buildButton = new QPushButton(QStringLiteral("Build plant model from the cycle"));
    m_buildButton->setObjectName(QStringLiteral("buildPlantModel"));
    connect(m_buildButton, &QPushButton::clicked, this, &TransientView::ensurePlantModel);
    content->addWidget(m_buildButton);
    // No quantity is given, so the row keeps its seconds in both unit systems.
    content->addWidget(numberRow(QStringLiteral("Inertia constant H"), QStringLiteral("s"),
                                 plainRead(&TransientSettings::inertiaH), plainWrite(&TransientSettings::inertiaH)));
    content->addWidget(note(QStringLiteral("H = J\u00b7\u03c9\u00b2 / (2\u00b7rated power): kinetic energy of the shaft "
                                           "in seconds of full power. Small high-speed turbo-generators: 0.2\u20131 s.")));
    // An entry of 0 unsets the field; the note below the row tells the user what then applies.
    content->addWidget(numberRow(QStringLiteral("Inventory rate"), QStringLiteral("kg/s"),
                                 optionalRead(&TransientSettings::inventoryRate),
                                 optionalWrite(&TransientSettings::inventoryRate), Quantity::massFlow));
    content->addWidget(note(QStringLiteral("Fill pump / let-down capacity; 0 = whole charge in 15 min.")));

    column->addWidget(group(QStringLiteral("Control"), content));
    m_loadFollowing = new QComboBox;
    m_loadFollowing->setObjectName(QStringLiteral("loadFollowing"));
    m_loadFollowing->setAccessibleName(QStringLiteral("Load following"));
    for (LoadFollowing mode : allLoadFollowings) m_loadFollowing->addItem(fromStd(rawValue(mode)), static_cast<int>(mode));
    connect(m_loadFollowing, &QComboBox::activated, this, [this](int index) {
        TransientSettings settings = m_model.settings();
        settings.loadFollowing = static_cast<LoadFollowing>(m_loadFollowing->itemData(index).toInt());
        m_model.setSettings(settings);
    });
    content->addWidget(FormRows::labelledRow(QStringLiteral("Load following"), m_loadFollowing));
    // The quantity converts only the temperature step; the suffix adds the per-minute part to the
    // US label, which the SI unit text already contains.
    content->addWidget(numberRow(QStringLiteral("Heat-up rate"), QStringLiteral("K/min"),
                                 plainRead(&TransientSettings::heatUpRate), plainWrite(&TransientSettings::heatUpRate),
                                 Quantity::temperatureDifference, QStringLiteral("/min")));

    column->addWidget(group(QStringLiteral("Trips"), content));
    content->addWidget(numberRow(QStringLiteral("Overspeed"), QStringLiteral("% speed"),
                                 percentRead(&TransientSettings::overspeedTrip),
                                 percentWrite(&TransientSettings::overspeedTrip)));
    content->addWidget(numberRow(QStringLiteral("High pressure"), QStringLiteral("% design"),
                                 percentRead(&TransientSettings::highPressureTrip),
                                 percentWrite(&TransientSettings::highPressureTrip)));
    // A margin, not a temperature, so it is converted as a difference; converting it as a
    // temperature would also apply the offset between the scales.
    content->addWidget(numberRow(QStringLiteral("Turbine inlet"), QStringLiteral("K above"),
                                 plainRead(&TransientSettings::turbineInletTripMargin),
                                 plainWrite(&TransientSettings::turbineInletTripMargin),
                                 Quantity::temperatureDifference, QStringLiteral(" above")));
    content->addWidget(numberRow(QStringLiteral("Compressor inlet"), QStringLiteral("K above"),
                                 plainRead(&TransientSettings::compressorInletTripMargin),
                                 plainWrite(&TransientSettings::compressorInletTripMargin),
                                 Quantity::temperatureDifference, QStringLiteral(" above")));

    column->addWidget(group(QStringLiteral("Exchanger metal (heat storage)"), content));
    content->addWidget(numberRow(QStringLiteral("Heater"), QStringLiteral("kg"),
                                 optionalRead(&TransientSettings::heaterMetal),
                                 optionalWrite(&TransientSettings::heaterMetal), Quantity::mass));
    content->addWidget(numberRow(QStringLiteral("Recuperator"), QStringLiteral("kg"),
                                 optionalRead(&TransientSettings::recuperatorMetal),
                                 optionalWrite(&TransientSettings::recuperatorMetal), Quantity::mass));
    content->addWidget(numberRow(QStringLiteral("Gas cooler"), QStringLiteral("kg"),
                                 optionalRead(&TransientSettings::coolerMetal),
                                 optionalWrite(&TransientSettings::coolerMetal), Quantity::mass));
    content->addWidget(
        note(QStringLiteral("0 = estimated from UA. Enter the Heat Exchangers page masses for the designed units.")));

    m_runButton = prominentButton(QStringLiteral("Run"), QStringLiteral("runButton"), m_frame->secondaryPalette());
    connect(m_runButton, &QPushButton::clicked, this, &TransientView::runScenario);
    column->addWidget(m_runButton);

    m_resetButton = new QPushButton(QStringLiteral("Reset settings"));
    m_resetButton->setObjectName(QStringLiteral("resetSettings"));
    applyTextStyle(m_resetButton, TextStyle::footnote);
    connect(m_resetButton, &QPushButton::clicked, this, &TransientView::resetSettings);
    column->addWidget(m_resetButton, 0, Qt::AlignLeft);
    // Takes up the spare height, so the groups stay together at the top.
    column->addStretch(1);

    return m_frame->inputsColumn(panel, QStringLiteral("controlPanel"));
}

QWidget* TransientView::buildResultArea()
{
    QWidget* area = m_frame->resultsColumn(QStringLiteral("resultArea"));
    // The cast holds only as long as resultsColumn() lays its widget out with a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(area->layout());
    m_exportMessage = PageFrame::outcomeLabel(QStringLiteral("exportMessage"));
    column->addWidget(m_exportMessage);

    // The pages have to be added in the order of the ResultState values, because
    // refreshResultState() uses the state as the index: no cycle, building, simulating, result, no
    // run. A page inserted in between would shift the ones after it.
    m_states = new QStackedWidget;
    m_states->setObjectName(QStringLiteral("resultStates"));
    m_states->addWidget(emptyState(
        QStringLiteral("noCycle"), QStringLiteral("No cycle yet"),
        QStringLiteral("Solve a cycle on the Brayton Cycle page. The transient model uses the off-design plant model "
                       "(machine maps, exchanger UA and pressure losses) and the plant volumes from P&ID and Run "
                       "Parameters.")));
    m_states->addWidget(PageFrame::workingPanel(QStringLiteral("Building the plant model\u2026"),
                                                QStringLiteral("building"), 180));
    QWidget* simulating = PageFrame::workingPanel(QString(), QStringLiteral("simulating"), 180);
    // refreshResultState() writes the case name into this label during a run, so the name looked
    // up here has to stay the one workingPanel() gives its label.
    m_simulatingText = simulating->findChild<QLabel*>(QStringLiteral("simulatingText"));
    m_states->addWidget(simulating);
    m_resultScroll = new QScrollArea;
    m_resultScroll->setObjectName(QStringLiteral("resultScroll"));
    // The view takes the width of the scroll area, so long texts wrap at its edge instead of
    // needing a horizontal bar. The permanent vertical bar keeps that width the same for short and
    // long results.
    m_resultScroll->setWidgetResizable(true);
    m_resultScroll->setFrameShape(QFrame::NoFrame);
    m_resultScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_resultScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_states->addWidget(m_resultScroll);
    m_states->addWidget(emptyState(QStringLiteral("noRun"), QStringLiteral("No run yet"),
                                   QStringLiteral("Choose a case on the left and press Run.")));
    column->addWidget(m_states, 1);
    return area;
}

// ---- Refresh ----------------------------------------------------------------

void TransientView::refreshCasePicker()
{
    // Serves a new choice and a change of the stored results alike. The items are relabelled in
    // place, not refilled, so the picker keeps its current item meanwhile.
    const auto& stored = m_model.results();
    for (int i = 0; i < m_casePicker->count(); ++i) {
        const auto scenario = static_cast<TransientScenario>(m_casePicker->itemData(i).toInt());
        m_casePicker->setItemText(i, caseTitle(scenario, stored.count(scenario) > 0));
    }
    FormRows::selectData(m_casePicker, static_cast<int>(m_model.scenario()));
    m_caseDescription->setText(fromStd(explanation(m_model.scenario())));
}

void TransientView::refreshPlant()
{
    // Shows the summary when there is a plant model, otherwise the building text or the build
    // button. During a rebuild over an existing basis the summary therefore stays. The
    // availability message can only join the summary, as it needs a basis to judge.
    const OffDesignBasis* basis = m_offDesign.basis();
    const std::optional<QString> message = availabilityMessage();
    m_plantSummary->setVisible(basis != nullptr);
    if (basis) m_plantSummary->setText(plantSummary(*basis, m_cycle.plant(), AppSettings::instance().unitSystem()));
    m_availability->setVisible(message.has_value());
    m_availability->setText(message.value_or(QString()));
    m_buildingText->setVisible(!basis && m_offDesign.building());
    m_buildButton->setVisible(!basis && !m_offDesign.building());
    // Without a cycle there is nothing to build from.
    m_buildButton->setEnabled(m_cycle.results().has_value());
}

void TransientView::refreshRunState()
{
    // Both Run controls follow the same answer; the panel button also tells by its text that a run
    // is going.
    const bool enabled = runEnabled();
    m_runAction->setEnabled(enabled);
    m_runButton->setEnabled(enabled);
    m_runButton->setText(m_model.running() ? QStringLiteral("Simulating\u2026") : QStringLiteral("Run"));
    // Depends on the shown result alone, so an earlier result can still be exported while the next
    // run is going.
    m_exportAction->setVisible(m_model.result().has_value());
}

void TransientView::refreshSettings()
{
    // Also called when the unit system changes: the stored settings stay as they are, but the rows
    // have to fetch their converted numbers and unit texts again.
    for (NumberRow* row : m_rows) row->refresh();
    FormRows::selectData(m_loadFollowing, static_cast<int>(m_model.settings().loadFollowing));
}

// Without an error the text is empty, which replaces the message of an earlier failure.
void TransientView::refreshErrorLine() { m_frame->setMessage(m_model.errorMessage().value_or(QString())); }

void TransientView::refreshResultState()
{
    const ResultState state = resultState();
    if (state == ResultState::simulating) {
        // The case being run, which the picker may no longer show.
        const TransientScenario running = m_model.runningScenario().value_or(m_model.scenario());
        m_simulatingText->setText(QStringLiteral("Simulating ") + lowerTitle(running) + QStringLiteral("\u2026"));
    }
    if (state == ResultState::noRun) {
        // Run is disabled while the plant cannot be simulated: the hint says
        // why instead of asking for a press that does nothing.
        if (auto* hint = m_states->findChild<QLabel*>(QStringLiteral("noRunDescription"))) {
            const std::optional<QString> unavailable = availabilityMessage();
            hint->setText(unavailable ? *unavailable + QStringLiteral(" Run is not available for it.")
                                      : QStringLiteral("Choose a case on the left and press Run."));
            // The two hints differ in length, so the height set in emptyState() may not suit the
            // new text and is worked out again for the label's width.
            hint->setMinimumHeight(hint->heightForWidth(hint->width()));
        }
    }
    m_states->setCurrentIndex(static_cast<int>(state));
}

void TransientView::rebuildResultView()
{
    // The list does not own the charts. The view that holds them is deleted further down, so the
    // pointers are dropped before they could outlive it.
    m_charts.clear();
    const std::optional<TransientResult>& shown = m_model.result();
    if (!shown) {
        // takeWidget() passes ownership to the caller, so the old view has to be deleted here.
        // With no view set it returns null, which delete accepts.
        delete m_resultScroll->takeWidget();
        return;
    }
    const TransientResult& result = *shown;
    const UnitSystem units = AppSettings::instance().unitSystem();

    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("resultView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    // Header: the case and whether the plant tripped.
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(fromStd(rawValue(result.scenario)));
    title->setObjectName(QStringLiteral("resultTitle"));
    applyTextStyle(title, TextStyle::title3, QFont::DemiBold);
    header->addWidget(title);
    header->addStretch(1);
    QLabel* tripText = nullptr;
    // Either branch sets tripText to the label inside the row, which is needed for the object name
    // below.
    QWidget* trip = result.tripped
                        ? iconLabel(QStringLiteral("bolt.trianglebadge.exclamationmark"), QStringLiteral("Tripped"), red,
                                    &tripText)
                        : iconLabel(QStringLiteral("checkmark.circle"), QStringLiteral("No trip"), green, &tripText);
    tripText->setObjectName(QStringLiteral("tripState"));
    header->addWidget(trip);
    // The header's widgets get their parent only here, when the layout joins the view's column;
    // from then on they are deleted with the view.
    column->addLayout(header);

    // Summary.
    {
        auto* box = new QWidget;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(6);
        auto* heading = new QLabel(QStringLiteral("Summary"));
        applyTextStyle(heading, TextStyle::headline);
        boxColumn->addWidget(heading);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(3);
        int row = 0;
        for (std::size_t i = 0; i < result.summary.size(); ++i) {
            const auto& [label, value] = result.summary[i];
            auto* name = new QLabel(QString::fromStdString(label));
            applyTextStyle(name, TextStyle::callout);
            applySecondaryForeground(name);
            // The run writes its summary in SI; the values with their
            // quantities give it in the other units.
            const bool converted = units != UnitSystem::si && i < result.summaryValues.size();
            // The two summary lists are paired by position. Rows beyond the end of summaryValues
            // keep the SI text in US units as well.
            auto* shownValue =
                new QLabel(converted ? messageText(result.summaryValues[i], units) : QString::fromStdString(value));
            shownValue->setObjectName(QStringLiteral("summaryValue"));
            applyTextStyle(shownValue, TextStyle::callout);
            grid->addWidget(name, row, 0, Qt::AlignLeft);
            grid->addWidget(shownValue, row, 1, Qt::AlignLeft);
            ++row;
        }
        // The empty third column takes the spare width, so the values stay next to their names.
        grid->setColumnStretch(2, 1);
        boxColumn->addLayout(grid);
        column->addWidget(box);
    }

    // Sequence of events.
    {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("sequenceOfEvents"));
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(3);
        auto* heading = new QLabel(QStringLiteral("Sequence of events"));
        applyTextStyle(heading, TextStyle::headline);
        boxColumn->addWidget(heading);
        for (const TransientEvent& event : result.events) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            // A time of 12.34 becomes 12.3, padded on the left to eight characters. The monospaced
            // font, the fixed width and the right alignment keep the decimal points below each
            // other.
            auto* time = new QLabel(QString::fromStdString(fmt::format("{:8.1f} s", event.t)));
            time->setObjectName(QStringLiteral("eventTime"));
            applyTextStyle(time, TextStyle::callout, std::nullopt, FontDesign::monospaced);
            applySecondaryForeground(time);
            time->setFixedWidth(80);
            time->setAlignment(Qt::AlignRight | Qt::AlignTop);
            // An event without inUnits is shown with its SI text in either unit system.
            const bool converted = units != UnitSystem::si && event.inUnits;
            auto* text = wrappingLabel(converted ? messageText(*event.inUnits, units) : QString::fromStdString(event.text),
                                       TextStyle::callout);
            text->setObjectName(QStringLiteral("eventText"));
            // Any other severity keeps the label's own colour.
            if (event.severity == 1) setTextColor(text, orange);
            if (event.severity == 2) setTextColor(text, red);
            row->addWidget(time, 0, Qt::AlignTop);
            row->addWidget(text, 1);
            boxColumn->addLayout(row);
        }
        column->addWidget(box);
    }

    // The seven time charts; their content follows in refreshCharts.
    const auto charts = TransientCharts::charts(UnitSystem::si, 0);
    // Only the titles and the number of charts are used here, so SI units and a power of 0 will
    // do. refreshCharts() asks for the charts again with the current units and design power and
    // matches them to these widgets by position, so both calls have to give the same order.
    for (const TransientCharts::Chart& chart : charts) {
        auto* box = new QWidget;
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(4);
        auto* heading = new QLabel(chart.title);
        heading->setObjectName(QStringLiteral("chartTitle"));
        applyTextStyle(heading, TextStyle::headline);
        boxColumn->addWidget(heading);
        auto* plot = new TransientChart;
        plot->setObjectName(chart.title);
        boxColumn->addWidget(plot);
        m_charts.push_back(plot);
        column->addWidget(box);
    }
    // Has to follow the loop above, since it plots into the widgets collected in m_charts.
    refreshCharts();

    QLabel* modelText = wrappingLabel(QString::fromUtf8(modelNote), TextStyle::caption);
    modelText->setObjectName(QStringLiteral("modelNote"));
    applySecondaryForeground(modelText);
    column->addWidget(modelText);
    column->addStretch(1);

    // The new view is complete before it takes the old one's place; Qt asks for a widget to have
    // its layout before setWidget() receives it.
    delete m_resultScroll->takeWidget();
    m_resultScroll->setWidget(view);
}

void TransientView::refreshCharts()
{
    // Replots the existing widgets without rebuilding the page, so a new design net power leaves
    // the texts and the scroll position alone. Without a shown result there are no charts to fill.
    const std::optional<TransientResult>& shown = m_model.result();
    if (!shown) return;
    const TransientResult& result = *shown;
    const TransientCharts::TimeAxis axis = TransientCharts::timeAxis(result);
    const auto charts = TransientCharts::charts(AppSettings::instance().unitSystem(),
                                                TransientCharts::designNetPowerKW(m_offDesign.basis()));
    // Worked out once for all charts, in axis time: with an axis in minutes, an event at 900 s
    // gets its rule at x = 15. The points are divided by the same divisor in setContent(), so
    // rules and curves line up.
    const std::vector<TransientCharts::Rule> rules = TransientCharts::eventRules(result, axis.divisor);
    // Stops at the end of the shorter list, so nothing is plotted while no view has been built.
    for (std::size_t i = 0; i < charts.size() && i < m_charts.size(); ++i) {
        const TransientCharts::Chart& chart = charts[i];
        std::vector<std::string> names;
        for (const TransientCharts::Series& series : chart.series) names.push_back(series.name);
        // chartPoints() adds the surge-margin points under this name after those of the series.
        // The name has to be in the list too, since setContent() draws one line per listed name.
        if (chart.surgeMargin) names.emplace_back(TransientCharts::surgeSeriesName);
        m_charts[i]->setContent(names, TransientCharts::chartPoints(chart, result.samples), axis, chart.unit, rules);
    }
}
