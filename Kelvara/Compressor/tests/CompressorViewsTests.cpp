// The views of the compressor page on their own: the input form's rows and
// bindings, the key figures, the map's plotted points, markers and table,
// the loss chart's axis and balance, the station rows, the near-critical
// rows and chart, the datasheet's rows and lines, and the 3-D key and
// caption.
#include "Kelvara/Compressor/CompressorInputForm.hpp"
#include "Kelvara/Compressor/CompressorKPIs.hpp"
#include "Kelvara/Compressor/CompressorLossesView.hpp"
#include "Kelvara/Compressor/CompressorMapView.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Compressor/CompressorSheet.hpp"
#include "Kelvara/Compressor/CompressorStationTable.hpp"
#include "Kelvara/Compressor/ImpellerTab.hpp"
#include "Kelvara/Compressor/NearCriticalChart.hpp"
#include "Kelvara/Compressor/NearCriticalView.hpp"
#include "Kelvara/Compressor/tests/CompressorFixtures.hpp"
#include "Kelvara/Common/ChecksTable.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

#include "BraytonCycle/BraytonDesign.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"
#include "CompressorDesign/CompressorError.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QChart>
#include <QComboBox>
#include <QLegendMarker>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <clocale>
#include <future>

using namespace CompressorFixtures;

namespace {

// Fixture for views tested without the page around them. Most tests feed a view or one of its
// static row builders with a hand-made design and compare the exact texts; the form tests go
// through a real model.
class CompressorViewsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The expected form texts group thousands with a comma, as in "1,271.84", so the locale
        // can't be left to the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The default locale holds for the whole process, so it is put back for tests that don't
    // expect grouping.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Selecting everything first makes the keys replace the old text and not add to it. Typing
    // alone is not relied on to store the value: the caller commits, or presses Return.
    static void type(NumberRow* row, const QString& text)
    {
        row->field()->setFocus();
        row->field()->selectAll();
        QTest::keyClicks(row->field(), text);
    }
};

// A design whose shown values are all set here.
CompressorDesign handMade()
{
    // The shown values follow from these by simple sums: 4.0 kg/s × (30000 + 2000) J/kg is 128.0
    // kW of shaft power, and a radius of 0.1 m is a tip diameter of 200.0 mm.
    CompressorDesign d;
    d.inputs.massFlow = 4.0;
    d.design.massFlow = 4.0;
    d.design.eulerWork = 30000;
    d.design.parasitic = 2000;
    d.design.pr = 2.8256;
    d.design.etaTT = 0.80;
    // 245 bar, unlike the exit pressure in the inputs (247.81 bar by default), so a test can tell
    // the pressure reached from the one asked for.
    d.design.p03 = 24500000;
    d.rpm = 91163.4;
    d.specificSpeed = 0.4134;
    d.specificDiameter = 6.657;
    d.etaChart = 0.76;
    d.geometry.r2 = 0.1;
    d.nearCritical.inletPhase = "supercritical, liquid-like";
    return d;
}

} // namespace

TEST_F(CompressorViewsTest, FormShowsTheDefaultsInEitherUnitSystem)
{
    CompressorModel model;
    CycleModel cycle;
    CompressorInputForm form(model, cycle, UnitSystem::si);
    // Values keep six significant digits and drop trailing zeros: 87.69 bar is 1,271.84 psia, 0.15
    // mm is 0.00590551 in, and 36.67 °C is 36.67 × 1.8 + 32 = 98.006 °F. Rows without a unit to
    // convert read the same in both systems.
    const std::vector<std::tuple<QString, QString, QString, QString, QString>> rows{
        // label, SI text, SI unit, US text, US unit
        {QStringLiteral("Inlet pressure"), QStringLiteral("87.69"), QStringLiteral("bar"), QStringLiteral("1,271.84"), QStringLiteral("psia")},
        {QStringLiteral("Inlet temperature"), QStringLiteral("36.67"), QStringLiteral("°C"), QStringLiteral("98.006"), QStringLiteral("°F")},
        {QStringLiteral("Exit pressure"), QStringLiteral("247.81"), QStringLiteral("bar"), QStringLiteral("3,594.18"), QStringLiteral("psia")},
        {QStringLiteral("CO₂ flow"), QStringLiteral("14,659.2"), QStringLiteral("kg/h"), QStringLiteral("32,318"), QStringLiteral("lb/h")},
        {QStringLiteral("Tip clearance"), QStringLiteral("0.15"), QStringLiteral("mm"), QStringLiteral("0.00590551"), QStringLiteral("in")},
        {QStringLiteral("Tip-speed limit"), QStringLiteral("450"), QStringLiteral("m/s"), QStringLiteral("1,476.38"), QStringLiteral("ft/s")},
        {QStringLiteral("Speed limit"), QStringLiteral("120,000"), QStringLiteral("rpm"), QStringLiteral("120,000"), QStringLiteral("rpm")},
        {QStringLiteral("Backsweep"), QStringLiteral("40"), QStringLiteral("° from radial"), QStringLiteral("40"), QStringLiteral("° from radial")},
        {QStringLiteral("Suction-peak factor"), QStringLiteral("0.2"), QStringLiteral("× W₁ₛ"), QStringLiteral("0.2"), QStringLiteral("× W₁ₛ")},
        {QStringLiteral("Loss multiplier"), QStringLiteral("1"), QStringLiteral("× (1 = book)"), QStringLiteral("1"), QStringLiteral("× (1 = book)")},
    };
    for (UnitSystem units : allUnitSystems) {
        // Switches the form that is already filled, so the rows have to be rewritten in place and
        // not only at construction.
        form.setUnits(units);
        for (const auto& [label, si, siUnit, us, usUnit] : rows) {
            SCOPED_TRACE(label.toStdString());
            NumberRow* row = form.row(label);
            ASSERT_TRUE(row);
            EXPECT_EQ(row->text(), units == UnitSystem::si ? si : us);
            EXPECT_EQ(row->unitText(), units == UnitSystem::si ? siUnit : usUnit);
        }
    }
    // Guards against rounded display text being written back: 36.67 °C shown as 98.006 °F and read
    // again could shift the stored value.
    EXPECT_EQ(model.inputs(), CompressorInputs{});  // showing changed nothing
}

