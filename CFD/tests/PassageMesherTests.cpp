// The structured passage grid: sizes per resolution, the two spacing rules,
// the periodic boundaries one pitch apart, blade edges of zero thickness, the
// centripetal mirror, the first-cell clamp and grids without folded cells.
#include "CFD/PassageMesher.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "support/Designs.hpp"

namespace {

constexpr double pi = std::numbers::pi;

struct Size {
    const char* name;
    PassageMesher::Resolution resolution;
    int ni, nj, points, cells, iLE, iTE;
};

const Size sizes[] = {
    {"normal", PassageMesher::Resolution{}, 125, 45, 5625, 5456, 24, 88},
    {"coarse", PassageMesher::Resolution::coarse(), 77, 29, 2233, 2128, 14, 54},
    {"fine", PassageMesher::Resolution::fine(), 177, 65, 11505, 11264, 32, 128},
};

// Angle of a point in the passage plane: θ for centrifugal grids, −θ mirrored
// back for centripetal ones, y/rMean for axial ones.
double angleOf(const PassageMesh& m, const CFDRow& row, int p) {
    const double x = m.x[static_cast<size_t>(p)], y = m.y[static_cast<size_t>(p)];
    switch (m.layout) {
    case CFDLayout::axial: return y / row.rMean;
    case CFDLayout::centrifugal: return std::atan2(y, x);
    case CFDLayout::centripetal: return std::atan2(-y, x);
    }
    return 0;
}

} // namespace

TEST(PassageMesher, SizesOfTheResolutions) {
    EXPECT_EQ(PassageMesher::Resolution::coarse(), (PassageMesher::Resolution{14, 40, 22, 28, 50.0}));
    EXPECT_EQ(PassageMesher::Resolution::fine(), (PassageMesher::Resolution{32, 96, 48, 64, 50.0}));
    for (const CFDRow& row : TestDesigns::exampleRows()) {
        for (const Size& s : sizes) {
            const PassageMesh m = PassageMesher::mesh(row, s.resolution, 1e-5);
            SCOPED_TRACE(row.name + " " + s.name);
            EXPECT_EQ(m.ni, s.ni);
            EXPECT_EQ(m.nj, s.nj);
            EXPECT_EQ(m.pointCount(), s.points);
            EXPECT_EQ(m.cellCount(), s.cells);
            EXPECT_EQ(m.iLE, s.iLE);
            EXPECT_EQ(m.iTE, s.iTE);
            EXPECT_EQ(m.x.size(), static_cast<size_t>(s.points));
            EXPECT_EQ(m.y.size(), static_cast<size_t>(s.points));
            EXPECT_EQ(m.layout, row.layout);
        }
    }
}

TEST(PassageMesher, CountsBelowOneMeshAsOne) {
    const CFDRow row = TestDesigns::exampleRows().front();
    const PassageMesh m = PassageMesher::mesh(row, 0, -3, 0, 0, 1e-4);
    EXPECT_EQ(m.ni, 4);
    EXPECT_EQ(m.nj, 2);
    EXPECT_EQ(m.iLE, 1);
    EXPECT_EQ(m.iTE, 2);
    for (double v : m.x) EXPECT_TRUE(std::isfinite(v));
}

TEST(PassageMesher, ClusteredSpacing) {
    for (int n : {1, 2, 28, 44, 64}) {
        for (double f : {1e-5, 1e-3, 0.01, 0.2}) {
            const auto eta = PassageMesher::clusteredSpacing(n, f);
            ASSERT_EQ(eta.size(), static_cast<size_t>(n) + 1);
            EXPECT_EQ(eta.front(), 0.0);
            EXPECT_EQ(eta.back(), 1.0);
            for (int k = 0; k < n; ++k) EXPECT_LT(eta[static_cast<size_t>(k)], eta[static_cast<size_t>(k) + 1]);
            // Symmetric about the middle.
            for (int k = 0; k <= n; ++k)
                EXPECT_NEAR(eta[static_cast<size_t>(k)] + eta[static_cast<size_t>(n - k)], 1.0, 1e-12);
        }
    }
    // A reachable spacing is met; one at or above the uniform spacing leaves the
    // stretching at its lower end, so the cells are nearly uniform.
    EXPECT_NEAR(PassageMesher::clusteredSpacing(44, 1e-3)[1], 1e-3, 1e-9);
    const auto uniform = PassageMesher::clusteredSpacing(44, 0.2);
    for (int k = 0; k < 44; ++k) EXPECT_NEAR(uniform[static_cast<size_t>(k) + 1] - uniform[static_cast<size_t>(k)], 1.0 / 44, 1e-5);
}

