// The CFD page's texts, tables, plot and charts, and the page's states and
// controls on a model with a real plan.
#include "Kelvara/CFD/CFDCharts.hpp"
#include "Kelvara/CFD/CFDModel.hpp"
#include "Kelvara/CFD/CFDSections.hpp"
#include "Kelvara/CFD/CFDView.hpp"
#include "Kelvara/CFD/PassagePlot.hpp"

#include "CFD/tests/support/Designs.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"

#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScatterSeries>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <numbers>

namespace {

// Fixture that cuts each test off from the user's environment: HOME points at a temporary folder
// and SU2_RUN is unset before the test body runs. The tests then take one of two paths. Some call
// the static text, table, plot and chart functions on hand-built plans and results; others put a
// design into a TurbineModel, build a CFDView over it and a CFDModel, and read the page back
// through its widgets' object names. Page tests call refreshNow or let the event loop run before
// reading, because the labels follow the models only after a redraw.
class CFDViewTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Saved before the overwrite, so that TearDown can put the real value back.
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toUtf8());
        qunsetenv("SU2_RUN");
    }
    void TearDown() override
    {
        // HOME is restored while the temporary folder still exists. That folder goes with the
        // fixture's members, after TearDown, so HOME never names a deleted folder.
        qputenv("HOME", m_oldHome);
        AppTest::TearDown();
    }

    // A turbine model holding `design` as its current design.
    static void designWith(TurbineModel& turbine, const TurbineDesign& design)
    {
        // The design is captured by value, so the designer stays valid after the caller's
        // temporary is gone. It ignores its inputs and hands back the fixed design, which keeps
        // the design calculation out of these tests.
        turbine.setDesigner([design](const TurbineInputs&) { return design; });
        turbine.runDesign();
        // qWait runs the event loop, so the end of the design run can be delivered. The wait is
        // bounded at 2000 × 5 ms, about 10 s; on a timeout the helper returns without failing, and
        // the caller's own checks have to notice.
        for (int i = 0; i < 2000 && turbine.running(); ++i) QTest::qWait(5);
    }

    // Texts of the labels with the given object name, at any depth below root. Visibility is
    // judged relative to the window, so a label inside a hidden pane is left out, while the window
    // itself need not be on screen. An empty list therefore means that no such label would be
    // seen.
    static QStringList texts(const QWidget* root, const QString& name)
    {
        QStringList out;
        for (const QLabel* label : root->findChildren<QLabel*>(name))
            if (label->isVisibleTo(root->window())) out << label->text();
        return out;
    }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

// A plan row with fixed meanline figures. The two blade counts differ, 23 against 21, so a text
// that mixed them up would show it. Tests that need another metal angle or a note change the row
// afterwards.
CFDRow row(int id, const char* name, bool rotor)
{
    CFDRow r;
    r.id = id;
    r.name = name;
    r.isRotor = rotor;
    r.count = 23;
    r.meanlineCount = 21;
    r.meanExitP = 123456;
    r.meanExitAlpha = 70.0;
    r.meanExitMach = 0.8765;
    r.metalOut = 70.0;
    return r;
}

// A converged result to pair with row() through the same id. The values are chosen for easy
// differences: 68.5° lies 1.5° below the row's 70°, and 8.5e6 Pa reads as 85 bar.
CFDRowResult resultOf(int id, const char* name)
{
    CFDRowResult r;
    r.rowID = id;
    r.name = name;
    r.alphaOut = 68.5;
    r.machOut = 0.91;
    r.massFlowMachine = 10.2;
    r.lossCoefficient = 0.0456;
    r.p0Out = 8.5e6;
    r.converged = true;
    return r;
}

} // namespace

