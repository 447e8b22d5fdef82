/*
 * Builds the widgets of the page once, in the constructor, and afterwards only copies state into
 * them. An edit goes to the CFD model or the stored settings, whose change signals lead to
 * scheduleRefresh, and that folds a burst of signals into one refreshNow on the next event-loop
 * turn. refreshNow then re-reads toolbar, settings column, message line and results. The results
 * pane is replaced as a whole when the plan changes, but refilled in place while the plan key
 * stays the same, so the passage section can survive a refresh.
 */
#include "Kelvara/CFD/CFDView.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Common/DutyNotice.hpp"
#include "Kelvara/Common/ProminentButton.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/CFD/CFDModel.hpp"
#include "Kelvara/CFD/CFDSections.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Common/DesktopServices.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "CFD/SU2Writer.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Red marks a missing solver and the Stop button, green a solver that was found, orange the note
// that an external one is in use.
const QColor red(0xC0, 0x1C, 0x28);
const QColor green(0x1E, 0x8E, 0x3E);
const QColor orange(0xC2, 0x5E, 0x00);

// One chooser shared by all pages, created on first use and handed out by reference so the setter
// can assign to it. It starts empty, which makes chooseSolver open the file dialog.
CFDView::SolverChooser& solverChooser()
{
    static CFDView::SolverChooser chooser;
    return chooser;
}

using CFDSections::setColor;
using CFDSections::textLabel;

// Empties a layout at once rather than through deleteLater, so new widgets can go in straight away
// without the old ones beside them.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        // A nested layout is its own layout item. Its contents are cleared here and the delete
        // below frees the layout itself; deleting it here too would free it twice.
        if (QLayout* l = item->layout()) {
            clearLayout(l);
        }
        delete item;
    }
}

// Returns the box without a parent, so the caller has to put it into a layout, and hands back the
// inner layout through content. The headline font would pass on to the widgets inside, which is
// why buildSettingsColumn runs unbold over every box at the end.
QGroupBox* settingsGroup(const QString& title, QVBoxLayout*& content)
{
    auto* box = new QGroupBox(title);
    box->setFont(textFont(TextStyle::headline));
    content = new QVBoxLayout(box);
    content->setSpacing(8);
    content->setContentsMargins(4, 4, 4, 4);
    return box;
}

// An empty state: symbol, title, description and an optional action.
QWidget* emptyState(const QString& title, const QString& description, const QString& action,
                    std::function<void()> onAction)
{
    QWidget* panel = PageFrame::emptyPanel(QStringLiteral("wind"), title, description, QStringLiteral("emptyState"));
    // Relies on the empty panel having a vertical box layout; another layout type would make this
    // cast invalid.
    auto* column = static_cast<QVBoxLayout*>(panel->layout());
    if (auto* text = panel->findChild<QLabel*>(QStringLiteral("emptyDescription"))) {
        // The description can be the model's plan error, so characters such as "<" must show as
        // they are and not be read as rich text.
        text->setTextFormat(Qt::PlainText);
        text->setMaximumWidth(460);
        column->setAlignment(text, Qt::AlignHCenter);
    }
    if (!action.isEmpty()) {
        auto* button = new QPushButton(action);
        button->setObjectName(QStringLiteral("emptyAction"));
        // The callback is copied into the connection, which ends with the panel. An empty callback
        // makes the click do nothing.
        QObject::connect(button, &QPushButton::clicked, panel, [onAction] {
            if (onAction) onAction();
        });
        // Under the description, above the closing stretch.
        column->insertWidget(column->count() - 1, button, 0, Qt::AlignHCenter);
    }
    return panel;
}

} // namespace

const QString CFDView::modelHelpText = QStringLiteral(
    "Blades start with a small deviation allowance (Carter's rule, at most 4°). If a row's exit flow angle misses "
    "the design by more than 1°, its blade exit angle is corrected from the CFD and the row is run again (up to "
    "twice), so loss and flow are compared at the design turning. A row stops once its mass flow and exit angle "
    "have settled; rotors use a CFL ceiling of 25, and a row that diverges is re-run once with a gentler CFL.");

const QString CFDView::caseFolderCaption = QStringLiteral(
    "Case folders go to ~/Documents/Kelvara CFD. Each row folder has mesh.su2, config.cfg, history.csv, "
    "restart_flow.csv, surface_flow.csv, flow.vtu and su2_log.txt.");

// Passing an empty function brings the normal file dialog back.
void CFDView::setSolverChooser(SolverChooser chooser)
{
    solverChooser() = std::move(chooser);
}

