/*
 * Shows a 3-D rotor picture that the user can turn, zoom and spin, with export buttons and a
 * caption. scheduleLoad runs the mesh maker and builds the scene as a task; store keeps the result
 * and shows its first picture, or calls render if the view has changed since. Drags, the slider,
 * the spin timer and resizes change the pose fields and then call render, which starts one task at
 * a time and marks a repeat if one is running. m_generation ties a picture to the model it was
 * drawn from, and renderingFinished is emitted once no load or render is waiting or running.
 */
#include "Kelvara/Common/RotorModelView.hpp"

#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;
constexpr int areaHeight = 460;
constexpr int sliderSteps = 1000;  // slider units per unit of zoom

// Used both for the card's fill and for building the scene, so the two colours cannot drift apart.
QColor areaColour() { return QColor::fromRgbF(0.93f, 0.93f, 0.93f); }

} // namespace

// The render area: the picture scaled to fit on a rounded light-grey card,
// and the drag gesture over the whole card.
class RotorRenderArea : public QWidget {
public:
    explicit RotorRenderArea(RotorModelView* view) : QWidget(view), m_view(view)
    {
        setFixedHeight(areaHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMouseTracking(false);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(card, areaColour());
        if (const auto& image = m_view->image()) {
            // Fits the whole picture and centres it. An 1800 by 920 image on a 1000 by 460 card is
            // drawn 900 by 460, with 50 pixels free on each side.
            QSizeF fitted = QSizeF(image->size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
            painter.setClipPath(card);
            painter.drawImage(target, *image);
        } else {
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.setFont(textFont(TextStyle::body));
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No rotor model for this design."));
        }
    }

    // The view learns its drawing size here; until then it has no size to render at.
    void resizeEvent(QResizeEvent*) override { m_view->setViewSize(size()); }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        m_origin = event->position();
        m_dragging = false;
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // An empty origin means that no left-button press is under way, so moves with another
        // button do nothing.
        if (!m_origin) return;
        // The distance is measured from the press, not from the last move, as dragChanged expects.
        const QPointF translation = event->position() - *m_origin;
        // Less than one pixel does not count as a drag, so a plain click leaves the view alone.
        // Once a drag has begun, coming back near the origin still counts.
        if (!m_dragging && std::hypot(translation.x(), translation.y()) < 1.0) return;
        m_dragging = true;
        m_view->dragChanged(translation);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        if (m_dragging) m_view->dragEnded();
        m_origin.reset();
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }

private:
    RotorModelView* m_view;
    std::optional<QPointF> m_origin;
    bool m_dragging = false;
};

// Builds the widgets, then the task callbacks, and asks for the first load last, when everything
// that load will touch exists.
RotorModelView::RotorModelView(QString key, MeshMaker makeMesh, QString caption, Action png, Action stl,
                               Action step, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_makeMesh(std::move(makeMesh))
    , m_caption(std::move(caption))
    , m_png(std::move(png))
    , m_stl(std::move(stl))
    , m_step(std::move(step))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    scroll->setWidget(content);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(12);
    m_spinSwitch = new QCheckBox(QStringLiteral("Spin"));
    m_spinSwitch->setObjectName(QStringLiteral("spin"));
    connect(m_spinSwitch, &QCheckBox::toggled, this, [this](bool on) { setSpinning(on); });
    toolbar->addWidget(m_spinSwitch);

    auto* zoomGroup = new QHBoxLayout;
    zoomGroup->setSpacing(6);
    auto symbolLabel = [](const QString& name) {
        auto* label = new QLabel;
        label->setPixmap(symbolIcon(name).pixmap(16, 16));
        return label;
    };
    zoomGroup->addWidget(symbolLabel(QStringLiteral("minus.magnifyingglass")));
    m_zoomSlider = new QSlider(Qt::Horizontal);
    m_zoomSlider->setObjectName(QStringLiteral("zoom"));
    // The slider holds whole numbers, so 600 to 4000 stands for a zoom of 0.6 to 4.0. Range and
    // value are set before the signal is connected, so neither starts a render during
    // construction.
    m_zoomSlider->setRange(static_cast<int>(0.6 * sliderSteps), 4 * sliderSteps);
    m_zoomSlider->setValue(sliderSteps);
    m_zoomSlider->setFixedWidth(110);
    connect(m_zoomSlider, &QSlider::valueChanged, this,
            [this](int value) { setZoom(static_cast<double>(value) / sliderSteps); });
    zoomGroup->addWidget(m_zoomSlider);
    zoomGroup->addWidget(symbolLabel(QStringLiteral("plus.magnifyingglass")));
    toolbar->addLayout(zoomGroup);

    auto* reset = new QToolButton;
    reset->setObjectName(QStringLiteral("resetView"));
    reset->setIcon(symbolIcon(QStringLiteral("arrow.counterclockwise")));
    reset->setToolTip(QStringLiteral("Reset view"));
    reset->setAccessibleName(QStringLiteral("Reset view"));
    connect(reset, &QToolButton::clicked, this, &RotorModelView::resetView);
    toolbar->addWidget(reset);
    toolbar->addStretch(1);

    // Each button keeps a pointer to the member rather than a copy of the action, so it runs
    // whatever setActions stored last. An empty action makes the click do nothing.
    auto exportButton = [&](const QString& text, const QString& symbol, const QString& help, Action RotorModelView::*action) {
        auto* button = new QPushButton(symbolIcon(symbol), text);
        button->setObjectName(text);
        button->setToolTip(help);
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (this->*action) (this->*action)();
        });
        toolbar->addWidget(button);
    };
    exportButton(QStringLiteral("PNG"), QStringLiteral("photo"), QStringLiteral("Save a rendered image (PNG)"),
                 &RotorModelView::m_png);
    exportButton(QStringLiteral("STL"), QStringLiteral("cube"),
                 QStringLiteral("Save the 3-D model for 3-D printing or mesh tools (STL, mm)"), &RotorModelView::m_stl);
    exportButton(QStringLiteral("STEP"), QStringLiteral("cube.transparent"),
                 QStringLiteral("Save the rotor as solid bodies for CAD (STEP AP214, mm)"), &RotorModelView::m_step);
    column->addLayout(toolbar);

    m_area = new RotorRenderArea(this);
    column->addWidget(m_area);

    m_captionLabel = new QLabel;
    m_captionLabel->setObjectName(QStringLiteral("caption"));
    m_captionLabel->setWordWrap(true);
    m_captionLabel->setTextFormat(Qt::PlainText);
    m_captionLabel->setFont(textFont(TextStyle::callout));
    m_captionLabel->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_captionLabel);
    column->addStretch(1);

    m_timer = new QTimer(this);
    // Integer division gives 33 milliseconds. The timer is started by showEvent, not here.
    m_timer->setInterval(1000 / 30);
    connect(m_timer, &QTimer::timeout, this, &RotorModelView::tick);

    // One render at a time: the view's changes during a render are drawn
    // by one more render of the newest view when it ends.
    m_renders.onRunningChanged([this] {
        if (m_renders.running()) return;
        if (m_renderAgain) {
            // Cleared before render is called, because rendering() counts the flag as work still
            // to do.
            m_renderAgain = false;
            render();
        }
        checkFinished();
    });
    m_loads.onRunningChanged([this] { checkFinished(); });

    updateCaption();
    scheduleLoad();
}

