#pragma once
// Rotor geometry records and the triangle meshes built from them.
//
// RotorSpec is the compact rotor description a turbine designer fills in;
// RotorMesh is a list of parts, each a flat triangle list with one normal per
// vertex, built through MeshBuilder. Geometry is computed in doubles and stored
// as 32-bit floats, in metres, with z on the rotation axis. Every face a
// primitive adds is turned so that its normal points away from a caller-given
// interior point; degenerate faces are dropped silently. The compressor
// impeller and the heat-exchanger models use the same builder.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct Vec3f {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3f&) const = default;
};

struct Vec3d {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3d&) const = default;

    friend Vec3d operator+(Vec3d a, Vec3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3d operator-(Vec3d a, Vec3d b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3d operator-(Vec3d a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3d operator*(Vec3d a, double k) { return {a.x * k, a.y * k, a.z * k}; }
    friend Vec3d operator*(double k, Vec3d a) { return {a.x * k, a.y * k, a.z * k}; }
    friend Vec3d operator/(Vec3d a, double k) { return {a.x / k, a.y / k, a.z / k}; }
};

double dot(Vec3d a, Vec3d b);
Vec3d cross(Vec3d a, Vec3d b);
double length(Vec3d a);
Vec3f toFloat(Vec3d a);
Vec3d toDouble(Vec3f a);

// A point of a meridional section: axial position z and radius r, in m.
struct ZRPoint {
    double z = 0;
    double r = 0;
    bool operator==(const ZRPoint&) const = default;
};

// Rotor geometry of one turbine design, one case per rotor kind.
struct RotorSpec {
    // Radial-inflow wheel: back face at z = 0 reaching r2, exit plane at z = Lz.
    struct Radial {
        double r2 = 0;          // rotor inlet (tip) radius, m
        double b2 = 0;          // inlet blade height, axial from the back face, m
        double r3s = 0;         // exit shroud radius, m
        double r3h = 0;         // exit hub radius, m
        double Lz = 0;          // axial length, m
        int blades = 0;
        double wrapRate = 0;    // rad/m: blade angle grows as wrapRate·z²/(2·Lz)
        double thickness = 0;   // blade thickness at the hub line, m
        double shaftD = 0;      // m
        double shaftLength = 0; // longest shaft drawn behind the wheel, m
        bool operator==(const Radial&) const = default;
    };

    // One blade row of an axial or radial-outflow rotor.
    struct BladeRow {
        double rIn = 0;     // axial: hub radius; radial outflow: inner radius, m
        double rOut = 0;    // axial: tip radius; radial outflow: outer radius, m
        double hIn = 0;     // radial outflow: axial blade height at the inlet, m
        double hOut = 0;    // radial outflow: axial blade height at the outlet, m
        double z0 = 0;      // axial: leading-edge position, m
        double chord = 0;   // axial: blade chord, m
        int blades = 0;
        double betaIn = 0;  // inlet metal angle, rad (from axial / from radial)
        double betaOut = 0; // outlet metal angle, rad
        bool operator==(const BladeRow&) const = default;
    };

    struct Axial {
        std::vector<BladeRow> rows;
        double hubRadius = 0;
        double shaftD = 0;
        double shaftLength = 0;
        bool operator==(const Axial&) const = default;
    };

    struct RadialOutflow {
        std::vector<BladeRow> rows;
        double diskRadius = 0;
        double diskThickness = 0;
        double shaftD = 0;
        double shaftLength = 0;
        bool operator==(const RadialOutflow&) const = default;
    };

    // Impulse (bucket) wheel, buckets centred on z = 0.
    struct Bucket {
        double R = 0;             // mean radius of the bucket row, m
        double height = 0;        // radial bucket height, m
        double chord = 0;         // axial chord, m
        int buckets = 0;
        double bucketAngle = 0;   // inlet angle from the tangential direction, rad
        double diskThickness = 0; // half width of the boss, m
        double shaftD = 0;
        double shaftLength = 0;
        bool operator==(const Bucket&) const = default;
    };

    // radialInflow, axial, radialOutflow, bucket.
    using Case = std::variant<Radial, Axial, RadialOutflow, Bucket>;
    Case value;

    RotorSpec() = default;
    RotorSpec(Radial r) : value(std::move(r)) {}
    RotorSpec(Axial a) : value(std::move(a)) {}
    RotorSpec(RadialOutflow o) : value(std::move(o)) {}
    RotorSpec(Bucket b) : value(std::move(b)) {}

    template <class T> const T* get() const { return std::get_if<T>(&value); }
    template <class T> bool is() const { return std::holds_alternative<T>(value); }

    bool operator==(const RotorSpec&) const = default;
};

struct RotorMesh {
    enum class PartKind { hub, blades, shaft };

    struct Part {
        PartKind kind = PartKind::hub;
        std::vector<Vec3f> positions; // three consecutive entries per triangle
        std::vector<Vec3f> normals;   // one per position
        int triangleCount() const { return static_cast<int>(positions.size() / 3); }
        bool operator==(const Part&) const = default;
    };

    std::vector<Part> parts;

    int triangleCount() const;
    // Component-wise extremes of all positions; NaN components are ignored.
    // Without positions: (+max float, -max float).
    std::pair<Vec3f, Vec3f> bounds() const;

    bool operator==(const RotorMesh&) const = default;
};

std::string_view rawValue(RotorMesh::PartKind kind);
std::optional<RotorMesh::PartKind> partKindFromRaw(std::string_view text);

// Fine mesh for the 3-D views, images, STL and the report; coarse for STEP.
enum class MeshDetail { display, step };

namespace MeshDetails {
int revolveSegments(MeshDetail detail);  // 96 / 48
int profileSteps(MeshDetail detail);     // 40 / 16
double sampleFactor(MeshDetail detail);  // 1.0 / 0.55
double bladeFactor(MeshDetail detail);   // 1.0 / 0.6
// max(minimum, round(n·factor)), halves away from zero; a non-finite product
// gives the minimum.
int scaledCount(int n, int minimum, double factor);
} // namespace MeshDetails

// Accumulates the triangles of one mesh part. Primitives only append.
struct MeshBuilder {
    RotorMesh::Part part;

    explicit MeshBuilder(RotorMesh::PartKind kind) { part.kind = kind; }

    // One flat triangle, or nothing when its area is (near) zero.
    void triangle(Vec3d p0, Vec3d p1, Vec3d p2, Vec3d interior);
    // Two flat triangles for the corners p0..p3 in order around the quad, or
    // nothing when the diagonals are parallel.
    void quad(Vec3d p0, Vec3d p1, Vec3d p2, Vec3d p3, Vec3d interior);
    // Two triangles with their own vertex normals; the winding follows the
    // sum of the normals. A triangle two of whose corners coincide once
    // stored in floats is left out (where the quad meets the axis).
    void quadWithNormals(Vec3d p0, Vec3d p1, Vec3d p2, Vec3d p3,
                         Vec3d n0, Vec3d n1, Vec3d n2, Vec3d n3);
    // Surface of revolution of a (z, r) profile about the z axis, normals away
    // from the interior point (z, r). A segment count of 0 or less adds nothing.
    // A profile segment ending on the axis gives a fan of one triangle per
    // segment; one lying on the axis gives nothing.
    void revolve(const std::vector<ZRPoint>& profile, int segments, ZRPoint interior);
    // Closed blade solid between mid ± offset over a grid of rows × columns.
    // Grids smaller than 2 × 2, ragged or mismatched grids add nothing.
    void thickBlade(const std::vector<std::vector<Vec3d>>& mid,
                    const std::vector<std::vector<Vec3d>>& offset);
    // Copy of another part's triangles through the matrix with columns c0, c1,
    // c2 and the translation t (normals not translated, not renormalised).
    void appendTransformed(const RotorMesh::Part& other, Vec3d c0, Vec3d c1, Vec3d c2, Vec3d t);

private:
    void store(Vec3d a, Vec3d b, Vec3d c, Vec3d na, Vec3d nb, Vec3d nc);
};
