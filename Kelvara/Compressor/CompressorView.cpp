#include "Kelvara/Compressor/CompressorView.hpp"

#include "Kelvara/Common/PageIcons.hpp"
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
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QKeySequence designShortcut(Qt::CTRL | Qt::Key_Return);
const QColor errorRed(200, 30, 40);

UnitSystem unitsFrom(const QString& raw)
{
    return unitSystemFromRaw(raw.toStdString()).value_or(UnitSystem::si);
}

std::size_t index(CompressorView::Tab tab) { return static_cast<std::size_t>(tab); }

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
    for (Tab tab : allTabs) {
        if (title(tab) == text) return tab;
    }
    return std::nullopt;
}

CompressorView::CompressorView(CompressorModel& model, CycleModel& cycle, QWidget* parent)
    : QWidget(parent), m_model(model), m_cycle(cycle), m_units(unitsFrom(AppSettings::instance().unitSystemRaw()))
{
    setObjectName(QStringLiteral("compressorView"));
    setWindowTitle(pageTitle);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildToolbar());
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    page->addWidget(line);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildInputsColumn(), 0);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    body->addWidget(divider);
    body->addWidget(buildResults(), 1);
    page->addLayout(body, 1);

    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &CompressorView::unitSystemChanged);
    connect(&m_model, &CompressorModel::designChanged, this, &CompressorView::designChanged);
    connect(&m_model, &CompressorModel::runningChanged, this, &CompressorView::refreshRunning);
    connect(&m_model, &CompressorModel::errorMessageChanged, this, &CompressorView::refreshError);
    connect(&m_model, &CompressorModel::dutyFromCycleChanged, this, &CompressorView::refreshKeyFigures);
    connect(&m_model, &CompressorModel::cycleEfficiencyChanged, this, &CompressorView::refreshKeyFigures);
    connect(&m_model, &CompressorModel::mapRunningChanged, this, [this] {
        m_stale[index(Tab::map)] = true;
        if (m_tab == Tab::map) refreshTab();
    });

    unitSystemChanged(AppSettings::instance().unitSystemRaw());
    refreshRunning();
    refreshError();
    designChanged();
}

