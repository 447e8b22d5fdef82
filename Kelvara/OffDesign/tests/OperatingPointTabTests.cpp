// The "Operating point" tab: tiles and comparison rows per kind of plant,
// changes against the design, units, and the three states of the tab.
#include "Kelvara/OffDesign/OperatingPointTab.hpp"

#include "OffDesign/tests/OffDesignFixtures.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QLabel>
#include <QRegularExpression>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using OffDesignTest::Plant;
using namespace OperatingPointText;

// Each basis is built once per pair of plant and shaft arrangement and then shared by the tests. A
// std::map does not move its entries when others are added, so a reference returned earlier stays
// valid. Since the basis is shared and const, a test that wants other values copies the design
// point or the whole basis first.
const OffDesignBasis& handMade(Plant plant, ShaftArrangement shafts)
{
    static std::map<std::pair<Plant, ShaftArrangement>, OffDesignBasis> built;
    auto it = built.find({plant, shafts});
    if (it == built.end())
        it = built.emplace(std::make_pair(plant, shafts), OffDesignTest::handMadeBasis(OffDesignTest::cycle(plant), shafts)).first;
    return it->second;
}

// Keeps the order of the tiles, so comparing the list checks their order and number as well as
// their wording.
QStringList titles(const std::vector<Figure>& figures)
{
    QStringList out;
    for (const Figure& f : figures) out << f.title;
    return out;
}

QStringList labels(const std::vector<Row>& rows)
{
    QStringList out;
    for (const Row& r : rows) out << r.label;
    return out;
}

// The order counts: the lists are compared as a whole, and the unit test reads "Compressor inlet
// T1" by its index, 10. A row put in before it shifts that index.
const QStringList kCommonRows{"Net power", "Turbine power", "Compressor power", "Heater duty", "Recuperator duty",
                              "Cooler duty", "Efficiency", "CO₂ flow", "High pressure", "Low pressure",
                              "Compressor inlet T1", "Compressor outlet T2", "Heater inlet T5", "Turbine inlet T3",
                              "Turbine outlet T4", "Cooler inlet T6", "Compressor η", "Turbine η", "Cooling flow"};
// With recompression and split shafts together, these rows come before the spool rows.
const QStringList kRecompressionRows{"Recompression split", "Recompressor power", "Recompressor η",
                                     "Recompressor outlet T7", "HT recuperator hot outlet T8"};
const QStringList kSpoolRows{"Compressor spool speed", "Drive / power turbine split", "Power-turbine output"};

class OperatingPointTabTest : public AppTest {};

} // namespace

// The design point is compared with its own basis here, because only the titles and labels matter,
// not the values.
TEST_F(OperatingPointTabTest, TilesAndRowsPerPlant)
{
    struct Case {
        Plant plant;
        ShaftArrangement shafts;
        QStringList extraTiles;
        QStringList extraRows;
    };
    // These five tiles lead for each plant in the table, so index 2 is the flow, 3 the pressures
    // and 5 the first extra tile. Later tests rely on those indices.
    const QStringList base{"Net power", "Efficiency", "CO₂ flow", "Pressures", "Surge margin"};
    // The extra tiles come in a fixed order: split, spool, then heat source. A fired plant has a
    // fuel tile in place of the heat-source bypass and adds no comparison rows.
    const Case cases[] = {
        {Plant::simple, ShaftArrangement::single, {"Heat-source bypass"}, {}},
        {Plant::recompression, ShaftArrangement::single, {"Recompression split", "Heat-source bypass"}, kRecompressionRows},
        {Plant::recuperated, ShaftArrangement::split, {"Compressor spool", "Heat-source bypass"}, kSpoolRows},
        {Plant::recompression, ShaftArrangement::split, {"Recompression split", "Compressor spool", "Heat-source bypass"},
         kRecompressionRows + kSpoolRows},
        {Plant::fired, ShaftArrangement::single, {"Fuel (LHV)"}, {}},
    };
    for (const Case& c : cases) {
        // Names the failing case by a number with the plant in the tens and the shafts in the
        // units.
        SCOPED_TRACE(static_cast<int>(c.plant) * 10 + static_cast<int>(c.shafts));
        const OffDesignBasis& B = handMade(c.plant, c.shafts);
        EXPECT_EQ(titles(keyFigures(B.designPoint, B, UnitSystem::si)), base + c.extraTiles);
        EXPECT_EQ(labels(comparisonRows(B.designPoint, B, UnitSystem::si)), kCommonRows + c.extraRows);
    }
}

