// The design report: page sequences, table splitting, fitting of regions,
// the texts of its pages, the sheets' pictures made on worker threads, and
// the PDF read back by poppler where installed.
// Setting REPORT_SCREENSHOT_DIR writes PNG renders of every page of a full
// report (recompression, SI and US) to look at.
#include "Kelvara/Common/PlantFormat.hpp"
#include "Kelvara/Common/RotorScene.hpp"
#include "Kelvara/Exchangers/HXSheet.hpp"
#include "Kelvara/Report/ReportDuties.hpp"
#include "Kelvara/Report/ReportPages.hpp"
#include "Kelvara/Report/ReportWriter.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "CompressorDesign/CompressorDesigner.hpp"
#include "CompressorDesign/ImpellerModelBuilder.hpp"
#include "HeatExchangers/HXCycleLink.hpp"
#include "HeatExchangers/HXDesigner.hpp"
#include "Kelvara/Cycle/CyclePath.hpp"
#include "PlantDesign/PIDLayout.hpp"
#include "PlantDesign/RunParameterDesign.hpp"
#include "TurbineDesign/RotorModelBuilder.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

// Inputs shared by the tests: one recompression cycle and the designs that go with it. Path,
// plant, drawing and exchangers are derived from `results`, so they describe the same cycle; the
// turbine and compressor come from default inputs and are independent of it.
struct Fixture {
    CycleResults results;
    std::vector<PathPoint> path;
    // Held directly here, while ReportContent holds plant, turbine and compressor behind `->`;
    // tests that edit a report therefore write `lists.plant->equipment` and tests of the text
    // functions pass `f.plant`.
    RunParameters plant;
    PIDDrawing pid;
    TurbineDesign turbine;
    CompressorDesign compressor;
    std::vector<HXDesign> exchangers;
};

// Designs everything once, on the first call, and hands out the same const object afterwards.
// Since the designs are shared by the whole test run, a test that needs other values must copy
// what it changes.
const Fixture& fixture()
{
    static const Fixture f = [] {
        Fixture f;
        CycleInputs inputs = CycleInputs::example();
        inputs.layout = CycleLayout::recompression;
        // The cycle is solved first because the path, the plant, the drawing and the exchanger
        // duties all take its results. The drawing also takes the plant, so `f.plant` must be
        // filled before `f.pid`.
        f.results = BraytonDesign::design(inputs, false);
        f.path = buildPath(f.results);
        f.plant = RunParameterDesign::design(f.results, PlantOptions{});
        f.pid = PIDLayout::build(f.results, f.plant);
        // Default inputs, not the duty of the cycle above. The datasheet duty test depends on
        // this: it expects this expander to be reported as designed for an earlier cycle.
        f.turbine = TurbineDesigner::design(TurbineInputs{});
        f.compressor = CompressorDesigner::design(CompressorInputs{});
        for (const HXDuty& duty : HXCycleLink::duties(f.results))
            f.exchangers.push_back(HXDesigner::design(duty, HXSettings::recommended(duty)));
        return f;
    }();
    return f;
}

// Builds a new copy on every call, so a test may clear lists or replace geometry without touching
// the shared fixture. Project, variant, revision and part-load points are left at their defaults.
ReportContent fullContent()
{
    const Fixture& f = fixture();
    ReportContent c;
    c.results = f.results;
    c.path = f.path;
    c.plant = f.plant;
    c.pid = f.pid;
    c.turbine = f.turbine;
    c.compressor = f.compressor;
    c.exchangers = f.exchangers;
    return c;
}

// Switches the optional sections off together; what remains in the page list is what a report has
// regardless of these options. Title, notes and author keep their defaults. A new section flag has
// to be added to this chain, or the minimal page sequence below would no longer be minimal.
ReportOptions allOff()
{
    ReportOptions o;
    o.inputs = o.cycle = o.tsDiagram = o.pid = o.runParameters = o.turbine = o.compressor = o.heatExchangers =
        o.offDesign = o.assumptions = false;
    return o;
}

// Makes `count` geometry items, the first `textItems` of them text and the rest lengths. items(20,
// 3) gives items 0 to 2 as text and 17 lengths from 0.04 m to 0.20 m.
std::vector<GeometryItem> items(int count, int textItems = 0)
{
    std::vector<GeometryItem> out;
    for (int i = 0; i < count; ++i)
        out.push_back({"Group", "Item " + std::to_string(i), 0.01 * (i + 1), i < textItems ? GeometryKind::text : GeometryKind::length,
                       i < textItems ? "text" : ""});
    return out;
}

// Counts by prefix, so a title also matches its continuation pages: "Equipment list" counts a
// following "Equipment list" page with a suffix as well. Pass the longer title to count the
// continuations alone.
int countOf(const std::vector<QString>& titles, const QString& prefix)
{
    return static_cast<int>(std::count_if(titles.begin(), titles.end(), [&](const QString& t) { return t.startsWith(prefix); }));
}

// Runs a tool to its end and returns its standard output. A tool that cannot start or takes longer
// than 120 s gives an empty string; the exit code is not looked at, so callers have to check the
// text they get.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Adds nothing to AppTest; the class gives these tests a suite name of their own.
class ReportTest : public AppTest {};

} // namespace

// Two default option sets must be equal and one changed flag must make them differ, which fails if
// the comparison leaves that flag out.
TEST_F(ReportTest, OptionsStartOnAndCompareFieldByField)
{
    const ReportOptions a, b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.preparedBy, QStringLiteral("Brenmoor LLC"));
    EXPECT_EQ(a.reportTitle, QStringLiteral("Supercritical CO\u2082 Power Cycle \u2014 Design Report"));
    EXPECT_TRUE(a.notes.isEmpty());
    ReportOptions c = a;
    c.offDesign = false;
    EXPECT_NE(a, c);
}

