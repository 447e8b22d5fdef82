/*
 * Lays out the off-design page, an inputs column beside a results area, and keeps both in step
 * with the model through its change signals. Typed values go from the rows and toggles into the
 * model's held condition, the solve action commits the rows and starts a background solve, and the
 * signals that follow mark tab bodies stale. A stale body is thrown away and built anew from the
 * basis, not updated in place. The toolbar and the right side must exist before the panel is
 * filled and before signals arrive, because the panel's button triggers the solve action and the
 * handlers use the tabs. Inventory results also flow back into the cycle, whose plant can then
 * change and call this page again, so that path is guarded against re-entry.
 */
#include "Kelvara/OffDesign/OffDesignView.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Common/ProminentButton.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/PageTabs.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/OffDesign/OperatingPointTab.hpp"
#include "Kelvara/OffDesign/CompressorMapTab.hpp"
#include "Kelvara/OffDesign/EnvelopeTab.hpp"
#include "Kelvara/OffDesign/MethodTab.hpp"
#include "Kelvara/OffDesign/PartLoadTab.hpp"
#include "Kelvara/OffDesign/SweepsTab.hpp"
#include "Kelvara/Common/AppSettings.hpp"

#include <fmt/printf.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Panel and tab captions can be longer than their column, so they wrap instead of widening it.
QLabel* secondaryCaption(const QString& text)
{
    auto* label = FormRows::caption(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The titles double as keys: tabFromTitle() searches them and the content widgets carry them in
// their object names, so each tab needs a title of its own.
QString OffDesignView::title(Tab tab)
{
    switch (tab) {
    case Tab::point: return QStringLiteral("Operating point");
    case Tab::partLoad: return QStringLiteral("Part load");
    case Tab::sweeps: return QStringLiteral("Sweeps");
    case Tab::envelope: return QStringLiteral("Envelope");
    case Tab::map: return QStringLiteral("Compressor map");
    case Tab::method: return QStringLiteral("Method");
    }
    return {};
}

// Compares the whole title exactly, including case; a text that matches no tab gives an empty
// result, so the caller chooses the fallback.
std::optional<OffDesignView::Tab> OffDesignView::tabFromTitle(const QString& text)
{
    for (Tab tab : allTabs) {
        if (title(tab) == text) return tab;
    }
    return std::nullopt;
}

OffDesignView::OffDesignView(OffDesignModel& model, CycleModel& cycle, CompressorModel& compressor, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_cycle(cycle)
    , m_compressor(compressor)
    , m_units(AppSettings::instance().unitSystem())
{
    setObjectName(QStringLiteral("offDesignView"));
    m_frame = new PageFrame(this, pageTitle, QStringLiteral("offDesignToolbar"));

    // Has to come before the first rebuildPanel(), which connects its solve button to the action
    // made here and ends by enabling or disabling that action.
    buildToolbar();
    // The panel's content is replaced whenever the basis changes.
    m_panel = m_frame->inputsColumn(new QWidget, QStringLiteral("conditionsPanel"), panelWidth);
    m_panel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_frame->layOut(m_panel, buildRightSide());

    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &OffDesignView::unitSystemChanged);

    // A basis, a running build and the cycle's results each affect all three: what the panel
    // lists, which page of the area is shown and which toolbar actions are available.
    auto panelAndArea = [this] {
        rebuildPanel();
        refreshArea();
        refreshToolbar();
    };
    connect(&m_model, &OffDesignModel::basisChanged, this, panelAndArea);
    connect(&m_model, &OffDesignModel::buildingChanged, this, panelAndArea);
    // These four change only wording or picker state inside the panel, such as the source of the
    // compressor map or the notice that the cycle has changed, so the area and the toolbar are
    // left alone.
    connect(&m_model, &OffDesignModel::shaftsChanged, this, &OffDesignView::rebuildPanel);
    connect(&m_model, &OffDesignModel::cycleKeyChanged, this, &OffDesignView::rebuildPanel);
    connect(&m_model, &OffDesignModel::usedCompressorPageChanged, this, &OffDesignView::rebuildPanel);
    connect(&m_model, &OffDesignModel::usedRecompressorPageChanged, this, &OffDesignView::rebuildPanel);
    // An edited condition refreshes the existing rows and does not rebuild the panel, so the row
    // being typed in survives its own edit.
    connect(&m_model, &OffDesignModel::conditionChanged, this, &OffDesignView::refreshRows);
    connect(&m_model, &OffDesignModel::solvingChanged, this, &OffDesignView::refreshRunState);
    connect(&m_model, &OffDesignModel::errorMessageChanged, this, &OffDesignView::refreshError);
    // The point tab is marked stale at once, while the study tabs go through a zero-length timer.
    // It also depends on the basis, which its body is built from.
    for (auto signal : {&OffDesignModel::pointChanged, &OffDesignModel::basisChanged})
        connect(&m_model, signal, this, [this] { m_tabs->markStale(static_cast<int>(Tab::point)); });
    for (auto signal : {&OffDesignModel::basisChanged, &OffDesignModel::strategiesChanged,
                        &OffDesignModel::partLoadChanged, &OffDesignModel::partLoadRunningChanged,
                        &OffDesignModel::partLoadProgressChanged, &OffDesignModel::inventoryDutyChanged})
        connect(&m_model, signal, this, &OffDesignView::schedulePartLoadTab);
    // The list includes partLoadChanged because the compressor map, marked stale together with the
    // sweeps, draws the part-load points too.
    for (auto signal : {&OffDesignModel::basisChanged, &OffDesignModel::sweepVariableChanged,
                        &OffDesignModel::sweepFromChanged, &OffDesignModel::sweepToChanged,
                        &OffDesignModel::sweepStepsChanged, &OffDesignModel::sweepPointsChanged,
                        &OffDesignModel::sweepRunningChanged, &OffDesignModel::partLoadChanged,
                        &OffDesignModel::envelopeChanged, &OffDesignModel::envelopeRunningChanged,
                        &OffDesignModel::envelopeProgressChanged})
        connect(&m_model, signal, this, &OffDesignView::scheduleSweepsTab);
    // The signal comes both when the study starts and when its last part ends. Only the end, where
    // partLoadRunning() is already false, leads to a new tank duty.
    connect(&m_model, &OffDesignModel::partLoadRunningChanged, this, [this] {
        if (!m_model.partLoadRunning()) updateInventoryAndTank();
    });
    // The plant's loop volume as the page first sees it: no update for it.
    if (const auto& plant = m_cycle.plant()) m_seenLoopVolume = plant->inventory.totalVolume;
    connect(&m_cycle, &CycleModel::plantChanged, this, &OffDesignView::plantChanged);
    connect(&m_cycle, &CycleModel::resultsChanged, this, panelAndArea);

    rebuildPanel();
    refreshError();
    refreshArea();
    refreshToolbar();
    // The method text does not depend on the basis, so its body is installed once here and
    // refreshTab() leaves it in place.
    setTabBody(Tab::method, new MethodTab);
    setTab(Tab::point);
}

// ---- Toolbar ------------------------------------------------------------------

QToolBar* OffDesignView::buildToolbar()
{
    m_toolbar = m_frame->toolbar();
    m_export = m_frame->addAction(QStringLiteral("Export CSV"), QStringLiteral("exportCsv"),
                                  QStringLiteral("square.and.arrow.up"), QStyle::SP_DialogSaveButton);
    connect(m_export, &QAction::triggered, this, &OffDesignView::exportCsv);

    m_rebuild = m_frame->addAction(QStringLiteral("Rebuild from cycle"), QStringLiteral("rebuildFromCycle"),
                                   QStringLiteral("arrow.down.doc"), QStyle::SP_BrowserReload);
    connect(m_rebuild, &QAction::triggered, this, &OffDesignView::rebuildFromCycle);

    // Ctrl+Return solves wherever the focus is on the page.
    m_solveAction = m_frame->addPrimaryAction(
        {QStringLiteral("Solve operating point"), QStringLiteral("solveOperatingPoint"), {}, false, false},
        [this] {
            // The solve works on a copy of the condition, so what is typed in a row must be
            // committed before solve() takes that copy.
            for (NumberRow* row : m_rows) row->commit();
        },
        [this] {
            m_model.solve();
            setTab(Tab::point);
        });
    m_frame->addUnitsPicker();
    return m_toolbar;
}

QAbstractButton* OffDesignView::unitsSegment(UnitSystem units) const { return m_frame->unitsSegment(units); }

void OffDesignView::unitSystemChanged(UnitSystem units)
{
    // Rebuilding the panel would discard its widgets for nothing when the system is the one
    // already shown.
    if (units == m_units) return;
    // Set before the rebuild, because the plant summary and the unit bindings of the new rows read
    // m_units.
    m_units = units;
    rebuildPanel();  // its rows and the plant summary
    m_tabs->markStale(static_cast<int>(Tab::point));
    schedulePartLoadTab();
    scheduleSweepsTab();
}

void OffDesignView::refreshToolbar()
{
    // Export needs at least a basis. Rebuild stays visible but is disabled without results or
    // during a build, the two cases in which the model would ignore the request.
    m_export->setVisible(m_model.hasBasis());
    m_rebuild->setEnabled(m_cycle.hasResults() && !m_model.building());
}

void OffDesignView::rebuildFromCycle()
{
    // The compressor page's design is passed along unconditionally; the model decides whether it
    // fits the main compressor, the recompressor or neither duty of this cycle.
    m_model.rebuild(m_cycle.results(), m_compressor.design());
}

void OffDesignView::exportCsv()
{
    // The text is taken before the dialog opens, so the file holds the results as they were at the
    // click even if a study ends while a location is being chosen.
    const std::string text = m_model.csvText();
    const std::optional<QString> path = chooseSaveLocation(
        this, SaveRequest{QStringLiteral("Kelvara-off-design.csv"), QStringLiteral("Comma-separated values (*.csv)")});
    // Cancelling leaves an earlier failure message as it was, since nothing has been written that
    // could replace it.
    if (!path) return;
    // The call returns a reason only on failure, so an engaged optional is the error branch and an
    // empty one clears the message of an earlier attempt.
    if (const std::optional<QString> reason = writeFileAtomically(*path, QByteArray::fromStdString(text))) {
        m_saveMessage->setText(saveFailureMessage(*path, *reason));
        m_saveMessage->setVisible(true);
    } else {
        m_saveMessage->clear();
        m_saveMessage->setVisible(false);
    }
}

void OffDesignView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) return;  // the window came back, not the page
    // Builds on the first visit, after a failed build, which leaves no basis, and when the cycle's
    // key no longer matches the one built from. Without results the model ignores the call, so no
    // separate check is needed.
    if ((!m_model.hasBasis() || m_model.needsRebuild(m_cycle.results())) && !m_model.building())
        rebuildFromCycle();
}

