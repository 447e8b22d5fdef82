/*
 * Shows the library as a list grouped by family beside a pane with the selected product's data and
 * actions. The selection belongs to the page and the entries to the store; the tab rebuilds its
 * list and pane from them when either one signals. A click on a row or an action therefore changes
 * the page or the store, and the display follows from the signal. Entries are looked up by id on
 * each use, and where two share an id the first in allItems order counts.
 */
#include "Kelvara/Projects/LibraryTab.hpp"

#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Projects/ComponentLibraryStore.hpp"
#include "Kelvara/Projects/ProjectsText.hpp"
#include "Kelvara/Projects/ProjectsView.hpp"
#include "Kelvara/Projects/TwoLineItemDelegate.hpp"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>

namespace LibraryView {

QStringList families(const QList<LibraryItem>& items)
{
    struct Family {
        QString text;
        QList<uint> key;
    };
    std::vector<Family> found;
    // Families are told apart by exact spelling, the same test that rebuildList uses to fill the
    // sections. If one test were looser than the other, an entry could be listed twice or not at
    // all.
    for (const LibraryItem& item : items) {
        const bool known = std::any_of(found.begin(), found.end(), [&](const Family& f) { return f.text == item.family; });
        // The sort key is normalised once, here: "é" as one character or as e with a combining
        // accent gives the same key, so both spellings sort side by side.
        if (!known) found.push_back({item.family, item.family.normalized(QString::NormalizationForm_C).toUcs4()});
    }
    std::stable_sort(found.begin(), found.end(), [](const Family& a, const Family& b) {
        // The order goes by code point, not by language: "Zeta" comes before "alpha", since Z is
        // 90 and a is 97. Comparing QStrings directly would go by UTF-16 units, which puts
        // characters above U+FFFF before some lower ones.
        if (a.key != b.key) return a.key < b.key;
        return a.text.toUcs4() < b.text.toUcs4();  // canonically equal spellings in a fixed order
    });
    QStringList result;
    for (const Family& family : found) result << family.text;
    return result;
}

QString startingPointLine(const CyclePreset& p)
{
    // The divisors turn pascals, kelvins and watts into display units: 8000000 shows as 80 bar,
    // 873.15 as 600 °C and a loss of 2500 as 2.5 kW. Efficiencies are percentages already. An
    // absent loss or auxiliary load counts as 0 and an absent efficiency as 100, the values that
    // take nothing away.
    return QString::fromStdString(fmt::format(
        "Starting point: {:.0f} bar, {:.0f} °C turbine inlet, η expander {:.1f} % / compressor {:.1f} %; "
        "drivetrain: mechanical losses {:.1f} kW, gear {:.1f} %, generator {:.1f} %, electronics {:.1f} %, "
        "auxiliary {:.1f} kW.",
        p.maxPressure / 100000, p.turbineInlet - 273.15, p.expanderEfficiency, p.compressorEfficiency,
        p.mechanicalLoss.value_or(0) / 1000, p.gearEfficiency.value_or(100), p.generatorEfficiency,
        p.electronicsEfficiency.value_or(100), p.auxiliary.value_or(0) / 1000));
}

LibraryItem duplicate(const LibraryItem& item)
{
    LibraryItem copy = item;
    // With the old id, upsert would take the copy for its source and replace an own entry instead
    // of adding one.
    copy.id = QUuid::createUuid();
    copy.name += QStringLiteral(" copy");
    copy.builtIn = false;
    return copy;
}

} // namespace LibraryView

namespace {

// Product rows carry their entry's id under this role. Section rows have none, which is what the
// selection handler tests.
constexpr int idRole = Qt::UserRole + 1;

QLabel* plainLabel(const QString& text, TextStyle style = TextStyle::body, bool secondary = false)
{
    auto* label = new QLabel(text);
    // Product texts can be typed by the user; left to guess, Qt could read a "<b>" in them as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(label, style);
    if (secondary) applySecondaryForeground(label);
    return label;
}

QWidget* iconLabel(const QString& symbol, const QString& text)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new QLabel;
    icon->setPixmap(symbolIcon(symbol).pixmap(14, 14));
    row->addWidget(icon);
    auto* label = plainLabel(text, TextStyle::callout);
    // Undoes the wrapping that plainLabel sets, so the text stays on one line beside its icon.
    label->setWordWrap(false);
    row->addWidget(label);
    return holder;
}

} // namespace