QToolBar* CompressorView::buildToolbar()
{
    m_toolbar = new QToolBar(pageTitle);
    m_toolbar->setObjectName(QStringLiteral("compressorPageToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setContentsMargins(12, 4, 12, 4);

    auto* title = new QLabel(pageTitle);
    title->setObjectName(QStringLiteral("pageTitle"));
    applyTextStyle(title, TextStyle::title3, QFont::Bold);
    title->setContentsMargins(4, 0, 12, 0);
    m_toolbar->addWidget(title);
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);

    m_exportMenu = new QMenu(this);
    m_exportMenu->setObjectName(QStringLiteral("exportMenu"));
    for (std::size_t i = 0; i < exportItems.size(); ++i) {
        if (i == 3) m_exportMenu->addSeparator();
        QAction* item = m_exportMenu->addAction(QString::fromUtf8(exportItems[i].data(), static_cast<qsizetype>(exportItems[i].size())));
        connect(item, &QAction::triggered, this, [this, i] { runExport(static_cast<int>(i)); });
    }
    m_exportButton = new QToolButton;
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setText(QStringLiteral("Export"));
    m_exportButton->setIcon(symbolOr(QStringLiteral("square.and.arrow.up"), QStyle::SP_DialogSaveButton, style()));
    m_exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    m_exportButton->setMenu(m_exportMenu);
    m_exportAction = m_toolbar->addWidget(m_exportButton);

    m_designAction = new QAction(symbolOr(QStringLiteral("play.fill"), QStyle::SP_MediaPlay, style()), QStringLiteral("Design"), this);
    m_designAction->setObjectName(QStringLiteral("designAction"));
    m_designAction->setShortcuts({designShortcut, QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Whenever this page is the one shown in its window, wherever the focus is.
    m_designAction->setShortcutContext(Qt::WindowShortcut);
    m_designAction->setToolTip(QStringLiteral("Design (%1)").arg(designShortcut.toString(QKeySequence::NativeText)));
    connect(m_designAction, &QAction::triggered, this, [this] {
        // A number still being typed counts: the toolbar keeps the field's focus.
        m_form->commitPendingEdits();
        m_model.runDesign();
    });
    addAction(m_designAction);
    m_toolbar->addAction(m_designAction);

    m_toolbar->addSeparator();
    auto* units = new QWidget;
    units->setObjectName(QStringLiteral("unitsPicker"));
    units->setAccessibleName(QStringLiteral("Units"));
    units->setToolTip(QStringLiteral("Units"));
    auto* segments = new QHBoxLayout(units);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(units);
    group->setExclusive(false);  // an unknown stored text selects no segment
    for (UnitSystem system : allUnitSystems) {
        auto* segment = new QToolButton;
        const QString raw = QString::fromStdString(rawValue(system));
        segment->setText(raw);
        segment->setObjectName(QStringLiteral("units ") + raw);
        segment->setCheckable(true);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(segment);
        segments->addWidget(segment);
        (system == UnitSystem::si ? m_siSegment : m_usSegment) = segment;
        connect(segment, &QToolButton::clicked, this, [raw] { AppSettings::instance().setUnitSystemRaw(raw); });
    }
    m_toolbar->addWidget(units);
    return m_toolbar;
}

QScrollArea* CompressorView::buildInputsColumn()
{
    m_inputsColumn = new QScrollArea;
    m_inputsColumn->setObjectName(QStringLiteral("inputsColumn"));
    m_inputsColumn->setWidgetResizable(true);
    m_inputsColumn->setFrameShape(QFrame::NoFrame);
    m_inputsColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputsColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_inputsColumn->setFixedWidth(inputsColumnWidth);
    m_inputsColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_form = new CompressorInputForm(m_model, m_cycle, m_units);
    // The secondary background: the window colour a shade darker (lighter on
    // a dark palette), edge to edge.
    QPalette palette = m_form->palette();
    const QColor window = palette.color(QPalette::Window);
    palette.setColor(QPalette::Window, window.lightness() > 128 ? window.darker(104) : window.lighter(115));
    m_inputsColumn->setPalette(palette);
    m_inputsColumn->viewport()->setAutoFillBackground(true);
    m_form->setPalette(palette);
    m_form->setAutoFillBackground(true);
    m_inputsColumn->setWidget(m_form);
    return m_inputsColumn;
}

QWidget* CompressorView::buildResults()
{
    auto* results = new QWidget;
    results->setObjectName(QStringLiteral("resultsArea"));
    auto* column = new QVBoxLayout(results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_errorLine = new QWidget;
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    {
        auto* row = new QHBoxLayout(m_errorLine);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(6);
        auto* icon = new QLabel;
        icon->setPixmap(tinted(symbolOr(QStringLiteral("exclamationmark.triangle.fill"), QStyle::SP_MessageBoxWarning, style()),
                               errorRed, QFontMetrics(font()).height()));
        m_errorText = new QLabel;
        m_errorText->setObjectName(QStringLiteral("errorText"));
        m_errorText->setTextFormat(Qt::PlainText);
        m_errorText->setWordWrap(true);
        m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // At most six lines.
        m_errorText->setMaximumHeight(QFontMetrics(m_errorText->font()).lineSpacing() * 6 + 2);
        QPalette red = m_errorText->palette();
        red.setColor(QPalette::WindowText, errorRed);
        m_errorText->setPalette(red);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(m_errorText, 1);
    }
    column->addWidget(m_errorLine);

    m_exportMessage = new QLabel;
    m_exportMessage->setObjectName(QStringLiteral("exportMessage"));
    m_exportMessage->setTextFormat(Qt::PlainText);
    m_exportMessage->setWordWrap(true);
    m_exportMessage->setContentsMargins(16, 6, 16, 6);
    QPalette red = m_exportMessage->palette();
    red.setColor(QPalette::WindowText, errorRed);
    m_exportMessage->setPalette(red);
    m_exportMessage->hide();
    column->addWidget(m_exportMessage);

    m_designed = buildDesigned();
    column->addWidget(m_designed, 1);

    m_designing = new QWidget;
    m_designing->setObjectName(QStringLiteral("designingArea"));
    {
        auto* layout = new QVBoxLayout(m_designing);
        layout->addStretch(1);
        auto* bar = new QProgressBar;
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(120, 10);
        auto* text = new QLabel(designingText);
        text->setAlignment(Qt::AlignHCenter);
        applySecondaryForeground(text);
        layout->addWidget(bar, 0, Qt::AlignHCenter);
        layout->addWidget(text, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    column->addWidget(m_designing, 1);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("emptyArea"));
    {
        auto* layout = new QVBoxLayout(m_empty);
        layout->setSpacing(8);
        layout->addStretch(1);
        auto* icon = new QLabel;
        icon->setPixmap(symbolIcon(QStringLiteral("tornado")).pixmap(44, 44));
        icon->setAlignment(Qt::AlignHCenter);
        auto* title = new QLabel(emptyTitle);
        title->setObjectName(QStringLiteral("emptyTitle"));
        applyTextStyle(title, TextStyle::title2, QFont::Bold);
        title->setAlignment(Qt::AlignHCenter);
        auto* description = new QLabel(emptyDescription);
        description->setObjectName(QStringLiteral("emptyDescription"));
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignHCenter);
        applySecondaryForeground(description);
        layout->addWidget(icon);
        layout->addWidget(title);
        layout->addWidget(description);
        layout->addStretch(1);
    }
    column->addWidget(m_empty, 1);
    // Holds the column's height when nothing shows below the error line.
    column->addStretch(0);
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

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("tabBar"));
    bar->setAccessibleName(QStringLiteral("Section"));
    auto* segments = new QHBoxLayout(bar);
    segments->setContentsMargins(12, 12, 12, 12);
    segments->setSpacing(0);
    m_tabs = new QButtonGroup(bar);
    m_tabs->setExclusive(true);
    for (Tab tab : allTabs) {
        auto* segment = new QToolButton;
        segment->setText(title(tab));
        segment->setObjectName(QStringLiteral("tab ") + title(tab));
        segment->setCheckable(true);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        applyTextStyle(segment, TextStyle::subheadline);
        m_tabs->addButton(segment, static_cast<int>(index(tab)));
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) { setTab(static_cast<Tab>(id)); });
    column->addWidget(bar);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);

    m_stack = new QStackedWidget;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i] = new QWidget;  // stand-ins until the tab is first shown
        m_stack->addWidget(m_pages[i]);
    }
    column->addWidget(m_stack, 1);
    return area;
}