// ---- Right side -------------------------------------------------------------

QWidget* OffDesignView::buildRightSide()
{
    QWidget* side = m_frame->resultsColumn(QStringLiteral("offDesignResults"));
    auto* column = static_cast<QVBoxLayout*>(side->layout());

    m_saveMessage = PageFrame::outcomeLabel(QStringLiteral("saveMessage"), 8);
    column->addWidget(m_saveMessage);

    // The pages must be added in the order of the Area values, because refreshArea() uses the
    // value itself as the page index. The empty page keeps its place in that order although it
    // shows nothing.
    m_area = new QStackedWidget;
    m_area->setObjectName(QStringLiteral("offDesignArea"));

    // Area::noCycle
    QWidget* noCycle = PageFrame::emptyPanel(
        QStringLiteral("chart.xyaxis.line"), QStringLiteral("No cycle yet"),
        QStringLiteral("Solve a cycle on the Brayton Cycle page. Its design point fixes the hardware (compressor map, "
                       "turbine flow capacity, exchanger UA and pressure losses) for the off-design runs."),
        QStringLiteral("noCycle"), QStringLiteral("placeholder"));
    if (auto* description = noCycle->findChild<QLabel*>(QStringLiteral("placeholderDescription"))) {
        // The limit keeps the wrapped text in a readable column on a wide window; with a maximum
        // width it also needs its own centring in the layout.
        description->setMaximumWidth(520);
        noCycle->layout()->setAlignment(description, Qt::AlignHCenter);
    }
    m_area->addWidget(noCycle);

    // Area::building
    m_area->addWidget(PageFrame::workingPanel(buildingText, QStringLiteral("building")));

    // Area::empty
    m_area->addWidget(new QWidget);

    // Area::tabs. Each tab's scrolling host is made here, empty and cheap;
    // its body is built when the tab is shown with a stale body.
    QStringList titles;
    // Hosts, contents and bodies are stored by position in allTabs but looked up by the numeric
    // value of the Tab, so allTabs has to list the tabs in the order of those values, starting at
    // 0.
    for (std::size_t i = 0; i < allTabs.size(); ++i) {
        const Tab tab = allTabs[i];
        titles << title(tab);
        // The view is the parent for now, so the host has an owner until the tabs adopt it.
        auto* scroll = new QScrollArea(this);
        scroll->hide();  // until the tabs take it
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("tabContent ") + title(tab));
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(16, 16, 16, 16);
        stack->setSpacing(tab == Tab::map || tab == Tab::method ? 10 : 14);
        // Serves as the first body, so setTabBody() always finds a widget to delete and needs no
        // case for a tab that was never built.
        auto* placeholder = secondaryCaption(title(tab));
        placeholder->setObjectName(QStringLiteral("tabPlaceholder"));
        stack->addWidget(placeholder);
        // The stretch stays last because setTabBody() inserts new bodies at position 0; it takes
        // up the spare height and keeps a short body at the top.
        stack->addStretch(1);
        scroll->setWidget(content);
        m_tabHosts[i] = scroll;
        m_tabContents[i] = content;
        m_tabBodies[i] = placeholder;
    }
    PageTabs::Look look;
    look.textStyle = TextStyle::callout;
    look.accessibleName = QStringLiteral("Section");
    // The tabs get three callbacks: whether there is a basis to build from, the scrolling host of
    // a tab, and the function that builds a body. They read the model when called, so a later
    // basis needs no new set-up here.
    m_tabs = new PageTabs(this, titles,
                          {[this] { return m_model.basis() != nullptr; },
                           [this](int tab) { return m_tabHosts[static_cast<std::size_t>(tab)]; },
                           [this](int tab) { refreshTab(static_cast<Tab>(tab)); }},
                          look);
    m_tabs->widget()->setObjectName(QStringLiteral("tabs"));
    // Keeps m_tab right when the user switches tabs; setTab() covers the switches made in code.
    connect(m_tabs, &PageTabs::currentChanged, this, [this](int tab) { m_tab = static_cast<Tab>(tab); });
    m_area->addWidget(m_tabs->widget());

    column->addWidget(m_area, 1);
    return side;
}

