// The time charts of a transient result: the time axis rule, the series and
// their values in display units, the surge-margin series above 30 % speed,
// the event rules by severity, and the rules drawn over the plot area.
#include "Kelvara/Transients/TransientCharts.hpp"

#include "OffDesign/tests/OffDesignFixtures.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QApplication>
#include <QChart>
#include <QImage>
#include <QLineSeries>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <set>

namespace {

// Pressures are in Pa and temperatures in K, picked to give round display values: 2e7 Pa is 200
// bar, 7.6e6 Pa is 76 bar, and 823.15 K is 550 °C or 1022 °F. The demand is a fraction of the
// design power.
TransientSample sampleAt(double t)
{
    TransientSample s;
    s.t = t;
    s.speed = 1;
    s.P_hi = 2e7;
    s.P_lo = 7.6e6;
    s.T1 = 305.15;
    s.T3 = 823.15;
    s.T5 = 700;
    s.T6 = 360;
    s.loadDemand = 0.6;
    s.W_turbine = 3e6;
    return s;
}

// Three samples at the start, the middle and the end, with one event of each severity. The event
// times are fixed, so with a short run, such as 30 s, they lie beyond the last sample.
TransientResult resultEndingAt(double lastTime)
{
    TransientResult r;
    r.scenario = TransientScenario::loadReduction;
    r.samples = {sampleAt(0), sampleAt(lastTime / 2), sampleAt(lastTime)};
    r.events = {{TransientEvent::newId(), 600, "Load demand 100 \u2192 60 %", 1, std::nullopt},
                {TransientEvent::newId(), 900, "Run ended", 0, std::nullopt},
                {TransientEvent::newId(), 960, "Overspeed trip", 2, std::nullopt}};
    return r;
}

// Returns a reference into the given vector, so callers keep the charts in a local variable while
// they use it. An unknown title throws, which fails the test at the lookup.
const TransientCharts::Chart& chartTitled(const std::vector<TransientCharts::Chart>& charts, const QString& title)
{
    for (const auto& c : charts) {
        if (c.title == title) return c;
    }
    throw std::runtime_error("no chart " + title.toStdString());
}

// Collects the values of one series in point order. A name that no point carries gives an empty
// vector, so callers that take the first value rely on the series being there.
std::vector<double> valuesOf(const std::vector<TransientCharts::P>& points, const std::string& series)
{
    std::vector<double> v;
    for (const auto& p : points) {
        if (p.s == series) v.push_back(p.v);
    }
    return v;
}

class TransientChartsTest : public AppTest {};

} // namespace

TEST_F(TransientChartsTest, TimeAxisTurnsToMinutesBeyond1200SecondsAndTheRulesMoveWithIt)
{
    struct Case {
        double lastTime;
        const char* title;
        double divisor;
    };
    // The limit itself still counts as seconds: 1200 keeps the divisor 1, while 1200.5 gives 60
    // and moves the rules from 600 and 960 to 10 and 16.
    for (const Case& c : {Case{1200, "Time, s", 1}, Case{1200.5, "Time, min", 60}, Case{30, "Time, s", 1}}) {
        SCOPED_TRACE(c.lastTime);
        const TransientResult r = resultEndingAt(c.lastTime);
        const TransientCharts::TimeAxis axis = TransientCharts::timeAxis(r);
        EXPECT_EQ(axis.title, QString::fromUtf8(c.title));
        EXPECT_EQ(axis.divisor, c.divisor);
        const auto rules = TransientCharts::eventRules(r, axis.divisor);
        // The event at 900 has severity 0 and gives no rule, so the second rule belongs to the
        // event at 960.
        ASSERT_EQ(rules.size(), 2u);
        EXPECT_DOUBLE_EQ(rules[0].x, 600 / c.divisor);
        EXPECT_DOUBLE_EQ(rules[1].x, 960 / c.divisor);
    }
    // A result without samples has no last time and falls back to seconds.
    EXPECT_EQ(TransientCharts::timeAxis(TransientResult{}).title, "Time, s");
}

