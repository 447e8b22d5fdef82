// The exchanger page's texts and views offscreen: pressure and dimension
// texts, key figures by construction, the T–Q chart's pinch, the stream
// table and captions, local values, all units, the loop panel, the
// datasheet rows, export names and model captions.
#include "Kelvara/Exchangers/AllUnitsView.hpp"
#include "Kelvara/Exchangers/ExchangerExports.hpp"
#include "Kelvara/Exchangers/ExchangerTexts.hpp"
#include "Kelvara/Exchangers/HXKPIs.hpp"
#include "Kelvara/Exchangers/HXSheet.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerView.hpp"
#include "Kelvara/Exchangers/LocalView.hpp"
#include "Kelvara/Exchangers/LoopPanel.hpp"
#include "Kelvara/Exchangers/TQChart.hpp"
#include "Kelvara/Exchangers/TQView.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/tests/HXFixtures.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

#include <QChart>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the exchanger page's wording and numbers against two sorts of design. Where counts and
// labels depend on the construction, a cycle from HXFixtures goes through HXDesigner; where an
// exact string is wanted, the fields of an HXDesign are filled by hand. The formatting functions
// are called directly, while the view and panel tests read cells and button states from widgets
// that are not shown. Tests that start work in a HeatExchangerModel have to call waitIdle before
// they read its designs.
class ExchangerViewsTest : public AppTest {
protected:
    static HXDesign designed(const CycleResults& cycle, HXRole role)
    {
        // Sizes one role directly in the calling thread with the settings recommended for its
        // duty, so a test gets a finished design without a model or any waiting.
        const HXDuty d = HXFixtures::duty(cycle, role);
        return HXDesigner::design(d, HXSettings::recommended(d));
    }
    static void waitIdle(const HeatExchangerModel& model)
    {
        // qWait keeps the event loop turning, which the background results need in order to
        // arrive. After 60000 waits of 5 ms, about five minutes, the helper returns without a
        // failure of its own, so a hung run shows up in the expectations that follow.
        for (int i = 0; i < 60000 && (model.running() || model.iterating()); ++i) QTest::qWait(5);
    }
};

TEST(ExchangerTexts, PressuresDimensionsAndUnits)
{
    // The unit is chosen from the unrounded value: 9999.6 is still below 10000 and prints as
    // "10000 Pa", while 10000 itself switches to bar with two decimals.
    const std::pair<double, const char*> pressures[] = {
        {9999.4, "9999 Pa"}, {9999.6, "10000 Pa"}, {10000, "0.10 bar"}, {250000, "2.50 bar"}};
    for (const auto& [p, text] : pressures) EXPECT_EQ(pressureText(p), QString::fromUtf8(text));
    // A drop is a difference in the page's units: psi in US customary, and a
    // pair of drops shares one unit.
    struct Drop {
        double first, second;
        UnitSystem units;
        const char* one;
        const char* pair;
    };
    // The larger drop picks the unit for both, whichever comes first. 9993 Pa alone stays in Pa,
    // but next to 69000 Pa it becomes 0.09993 bar, printed as 0.10. In US units the figures keep
    // three significant digits: 250000 / 6894.76 = 36.3 psi and 250 / 6894.76 = 0.0363 psi.
    for (const Drop& d : {Drop{9993, 69000, UnitSystem::si, "9993 Pa", "0.10 / 0.69 bar"},
                          Drop{250, 900, UnitSystem::si, "250 Pa", "250 / 900 Pa"},
                          Drop{250000, 9999.4, UnitSystem::si, "2.50 bar", "2.50 / 0.10 bar"},
                          Drop{9993, 69000, UnitSystem::us, "1.45 psi", "1.45 / 10.0 psi"},
                          Drop{250000, 250, UnitSystem::us, "36.3 psi", "36.3 / 0.0363 psi"}}) {
        SCOPED_TRACE(d.pair);
        EXPECT_EQ(pressureDropText(d.first, d.units), QString::fromUtf8(d.one));
        EXPECT_EQ(pressureDropPairText(d.first, d.second, d.units), QString::fromUtf8(d.pair));
        // "psia" means absolute pressure, which would be wrong for a difference.
        EXPECT_FALSE(pressureDropPairText(d.first, d.second, d.units).contains(QStringLiteral("psia")));
    }
    // One item on both sides of the unit switch: 0.05 m prints as 50.00 mm or 1.9685 in, and 0.1 m
    // prints as 0.100 m or 0.33 ft. The flag selects US customary units.
    GeometryItem g{"Block", "Length", 0.05, GeometryKind::length, ""};
    EXPECT_EQ(dimensionText(g, false), "50.00 mm");
    EXPECT_EQ(dimensionText(g, true), "1.9685 in");
    g.value = 0.1;
    EXPECT_EQ(dimensionText(g, false), "0.100 m");
    EXPECT_EQ(dimensionText(g, true), "0.33 ft");
}