// Checks the page list through the titles alone, without drawing anything. The counts sit on both
// sides of each page limit, so a change to a table's rows per page shows up here first.
TEST_F(ReportTest, PageSequences)
{
    ReportContent c = fullContent();
    auto titles = reportPageTitles(c, allOff());
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Summary"), QStringLiteral("Disclaimer and limitation of liability")}));

    ReportOptions all;
    titles = reportPageTitles(c, all);
    EXPECT_EQ(titles.front(), QStringLiteral("Summary"));
    EXPECT_EQ(titles.back(), QStringLiteral("Disclaimer and limitation of liability"));
    EXPECT_EQ(countOf(titles, QStringLiteral("Temperature \u2013 entropy diagram")), 1);
    // Without path points there is nothing to plot, so the diagram page must drop out even though
    // its option is still on.
    c.path.clear();
    EXPECT_EQ(countOf(reportPageTitles(c, all), QStringLiteral("Temperature \u2013 entropy diagram")), 0);

    struct ListCase {
        int equipment, alarms, equipmentPages, alarmPages;
    };
    // The pairs bracket the limits: 26 equipment rows fill one page and 27 need two; 24 alarms
    // fill one and 25 need two, while 49 need three (24 + 24 + 1). Empty lists still get one page
    // each.
    for (const ListCase& k : {ListCase{0, 0, 1, 1}, ListCase{26, 24, 1, 1}, ListCase{27, 25, 2, 2}, ListCase{1, 49, 1, 3}}) {
        ReportContent lists = fullContent();
        // Shrinks the list or pads it with copies of its first row; only the number of rows
        // matters here. front() needs a non-empty list, which is why each case starts from fresh
        // content and not from the emptied lists of the case before.
        lists.plant->equipment.resize(static_cast<std::size_t>(k.equipment), lists.plant->equipment.front());
        lists.plant->alarms.resize(static_cast<std::size_t>(k.alarms), lists.plant->alarms.front());
        titles = reportPageTitles(lists, all);
        EXPECT_EQ(countOf(titles, QStringLiteral("Equipment list")), k.equipmentPages) << k.equipment;
        EXPECT_EQ(countOf(titles, QStringLiteral("Alarm and trip limits")), k.alarmPages) << k.alarms;
        EXPECT_EQ(countOf(titles, QStringLiteral("Relief protection and control loops")), 1);
        if (k.alarmPages > 1) {
            // The prefix count above includes the first page; the continuations alone must be one
            // fewer, so 49 alarms give one plain title and two with the suffix.
            EXPECT_EQ(countOf(titles, QStringLiteral("Alarm and trip limits (cont.)")), k.alarmPages - 1);
        }
    }

    struct DimensionCase {
        int expanderItems, pages;
    };
    // The extra page appears between 18 and 19 items: up to 18 no separate list is expected. 97
    // items take three pages, as 48 + 48 + 1 rows do, the last page holding a single row.
    for (const DimensionCase& k : {DimensionCase{18, 0}, DimensionCase{19, 1}, DimensionCase{97, 3}}) {
        ReportContent d = fullContent();
        d.turbine->geometry = items(k.expanderItems);
        titles = reportPageTitles(d, all);
        EXPECT_EQ(countOf(titles, QStringLiteral("Expander dimensions")), k.pages) << k.expanderItems;
        if (k.pages == 3) {
            EXPECT_EQ(countOf(titles, QStringLiteral("Expander dimensions (continued)")), 2);
        }
    }
    ReportContent compressor = fullContent();
    // Three of the twenty items are text, which leaves 17 lengths, and no dimensions page is
    // expected. The expander cases above put the step between 18 and 19 items.
    compressor.compressor->geometryItems = items(20, 3);
    EXPECT_EQ(countOf(reportPageTitles(compressor, all), QStringLiteral("Compressor dimensions")), 0);

    ReportContent exchangers = fullContent();
    HXDesign cooler, heater;
    cooler.duty.role = HXRole::cooler;
    // For exchangers the step lies between 20 and 21 items: the cooler with 21 gets a complete
    // list, the heater with 20 does not.
    cooler.geometry = items(21);
    heater.duty.role = HXRole::heater;
    heater.geometry = items(20);
    exchangers.exchangers = {heater, cooler};
    titles = reportPageTitles(exchangers, all);
    // Position of a title in the current list; a missing title gives titles.size(). The adjacency
    // check below therefore fails if the cooler's sheet is absent, since size + 1 matches no
    // position.
    const auto at = [&](const QString& t) { return std::find(titles.begin(), titles.end(), t) - titles.begin(); };
    EXPECT_LT(at(QStringLiteral("Heat exchanger datasheet \u2014 Primary heater")),
              at(QStringLiteral("Heat exchanger datasheet \u2014 Gas cooler")));
    // The complete list has to follow directly after the sheet it belongs to, not be collected
    // after the last exchanger.
    EXPECT_EQ(at(QStringLiteral("Heat exchanger datasheet \u2014 Gas cooler")) + 1,
              at(QStringLiteral("Gas cooler dimensions (complete list)")));
    EXPECT_EQ(countOf(titles, QStringLiteral("Primary heater dimensions")), 0);
}