TEST_F(CFDViewTest, ComparisonRowsAndTheirCells)
{
    CFDPlan plan;
    plan.rows = {row(0, "Nozzle ring", false), row(1, "Rotor", true)};
    // Each efficiency has two meanline values, and the single CFD value is compared with both.
    // With 0.82 from CFD, the difference is +2 points against 0.80 but -1 point against 0.83.
    plan.meanEtaTS = 0.80;
    plan.meanEtaTS2D = 0.83;
    plan.meanEtaTT = 0.85;
    plan.meanEtaTT2D = 0.88;
    plan.meanPower = 1.0e6;
    plan.massFlow = 10;
    CFDCase::Summary summary;
    summary.etaTS = 0.82;
    summary.etaTT = 0.86;
    summary.power = 1.05e6;
    summary.massFlow = 10.2;
    const std::vector<CFDRowResult> results = {resultOf(0, "Nozzle ring"), resultOf(1, "Rotor")};

    struct Expected {
        const char* label;
        const char* meanline;
        const char* cfd;
        const char* difference;
    };
    // Efficiencies differ in points, power and mass flow in percent, and the angle in degrees.
    // Power gives 1.05e6 / 1.0e6 - 1 = +5.0 %, and three significant digits turn 1000 kW into
    // "1e+03". The exit total pressure has no meanline counterpart, hence a dash and an empty
    // difference.
    const Expected withRotor[] = {
        {"Total-static efficiency", "80 %", "82 %", "+2.00 pts"},
        {"  without clearance, disk, leakage", "83 %", "82 %", "-1.00 pts"},
        {"Total-total efficiency", "85 %", "86 %", "+1.00 pts"},
        {"  without clearance, disk, leakage", "88 %", "86 %", "-2.00 pts"},
        {"Shaft power (aerodynamic)", "1e+03 kW", "1.05e+03 kW", "+5.0 %"},
        {"Mass flow", "10 kg/s", "10.2 kg/s", "+2.0 %"},
        {"Exit total pressure", "–", "85 bar", ""},
        {"Exit flow angle", "70 °", "68.5 °", "-1.50 °"},
    };
    const auto rows = CFDSections::comparisonRows(plan, summary, results);
    // Fatal on a mismatch, because the loop below uses the same index into the expected array.
    ASSERT_EQ(rows.size(), std::size(withRotor));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, QString::fromUtf8(withRotor[i].label)) << i;
        EXPECT_EQ(rows[i].meanline, QString::fromUtf8(withRotor[i].meanline)) << i;
        EXPECT_EQ(rows[i].cfd, QString::fromUtf8(withRotor[i].cfd)) << i;
        EXPECT_EQ(rows[i].difference, QString::fromUtf8(withRotor[i].difference)) << i;
    }

    // Nozzle rows only: mass flow and the exit rows.
    plan.rows = {row(0, "Nozzle ring", false)};
    QStringList labels;
    // The summary still holds efficiencies and power here, so it is the lack of a rotor, not of
    // figures, that removes those lines.
    for (const auto& r : CFDSections::comparisonRows(plan, summary, {resultOf(0, "Nozzle ring")})) labels << r.label;
    EXPECT_EQ(labels, (QStringList{"Mass flow", "Exit total pressure", "Exit flow angle"}));
    // Without results the exit rows go too.
    labels.clear();
    for (const auto& r : CFDSections::comparisonRows(plan, summary, {})) labels << r.label;
    EXPECT_EQ(labels, (QStringList{"Mass flow"}));

    // A meanline of zero divides by 1e-12, not by zero.
    const auto zero = CFDSections::comparisonRow("x", "kg/s", CFDSections::Difference::relative, 0.0, 1e-9);
    // The ratio is 1e-9 / 1e-12 = 1000; less 1 that is 999, or 99900 %.
    EXPECT_EQ(zero.difference, QStringLiteral("+99900.0 %"));

    // The density error is already a percentage: 1.234 is rounded to +1.2, not multiplied by 100.
    // No losses have been listed in the plan yet, which gives the "(none listed)" wording; once
    // there are two, they are joined with a comma.
    const QString note = CFDSections::comparisonNote(plan, CFDCase::Summary{.prDensityError = 1.234});
    EXPECT_TRUE(note.contains(QStringLiteral("by +1.2 %."))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("(none listed)")));
    plan.excludedLosses = {"tip clearance 2.0 %", "disk friction 0.5 %"};
    EXPECT_TRUE(CFDSections::comparisonNote(plan, {}).contains(QStringLiteral("(tip clearance 2.0 %, disk friction 0.5 %)")));
}

TEST_F(CFDViewTest, ExitAngleLinesAndNotes)
{
    CFDPlan plan;
    plan.rows = {row(0, "S1 stator", false), row(1, "R1 rotor", true)};
    // Only the metal angle is changed and meanExitAlpha stays at 70, so a line that took the
    // design angle from the wrong field would print 70.0° for the rotor.
    plan.rows[1].metalOut = -60;
    plan.rows[1].note = "Blade count raised from 21 to 23 for the Zweifel loading.";
    CFDRowResult stator = resultOf(0, "S1 stator");
    stator.bladeExitAngle = 71.5;
    stator.exitAngleAchieved = 69.8;
    stator.warnings = {"Stopped at iteration 900: mass flow and exit angle settled."};
    CFDRowResult rotor = resultOf(1, "R1 rotor");
    // The allowance is the blade angle less the design angle: -63.25 - (-60) = -3.25. Both -63.25
    // and -3.25 are exact in binary and so true ties at one decimal; the expected texts take the
    // even digit, -63.2 and -3.2.
    rotor.bladeExitAngle = -63.25;
    rotor.exitAngleAchieved = -60.4;
    rotor.corrections = 2;
    rotor.warnings = {"SU2 ended with exit code 1.", "Diverged at CFL 80: run again with a gentler CFL."};
    // Its id 7 matches no row of the plan, so it must produce no line at all.
    CFDRowResult stranger = resultOf(7, "Unknown");

    EXPECT_EQ(CFDSections::exitAngleLines(plan, {stator, rotor, stranger}),
              (QStringList{
                  QStringLiteral("S1 stator: blade exit angle 71.5° (design flow angle 70.0°, allowance +1.5°) gives 69.8°."),
                  QStringLiteral("R1 rotor: blade exit angle -63.2° (design flow angle -60.0°, allowance -3.2°, corrected "
                                 "2× from CFD) gives -60.4°."),
              }));

    // Each warning becomes a note of its own, headed by the row's name, and the plan's remark on
    // the blade count follows the rotor's warnings. The flag separates plain information, such as
    // a settled stop or a raised blade count, from failures such as a bad exit code or divergence.
    const auto notes = CFDSections::rowNotes(plan, {stator, rotor});
    // Fatal, since the loop indexes the four expected pairs by the same number.
    ASSERT_EQ(notes.size(), 4u);
    const std::pair<QString, bool> expected[] = {
        {"S1 stator: Stopped at iteration 900: mass flow and exit angle settled.", true},
        {"R1 rotor: SU2 ended with exit code 1.", false},
        {"R1 rotor: Diverged at CFL 80: run again with a gentler CFL.", false},
        {"R1 rotor: Blade count raised from 21 to 23 for the Zweifel loading.", true},
    };
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].text, expected[i].first) << i;
        EXPECT_EQ(notes[i].secondary, expected[i].second) << i;
    }
}

