/*
 * Lists the projects beside a form for the selected one, with its variants and their revisions,
 * and keeps all of it in step with ProjectStore. The selections live in the store: a click or pick
 * calls a store setter, the store's signal comes back, and the handlers here redraw from the
 * store's state. Text typed in the form goes into the stored project at once, but reaches its file
 * only with a save. m_updating marks a redraw, so that signals the widgets emit meanwhile are not
 * taken for user input. updateDetail drives the variant row and the revision grid.
 */
#include "Kelvara/Projects/ProjectsTab.hpp"

#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/ProjectsText.hpp"
#include "Kelvara/Projects/ProjectsView.hpp"
#include "Kelvara/Projects/TwoLineItemDelegate.hpp"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Item data role holding a project's id. The same items also carry
// TwoLineItemDelegate::secondLineRole, so the two values must differ.
constexpr int idRole = Qt::UserRole + 1;

// The String fields of a project the detail form edits, in form order.
const std::array<QString, 5> fieldLabels{QStringLiteral("Project"), QStringLiteral("Customer"),
                                         QStringLiteral("Site"), QStringLiteral("Contact"),
                                         QStringLiteral("Notes")};

// Maps a row of fieldLabels to the member it edits, so both must keep the same order. Index 4, and
// whatever else is not 0 to 3, gives the notes. The reference points into the project passed in
// and lives no longer than it.
QString& projectField(Project& project, int field)
{
    switch (field) {
    case 0: return project.name;
    case 1: return project.customer;
    case 2: return project.site;
    case 3: return project.contact;
    default: return project.notes;
    }
}

// The result points into the store's own list, so it holds only until that list changes. Callers
// that go on to change or save projects take a copy first. An id that is not listed gives null,
// just like no id.
const Project* findProject(const ProjectStore& store, const std::optional<QUuid>& id)
{
    if (!id) return nullptr;
    for (const Project& project : store.projects()) {
        if (project.id == *id) return &project;
    }
    return nullptr;
}

// Plain text is forced because QLabel otherwise guesses the format: a project or note containing
// tags would be drawn as markup instead of as typed.
QLabel* plainLabel(const QString& text = QString())
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The button has no parent yet; the layout it is added to gives it one, and with that an owner.
QPushButton* smallButton(const QString& title, const QString& symbol = QString())
{
    auto* button = new QPushButton(title);
    if (!symbol.isEmpty()) button->setIcon(symbolIcon(symbol));
    applyTextStyle(button, TextStyle::callout);
    return button;
}

// Only the text colour changes, on a copy of the button's own palette. setColor without a colour
// group sets it for all groups, so the text is red when the button is disabled too.
void makeDestructive(QPushButton* button)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0xC6, 0x28, 0x28));
    button->setPalette(palette);
}

// A titled box: the title in the headline font above a framed panel.
QWidget* titledBox(QLabel*& title, QVBoxLayout*& content)
{
    // The title label and the inner layout go back through the two reference parameters for the
    // caller to fill. Both belong to the returned box, which the caller must place in a layout of
    // its own.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    title = plainLabel();
    applyTextStyle(title, TextStyle::headline);
    layout->addWidget(title);
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    content = new QVBoxLayout(frame);
    content->setContentsMargins(12, 10, 12, 10);
    content->setSpacing(8);
    layout->addWidget(frame);
    return box;
}

} // namespace

