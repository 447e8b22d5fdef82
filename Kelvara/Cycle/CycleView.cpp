/*
 * Builds the cycle page from a toolbar, an inputs column and a results column, and keeps it in
 * step with the model. Calculate commits the form's pending edits and starts the model; the
 * outcome comes back through the model's signals, which refresh the buttons, the message, the
 * results and what is visible. The results view exists only while there are results to show, and
 * its pointer doubles as the flag for that. Changes of results or path are gathered into one
 * deferred rebuild.
 */
#include "Kelvara/Cycle/CycleView.hpp"

#include "Kelvara/Common/PageFrame.hpp"
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Common/ProminentButton.hpp"
#include "Kelvara/Cycle/CycleInputsForm.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Cycle/CycleResultsView.hpp"
#include "Kelvara/Cycle/SweepPanel.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The figures are written out here, not read from the model, so a change to the example must be
// carried into this text by hand. Both unit systems are given, so the tool tip stays valid when
// the units change.
QString loadExampleHelp()
{
    return QStringLiteral(
        "Loads the built-in example: heat recovery from Therminol 66 thermal oil at 600 °F (315.6 °C), "
        "20,000 lb/h (9,072 kg/h), cooled by pressurized water at 80 °F (26.7 °C), with a recuperated "
        "cycle up to 3600 psia (248.2 bar).");
}

} // namespace

QString CycleView::placeholderDescription()
{
    return QStringLiteral("Enter the heat source and cooling, then press Calculate (%1).")
        .arg(PageFrame::primaryShortcutText());
}

CycleView::CycleView(CycleModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_units(AppSettings::instance().unitSystem())
{
    setObjectName(QStringLiteral("cycleView"));
    m_frame = new PageFrame(this, pageTitle, QStringLiteral("cyclePageToolbar"));
    buildToolbar();
    QWidget* inputs = buildInputsColumn();  // first: the results read the inputs' widgets
    m_frame->layOut(inputs, buildResultsColumn());

    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &CycleView::unitSystemChanged);
    connect(&m_model, &CycleModel::runningChanged, this, [this] {
        refreshRunState();
        refreshVisibility();
    });
    connect(&m_model, &CycleModel::errorMessageChanged, this, [this] {
        refreshMessage();
        refreshVisibility();
    });
    connect(&m_model, &CycleModel::resultsChanged, this, &CycleView::scheduleResults);
    connect(&m_model, &CycleModel::pathChanged, this, &CycleView::scheduleResults);

    // The model may already hold results, an error or a run when the page is created, and no
    // signal will announce them, so the state is read once here. refreshResults is called directly
    // and ends by setting the visibility.
    refreshRunState();
    refreshMessage();
    refreshResults();
}

QToolBar* CycleView::buildToolbar()
{
    m_loadExample = m_frame->addAction(QStringLiteral("Load example"), QStringLiteral("loadExample"),
                                       QStringLiteral("doc.badge.gearshape"), QStyle::SP_FileDialogDetailedView);
    m_loadExample->setToolTip(loadExampleHelp());
    connect(m_loadExample, &QAction::triggered, this, [this] { m_model.loadExample(); });
    // The callbacks look up m_form when they run, not now: the form is built only after the
    // toolbar.
    m_calculate = m_frame->addPrimaryAction({QStringLiteral("Calculate"), QStringLiteral("calculate")},
                                            [this] { m_form->commitPendingEdits(); }, [this] { m_model.calculate(); });
    m_frame->addUnitsPicker();
    m_toolbar = m_frame->toolbar();
    return m_toolbar;
}

QScrollArea* CycleView::buildInputsColumn()
{
    m_form = new CycleInputsForm(m_model, m_units);
    // Section contents in the body weight, not the weight of the section's
    // title (a font that leaves its weight open inherits the title's).
    for (QGroupBox* box : m_form->findChildren<QGroupBox*>()) {
        // Only direct children are set; widgets deeper down that leave their weight open inherit
        // it from them.
        for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QFont font = child->font();
            font.setWeight(QFont::Normal);
            child->setFont(font);
        }
    }
    m_calculateButton = prominentButton(QStringLiteral("Calculate"), QStringLiteral("calculateButton"), m_frame->secondaryPalette());
    // The edits must be committed before the run starts, or it could be solved with the previous
    // inputs.
    connect(m_calculateButton, &QPushButton::clicked, this, [this] {
        m_form->commitPendingEdits();
        m_model.calculate();
    });
    m_form->columnLayout()->addWidget(m_calculateButton);
    m_form->columnLayout()->addStretch(1);

    // The column keeps one width whatever the window's; it grows beyond its
    // usual 370 only where the desktop's fonts need more room for the rows.
    m_inputsColumn = m_frame->inputsColumn(m_form, QStringLiteral("inputsColumn"), inputsColumnWidth, true);
    return m_inputsColumn;
}