TEST_F(CompressorViewsTest, TypedValuesAreStoredInSI)
{
    CompressorModel model;
    CycleModel cycle;
    CompressorInputForm form(model, cycle, UnitSystem::us);
    // 86 °F is (86 − 32) / 1.8 = 30 °C, stored as 303.15 K. The tolerance allows for rounding in
    // the conversion.
    type(form.row(QStringLiteral("Inlet temperature")), QStringLiteral("86"));
    ASSERT_TRUE(form.commitPendingEdits());
    EXPECT_NEAR(model.inputs().T01, 303.15, 1e-9);

    form.setUnits(UnitSystem::si);
    // Typed after the switch to SI, so 250 now means bar and is stored as 25,000,000 Pa; the 0.2
    // mm below becomes 0.0002 m.
    type(form.row(QStringLiteral("Exit pressure")), QStringLiteral("250"));
    ASSERT_TRUE(form.commitPendingEdits());
    type(form.row(QStringLiteral("Tip clearance")), QStringLiteral("0.2"));
    ASSERT_TRUE(form.commitPendingEdits());
    EXPECT_DOUBLE_EQ(model.inputs().p03, 25000000);
    EXPECT_DOUBLE_EQ(model.inputs().tipClearance, 0.0002);

    // Text that is no number stores nothing and shows the value again.
    type(form.row(QStringLiteral("Safety factor")), QStringLiteral("abc"));
    // The return value tells the caller that a pending text could not be read, so it can refrain
    // from going on with the old value unnoticed.
    EXPECT_FALSE(form.commitPendingEdits());
    EXPECT_DOUBLE_EQ(model.inputs().safetyFactor, 1.5);
    EXPECT_EQ(form.row(QStringLiteral("Safety factor"))->text(), QStringLiteral("1.5"));
}

TEST_F(CompressorViewsTest, TypedValuesAreHeldWithinTheDesignersRanges)
{
    CompressorModel model;
    CycleModel cycle;
    CompressorInputForm form(model, cycle, UnitSystem::si);
    // Each case names the row, the text typed, the input it writes and the value that must be
    // stored. The stored bounds are in SI units: a flow of 0 kg/h becomes 0.001 kg/s, which the
    // row shows as 3.6 kg/h.
    const struct {
        const char* row;
        const char* typed;
        double CompressorInputs::*field;
        double stored;
    } cases[] = {
        {"CO₂ flow", "0", &CompressorInputs::massFlow, 0.001},
        {"Speed limit", "-5", &CompressorInputs::maxRPM, 1},
        {"Inducer hub/tip", "-0.3", &CompressorInputs::hubTipRatio, 0},
        {"Inducer hub/tip", "1", &CompressorInputs::hubTipRatio, 0.9},
        {"Backsweep", "95", &CompressorInputs::backsweep, 85},
        {"Exit flow coeff. cm₂/U₂", "0", &CompressorInputs::exitFlowCoefficient, 0.01},
        {"Tip clearance", "-0.5", &CompressorInputs::tipClearance, 0},
        {"Diffuser r₃/r₂", "0.5", &CompressorInputs::diffuserRadiusRatio, 1.01},
        {"Suction-peak factor", "-1", &CompressorInputs::localAcceleration, 0},
        {"Safety factor", "0", &CompressorInputs::safetyFactor, 1},
        {"Loss multiplier", "-1", &CompressorInputs::lossMultiplier, 0.1},
    };
    // One form serves all cases, so a row that appears twice starts from the value the earlier
    // case left: the hub/tip ratio goes to 0 and then to 0.9.
    for (const auto& c : cases) {
        type(form.row(QString::fromUtf8(c.row)), QString::fromUtf8(c.typed));
        // A number out of range is still a number: the commit succeeds and the value is moved to
        // the nearest bound, unlike text that can't be read.
        ASSERT_TRUE(form.commitPendingEdits());
        EXPECT_DOUBLE_EQ(model.inputs().*c.field, c.stored) << c.row << " " << c.typed;
    }
}

