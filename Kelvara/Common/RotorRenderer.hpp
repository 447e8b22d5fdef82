#pragma once
// Software renderer of a Scene: perspective camera, z-buffered triangles with
// interpolated normals, Blinn–Phong shading of every sample in linear light
// (ambient plus directional lights, double-sided materials) over the flat sRGB
// background, supersampled on a regular grid and averaged into each pixel.
// No GPU and no window system are needed, so it renders offscreen, in CI and
// under Xvfb alike. The picture is split into bands of rows that are rendered
// in parallel; each pixel is written by one band only, so repeated renders are
// identical whatever the thread count.
//
// A renderer keeps its sample buffers from one render to the next: keep one
// for repeated renders of the same view.
#include "Kelvara/Common/RotorScene.hpp"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class RotorRenderer {
public:
    // The specular exponent of the Blinn term, chosen by eye for brushed
    // metal: highlights small enough to show the blade curvature without
    // washing out the faces turned to the key light.
    static constexpr int specularExponent = 32;

    // The scene seen from `camera` through `lens`, with the rotor node's turn
    // applied to every geometry, at `pixels` with samplesPerAxis² samples a
    // pixel. An empty size gives a null image.
    QImage render(const Scene& scene, const SceneNode& camera, const SceneCamera& lens, const SceneNode& rotor,
                  QSize pixels, int samplesPerAxis = 2);

    // One sample's colour in linear light, as `render` computes it: the
    // material at a point with (unit) normal n, seen from the eye.
    static Vec3d shade(const Scene& scene, const SceneMaterial& material, Vec3d point, Vec3d normal, Vec3d eye);

private:
    struct Vertex {
        float sx, sy;    // sample-space position
        float invDepth;  // 1 / distance along the view axis
        Vec3d point;     // scene position (rotor turn applied)
        Vec3d normal;
    };
    struct Triangle {
        Vertex v[3];
        int geometry;
    };

    std::vector<Triangle> m_triangles;
    std::vector<std::vector<std::uint32_t>> m_bands;
    // Sample buffers, left uninitialised when (re)allocated: each band clears
    // its own rows of depth and triangle before drawing, so the first touch
    // of a new buffer happens in parallel; a barycentric is read only where a
    // triangle was drawn, which wrote it.
    std::size_t m_samples = 0;
    std::unique_ptr<float[]> m_depth;           // 1/depth per sample, 0 = empty
    std::unique_ptr<std::int32_t[]> m_triangle;  // triangle index per sample, −1 = background
    std::unique_ptr<float[]> m_bary;             // two screen-space barycentrics per sample
};