ProjectsTab::ProjectsTab(ProjectsView& page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // ---- Project column ----
    auto* column = new QWidget;
    column->setFixedWidth(280);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(12, 12, 12, 12);
    columnLayout->setSpacing(8);
    auto* topButtons = new QHBoxLayout;
    m_newProject = smallButton(QStringLiteral("New project…"), QStringLiteral("plus"));
    m_import = smallButton(QStringLiteral("Import…"), QStringLiteral("square.and.arrow.down"));
    topButtons->addWidget(m_newProject);
    topButtons->addWidget(m_import);
    topButtons->addStretch(1);
    columnLayout->addLayout(topButtons);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("projectList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list may then measure one row and use that height for all, which holds as long as the
    // delegate draws all rows equally high.
    m_list->setUniformItemSizes(true);
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    m_list->setItemDelegate(new TwoLineItemDelegate(1, 2, m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnLayout->addWidget(m_list, 1);
    m_folder = smallButton(QStringLiteral("Show folder in file manager"), QStringLiteral("folder"));
    m_backup = smallButton(QStringLiteral("Back Up All…"), QStringLiteral("externaldrive"));
    // Each button gets a row of its own with a stretch after it, so it keeps its natural width
    // instead of filling the column.
    for (QPushButton* button : {m_folder, m_backup}) {
        auto* line = new QHBoxLayout;
        line->addWidget(button);
        line->addStretch(1);
        columnLayout->addLayout(line);
    }
    row->addWidget(column);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: palette(mid);"));
    row->addWidget(divider);

    // ---- Detail pane ----
    auto* scroll = new QScrollArea;
    // Lets the pane follow the width of the viewport, so the form's stretching column and the
    // wrapped description adapt to the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* pane = new QWidget;
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(pane);
    row->addWidget(scroll, 1);

    // The placeholder and m_detail share the pane's layout; updateDetail shows one and hides the
    // other.
    m_placeholder = new QWidget;
    auto* placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->setContentsMargins(40, 60, 40, 20);
    placeholderLayout->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(symbolIcon(QStringLiteral("folder")).pixmap(40, 40));
    icon->setAlignment(Qt::AlignHCenter);
    placeholderLayout->addWidget(icon);
    m_placeholderTitle = plainLabel(QStringLiteral("No project selected"));
    applyTextStyle(m_placeholderTitle, TextStyle::title2, QFont::Bold);
    m_placeholderTitle->setAlignment(Qt::AlignHCenter);
    placeholderLayout->addWidget(m_placeholderTitle);
    auto* description = plainLabel(QStringLiteral(
        "Solve a cycle, then press New project to save it with its customer. Each project holds variants, and "
        "each variant keeps numbered revisions."));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    applySecondaryForeground(description);
    placeholderLayout->addWidget(description);
    placeholderLayout->addStretch(1);
    paneLayout->addWidget(m_placeholder);

    m_detail = new QWidget;
    auto* detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(16, 16, 16, 16);
    detailLayout->setSpacing(14);
    paneLayout->addWidget(m_detail);

    // Project box.
    QVBoxLayout* boxContent = nullptr;
    detailLayout->addWidget(titledBox(m_boxTitle, boxContent));
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    // Rows 0 to 3 are single-line edits kept in m_fields under the same index that projectField
    // uses; row 4 is the notes editor, with its label aligned to the top because the editor is
    // taller than a line.
    for (int i = 0; i < 5; ++i) {
        form->addWidget(plainLabel(fieldLabels[i]), i, 0, i == 4 ? Qt::AlignTop : Qt::Alignment());
        if (i < 4) {
            auto* edit = new QLineEdit;
            edit->setPlaceholderText(fieldLabels[i]);
            m_fields[i] = edit;
            form->addWidget(edit, i, 1);
            // textEdited reports typing only, not setText, so filling the form in updateDetail
            // does not come back here as an edit. The index is captured by value because the loop
            // variable is gone when the signal arrives.
            connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) { writeField(i, text); });
        } else {
            m_notes = new QPlainTextEdit;
            m_notes->setPlaceholderText(fieldLabels[i]);
            // Tab moves on to the next control, as in the line edits, instead of entering a tab
            // character.
            m_notes->setTabChangesFocus(true);
            const int line = QFontMetrics(m_notes->font()).lineSpacing();
            // Height that is not text: the widget's frame and the document's margin, on both
            // sides. With a frame of 1, a margin of 4 and a line spacing of 16 this is 10, so two
            // lines need 42 pixels and five need 90.
            const int frame = 2 * (m_notes->frameWidth() + static_cast<int>(m_notes->document()->documentMargin()));
            m_notes->setFixedHeight(2 * line + frame);
            form->addWidget(m_notes, i, 1);
            connect(m_notes, &QPlainTextEdit::textChanged, this, [this, line, frame] {
                // Grows with its text from two to five lines.
                const int lines = std::clamp(m_notes->document()->lineCount(), 2, 5);
                m_notes->setFixedHeight(lines * line + frame);
                // QPlainTextEdit has no signal for typing alone, so text set by updateDetail
                // arrives here too. It must still adjust the height, but must not be written back
                // as an edit.
                if (!m_updating) writeField(4, m_notes->toPlainText());
            });
        }
    }
    form->setColumnStretch(1, 1);
    boxContent->addLayout(form);
    auto* boxButtons = new QHBoxLayout;
    m_saveDetails = smallButton(QStringLiteral("Save details"));
    m_export = smallButton(QStringLiteral("Export…"));
    m_deleteProject = smallButton(QStringLiteral("Delete project"));
    makeDestructive(m_deleteProject);
    boxButtons->addWidget(m_saveDetails);
    boxButtons->addWidget(m_export);
    boxButtons->addStretch(1);
    boxButtons->addWidget(m_deleteProject);
    boxContent->addLayout(boxButtons);

    // Variant row.
    auto* variantRow = new QHBoxLayout;
    variantRow->addWidget(plainLabel(QStringLiteral("Variant")));
    m_variantPicker = new QComboBox;
    m_variantPicker->setMaximumWidth(320);
    m_variantPicker->setMinimumWidth(180);
    m_variantPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    variantRow->addWidget(m_variantPicker);
    m_newVariant = new QPushButton(QStringLiteral("New variant…"));
    m_deleteVariant = new QPushButton(QStringLiteral("Delete variant"));
    makeDestructive(m_deleteVariant);
    variantRow->addWidget(m_newVariant);
    variantRow->addWidget(m_deleteVariant);
    variantRow->addStretch(1);
    detailLayout->addLayout(variantRow);

    // Revision box.
    QVBoxLayout* revisionContent = nullptr;
    m_revisionBox = titledBox(m_revisionTitle, revisionContent);
    auto* noteRow = new QHBoxLayout;
    m_revisionNote = new QLineEdit;
    m_revisionNote->setPlaceholderText(QStringLiteral("Revision note (what changed)"));
    m_saveRevision = new QPushButton(QStringLiteral("Save current cycle as new revision"));
    noteRow->addWidget(m_revisionNote, 1);
    noteRow->addWidget(m_saveRevision);
    revisionContent->addLayout(noteRow);
    m_revisionGrid = new QWidget;
    m_revisionLayout = new QGridLayout(m_revisionGrid);
    m_revisionLayout->setContentsMargins(0, 0, 0, 0);
    m_revisionLayout->setHorizontalSpacing(14);
    m_revisionLayout->setVerticalSpacing(4);
    revisionContent->addWidget(m_revisionGrid);
    detailLayout->addWidget(m_revisionBox);
    detailLayout->addStretch(1);

    ProjectStore& store = m_page.store();
    connect(m_newProject, &QPushButton::clicked, this, [this] { m_page.showNewProjectSheet(); });
    connect(m_import, &QPushButton::clicked, &store, &ProjectStore::importProjects);
    connect(m_folder, &QPushButton::clicked, &store, &ProjectStore::revealFolder);
    connect(m_backup, &QPushButton::clicked, &store, &ProjectStore::backupAll);
    connect(m_saveDetails, &QPushButton::clicked, this, &ProjectsTab::saveDetails);
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (const Project* project = findProject(m_page.store(), m_page.store().selectedProjectID())) {
            // exportProject asks for a file before it writes; the copy stays valid even if the
            // list changes while the panel is open.
            const Project copy = *project;
            m_page.store().exportProject(copy);
        }
    });
    connect(m_deleteProject, &QPushButton::clicked, this, [this] {
        if (const Project* project = findProject(m_page.store(), m_page.store().selectedProjectID())) {
            const Project copy = *project;
            m_page.store().deleteProject(copy);
        }
    });
    connect(m_newVariant, &QPushButton::clicked, this, [this] { m_page.showNewVariantSheet(); });
    connect(m_deleteVariant, &QPushButton::clicked, this, &ProjectsTab::deleteVariant);
    connect(m_saveRevision, &QPushButton::clicked, this, &ProjectsTab::saveRevision);
    // Return in the note field follows the button's state, so it does nothing while there are no
    // results to save.
    connect(m_revisionNote, &QLineEdit::returnPressed, this, [this] {
        if (m_saveRevision->isEnabled()) saveRevision();
    });
    // Refilling the picker emits this signal as well, and an empty picker reports -1; neither is a
    // choice of the user.
    connect(m_variantPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating || index < 0) return;
        m_page.store().setSelectedVariantID(m_variantPicker->itemData(index).toUuid());
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ProjectsTab::listSelectionChanged);

    connect(&store, &ProjectStore::projectsChanged, this, [this] {
        rebuildList();
        updateDetail();
    });
    // A new selection only moves the highlight. The items stay in place, so the list is not
    // emptied and refilled for each click.
    connect(&store, &ProjectStore::selectedProjectIDChanged, this, [this] {
        selectionChanged();
        updateDetail();
    });
    connect(&store, &ProjectStore::selectedVariantIDChanged, this, &ProjectsTab::updateDetail);
    connect(&store, &ProjectStore::loadedRevisionIDChanged, this, &ProjectsTab::updateDetail);
    // New or lost results affect only which buttons can be used, so the list and the detail pane
    // are left alone.
    connect(&m_page.cycle(), &CycleModel::resultsChanged, this, &ProjectsTab::updateCycleButtons);

    // The signals connected above report later changes only, so the state the store and the cycle
    // page already have is drawn here once.
    rebuildList();
    updateDetail();
    updateCycleButtons();
}