// The slice sizes carry the page counts: 97 rows at 48 a page give 48, 48 and 1. Zero rows give
// one slice of size 0, which keeps a page for an empty table.
TEST_F(ReportTest, RowsSplitIntoPageSizedSlices)
{
    auto rows = [](int n) { return std::vector<std::vector<QString>>(static_cast<std::size_t>(n), {QStringLiteral("x")}); };
    struct Case {
        int rows, size;
        std::vector<std::size_t> slices;
    };
    for (const Case& k : {Case{0, 26, {0}}, Case{26, 26, {26}}, Case{27, 26, {26, 1}}, Case{97, 48, {48, 48, 1}}}) {
        const auto slices = chunkRows(rows(k.rows), k.size);
        std::vector<std::size_t> sizes;
        for (const auto& s : slices) sizes.push_back(s.size());
        EXPECT_EQ(sizes, k.slices) << k.rows;
    }
}

// Reads the scale and origin from inside the draw callback, where the painter's transform is the
// one the content is drawn with.
TEST_F(ReportTest, RegionsShrinkToFitAndNeverGrow)
{
    QImage image(612, 792, QImage::Format_ARGB32);
    QPainter painter(&image);
    struct Case {
        QSizeF content;
        double scale;
    };
    // The body is 532 by 670, and the smaller of the two ratios wins. 1064 x 800 gives min(0.5,
    // 0.8375) = 0.5; 532 x 1340 gives min(1, 0.5) = 0.5; 300 x 200 would fit at 1.77 but stays at
    // 1.
    for (const Case& k : {Case{{1064, 800}, 0.5}, Case{{300, 200}, 1.0}, Case{{532, 1340}, 0.5}}) {
        double scale = 0;
        QPointF origin;
        // The same painter serves each case, so the expected scales also need drawFitted to
        // restore the transform: a leftover 0.5 from the first case would make the second read 0.5
        // instead of 1.
        drawFitted([&](QPainter& p) { scale = p.worldTransform().m11(); origin = p.worldTransform().map(QPointF(0, 0)); },
                   false, painter, k.content, ReportGeometry::body);
        EXPECT_DOUBLE_EQ(scale, k.scale) << k.content.width();
        EXPECT_EQ(origin, ReportGeometry::body.topLeft());
    }
    // Shared by both calls below: a zero width and a not-a-number width must each leave the
    // callback uncalled, as neither gives a usable scale.
    bool drawn = false;
    drawFitted([&](QPainter&) { drawn = true; }, false, painter, QSizeF(0, 10), ReportGeometry::body);
    drawFitted([&](QPainter&) { drawn = true; }, false, painter, QSizeF(std::nan(""), 10), ReportGeometry::body);
    EXPECT_FALSE(drawn);
}

// Covers how a report is tied to a project, variant and revision, and which exchanger designs go
// into it in which order.
TEST_F(ReportTest, ProjectLineAndIdentity)
{
    ReportContent c;
    EXPECT_EQ(reportProjectLine(c), QString());
    Project project;
    project.id = QUuid::createUuid();
    project.name = QStringLiteral("Plant A");
    ProjectVariant variant;
    variant.id = QUuid::createUuid();
    variant.name = QStringLiteral("Base case");
    ProjectRevision revision;
    revision.id = QUuid::createUuid();
    revision.number = 3;
    c.project = project;
    c.variant = variant;
    c.revision = revision;
    EXPECT_EQ(reportProjectLine(c), QStringLiteral("Plant A \u00B7 Base case \u00B7 Rev 3"));

    const QList<RevisionEntry> entries{RevisionEntry{project, variant, revision}};
    // Nothing selected: the loaded revision names project and variant.
    ReportIdentity id = reportIdentity(std::nullopt, std::nullopt, revision.id, entries);
    EXPECT_EQ(id.project->id, project.id);
    EXPECT_EQ(id.variant->id, variant.id);
    EXPECT_EQ(id.revision->id, revision.id);
    // Another project selected: its revision is not paired with the loaded one.
    Project other;
    // The new id matches no entry. The selected project is kept and the loaded revision, which
    // belongs to the first project, is dropped, so the cover cannot name a revision under the
    // wrong project.
    other.id = QUuid::createUuid();
    id = reportIdentity(other, std::nullopt, revision.id, entries);
    EXPECT_EQ(id.project->id, other.id);
    EXPECT_FALSE(id.revision);
    // A loaded id that matches nothing.
    id = reportIdentity(std::nullopt, std::nullopt, QUuid::createUuid(), entries);
    EXPECT_FALSE(id.project || id.variant || id.revision);

    HXDesign cooler, heater;
    cooler.duty.role = HXRole::cooler;
    heater.duty.role = HXRole::heater;
    // The role list sets both the choice and the order. The recuperator has no design and is
    // skipped; the design for ltRecuperator has no place in the list and is left out; heater comes
    // before cooler although the designs are given the other way round.
    const auto list = reportExchangers({HXRole::heater, HXRole::recuperator, HXRole::cooler},
                                       {{HXRole::cooler, cooler}, {HXRole::heater, heater}, {HXRole::ltRecuperator, heater}});
    // Stops the test here if the size is wrong, because the next lines index the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].duty.role, HXRole::heater);
    EXPECT_EQ(list[1].duty.role, HXRole::cooler);
}

