// The expander's result views on small hand-made designs: key figures, the
// loss chart's domain and texts, station cells, the Ns–Ds caption and the
// kind comparison (its table and when it starts a comparison).
#include "Kelvara/Common/FittedLabel.hpp"
#include "Kelvara/Common/ResultTable.hpp"
#include "Kelvara/Expander/BaljeView.hpp"
#include "Kelvara/Expander/CompareView.hpp"
#include "Kelvara/Common/HeaderKPIs.hpp"
#include "Kelvara/Expander/LossesView.hpp"
#include "Kelvara/Expander/StationTable.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <clocale>
#include <limits>

namespace {

class ExpanderResultViewsTest : public AppTest {};

// Values chosen to show rounding: 303412 W becomes 303.4 kW, and 60000.4 becomes 60000 rpm. The
// diameter 0.0254 m is exactly one inch, so it reads 25.40 mm or 1.000 in.
TurbineDesign sample()
{
    TurbineDesign d;
    d.inputs.kind = TurbineKind::radialInflow;
    d.shaftPower = 303412;
    d.rpm = 60000.4;
    d.referenceDiameter = 0.0254;
    d.etaTS = 0.85;
    d.etaTT = 0.874;
    d.etaChart = 0.83;
    d.specificSpeed = 0.55;
    d.specificDiameter = 3.1;
    d.velocityRatio = 0.7;
    d.reaction = 0.5;
    d.dhIsTS = 93450;
    return d;
}

// Takes out the labels alone, so that order and number of the figures are checked in one
// comparison.
QStringList labels(const std::vector<HeaderKPIs::Figure>& figures)
{
    QStringList list;
    for (const auto& f : figures) list << f.label;
    return list;
}

} // namespace

TEST_F(ExpanderResultViewsTest, KeyFiguresInOrderWithTheOptionalCycleEfficiency)
{
    const TurbineDesign d = sample();
    const auto eight = HeaderKPIs::figures(d, UnitSystem::si, std::nullopt);
    EXPECT_EQ(labels(eight), (QStringList{"Shaft power", "Speed", "Rotor diameter", "η total-to-static",
                                          "η total-to-total", "Balje chart η", "Ns / Ds", "U/c₀ · reaction"}));
    const std::vector<QString> values{"303.4 kW", "60000 rpm", "25.40 mm", "85.0 %", "87.4 %", "83.0 %", "0.550 / 3.10",
                                      "0.70 · 0.50"};
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(eight[i].value, values[i]) << i;

    // A given cycle efficiency is inserted at index 6, which moves Ns / Ds to 7 and the velocity
    // ratio to 8. Without one there are eight figures.
    const auto nine = HeaderKPIs::figures(d, UnitSystem::us, 0.85);
    ASSERT_EQ(nine.size(), 9u);
    EXPECT_EQ(nine[6].label, "Cycle assumed η");
    EXPECT_EQ(nine[6].value, "85.0 %");
    // Only the diameter changes unit.
    EXPECT_EQ(nine[0].value, "303.4 kW");
    EXPECT_EQ(nine[1].value, "60000 rpm");
    EXPECT_EQ(nine[2].value, "1.000 in");

    struct KindCase {
        TurbineKind kind;
        const char* label;
    };
    for (const KindCase c : {KindCase{TurbineKind::axial, "Mean diameter"}, KindCase{TurbineKind::bucket, "Wheel diameter"},
                             KindCase{TurbineKind::radialOutflow, "Rotor diameter"}}) {
        // Only the kind differs in the copy, so a changed label can come from nothing else.
        TurbineDesign k = d;
        k.inputs.kind = c.kind;
        EXPECT_EQ(HeaderKPIs::figures(k, UnitSystem::si, std::nullopt)[2].label, QString::fromUtf8(c.label));
    }
    TurbineDesign odd = d;
    // A number that is not finite is shown as a dash with its unit kept. Zero is a real value and
    // reads "0 mm", without decimals.
    odd.referenceDiameter = std::numeric_limits<double>::infinity();
    EXPECT_EQ(HeaderKPIs::figures(odd, UnitSystem::si, std::nullopt)[2].value, "— mm");
    odd.referenceDiameter = 0;
    EXPECT_EQ(HeaderKPIs::figures(odd, UnitSystem::si, std::nullopt)[2].value, "0 mm");

    // Columns: max(1, ⌊(w + 10) / 138⌋), no cell narrower than 128.
    for (const auto& [width, columns] : std::vector<std::pair<int, int>>{{100, 1}, {265, 1}, {266, 2}, {1000, 7}})
        EXPECT_EQ(HeaderKPIs::columnCount(width), columns) << width;
    HeaderKPIs strip;
    strip.setContent(d, UnitSystem::si, 0.85);
    // Nine cells: one row at 9 columns, two rows 10 apart at 7.
    const int oneRow = strip.heightForWidth(1300);
    EXPECT_GT(oneRow, 0);
    // At 1300 the formula gives 9 columns, so all nine cells fit in one row. At 1000 it gives 7,
    // which puts two cells in a second row.
    EXPECT_EQ(strip.heightForWidth(1000), 2 * oneRow + 10);
}

