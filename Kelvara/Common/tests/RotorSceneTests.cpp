// The 3-D scene of a mesh and our renderer: camera and light placement,
// coordinate mapping, empty parts, snapshots, shading of a flat face checked
// against the Blinn–Phong sum worked out here, and PNG encoding. Setting
// ROTOR_SCREENSHOT_DIR writes a picture of every rotor kind to look at.
#include "Kelvara/Common/RotorRenderer.hpp"
#include "Kelvara/Common/RotorScene.hpp"

#include "CompressorDesign/CompressorDesigner.hpp"
#include "CompressorDesign/ImpellerModelBuilder.hpp"
#include "TurbineDesign/RotorModelBuilder.hpp"
#include "TurbineDesign/TurbineDesigner.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

RotorMesh::Part part(RotorMesh::PartKind kind, std::vector<Vec3f> positions, Vec3f normal)
{
    // Builds a part whose vertices all share one normal, so it is shaded as a flat face. The
    // positions are a plain triangle list, three to a triangle.
    RotorMesh::Part p;
    p.kind = kind;
    // Must come before the move below, which may leave the vector without its size.
    p.normals.assign(positions.size(), normal);
    p.positions = std::move(positions);
    return p;
}

RotorMesh oneTriangle()
{
    RotorMesh mesh;
    mesh.parts.push_back(part(RotorMesh::PartKind::hub, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}));
    return mesh;
}

// A square of side 2 in the mesh's x–y plane, i.e. lying flat in the scene
// with its normal straight up.
RotorMesh flatSquare(RotorMesh::PartKind kind)
{
    RotorMesh mesh;
    // Two triangles, both counter-clockwise seen from +z, that share the diagonal through the
    // origin. The origin is therefore the centre of the bounds and lies on the surface.
    mesh.parts.push_back(part(kind, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 0, 1}));
    return mesh;
}

const TurbineDesign& design(TurbineKind kind)
{
    // Each kind is designed once and then reused. A map keeps its elements in place when others
    // are added, so references handed out earlier stay valid.
    static std::map<TurbineKind, TurbineDesign> designs;
    auto found = designs.find(kind);
    if (found == designs.end()) {
        TurbineInputs inputs;
        inputs.kind = kind;
        found = designs.emplace(kind, TurbineDesigner::design(inputs)).first;
    }
    return found->second;
}

// The sRGB curve and its inverse, for channels from 0 to 1: a straight piece near black and a
// power above it. For example, 0.9 in sRGB is about 0.787 in linear light.
double srgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double linearToSrgb(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

class RotorSceneTest : public AppTest {};

} // namespace