TEST_F(CFDViewTest, BladeRowTableCells)
{
    CFDModel model;
    TurbineDesign design = TestDesigns::designed(TurbineKind::axial);
    model.updatePlan(design);
    ASSERT_TRUE(model.plan());
    const CFDPlan& plan = *model.plan();
    // The checks below read row 1 of both the plan and the table, so fewer than two rows must stop
    // the test here.
    ASSERT_GE(plan.rows.size(), 2u);

    auto lines = CFDSections::bladeRowLines(model);
    ASSERT_EQ(lines.size(), plan.rows.size());
    EXPECT_TRUE(lines[0].selected);
    EXPECT_FALSE(lines[1].selected);
    EXPECT_EQ(lines[0].blades, QStringLiteral("%1 / %2").arg(plan.rows[0].count).arg(plan.rows[0].meanlineCount));
    // Nothing has been run, so the columns that come from CFD show a dash while the blade counts
    // are already known from the plan.
    for (const QString& cell : {lines[0].alphaCFD, lines[0].machCFD, lines[0].massFlow, lines[0].tplc})
        EXPECT_EQ(cell, QStringLiteral("–"));
    EXPECT_EQ(lines[0].converged, CFDSections::ConvergedMark::none);

    // A row index past the plan selects no row.
    model.setSelectedRow(static_cast<int>(plan.rows.size()));
    EXPECT_FALSE(CFDSections::selectedRowID(plan, model.selectedRow()));
    for (const auto& line : CFDSections::bladeRowLines(model)) EXPECT_FALSE(line.selected);
    EXPECT_FALSE(CFDSections::bladeLoading(model));
    // A negative index is refused like one past the end. A valid index yields the row's id, which
    // is what results are matched by, and not the index itself.
    EXPECT_FALSE(CFDSections::selectedRowID(plan, -1));
    EXPECT_EQ(CFDSections::selectedRowID(plan, 1), plan.rows[1].id);
}

TEST_F(CFDViewTest, SettingsColumnTexts)
{
    // The singular and plural wordings are tested separately, since only the noun changes with the
    // count.
    EXPECT_EQ(CFDView::rowCountSentence(1),
              QStringLiteral("1 blade row, each run as a 2-D passage; the exit of one row is the inlet of the next."));
    EXPECT_EQ(CFDView::rowCountSentence(3),
              QStringLiteral("3 blade rows, each run as a 2-D passage; the exit of one row is the inlet of the next."));

    CFDPlan plan;
    plan.machine = "Axial, multi-stage";
    // The inputs are in SI units and chosen to exercise the rounding: 29999.6 becomes 30000 rpm,
    // 2.0e7 Pa becomes 200.0 bar, 0.8567 becomes 85.7 % and 1234567 W becomes 1234.6 kW.
    plan.rpm = 29999.6;
    plan.massFlow = 4.12345;
    plan.inletP0 = 2.0e7;
    plan.exitP = 7.85e6;
    plan.meanEtaTS = 0.8567;
    plan.meanPower = 1234567;
    EXPECT_EQ(CFDView::expanderLine(plan),
              QStringLiteral("Axial, multi-stage, 30000 rpm, 4.123 kg/s, 200.0 → 78.5 bar. Meanline η t-s 85.7 %, 1234.6 kW."));

    CFDModel model;
    // Without a plan there is no mesh to describe, so the line is absent rather than empty.
    EXPECT_FALSE(CFDView::meshLine(model));
    model.updatePlan(TestDesigns::designed(TurbineKind::axial));
    const auto line = CFDView::meshLine(model);
    ASSERT_TRUE(line);
    // Only the start and the end of the sentence are compared. The first cell height between them
    // depends on the design, so it is not pinned down here.
    EXPECT_TRUE(line->startsWith(QStringLiteral("5456 cells per row, first cell "))) << line->toStdString();
    // The blade wall is resolved without wall functions; the grid limit is stated.
    EXPECT_TRUE(line->endsWith(QStringLiteral(" µm (y⁺ ≈ 50). Grids of more than 100,000 points are not written.")))
        << line->toStdString();
}