TEST_F(ExchangerViewsTest, KeyFiguresByConstruction)
{
    const auto fired = HXKPIs::figures(designed(HXFixtures::fired(), HXRole::heater), UnitSystem::si);
    // Fatal on purpose: front() and back() are undefined on an empty list, so the size is settled
    // before either is called.
    ASSERT_EQ(fired.size(), 10u);
    EXPECT_EQ(fired.front().label, "Fuel (LHV)");
    // A fired heater's list must leave out figures that belong to other constructions, here
    // checked label by label.
    for (const auto& f : fired)
        for (const char* absent : {"UA", "Effectiveness", "CO₂ inventory", "Fan power"}) EXPECT_NE(f.label, QString::fromUtf8(absent));
    const auto pche = HXKPIs::figures(designed(HXFixtures::recuperated(), HXRole::recuperator), UnitSystem::si);
    ASSERT_EQ(pche.size(), 8u);
    EXPECT_EQ(pche.back().label, "CO₂ inventory");
    // The air cooler ends its list with the fan power, where the recuperator above ends with the
    // CO₂ inventory. A figure added to either list changes both the count and possibly the last
    // label.
    const auto air = HXKPIs::figures(designed(HXFixtures::airCooled(), HXRole::cooler), UnitSystem::si);
    ASSERT_EQ(air.size(), 9u);
    EXPECT_EQ(air.back().label, "Fan power");
}

TEST_F(ExchangerViewsTest, PinchAtTheFirstSmallestDifference)
{
    HXDesign d;
    d.duty.hot.label = "CO₂ low pressure";
    d.duty.cold.label = "CO₂ high pressure";
    // Each row holds id, heat, hot and cold temperature. The differences are 50, 10, 10 and 20 K,
    // so rows 1 and 2 tie for the smallest and the earlier one has to win.
    d.tq = {{0, 0, 500, 450}, {1, 1000, 450, 440}, {2, 2000, 420, 410}, {3, 3000, 400, 380}};
    EXPECT_EQ(TQChart::pinchIndex(d.tq), std::optional<std::size_t>(1));
    EXPECT_EQ(TQChart::pinchLabel(d.tq[1], UnitSystem::si), "Pinch 10.0 K");
    const auto points = TQChart::points(d, UnitSystem::us);
    // Four stations give two points each, hot before cold, so points[2] is the hot side of station
    // 1: 450 K × 1.8 − 459.67 = 350.33 °F. Its heat of 1000 W becomes 1.0 kW.
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[0].id, "h0");
    EXPECT_EQ(points[1].id, "c0");
    EXPECT_EQ(points[1].stream, "Cold: CO₂ high pressure");
    EXPECT_NEAR(points[2].T, 450 * 1.8 - 459.67, 1e-9);  // °F
    EXPECT_EQ(points[2].q, 1.0);                        // kW in either system
    // An empty profile has no pinch, which is reported as an empty optional and not as index 0.
    EXPECT_FALSE(TQChart::pinchIndex({}));
    // The chart comes back without a parent here, so the test takes ownership to have it deleted.
    std::unique_ptr<QChart> empty(TQChart::build(HXDesign{}, UnitSystem::si));
    EXPECT_EQ(empty->series().size(), 2);  // the two lines, no rule
}

