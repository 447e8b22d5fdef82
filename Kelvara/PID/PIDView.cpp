/*
 * Hosts the ten plant tabs and keeps them in step with the cycle model. Model signals and unit
 * changes do not touch the widgets directly: they ask for one deferred refresh, which reads plant
 * and drawing from the model and either fills every tab or shows the placeholder. The numeric
 * value of PIDTab ties the parts together, as it indexes the labels, the page array and the tab
 * bar, so their orders must agree. Exports take a copy of the drawing, ask for a path and report a
 * failure on the message line.
 */
#include "Kelvara/PID/PIDView.hpp"

#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Common/PIDCanvas.hpp"
#include "Kelvara/Common/PageTabs.hpp"
#include "Kelvara/Common/SaveDialog.hpp"
#include "Kelvara/Common/SinglePagePDF.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/PID/BasisView.hpp"
#include "Kelvara/PID/PlantTableView.hpp"
#include "Kelvara/PID/PlantTables.hpp"
#include "Kelvara/PID/PlantViews.hpp"
#include "Kelvara/Common/AppSettings.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by the enum value, so the order here must follow PIDTab. Each entry views a whole string
// literal and is therefore null-terminated, which the object names in buildContent rely on.
constexpr std::array<std::string_view, 10> tabLabels{"P&ID",   "Equipment", "Lines",     "Instruments", "Alarms",
                                                     "Relief", "Valves",    "Inventory", "Sequences",   "Basis"};

std::size_t indexOf(PIDView::PIDTab tab)
{
    return static_cast<std::size_t>(tab);
}

} // namespace

std::string_view PIDView::rawValue(PIDTab tab)
{
    return tabLabels[indexOf(tab)];
}

std::optional<PIDView::PIDTab> PIDView::tabFromRaw(std::string_view text)
{
    // The match is exact and case-sensitive: "Lines" gives PIDTab::lines, while "lines" gives no
    // tab.
    for (PIDTab tab : allTabs)
        if (rawValue(tab) == text) return tab;
    return std::nullopt;
}

