/*
 * Joins the sidebar, the page on show and the long-lived models. A choice arrives by a click or
 * through select(), is kept in m_selection, and makes showDetail() replace the page with one built
 * on the shared models. Apart from that, show and hide events of the sidebar start the agreement
 * check, whose result goes through one flag to the sheet. Signals from the cycle and exchanger
 * models lead to syncExchangerVolumes(), which copies values across only when both sides refer to
 * the same cycle.
 */
#include "Kelvara/Shell/ContentView.hpp"

#include "Kelvara/Shell/AboutView.hpp"
#include "Kelvara/Shell/AgreementSheet.hpp"
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/CFD/CFDModel.hpp"
#include "Kelvara/CFD/CFDView.hpp"
#include "Kelvara/Projects/ComponentLibraryStore.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Compressor/CompressorView.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Cycle/CycleView.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerView.hpp"
#include "Kelvara/Legend/LegendView.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/OffDesign/OffDesignView.hpp"
#include "Kelvara/PID/PIDView.hpp"
#include "Kelvara/Shell/PlaceholderPage.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/ProjectsView.hpp"
#include "Kelvara/Properties/PropertiesView.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Transients/TransientModel.hpp"
#include "Kelvara/Transients/TransientView.hpp"
#include "Kelvara/Expander/ExpanderView.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Rows without this data, the header and the gap, return an empty string for it and so match no
// page.
constexpr int moduleRole = Qt::UserRole + 1;

QListWidgetItem* moduleItem(AppModule module)
{
    auto* item = new QListWidgetItem(symbolIcon(symbolName(module)), title(module));
    // The raw name ties a row to its page because row numbers differ from enum values: cycle has
    // the value 1 but stands in row 2 below the header, and about has 11 but stands in row 13
    // after the gap.
    item->setData(moduleRole, rawValue(module));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setSizeHint(QSize(0, 30));
    return item;
}

} // namespace

ContentView::ContentView(QWidget* parent)
    : QWidget(parent)
    , m_cycleModel(std::make_unique<CycleModel>())
    , m_turbineModel(std::make_unique<TurbineModel>())
    , m_compressorModel(std::make_unique<CompressorModel>())
    , m_heatExchangerModel(std::make_unique<HeatExchangerModel>())
    , m_offDesignModel(std::make_unique<OffDesignModel>())
    , m_transientModel(std::make_unique<TransientModel>())
    , m_cfdModel(std::make_unique<CFDModel>())
    , m_projectStore(std::make_unique<ProjectStore>())
    , m_libraryStore(std::make_unique<ComponentLibraryStore>())
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);

    // The selection signal is already connected when this returns, although m_detail does not
    // exist yet. No row may be selected before the detail column is built, or showDetail() would
    // use a null pointer.
    m_sidebar = buildSidebar();
    m_sidebar->installEventFilter(this);
    m_splitter->addWidget(m_sidebar);

    m_detail = new QWidget;
    m_detail->setObjectName(QStringLiteral("detailColumn"));
    auto* detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(m_detail);
    // Extra width goes to the detail column, and the sidebar keeps its own when the window grows.
    // The starting widths below add up to 1480, the default width of MainWindow.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({250, 1230});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_agreementTimer.setSingleShot(true);
    m_agreementTimer.setInterval(agreementCheckDelayMs);
    connect(&m_agreementTimer, &QTimer::timeout, this, &ContentView::checkAgreement);
    connect(&AppSettings::instance(), &AppSettings::acceptedAgreementVersionChanged, this,
            &ContentView::agreementChanged);

    // The hooks start from the texts of the window's first state, so they do
    // not run when the window is first shown.
    m_seenDesignKey = m_heatExchangerModel->designKey();
    m_seenCycleLinkKey = m_cycleModel->resultsLinkKey();
    connect(m_heatExchangerModel.get(), &HeatExchangerModel::designKeyChanged, this,
            &ContentView::exchangerDesignKeyChanged);
    connect(m_cycleModel.get(), &CycleModel::resultsChanged, this, &ContentView::cycleResultsChanged);

    // Called directly because select(AppModule::cycle) would return at once: m_selection already
    // holds cycle from its initializer, and no page would be made.
    syncSidebarSelection();
    showDetail();
}

ContentView::~ContentView()
{
    // Pages hold references to the models: they go first.
    delete m_sheet;
    // The page is a child widget, so the QWidget base destructor would delete it too, but only
    // after the unique_ptr members and the models in them are gone.
    delete m_page;
}