TEST_F(CompressorViewsTest, FormControlsEditTheirInputs)
{
    CompressorModel model;
    CycleModel cycle;
    CompressorInputForm form(model, cycle, UnitSystem::si);

    // The fixed speed row shows only in "Fixed rpm" and keeps its value.
    NumberRow* speed = form.row(QStringLiteral("Speed"));
    ASSERT_TRUE(speed);
    EXPECT_TRUE(speed->isHidden());
    form.speedModePicker()->setCurrentIndex(1);
    // QComboBox sends activated() only when the user picks an item, so setting the index in code
    // has to be followed by the signal.
    emit form.speedModePicker()->activated(1);
    EXPECT_EQ(model.inputs().speedMode, SpeedMode::fixed);
    // The row was in the form all along, merely hidden, which is why it can already be found
    // before the mode changes.
    EXPECT_FALSE(speed->isHidden());
    EXPECT_EQ(speed->text(), QStringLiteral("60,000"));

    // The stepper keeps the blade count within 5 … 24.
    QSpinBox* blades = form.bladeStepper();
    EXPECT_EQ(blades->text(), QStringLiteral("Main blades: 8"));
    // QSpinBox moves a value beyond its range to the nearest end, so 30 is stored as 24 and 2 as
    // 5.
    blades->setValue(30);
    EXPECT_EQ(model.inputs().mainBlades, 24);
    blades->setValue(2);
    EXPECT_EQ(model.inputs().mainBlades, 5);

    // No signal by hand is needed here: a check box reports a change of state made in code as
    // well.
    form.splittersToggle()->setChecked(false);
    EXPECT_FALSE(model.inputs().splitters);

    QComboBox* material = form.materialPicker();
    ASSERT_EQ(material->count(), 5);
    EXPECT_EQ(material->currentText(), QStringLiteral("17-4 PH stainless (H1025)"));
    material->setCurrentIndex(1);
    // As with the speed mode, the pick counts only once activated() is sent.
    emit material->activated(1);
    EXPECT_EQ(model.inputs().materialName, "Inconel 718");

    // Choosing the machine alone changes no input.
    const CompressorInputs before = model.inputs();
    // The segment only selects which machine a later "take duty" reads; the inputs change when
    // that button is pressed.
    form.dutySegment(CompressorInputs::Duty::recompressor)->click();
    EXPECT_EQ(model.duty(), CompressorInputs::Duty::recompressor);
    EXPECT_EQ(model.inputs(), before);
}

TEST_F(CompressorViewsTest, TakeDutyNeedsASolvedCycle)
{
    CompressorModel model;
    int designs = 0;
    // The test needs to know only that a design was asked for, so the stub counts and throws and
    // no map run follows.
    model.setDesigner([&designs](const CompressorInputs&) -> CompressorDesign {
        ++designs;
        throw CompressorError("stub");
    });
    CycleModel cycle;
    CompressorInputForm form(model, cycle, UnitSystem::si);
    // The button depends on a solved cycle, and the tooltip says what to do while there is none.
    EXPECT_FALSE(form.takeDutyButton()->isEnabled());
    EXPECT_EQ(form.takeDutyButton()->toolTip(), QStringLiteral("Solve a cycle on the Brayton Cycle page first"));

    // Set after the form was built, so the button has to follow the cycle's change and not just
    // its state at construction.
    cycle.setResults(BraytonDesign::design(CycleInputs::example(), false));
    EXPECT_TRUE(form.takeDutyButton()->isEnabled());
    EXPECT_EQ(form.takeDutyButton()->toolTip(), QStringLiteral("Compressor inlet state, high pressure and CO₂ flow"));
    // The machine must be chosen before the duty is taken, since the two machines start from
    // different states of the cycle.
    form.dutySegment(CompressorInputs::Duty::recompressor)->click();
    form.takeDutyButton()->click();
    CompressorInputs expected;
    expected.takeDuty(*cycle.results(), CompressorInputs::Duty::recompressor);
    EXPECT_EQ(model.inputs(), expected);
    EXPECT_TRUE(model.dutyFromCycle());
    for (int i = 0; i < 400 && model.running(); ++i) QTest::qWait(5);
    // Taking the duty starts exactly one design; a second one from the changed inputs would show
    // up here.
    EXPECT_EQ(designs, 1);
}

TEST_F(CompressorViewsTest, ReturnDesignsEvenWhileADesignRuns)
{
    CompressorModel model;
    // Atomic because two designer calls can be in progress at once.
    std::atomic<int> designs{0};
    // Destroyed before the model if the test ends early, which wakes any designer call still
    // waiting on it.
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    model.setDesigner([&designs, gate](const CompressorInputs&) -> CompressorDesign {
        ++designs;
        gate.wait();
        throw CompressorError("stub");
    });
    CycleModel cycle;
    CompressorInputForm form(model, cycle, UnitSystem::si);
    form.designButton()->click();
    EXPECT_TRUE(model.running());
    EXPECT_FALSE(form.designButton()->isEnabled());
    EXPECT_EQ(form.designButton()->text(), QStringLiteral("Designing…"));
    NumberRow* row = form.row(QStringLiteral("Inlet pressure"));
    type(row, QStringLiteral("90"));
    // Return commits the typed text and starts a design, although the button is disabled by the
    // run in progress.
    QTest::keyClick(row->field(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(model.inputs().p01, 9000000);
    // The first call is still held at the gate, so the count reaches 2 only if the second design
    // starts beside it and does not queue behind it.
    for (int i = 0; i < 400 && designs < 2; ++i) QTest::qWait(5);
    EXPECT_EQ(designs, 2);
    // One call frees both runs, because their copies of the future share one state.
    release.set_value();
    for (int i = 0; i < 400 && model.running(); ++i) QTest::qWait(5);
    EXPECT_TRUE(form.designButton()->isEnabled());
    EXPECT_EQ(form.designButton()->text(), QStringLiteral("Design"));
}

TEST_F(CompressorViewsTest, KeyFigureTiles)
{
    CompressorDesign d = handMade();
    // 0.94 bar, shown with one decimal as 0.9 bar.
    d.nearCritical.pressureMargin = 94000;
    using Tiles = std::vector<CompressorKPIs::Tile>;
    // The speed tile drops decimals (91163.4 reads 91163), and the pressure ratio keeps three
    // (2.8256 reads 2.826). Ns and Ds share one tile with three and two decimals.
    const Tiles si{{QStringLiteral("Shaft power"), QStringLiteral("128.0 kW")},
                   {QStringLiteral("Speed"), QStringLiteral("91163 rpm")},
                   {QStringLiteral("Tip diameter"), QStringLiteral("200.0 mm")},
                   {QStringLiteral("Pressure ratio"), QStringLiteral("2.826")},
                   {QStringLiteral("η total-to-total"), QStringLiteral("80.0 %")},
                   {QStringLiteral("Balje chart η"), QStringLiteral("76.0 %")},
                   {QStringLiteral("Cycle assumed η"), QStringLiteral("84.5 %")},
                   {QStringLiteral("Ns / Ds"), QStringLiteral("0.413 / 6.66")},
                   {QStringLiteral("Two-phase margin"), QStringLiteral("0.9 bar")}};
    EXPECT_EQ(CompressorKPIs::tiles(d, UnitSystem::si, 0.845), si);

    // Without the cycle's efficiency eight tiles; only the diameter follows
    // the units; no margin reads "none".
    d.nearCritical.pressureMargin.reset();
    Tiles us = si;
    // Removed before the other edits. The diameter at index 2 stays where it was, and the last
    // tile is still the two-phase margin.
    us.erase(us.begin() + 6);
    // 200 mm / 25.4 = 7.874 in. The remaining tiles read the same in both unit systems.
    us[2].second = QStringLiteral("7.874 in");
    us.back().second = QStringLiteral("none");
    EXPECT_EQ(CompressorKPIs::tiles(d, UnitSystem::us, std::nullopt), us);

    // A value that is not a number shows as a dash with its unit kept, so the tile does not print
    // "nan".
    d.geometry.r2 = std::nan("");
    EXPECT_EQ(CompressorKPIs::tiles(d, UnitSystem::si, std::nullopt)[2].second, QStringLiteral("— mm"));

    CompressorKPIs view;
    view.setDesign(d, UnitSystem::si, std::nullopt);
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("tileValue")).size(), 8);
}

