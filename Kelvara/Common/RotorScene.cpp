/*
 * Turns a part mesh into a lit scene with a camera that frames it, and offers one-off pictures and
 * PNG bytes on top. `build` converts the parts to scene axes, sizes the camera distance from the
 * bounding box, then places the lights at that same distance, so framing and lighting scale with
 * the model. `snapshot` passes the result to a renderer of its own, and `pngData` encodes any
 * image independently of the scene.
 */
#include "Kelvara/Common/RotorScene.hpp"

#include "Kelvara/Common/RotorRenderer.hpp"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace {

Vec3d unit(Vec3d v)
{
    const double n = length(v);
    return n > 0 ? v / n : v;
}

// Unit direction of azimuth 35° and elevation 25°:
// (sin 35° cos 25°, sin 25°, cos 35° cos 25°).
constexpr Vec3d initialViewDirection{0.5198367907256845, 0.42261826174069944, 0.7424038765061041};
// Tangent of half the 30° field of view set in `build`; the two must change together or the model
// no longer fits the picture.
constexpr double tan15 = 0.2679491924311227;

// Key, fill and rim light: intensity and where each stands, seen from the
// centre, in units of the camera distance (not normalised).
struct DirectionalLight {
    double intensity;
    // Points from the centre towards the light. Its length shifts only the light's position, not
    // its effect, because `look` reduces it to a direction.
    Vec3d direction;
};
constexpr DirectionalLight directionalLights[] = {
    {900, {0.6, 0.9, 0.7}},
    {450, {-0.9, 0.3, 0.4}},
    {250, {0.2, -0.6, -0.9}},
};
constexpr double ambientIntensity = 320;

} // namespace

// Needs `position` set first. If it coincides with the target there is no direction, and the node
// keeps its old basis.
void SceneNode::look(Vec3d target, Vec3d worldUp)
{
    const Vec3d toEye = position - target;
    if (!(length(toEye) > 0)) return;
    back = unit(toEye);
    Vec3d side = cross(worldUp, back);
    // Looking straight along `worldUp` makes the cross product vanish, so the x axis stands in,
    // and z if that is parallel too. From directly above, right becomes (0, 0, 1) and up (1, 0,
    // 0).
    if (!(length(side) > 1e-12)) side = cross(Vec3d{1, 0, 0}, back);
    if (!(length(side) > 1e-12)) side = cross(Vec3d{0, 0, 1}, back);
    right = unit(side);
    up = cross(back, right);
}

namespace RotorScene {

QColor partColour(RotorMesh::PartKind kind)
{
    switch (kind) {
    case RotorMesh::PartKind::hub: return QColor::fromRgbF(0.66f, 0.68f, 0.72f);
    case RotorMesh::PartKind::blades: return QColor::fromRgbF(0.74f, 0.77f, 0.84f);
    case RotorMesh::PartKind::shaft: return QColor::fromRgbF(0.48f, 0.49f, 0.52f);
    }
    return QColor::fromRgbF(0.66f, 0.68f, 0.72f);
}

// A pure rotation, not a mirroring, so triangle winding survives and normals can take the same
// mapping: (1, 2, 3) becomes (1, 3, −2).
Vec3d toScene(Vec3f p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.z), -static_cast<double>(p.y)};
}

SceneGeometry makeGeometry(RotorMesh::PartKind kind, const std::vector<Vec3f>& positions,
                           const std::vector<Vec3f>& normals)
{
    SceneGeometry geometry;
    geometry.kind = kind;
    geometry.positions.reserve(positions.size());
    for (const Vec3f& p : positions) geometry.positions.push_back(toScene(p));
    geometry.normals.reserve(normals.size());
    for (const Vec3f& n : normals) geometry.normals.push_back(toScene(n));
    geometry.indices.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) geometry.indices[i] = static_cast<std::int32_t>(i);
    geometry.material.diffuse = partColour(kind);
    geometry.material.specular = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    geometry.material.doubleSided = true;
    return geometry;
}

std::optional<Built> build(const RotorMesh& mesh, const QColor& background)
{
    if (mesh.triangleCount() <= 0) return std::nullopt;
    auto scene = std::make_shared<Scene>();
    scene->background = background;
    for (const RotorMesh::Part& part : mesh.parts) {
        // Empty parts are left out, so a geometry's index can differ from its part's index in the
        // mesh.
        if (part.triangleCount() <= 0) continue;
        scene->geometries.push_back(makeGeometry(part.kind, part.positions, part.normals));
    }

    // The box is taken in mesh coordinates and its centre mapped afterwards.
    const auto [lo, hi] = mesh.bounds();
    Built built;
    // The scene's z is the negated mesh y, so a mesh spanning y from 0 to 4 has its centre at z =
    // −2.
    built.center = {(static_cast<double>(lo.x) + hi.x) / 2, (static_cast<double>(lo.z) + hi.z) / 2,
                    -(static_cast<double>(lo.y) + hi.y) / 2};
    const double extent = std::max({static_cast<double>(hi.x) - lo.x, static_cast<double>(hi.y) - lo.y,
                                    static_cast<double>(hi.z) - lo.z});
    const double r = 0.62 * extent;
    built.lens.fieldOfView = 30;
    built.lens.zNear = 0.01 * r;
    built.lens.zFar = 100 * r;
    // For an extent of 1, r is 0.62 and the distance about 2.43. The picture then spans about 1.30
    // vertically at the centre, which leaves a margin.
    built.distance = r / tan15 * 1.05;
    built.camera.position = built.center + initialViewDirection * built.distance;
    built.camera.look(built.center);

    SceneLight ambient;
    ambient.type = SceneLight::Type::ambient;
    ambient.intensity = ambientIntensity;
    scene->lights.push_back(ambient);
    for (const DirectionalLight& source : directionalLights) {
        SceneLight light;
        light.type = SceneLight::Type::directional;
        light.intensity = source.intensity;
        light.node.position = built.center + source.direction * built.distance;
        light.node.look(built.center);
        scene->lights.push_back(light);
    }
    // From here on the scene is reachable only as const, so copies of `Built` share one scene
    // while each moves its own camera and rotor.
    built.scene = std::move(scene);
    built.triangles = mesh.triangleCount();
    return built;
}

std::optional<QImage> snapshot(const RotorMesh& mesh, const QColor& background, int width, int height)
{
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::optional<Built> built = build(mesh, background);
    if (!built) return std::nullopt;
    RotorRenderer renderer;
    // The rotor is still unturned and the camera stands as built, so a given mesh, background and
    // size always show the same view.
    QImage image = renderer.render(*built->scene, built->camera, built->lens, built->rotor, QSize(width, height), 2);
    if (image.isNull()) return std::nullopt;
    return image;
}

std::optional<QByteArray> pngData(const QImage& image)
{
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into `bytes`; a failure to open or encode gives nothing rather
    // than partial data.
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

} // namespace RotorScene
