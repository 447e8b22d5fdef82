/*
 * Turns a built scene into a picture in two stages that share the renderer's member buffers.
 * First, on the calling thread, the triangles are turned with the rotor, cut at the near plane,
 * projected onto the sample grid and listed under the row bands they reach. Then each band, as a
 * parallel task, clears its samples, finds the nearest triangle at each one, and only afterwards
 * shades those winners and averages them into pixels. The triangle and band lists must be complete
 * before the tasks start, because the tasks read them without locking. The buffers belong to the
 * object, so one renderer must not run two renders at once.
 */
#include "Kelvara/Common/RotorRenderer.hpp"

#include "EngineeringUnits/ParallelFor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Output rows rendered by one parallel task.
constexpr int rowsPerBand = 8;

// Decodes one sRGB component so that light can be added and averaged linearly: 0.5 becomes ((0.5 +
// 0.055) / 1.055)^2.4, about 0.214.
double srgbToLinear(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Vec3d linearColour(const QColor& colour)
{
    return {srgbToLinear(colour.redF()), srgbToLinear(colour.greenF()), srgbToLinear(colour.blueF())};
}

// Linear light to an 8-bit sRGB component, through a table fine enough that
// neighbouring table entries never differ by more than one output step.
class LinearToSrgb {
public:
    // Filling the table costs one power per entry here, which spares the per-pixel conversion from
    // calling pow.
    LinearToSrgb()
    {
        for (int i = 0; i < size; ++i) {
            const double c = static_cast<double>(i) / (size - 1);
            const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
            table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255.0));
        }
    }
    int operator()(double linear) const
    {
        // The negated test also catches NaN, which would otherwise reach the index cast. Values of
        // 1 and above, common where several lights add up, saturate at the last entry.
        if (!(linear > 0)) return table[0];
        if (linear >= 1) return table[size - 1];
        return table[static_cast<std::size_t>(linear * (size - 1) + 0.5)];
    }

private:
    static constexpr int size = 8192;
    std::array<std::uint8_t, size> table{};
};

// Built on the first call and shared by all renders; C++ guarantees that a local static is
// initialised once even when threads arrive together.
const LinearToSrgb& toSrgb()
{
    static const LinearToSrgb table;
    return table;
}

// A zero vector comes back unchanged instead of as NaN, so its dot products are simply 0.
Vec3d normalised(Vec3d v)
{
    const double n = length(v);
    return n > 0 ? v / n : v;
}

// Raises x to the 32nd power by five squarings (2, 4, 8, 16, 32). The assertion stops the build if
// the exponent in the header changes without this body; 0.9 gives about 0.034.
double powInt(double x)
{
    static_assert(RotorRenderer::specularExponent == 32, "powInt squares five times");
    x *= x;
    x *= x;
    x *= x;
    x *= x;
    x *= x;
    return x;
}

// Positive angles carry +z towards +x: at 90° (0, 0, 1) becomes (1, 0, 0). It serves positions and
// normals alike, because a pure rotation keeps lengths and angles.
Vec3d turnedAboutY(Vec3d v, double cosA, double sinA)
{
    return {v.x * cosA + v.z * sinA, v.y, -v.x * sinA + v.z * cosA};
}

} // namespace

namespace {

// What shading needs of the scene, worked out once per render.
struct Lighting {
    double ambient = 0;  // summed ambient intensity, 1 = full
    struct Directional {
        Vec3d toLight;
        double intensity;
    };
    // Directions are stored as unit vectors, and a light's position plays no further part, so its
    // light arrives from the same direction at every point.
    std::vector<Directional> directional;

