/*
 * Builds the page that hosts the four tabs, a shared message line and the sheets opened over it.
 * The picker and setTab both lead to showTab, which creates a tab's widget the first time it is
 * shown and then raises it in the stack. The stores report back through signals, which refresh the
 * message line and move the variant selection along with the project. Sheets hand their result to
 * a callback that updates a store first and closes the sheet afterwards.
 */
#include "Kelvara/Projects/ProjectsView.hpp"

#include "BraytonCycle/CycleInputs.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Projects/CompareTab.hpp"
#include "Kelvara/Projects/ComponentLibraryStore.hpp"
#include "Kelvara/Projects/LibraryEditor.hpp"
#include "Kelvara/Projects/LibraryTab.hpp"
#include "Kelvara/Projects/NewProjectSheet.hpp"
#include "Kelvara/Projects/NewVariantSheet.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/ProjectsTab.hpp"
#include "Kelvara/Projects/ReportTab.hpp"
#include "Kelvara/Common/AppSettings.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// One handler shared by all pages, created on first use. While it is empty, confirm falls back to
// the message box.
ProjectsView::Confirmation& confirmation()
{
    static ProjectsView::Confirmation confirm;
    return confirm;
}

bool askWithMessageBox(QWidget* parent, const QString& question, const QString& detail)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kelvara"), question, QMessageBox::Cancel, parent);
    // Plain text keeps a question that contains markup characters from being rendered as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(detail);
    QAbstractButton* remove = box.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Only a click on Delete counts as consent; dismissing the box with Escape resolves to Cancel
    // and returns false.
    return box.clickedButton() == remove;
}

// The stretch below the content keeps a short page at the top instead of spreading it over the
// full height. The returned scroll area owns the holder and the content, and has no parent until
// the caller adds it to the stack.
QWidget* scrolling(QWidget* content, int inset)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(content);
    layout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A permanent scroll bar keeps the content width from jumping when its height grows past the
    // view.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(holder);
    return scroll;
}

} // namespace

// These texts are both the picker captions and the keys that tabFromRaw compares, so changing one
// also changes which stored or passed text is recognised.
QString ProjectsView::rawValue(Tab tab)
{
    switch (tab) {
    case Tab::projects: return QStringLiteral("Projects");
    case Tab::compare: return QStringLiteral("Compare");
    case Tab::report: return QStringLiteral("Customer report");
    case Tab::library: return QStringLiteral("Component library");
    }
    return {};
}

// The match is exact and case-sensitive: "Compare" gives Tab::compare, while "compare" gives
// nullopt.
std::optional<ProjectsView::Tab> ProjectsView::tabFromRaw(const QString& text)
{
    for (Tab tab : allTabs) {
        if (rawValue(tab) == text) return tab;
    }
    return std::nullopt;
}

void ProjectsView::setConfirmation(Confirmation confirm) { confirmation() = std::move(confirm); }

bool ProjectsView::confirm(QWidget* parent, const QString& question, const QString& detail)
{
    if (confirmation()) return confirmation()(parent, question, detail);
    return askWithMessageBox(parent, question, detail);
}


