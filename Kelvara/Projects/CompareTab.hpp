#pragma once
// The Compare tab of the projects page: every saved revision with a check
// box; up to six ticked revisions side by side in a table of their stored
// results and in a bar chart of net electric power. Nothing is re-solved:
// every value is the summary stored with the revision; a revision without
// one shows "—" and has no bar.
//
// The functions below read the store's records in place (no project is
// copied per revision); their entries are valid until the store's projects
// next change.
#include "EngineeringUnits/UnitSystem.hpp"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <vector>

class ProjectStore;
class ProjectsView;
class QChartView;
class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
struct Project;
struct ProjectRevision;
struct ProjectVariant;

namespace Compare {

// At most this many revisions are ticked at once.
inline constexpr qsizetype maxTicked = 6;

// One saved revision with its owners, pointing into the store's list.
struct Entry {
    const Project* project = nullptr;
    const ProjectVariant* variant = nullptr;
    const ProjectRevision* revision = nullptr;
};

// Every revision: projects in list order, their variants and revisions in
// stored order.
std::vector<Entry> allEntries(const ProjectStore& store);
// The entries whose revision is ticked, in the order of allEntries.
std::vector<Entry> tickedEntries(const ProjectStore& store);

// Ticks or unticks one revision. A tick is refused (false) while six ids
// are ticked already.
bool setCompared(ProjectStore& store, const QUuid& revisionID, bool on);

// "<project> · <variant> · Rev <n> — <note>".
QString checkboxLabel(const Entry& entry);

// Column labels: "<variant> R<n>", with "<project> · " in front when the
// entries come from two or more projects (a name of more than 28 characters
// cut to 27 and "…"); a repeated label gets " (2)", " (3)", … by base label.
QStringList labels(const std::vector<Entry>& entries);

// The eighteen rows of the table, each its label and one cell per entry.
QList<QStringList> rows(const std::vector<Entry>& entries, UnitSystem units);

// One bar of the chart.
struct Bar {
    QUuid id;        // new for every bar each time the chart is built
    QString name;    // the column label
    QString metric;  // "Net electric, kW"
    double value = 0; // kW
};
// A bar per entry with a stored summary, named by its label.
std::vector<Bar> bars(const std::vector<Entry>& entries, const QStringList& labels);

} // namespace Compare

class CompareTab : public QWidget {
    Q_OBJECT
public:
    explicit CompareTab(ProjectsView& page, QWidget* parent = nullptr);

    QLabel* emptyNotice() const { return m_empty; }
    // One checkable row per revision, in list order.
    QListWidget* checkList() const { return m_checks; }
    // Shown while at least one revision is ticked.
    QWidget* comparison() const { return m_comparison; }
    // Texts of the table as shown: the header row (empty first cell, then
    // the labels), then the eighteen rows.
    QList<QStringList> tableTexts() const;
    QChartView* chartView() const { return m_chart; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void rebuildIfShown();
    void updateTicks();
    void updateComparison();
    void itemChanged(QListWidgetItem* item);

    ProjectsView& m_page;
    bool m_stale = true;
    bool m_updating = false;
    QLabel* m_empty = nullptr;
    QListWidget* m_checks = nullptr;
    QWidget* m_comparison = nullptr;
    QWidget* m_table = nullptr;
    QGridLayout* m_tableLayout = nullptr;
    QList<QStringList> m_tableTexts;
    QChartView* m_chart = nullptr;
};