// Finds a line edit by its exact label. "Notes" gives null, because that editor is not a QLineEdit
// and has no place in m_fields.
QLineEdit* ProjectsTab::field(const QString& label) const
{
    for (int i = 0; i < 4; ++i) {
        if (fieldLabels[i] == label) return m_fields[i];
    }
    return nullptr;
}

void ProjectsTab::rebuildList()
{
    // Clearing and reselecting make the list emit its selection signal; the flag keeps
    // listSelectionChanged from passing that on to the store.
    m_updating = true;
    const std::optional<QUuid> selected = m_page.store().selectedProjectID();
    m_list->clear();
    for (const Project& project : m_page.store().projects()) {
        auto* item = new QListWidgetItem(ProjectsText::projectTitle(project));
        item->setData(TwoLineItemDelegate::secondLineRole, ProjectsText::projectSubtitle(project));
        item->setData(idRole, project.id);
        m_list->addItem(item);
        // When the selected id is not among the projects, the new list simply has no highlighted
        // row.
        if (selected && project.id == *selected) item->setSelected(true);
    }
    m_updating = false;
}

void ProjectsTab::selectionChanged()
{
    m_updating = true;
    const std::optional<QUuid> selected = m_page.store().selectedProjectID();
    // Goes through all rows so that the old highlight is removed as well as the new one set. The
    // chosen row is scrolled into view, since the selection may have been changed from outside the
    // list.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const bool on = selected && item->data(idRole).toUuid() == *selected;
        item->setSelected(on);
        if (on) m_list->scrollToItem(item);
    }
    m_updating = false;
}