// The order of the tests is the priority. Missing results hide even a basis that is still held,
// and a running build hides the tabs of the previous basis. The empty page is left for results
// without a basis, for example after a failed build, when the error line tells why.
OffDesignView::Area OffDesignView::area() const
{
    if (!m_cycle.hasResults()) return Area::noCycle;
    if (m_model.building()) return Area::building;
    if (!m_model.hasBasis()) return Area::empty;
    return Area::tabs;
}

void OffDesignView::refreshArea()
{
    m_area->setCurrentIndex(static_cast<int>(area()));
}

void OffDesignView::refreshError() { m_frame->setMessage(m_model.errorMessage().value_or(QString())); }

// Takes over `body` and deletes the old one immediately, not later. It must therefore not run
// inside a signal handler of a control in the old body, which is why the study tabs are marked
// stale through a timer.
void OffDesignView::setTabBody(Tab tab, QWidget* body)
{
    const auto index = static_cast<std::size_t>(tab);
    auto* stack = static_cast<QVBoxLayout*>(m_tabContents[index]->layout());
    // Deleting the widget also removes it from the layout, so the new body can take position 0
    // directly.
    delete m_tabBodies[index];
    m_tabBodies[index] = body;
    stack->insertWidget(0, body);
}

void OffDesignView::refreshTab(Tab tab)
{
    const OffDesignBasis* basis = m_model.basis();
    // Each body is handed the basis by reference, so without one the old body simply stays; the
    // area shows another page in the meantime.
    if (!basis) return;
    switch (tab) {
    case Tab::point: setTabBody(tab, new OperatingPointTab(m_model.point(), *basis, m_units)); break;
    case Tab::partLoad: setTabBody(tab, new PartLoadTab(m_model, *basis, m_cycle.plant(), m_units)); break;
    case Tab::sweeps: setTabBody(tab, new SweepsTab(m_model, *basis, m_units)); break;
    case Tab::envelope: setTabBody(tab, new EnvelopeTab(m_model, *basis, m_units)); break;
    case Tab::map: setTabBody(tab, new CompressorMapTab(*basis, m_model.partLoad(), m_model.sweepPoints())); break;
    case Tab::method: break;  // the same text for every basis
    }
}