TEST_F(CFDViewTest, ContourRampAndChoices)
{
    // Six colours spread evenly over 0 to 1, so neighbouring stops are 0.2 apart.
    const double stops[6][3] = {{0.19, 0.07, 0.42}, {0.13, 0.40, 0.67}, {0.13, 0.66, 0.62},
                                {0.55, 0.80, 0.28}, {0.99, 0.78, 0.15}, {0.85, 0.25, 0.12}};
    // The value 0.2 falls exactly on the second stop, while 0.5 lies halfway between the stops at
    // 0.4 and 0.6 and so gives their mean. Values outside the range, -3 and 7, are held at the end
    // colours.
    const struct {
        double t;
        double r, g, b;
    } cases[] = {
        {-3, stops[0][0], stops[0][1], stops[0][2]},
        {0, stops[0][0], stops[0][1], stops[0][2]},
        {0.2, stops[1][0], stops[1][1], stops[1][2]},
        {0.5, (stops[2][0] + stops[3][0]) / 2, (stops[2][1] + stops[3][1]) / 2, (stops[2][2] + stops[3][2]) / 2},
        {1, stops[5][0], stops[5][1], stops[5][2]},
        {7, stops[5][0], stops[5][1], stops[5][2]},
    };
    for (const auto& c : cases) {
        const QColor color = contourColor(c.t);
        // The tolerance allows for QColor storing a channel in 16 bits, which rounds it by up to
        // about 1e-5.
        EXPECT_NEAR(color.redF(), c.r, 1e-4) << c.t;
        EXPECT_NEAR(color.greenF(), c.g, 1e-4) << c.t;
        EXPECT_NEAR(color.blueF(), c.b, 1e-4) << c.t;
        EXPECT_EQ(color.alphaF(), 1.0);
    }

    QStringList titles;
    for (CFDContour c : allCFDContours) {
        titles << rawValue(c);
        // The raw name must lead back to the same contour. The lookup is case-sensitive:
        // "pressure" in lower case finds nothing.
        EXPECT_EQ(cfdContourFromRaw(rawValue(c)), c);
    }
    EXPECT_EQ(titles, (QStringList{"Pressure", "Mach", "Temperature", "Density", "Mesh"}));
    EXPECT_FALSE(cfdContourFromRaw(QStringLiteral("pressure")));

    CFDField field;
    field.names = {"Pressure", "Temperature", "Mach"};
    // Stored in Pa and K but shown in bar and °C: 2.5e6 Pa gives 25 and 373.15 K gives 100. The
    // missing Mach value must come through as NaN.
    field.values = {{1e5, 2.5e6}, {273.15, 373.15}, {0.5, NAN}};
    EXPECT_EQ(contourValues(CFDContour::pressure, &field), (std::vector<double>{1, 25}));
    EXPECT_EQ(contourValues(CFDContour::temperature, &field), (std::vector<double>{0, 100}));
    const auto mach = contourValues(CFDContour::mach, &field);
    ASSERT_TRUE(mach);
    // Tested with isnan because NaN compares unequal to itself, so comparing whole vectors would
    // fail even for the right result.
    EXPECT_TRUE(std::isnan((*mach)[1]));
    EXPECT_FALSE(contourValues(CFDContour::density, &field));  // no such column
    EXPECT_FALSE(contourValues(CFDContour::mesh, &field));
    EXPECT_FALSE(contourValues(CFDContour::pressure, nullptr));

    // Numbers take at most four significant digits, 1.23456 becoming 1.235, and the unit stands on
    // the upper end only. Mach has no unit and shows a dash in its place.
    EXPECT_EQ(contourLegendTexts(1.23456, 25.5, CFDContour::pressure),
              std::make_pair(QStringLiteral("1.235"), QStringLiteral("25.5 bar")));
    EXPECT_EQ(contourLegendTexts(0.5, 0.5, CFDContour::mach).second, QStringLiteral("0.5 –"));
    EXPECT_EQ(contourLegendTexts(12, 340, CFDContour::temperature).second, QStringLiteral("340 °C"));
}

TEST_F(CFDViewTest, PeriodicCopies)
{
    PassageMesh mesh;
    mesh.pitchAngle = 0.1;
    const double x = 0.3, y = 0.2;
    // Plain rotation about the origin by angle a, worked out separately from the code under test
    // so the two can be compared.
    auto rotated = [&](double a) { return QPointF(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)); };
    const struct {
        CFDLayout layout;
        int k;
        QPointF expected;
    } cases[] = {
        {CFDLayout::axial, 0, {x, y - 0.1}},         {CFDLayout::axial, 1, {x, y}},
        {CFDLayout::axial, 2, {x, y + 0.1}},         {CFDLayout::centrifugal, 0, rotated(-0.1)},
        {CFDLayout::centrifugal, 2, rotated(0.1)},   {CFDLayout::centripetal, 0, rotated(0.1)},
        {CFDLayout::centripetal, 1, {x, y}},         {CFDLayout::centripetal, 2, rotated(-0.1)},
    };
    for (const auto& c : cases) {
        mesh.layout = c.layout;
        // With three copies, number 1 is the passage itself and the others lie one pitch to either
        // side. An axial cascade shifts y by (k - 1) × pitch, so 0.2 becomes 0.1 for k = 0. The
        // radial layouts rotate instead, and the centripetal one turns the opposite way to the
        // centrifugal one.
        const QPointF p = passageCopyPoint(mesh, 3, c.k, x, y);
        EXPECT_NEAR(p.x(), c.expected.x(), 1e-12) << static_cast<int>(c.layout) << " " << c.k;
        EXPECT_NEAR(p.y(), c.expected.y(), 1e-12) << static_cast<int>(c.layout) << " " << c.k;
    }
}

TEST_F(CFDViewTest, PlotColoursAndDegenerateMeshes)
{
    // A 3 × 3 axial grid, blade along the bottom and top lines.
    PassageMesh mesh;
    mesh.ni = 3;
    mesh.nj = 3;
    mesh.iLE = 1;
    mesh.iTE = 1;
    // Equal to the height of the grid, whose y runs from 0 to 1, so the stacked copies meet
    // without a gap.
    mesh.pitchAngle = 1.0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // The index i runs fastest: point (i, j) sits at j × ni + i. Value lists passed to the
            // plot follow the same order, so entry 8 is the corner at i = 2, j = 2.
            mesh.x.push_back(i * 0.5);
            mesh.y.push_back(j * 0.5);
        }
    // The mesh is captured by reference, so the later calls draw whatever the test has changed in
    // it since.
    auto render = [&](const std::vector<double>* values) {
        QImage image(300, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Three copies put the middle passage across the centre of the image, so the pixel at
        // (150, 150) samples its cells.
        drawPassage(painter, image.width(), image.height(), mesh, values, 3, Qt::black);
        // Ended before the image is returned, because a painter must not still be active on an
        // image that is handed on.
        painter.end();
        return image;
    };

    // One finite value: every cell in the lowest colour; missing corners do not count.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> single(9, 4.2);
    single[8] = nan;
    const QImage one = render(&single);
    // Lowest and highest value are both 4.2, so the range has no width; the colour must still be
    // defined, and it is the one for 0.
    EXPECT_EQ(one.pixelColor(150, 150).rgb(), contourColor(0).rgb());
    EXPECT_EQ(finiteRange(single), std::make_pair(4.2, 4.2));

    // All values missing: no cells, only the blades.
    const std::vector<double> none(9, nan);
    const QImage empty = render(&none);
    EXPECT_EQ(empty.pixelColor(150, 150).rgb(), QColor(Qt::white).rgb());
    EXPECT_FALSE(finiteRange(none));

    // Values shorter than the mesh: the cells beyond them are missing corners.
    const std::vector<double> shortList = {0, 1};
    EXPECT_NO_FATAL_FAILURE(render(&shortList));

    // Every point on one spot: spans of zero are taken as 1e-12.
    std::fill(mesh.x.begin(), mesh.x.end(), 0.25);
    std::fill(mesh.y.begin(), mesh.y.end(), 0.25);
    // With no pitch the copies fall on one another too, so the drawing has no extent in either
    // direction. Scaling to the image would divide by zero but for the lower bound on the spans.
    mesh.pitchAngle = 0;
    const QImage spot = render(nullptr);
    EXPECT_EQ(spot.width(), 300);
}

