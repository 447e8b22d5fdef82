// The Compare tab: ticking with its limit of six, list order, column labels
// with and without project names (cut by user-perceived characters), the
// eighteen rows with their fixed units and the temperature rows in either
// unit system, bars, and stale ticks dropped when revisions go.
#include "Kelvara/Projects/tests/ProjectsViewTestSupport.hpp"

#include "Kelvara/Projects/CompareTab.hpp"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QListWidget>
#include <QStackedBarSeries>

using namespace ProjectsViewTests;

namespace {

// Asks for isHidden() and not isVisible(), because a child of a page that was never shown is not
// visible even when nothing hid it. A null widget counts as not shown.
bool shown(const QWidget* widget) { return widget && !widget->isHidden(); }

// Ticks go through Compare::setCompared(), so the limit of six holds here as it does in the tab.
// The indexes count in the store's own project order, which need not be the order of the
// putProject() calls. In these tests the projects are put before makePage() and the store is read
// after it.
class CompareTabTest : public PageTest {
protected:
    // Ticks the revisions by (project, variant, revision) index.
    void tick(std::initializer_list<std::array<int, 3>> which)
    {
        for (const auto& [p, v, r] : which) {
            Compare::setCompared(*store, store->projects()[p].variants[v].revisions[r].id, true);
        }
    }
    QStringList labels() { return Compare::labels(Compare::tickedEntries(*store)); }
};

TEST_F(CompareTabTest, WithoutRevisionsOnlyTheHintAndTheNoticeShow)
{
    ProjectsView& view = makePage();
    view.setTab(ProjectsView::Tab::compare);
    CompareTab* tab = view.compareTab();
    EXPECT_TRUE(shown(tab->emptyNotice()));
    EXPECT_EQ(tab->emptyNotice()->text(), "No saved revisions yet.");
    EXPECT_FALSE(shown(tab->checkList()));
    EXPECT_FALSE(shown(tab->comparison()));
}

// Drives the list's own check boxes, so it covers the way from a click to the store and back to
// the box.
TEST_F(CompareTabTest, SixTicksAtMostAndTheSeventhBoxStaysOff)
{
    putProject(project("Plant", "", {variant("Base case", 8)}));
    ProjectsView& view = makePage();
    view.setTab(ProjectsView::Tab::compare);
    view.show();
    CompareTab* tab = view.compareTab();
    QListWidget* list = tab->checkList();
    ASSERT_EQ(list->count(), 8);
    EXPECT_EQ(list->item(0)->text(), "Plant · Base case · Rev 1 — Note 1");
    for (int row = 0; row < 6; ++row) list->item(row)->setCheckState(Qt::Checked);
    EXPECT_EQ(store->compareSelection().size(), 6);
    // The seventh tick is refused at once: the box is already off again on the next line and the
    // store still holds six ids.
    list->item(6)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(6)->checkState(), Qt::Unchecked);
    EXPECT_EQ(store->compareSelection().size(), 6);
    EXPECT_FALSE(store->compareSelection().contains(store->projects()[0].variants[0].revisions[6].id));

    // Removing one tick frees a place, so the total goes from six to five and back to six with the
    // eighth revision.
    list->item(2)->setCheckState(Qt::Unchecked);
    list->item(7)->setCheckState(Qt::Checked);
    EXPECT_EQ(store->compareSelection().size(), 6);
    EXPECT_TRUE(store->compareSelection().contains(store->projects()[0].variants[0].revisions[7].id));
    EXPECT_TRUE(shown(tab->comparison()));
    // Nineteen rows are the header and the eighteen values; seven columns are the row names and
    // the six ticked revisions.
    ASSERT_EQ(tab->tableTexts().size(), 19);
    EXPECT_EQ(tab->tableTexts()[0].size(), 7);
}

TEST_F(CompareTabTest, TicksShowInListOrderNotInTickingOrder)
{
    putProject(project("Plant", "", {variant("Base case", 3)}));
    makePage();
    // Revision 3 is ticked before revision 1, yet the labels come out as R1, R3.
    tick({{0, 0, 2}, {0, 0, 0}});
    EXPECT_EQ(labels(), (QStringList{"Base case R1", "Base case R3"}));
}

