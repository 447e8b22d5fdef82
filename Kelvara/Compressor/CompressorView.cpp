#include "Kelvara/Compressor/CompressorView.hpp"

#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Common/PageTabs.hpp"
#include "Kelvara/Common/ChecksTable.hpp"
#include "Kelvara/Common/GeometryTable.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Compressor/CompressorExports.hpp"
#include "Kelvara/Compressor/CompressorInputForm.hpp"
#include "Kelvara/Compressor/CompressorKPIs.hpp"
#include "Kelvara/Compressor/CompressorLossesView.hpp"
#include "Kelvara/Compressor/CompressorMapView.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Compressor/CompressorSectionView.hpp"
#include "Kelvara/Compressor/CompressorSheet.hpp"
#include "Kelvara/Compressor/CompressorStationTable.hpp"
#include "Kelvara/Compressor/ImpellerTab.hpp"
#include "Kelvara/Compressor/NearCriticalView.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Common/AppSettings.hpp"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

int tabIndex(CompressorView::Tab tab) { return static_cast<int>(tab); }

} // namespace

QString CompressorView::title(Tab tab)
{
    switch (tab) {
    case Tab::overview: return QStringLiteral("Section");
    case Tab::impeller: return QStringLiteral("Impeller");
    case Tab::map: return QStringLiteral("Map");
    case Tab::losses: return QStringLiteral("Losses");
    case Tab::stations: return QStringLiteral("Stations");
    case Tab::nearCritical: return QStringLiteral("Two-phase");
    case Tab::dims: return QStringLiteral("Dims");
    case Tab::checks: return QStringLiteral("Checks");
    case Tab::sheet: return QStringLiteral("Sheet");
    }
    return QString();
}

std::optional<CompressorView::Tab> CompressorView::tabFromTitle(const QString& text)
{
    return PageTabs::tabTitled(allTabs, &title, text);
}

QString CompressorView::emptyDescription()
{
    return QStringLiteral("Take the duty from the Brayton Cycle page or enter it, then press Design (") + PageFrame::primaryShortcutText() + QStringLiteral(").");
}

CompressorView::CompressorView(CompressorModel& model, CycleModel& cycle, QWidget* parent)
    : QWidget(parent), m_model(model), m_cycle(cycle), m_units(AppSettings::instance().unitSystem())
{
    setObjectName(QStringLiteral("compressorView"));
    m_frame = new PageFrame(this, pageTitle, QStringLiteral("compressorPageToolbar"));
    buildToolbar();
    QWidget* inputs = buildInputsColumn();  // first: the results read the inputs' widgets
    m_frame->layOut(inputs, buildResults());

    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &CompressorView::unitSystemChanged);
    connect(&m_model, &CompressorModel::designChanged, this, &CompressorView::designChanged);
    connect(&m_model, &CompressorModel::runningChanged, this, &CompressorView::refreshRunning);
    connect(&m_model, &CompressorModel::errorMessageChanged, this, &CompressorView::refreshError);
    // A duty taken from other cycle results, or the other compressor's.
    connect(&m_model, &CompressorModel::inputsChanged, this, &CompressorView::refreshError);
    connect(&m_model, &CompressorModel::dutyChanged, this, &CompressorView::refreshError);
    connect(&m_cycle, &CycleModel::resultsChanged, this, &CompressorView::refreshError);
    connect(&m_model, &CompressorModel::dutyFromCycleChanged, this, &CompressorView::refreshKeyFigures);
    connect(&m_model, &CompressorModel::cycleEfficiencyChanged, this, &CompressorView::refreshKeyFigures);
    connect(&m_model, &CompressorModel::mapRunningChanged, this, [this] { m_tabs->markStale(tabIndex(Tab::map)); });

    refreshRunning();
    refreshError();
    designChanged();
}