TEST_F(CFDViewTest, ConvergenceAndBladeLoadingCharts)
{
    CFDProgress progress;
    progress.rowIndex = 1;
    // Twelve iterations against eleven residuals: the chart must plot the eleven pairs and leave
    // the last iteration out.
    for (int k = 0; k < 12; ++k) progress.iterations.push_back(10.0 * k);
    for (int k = 0; k < 11; ++k) progress.residual.push_back(-2.0 - 0.3 * k);
    // The caller owns the returned chart, while the series and axes fetched below belong to it and
    // live no longer than it does.
    std::unique_ptr<QChart> chart(CFDCharts::convergenceChart(progress, 11, -8));
    ASSERT_EQ(chart->series().size(), 2);
    auto* line = qobject_cast<QLineSeries*>(chart->series()[0]);
    auto* target = qobject_cast<QLineSeries*>(chart->series()[1]);
    ASSERT_TRUE(line && target);
    EXPECT_EQ(line->count(), 11);
    // Both ends of the dashed target line lie at the same height, which makes it horizontal at the
    // residual to be reached.
    EXPECT_EQ(target->at(0).y(), -8);
    EXPECT_EQ(target->at(1).y(), -8);
    EXPECT_EQ(target->pen().dashPattern(), (QList<qreal>{4, 3}));
    auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).front());
    EXPECT_EQ(y->titleText(), QStringLiteral("log₁₀ RMS density residual"));
    // The residuals run from -2 down to -5, so reaching -8 means that the axis takes in the target
    // as well as the data.
    EXPECT_LE(y->min(), -8);
    EXPECT_GE(y->max(), -2);

    const std::vector<CFDRow> rows = {row(0, "Nozzle ring", false), row(1, "Rotor", true)};
    EXPECT_EQ(CFDCharts::convergenceTitle(rows, 1), QStringLiteral("Convergence — Rotor"));
    // Index 2 is one past the two rows, and the title then ends without a name instead of failing.
    EXPECT_EQ(CFDCharts::convergenceTitle(rows, 2), QStringLiteral("Convergence — "));

    // Each radius is the square root of x² + y²: 3 and 4 give 5, 0 and 2 give 2. The third x has
    // no partner and is dropped.
    EXPECT_EQ(CFDCharts::radii({3, 0, 1}, {4, 2}), (std::vector<double>{5, 2}));
    for (bool axial : {true, false}) {
        // Three positions but two pressures leave two points. Metres become millimetres and
        // pascals become bar, so the second point, 0.02 and 2e6, lands at (20, 20). The flag
        // changes just the title of the horizontal axis.
        std::unique_ptr<QChart> loading(CFDCharts::bladeLoadingChart({0.01, 0.02, 0.03}, {1e6, 2e6}, axial));
        auto* points = qobject_cast<QScatterSeries*>(loading->series().front());
        ASSERT_TRUE(points);
        EXPECT_EQ(points->count(), 2);
        EXPECT_DOUBLE_EQ(points->at(1).x(), 20);
        EXPECT_DOUBLE_EQ(points->at(1).y(), 20);
        EXPECT_EQ(qobject_cast<QValueAxis*>(loading->axes(Qt::Horizontal).front())->titleText(),
                  axial ? QStringLiteral("Axial position, mm") : QStringLiteral("Radius, mm"));
        // The pressure scale stays near the data, far from zero.
        const auto* p = qobject_cast<QValueAxis*>(loading->axes(Qt::Vertical).front());
        EXPECT_EQ(p->titleText(), QStringLiteral("Static pressure, bar"));
        // The data span 10 to 20 bar, so the lower end of the axis has to fall above 1 and no
        // higher than 10.
        EXPECT_GT(p->min(), 1);
        EXPECT_LE(p->min(), 10);
        EXPECT_GE(p->max(), 20);
    }
}

