// The cycle's T–s chart: its three point lists (path, dome, states), the axis
// domains, one line per leg, units, and the example cycle drawn offscreen
// into an image and onto a PDF page.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Cycle/CycleTSChart.hpp"
#include "Kelvara/Common/SaturationDome.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "EngineeringUnits/Quantity.hpp"

#include <QAbstractAxis>
#include <QBuffer>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QScatterSeries>
#include <QValueAxis>

#include <memory>
#include <vector>

namespace {

// A path of `legs` segments with three points each, ids consecutive.
std::vector<PathPoint> fixturePath(int legs)
{
    std::vector<PathPoint> path;
    // The id runs on across the segments, while j starts again in each. A segment starts 40 K
    // above the one before and spans only 10 K, so no two segments share a temperature and a leg
    // can be told by its first point.
    int id = 0;
    for (int segment = 0; segment < legs; ++segment) {
        for (int j = 0; j < 3; ++j) {
            path.push_back({id++, segment, 300.0 + 40.0 * segment + 5.0 * j, 1200.0 + 100.0 * segment + 10.0 * j});
        }
    }
    return path;
}

CycleResults fixtureResults(int stateCount, CycleLayout layout)
{
    // Eight names, so stateCount may be at most 8. The leading digits do not follow the index: the
    // third entry is \"5\" and the fourth \"3\", which shows whether a mark takes its number from
    // the name or from the position.
    const char* names[] = {"1 Compressor inlet", "2 Compressor outlet", "5 Heater inlet (after recuperator)",
                           "3 Expander inlet",   "4 Expander outlet",   "6 Cooler inlet (after recuperator)",
                           "7 Recompressor outlet", "8 HT recuperator hot outlet (to LT recuperator)"};
    CycleResults results;
    results.layout = layout;
    for (int i = 0; i < stateCount; ++i) {
        results.states.push_back(
            {i, names[i], 305.0 + 50.0 * i, 8e6, 0, 1300.0 + 150.0 * i, 300, "supercritical", std::nullopt});
    }
    return results;
}

std::vector<QLineSeries*> lines(QChart* chart)
{
    std::vector<QLineSeries*> list;
    for (QAbstractSeries* s : chart->series()) {
        // The cast gives null for any other kind of series, which drops the scatter marks. The
        // list keeps the chart's order, on which the tests rely to find the dome at index 0 and
        // the legs after it. The pointers stay owned by the chart.
        if (auto* l = qobject_cast<QLineSeries*>(s)) list.push_back(l);
    }
    return list;
}

std::vector<QScatterSeries*> marks(QChart* chart)
{
    std::vector<QScatterSeries*> list;
    for (QAbstractSeries* s : chart->series()) {
        if (auto* m = qobject_cast<QScatterSeries*>(s)) list.push_back(m);
    }
    return list;
}

QValueAxis* axis(QChart* chart, Qt::Orientation orientation)
{
    // value(0) gives null when the chart has no axis in this direction, and the cast passes null
    // on, so a missing axis comes back as null instead of reading past the list.
    return qobject_cast<QValueAxis*>(chart->axes(orientation).value(0));
}

class CycleTSChartTest : public AppTest {};

} // namespace

TEST(CycleTSChartDataTest, PathPointsKeepOrderIdsAndSegmentSeries)
{
    const std::vector<PathPoint> path = fixturePath(7);
    const std::vector<DiagramPoint> points = CycleTSChart::pathPoints(path, UnitSystem::si);
    ASSERT_EQ(points.size(), path.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].id, path[i].id);
        // The series text carries the segment number, so points of one leg share a key such as
        // \"seg0\".
        EXPECT_EQ(points[i].series, "seg" + std::to_string(path[i].segment));
        EXPECT_DOUBLE_EQ(points[i].x, path[i].s / 1000);
        EXPECT_DOUBLE_EQ(points[i].y, path[i].T - 273.15);
    }
    const std::vector<DiagramPoint> us = CycleTSChart::pathPoints(path, UnitSystem::us);
    // Entropy is held in J/(kg·K), and 1 Btu/(lb·°F) is 4186.8 J/(kg·K).
    EXPECT_DOUBLE_EQ(us[0].x, path[0].s / 4186.8);
    EXPECT_DOUBLE_EQ(us[0].y, path[0].T * 9 / 5 - 459.67);
}