QToolBar* CompressorView::buildToolbar()
{
    QStringList items;
    for (std::string_view item : exportItems) items << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
    m_exportMenu = m_frame->addExportMenu(items, {3}, [this](int item) { runExport(item); });
    m_exportButton = m_frame->exportButton();
    m_exportAction = m_frame->exportAction();
    m_designAction = m_frame->addPrimaryAction({QStringLiteral("Design"), QStringLiteral("designAction")},
                                               [this] { m_form->commitPendingEdits(); }, [this] { m_model.runDesign(); });
    m_frame->addUnitsPicker();
    m_toolbar = m_frame->toolbar();
    return m_toolbar;
}

QScrollArea* CompressorView::buildInputsColumn()
{
    m_form = new CompressorInputForm(m_model, m_cycle, m_units);
    m_inputsColumn = m_frame->inputsColumn(m_form, QStringLiteral("inputsColumn"));
    return m_inputsColumn;
}

QWidget* CompressorView::buildResults()
{
    m_exportMessage = PageFrame::outcomeLabel(QStringLiteral("exportMessage"));
    m_designed = buildDesigned();
    m_designing = PageFrame::workingPanel(designingText, QStringLiteral("designingArea"));
    m_empty = PageFrame::emptyPanel(QStringLiteral("tornado"), emptyTitle, emptyDescription(), QStringLiteral("emptyArea"));
    QWidget* results = m_frame->resultsColumn(QStringLiteral("resultsArea"), nullptr, m_exportMessage,
                                              {m_designed, m_designing, m_empty});
    return results;
}

QWidget* CompressorView::buildDesigned()
{
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("designedArea"));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_kpis = new CompressorKPIs;
    auto* kpiFrame = new QWidget;
    auto* kpiLayout = new QVBoxLayout(kpiFrame);
    kpiLayout->setContentsMargins(16, 14, 16, 0);
    kpiLayout->addWidget(m_kpis);
    column->addWidget(kpiFrame);

    m_tabs = PageTabs::of(this, allTabs, &title, [this] { return m_model.design().has_value(); },
                          &CompressorView::makeTab, &CompressorView::refreshTab,
                          {.textStyle = TextStyle::subheadline, .accessibleName = QStringLiteral("Section")});
    column->addWidget(m_tabs->widget(), 1);
    return area;
}

QAbstractButton* CompressorView::unitsSegment(UnitSystem units) const { return m_frame->unitsSegment(units); }

QAbstractButton* CompressorView::tabButton(Tab tab) const { return m_tabs->button(tabIndex(tab)); }

CompressorView::Tab CompressorView::tab() const { return static_cast<Tab>(m_tabs->current()); }

CompressorView::State CompressorView::state() const { return DesignPage::state(m_model); }

void CompressorView::setTab(Tab tab) { m_tabs->setCurrent(tabIndex(tab)); }

QWidget* CompressorView::tabContent(Tab tab) const
{
    switch (tab) {
    case Tab::overview: return m_section;
    case Tab::impeller: return m_impeller;
    case Tab::map: return m_map;
    case Tab::losses: return m_losses;
    case Tab::stations: return m_stations;
    case Tab::nearCritical: return m_nearCritical;
    case Tab::dims: return m_dims;
    case Tab::checks: return m_checks;
    case Tab::sheet: return m_sheet;
    }
    return nullptr;
}

QWidget* CompressorView::makeTab(Tab tab)
{
    const std::optional<CompressorDesign>& design = m_model.design();
    // The map, losses and two-phase views pad themselves inside their
    // scroll views; the tables and the 3-D view fill their tabs.
    QWidget* content = nullptr;
    switch (tab) {
    case Tab::overview: content = m_section = new CompressorSectionView; break;
    case Tab::impeller:
        if (!design) return nullptr;
        content = m_impeller = new ImpellerTab(*design);
        break;
    case Tab::map:
        content = m_map = new CompressorMapView;
        break;
    case Tab::losses: content = m_losses = new CompressorLossesView; break;
    case Tab::stations: content = m_stations = new CompressorStationTable; break;
    case Tab::nearCritical: content = m_nearCritical = new NearCriticalView; break;
    case Tab::dims:
        content = m_dims = new GeometryTable(
            {{QStringLiteral("Part"), 80, 120}, {QStringLiteral("Dimension"), 200, 300}, {QStringLiteral("Value"), 90, 220}});
        break;
    case Tab::checks: content = m_checks = new ChecksTable; break;
    case Tab::sheet: content = m_sheet = new CompressorSheetTab; break;
    }
    return content;
}