TEST(PassageMesher, GeometricSpacing) {
    struct Case {
        int n;
        double f;
        double ratio; // expected cell ratio
    } cases[] = {{10, 0.5, 1.0}, {10, 0.1, 1.0}, {10, 1e-9, 1.6}, {24, 0.03, 0}};
    for (const auto& c : cases) {
        const auto g = PassageMesher::geometricSpacing(c.n, c.f);
        ASSERT_EQ(g.size(), static_cast<size_t>(c.n) + 1);
        EXPECT_EQ(g.front(), 0.0);
        EXPECT_EQ(g.back(), 1.0);
        const double first = g[1] - g[0];
        const double second = g[2] - g[1];
        const double lastSpacing = g[static_cast<size_t>(c.n)] - g[static_cast<size_t>(c.n) - 1];
        if (c.ratio > 0) {
            EXPECT_NEAR(first / second, c.ratio, 1e-9);
        } else {
            EXPECT_NEAR(lastSpacing, c.f, 1e-9); // reachable: met exactly
            EXPECT_GT(first / second, 1.0);
        }
        for (int k = 1; k < c.n; ++k) // cells shrink towards 1
            EXPECT_LE(g[static_cast<size_t>(k) + 1] - g[static_cast<size_t>(k)],
                      g[static_cast<size_t>(k)] - g[static_cast<size_t>(k) - 1] + 1e-15);
    }
}

// Lower and upper boundaries are one pitch apart ahead of and behind the blade
// (the periodic pairs) and at both edges (zero thickness), and the η ends put
// them exactly on the walls.
TEST(PassageMesher, PeriodicBoundariesAndBladeEdges) {
    for (const CFDRow& row : TestDesigns::exampleRows()) {
        SCOPED_TRACE(row.name + " " + std::string(rawValue(row.layout)));
        const PassageMesh m = PassageMesher::mesh(row, PassageMesher::Resolution{}, 2e-5);
        const int top = m.nj - 1;
        const double P = 2 * pi / row.count;
        if (row.layout == CFDLayout::axial)
            EXPECT_NEAR(m.pitchAngle, P * row.rMean, 1e-15);
        else
            EXPECT_DOUBLE_EQ(m.pitchAngle, P);
        for (int i = 0; i < m.ni; ++i) {
            if (i > m.iLE && i < m.iTE) continue;
            const int lo = m.index(i, 0), hi = m.index(i, top);
            if (row.layout == CFDLayout::axial) {
                EXPECT_NEAR(m.x[static_cast<size_t>(hi)], m.x[static_cast<size_t>(lo)], 1e-12);
                EXPECT_NEAR(m.y[static_cast<size_t>(hi)] - m.y[static_cast<size_t>(lo)], P * row.rMean, 1e-12);
            } else {
                EXPECT_NEAR(std::hypot(m.x[static_cast<size_t>(hi)], m.y[static_cast<size_t>(hi)]),
                            std::hypot(m.x[static_cast<size_t>(lo)], m.y[static_cast<size_t>(lo)]), 1e-12);
                double d = angleOf(m, row, hi) - angleOf(m, row, lo);
                d = std::remainder(d, 2 * pi);
                EXPECT_NEAR(d, P, 1e-12) << i;
            }
        }
        // Inside the blade block the passage is narrower than one pitch.
        const int mid = (m.iLE + m.iTE) / 2;
        const double inner = std::remainder(angleOf(m, row, m.index(mid, top)) - angleOf(m, row, m.index(mid, 0)), 2 * pi);
        EXPECT_LT(inner, P);
        EXPECT_GT(inner, 0.3 * P);
        // Radii at the boundaries of the grid.
        if (row.layout == CFDLayout::axial) {
            EXPECT_EQ(m.inletRadius, row.rMean);
            EXPECT_EQ(m.outletRadius, row.rMean);
        } else {
            EXPECT_NEAR(m.trailingRadius, row.rTE, 1e-12);
            EXPECT_NEAR(std::hypot(m.x[0], m.y[0]), m.inletRadius, 1e-12);
            const size_t outlet = static_cast<size_t>(m.index(m.ni - 1, 0));
            EXPECT_NEAR(std::hypot(m.x[outlet], m.y[outlet]), m.outletRadius, 1e-12);
            EXPECT_NEAR(PassageMesher::outletRadius(row), m.outletRadius, 1e-15);
            // Half the blade's logarithmic length behind the trailing edge, 0.45 ahead of the leading edge.
            EXPECT_NEAR(std::fabs(std::log(m.outletRadius / row.rTE)), 0.5 * std::fabs(std::log(row.rTE / row.rLE)), 1e-12);
            EXPECT_NEAR(std::fabs(std::log(m.inletRadius / row.rLE)), 0.45 * std::fabs(std::log(row.rTE / row.rLE)), 1e-12);
        }
    }
}