TEST_F(ReportTest, CoverTexts)
{
    ReportContent c = fullContent();
    c.results.inputsUsed.project = "Demo";
    c.results.inputsUsed.customer.clear();
    // Rows are checked by position, so a row added or moved on the cover needs these indices
    // changed. The customer is blank and the content has no project, variant or revision, which is
    // what the dashes and "current session" stand for here.
    const auto rows = reportCoverIdentity(c, QStringLiteral("Me"), QDate(2026, 12, 18));
    EXPECT_EQ(rows[0].second, QStringLiteral("Demo"));
    EXPECT_EQ(rows[1].second, QStringLiteral("\u2014"));
    EXPECT_EQ(rows[2].second, QStringLiteral("\u2014"));
    EXPECT_EQ(rows[3].second, QStringLiteral("current session"));
    EXPECT_EQ(rows[4].second, QStringLiteral("Me"));

    CycleResults r = c.results;
    // A share of zero available heat is undefined; the tile is expected to read 100 % rather than
    // a division result.
    r.Q_available = 0;
    auto tiles = reportCoverTiles(r, UnitSystem::si);
    EXPECT_EQ(tiles[2], std::make_pair(QStringLiteral("Heat use"), QStringLiteral("100 %")));
    EXPECT_TRUE(tiles[3].second.endsWith(QStringLiteral(" \u00B0C")));
    EXPECT_TRUE(reportCoverTiles(r, UnitSystem::us)[3].second.endsWith(QStringLiteral(" \u00B0F")));

    // The same results are worded twice, so differences between the two sentences come from the
    // unit system alone.
    const QString si = reportCycleSentence(c.results, UnitSystem::si);
    const QString us = reportCycleSentence(c.results, UnitSystem::us);
    EXPECT_TRUE(si.startsWith(QStringLiteral("Recompression supercritical CO\u2082 Brayton cycle heated by ")));
    EXPECT_NE(us.indexOf(QStringLiteral("\u00B0F")), -1);
    EXPECT_NE(si.indexOf(QStringLiteral(" bar.")), -1);
    EXPECT_NE(si.indexOf(QStringLiteral(" kg/s of CO\u2082")), -1);
    EXPECT_NE(us.indexOf(QStringLiteral(" psia.")), -1) << us.toStdString();
    EXPECT_NE(us.indexOf(QStringLiteral(" lb/h of CO\u2082")), -1) << us.toStdString();
    // Guards against a half-converted sentence: a US text with psia in one place must not keep bar
    // in another.
    EXPECT_EQ(us.indexOf(QStringLiteral(" bar")), -1) << us.toStdString();
}

TEST_F(ReportTest, InputAndResultTexts)
{
    // Works on a copy, as the fixture is shared and const; the lines below blank out one input
    // after another to reach the fallback texts.
    CycleResults r = fixture().results;
    r.inputsUsed.gearEfficiency.reset();
    r.inputsUsed.electronicsEfficiency.reset();
    r.inputsUsed.generatorEfficiency = 0;
    r.inputsUsed.hoursPerYear = 0;
    r.inputsUsed.pricePerKWh = 0;
    r.inputsUsed.T_hot_return.reset();
    // Looks a value up by block title and row label, so the order of rows does not matter. A miss
    // returns "(missing)", which then appears in the failure message. Both returns have to be
    // QString, because the lambda's return type is deduced from them.
    auto find = [](const auto& blocks, const QString& block, const QString& label) {
        for (const auto& [title, rows] : blocks)
            if (title == block)
                for (const auto& [l, v] : rows)
                    if (l == label) return v;
        return QStringLiteral("(missing)");
    };
    const auto inputs = reportInputBlocks(r, UnitSystem::si);
    // The three parts fall back separately: unset gear and electronics efficiencies count as 100.0
    // %, while a generator efficiency of zero is replaced by 96.0 %.
    EXPECT_EQ(find(inputs, QStringLiteral("Drivetrain, electrical and economics"), QStringLiteral("Gear / generator / electronics")),
              QStringLiteral("100.0 / 96.0 / 100.0 %"));
    EXPECT_EQ(find(inputs, QStringLiteral("Drivetrain, electrical and economics"), QStringLiteral("Operating hours")), QStringLiteral("\u2014"));
    EXPECT_EQ(find(inputs, QStringLiteral("Drivetrain, electrical and economics"), QStringLiteral("Electricity price")), QStringLiteral("\u2014"));
    EXPECT_EQ(find(inputs, QStringLiteral("Heat source"), QStringLiteral("Return temperature")), QStringLiteral("free"));

    // With zero efficiency a heat rate has no finite value; the text is expected to be a plain 0,
    // not "inf" or "nan".
    r.efficiency = 0;
    r.Q_heater = 0;
    const auto results = reportResultBlocks(r, UnitSystem::si);
    EXPECT_EQ(find(results, QStringLiteral("Power and efficiency"), QStringLiteral("Heat rate")), QStringLiteral("0 kJ/kWh"));
    EXPECT_EQ(find(results, QStringLiteral("Power and efficiency"), QStringLiteral("Electric efficiency")), QStringLiteral("0.00 %"));

    // The heat rate and the cycle pressures in the unit system: 10000 kJ/kWh =
    // 9478 Btu/kWh (1.05505585262 kJ/Btu); 200 / 76 bar = 2901 / 1102 psia.
    r.efficiency = 0.36;
    r.P_hi = 2e7;
    r.P_lo = 7.6e6;
    struct Result {
        UnitSystem units;
        const char* heatRate;
        const char* pressures;
    };
    // A kWh is 3600 kJ, so an efficiency of 0.36 gives 3600 / 0.36 = 10000 kJ/kWh. The pressures
    // are stored in Pa: 2e7 is 200.0 bar and 7.6e6 is 76.0 bar.
    for (const Result& k : {Result{UnitSystem::si, "10000 kJ/kWh", "200.0 / 76.0 bar"},
                            Result{UnitSystem::us, "9478 Btu/kWh", "2901 / 1102 psia"}}) {
        const auto blocks = reportResultBlocks(r, k.units);
        EXPECT_EQ(find(blocks, QStringLiteral("Power and efficiency"), QStringLiteral("Heat rate")), QString::fromUtf8(k.heatRate));
        EXPECT_EQ(find(blocks, QStringLiteral("Flows, pressures and duties"), QStringLiteral("High / low pressure")),
                  QString::fromUtf8(k.pressures));
    }
    OffDesignPoint point;
    point.loadFraction = 0.5;
    point.P_hi = 2e7;
    point.P_lo = 7.6e6;
    // Column 3 holds the pressure pair. Bar is rounded to whole numbers here, unlike the one
    // decimal in the results block for the same two pressures.
    EXPECT_EQ(reportPartLoadRows({point}, UnitSystem::si)[0][3], QStringLiteral("200 / 76 bar"));
    EXPECT_EQ(reportPartLoadRows({point}, UnitSystem::us)[0][3], QStringLiteral("2901 / 1102 psia"));
    // One pressure that could not be computed turns the whole cell into a dash; the valid 2901
    // must not be shown beside a "nan".
    point.P_lo = std::nan("");
    EXPECT_EQ(reportPartLoadRows({point}, UnitSystem::us)[0][3], QStringLiteral("\u2014"));

    struct Length {
        double metres;
        UnitSystem units;
        QString text;
    };
    // 0.05 m lies below the 0.1 m switch and uses the small unit: 0.05 / 0.0254 = 1.9685 in. 2.5 m
    // lies above it: 2.5 / 0.3048 = 8.202, shown as 8.20 ft.
    for (const Length& k : {Length{0.05, UnitSystem::si, QStringLiteral("50.00 mm")}, Length{0.05, UnitSystem::us, QStringLiteral("1.9685 in")},
                            Length{2.5, UnitSystem::si, QStringLiteral("2.500 m")}, Length{2.5, UnitSystem::us, QStringLiteral("8.20 ft")}})
        EXPECT_EQ(exchangerLengthText(k.metres, k.units), k.text);

    // Number text never follows the C locale.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // German number format has a decimal comma, so text made with the C locale would read "1234,6
    // kW". setlocale returns null where this locale is not installed, and the two checks are then
    // left out.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(reportNumber("%.1f kW", 1234.56), QStringLiteral("1234.6 kW"));
        EXPECT_EQ(exchangerLengthText(2.5, UnitSystem::si), QStringLiteral("2.500 m"));
    }
    // The C locale belongs to the whole process; without this line the tests that run afterwards
    // would format numbers the German way. The checks above are EXPECT, which do not leave the
    // function, so this line is reached even when they fail.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(reportNumber("%.1f", std::nan("")), QStringLiteral("\u2014"));
}