LibraryTab::LibraryTab(ProjectsView& page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new QWidget;
    column->setFixedWidth(300);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(12, 12, 12, 12);
    columnLayout->setSpacing(8);
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("productList"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setIndentation(8);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setItemDelegate(new TwoLineItemDelegate(2, 1, m_list));
    columnLayout->addWidget(m_list, 1);
    m_add = new QPushButton(symbolIcon(QStringLiteral("plus")), QStringLiteral("Add product…"));
    applyTextStyle(m_add, TextStyle::callout);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    columnLayout->addLayout(addRow);
    row->addWidget(column);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: palette(mid);"));
    row->addWidget(divider);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_detailHolder = new QWidget;
    m_detailSlot = new QVBoxLayout(m_detailHolder);
    m_detailSlot->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_detailHolder);
    row->addWidget(scroll, 1);

    connect(m_add, &QPushButton::clicked, this, &LibraryTab::addProduct);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        // clear and setSelected in rebuildList raise this signal too; acting on it then would feed
        // a half-built list's selection back to the page.
        if (m_updating) return;
        const QList<QTreeWidgetItem*> items = m_list->selectedItems();
        // A list without a selection is not passed on, so the page keeps the product it has.
        if (items.isEmpty()) return;
        const QVariant id = items.first()->data(0, idRole);
        if (id.isValid()) m_page.setSelectedItem(id.toUuid());
    });
    // An edit can change a product's name, family and data at once, so both list and pane are
    // built anew.
    connect(&m_page.library(), &ComponentLibraryStore::userItemsChanged, this, [this] {
        rebuildList();
        rebuildDetail();
    });
    connect(&m_page, &ProjectsView::selectedItemChanged, this, [this] {
        rebuildList();
        rebuildDetail();
    });
    // No signal has come yet, so the first content is built directly.
    rebuildList();
    rebuildDetail();
}

void LibraryTab::rebuildList()
{
    // Raised before clear, which can already change the selection.
    m_updating = true;
    m_list->clear();
    const QList<LibraryItem> items = m_page.library().allItems();
    const std::optional<QUuid> selected = m_page.selectedItem();
    bool selectionShown = false;
    const QFont sectionFont = textFont(TextStyle::subheadline, QFont::DemiBold);
    for (const QString& family : LibraryView::families(items)) {
        auto* section = new QTreeWidgetItem(m_list, QStringList{family});
        // Leaving out ItemIsSelectable keeps a heading from becoming the selection, as it has no
        // entry to show.
        section->setFlags(Qt::ItemIsEnabled);
        section->setFont(0, sectionFont);
        for (const LibraryItem& item : items) {
            if (item.family != family) continue;
            auto* row = new QTreeWidgetItem(section, QStringList{item.name});
            row->setData(0, idRole, item.id);
            row->setData(0, TwoLineItemDelegate::secondLineRole, item.kind);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Two listed entries may share an id for the rest of a run (an
            // edited built-in entry saved under a new name): the first shows
            // the selection, as the detail pane shows the first.
            if (!selectionShown && selected && item.id == *selected) {
                row->setSelected(true);
                selectionShown = true;
            }
        }
    }
    // New sections start folded, and the user cannot open them because setItemsExpandable is off.
    m_list->expandAll();
    m_updating = false;
}

std::optional<LibraryItem> LibraryTab::shownItem() const
{
    const std::optional<QUuid> selected = m_page.selectedItem();
    if (!selected) return std::nullopt;
    // Returns a copy, so callers may change the store while they hold it. A selection whose entry
    // is gone gives the same empty result as no selection at all.
    for (const LibraryItem& item : m_page.library().allItems()) {
        if (item.id == *selected) return item;
    }
    return std::nullopt;
}

void LibraryTab::rebuildDetail()
{
    // The old pane may hold the button whose click led here: it goes once
    // the click is over.
    if (m_detail) {
        // The old pane lives on until the event loop deletes it; hidden, it takes no room in the
        // layout beside the new one.
        m_detail->hide();
        m_detail->deleteLater();
    }
    // From here m_detail means the new pane alone, so action and detailTexts cannot find widgets
    // of the old one.
    m_detail = new QWidget;
    auto* layout = new QVBoxLayout(m_detail);
    m_detailSlot->addWidget(m_detail);

    const std::optional<LibraryItem> shown = shownItem();
    if (!shown) {
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(plainLabel(placeholderText, TextStyle::body, true));
        layout->addStretch(1);
        return;
    }
    // Refers into the local copy, which ends with this method. The button handlers therefore look
    // the product up again instead of capturing it.
    const LibraryItem& item = *shown;
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    QLabel* name = plainLabel(item.name, TextStyle::title);
    applyTextStyle(name, TextStyle::title, QFont::Bold);
    layout->addWidget(name);
    layout->addWidget(plainLabel(item.kind, TextStyle::headline, true));

    auto* labels = new QHBoxLayout;
    labels->setSpacing(16);
    // An empty text is left out together with its icon, which would otherwise stand alone.
    if (!item.status.isEmpty()) labels->addWidget(iconLabel(QStringLiteral("clock"), item.status));
    if (!item.offered.isEmpty()) labels->addWidget(iconLabel(QStringLiteral("shippingbox"), item.offered));
    labels->addStretch(1);
    layout->addLayout(labels);

    layout->addWidget(plainLabel(item.description));

    QLabel* boxTitle = plainLabel(QStringLiteral("Design data"), TextStyle::headline);
    layout->addWidget(boxTitle);
    auto* box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(4);
    int r = 0;
    for (const LibraryRating& rating : item.ratings) {
        QLabel* label = plainLabel(rating.label, TextStyle::callout, true);
        label->setWordWrap(false);
        QLabel* value = plainLabel(rating.value, TextStyle::callout);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, r, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, r, 1, Qt::AlignLeft | Qt::AlignTop);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(box);

    if (!item.source.isEmpty()) layout->addWidget(plainLabel(QStringLiteral("Source: ") + item.source, TextStyle::caption, true));
    if (item.preset) {
        layout->addWidget(plainLabel(LibraryView::startingPointLine(*item.preset), TextStyle::caption, true));
        if (item.preset->lossNote) layout->addWidget(plainLabel(*item.preset->lossNote, TextStyle::caption, true));
    }

    auto* actions = new QHBoxLayout;
    if (item.preset) {
        auto* use = new QPushButton(symbolIcon(QStringLiteral("arrow.right.circle")),
                                    QStringLiteral("Use as cycle starting point"));
        // action finds a button by its object name, so the name has to equal the title; the
        // buttons below follow the same rule.
        use->setObjectName(QStringLiteral("Use as cycle starting point"));
        use->setDefault(true);
        use->setToolTip(QStringLiteral("Sets layout, pressures, temperatures and machine efficiencies from this "
                                       "product's design point and solves the cycle"));
        connect(use, &QPushButton::clicked, this, &LibraryTab::useAsStartingPoint);
        actions->addWidget(use);
    }
    auto* editButton = new QPushButton(QStringLiteral("Edit…"));
    editButton->setObjectName(QStringLiteral("Edit…"));
    connect(editButton, &QPushButton::clicked, this, &LibraryTab::edit);
    actions->addWidget(editButton);
    auto* duplicateButton = new QPushButton(QStringLiteral("Duplicate"));
    duplicateButton->setObjectName(QStringLiteral("Duplicate"));
    connect(duplicateButton, &QPushButton::clicked, this, &LibraryTab::duplicateSelected);
    actions->addWidget(duplicateButton);
    const QList<LibraryItem>& own = m_page.library().userItems();
    // Both tests count: a built-in entry edited and saved under a new name leaves an own entry
    // with the same id, so the id alone would offer Delete on the built-in one too.
    const bool ownEntry = !item.builtIn && std::any_of(own.begin(), own.end(), [&](const LibraryItem& o) {
        return o.id == item.id;
    });
    if (ownEntry) {
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("Delete"));
        QPalette palette = remove->palette();
        palette.setColor(QPalette::ButtonText, QColor(0xC6, 0x28, 0x28));
        remove->setPalette(palette);
        connect(remove, &QPushButton::clicked, this, &LibraryTab::deleteSelected);
        actions->addWidget(remove);
    }
    actions->addStretch(1);
    layout->addLayout(actions);

    if (item.builtIn) layout->addWidget(plainLabel(builtInNote, TextStyle::caption, true));
    layout->addStretch(1);
}