QScrollArea* CycleView::buildResultsColumn()
{
    m_resultsColumn = new QScrollArea;
    m_resultsColumn->setObjectName(QStringLiteral("resultsColumn"));
    m_resultsColumn->setWidgetResizable(true);
    m_resultsColumn->setFrameShape(QFrame::NoFrame);
    // With the bar always shown, the width left for the results does not jump when they grow
    // taller than the window.
    m_resultsColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("resultsContent"));
    m_resultsLayout = new QVBoxLayout(content);
    m_resultsLayout->setContentsMargins(20, 20, 20, 20);
    m_resultsLayout->setSpacing(18);

    // The running line floats over the top edge of the column instead of
    // taking a place in the stack: the results stay where they are while a
    // new run is solved, rather than dropping by one line and coming back.
    m_runningLine = new QWidget(m_resultsColumn);
    // The line is a child of the scroll area, not of its content, so it does not scroll away. It
    // needs a filled background because the results pass beneath it and would show through.
    m_runningLine->setObjectName(QStringLiteral("runningLine"));
    m_runningLine->setAutoFillBackground(true);
    {
        auto* row = new QHBoxLayout(m_runningLine);
        row->setContentsMargins(20, 4, 20, 4);
        row->setSpacing(10);
        auto* spinner = new QProgressBar;
        spinner->setRange(0, 0);  // indeterminate
        spinner->setTextVisible(false);
        spinner->setFixedSize(80, 10);
        auto* text = new QLabel(runningText);
        text->setObjectName(QStringLiteral("runningText"));
        applySecondaryForeground(text);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        row->addWidget(text, 0, Qt::AlignVCenter);
        row->addStretch(1);
    }
    m_resultsColumn->installEventFilter(this);

    m_resultsLayout->addWidget(m_frame->messageLine(0));

    m_placeholder = PageFrame::emptyPanel(QStringLiteral("arrow.triangle.2.circlepath"), placeholderTitle,
                                          placeholderDescription(), QStringLiteral("placeholder"),
                                          QStringLiteral("placeholder"));
    m_placeholder->setMinimumHeight(400);
    m_resultsLayout->addWidget(m_placeholder);

    m_sweepPanel = new SweepPanel(m_model, m_units);
    m_resultsLayout->addWidget(m_sweepPanel);
    m_resultsLayout->addStretch(1);

    m_resultsColumn->setWidget(content);
    m_runningLine->raise();
    placeRunningLine();
    return m_resultsColumn;
}

// The viewport's geometry is relative to the scroll area, which is also the line's parent, so the
// coordinates are used without mapping.
void CycleView::placeRunningLine()
{
    // Across the top of the visible part of the column, inside its margins.
    const QRect viewport = m_resultsColumn->viewport()->geometry();
    m_runningLine->setGeometry(viewport.left(), viewport.top(), viewport.width(), m_runningLine->sizeHint().height());
}

bool CycleView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_resultsColumn && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeRunningLine();
    return QWidget::eventFilter(watched, event);
}

QAbstractButton* CycleView::unitsSegment(UnitSystem units) const { return m_frame->unitsSegment(units); }

// Nothing is solved again: form, sweep panel and results view only convert what they hold. m_units
// is stored first because refreshMessage reads it, and a results view created later starts from
// it.
void CycleView::unitSystemChanged(UnitSystem units)
{
    if (units == m_units) return;
    m_units = units;
    m_form->setUnits(units);
    m_sweepPanel->setUnits(units);
    if (m_resultsView) m_resultsView->setUnits(units);
    refreshMessage();
}

// Both Calculate controls are disabled during a run, so neither can ask for a second one.
void CycleView::refreshRunState()
{
    const bool running = m_model.running();
    m_calculate->setEnabled(!running);
    m_calculateButton->setEnabled(!running);
    m_calculateButton->setText(running ? QStringLiteral("Calculating…") : QStringLiteral("Calculate"));
}

void CycleView::refreshMessage()
{
    m_frame->setMessage(QString::fromStdString(m_model.errorMessage(m_units).value_or(std::string())));
}

// The zero timer fires once control is back in the event loop. If the model changes results and
// path in one go, the first signal sets the flag, the second returns early, and the single rebuild
// reads both new values instead of pairing new results with an old path. A timer still pending
// when the page is destroyed is dropped.
void CycleView::scheduleResults()
{
    if (m_resultsScheduled) return;
    m_resultsScheduled = true;
    QTimer::singleShot(0, this, &CycleView::refreshResults);
}

void CycleView::refreshResults()
{
    // Cleared before the work, so that a change signalled during the rebuild schedules another
    // pass instead of being lost.
    m_resultsScheduled = false;
    if (const std::optional<CycleResults>& results = m_model.results()) {
        if (m_resultsView) {
            m_resultsView->setContent(*results, m_model.path(), m_units);
        } else {
            m_resultsView = new CycleResultsView(*results, m_model.path(), m_units);
            // Above the sweep panel.
            m_resultsLayout->insertWidget(m_resultsLayout->indexOf(m_sweepPanel), m_resultsView);
        }
    } else if (m_resultsView) {
        // Deleting the view also takes it out of the layout. The pointer must be cleared at once,
        // since unitSystemChanged and refreshVisibility test it.
        delete m_resultsView;
        m_resultsView = nullptr;
    }
    refreshVisibility();
}

// The placeholder appears only when there is nothing else to show. During a first run only the
// running line is visible; a first run that fails leaves the message without the placeholder; a
// later run keeps the old results and the sweep panel on screen. Because it tests m_resultsView,
// not the model's results, it must be called after that pointer changes.
void CycleView::refreshVisibility()
{
    const bool results = m_resultsView != nullptr;
    const bool running = m_model.running();
    const bool error = m_model.errorMessage().has_value();
    m_runningLine->setVisible(running);
    m_sweepPanel->setVisible(results);
    m_placeholder->setVisible(!results && !running && !error);
}

QWidget* CycleView::errorLine() const { return m_frame->messageLineWidget(); }

QLabel* CycleView::errorText() const { return m_frame->messageText(); }
