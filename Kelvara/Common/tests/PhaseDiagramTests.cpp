// The shared saturation dome and the phase diagram: one dome per process,
// the dome as one closed line in display units, the isobar task that runs
// only for a new pressure, the chart content per kind and one rendered image.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Common/PhaseDiagramView.hpp"
#include "Kelvara/Common/SaturationDome.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "EngineeringUnits/Quantity.hpp"

#include <QAbstractAxis>
#include <QChart>
#include <QDir>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>

#include <future>
#include <set>
#include <thread>
#include <vector>

namespace {

// Writes `image` to $KELVARA_RENDER_DIR/name when that folder is given, so
// the drawing can be looked at.
void keepImage(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELVARA_RENDER_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath(name)));
}

// How many pixels of `image` are close to `color`.
int pixelsNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40
                && std::abs(c.blue() - color.blue()) < 40) {
                ++count;
            }
        }
    }
    return count;
}

std::vector<QXYSeries*> xySeries(QChart* chart)
{
    std::vector<QXYSeries*> list;
    for (QAbstractSeries* s : chart->series()) list.push_back(qobject_cast<QXYSeries*>(s));
    return list;
}

class PhaseDiagramTest : public AppTest {};

} // namespace

// First in this file, so that the threads race for the first build.
TEST(SaturationDomeTest, IsBuiltOnceEvenUnderConcurrentFirstUse)
{
    std::vector<std::future<const std::vector<CO2Saturation>*>> callers;
    for (int i = 0; i < 8; ++i) {
        callers.push_back(std::async(std::launch::async, [] { return &sharedSaturationDome(); }));
    }
    std::set<const std::vector<CO2Saturation>*> seen;
    for (auto& caller : callers) seen.insert(caller.get());
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(*seen.begin(), &sharedSaturationDome());

    const std::vector<CO2Saturation>& dome = sharedSaturationDome();
    ASSERT_GT(dome.size(), 80u);
    EXPECT_LE(dome.size(), 90u);
    EXPECT_NEAR(dome.front().T, CO2::Ttriple, 1e-9);
    EXPECT_NEAR(dome.back().T, CO2::Tc - 0.01, 1e-6);
    for (std::size_t i = 1; i < dome.size(); ++i) EXPECT_GT(dome[i].T, dome[i - 1].T);
}

TEST(ChartKindTest, RawValuesAreTheTitlesAndReadBack)
{
    EXPECT_EQ(rawValue(ChartKind::pressureEnthalpy), "Pressure – enthalpy");
    EXPECT_EQ(rawValue(ChartKind::temperatureEntropy), "Temperature – entropy");
    for (ChartKind kind : allChartKinds) EXPECT_EQ(chartKindFromRaw(rawValue(kind)), kind);
    EXPECT_FALSE(chartKindFromRaw("Pressure - enthalpy").has_value());  // hyphen, not en dash
    EXPECT_EQ(std::hash<ChartKind>{}(ChartKind::temperatureEntropy),
              std::hash<std::string_view>{}("Temperature – entropy"));
}

TEST(PhaseDiagramDomeTest, DomeIsOneLineUpTheLiquidAndDownTheVapour)
{
    const std::vector<CO2Saturation>& dome = sharedSaturationDome();
    const int n = static_cast<int>(dome.size());
    for (ChartKind kind : allChartKinds) {
        for (UnitSystem units : allUnitSystems) {
            SCOPED_TRACE(std::string(rawValue(kind)) + " " + rawValue(units));
            const std::vector<DiagramPoint> points = PhaseDiagramView::domePoints(kind, units);
            ASSERT_EQ(static_cast<int>(points.size()), 2 * n);
            for (int i = 0; i < 2 * n; ++i) {
                const DiagramPoint& point = points[static_cast<std::size_t>(i)];
                EXPECT_EQ(point.id, i);
                EXPECT_EQ(point.series, i < n ? "Saturated liquid" : "Saturated vapor");
                const CO2State& expected = i < n ? dome[static_cast<std::size_t>(i)].liquid
                                                 : dome[static_cast<std::size_t>(2 * n - 1 - i)].vapor;
                const auto [x, y] = PhaseDiagramView::axisValues(kind, units, expected);
                EXPECT_EQ(point.x, x);
                EXPECT_EQ(point.y, y);
            }
            // The line starts and ends at the triple point and turns at the
            // top, where liquid and vapour nearly meet.
            const DiagramPoint& top = points[static_cast<std::size_t>(n - 1)];
            const DiagramPoint& turn = points[static_cast<std::size_t>(n)];
            EXPECT_EQ(top.y, turn.y);
            EXPECT_LT(top.x, turn.x);
            EXPECT_EQ(points.front().y, points.back().y);
        }
    }
    // Display units: the top of the dome lies 0.01 K under 30.98 °C, at 73.77 bar.
    const auto ts = PhaseDiagramView::domePoints(ChartKind::temperatureEntropy, UnitSystem::si);
    EXPECT_NEAR(ts[static_cast<std::size_t>(n - 1)].y, 304.1182 - 273.15, 1e-6);
    const auto ph = PhaseDiagramView::domePoints(ChartKind::pressureEnthalpy, UnitSystem::us);
    EXPECT_NEAR(ph[static_cast<std::size_t>(n - 1)].y, dome.back().p / 6894.757293168, 1e-9);
}