TEST_F(CFDViewTest, PageStatesWithoutDesignAndWithAFailedPlan)
{
    CFDModel model;
    TurbineModel turbine;
    int wentToExpander = 0;
    // The third argument is called by the button in the empty state; the counter shows that one
    // click calls it once.
    CFDView view(model, turbine, [&] { ++wentToExpander; });
    view.resize(1300, 900);
    view.show();
    view.refreshNow();
    EXPECT_EQ(texts(&view, "emptyTitle"), (QStringList{"No expander design yet"}));
    EXPECT_EQ(texts(&view, "expanderLine"), (QStringList{"No expander design."}));
    EXPECT_FALSE(view.runAction()->isEnabled());
    EXPECT_FALSE(view.runButton()->isEnabled());
    EXPECT_FALSE(view.writeButton()->isEnabled());
    EXPECT_FALSE(view.showFolderAction()->isVisible());
    auto* go = view.findChild<QPushButton*>(QStringLiteral("emptyAction"));
    ASSERT_TRUE(go);
    go->click();
    EXPECT_EQ(wentToExpander, 1);

    // A run without a plan does nothing; the error banner shows over the empty state.
    view.runAction()->trigger();
    EXPECT_FALSE(model.errorMessage());

    // This kind of turbine cannot be planned. The turbine model does hold a design, yet the page
    // keeps saying "No expander design." in its expander line, because that line is drawn from the
    // plan and not from the design.
    designWith(turbine, TestDesigns::designed(TurbineKind::bucket));
    view.refreshNow();
    EXPECT_TRUE(model.planError());
    EXPECT_EQ(texts(&view, "emptyTitle"), (QStringList{"Not available for this expander"}));
    EXPECT_EQ(texts(&view, "emptyDescription"), (QStringList{*model.planError()}));
    EXPECT_EQ(texts(&view, "expanderLine"), (QStringList{"No expander design."}));
    EXPECT_FALSE(view.runButton()->isEnabled());
    EXPECT_FALSE(view.writeButton()->isEnabled());
}

TEST_F(CFDViewTest, PageControlsWriteTheSettings)
{
    CFDModel model;
    // The folder does not exist yet, so at first no bundled solver can be found; a copy is put
    // there further down.
    model.setHelpersFolder(m_home.filePath(QStringLiteral("Helpers")));
    TurbineModel turbine;
    designWith(turbine, TestDesigns::designed(TurbineKind::axial));
    CFDView view(model, turbine, {});
    view.resize(1300, 900);
    view.show();
    view.refreshNow();
    ASSERT_TRUE(model.plan());
    EXPECT_EQ(texts(&view, "rowCount").size(), 1);
    EXPECT_TRUE(view.writeButton()->isEnabled());
    EXPECT_FALSE(view.runButton()->isEnabled()) << "no solver found";
    // Button and action differ on purpose: the button waits for a solver, the action just for a
    // plan.
    EXPECT_TRUE(view.runAction()->isEnabled()) << "the model reports a missing solver itself";
    EXPECT_EQ(texts(&view, "solverState"), (QStringList{"✖ SU2_CFD not found"}));

    // Iterations: truncated and raised to 50; refused beyond the 64-bit range.
    const struct {
        // The order matters. The two refused entries, 1e30 and inf, are expected to leave the 4000
        // stored by the entry before them. 75.6 shows that the fraction is cut off, not rounded.
        const char* typed;
        std::int64_t stored;
    } entries[] = {{"20", 50}, {"75.6", 75}, {"4000", 4000}, {"1e30", 4000}, {"inf", 4000}};
    for (const auto& e : entries) {
        view.iterationsRow()->field()->setText(QString::fromUtf8(e.typed));
        // setText clears the line edit's modified flag, so it is set by hand to make the text
        // count as typed.
        view.iterationsRow()->field()->setModified(true);
        view.iterationsRow()->commit();
        EXPECT_EQ(model.settings().iterations, e.stored) << e.typed;
    }

    // The toggle stores 1.0 or 0.0, never the old tolerance.
    CFDSettings settings = model.settings();
    // Any value but zero shows as checked. From 2.5 the first click stores 0.0 and the second 1.0,
    // so the 2.5 does not come back.
    settings.matchExitAngle = 2.5;
    model.setSettings(settings);
    view.refreshNow();
    EXPECT_TRUE(view.matchAngleToggle()->isChecked());
    view.matchAngleToggle()->click();
    EXPECT_EQ(model.settings().matchExitAngle, 0.0);
    view.matchAngleToggle()->click();
    EXPECT_EQ(model.settings().matchExitAngle, 1.0);

    // The solver path: typed, chosen, bundled.
    view.su2PathField()->setText(QStringLiteral(KELVARA_SU2_STANDIN));
    // Qt sends textEdited for typing but not for setText, so the signal has to be sent here for
    // the page to store the path.
    emit view.su2PathField()->textEdited(view.su2PathField()->text());
    view.refreshNow();
    EXPECT_EQ(AppSettings::instance().su2Path(), QStringLiteral(KELVARA_SU2_STANDIN));
    EXPECT_TRUE(view.runButton()->isEnabled());
    EXPECT_EQ(texts(&view, "solverNote"), (QStringList{"External SU2 (no copy is bundled in this build of the app)."}));
    EXPECT_FALSE(view.useBundledButton()->isVisibleTo(&view)) << "no bundled solver";
    EXPECT_EQ(texts(&view, "solverState"), (QStringList{QStringLiteral("✔ " KELVARA_SU2_STANDIN)}));

    // A long path loses its middle, the whole of it in the tooltip.
    const QString deep = m_home.filePath(QString(QStringLiteral("very-long-folder-name/")).repeated(12));
    QDir().mkpath(deep);
    // QFile::copy carries the permissions over, so the copy is still executable and is accepted as
    // a solver.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARA_SU2_STANDIN), deep + QStringLiteral("SU2_CFD")));
    AppSettings::instance().setSu2Path(deep + QStringLiteral("SU2_CFD"));
    view.refreshNow();
    const QStringList shown = texts(&view, "solverState");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("…"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("SU2_CFD")));
    EXPECT_LT(shown[0].size(), (deep + QStringLiteral("SU2_CFD")).size());
    // Back to a short, usable path, because the next step needs a chosen solver to compete with
    // the bundled one.
    AppSettings::instance().setSu2Path(QStringLiteral(KELVARA_SU2_STANDIN));

    QDir(m_home.path()).mkpath(QStringLiteral("Helpers"));
    const QString bundled = m_home.filePath(QStringLiteral("Helpers/SU2_CFD"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KELVARA_SU2_STANDIN), bundled));
    view.refreshNow();
    // A chosen solver wins over the bundled one. The button gives up the choice by storing an
    // empty path, after which the bundled copy is used and the button has no further purpose.
    EXPECT_EQ(texts(&view, "solverNote"), (QStringList{"Your chosen SU2 is used instead of the bundled one."}));
    ASSERT_TRUE(view.useBundledButton()->isVisibleTo(&view));
    view.useBundledButton()->click();
    view.refreshNow();
    EXPECT_EQ(AppSettings::instance().su2Path(), QString());
    EXPECT_EQ(texts(&view, "solverState"), (QStringList{"✔ Bundled with the app"}));
    EXPECT_FALSE(view.useBundledButton()->isVisibleTo(&view));

    // Stands in for the file dialog, which would otherwise block the test. An empty optional means
    // that the user cancelled, and the stored path must then stay as it was.
    CFDView::setSolverChooser([](QWidget*) { return std::optional<QString>(QStringLiteral("/opt/su2/bin/SU2_CFD")); });
    view.chooseButton()->click();
    EXPECT_EQ(AppSettings::instance().su2Path(), QStringLiteral("/opt/su2/bin/SU2_CFD"));
    CFDView::setSolverChooser([](QWidget*) { return std::optional<QString>(); });
    view.chooseButton()->click();
    EXPECT_EQ(AppSettings::instance().su2Path(), QStringLiteral("/opt/su2/bin/SU2_CFD"));
    // The chooser is static and would outlive this test, so it is reset for the tests that follow.
    CFDView::setSolverChooser({});
    view.refreshNow();
    // Not executable there: the search goes on to the bundled one.
    EXPECT_EQ(texts(&view, "solverState"), (QStringList{"✔ Bundled with the app"}));

    // The mesh picker sets the name and rebuilds.
    view.meshPicker()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so it is
    // sent by hand.
    emit view.meshPicker()->activated(2);
    EXPECT_EQ(model.resolutionName(), QStringLiteral("Fine"));
    EXPECT_EQ(model.settings().resolution, PassageMesher::Resolution::fine());
}