RotorModelView::~RotorModelView() = default;

// The key decides whether a load happens. With an unchanged key the new maker is stored but not
// run, and the old model stays on show, so a caller must change the key whenever the shape
// changes. The caption is updated either way.
void RotorModelView::setModel(QString key, MeshMaker makeMesh, QString caption)
{
    m_makeMesh = std::move(makeMesh);
    m_caption = std::move(caption);
    const bool newKey = key != m_key;
    m_key = std::move(key);
    updateCaption();
    if (newKey) scheduleLoad();
}

void RotorModelView::setActions(Action png, Action stl, Action step)
{
    m_png = std::move(png);
    m_stl = std::move(stl);
    m_step = std::move(step);
}

// The triangle count is added only when the loaded model belongs to the current key. While a new
// model loads, the caption stands alone instead of quoting the old model's count.
QString RotorModelView::captionText() const
{
    if (!m_holder.built || m_loadedKey != m_key) return m_caption;
    return m_caption + QStringLiteral(" %1 triangles.").arg(m_holder.built->triangles);
}

// Covers the gaps between tasks as well: a load that is queued but not started, and a repeat
// render that is noted but not begun.
bool RotorModelView::rendering() const
{
    return m_loadPending || m_loads.running() || m_renders.running() || m_renderAgain;
}

