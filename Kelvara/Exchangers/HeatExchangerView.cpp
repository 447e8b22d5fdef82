/*
 * Lays out the heat-exchanger page and redraws it from the exchanger and cycle models; it keeps no
 * design of its own. Signals of the two models lead to refresh, which picks the pane for the
 * current state, updates role buttons, error line and key figures, and marks the tabs stale so
 * that refreshTab refills them. User actions go the other way: a role button or "Design all" only
 * calls the model, whose signals bring the change back. Showing the page also takes the duties
 * again when the cycle's key no longer matches the model's.
 */
#include "Kelvara/Exchangers/HeatExchangerView.hpp"

#include "HeatExchangers/HXModelBuilder.hpp"
#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Common/PageTabs.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/ChecksTable.hpp"
#include "Kelvara/Common/RotorModelView.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleLinkKey.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/AllUnitsView.hpp"
#include "Kelvara/Exchangers/ExchangerExports.hpp"
#include "Kelvara/Exchangers/ExchangerTexts.hpp"
#include "Kelvara/Exchangers/HXKPIs.hpp"
#include "Kelvara/Exchangers/HXSettingsForm.hpp"
#include "Kelvara/Exchangers/HXSheet.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Exchangers/LocalView.hpp"
#include "Kelvara/Exchangers/LoopPanel.hpp"
#include "Kelvara/Exchangers/TQView.hpp"
#include "Kelvara/Common/AppSettings.hpp"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>

#include <algorithm>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <fmt/format.h>

namespace {

const QColor warningOrange(230, 126, 0);

// The enum's number is the index PageTabs is addressed with, and tab() casts the same number back.
int tabIndex(HeatExchangerView::Tab tab) { return static_cast<int>(tab); }

// The layout makes the box the parent of the content, so whoever places the box owns both.
QWidget* inset(QWidget* content, int margin)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    return box;
}

QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    // Lets the content follow the size of the viewport; without it the widget would keep its own
    // size and leave the rest of the pane blank.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