void ProjectsTab::listSelectionChanged()
{
    if (m_updating) return;
    const QList<QListWidgetItem*> items = m_list->selectedItems();
    // An emptied selection is not passed on: the store keeps its selected project.
    if (items.isEmpty()) return;
    m_page.store().setSelectedProjectID(items.first()->data(idRole).toUuid());
}

void ProjectsTab::writeField(int field, const QString& text)
{
    if (m_updating) return;
    const std::optional<QUuid> id = m_page.store().selectedProjectID();
    if (!id) return;
    // The lambda refers to local variables, so it must run before editProject returns, which the
    // store's synchronous operations provide. Only the project in memory changes here; saveDetails
    // or another save writes it to disk.
    m_page.store().editProject(*id, [&](Project& project) { projectField(project, field) = text; });
}

void ProjectsTab::updateDetail()
{
    const Project* project = findProject(m_page.store(), m_page.store().selectedProjectID());
    m_placeholder->setVisible(!project);
    m_detail->setVisible(project);
    if (!project) return;

    m_updating = true;
    m_boxTitle->setText(ProjectsText::projectTitle(*project));
    // projectField needs a project it may change, while the store hands out constant ones; the
    // copy is only read.
    Project copy = *project;
    for (int i = 0; i < 4; ++i) {
        const QString& text = projectField(copy, i);
        // Equal text is left alone because setText moves the cursor to the end. Without the test,
        // a redraw set off while the user types in the middle of a field would throw the cursor
        // out of place.
        if (m_fields[i]->text() != text) m_fields[i]->setText(text);
    }
    if (m_notes->toPlainText() != project->notes) m_notes->setPlainText(project->notes);
    // The flag is a plain bool, not a counter. updateVariantRow sets and clears it for itself, so
    // it is cleared here rather than held across that call, which would end it early.
    m_updating = false;
    updateVariantRow(*project);
    updateRevisions(*project);
}