void RotorModelView::updateCaption()
{
    if (m_captionLabel) m_captionLabel->setText(captionText());
}

// A snapshot of what a picture depends on besides the model. Tasks work from this copy, and store
// compares it with the current pose to see whether a picture is still up to date.
RotorModelView::ViewPose RotorModelView::pose() const
{
    return {renderSize(), m_zoom, m_azimuth, m_elevation, m_spin};
}

// Places the camera on a sphere around the model's centre, with y as the vertical axis. Azimuth 0
// and elevation 0 put it at distance d along z, and azimuth 90 puts it along x. The model is taken
// by value, so setting the camera and rotor angles here does not alter the held one.
QImage RotorModelView::renderPose(RotorRenderer& renderer, RotorScene::Built built, const ViewPose& pose)
{
    // Zoom 2 halves the distance. The floor of 0.1 prevents a division by zero and limits the
    // distance to ten times the normal one.
    const double d = built.distance / std::max(0.1, pose.zoom);
    const double a = pose.azimuth * pi / 180;
    const double e = pose.elevation * pi / 180;
    built.camera.position = built.center + Vec3d{std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)} * d;
    // The position must be set first, since the direction to the centre depends on it.
    built.camera.look(built.center);
    // Spin turns the rotor itself about y, while dragging moves the camera around it.
    built.rotor.eulerAngles = {0, pose.spin, 0};
    return renderer.render(*built.scene, built.camera, built.lens, built.rotor, pose.pixels, 2);
}

// Does the whole load without touching the view: a new renderer, the mesh, the scene and a first
// picture. A missing maker or mesh leaves the model empty, and an empty pixel size leaves out just
// the picture.
RotorModelView::Loaded RotorModelView::load(const MeshMaker& makeMesh, const ViewPose& pose)
{
    Loaded loaded;
    loaded.renderer = std::make_shared<RotorRenderer>();
    loaded.pose = pose;
    const std::optional<RotorMesh> mesh = makeMesh ? makeMesh() : std::nullopt;
    if (mesh) loaded.built = RotorScene::build(*mesh, areaColour());
    if (loaded.built && !pose.pixels.isEmpty()) loaded.image = renderPose(*loaded.renderer, *loaded.built, pose);
    return loaded;
}

void RotorModelView::scheduleLoad()
{
    if (m_loadPending) return;
    m_loadPending = true;
    // On the next turn of the event loop, so that a view just made or shown
    // has its size and a model replaced at once is loaded only once.
    QTimer::singleShot(0, this, [this] {
        // loadNow may have done the work already and cleared the flag; this queued call then has
        // nothing to do.
        if (!m_loadPending) return;
        m_loadPending = false;
        // Maker, pose and key are captured when the task starts. If setModel changes the key
        // meanwhile, the result is stored under the old key and captionText does not take it for
        // the new model.
        m_loads.start([makeMesh = m_makeMesh, pose = pose()] { return load(makeMesh, pose); },
                      [this, key = m_key](Loaded& loaded) { store(loaded, key); });
    });
}

// Loads on the calling thread and returns with the model stored. The pending flag is cleared first
// so that a queued load does not repeat the work.
void RotorModelView::loadNow()
{
    m_loadPending = false;
    m_loads.dropStarted();
    Loaded loaded = load(m_makeMesh, pose());
    store(loaded, m_key);
    checkFinished();
}

void RotorModelView::store(Loaded& loaded, const QString& key)
{
    m_holder.built = std::move(loaded.built);
    m_holder.renderer = std::move(loaded.renderer);
    // Makes pictures still being drawn from the previous model stale: one started at generation 4
    // is discarded once this is 5.
    ++m_generation;
    m_loadedKey = key;
    updateCaption();
    // With an unchanged pose the picture made during the load is shown as it is, which saves a
    // second render.
    if (m_holder.built && loaded.pose == pose()) {
        showImage(std::move(loaded.image));
        return;
    }
    render();  // the view moved while the model loaded, or there is no model
}

// Uses the same formula as renderPose, so the two must be changed together; 0 means that no model
// is loaded.
double RotorModelView::cameraDistance() const
{
    if (!m_holder.built) return 0;
    return m_holder.built->distance / std::max(0.1, m_zoom);
}

