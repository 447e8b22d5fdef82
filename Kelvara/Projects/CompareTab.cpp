/*
 * Compares saved revisions by their stored summaries. The functions in Compare walk the store's
 * projects and turn them into entries, labels, table rows and bars, and the widget puts these on
 * screen. A click on a check box goes through setCompared to the store, and the store's selection
 * signal then brings the boxes, table and chart up to date. Entries are fetched anew for each
 * update because they point into the store. Two flags steer the refresh: `m_stale` postpones
 * rebuilding a hidden list, and `m_updating` keeps check changes made by code from being taken for
 * clicks.
 */
#include "Kelvara/Projects/CompareTab.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Projects/ProjectsText.hpp"
#include "Kelvara/Projects/ProjectsView.hpp"
#include "Kelvara/Common/AppSettings.hpp"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QStackedBarSeries>
#include <QTextBoundaryFinder>
#include <QValueAxis>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Compare {

namespace {

// `text` cut to `keep` user-perceived characters and "…" when it has more
// than `limit` of them.
QString cutByCharacters(const QString& text, int limit, int keep)
{
    // Grapheme boundaries keep a letter with its combining accents, or an emoji of several code
    // units, from being cut in half.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype keepEnd = 0;
    // Each step passes one character and returns -1 at the end. With limit 28 and keep 27, a text
    // of 28 characters comes back whole, while one of 29 is cut to 27 plus "…". An empty text
    // returns unchanged.
    while (finder.toNextBoundary() != -1) {
        ++count;
        // Remembered in passing, so `keep` must be at most limit + 1; with a larger value the cut
        // would come first and leave just the "…".
        if (count == keep) keepEnd = finder.position();
        if (count > limit) return text.left(keepEnd) + QStringLiteral("…");
    }
    return text;
}

QString pressureText(double hi, double lo)
{
    const double a = hi / 1e5;
    const double b = lo / 1e5;
    // One value that is not finite blanks the pair. Otherwise both are shown in whole bars
    // whatever the unit setting: 2e7 and 8e6 Pa give "200 / 80 bar".
    if (!std::isfinite(a) || !std::isfinite(b)) return ProjectsText::missing;
    return QString::fromStdString(fmt::format("{:.0f} / {:.0f} bar", a, b));
}

} // namespace

std::vector<Entry> allEntries(const ProjectStore& store)
{
    std::vector<Entry> entries;
    // The loops bind by reference because the entries keep these addresses; a loop variable held
    // by value would leave them dangling.
    for (const Project& project : store.projects()) {
        for (const ProjectVariant& variant : project.variants) {
            for (const ProjectRevision& revision : variant.revisions) entries.push_back({&project, &variant, &revision});
        }
    }
    return entries;
}

// Walks the projects and tests each id against the set, since a QSet has no order of its own.
// Columns therefore follow the list, not the order of ticking, and a ticked id that matches no
// revision gives no entry.
std::vector<Entry> tickedEntries(const ProjectStore& store)
{
    std::vector<Entry> entries;
    const QSet<QUuid>& ticked = store.compareSelection();
    if (ticked.isEmpty()) return entries;
    for (const Project& project : store.projects()) {
        for (const ProjectVariant& variant : project.variants) {
            for (const ProjectRevision& revision : variant.revisions) {
                if (ticked.contains(revision.id)) entries.push_back({&project, &variant, &revision});
            }
        }
    }
    return entries;
}

// Returns whether the revision is ticked afterwards, so unticking also returns false. A caller
// detects a refusal by comparing the result with `on`.
bool setCompared(ProjectStore& store, const QUuid& revisionID, bool on)
{
    QSet<QUuid> selection = store.compareSelection();
    if (on) {
        // Tested before the limit, so ticking one of six already ticked revisions again succeeds
        // and leaves the store alone.
        if (selection.contains(revisionID)) return true;
        if (selection.size() >= maxTicked) return false;
        selection.insert(revisionID);
    } else {
        selection.remove(revisionID);
    }
    store.setCompareSelection(selection);
    return on;
}