QString HeatExchangerView::title(Tab tab)
{
    switch (tab) {
    case Tab::tq: return QStringLiteral("T–Q");
    case Tab::local: return QStringLiteral("Local");
    case Tab::sizing: return QStringLiteral("Sizing");
    case Tab::model3D: return QStringLiteral("3-D");
    case Tab::checks: return QStringLiteral("Checks");
    case Tab::all: return QStringLiteral("All units");
    case Tab::sheet: return QStringLiteral("Sheet");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new tab gets no title.
    return QString();
}

std::optional<HeatExchangerView::Tab> HeatExchangerView::tabFromTitle(const QString& text)
{
    // Searches with the same title function that labels the tabs, so the two directions can't
    // drift apart.
    return PageTabs::tabTitled(allTabs, &title, text);
}

QString HeatExchangerView::roleTitle(HXRole role, const HeatExchangerModel& model)
{
    QString text = qtext(rawValue(role));
    // refreshRoles sets this text on every refresh, so the sign comes and goes with the role's
    // error.
    if (model.errors().contains(role)) text += QStringLiteral(" ⚠︎");
    return text;
}

QString HeatExchangerView::modelKey(const HXDesign& d)
{
    // Identifies the model shown in the 3-D tab by role, area, kind and mass. The "{}" format
    // writes as many digits as are needed to tell one double from another, so even a tiny change
    // of area or mass gives a new key, which a fixed number of decimals would hide.
    return qtext(rawValue(d.duty.role)) + QString::fromStdString(fmt::format("{}", d.area)) +
           qtext(rawValue(d.settings.kind)) + QString::fromStdString(fmt::format("{}", d.mass));
}

QString HeatExchangerView::modelCaption(const HXDesign& d, UnitSystem units)
{
    // Metres and millimetres of the sizes, or feet and inches.
    const bool us = units == UnitSystem::us;
    const std::string m = us ? "ft" : "m";
    // Sizes arrive in metres: 3.048 gives "3.05" in SI and "10.00" in US units at two digits.
    auto metres = [us](double v, int digits) { return fixedText(us ? v / 0.3048 : v, digits).toStdString(); };
    // Small sizes change both unit and decimals: 0.0508 m reads "51" for millimetres and "2.0" for
    // inches.
    auto millimetres = [us](double v) { return us ? fixedText(v / 0.0254, 1).toStdString() : fixedText(v * 1000, 0).toStdString(); };
    const QString lead = QStringLiteral("Drag to rotate; use the slider to zoom. ");
    const QString tail = QStringLiteral(" Layout model, not a fabrication drawing.");
    // The branch is chosen at compile time from the shape's type. The last else takes what the
    // three tests leave, so a further shape type needs its own branch before it, or the
    // fired-heater text would be compiled against it.
    return std::visit(
        [&](const auto& s) -> QString {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, HXShapes::PCHE>) {
                // Widened before multiplying so that the product can't overflow an int; 4 in
                // parallel and 3 in series give "12 blocks", 1 and 1 give "1 block".
                const long long blocks = static_cast<long long>(s.parallel) * s.series;
                return lead + QString::fromStdString(fmt::format(
                                  "Diffusion-bonded PCHE: {} block{} ({} in parallel × {} in series) with hot-side "
                                  "headers on one face and cold-side headers on the other. Envelope about {} × {} × {} {}.",
                                  blocks, blocks == 1 ? "" : "s", s.parallel, s.series, metres(d.envelope[0], 2),
                                  metres(d.envelope[1], 2), metres(d.envelope[2], 2), m)) +
                       tail;
            } else if constexpr (std::is_same_v<T, HXShapes::ShellTube>) {
                // Mixes two scales: the tube length is in metres or feet, the shell diameter in
                // millimetres or inches, so the unit after the diameter is chosen separately.
                return lead + QString::fromStdString(fmt::format(
                                  "Shell-and-tube: {} tubes, {} {} long, shell ID {} {}, dished channel heads, nozzles "
                                  "sized to ρv² ≤ 2230.",
                                  s.tubes, metres(s.length, 2), m, millimetres(s.shellD), us ? "in" : "mm")) +
                       tail;
            } else if constexpr (std::is_same_v<T, HXShapes::Finned>) {
                // Only an air cooler mentions fans: 3 adds ", 3 forced-draft fans", 1 adds the
                // singular, and a gas heater adds nothing.
                const std::string fans =
                    s.isCooler ? fmt::format(", {} forced-draft fan{}", s.fans, s.fans == 1 ? "" : "s") : std::string();
                return lead + QString::fromStdString(fmt::format(
                                  "Finned-tube {}: {} rows × {} tubes, {} {} long, {} {} wide{}.",
                                  s.isCooler ? "air cooler" : "gas heater", s.rows, s.tubesPerRow, metres(s.tubeLength, 1),
                                  m, metres(s.width, 2), m, fans)) +
                       tail;
            } else {
                // The values fill the braces strictly in order, with the unit repeated as an
                // argument of its own; a change to the sentence needs the same change in the list
                // below.
                return lead + QString::fromStdString(fmt::format(
                                  "Direct-fired heater: vertical cylindrical firebox {} {} ID × {} {} with {} radiant tubes "
                                  "(casing cut away), convection box {} × {} {} with {} rows ({} bare shield rows), stack "
                                  "{} {} × {} {}.",
                                  metres(s.fireboxD, 2), m, metres(s.height, 2), m, s.tubes, metres(s.convWidth, 2),
                                  metres(s.convLength, 2), m, s.rows, s.shieldRows, metres(s.stackD, 2), m,
                                  metres(s.stackH, 1), m)) +
                       tail;
            }
        },
        d.shape);
}

HeatExchangerView::HeatExchangerView(HeatExchangerModel& model, CycleModel& cycle, QWidget* parent)
    : QWidget(parent), m_model(model), m_cycle(cycle), m_units(AppSettings::instance().unitSystem())
{
    setObjectName(QStringLiteral("heatExchangerPage"));
    m_frame = new PageFrame(this, pageTitle, QStringLiteral("exchangerPageToolbar"));
    // The frame must exist first, since the toolbar and both columns are built through it.
    buildToolbar();
    QWidget* settings = buildSettingsColumn();
    m_frame->layOut(settings, buildRight());

    // These are the model's signals for what refresh itself reads. One slot serves them all, so a
    // run that stores designs and then errors simply redraws more than once.
    for (auto signal : {&HeatExchangerModel::dutiesChanged, &HeatExchangerModel::designsChanged,
                        &HeatExchangerModel::errorsChanged, &HeatExchangerModel::selectedChanged,
                        &HeatExchangerModel::runningChanged, &HeatExchangerModel::iteratingChanged})
        connect(&m_model, signal, this, &HeatExchangerView::refresh);
    connect(&m_cycle, &CycleModel::resultsChanged, this, &HeatExchangerView::refresh);
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &HeatExchangerView::unitSystemChanged);
    // Also does the first refresh, after both columns exist; refresh uses widgets from each of
    // them without null tests.
    unitSystemChanged(m_units);
}