// Pictures of the page in its states, to look at: written only when
// KELVARA_SCREENSHOT_DIR names a folder.
TEST_F(CFDViewTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KELVARA_SCREENSHOT_DIR not set";
    auto shot = [&](QWidget& view, const QString& name, int scroll = 0) {
        view.resize(1480, 1100);
        view.show();
        QTest::qWait(30);
        // Found again after the wait: a progress report rebuilds the pane.
        QTest::qWait(30);
        // The empty states have no scroll area, hence the test for null. A negative scroll value
        // means the bottom of the page.
        if (auto* area = view.findChild<QScrollArea*>(QStringLiteral("resultsScroll")))
            area->verticalScrollBar()->setValue(scroll < 0 ? area->verticalScrollBar()->maximum() : scroll);
        view.grab().save(folder + QStringLiteral("/cfd-") + name + QStringLiteral(".png"));
    };
    auto quick = [](CFDRunner& r) {
        r.pollInterval = 0.02;
        r.startTimeout = 20;
        r.stopGrace = 0.5;
    };
    AppSettings::instance().setSu2Path(QStringLiteral(KELVARA_SU2_STANDIN));
    {
        CFDModel model;
        TurbineModel turbine;
        // Declared after both models, so it is destroyed before them and never refers to a model
        // that is gone.
        CFDView view(model, turbine, {});
        shot(view, QStringLiteral("no-design"));
        designWith(turbine, TestDesigns::designed(TurbineKind::bucket));
        shot(view, QStringLiteral("bucket"));
    }
    for (TurbineKind kind : {TurbineKind::axial, TurbineKind::radialInflow}) {
        const QString tag = kind == TurbineKind::axial ? QStringLiteral("axial") : QStringLiteral("radial");
        CFDModel model;
        // Runs write their files below the temporary folder and disappear with it.
        model.setDocumentsFolder(m_home.filePath(QStringLiteral("Documents")));
        model.setRunnerSetup(quick);
        TurbineModel turbine;
        designWith(turbine, TestDesigns::designed(kind));
        CFDView view(model, turbine, {});
        shot(view, tag + QStringLiteral("-mesh-only"));

        ::setenv("KELVARA_STANDIN_MODE", "steady-long", 1);
        model.run(AppSettings::instance().su2Path());
        QTest::qWait(1500);
        shot(view, tag + QStringLiteral("-running"), 400);
        model.runner()->stop();
        // Stopping takes effect later, so the test waits, for at most about 10 s, until the run
        // has ended before it starts another.
        for (int i = 0; i < 2000 && model.running(); ++i) QTest::qWait(5);

        // A solver that never writes a history, stopped: the banner.
        ::setenv("KELVARA_STANDIN_MODE", "no-history", 1);
        model.run(AppSettings::instance().su2Path());
        QTest::qWait(500);
        model.runner()->stop();
        for (int i = 0; i < 2000 && model.running(); ++i) QTest::qWait(5);
        shot(view, tag + QStringLiteral("-failed"));

        ::setenv("KELVARA_STANDIN_MODE", "converge", 1);
        model.run(AppSettings::instance().su2Path());
        for (int i = 0; i < 6000 && model.running(); ++i) QTest::qWait(5);
        for (CFDContour c : allCFDContours) {
            view.setContour(c);
            // Pressure is taken from the top of the page; the other contours are scrolled down to
            // bring the passage into view.
            shot(view, tag + QStringLiteral("-finished-") + rawValue(c).toLower(), c == CFDContour::pressure ? 0 : 500);
        }
        view.setContour(CFDContour::pressure);
        shot(view, tag + QStringLiteral("-finished-loading"), -1);
    }
}