TEST_F(PhaseDiagramTest, IsobarRunsOnlyWhenThePressureChanges)
{
    const CO2State hot = CO2::stateTP(823.15, 25e6);
    PhaseDiagramView view(ChartKind::pressureEnthalpy, hot, UnitSystem::si);
    QSignalSpy loads(&view, &PhaseDiagramView::isobarChanged);
    ASSERT_TRUE(loads.wait(5000));
    EXPECT_EQ(loads.count(), 1);

    ASSERT_GT(view.isobar().size(), 80u);
    for (const CO2State& state : view.isobar()) {
        EXPECT_NE(state.phase, CO2Phase::twoPhase);
        EXPECT_EQ(state.p, 25e6);
    }
    EXPECT_NEAR(view.isobar().front().T, 217.092, 1e-9);
    EXPECT_NEAR(view.isobar().back().T, 1100.0, 1e-9);
    const std::vector<DiagramPoint> points = view.isobarPoints();
    ASSERT_EQ(points.size(), view.isobar().size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].id, 10000 + static_cast<int>(i));
        EXPECT_EQ(points[i].series, "Isobar");
    }

    // Same pressure, other state; other kind; other units: no new solve.
    view.setState(CO2::stateTP(700, 25e6));
    view.setKind(ChartKind::temperatureEntropy);
    view.setUnits(UnitSystem::us);
    QTest::qWait(50);
    EXPECT_EQ(loads.count(), 1);
    EXPECT_NEAR(view.isobarPoints().back().y, 1100.0 * 9 / 5 - 459.67, 1e-9);

    // A new pressure solves again; no state empties the isobar.
    view.setState(CO2::stateTP(400, 10e6));
    ASSERT_TRUE(loads.wait(5000));
    EXPECT_EQ(view.isobar().front().p, 10e6);
    view.setState(std::nullopt);
    ASSERT_TRUE(loads.wait(5000));
    EXPECT_TRUE(view.isobar().empty());
    EXPECT_EQ(loads.count(), 3);
}

TEST_F(PhaseDiagramTest, ChartContentFollowsKindStateAndUnits)
{
    const CO2State hot = CO2::stateTP(823.15, 25e6);
    PhaseDiagramView view(ChartKind::pressureEnthalpy, hot, UnitSystem::si);
    QSignalSpy loads(&view, &PhaseDiagramView::isobarChanged);
    ASSERT_TRUE(loads.wait(5000));

    // Pressure–enthalpy: dome, critical point, state; no isobar line.
    std::vector<QXYSeries*> series = xySeries(view.chart());
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0]->count(), static_cast<int>(view.domePoints().size()));
    EXPECT_EQ(series[0]->pen().widthF(), 2.0);
    EXPECT_EQ(series[1]->count(), 1);  // critical point
    EXPECT_EQ(series[2]->count(), 1);  // state
    const auto [hx, hy] = view.axisValues(hot);
    EXPECT_EQ(series[2]->at(0), QPointF(hx, hy));
    auto horizontal = view.chart()->axes(Qt::Horizontal);
    auto vertical = view.chart()->axes(Qt::Vertical);
    ASSERT_EQ(horizontal.size(), 1);
    ASSERT_EQ(vertical.size(), 1);
    EXPECT_EQ(horizontal[0]->titleText(), "Enthalpy (kJ/kg)");
    EXPECT_EQ(vertical[0]->titleText(), "Pressure (bar)");
    EXPECT_NE(qobject_cast<QLogValueAxis*>(vertical[0]), nullptr);

    // Temperature–entropy in US customary: the isobar appears, drawn dashed.
    view.setKind(ChartKind::temperatureEntropy);
    view.setUnits(UnitSystem::us);
    series = xySeries(view.chart());
    ASSERT_EQ(series.size(), 4u);
    EXPECT_EQ(series[1]->count(), static_cast<int>(view.isobar().size()));
    EXPECT_FALSE(series[1]->pen().dashPattern().isEmpty());
    horizontal = view.chart()->axes(Qt::Horizontal);
    vertical = view.chart()->axes(Qt::Vertical);
    EXPECT_EQ(horizontal[0]->titleText(), "Entropy (Btu/(lb·°F))");
    EXPECT_EQ(vertical[0]->titleText(), "Temperature (°F)");
    EXPECT_NE(qobject_cast<QValueAxis*>(vertical[0]), nullptr);
    const CO2State critical = CO2::stateTRho(CO2::Tc, CO2::rhoc);
    EXPECT_NEAR(series[2]->at(0).y(), CO2::Tc * 9 / 5 - 459.67, 1e-9);
    EXPECT_NEAR(series[2]->at(0).x(), critical.s / 4186.8, 1e-12);

    // No state: dome and critical point only (and an empty isobar).
    view.setState(std::nullopt);
    ASSERT_TRUE(loads.wait(5000));
    series = xySeries(view.chart());
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[1]->count(), 0);
}