void CompressorView::refreshTab(Tab tab)
{
    const CompressorDesign& d = *m_model.design();
    switch (tab) {
    case Tab::overview: m_section->setDesign(d, m_units); break;
    case Tab::impeller: m_impeller->setDesign(d); break;
    case Tab::map: m_map->setDesign(d, m_model.mapRunning()); break;
    case Tab::losses: m_losses->setDesign(d); break;
    case Tab::stations: m_stations->setStations(d.stations, m_units); break;
    case Tab::nearCritical: m_nearCritical->setDesign(d, m_units); break;
    case Tab::dims: m_dims->setItems(d.geometryItems, m_units); break;
    case Tab::checks: m_checks->setChecks(d.checks); break;
    case Tab::sheet: m_sheet->setContent(d, m_units); break;
    }
}

void CompressorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) applyDutyRule();
}

void CompressorView::applyDutyRule() { DesignPage::applyDutyRule(m_model, m_cycle); }

void CompressorView::runExport(int item)
{
    const std::optional<CompressorDesign>& design = m_model.design();
    if (!design) return;
    const CompressorDesign d = *design;  // the design shown when the item was chosen
    std::optional<QString> failure;
    switch (item) {
    case 0: failure = exportCompressorDatasheetPDF(d, AppSettings::instance().unitSystem(), this); break;
    case 1: failure = exportCompressorCSV(d, this); break;
    case 2: failure = exportCompressorDXF(d, this); break;
    case 3: failure = exportImpellerPNG(d, this); break;
    case 4: failure = exportImpellerSTEP(d, this); break;
    case 5: failure = exportImpellerSTL(d, this); break;
    default: return;
    }
    m_exportMessage->setText(failure.value_or(QString()));
    m_exportMessage->setVisible(failure.has_value());
}

void CompressorView::unitSystemChanged(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    m_form->setUnits(units);
    refreshKeyFigures();
    m_tabs->markStale();
}

void CompressorView::refreshState()
{
    const State s = state();
    m_designed->setVisible(s == State::designed);
    m_designing->setVisible(s == State::designing);
    m_empty->setVisible(s == State::empty);
    m_exportAction->setVisible(s == State::designed);
}

void CompressorView::refreshRunning()
{
    m_designAction->setEnabled(!m_model.running());
    refreshState();
}

void CompressorView::refreshError()
{
    DesignPage::showMessage(*m_frame, m_model, m_cycle);
    refreshState();
}

void CompressorView::refreshKeyFigures()
{
    const std::optional<CompressorDesign>& design = m_model.design();
    if (!design) return;
    m_kpis->setDesign(*design, m_units, m_model.dutyFromCycle() ? m_model.cycleEfficiency() : std::nullopt);
}

void CompressorView::designChanged()
{
    refreshState();
    const std::optional<CompressorDesign>& design = m_model.design();
    if (!design) {
        m_shown.reset();
        return;
    }
    // A map stored into the shown design changes only the Map and Sheet tabs.
    bool onlyTheMap = false;
    if (m_shown) {
        CompressorDesign before = *m_shown;
        before.map = design->map;
        onlyTheMap = before == *design;
    }
    m_shown = design;
    if (onlyTheMap) {
        m_tabs->markStale(tabIndex(Tab::map));
        m_tabs->markStale(tabIndex(Tab::sheet));
        return;
    }
    refreshKeyFigures();
    m_tabs->markStale();
}

QWidget* CompressorView::errorLine() const { return m_frame->messageLineWidget(); }

QLabel* CompressorView::errorText() const { return m_frame->messageText(); }
