/*
 * Builds the dialog for one product and writes each edit straight into m_item, so that Save only
 * has to hand that copy over. A table of member pointers drives the text rows; the rating rows are
 * torn down and rebuilt whenever a rating is added or removed. The preset editor exists only while
 * m_item.preset has a value and reaches it through a callback, so setHasPreset creates the value
 * before the editor and deletes the editor before the value. The save and cancel functions may be
 * empty and are then skipped.
 */
#include "Kelvara/Projects/LibraryEditor.hpp"

#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Projects/PresetEditor.hpp"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QLabel* headline(const QString& text)
{
    auto* label = new QLabel(text);
    applyTextStyle(label, TextStyle::headline);
    return label;
}

// The description grows with its text from three to eight lines.
void fitDescription(QPlainTextEdit* field)
{
    const int lineHeight = QFontMetrics(field->font()).lineSpacing();
    // A plain text document gives its height in lines, not pixels, so it can be clamped as it is:
    // 1 line gives 3, 5 give 5 and 12 give 8, beyond which the field scrolls.
    const int lines = std::clamp(int(field->document()->size().height()), 3, 8);
    // Frame and document margin occur at top and bottom alike; without them the last line would be
    // cut off.
    const int frame = 2 * field->frameWidth() + int(2 * field->document()->documentMargin());
    field->setFixedHeight(lines * lineHeight + frame);
}

} // namespace

LibraryEditor::LibraryEditor(const LibraryItem& item, std::function<void(const LibraryItem&)> save,
                             std::function<void()> cancel, QWidget* parent)
    : QDialog(parent)
    , m_item(item)
    , m_save(std::move(save))
    , m_cancel(std::move(cancel))
{
    setWindowTitle(QStringLiteral("Product"));
    setFixedWidth(700);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignTop);

    column->addWidget(headline(QStringLiteral("Product")));

    // ---- Texts --------------------------------------------------------------
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    struct TextRow {
        const char* label;
        const char* placeholder;
        // The text of the item that the row edits, which lets one loop build all the rows.
        QString LibraryItem::*field;
    };
    const TextRow rows[] = {
        {"Name", "Name", &LibraryItem::name},
        {"Family", "Family", &LibraryItem::family},
        {"Kind", "Kind", &LibraryItem::kind},
        {"Status", "Status", &LibraryItem::status},
        {"Offered as", "Offered", &LibraryItem::offered},
        {"Description", "Description", &LibraryItem::description},
        {"Source", "Source document", &LibraryItem::source},
    };
    int line = 0;
    for (const TextRow& row : rows) {
        const QString label = QString::fromUtf8(row.label);
        auto* title = new QLabel(label);
        grid->addWidget(title, line, 0, Qt::AlignLeft | Qt::AlignTop);
        // Copied out of the row because the handler below outlives this local table.
        const auto fieldPointer = row.field;
        if (row.field == &LibraryItem::description) {
            m_description = new QPlainTextEdit(m_item.description);
            m_description->setPlaceholderText(QString::fromUtf8(row.placeholder));
            m_description->setAccessibleName(label);
            // Otherwise Tab would be typed into the text instead of moving on to the next field.
            m_description->setTabChangesFocus(true);
            fitDescription(m_description);
            connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
                m_item.description = m_description->toPlainText();
                fitDescription(m_description);
            });
            grid->addWidget(m_description, line, 1);
        } else {
            auto* field = new QLineEdit(m_item.*fieldPointer);
            field->setPlaceholderText(QString::fromUtf8(row.placeholder));
            field->setAccessibleName(label);
            // textEdited reports typing by the user, not setText. Save does not read the fields
            // again, so an edit that missed this handler would be lost.
            connect(field, &QLineEdit::textEdited, this, [this, fieldPointer](const QString& text) {
                m_item.*fieldPointer = text;
            });
            grid->addWidget(field, line, 1);
            // Filed under the visible label, so textField finds this row by "Offered as", not by
            // the placeholder "Offered".
            m_textFields.emplace_back(label, field);
        }
        ++line;
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    // ---- Ratings --------------------------------------------------------------
    column->addWidget(headline(QStringLiteral("Ratings")));
    auto* scroll = new QScrollArea;
    scroll->setFixedHeight(160);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ratingsBox = new QWidget;
    m_ratingsLayout = new QVBoxLayout(m_ratingsBox);
    m_ratingsLayout->setContentsMargins(0, 0, 4, 0);
    m_ratingsLayout->setSpacing(4);
    m_ratingsLayout->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_ratingsBox);
    column->addWidget(scroll);

    m_addRating = new QPushButton(symbolIcon(QStringLiteral("plus")), QStringLiteral("Add rating"));
    applyTextStyle(m_addRating, TextStyle::footnote);
    // A push button in a dialog takes Return while it has the focus unless this is off; Return is
    // to stay with Save.
    m_addRating->setAutoDefault(false);
    connect(m_addRating, &QPushButton::clicked, this, [this] {
        // The row's handlers find their rating by its id, so a new one needs its own id even while
        // both texts are empty.
        m_item.ratings.push_back({QUuid::createUuid(), QString(), QString()});
        rebuildRatings();
    });
    column->addWidget(m_addRating, 0, Qt::AlignLeft);

    // ---- Starting point ------------------------------------------------------
    auto* presetHeader = new QHBoxLayout;
    presetHeader->addWidget(headline(QStringLiteral("Cycle starting point")));
    presetHeader->addStretch(1);
    m_presetSwitch = new QCheckBox;
    m_presetSwitch->setAccessibleName(QStringLiteral("Has a cycle starting point"));
    // Set before the signal is connected: toggled would otherwise run setHasPreset while
    // m_presetSlot is still null.
    m_presetSwitch->setChecked(m_item.preset.has_value());
    connect(m_presetSwitch, &QCheckBox::toggled, this, &LibraryEditor::setHasPreset);
    presetHeader->addWidget(m_presetSwitch);
    column->addLayout(presetHeader);
    m_presetSlot = new QVBoxLayout;
    m_presetSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_presetSlot);

    // ---- Buttons ----------------------------------------------------------------
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &LibraryEditor::reject);
    buttons->addWidget(m_cancelButton);
    m_saveButton = new QPushButton(QStringLiteral("Save"));
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        // A number still being typed counts, as it would on leaving its field.
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        // Called before accept, so the receiver gets the copy while the dialog is still open.
        if (m_save) m_save(m_item);
        accept();
    });
    buttons->addWidget(m_saveButton);
    column->addLayout(buttons);

    rebuildRatings();
    // The switch was set before its signal was connected, so a preset that came with the item
    // needs this call to get its editor.
    if (m_item.preset) setHasPreset(true);
}