TEST_F(OperatingPointTabTest, ChangesAgainstTheDesign)
{
    const OffDesignBasis& B = handMade(Plant::recompression, ShaftArrangement::split);
    // As after "Reset to design conditions", where the design point holds
    // the compressor inlet with the design cooling flow; a change far below
    // the last digit shown reads +0.0 %, never -0.0 %.
    OffDesignPoint p = B.designPoint;
    // The tolerance is half of the last digit shown: 5e-5 of the design flow is 0.005 %, so the
    // fraction still reads 100.00 %.
    EXPECT_NEAR(p.coolingFlowFraction, 1.0, 5e-5);
    // One part in a million is 0.0001 %, far below the one decimal shown. The power moves down and
    // the heater duty up, so rounding to zero is checked from both sides; only the lower one could
    // print a minus sign.
    p.W_net *= 1 - 1e-6;
    p.Q_heater *= 1 + 1e-6;
    for (const Row& row : comparisonRows(p, B, UnitSystem::si)) {
        SCOPED_TRACE(row.label.toStdString());
        // Matches labels that end in a state number, such as "Compressor outlet T2". Those rows
        // give their change as a difference in kelvin, not in percent, and an untouched
        // temperature reads a plain "0 K".
        if (row.label.contains(QRegularExpression(QStringLiteral(" T[1-8]$")))) {
            EXPECT_EQ(row.change, QStringLiteral("0 K"));
            continue;
        }
        // The dash is allowed because a row whose design value is zero has no percentage to show;
        // the second half of this test forces that case.
        EXPECT_TRUE(row.change == QStringLiteral("+0.0 %") || row.change == QStringLiteral("\u2014")) << row.change.toStdString();
    }

    // A copy, since the shared basis must keep its recompressor power for the other tests. With a
    // design value of zero the relative change would be a division by zero, so the row must show a
    // dash while its own value, 12345 W, still reads 12.35 kW.
    OffDesignBasis zero = B;
    zero.designPoint.W_recompressor = 0;
    p.W_recompressor = 12345;
    // 0.8 of the design power gives -20.0 % in the comparison row and "(80 %)" in the tile: the
    // row shows the change, the tile the share.
    p.W_net = zero.designPoint.W_net * 0.8;
    p.T3 = zero.designPoint.T3 - 10;
    const std::vector<Row> rows = comparisonRows(p, zero, UnitSystem::si);
    auto find = [&](const QString& label) {
        return *std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.label == label; });
    };
    EXPECT_EQ(find(QStringLiteral("Recompressor power")).change, QStringLiteral("\u2014"));
    EXPECT_EQ(find(QStringLiteral("Recompressor power")).point, QStringLiteral("12.35 kW"));
    EXPECT_EQ(find(QStringLiteral("Net power")).change, QStringLiteral("-20.0 %"));
    EXPECT_EQ(find(QStringLiteral("Turbine inlet T3")).change, QStringLiteral("-10.0 K"));
    EXPECT_EQ(find(QStringLiteral("Cooling flow")).design, QStringLiteral("100.00 % of design"));
    // The net power tile comes first. Its expected text is computed from the point, because the
    // design power comes from the fixture and is not a fixed number here.
    EXPECT_EQ(keyFigures(p, zero, UnitSystem::si).front().value,
              QString::fromStdString(fmt::format("{:.1f} kW (80 %)", p.W_net / 1000)));
}