TEST_F(ExpanderResultViewsTest, LossDomainBalanceAndNote)
{
    struct Case {
        std::vector<double> fractions;
        double lo, hi;
    };
    // Fractions go in and percent comes out. Losses of −2 % and 10 % give an axis from −2.6 to
    // 12.5, with room beyond the longest bar at both ends. No losses at all give 0 to 1 instead of
    // an axis without width.
    const Case cases[] = {
        {{}, 0, 1},
        {{-0.02, 0.10, 0.03}, -2.6, 12.5},
        {{0.005, 0.008}, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<LossItem> losses;
        for (double f : c.fractions) losses.push_back({"loss", f * 1000, f});
        const auto [lo, hi] = LossesView::domain(losses);
        EXPECT_NEAR(lo, c.lo, 1e-12);
        EXPECT_NEAR(hi, c.hi, 1e-12);
    }
    EXPECT_EQ(LossesView::chartHeight(0), 60);
    // Six losses add 204 to the empty chart's 60, which is 34 for each bar.
    EXPECT_EQ(LossesView::chartHeight(6), 264);

    TurbineDesign d = sample();
    d.etaTS = 0.77;
    // The negative item counts against the others: 0.12 − 0.02 + 0.13 = 0.23, which with the
    // efficiency of 0.77 makes 100.0 %.
    d.losses = {{"Stator", 3000, 0.12}, {"Reheat recovery", -1500, -0.02}, {"Exit kinetic energy", 1200, 0.13}};
    EXPECT_EQ(LossesView::balanceLine(d),
              "Isentropic drop 93.45 kJ/kg (total-to-static). Losses 23.0 % + shaft work 77.0 % = 100.0 %.");
    // The total is a plain sum and is not scaled to 100 %, so without losses only the 77.0 % of
    // shaft work is left.
    d.losses.clear();
    EXPECT_EQ(LossesView::balanceLine(d),
              "Isentropic drop 93.45 kJ/kg (total-to-static). Losses 0.0 % + shaft work 77.0 % = 77.0 %.");
    EXPECT_TRUE(LossesView::note(d).endsWith("Loss multiplier 1.00."));
    d.inputs.lossMultiplier = 1.25;
    LossesView view;
    view.setDesign(d);
    EXPECT_TRUE(view.noteText().endsWith("Loss multiplier 1.25."));
    // The design handed to the view has no losses, so its chart keeps the height of an empty one.
    EXPECT_EQ(view.chart()->height(), 60);
}

TEST_F(ExpanderResultViewsTest, StationCellsInBothUnitSystems)
{
    // The velocity triangle by hand: c = √(100² + 150²) = 180.3 m/s. The relative swirl is 150 −
    // 200 = −50, so w = √(100² + 50²) = 111.8 m/s. The angles are atan(150/100) = 56.3° and
    // atan(−50/100) = −26.6°.
    TurbineStation s;
    s.name = "1 Nozzle inlet";
    s.r = 0.05;
    s.p = 1e7;
    s.T = 568.75;
    s.rho = 150;
    s.cm = 100;
    s.ctheta = 150;
    s.U = 200;
    s.a = 0;  // no speed of sound: both Mach numbers 0
    const std::vector<QString> si = StationTable::cells(s, UnitSystem::si);
    EXPECT_EQ(si, (std::vector<QString>{"1 Nozzle inlet", "50.00 mm", "100.00 bar", "295.6 °C", "150.0 kg/m³",
                                        "180.3 m/s", "200.0 m/s", "111.8 m/s", "56.3° · -26.6°", "0.00 · 0.00"}));
    const std::vector<QString> us = StationTable::cells(s, UnitSystem::us);
    EXPECT_EQ(us[2], "1450.4 psia");
    EXPECT_EQ(us[3], "564.1 °F");
    // Angles and Mach numbers have no unit to convert, so these cells must be the same in both
    // systems.
    EXPECT_EQ(us[8], si[8]);
    EXPECT_EQ(us[9], si[9]);
    // A value that is not a number shows a dash but keeps its unit, so the column stays readable.
    s.p = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(StationTable::cells(s, UnitSystem::si)[2], "— bar");

    StationTable table;
    // The same station twice still makes two rows; the table does not merge equal stations.
    table.setStations({s, s}, UnitSystem::si);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.columnCount(), 10);
    EXPECT_EQ(table.horizontalHeaderItem(8)->text(), "α · β");
}