// Both branches expect SI values in the plan. Power stays in kW in either unit system; only mass
// flow and the two pressures are converted.
QString CFDView::expanderLine(const CFDPlan& plan, UnitSystem units)
{
    // The solver case itself stays SI; only the line a person reads follows the units.
    if (units == UnitSystem::us)
        return QString::fromStdString(fmt::format("{}, {:.0f} rpm, ", plan.machine, plan.rpm))
               + quantityText(plan.massFlow, Quantity::massFlow, units, 4) + QStringLiteral(", ")
               + quantityText(plan.inletP0, Quantity::pressure, units, 4) + QStringLiteral(" → ")
               + quantityText(plan.exitP, Quantity::pressure, units, 4)
               + QString::fromStdString(fmt::format(". Meanline η t-s {:.1f} %, {:.1f} kW.", plan.meanEtaTS * 100,
                                                    plan.meanPower / 1000));
    // Pressures go from Pa to bar, efficiency from a fraction to percent and power from W to kW:
    // 2500000 Pa prints as 25.0 bar, 0.853 as 85.3 % and 42000 W as 42.0 kW.
    return QString::fromStdString(fmt::format("{}, {:.0f} rpm, {:.3f} kg/s, {:.1f} → {:.1f} bar. Meanline η t-s {:.1f} %, "
                                              "{:.1f} kW.",
                                              plan.machine, plan.rpm, plan.massFlow, plan.inletP0 / 100000,
                                              plan.exitP / 100000, plan.meanEtaTS * 100, plan.meanPower / 1000));
}