TEST_F(PhaseDiagramTest, TemperatureEntropyAxesFitTheDomeAndTheStateNotTheIsobar)
{
    // The dome spans -56.6 to 31.0 °C; the isobar runs on to 827 °C.
    const struct {
        std::optional<CO2State> state;
        double yLowAtLeast, yLowBelow, yHighAbove, yHighAtMost;
    } cases[] = {
        {std::nullopt, -80, -56.6, 31.0, 50},
        {CO2::stateTP(823.15, 25e6), -120, -56.6, 550, 650},
        {CO2::stateTP(300, 5e6), -80, -56.6, 31.0, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state ? c.state->T : 0.0);
        PhaseDiagramView view(ChartKind::temperatureEntropy, c.state, UnitSystem::si);
        QSignalSpy loads(&view, &PhaseDiagramView::isobarChanged);
        if (c.state) {
            ASSERT_TRUE(loads.wait(5000));
        }
        auto* y = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Vertical).value(0));
        auto* x = qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(y, nullptr);
        ASSERT_NE(x, nullptr);
        EXPECT_GE(y->min(), c.yLowAtLeast);
        EXPECT_LT(y->min(), c.yLowBelow);
        EXPECT_GT(y->max(), c.yHighAbove);
        EXPECT_LE(y->max(), c.yHighAtMost);
        // Every dome point and the state lie inside, away from the frame.
        for (const DiagramPoint& p : view.domePoints()) {
            EXPECT_GT(p.x, x->min());
            EXPECT_LT(p.x, x->max());
        }
        if (c.state) {
            const auto [sx, sy] = view.axisValues(*c.state);
            EXPECT_GT(sx, x->min());
            EXPECT_LT(sx, x->max());
            EXPECT_LT(sy, y->max());
        }
    }
}

TEST_F(PhaseDiagramTest, RendersTheExpanderInletOfTheExampleOffscreen)
{
    // The example cycle's expander inlet, as the property page would show it.
    const CycleResults results = BraytonDesign::design(CycleInputs::example(), false);
    ASSERT_GE(results.states.size(), 4u);
    const CycleStatePoint& expanderInlet = results.states[3];
    const CO2State inlet = CO2::stateTP(expanderInlet.T, expanderInlet.p);
    PhaseDiagramView view(ChartKind::temperatureEntropy, inlet, UnitSystem::si);
    QSignalSpy loads(&view, &PhaseDiagramView::isobarChanged);
    ASSERT_TRUE(loads.wait(5000));

    std::unique_ptr<QChart> chart(view.buildChart());
    const QImage image = chartImage(chart.get(), QSize(720, 480), 2.0);
    ASSERT_EQ(image.size(), QSize(1440, 960));
    keepImage(image, "PhaseDiagram-Ts.png");
    EXPECT_GT(pixelsNear(image, QColor(0x00, 0x7A, 0xFF)), 500);  // the dome
    EXPECT_GT(pixelsNear(image, QColor(0xFF, 0x3B, 0x30)), 100);  // the state and its label
    EXPECT_GT(pixelsNear(image, QColor(0xFF, 0xAA, 0x33)), 200);  // the isobar, 80 % over white

    view.setKind(ChartKind::pressureEnthalpy);
    std::unique_ptr<QChart> ph(view.buildChart());
    keepImage(chartImage(ph.get(), QSize(720, 480), 2.0), "PhaseDiagram-ph.png");
}