TEST_F(ReportTest, EquipmentListTexts)
{
    const Fixture& f = fixture();
    // Finds a row by its tag in column 0. A missing tag is reported as a failure and answered with
    // six empty cells, so that callers can still read columns 4 and 5 without going out of range.
    const auto byTag = [](const std::vector<std::vector<QString>>& rows, const QString& tag) {
        for (const auto& row : rows)
            if (row[0] == tag) return row;
        ADD_FAILURE() << tag.toStdString() << " missing";
        return std::vector<QString>(6);
    };
    for (UnitSystem units : {UnitSystem::si, UnitSystem::us}) {
        const auto rows = equipmentRows(f.plant, std::nullopt, units);
        ASSERT_EQ(rows.size(), f.plant.equipment.size());
        // The generator has no pressure or temperature rating.
        const auto generator = byTag(rows, QStringLiteral("G-101"));
        EXPECT_EQ(generator[4], QStringLiteral("\u2014"));
        EXPECT_EQ(generator[5], QStringLiteral("\u2014"));
        // Design pressures are gauge, as on the P&ID.
        EXPECT_EQ(byTag(rows, QStringLiteral("K-101"))[4],
                  QString::fromStdString(formatGaugePressure(units, f.plant.designPressureHP)));
        // The check above compares with the same formatter the plant texts use and would follow it
        // if its unit changed; this one pins the gauge unit itself.
        EXPECT_TRUE(byTag(rows, QStringLiteral("K-101"))[4].endsWith(units == UnitSystem::si ? "bar g" : "psig"));
    }
    // X-101 names the cycle's expander, or the kind the expander page designed.
    const std::string cycleName = f.results.expander.name + ", state 3 \u2192 4";
    // Without an expander design the description falls back to the name the cycle gives its
    // expander.
    EXPECT_EQ(byTag(equipmentRows(f.plant, std::nullopt, UnitSystem::si), QStringLiteral("X-101"))[2],
              QString::fromStdString(cycleName));
    // Only the kind is changed; the rest of the design stays as it was, since the row takes its
    // wording from the kind and no new design run is needed.
    TurbineDesign inflow = f.turbine;
    inflow.inputs.kind = TurbineKind::radialInflow;
    EXPECT_EQ(byTag(equipmentRows(f.plant, inflow, UnitSystem::si), QStringLiteral("X-101"))[2],
              QStringLiteral("Radial inflow (RIT), state 3 \u2192 4"));
}