// Any number of calls before the event loop runs again lead to one rebuild: if a finished part
// signals new points, new progress and the end of the run in a row, the first call starts the
// timer and the other two return at the flag.
void OffDesignView::schedulePartLoadTab()
{
    // Later, never inside the handler of one of the tab's own controls.
    if (m_partLoadTabScheduled) return;
    m_partLoadTabScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the tab is marked, so a signal raised while the body is being rebuilt can
        // schedule another pass instead of being lost.
        m_partLoadTabScheduled = false;
        m_tabs->markStale(static_cast<int>(Tab::partLoad));
    });
}

void OffDesignView::scheduleSweepsTab()
{
    if (m_sweepsTabScheduled) return;
    m_sweepsTabScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_sweepsTabScheduled = false;
        // The map goes along because its body is given the sweep points, and the envelope because
        // its signals share this path; one flag serves all three.
        for (Tab tab : {Tab::sweeps, Tab::map, Tab::envelope}) m_tabs->markStale(static_cast<int>(tab));
    });
}

void OffDesignView::plantChanged()
{
    const auto& plant = m_cycle.plant();
    // A missing plant counts as volume 0, so losing the plant and getting one with a real volume
    // both register as changes.
    const double volume = plant ? plant->inventory.totalVolume : 0.0;
    // Comes before the volume test because the part-load tab is given the plant itself and has to
    // follow changes that leave the volume alone.
    schedulePartLoadTab();
    if (volume == m_seenLoopVolume) return;
    // Stored before the update, because the update can change the plant and lead back here; a
    // nested call that finds the same volume then stops at the test above.
    m_seenLoopVolume = volume;
    updateInventoryAndTank();
}

// Runs the update at most twice per outside call. Say the loop volume is 10 and the push raises it
// to 12: the nested call only sets m_inventoryAgain, and the repeat computes the duty for 12. If
// that push moves the volume to 12.1, the request it raises is cleared after the repeat, so the
// exchange between page and cycle ends there.
void OffDesignView::updateInventoryAndTank()
{
    if (m_updatingInventory) {
        // The plant rebuilt by our own push changed its volume: once more
        // when this run is over.
        m_inventoryAgain = true;
        return;
    }
    m_updatingInventory = true;
    m_inventoryAgain = false;
    runInventoryUpdate();
    if (m_inventoryAgain) {
        // The repeat runs with the guard still up, so it asks for no other.
        runInventoryUpdate();
        m_inventoryAgain = false;
    }
    m_updatingInventory = false;
}