// The centripetal grid is written as y = −r sin θ: mirrored back, the inlet
// block follows the inlet metal angle, dθ/dm′ = tan β₁ with m′ = −ln r.
TEST(PassageMesher, CentripetalMirror) {
    CFDRow row = TestDesigns::exampleRows().front();
    ASSERT_EQ(row.layout, CFDLayout::centripetal);
    row.metalIn = 20;
    const PassageMesh m = PassageMesher::mesh(row, PassageMesher::Resolution{}, 1e-5);
    for (int i = 0; i <= m.iLE; ++i) {
        const size_t p = static_cast<size_t>(m.index(i, 0));
        const double mPrime = -std::log(std::hypot(m.x[p], m.y[p]));
        EXPECT_NEAR(std::atan2(-m.y[p], m.x[p]), (mPrime - row.mPrimeLE()) * std::tan(20 * pi / 180), 1e-12);
    }
    // A centrifugal row of the same logarithmic length and angles has the same
    // θ at its inlet, written unmirrored: the y of opposite sign.
    CFDRow out = row;
    out.layout = CFDLayout::centrifugal;
    std::swap(out.rLE, out.rTE);
    const PassageMesh c = PassageMesher::mesh(out, PassageMesher::Resolution{}, 1e-5);
    EXPECT_NEAR(std::atan2(c.y[0], c.x[0]), std::atan2(-m.y[0], m.x[0]), 1e-12);
    EXPECT_LT(c.y[0], 0.0);
    EXPECT_GT(m.y[0], 0.0);
}

TEST(PassageMesher, FirstCellClampAndExitAngleLimit) {
    const CFDRow row = TestDesigns::exampleRows()[1];
    auto cell = [&](double wanted) { return PassageMesher::mesh(row, PassageMesher::Resolution{}, wanted).firstCell; };
    // Below 1e-5 and above 0.2 of the normal width the wanted height has no effect.
    EXPECT_EQ(cell(1e-14), cell(1e-12));
    EXPECT_EQ(cell(1.0), cell(10.0));
    EXPECT_GT(cell(1.0), 100 * cell(1e-12));
    const double w = cell(1.0) * 44; // nearly uniform at the upper end
    EXPECT_NEAR(cell(1e-12) / w, 1e-5, 1e-7);
    // A reachable wanted height is what the grid gets.
    EXPECT_NEAR(cell(1e-3 * w), 1e-3 * w, 1e-6 * w);

    CFDRow steep = row;
    steep.metalOut = 85;
    steep.exitCorrection = 0;
    CFDRow limit = row;
    limit.metalOut = 82;
    limit.exitCorrection = 0;
    EXPECT_EQ(PassageMesher::mesh(steep, PassageMesher::Resolution{}, 1e-5),
              PassageMesher::mesh(limit, PassageMesher::Resolution{}, 1e-5));
}

// Every cell of every example row is a convex quadrilateral of one
// orientation at every resolution: no folded or inverted cell.
TEST(PassageMesher, NoFoldedCells) {
    for (const CFDRow& row : TestDesigns::exampleRows()) {
        for (const Size& s : sizes) {
            for (double wanted : {1e-6, 1e-4}) {
                const PassageMesh m = PassageMesher::mesh(row, s.resolution, wanted);
                int positive = 0, negative = 0;
                for (int j = 0; j + 1 < m.nj; ++j)
                    for (int i = 0; i + 1 < m.ni; ++i) {
                        const int q[4] = {m.index(i, j), m.index(i + 1, j), m.index(i + 1, j + 1), m.index(i, j + 1)};
                        for (int k = 0; k < 4; ++k) {
                            const size_t a = static_cast<size_t>(q[(k + 3) % 4]), b = static_cast<size_t>(q[k]),
                                         c = static_cast<size_t>(q[(k + 1) % 4]);
                            const double cross = (m.x[b] - m.x[a]) * (m.y[c] - m.y[b]) - (m.y[b] - m.y[a]) * (m.x[c] - m.x[b]);
                            (cross > 0 ? positive : negative) += 1;
                        }
                    }
                EXPECT_TRUE(positive == 0 || negative == 0)
                    << row.name << " " << s.name << ": " << positive << " / " << negative;
            }
        }
    }
}