TEST_F(ReportTest, ReliefAndInventoryTextsFollowTheUnitSystem)
{
    RunParameters plant = fixture().plant;
    ASSERT_FALSE(plant.reliefValves.empty());
    // Cut to one valve so that the expected table has exactly one row; its other fields keep the
    // fixture's values and are not checked.
    plant.reliefValves.resize(1);
    plant.reliefValves[0].setPressure = 25e5; // gauge
    plant.reliefValves[0].requiredFlow = 1.25;
    plant.inventory.totalMass = 85.4;
    plant.inventory.totalVolume = 0.2693;
    plant.inventory.settleOutPressureDesign = 57.29e5;
    plant.inventory.tankVolume = 0.114;
    plant.inventory.tankBasis = "whole charge";
    struct Case {
        UnitSystem units;
        const char* set;
        const char* flow;
        const char* line;
    };
    // 25 bar g = 363 psig; 1.25 kg/s = 4500 kg/h = 9921 lb/h; 85.4 kg = 188.3 lb;
    // 0.2693 m³ = 9.510 ft³; 57.29 bar = 830.9 psia; 0.114 m³ = 4.026 ft³.
    for (const Case& c :
         {Case{UnitSystem::si, "25.0 bar g", "4500 kg/h",
               "CO\u2082 inventory 85.40 kg in 0.2693 m\u00B3; settle-out pressure 57.29 bar at design ambient; "
               "fill/storage tank 0.1140 m\u00B3 (whole charge)."},
          Case{UnitSystem::us, "363 psig", "9921 lb/h",
               "CO\u2082 inventory 188.3 lb in 9.510 ft\u00B3; settle-out pressure 830.9 psia at design ambient; "
               "fill/storage tank 4.026 ft\u00B3 (whole charge)."}}) {
        SCOPED_TRACE(c.set);
        const auto rows = reportReliefRows(plant, c.units);
        ASSERT_EQ(rows.size(), 1u);
        // The set pressure is gauge and stays gauge: 25 bar times 14.504 is 362.6, shown as 363
        // psig with no atmospheric pressure added. The settle-out pressure in the inventory line
        // is absolute, hence psia there.
        EXPECT_EQ(rows[0][2], QString::fromUtf8(c.set));
        EXPECT_EQ(rows[0][4], QString::fromUtf8(c.flow));
        // The expected numbers have four significant digits, with zeros kept: 85.4 reads 85.40,
        // 0.114 reads 0.1140 and 830.9 has one decimal.
        EXPECT_EQ(reportInventoryLine(plant.inventory, c.units), QString::fromUtf8(c.line));
    }
    // A value that could not be computed reads "—", never "nan".
    plant.inventory.totalMass = std::nan("");
    // The unit stays behind the dash, so the sentence keeps its form when one quantity is missing.
    EXPECT_TRUE(reportInventoryLine(plant.inventory, UnitSystem::us).startsWith(QString::fromUtf8("CO\u2082 inventory \u2014 lb in")));
}

TEST_F(ReportTest, DatasheetsStateTheDutyTheyWereDesignedFor)
{
    const Fixture& f = fixture();
    // Only the inputs are filled from the cycle; no designer runs, because the duty comparison
    // works on the inputs.
    TurbineDesign expander;
    takeDuty(expander.inputs, f.results);
    CompressorDesign compressor;
    compressor.inputs.takeDuty(f.results, CompressorInputs::Duty::main);
    CompressorDesign recompressor;
    recompressor.inputs.takeDuty(f.results, CompressorInputs::Duty::recompressor);
    // If both compressors had the same flow, accepting both below would not show that each is
    // compared with its own duty of the cycle.
    ASSERT_NE(compressor.inputs.massFlow, recompressor.inputs.massFlow);

    // Within 0.5 % in flow and pressure and 1 K the design still belongs to
    // the reported cycle; beyond, its page says it does not.
    struct Case {
        const char* what;
        // Flow and pressure are factors on the cycle's duty, `kelvin` is an offset added to the
        // inlet temperature; 1, 0, 1 leaves the duty as taken.
        double flow, kelvin, pressure;
        bool earlier;
    };
    // Pairs just inside and just outside the limits: 1.004 and 1.006 around 0.5 % flow, 0.9 and
    // 1.1 around 1 K. The pressure factor 0.994 is a deviation downwards, so the sign must not
    // matter.
    const Case cases[] = {
        {"taken from this cycle", 1, 0, 1, false},
        {"0.4 % more flow", 1.004, 0, 1, false},
        {"0.6 % more flow", 1.006, 0, 1, true},
        {"0.9 K hotter", 1, 0.9, 1, false},
        {"1.1 K hotter", 1, 1.1, 1, true},
        {"0.6 % lower inlet pressure", 1, 0, 0.994, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from the unchanged design in each case, so that the deviations do not add
        // up from one case to the next.
        TurbineDesign x = expander;
        x.inputs.massFlow *= c.flow;
        x.inputs.T01 += c.kelvin;
        x.inputs.p01 *= c.pressure;
        CompressorDesign k = recompressor;
        k.inputs.massFlow *= c.flow;
        k.inputs.T01 += c.kelvin;
        k.inputs.p01 *= c.pressure;
        for (const DatasheetDuty& duty : {expanderDuty(x, f.results, UnitSystem::si),
                                          compressorDuty(k, f.results, UnitSystem::si)}) {
            EXPECT_EQ(duty.earlierCycle, c.earlier);
            EXPECT_TRUE(duty.text().startsWith(QStringLiteral("Designed for "))) << duty.text().toStdString();
            // The flag and the wording must agree in both directions: the warning appears for an
            // outdated design and stays away for a current one.
            EXPECT_EQ(duty.text().contains(QStringLiteral("Designed for an earlier cycle: the reported cycle has ")),
                      c.earlier)
                << duty.text().toStdString();
        }
    }
    EXPECT_FALSE(compressorDuty(compressor, f.results, UnitSystem::si).earlierCycle);
    // The fixture's expander was designed for the default duty, not this cycle.
    EXPECT_TRUE(expanderDuty(f.turbine, f.results, UnitSystem::si).earlierCycle);

    // The fixture's exchangers were designed from this cycle's own duties, so each one must be
    // accepted as it is. Raising the cold inlet by 2 K exceeds the 1 K limit and must change the
    // verdict.
    for (const HXDesign& design : f.exchangers) {
        SCOPED_TRACE(rawValue(design.duty.role));
        EXPECT_FALSE(exchangerDuty(design, f.results, UnitSystem::si).earlierCycle);
        HXDesign older = design;
        older.duty.cold.TIn += 2;
        const DatasheetDuty duty = exchangerDuty(older, f.results, UnitSystem::si);
        EXPECT_TRUE(duty.earlierCycle);
        EXPECT_TRUE(duty.text().contains(QStringLiteral("Designed for an earlier cycle"))) << duty.text().toStdString();
    }
}

TEST_F(ReportTest, FooterAndEditionLine)
{
    // Only the end of the footer is checked, which leaves the form of the date open; the edition
    // line is likewise checked around its version number, so a new version does not break the
    // test.
    const QString footer = reportFooterText(12, QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
    EXPECT_TRUE(footer.endsWith(QStringLiteral("  \u00B7  page 12")));
    EXPECT_TRUE(reportEditionLine().startsWith(QStringLiteral("Prepared with Kelvara version ")));
    EXPECT_TRUE(reportEditionLine().endsWith(QStringLiteral(", Brenmoor LLC.")));
}

TEST_F(ReportTest, PdfHasTheReturnedPagesOfLetterSize)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    QString error;
    const int pages = writeDesignReport(path, fullContent(), ReportOptions{}, UnitSystem::si, &error);
    ASSERT_GT(pages, 5) << error.toStdString();
    // The title list and the drawn pages must come out equally long. Two separate calls of
    // fullContent() can be compared because both copy the same fixture.
    EXPECT_EQ(static_cast<std::size_t>(pages), reportPageTitles(fullContent(), ReportOptions{}).size());

    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Placed after the checks that need no outside tool, so the page count is still tested on a
    // machine without poppler.
    if (pdfinfo.isEmpty() || pdftotext.isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    const QString info = run(pdfinfo, {path});
    // The word boundary keeps a count of 17 from matching 170.
    EXPECT_NE(info.indexOf(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))), -1) << info.toStdString();
    EXPECT_NE(info.indexOf(QStringLiteral("612 x 792 pts")), -1) << info.toStdString();
    // The final "-" sends the text to standard output, where run() collects it; finding the titles
    // there also shows that the pages hold real text and not pictures of it.
    const QString text = run(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const QString& title : reportPageTitles(fullContent(), ReportOptions{}))
        EXPECT_NE(text.indexOf(title), -1) << title.toStdString();
    // "page N" with N the returned count is the last page's footer, so the numbering has to reach
    // the same total.
    for (const QString& needle : {QStringLiteral("K-101"), QStringLiteral("TK-101"), QStringLiteral("Prepared with Kelvara version"),
                                  QStringLiteral("page %1").arg(pages)})
        EXPECT_NE(text.indexOf(needle), -1) << needle.toStdString();
}

