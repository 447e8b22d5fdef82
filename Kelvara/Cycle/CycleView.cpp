#include "Kelvara/Cycle/CycleView.hpp"

#include "Kelvara/Common/PageIcons.hpp"
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Cycle/CycleInputsForm.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Cycle/CycleResultsView.hpp"
#include "Kelvara/Cycle/SweepPanel.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QKeySequence calculateShortcut(Qt::CTRL | Qt::Key_Return);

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
        .arg(calculateShortcut.toString(QKeySequence::NativeText));
}

UnitSystem CycleView::unitSystem(const QString& raw)
{
    return unitSystemFromRaw(raw.toStdString()).value_or(UnitSystem::si);
}

CycleView::CycleView(CycleModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_units(unitSystem(AppSettings::instance().unitSystemRaw()))
{
    setObjectName(QStringLiteral("cycleView"));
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
    body->addWidget(buildResultsColumn(), 1);
    page->addLayout(body, 1);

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

    refreshUnitsPicker(AppSettings::instance().unitSystemRaw());
    refreshRunState();
    refreshMessage();
    refreshResults();
}

QToolBar* CycleView::buildToolbar()
{
    m_toolbar = new QToolBar(pageTitle);
    m_toolbar->setObjectName(QStringLiteral("cyclePageToolbar"));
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

    m_loadExample = new QAction(symbolOr(QStringLiteral("doc.badge.gearshape"), QStyle::SP_FileDialogDetailedView, style()),
                                QStringLiteral("Load example"), this);
    m_loadExample->setObjectName(QStringLiteral("loadExample"));
    m_loadExample->setToolTip(loadExampleHelp());
    connect(m_loadExample, &QAction::triggered, this, [this] { m_model.loadExample(); });
    m_toolbar->addAction(m_loadExample);

    m_calculate = new QAction(symbolOr(QStringLiteral("play.fill"), QStyle::SP_MediaPlay, style()),
                              QStringLiteral("Calculate"), this);
    m_calculate->setObjectName(QStringLiteral("calculate"));
    m_calculate->setShortcuts({calculateShortcut, QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Whenever this page is the one shown in its window, wherever the focus
    // is (the sidebar included). Only the shown page exists, so no other
    // page reacts to it.
    m_calculate->setShortcutContext(Qt::WindowShortcut);
    m_calculate->setToolTip(QStringLiteral("Calculate (%1)").arg(calculateShortcut.toString(QKeySequence::NativeText)));
    // A number still being typed counts: the toolbar and the shortcut do not
    // take the focus from the field, so commit it first.
    connect(m_calculate, &QAction::triggered, this, [this] {
        m_form->commitPendingEdits();
        m_model.calculate();
    });
    addAction(m_calculate);
    m_toolbar->addAction(m_calculate);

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
        segment->setAutoRaise(false);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(segment);
        segments->addWidget(segment);
        (system == UnitSystem::si ? m_siSegment : m_usSegment) = segment;
        connect(segment, &QToolButton::clicked, this, [this, raw] {
            AppSettings::instance().setUnitSystemRaw(raw);
            // A click on the chosen segment must not leave it unchecked.
            refreshUnitsPicker(AppSettings::instance().unitSystemRaw());
        });
    }
    m_toolbar->addWidget(units);
    return m_toolbar;
}

QScrollArea* CycleView::buildInputsColumn()
{
    m_inputsColumn = new QScrollArea;
    m_inputsColumn->setObjectName(QStringLiteral("inputsColumn"));
    m_inputsColumn->setWidgetResizable(true);
    m_inputsColumn->setFrameShape(QFrame::NoFrame);
    m_inputsColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputsColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_form = new CycleInputsForm(m_model, m_units);
    // Section contents in the body weight, not the weight of the section's
    // title (a font that leaves its weight open inherits the title's).
    for (QGroupBox* box : m_form->findChildren<QGroupBox*>()) {
        for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QFont font = child->font();
            font.setWeight(QFont::Normal);
            child->setFont(font);
        }
    }
    // The secondary background: the window colour a shade darker (lighter on
    // a dark palette), edge to edge.
    QPalette palette = m_form->palette();
    const QColor window = palette.color(QPalette::Window);
    palette.setColor(QPalette::Window, window.lightness() > 128 ? window.darker(104) : window.lighter(115));
    m_inputsColumn->setPalette(palette);
    m_inputsColumn->viewport()->setAutoFillBackground(true);
    m_form->setPalette(palette);
    m_form->setAutoFillBackground(true);

    m_calculateButton = new QPushButton(symbolOr(QStringLiteral("play.fill"), QStyle::SP_MediaPlay, style()),
                                        QStringLiteral("Calculate"));
    m_calculateButton->setObjectName(QStringLiteral("calculateButton"));
    m_calculateButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_calculateButton->setMinimumHeight(34);
    {
        // Prominent: the accent colour behind the label.
        const QColor accent = palette.color(QPalette::Highlight);
        const QColor text = palette.color(QPalette::HighlightedText);
        const QColor fill = readableAccent(accent, text);
        m_calculateButton->setStyleSheet(
            QStringLiteral("QPushButton#calculateButton { background: %1; color: %2; border-radius: 6px; "
                           "font-weight: 600; padding: 6px 12px; }"
                           "QPushButton#calculateButton:pressed { background: %3; }"
                           "QPushButton#calculateButton:disabled { background: %4; color: %5; }")
                .arg(fill.name(), text.name(), fill.darker(115).name(),
                     palette.color(QPalette::Mid).name(), palette.color(QPalette::Window).name()));
    }
    connect(m_calculateButton, &QPushButton::clicked, this, [this] {
        m_form->commitPendingEdits();
        m_model.calculate();
    });
    m_form->columnLayout()->addWidget(m_calculateButton);
    m_form->columnLayout()->addStretch(1);

    m_inputsColumn->setWidget(m_form);
    // The column keeps one width whatever the window's; it grows beyond its
    // usual 370 only where the desktop's fonts need more room for the rows.
    const int scrollBar = m_inputsColumn->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_inputsColumn->setFixedWidth(std::max(inputsColumnWidth, m_form->minimumSizeHint().width() + scrollBar + 2));
    return m_inputsColumn;
}

QScrollArea* CycleView::buildResultsColumn()
{
    m_resultsColumn = new QScrollArea;
    m_resultsColumn->setObjectName(QStringLiteral("resultsColumn"));
    m_resultsColumn->setWidgetResizable(true);
    m_resultsColumn->setFrameShape(QFrame::NoFrame);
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

    m_errorLine = new QWidget;
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    {
        auto* row = new QHBoxLayout(m_errorLine);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const QColor red = errorColor(palette());
        auto* icon = new QLabel;
        icon->setPixmap(tinted(symbolOr(QStringLiteral("exclamationmark.triangle"), QStyle::SP_MessageBoxWarning, style()),
                               red, QFontMetrics(font()).height()));
        m_errorText = new QLabel;
        m_errorText->setObjectName(QStringLiteral("errorText"));
        m_errorText->setTextFormat(Qt::PlainText);
        m_errorText->setWordWrap(true);
        m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPalette redText = m_errorText->palette();
        redText.setColor(QPalette::WindowText, red);
        m_errorText->setPalette(redText);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(m_errorText, 1);
    }
    m_resultsLayout->addWidget(m_errorLine);

    m_placeholder = new QWidget;
    m_placeholder->setObjectName(QStringLiteral("placeholder"));
    m_placeholder->setMinimumHeight(400);
    {
        auto* column = new QVBoxLayout(m_placeholder);
        column->setSpacing(8);
        column->addStretch(1);
        auto* icon = new QLabel;
        icon->setPixmap(symbolIcon(QStringLiteral("arrow.triangle.2.circlepath")).pixmap(44, 44));
        icon->setAlignment(Qt::AlignHCenter);
        auto* title = new QLabel(placeholderTitle);
        title->setObjectName(QStringLiteral("placeholderTitle"));
        applyTextStyle(title, TextStyle::title2, QFont::Bold);
        title->setAlignment(Qt::AlignHCenter);
        auto* description = new QLabel(placeholderDescription());
        description->setObjectName(QStringLiteral("placeholderDescription"));
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignHCenter);
        applySecondaryForeground(description);
        column->addWidget(icon);
        column->addWidget(title);
        column->addWidget(description);
        column->addStretch(1);
    }
    m_resultsLayout->addWidget(m_placeholder);

    m_sweepPanel = new SweepPanel(m_model, m_units);
    m_resultsLayout->addWidget(m_sweepPanel);
    m_resultsLayout->addStretch(1);

    m_resultsColumn->setWidget(content);
    m_runningLine->raise();
    placeRunningLine();
    return m_resultsColumn;
}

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