    explicit Lighting(const Scene& scene)
    {
        for (const SceneLight& light : scene.lights) {
            const double intensity = light.intensity / 1000.0;
            if (light.type == SceneLight::Type::ambient) {
                ambient += intensity;
            } else {
                // A directional light shines along its front, so the way to
                // the light is its back vector.
                directional.push_back({normalised(light.node.back), intensity});
            }
        }
    }
};

// Material colours decoded to linear light once per geometry, so that shading a sample needs no
// power function for them.
struct LinearMaterial {
    Vec3d kd, ks;
    bool doubleSided;
    explicit LinearMaterial(const SceneMaterial& m)
        : kd(linearColour(m.diffuse)), ks(linearColour(m.specular)), doubleSided(m.doubleSided) {}
};

// Sums ambient and Lambert light into one factor for the diffuse colour and the Blinn highlights
// into another for the specular colour. The result is not limited to 1; the table lookup in
// `render` does that after averaging.
Vec3d shadeSample(const Lighting& lighting, const LinearMaterial& material, Vec3d point, Vec3d normal, Vec3d eye)
{
    const Vec3d view = normalised(eye - point);
    // Interpolation between unit normals shortens them, so the length is restored before the dot
    // products.
    Vec3d n = normalised(normal);
    // A double-sided surface is lit on the side the eye sees. The flip must come before the light
    // loop, as the facing test there depends on it.
    if (material.doubleSided && dot(n, view) < 0) n = -n;
    double diffuse = lighting.ambient;
    double specular = 0;
    for (const Lighting::Directional& light : lighting.directional) {
        const double facing = dot(n, light.toLight);
        // A light behind the surface adds nothing, not even a highlight, which the half vector
        // alone could still produce.
        if (facing <= 0) continue;
        diffuse += light.intensity * facing;
        const Vec3d half = normalised(light.toLight + view);
        specular += light.intensity * powInt(std::max(0.0, dot(n, half)));
    }
    return material.kd * diffuse + material.ks * specular;
}

} // namespace

// Runs the same sample shading as `render`, but works out the lights and the material anew on each
// call, so it suits single points rather than whole pictures.
Vec3d RotorRenderer::shade(const Scene& scene, const SceneMaterial& material, Vec3d point, Vec3d normal, Vec3d eye)
{
    return shadeSample(Lighting(scene), LinearMaterial(material), point, normal, eye);
}