void OffDesignView::runInventoryUpdate()
{
    const auto& plant = m_cycle.plant();
    if (!plant) return;
    // The duty comes from the inventory-control points, so without that strategy in the results
    // there is nothing to compute and the cycle keeps its present setting.
    if (m_model.partLoad().count(ControlStrategy::inventory) == 0) return;
    OffDesignModel::Sections sections;
    // The volumes and states are gathered into a separate list first, so the duty calculation does
    // not depend on the plant, which the push below may replace.
    for (const InventoryItem& item : plant->inventory.items) sections.emplace_back(item.volume, item.states);
    m_model.updateInventoryDuty(sections);
    // This push can change the plant and re-enter through plantChanged(). It stands last because
    // `plant` refers to the cycle's own value and must not be read afterwards.
    if (const auto& duty = m_model.inventoryDuty()) m_cycle.setInventoryControl(duty->mass, duty->load);
}

void OffDesignView::setTab(Tab tab)
{
    // Set here as well as in the currentChanged handler, so m_tab holds the requested tab whether
    // or not the tabs report a change.
    m_tab = tab;
    m_tabs->setCurrent(static_cast<int>(tab));
}

QAbstractButton* OffDesignView::tabSegment(Tab tab) const { return m_tabs->button(static_cast<int>(tab)); }

QWidget* OffDesignView::tabContent(Tab tab) const { return m_tabContents[static_cast<std::size_t>(tab)]; }

// ---- Conditions panel -------------------------------------------------------

QGroupBox* OffDesignView::box(const QString& title)
{
    auto* group = new QGroupBox(title);
    // Qt passes a group box's font on to its children, so rebuildPanel() sets the contents back to
    // normal weight once the boxes are filled.
    group->setFont(textFont(TextStyle::headline));
    return group;
}

// Binds a row to one field of the condition through a member pointer. The row reads and writes
// through the model each time and keeps no address inside the condition, which may be replaced or
// absent. `fallback` is in the field's own unit: 1 on a percent row shows as 100, and it is shown
// only while no condition is held.
NumberRow* OffDesignView::addRow(QVBoxLayout* layout, const QString& label, RowKind kind,
                                 double OffDesignCondition::*field, double fallback)
{
    OffDesignModel* model = &m_model;
    // The unary * binds tighter than .*, so this takes the held condition first and then picks the
    // field from it.
    auto get = [model, field, fallback] { return model->condition() ? *model->condition().*field : fallback; };
    auto set = [model, field](double value) {
        // Without a condition a typed value has nowhere to go.
        model->updateCondition([&](OffDesignCondition& c) { c.*field = value; });
    };
    NumberBinding binding;
    switch (kind) {
    case RowKind::temperature:
    case RowKind::pressure:
    case RowKind::pressureDrop: {
        const Quantity quantity = kind == RowKind::temperature ? Quantity::temperature
                                  : kind == RowKind::pressure  ? Quantity::pressure
                                                               : Quantity::pressureDifference;
        // The unit system is passed as a function, so the binding asks for the present one and
        // keeps no copy from the time the row was made.
        binding = unitBinding(get, set, quantity, [this] { return m_units; });
        break;
    }
    case RowKind::percent:
        // No bounds: the panel stores whatever is typed.
        binding.read = [get] { return get() * 100; };
        binding.write = [set](double percent) { set(percent / 100); };
        binding.unitText = [] { return QStringLiteral("%"); };
        break;
    }
    NumberRow::Metrics metrics;
    metrics.labelWidth = 140;
    metrics.unitWidth = 58;
    metrics.significantDigits = 6;
    auto* row = new NumberRow(label, binding, metrics);
    row->setObjectName(QStringLiteral("row ") + label);
    // Submitting a row starts a solve even while another is running; solves are numbered and only
    // the newest stores its point, so the older result cannot overwrite it.
    connect(row, &NumberRow::submitted, this, [this] { m_model.solve(); });
    layout->addWidget(row);
    m_rows.push_back(row);
    return row;
}

// The handler writes the field into the condition, and the conditionChanged that follows lets
// refreshRows() show or hide the dependent rows. A toggle therefore needs no link to the rows it
// governs.
QCheckBox* OffDesignView::addToggle(QVBoxLayout* layout, const QString& label, bool OffDesignCondition::*field)
{
    auto* toggle = new QCheckBox(label);
    toggle->setObjectName(QStringLiteral("toggle ") + label);
    // Holds the toggle's position in m_toggles, read before the toggle is appended; the first one
    // gets 0.
    toggle->setProperty("field", QVariant::fromValue(static_cast<int>(m_toggles.size())));
    connect(toggle, &QCheckBox::toggled, this, [this, field](bool on) {
        m_model.updateCondition([&](OffDesignCondition& c) { c.*field = on; });
    });
    layout->addWidget(toggle);
    m_toggles.push_back(toggle);
    return toggle;
}