QAbstractButton* CycleView::unitsSegment(UnitSystem units) const
{
    return units == UnitSystem::si ? m_siSegment : m_usSegment;
}

void CycleView::unitSystemChanged(const QString& raw)
{
    refreshUnitsPicker(raw);
    const UnitSystem units = unitSystem(raw);
    if (units == m_units) return;
    m_units = units;
    m_form->setUnits(units);
    m_sweepPanel->setUnits(units);
    if (m_resultsView) m_resultsView->setUnits(units);
}

void CycleView::refreshUnitsPicker(const QString& raw)
{
    const std::optional<UnitSystem> chosen = unitSystemFromRaw(raw.toStdString());
    m_siSegment->setChecked(chosen == UnitSystem::si);
    m_usSegment->setChecked(chosen == UnitSystem::us);
}

void CycleView::refreshRunState()
{
    const bool running = m_model.running();
    m_calculate->setEnabled(!running);
    m_calculateButton->setEnabled(!running);
    m_calculateButton->setText(running ? QStringLiteral("Calculating…") : QStringLiteral("Calculate"));
}

void CycleView::refreshMessage()
{
    m_errorText->setText(QString::fromStdString(m_model.errorMessage().value_or(std::string())));
}

void CycleView::scheduleResults()
{
    if (m_resultsScheduled) return;
    m_resultsScheduled = true;
    QTimer::singleShot(0, this, &CycleView::refreshResults);
}

void CycleView::refreshResults()
{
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
        delete m_resultsView;
        m_resultsView = nullptr;
    }
    refreshVisibility();
}

void CycleView::refreshVisibility()
{
    const bool results = m_resultsView != nullptr;
    const bool running = m_model.running();
    const bool error = m_model.errorMessage().has_value();
    m_runningLine->setVisible(running);
    m_errorLine->setVisible(error);
    m_sweepPanel->setVisible(results);
    m_placeholder->setVisible(!results && !running && !error);
}