// The project name is used as stored, even when empty; labels() puts "Untitled" in its place.
QString checkboxLabel(const Entry& entry)
{
    return entry.project->name + QStringLiteral(" · ") + entry.variant->name + QStringLiteral(" · Rev ")
           + QString::number(entry.revision->number) + QStringLiteral(" — ") + entry.revision->note;
}

QStringList labels(const std::vector<Entry>& entries)
{
    // Projects are told apart by id, so two projects that share a name still count as two and
    // bring in the prefix.
    QSet<QUuid> projects;
    for (const Entry& entry : entries) projects.insert(entry.project->id);
    const bool withProject = projects.size() > 1;

    QStringList result;
    QHash<QString, int> counts;
    for (const Entry& entry : entries) {
        QString base = entry.variant->name + QStringLiteral(" R") + QString::number(entry.revision->number);
        if (withProject) {
            const QString name = entry.project->name.isEmpty() ? QStringLiteral("Untitled") : entry.project->name;
            base = cutByCharacters(name, 28, 27) + QStringLiteral(" · ") + base;
        }
        // Counting uses the finished base, after the name is cut, so long names alike in their
        // first 27 characters are told apart too. Three entries with base "Base R1" become "Base
        // R1", "Base R1 (2)" and "Base R1 (3)".
        const int count = ++counts[base];
        result << (count < 2 ? base : base + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
    }
    return result;
}

QList<QStringList> rows(const std::vector<Entry>& entries, UnitSystem units)
{
    using ProjectsText::fixed;
    using Cell = QString (*)(const RevisionSummary&, UnitSystem);
    // A row pairs its label with a function that formats one summary. The lambdas capture nothing,
    // which is what lets them convert to the plain pointer type `Cell`.
    struct Row {
        const char* label;
        Cell cell;
    };
    // Powers and duties are scaled by 1e-3 to kW and efficiencies by 100 to percent, while
    // `heatUsedPct` is a percentage already and takes 1. The two temperature rows use the unit
    // setting; the others ignore it.
    static const Row table[] = {
        {"Layout", [](const RevisionSummary& s, UnitSystem) { return s.layout; }},
        {"Expander", [](const RevisionSummary& s, UnitSystem) { return s.expander; }},
        {"Net shaft power", [](const RevisionSummary& s, UnitSystem) { return fixed(s.W_net, 1e-3, 1, " kW"); }},
        {"Net electric",
         [](const RevisionSummary& s, UnitSystem) { return fixed(s.W_electricNet, 1e-3, 1, " kW"); }},
        {"Cycle efficiency", [](const RevisionSummary& s, UnitSystem) { return fixed(s.efficiency, 100, 2, " %"); }},
        {"Electric efficiency",
         [](const RevisionSummary& s, UnitSystem) { return fixed(s.efficiencyElectric, 100, 2, " %"); }},
        {"Fuel to electric",
         [](const RevisionSummary& s, UnitSystem) {
             return s.fuelToElectric ? fixed(*s.fuelToElectric, 100, 2, " %") : ProjectsText::missing;
         }},
        {"High / low pressure", [](const RevisionSummary& s, UnitSystem) { return pressureText(s.P_hi, s.P_lo); }},
        {"CO₂ flow", [](const RevisionSummary& s, UnitSystem) { return fixed(s.m_co2, 1, 2, " kg/s"); }},
        {"Turbine inlet",
         [](const RevisionSummary& s, UnitSystem u) { return quantityText(s.T_turbineIn, Quantity::temperature, u, 4); }},
        {"Compressor inlet",
         [](const RevisionSummary& s, UnitSystem u) {
             return quantityText(s.T_compressorIn, Quantity::temperature, u, 4);
         }},
        {"Heater duty", [](const RevisionSummary& s, UnitSystem) { return fixed(s.Q_heater, 1e-3, 0, " kW"); }},
        {"Recuperator duty",
         [](const RevisionSummary& s, UnitSystem) { return fixed(s.Q_recuperator, 1e-3, 0, " kW"); }},
        {"Cooler duty", [](const RevisionSummary& s, UnitSystem) { return fixed(s.Q_cooler, 1e-3, 0, " kW"); }},
        {"Total UA", [](const RevisionSummary& s, UnitSystem) { return s.UA_total ? fixed(*s.UA_total, 1e-3, 1, " kW/K") : ProjectsText::missing; }},
        {"Heat used", [](const RevisionSummary& s, UnitSystem) { return fixed(s.heatUsedPct, 1, 0, " %"); }},
        {"Warnings", [](const RevisionSummary& s, UnitSystem) { return QString::number(s.warnings); }},
    };

    QList<QStringList> result;
    result.reserve(1 + static_cast<qsizetype>(std::size(table)));
    // Built apart from the table because it comes from the project record, not the summary. A
    // revision without a summary therefore still shows its project.
    QStringList project{QStringLiteral("Project")};
    for (const Entry& entry : entries) project << entry.project->name;
    result << project;
    for (const Row& row : table) {
        // Labels go through fromUtf8 because some hold characters outside ASCII, such as the
        // subscript in "CO₂ flow".
        QStringList cells{QString::fromUtf8(row.label)};
        for (const Entry& entry : entries) {
            const std::optional<RevisionSummary>& summary = entry.revision->summary;
            cells << (summary ? row.cell(*summary, units) : ProjectsText::missing);
        }
        result << cells;
    }
    return result;
}

// `labels` must match `entries` index by index. Skipped entries do not shift it: if the second of
// three has no summary, the two bars carry the first and third labels. Negative power is kept as a
// bar below zero.
std::vector<Bar> bars(const std::vector<Entry>& entries, const QStringList& labels)
{
    std::vector<Bar> result;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::optional<RevisionSummary>& summary = entries[i].revision->summary;
        if (!summary) continue;
        const double kW = summary->W_electricNet / 1000;
        if (!std::isfinite(kW)) continue;  // a value that could not be computed draws no bar
        result.push_back({QUuid::createUuid(), labels.value(static_cast<qsizetype>(i)),
                          QStringLiteral("Net electric, kW"), kW});
    }
    return result;
}

} // namespace Compare

