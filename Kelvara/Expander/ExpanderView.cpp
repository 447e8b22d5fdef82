#include "Kelvara/Expander/ExpanderView.hpp"

#include "Kelvara/Common/PageIcons.hpp"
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
#include "Kelvara/Expander/HeaderKPIs.hpp"
#include "Kelvara/Expander/LossesView.hpp"
#include "Kelvara/Expander/RotorExports.hpp"
#include "Kelvara/Expander/RotorTab.hpp"
#include "Kelvara/Expander/SectionTab.hpp"
#include "Kelvara/Expander/StationTable.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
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

std::size_t index(ExpanderView::Tab tab) { return static_cast<std::size_t>(tab); }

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
    return QString();
}

std::optional<ExpanderView::Tab> ExpanderView::tabFromTitle(const QString& text)
{
    for (Tab tab : allTabs) {
        if (title(tab) == text) return tab;
    }
    return std::nullopt;
}

ExpanderView::ExpanderView(TurbineModel& model, CycleModel& cycle, QWidget* parent)
    : QWidget(parent), m_model(model), m_cycle(cycle), m_units(unitsFrom(AppSettings::instance().unitSystemRaw()))
{
    setObjectName(QStringLiteral("expanderView"));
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

    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &ExpanderView::unitSystemChanged);
    connect(&m_model, &TurbineModel::designChanged, this, &ExpanderView::designChanged);
    connect(&m_model, &TurbineModel::runningChanged, this, &ExpanderView::refreshRunning);
    connect(&m_model, &TurbineModel::errorMessageChanged, this, &ExpanderView::refreshError);
    // The cycle's efficiency shows in the key figures only.
    connect(&m_model, &TurbineModel::dutyFromCycleChanged, this, &ExpanderView::refreshKeyFigures);
    connect(&m_model, &TurbineModel::cycleEfficiencyChanged, this, &ExpanderView::refreshKeyFigures);

    unitSystemChanged(AppSettings::instance().unitSystemRaw());
    refreshRunning();
    refreshError();
    designChanged();
}