ProjectsView::ProjectsView(const Models& models, std::function<void()> goToCycle, QWidget* parent)
    : QWidget(parent)
    , m_models(models)
    , m_goToCycle(std::move(goToCycle))
{
    setWindowTitle(pageTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(12, 12, 12, 12);
    m_picker = new QTabBar;
    m_picker->setObjectName(QStringLiteral("sectionPicker"));
    m_picker->setAccessibleName(QStringLiteral("Section"));
    m_picker->setExpanding(false);
    m_picker->setDrawBase(false);
    // Tabs are added in allTabs order, which lets a picker index be used directly as an index into
    // allTabs, and the reverse in showTab.
    for (Tab tab : allTabs) m_picker->addTab(rawValue(tab));
    m_picker->setMaximumWidth(640);
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    layout->addLayout(pickerRow);

    m_messageLine = new QLabel;
    m_messageLine->setObjectName(QStringLiteral("messageLine"));
    m_messageLine->setTextFormat(Qt::PlainText);
    m_messageLine->setWordWrap(true);
    m_messageLine->setContentsMargins(14, 0, 14, 6);
    applyTextStyle(m_messageLine, TextStyle::callout);
    applySecondaryForeground(m_messageLine);
    layout->addWidget(m_messageLine);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_stack = new QStackedWidget;
    layout->addWidget(m_stack, 1);

    // Connected after the tabs are added and the stack exists, because adding the first tab
    // already makes it current and emits currentChanged. The range check also drops the -1 that
    // QTabBar reports when it has no current tab.
    connect(m_picker, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(allTabs.size())) setTab(allTabs[static_cast<size_t>(index)]);
    });
    connect(&store(), &ProjectStore::messageChanged, this, &ProjectsView::updateMessageLine);
    connect(&library(), &ComponentLibraryStore::messageChanged, this, &ProjectsView::updateMessageLine);
    // A newly selected project shows its first variant. Only a change does
    // this: the selection the page opens with stays as the store holds it.
    connect(&store(), &ProjectStore::selectedProjectIDChanged, this, [this] {
        // The variant is cleared when no project is selected or the project has no variants, so a
        // variant of the previous project does not stay selected.
        const std::optional<Project> project = store().selectedProject();
        if (project && !project->variants.isEmpty()) store().setSelectedVariantID(project->variants.constFirst().id);
        else store().setSelectedVariantID(std::nullopt);
    });

    updateMessageLine();
    showTab();
}

// Open sheets hold callbacks that capture this page, so they are destroyed here while its members
// still exist. Deleting a null pointer does nothing, so closed sheets need no check.
ProjectsView::~ProjectsView()
{
    delete m_newProjectSheet;
    delete m_newVariantSheet;
    delete m_libraryEditor;
}

void ProjectsView::goToCycle() const
{
    if (m_goToCycle) m_goToCycle();
}

// m_tab must change before showTab runs: moving the picker there emits currentChanged, which calls
// setTab again, and the equality test then ends that second call. tabChanged is therefore emitted
// once per change.
void ProjectsView::setTab(Tab tab)
{
    if (tab == m_tab) return;
    m_tab = tab;
    showTab();
    emit tabChanged();
}

void ProjectsView::showTab()
{
    const int index = static_cast<int>(std::find(allTabs.begin(), allTabs.end(), m_tab) - allTabs.begin());
    if (m_picker->currentIndex() != index) m_picker->setCurrentIndex(index);
    QWidget* shown = nullptr;
    switch (m_tab) {
    case Tab::projects: shown = projectsTab(); break;
    // The call comes first because it fills m_compareScroll on first use. The stack holds the
    // scroll area, not the tab itself, so that is the widget to raise; the report case works the
    // same way.
    case Tab::compare: compareTab(); shown = m_compareScroll; break;
    case Tab::report: reportTab(); shown = m_reportScroll; break;
    case Tab::library: shown = libraryTab(); break;
    }
    m_stack->setCurrentWidget(shown);
}

// Created on first request, whether from showTab or another caller, and owned by the stack from
// then on. Pages enter the stack in order of first use, so showTab selects them by widget and not
// by index.
ProjectsTab* ProjectsView::projectsTab()
{
    if (!m_projectsTab) {
        m_projectsTab = new ProjectsTab(*this);
        m_stack->addWidget(m_projectsTab);
    }
    return m_projectsTab;
}

CompareTab* ProjectsView::compareTab()
{
    if (!m_compareTab) {
        m_compareTab = new CompareTab(*this);
        m_compareScroll = scrolling(m_compareTab, 16);
        m_stack->addWidget(m_compareScroll);
    }
    return m_compareTab;
}

ReportTab* ProjectsView::reportTab()
{
    if (!m_reportTab) {
        m_reportTab = new ReportTab(*this);
        m_reportScroll = scrolling(m_reportTab, 16);
        m_stack->addWidget(m_reportScroll);
    }
    return m_reportTab;
}