TEST(CycleTSChartDataTest, DomeClimbsTheLiquidAndReturnsDownTheVapourAbove250K)
{
    const std::vector<CO2Saturation>& dome = sharedSaturationDome();
    std::vector<const CO2Saturation*> kept;
    for (const CO2Saturation& s : dome) {
        // The limit is strict: an entry at exactly 250 K is dropped. The checks below need a table
        // that reaches both above and below the limit, otherwise the filter would go untested.
        if (s.T > 250.0) kept.push_back(&s);
    }
    ASSERT_FALSE(kept.empty());
    ASSERT_LT(kept.size(), dome.size());

    const std::vector<DiagramPoint> points = CycleTSChart::domePoints(UnitSystem::si);
    const std::size_t n = kept.size();
    ASSERT_EQ(points.size(), 2 * n);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].id, static_cast<int>(i));
        EXPECT_EQ(points[i].series, "dome");
        // The second half walks the same entries backwards. With n = 3, points 0, 1, 2 use entries
        // 0, 1, 2 and points 3, 4, 5 use entries 2, 1, 0.
        const CO2Saturation& s = i < n ? *kept[i] : *kept[2 * n - 1 - i];
        EXPECT_DOUBLE_EQ(points[i].x, (i < n ? s.liquid.s : s.vapor.s) / 1000);
        EXPECT_DOUBLE_EQ(points[i].y, s.T - 273.15);
        EXPECT_GT(points[i].y, 250.0 - 273.15);
    }
    // One closed arch: both ends at the coldest kept temperature, the turn at the top.
    EXPECT_EQ(points.front().y, points.back().y);
    // The hottest entry appears twice in a row, once for each phase, so the two temperatures are
    // exactly equal and only the entropy steps from liquid to vapour.
    EXPECT_EQ(points[n - 1].y, points[n].y);
    EXPECT_LT(points[n - 1].x, points[n].x);
}

TEST(CycleTSChartDataTest, StatePointsAreNumberedByTheirNamesFirstCharacter)
{
    CycleResults results = fixtureResults(8, CycleLayout::recompression);
    // A state without a name has no first character to take; it must give an empty mark text and
    // still keep its place in the list.
    results.states[3].name = "";
    const std::vector<DiagramPoint> points = CycleTSChart::statePoints(results.states, UnitSystem::si);
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[0].series, "1");
    EXPECT_EQ(points[2].series, "5");
    EXPECT_EQ(points[3].series, "");
    EXPECT_EQ(points[7].series, "8");
    EXPECT_EQ(points[7].id, 7);
    EXPECT_DOUBLE_EQ(points[1].y, results.states[1].T - 273.15);
}

