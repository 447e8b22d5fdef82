/*
 * Builds the expander page from shared page parts and keeps it in step with the turbine and cycle
 * models. The constructor assembles the toolbar, the input form and the results area, then
 * connects model signals to small refresh slots that read the models afresh. The results area
 * switches between designed, designing and empty panels according to the state worked out from the
 * turbine model. Tab pages are made and filled through makeTab and refreshTab, which PageTabs
 * calls back, and both need a finished design. Units live in m_units, which follows the
 * application settings and is passed on to the form, the key figures and the tabs that take it.
 */
#include "Kelvara/Expander/ExpanderView.hpp"

#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Common/PageTabs.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/GeometryTable.hpp"
#include "Kelvara/Common/MechanicalTable.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Expander/BaljeView.hpp"
#include "Kelvara/Expander/CompareView.hpp"
#include "Kelvara/Expander/Datasheet.hpp"
#include "Kelvara/Expander/ExpanderExports.hpp"
#include "Kelvara/Expander/ExpanderInputForm.hpp"
#include "Kelvara/Common/HeaderKPIs.hpp"
#include "Kelvara/Expander/LossesView.hpp"
#include "Kelvara/Expander/RotorExports.hpp"
#include "Kelvara/Expander/RotorTab.hpp"
#include "Kelvara/Expander/SectionTab.hpp"
#include "Kelvara/Expander/StationTable.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/Common/AppSettings.hpp"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Puts a page in a frameless scroll area, which takes ownership of it. The resizable flag lets the
// page grow with the viewport, and scroll bars appear once its minimum size no longer fits.
QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

// The enum value doubles as the index into PageTabs, and tab() casts it back. This holds because
// allTabs lists the tabs in enum order, so a new tab must go at the same position in both.
int tabIndex(ExpanderView::Tab tab) { return static_cast<int>(tab); }

} // namespace

QString ExpanderView::title(Tab tab)
{
    switch (tab) {
    case Tab::overview: return QStringLiteral("Section");
    case Tab::rotor: return QStringLiteral("Rotor 3D");
    case Tab::balje: return QStringLiteral("Ns\u2013Ds");
    case Tab::losses: return QStringLiteral("Losses");
    case Tab::stations: return QStringLiteral("Stations");
    case Tab::geometry: return QStringLiteral("Dims");
    case Tab::mechanical: return QStringLiteral("Checks");
    case Tab::compare: return QStringLiteral("Compare");
    case Tab::datasheet: return QStringLiteral("Sheet");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new tab lacks a title.
    return QString();
}

std::optional<ExpanderView::Tab> ExpanderView::tabFromTitle(const QString& text)
{
    // Searches the same titles that title() gives, so the two directions cannot drift apart.
    return PageTabs::tabTitled(allTabs, &title, text);
}

QString ExpanderView::emptyDescription()
{
    return QStringLiteral("Take the duty from the Brayton Cycle page or enter it, choose a turbine type, then press Design (") + PageFrame::primaryShortcutText() + QStringLiteral(").");
}

ExpanderView::ExpanderView(TurbineModel& model, CycleModel& cycle, QWidget* parent)
    : QWidget(parent), m_model(model), m_cycle(cycle), m_units(AppSettings::instance().unitSystem())
{
    setObjectName(QStringLiteral("expanderView"));
    m_frame = new PageFrame(this, pageTitle, QStringLiteral("expanderPageToolbar"));
    buildToolbar();
    QWidget* inputs = buildInputsColumn();  // first: the results read the inputs' widgets
    m_frame->layOut(inputs, buildResults());

    // The connections come after the widgets are built, because the slots use the form, the panels
    // and the tabs without null checks.
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &ExpanderView::unitSystemChanged);
    connect(&m_model, &TurbineModel::designChanged, this, &ExpanderView::designChanged);
    connect(&m_model, &TurbineModel::runningChanged, this, &ExpanderView::refreshRunning);
    connect(&m_model, &TurbineModel::errorMessageChanged, this, &ExpanderView::refreshError);
    // A duty taken from other cycle results.
    connect(&m_model, &TurbineModel::inputsChanged, this, &ExpanderView::refreshError);
    connect(&m_cycle, &CycleModel::resultsChanged, this, &ExpanderView::refreshError);
    // The cycle's efficiency shows in the key figures only.
    connect(&m_model, &TurbineModel::dutyFromCycleChanged, this, &ExpanderView::refreshKeyFigures);
    connect(&m_model, &TurbineModel::cycleEfficiencyChanged, this, &ExpanderView::refreshKeyFigures);

    // Signals report later changes only, so the state the models already hold is drawn once here.
    refreshRunning();
    refreshError();
    designChanged();
}

