/*
 * Builds a solid model of a designed exchanger, either as a mesh for display or as STEP text.
 * mesh() picks one of four builders by the shape stored in the design, and each builder adds
 * closed primitives in metres to three MeshBuilders, which Parts::finish collects into a
 * RotorMesh. Nearly all bodies pass through prism(), and boxes, cylinders and half cylinders only
 * prepare its polygon and frame. stepText() runs the same builders at STEP detail, so a change in
 * geometry shows up in both outputs.
 */
#include "HeatExchangers/HXModelBuilder.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "MachineCommon/StepWriter.hpp"

namespace HXModelBuilder {

namespace {

using Kind = RotorMesh::PartKind;
constexpr double pi = std::numbers::pi;

// A point of a polygon in the (u, v) plane of a prism.
struct UV {
    double a = 0;
    double b = 0;
};

// The three parts of an exchanger mesh and the resolution they are built at.
struct Parts {
    // The three kinds come from the rotor mesh and serve here only as groups: casings and blocks
    // mostly go to hub, tubes and headers to blades, nozzles and pipes to shaft.
    MeshBuilder hub{Kind::hub};
    MeshBuilder blades{Kind::blades};
    MeshBuilder shaft{Kind::shaft};
    int n = 40;        // sides of circular parts
    int tubeSides = 12;
    MeshDetail detail = MeshDetail::display;

    explicit Parts(MeshDetail d)
        : n(d == MeshDetail::display ? 40 : 24), tubeSides(d == MeshDetail::display ? 12 : 8), detail(d) {}