TEST_F(RotorSceneTest, OneTriangleSetsCentreCameraAndClippingPlanes)
{
    const auto built = RotorScene::build(oneTriangle(), Qt::white);
    ASSERT_TRUE(built);
    // The mesh point (x, y, z) becomes (x, z, -y), so the triangle spans x 0 to 1 and z -1 to 0 at
    // y = 0. The centre is the middle of that box, not the mean of the corners.
    EXPECT_NEAR(built->center.x, 0.5, 1e-12);
    EXPECT_NEAR(built->center.y, 0.0, 1e-12);
    EXPECT_NEAR(built->center.z, -0.5, 1e-12);
    const double r = 0.62;
    // 15° is half the field of view and 1.05 leaves a margin: 0.62 / 0.26795 × 1.05 is about 2.43.
    // The clipping planes below follow the same r, at r / 100 and 100 r.
    EXPECT_NEAR(built->distance, r / std::tan(15 * M_PI / 180) * 1.05, 1e-12);
    EXPECT_NEAR(built->distance, 2.43, 0.005);
    EXPECT_NEAR(built->lens.zNear, 0.0062, 1e-12);
    EXPECT_NEAR(built->lens.zFar, 62, 1e-9);
    EXPECT_DOUBLE_EQ(built->lens.fieldOfView, 30);
    EXPECT_EQ(built->triangles, 1);
    // The camera stands at azimuth 35°, elevation 25° and looks at the centre.
    const Vec3d offset = built->camera.position - built->center;
    // Elevation is measured from the horizontal plane. Azimuth starts at +z and grows towards +x.
    EXPECT_NEAR(std::asin(offset.y / built->distance) * 180 / M_PI, 25, 1e-9);
    EXPECT_NEAR(std::atan2(offset.x, offset.z) * 180 / M_PI, 35, 1e-9);
    // The camera's back vector has length 1 and points from the centre to the camera, so it looks
    // along the opposite direction.
    EXPECT_NEAR(length(built->camera.back * built->distance - offset), 0, 1e-12);
    // Ambient first, then the three directional lights at centre + distance · v.
    ASSERT_EQ(built->scene->lights.size(), 4u);
    EXPECT_EQ(built->scene->lights[0].type, SceneLight::Type::ambient);
    EXPECT_EQ(built->scene->lights[0].intensity, 320);
    const double intensities[] = {900, 450, 250};
    const Vec3d directions[] = {{0.6, 0.9, 0.7}, {-0.9, 0.3, 0.4}, {0.2, -0.6, -0.9}};
    for (int k = 0; k < 3; ++k) {
        const SceneLight& light = built->scene->lights[static_cast<std::size_t>(k + 1)];
        EXPECT_EQ(light.type, SceneLight::Type::directional);
        EXPECT_EQ(light.intensity, intensities[k]);
        // The directions are not unit vectors, so a light stands at its own multiple of the
        // distance: the first has length 1.288. They are normalised only for the comparison with
        // the back vector.
        EXPECT_NEAR(length(light.node.position - (built->center + directions[k] * built->distance)), 0, 1e-12);
        EXPECT_NEAR(dot(light.node.back, directions[k] / length(directions[k])), 1, 1e-12);
    }
}

TEST_F(RotorSceneTest, MeshPointsMapWithTheAxisUpright)
{
    const Vec3d p = RotorScene::toScene({1, 2, 3});
    // The mesh's z axis becomes the scene's up. This is a pure rotation, so the winding of
    // triangles is kept. The extra brackets stop the macro from splitting at the commas.
    EXPECT_EQ(p, (Vec3d{1, 3, -2}));
    const SceneGeometry g = RotorScene::makeGeometry(RotorMesh::PartKind::blades, {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}},
                                                     {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    EXPECT_EQ(g.positions[2], (Vec3d{4, 6, -5}));
    // Normals must turn with the points, or the light would fall on the wrong side.
    EXPECT_EQ(g.normals[0], (Vec3d{0, 1, 0}));
    // Vertices are not merged: the indices just count up, three to a triangle.
    EXPECT_EQ(g.indices, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(g.material.diffuse, RotorScene::partColour(RotorMesh::PartKind::blades));
    EXPECT_TRUE(g.material.doubleSided);
}

TEST_F(RotorSceneTest, EmptyPartsGetNoNodeAndAnEmptyMeshNoScene)
{
    RotorMesh mesh = oneTriangle();
    mesh.parts.push_back(part(RotorMesh::PartKind::blades, {}, {0, 0, 1}));
    mesh.parts.push_back(part(RotorMesh::PartKind::shaft, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {0, 0, 1}));
    const auto built = RotorScene::build(mesh, Qt::white);
    ASSERT_TRUE(built);
    ASSERT_EQ(built->scene->geometries.size(), 2u);
    EXPECT_EQ(built->scene->geometries[0].kind, RotorMesh::PartKind::hub);
    // The shaft is the mesh's third part but the second geometry, so a geometry's index does not
    // give its part; its kind does.
    EXPECT_EQ(built->scene->geometries[1].kind, RotorMesh::PartKind::shaft);
    // One triangle from the hub, none from the blades and two from the shaft's six points.
    EXPECT_EQ(built->triangles, 3);

    RotorMesh empty;
    empty.parts.push_back(part(RotorMesh::PartKind::blades, {}, {0, 0, 1}));
    EXPECT_FALSE(RotorScene::build(empty, Qt::white));
    EXPECT_FALSE(RotorScene::snapshot(empty, Qt::white, 100, 100));
    // A side of zero yields no image, even for a mesh that can be drawn.
    EXPECT_FALSE(RotorScene::snapshot(oneTriangle(), Qt::white, 0, 100));
}

TEST_F(RotorSceneTest, SnapshotHasTheSizeTheBackgroundAndIsRepeatable)
{
    const auto mesh = displayMesh(design(TurbineKind::radialInflow));
    ASSERT_TRUE(mesh);
    const QColor background = QColor::fromRgbF(0.93f, 0.93f, 0.93f);
    const auto image = RotorScene::snapshot(*mesh, background, 1600, 1200);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1600, 1200));
    // Compared as 8-bit values: the pixels hold no more than that, while a QColor keeps finer
    // steps, and 0.93 × 255 = 237.15 is not a whole one.
    for (QPoint corner : {QPoint(0, 0), QPoint(1599, 0), QPoint(0, 1199), QPoint(1599, 1199)})
        EXPECT_EQ(image->pixelColor(corner).rgb(), background.rgb());
    // The rotor covers the middle of the picture.
    EXPECT_NE(image->pixelColor(800, 600).rgb(), background.rgb());
    const auto again = RotorScene::snapshot(*mesh, background, 1600, 1200);
    ASSERT_TRUE(again);
    EXPECT_TRUE(*image == *again);

    const auto png = RotorScene::pngData(*image);
    ASSERT_TRUE(png);
    // Every PNG file begins with these eight bytes.
    EXPECT_TRUE(png->startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*png, "PNG"));
    EXPECT_EQ(decoded.size(), QSize(1600, 1200));
    EXPECT_FALSE(RotorScene::pngData(QImage()));
}