QToolBar* HeatExchangerView::buildToolbar()
{
    // An item's position in this list is the number runExport receives, so the order here and the
    // cases there must change together.
    const QStringList items{QStringLiteral("Datasheet (PDF)…"), QStringLiteral("Design values and segments (CSV)…"),
                            QStringLiteral("Exchanger image (PNG)…"), QStringLiteral("3-D model (STEP)…"),
                            QStringLiteral("3-D model (STL)…")};
    m_exportMenu = m_frame->addExportMenu(items, {2}, [this](int item) { runExport(item); });
    m_exportAction = m_frame->exportAction();
    m_designAll = m_frame->addPrimaryAction({QStringLiteral("Design all"), QStringLiteral("designAll")}, {}, [this] {
        // Tests the same conditions that refresh uses to enable the action, but at the moment of
        // the click. It takes the duties again rather than calling designAll alone, so the designs
        // belong to the results now on the cycle page.
        if (m_cycle.hasResults() && !m_model.running() && !m_model.iterating()) m_model.takeDuties(m_cycle.results());
    });
    m_frame->addUnitsPicker();
    m_toolbar = m_frame->toolbar();
    return m_toolbar;
}

QWidget* HeatExchangerView::buildSettingsColumn()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(14);
    m_form = new HXSettingsForm(m_model, m_cycle);
    // The panel is part of the form; only a pointer to it is kept here.
    m_loop = m_form->loopPanel();
    layout->addWidget(m_form);
    // Takes up the spare height so that the form stays at the top.
    layout->addStretch(1);
    return m_frame->inputsColumn(column, QStringLiteral("settingsColumn"), settingsColumnWidth);
}

QWidget* HeatExchangerView::buildRight()
{
    // Its three pages match the three values of state(): no cycle, designing with no duties yet,
    // and the roles pane.
    m_right = new QStackedWidget;
    m_right->setObjectName(QStringLiteral("resultsPane"));

    m_noCycle = PageFrame::emptyPanel(QStringLiteral("thermometer.variable.and.figure"), noCycleTitle, noCycleDescription,
                                      QStringLiteral("noCycle"), QStringLiteral("noCycle"));
    m_right->addWidget(m_noCycle);
    m_designingAll = PageFrame::workingPanel(QStringLiteral("Designing exchangers…"), QStringLiteral("designingExchangers"));
    m_right->addWidget(m_designingAll);

    auto* roles = new QWidget;
    roles->setObjectName(QStringLiteral("rolePicker"));
    m_roleRow = new QHBoxLayout(roles);
    m_roleRow->setContentsMargins(12, 12, 12, 0);
    m_roleRow->setSpacing(0);
    // Button ids in this group are the roles' numeric values; refreshRoles finds and compares the
    // buttons by them.
    m_roleGroup = new QButtonGroup(roles);
    m_roleGroup->setExclusive(true);
    m_exportMessage = PageFrame::outcomeLabel(QStringLiteral("exportMessage"), 8);
    // Creates m_designed, which resultsColumn receives below, so it has to come first.
    buildDesigned();
    m_designingRole = PageFrame::workingPanel(QStringLiteral("Designing…"), QStringLiteral("designingRole"));
    // The designed area and the working panel share the column; refresh decides which of them is
    // visible.
    m_rolesPane = m_frame->resultsColumn(QString(), roles, m_exportMessage, {m_designed, m_designingRole});
    m_right->addWidget(m_rolesPane);
    return m_right;
}

QWidget* HeatExchangerView::buildDesigned()
{
    m_designed = new QWidget;
    m_designed->setObjectName(QStringLiteral("designedArea"));
    auto* column = new QVBoxLayout(m_designed);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_kpis = HXKPIs::makeView();
    auto* kpiBox = new QWidget;
    auto* kpiLayout = new QVBoxLayout(kpiBox);
    kpiLayout->setContentsMargins(16, 10, 16, 0);
    kpiLayout->addWidget(m_kpis);
    column->addWidget(kpiBox);

    // The condition reports whether a design is selected. That matters because refreshTab reads
    // the selected design through a pointer it doesn't test.
    m_tabs = PageTabs::of(this, allTabs, &title, [this] { return m_model.selectedDesign() != nullptr; },
                          &HeatExchangerView::makeTab, &HeatExchangerView::refreshTab,
                          {.textStyle = std::nullopt});
    column->addWidget(m_tabs->widget(), 1);
    return m_designed;
}