TEST_F(ExchangerViewsTest, StreamTableAndCaptions)
{
    // A liquid stream shows its drop only, worked out from the inlet pressure minus the outlet
    // pressure passed in: 400000 − 388000 = 12000 Pa, which is 0.12 bar or 1.74 psi.
    HXStream oil;
    oil.fluid = HXFluid::other("Therminol 66", 2000, 600);
    oil.pIn = 400000;
    EXPECT_EQ(TQView::pressureCell(oil, 400000 - 250, UnitSystem::si), "ΔP 250 Pa");
    EXPECT_EQ(TQView::pressureCell(oil, 400000 - 12000, UnitSystem::si), "ΔP 0.12 bar");
    EXPECT_EQ(TQView::pressureCell(oil, 400000 - 12000, UnitSystem::us), "ΔP 1.74 psi");
    // With the default fluid the cell shows both absolute pressures instead: 2.5e7 Pa and 2.49e7
    // Pa are 250 and 249 bar.
    HXStream co2;
    co2.pIn = 2.5e7;
    EXPECT_EQ(TQView::pressureCell(co2, 2.49e7, UnitSystem::si), "250.00 bar → 249.00 bar");

    const HXDesign rec = designed(HXFixtures::recuperated(), HXRole::recuperator);
    EXPECT_TRUE(TQView::caption(rec, UnitSystem::si).startsWith("LMTD "));
    // The count is read from the design, so the test does not depend on the recommended number of
    // segments.
    EXPECT_TRUE(TQView::caption(rec, UnitSystem::si).contains(QString("· %1 equal-duty segments").arg(rec.segments.size())));
    const HXDesign fired = designed(HXFixtures::fired(), HXRole::heater);
    // One segment of a fired design is not a convection row, so a design with nine segments reads
    // "then 8 convection rows". The cast comes before the subtraction to keep it signed; an
    // unsigned size of 0 would wrap to a huge number.
    EXPECT_TRUE(TQView::caption(fired, UnitSystem::si)
                    .contains(QString("then %1 convection rows").arg(static_cast<int>(fired.segments.size()) - 1)));
    const auto rows = TQView::streamRows(rec, UnitSystem::us);
    // Checked first because the next line indexes into the second row.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[1][1].endsWith("°F"));
}

TEST_F(ExchangerViewsTest, LocalValuesPerSegment)
{
    HXDesign d;
    for (int i = 0; i < 40; ++i) {
        HXSegment s;
        s.id = i;
        s.qFrom = 1000.0 * i;
        s.qTo = 1000.0 * (i + 1);
        // The hot side leaves at 490 K while the cold side has 495 K at its inlet, so 490 − 495
        // gives the −5 K expected below.
        s.ThIn = 500, s.ThOut = 490, s.TcIn = 495, s.TcOut = 480;  // crossing: ΔT −5 K
        s.xTo = 0.025 * (i + 1);
        d.segments.push_back(s);
    }
    // Each of the 40 segments adds three points to the chart data.
    EXPECT_EQ(LocalView::points(d).size(), 120u);
    LocalView view;
    view.setContent(d, UnitSystem::us);
    ASSERT_EQ(view.table()->rowCount(), 40);
    // Segment ids start at 0 but the table counts from 1, so id 39 reads "40". The heat range 0 to
    // 1000 W reads "0.0–1.0", in kW even with US units chosen.
    EXPECT_EQ(view.table()->item(0, 0)->text(), "1");
    EXPECT_EQ(view.table()->item(39, 0)->text(), "40");
    EXPECT_EQ(view.table()->item(0, 1)->text(), "0.0–1.0");
    const QStringList row = LocalView::row(d.segments[0], UnitSystem::si);
    // The sign must survive: a crossing is shown as a negative difference, neither clamped to zero
    // nor made absolute.
    EXPECT_EQ(row[3], "-5.00 K");
    EXPECT_TRUE(LocalView::row(d.segments[0], UnitSystem::us)[8].endsWith("in"));
}