TEST_F(TransientChartsTest, EventRulesTakeTheirColourAndOpacityFromTheSeverity)
{
    const auto rules = TransientCharts::eventRules(resultEndingAt(1000), 1);
    ASSERT_EQ(rules.size(), 2u); // the severity-0 event draws nothing
    EXPECT_EQ(rules[0].color, TransientCharts::severityColor(1));
    EXPECT_DOUBLE_EQ(rules[0].opacity, 0.4);
    EXPECT_EQ(rules[1].color, TransientCharts::severityColor(2));
    EXPECT_DOUBLE_EQ(rules[1].opacity, 0.5);
    // Red for a trip, orange for a disturbance: red dominates the one, red and
    // green the other.
    const QColor trip = TransientCharts::severityColor(2);
    const QColor warning = TransientCharts::severityColor(1);
    EXPECT_GT(trip.red(), 2 * trip.green());
    EXPECT_GT(warning.green(), trip.green());
    EXPECT_GT(warning.red(), warning.blue());
    // An invalid colour marks a severity that is not drawn.
    EXPECT_FALSE(TransientCharts::severityColor(0).isValid());
}

TEST_F(TransientChartsTest, SurgeMarginIsShownAbove30PercentSpeedAndClippedToPlusMinus100)
{
    struct Case {
        double margin;
        double shown;
    };
    // The margin is a fraction and the shown value a percentage: -0.4 gives -40, while 1.7 would
    // give 170 and is held at 100. The cases at -1 and 1 sit exactly on the limits.
    for (const Case& c : {Case{-2.5, -100}, Case{-1, -100}, Case{-0.4, -40}, Case{0.25, 25}, Case{1, 100},
                          Case{1.7, 100}}) {
        EXPECT_DOUBLE_EQ(TransientCharts::surgeMarginValue(c.margin), c.shown) << c.margin;
    }

    std::vector<TransientSample> samples;
    // The values around the threshold show that it is strict: 0.3 gets no margin point, 0.30001
    // does.
    for (double speed : {0.0, 0.2, 0.3, 0.30001, 0.8}) {
        // The number of samples so far serves as the time, so the times run from 0 to 4 and tell
        // which sample a point came from.
        TransientSample s = sampleAt(static_cast<double>(samples.size()));
        s.speed = speed;
        s.surgeMargin = 1.7;
        samples.push_back(s);
    }
    const auto charts = TransientCharts::charts(UnitSystem::si, 1000);
    const auto points = TransientCharts::chartPoints(chartTitled(charts, "Shaft speed and surge margin"), samples);
    // Speed first, every sample; then the margin above 30 % only.
    ASSERT_EQ(points.size(), 7u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(points[i].s, "Speed");
    EXPECT_EQ(points[5].s, TransientCharts::surgeSeriesName);
    EXPECT_DOUBLE_EQ(points[5].t, 3);
    EXPECT_DOUBLE_EQ(points[6].t, 4);
    EXPECT_DOUBLE_EQ(points[6].v, 100);
    EXPECT_DOUBLE_EQ(points[4].v, 80);
}

TEST_F(TransientChartsTest, SeriesFollowTheUnitSystemOnlyForPressureAndTemperature)
{
    const std::vector<TransientSample> samples{sampleAt(0), sampleAt(1)};
    struct Case {
        const char* raw;
        const char* pressureUnit;
        double highSide;
        const char* temperatureUnit;
        double turbineInlet;
    };
    // An unknown setting text behaves as SI. The expected psia value divides the pressure in Pa by
    // the pascals in one psi, and 1022 is 550 × 1.8 + 32.
    for (const Case& c : {Case{"SI", "bar", 200, "\u00b0C", 550}, Case{"anything", "bar", 200, "\u00b0C", 550},
                          Case{"US customary", "psia", 2e7 / 6894.757293168361, "\u00b0F", 1022}}) {
        SCOPED_TRACE(c.raw);
        AppSettings::instance().setUnitSystemRaw(QString::fromUtf8(c.raw));
        const auto charts = TransientCharts::charts(AppSettings::instance().unitSystem(), 5000);
        ASSERT_EQ(charts.size(), 7u);
        const auto& pressure = chartTitled(charts, "Pressure");
        EXPECT_EQ(pressure.unit, QString::fromUtf8(c.pressureUnit));
        const auto high = valuesOf(TransientCharts::chartPoints(pressure, samples), "High side");
        ASSERT_EQ(high.size(), 2u);
        EXPECT_NEAR(high[0], c.highSide, 1e-9 * c.highSide);
        const auto& temperatures = chartTitled(charts, "Temperatures");
        EXPECT_EQ(temperatures.unit, QString::fromUtf8(c.temperatureUnit));
        EXPECT_NEAR(valuesOf(TransientCharts::chartPoints(temperatures, samples), "Turbine inlet T3")[0],
                    c.turbineInlet, 1e-9);
        // Power and fractions keep their fixed units.
        EXPECT_EQ(chartTitled(charts, "Power").unit, "kW");
        // 0.6 of the 5000 kW design power is 3000 kW, whichever unit system is set.
        EXPECT_DOUBLE_EQ(valuesOf(TransientCharts::chartPoints(chartTitled(charts, "Power"), samples), "Demand")[0],
                         3000);
    }
}

TEST_F(TransientChartsTest, FlowsAndLoopChargeFollowTheUnitSystem)
{
    TransientSample sample = sampleAt(0);
    sample.mTurbine = 10;
    sample.loopMass = 100;
    struct Case {
        UnitSystem units;
        const char* flowUnit;
        double turbineFlow;
        const char* massUnit;
        double loopMass;
    };
    // 10 kg/s = 36000 / 0.45359237 lb/h; 100 kg = 100 / 0.45359237 lb.
    for (const Case& c : {Case{UnitSystem::si, "kg/s", 10, "kg", 100},
                          Case{UnitSystem::us, "lb/h", 36000 / 0.45359237, "lb", 100 / 0.45359237}}) {
        SCOPED_TRACE(c.flowUnit);
        const auto charts = TransientCharts::charts(c.units, 1000);
        const auto& flows = chartTitled(charts, "CO\u2082 flows");
        EXPECT_EQ(flows.unit, QString::fromUtf8(c.flowUnit));
        // The tolerance is relative because the expected values range from 10 kg/s to about 79 366
        // lb/h.
        EXPECT_NEAR(valuesOf(TransientCharts::chartPoints(flows, {sample}), "Turbine")[0], c.turbineFlow,
                    1e-9 * c.turbineFlow);
        const auto& loop = chartTitled(charts, "CO\u2082 in the loop (rest in tank TK-101)");
        EXPECT_EQ(loop.unit, QString::fromUtf8(c.massUnit));
        EXPECT_NEAR(valuesOf(TransientCharts::chartPoints(loop, {sample}), "Loop inventory")[0], c.loopMass,
                    1e-9 * c.loopMass);
    }
}

TEST_F(TransientChartsTest, DemandLiesAtZeroWithoutAPlantModel)
{
    // Without a basis the design power is zero instead of an error, which is what puts the demand
    // line at zero below.
    EXPECT_EQ(TransientCharts::designNetPowerKW(nullptr), 0);
    const OffDesignBasis basis = OffDesignTest::handMadeBasis(OffDesignTest::cycle(OffDesignTest::Plant::recuperated),
                                                              ShaftArrangement::single);
    // The basis holds the net power in W and the charts take kW.
    EXPECT_DOUBLE_EQ(TransientCharts::designNetPowerKW(&basis), basis.designPoint.W_net / 1000);

    const auto charts = TransientCharts::charts(UnitSystem::si, TransientCharts::designNetPowerKW(nullptr));
    const auto demand =
        valuesOf(TransientCharts::chartPoints(chartTitled(charts, "Power"), {sampleAt(0), sampleAt(5)}), "Demand");
    // The samples ask for 0.6 of the design power, but 0.6 of zero is zero. Each sample still
    // gives a point, so the line lies on the axis instead of vanishing.
    EXPECT_EQ(demand, (std::vector<double>{0, 0}));
}

TEST_F(TransientChartsTest, PointsRunSeriesBySeriesInSampleOrderEachWithANewId)
{
    const auto charts = TransientCharts::charts(UnitSystem::si, 1000);
    const std::vector<TransientSample> samples{sampleAt(0), sampleAt(1), sampleAt(2)};
    const auto& power = chartTitled(charts, "Power");
    const auto points = TransientCharts::chartPoints(power, samples);
    // Four series of three samples each. Dividing the index by 3 gives the series and the
    // remainder gives the sample: point 7 is Generator at time 1.
    ASSERT_EQ(points.size(), 12u);
    const std::vector<std::string> order{"Turbine", "Compressor", "Generator", "Demand"};
    std::set<std::uint64_t> ids;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].s, order[i / 3]);
        EXPECT_DOUBLE_EQ(points[i].t, static_cast<double>(i % 3));
        ids.insert(points[i].id);
    }
    EXPECT_EQ(ids.size(), points.size());
    // A second call with the same samples hands out new ids, so an id identifies a point of one
    // call and not a sample.
    EXPECT_NE(TransientCharts::chartPoints(power, samples).front().id, points.front().id);
    EXPECT_TRUE(TransientCharts::chartPoints(power, {}).empty());

    // The charts' titles, units and series, in display order.
    std::vector<std::pair<QString, std::size_t>> shape;
    // The surge margin is not counted among the series, so the speed chart is listed with one
    // although it can draw two lines.
    for (const auto& c : charts) shape.emplace_back(c.title, c.series.size());
    const std::vector<std::pair<QString, std::size_t>> expected{
        {"Power", 4}, {"Shaft speed and surge margin", 1}, {"Pressure", 2}, {"Temperatures", 4},
        {QString::fromUtf8("CO\u2082 flows"), 4}, {"Valves and actuators", 5},
        {QString::fromUtf8("CO\u2082 in the loop (rest in tank TK-101)"), 1}};
    EXPECT_EQ(shape, expected);
}

