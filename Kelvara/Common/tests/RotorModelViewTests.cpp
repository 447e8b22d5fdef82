// The interactive 3-D view: render sizes, drag, zoom, spin, Reset view, the
// caption line, models without a rotor, a new key keeping the view, and the
// loads and renders on worker threads.
#include "Kelvara/Common/RotorModelView.hpp"

#include "TurbineDesign/RotorModelBuilder.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// The design and the mesh are made once, on first use, and the reference stays valid for the whole
// run. The optional is dereferenced unchecked, so the default inputs must yield a mesh.
const RotorMesh& rotor()
{
    static const RotorMesh mesh = *displayMesh(TurbineDesigner::design(TurbineInputs{}));
    return mesh;
}

const RotorMesh& axialRotor()
{
    // The lambda sets the kind before the static is initialised. That initialisation is
    // thread-safe, which matters because a view's worker may be the first to call this.
    static const RotorMesh mesh = [] {
        TurbineInputs inputs;
        inputs.kind = TurbineKind::axial;
        return *displayMesh(TurbineDesigner::design(inputs));
    }();
    return mesh;
}

// Returns once the view has no load or render under way.
void settle(RotorModelView& view)
{
    // An idle view has no finish to announce, so waiting on it would use up the full 30 s. The
    // wait runs the event loop, which lets results from workers arrive. A failed ASSERT here
    // leaves only this helper, not the calling test.
    if (!view.rendering()) return;
    QSignalSpy finished(&view, &RotorModelView::renderingFinished);
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_FALSE(view.rendering());
}