// The middle pixel of a square lying flat under the camera: the ambient term
// plus, for each light above the face, the diffuse term and the Blinn
// highlight, summed in linear light and written in sRGB.
TEST_F(RotorSceneTest, FlatFaceIsLitAsTheBlinnPhongSum)
{
    for (RotorMesh::PartKind kind : {RotorMesh::PartKind::hub, RotorMesh::PartKind::shaft}) {
        const RotorMesh mesh = flatSquare(kind);
        const auto built = RotorScene::build(mesh, Qt::white);
        ASSERT_TRUE(built);
        // An odd size has a true middle pixel, so the ray through pixel 100 meets the centre of
        // the square, the point for which the sum is worked out.
        const auto image = RotorScene::snapshot(mesh, Qt::white, 201, 201);
        ASSERT_TRUE(image);
        const QColor shown = image->pixelColor(100, 100);

        const QColor diffuse = RotorScene::partColour(kind);
        const double kd[3] = {srgbToLinear(diffuse.redF()), srgbToLinear(diffuse.greenF()), srgbToLinear(diffuse.blueF())};
        const double ks = srgbToLinear(0.9);
        const Vec3d n{0, 1, 0};
        // Dividing by the distance gives a unit vector, as the camera stands exactly that far from
        // the centre.
        const Vec3d view = (built->camera.position - built->center) / built->distance;
        // The ambient light's 320 on a scale where 1000 is full strength; the intensities below
        // are scaled alike. With 0.9 × 0.699 and 0.45 × 0.291 from the two upper lights, the
        // diffuse sum comes to about 1.08.
        double diffuseSum = 0.32;
        double specularSum = 0;
        const std::pair<double, Vec3d> lights[] = {{0.9, {0.6, 0.9, 0.7}}, {0.45, {-0.9, 0.3, 0.4}}, {0.25, {0.2, -0.6, -0.9}}};
        for (const auto& [intensity, v] : lights) {
            const Vec3d l = v / length(v);
            if (dot(n, l) <= 0) continue;  // the third light is below the face
            diffuseSum += intensity * dot(n, l);
            // The Blinn half vector, midway between light and viewer: the highlight is strongest
            // where it lines up with the normal.
            const Vec3d h = (l + view) / length(l + view);
            specularSum += intensity * std::pow(dot(n, h), RotorRenderer::specularExponent);
        }
        // The diffuse part is tinted by the part's colour, while the highlight adds the same
        // amount to each channel.
        const double expected[3] = {kd[0] * diffuseSum + ks * specularSum, kd[1] * diffuseSum + ks * specularSum,
                                    kd[2] * diffuseSum + ks * specularSum};
        const int channel[3] = {shown.red(), shown.green(), shown.blue()};
        // The sum can pass 1, so it is cut off in linear light before the conversion. A tolerance
        // of one step out of 255 allows for rounding.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(channel[c], 255 * linearToSrgb(std::min(1.0, expected[c])), 1.0) << "channel " << c;
    }
}