QToolBar* ExpanderView::buildToolbar()
{
    // runExport receives the position in this list and switches on it: item 0 is the PDF
    // datasheet, item 5 the DXF sketch. Reordering or inserting an entry means renumbering the
    // cases there.
    const QStringList items{QStringLiteral("Datasheet (PDF)…"),         QStringLiteral("Design values (CSV)…"),
                            QStringLiteral("Rotor image (PNG)…"),       QStringLiteral("Rotor 3-D model (STEP)…"),
                            QStringLiteral("Rotor 3-D model (STL)…"),   QStringLiteral("Meridional sketch (DXF)…")};
    m_exportMenu = m_frame->addExportMenu(items, {}, [this](int item) { runExport(item); });
    m_exportButton = m_frame->exportButton();
    m_exportAction = m_frame->exportAction();
    // The first callback stores text still being typed in the form, the second starts the design.
    // Both capture this rather than m_form, which is still null here because the toolbar is built
    // before the inputs column.
    m_designAction = m_frame->addPrimaryAction({QStringLiteral("Design"), QStringLiteral("design")},
                                               [this] { m_form->commitPendingEdits(); }, [this] { m_model.runDesign(); });
    m_frame->addUnitsPicker();
    m_toolbar = m_frame->toolbar();
    return m_toolbar;
}

QScrollArea* ExpanderView::buildInputsColumn()
{
    m_form = new ExpanderInputForm(m_model, m_cycle, m_units);
    m_inputsColumn = m_frame->inputsColumn(m_form, QStringLiteral("inputsColumn"), inputsColumnWidth, true);
    return m_inputsColumn;
}

QWidget* ExpanderView::buildResults()
{
    m_exportMessage = PageFrame::outcomeLabel(QStringLiteral("exportMessage"), 8);
    buildDesigned();
    m_designing = PageFrame::workingPanel(designingText, QStringLiteral("designing"));
    m_empty = PageFrame::emptyPanel(QStringLiteral("fanblades"), emptyTitle, emptyDescription(), QStringLiteral("emptyState"));
    // The three panels share one place, and refreshState decides which of them shows.
    QWidget* results = m_frame->resultsColumn(QStringLiteral("resultsArea"), nullptr, m_exportMessage,
                                              {m_designed, m_designing, m_empty});
    return results;
}

QWidget* ExpanderView::buildDesigned()
{
    m_designed = new QWidget;
    m_designed->setObjectName(QStringLiteral("designedArea"));
    auto* column = new QVBoxLayout(m_designed);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_kpis = new HeaderKPIs;
    auto* kpiFrame = new QWidget;
    auto* kpiLayout = new QVBoxLayout(kpiFrame);
    kpiLayout->setContentsMargins(16, 14, 16, 0);
    kpiLayout->addWidget(m_kpis);
    column->addWidget(kpiFrame);

    // The lambda tells PageTabs whether a design exists. makeTab and refreshTab dereference the
    // design unchecked and rely on this condition.
    m_tabs = PageTabs::of(this, allTabs, &title, [this] { return m_model.design().has_value(); },
                          &ExpanderView::makeTab, &ExpanderView::refreshTab,
                          {.textStyle = TextStyle::callout, .fillWidth = true});
    column->addWidget(m_tabs->widget(), 1);
    return m_designed;
}

QAbstractButton* ExpanderView::unitsSegment(UnitSystem units) const { return m_frame->unitsSegment(units); }

QAbstractButton* ExpanderView::tabButton(Tab tab) const { return m_tabs->button(tabIndex(tab)); }

QWidget* ExpanderView::tabContent(Tab tab) const { return m_tabs->content(tabIndex(tab)); }

ExpanderView::Tab ExpanderView::tab() const { return static_cast<Tab>(m_tabs->current()); }

ExpanderView::State ExpanderView::state() const { return DesignPage::state(m_model); }

void ExpanderView::setTab(Tab tab) { m_tabs->setCurrent(tabIndex(tab)); }

void ExpanderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the application itself, such as switching to this page,
    // applies the rule and may start a design.
    if (!event->spontaneous()) applyDutyRule();
}

void ExpanderView::applyDutyRule() { DesignPage::applyDutyRule(m_model, m_cycle); }