TEST_F(CompressorViewsTest, MapPointsJointsAndSurgeMarkers)
{
    // 70 %: unstable, then stable from its third point (a joint point);
    // 80 %: stable from the start; 90 %: never stable, surge above every flow.
    const std::vector<SpeedLine> map{
        line(0.7, {point(0, 1.0, 2.0, false), point(1, 1.5, 2.1, false), point(2, 2.0, 2.05, true), point(3, 3.0, 1.8, true)}, 2.0, 3.0),
        line(0.8, {point(4, 1.5, 2.3, true), point(5, 2.5, 2.2, true)}, 1.5, 2.5),
        line(0.9, {point(6, 2.0, 2.6, false), point(7, 2.5, 2.5, false)}, 3.5, std::nullopt),
        line(1.05, {}, std::nullopt, std::nullopt)};
    // Nine points: the four of the 70 % line and its joint, then two each for 80 % and 90 %. The
    // 105 % line has no points and adds none.
    const std::vector<CompressorMapView::P> points = CompressorMapView::linePoints(map);
    ASSERT_EQ(points.size(), 9u);
    const CompressorMapView::P joint = points[4];
    // The joint repeats the line's first stable point but is marked unstable, so that the surge
    // side reaches up to the stable side without a gap. It comes after the line's own points, and
    // its id is 1000000 plus the original id (2), which keeps the two apart. Efficiency is in
    // percent here.
    EXPECT_EQ(joint, (CompressorMapView::P{1000002, QStringLiteral("70 %"), 2.0, 2.05, 80.0, false}));
    EXPECT_EQ(points[5].id, 4);  // no joint for a line that begins stable
    EXPECT_EQ(points[5].speed, QStringLiteral("80 %"));
    EXPECT_EQ(points.back().id, 7);

    // A marker sits on the first stable point of a line. The 90 % line has a surge flow of 3.5 but
    // no stable point, so it gets no marker, and the empty line gets none either.
    const std::vector<QPointF> markers = CompressorMapView::surgeMarkers(map);
    EXPECT_EQ(markers, (std::vector<QPointF>{{2.0, 2.05}, {1.5, 2.3}}));

    using Row = std::array<QString, 5>;
    const std::vector<Row> rows = CompressorMapView::tableRows(map);
    // The speed is 0.7 × 60000 = 42000 rpm. The last column is the distance from surge to choke as
    // a share of the choke flow: (3.00 − 2.00) / 3.00 = 33 %.
    EXPECT_EQ(rows[0], (Row{QStringLiteral("70 %"), QStringLiteral("42000"), QStringLiteral("2.00 kg/s"), QStringLiteral("3.00 kg/s"), QStringLiteral("33 %")}));
    // Without a choke flow the last column can't be worked out, so both cells show a dash while
    // the surge flow stays.
    EXPECT_EQ(rows[2], (Row{QStringLiteral("90 %"), QStringLiteral("54000"), QStringLiteral("3.50 kg/s"), QStringLiteral("—"), QStringLiteral("—")}));
    // A line without points still gets its row in the table.
    EXPECT_EQ(rows[3][0], QStringLiteral("105 %"));
    // (5 − 3) / 5 = 40 %. Divided by the surge flow it would be 67 %, so this pins the base of the
    // percentage.
    EXPECT_EQ(CompressorMapView::tableRows({line(1.0, {}, 3.0, 5.0)})[0][4], QStringLiteral("40 %"));
}