TEST_F(RotorSceneTest, BackFacesAreLitLikeFrontFaces)
{
    // The same square with its normal pointing down is shaded as seen.
    RotorMesh down = flatSquare(RotorMesh::PartKind::hub);
    // Only the normals change; the points and their winding stay. If the renderer did not turn the
    // normal towards the viewer, the two upper lights would drop out and the third would light the
    // face instead.
    for (Vec3f& normal : down.parts[0].normals) normal = {0, 0, -1};
    const auto a = RotorScene::snapshot(flatSquare(RotorMesh::PartKind::hub), Qt::white, 64, 64);
    const auto b = RotorScene::snapshot(down, Qt::white, 64, 64);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pixelColor(32, 32), b->pixelColor(32, 32));
}

TEST_F(RotorSceneTest, CameraInsideTheModelStillRenders)
{
    // Close enough that part of the model lies behind the near plane.
    const auto mesh = displayMesh(design(TurbineKind::axial));
    ASSERT_TRUE(mesh);
    auto built = RotorScene::build(*mesh, Qt::white);
    ASSERT_TRUE(built);
    // Moves the camera along its line of sight to a twentieth of the distance, so it still faces
    // the centre. The distance is about 3.92 r, which leaves it some 0.2 r away.
    built->camera.position = built->center + (built->camera.position - built->center) * 0.05;
    RotorRenderer renderer;
    // Calls the renderer directly, because a snapshot takes no camera. Only the size is checked:
    // the point is that triangles reaching behind the camera do not stop the render.
    const QImage image = renderer.render(*built->scene, built->camera, built->lens, built->rotor, QSize(120, 90));
    EXPECT_EQ(image.size(), QSize(120, 90));
}

TEST_F(RotorSceneTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("ROTOR_SCREENSHOT_DIR");
    // The skip also returns from the test, so nothing below runs without a folder.
    if (folder.isEmpty()) GTEST_SKIP() << "set ROTOR_SCREENSHOT_DIR to write pictures";
    for (TurbineKind kind : allTurbineKinds) {
        const auto mesh = displayMesh(design(kind));
        ASSERT_TRUE(mesh);
        const auto image = RotorScene::snapshot(*mesh, Qt::white, 900, 700);
        ASSERT_TRUE(image);
        // The file name carries the number of the kind. The folder must already exist, since
        // saving an image does not create it.
        image->save(QDir(folder).filePath(QStringLiteral("rotor-%1.png").arg(static_cast<int>(kind))));
    }
    // The compressor's mesh is passed on without the check for a missing one that the turbine
    // kinds need.
    const auto impeller = displayMesh(CompressorDesigner::design(CompressorInputs{}));
    const auto image = RotorScene::snapshot(impeller, Qt::white, 900, 700);
    ASSERT_TRUE(image);
    image->save(QDir(folder).filePath(QStringLiteral("impeller.png")));
}