QWidget* HeatExchangerView::makeTab(Tab tab)
{
    switch (tab) {
    // The member points at the chart itself while the scroll area around it is returned, so
    // refreshTab and tabContent reach the chart directly. The all-units tab does the same.
    case Tab::tq: m_tq = new TQView; return scrolling(inset(m_tq, 16));
    case Tab::local: return m_local = new LocalView;
    case Tab::sizing:
        m_sizing = new QTableWidget(0, 3);
        m_sizing->setObjectName(QStringLiteral("sizingTable"));
        m_sizing->setHorizontalHeaderLabels({QStringLiteral("Part"), QStringLiteral("Dimension"), QStringLiteral("Value")});
        m_sizing->verticalHeader()->hide();
        // The table only displays the design; an edit here would have nowhere to go.
        m_sizing->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_sizing->setColumnWidth(0, 110);
        m_sizing->setColumnWidth(1, 300);
        // Also the least width that refreshTab gives this column when it fits it to the text.
        m_sizing->setColumnWidth(2, 220);
        return m_sizing;
    case Tab::model3D:
        // Starts without a mesh; refreshTab supplies the key, the mesh builder, the caption and
        // the export actions.
        return m_model3D = new RotorModelView(QString(), [] { return std::optional<RotorMesh>(); }, QString(), {}, {}, {});
    case Tab::checks: {
        auto* checks = new QWidget;
        auto* checksColumn = new QVBoxLayout(checks);
        checksColumn->setContentsMargins(0, 0, 0, 0);
        checksColumn->setSpacing(0);
        auto* warnings = new QWidget;
        // Kept as a layout because refreshTab empties and refills it with one label per warning.
        // With zero margins and spacing it adds no gap above the table when there are none.
        m_warnings = new QVBoxLayout(warnings);
        m_warnings->setContentsMargins(0, 0, 0, 0);
        m_warnings->setSpacing(0);
        checksColumn->addWidget(warnings);
        m_checks = new ChecksTable;
        checksColumn->addWidget(m_checks, 1);
        return checks;
    }
    case Tab::all:
        m_all = new AllUnitsView(m_model, m_cycle);
        // Units are set here because unitSystemChanged skips this view while it doesn't exist.
        m_all->setUnits(m_units);
        return scrolling(inset(m_all, 16));
    case Tab::sheet: return m_sheet = new HXSheetTab;
    }
    return nullptr;
}

QAbstractButton* HeatExchangerView::unitsSegment(UnitSystem units) const { return m_frame->unitsSegment(units); }

QAbstractButton* HeatExchangerView::tabButton(Tab tab) const { return m_tabs->button(tabIndex(tab)); }

HeatExchangerView::Tab HeatExchangerView::tab() const { return static_cast<Tab>(m_tabs->current()); }

std::vector<QAbstractButton*> HeatExchangerView::roleButtons() const
{
    std::vector<QAbstractButton*> out;
    for (QAbstractButton* b : m_roleGroup->buttons()) out.push_back(b);
    return out;
}

QWidget* HeatExchangerView::tabContent(Tab tab) const
{
    switch (tab) {
    case Tab::tq: return m_tq;
    case Tab::local: return m_local;
    case Tab::sizing: return m_sizing;
    case Tab::model3D: return m_model3D;
    // The checks table itself, not the page that also holds the warnings.
    case Tab::checks: return m_checks;
    case Tab::all: return m_all;
    case Tab::sheet: return m_sheet;
    }
    return nullptr;
}

HeatExchangerView::State HeatExchangerView::state() const
{
    // Tested first, so without cycle results the empty panel is shown even if the model still
    // holds duties or designs of an earlier cycle.
    if (!m_cycle.hasResults()) return State::noCycle;
    if (m_model.duties().empty() && m_model.running()) return State::designingAll;
    // Covers runs with duties too: the role buttons stay usable, and refresh shows the smaller
    // working panel for a role that has no design yet.
    return State::roles;
}

void HeatExchangerView::setTab(Tab tab) { m_tabs->setCurrent(tabIndex(tab)); }

void HeatExchangerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs whenever the page is shown, so a cycle solved on another page is picked up on return.
    appearAction();
}