TEST_F(CompressorViewsTest, MapViewDrawsTheMapOrItsProgress)
{
    CompressorMapView view;
    CompressorDesign d = handMade();
    // The second argument says whether a map is being computed. With no map stored it decides
    // between the progress and nothing at all.
    view.setDesign(d, true);
    EXPECT_FALSE(view.progress()->isHidden());
    EXPECT_TRUE(view.content()->isHidden());
    view.setDesign(d, false);
    EXPECT_TRUE(view.progress()->isHidden());
    EXPECT_TRUE(view.content()->isHidden());

    // A stored map stays on view while a new one is computed.
    d.map = {line(0.7, {point(0, 1.0, 2.0, false), point(1, 2.0, 2.1, true), point(2, 3.0, 1.9, true)}, 2.0, 3.0),
             line(1.0, {point(3, 2.0, 2.6, false), point(4, 3.0, 2.5, false)}, std::nullopt, 3.0)};
    view.setDesign(d, true);
    EXPECT_TRUE(view.progress()->isHidden());
    EXPECT_FALSE(view.content()->isHidden());
    view.resize(900, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Pressure ratio: 70 % stable and surge side, 100 % surge side, the
    // surge marker and the design point; one legend entry per speed.
    QChart* pr = view.pressureChart();
    std::vector<QString> lines;
    int legend = 0;
    for (QAbstractSeries* series : pr->series()) {
        if (auto* l = qobject_cast<QLineSeries*>(series)) {
            // The pen tells the two sides of a line apart: solid for stable points, dashed for the
            // surge side. Both carry the same name, so the suffix is added here for the
            // comparison.
            lines.push_back(l->name() + (l->pen().style() == Qt::SolidLine ? QString() : QStringLiteral(" surge side")));
            if (l->pen().style() == Qt::SolidLine) EXPECT_DOUBLE_EQ(l->pen().widthF(), 2.2);
            else EXPECT_EQ(l->pen().dashPattern(), (QList<qreal>{4, 3}));
        }
        // Two series may share one speed, so only visible legend markers are counted: three lines,
        // but two entries.
        for (QLegendMarker* marker : pr->legend()->markers(series)) legend += marker->isVisible();
    }
    // The surge side comes before the stable side of the same speed. The 100 % line has no stable
    // point and so has only its surge side.
    EXPECT_EQ(lines, (std::vector<QString>{QStringLiteral("70 % surge side"), QStringLiteral("70 %"), QStringLiteral("100 % surge side")}));
    EXPECT_EQ(legend, 2);
    // Index 3 follows the three lines; the design point after it makes five series in all.
    auto* surge = qobject_cast<QScatterSeries*>(pr->series().at(3));
    ASSERT_TRUE(surge);
    EXPECT_EQ(surge->points(), (QList<QPointF>{{2.0, 2.1}}));
    EXPECT_EQ(surge->color(), QColor(Qt::red));

    // Efficiency: the stable points only; an all-unstable line draws nothing.
    QChart* eta = view.efficiencyChart();
    ASSERT_EQ(eta->series().size(), 1);
    // The map stores 0.8 and the chart plots 80 percent. The unstable point at 1.0 kg/s is left
    // out.
    EXPECT_EQ(qobject_cast<QLineSeries*>(eta->series()[0])->points(), (QList<QPointF>{{2.0, 80.0}, {3.0, 80.0}}));
    EXPECT_EQ(view.tableTexts().size(), 3u);

    // A redesign with the same speeds moves the points of the lines on view;
    // other speeds give other lines.
    d.map[0].points[2].pr = 1.7;
    view.setDesign(d, false);
    // The chart pointer and the series positions from before are used again, which holds only
    // because the view keeps its chart and its lines.
    EXPECT_EQ(qobject_cast<QLineSeries*>(pr->series().at(1))->points().back(), QPointF(3.0, 1.7));
    EXPECT_EQ(pr->series().size(), 5);
    // Without the 100 % line there remain the two sides of the 70 % line, the surge marker and the
    // design point.
    d.map.pop_back();
    view.setDesign(d, false);
    EXPECT_EQ(pr->series().size(), 4);
    EXPECT_EQ(view.tableTexts().size(), 2u);
}

TEST_F(CompressorViewsTest, LossAxisHeightColoursAndBalance)
{
    // Builds losses from their fractions alone, the only part the axis cases vary.
    auto losses = [](std::vector<double> fractions) {
        std::vector<LossItem> out;
        for (double f : fractions) out.push_back({"Loss", 0, f});
        return out;
    };
    // The axis end is in percent and lies above the largest loss: 20 % gives 25 and 4 % gives 5.
    // No losses, or losses below 1 %, give 1, so the axis never has zero length. A negative
    // fraction does not pull it down.
    const std::vector<std::pair<std::vector<double>, double>> axes{
        {{0.20, 0.05}, 25.0}, {{0.005, 0.007}, 1.0}, {{}, 1.0}, {{0.04, -0.01}, 5.0}};
    for (const auto& [fractions, end] : axes) EXPECT_DOUBLE_EQ(CompressorLossChart::axisEnd(losses(fractions)), end);
    EXPECT_EQ(CompressorLossChart::chartHeight(10), 360);

    // The colour follows the "(parasitic)" tag in the name. The word alone, as in "Parasitic
    // drag", counts as an internal loss.
    EXPECT_EQ(CompressorLossChart::barColour("Leakage (parasitic)"), CompressorLossChart::parasiticColour);
    EXPECT_EQ(CompressorLossChart::barColour("Parasitic drag"), CompressorLossChart::internalColour);
    EXPECT_EQ(CompressorLossChart::barColour("Skin friction"), CompressorLossChart::internalColour);

    CompressorDesign d = handMade();
    // The fractions 0.12 and 0.08 add up to 20 %, which with the efficiency of 80 % closes the
    // balance at 100 %.
    d.design.losses = {{"Skin friction", 0, 0.12}, {"Leakage (parasitic)", 0, 0.08}};
    EXPECT_EQ(CompressorLossesView::balanceLine(d),
              QStringLiteral("Work input 32.00 kJ/kg (Euler 30.00 + parasitic 2.00). Isentropic work delivered 80.0 % "
                             "+ losses 20.0 % = 100.0 %."));
    d.design.losses.push_back({"Volute and exit", 0, 0.03});  // not normalised: its own total
    EXPECT_TRUE(CompressorLossesView::balanceLine(d).endsWith(QStringLiteral("losses 23.0 % = 103.0 %.")));

    // The C library's number format plays no part (a comma locale where
    // one is installed).
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_TRUE(CompressorLossesView::balanceLine(d).startsWith(QStringLiteral("Work input 32.00 kJ/kg")));
        // The C locale holds for the whole process, so it is put back at once for the checks and
        // tests that follow.
        std::setlocale(LC_NUMERIC, "C");
    }

    CompressorLossesView view;
    view.setDesign(d);
    // The height grows with the number of losses, three by now.
    EXPECT_EQ(view.chart()->height(), CompressorLossChart::chartHeight(3));
}