    RotorMesh finish() {
        RotorMesh mesh;
        // Each part is moved out of its builder, so finish() may be called once per Parts. Empty
        // groups are dropped, and the order hub, blades, shaft is kept.
        for (MeshBuilder* b : {&hub, &blades, &shaft})
            if (!b->part.positions.empty()) mesh.parts.push_back(std::move(b->part));
        return mesh;
    }
};

// Closed prism over a polygon placed at origin + a·u + b·v, extruded by e:
// one quad per edge, a fan from the centroid at each end, every face turned
// away from the prism's centre.
void prism(MeshBuilder& mb, const std::vector<UV>& polygon, Vec3d origin, Vec3d u, Vec3d v, Vec3d e) {
    const std::size_t k = polygon.size();
    if (k < 3) return;
    std::vector<Vec3d> base(k);
    std::vector<Vec3d> top(k);
    Vec3d centroid{};
    for (std::size_t i = 0; i < k; ++i) {
        base[i] = origin + polygon[i].a * u + polygon[i].b * v;
        top[i] = base[i] + e;
        centroid = centroid + base[i];
    }
    // This is the mean of the corners, not the area centroid. The end fans start from it, so the
    // polygon must be visible from that point in full, as a convex one is.
    centroid = centroid / static_cast<double>(k);
    const Vec3d topCentroid = centroid + e;
    const Vec3d centre = centroid + 0.5 * e;
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t j = (i + 1) % k;
        mb.quad(base[i], base[j], top[j], top[i], centre);
        mb.triangle(centroid, base[i], base[j], centre);
        mb.triangle(topCentroid, top[i], top[j], centre);
    }
}

void box(MeshBuilder& mb, Vec3d lo, Vec3d hi) {
    const double dy = hi.y - lo.y;
    const double dz = hi.z - lo.z;
    // The rectangle lies in the y-z plane and is extruded along x.
    prism(mb, {{0, 0}, {dy, 0}, {dy, dz}, {0, dz}}, lo, {0, 1, 0}, {0, 0, 1}, {hi.x - lo.x, 0, 0});
}

// The (u, v) frame of an axis direction: u = unit(h × d), v = d × u with the
// helper h = +z, or +x for an axis close to z.
void frame(Vec3d d, Vec3d& u, Vec3d& v) {
    // The helper must not be parallel to d, or the cross product vanishes and the division fails.
    // d must be a unit vector. An axis along +x gives u = +y and v = +z, while +z gives u = -y and
    // v = +x, which the angles of the PCHE headers rely on.
    const Vec3d h = std::abs(d.z) >= 0.9 ? Vec3d{1, 0, 0} : Vec3d{0, 0, 1};
    u = cross(h, d);
    u = u / length(u);
    v = cross(d, u);
}

// Closed cylinder from a to b; the circle starts at θ = 0 in the axis frame.
void cylinder(MeshBuilder& mb, Vec3d a, Vec3d b, double r, int sides) {
    const double L = length(b - a);
    // Written as negated comparisons so that NaN sizes are refused too, along with zero and
    // negative ones.
    if (!(L > 0) || !(r > 0) || sides < 3) return;
    Vec3d u, v;
    frame((b - a) / L, u, v);
    std::vector<UV> circle(static_cast<std::size_t>(sides));
    for (int j = 0; j < sides; ++j) {
        const double t = 2 * pi * j / sides;
        circle[static_cast<std::size_t>(j)] = {r * std::cos(t), r * std::sin(t)};
    }
    prism(mb, circle, a, u, v, b - a);
}

// Half cylinder from angle α to α + π in `steps` steps, closed by its flat face.
void halfCylinder(MeshBuilder& mb, Vec3d a, Vec3d b, double r, double alpha, int steps) {
    const double L = length(b - a);
    if (!(L > 0) || !(r > 0) || steps < 2) return;
    Vec3d u, v;
    frame((b - a) / L, u, v);
    // An arc of `steps` pieces has one point more. The prism joins the last point back to the
    // first, and that edge becomes the flat face.
    std::vector<UV> arc(static_cast<std::size_t>(steps) + 1);
    for (int j = 0; j <= steps; ++j) {
        const double t = alpha + pi * j / steps;
        arc[static_cast<std::size_t>(j)] = {r * std::cos(t), r * std::sin(t)};
    }
    prism(mb, arc, a, u, v, b - a);
}

// 2:1 semi-ellipsoidal head of radius R with a straight length Ls, based at o
// and pointing along d.
void dishedHead(MeshBuilder& mb, Vec3d o, Vec3d d, double R, double Ls, int segments) {
    if (!(R > 0)) return;
    // Points are axial position, then radius. The profile runs from the axis out along the base,
    // up the straight part and back to the axis over a quarter ellipse R/2 deep: R = 1 and Ls =
    // 0.35 put the tip at 0.85.
    std::vector<ZRPoint> profile{{0, 0}, {0, R}};
    if (Ls > 0) profile.push_back({Ls, R});
    for (int k = 1; k <= 10; ++k) {
        const double t = k * pi / 20;
        // The last radius is set to exactly 0 because cos(π/2) in floating point is not, and the
        // tip must close on the axis.
        profile.push_back({Ls + 0.5 * R * std::sin(t), k == 10 ? 0.0 : R * std::cos(t)});
    }
    MeshBuilder local(mb.part.kind);
    // The last argument is a point inside the profile. The head is built in its own builder around
    // a local axis, then turned onto d and moved to o.
    local.revolve(profile, segments, {0.5 * Ls + 0.1 * R, 0.3 * R});
    Vec3d u, v;
    frame(d, u, v);
    mb.appendTransformed(local.part, u, v, d, o);
}

// A whole number of a real count, halves away from zero; 0 for a count that
// is not finite or not positive.
int roundedCount(double x) {
    const double r = std::round(x);
    if (!std::isfinite(r) || r <= 0) return 0;
    // The cap comes before the cast, since converting a double beyond the range of int is
    // undefined.
    return r >= 1e6 ? 1000000 : static_cast<int>(r);
}

// ---------------------------------------------------------------------------
// Printed-circuit blocks

void pche(Parts& p, const HXShapes::PCHE& s) {
    const double L = s.blockL, W = s.blockW, H = s.blockH;
    // Header radius: 0.6 of the larger nozzle bore, at least 40 mm, and at most 0.45 of the block
    // height. Bores of 0.10 and 0.08 m on a 0.6 m block give 60 mm.
    const double hr = std::min(std::max(0.04, 0.6 * std::max(s.nozzleHot, s.nozzleCold)), 0.45 * H);
    const double rh = std::max(0.012, s.nozzleHot / 2);
    const double rc = std::max(0.012, s.nozzleCold / 2);
    const int S = s.series, P = s.parallel;
    for (int i = 0; i < S; ++i) {
        const double x0 = i * (L + 0.12);
        // Header centres sit so that the half cylinder's edge is 60 mm from the block end. With L
        // = 1 and hr = 0.1 they lie at 0.16 and 0.84.
        const double xA = x0 + 0.06 + hr;
        const double xB = x0 + L - 0.06 - hr;
        // This is xA of the next block in series: block length, 0.12 gap, then 0.06 + hr. It must
        // change together with the spacing in x0 and with xA.
        const double xANext = x0 + L + 0.18 + hr;
        for (int j = 0; j < P; ++j) {
            const double z0 = j * (H + 0.06);
            box(p.hub, {x0, -W / 2, z0}, {x0 + L, W / 2, z0 + H});
            const double zm = z0 + H / 2;
            // The hot nozzle radius goes with the +y face and the cold one with the -y face.
            for (int side : {+1, -1}) {
                const double sg = side;
                const double rn = side > 0 ? rh : rc;
                // For a vertical axis u points to -y, so an arc from π/2 to 3π/2, where the cosine
                // is negative, bulges towards +y. The -y face needs the opposite half.
                const double alpha = side > 0 ? pi / 2 : -pi / 2;
                for (double x : {xA, xB})
                    halfCylinder(p.blades, {x, sg * W / 2, z0 + 0.01}, {x, sg * W / 2, z0 + H - 0.01}, hr, alpha,
                                 p.n / 2);
                auto outer = [&](double x) {
                    // The pipe starts at 0.6 hr, inside the header, so that no gap shows where it
                    // meets the curved surface. The wider disc after it is the flange.
                    cylinder(p.shaft, {x, sg * (W / 2 + 0.6 * hr), zm}, {x, sg * (W / 2 + hr + 0.18), zm}, 1.15 * rn,
                             p.n);
                    cylinder(p.shaft, {x, sg * (W / 2 + hr + 0.16), zm}, {x, sg * (W / 2 + hr + 0.2), zm}, 1.9 * rn,
                             p.n);
                };
                // Only the ends of a series get outside nozzles. A single block is both first and
                // last, so it gets both.
                if (i == 0) outer(xA);
                if (i == S - 1) outer(xB);
                if (i < S - 1) {
                    const double yIn = sg * (W / 2 + 0.6 * hr);
                    const double yOut = sg * (W / 2 + hr + 0.08);
                    cylinder(p.shaft, {xB, yIn, zm}, {xB, yOut, zm}, rn, p.n);
                    // The linking pipe is longer by one radius at each end, so that it covers the
                    // corners where the two short pipes meet it.
                    cylinder(p.shaft, {xB - rn, yOut, zm}, {xANext + rn, yOut, zm}, rn, p.n);
                    cylinder(p.shaft, {xANext, yOut, zm}, {xANext, yIn, zm}, rn, p.n);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Shell and tube

void shellTube(Parts& p, const HXShapes::ShellTube& s) {
    const double L = s.length;
    const double Ro = s.shellD / 2 + s.shellT;
    // Large circles get twice the sides, so that their facets stay less visible than at the
    // resolution of small pipes.
    const int n2 = 2 * p.n;
    cylinder(p.hub, {0, 0, 0}, {L, 0, 0}, Ro, n2);
    // The two end discs are 50 mm thick, which is why the heads below start at -0.05 and L + 0.05.
    cylinder(p.blades, {-0.05, 0, 0}, {0, 0, 0}, 1.12 * Ro, n2);
    cylinder(p.blades, {L, 0, 0}, {L + 0.05, 0, 0}, 1.12 * Ro, n2);
    const double Ls = std::max(0.15, 0.35 * s.shellD);
    dishedHead(p.hub, {-0.05, 0, 0}, {-1, 0, 0}, Ro, Ls, n2);
    dishedHead(p.hub, {L + 0.05, 0, 0}, {1, 0, 0}, Ro, Ls, n2);

    auto nozzle = [&](double x, double sigma, double r) {
        // sigma is +1 for a nozzle pointing up and -1 for one pointing down. The pipe starts at
        // 0.7 Ro, inside the wall.
        cylinder(p.shaft, {x, 0, 0.7 * sigma * Ro}, {x, 0, sigma * (Ro + 0.2)}, 1.15 * r, p.n);
        cylinder(p.shaft, {x, 0, sigma * (Ro + 0.18)}, {x, 0, sigma * (Ro + 0.22)}, 1.9 * r, p.n);
    };
    const double rt = std::max(0.015, s.nozzleTube / 2);
    const double rs = std::max(0.015, s.nozzleShell / 2);
    // Tube-side nozzles sit at the middle of each head's straight part, one up and one down.
    // Shell-side nozzles sit near opposite ends of the shell, at least 0.15 m from the discs.
    nozzle(-0.05 - Ls / 2, +1, rt);
    nozzle(L + 0.05 + Ls / 2, -1, rt);
    nozzle(L - std::max(0.15, 2 * rs), +1, rs);
    nozzle(std::max(0.15, 2 * rs), -1, rs);

    // Saddles rise to -0.55 Ro, where the shell is about 0.835 Ro wide to each side, so their
    // corners at 0.75 Ro are hidden inside it.
    for (double xs : {0.2 * L, 0.8 * L})
        box(p.blades, {xs - 0.06, -0.75 * Ro, -Ro - 0.25}, {xs + 0.06, 0.75 * Ro, -0.55 * Ro});
}

// ---------------------------------------------------------------------------
// Finned-tube bank

void finned(Parts& p, const HXShapes::Finned& s) {
    const double L = s.tubeLength, W = s.width;
    const int R = s.rows, T = s.tubesPerRow;
    // A cooler is raised to 1.4 m to leave room below for the fans, whose lowest point is then at
    // 0.5 m.
    const double zb = s.isCooler ? 1.4 : 0.3;
    const double zt = zb + R * s.pl + 0.1;

    if (R > 0 && T > 0) {
        // Beyond 600 tubes a single box replaces the bank, which limits the mesh size. The product
        // is taken in long long so that it cannot overflow int.
        if (static_cast<long long>(R) * T <= 600) {
            for (int r = 0; r < R; ++r) {
                const double z = zb + 0.05 + (r + 0.5) * s.pl;
                const double shift = r % 2 == 1 ? s.pt / 2 : 0.0;
                for (int t = 0; t < T; ++t) {
                    // Even rows start a quarter pitch from the edge and odd rows three quarters,
                    // which staggers them evenly within the width. At a 60 mm pitch these are 15
                    // and 45 mm.
                    const double y = -W / 2 + (t + 0.25) * s.pt + shift;
                    cylinder(p.blades, {0, y, z}, {L, y, z}, s.finOD / 2, p.tubeSides);
                }
            }
        } else {
            box(p.blades, {0, -W / 2, zb}, {L, W / 2, zt});
        }
    }

    box(p.hub, {-0.25, -W / 2 - 0.05, zb - 0.05}, {0, W / 2 + 0.05, zt + 0.05});
    box(p.hub, {L, -W / 2 - 0.05, zb - 0.05}, {L + 0.25, W / 2 + 0.05, zt + 0.05});
    // The offsets of 2 to 3 mm keep these plates clear of the end boxes, so that neighbouring
    // solids share no coincident faces.
    box(p.hub, {0.003, -W / 2 - 0.08, zb - 0.05}, {L - 0.003, -W / 2 - 0.052, zt + 0.05});
    box(p.hub, {0.003, W / 2 + 0.052, zb - 0.05}, {L - 0.003, W / 2 + 0.08, zt + 0.05});

    cylinder(p.shaft, {-0.125, 0, zt}, {-0.125, 0, zt + 0.3}, 0.04, p.n);
    cylinder(p.shaft, {L + 0.125, 0, zt}, {L + 0.125, 0, zt + 0.3}, 0.04, p.n);

    if (s.isCooler) {
        const int F = std::max(1, s.fans);
        for (int f = 0; f < F; ++f) {
            // Fans stand at the centres of F equal lengths: 12 m with 3 fans gives 2, 6 and 10 m.
            // At least one fan is drawn.
            const double x = (f + 0.5) * L / F;
            cylinder(p.shaft, {x, 0, zb - 0.45}, {x, 0, zb - 0.15}, s.fanD / 2 + 0.03, 2 * p.n);
            cylinder(p.hub, {x, 0, zb - 0.9}, {x, 0, zb - 0.45}, 0.12, p.n);
        }
        for (double x : {0.12, L - 0.12})
            for (double y : {-W / 2, W / 2}) box(p.hub, {x - 0.05, y - 0.05, 0}, {x + 0.05, y + 0.05, zb - 0.06});
    } else {
        // Without fans, the bank is closed by a plate below and one above, each 3 mm clear of the
        // end boxes.
        box(p.hub, {0.003, -W / 2 - 0.05, zb - 0.1}, {L - 0.003, W / 2 + 0.05, zb - 0.053});
        box(p.hub, {0.003, -W / 2 - 0.05, zt + 0.053}, {L - 0.003, W / 2 + 0.05, zt + 0.1});
    }
}

// ---------------------------------------------------------------------------
// Direct-fired heater

void fired(Parts& p, const HXShapes::Fired& s) {
    const double D = s.fireboxD, R = D / 2, H = s.height, d = s.tubeOD;
    const double cw = s.convWidth, cl = s.convLength;
    const int Nr = s.rows;

    const double rl = 0.8 * (R + 0.15);
    for (double deg : {45.0, 135.0, 225.0, 315.0}) {
        const double a = deg * pi / 180;
        const double x = rl * std::cos(a), y = rl * std::sin(a);
        // Posts end at 1.04 m, 10 mm below the floor disc that starts at 1.05.
        box(p.hub, {x - 0.08, y - 0.08, 0}, {x + 0.08, y + 0.08, 1.04});
    }

    cylinder(p.shaft, {0, 0, 0.45}, {0, 0, 1.04}, std::max(0.12, 0.12 * D), p.n);
    cylinder(p.shaft, {0, 0, 0.6}, {0.9 * (R + 0.15), 0, 0.6}, 0.05, p.n);

    cylinder(p.hub, {0, 0, 1.05}, {0, 0, 1.2}, R + 0.15, 2 * p.n);
    cylinder(p.hub, {0, 0, H + 1.2}, {0, 0, H + 1.35}, R + 0.15, 2 * p.n);

    // Casing panels over 270°, open towards +x so the radiant tubes show.
    const int m = p.detail == MeshDetail::display ? 36 : 24;
    for (int k = 0; k < m; ++k) {
        // Panels run from 45° to 315°. In the display mesh each spans 7.5°, less 0.002 rad at both
        // sides, which separates neighbours. In height they stay 2 mm clear of the floor and roof
        // discs.
        const double a0 = k * (1.5 * pi) / m + pi / 4 + 0.002;
        const double a1 = (k + 1) * (1.5 * pi) / m + pi / 4 - 0.002;
        const double Ro = R + 0.15;
        prism(p.hub,
              {{R * std::cos(a0), R * std::sin(a0)},
               {Ro * std::cos(a0), Ro * std::sin(a0)},
               {Ro * std::cos(a1), Ro * std::sin(a1)},
               {R * std::cos(a1), R * std::sin(a1)}},
              {0, 0, 1.202}, {1, 0, 0}, {0, 1, 0}, {0, 0, H - 0.004});
    }

    const double rt = s.tubeCircle / 2;
    for (int b = 0; b < s.tubes; ++b) {
        const double phi = 2 * pi * b / s.tubes;
        const double x = rt * std::cos(phi), y = rt * std::sin(phi);
        // Tubes stop 50 mm short of the floor disc and the roof disc. With zero tubes the loop
        // does not run, so the division by s.tubes is never reached.
        cylinder(p.blades, {x, y, 1.25}, {x, y, H + 1.15}, d / 2, p.tubeSides);
    }

    box(p.hub, {-R, -R, H + 1.351}, {R, R, H + 1.85});

    const double zc0 = H + 1.85;
    // The 0.4 m is split into 0.2 m below the first row and 0.2 m above the last, matching the H +
    // 2.05 used for the rows.
    const double zc1 = zc0 + std::max(0, Nr) * s.rowPitch + 0.4;
    // Walls stand at both ends and on the +y side only, so the -y side stays open and shows the
    // tubes.
    box(p.hub, {-cl / 2 - 0.12, -cw / 2 - 0.05, zc0}, {-cl / 2, cw / 2 + 0.05, zc1});
    box(p.hub, {cl / 2, -cw / 2 - 0.05, zc0}, {cl / 2 + 0.12, cw / 2 + 0.05, zc1});
    box(p.hub, {-cl / 2 + 0.003, cw / 2 + 0.05, zc0}, {cl / 2 - 0.003, cw / 2 + 0.11, zc1});

    // Tubes are spaced at about two diameters: a width of 2.4 m and 0.1 m tubes give 12 per row at
    // a 0.2 m pitch. The minimum of 1 protects the division by Nt.
    const int Nt = std::max(1, roundedCount(cw / (2 * d)));
    // Above 700 tubes the bank is left out entirely, and only its casing is drawn.
    if (Nr > 0 && static_cast<long long>(Nr) * Nt <= 700) {
        const double pitch = cw / Nt;
        for (int r = 0; r < Nr; ++r) {
            const double z = H + 2.05 + (r + 0.5) * s.rowPitch;
            // The first shieldRows rows use the bare tube diameter, the rest the fin diameter. The
            // cap of 0.49 pitch keeps neighbours in a row from touching.
            const double radius = std::min(0.49 * pitch, (r < s.shieldRows ? d : s.finOD) / 2);
            const double shift = r % 2 == 1 ? pitch / 2 : 0.0;
            for (int t = 0; t < Nt; ++t) {
                const double y = -cw / 2 + 0.25 * pitch + t * pitch + shift;
                // A tube of a shifted row can reach the +y wall, which starts at cw/2 + 0.05, and
                // is then skipped. At a 0.2 m pitch and a radius of 0.098 m, the last one would
                // end at cw/2 + 0.048.
                if (y + radius >= cw / 2 + 0.04) continue;
                cylinder(p.blades, {-cl / 2 + 0.004, y, z}, {cl / 2 - 0.004, y, z}, radius, p.tubeSides);
            }
        }
    }

    box(p.hub, {-cl / 2 - 0.12, -cw / 2 - 0.05, zc1 + 0.001}, {cl / 2 + 0.12, cw / 2 + 0.11, zc1 + 0.2});

    // The on-screen stack is shortened so that the heater stays in view.
    const double hs = p.detail == MeshDetail::step ? s.stackH : std::min(0.6 * zc1, s.stackH);
    cylinder(p.shaft, {0, 0, zc1 + 0.201}, {0, 0, zc1 + 0.2 + hs}, std::max(0.1, s.stackD / 2), p.n);
}

} // namespace

RotorMesh mesh(const HXDesign& design, MeshDetail detail) {
    Parts parts(detail);
    std::visit(
        [&](const auto& shape) {
            using T = std::decay_t<decltype(shape)>;
            // The final else accepts only the fired shape, so an alternative added to the variant
            // needs its own branch here.
            if constexpr (std::is_same_v<T, HXShapes::PCHE>) pche(parts, shape);
            else if constexpr (std::is_same_v<T, HXShapes::ShellTube>) shellTube(parts, shape);
            else if constexpr (std::is_same_v<T, HXShapes::Finned>) finned(parts, shape);
            else fired(parts, shape);
        },
        design.shape);
    return parts.finish();
}

std::string stepFileName(HXRole role) {
    std::string name(rawValue(role));
    // Spaces become hyphens, so "Primary heater" gives "Primary-heater.step".
    std::replace(name.begin(), name.end(), ' ', '-');
    return name + ".step";
}

std::string stepText(const HXDesign& design, std::optional<std::string> timeStamp) {
    // STEP detail uses fewer sides per circle than the display, 24 against 40 and 8 against 12 for
    // tubes, and the full stack height.
    const RotorMesh m = mesh(design, MeshDetail::step);
    return StepWriter::write(m, "Brenmoor Kelvara " + std::string(rawValue(design.duty.role)),
                             stepFileName(design.duty.role), "Brenmoor LLC", std::move(timeStamp));
}

} // namespace HXModelBuilder