QToolBar* ExpanderView::buildToolbar()
{
    m_toolbar = new QToolBar(pageTitle);
    m_toolbar->setObjectName(QStringLiteral("expanderPageToolbar"));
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

    m_exportMenu = new QMenu(QStringLiteral("Export"), this);
    const QStringList items{QStringLiteral("Datasheet (PDF)…"),         QStringLiteral("Design values (CSV)…"),
                            QStringLiteral("Rotor image (PNG)…"),       QStringLiteral("Rotor 3-D model (STEP)…"),
                            QStringLiteral("Rotor 3-D model (STL)…"),   QStringLiteral("Meridional sketch (DXF)…")};
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = m_exportMenu->addAction(items[i]);
        connect(item, &QAction::triggered, this, [this, i] { runExport(i); });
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
    m_designAction->setObjectName(QStringLiteral("design"));
    m_designAction->setShortcuts({designShortcut, QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // While this page is the one shown in its window, wherever the focus is;
    // only the shown page exists, so no other page reacts.
    m_designAction->setShortcutContext(Qt::WindowShortcut);
    m_designAction->setToolTip(QStringLiteral("Design (%1)").arg(designShortcut.toString(QKeySequence::NativeText)));
    connect(m_designAction, &QAction::triggered, this, [this] {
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
        connect(segment, &QToolButton::clicked, this, [this, raw] {
            AppSettings::instance().setUnitSystemRaw(raw);
            unitSystemChanged(AppSettings::instance().unitSystemRaw());
        });
    }
    m_toolbar->addWidget(units);
    return m_toolbar;
}

QScrollArea* ExpanderView::buildInputsColumn()
{
    m_inputsColumn = new QScrollArea;
    m_inputsColumn->setObjectName(QStringLiteral("inputsColumn"));
    m_inputsColumn->setWidgetResizable(true);
    m_inputsColumn->setFrameShape(QFrame::NoFrame);
    m_inputsColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputsColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_form = new ExpanderInputForm(m_model, m_cycle, m_units);
    QPalette palette = m_form->palette();
    const QColor window = palette.color(QPalette::Window);
    palette.setColor(QPalette::Window, window.lightness() > 128 ? window.darker(104) : window.lighter(115));
    m_inputsColumn->setPalette(palette);
    m_inputsColumn->viewport()->setAutoFillBackground(true);
    m_form->setPalette(palette);
    m_form->setAutoFillBackground(true);
    m_inputsColumn->setWidget(m_form);
    // 345 points, more only where the desktop's fonts need it for the rows.
    const int scrollBar = m_inputsColumn->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_inputsColumn->setFixedWidth(std::max(inputsColumnWidth, m_form->minimumSizeHint().width() + scrollBar + 2));
    return m_inputsColumn;
}

QWidget* ExpanderView::buildResults()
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
        m_errorText->setMaximumHeight(6 * m_errorText->fontMetrics().lineSpacing() + 2);
        m_errorText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    m_exportMessage->setContentsMargins(16, 8, 16, 8);
    {
        QPalette red = m_exportMessage->palette();
        red.setColor(QPalette::WindowText, errorRed);
        m_exportMessage->setPalette(red);
    }
    m_exportMessage->hide();
    column->addWidget(m_exportMessage);

    column->addWidget(buildDesigned(), 1);

    m_designing = new QWidget;
    m_designing->setObjectName(QStringLiteral("designing"));
    {
        auto* stack = new QVBoxLayout(m_designing);
        stack->addStretch(1);
        auto* spinner = new QProgressBar;
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(120, 10);
        auto* text = new QLabel(designingText);
        applySecondaryForeground(text);
        stack->addWidget(spinner, 0, Qt::AlignHCenter);
        stack->addWidget(text, 0, Qt::AlignHCenter);
        stack->addStretch(1);
    }
    column->addWidget(m_designing, 1);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("emptyState"));
    {
        auto* stack = new QVBoxLayout(m_empty);
        stack->setSpacing(8);
        stack->addStretch(1);
        auto* icon = new QLabel;
        icon->setPixmap(symbolIcon(QStringLiteral("fanblades")).pixmap(44, 44));
        icon->setAlignment(Qt::AlignHCenter);
        auto* heading = new QLabel(emptyTitle);
        heading->setObjectName(QStringLiteral("emptyTitle"));
        applyTextStyle(heading, TextStyle::title2, QFont::Bold);
        heading->setAlignment(Qt::AlignHCenter);
        auto* description = new QLabel(emptyDescription);
        description->setObjectName(QStringLiteral("emptyDescription"));
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignHCenter);
        applySecondaryForeground(description);
        stack->addWidget(icon);
        stack->addWidget(heading);
        stack->addWidget(description);
        stack->addStretch(1);
    }
    column->addWidget(m_empty, 1);
    // With an error alone the area is empty below the line.
    column->addStretch(0);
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

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("tabBar"));
    auto* segments = new QHBoxLayout(bar);
    segments->setContentsMargins(12, 12, 12, 12);
    segments->setSpacing(0);
    m_tabs = new QButtonGroup(bar);
    m_tabs->setExclusive(true);
    for (Tab tab : allTabs) {
        auto* button = new QToolButton;
        button->setText(title(tab));
        button->setObjectName(QStringLiteral("tab ") + title(tab));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        applyTextStyle(button, TextStyle::callout);
        m_tabs->addButton(button, static_cast<int>(tab));
        segments->addWidget(button);
    }
    connect(m_tabs, &QButtonGroup::idClicked, this, [this](int id) { setTab(static_cast<Tab>(id)); });
    column->addWidget(bar);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    m_stack = new QStackedWidget;
    for (std::size_t i = 0; i < allTabs.size(); ++i) {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        m_stack->addWidget(holder);
    }
    column->addWidget(m_stack, 1);
    m_tabs->button(static_cast<int>(m_tab))->setChecked(true);
    return m_designed;
}

QAbstractButton* ExpanderView::unitsSegment(UnitSystem units) const
{
    return units == UnitSystem::si ? m_siSegment : m_usSegment;
}

QAbstractButton* ExpanderView::tabButton(Tab tab) const { return m_tabs->button(static_cast<int>(tab)); }

QWidget* ExpanderView::tabContent(Tab tab) const { return m_pages[index(tab)]; }