// ---- The tab ---------------------------------------------------------------------

namespace {

// Item data slot for the revision id, above the roles Qt reserves for itself.
constexpr int idRole = Qt::UserRole + 1;

// Plain text is forced because QLabel otherwise guesses the format, and a project name containing
// tags would be drawn as rich text. The label has no parent until a layout takes it.
QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label as wide as its text up to `width`, wrapping beyond; a fixed width
// lets the grid give a wrapped label the height of all its lines.
void wrapWithin(QLabel* label, int width)
{
    // Measured with the label's current font, so the font must be set before this call. With 4
    // pixels of slack and a width of 230, a text of 226 pixels stays on one line and one of 227
    // wraps.
    const int natural = QFontMetrics(label->font()).horizontalAdvance(label->text()) + 4;
    if (natural <= width) return;
    label->setWordWrap(true);
    label->setFixedWidth(width);
}

} // namespace

// Creates the fixed widgets once and connects the signals. Their contents come from rebuild() and
// updateComparison(), which run again on later changes.
CompareTab::CompareTab(ProjectsView& page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* hint = plainLabel(
        QStringLiteral("Tick up to six revisions to compare them side by side (stored results, no re-solve)."));
    hint->setWordWrap(true);
    applySecondaryForeground(hint);
    layout->addWidget(hint);
    m_empty = plainLabel(QStringLiteral("No saved revisions yet."));
    applySecondaryForeground(m_empty);
    layout->addWidget(m_empty);

    m_checks = new QListWidget;
    m_checks->setObjectName(QStringLiteral("compareChecks"));
    m_checks->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows of equal height let rebuild() size the list from its first row alone.
    m_checks->setUniformItemSizes(true);
    m_checks->setFrameShape(QFrame::NoFrame);
    // No scroll bars are needed because rebuild() makes the list as tall as all its rows. The
    // ignored width below keeps a long label from widening the page; it is elided instead.
    m_checks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_checks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_checks->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_checks->setTextElideMode(Qt::ElideRight);
    QPalette listPalette = m_checks->palette();
    listPalette.setColor(QPalette::Base, listPalette.color(QPalette::Window));
    m_checks->setPalette(listPalette);
    layout->addWidget(m_checks);

    m_comparison = new QWidget;
    auto* comparisonLayout = new QVBoxLayout(m_comparison);
    comparisonLayout->setContentsMargins(0, 0, 0, 0);
    comparisonLayout->setSpacing(14);
    m_table = new QWidget;
    m_tableLayout = new QGridLayout(m_table);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_tableLayout->setHorizontalSpacing(18);
    m_tableLayout->setVerticalSpacing(4);
    comparisonLayout->addWidget(m_table, 0, Qt::AlignLeft);

    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart = new QChartView(chart);
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setFixedHeight(220);
    comparisonLayout->addWidget(m_chart);
    layout->addWidget(m_comparison);

    connect(m_checks, &QListWidget::itemChanged, this, &CompareTab::itemChanged);
    ProjectStore& store = m_page.store();
    // The flag is set before the visibility test, so a hidden tab remembers that its list is out
    // of date.
    connect(&store, &ProjectStore::projectsChanged, this, [this] {
        m_stale = true;
        rebuildIfShown();
    });
    connect(&store, &ProjectStore::compareSelectionChanged, this, [this] {
        // A stale list no longer matches the store, so updating its ticks is not enough. A rebuild
        // covers ticks and comparison together, and while hidden it waits for showEvent().
        if (m_stale) return rebuildIfShown();
        updateTicks();
        updateComparison();
    });
    // Units affect just the comparison, so the check list stays. A stale tab can skip this,
    // because its later rebuild reads the unit setting then.
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, [this] {
        if (!m_stale) updateComparison();
    });
    // Runs before the tab is first shown, so its list and table are filled as soon as it exists.
    rebuild();
}

void CompareTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale) rebuild();
}

void CompareTab::rebuildIfShown()
{
    // Typing a project's name changes the projects with every key; a hidden
    // tab catches up when it is next shown.
    if (isVisible()) rebuild();
}

// Refills the check list from the store and then redraws the comparison. Afterwards the list
// matches the store and `m_stale` is false.
void CompareTab::rebuild()
{
    m_stale = false;
    const std::vector<Compare::Entry> entries = Compare::allEntries(m_page.store());
    m_empty->setVisible(entries.empty());
    // Held through the refill so that itemChanged() ignores signals raised by it and does not
    // write them back to the store.
    m_updating = true;
    m_checks->clear();
    const QSet<QUuid>& ticked = m_page.store().compareSelection();
    for (const Compare::Entry& entry : entries) {
        auto* item = new QListWidgetItem(Compare::checkboxLabel(entry));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The id is stored rather than the entry, whose pointers end with the next change of the
        // projects while the item may live on.
        item->setData(idRole, entry.revision->id);
        item->setCheckState(ticked.contains(entry.revision->id) ? Qt::Checked : Qt::Unchecked);
        m_checks->addItem(item);
    }
    m_updating = false;
    m_checks->setVisible(!entries.empty());
    const int rowHeight = entries.empty() ? 0 : m_checks->sizeHintForRow(0);
    // Needs the items in place, since the row height is measured from row 0. Twelve rows of 20
    // pixels without a frame give 240; an empty list gives 0.
    m_checks->setFixedHeight(rowHeight * static_cast<int>(entries.size()) + 2 * m_checks->frameWidth());
    updateComparison();
}

// Brings the boxes in line with the store without recreating the rows, for selection changes that
// leave the projects as they were.
void CompareTab::updateTicks()
{
    m_updating = true;
    const QSet<QUuid>& ticked = m_page.store().compareSelection();
    for (int row = 0; row < m_checks->count(); ++row) {
        QListWidgetItem* item = m_checks->item(row);
        const Qt::CheckState state = ticked.contains(item->data(idRole).toUuid()) ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != state) item->setCheckState(state);
    }
    m_updating = false;
}

void CompareTab::itemChanged(QListWidgetItem* item)
{
    if (m_updating) return;
    const bool on = item->checkState() == Qt::Checked;
    // No refresh is called here; the table and chart follow from the store's selection signal.
    const bool ticked = Compare::setCompared(m_page.store(), item->data(idRole).toUuid(), on);
    // The two differ just when a tick was refused. Nothing was written to the store in that case,
    // so `item` has not been replaced by a rebuild.
    if (ticked != on) {
        // A seventh tick: the box goes back off.
        m_updating = true;
        item->setCheckState(Qt::Unchecked);
        m_updating = false;
    }
}