void HeatExchangerView::appearAction()
{
    // Duties already taken are kept when the cycle has no results or when its key is still the
    // model's. Without duties the key test is skipped, and takeDuties itself ignores missing
    // results.
    if (!m_model.duties().empty()) {
        if (!m_cycle.hasResults()) return;
        if (cycleLinkKey(*m_cycle.results()) == m_model.cycleKey()) return;
    }
    // A design run under way is left to finish rather than replaced by a new one.
    if (m_model.running()) return;
    m_model.takeDuties(m_cycle.results());
}

void HeatExchangerView::unitSystemChanged(UnitSystem units)
{
    m_units = units;
    // This view and the form hold units of their own; the other tabs receive m_units when
    // refreshTab fills them, which is why refresh follows.
    if (m_all) m_all->setUnits(m_units);
    m_form->setUnits(m_units);
    refresh();
}

void HeatExchangerView::refresh()
{
    const State s = state();
    m_right->setCurrentWidget(s == State::noCycle ? m_noCycle : s == State::designingAll ? m_designingAll : m_rolesPane);
    m_designAll->setEnabled(m_cycle.hasResults() && !m_model.running() && !m_model.iterating());
    const HXDesign* design = m_model.selectedDesign();
    // Both tests are needed, since a design of an earlier cycle may still be stored when the cycle
    // has no results.
    m_exportAction->setVisible(design != nullptr && s == State::roles);
    refreshRoles();

    const auto error = m_model.errors().find(m_model.selected());
    // The message text is made again on each refresh, so its numbers follow a change of units.
    m_frame->setMessage(error != m_model.errors().end() ? messageText(error->second, m_units) : QString());
    // An existing design stays in view while its role is designed again; the working panel appears
    // only when there is nothing to show. With neither a design nor a run, both are hidden and the
    // error line is left.
    m_designed->setVisible(design != nullptr);
    m_designingRole->setVisible(design == nullptr && m_model.running());
    if (design) {
        HXKPIs::show(m_kpis, *design, m_units);
        // Any change of the model may change what a tab shows (the all-units
        // table reads every role).
        m_tabs->markStale();
    }
}

void HeatExchangerView::refreshRoles()
{
    const std::vector<HXRole> roles = m_model.roles();
    auto buttons = m_roleGroup->buttons();
    // Buttons are rebuilt only when the roles or their order differ. A click reaches this method
    // through setSelected and refresh while the button is still handling it, so deleting the
    // buttons on every refresh would destroy the one just clicked.
    bool same = buttons.size() == static_cast<qsizetype>(roles.size());
    // Testing same first also guards the index: with lists of different length the loop never
    // starts.
    for (std::size_t i = 0; same && i < roles.size(); ++i)
        same = m_roleGroup->id(buttons[static_cast<qsizetype>(i)]) == static_cast<int>(roles[i]);
    if (!same) {
        for (QAbstractButton* b : buttons) {
            m_roleGroup->removeButton(b);
            delete b;
        }
        while (QLayoutItem* item = m_roleRow->takeAt(0)) delete item;
        for (HXRole role : roles) {
            auto* b = new QToolButton;
            b->setCheckable(true);
            b->setObjectName(QStringLiteral("role ") + qtext(rawValue(role)));
            m_roleGroup->addButton(b, static_cast<int>(role));
            m_roleRow->addWidget(b);
            // The click only changes the model; the checked state is set below from the model's
            // selection. The role is captured by value because the loop variable is gone by then.
            connect(b, &QToolButton::clicked, this, [this, role] { m_model.setSelected(role); });
        }
        // The stretch has no widget, so it outlives the deleted buttons; the takeAt loop above
        // clears it before the next set is added.
        m_roleRow->addStretch(1);
    }
    for (HXRole role : roles) {
        QAbstractButton* b = m_roleGroup->button(static_cast<int>(role));
        b->setText(roleTitle(role, m_model));
        // Checking the selected button releases the previous one, since the group is exclusive.
        // setChecked doesn't emit clicked, so this can't call back into the model.
        b->setChecked(role == m_model.selected());
    }
}