ExpanderView::State ExpanderView::state() const
{
    if (m_model.design()) return State::designed;
    if (m_model.running()) return State::designing;
    if (!m_model.errorMessage()) return State::empty;
    return State::failed;
}

void ExpanderView::setTab(Tab tab)
{
    m_tab = tab;
    if (QAbstractButton* button = tabButton(tab); button && !button->isChecked()) button->setChecked(true);
    refreshTab();
}

void ExpanderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) applyDutyRule();
}

void ExpanderView::applyDutyRule()
{
    if (m_model.design() || m_model.running()) return;
    // After a failed design the inputs on screen are the user's: design them
    // as they stand rather than replacing them with the cycle's duty.
    if (!m_cycle.hasResults() || m_model.errorMessage()) {
        m_model.runDesign();
        return;
    }
    m_model.takeDuty(m_cycle.results());
}

void ExpanderView::runExport(int item)
{
    const std::optional<TurbineDesign>& design = m_model.design();
    if (!design) return;
    const TurbineDesign d = *design;  // the design shown when the item was chosen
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
    m_exportMessage->setText(failure.value_or(QString()));
    m_exportMessage->setVisible(failure.has_value());
}

void ExpanderView::unitSystemChanged(const QString& raw)
{
    const std::optional<UnitSystem> chosen = unitSystemFromRaw(raw.toStdString());
    m_siSegment->setChecked(chosen == UnitSystem::si);
    m_usSegment->setChecked(chosen == UnitSystem::us);
    const UnitSystem units = chosen.value_or(UnitSystem::si);
    if (units == m_units) return;
    m_units = units;
    m_form->setUnits(units);
    designChanged();
}

void ExpanderView::refreshRunning()
{
    m_designAction->setEnabled(!m_model.running());
    refreshState();
}

void ExpanderView::refreshError()
{
    m_errorText->setText(m_model.errorMessage().value_or(QString()));
    refreshState();
}

void ExpanderView::refreshState()
{
    const State s = state();
    m_errorLine->setVisible(m_model.errorMessage().has_value());
    m_designed->setVisible(s == State::designed);
    m_designing->setVisible(s == State::designing);
    m_empty->setVisible(s == State::empty);
    m_exportAction->setVisible(s == State::designed);
}

void ExpanderView::designChanged()
{
    m_stale.fill(true);
    if (m_model.design()) {
        refreshKeyFigures();
        refreshTab();
    }
    refreshState();
}

void ExpanderView::refreshKeyFigures()
{
    const std::optional<TurbineDesign>& design = m_model.design();
    if (!design) return;
    const std::optional<double> cycleEta = m_model.dutyFromCycle() ? m_model.cycleEfficiency() : std::optional<double>();
    m_kpis->setContent(*design, m_units, cycleEta);
}

QWidget* ExpanderView::ensureTab(Tab tab)
{
    QWidget*& page = m_pages[index(tab)];
    if (page) return page;
    const TurbineDesign& d = *m_model.design();
    switch (tab) {
    case Tab::overview: page = m_section = new SectionTab; break;
    case Tab::rotor: page = m_rotor = new RotorTab(d); break;
    case Tab::balje: page = m_balje = new BaljeView; break;
    case Tab::losses: {
        m_losses = new LossesView;
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(m_losses);
        page = scroll;
        break;
    }
    case Tab::stations: page = m_stations = new StationTable; break;
    case Tab::geometry: page = m_geometry = new GeometryTable; break;
    case Tab::mechanical: page = m_mechanical = new MechanicalTable; break;
    case Tab::compare: page = m_compare = new CompareView(m_model, m_units); break;
    case Tab::datasheet: page = m_datasheet = new DatasheetTab; break;
    }
    m_stack->widget(static_cast<int>(index(tab)))->layout()->addWidget(page);
    return page;
}

void ExpanderView::refreshTab()
{
    m_stack->setCurrentIndex(static_cast<int>(index(m_tab)));
    const std::optional<TurbineDesign>& design = m_model.design();
    if (!design || !m_stale[index(m_tab)]) return;
    ensureTab(m_tab);
    const TurbineDesign& d = *design;
    switch (m_tab) {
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
    m_stale[index(m_tab)] = false;
}