QWidget* ContentView::buildSidebar()
{
    auto* sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setMinimumWidth(230);
    // One quiet background for the whole column, header and list alike.
    sidebar->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebar->palette();
    const QColor window = sidebarPalette.color(QPalette::Window);
    // Sets the column slightly apart from the window in light and dark themes alike: a light grey
    // of 240 drops to about 230, a dark grey of 40 rises to about 46.
    sidebarPalette.setColor(QPalette::Window, window.lightness() > 128 ? window.darker(104) : window.lighter(115));
    sidebar->setPalette(sidebarPalette);
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 16, 10);
    headerLayout->setSpacing(2);
    auto* maker = new QLabel(QStringLiteral("BRENMOOR"));
    applyTextStyle(maker, TextStyle::caption, QFont::DemiBold);
    applySecondaryForeground(maker);
    auto* product = new QLabel(QStringLiteral("Kelvara"));
    applyTextStyle(product, TextStyle::title2, QFont::Bold);
    headerLayout->addWidget(maker);
    headerLayout->addWidget(product);
    layout->addWidget(header);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(18, 18));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListWidget#sidebarList { background: transparent; }"));

    auto* sectionHeader = new QListWidgetItem(QStringLiteral("Design modules"));
    // Without flags the row can be neither clicked nor reached by the arrow keys, so it never
    // becomes the selection.
    sectionHeader->setFlags(Qt::NoItemFlags);
    sectionHeader->setFont(textFont(TextStyle::caption, QFont::DemiBold));
    sectionHeader->setForeground(secondaryTextColor(palette()));
    sectionHeader->setSizeHint(QSize(0, 26));
    m_list->addItem(sectionHeader);
    for (AppModule module : allAppModules) {
        if (module != AppModule::about) m_list->addItem(moduleItem(module));
    }
    // The About row stands in its own section, without a header.
    auto* gap = new QListWidgetItem;
    gap->setFlags(Qt::NoItemFlags);
    gap->setSizeHint(QSize(0, 14));
    m_list->addItem(gap);
    m_list->addItem(moduleItem(AppModule::about));
    auto* listMargins = new QVBoxLayout;
    listMargins->setContentsMargins(8, 0, 8, 8);
    listMargins->addWidget(m_list);
    layout->addLayout(listMargins, 1);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &ContentView::sidebarSelectionChanged);
    return sidebar;
}

// The route for code that switches pages. Asking for the current page changes nothing and keeps
// its entry fields. None and properties count as different selections although they show the same
// kind of page, so going from one to the other rebuilds it and changes the highlighted row.
void ContentView::select(std::optional<AppModule> module)
{
    if (module == m_selection) return;
    m_selection = module;
    syncSidebarSelection();
    showDetail();
}

void ContentView::syncSidebarSelection()
{
    // Mutes sidebarSelectionChanged() while the rows change. Without it, clearSelection() would be
    // taken for the user deselecting the row: m_selection would become none, the properties page
    // would be built, and the loop below would find nothing to select.
    m_updatingList = true;
    m_list->clearSelection();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (m_selection && item->data(moduleRole).toString() == rawValue(*m_selection)) {
            item->setSelected(true);
            // Moves the keyboard position as well, so that the arrow keys continue from this row
            // and not from the one used before.
            m_list->setCurrentItem(item, QItemSelectionModel::Select);
        }
    }
    m_updatingList = false;
}

// The route for clicks and keys in the list. The list already shows the new choice, so only
// m_selection and the page have to follow.
void ContentView::sidebarSelectionChanged()
{
    if (m_updatingList) return;
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    std::optional<AppModule> module;
    // An empty selection leaves the module at none, which makePage() shows as the properties page.
    if (!selected.isEmpty()) module = appModuleFromRaw(selected.first()->data(moduleRole).toString());
    if (module == m_selection) return;
    m_selection = module;
    showDetail();
}

void ContentView::showDetail()
{
    // A page's own view state (tab, entry fields) starts afresh each time it
    // is shown; what matters lives in the models.
    delete m_page;
    m_page = makePage(m_selection);
    // The layout makes m_detail the parent of the page, which is why makePage() creates pages
    // without one.
    m_detail->layout()->addWidget(m_page);
}