// Clears the table and chart and builds them again from the ticked entries, so no cell, series or
// axis carries over from the previous selection.
void CompareTab::updateComparison()
{
    const std::vector<Compare::Entry> entries = Compare::tickedEntries(m_page.store());
    m_comparison->setVisible(!entries.empty());

    // takeAt hands over the layout item but does not delete its widget, so both are deleted here,
    // the widget first while the item can still name it.
    while (QLayoutItem* item = m_tableLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_tableTexts.clear();
    QChart* chart = m_chart->chart();
    chart->removeAllSeries();
    // axes() returns its own list, so removing axes does not disturb the loop. removeAxis gives
    // ownership back to the caller, hence the delete.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // Placed after the clearing, so with nothing ticked tableTexts() is empty and no old bars
    // remain.
    if (entries.empty()) return;

    const QStringList labels = Compare::labels(entries);
    const QList<QStringList> rows = Compare::rows(entries, AppSettings::instance().unitSystem());
    const QFont callout = textFont(TextStyle::callout);
    const QFont bold = textFont(TextStyle::callout, QFont::Bold);
    const QColor secondary = secondaryTextColor(palette());

    QStringList header{QString()};
    header << labels;
    m_tableTexts << header;
    // Long names wrap inside their column rather than widening the page.
    constexpr int maxColumnWidth = 230;
    for (int c = 0; c < header.size(); ++c) {
        QLabel* cell = plainLabel(header[c]);
        cell->setFont(bold);
        wrapWithin(cell, maxColumnWidth);
        cell->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        m_tableLayout->addWidget(cell, 0, c);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    // An ignored width lets the line span the columns without making them wider.
    divider->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_tableLayout->addWidget(divider, 1, 0, 1, static_cast<int>(header.size()));
    for (int r = 0; r < rows.size(); ++r) {
        m_tableTexts << rows[r];
        for (int c = 0; c < rows[r].size(); ++c) {
            QLabel* cell = plainLabel(rows[r][c]);
            cell->setFont(callout);
            if (c > 0) wrapWithin(cell, maxColumnWidth);
            if (c == 0) {
                QPalette p = cell->palette();
                p.setColor(QPalette::WindowText, secondary);
                cell->setPalette(p);
            }
            // Grid row 0 is the header and row 1 the divider, so "Project", the first row, lands
            // in grid row 2.
            m_tableLayout->addWidget(cell, r + 2, c);
        }
    }

    // One stacked set per bar with its value at its own category only: each
    // label gets a palette colour and a legend entry, and its bar sits
    // centred over its label at full width.
    const std::vector<Compare::Bar> bars = Compare::bars(entries, labels);
    auto* series = new QStackedBarSeries;
    QStringList categories;
    for (const Compare::Bar& bar : bars) categories << bar.name;
    // Both ends start at zero, so the axis includes the baseline even when all values have the
    // same sign.
    double top = 0;
    double bottom = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        auto* set = new QBarSet(bars[i].name);
        // For values 250, 310 and 280 the second set holds 0, 310, 0. The zeros add no height to
        // the stacks at the other categories.
        for (size_t j = 0; j < bars.size(); ++j) set->append(i == j ? bars[i].value : 0.0);
        series->append(set);
        top = std::max(top, bars[i].value);
        bottom = std::min(bottom, bars[i].value);
    }
    chart->addSeries(series);
    auto* xAxis = new QBarCategoryAxis;
    // The axis drops a repeated category, which would shift later bars off their names; the
    // numbered suffixes from labels() prevent that.
    xAxis->append(categories);
    auto* yAxis = new QValueAxis;
    yAxis->setTitleText(QStringLiteral("Net electric, kW"));
    // A tenth of headroom is added at both ends: -20 and 100 give -22 to 110. Without a positive
    // value the top is 1, so the range is not empty when there are no bars or all are zero.
    yAxis->setRange(bottom * 1.1, top > 0 ? top * 1.1 : 1.0);
    yAxis->applyNiceNumbers();
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // Attaching works only after the series and both axes belong to the chart, so these calls come
    // last.
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    chart->legend()->setVisible(!bars.empty());
}

QList<QStringList> CompareTab::tableTexts() const { return m_tableTexts; }