TEST(CycleTSChartDataTest, DomainsAddTheirMarginsAndFloors)
{
    using Domain = std::pair<double, double>;
    // Without points both axes behave as if the data ran from 0 to 1, so a chart with nothing to
    // frame still has a range of some width.
    EXPECT_EQ(CycleTSChart::xDomain({}), Domain(-0.25, 1.125));
    EXPECT_EQ(CycleTSChart::yDomain({}), Domain(-2.5, 2.0));

    const std::vector<DiagramPoint> wide = {{0, "a", 1.0, 20.0}, {1, "a", 3.0, 520.0}};
    // The x margins are a quarter of the span below and an eighth above: 0.5 and 0.25 for a span
    // of 2. For y the margin is 0.12 of the span, 0.12 × 500 = 60, taken 2.5 times below and once
    // above.
    EXPECT_EQ(CycleTSChart::xDomain(wide), Domain(1.0 - 0.5, 3.0 + 0.25));
    EXPECT_EQ(CycleTSChart::yDomain(wide), Domain(20.0 - 2.5 * 60.0, 520.0 + 60.0));

    // All x equal: a margin of 1e-6; a span under 1/0.12 units: a margin of 1.
    const std::vector<DiagramPoint> narrow = {{0, "a", 2.0, 30.0}, {1, "a", 2.0, 35.0}};
    // Equal values would give an axis of zero width without the floor. For y, 0.12 × 5 = 0.6 is
    // raised to 1, hence 2.5 below and 1 above.
    EXPECT_EQ(CycleTSChart::xDomain(narrow), Domain(2.0 - 1e-6, 2.0 + 0.5e-6));
    EXPECT_EQ(CycleTSChart::yDomain(narrow), Domain(30.0 - 2.5, 36.0));
}

TEST_F(CycleTSChartTest, OneLinePerLegOverTheDomeAndAMarkPerState)
{
    struct Case {
        CycleLayout layout;
        int states;
        int legs;
    };
    for (const Case c : {Case{CycleLayout::recompression, 8, 7}, Case{CycleLayout::recuperated, 6, 6},
                         Case{CycleLayout::simple, 6, 6}}) {
        // Adds the layout's name to failures inside the loop, which would otherwise look alike for
        // all three cases.
        SCOPED_TRACE(std::string(rawValue(c.layout)));
        const CycleResults results = fixtureResults(c.states, c.layout);
        const std::vector<PathPoint> path = fixturePath(c.legs);
        CycleTSChart view(results, path, UnitSystem::si);

        const std::vector<QLineSeries*> lineList = lines(view.chart());
        // One line more than there are legs, for the dome. The check is fatal because the lines
        // are indexed next.
        ASSERT_EQ(static_cast<int>(lineList.size()), 1 + c.legs);
        EXPECT_EQ(lineList[0]->count(), static_cast<int>(CycleTSChart::domePoints(UnitSystem::si).size()));
        // A solid pen has an empty dash pattern, so this tells the dashed dome from the legs.
        EXPECT_FALSE(lineList[0]->pen().dashPattern().isEmpty());
        for (int leg = 0; leg < c.legs; ++leg) {
            QLineSeries* legLine = lineList[static_cast<std::size_t>(leg + 1)];
            ASSERT_EQ(legLine->count(), 3);
            EXPECT_DOUBLE_EQ(legLine->at(0).y(), path[static_cast<std::size_t>(3 * leg)].T - 273.15);
            EXPECT_EQ(legLine->pen().widthF(), 2.2);
        }
        const std::vector<QScatterSeries*> markList = marks(view.chart());
        ASSERT_EQ(markList.size(), 1u);
        EXPECT_EQ(markList[0]->count(), c.states);

        // The axes frame the path and the states, never the dome.
        std::vector<DiagramPoint> framed = CycleTSChart::pathPoints(path, UnitSystem::si);
        const auto states = CycleTSChart::statePoints(results.states, UnitSystem::si);
        framed.insert(framed.end(), states.begin(), states.end());
        QValueAxis* x = axis(view.chart(), Qt::Horizontal);
        QValueAxis* y = axis(view.chart(), Qt::Vertical);
        ASSERT_TRUE(x && y);
        EXPECT_DOUBLE_EQ(x->min(), CycleTSChart::xDomain(framed).first);
        EXPECT_DOUBLE_EQ(x->max(), CycleTSChart::xDomain(framed).second);
        EXPECT_DOUBLE_EQ(y->min(), CycleTSChart::yDomain(framed).first);
        EXPECT_DOUBLE_EQ(y->max(), CycleTSChart::yDomain(framed).second);
    }
}