PIDView::PIDView(CycleModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_units(AppSettings::instance().unitSystem())
{
    setObjectName(QStringLiteral("pidView"));
    // The frame comes first because buildToolbar adds its actions to it. The content must exist
    // before setTab and refresh, which use the tab bar and the pages without a null check.
    m_frame = new PageFrame(this, pageTitle, QStringLiteral("pidPageToolbar"));
    buildToolbar();
    auto* results = new QWidget;
    results->setObjectName(QStringLiteral("pidResults"));
    auto* column = new QVBoxLayout(results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_message = PageFrame::outcomeLabel(QStringLiteral("messageLine"));
    column->addWidget(m_message);
    m_placeholder = buildPlaceholder();
    column->addWidget(m_placeholder, 1);
    m_content = buildContent();
    column->addWidget(m_content, 1);
    m_frame->layOut(nullptr, results);

    connect(&m_model, &CycleModel::resultsChanged, this, &PIDView::scheduleRefresh);
    connect(&m_model, &CycleModel::plantChanged, this, &PIDView::scheduleRefresh);
    connect(&m_model, &CycleModel::pidChanged, this, &PIDView::scheduleRefresh);
    connect(&m_model, &CycleModel::plantOptionsChanged, this, &PIDView::scheduleRefresh);
    // The unit system is cached in m_units, so it has to be updated before the refresh that
    // formats the tables with it.
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, [this](UnitSystem units) {
        m_units = units;
        scheduleRefresh();
    });
    setTab(PIDTab::pid);
    // Called directly, not scheduled, so the page already shows either its content or the
    // placeholder when the constructor returns.
    refresh();
}

QToolBar* PIDView::buildToolbar()
{
    m_toolbar = m_frame->toolbar();
    m_exportPDF = m_frame->addAction(QStringLiteral("Export PDF"), QStringLiteral("exportPDF"),
                                     QStringLiteral("doc.richtext"), QStyle::SP_FileIcon);
    connect(m_exportPDF, &QAction::triggered, this, [this] {
        // A copy: the save dialog turns the event loop, in which a new
        // cycle may replace the model's drawing.
        if (const std::optional<PIDDrawing> drawing = m_model.pid()) exportPDF(*drawing);
    });
    m_exportSVG = m_frame->addAction(QStringLiteral("Export SVG"), QStringLiteral("exportSVG"),
                                     QStringLiteral("square.and.arrow.up"), QStyle::SP_DialogSaveButton);
    connect(m_exportSVG, &QAction::triggered, this, [this] {
        // Copied for the same reason as in the PDF action: the reference passed on must stay valid
        // while the dialog is open.
        if (const std::optional<PIDDrawing> drawing = m_model.pid()) exportSVG(*drawing);
    });
    // The action returned here is hidden and shown together with the two export actions in
    // refresh.
    m_exportSeparator = m_frame->addUnitsPicker();
    return m_toolbar;
}

QWidget* PIDView::buildPlaceholder()
{
    return PageFrame::emptyPanel(QStringLiteral("point.3.connected.trianglepath.dotted"), placeholderTitle,
                                 placeholderDescription, QStringLiteral("placeholder"), QStringLiteral("placeholder"));
}

QWidget* PIDView::buildContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pidContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Every tab's content is made and filled with the plant at once; the tab
    // bar shows one at a time.
    std::size_t made = 0;
    // Pages are stored in call order, so the addPage calls below must follow the PIDTab order;
    // swapping two of them would show the wrong page under a label. The page gets this view as
    // parent so that it has an owner until the tabs take it.
    auto addPage = [this, &made](QWidget* page) {
        page->setParent(this);
        page->hide();  // until the tabs take it
        m_tabPages[made++] = page;
    };
    // P&ID: the drawing in a scroll view both ways, 12 points around it.
    m_canvasScroll = new QScrollArea;
    m_canvasScroll->setObjectName(QStringLiteral("canvasScroll"));
    m_canvasScroll->setFrameShape(QFrame::NoFrame);
    m_canvasScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_canvasScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The sheet keeps its own size instead of being stretched to the viewport, so refresh has to
    // resize it after each new drawing.
    m_canvasScroll->setWidgetResizable(false);
    auto* sheet = new QWidget;
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(12, 12, 12, 12);
    m_canvas = new PIDCanvas;
    m_canvas->setObjectName(QStringLiteral("pidCanvas"));
    sheetLayout->addWidget(m_canvas);
    m_canvasScroll->setWidget(sheet);
    addPage(m_canvasScroll);

    // The tables belong to tabs 1 to 5, since tab 0 is the drawing: m_tables[0] is named
    // "Equipment table" and m_tables[4] "Relief table".
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        m_tables[i] = new PlantTableView;
        m_tables[i]->setObjectName(QString::fromUtf8(rawValue(allTabs[i + 1]).data()) + QStringLiteral(" table"));
        addPage(m_tables[i]);
    }
    m_valves = new ValvesAndLoops;
    addPage(m_valves);
    m_inventory = new InventoryView;
    addPage(m_inventory);
    m_sequences = new SequencesView;
    addPage(m_sequences);
    m_basis = new BasisView(m_model);
    addPage(m_basis);

    QStringList titles;
    for (PIDTab tab : allTabs) titles << QString::fromUtf8(rawValue(tab).data(), static_cast<qsizetype>(rawValue(tab).size()));
    PageTabs::Look look;
    look.textStyle = std::nullopt;
    look.fillWidth = true;
    look.accessibleName = QStringLiteral("Section");
    m_tabs = new PageTabs(this, titles,
                          {[this] { return available(); }, [this](int tab) { return m_tabPages[static_cast<std::size_t>(tab)]; },
                           {}},
                          look);
    for (int i = 0; i < titles.size(); ++i) {
        QAbstractButton* segment = m_tabs->button(i);
        // Button text treats a single ampersand as a shortcut marker, so "P&ID" is set as "P&&ID"
        // to appear as written. The accessible name is not parsed that way and keeps the plain
        // title.
        segment->setText(QString(titles[i]).replace(QLatin1Char('&'), QStringLiteral("&&")));  // no mnemonic
        segment->setAccessibleName(titles[i]);
    }
    // Keeps m_tab right when the user picks a tab; setTab sets it itself before moving the tab
    // bar.
    connect(m_tabs, &PageTabs::currentChanged, this, [this](int tab) { m_tab = static_cast<PIDTab>(tab); });
    column->addWidget(m_tabs->widget(), 1);
    return content;
}

QAbstractButton* PIDView::unitsSegment(UnitSystem units) const { return m_frame->unitsSegment(units); }

QAbstractButton* PIDView::tabSegment(PIDTab tab) const
{
    return m_tabs->button(static_cast<int>(indexOf(tab)));
}

QWidget* PIDView::tabWidget(PIDTab tab) const
{
    return m_tabPages[indexOf(tab)];
}

PlantTableView* PIDView::table(PIDTab tab) const
{
    const std::size_t i = indexOf(tab);
    // Relief is tab 5 and maps to m_tables[4]; P&ID (0) and Valves (6) onwards have no table here
    // and give null.
    return i >= 1 && i <= m_tables.size() ? m_tables[i - 1] : nullptr;
}

void PIDView::setTab(PIDTab tab)
{
    m_tab = tab;
    m_tabs->setCurrent(static_cast<int>(indexOf(tab)));
}