// Twice the area's size, with each side capped separately. An area of 1000 by 460 gives 1800 by
// 920, so the proportions can differ from the area's and paintEvent centres the result. An area 5
// pixels wide or less gives an empty size, which means that nothing is rendered.
QSize RotorModelView::renderSize() const
{
    const int w = std::min(2 * m_viewSize.width(), 1800);
    const int h = std::min(2 * m_viewSize.height(), 1400);
    if (w <= 10 || h <= 10) return {};
    return {w, h};
}

void RotorModelView::render()
{
    // Tested before the running check, so that the old picture goes at once instead of waiting for
    // a render to end.
    if (!m_holder.built || renderSize().isEmpty()) {
        m_renderAgain = false;
        ++m_generation;  // a render under way has nothing to show
        showImage({});
        checkFinished();
        return;
    }
    if (m_renders.running()) {
        m_renderAgain = true;
        return;
    }
    startRender();
}

void RotorModelView::startRender()
{
    // The task holds its own copy of the model and a share of the renderer, so both outlive a
    // store that replaces them while it runs.
    m_renders.start([renderer = m_holder.renderer, built = *m_holder.built, pose = pose()] {
                        return renderPose(*renderer, built, pose);
                    },
                    [this, generation = m_generation](QImage& image) {
                        // The generation follows the model and not the pose, so a picture from a
                        // slightly older angle is still shown. That keeps the view moving during a
                        // drag until the newest pose is drawn.
                        if (generation == m_generation) showImage(std::move(image));
                    });
}

void RotorModelView::showImage(QImage image)
{
    // A null image becomes no image at all, which makes the area paint its message instead.
    if (image.isNull()) m_image.reset();
    else m_image = std::move(image);
    if (m_area) m_area->update();
    emit imageChanged();
}

void RotorModelView::checkFinished()
{
    if (!rendering()) emit renderingFinished();
}

// Takes values outside the slider's range. setZoom(5) keeps m_zoom at 5 and puts the slider at its
// end, 4000; NaN and infinity are ignored.
void RotorModelView::setZoom(double zoom)
{
    if (!std::isfinite(zoom)) return;
    m_zoom = zoom;
    if (m_zoomSlider) {
        // Without the blocker the slider would call back with its clamped value and overwrite
        // m_zoom, turning 5 into 4.
        const QSignalBlocker block(m_zoomSlider);
        m_zoomSlider->setValue(static_cast<int>(std::lround(std::clamp(zoom, 0.6, 4.0) * sliderSteps)));
    }
    render();
}

// Serves both the check box and callers in code, and the box is changed only if it differs. Just
// the flag is set: tick does the turning, and stopping leaves the rotor at its present angle.
void RotorModelView::setSpinning(bool on)
{
    m_spinning = on;
    if (m_spinSwitch && m_spinSwitch->isChecked() != on) {
        const QSignalBlocker block(m_spinSwitch);
        m_spinSwitch->setChecked(on);
    }
}

// The translation is the total since the press, so the angles are worked out from those saved at
// the first call and do not add up. From azimuth 30 and elevation 20, a drag of (50, 20) gives 10
// and 26. The clamp stops the camera short of straight above or below.
void RotorModelView::dragChanged(QPointF translation)
{
    if (!m_dragStart) m_dragStart = std::make_pair(m_azimuth, m_elevation);
    m_azimuth = m_dragStart->first - 0.4 * translation.x();
    m_elevation = std::clamp(m_dragStart->second + 0.3 * translation.y(), -85.0, 85.0);
    render();
}

// The timer runs only while the view is shown, so a hidden view does not spin; m_spinning is kept
// and the turning goes on at the next show.
void RotorModelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void RotorModelView::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

// Must follow each drag, or the next one would start from the old saved angles.
void RotorModelView::dragEnded() { m_dragStart.reset(); }

void RotorModelView::tick()
{
    if (!m_spinning) return;
    // One fixed step per tick, whatever time has passed. The angle advances even while a render is
    // running, and the repeat render then draws the latest one.
    m_spin += spinStep;
    render();
}

void RotorModelView::resetView()
{
    m_azimuth = initialAzimuth;
    m_elevation = initialElevation;
    m_spin = 0;
    // Called last, so that its render sees the restored angles as well. Spinning is not switched
    // off.
    setZoom(1);  // renders
}

void RotorModelView::setViewSize(QSize size)
{
    // A repeated size would only draw the same picture again.
    if (size == m_viewSize) return;
    m_viewSize = size;
    render();
}
