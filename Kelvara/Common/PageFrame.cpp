/*
 * Builds the widgets around one design page and keeps pointers to the parts that change later. The
 * constructor makes the toolbar with its title and a spacer, the add functions append to it in
 * call order, and layOut puts it above the two columns and so gives it a parent. Building a
 * results column also creates the message line, which setMessage then fills, shows or hides. The
 * units picker holds no choice of its own: it stores clicks in AppSettings and redraws from there.
 */
#include "Kelvara/Common/PageFrame.hpp"

#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Common/FocusedWheel.hpp"
#include "Kelvara/Common/PageIcons.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

const QKeySequence PageFrame::primaryShortcut(Qt::CTRL | Qt::Key_Return);
const QColor PageFrame::errorRed(200, 30, 40);

QString PageFrame::primaryShortcutText() { return primaryShortcut.toString(QKeySequence::NativeText); }

namespace {

// The line has no parent yet; it gets one from the layout that takes it.
QFrame* rule(QFrame::Shape shape)
{
    auto* line = new QFrame;
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Edits a copy of the label's own palette, so its other colours stay. WindowText is the role a
// QLabel draws its text in.
void setRed(QLabel* label)
{
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, PageFrame::errorRed);
    label->setPalette(red);
}

} // namespace

// The page becomes the QObject parent, so the frame is deleted with it. Title and spacer go in
// first because the toolbar keeps the order of adding.
PageFrame::PageFrame(QWidget* page, const QString& title, const QString& toolbarName)
    : QObject(page), m_page(page)
{
    setObjectName(QStringLiteral("pageFrame"));
    FocusedWheel::install();
    page->setWindowTitle(title);
    m_toolbar = new QToolBar(title);
    m_toolbar->setObjectName(toolbarName);
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setContentsMargins(12, 4, 12, 4);

    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    applyTextStyle(m_title, TextStyle::title3, QFont::Bold);
    m_title->setContentsMargins(4, 0, 12, 0);
    m_toolbar->addWidget(m_title);
    // Takes the spare width, which pushes whatever is added later to the right edge.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
}

// Indices count items only, not dividers: with items A, B, C and dividersBefore {2} the menu reads
// A, B, divider, C, and choosing C calls chosen(2).
QMenu* PageFrame::addExportMenu(const QStringList& items, const std::vector<int>& dividersBefore,
                                std::function<void(int)> chosen)
{
    m_exportMenu = new QMenu(QStringLiteral("Export"), m_page);
    m_exportMenu->setObjectName(QStringLiteral("exportMenu"));
    for (int i = 0; i < items.size(); ++i) {
        if (std::find(dividersBefore.begin(), dividersBefore.end(), i) != dividersBefore.end()) m_exportMenu->addSeparator();
        QAction* item = m_exportMenu->addAction(items[i]);
        // Each connection keeps its own copy of the callback and index, as both must outlive this
        // call.
        connect(item, &QAction::triggered, this, [chosen, i] { chosen(i); });
    }
    m_exportButton = new QToolButton;
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setText(QStringLiteral("Export"));
    m_exportButton->setIcon(symbolOr(QStringLiteral("square.and.arrow.up"), QStyle::SP_DialogSaveButton, m_page->style()));
    m_exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own, so a press opens the menu at once.
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    m_exportButton->setMenu(m_exportMenu);
    // A toolbar wraps a widget in an action; hiding or showing the button has to go through that
    // action, which is why it is kept.
    m_exportAction = m_toolbar->addWidget(m_exportButton);
    return m_exportMenu;
}

// The page owns the action; the toolbar only displays it, after whatever was added before.
QAction* PageFrame::addAction(const QString& text, const QString& objectName, const QString& symbol,
                              QStyle::StandardPixmap fallback)
{
    auto* action = new QAction(symbolOr(symbol, fallback, m_page->style()), text, m_page);
    action->setObjectName(objectName);
    m_toolbar->addAction(action);
    return action;
}