void OffDesignView::rebuildPanel()
{
    // These lists point into the present content, which the scroll area deletes when it is given
    // the new one. They are emptied first so that the commit, refresh and lookup functions cannot
    // reach old widgets.
    m_rows.clear();
    m_toggles.clear();
    m_holdTurbineRows.clear();
    m_holdInletRows.clear();
    m_freeCoolingRows.clear();
    m_shaftsPicker = nullptr;
    m_solveButton = nullptr;
    m_resetButton = nullptr;

    m_panelContent = new QWidget;
    m_panelContent->setObjectName(QStringLiteral("conditionsContent"));
    m_panelContent->setPalette(PageFrame::secondaryPalette(palette()));
    m_panelContent->setAutoFillBackground(true);
    auto* stack = new QVBoxLayout(m_panelContent);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(14);

    const OffDesignBasis* basis = m_model.basis();
    if (!basis) {
        // During a build the column stays blank, as asking for a cycle would be misleading then.
        if (!m_model.building()) {
            auto* first = secondaryCaption(QStringLiteral("Solve a cycle first."));
            first->setObjectName(QStringLiteral("solveFirst"));
            stack->addWidget(first);
        }
        stack->addStretch(1);
        m_panel->setWidget(m_panelContent);
        // Needed on this path too, because the solve action lives in the toolbar and has to be
        // disabled when there is no basis.
        refreshRunState();
        return;
    }

    auto boxLayout = [](QGroupBox* group) {
        auto* layout = new QVBoxLayout(group);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(8);
        return layout;
    };

    // 1. The plant.
    const CycleResults& design = basis->design;
    {
        QGroupBox* plant = box(QStringLiteral("Plant (fixed at the design point)"));
        plant->setObjectName(QStringLiteral("plantBox"));
        QVBoxLayout* layout = boxLayout(plant);
        // The design values are in W, Pa and fractions, hence the factors: 10,000,000 W prints as
        // 10000.0 kW, an efficiency of 0.45 as 45.0 %, and below 20,000,000 Pa as 200 bar.
        const QString head = qs(fmt::sprintf("%s cycle, %.1f kW net at %.1f %%; ", std::string(rawValue(design.layout)),
                                             design.W_net / 1000, design.efficiency * 100));
        auto* summary = FormRows::caption(
            m_units == UnitSystem::us
                ? head + pressurePairText(design.P_hi, design.P_lo, m_units) + QStringLiteral("; CO\u2082 ")
                      + quantityText(design.m_co2, Quantity::massFlow, m_units, 4) + QLatin1Char('.')
                : head + qs(fmt::sprintf("%.0f / %.0f bar; CO\u2082 %.2f kg/s.", design.P_hi / 1e5, design.P_lo / 1e5,
                                         design.m_co2)));
        summary->setWordWrap(true);
        // Captions have a subdued colour; the summary is the main text of this box, so it gets the
        // page's normal text colour back.
        QPalette normal = summary->palette();
        normal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
        summary->setPalette(normal);
        layout->addWidget(summary);
        layout->addWidget(secondaryCaption(
            m_model.usedCompressorPage()
                ? QStringLiteral("Compressor map: the design on the Compressor page.")
                : QStringLiteral("Compressor map: designed automatically for this cycle (same method as the Compressor page).")));
        // Only this layout has a second compressor and a flow split to describe; a split of 0.3
        // prints as 30 %.
        if (design.layout == CycleLayout::recompression) {
            layout->addWidget(secondaryCaption(qs(fmt::sprintf(
                "Recompressor: %s; %.0f %% of the flow at design. The split follows from both compressors meeting at "
                "the same pressure.",
                m_model.usedRecompressorPage() ? "the design on the Compressor page" : "designed automatically for its duty",
                design.split * 100))));
        }
        m_shaftsPicker = new QComboBox;
        m_shaftsPicker->setObjectName(QStringLiteral("shaftsPicker"));
        for (ShaftArrangement shafts : allShaftArrangements) {
            m_shaftsPicker->addItem(qs(std::string(rawValue(shafts))), static_cast<int>(shafts));
        }
        // Uses the arrangement's numeric value as the item index, so allShaftArrangements has to
        // follow the order of those values from 0.
        m_shaftsPicker->setCurrentIndex(static_cast<int>(m_model.shafts()));
        m_shaftsPicker->setEnabled(!m_model.building());
        connect(m_shaftsPicker, qOverload<int>(&QComboBox::activated), this, [this](int index) {
            const auto shafts = static_cast<ShaftArrangement>(m_shaftsPicker->itemData(index).toInt());
            m_model.setShafts(shafts);
            rebuildFromCycle();
        });
        layout->addWidget(FormRows::labelledRow(QStringLiteral("Shafts"), m_shaftsPicker, 60));
        layout->addWidget(secondaryCaption(
            m_model.shafts() == ShaftArrangement::split
                ? qs(fmt::sprintf("A drive turbine (%.0f \u2192 %.0f bar) turns the compressor spool at the speed that "
                                  "balances its power; the power turbine on the generator takes the rest.",
                                  design.P_hi / 1e5, basis->designPoint.intermediatePressure / 1e5))
                : QStringLiteral("Compressor(s), turbine and generator turn together.")));
        // The key covers the shafts as well as the cycle, so the notice also appears when only the
        // arrangement differs from the one built. It goes with the panel rebuild that follows a
        // new key.
        if (m_model.needsRebuild(m_cycle.results())) {
            auto* changed = FormRows::caption(cycleChangedText);
            changed->setObjectName(QStringLiteral("cycleChanged"));
            changed->setWordWrap(true);
            QPalette orange = changed->palette();
            orange.setColor(QPalette::WindowText, readableAccent(QColor(0xE0, 0x6C, 0x00), palette().color(QPalette::Window)));
            changed->setPalette(orange);
            layout->addWidget(changed);
        }
        stack->addWidget(plant);
    }

    // 2. Heat source or burner.
    const bool fired = basis->isFired();
    {
        QGroupBox* heat = box(fired ? QStringLiteral("Burner") : QStringLiteral("Heat source"));
        heat->setObjectName(QStringLiteral("heatBox"));
        QVBoxLayout* layout = boxLayout(heat);
        // A fired plant sets the turbine inlet temperature directly. Otherwise the same field is
        // an upper limit, in force only with the toggle on, and its row joins m_holdTurbineRows so
        // that it can be hidden; on a fired plant that list stays empty.
        if (fired) {
            addRow(layout, QStringLiteral("Turbine inlet"), RowKind::temperature,
                   &OffDesignCondition::turbineInletTemperature, 0);
            layout->addWidget(secondaryCaption(QStringLiteral("Fuel follows the load to hold the turbine inlet temperature.")));
        } else {
            addRow(layout, QStringLiteral("Inlet temperature"), RowKind::temperature,
                   &OffDesignCondition::heatSourceTemperature, 0);
            addRow(layout, QStringLiteral("Flow"), RowKind::percent, &OffDesignCondition::heatSourceFlowFraction, 1);
            addToggle(layout, QStringLiteral("Limit turbine inlet to"), &OffDesignCondition::holdTurbineInletTemperature);
            m_holdTurbineRows.push_back(addRow(layout, QStringLiteral("Turbine inlet max."), RowKind::temperature,
                                               &OffDesignCondition::turbineInletTemperature, 0));
        }
        stack->addWidget(heat);
    }

    // 3. Cooling.
    {
        QGroupBox* cooling = box(QStringLiteral("Cooling"));
        cooling->setObjectName(QStringLiteral("coolingBox"));
        QVBoxLayout* layout = boxLayout(cooling);
        addRow(layout, QStringLiteral("Inlet temperature"), RowKind::temperature, &OffDesignCondition::coolingTemperature, 0);
        addToggle(layout, QStringLiteral("Hold compressor inlet temperature"),
                  &OffDesignCondition::holdCompressorInletTemperature);
        // The rows for both cooling modes are created here, and refreshRows() shows one set or the
        // other. Holding the inlet needs a target and a largest cooling flow; without it the
        // cooling flow itself is the input.
        m_holdInletRows.push_back(addRow(layout, QStringLiteral("Compressor inlet"), RowKind::temperature,
                                         &OffDesignCondition::compressorInletTemperature, 0));
        m_holdInletRows.push_back(addRow(layout, QStringLiteral("Max. cooling flow"), RowKind::percent,
                                         &OffDesignCondition::maxCoolingFlowFraction, 1.5));
        m_freeCoolingRows.push_back(addRow(layout, QStringLiteral("Cooling flow"), RowKind::percent,
                                           &OffDesignCondition::coolingFlowFraction, 1));
        stack->addWidget(cooling);
    }

    // 4. Controls.
    {
        QGroupBox* controls = box(QStringLiteral("Controls"));
        controls->setObjectName(QStringLiteral("controlsBox"));
        QVBoxLayout* layout = boxLayout(controls);
        addRow(layout, QStringLiteral("Low pressure (inventory)"), RowKind::percent,
               &OffDesignCondition::lowPressureFraction, 1);
        // The label follows the arrangement the basis was built with, not the picker's present
        // choice, because solves run on that basis.
        addRow(layout,
               basis->shafts == ShaftArrangement::split ? QStringLiteral("Power-turbine speed")
                                                        : QStringLiteral("Shaft speed"),
               RowKind::percent, &OffDesignCondition::speedFraction, 1);
        addRow(layout, QStringLiteral("Turbine bypass"), RowKind::percent, &OffDesignCondition::bypassFraction, 0);
        addRow(layout, QStringLiteral("Throttle \u0394P"), RowKind::pressureDrop, &OffDesignCondition::throttleDrop, 0);
        stack->addWidget(controls);
    }

    // The boxes' contents in the body font; only their titles are headlines.
    for (QGroupBox* group : m_panelContent->findChildren<QGroupBox*>()) {
        // Direct children are enough: a font set on a widget reaches its descendants too, so the
        // labels inside the rows follow.
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QFont font = child->font();
            font.setWeight(QFont::Normal);
            child->setFont(font);
        }
    }

    m_solveButton = prominentButton(QStringLiteral("Solve operating point"), QStringLiteral("solveButton"), palette());
    m_solveButton->setToolTip(QStringLiteral("Solve operating point (%1)").arg(PageFrame::primaryShortcutText()));
    // Goes through the toolbar action instead of calling the model, so a click commits the rows,
    // solves and shows the point tab just as the shortcut does.
    connect(m_solveButton, &QPushButton::clicked, m_solveAction, &QAction::trigger);
    stack->addWidget(m_solveButton);

    m_resetButton = new QPushButton(QStringLiteral("Reset to design conditions"));
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    QFont small = m_resetButton->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_resetButton->setFont(small);
    connect(m_resetButton, &QPushButton::clicked, this, [this] { m_model.resetToDesign(); });
    stack->addWidget(m_resetButton, 0, Qt::AlignLeft);
    stack->addStretch(1);

    // Handed over only when filled, since a scroll area wants the layout in place first; this also
    // deletes the previous content.
    m_panel->setWidget(m_panelContent);
    // Comes after all rows and toggles exist: it sets the check marks, hides the rows that do not
    // apply and loads the values.
    refreshRows();
    refreshRunState();
}