void ExpanderView::runExport(int item)
{
    const std::optional<TurbineDesign>& design = m_model.design();
    if (!design) return;
    const TurbineDesign d = *design;  // the design shown when the item was chosen
    // Stays empty unless the chosen export reports a failure text. Only the PDF datasheet is given
    // the page's units.
    std::optional<QString> failure;
    switch (item) {
    case 0: failure = exportExpanderDatasheetPDF(d, m_units, this); break;
    case 1: failure = exportExpanderCSV(d, this); break;
    case 2: failure = exportRotorPNG(d, this); break;
    case 3: failure = exportRotorSTEP(d, this); break;
    case 4: failure = exportRotorSTL(d, this); break;
    case 5: failure = exportExpanderDXF(d, this); break;
    default: break;
    }
    // An export without a failure clears and hides the message left by an earlier one.
    m_exportMessage->setText(failure.value_or(QString()));
    m_exportMessage->setVisible(failure.has_value());
}

void ExpanderView::unitSystemChanged(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    m_form->setUnits(units);
    // No new design is run. The same results are shown again in the new units, which needs the key
    // figures and the tabs refreshed just as a new design does.
    designChanged();
}

void ExpanderView::refreshRunning()
{
    m_designAction->setEnabled(!m_model.running());
    refreshState();
}

void ExpanderView::refreshError()
{
    DesignPage::showMessage(*m_frame, m_model, m_cycle);
    refreshState();
}

void ExpanderView::refreshState()
{
    // At most one panel is visible, and the export menu is offered only while a design is showing.
    const State s = state();
    m_designed->setVisible(s == State::designed);
    m_designing->setVisible(s == State::designing);
    m_empty->setVisible(s == State::empty);
    m_exportAction->setVisible(s == State::designed);
}

void ExpanderView::designChanged()
{
    // The key figures are replaced at once, while the tabs are only marked stale and get their new
    // data through refreshTab.
    refreshKeyFigures();
    m_tabs->markStale();
    refreshState();
}

void ExpanderView::refreshKeyFigures()
{
    const std::optional<TurbineDesign>& design = m_model.design();
    // Without a design the last figures stay in the header.
    if (!design) return;
    // The cycle efficiency is passed on only when the duty came from the cycle. For a duty entered
    // by hand it would not belong to this turbine, so an empty value goes to the header.
    const std::optional<double> cycleEta = m_model.dutyFromCycle() ? m_model.cycleEfficiency() : std::optional<double>();
    m_kpis->setContent(*design, m_units, cycleEta);
}

// Each case also stores the typed pointer that refreshTab uses later, so a new tab needs a case in
// both switches. For the scrolled tabs the returned page is the scroll area, while the member
// points to the view inside it.
QWidget* ExpanderView::makeTab(Tab tab)
{
    const TurbineDesign& d = *m_model.design();
    QWidget* page = nullptr;
    switch (tab) {
    case Tab::overview: page = m_section = new SectionTab; break;
    case Tab::rotor: page = m_rotor = new RotorTab(d); break;
    // The chart tabs scroll rather than squeeze their charts under their captions.
    case Tab::balje: page = scrolling(m_balje = new BaljeView); break;
    case Tab::losses: page = scrolling(m_losses = new LossesView); break;
    case Tab::stations: page = m_stations = new StationTable; break;
    case Tab::geometry: page = m_geometry = new GeometryTable; break;
    case Tab::mechanical: page = m_mechanical = new MechanicalTable; break;
    // The comparison works from the model itself rather than from one design, so refreshTab hands
    // it nothing but the units.
    case Tab::compare: page = m_compare = new CompareView(m_model, m_units); break;
    case Tab::datasheet: page = m_datasheet = new DatasheetTab; break;
    }
    return page;
}

// Runs on a tab that makeTab has already built, since the member pointers are null before that.
// Tabs whose setters take no units are given the design data alone.
void ExpanderView::refreshTab(Tab tab)
{
    const TurbineDesign& d = *m_model.design();
    switch (tab) {
    case Tab::overview: m_section->setContent(d, m_units); break;
    case Tab::rotor: m_rotor->setDesign(d); break;
    case Tab::balje: m_balje->setDesign(d); break;
    case Tab::losses: m_losses->setDesign(d); break;
    case Tab::stations: m_stations->setStations(d.stations, m_units); break;
    case Tab::geometry: m_geometry->setItems(d.geometry, m_units); break;
    case Tab::mechanical: m_mechanical->setChecks(d.checks); break;
    case Tab::compare: m_compare->setUnits(m_units); break;
    case Tab::datasheet: m_datasheet->setContent(d, m_units); break;
    }
}

QWidget* ExpanderView::errorLine() const { return m_frame->messageLineWidget(); }

QLabel* ExpanderView::errorText() const { return m_frame->messageText(); }
