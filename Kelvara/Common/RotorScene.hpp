#pragma once
// A lit 3-D scene of a machine part's triangle mesh, rendered off screen by our
// own rasteriser (RotorRenderer), and PNG encoding of the pictures. It is the
// one renderer of the application: the interactive 3-D view keeps a built
// scene and re-renders it after every change; image exports, datasheets and
// the design report take one-off snapshots.
//
// Scene coordinates: a mesh point (x, y, z) becomes (x, z, −y), so the
// machine axis (the mesh's z) stands vertical on screen (+y up).
#include "MachineCommon/RotorMesh.hpp"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Blinn–Phong material of one part; colours in sRGB.
struct SceneMaterial {
    QColor diffuse;
    QColor specular;
    bool doubleSided = true;
};

// The triangles of one part in scene coordinates, three consecutive
// positions per triangle; every triangle has its own vertices (index list
// 0, 1, …, n − 1), nothing is shared or welded.
struct SceneGeometry {
    RotorMesh::PartKind kind = RotorMesh::PartKind::hub;
    std::vector<Vec3d> positions;
    std::vector<Vec3d> normals;
    std::vector<std::int32_t> indices;
    SceneMaterial material;
};

// A placed, turned node. Its local front is −back; `right`, `up` and `back`
// form a right-handed orthonormal basis in scene coordinates.
struct SceneNode {
    Vec3d position{};
    Vec3d right{1, 0, 0};
    Vec3d up{0, 1, 0};
    Vec3d back{0, 0, 1};
    Vec3d eulerAngles{};  // radians; the rotor node turns about y only

    // Turns the node so that its front (−back) points at `target`.
    void look(Vec3d target, Vec3d worldUp = {0, 1, 0});
};

struct SceneCamera {
    double fieldOfView = 30;  // degrees, vertical
    double zNear = 0.01;
    double zFar = 100;
};

struct SceneLight {
    enum class Type { ambient, directional };
    Type type = Type::ambient;
    double intensity = 0;  // 1000 is full strength
    SceneNode node;        // a directional light shines along its front (−back)
};

struct Scene {
    QColor background = Qt::white;
    std::vector<SceneGeometry> geometries;  // the rotor node's children, in mesh part order
    std::vector<SceneLight> lights;
};

namespace RotorScene {

// A built scene with the nodes a view moves: the camera (placed at azimuth
// 35°, elevation 25° by `build`) and the rotor, the parent of every part.
struct Built {
    std::shared_ptr<const Scene> scene;
    SceneNode camera;
    SceneCamera lens;
    SceneNode rotor;
    Vec3d center{};       // centre of the mesh's bounding box, scene coordinates
    double distance = 0;  // camera distance from `center` as built
    std::int64_t triangles = 0;
};

// Diffuse colours of the three part kinds.
QColor partColour(RotorMesh::PartKind kind);

Vec3d toScene(Vec3f meshPoint);

SceneGeometry makeGeometry(RotorMesh::PartKind kind, const std::vector<Vec3f>& positions,
                           const std::vector<Vec3f>& normals);

// The scene of a mesh on the given background. A mesh without any triangle
// has no meaningful camera placement and gives no scene.
std::optional<Built> build(const RotorMesh& mesh, const QColor& background);

// The mesh rendered at width × height pixels with four samples a pixel, or
// nothing when no scene can be built or the size is empty.
std::optional<QImage> snapshot(const RotorMesh& mesh, const QColor& background, int width, int height);

// PNG bytes of an image, or nothing when it cannot be encoded.
std::optional<QByteArray> pngData(const QImage& image);

} // namespace RotorScene
