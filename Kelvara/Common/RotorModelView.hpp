#pragma once
// Interactive 3-D view of one triangle mesh: drag to turn the camera, a slider
// to zoom, a spin switch, Reset view, and PNG / STL / STEP buttons whose
// actions the owner supplies. It knows no machine: the owner gives a key (the
// model's identity: a new key makes the mesh and builds the scene again), a
// function that makes the mesh, a caption and the three export actions. The
// expander, compressor and exchanger pages all show their models in it.
//
// The scene is built once per key and then only re-rendered, at twice the
// area's size (at most 1800 × 1400 pixels). Making the mesh, building the
// scene and every render run on worker threads (the renderer draws into a
// QImage, which may be made on any thread), so a tab switch or a drag never
// waits for a picture: the view shows the picture it has until the next one
// arrives, and renders requested while one is under way are folded into one
// render of the newest view. The mesh function is called on a worker thread.
#include "Kelvara/Common/LatestRun.hpp"
#include "Kelvara/Common/RotorRenderer.hpp"
#include "Kelvara/Common/RotorScene.hpp"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QSlider;
class QTimer;
class RotorRenderArea;

// The built scene and the renderer, kept across redraws of the view. The
// renderer is shared with the render under way, which may outlive the view.
struct RotorRenderHolder {
    std::optional<RotorScene::Built> built;
    std::shared_ptr<RotorRenderer> renderer = std::make_shared<RotorRenderer>();
};

class RotorModelView : public QWidget {
    Q_OBJECT
public:
    using MeshMaker = std::function<std::optional<RotorMesh>()>;
    using Action = std::function<void()>;

    static constexpr double initialAzimuth = 35;
    static constexpr double initialElevation = 25;
    static constexpr double spinStep = 0.03490658503988659;  // 2° a tick, 30 ticks a second

    RotorModelView(QString key, MeshMaker makeMesh, QString caption, Action png, Action stl, Action step,
                   QWidget* parent = nullptr);
    ~RotorModelView() override;

    // A new key loads its model in the background; the view angles, zoom and
    // spin are kept, and the previous model stays shown until the new one is
    // there. The caption and actions are replaced.
    void setModel(QString key, MeshMaker makeMesh, QString caption);
    void setActions(Action png, Action stl, Action step);

    const QString& key() const { return m_key; }
    // The key of the model whose scene is held (or was found to have none);
    // empty before the first load.
    const QString& loadedKey() const { return m_loadedKey; }
    // The caption line as shown: the caption, then the triangle count once
    // the scene of the current key is built.
    QString captionText() const;
    // Whether a model is loading or a picture rendering; `renderingFinished`
    // follows when the last of them is done.
    bool rendering() const;
    const std::optional<QImage>& image() const { return m_image; }
    const RotorRenderHolder& holder() const { return m_holder; }

    double azimuth() const { return m_azimuth; }
    double elevation() const { return m_elevation; }
    double zoom() const { return m_zoom; }
    double spin() const { return m_spin; }
    bool spinning() const { return m_spinning; }
    QSize viewSize() const { return m_viewSize; }
    // The camera distance of the current render.
    double cameraDistance() const;
    // The pixel size the next render takes for the current view size; empty
    // when nothing is rendered.
    QSize renderSize() const;

    // The interaction, also driven by the mouse, the slider and the timer.
    void setZoom(double zoom);
    void setSpinning(bool on);
    void dragChanged(QPointF translation);
    void dragEnded();
    void tick();
    void resetView();
    void setViewSize(QSize size);
    // Makes the mesh, builds the scene and renders it now, on this thread,
    // instead of in the background; a load or render under way is dropped.
    void loadNow();

signals:
    // The picture was replaced or removed (after a load or a render).
    void imageChanged();
    // Nothing is loading or rendering any more.
    void renderingFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Where the camera stands and what size the picture is.
    struct ViewPose {
        QSize pixels;
        double zoom = 1, azimuth = 0, elevation = 0, spin = 0;
        bool operator==(const ViewPose&) const = default;
    };
    struct Loaded {
        std::optional<RotorScene::Built> built;
        std::shared_ptr<RotorRenderer> renderer;
        ViewPose pose;
        QImage image;
    };
    ViewPose pose() const;
    static QImage renderPose(RotorRenderer& renderer, RotorScene::Built built, const ViewPose& pose);
    static Loaded load(const MeshMaker& makeMesh, const ViewPose& pose);
    void scheduleLoad();
    void store(Loaded& loaded, const QString& key);
    // Draws the current view: at once when there is nothing to draw, else in
    // the background.
    void render();
    void startRender();
    void showImage(QImage image);
    void checkFinished();
    void updateCaption();

    QString m_key;
    MeshMaker m_makeMesh;
    QString m_caption;
    Action m_png, m_stl, m_step;

    RotorRenderHolder m_holder;
    std::optional<QImage> m_image;
    double m_azimuth = initialAzimuth;
    double m_elevation = initialElevation;
    double m_zoom = 1;
    double m_spin = 0;
    bool m_spinning = false;
    std::optional<std::pair<double, double>> m_dragStart;
    QSize m_viewSize{700, 450};
    bool m_loadPending = false;
    QString m_loadedKey;
    LatestRun<Loaded> m_loads{this};
    LatestRun<QImage> m_renders{this};
    bool m_renderAgain = false;        // the view changed while a render was under way
    std::uint64_t m_generation = 0;    // counts the scenes held; a render of an older one is dropped

    QCheckBox* m_spinSwitch = nullptr;
    QSlider* m_zoomSlider = nullptr;
    RotorRenderArea* m_area = nullptr;
    QLabel* m_captionLabel = nullptr;
    QTimer* m_timer = nullptr;
};