void HeatExchangerView::refreshTab(Tab tab)
{
    // Null when the selected role has no design. Apart from the all-units tab, the cases below use
    // it untested, so a tab may be refreshed only while a design is selected.
    const HXDesign* d = m_model.selectedDesign();
    switch (tab) {
    case Tab::tq: m_tq->setContent(*d, m_units); break;
    case Tab::local: m_local->setContent(*d, m_units); break;
    case Tab::sizing:
        m_sizing->setRowCount(static_cast<int>(d->geometry.size()));
        for (int r = 0; r < static_cast<int>(d->geometry.size()); ++r) {
            const GeometryItem& g = d->geometry[static_cast<std::size_t>(r)];
            auto* part = new QTableWidgetItem(qtext(g.group));
            part->setForeground(secondaryTextColor(m_sizing->palette()));
            auto* value = new QTableWidgetItem(dimensionText(g, m_units == UnitSystem::us));
            value->setFont(textFont(TextStyle::body, QFont::Bold, FontDesign::monospaced));
            // The table owns its items and deletes the one it replaces, so refilling the same rows
            // doesn't leak.
            m_sizing->setItem(r, 0, part);
            m_sizing->setItem(r, 1, new QTableWidgetItem(qtext(g.name)));
            m_sizing->setItem(r, 2, value);
        }
        // Long text rows (a fired heater's in US units) widen the value column.
        {
            // Starts from 220 again on each refresh, so the column also narrows when shorter texts
            // return: a widest text of 300 pixels gives 316, one of 150 leaves 220.
            int widest = 220;
            // Must be the font given to the value items above, or the measured widths wouldn't
            // match what is drawn.
            const QFontMetrics metrics(textFont(TextStyle::body, QFont::Bold, FontDesign::monospaced));
            for (int r = 0; r < m_sizing->rowCount(); ++r)
                widest = std::max(widest, metrics.horizontalAdvance(m_sizing->item(r, 2)->text()) + 16);
            m_sizing->setColumnWidth(2, widest);
        }
        break;
    case Tab::model3D: {
        // The lambdas below run after this call, and d points into the model's design map, which
        // the next run replaces; they therefore hold a copy of their own.
        const HXDesign copy = *d;
        m_model3D->setModel(modelKey(copy), [copy] { return std::optional<RotorMesh>(HXModelBuilder::mesh(copy, MeshDetail::display)); },
                            modelCaption(copy, m_units));
        // The actions go in the order PNG, STL, STEP, whereas the export menu lists STEP before
        // STL. They export the design shown in this tab, even if the model has stored a newer one
        // since.
        m_model3D->setActions([this, copy] { showExportOutcome(exportExchangerPNG(copy, this)); },
                              [this, copy] { showExportOutcome(exportExchangerSTL(copy, this)); },
                              [this, copy] { showExportOutcome(exportExchangerSTEP(copy, this)); });
        break;
    }
    case Tab::checks:
        while (QLayoutItem* item = m_warnings->takeAt(0)) {
            // Deleting a layout item doesn't delete its widget, so the label goes first; otherwise
            // old warnings would stay on the page.
            delete item->widget();
            delete item;
        }
        for (const std::string& w : d->warnings) {
            auto* label = new QLabel(QStringLiteral("⚠ ") + qtext(w));
            label->setWordWrap(true);
            label->setContentsMargins(16, 4, 16, 4);
            QPalette orange = label->palette();
            orange.setColor(QPalette::WindowText, warningOrange);
            label->setPalette(orange);
            m_warnings->addWidget(label);
        }
        m_checks->setChecks(d->checks, m_units);
        break;
    // Needs no design passed in, because the table reads every role from the model.
    case Tab::all: m_all->refresh(); break;
    case Tab::sheet: m_sheet->setContent(*d, m_units); break;
    }
}

void HeatExchangerView::showExportOutcome(const std::optional<QString>& failure)
{
    // No value means nothing failed, and then the line is hidden and its text emptied, so an
    // earlier failure doesn't linger after a later export.
    m_exportMessage->setVisible(failure.has_value());
    m_exportMessage->setText(failure.value_or(QString()));
}

void HeatExchangerView::runExport(int item)
{
    const HXDesign* d = m_model.selectedDesign();
    if (!d) return;
    // The datasheet export asks for a file name, and a run that ends while the dialog is open
    // would replace the design d points to.
    const HXDesign copy = *d;
    switch (item) {
    // Only the datasheet takes the page's units; the other exports are called without them.
    case 0: showExportOutcome(exportExchangerDatasheetPDF(copy, m_units, this)); break;
    case 1: showExportOutcome(exportExchangerCSV(copy, this)); break;
    case 2: showExportOutcome(exportExchangerPNG(copy, this)); break;
    case 3: showExportOutcome(exportExchangerSTEP(copy, this)); break;
    case 4: showExportOutcome(exportExchangerSTL(copy, this)); break;
    default: break;
    }
}

QWidget* HeatExchangerView::errorLine() const { return m_frame->messageLineWidget(); }

QLabel* HeatExchangerView::errorText() const { return m_frame->messageText(); }