TEST_F(ExpanderResultViewsTest, BaljeCaptionAndStageLine)
{
    TurbineDesign d = sample();
    // The chart efficiency and the meanline efficiency differ, so a caption that swapped the two
    // would fail.
    d.etaChart = 0.85;
    d.etaTS = 0.83;
    d.specificSpeed = 0.4588;
    d.specificDiameter = 4.314;
    EXPECT_EQ(BaljeView::caption(d),
              "Design point Ns = 0.459, Ds = 4.31; Balje chart first-estimate efficiency 85.0 % against 83.0 % from "
              "the meanline loss model. Shaded areas are the usual ranges for each machine type; the dashed line is "
              "the Cordier optimum.");
    // A design without stage values has no stage line, and no heading is left standing alone.
    EXPECT_EQ(BaljeView::stageLine(d), "");
    d.stageSpecificSpeeds = {0.62, 0.71, 0.8};
    EXPECT_EQ(BaljeView::stageLine(d), "Stage specific speeds: 0.62, 0.71, 0.80");

    BaljeView view;
    view.setDesign(d);
    EXPECT_EQ(view.stageText(), "Stage specific speeds: 0.62, 0.71, 0.80");
    // The same view gets a second design without stages, and the first design's text must not
    // remain.
    d.stageSpecificSpeeds.clear();
    view.setDesign(d);
    EXPECT_EQ(view.stageText(), "");
    EXPECT_EQ(view.captionText(), BaljeView::caption(d));
}

TEST_F(ExpanderResultViewsTest, ComparisonRowsWithChecksNotesAndFailures)
{
    // A kind that could not be designed carries a message in place of a design. Its name stays,
    // the six value cells show dashes, and the message takes the last cell.
    TurbineModel::ComparisonRow failed{TurbineKind::bucket, std::nullopt, QStringLiteral("No nozzle fits.")};
    const auto failedCells = CompareView::cells(failed, UnitSystem::si);
    EXPECT_EQ(failedCells[0].text, "Bucket / impulse (Brenmoor)");
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(failedCells[static_cast<std::size_t>(i)].text, "—") << i;
    EXPECT_EQ(failedCells[7].text, "No nozzle fits.");

    TurbineDesign d = sample();
    // Two of the three checks have not passed, which gives "2 to review". Of the two warnings only
    // the first is shown.
    d.checks = {{"a", "", "", false, ""}, {"b", "", "", true, ""}, {"c", "", "", false, ""}};
    d.warnings = {"First warning", "Second warning"};
    const auto cells = CompareView::cells({TurbineKind::radialInflow, d, std::nullopt}, UnitSystem::us);
    const std::vector<QString> texts{"Radial inflow (RIT)", "303.4 kW", "85.0 %", "60000 rpm", "1.000 in",
                                     "0.55 · 3.10", "2 to review", "First warning"};
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(cells[i].text, texts[i]) << i;
    EXPECT_EQ(cells[6].colour, CompareView::reviewColour);

    // With no failed check and no warning, the cell turns to "all pass" in the other colour and
    // the last cell stays empty.
    d.checks = {{"b", "", "", true, ""}};
    d.warnings.clear();
    const auto clean = CompareView::cells({TurbineKind::axial, d, std::nullopt}, UnitSystem::si);
    EXPECT_EQ(clean[4].text, "25.40 mm");
    EXPECT_EQ(clean[6].text, "all pass");
    EXPECT_EQ(clean[6].colour, CompareView::passColour);
    EXPECT_EQ(clean[7].text, "");
}