TEST_F(TransientChartsTest, ChartDrawsRulesFullHeightOverThePlotAreaAndScalesWithoutZero)
{
    TransientChart chart;
    chart.resize(600, 210);
    const TransientResult r = resultEndingAt(1000);
    const auto axis = TransientCharts::timeAxis(r);
    const auto charts = TransientCharts::charts(UnitSystem::si, 1000);
    const auto& pressure = chartTitled(charts, "Pressure");
    chart.setContent({"High side", "Low side"}, TransientCharts::chartPoints(pressure, r.samples), axis, pressure.unit,
                     TransientCharts::eventRules(r, axis.divisor));
    EXPECT_EQ(chart.xAxis()->titleText(), "Time, s");
    EXPECT_EQ(chart.yAxis()->titleText(), "bar");
    // 76 and 200 bar: the scale starts well above zero.
    EXPECT_GT(chart.yAxis()->min(), 20);
    EXPECT_GE(chart.yAxis()->max(), 200);
    TransientResult rising = r;
    // Steps of 1e5 Pa give 200, 201 and 202 bar, so no stretch is level and all three points have
    // to stay.
    for (std::size_t i = 0; i < rising.samples.size(); ++i) rising.samples[i].P_hi = 2e7 + 1e5 * static_cast<double>(i);
    TransientChart other;
    other.setContent({"High side"}, TransientCharts::chartPoints(pressure, rising.samples), axis, pressure.unit, {});
    EXPECT_EQ(other.line("High side")->count(), 3);
    // A level stretch keeps its two ends only; a changing line every point.
    ASSERT_TRUE(chart.line("High side"));
    // The three samples all lie at 200 bar, so the middle one at 500 s is left out and the line
    // runs from 0 to 1000 unchanged in shape.
    ASSERT_EQ(chart.line("High side")->count(), 2);
    EXPECT_EQ(chart.line("High side")->at(0), QPointF(0, 200));
    EXPECT_EQ(chart.line("High side")->at(1), QPointF(1000, 200));

    // The chart has to be shown and its events handled before the plot area is read, so that the
    // layout has settled and the mapped rule positions match the grabbed picture.
    chart.show();
    QApplication::processEvents();
    const QImage image = chart.grab().toImage();
    const QRectF plot = chart.chart()->plotArea();
    // Chart positions are used directly as image pixels below, which holds at a device pixel ratio
    // of 1.
    const int ruleX = qRound(chart.ruleViewX(960));
    // Red has to lead both other channels by more than 40. White and grey have equal channels and
    // never pass, while a half-transparent red over a light ground still does.
    const auto reddish = [](const QColor& c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; };
    // From the top to the bottom of the plot, the trip rule's column (within
    // a pixel of the mapped position) is red.
    int redRows = 0;
    // Two pixels are left out at the top and at the bottom, so that the edges of the plot do not
    // count; the expected height below is shortened by the same 4.
    for (int y = qRound(plot.top()) + 2; y < qRound(plot.bottom()) - 2; ++y) {
        bool red = false;
        // Three columns are tried because rounding and smoothing can shift the drawn line by a
        // pixel.
        for (int x = ruleX - 1; x <= ruleX + 1; ++x) red = red || reddish(image.pixelColor(x, y));
        if (red) ++redRows;
    }
    // Four fifths of the rows suffice, so a few rows where the red is not clear do not fail the
    // test, while a rule that covers only part of the height does.
    EXPECT_GT(redRows, 0.8 * (plot.height() - 4));
    // Outside any rule, no red column.
    const int freeX = qRound(chart.ruleViewX(300));
    EXPECT_FALSE(reddish(image.pixelColor(freeX, qRound(plot.center().y()))));
}