TEST_F(CompressorViewsTest, StationRowsFollowTheUnits)
{
    // Chosen for round results: the absolute velocity is √(30² + 40²) = 50 m/s, the relative one
    // √(30² + (100 − 40)²) = 67.08 m/s, and the Mach number 50 / 250 = 0.200.
    TurbineStation s;
    s.name = "1 Inducer";
    s.r = 0.01;
    s.p = 8000000;
    s.T = 305;
    s.rho = 600;
    s.cm = 30;
    s.ctheta = 40;
    s.U = 100;
    s.a = 250;
    EXPECT_EQ(CompressorStationTable::rows({s}, UnitSystem::si)[0],
              (std::vector<QString>{QStringLiteral("1 Inducer"), QStringLiteral("10.00 mm"), QStringLiteral("80.000 bar"),
                                    QStringLiteral("31.85 °C"), QStringLiteral("600.0 kg/m³"), QStringLiteral("50.00 m/s"),
                                    QStringLiteral("100.0 m/s"), QStringLiteral("67.08 m/s"), QStringLiteral("250.0 m/s"),
                                    QStringLiteral("0.200")}));
    const std::vector<QString> us = CompressorStationTable::rows({s}, UnitSystem::us)[0];
    EXPECT_EQ(us[2], QStringLiteral("1160.3 psia"));  // five digits for pressures
    EXPECT_EQ(us[3], QStringLiteral("89.33 °F"));
    // A ratio has no unit and must not change with the system.
    EXPECT_EQ(us[9], QStringLiteral("0.200"));

    CompressorStationTable table;
    // The real default design is used here, to check that each station gets one row.
    table.setStations(CompressorFixtures::designed().stations, UnitSystem::si);
    EXPECT_EQ(table.rowCount(), static_cast<int>(CompressorFixtures::designed().stations.size()));
    EXPECT_TRUE(table.item(0, 0)->font().bold());
}

TEST_F(CompressorViewsTest, ChecksTableMarksEachCheck)
{
    ChecksTable table;
    table.setChecks({{"Tip speed", "213 m/s", "≤ 450 m/s", true, ""},
                     {"Burst margin", "1.2", "≥ 1.5", false, "A long note that explains the check. " + std::string(300, 'x')}});
    ASSERT_EQ(table.rowCount(), 2);
    // The first column marks the result with a symbol, so the state is also given as text for
    // screen readers.
    EXPECT_EQ(table.item(0, 0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("passed"));
    EXPECT_EQ(table.item(1, 0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("to review"));
    EXPECT_TRUE(table.item(1, 2)->font().bold());
    EXPECT_EQ(table.cellText(1, 3), QStringLiteral("≥ 1.5"));
    // The long note keeps to three lines.
    EXPECT_LE(table.rowHeight(1), 3 * table.fontMetrics().lineSpacing() + 10);
    // The long note makes its row taller than a plain one, although its height is capped.
    EXPECT_GT(table.rowHeight(1), table.rowHeight(0));
    EXPECT_EQ(ChecksTable::symbolName(false), QStringLiteral("exclamationmark.triangle.fill"));
}

TEST_F(CompressorViewsTest, NearCriticalRows)
{
    CompressorDesign d = handMade();
    NearCriticalCheck& c = d.nearCritical;
    // Negative on purpose: an inlet colder than the critical point must keep its sign in the row.
    c.dTfromCritical = -2.5;
    c.dPfromCritical = 100000;
    c.inducerStaticP = 8000000;
    c.inducerStaticT = 305;
    c.peakVelocity = 100;
    c.localStaticP = 7500000;
    c.localStaticT = 303;
    c.ok = true;
    c.note = "Local static pressure stays above the dome.";
    // Below the critical pressure: no pseudo-critical row, no crossing.
    std::vector<NearCriticalView::Row> rows = NearCriticalView::stateRows(d, UnitSystem::us);
    // The optional fields are still unset. Three of them keep their rows and show a dash, while
    // the pseudo-critical row is left out altogether.
    ASSERT_EQ(rows.size(), 9u);
    // A temperature difference is scaled by 1.8 without the offset of 32: −2.5 K is −4.50 °F.
    EXPECT_EQ(rows[1].second, QStringLiteral("-4.50 °F"));
    EXPECT_EQ(rows[2], (NearCriticalView::Row{QStringLiteral("Inlet pressure above critical (73.77 bar)"), QStringLiteral("14.5 psi")}));
    EXPECT_EQ(rows[3].second, QStringLiteral("1160 psia, 89.33 °F"));
    for (int i : {6, 7, 8}) EXPECT_EQ(rows[static_cast<std::size_t>(i)].second, QStringLiteral("—"));

    // Setting this inserts a row at index 3, so the rows after it move down by one compared with
    // the list above.
    c.pseudoCriticalT = 312;
    c.saturationCrossingP = 7300000;
    c.velocityLimit = 110;
    c.pressureMargin = 20000;
    rows = NearCriticalView::stateRows(d, UnitSystem::si);
    ASSERT_EQ(rows.size(), 10u);
    // In the order of the rows: 312 K reads 38.85 °C as the pseudo-critical temperature, and the
    // margin of 20000 Pa keeps three decimals as 0.200 bar.
    const std::vector<QString> expected{QStringLiteral("supercritical, liquid-like"), QStringLiteral("-2.50 K"),
                                        QStringLiteral("1.00 bar"), QStringLiteral("38.85 °C"),
                                        QStringLiteral("80.00 bar, 31.85 °C"), QStringLiteral("100.0 m/s"),
                                        QStringLiteral("75.00 bar, 29.85 °C"), QStringLiteral("73.00 bar"),
                                        QStringLiteral("110.0 m/s"), QStringLiteral("0.200 bar")};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i].second, expected[i]) << i;

    NearCriticalView view;
    view.setDesign(d, UnitSystem::si);
    // The verdict takes its result from the check's ok flag and its text from the note.
    EXPECT_TRUE(view.verdictPassed());
    EXPECT_EQ(view.verdict()->text(), QStringLiteral("Local static pressure stays above the dome."));
}

