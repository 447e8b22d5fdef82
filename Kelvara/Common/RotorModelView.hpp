#pragma once
// Interactive 3-D view of one triangle mesh: drag to turn the camera, a slider
// to zoom, a spin switch, Reset view, and PNG / STL / STEP buttons whose
// actions the owner supplies. It knows no machine: the owner gives a key (the
// model's identity: a new key makes the mesh and builds the scene again), a
// function that makes the mesh, a caption and the three export actions. The
// expander, compressor and exchanger pages all show their models in it.
//
// Everything runs on the GUI thread: the scene is built once per key and then
// only re-rendered, at twice the area's size (at most 1800 × 1400 pixels).
#include "Kelvara/Common/RotorRenderer.hpp"
#include "Kelvara/Common/RotorScene.hpp"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QSlider;
class QTimer;
class RotorRenderArea;

// The built scene and the renderer, kept across redraws of the view.
struct RotorRenderHolder {
    std::optional<RotorScene::Built> built;
    RotorRenderer renderer;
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

    // A new key loads its model on the next turn of the event loop; the view
    // angles, zoom and spin are kept. The caption and actions are replaced.
    void setModel(QString key, MeshMaker makeMesh, QString caption);
    void setActions(Action png, Action stl, Action step);

    const QString& key() const { return m_key; }
    // The key of the model whose scene is held (or was found to have none);
    // empty before the first load.
    const QString& loadedKey() const { return m_loadedKey; }
    // The caption line as shown: the caption, then the triangle count of a
    // built scene.
    QString captionText() const;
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
    // Makes the mesh and builds the scene now rather than on the next turn
    // of the event loop.
    void loadNow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleLoad();
    void render();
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
    bool m_loaded = false;

    QCheckBox* m_spinSwitch = nullptr;
    QSlider* m_zoomSlider = nullptr;
    RotorRenderArea* m_area = nullptr;
    QLabel* m_captionLabel = nullptr;
    QTimer* m_timer = nullptr;
};