TEST_F(ExchangerViewsTest, AllUnitsTotalsAndTexts)
{
    HeatExchangerModel model;
    CycleModel cycle;
    // Without designs the totals are zeros with their units, not blanks. mid(7) skips the first
    // seven cells and leaves the area and the two masses.
    EXPECT_EQ(AllUnitsView::totalRow(model, UnitSystem::si).mid(7), (QStringList{"0 m²", "0 kg", "0 kg"}));
    EXPECT_EQ(AllUnitsView::totalRow(model, UnitSystem::us).mid(7), (QStringList{"0 ft²", "0 lb", "0 lb"}));
    // Both texts are optional and stay empty until there are designs and cycle results to
    // describe.
    EXPECT_FALSE(AllUnitsView::lossText(model));
    EXPECT_FALSE(AllUnitsView::cycleText(cycle, UnitSystem::si));
    // The overload with plain numbers takes pascals and fractions: 150000 Pa prints as 1.50 bar
    // and 0.006 as 0.60 %.
    EXPECT_TRUE(AllUnitsView::lossText(150000, 0.006, 20000, 0.0025, 0.01, 0.004)
                    .startsWith("CO₂-side pressure drop around the loop: high-pressure side 1.50 bar (0.60 % of"));

    // The recompression cycle has both an HT and an LT recuperator, so it yields four roles; the
    // rows come in the order of the flow scheme's roles, heater first and cooler last.
    model.takeDuties(HXFixtures::recompression());
    waitIdle(model);
    const auto rows = AllUnitsView::designRows(model, UnitSystem::si);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "Primary heater");
    EXPECT_EQ(rows[1][0], "HT recuperator");
    EXPECT_EQ(rows[2][0], "LT recuperator");
    EXPECT_EQ(rows[3][0], "Gas cooler");
    EXPECT_TRUE(AllUnitsView::lossText(model));
}

TEST_F(ExchangerViewsTest, LoopPanelStates)
{
    // Losses are stored as fractions and shown times 100 with two fixed decimals, so 0.004 keeps
    // its trailing zero.
    EXPECT_EQ(LoopPanel::percentText(0.0123), "1.23 %");
    EXPECT_EQ(LoopPanel::percentText(0.004), "0.40 %");

    HeatExchangerModel model;
    CycleModel cycle;
    // The panel follows both models for the rest of the test, so they are declared before it and
    // destroyed after it.
    LoopPanel panel(model, cycle);
    EXPECT_FALSE(panel.takeButton()->isEnabled());
    // isHidden is used because the panel itself is not shown: isVisible would be false for every
    // child, whatever the panel had set.
    EXPECT_TRUE(panel.staleNote()->isHidden());
    EXPECT_TRUE(panel.removeButton()->isHidden());
    // Two rows before any designs exist; the count rises to three once the run below has finished.
    EXPECT_EQ(panel.lossRows().size(), 2u);

    CycleInputs in = CycleInputs::example();
    // A small value that is easy to recognise in the table later: 0.0001 × 100 = 0.01 %.
    in.pressureLossHP = 0.0001;
    cycle.setResults(BraytonDesign::design(in, true));
    EXPECT_TRUE(panel.takeButton()->isEnabled());
    EXPECT_FALSE(panel.staleNote()->isHidden());  // no duties taken yet
    panel.takeButton()->click();
    // These two lines must come before waitIdle, because they check the state while the run
    // started by the click is still open.
    EXPECT_FALSE(panel.takeButton()->isEnabled());  // running
    EXPECT_FALSE(panel.applyButton()->isEnabled());
    waitIdle(model);
    EXPECT_TRUE(panel.staleNote()->isHidden());
    EXPECT_FALSE(panel.removeButton()->isHidden());
    EXPECT_TRUE(panel.applyButton()->isEnabled());
    EXPECT_EQ(panel.lossRows().size(), 3u);
    EXPECT_EQ(panel.lossRows()[1][1], "0.01 %");
}