LibraryTab* ProjectsView::libraryTab()
{
    if (!m_libraryTab) {
        m_libraryTab = new LibraryTab(*this);
        m_stack->addWidget(m_libraryTab);
    }
    return m_libraryTab;
}

// Shows the project store's message above the library's, and hides the line when neither has one
// so that it takes up no space.
void ProjectsView::updateMessageLine()
{
    QStringList lines;
    if (store().message()) lines << *store().message();
    if (library().message()) lines << *library().message();
    m_messageLine->setText(lines.join(QLatin1Char('\n')));
    m_messageLine->setVisible(!lines.isEmpty());
}

// ---- Sheets ------------------------------------------------------------------------

void ProjectsView::showNewProjectSheet()
{
    // A new project is saved from the current cycle, so without results the sheet does not open.
    if (!cycle().hasResults()) return;
    closeNewProjectSheet();
    const CycleInputs& inputs = cycle().inputs();
    m_newProjectSheet = new NewProjectSheet(
        QString::fromStdString(inputs.project), QString::fromStdString(inputs.customer),
        [this](const QString& name, const QString& customer) {
            store().newProject(name.isEmpty() ? QStringLiteral("Project") : name, customer, cycle());
            closeNewProjectSheet();
        },
        [this] { closeNewProjectSheet(); }, this);
    m_newProjectSheet->open();
}

// The usual caller is the sheet's own callback, so deletion waits for the event loop; deleting at
// once would destroy the object whose code is still running. The member is cleared before hiding,
// so a nested close returns early.
void ProjectsView::closeNewProjectSheet()
{
    if (!m_newProjectSheet) return;
    NewProjectSheet* sheet = m_newProjectSheet;
    m_newProjectSheet = nullptr;
    sheet->hide();
    sheet->deleteLater();
}

// Follows the same course as the new project sheet: it needs cycle results, replaces a sheet that
// is already open, and stores "Variant" when the name is left empty.
void ProjectsView::showNewVariantSheet()
{
    if (!cycle().hasResults()) return;
    closeNewVariantSheet();
    m_newVariantSheet = new NewVariantSheet(
        [this](const QString& name) {
            store().addVariant(name.isEmpty() ? QStringLiteral("Variant") : name, cycle());
            closeNewVariantSheet();
        },
        [this] { closeNewVariantSheet(); }, this);
    m_newVariantSheet->open();
}

void ProjectsView::closeNewVariantSheet()
{
    if (!m_newVariantSheet) return;
    NewVariantSheet* sheet = m_newVariantSheet;
    m_newVariantSheet = nullptr;
    sheet->hide();
    sheet->deleteLater();
}

// An open editor is always closed first, so passing another item replaces it and nullopt just
// closes it. The deferred deletion matters because both editor callbacks come back into this
// method while the editor is still running.
void ProjectsView::setEditing(const std::optional<LibraryItem>& item)
{
    if (m_libraryEditor) {
        LibraryEditor* editor = m_libraryEditor;
        m_libraryEditor = nullptr;
        editor->hide();
        editor->deleteLater();
    }
    m_editing = item;
    if (item) {
        m_libraryEditor = new LibraryEditor(
            *item,
            [this](const LibraryItem& edited) {
                // The item is stored before the editor is closed, so the library is already up to
                // date when editingChanged is emitted.
                library().upsert(edited);
                setEditing(std::nullopt);
            },
            [this] { setEditing(std::nullopt); }, this);
        m_libraryEditor->setWindowModality(Qt::WindowModal);
        m_libraryEditor->open();
    }
    emit editingChanged();
}

void ProjectsView::setSelectedItem(const std::optional<QUuid>& id)
{
    // Setting the same id again emits nothing, which stops listeners that write the selection back
    // from looping.
    if (id == m_selectedItem) return;
    m_selectedItem = id;
    emit selectedItemChanged();
}