TEST_F(ReportTest, EverySheetShowsThePictureOfItsOwnDesign)
{
    // The pictures render side by side on worker threads while the pages are
    // drawn; each sheet must still get its own, the same pixels as rendered
    // alone, and a picture that fails fails the report as before.
    ReportSheets& sheets = reportSheets();
    // The sheet functions are shared by the whole program, and the replacements below refer to
    // locals of this test. The destructor puts the saved copy back on every way out, including a
    // failed ASSERT; otherwise later reports would call functions with dangling references.
    struct Restore {
        ReportSheets& sheets;
        ReportSheets saved;
        ~Restore() { sheets = saved; }
    } restore{sheets, sheets};
    // The replacements must call the saved functions. Going through `sheets` again would call the
    // replacement itself without end.
    const ReportSheets& original = restore.saved;
    // Records each sheet and its picture in the order the sheets are made. It has no lock, which
    // relies on the sheet functions being called on the calling thread along with the pages;
    // `exchangerImage` is the one meant for workers and is not replaced yet.
    std::vector<std::pair<QString, std::optional<QImage>>> shown;
    sheets.expander = [&](const TurbineDesign& d, UnitSystem units, const std::optional<QImage>& image) {
        shown.emplace_back(QStringLiteral("expander"), image);
        return original.expander(d, units, image);
    };
    sheets.compressor = [&](const CompressorDesign& d, UnitSystem units, const std::optional<QImage>& image) {
        shown.emplace_back(QStringLiteral("compressor"), image);
        return original.compressor(d, units, image);
    };
    sheets.exchanger = [&](const HXDesign& d, UnitSystem units, const std::optional<QImage>& image) {
        shown.emplace_back(QString::fromStdString(std::string(rawValue(d.duty.role))), image);
        return original.exchanger(d, units, image);
    };

    const Fixture& f = fixture();
    // Rendered one at a time with the same white background, size and mesh detail as the sheets
    // are expected to use, and listed in page order: expander, compressor, then the exchangers as
    // stored.
    std::vector<std::pair<QString, std::optional<QImage>>> expected{
        {QStringLiteral("expander"), RotorScene::snapshot(*displayMesh(f.turbine), Qt::white, 900, 700)},
        {QStringLiteral("compressor"),
         RotorScene::snapshot(ImpellerModelBuilder::build(f.compressor.impeller, MeshDetail::display), Qt::white, 900, 700)}};
    for (const HXDesign& design : f.exchangers)
        expected.emplace_back(QString::fromStdString(std::string(rawValue(design.duty.role))), HXSheet::picture(design));
    // With several exchangers in flight a picture handed to the wrong sheet can show up; with one
    // there would be nothing to mix up.
    ASSERT_GE(f.exchangers.size(), 3u);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    ASSERT_GT(writeDesignReport(path, fullContent(), ReportOptions{}, UnitSystem::si), 0);
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first.toStdString());
        EXPECT_EQ(shown[i].first, expected[i].first);
        // Both must hold a picture before the next lines dereference them, so a missing one ends
        // the test here.
        ASSERT_TRUE(shown[i].second && expected[i].second);
        EXPECT_EQ(shown[i].second->size(), QSize(900, 700));
        // QImage's == compares the contents, so a picture rendered beside others must match the
        // one rendered alone pixel for pixel.
        EXPECT_TRUE(*shown[i].second == *expected[i].second);
    }

    // Keeps the bytes of the good report, to compare after the failed attempt on the same path.
    const QByteArray written = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The error is raised while a picture is being made, possibly on a worker, and has to reach
    // the caller as std::runtime_error. The earlier report must then still be at `path`, byte for
    // byte.
    sheets.exchangerImage = [](const HXDesign&) -> std::optional<QImage> { throw std::runtime_error("no picture"); };
    EXPECT_THROW(writeDesignReport(path, fullContent(), ReportOptions{}, UnitSystem::si), std::runtime_error);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), written);
}