TEST_F(ExpanderResultViewsTest, FirstShowComparesAndLaterShowsKeepTheRows)
{
    TurbineModel model;
    CompareView view(model, UnitSystem::si);
    // Building the view starts nothing; the four designs are run only when the view is first
    // shown.
    EXPECT_FALSE(model.comparing());
    view.show();
    EXPECT_TRUE(model.comparing());
    EXPECT_FALSE(view.button()->isEnabled());
    EXPECT_FALSE(view.progress()->isHidden());
    // Runs the event loop for up to 12000 · 5 ms = 60 s. The assert after it tells a timeout apart
    // from a wrong row count.
    for (int i = 0; i < 12000 && model.comparing(); ++i) QTest::qWait(5);
    ASSERT_FALSE(model.comparing());
    ASSERT_EQ(model.comparison().size(), 4u);
    EXPECT_EQ(view.table()->rowCount(), 4);
    EXPECT_EQ(view.table()->cellText(1, 0), "Axial, multi-stage");
    EXPECT_TRUE(view.button()->isEnabled());
    EXPECT_TRUE(view.progress()->isHidden());
    // With rows there, showing the tab again designs nothing.
    QSignalSpy started(&model, &TurbineModel::comparingChanged);
    // Hidden first, because show() on a widget that is already visible sends no new show event.
    view.hide();
    view.show();
    EXPECT_EQ(started.count(), 0);
}

TEST_F(ExpanderResultViewsTest, LongValuesShrinkToSeventyPercentThenAreCut)
{
    FittedLabel label(QStringLiteral("123456.7 kW"), 0.7);
    // The width at full size in the label's own font, so the test does not depend on which font is
    // installed.
    const int natural = label.fontMetrics().horizontalAdvance(label.text());
    // Spare room does not enlarge the text; the scale stops at 1.
    EXPECT_DOUBLE_EQ(label.scaleFor(natural + 10), 1.0);
    // Widths are whole pixels, so the scale is checked only to within 0.01.
    EXPECT_NEAR(label.scaleFor(natural * 0.8), 0.8, 0.01);
    // A third of the width would need a scale of about 0.33, but the limit given to the
    // constructor holds it at 0.7.
    EXPECT_DOUBLE_EQ(label.scaleFor(natural / 3), 0.7);
}

TEST_F(ExpanderResultViewsTest, TextsKeepTheirPointUnderACommaLocale)
{
    // Texts never follow the C library's number locale.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // This locale writes a decimal comma, so a text formatted through the C library would read
    // "303,4 kW". When the locale is not installed, setlocale changes nothing and the skip leaves
    // nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale installed";
    const TurbineDesign d = sample();
    const auto figures = HeaderKPIs::figures(d, UnitSystem::si, 0.85);
    // The locale belongs to the whole process, so it is put back before the checks. The name was
    // copied into a string because a later setlocale call may overwrite the text it returned.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(figures[0].value, "303.4 kW");
    EXPECT_EQ(figures[2].value, "25.40 mm");
    // Index 7 and not 6, because the cycle efficiency passed above adds a figure ahead of it.
    EXPECT_EQ(figures[7].value, "0.550 / 3.10");
}