void OffDesignView::refreshRows()
{
    const std::optional<OffDesignCondition>& c = m_model.condition();
    // Toggles are on while no condition is held.
    const bool holdTurbine = c ? c->holdTurbineInletTemperature : true;
    const bool holdInlet = c ? c->holdCompressorInletTemperature : true;
    for (QCheckBox* toggle : m_toggles) {
        // Without the blocker, setting the check mark would run the toggle's handler and write the
        // value back into the condition during its own change signal.
        const QSignalBlocker blocker(toggle);
        // The toggles are told apart by their text, so this literal must equal the label given in
        // rebuildPanel(); any other toggle is taken for the one that holds the compressor inlet.
        toggle->setChecked(toggle->text() == QStringLiteral("Limit turbine inlet to") ? holdTurbine : holdInlet);
    }
    for (QWidget* row : m_holdTurbineRows) row->setVisible(holdTurbine);
    for (QWidget* row : m_holdInletRows) row->setVisible(holdInlet);
    for (QWidget* row : m_freeCoolingRows) row->setVisible(!holdInlet);
    for (NumberRow* row : m_rows) row->refresh();
}

void OffDesignView::refreshRunState()
{
    const bool solving = m_model.solving();
    // The action also needs a basis because its shortcut works without a panel, while the button
    // below exists only when the panel was built from one.
    m_solveAction->setEnabled(!solving && m_model.hasBasis());
    if (m_solveButton) {
        m_solveButton->setEnabled(!solving);
        m_solveButton->setText(solving ? QStringLiteral("Solving…") : QStringLiteral("Solve operating point"));
    }
}