TEST_F(CycleTSChartTest, AnEmptyPathStillDrawsTheDomeAndTheStates)
{
    const CycleResults results = fixtureResults(5, CycleLayout::recuperated);
    CycleTSChart view(results, {}, UnitSystem::si);
    EXPECT_EQ(lines(view.chart()).size(), 1u);
    ASSERT_EQ(marks(view.chart()).size(), 1u);
    EXPECT_EQ(marks(view.chart())[0]->count(), 5);
    // With no path, the states alone set the axes.
    const auto states = CycleTSChart::statePoints(results.states, UnitSystem::si);
    EXPECT_DOUBLE_EQ(axis(view.chart(), Qt::Horizontal)->min(), CycleTSChart::xDomain(states).first);
}

TEST_F(CycleTSChartTest, SwitchingUnitsRedrawsEveryListAndBothTitles)
{
    const CycleResults results = fixtureResults(6, CycleLayout::recuperated);
    CycleTSChart view(results, fixturePath(6), UnitSystem::si);
    EXPECT_EQ(axis(view.chart(), Qt::Horizontal)->titleText(), "Entropy (kJ/(kg·K))");
    EXPECT_EQ(axis(view.chart(), Qt::Vertical)->titleText(), "Temperature (°C)");
    // Read before the switch, and the axis is looked up again afterwards, because redrawing may
    // replace the axis objects.
    const double siTop = axis(view.chart(), Qt::Vertical)->max();

    view.setUnits(UnitSystem::us);
    EXPECT_EQ(axis(view.chart(), Qt::Horizontal)->titleText(), "Entropy (Btu/(lb·°F))");
    EXPECT_EQ(axis(view.chart(), Qt::Vertical)->titleText(), "Temperature (°F)");
    EXPECT_GT(axis(view.chart(), Qt::Vertical)->max(), siTop);
    // The first mark and the first dome point show that the data were converted too, not just the
    // titles.
    EXPECT_DOUBLE_EQ(marks(view.chart())[0]->at(0).y(), results.states[0].T * 9 / 5 - 459.67);
    EXPECT_DOUBLE_EQ(lines(view.chart())[0]->at(0).x(), CycleTSChart::domePoints(UnitSystem::us)[0].x);
}