TEST_F(CompareTabTest, LabelsNameProjectsOnlyWhenTheyDifferAndCountRepeats)
{
    // Names longer than 28 characters are cut to 27 and "…". Thirty N lie over the limit, and
    // twenty-eight M lie exactly on it and stay whole.
    const QString thirty = QString(30, QLatin1Char('N'));
    const QString twentyEight = QString(28, QLatin1Char('M'));
    // Thirty characters of e with a combining acute accent: 60 UTF-16 units.
    QString accented;
    // Counted in UTF-16 units, the cut would fall after half as many visible characters. Counted
    // as the user sees them, 27 accented letters remain, which are 54 units.
    for (int i = 0; i < 30; ++i) accented += QStringLiteral("e\u0301");
    putProject(project(thirty, "", {variant("Base", 1)}));
    putProject(project(twentyEight, "", {variant("Base", 1)}));
    putProject(project(accented, "", {variant("Base", 1)}));
    putProject(project("", "", {variant("Base", 1)}));
    putProject(project("Twins", "", {variant("Same", 1), variant("Same", 1), variant("Same", 1)}));
    makePage();
    // Finds a project by name because the test does not rely on the store's order. An unknown name
    // records a failure and returns 0, so the test goes on with a valid index.
    const auto index = [&](const QString& name) {
        for (int i = 0; i < store->projects().size(); ++i) {
            if (store->projects()[i].name == name) return i;
        }
        ADD_FAILURE() << name.toStdString();
        return 0;
    };
    const int twins = index("Twins");

    // One project: no names; equal base labels are counted.
    tick({{twins, 0, 0}, {twins, 1, 0}, {twins, 2, 0}});
    // The first of several equal labels stays plain and counting starts with (2) at the second.
    EXPECT_EQ(labels(), (QStringList{"Same R1", "Same R1 (2)", "Same R1 (3)"}));

    // Several projects: every label starts with its project.
    store->setCompareSelection({});
    // The selection had to be emptied first: three earlier ticks and these four would make seven,
    // and the last would be refused.
    tick({{index(thirty), 0, 0}, {index(twentyEight), 0, 0}, {index(accented), 0, 0}, {index(""), 0, 0}});
    const QStringList several = labels();
    QString accentedCut;
    for (int i = 0; i < 27; ++i) accentedCut += QStringLiteral("e\u0301");
    QStringList expected{QString(27, QLatin1Char('N')) + "… · Base R1", twentyEight + " · Base R1",
                         accentedCut + "… · Base R1", "Untitled · Base R1"};
    // Looks for each label anywhere in the list, since the order of the projects is not the
    // subject here.
    for (const QString& label : expected) EXPECT_TRUE(several.contains(label)) << label.toStdString();
}

TEST_F(CompareTabTest, RowsCarryFixedUnitsAndTemperaturesFollowTheUnitSystem)
{
    Project fired = project("Fired plant", "", {variant("Base", 0)});
    // Three kinds of revision stand side by side: one with fuel data, one with no summary at all,
    // and one with a summary but no fuel data.
    ProjectRevision withFuel = revision(1, "fired", true);
    withFuel.summary = ProjectTests::sampleSummary(true);
    // 923.15 K is 650.0 °C and 1202 °F, which sets this column's turbine inlet apart from the
    // plain project's 295.6 °C.
    withFuel.summary->T_turbineIn = 923.15;
    fired.variants[0].revisions = {withFuel, revision(2, "bare", false)};
    putProject(fired);
    putProject(project("Plain", "", {variant("Base", 1)}));
    makePage();
    tick({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    const std::vector<Compare::Entry> entries = Compare::tickedEntries(*store);
    ASSERT_EQ(entries.size(), 3u);
    // The expected table is written in column order, so the order of the projects is settled
    // before the rows are compared.
    const bool firedFirst = entries[0].project->name == "Fired plant";
    ASSERT_TRUE(firedFirst);

    const QList<QStringList> si = Compare::rows(entries, UnitSystem::si);
    ASSERT_EQ(si.size(), 18);
    // A revision without a summary shows a dash in each row but the project name. The plain
    // project has a dash only for fuel to electric, which needs fuel data.
    const QStringList expected[] = {
        {"Project", "Fired plant", "Fired plant", "Plain"},
        {"Layout", "Recuperated", "—", "Recuperated"},
        {"Expander", "Radial inflow turbine", "—", "Radial inflow turbine"},
        {"Net shaft power", "612.0 kW", "—", "612.0 kW"},
        {"Net electric", "560.0 kW", "—", "560.0 kW"},
        {"Cycle efficiency", "21.13 %", "—", "21.13 %"},
        {"Electric efficiency", "19.31 %", "—", "19.31 %"},
        {"Fuel to electric", "16.47 %", "—", "—"},
        {"High / low pressure", "250 / 79 bar", "—", "250 / 79 bar"},
        {"CO₂ flow", "14.20 kg/s", "—", "14.20 kg/s"},
        {"Turbine inlet", "650.0 °C", "—", "295.6 °C"},
        {"Compressor inlet", "36.65 °C", "—", "36.65 °C"},
        {"Heater duty", "2900 kW", "—", "2900 kW"},
        {"Recuperator duty", "5100 kW", "—", "5100 kW"},
        {"Cooler duty", "2290 kW", "—", "2290 kW"},
        {"Total UA", "810.0 kW/K", "—", "810.0 kW/K"},
        {"Heat used", "64 %", "—", "64 %"},
        {"Warnings", "2", "—", "2"},
    };
    for (int r = 0; r < 18; ++r) EXPECT_EQ(si[r], expected[r]) << r;

    const QList<QStringList> us = Compare::rows(entries, UnitSystem::us);
    // Rows 10 and 11 are the turbine and compressor inlets, and column 0 is the row name. 36.65 °C
    // gives 36.65 × 1.8 + 32 = 97.97 °F. The power and pressure rows checked next are the same in
    // both systems.
    EXPECT_EQ(us[10][1], "1202 °F");
    EXPECT_EQ(us[11][1], "97.97 °F");
    EXPECT_EQ(us[3], si[3]);
    EXPECT_EQ(us[8], si[8]);

    // A revision without summary has no bar.
    const std::vector<Compare::Bar> bars = Compare::bars(entries, Compare::labels(entries));
    // Three entries give two bars. A bar keeps its kilowatts unrounded, 560.00025, where the table
    // shows 560.0.
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].metric, "Net electric, kW");
    EXPECT_DOUBLE_EQ(bars[0].value, 560.00025);
    EXPECT_NE(bars[0].id, bars[1].id);
}