QImage RotorRenderer::render(const Scene& scene, const SceneNode& camera, const SceneCamera& lens,
                             const SceneNode& rotor, QSize pixels, int samplesPerAxis)
{
    if (pixels.width() <= 0 || pixels.height() <= 0) return {};
    const int s = std::max(1, samplesPerAxis);
    const int width = pixels.width();
    const int height = pixels.height();
    const int sampleWidth = width * s;
    const int sampleHeight = height * s;

    const double aspect = static_cast<double>(width) / height;
    // The field of view is the full vertical angle in degrees, so π / 360 gives half of it in
    // radians. For 30° the focal factor is 1 / tan 15°, about 3.73.
    const double focal = 1.0 / std::tan(lens.fieldOfView * std::numbers::pi / 360.0);
    // Keeps the smallest accepted depth above zero, because `project` divides by it.
    const double zNear = lens.zNear > 0 ? lens.zNear : 1e-9;
    const double cosA = std::cos(rotor.eulerAngles.y);
    const double sinA = std::sin(rotor.eulerAngles.y);

    // Vertices into view space, clipped against the near plane, projected.
    m_triangles.clear();
    // Maps view coordinates to samples: the view axis lands in the middle of the grid, and y is
    // flipped because rows count downwards. Dividing x by the aspect keeps the scale equal on both
    // axes. The point and normal are kept in scene space for shading.
    auto project = [&](Vec3d point, Vec3d normal, double xv, double yv, double depth) {
        Vertex v;
        v.sx = static_cast<float>((focal / aspect * xv / depth + 1.0) * 0.5 * sampleWidth);
        v.sy = static_cast<float>((1.0 - focal * yv / depth) * 0.5 * sampleHeight);
        v.invDepth = static_cast<float>(1.0 / depth);
        v.point = point;
        v.normal = normal;
        return v;
    };
    struct ViewPoint {
        Vec3d point, normal;
        double xv, yv, depth;
    };
    for (std::size_t g = 0; g < scene.geometries.size(); ++g) {
        const SceneGeometry& geometry = scene.geometries[g];
        // Uses only complete triangles that have both positions and normals: 10 positions with 9
        // normals give 9 vertices.
        const std::size_t n = std::min(geometry.positions.size(), geometry.normals.size()) / 3 * 3;
        for (std::size_t i = 0; i < n; i += 3) {
            std::array<ViewPoint, 3> corner;
            int inFront = 0;
            for (int k = 0; k < 3; ++k) {
                // The rotor's position is added before the turn, so an offset swings around the
                // scene's y axis together with the part.
                const Vec3d p = turnedAboutY(geometry.positions[i + static_cast<std::size_t>(k)] + rotor.position, cosA, sinA);
                const Vec3d rel = p - camera.position;
                // `back` points away from what the camera sees, hence the minus sign: depth grows
                // in front of the eye.
                corner[static_cast<std::size_t>(k)] = {p, turnedAboutY(geometry.normals[i + static_cast<std::size_t>(k)], cosA, sinA),
                                                       dot(rel, camera.right), dot(rel, camera.up), -dot(rel, camera.back)};
                if (corner[static_cast<std::size_t>(k)].depth >= zNear) ++inFront;
            }
            if (inFront == 0) continue;
            if (inFront == 3) {
                Triangle t;
                for (int k = 0; k < 3; ++k) {
                    const ViewPoint& c = corner[static_cast<std::size_t>(k)];
                    t.v[k] = project(c.point, c.normal, c.xv, c.yv, c.depth);
                }
                t.geometry = static_cast<int>(g);
                m_triangles.push_back(t);
                continue;
            }
            // Sutherland–Hodgman against depth = zNear: a triangle or a quad.
            std::array<ViewPoint, 4> kept;
            // One corner in front leaves 3 points and two corners leave 4, so `kept` cannot
            // overflow.
            int count = 0;
            for (int k = 0; k < 3; ++k) {
                const ViewPoint& a = corner[static_cast<std::size_t>(k)];
                const ViewPoint& b = corner[static_cast<std::size_t>((k + 1) % 3)];
                const bool aIn = a.depth >= zNear;
                const bool bIn = b.depth >= zNear;
                if (aIn) kept[static_cast<std::size_t>(count++)] = a;
                if (aIn != bIn) {
                    // The edge has one end on each side of the plane, so the divisor is not zero.
                    // With zNear 1 and depths 0.5 and 2, f is 0.5 / 1.5 = 1/3. The new corner
                    // takes zNear itself as depth, free of rounding.
                    const double f = (zNear - a.depth) / (b.depth - a.depth);
                    kept[static_cast<std::size_t>(count++)] = {a.point + (b.point - a.point) * f,
                                                               a.normal + (b.normal - a.normal) * f,
                                                               a.xv + (b.xv - a.xv) * f, a.yv + (b.yv - a.yv) * f, zNear};
                }
            }
            // Splits the convex remainder into a fan around its first corner: a quad gives (0, 1,
            // 2) and (0, 2, 3).
            for (int k = 1; k + 1 < count; ++k) {
                Triangle t;
                const int order[3] = {0, k, k + 1};
                for (int j = 0; j < 3; ++j) {
                    const ViewPoint& c = kept[static_cast<std::size_t>(order[j])];
                    t.v[j] = project(c.point, c.normal, c.xv, c.yv, c.depth);
                }
                t.geometry = static_cast<int>(g);
                m_triangles.push_back(t);
            }
        }
    }

    // Each triangle goes to every band of rows its box reaches.
    const int bandSamples = rowsPerBand * s;
    // Rounds up so that leftover rows get a band. At 450 pixel rows and 2 samples per axis, 900
    // sample rows in bands of 16 make 57 bands, the last with 4 rows. A band holds whole pixel
    // rows, so no pixel is split between two tasks.
    const int bandCount = (sampleHeight + bandSamples - 1) / bandSamples;
    m_bands.assign(static_cast<std::size_t>(bandCount), {});
    for (std::size_t t = 0; t < m_triangles.size(); ++t) {
        const Triangle& tri = m_triangles[t];
        const float yLo = std::min({tri.v[0].sy, tri.v[1].sy, tri.v[2].sy});
        const float yHi = std::max({tri.v[0].sy, tri.v[1].sy, tri.v[2].sy});
        const float xLo = std::min({tri.v[0].sx, tri.v[1].sx, tri.v[2].sx});
        const float xHi = std::max({tri.v[0].sx, tri.v[1].sx, tri.v[2].sx});
        // Skips triangles wholly off the picture. Written as a negated condition, it also skips
        // those with NaN coordinates.
        if (!(yHi >= 0 && yLo < sampleHeight && xHi >= 0 && xLo < sampleWidth)) continue;
        const int first = std::max(0, static_cast<int>(std::floor(yLo)) / bandSamples);
        const int last = std::min(bandCount - 1, static_cast<int>(std::floor(std::min<float>(yHi, sampleHeight - 1))) / bandSamples);
        // Indices are added in ascending order, which later fixes the winner between equal depths.
        for (int b = first; b <= last; ++b) m_bands[static_cast<std::size_t>(b)].push_back(static_cast<std::uint32_t>(t));
    }

    const std::size_t sampleCount = static_cast<std::size_t>(sampleWidth) * static_cast<std::size_t>(sampleHeight);
    // The buffers only grow, and a smaller picture uses their front part. Old contents need no
    // copying, as no render relies on the samples of the one before.
    if (sampleCount > m_samples) {
        m_depth.reset(new float[sampleCount]);
        m_triangle.reset(new std::int32_t[sampleCount]);
        m_bary.reset(new float[sampleCount * 2]);
        m_samples = sampleCount;
    }

    QImage image(width, height, QImage::Format_RGB32);
    const QRgb backgroundPixel = qRgb(scene.background.red(), scene.background.green(), scene.background.blue());
    const Vec3d backgroundLinear = linearColour(scene.background);
    const LinearToSrgb& srgb = toSrgb();
    const Vec3d eye = camera.position;
    const Lighting lighting(scene);
    // Same order as the geometries, so a triangle's geometry number also finds its material.
    std::vector<LinearMaterial> materials;
    materials.reserve(scene.geometries.size());
    for (const SceneGeometry& geometry : scene.geometries) materials.emplace_back(geometry.material);
    uchar* const bits = image.bits();  // detached once, before the bands write rows
    const qsizetype bytesPerLine = image.bytesPerLine();

    Parallel::forEachIndex(static_cast<std::size_t>(bandCount), [&](std::size_t band) {
        const int rowLo = static_cast<int>(band) * bandSamples;
        const int rowHi = std::min(sampleHeight, rowLo + bandSamples);
        const std::size_t base = static_cast<std::size_t>(rowLo) * static_cast<std::size_t>(sampleWidth);
        const std::size_t span = static_cast<std::size_t>(rowHi - rowLo) * static_cast<std::size_t>(sampleWidth);
        // The depth buffer holds 1 / distance, so 0 stands for infinitely far and any projected
        // triangle beats it.
        std::fill_n(m_depth.get() + base, span, 0.0f);
        std::fill_n(m_triangle.get() + base, span, -1);

        for (std::uint32_t index : m_bands[band]) {
            const Triangle& tri = m_triangles[index];
            const double x0 = tri.v[0].sx, y0 = tri.v[0].sy;
            const double x1 = tri.v[1].sx, y1 = tri.v[1].sy;
            const double x2 = tri.v[2].sx, y2 = tri.v[2].sy;
            // Twice the signed area in samples. Either sign is accepted, since dividing by it
            // makes the weights positive inside for both windings; corners (0, 0), (4, 0), (0, 4)
            // give 16.
            const double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
            // A triangle seen edge-on covers no samples and would make the reciprocal blow up.
            if (!(std::abs(area) > 1e-12)) continue;
            const double inv = 1.0 / area;
            const int xLo = std::max(0, static_cast<int>(std::floor(std::min({x0, x1, x2}))));
            const int xHi = std::min(sampleWidth - 1, static_cast<int>(std::ceil(std::max({x0, x1, x2}))));
            const int yLo = std::max(rowLo, static_cast<int>(std::floor(std::min({y0, y1, y2}))));
            const int yHi = std::min(rowHi - 1, static_cast<int>(std::ceil(std::max({y0, y1, y2}))));
            if (xLo > xHi || yLo > yHi) continue;
            const double i0 = tri.v[0].invDepth, i1 = tri.v[1].invDepth, i2 = tri.v[2].invDepth;
            // Barycentrics of vertices 1 and 2 as affine functions of the
            // sample position, stepped along each row.
            const double b1dx = (y2 - y0) * inv;
            const double b1dy = -(x2 - x0) * inv;
            const double b2dx = -(y1 - y0) * inv;
            const double b2dy = (x1 - x0) * inv;
            for (int y = yLo; y <= yHi; ++y) {
                const double py = y + 0.5 - y0;
                const double px = xLo + 0.5 - x0;
                // Starts at the centre of the leftmost sample. In the triangle (0, 0), (4, 0), (0,
                // 4), sample (1, 1) has its centre at 1.5, 1.5, so b1 and b2 are both 1.5 × 4 / 16
                // = 0.375 and b0 is 0.25.
                double b1 = px * b1dx + py * b1dy;
                double b2 = px * b2dx + py * b2dy;
                std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(sampleWidth) + static_cast<std::size_t>(xLo);
                for (int x = xLo; x <= xHi; ++x, ++at, b1 += b1dx, b2 += b2dx) {
                    const double b0 = 1.0 - b1 - b2;
                    // Samples exactly on an edge count as inside, so neither neighbour of a shared
                    // edge disowns them; the depth test picks one.
                    if (b0 < 0 || b1 < 0 || b2 < 0) continue;
                    // The reciprocal of depth, unlike depth itself, varies linearly across the
                    // screen, so the plain screen weights are right here.
                    const float depth = static_cast<float>(b0 * i0 + b1 * i1 + b2 * i2);
                    // Larger means nearer. On a tie the triangle drawn first stays.
                    if (depth <= m_depth[at]) continue;
                    m_depth[at] = depth;
                    m_triangle[at] = static_cast<std::int32_t>(index);
                    m_bary[2 * at] = static_cast<float>(b1);
                    m_bary[2 * at + 1] = static_cast<float>(b2);
                }
            }
        }

        // Shade every sample and average each pixel's samples in linear light.
        const double weight = 1.0 / (s * s);
        // Begins only after all the band's triangles are drawn, so hidden surfaces are never
        // shaded.
        for (int row = rowLo / s; row < rowHi / s; ++row) {
            auto* line = reinterpret_cast<QRgb*>(bits + row * bytesPerLine);
            for (int column = 0; column < width; ++column) {
                Vec3d sum{};
                bool covered = false;
                for (int sy = 0; sy < s; ++sy) {
                    std::size_t at = static_cast<std::size_t>(row * s + sy) * static_cast<std::size_t>(sampleWidth)
                                     + static_cast<std::size_t>(column * s);
                    for (int sx = 0; sx < s; ++sx, ++at) {
                        const std::int32_t index = m_triangle[at];
                        if (index < 0) {
                            sum = sum + backgroundLinear;
                            continue;
                        }
                        covered = true;
                        const Triangle& tri = m_triangles[static_cast<std::size_t>(index)];
                        const double b1 = m_bary[2 * at], b2 = m_bary[2 * at + 1];
                        // Perspective-correct weights from the screen ones.
                        double w0 = (1.0 - b1 - b2) * tri.v[0].invDepth;
                        double w1 = b1 * tri.v[1].invDepth;
                        double w2 = b2 * tri.v[2].invDepth;
                        // This sum is 1 / depth at the sample. Halfway on screen between corners
                        // at depths 1 and 3, the parts are 0.5 and 0.167, giving weights 0.75 and
                        // 0.25: the nearer corner counts for more.
                        const double total = w0 + w1 + w2;
                        w0 /= total;
                        w1 /= total;
                        w2 /= total;
                        const Vec3d point = tri.v[0].point * w0 + tri.v[1].point * w1 + tri.v[2].point * w2;
                        Vec3d normal = tri.v[0].normal * w0 + tri.v[1].normal * w1 + tri.v[2].normal * w2;
                        // Opposed or zero corner normals can cancel out; the flat face normal then
                        // stands in. Its sign follows the winding, which `shadeSample` corrects
                        // for double-sided materials.
                        if (!(length(normal) > 1e-12))
                            normal = cross(tri.v[1].point - tri.v[0].point, tri.v[2].point - tri.v[0].point);
                        sum = sum + shadeSample(lighting, materials[static_cast<std::size_t>(tri.geometry)], point, normal, eye);
                    }
                }
                // A pixel without any triangle takes the background's own 8-bit colour, avoiding a
                // trip through linear light and back.
                if (!covered) {
                    line[column] = backgroundPixel;
                    continue;
                }
                sum = sum * weight;
                line[column] = qRgb(srgb(sum.x), srgb(sum.y), srgb(sum.z));
            }
        }
    });
    return image;
}