QPushButton* LibraryTab::action(const QString& title) const
{
    // Null means that there is no pane or that the shown product does not offer the action, such
    // as Delete on a built-in entry.
    return m_detail ? m_detail->findChild<QPushButton*>(title) : nullptr;
}

QStringList LibraryTab::detailTexts() const
{
    QStringList texts;
    if (!m_detail) return texts;
    for (QLabel* label : m_detail->findChildren<QLabel*>()) {
        // The icons are labels too, but hold a pixmap and no text, so they drop out here.
        if (!label->text().isEmpty()) texts << label->text();
    }
    return texts;
}

// Stores nothing in the library: the new product only goes to the page as the entry being edited.
void LibraryTab::addProduct() { m_page.setEditing(LibraryItem::newProduct()); }

void LibraryTab::useAsStartingPoint()
{
    const std::optional<LibraryItem> item = shownItem();
    // The product is looked up at the time of the click, so its preset is tested again even though
    // the button is built only for a product that has one.
    if (!item || !item->preset) return;
    m_page.cycle().applyPreset(*item->preset, item->name);
    m_page.goToCycle();
}

void LibraryTab::edit()
{
    // Built-in entries can be edited as well, since the page is given a copy and the library is
    // not changed here.
    if (const std::optional<LibraryItem> item = shownItem()) m_page.setEditing(*item);
}

void LibraryTab::duplicateSelected()
{
    const std::optional<LibraryItem> item = shownItem();
    if (!item) return;
    const LibraryItem copy = LibraryView::duplicate(*item);
    // Stored first and selected second, because the rebuild that follows the page's selection
    // signal must already find the copy in the library. The store's own signal comes earlier and
    // rebuilds the tab with the source still selected.
    m_page.library().upsert(copy);
    m_page.setSelectedItem(copy.id);
}

void LibraryTab::deleteSelected()
{
    const std::optional<LibraryItem> item = shownItem();
    if (!item) return;
    // item is a copy, so its id stays valid while the list changes. The store's signal rebuilds
    // the pane during this call, but the clicked button is deleted only after the handler has
    // returned.
    m_page.library().remove(item->id);
    // Deleting an edited built-in entry brings back the original, which can have the same id and
    // would then appear as selected. Clearing the selection shows the placeholder in either case.
    m_page.setSelectedItem(std::nullopt);
}