// An empty commitPendingEdits is skipped, but run is called unchecked and must hold a function.
QAction* PageFrame::addPrimaryAction(const Primary& primary, std::function<void()> commitPendingEdits,
                                     std::function<void()> run)
{
    m_primary = primary.icon ? new QAction(symbolOr(primary.symbol, QStyle::SP_MediaPlay, m_page->style()), primary.text, m_page)
                             : new QAction(primary.text, m_page);
    m_primary->setObjectName(primary.objectName);
    // Qt tells the main Return key from the keypad's Enter, so both are registered; the tooltip
    // names only the first.
    m_primary->setShortcuts({primaryShortcut, QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    m_primary->setShortcutContext(Qt::WindowShortcut);
    m_primary->setToolTip(QStringLiteral("%1 (%2)").arg(primary.text, primaryShortcut.toString(QKeySequence::NativeText)));
    connect(m_primary, &QAction::triggered, this, [commit = std::move(commitPendingEdits), run = std::move(run)] {
        if (commit) commit();
        run();
    });
    // A shortcut works only while its action belongs to a widget. Adding it to the page keeps it
    // working when inToolbar is false.
    m_page->addAction(m_primary);
    if (primary.inToolbar) m_toolbar->addAction(m_primary);
    return m_primary;
}

QAction* PageFrame::addUnitsPicker()
{
    QAction* divider = m_toolbar->addSeparator();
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
        m_segments[system] = segment;
        // clicked is not emitted by setChecked, so the refresh inside cannot trigger this handler
        // again. The setting is written before unitSystemChosen goes out, so listeners that read
        // it find the new system.
        connect(segment, &QToolButton::clicked, this, [this, system] {
            AppSettings::instance().setUnitSystem(system);
            // A click on the chosen segment must not leave it unchecked.
            refreshUnitsPicker();
            emit unitSystemChosen(system);
        });
    }
    m_toolbar->addWidget(units);
    // Follows changes made outside this picker too; the connection ends when the frame is
    // destroyed.
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &PageFrame::refreshUnitsPicker);
    refreshUnitsPicker();
    return divider;
}

// Gives null until addUnitsPicker has run, and for a system it made no segment for.
QAbstractButton* PageFrame::unitsSegment(UnitSystem units) const
{
    const auto it = m_segments.find(units);
    return it == m_segments.end() ? nullptr : it->second;
}

void PageFrame::refreshUnitsPicker()
{
    const std::optional<UnitSystem> stored = AppSettings::instance().storedUnitSystem();
    // An empty optional equals no system, so an unknown stored text clears every segment. Before
    // the picker exists the map is empty and nothing happens.
    for (const auto& [system, segment] : m_segments) segment->setChecked(stored == system);
}

// Call it once, after the columns are built, since a widget holds only one layout. Null inputs
// leave out both the input column and the vertical rule; results must not be null.
void PageFrame::layOut(QWidget* inputs, QWidget* results)
{
    auto* page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_toolbar);
    page->addWidget(rule(QFrame::HLine));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    if (inputs) {
        body->addWidget(inputs, 0);
        body->addWidget(rule(QFrame::VLine));
    }
    // Stretch 1 against the inputs' 0: the results take all the width the input column leaves.
    body->addWidget(results, 1);
    // The body's widgets were added while it had no parent widget; joining the page's layout makes
    // them children of the page.
    page->addLayout(body, 1);
}

// Calls messageLine, which replaces the stored pointers, so setMessage writes to the line made
// last.
QWidget* PageFrame::resultsColumn(const QString& objectName, QWidget* above, QWidget* outcome,
                                  std::initializer_list<QWidget*> states)
{
    auto* results = new QWidget;
    if (!objectName.isEmpty()) results->setObjectName(objectName);
    auto* column = new QVBoxLayout(results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (above) column->addWidget(above);
    column->addWidget(messageLine());
    if (outcome) column->addWidget(outcome);
    for (QWidget* state : states) column->addWidget(state, 1);
    // Visible states take the free height through their stretch of 1. When all are hidden this
    // item takes it, which keeps the message line at the top.
    column->addStretch(0);
    return results;
}

// Fill the form before calling with widenForForm, because its minimum width is measured here once.
QScrollArea* PageFrame::inputsColumn(QWidget* form, const QString& objectName, int width, bool widenForForm)
{
    auto* column = new QScrollArea;
    column->setObjectName(objectName);
    column->setWidgetResizable(true);
    column->setFrameShape(QFrame::NoFrame);
    column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the width left for the form the same, whether or not its
    // rows overflow.
    column->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QPalette palette = secondaryPalette();
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    column->setPalette(palette);
    // The viewport covers the scroll area's inside and paints its own background, so it needs the
    // fill as well as the form.
    column->viewport()->setAutoFillBackground(true);
    column->setWidget(form);
    if (widenForForm) {
        // The width asked for, more only where the desktop's fonts need it for the rows.
        const int scrollBar = column->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // With a 16 pixel scroll bar and a width of 345, a form needing 360 gives 360 + 16 + 2 =
        // 378, while one needing 300 gives 318 and the column stays at 345.
        column->setFixedWidth(std::max(width, form->minimumSizeHint().width() + scrollBar + 2));
    } else {
        column->setFixedWidth(width);
    }
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return column;
}

// Lightness runs from 0 to 255, and 128 itself counts as dark. darker(104) divides the brightness
// by 1.04, so grey 240 becomes about 231; lighter(115) multiplies it by 1.15, so grey 50 becomes
// about 57.
QPalette PageFrame::secondaryPalette(QPalette palette)
{
    const QColor window = palette.color(QPalette::Window);
    palette.setColor(QPalette::Window, window.lightness() > 128 ? window.darker(104) : window.lighter(115));
    return palette;
}

void PageFrame::useSecondaryBackground(QWidget* widget)
{
    widget->setPalette(secondaryPalette(widget->palette()));
    // Without this a child widget does not paint its palette's window colour, and the new shade
    // would not show.
    widget->setAutoFillBackground(true);
}

QPalette PageFrame::secondaryPalette() const { return secondaryPalette(m_page->palette()); }

QWidget* PageFrame::messageLine(int margin)
{
    m_messageLine = new QWidget;
    m_messageLine->setObjectName(QStringLiteral("errorLine"));
    auto* row = new QHBoxLayout(m_messageLine);
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(6);
    auto* icon = new QLabel;
    icon->setPixmap(tinted(symbolOr(QStringLiteral("exclamationmark.triangle.fill"), QStyle::SP_MessageBoxWarning, m_page->style()),
                           errorRed, QFontMetrics(m_page->font()).height()));
    m_messageText = new QLabel;
    m_messageText->setObjectName(QStringLiteral("errorText"));
    m_messageText->setTextFormat(Qt::PlainText);
    m_messageText->setWordWrap(true);
    m_messageText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_messageText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // At most six lines.
    m_messageText->setMaximumHeight(QFontMetrics(m_messageText->font()).lineSpacing() * 6 + 2);
    setRed(m_messageText);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_messageText, 1);
    auto* action = new QPushButton;
    action->setObjectName(QStringLiteral("messageAction"));
    action->hide();
    // Connected once; the handler reads m_act at click time, so setMessage can swap the action
    // without reconnecting.
    connect(action, &QPushButton::clicked, this, [this] {
        // Copied first: acting may set another message and its action.
        if (const std::function<void()> act = m_act) act();
    });
    m_messageAction = action;
    row->addWidget(action, 0, Qt::AlignTop);
    m_messageLine->hide();
    return m_messageLine;
}