// Finds the first shown row with this label in panel order. "Inlet temperature" occurs twice on an
// unfired plant, where the heat source's row is returned; on a fired one the cooling row is the
// only match.
NumberRow* OffDesignView::row(const QString& label) const
{
    for (NumberRow* r : m_rows) {
        // isHidden() tells whether the row itself was hidden, not whether it is on screen, so the
        // lookup also works while the page is not shown.
        if (r->label() == label && !r->isHidden()) return r;
    }
    return nullptr;
}

std::vector<NumberRow*> OffDesignView::rows() const
{
    std::vector<NumberRow*> shown;
    for (NumberRow* r : m_rows) {
        if (!r->isHidden()) shown.push_back(r);
    }
    return shown;
}

// Gives null for a toggle the present plant lacks, such as the turbine inlet limit on a fired
// plant or either toggle without a basis.
QCheckBox* OffDesignView::toggle(const QString& label) const
{
    for (QCheckBox* t : m_toggles) {
        if (t->text() == label) return t;
    }
    return nullptr;
}

QStringList OffDesignView::panelTexts() const
{
    QStringList texts;
    if (!m_panelContent) return texts;
    for (QWidget* child : m_panelContent->findChildren<QWidget*>()) {
        if (auto* group = qobject_cast<QGroupBox*>(child)) texts << group->title();
        // Labels inside number rows and labelled rows are left out because they name an input;
        // what remains are the box titles, captions and notices. Hidden labels are not filtered
        // out.
        if (auto* label = qobject_cast<QLabel*>(child); label && !label->parentWidget()->inherits("NumberRow") &&
                                                         label->parentWidget()->objectName() != QStringLiteral("labelledRow"))
            texts << label->text();
    }
    return texts;
}

QWidget* OffDesignView::errorLine() const { return m_frame->messageLineWidget(); }

QLabel* OffDesignView::errorText() const { return m_frame->messageText(); }