QWidget* ContentView::makePage(std::optional<AppModule> module)
{
    const AppModule page = module.value_or(AppModule::properties);
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a page missing here. The placeholder after the switch catches a value that matches no
    // case.
    switch (page) {
    case AppModule::about:
        return new AboutView;

    case AppModule::properties:
        return new PropertiesView;

    case AppModule::cycle:
        return new CycleView(*m_cycleModel);

    case AppModule::pid:
        return new PIDView(*m_cycleModel);

    case AppModule::expander:
        return new ExpanderView(*m_turbineModel, *m_cycleModel);

    case AppModule::compressor:
        return new CompressorView(*m_compressorModel, *m_cycleModel);

    case AppModule::heatExchangers:
        return new HeatExchangerView(*m_heatExchangerModel, *m_cycleModel);

    case AppModule::offDesign:
        return new OffDesignView(*m_offDesignModel, *m_cycleModel, *m_compressorModel);

    case AppModule::transients:
        return new TransientView(*m_transientModel, *m_offDesignModel, *m_cycleModel, *m_compressorModel);

    case AppModule::reports:
        // The page may ask for the cycle page from inside one of its own
        // button clicks; it is replaced once that click is over.
        return new ProjectsView({*m_projectStore, *m_libraryStore, *m_cycleModel, *m_turbineModel,
                                 *m_compressorModel, *m_heatExchangerModel, *m_offDesignModel},
                                [this] {
                                    // Naming this as the receiver drops the queued call if the
                                    // ContentView is destroyed before it runs.
                                    QMetaObject::invokeMethod(
                                        this, [this] { select(AppModule::cycle); }, Qt::QueuedConnection);
                                });

    case AppModule::cfd:
        // The switch waits for the button's click to end: it replaces the page.
        return new CFDView(*m_cfdModel, *m_turbineModel, *m_cycleModel,
                           [this] { QTimer::singleShot(0, this, [this] { select(AppModule::expander); }); });

    case AppModule::legend:
        return new LegendView;
    }
    return new PlaceholderPage(page);
}

// Serves two watched objects, the top-level window and the sidebar. It only listens: the base call
// at the end lets the event go on to its target.
bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    // No solver outlives the window: closing it stops a CFD run.
    if (watched == window() && watched != this && event->type() == QEvent::Close) m_cfdModel->shutdown();
    if (watched == m_sidebar) {
        if (event->type() == QEvent::Show) {
            // Starting a running timer restarts it, so the 300 ms count from the latest show.
            m_agreementTimer.start();
        } else if (event->type() == QEvent::Hide && m_agreementTimer.isActive()) {
            // The wait is cut short, but the check still runs.
            m_agreementTimer.stop();
            checkAgreement();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done here and not in the constructor, because MainWindow creates this widget without a
    // parent and window() would still return the widget itself.
    if (window() != this) window()->installEventFilter(this);  // installing twice keeps one filter
    presentOrCloseSheet();
}

void ContentView::checkAgreement()
{
    // A stored version equal to or above the current one passes, so the sheet comes up only for an
    // older acceptance.
    if (AppSettings::instance().acceptedAgreementVersion() < AgreementSheet::currentVersion) setShowAgreement(true);
}

void ContentView::agreementChanged(int version)
{
    // Only hides: a stored value below 1 brings the sheet back at the next start.
    if (version >= AgreementSheet::currentVersion) setShowAgreement(false);
}

void ContentView::setShowAgreement(bool show)
{
    m_showAgreement = show;
    presentOrCloseSheet();
}

// Brings the sheet in line with m_showAgreement and may be called at any time. With the flag set
// and the window hidden it does nothing; showEvent() calls it again later. A sheet already open is
// not opened twice.
void ContentView::presentOrCloseSheet()
{
    if (m_showAgreement) {
        // A sheet needs its window on screen; it follows when the window shows.
        if (m_sheet || !window()->isVisible()) return;
        m_sheet = new AgreementSheet(window());
        m_sheet->open();
    } else if (m_sheet) {
        AgreementSheet* sheet = m_sheet;
        // Cleared before dismiss(), so that a nested call finds no sheet to close again. The
        // deferred delete lets a handler of the sheet that is still running return first.
        m_sheet = nullptr;
        sheet->dismiss();
        sheet->deleteLater();
    }
}

void ContentView::exchangerDesignKeyChanged()
{
    const std::string key = m_heatExchangerModel->designKey();
    if (key == m_seenDesignKey) return;
    // Stored even if the push below is skipped. When the cycle later changes to match these
    // designs, cycleResultsChanged() makes up for it.
    m_seenDesignKey = key;
    syncExchangerVolumes();
}

void ContentView::cycleResultsChanged()
{
    const std::string key = m_cycleModel->resultsLinkKey();
    if (key == m_seenCycleLinkKey) return;
    // Stored before the push, so if setting the volumes raises resultsChanged again under the same
    // key, the call ends at the comparison above and does not loop.
    m_seenCycleLinkKey = key;
    syncExchangerVolumes();
}

// When a guard stops the push, volumes from an earlier push stay in place; nothing is reset here.
void ContentView::syncExchangerVolumes()
{
    if (!m_cycleModel->hasResults()) return;
    if (m_cycleModel->resultsLinkKey() != m_heatExchangerModel->cycleKey()) return;  // designs of another cycle
    m_cycleModel->setComponentVolumes(m_heatExchangerModel->componentVolumes());
    m_cycleModel->setHeaterMetalTemperature(m_heatExchangerModel->heaterMetalTemperature());
}