void ProjectsTab::updateVariantRow(const Project& project)
{
    const std::optional<QUuid> selected = m_page.store().selectedVariantID();
    // Adding the first item to an empty picker makes it current and emits its index. Unguarded,
    // each redraw would select the project's first variant in the store.
    m_updating = true;
    m_variantPicker->clear();
    int current = -1;
    for (const ProjectVariant& variant : project.variants) {
        if (selected && variant.id == *selected) current = m_variantPicker->count();
        m_variantPicker->addItem(variant.name, variant.id);
    }
    // Stays -1, an empty picker, when the selected variant does not belong to this project.
    m_variantPicker->setCurrentIndex(current);
    m_updating = false;
    // Offered only for a selected variant that is not the project's last one, so this page leaves
    // each project at least one variant.
    m_deleteVariant->setVisible(current >= 0 && project.variants.size() >= 2);
}

void ProjectsTab::updateRevisions(const Project& project)
{
    const std::optional<QUuid> selected = m_page.store().selectedVariantID();
    const ProjectVariant* variant = nullptr;
    for (const ProjectVariant& candidate : project.variants) {
        if (selected && candidate.id == *selected) variant = &candidate;
    }
    m_revisionBox->setVisible(variant);
    if (!variant) return;
    // Set before the early return below, because the variant's name is not part of the key: a
    // rename must show even when the grid is kept.
    m_revisionTitle->setText(QStringLiteral("Revisions of “") + variant->name + QStringLiteral("”"));

    const std::optional<QUuid> loaded = m_page.store().loadedRevisionID();
    // Everything the grid shows, joined into one string, so that a redraw with nothing new keeps
    // the existing cells. For a variant A with revision L loaded and one revision R, number 2,
    // note "x", without a summary, it reads A, L, R, 2, x, the date and "-". Of a summary only its
    // presence counts, not its figures. A new column whose content can change must be added here,
    // or its changes will not appear.
    QString key = uuidText(variant->id) + (loaded ? uuidText(*loaded) : QString());
    for (const ProjectRevision& revision : variant->revisions) {
        key += uuidText(revision.id) + QString::number(revision.number) + revision.note
               + revision.date.toString(Qt::ISODateWithMs) + (revision.summary ? u'S' : u'-');
    }
    if (key == m_revisionKey) return;
    m_revisionKey = key;

    // A "Load" button of the old grid may be the one being clicked: the old
    // cells go once the click is over.
    while (QLayoutItem* item = m_revisionLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater acts only once control is back in the event loop. Until then the old
            // cell would lie visibly under the new ones, so it is hidden at once.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt passes the layout item to the caller. Deleting it does not delete the widget it
        // held.
        delete item;
    }
    const QFont callout = textFont(TextStyle::callout);
    const QFont bold = textFont(TextStyle::callout, QFont::Bold);
    const QStringList headers{QStringLiteral("Rev"),          QStringLiteral("Date"),
                              QStringLiteral("Note"),         QStringLiteral("Net electric"),
                              QStringLiteral("Efficiency"),   QStringLiteral("Layout"),
                              QString(),                      QString()};
    // The last two headers are blank: they stand over the "Load" buttons and the "loaded" mark.
    for (int c = 0; c < headers.size(); ++c) {
        QLabel* header = plainLabel(headers[c]);
        header->setFont(bold);
        m_revisionLayout->addWidget(header, 0, c);
    }
    int row = 1;
    for (const ProjectRevision& revision : variant->revisions) {
        // Absent when the revision was taken without results for its inputs; the last three text
        // columns then show ProjectsText::missing.
        const std::optional<RevisionSummary>& summary = revision.summary;
        const QStringList cells{
            QString::number(revision.number),
            ProjectsText::revisionDate(revision.date),
            revision.note,
            summary ? ProjectsText::fixed(summary->W_electricNet, 1e-3, 1, QStringLiteral(" kW"))
                    : ProjectsText::missing,
            summary ? ProjectsText::fixed(summary->efficiency, 100, 2, QStringLiteral(" %")) : ProjectsText::missing,
            summary ? summary->layout : ProjectsText::missing,
        };
        for (int c = 0; c < cells.size(); ++c) {
            // The shortened text is a copy, and the comparison with cells[c] below decides on the
            // tool tip. A note of two short lines fits the width but still gets one, because its
            // line break was replaced.
            QString text = cells[c];
            if (c == 2) {
                // One line, cut with "…"; the whole note in the tool tip.
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                text = QFontMetrics(callout).elidedText(text, Qt::ElideRight, 320);
            }
            QLabel* cell = plainLabel(text);
            cell->setFont(callout);
            // Tool tips read markup: the note goes in escaped, so it shows as typed.
            if (c == 2 && text != cells[c])
                cell->setToolTip(QStringLiteral("<qt>") + cells[c].toHtmlEscaped() + QStringLiteral("</qt>"));
            m_revisionLayout->addWidget(cell, row, c);
        }
        auto* load = smallButton(QStringLiteral("Load"));
        load->setObjectName(QStringLiteral("loadRevision"));
        // Captured by value, since the store's list may have changed by the time the button is
        // clicked.
        const ProjectRevision copy = revision;
        connect(load, &QPushButton::clicked, this, [this, copy] {
            m_page.cycle().loadRevision(copy);
            // The store's signal for this leads back into updateRevisions. The loaded id is part
            // of the key, so the grid, including the button now being clicked, is replaced before
            // this handler ends. The deferred deletion above keeps the button and the captured
            // copy alive until then.
            m_page.store().setLoadedRevisionID(copy.id);
            m_page.goToCycle();
        });
        m_revisionLayout->addWidget(load, row, 6);
        QLabel* mark = plainLabel(loaded && *loaded == revision.id ? QStringLiteral("loaded") : QString());
        applyTextStyle(mark, TextStyle::caption);
        QPalette palette = mark->palette();
        palette.setColor(QPalette::WindowText, QColor(0x2E, 0x7D, 0x32));
        mark->setPalette(palette);
        m_revisionLayout->addWidget(mark, row, 7);
        ++row;
    }
    // Column 8 holds no cell. It takes up the spare width, so the eight real columns stay together
    // at the left.
    m_revisionLayout->setColumnStretch(8, 1);
}