// Passing an empty action also removes a button left by an earlier message.
void PageFrame::setMessage(const QString& text) { setMessage(text, QString(), {}); }

void PageFrame::setMessage(const QString& text, const QString& actionText, std::function<void()> act)
{
    // Does nothing until a message line has been built.
    if (!m_messageLine) return;
    m_messageText->setText(text);
    m_act = std::move(act);
    m_messageAction->setText(actionText);
    // The button needs both a text and a function. m_act is tested because act has just been moved
    // from.
    m_messageAction->setVisible(!actionText.isEmpty() && m_act);
    m_messageLine->setVisible(!text.isEmpty());
}

QAbstractButton* PageFrame::messageAction() const { return m_messageAction; }

// The caller places the label in a layout, sets its text and shows it.
QLabel* PageFrame::outcomeLabel(const QString& objectName, int verticalMargin)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(16, verticalMargin, 16, verticalMargin);
    setRed(label);
    label->hide();
    return label;
}

QWidget* PageFrame::workingPanel(const QString& text, const QString& objectName, int barWidth)
{
    auto* panel = new QWidget;
    panel->setObjectName(objectName);
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    auto* bar = new QProgressBar;
    // An equal minimum and maximum of 0 puts QProgressBar in its busy state, with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(barWidth, 10);
    auto* label = new QLabel(text);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignHCenter);
    applySecondaryForeground(label);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return panel;
}

QWidget* PageFrame::emptyPanel(const QString& symbol, const QString& title, const QString& description,
                               const QString& objectName, const QString& partsName)
{
    auto* panel = new QWidget;
    panel->setObjectName(objectName);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto* icon = new QLabel;
    // 44 is an upper bound: QIcon may return a smaller pixmap but does not enlarge one.
    icon->setPixmap(symbolIcon(symbol).pixmap(44, 44));
    icon->setAlignment(Qt::AlignHCenter);
    auto* heading = new QLabel(title);
    heading->setObjectName(partsName + QStringLiteral("Title"));
    applyTextStyle(heading, TextStyle::title2, QFont::Bold);
    heading->setAlignment(Qt::AlignHCenter);
    auto* text = new QLabel(description);
    text->setObjectName(partsName + QStringLiteral("Description"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    applySecondaryForeground(text);
    layout->addWidget(icon);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addStretch(1);
    return panel;
}

// Unlike the other overload this adds no closing stretch, so the spare height goes to what the
// page adds below.
QWidget* PageFrame::resultsColumn(const QString& objectName, int margin)
{
    auto* area = new QWidget;
    area->setObjectName(objectName);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(messageLine(margin));
    return area;
}