TEST_F(CycleTSChartTest, TheExampleCycleDrawsIntoAnImageAndOntoAPdfPage)
{
    const CycleResults results = BraytonDesign::design(CycleInputs::example(), false);
    const std::vector<PathPoint> path = buildPath(results);
    ASSERT_EQ(results.states.size(), 6u);
    ASSERT_EQ(path.size(), 128u);

    // The size is in points and the last argument is the number of pixels per point, so 720 × 480
    // becomes 1440 × 960.
    const QImage image = CycleTSChart::image(results, path, UnitSystem::si, QSize(720, 480), 2.0);
    ASSERT_EQ(image.size(), QSize(1440, 960));
    // Pictures are written for viewing only when this variable names a folder; the checks
    // themselves run without it.
    const QString folder = qEnvironmentVariable("KELVARA_RENDER_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath("CycleTSChart-example.png")));
        EXPECT_TRUE(CycleTSChart::image(results, path, UnitSystem::us, QSize(720, 480), 2.0)
                        .save(QDir(folder).filePath("CycleTSChart-example-us.png")));
    }
    // Red state marks and the accent-coloured path are on the picture.
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    int red = 0;
    int path_ = 0;
    // Every second pixel in both directions is enough and saves time: 720 × 480 samples. The
    // limits below count samples, not pixels of the full image.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 220 && c.green() < 90 && c.blue() < 90) ++red;
            if (std::abs(c.red() - accent.red()) < 30 && std::abs(c.green() - accent.green()) < 30
                && std::abs(c.blue() - accent.blue()) < 30) {
                ++path_;
            }
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(path_, 300);

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The scope ends the painter first and then the writer, in reverse order of declaration.
        // The document is complete in the buffer only after that, so the data must not be read
        // earlier.
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&writer);
        // Only the size is used: the painter's origin already lies at the corner of the printable
        // area, so adding the rectangle's own offset would shift the chart by the margins twice.
        const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
        CycleTSChart::draw(painter, QRectF(QPointF(0, 0), QSizeF(page.size())), results, path, UnitSystem::si);
    }
    if (!folder.isEmpty()) {
        QFile file(QDir(folder).filePath("CycleTSChart-example.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf.data());
    }
    EXPECT_TRUE(pdf.data().startsWith("%PDF"));
    EXPECT_GT(pdf.data().size(), 5000);
}

TEST_F(CycleTSChartTest, DrawingKeepsItsPhysicalSizeWhateverThePainterScale)
{
    // A page at 192 dpi drawn once in device pixels and once through a
    // painter that works in points, as a report page does: the same picture,
    // and the same as an image of 600 × 400 points at twice the pixels.
    const CycleResults results = fixtureResults(6, CycleLayout::recuperated);
    const std::vector<PathPoint> path = fixturePath(6);
    // 600 × 400 points at twice the pixels is 1200 × 800, the size of the pages below, so the
    // pictures can be compared pixel by pixel.
    const QImage reference = CycleTSChart::image(results, path, UnitSystem::si, QSize(600, 400), 2.0);

    auto page = [&](bool inPoints) {
        QImage image(QSize(1200, 800), QImage::Format_ARGB32_Premultiplied);
        // QImage keeps its resolution in dots per metre; 192 per inch is about 7559. The drawing
        // can learn the physical size of a pixel from this, so it has to be set before the painter
        // starts.
        image.setDotsPerMeterX(qRound(192 / 0.0254));
        image.setDotsPerMeterY(qRound(192 / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (inPoints) {
            // One point is 192/72 = 2.67 pixels, so the 450 × 300 rectangle covers the same 1200 ×
            // 800 pixels as the other branch.
            painter.scale(192.0 / 72.0, 192.0 / 72.0);
            CycleTSChart::draw(painter, QRectF(0, 0, 450, 300), results, path, UnitSystem::si);
        } else {
            CycleTSChart::draw(painter, QRectF(0, 0, 1200, 800), results, path, UnitSystem::si);
        }
        return image;
    };
    // Counts pixels whose three channel differences add up to more than 60, for example 21 in
    // each, so faint changes in smoothed edges are ignored. The loops follow the size of a, so b
    // must be at least as large.
    auto differing = [](const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60) {
                    ++count;
                }
            }
        }
        return count;
    };
    const QImage pixels = page(false);
    const QImage points = page(true);
    // At most one pixel in a hundred may differ, 9600 of 960000, which leaves room for text and
    // edges placed a fraction of a pixel apart.
    EXPECT_LT(differing(pixels, points), 1200 * 800 / 100);
    EXPECT_LT(differing(pixels, reference), 1200 * 800 / 100);
}

TEST_F(CycleTSChartTest, ARecompressionDesignShowsSevenLegsAndEightStates)
{
    CycleInputs inputs = CycleInputs::example();
    inputs.layout = CycleLayout::recompression;
    const CycleResults results = BraytonDesign::design(inputs, false);
    // The counts below hold for this layout alone, so a design that came back with another one
    // stops the test here.
    ASSERT_EQ(results.layout, CycleLayout::recompression);
    const std::vector<PathPoint> path = buildPath(results);
    CycleTSChart view(results, path, UnitSystem::us);
    // The dome plus seven legs, this time from a solved design and its built path instead of the
    // fixtures.
    EXPECT_EQ(lines(view.chart()).size(), 1u + 7u);
    ASSERT_EQ(marks(view.chart()).size(), 1u);
    EXPECT_EQ(marks(view.chart())[0]->count(), 8);

    const QString folder = qEnvironmentVariable("KELVARA_RENDER_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(CycleTSChart::image(results, path, UnitSystem::us, QSize(720, 480), 2.0)
                        .save(QDir(folder).filePath("CycleTSChart-recompression-us.png")));
    }
}