// New projects, variants and revisions are snapshots of the cycle page, so all three buttons need
// a solved cycle.
void ProjectsTab::updateCycleButtons()
{
    const bool solved = m_page.cycle().hasResults();
    m_newProject->setEnabled(solved);
    m_newProject->setToolTip(solved ? QStringLiteral("Save the current cycle as a new project")
                                    : QStringLiteral("Solve a cycle first"));
    m_newVariant->setEnabled(solved);
    m_saveRevision->setEnabled(solved);
}

// Returns the grid as displayed, the header row first and eight texts a row. Buttons give their
// title, and a long note comes back shortened.
QList<QStringList> ProjectsTab::revisionRows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < m_revisionLayout->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 8; ++c) {
            QLayoutItem* item = m_revisionLayout->itemAtPosition(r, c);
            QWidget* widget = item ? item->widget() : nullptr;
            if (auto* label = qobject_cast<QLabel*>(widget)) cells << label->text();
            else if (auto* button = qobject_cast<QPushButton*>(widget)) cells << button->text();
            else cells << QString();
        }
        // A QGridLayout does not lose rows when its items are taken out. After going from five
        // revisions to two, rowCount is still 6, and rows 3 to 5 are skipped here because they
        // have no first cell.
        if (m_revisionLayout->itemAtPosition(r, 0)) rows << cells;
    }
    return rows;
}