QAbstractButton* CompressorView::unitsSegment(UnitSystem units) const
{
    return units == UnitSystem::si ? m_siSegment : m_usSegment;
}

QAbstractButton* CompressorView::tabButton(Tab tab) const { return m_tabs->button(static_cast<int>(index(tab))); }

CompressorView::State CompressorView::state() const
{
    if (m_model.design()) return State::designed;
    if (m_model.running()) return State::designing;
    if (!m_model.errorMessage()) return State::empty;
    return State::failed;
}

void CompressorView::setTab(Tab tab)
{
    m_tab = tab;
    if (QAbstractButton* button = tabButton(tab); button && !button->isChecked()) button->setChecked(true);
    refreshTab();
}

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

QWidget* CompressorView::ensureTab(Tab tab)
{
    if (QWidget* made = tabContent(tab)) return made;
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
    QWidget* page = content;
    const int at = static_cast<int>(index(tab));
    QWidget* standIn = m_pages[index(tab)];
    m_stack->insertWidget(at, page);
    m_stack->removeWidget(standIn);
    standIn->deleteLater();
    m_pages[index(tab)] = page;
    m_stale[index(tab)] = true;
    return content;
}

void CompressorView::refreshTab()
{
    const std::optional<CompressorDesign>& design = m_model.design();
    if (!design) return;
    ensureTab(m_tab);
    m_stack->setCurrentIndex(static_cast<int>(index(m_tab)));
    if (!m_stale[index(m_tab)]) return;
    m_stale[index(m_tab)] = false;
    const CompressorDesign& d = *design;
    switch (m_tab) {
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

void CompressorView::applyDutyRule()
{
    if (m_model.design() || m_model.running()) return;
    // After a failed design the inputs on screen are the user's: design them
    // as they stand rather than replacing them with the cycle's duty.
    if (!m_cycle.results() || m_model.errorMessage()) {
        m_model.runDesign();
        return;
    }
    m_model.takeDuty(m_cycle.results());
}

void CompressorView::runExport(int item)
{
    const std::optional<CompressorDesign>& design = m_model.design();
    if (!design) return;
    const CompressorDesign d = *design;  // the design shown when the item was chosen
    std::optional<QString> failure;
    switch (item) {
    case 0: failure = exportCompressorDatasheetPDF(d, unitsFrom(AppSettings::instance().unitSystemRaw()), this); break;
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

void CompressorView::unitSystemChanged(const QString& raw)
{
    const std::optional<UnitSystem> chosen = unitSystemFromRaw(raw.toStdString());
    m_siSegment->setChecked(chosen == UnitSystem::si);
    m_usSegment->setChecked(chosen == UnitSystem::us);
    const UnitSystem units = unitsFrom(raw);
    if (units == m_units) return;
    m_units = units;
    m_form->setUnits(units);
    m_stale.fill(true);
    refreshKeyFigures();
    refreshTab();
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
    const std::optional<QString>& message = m_model.errorMessage();
    m_errorText->setText(message.value_or(QString()));
    m_errorLine->setVisible(message.has_value());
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
        m_stale[index(Tab::map)] = true;
        m_stale[index(Tab::sheet)] = true;
        refreshTab();
        return;
    }
    m_stale.fill(true);
    refreshKeyFigures();
    if (QAbstractButton* button = tabButton(m_tab)) button->setChecked(true);
    refreshTab();
}