TEST_F(OperatingPointTabTest, UsUnitsOnTemperaturesFlowsAndPressures)
{
    const OffDesignBasis& B = handMade(Plant::recuperated, ShaftArrangement::single);
    OffDesignPoint p = B.designPoint;
    // Round values for the checks below: 308.15 K is 35 °C or 95 °F, and 2 kg/s is 7200 kg/h or
    // 15873 lb/h.
    p.T1 = 308.15;
    p.m = 2.0;
    p.rcSurgeMargin.reset();
    const auto si = comparisonRows(p, B, UnitSystem::si);
    const auto us = comparisonRows(p, B, UnitSystem::us);
    // Has to stop the test on a mismatch, because the loop reads both lists with the same index.
    ASSERT_EQ(si.size(), us.size());
    for (std::size_t i = 0; i < si.size(); ++i) {
        SCOPED_TRACE(si[i].label.toStdString());
        const bool temperature = si[i].label.contains(QRegularExpression(QStringLiteral(" T[1-8]$")));
        const bool dimensional = temperature || si[i].label.contains(QStringLiteral("flow")) ||
                                 si[i].label.contains(QStringLiteral("pressure"));
        // Works in both directions: a row with a dimension must differ between the systems, and
        // the others must be identical. "Cooling flow" matches the word "flow" but is a percentage
        // of the design, so it belongs with the identical ones.
        EXPECT_EQ(si[i].point == us[i].point, !dimensional || si[i].label == QStringLiteral("Cooling flow"));
        // Percentages and kW read the same in both systems; nothing in US
        // customary keeps a metric unit.
        for (const QString& metric : {QStringLiteral(" bar"), QStringLiteral("kg/"), QStringLiteral("°C")})
            EXPECT_FALSE(us[i].point.contains(metric) || us[i].design.contains(metric)) << us[i].point.toStdString();
    }
    auto row = [](const std::vector<Row>& rows, const QString& label) {
        return *std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.label == label; });
    };
    EXPECT_EQ(row(si, QStringLiteral("CO\u2082 flow")).point, QStringLiteral("7200 kg/h"));
    EXPECT_EQ(row(us, QStringLiteral("CO\u2082 flow")).point, QStringLiteral("15873 lb/h"));
    // A relative change has no unit, so the percentage must not depend on the system.
    EXPECT_EQ(row(si, QStringLiteral("CO\u2082 flow")).change, row(us, QStringLiteral("CO\u2082 flow")).change);
    EXPECT_TRUE(row(us, QStringLiteral("High pressure")).point.endsWith(QStringLiteral(" psia")));
    // Index 10 is "Compressor inlet T1" by its place in kCommonRows.
    EXPECT_EQ(si[10].point, QStringLiteral("35.00 °C"));
    EXPECT_EQ(us[10].point, QStringLiteral("95.00 °F"));
    // Only the ending is checked, since the design T1 that the change is taken from comes from the
    // fixture.
    EXPECT_TRUE(us[10].change.endsWith(QStringLiteral(" °F")));
    const auto tilesSI = keyFigures(p, B, UnitSystem::si);
    const auto tilesUS = keyFigures(p, B, UnitSystem::us);
    EXPECT_EQ(tilesSI[2].value, QStringLiteral("7200 kg/h"));
    EXPECT_EQ(tilesUS[2].value, QStringLiteral("15873 lb/h"));
    EXPECT_TRUE(tilesSI[3].value.endsWith(QStringLiteral(" bar")));
    EXPECT_TRUE(tilesUS[3].value.endsWith(QStringLiteral(" psia")));
    for (std::size_t i = 0; i < tilesSI.size(); ++i) {
        // Tiles 2 and 3, flow and pressures, carry a unit that changes and were checked above. The
        // rest, in kW or percent, must read the same.
        if (i != 2 && i != 3) {
            EXPECT_EQ(tilesSI[i].value, tilesUS[i].value);
        }
    }

    // Recompression without an RC surge margin shows 0 there.
    const OffDesignBasis& R = handMade(Plant::recompression, ShaftArrangement::single);
    OffDesignPoint q = R.designPoint;
    q.rcSurgeMargin.reset();
    q.split = 0.325;
    // The split is the first tile after the five common ones, hence index 5. The margin is
    // optional, and an unset one is shown as 0 %.
    EXPECT_EQ(keyFigures(q, R, UnitSystem::si)[5].value, QStringLiteral("32.5 % (RC surge 0 %)"));
}

// The three states are no point at all, a point that failed, and a point that converged. For the
// first two the complete list of texts is compared, so a stray tile or heading would fail the test
// too.
TEST_F(OperatingPointTabTest, ThreeStates)
{
    const OffDesignBasis& B = handMade(Plant::recuperated, ShaftArrangement::single);
    // findChildren searches nested widgets as well, so labels inside tiles and layouts are found.
    // Empty labels are skipped because they show nothing.
    auto texts = [](QWidget& tab) {
        QStringList out;
        for (QLabel* label : tab.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) out << label->text();
        }
        return out;
    };
    OperatingPointTab none(std::nullopt, B, UnitSystem::si);
    EXPECT_EQ(texts(none), QStringList{OperatingPointTab::hintText});

    // The message ends up among the warnings of the failed point, and the tab shows it as its only
    // text. Once the warnings are cleared, the tab falls back to a general sentence rather than
    // staying blank.
    OffDesignPoint failed = OffDesignSolver::failedPoint(B.designPoint.condition, "No operating point: why");
    OperatingPointTab failure(failed, B, UnitSystem::si);
    EXPECT_EQ(texts(failure), QStringList{QStringLiteral("No operating point: why")});
    failed.warnings.clear();
    OperatingPointTab silent(failed, B, UnitSystem::si);
    EXPECT_EQ(texts(silent), QStringList{QStringLiteral("Did not converge")});

    OffDesignPoint p = B.designPoint;
    // Warnings on a converged point appear beside the figures and do not replace them.
    p.warnings = {"Compressor near surge", "Turbine inlet above design"};
    OperatingPointTab shown(p, B, UnitSystem::si);
    const QStringList all = texts(shown);
    EXPECT_TRUE(all.contains(QStringLiteral("Compressor near surge")));
    EXPECT_TRUE(all.contains(QStringLiteral("Turbine inlet above design")));
    EXPECT_TRUE(all.contains(QStringLiteral("This point")));
    // Five common tiles plus the heat-source bypass; a single shaft adds no spool tile.
    EXPECT_EQ(shown.findChildren<QWidget*>(QStringLiteral("figureTile")).size(), 6);
    EXPECT_EQ(shown.findChildren<QWidget*>(QStringLiteral("warning")).size(), 2);
}