// Counts revisions from 0, so the header is skipped by adding 1: row 0 is the button in grid row
// 1. A row outside the grid gives null, and so does -1, where the cast rejects the header's label.
QPushButton* ProjectsTab::loadButton(int row) const
{
    QLayoutItem* item = m_revisionLayout->itemAtPosition(row + 1, 6);
    return item ? qobject_cast<QPushButton*>(item->widget()) : nullptr;
}

void ProjectsTab::saveDetails()
{
    ProjectStore& store = m_page.store();
    const Project* project = findProject(store, store.selectedProjectID());
    if (!project) return;
    // save replaces the listed project with this id, which is the very element the pointer refers
    // to, so it is given a copy. The form's texts are already in it, written by writeField as they
    // were typed.
    const Project copy = *project;
    // On failure the store's own message with the reason is left standing.
    if (store.save(copy)) store.setMessage(QStringLiteral("Saved."));
}

void ProjectsTab::deleteVariant()
{
    ProjectStore& store = m_page.store();
    // A copy, not a pointer into the store, so the variant asked about is the one deleted even if
    // the selection changes while the question is open.
    const std::optional<ProjectVariant> variant = store.selectedVariant();
    if (!variant) return;
    const qsizetype count = variant->revisions.size();
    // Both texts go in with one call to arg, which replaces them in a single pass. With two
    // chained calls, a variant named "A %2" would have the revision count inserted into its name.
    // A count of 0 reads "0 revisions".
    const QString question = QStringLiteral("Delete the variant “%1” with its %2?")
                                 .arg(variant->name,
                                      count == 1 ? QStringLiteral("1 revision") : QStringLiteral("%1 revisions").arg(count));
    if (!ProjectsView::confirm(this, question, QStringLiteral("Nothing brings a deleted variant back.")))
        return;
    store.deleteVariant(variant->id);
}

void ProjectsTab::saveRevision()
{
    // Checked here as well as through the disabled button, so a call from elsewhere cannot store a
    // revision without results.
    if (!m_page.cycle().hasResults()) return;
    const QString typed = m_revisionNote->text();
    // Only an empty note is replaced by "Updated"; spaces count as typed text.
    m_page.store().addRevision(typed.isEmpty() ? QStringLiteral("Updated") : typed, m_page.cycle());
    // Emptied so that the next revision does not silently carry the same note.
    m_revisionNote->clear();
}
