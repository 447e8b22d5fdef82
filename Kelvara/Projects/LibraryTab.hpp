#pragma once
// The Component library tab of the projects page: the products by family on
// the left, the selected product's ratings, design data and starting point
// on the right, with the actions that seed the cycle page, edit, duplicate
// and delete entries. Changes go through the library store; the editor
// sheet belongs to the page (ProjectsView::setEditing).
#include "Kelvara/Common/LibraryRecords.hpp"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class ProjectsView;
class QLabel;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace LibraryView {

// The distinct families of `items`, ascending by the code points of their
// canonically normalised (NFC) text: capitals before lower case, no locale
// rules, characters beyond the 16-bit range in their true order.
QStringList families(const QList<LibraryItem>& items);

// "Starting point: 200 bar, 500 °C turbine inlet, η expander 80.0 % / …".
QString startingPointLine(const CyclePreset& preset);

// The copy "Duplicate" stores: a fresh id, " copy" after the name, an own entry.
LibraryItem duplicate(const LibraryItem& item);

} // namespace LibraryView

class LibraryTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString placeholderText = QStringLiteral(
        "Brenmoor products with their design data. Select one to see its ratings, edit it, or use its design "
        "point as a starting cycle.");
    static inline const QString builtInNote = QStringLiteral(
        "Built-in entry. Edits are saved as your own copy (Documents/Kelvara Projects/Component Library.json).");

    explicit LibraryTab(ProjectsView& page, QWidget* parent = nullptr);

    // Family sections as top-level items, the entries as their children.
    QTreeWidget* productList() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    // The detail pane's content, rebuilt on every change.
    QWidget* detail() const { return m_detail; }
    // The action buttons of the detail pane by title; null when not shown.
    QPushButton* action(const QString& title) const;
    // Every text the detail pane shows, in order.
    QStringList detailTexts() const;

    void addProduct();
    void useAsStartingPoint();
    void edit();
    void duplicateSelected();
    void deleteSelected();

private:
    void rebuildList();
    void rebuildDetail();
    std::optional<LibraryItem> shownItem() const;

    ProjectsView& m_page;
    bool m_updating = false;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QWidget* m_detailHolder = nullptr;
    QVBoxLayout* m_detailSlot = nullptr;
    QWidget* m_detail = nullptr;
};
