// The interactive 3-D view: render sizes, drag, zoom, spin, Reset view, the
// caption line, models without a rotor and a new key keeping the view.
#include "Kelvara/Common/RotorModelView.hpp"

#include "TurbineDesign/RotorModelBuilder.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QTest>

#include <gtest/gtest.h>

namespace {

const RotorMesh& rotor()
{
    static const RotorMesh mesh = *displayMesh(TurbineDesigner::design(TurbineInputs{}));
    return mesh;
}

class RotorModelViewTest : public AppTest {
protected:
    static std::unique_ptr<RotorModelView> makeView(std::optional<RotorMesh> mesh = rotor())
    {
        auto view = std::make_unique<RotorModelView>(
            QStringLiteral("a"), [mesh] { return mesh; }, QStringLiteral("Caption."), [] {}, [] {}, [] {});
        view->loadNow();
        return view;
    }
};

} // namespace

TEST_F(RotorModelViewTest, RendersAtTwiceTheAreaWithinTheCaps)
{
    auto view = makeView();
    struct Case {
        QSize area;
        QSize pixels;
    };
    const Case cases[] = {
        {{700, 460}, {1400, 920}},
        {{1000, 460}, {1800, 920}},
        {{1000, 900}, {1800, 1400}},
        {{5, 460}, {}},    // 2 × 5 = 10 is not above 10
        {{6, 460}, {12, 920}},
        {{700, 5}, {}},
    };
    for (const Case& c : cases) {
        view->setViewSize(c.area);
        EXPECT_EQ(view->renderSize(), c.pixels) << c.area.width() << " × " << c.area.height();
        if (c.pixels.isEmpty()) {
            EXPECT_FALSE(view->image());
        } else {
            ASSERT_TRUE(view->image());
            EXPECT_EQ(view->image()->size(), c.pixels);
        }
    }
}

TEST_F(RotorModelViewTest, DragsTurnTheCameraFromWhereTheyStarted)
{
    struct Case {
        std::vector<QPointF> drags;  // each a whole drag, begun and ended
        double azimuth, elevation;
    };
    const Case cases[] = {
        {{{100, 100}}, -5, 55},
        {{{0, 300}}, 35, 85},
        {{{0, -400}}, 35, -85},
        {{{0, -300}}, 35, -65},
        {{{100, 100}, {-50, -100}}, 15, 25},  // the second starts where the first left
        {{{-1000, 0}}, 435, 25},              // azimuth is not wrapped
    };
    for (const Case& c : cases) {
        auto view = makeView();
        for (QPointF drag : c.drags) {
            view->dragChanged(drag * 0.5);
            view->dragChanged(drag);
            view->dragEnded();
        }
        EXPECT_DOUBLE_EQ(view->azimuth(), c.azimuth);
        EXPECT_DOUBLE_EQ(view->elevation(), c.elevation);
    }
}

TEST_F(RotorModelViewTest, ZoomSpinAndReset)
{
    auto view = makeView();
    const double distance = view->cameraDistance();
    ASSERT_GT(distance, 0);
    view->setZoom(2);
    EXPECT_DOUBLE_EQ(view->cameraDistance(), distance / 2);
    view->setZoom(0.6);
    EXPECT_DOUBLE_EQ(view->cameraDistance(), distance / 0.6);

    view->setSpinning(true);
    view->tick();
    view->tick();
    EXPECT_DOUBLE_EQ(view->spin(), 2 * RotorModelView::spinStep);
    view->setSpinning(false);
    view->tick();
    EXPECT_DOUBLE_EQ(view->spin(), 2 * RotorModelView::spinStep);

    view->setSpinning(true);
    view->dragChanged({40, 40});
    view->dragEnded();
    view->resetView();
    EXPECT_EQ(view->azimuth(), 35);
    EXPECT_EQ(view->elevation(), 25);
    EXPECT_EQ(view->zoom(), 1);
    EXPECT_EQ(view->spin(), 0);
    EXPECT_TRUE(view->spinning());
    view->tick();
    EXPECT_GT(view->spin(), 0);
}

TEST_F(RotorModelViewTest, RenderedPictureChangesWithTheView)
{
    auto view = makeView();
    view->setViewSize({300, 200});
    ASSERT_TRUE(view->image());
    const QImage before = *view->image();
    view->setSpinning(true);
    view->tick();
    EXPECT_FALSE(*view->image() == before);
    view->resetView();
    EXPECT_TRUE(*view->image() == before);
}

TEST_F(RotorModelViewTest, CaptionCountsTrianglesOnlyWithAModel)
{
    auto view = makeView();
    EXPECT_EQ(view->captionText(), QStringLiteral("Caption. %1 triangles.").arg(rotor().triangleCount()));

    auto none = makeView(std::nullopt);
    EXPECT_EQ(none->captionText(), QStringLiteral("Caption."));
    EXPECT_FALSE(none->image());
    auto empty = makeView(RotorMesh{});
    EXPECT_FALSE(empty->holder().built);
    EXPECT_FALSE(empty->image());
}

TEST_F(RotorModelViewTest, ANewKeyBuildsAgainAndKeepsTheView)
{
    int made = 0;
    RotorModelView view(QStringLiteral("a"), [&] { ++made; return std::optional<RotorMesh>(rotor()); },
                        QStringLiteral("A."), {}, {}, {});
    view.loadNow();
    EXPECT_EQ(made, 1);
    view.setZoom(2);
    view.dragChanged({50, 0});
    view.dragEnded();

    // The same key rebuilds nothing; a key whose mesh is missing removes it.
    view.setModel(QStringLiteral("a"), [&] { ++made; return std::optional<RotorMesh>(rotor()); }, QStringLiteral("A."));
    QTest::qWait(10);
    EXPECT_EQ(made, 1);
    view.setModel(QStringLiteral("b"), [] { return std::optional<RotorMesh>(); }, QStringLiteral("B."));
    QTest::qWait(10);
    EXPECT_FALSE(view.holder().built);
    EXPECT_EQ(view.captionText(), QStringLiteral("B."));
    EXPECT_EQ(view.zoom(), 2);
    EXPECT_EQ(view.azimuth(), 15);
}