TEST_F(ExchangerViewsTest, DatasheetRows)
{
    HXDesign d = designed(HXFixtures::recuperated(), HXRole::recuperator);
    HXStream s;
    s.label = "CO₂";
    // The sheet switches from Pa to bar at 10000 Pa like the page texts, but prints three
    // decimals: "0.100 bar" and not "0.10 bar".
    EXPECT_EQ(HXSheet::sideRows(s, 9999, UnitSystem::si)[5].value, "9999 Pa");
    EXPECT_EQ(HXSheet::sideRows(s, 10000, UnitSystem::si)[5].value, "0.100 bar");
    // Zero stands for a design without a fan and prints as a dash; 12345 W prints as 12.3 kW.
    d.fanPower = 0;
    EXPECT_EQ(HXSheet::buildRows(d, UnitSystem::si)[5].value, "—");
    d.fanPower = 12345;
    EXPECT_EQ(HXSheet::buildRows(d, UnitSystem::si)[5].value, "12.3 kW");
    // Mass, inventory and area follow the unit system: 1000 kg = 2205 lb, 10 m² = 107.6 ft².
    d.mass = 1000;
    // 12.5 kg × 2.20462 = 27.56 lb.
    d.co2Inventory = 12.5;
    d.area = 10;
    const auto usBuild = HXSheet::buildRows(d, UnitSystem::us);
    EXPECT_EQ(usBuild[1].value, "2205 lb");
    EXPECT_EQ(usBuild[2].value, "27.56 lb");
    EXPECT_EQ(HXSheet::buildRows(d, UnitSystem::si)[1].value, "1000 kg");
    // The envelope in metres or feet: 1.2 m = 3.94 ft, 0.6 m = 1.97 ft, 0.5 m = 1.64 ft.
    d.envelope = {1.2, 0.6, 0.5};
    EXPECT_EQ(HXSheet::buildRows(d, UnitSystem::si)[0].value, "1.20 × 0.60 × 0.50 m");
    EXPECT_EQ(HXSheet::buildRows(d, UnitSystem::us)[0].value, "3.94 × 1.97 × 1.64 ft");
    EXPECT_EQ(HXSheet::thermalRows(d, UnitSystem::us)[5].value, "107.6 ft²");
    EXPECT_EQ(HXSheet::thermalRows(d, UnitSystem::si)[5].value, "10.00 m²");
    // The dimension table stops at 20 rows, so the last five of these 25 items are left out. Each
    // label joins the group and the name with a colon.
    d.geometry.assign(25, GeometryItem{"Block", "Length", 0.5, GeometryKind::length, ""});
    EXPECT_EQ(HXSheet::dimensionRows(d, UnitSystem::si).size(), 20u);
    EXPECT_EQ(HXSheet::dimensionRows(d, UnitSystem::si)[0].label, "Block: Length");
    // The footnote still has to run on into its sentence on mechanical values when no correlations
    // are listed.
    d.correlationsUsed.clear();
    EXPECT_TRUE(HXSheet::footnote(d).startsWith("Correlations: . Mechanical values are first estimates"));
    // A null painter is accepted, so the call can be made for its return value alone.
    EXPECT_GT(HXSheet::paint(nullptr, d, UnitSystem::si, std::nullopt), 500);
}

TEST(ExchangerExportNames, BaseNamesAndStlHeader)
{
    // Each role has a base name of its own, so files exported for different roles of one cycle do
    // not land on the same name.
    const std::pair<HXRole, const char*> names[] = {{HXRole::heater, "Kelvara-primary-heater"},
                                                     {HXRole::recuperator, "Kelvara-recuperator"},
                                                     {HXRole::htRecuperator, "Kelvara-ht-recuperator"},
                                                     {HXRole::ltRecuperator, "Kelvara-lt-recuperator"},
                                                     {HXRole::cooler, "Kelvara-gas-cooler"}};
    for (const auto& [role, base] : names) EXPECT_EQ(exchangerExportBase(role), base);
    // The STL format has no field for a unit, so the header has to say that the coordinates are in
    // mm.
    EXPECT_EQ(exchangerStlHeader(HXRole::htRecuperator), "Brenmoor Kelvara HT recuperator, mm");
}