TEST_F(CompressorViewsTest, NearCriticalChartRangesAndCurve)
{
    CompressorDesign d = handMade();
    // Each case gives the inlet and the upper ends it must lead to. An inlet at 45 °C and 95 bar
    // pushes them to 50 and 105, so its point is not on the edge; the milder inlets leave 45 and
    // 100. The lower ends stay at 15 °C and 50 bar.
    const std::vector<std::tuple<double, double, double, double>> inlets{
        // T01 °C, p01 bar, upper T, upper p
        {35, 85, 45, 100}, {45, 95, 50, 105}, {20, 60, 45, 100}};
    for (const auto& [T, p, tHi, pHi] : inlets) {
        d.inputs.T01 = T + 273.15;
        d.inputs.p01 = p * 100000;
        EXPECT_EQ(NearCriticalChart::temperatureRange(d), std::make_pair(15.0, tHi));
        EXPECT_NEAR(NearCriticalChart::pressureRange(d).second, pHi, 1e-9);
        EXPECT_EQ(NearCriticalChart::pressureRange(d).first, 50.0);
    }
    const std::vector<NearCriticalChart::Pt> sat = NearCriticalChart::saturationPoints();
    // From 280 K to 304 K in 48 steps, an average of 0.5 K each. The curve stops just short of the
    // critical point.
    ASSERT_EQ(sat.size(), 49u);
    EXPECT_NEAR(sat.front().T, 280.0 - 273.15, 1e-12);
    EXPECT_NEAR(sat.back().T, 304.0 - 273.15, 1e-12);
    EXPECT_NEAR(sat.back().p, 73.6, 0.2);  // just below the critical pressure
    EXPECT_EQ(NearCriticalChart::statePoints(d)[0].label, QStringLiteral("Inlet (total)"));

    NearCriticalChart chart;
    chart.setDesign(d);
    // The design still has the last inlet of the loop, 20 °C and 60 bar, so the axis runs from 15
    // to 45.
    auto* x = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->min(), 15);
    EXPECT_EQ(x->max(), 45);
    EXPECT_EQ(chart.chart()->series().size(), 5);
}

// The recompressor's inlet is far hotter than the main compressor's, so its
// chart spans a wider temperature range: the label must move with the axes.
TEST_F(CompressorViewsTest, CriticalPointLabelStaysAtItsMarkWhenTheRangeChanges)
{
    CompressorDesign d = handMade();
    NearCriticalChart chart;
    chart.resize(700, NearCriticalChart::chartHeight);
    chart.show();
    // Out to the hot inlet and back again, so the label has to follow the axes both when they
    // widen and when they shrink.
    for (double inletC : {35.0, 85.0, 35.0}) {
        SCOPED_TRACE(inletC);
        d.inputs.T01 = inletC + 273.15;
        chart.setDesign(d);
        // Lets pending layout events run, so that the mark and the label are measured after the
        // chart has settled.
        QCoreApplication::processEvents();
        const QGraphicsSimpleTextItem* label = chart.criticalLabel();
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->isVisible());
        // The mark is worked out from the axis values and not read from the label, which makes it
        // an independent reference. The series passed in selects the axes to map with.
        const QPointF mark = chart.chart()->mapToPosition(
            QPointF(NearCriticalChart::criticalT, NearCriticalChart::criticalP), chart.chart()->series().value(1));
        const QRectF box = label->mapRectToParent(label->boundingRect());
        // Trailing: half the 8-point mark and 2 points of gap, centred on it.
        EXPECT_NEAR(box.left() - mark.x(), 6.0, 0.5);
        EXPECT_NEAR(box.center().y(), mark.y(), 0.5);
    }
}