class RotorModelViewTest : public AppTest {
protected:
    static std::unique_ptr<RotorModelView> makeView(std::optional<RotorMesh> mesh = rotor())
    {
        // The callable holds its own copy of the mesh, so it does not depend on the argument's
        // lifetime.
        auto view = std::make_unique<RotorModelView>(
            QStringLiteral("a"), [mesh] { return mesh; }, QStringLiteral("Caption."), [] {}, [] {}, [] {});
        // Loads before returning, so tests start with the model in place, or with none if there is
        // no mesh.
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
    // Each side is doubled and capped by itself, at 1800 wide and 1400 high, so the proportions
    // may change: 1000 × 460 gives 1800 × 920. The rows share one view, so the row 5 wide also
    // shows that the picture of the row before is dropped.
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
        settle(*view);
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
    // From azimuth 35 and elevation 25, a pixel to the right takes 0.4° off the azimuth and a
    // pixel down adds 0.3° to the elevation, which is held within ±85. So {100, 100} gives 35 - 40
    // = -5 and 25 + 30 = 55, while {0, 300} would reach 115 and stops at 85.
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
            // Each call passes the whole offset since the drag began, not a step. If the two calls
            // were added up, {100, 100} would turn the azimuth by 60° instead of 40°.
            view->dragChanged(drag * 0.5);
            view->dragChanged(drag);
            // Ending the drag makes the present angles the start of the next one.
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
    // Zoom divides the original distance and does not build on the zoom before: after 2, a zoom of
    // 0.6 gives distance / 0.6, not distance / 1.2.
    view->setZoom(0.6);
    EXPECT_DOUBLE_EQ(view->cameraDistance(), distance / 0.6);

    view->setSpinning(true);
    view->tick();
    view->tick();
    EXPECT_DOUBLE_EQ(view->spin(), 2 * RotorModelView::spinStep);
    view->setSpinning(false);
    // A tick with spinning off adds nothing, and the angle reached so far is kept.
    view->tick();
    EXPECT_DOUBLE_EQ(view->spin(), 2 * RotorModelView::spinStep);

    view->setSpinning(true);
    // Moves the camera to azimuth 19 and elevation 37. With the zoom still 0.6 and the spin at two
    // steps, all four values differ from their defaults before the reset.
    view->dragChanged({40, 40});
    view->dragEnded();
    view->resetView();
    EXPECT_EQ(view->azimuth(), 35);
    EXPECT_EQ(view->elevation(), 25);
    EXPECT_EQ(view->zoom(), 1);
    EXPECT_EQ(view->spin(), 0);
    // Reset sets the angle back to zero but leaves spinning switched on, so the next tick turns
    // the rotor again.
    EXPECT_TRUE(view->spinning());
    view->tick();
    EXPECT_GT(view->spin(), 0);
}

TEST_F(RotorModelViewTest, RenderedPictureChangesWithTheView)
{
    auto view = makeView();
    view->setViewSize({300, 200});
    settle(*view);
    ASSERT_TRUE(view->image());
    const QImage before = *view->image();
    view->setSpinning(true);
    view->tick();
    settle(*view);
    EXPECT_FALSE(*view->image() == before);
    view->resetView();
    settle(*view);
    // Exact equality needs both a full return to the starting view and a renderer that gives the
    // same pixels for the same input.
    EXPECT_TRUE(*view->image() == before);
}

TEST_F(RotorModelViewTest, CaptionCountsTrianglesOnlyWithAModel)
{
    auto view = makeView();
    EXPECT_EQ(view->captionText(), QStringLiteral("Caption. %1 triangles.").arg(rotor().triangleCount()));

    auto none = makeView(std::nullopt);
    EXPECT_EQ(none->captionText(), QStringLiteral("Caption."));
    EXPECT_FALSE(none->image());
    // A mesh that exists but has no parts counts as no model, just like a missing one.
    auto empty = makeView(RotorMesh{});
    EXPECT_FALSE(empty->holder().built);
    EXPECT_FALSE(empty->image());
}

TEST_F(RotorModelViewTest, ANewKeyBuildsAgainAndKeepsTheView)
{
    // Counts the calls of the mesh callable. It is declared before the view, so it outlives the
    // callables that refer to it.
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
    // Had the same key started a load, this would let it finish, and the count below would be 2.
    settle(view);
    EXPECT_EQ(made, 1);
    view.setModel(QStringLiteral("b"), [] { return std::optional<RotorMesh>(); }, QStringLiteral("B."));
    settle(view);
    EXPECT_FALSE(view.holder().built);
    EXPECT_FALSE(view.image());
    EXPECT_EQ(view.captionText(), QStringLiteral("B."));
    EXPECT_EQ(view.zoom(), 2);
    // 35 - 0.4 × 50 = 15: the drag made under the old key still holds.
    EXPECT_EQ(view.azimuth(), 15);
}

TEST_F(RotorModelViewTest, ANewModelLoadsInTheBackgroundBehindThePictureShown)
{
    RotorModelView view(QStringLiteral("a"), [] { return std::optional<RotorMesh>(rotor()); }, QStringLiteral("A."),
                        {}, {}, {});
    view.setViewSize({300, 200});
    // With the size already set, this leaves the picture ready at once, so no settle is needed.
    view.loadNow();
    ASSERT_TRUE(view.image());
    const QImage first = *view.image();

    // The mesh of the next model is held back: the event loop keeps turning
    // and the first model stays on screen meanwhile.
    std::promise<void> gate;
    // A shared future can be copied along with the callable; a plain future can only be moved.
    std::shared_future<void> opened = gate.get_future().share();
    view.setModel(QStringLiteral("b"), [opened] {
        // Run on the test's own thread, this would block before the gate could open. The limit
        // then ends the wait, so the test fails instead of hanging.
        opened.wait_for(std::chrono::seconds(20));
        return std::optional<RotorMesh>(axialRotor());
    }, QStringLiteral("B."));
    // Gives queued events a chance to run while the gate is shut; none of them may replace the
    // model or its picture.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.rendering());
    EXPECT_EQ(view.loadedKey(), QStringLiteral("a"));
    ASSERT_TRUE(view.image());
    EXPECT_TRUE(*view.image() == first);
    EXPECT_EQ(view.captionText(), QStringLiteral("B."));  // no triangle count of the old model

    gate.set_value();
    settle(view);
    EXPECT_EQ(view.loadedKey(), QStringLiteral("b"));
    EXPECT_EQ(view.captionText(), QStringLiteral("B. %1 triangles.").arg(axialRotor().triangleCount()));

    // The same pixels as the model loaded and rendered on this thread.
    RotorModelView direct(QStringLiteral("b"), [] { return std::optional<RotorMesh>(axialRotor()); },
                          QStringLiteral("B."), {}, {}, {});
    direct.setViewSize({300, 200});
    direct.loadNow();
    ASSERT_TRUE(view.image() && direct.image());
    EXPECT_TRUE(*view.image() == *direct.image());
}

TEST_F(RotorModelViewTest, ChangesDuringARenderAreDrawnOnceInTheNewestView)
{
    auto view = makeView();
    auto reference = makeView();
    // Attached before the first size is set, so it counts every picture of this test.
    QSignalSpy pictures(view.get(), &RotorModelView::imageChanged);
    view->setViewSize({300, 200});  // starts a render
    view->setSpinning(true);
    for (int i = 0; i < 3; ++i) view->tick();  // while it runs: one more render, of the last spin
    settle(*view);
    // One picture for the new size and one for the three ticks together, not four.
    EXPECT_EQ(pictures.count(), 2);

    reference->setViewSize({300, 200});
    reference->setSpinning(true);
    // Settling after each tick draws every step in turn, and the last picture must equal the one
    // that skipped the steps between.
    for (int i = 0; i < 3; ++i) {
        reference->tick();
        settle(*reference);
    }
    ASSERT_TRUE(view->image() && reference->image());
    // Only pictures are skipped: all three ticks still count towards the angle.
    EXPECT_DOUBLE_EQ(view->spin(), 3 * RotorModelView::spinStep);
    EXPECT_TRUE(*view->image() == *reference->image());
}