void PIDView::scheduleRefresh()
{
    // Results, plant and drawing arrive as separate signals of one store:
    // one refresh after all of them. Deferred also because a Basis edit
    // rebuilds the plant from inside the row that is committing.
    if (m_refreshScheduled) return;
    m_refreshScheduled = true;
    // A zero timeout runs refresh once control is back in the event loop. With this view as
    // context the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, &PIDView::refresh);
}

void PIDView::refresh()
{
    // Cleared before any work, so a signal arriving while the tabs are being filled schedules
    // another refresh instead of being lost.
    m_refreshScheduled = false;
    const std::optional<RunParameters>& plant = m_model.plant();
    const std::optional<PIDDrawing>& drawing = m_model.pid();
    const bool shown = available();
    m_placeholder->setVisible(!shown);
    m_content->setVisible(shown);
    // The exports need just a drawing, not solved results, so their visibility follows the drawing
    // and not the placeholder.
    m_exportPDF->setVisible(drawing.has_value());
    m_exportSVG->setVisible(drawing.has_value());
    m_exportSeparator->setVisible(drawing.has_value());
    // Both optionals are dereferenced below; available() has checked that they hold a value. The
    // tabs keep their former contents while the placeholder hides them.
    if (!shown) return;

    m_canvas->setDrawing(*drawing);
    // The width is fixed and the height follows the new drawing, so setDrawing must come first.
    // The sheet is adjusted last because it takes its size from the canvas.
    m_canvas->setFixedSize(canvasWidth, m_canvas->heightForWidth(canvasWidth));
    m_canvasScroll->widget()->adjustSize();
    const RunParameters& p = *plant;
    // The index is the tab's number minus one; table() uses the same mapping.
    m_tables[0]->setTable(equipmentTable(p.equipment, m_units));
    m_tables[1]->setTable(lineTable(p.lines, m_units));
    m_tables[2]->setTable(instrumentTable(p.instruments, m_units));
    m_tables[3]->setTable(alarmTable(p.alarms, m_units));
    m_tables[4]->setTable(reliefTable(p.reliefValves, m_units));
    m_valves->setContent(p.controlValves, p.loops, m_units);
    m_inventory->setContent(p.inventory, m_units);
    m_sequences->setSequences(p.sequences);
    m_basis->setBasis(p.basis);
    m_tabs->markStale();  // the tab shown, filled above, goes in on the first plant
}

bool PIDView::available() const { return m_model.plant() && m_model.pid() && m_model.hasResults(); }

void PIDView::showMessage(const QString& message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

bool PIDView::writePDF(const PIDDrawing& drawing, const QString& path, QString* error)
{
    // The page size equals the drawing's own width and height, so the painter callback needs no
    // scaling of its own.
    return writeSinglePagePDF(
        [&drawing](QPainter& painter) { PIDCanvas::draw(painter, drawing.elements, drawing.width, drawing.height); },
        path, drawing.width, drawing.height, error);
}

bool PIDView::writeSVG(const PIDDrawing& drawing, const QString& path, QString* error)
{
    const std::string text = drawing.svgText();
    // The helper returns a reason on failure and nothing on success, the reverse of this method's
    // bool. The reason is dropped when the caller passes no error string.
    const std::optional<QString> failure = writeFileAtomically(path, QByteArray::fromStdString(text));
    if (failure && error) *error = *failure;
    return !failure;
}

// Common path of both exports: the caller supplies name, filter and a writer. The writer runs
// before this method returns, so it may capture the drawing by reference.
void PIDView::exportTo(const QString& suggested, const QString& filter,
                       const std::function<bool(const QString&, QString*)>& write)
{
    const std::optional<QString> chosen = chooseSaveLocation(this, {suggested, filter});
    if (!chosen || chosen->isEmpty()) return;  // cancelled: nothing happens
    const QString path = *chosen;
    QString error;
    if (write(path, &error)) {
        // A success clears the failure text left by an earlier export.
        showMessage(QString());
    } else {
        // The reason gets a full stop if it lacks one: "Disk full" becomes "Disk full." before the
        // closing sentence. Both values go into one arg() call, so a "%2" inside a file name is
        // not taken for a placeholder.
        showMessage(QStringLiteral("Could not save “%1”: %2 The previous file, if any, is unchanged.")
                        .arg(QFileInfo(path).fileName(), error.endsWith(QLatin1Char('.')) ? error : error + "."));
    }
}

void PIDView::exportPDF(const PIDDrawing& drawing)
{
    exportTo(pdfFileName, QStringLiteral("PDF document (*.pdf)"),
             [&drawing](const QString& path, QString* error) { return writePDF(drawing, path, error); });
}

void PIDView::exportSVG(const PIDDrawing& drawing)
{
    exportTo(svgFileName, QStringLiteral("SVG image (*.svg)"),
             [&drawing](const QString& path, QString* error) { return writeSVG(drawing, path, error); });
}