TEST(ExchangerModelCaption, ByConstruction)
{
    HXDesign d;
    d.envelope = {1.2, 0.6, 0.5};
    // One block takes the singular. With 2 in parallel and 3 in series below, the caption
    // multiplies them to 6 and uses the plural.
    HXShapes::PCHE p{.blockL = 1, .blockW = 0.6, .blockH = 0.5, .parallel = 1, .series = 1};
    d.shape = p;
    EXPECT_TRUE(HeatExchangerView::modelCaption(d).contains("PCHE: 1 block (1 in parallel × 1 in series)"));
    p.parallel = 2;
    p.series = 3;
    // Assigned again after the edit because the caption reads d.shape and not p; the finned shape
    // below follows the same pattern.
    d.shape = p;
    EXPECT_TRUE(HeatExchangerView::modelCaption(d).contains("PCHE: 6 blocks (2 in parallel × 3 in series)"));
    EXPECT_TRUE(HeatExchangerView::modelCaption(d).contains("Envelope about 1.20 × 0.60 × 0.50 m."));
    HXShapes::Finned f{.tubeLength = 6, .width = 2, .rows = 4, .tubesPerRow = 30, .fans = 1, .isCooler = true};
    d.shape = f;
    EXPECT_TRUE(HeatExchangerView::modelCaption(d).contains("2.00 m wide, 1 forced-draft fan."));
    f.fans = 4;
    d.shape = f;
    EXPECT_TRUE(HeatExchangerView::modelCaption(d).contains(", 4 forced-draft fans."));
    // The fan count is still 4 here, but a gas heater has no fan clause, so the text ends after
    // the width.
    f.isCooler = false;
    d.shape = f;
    EXPECT_TRUE(HeatExchangerView::modelCaption(d).contains("Finned-tube gas heater: 4 rows × 30 tubes, 6.0 m long, 2.00 m wide."));
}

TEST(ExchangerModelCaption, SizesInFeetAndInchesInUSCustomary)
{
    HXDesign d;
    d.envelope = {1.2, 0.6, 0.5};
    // Expected figures by hand: 1.2 m / 0.3048 = 3.94 ft, 6 m = 19.7 ft, 2 m = 6.56 ft and 3 m =
    // 9.84 ft. The shell diameter goes to inches instead, 0.4 m / 0.0254 = 15.7 in.
    struct Case {
        HXShape shape;
        const char* text;
    };
    const std::vector<Case> cases{
        {HXShapes::PCHE{.blockL = 1, .blockW = 0.6, .blockH = 0.5, .parallel = 1, .series = 1},
         "Envelope about 3.94 × 1.97 × 1.64 ft."},
        {HXShapes::Finned{.tubeLength = 6, .width = 2, .rows = 4, .tubesPerRow = 30, .fans = 1, .isCooler = true},
         "4 rows × 30 tubes, 19.7 ft long, 6.56 ft wide, 1 forced-draft fan."},
        {HXShapes::ShellTube{.length = 3, .shellD = 0.4, .tubes = 120}, "120 tubes, 9.84 ft long, shell ID 15.7 in,"},
    };
    for (const Case& c : cases) {
        d.shape = c.shape;
        const QString caption = HeatExchangerView::modelCaption(d, UnitSystem::us);
        EXPECT_TRUE(caption.contains(QString::fromUtf8(c.text))) << caption.toStdString();
        // Scans the whole caption for a metric unit left in a part that c.text does not cover. The
        // leading space keeps an "m" inside a word from matching.
        EXPECT_FALSE(caption.contains(QStringLiteral(" m ")) || caption.contains(QStringLiteral(" mm")) ||
                     caption.contains(QStringLiteral(" m.")))
            << caption.toStdString();
    }
}

} // namespace