TEST_F(ReportTest, AReportIsWrittenWhileEveryPoolThreadIsTaken)
{
    // Long background runs may hold every thread of the application's pool;
    // the pages then make their own pictures instead of waiting for a worker.
    std::promise<void> gate;
    // A shared future lets every held task and the watchdog wait for the one gate; each takes its
    // own copy.
    std::shared_future<void> opened = gate.get_future().share();
    QThreadPool* pool = QThreadPool::globalInstance();
    std::atomic<int> holding{0};
    std::vector<QFuture<void>> held;
    // One task for each thread the pool may run. Each counts itself in before it blocks, and the
    // loop that follows waits for the full count, so the report starts when no pool thread is
    // left.
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        held.push_back(QtConcurrent::run([opened, &holding] {
            ++holding;
            opened.wait();
        }));
    while (holding < pool->maxThreadCount()) QThread::yieldCurrentThread();
    std::atomic<bool> released{false};
    // Watchdog: if the report is still waiting for the pool after 60 s, it opens the gate, so the
    // test fails instead of hanging. `released` is set before the gate opens, so a writer that was
    // waiting for the pool cannot return before the flag shows it.
    std::thread release([&] {
        if (opened.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
            released = true;
            gate.set_value();
        }
    });

    QTemporaryDir folder;
    const int pages = writeDesignReport(folder.filePath(QStringLiteral("report.pdf")), fullContent(), ReportOptions{},
                                        UnitSystem::si);
    // Taken right after the report returns, before this test opens the gate itself; true means the
    // report finished only after the watchdog had stepped in.
    const bool waitedForThePool = released;
    if (!released) gate.set_value();
    release.join();
    // The tasks refer to the local `holding`, so they have to end before it goes out of scope.
    for (QFuture<void>& run : held) run.waitForFinished();
    EXPECT_FALSE(waitedForThePool);
    // Finishing in time is not enough; the report must also be complete, with every page it has
    // when the pool is free.
    EXPECT_EQ(static_cast<std::size_t>(pages), reportPageTitles(fullContent(), ReportOptions{}).size());
}

TEST_F(ReportTest, AnUnwritableTargetWritesNothingAndKeepsTheOldFile)
{
    QTemporaryDir folder;
    // A plain file stands where the path needs a folder, so opening the target fails whatever
    // rights the user has, unlike a write-protected folder.
    QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("old");
    blocker.close();
    QString error;
    EXPECT_EQ(writeDesignReport(folder.filePath(QStringLiteral("not-a-folder/report.pdf")), fullContent(), allOff(),
                                UnitSystem::si, &error),
              0);
    // A return of 0 must come with a reason the user can be shown.
    EXPECT_FALSE(error.isEmpty());
    QFile old(blocker.fileName());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(ReportTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("REPORT_SCREENSHOT_DIR");
    // Without a target folder there is nothing to produce, so a normal test run skips this and
    // stays fast.
    if (shots.isEmpty()) GTEST_SKIP() << "set REPORT_SCREENSHOT_DIR to write page renders";
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    for (UnitSystem units : {UnitSystem::si, UnitSystem::us}) {
        const QString name = units == UnitSystem::si ? QStringLiteral("si") : QStringLiteral("us");
        const QString pdf = QDir(shots).filePath(QStringLiteral("report-%1.pdf").arg(name));
        ReportOptions options;
        options.notes = QStringLiteral("Budget enquiry for the pilot plant.");
        ReportContent content = fullContent();
        // Part-load points of two strategies, one not converged.
        for (auto [strategy, slope] : {std::pair{ControlStrategy::inventory, 0.02}, std::pair{ControlStrategy::bypass, 0.12}}) {
            for (double load : {1.0, 0.8, 0.6, 0.4}) {
                OffDesignPoint point;
                // Only bypass at 0.4 load is marked as not converged; the inventory points and the
                // other bypass loads are converged, so the table shows both kinds.
                point.converged = load > 0.4 || strategy == ControlStrategy::inventory;
                point.loadFraction = load;
                point.W_net = 172300 * load;
                // The slope sets the two strategies apart: at 0.4 load inventory falls to 0.218 -
                // 0.02 * 0.6 = 0.206 and bypass to 0.146. At full load both give 0.218.
                point.efficiency = 0.218 - slope * (1 - load);
                // Both pressures scale by the same factor, 1 at full load and 0.76 at 0.4 load,
                // where the high pressure is about 188 bar; their ratio stays constant.
                point.P_hi = 2.48e7 * (0.6 + 0.4 * load);
                point.P_lo = 8.9e6 * (0.6 + 0.4 * load);
                point.surgeMargin = 0.25 - 0.1 * (1 - load);
                content.partLoad[strategy].push_back(point);
            }
        }
        ASSERT_GT(writeDesignReport(pdf, content, options, units), 0);
        // At 80 dots per inch a Letter page becomes 680 by 880 pixels. The last argument is a name
        // stem to which pdftoppm adds the page number; the renders are for the eye and are not
        // checked.
        run(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf,
                       QDir(shots).filePath(QStringLiteral("report-%1").arg(name))});
    }
}