TEST_F(CFDViewTest, SelectingARowBoldsItAndMovesThePassage)
{
    CFDModel model;
    TurbineModel turbine;
    designWith(turbine, TestDesigns::designed(TurbineKind::axial));
    CFDView view(model, turbine, {});
    view.resize(1300, 900);
    view.show();
    view.refreshNow();
    ASSERT_TRUE(model.plan());
    // Searched for on each call, since a redraw may replace the buttons. It gives null for a row
    // that does not exist, which is what ends the loop at the end of this test.
    auto rowButton = [&](int i) { return view.findChild<QToolButton*>(QStringLiteral("row %1").arg(i)); };
    auto picked = [&] { return view.findChild<QComboBox*>(QStringLiteral("rowPicker"))->currentText(); };
    ASSERT_TRUE(rowButton(0) && rowButton(1));
    EXPECT_TRUE(rowButton(0)->font().bold());
    EXPECT_FALSE(rowButton(1)->font().bold());
    EXPECT_EQ(picked(), QString::fromStdString(model.plan()->rows[0].name));
    EXPECT_EQ(texts(&view, "contourHint"), (QStringList{"Run SU2 to see contours; the mesh is shown meanwhile."}));

    // Attached after the first refresh, so it counts just what the clicks cause. Two clicks on the
    // same row must give one signal.
    QSignalSpy selected(&model, &CFDModel::selectedRowChanged);
    rowButton(1)->click();
    view.refreshNow();
    EXPECT_EQ(model.selectedRow(), 1);
    EXPECT_TRUE(rowButton(1)->font().bold());
    EXPECT_FALSE(rowButton(0)->font().bold());
    EXPECT_EQ(picked(), QString::fromStdString(model.plan()->rows[1].name));
    rowButton(1)->click();  // the bold row again: nothing
    EXPECT_EQ(selected.size(), 1);

    // A redraw that changes nothing the passage shows keeps it (an open row
    // picker stays open while progress reports come in).
    const PassagePlot* plot = view.findChild<PassagePlot*>();
    ASSERT_TRUE(plot);
    CFDSettings settings = model.settings();
    // The residual target has no part in the drawing of the passage. The plot must therefore be
    // the very same widget after the refresh, which is why the pointers are compared.
    settings.residualTarget = -7;
    model.setSettings(settings);
    view.refreshNow();
    EXPECT_EQ(view.findChild<PassagePlot*>(), plot);

    // The mesh choice shows neither legend nor hint.
    view.setContour(CFDContour::mesh);
    view.refreshNow();
    EXPECT_TRUE(texts(&view, "contourHint").isEmpty());
    EXPECT_EQ(view.findChild<ContourLegend*>(), nullptr);

    // A row past the plan: the passage shows its header only.
    model.setSelectedRow(99);
    view.refreshNow();
    EXPECT_EQ(view.findChild<PassagePlot*>(), nullptr);
    for (int i = 0; rowButton(i); ++i) EXPECT_FALSE(rowButton(i)->font().bold());
}

TEST_F(CFDViewTest, MachineFiguresMissingWithTheReason)
{
    // A nozzle ring alone does no work: every row ran and converged, yet no
    // machine figure is formed, and the section says why.
    AppSettings::instance().setSu2Path(QStringLiteral(KELVARA_SU2_STANDIN));
    CFDModel model;
    model.setDocumentsFolder(m_home.filePath(QStringLiteral("Documents")));
    model.setRunnerSetup([](CFDRunner& r) {
        r.pollInterval = 0.02;
        r.startTimeout = 20;
        r.stopGrace = 0.5;
    });
    TurbineModel turbine;
    // In this test the design yields a plan with a nozzle ring and no rotor, so the run can
    // succeed and still have no work to report.
    designWith(turbine, TestDesigns::designed(TurbineKind::radialInflow));
    CFDView view(model, turbine, {});
    ::setenv("KELVARA_STANDIN_MODE", "converge", 1);
    model.run(AppSettings::instance().su2Path());
    for (int i = 0; i < 6000 && model.running(); ++i) QTest::qWait(5);
    ASSERT_TRUE(model.plan());
    ASSERT_EQ(model.results().size(), model.plan()->rows.size());
    ASSERT_TRUE(model.results().front().valid());
    // The results are complete and the first is valid, so the absent summary comes from the
    // missing rotor and not from a failed run.
    EXPECT_FALSE(model.summary());
    // Gives the event loop time to redraw the page after the run; refreshNow is not called here.
    QTest::qWait(50);
    EXPECT_EQ(texts(&view, "comparisonNote"),
              (QStringList{QStringLiteral("No CFD figures for the machine: no rotor among the rows run, so there is no "
                                          "machine work to compare.")}));
    const QStringList cfd = texts(&view, "comparison 0 2");
    ASSERT_EQ(cfd.size(), 1);
    EXPECT_EQ(cfd.front(), CFDSections::missing);
}