QLineEdit* LibraryEditor::textField(const QString& label) const
{
    for (const auto& [name, field] : m_textFields) {
        if (name == label) return field;
    }
    return nullptr;
}

void LibraryEditor::reject()
{
    // Escape, the Cancel button and closing the window all arrive here, so m_cancel needs no
    // second call elsewhere. Save ends in accept and does not pass through.
    if (m_cancel) m_cancel();
    QDialog::reject();
}

void LibraryEditor::rebuildRatings()
{
    // takeAt hands over the layout item, which is deleted here. The row widget goes later, because
    // a click on its own remove button may have led here and the button must outlive its handler.
    while (QLayoutItem* child = m_ratingsLayout->takeAt(0)) {
        if (child->widget()) child->widget()->deleteLater();
        delete child;
    }
    // These pointers lead to the rows that are about to go.
    m_ratingRows.clear();
    for (const LibraryRating& rating : m_item.ratings) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // The handlers keep the id, not a reference or an index, because adding or removing
        // ratings can move the others in the list.
        const QUuid id = rating.id;

        auto* label = new QLineEdit(rating.label);
        label->setPlaceholderText(QStringLiteral("Label"));
        label->setFixedWidth(180);
        // Typing changes the item without a rebuild, so the field keeps its focus and cursor.
        connect(label, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            for (LibraryRating& r : m_item.ratings) {
                if (r.id == id) r.label = text;
            }
        });
        auto* value = new QLineEdit(rating.value);
        value->setPlaceholderText(QStringLiteral("Value"));
        connect(value, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            for (LibraryRating& r : m_item.ratings) {
                if (r.id == id) r.value = text;
            }
        });
        auto* remove = new QPushButton(symbolIcon(QStringLiteral("minus.circle")), QString());
        remove->setFlat(true);
        remove->setAutoDefault(false);
        remove->setAccessibleName(QStringLiteral("Remove rating"));
        remove->setToolTip(QStringLiteral("Remove rating"));
        connect(remove, &QPushButton::clicked, this, [this, id] {
            m_item.ratings.removeIf([&](const LibraryRating& r) { return r.id == id; });
            rebuildRatings();
        });

        layout->addWidget(label);
        layout->addWidget(value, 1);
        layout->addWidget(remove);
        m_ratingsLayout->addWidget(row);
        m_ratingRows.push_back({id, label, value, remove});
    }
}

void LibraryEditor::setHasPreset(bool on)
{
    if (on) {
        // A preset that is already there keeps its values. It has to exist before the editor is
        // made and refreshed, since the editor's callback dereferences it on each call.
        if (!m_item.preset) m_item.preset = CyclePreset{};
        if (!m_presetEditor) {
            m_presetEditor = new PresetEditor([this]() -> CyclePreset& { return *m_item.preset; });
            m_presetSlot->addWidget(m_presetEditor);
        }
        m_presetEditor->refresh();
    } else {
        // Off loses the values: on again starts from the defaults.
        delete m_presetEditor;
        // Null makes the next switch-on build a new editor.
        m_presetEditor = nullptr;
        // Comes after the editor is gone: a living editor could still ask its callback for the
        // value.
        m_item.preset.reset();
    }
    // Keeps the box in step when the call did not come from it, without toggled running this
    // method a second time.
    const QSignalBlocker blocker(m_presetSwitch);
    m_presetSwitch->setChecked(on);
}