TEST_F(CompressorViewsTest, DatasheetRowsAndLines)
{
    CompressorDesign d = handMade();
    d.inputs.name = "K-101 main compressor";
    d.nearCritical.pressureMargin = 250000;
    // Both systems go through the same design: 250000 Pa reads 2.5 bar or 36.3 psi, while the
    // shaft power stays in kW.
    for (UnitSystem units : allUnitSystems) {
        const DatasheetParts::MachineSheet s = CompressorSheet::sheet(d, units, std::nullopt);
        EXPECT_EQ(s.title, QStringLiteral("Compressor datasheet — K-101 main compressor"));
        EXPECT_EQ(s.right.rows.back(), (DatasheetParts::Row{QStringLiteral("Two-phase margin"),
                                                            units == UnitSystem::si ? QStringLiteral("2.5 bar")
                                                                                    : QStringLiteral("36.3 psi")}));
        EXPECT_EQ(s.right.rows[0].value, QStringLiteral("128.0 kW"));
        // The exit pressure is the one reached, in the sheet's units.
        EXPECT_EQ(s.left.rows[3].value, units == UnitSystem::si ? QStringLiteral("245.00 bar") : QStringLiteral("3553.4 psia"));
        EXPECT_EQ(s.checksTitle, QStringLiteral("Checks"));
    }
    d.nearCritical.pressureMargin.reset();
    // A missing margin is a dash on the sheet, where the key figure tile says "none".
    EXPECT_EQ(CompressorSheet::sheet(d, UnitSystem::si, std::nullopt).right.rows.back().value, QStringLiteral("—"));

    // Text items are left out before the first 18 are taken.
    for (int i = 0; i < 20; ++i)
        d.geometryItems.push_back({"G", "item " + std::to_string(i), 0.001 * i, i % 7 == 3 ? GeometryKind::text : GeometryKind::length, "t"});
    const std::vector<DatasheetParts::Row> rows = CompressorSheet::dimensionRows(d, UnitSystem::si);
    // Items 3, 10 and 17 are text, so 17 of the 20 remain. The fourth row is therefore item 4 and
    // not item 3.
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[3].label, QStringLiteral("G: item 4"));
    for (int i = 20; i < 30; ++i) d.geometryItems.push_back({"G", "more " + std::to_string(i), 0.01, GeometryKind::length, ""});
    // Ten more lengths make 27, and the table stops at 18.
    EXPECT_EQ(CompressorSheet::dimensionRows(d, UnitSystem::si).size(), 18u);

    // The design speed line: the first 100 % line only.
    const std::vector<std::pair<std::vector<SpeedLine>, std::optional<QString>>> maps{
        {{}, std::nullopt},
        {{line(0.9, {}, 1.0, 2.0), line(1.0, {}, 2.523, 5.348)},
         QStringLiteral("Design speed line: surge at 2.52 kg/s, choke at 5.35 kg/s (design 4.00 kg/s).")},
        {{line(1.0, {}, std::nullopt, 5.0), line(1.0, {}, 2.0, 5.0)}, std::nullopt},
        {{line(1.0000001, {}, 2.0, 5.0)}, std::nullopt}};
    for (const auto& [map, expected] : maps) {
        d.map = map;
        EXPECT_EQ(CompressorSheet::designSpeedLine(d), expected);
    }
}

TEST_F(CompressorViewsTest, ImpellerKeyAndCaption)
{
    CompressorDesign d = handMade();
    // Twice 22.265 mm is 44.53 mm, which the caption rounds to 44.5.
    d.geometry.r2 = 0.022265;
    d.inputs.backsweep = 40;
    EXPECT_EQ(ImpellerTab::caption(d),
              QStringLiteral("Drag to rotate; use the slider to zoom. Impeller generated from the meanline geometry: "
                             "44.5 mm tip diameter, 8 main blades and 8 splitters, 40° backsweep. Blade angles run "
                             "from the inducer flow angle to the exit backsweep; a visual and layout model, not a "
                             "manufacturing surface."));
    // Without splitters their part of the sentence goes, and the comma moves up behind the main
    // blades.
    d.inputs.splitters = false;
    EXPECT_NE(ImpellerTab::caption(d).indexOf(QStringLiteral("8 main blades, 40° backsweep")), -1);

    const QString key = ImpellerTab::key(d);
    // The key strings together speed, shaft power in watts, tip diameter, blade count and the
    // splitter flag, without separators. The diameter is formatted from the same product as in the
    // code, so that its last digits agree.
    EXPECT_EQ(key, QStringLiteral("91163.4128000") + QString::fromStdString(fmt::format("{}", 2 * 0.022265)) + QStringLiteral("8false"));
    // The plus turns each lambda into a plain function pointer, which gives the list one common
    // type. Each change touches a single part of the key: one more J/kg of parasitic work, for
    // instance, raises the power from 128000 to 128004 W.
    for (auto change : {+[](CompressorDesign& x) { x.rpm += 1; }, +[](CompressorDesign& x) { x.design.parasitic += 1; },
                        +[](CompressorDesign& x) { x.geometry.r2 += 1e-5; }, +[](CompressorDesign& x) { x.inputs.mainBlades = 9; },
                        +[](CompressorDesign& x) { x.inputs.splitters = true; }}) {
        CompressorDesign c = d;
        change(c);
        EXPECT_NE(ImpellerTab::key(c), key);
    }
    // Anything else keeps the model on view.
    CompressorDesign same = d;
    // The backsweep appears in the caption but not in the key, so changing it alone does not make
    // the key differ.
    same.inputs.backsweep = 45;
    same.map = {line(1.0, {}, 1.0, 2.0)};
    EXPECT_EQ(ImpellerTab::key(same), key);
}