TEST_F(CompareTabTest, TheTabFollowsTheUnitSettingAndDrawsABarPerSummary)
{
    Project p = project("Plant", "", {variant("Base", 0)});
    p.variants[0].revisions = {revision(1, "a", true), revision(2, "b", false)};
    putProject(p);
    ProjectsView& view = makePage();
    view.setTab(ProjectsView::Tab::compare);
    view.show();
    tick({{0, 0, 0}, {0, 0, 1}});
    CompareTab* tab = view.compareTab();
    EXPECT_EQ(tab->tableTexts()[0], (QStringList{"", "Base R1", "Base R2"}));
    // Row 11 here is row 10 of Compare::rows(), moved down by the header.
    EXPECT_EQ(tab->tableTexts()[11][1], "295.6 °C");
    AppSettings::instance().setUnitSystemRaw("US customary");
    // The table changes with the setting alone, without a call to the page. The figure is
    // converted from the stored temperature: the rounded 295.6 °C would give 564.1 °F.
    EXPECT_EQ(tab->tableTexts()[11][1], "564.0 °F");
    auto* series = qobject_cast<QStackedBarSeries*>(tab->chartView()->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    // Two revisions are ticked, but only the one with a summary gets a bar set.
    ASSERT_EQ(series->count(), 1);
    EXPECT_EQ(series->barSets()[0]->label(), "Base R1");
}

TEST_F(CompareTabTest, TicksOfDeletedRevisionsAreDroppedAndFreeTheirPlace)
{
    const Project gone = project("Gone", "", {variant("Base", 3)});
    putProject(gone);
    putProject(project("Kept", "", {variant("Base", 4)}));
    makePage();
    for (const Compare::Entry& entry : Compare::allEntries(*store)) {
        if (entry.project->name == "Gone") Compare::setCompared(*store, entry.revision->id, true);
    }
    EXPECT_EQ(store->compareSelection().size(), 3);
    for (const Project& p : store->projects()) {
        if (p.name == "Gone") {
            // Deleting changes the list that `p` refers into, so the project is copied first and
            // the loop is left right after the call.
            const Project copy = p;
            store->deleteProject(copy);
            break;
        }
    }
    EXPECT_TRUE(store->compareSelection().isEmpty());
    int ticked = 0;
    // setCompared() reports whether the tick was accepted. Had the three stale ticks kept their
    // places, only three of these four would fit under the limit of six.
    for (const Compare::Entry& entry : Compare::allEntries(*store)) ticked += Compare::setCompared(*store, entry.revision->id, true);
    EXPECT_EQ(ticked, 4);
}

} // namespace