// Only exactly one row takes the singular; 0 and 2 both read "blade rows".
QString CFDView::rowCountSentence(size_t rows)
{
    return QString::number(rows) + QStringLiteral(" blade row") + (rows == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(", each run as a 2-D passage; the exit of one row is the inlet of the next.");
}

namespace {
// A whole number with "," between thousands whatever the locale.
std::string groupedCount(long long n)
{
    std::string digits = std::to_string(n), out;
    for (size_t k = 0; k < digits.size(); ++k) {
        // A comma goes in wherever the digits still to come are a multiple of three. For 1234567
        // that is before index 1 (6 left) and index 4 (3 left), giving 1,234,567. The test on k
        // keeps 123456 from starting with a comma.
        if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return out;
}
} // namespace

std::optional<QString> CFDView::meshLine(const CFDModel& model)
{
    // The front row is read below, so a plan without rows has to leave here.
    if (!model.plan() || model.plan()->rows.empty()) return std::nullopt;
    // The first row's mesh speaks for the whole plan; the other rows are not looked at.
    const auto mesh = model.meshes().find(model.plan()->rows.front().id);
    if (mesh == model.meshes().end()) return std::nullopt;
    // Cut off, not rounded: a target of 1.9 shows as 1, where the format alone would print 2. A
    // value that is not finite shows as 0.
    const double yPlus = std::trunc(model.settings().resolution.targetYPlus);
    // The first cell height is held in metres, so 2.5e-6 prints as 2.50 µm.
    return QString::fromStdString(fmt::format("{} cells per row, first cell {:.2f} µm (y⁺ ≈ {:.0f}). Grids of more than "
                                              "{} points are not written.",
                                              mesh->second.cellCount(), mesh->second.firstCell * 1e6,
                                              std::isfinite(yPlus) ? yPlus : 0.0, groupedCount(SU2Writer::maxGridPoints)));
}

// Both public constructors end in the private one that takes a pointer. Null can only come from
// here, since the other public form takes the cycle by reference.
CFDView::CFDView(CFDModel& model, TurbineModel& turbine, std::function<void()> goToExpander, QWidget* parent)
    : CFDView(model, turbine, nullptr, std::move(goToExpander), parent)
{
}

CFDView::CFDView(CFDModel& model, TurbineModel& turbine, CycleModel& cycle, std::function<void()> goToExpander,
                 QWidget* parent)
    : CFDView(model, turbine, &cycle, std::move(goToExpander), parent)
{
}

CFDView::CFDView(CFDModel& model, TurbineModel& turbine, CycleModel* cycle, std::function<void()> goToExpander,
                 QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_turbine(turbine)
    , m_cycle(cycle)
    , m_goToExpander(std::move(goToExpander))
{
    setObjectName(QStringLiteral("cfdView"));
    // The frame comes first because the toolbar and both columns are made through it.
    m_frame = new PageFrame(this, pageTitle, QStringLiteral("cfdPageToolbar"));
    buildToolbar();
    QWidget* inputs = buildSettingsColumn();  // first: the results read the inputs' widgets
    m_frame->layOut(inputs, buildResultsPane());

    // The page hands the design to the model when shown and whenever its key
    // changes; the model does nothing for a key it already has.
    m_seenDesignKey = turbine.design() ? CFDModel::designKey(*turbine.design()) : QString();
    // Runs before the model's signals are connected, so nothing is scheduled for this first plan;
    // the refreshNow at the end of the constructor draws it. The key is stored beforehand, so a
    // later designChanged for the same design is ignored.
    m_model.updatePlan(turbine.design());
    connect(&turbine, &TurbineModel::designChanged, this, &CFDView::designChanged);

    // The loop works only while these signals share one signature, because the list needs a single
    // pointer type. A signal with other arguments needs its own connect.
    for (auto signal : {&CFDModel::planChanged, &CFDModel::settingsChanged, &CFDModel::resolutionNameChanged,
                        &CFDModel::runningChanged, &CFDModel::statusChanged, &CFDModel::errorMessageChanged,
                        &CFDModel::progressChanged, &CFDModel::rowsChanged, &CFDModel::runFolderChanged,
                        &CFDModel::selectedRowChanged, &CFDModel::runnerChanged})
        connect(&m_model, signal, this, &CFDView::scheduleRefresh);
    connect(&AppSettings::instance(), &AppSettings::su2PathChanged, this, &CFDView::scheduleRefresh);
    // A case made for other cycle results says so.
    for (auto signal : {&TurbineModel::inputsChanged, &TurbineModel::dutyFromCycleChanged})
        connect(&turbine, signal, this, &CFDView::scheduleRefresh);
    if (m_cycle) connect(m_cycle, &CycleModel::resultsChanged, this, &CFDView::scheduleRefresh);
    // Goes directly to the expander group, so a change of units rewrites that line at once and
    // leaves the result sections alone.
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &CFDView::refreshExpanderGroup);
    // The widgets were created with blank texts and default visibility; this first pass gives them
    // their real state.
    refreshNow();
}

// No design is represented by an empty key, so the loss of a design is passed on to the model as
// well. Nothing is redrawn from here: the redraw follows from the model's own signals.
void CFDView::designChanged()
{
    const QString key = m_turbine.design() ? CFDModel::designKey(*m_turbine.design()) : QString();
    if (key == m_seenDesignKey) return;
    m_seenDesignKey = key;
    m_model.updatePlan(m_turbine.design());
}

// The contour is part of passageKey, so the refresh rebuilds the passage section. It must stay
// deferred: the call comes from that section's callback, and an immediate rebuild would delete the
// section while its handler is still running.
void CFDView::setContour(CFDContour contour)
{
    if (contour == m_contour) return;
    m_contour = contour;
    scheduleRefresh();
}

void CFDView::scheduleRefresh()
{
    // One pending refresh covers any number of changes, since it reads the state when it runs and
    // not when it was asked for.
    if (m_refreshScheduled) return;
    m_refreshScheduled = true;
    // With the page as context object, the timer does not fire into a page that has been
    // destroyed.
    QTimer::singleShot(0, this, [this] {
        // A direct refreshNow in the meantime clears the flag, and the waiting timer then has
        // nothing left to do.
        if (m_refreshScheduled) refreshNow();
    });
}

void CFDView::refreshNow()
{
    // Cleared before the work, so a change signalled during the refresh schedules another one and
    // is not lost.
    m_refreshScheduled = false;
    refreshToolbar();
    refreshExpanderGroup();
    refreshSolverGroup();
    refreshModelGroup();
    refreshButtons();
    refreshStatus();
    refreshError();
    refreshResults();
}

QToolBar* CFDView::buildToolbar()
{
    m_showFolder = m_frame->addAction(QStringLiteral("Show in File Manager"), QStringLiteral("showFolder"),
                                      QStringLiteral("folder"), QStyle::SP_DirOpenIcon);
    connect(m_showFolder, &QAction::triggered, this, [this] {
        // Asked again at the click, because the action's visibility follows the model only at the
        // next refresh and the folder may be gone by then.
        if (m_model.runFolder()) DesktopServices::openUrl(QUrl::fromLocalFile(*m_model.runFolder()));
    });
    m_stopAction = m_frame->addAction(QStringLiteral("Stop"), QStringLiteral("stop"), QStringLiteral("stop.fill"),
                                      QStyle::SP_MediaStop);
    connect(m_stopAction, &QAction::triggered, this, &CFDView::stopNow);
    m_runAction = m_frame->addPrimaryAction({QStringLiteral("Run"), QStringLiteral("run")}, {}, [this] { runNow(); });
    m_toolbar = m_frame->toolbar();
    return m_toolbar;
}

void CFDView::runNow()
{
    // A number still being typed counts.
    for (NumberRow* row : {m_iterations, m_residual, m_cflStart, m_cflMax}) row->commit();
    // The commits write through the rows' bindings into the model's settings, so they have to come
    // before the run that uses those settings.
    m_model.run(AppSettings::instance().su2Path());
}

// Serves the toolbar action and the button in the column. Without a runner it does nothing, and
// the controls change only when the model reports a new state.
void CFDView::stopNow()
{
    if (CFDRunner* runner = m_model.runner()) runner->stop();
}

QScrollArea* CFDView::buildSettingsColumn()
{
    auto* content = new QWidget;
    const QPalette palette = m_frame->secondaryPalette();
    content->setPalette(palette);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    // Expander.
    column->addWidget(settingsGroup(QStringLiteral("Expander"), m_expanderBox));

    // SU2 solver.
    QGroupBox* solver = settingsGroup(QStringLiteral("SU2 solver"), m_solverBox);
    m_solverLabel = textLabel(QString(), TextStyle::caption);
    m_solverLabel->setObjectName(QStringLiteral("solverState"));
    m_solverLabel->setWordWrap(true);
    m_solverBox->addWidget(m_solverLabel);
    m_solverNote = textLabel(QString(), TextStyle::caption2);
    m_solverNote->setObjectName(QStringLiteral("solverNote"));
    m_solverBox->addWidget(m_solverNote);
    auto* pathRow = new QHBoxLayout;
    m_su2Field = new QLineEdit;
    m_su2Field->setObjectName(QStringLiteral("su2Path"));
    m_su2Field->setPlaceholderText(QStringLiteral("Use another SU2_CFD (optional)"));
    m_su2Field->setFont(textFont(TextStyle::caption));
    // textEdited fires for typing only. With textChanged, the setText in refreshSolverGroup would
    // write the path back into the settings.
    connect(m_su2Field, &QLineEdit::textEdited, this,
            [](const QString& text) { AppSettings::instance().setSu2Path(text); });
    pathRow->addWidget(m_su2Field, 1);
    m_chooseButton = new QPushButton(QStringLiteral("Choose…"));
    m_chooseButton->setObjectName(QStringLiteral("chooseSolver"));
    connect(m_chooseButton, &QPushButton::clicked, this, &CFDView::chooseSolver);
    pathRow->addWidget(m_chooseButton);
    m_useBundled = new QPushButton(QStringLiteral("Use bundled"));
    m_useBundled->setObjectName(QStringLiteral("useBundled"));
    // With the stored path cleared, the next refresh also empties the field and hides this button.
    connect(m_useBundled, &QPushButton::clicked, this, [] { AppSettings::instance().setSu2Path(QString()); });
    pathRow->addWidget(m_useBundled);
    m_solverBox->addLayout(pathRow);
    m_bundledCaption = textLabel(QString(), TextStyle::caption2, true);
    m_bundledCaption->setObjectName(QStringLiteral("bundledCaption"));
    m_solverBox->addWidget(m_bundledCaption);
    column->addWidget(solver);

    // Model: the run settings, each edit writing the whole settings back.
    QVBoxLayout* modelBox = nullptr;
    column->addWidget(settingsGroup(QStringLiteral("Model"), modelBox));
    // Works on a copy of the current settings and changes one field, so the others keep their
    // values. The connections and bindings below capture this lambda by value, since the local is
    // gone when they run; it holds nothing but the page pointer.
    auto edit = [this](auto change) {
        CFDSettings settings = m_model.settings();
        change(settings);
        m_model.setSettings(settings);
    };
    m_solverPicker = new QComboBox;
    m_solverPicker->setObjectName(QStringLiteral("solverModel"));
    // The enum value travels as item data, so reading and selecting an entry do not depend on its
    // position in the list.
    for (CFDSolverModel m : allCFDSolverModels)
        m_solverPicker->addItem(QString::fromStdString(std::string(rawValue(m))), static_cast<int>(m));
    // activated reports a choice by the user only, so the setCurrentIndex calls of a refresh do
    // not write settings.
    connect(m_solverPicker, &QComboBox::activated, this, [this, edit](int index) {
        const auto m = static_cast<CFDSolverModel>(m_solverPicker->itemData(index).toInt());
        edit([m](CFDSettings& s) { s.model = m; });
    });
    modelBox->addWidget(FormRows::labelledRow(QStringLiteral("Solver"), m_solverPicker, 110));
    m_meshPicker = new QComboBox;
    m_meshPicker->setObjectName(QStringLiteral("meshResolution"));
    for (const QString& name : {CFDModel::coarseName, CFDModel::normalName, CFDModel::fineName})
        m_meshPicker->addItem(name, name);
    connect(m_meshPicker, &QComboBox::activated, this, [this](int index) {
        // The name has to be stored first: applyResolution takes no argument and works from what
        // the model holds.
        m_model.setResolutionName(m_meshPicker->itemData(index).toString());
        m_model.applyResolution();
    });
    modelBox->addWidget(FormRows::labelledRow(QStringLiteral("Mesh"), m_meshPicker, 110));
    m_meshLine = textLabel(QString(), TextStyle::caption2, true);
    m_meshLine->setObjectName(QStringLiteral("meshLine"));
    modelBox->addWidget(m_meshLine);

    const NumberRow::Metrics metrics{110, 50, 6};
    // The row edits doubles while the setting is a whole count, so the getter widens the value and
    // an entry is converted before it is stored.
    m_iterations = new NumberRow(
        QStringLiteral("Iterations"),
        plainBinding([this] { return static_cast<double>(m_model.settings().iterations); },
                     [edit](double typed) {
                         // Text beyond the 64-bit range is refused: the stored count stays.
                         if (const auto n = CFDModel::iterationsFromEntry(typed))
                             edit([n](CFDSettings& s) { s.iterations = *n; });
                     },
                     QStringLiteral("max")),
        metrics);
    m_iterations->setObjectName(QStringLiteral("iterations"));
    modelBox->addWidget(m_iterations);
    // The target is an exponent of ten, so -6 stands for a residual of 1e-6.
    m_residual = new NumberRow(QStringLiteral("Residual target"),
                               plainBinding([this] { return m_model.settings().residualTarget; },
                                            [edit](double v) { edit([v](CFDSettings& s) { s.residualTarget = v; }); },
                                            QStringLiteral("log₁₀")),
                               metrics);
    modelBox->addWidget(m_residual);
    m_matchAngle = new QCheckBox(QStringLiteral("Match the design exit angle"));
    m_matchAngle->setObjectName(QStringLiteral("matchExitAngle"));
    // clicked, unlike toggled, stays silent when a refresh calls setChecked. The choice is stored
    // as a number, 1 for on and 0 for off, and the refresh reads anything above 0 as on.
    connect(m_matchAngle, &QCheckBox::clicked, this,
            [edit](bool on) { edit([on](CFDSettings& s) { s.matchExitAngle = on ? 1.0 : 0.0; }); });
    modelBox->addWidget(m_matchAngle);
    modelBox->addWidget(textLabel(modelHelpText, TextStyle::caption2, true));
    m_cflStart = new NumberRow(QStringLiteral("CFL start"),
                               plainBinding([this] { return m_model.settings().cflStart; },
                                            [edit](double v) { edit([v](CFDSettings& s) { s.cflStart = v; }); },
                                            QString()),
                               metrics);
    modelBox->addWidget(m_cflStart);
    m_cflMax = new NumberRow(QStringLiteral("CFL max"),
                             plainBinding([this] { return m_model.settings().cflMax; },
                                          [edit](double v) { edit([v](CFDSettings& s) { s.cflMax = v; }); }, QString()),
                             metrics);
    modelBox->addWidget(m_cflMax);

    m_runButton = prominentButton(QStringLiteral("Run SU2 on all rows"), QStringLiteral("runButton"), palette);
    connect(m_runButton, &QPushButton::clicked, this, &CFDView::runNow);
    column->addWidget(m_runButton);
    m_stopButton = new QPushButton(QStringLiteral("Stop"));
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The selector matches the object name set above, so the two must change together. The colour
    // goes in as its hex name, "#c01c28".
    m_stopButton->setStyleSheet(QStringLiteral("QPushButton#stopButton { color: %1; }").arg(red.name()));
    connect(m_stopButton, &QPushButton::clicked, this, &CFDView::stopNow);
    column->addWidget(m_stopButton);
    m_writeButton = new QPushButton(QStringLiteral("Write case files only"));
    m_writeButton->setObjectName(QStringLiteral("writeButton"));
    connect(m_writeButton, &QPushButton::clicked, this,
            [this] { m_model.writeCaseFilesOnly(AppSettings::instance().su2Path()); });
    column->addWidget(m_writeButton, 0, Qt::AlignLeft);
    column->addWidget(textLabel(caseFolderCaption, TextStyle::caption2, true));
    m_status = textLabel(QString(), TextStyle::caption, true);
    m_status->setObjectName(QStringLiteral("statusText"));
    // Lets the user select and copy the status text.
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_status);
    column->addStretch(1);

    // Has to follow the last addWidget: only then are all the group boxes children of content and
    // found by this search.
    for (QGroupBox* box : content->findChildren<QGroupBox*>()) CFDSections::unbold(box);

    m_settingsColumn = m_frame->inputsColumn(content, QStringLiteral("settingsColumn"));
    return m_settingsColumn;
}

QWidget* CFDView::buildResultsPane()
{
    QWidget* pane = m_frame->resultsColumn(QStringLiteral("resultsPane"));
    // The cast needs the frame's results column to have a vertical box layout. refreshResults adds
    // each new content widget to it.
    m_paneLayout = static_cast<QVBoxLayout*>(pane->layout());
    return pane;
}

void CFDView::refreshToolbar()
{
    m_showFolder->setVisible(m_model.runFolder().has_value());
    m_stopAction->setVisible(m_model.running());
    // Run and Stop take turns: exactly one of the two is visible.
    m_runAction->setVisible(!m_model.running());
    m_runAction->setEnabled(!m_model.running() && m_model.plan().has_value());
}

// The labels are thrown away and made anew each time, so no pointer to them is kept; the object
// names are the way to find them.
void CFDView::refreshExpanderGroup()
{
    clearLayout(m_expanderBox);
    if (const auto& plan = m_model.plan()) {
        QLabel* line = textLabel(expanderLine(*plan, AppSettings::instance().unitSystem()), TextStyle::caption);
        line->setObjectName(QStringLiteral("expanderLine"));
        m_expanderBox->addWidget(line);
        QLabel* rows = textLabel(rowCountSentence(plan->rows.size()), TextStyle::caption2, true);
        rows->setObjectName(QStringLiteral("rowCount"));
        m_expanderBox->addWidget(rows);
        // A widget added to a visible layout would otherwise stay hidden until the next event-loop
        // turn and leave a gap after the old labels were deleted.
        line->show();
        rows->show();
    } else {
        QLabel* none = textLabel(QStringLiteral("No expander design."), TextStyle::caption, true);
        none->setObjectName(QStringLiteral("expanderLine"));
        m_expanderBox->addWidget(none);
        none->show();
    }
}

void CFDView::refreshSolverGroup()
{
    const QString path = AppSettings::instance().su2Path();
    const std::optional<QString> found = m_model.solverURL(path);
    const std::optional<QString> bundled = m_model.appSolverURL();
    QFont font = textFont(TextStyle::caption);
    // Note and tooltip are reset first, because not every case below sets them and those of the
    // previous state would stay.
    m_solverNote->setVisible(false);
    m_solverLabel->setToolTip(QString());
    if (!found) {
        m_solverLabel->setText(QStringLiteral("✖ SU2_CFD not found"));
        // A solver has been found at this point, so equality means a bundled one exists and is the
        // one in use. A chosen path that resolves to the bundled copy counts as bundled too.
        setColor(m_solverLabel, red);
    } else if (found == bundled) {
        m_solverLabel->setText(QStringLiteral("✔ Bundled with the app"));
        font.setWeight(QFont::DemiBold);
        setColor(m_solverLabel, green);
        if (const auto version = CFDModel::appSU2Version()) {
            m_solverNote->setText(*version);
            applySecondaryForeground(m_solverNote);
            m_solverNote->setVisible(true);
        }
    } else {
        // At most three lines of the column: a long path loses its middle.
        const QFontMetrics metrics(textFont(TextStyle::caption));
        // The 60 pixels come off the column width before it is tripled: 360 wide gives 3 × 300 =
        // 900. Below a width of 180 the floor of 120 applies, so the path keeps 360 pixels even
        // before the column has its real size.
        const int room = 3 * std::max(120, m_settingsColumn->width() - 60);
        m_solverLabel->setText(QStringLiteral("✔ ") + metrics.elidedText(*found, Qt::ElideMiddle, room));
        // The full path stays readable here when the label shows it shortened.
        m_solverLabel->setToolTip(*found);
        setColor(m_solverLabel, green);
        // Only a build that carries a solver has a bundled one to be replaced.
        m_solverNote->setText(bundled && !path.isEmpty()
                                  ? QStringLiteral("Your chosen SU2 is used instead of the bundled one.")
                                  : QStringLiteral("External SU2 (no copy is bundled in this build of the app)."));
        setColor(m_solverNote, orange);
        m_solverNote->setVisible(true);
    }
    // Set after the cases, since only the bundled one changes the weight; the others return to the
    // normal caption font.
    m_solverLabel->setFont(font);
    // setText moves the cursor to the end, so writing an unchanged path would disturb someone
    // typing in the middle of it.
    if (m_su2Field->text() != path) m_su2Field->setText(path);
    // Shown only when there is a choice to undo and a bundled solver to go back to.
    m_useBundled->setVisible(!path.isEmpty() && bundled.has_value());
    m_bundledCaption->setVisible(bundled.has_value());
    m_bundledCaption->setText(QStringLiteral("The app carries its own serial SU2 (") + m_model.helpersFolder() +
                              QStringLiteral("). Choose another build only to test a different SU2 version."));
}

void CFDView::refreshModelGroup()
{
    const CFDSettings& settings = m_model.settings();
    m_solverPicker->setCurrentIndex(m_solverPicker->findData(static_cast<int>(settings.model)));
    // Any other name counts as Normal, as its cell counts do.
    const int mesh = m_meshPicker->findData(m_model.resolutionName());
    m_meshPicker->setCurrentIndex(mesh >= 0 ? mesh : m_meshPicker->findData(CFDModel::normalName));
    const std::optional<QString> line = meshLine(m_model);
    m_meshLine->setVisible(line.has_value());
    m_meshLine->setText(line.value_or(QString()));
    // The rows read their values again through the bindings given at construction, so settings
    // changed elsewhere appear here too.
    for (NumberRow* row : {m_iterations, m_residual, m_cflStart, m_cflMax}) row->refresh();
    m_matchAngle->setChecked(settings.matchExitAngle > 0);
}

void CFDView::refreshButtons()
{
    const bool running = m_model.running();
    const bool plan = m_model.plan().has_value();
    m_runButton->setText(running ? QStringLiteral("Running…") : QStringLiteral("Run SU2 on all rows"));
    // A run needs a plan, no run in progress and a solver that resolves from the stored path.
    // Writing the case files needs no solver, so its button below leaves that test out.
    m_runButton->setEnabled(!running && plan && m_model.solverURL(AppSettings::instance().su2Path()).has_value());
    m_stopButton->setVisible(running);
    m_writeButton->setEnabled(!running && plan);
}

void CFDView::refreshStatus()
{
    m_status->setVisible(!m_model.status().isEmpty());
    m_status->setText(m_model.status());
}

void CFDView::refreshError()
{
    // The line holds one message at a time, and an error goes before the duty notice. The notice
    // returns once the error is cleared, if it still applies.
    if (const std::optional<QString>& message = m_model.errorMessage()) {
        m_frame->setMessage(*message);
    } else if (const std::optional<QString> notice = dutyNotice()) {
        m_frame->setMessage(*notice, DutyNotice::takeDutyText, [this] {
            if (m_cycle) m_turbine.takeDuty(m_cycle->results());
        });
    } else {
        m_frame->setMessage(QString());
    }
}

std::optional<QString> CFDView::dutyNotice() const
{
    // The case is the expander design's: it is stale when that design was
    // made for other cycle results than the ones solved now.
    if (!m_cycle || !m_turbine.design()) return std::nullopt;
    return m_turbine.dutyNotice(m_cycle->results());
}

QString CFDView::passageKey() const
{
    // What the passage section shows; progress reports change none of it, so
    // the section (and an open row picker) stays while a row runs.
    std::string key = fmt::format("{}|{}|{}|{}|{}", m_model.planKey().toStdString(), m_model.selectedRow(),
                                  rawValue(m_contour).toStdString(), m_model.running(), m_model.results().size());
    const int index = m_model.selectedRow();
    // The sign is tested before the cast, because -1 as size_t would be a huge index. Without a
    // valid row the key simply ends after the general part.
    if (m_model.plan() && index >= 0 && static_cast<size_t>(index) < m_model.plan()->rows.size()) {
        const int id = m_model.plan()->rows[static_cast<size_t>(index)].id;
        if (const auto mesh = m_model.meshes().find(id); mesh != m_model.meshes().end())
            key += fmt::format("|{}x{}|{}|{}", mesh->second.ni, mesh->second.nj, mesh->second.firstCell,
                               mesh->second.pitchAngle);
        // Lets the arrival of a row's flow field change the key, so the passage section is rebuilt
        // to show it.
        key += m_model.fields().count(id) ? "|field" : "|none";
    }
    return QString::fromStdString(key);
}

void CFDView::refreshResults()
{
    const auto& plan = m_model.plan();
    // Sections need a design, a plan and no plan error; anything else goes on to the full rebuild
    // below.
    const bool sections = m_turbine.design() && !m_model.planError() && plan;
    if (sections && m_sectionsColumn && m_sectionsPlanKey == m_model.planKey()) {
        // The same plan: the sections are rebuilt in place, the passage only
        // when what it shows changed.
        const QString key = passageKey();
        // The pointer is tested too, as an equal key is of no use when no section exists to keep.
        const bool keepPassage = m_passage && key == m_passageKey;
        while (QLayoutItem* item = m_sectionsColumn->takeAt(0)) {
            // Deleting a layout item does not delete its widget, so the kept passage stays a child
            // of the content widget and fillSections can put it back.
            if (QWidget* w = item->widget(); w && !(keepPassage && w == m_passage)) delete w;
            delete item;
        }
        // The section was deleted in the loop; the null pointer tells fillSections to build a new
        // one.
        if (!keepPassage) m_passage = nullptr;
        fillSections();
        return;
    }

    // Takes the sections column and the passage with it, which is why those pointers are reset as
    // well. On the first call the pointer is null and the delete does nothing.
    delete m_resultsContent;
    m_resultsContent = nullptr;
    m_sectionsColumn = nullptr;
    m_passage = nullptr;
    if (!m_turbine.design()) {
        m_resultsContent = emptyState(QStringLiteral("No expander design yet"),
                                      QStringLiteral("Design the expander on the Expander page. The CFD check builds a "
                                                     "passage for each blade row from that design."),
                                      QStringLiteral("Go to Expander"), m_goToExpander);
    } else if (m_model.planError()) {
        m_resultsContent = emptyState(QStringLiteral("Not available for this expander"), *m_model.planError(), QString(), {});
    } else if (plan) {
        auto* area = new QScrollArea;
        area->setObjectName(QStringLiteral("resultsScroll"));
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        // A permanent scroll bar keeps the usable width the same when sections grow or shrink.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* content = new QWidget;
        m_sectionsColumn = new QVBoxLayout(content);
        m_sectionsColumn->setContentsMargins(16, 16, 16, 16);
        m_sectionsColumn->setSpacing(16);
        m_sectionsPlanKey = m_model.planKey();
        // The layout is already set on the content at this point, as QScrollArea expects of the
        // widget it is given.
        area->setWidget(content);
        m_resultsContent = area;
        fillSections();
    } else {
        // A design with neither plan nor error gets a blank widget, so the lines below always have
        // something to add and show.
        m_resultsContent = new QWidget;
    }
    m_paneLayout->addWidget(m_resultsContent, 1);
    m_resultsContent->show();  // at once, not on the next turn of the event loop
}

// Needs an empty sections column and a plan, which is dereferenced for the method section. Both
// callers see to that.
void CFDView::fillSections()
{
    QVBoxLayout* column = m_sectionsColumn;
    auto add = [column](QWidget* w) {
        // A section that has nothing to show may be null and is left out without a gap.
        if (!w) return;
        column->addWidget(w);
        w->show();
    };
    add(CFDSections::comparisonSection(m_model));
    add(CFDSections::bladeRowsSection(m_model));
    if (!m_passage) {
        m_passage = CFDSections::passageSection(m_model, m_contour, [this](CFDContour c) { setContour(c); });
        // Recorded together with the section it describes; the next refresh compares against it to
        // decide whether the section can stay.
        m_passageKey = passageKey();
    }
    // New or kept, the passage is added at this point, so the order of the sections does not
    // depend on which it was.
    add(m_passage);
    add(CFDSections::convergenceSection(m_model));
    add(CFDSections::bladeLoadingSection(m_model));
    add(CFDSections::methodSection(*m_model.plan()));
    // Takes up the spare height so the sections stay at the top. The next refill removes it along
    // with the other items.
    column->addStretch(1);
}

void CFDView::chooseSolver()
{
    std::optional<QString> chosen;
    if (solverChooser()) {
        // The scripted chooser replaces the dialog completely, so no modal window opens while one
        // is set.
        chosen = solverChooser()(this);
    } else {
        QFileDialog dialog(this, QStringLiteral("Choose the SU2_CFD executable"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().first();
    }
    // A cancelled or empty choice leaves the stored path as it was. A real one reaches the field
    // through su2PathChanged and the refresh, not from here.
    if (chosen && !chosen->isEmpty()) AppSettings::instance().setSu2Path(*chosen);
}

QWidget* CFDView::errorBanner() const { return m_frame->messageLineWidget(); }

QLabel* CFDView::errorText() const { return m_frame->messageText(); }
