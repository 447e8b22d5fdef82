/*
 * Builds a structured grid of points for the passage between two neighbouring blades. The work is
 * done in a streamwise coordinate m and an angle θ, in which flow angles keep their true size for
 * axial and radial rows alike, and only the last step maps to x and y. The camber table gives
 * chord and thickness, these give the lower and upper θ limits at each streamwise station, and the
 * pitchwise distribution fills the space between. Two bisection helpers choose the stretching so
 * that cells meet a wanted size at the walls and at the blade edges.
 */
#include "CFD/PassageMesher.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
constexpr int tableSteps = 400;

// Radius at a conformal streamwise coordinate.
double radiusAt(const CFDRow& row, double m) {
    // For radial rows m is ln r or −ln r, so m grows along the flow whether the radius rises or
    // falls. For example, r = 0.5 in a centripetal row has m = 0.693.
    switch (row.layout) {
    case CFDLayout::axial: return row.rMean;
    case CFDLayout::centrifugal: return std::exp(m);
    case CFDLayout::centripetal: return std::exp(-m);
    }
    return row.rMean;
}

// Camber line in conformal coordinates: the blade angle turns from β₁ to β₂ by
// a cubic with zero slope at both ends; θ follows from dθ/dm′ = tan β.
struct Camber {
    std::array<double, tableSteps + 1> beta{};
    std::array<double, tableSteps + 1> theta{};

    Camber(double beta1, double beta2, double dm) {
        for (int i = 0; i <= tableSteps; ++i) {
            const double s = static_cast<double>(i) / tableSteps;
            // The blend is 0 at s = 0, 0.156 at s = 0.25, 0.5 at mid-chord and 1 at s = 1.
            beta[i] = beta1 + (beta2 - beta1) * s * s * (3.0 - 2.0 * s);
        }
        // θ is measured from the leading edge, and the trapezoidal rule carries it on from there.
        theta[0] = 0.0;
        for (int i = 1; i <= tableSteps; ++i)
            theta[i] = theta[i - 1] + 0.5 * (std::tan(beta[i - 1]) + std::tan(beta[i])) * dm / tableSteps;
    }

    struct Point {
        double theta;
        double beta;
    };

    Point at(double s) const {
        const double t = tableSteps * std::clamp(s, 0.0, 1.0);
        // Capping k keeps k + 1 inside the table: s = 1 gives k = 399 and w = 1, which is exactly
        // the last entry.
        const int k = std::min(tableSteps - 1, static_cast<int>(std::floor(t)));
        const double w = t - k;
        return {theta[k] + (theta[k + 1] - theta[k]) * w, beta[k] + (beta[k + 1] - beta[k]) * w};
    }
};

// NACA four-digit thickness with a closed trailing edge, scaled to 1 at the
// thickest point (Abbott & von Doenhoff, Theory of Wing Sections, 1959).
double thicknessShape(double x) {
    // The coefficients sum to zero at x = 1, which closes the trailing edge, and the polynomial is
    // about 0.1 at x = 0.3, hence the division.
    const double x2 = x * x;
    return (0.2969 * std::sqrt(x) - 0.126 * x - 0.3516 * x2 + 0.2843 * x2 * x - 0.1036 * x2 * x2) / 0.1;
}

} // namespace

namespace PassageMesher {

// Returns n + 1 values from 0 to 1, packed symmetrically towards both ends, with a first step of f
// where the range of c allows it. An f above the uniform step 1/n ends at the smallest c, which is
// nearly uniform.
std::vector<double> clusteredSpacing(int n, double f) {
    n = std::max(n, 1);
    auto value = [n](int k, double c) {
        // The ends are returned exactly, so the outer grid lines lie on the passage boundaries
        // without rounding.
        if (k == 0) return 0.0;
        if (k == n) return 1.0;
        return 0.5 * (1.0 + std::tanh((2.0 * k / n - 1.0) * c) / std::tanh(c));
    };
    double lo = 0.01, hi = 12.0;
    for (int step = 0; step < 60; ++step) {
        const double c = 0.5 * (lo + hi);
        // A larger c makes the first step smaller, so a step that is still too wide moves the
        // lower bound up.
        if (f < value(1, c))
            lo = c;
        else
            hi = c;
    }
    const double c = 0.5 * (lo + hi);
    std::vector<double> eta(static_cast<size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) eta[static_cast<size_t>(k)] = value(k, c);
    return eta;
}

// Returns n + 1 values from 0 to 1 whose steps shrink by the factor q, so that the last step is f.
// With n = 3 and q = 1.25 the steps 1, 0.8 and 0.64 give 0, 0.41, 0.74 and 1. The ratio stays
// between 1 and 1.6, so an f of 1/n or more gives equal steps.
std::vector<double> geometricSpacing(int n, double f) {
    n = std::max(n, 1);
    auto values = [n](double q) {
        std::vector<double> v(static_cast<size_t>(n) + 1, 0.0);
        double step = 1.0, sum = 0.0;
        for (int k = 1; k <= n; ++k) {
            sum += step;
            v[static_cast<size_t>(k)] = sum;
            step /= q;
        }
        for (double& x : v) x /= sum;
        return v;
    };
    auto lastSpacing = [n](double q) {
        // q^−(n−1) over the sum of q^0 … q^−(n−1)
        double step = 1.0, sum = 0.0, last = 1.0;
        for (int k = 0; k < n; ++k) {
            sum += step;
            last = step;
            step /= q;
        }
        return last / sum;
    };
    double lo = 1.0, hi = 1.6;
    for (int step = 0; step < 60; ++step) {
        const double q = 0.5 * (lo + hi);
        if (f < lastSpacing(q))
            lo = q;
        else
            hi = q;
    }
    return values(0.5 * (lo + hi));
}

double outletRadius(const CFDRow& row) {
    if (row.layout == CFDLayout::axial) return row.rMean;
    const double dm = row.mPrimeTE() - row.mPrimeLE();
    // The factor 0.5 must match the downstream length that mesh uses for radial rows, or this
    // radius would differ from the one stored in the mesh. The 0.45 in inletRadius is tied to the
    // upstream length in the same way.
    return radiusAt(row, row.mPrimeTE() + 0.5 * dm);
}

double inletRadius(const CFDRow& row) {
    if (row.layout == CFDLayout::axial) return row.rMean;
    const double dm = row.mPrimeTE() - row.mPrimeLE();
    return radiusAt(row, row.mPrimeLE() - 0.45 * dm);
}

PassageMesh mesh(const CFDRow& row, const Resolution& r, double firstCell) {
    return mesh(row, r.upstream, r.blade, r.downstream, r.across, firstCell);
}

PassageMesh mesh(const CFDRow& row, int upstream, int blade, int downstream, int across, double firstCell) {
    // At least one cell per section keeps the divisions by the counts and the reads of xb[1] and
    // eta[1] valid.
    upstream = std::max(upstream, 1);
    blade = std::max(blade, 1);
    downstream = std::max(downstream, 1);
    across = std::max(across, 1);

    // 1. Row constants
    const double mLE = row.mPrimeLE();
    const double mTE = row.mPrimeTE();
    const double dm = mTE - mLE;
    const double beta1 = row.metalIn * pi / 180.0;
    const double beta2 = row.bladeExitAngle() * pi / 180.0;
    const double pitch = 2.0 * pi / row.count;
    const bool axial = row.layout == CFDLayout::axial;

    // 2. Camber line, 3. chord and thickness
    const Camber camber(beta1, beta2, dm);
    double chord = 0;
    for (int j = 1; j <= tableSteps; ++j) {
        const double s = static_cast<double>(j) / tableSteps;
        // Sums the true length along the camber line, r dm / cos β. The floor of 0.05 limits the
        // contribution of angles beyond about 87 degrees.
        chord += radiusAt(row, mLE + dm * s) * (dm / tableSteps) / std::max(std::cos(camber.at(s).beta), 0.05);
    }
    const double tMax = chord * row.thicknessRatio;

    // 4. Streamwise distribution
    std::vector<double> xb(static_cast<size_t>(blade) + 1);
    // Cosine spacing packs stations at both blade edges: four cells give 0, 0.146, 0.5, 0.854 and
    // 1.
    for (int k = 0; k <= blade; ++k) xb[static_cast<size_t>(k)] = (1.0 - std::cos(pi * k / blade)) / 2.0;
    const double s1 = xb[1] * dm;
    const double Lu = axial ? std::max(0.7 * dm, 0.5 * pitch * std::cos(beta1)) : 0.45 * dm;
    const double Ld = axial ? std::max(dm, 0.6 * pitch) : 0.5 * dm;

    PassageMesh out;
    out.ni = upstream + blade + downstream + 1;
    out.nj = across + 1;
    out.iLE = upstream;
    out.iTE = upstream + blade;
    out.layout = row.layout;
    std::vector<double> m;
    m.reserve(static_cast<size_t>(out.ni));
    // Asking for a last step of s1 makes the cell before the leading edge as long as the first one
    // on the blade, within the limits of the stretching. The loop stops short of the leading edge,
    // which the blade loop adds.
    const auto g = geometricSpacing(upstream, s1 / Lu);
    for (int k = 0; k < upstream; ++k) m.push_back(mLE - Lu + g[static_cast<size_t>(k)] * Lu);
    for (int k = 0; k < blade; ++k) m.push_back(mLE + xb[static_cast<size_t>(k)] * dm);
    const auto h = geometricSpacing(downstream, s1 / Ld);
    // Reads the spacing backwards so that the short step lies at the trailing edge. The first pass
    // adds the trailing edge itself, which the blade loop left out.
    for (int k = downstream; k >= 0; --k) m.push_back(mTE + (1.0 - h[static_cast<size_t>(k)]) * Ld);

    // 5. Passage boundaries
    const double thetaTE = camber.theta[tableSteps];
    std::vector<double> lo(static_cast<size_t>(out.ni)), hi(static_cast<size_t>(out.ni));
    for (int i = 0; i < out.ni; ++i) {
        const double mi = m[static_cast<size_t>(i)];
        double tlo, thi;
        if (i <= out.iLE) {
            // Outside the blade the two limits are straight lines at the blade angle, exactly one
            // pitch apart, so they can serve as a periodic pair.
            tlo = (mi - mLE) * std::tan(beta1);
            thi = tlo + pitch;
        } else if (i >= out.iTE) {
            tlo = thetaTE + (mi - mTE) * std::tan(beta2);
            thi = tlo + pitch;
        } else {
            const double s = (mi - mLE) / dm;
            const auto c = camber.at(s);
            const double x = std::clamp(s, 0.0, 1.0);
            // Half the thickness, taken normal to the camber line, becomes an angle by dividing by
            // cos β and the radius. The lower limit moves up and the upper one down by it, so the
            // gap narrows by twice tau.
            const double tau = std::max(thicknessShape(x), 0.0) * (tMax / 2.0) /
                               (std::max(std::cos(c.beta), 0.05) * radiusAt(row, mi));
            tlo = c.theta + tau;
            thi = c.theta + pitch - tau;
        }
        lo[static_cast<size_t>(i)] = tlo;
        hi[static_cast<size_t>(i)] = thi;
    }

    // 6. Pitchwise distribution, sized on the normal width at mid-chord
    const int im = (out.iLE + out.iTE) / 2;
    const double width = (hi[static_cast<size_t>(im)] - lo[static_cast<size_t>(im)]) *
                         radiusAt(row, m[static_cast<size_t>(im)]);
    const double normalWidth = width * std::cos(camber.at(0.5).beta);
    // The wall cell is passed on as a fraction of the normal width: 0.00001 in a width of 0.02
    // gives 0.0005. The small floor guards against a zero or negative width.
    const double f = std::clamp(firstCell / std::max(normalWidth, 1e-9), 1e-5, 0.2);
    const auto eta = clusteredSpacing(across, f);

    // 7. Points
    const size_t n = static_cast<size_t>(out.ni) * static_cast<size_t>(out.nj);
    out.x.resize(n);
    out.y.resize(n);
    for (int j = 0; j < out.nj; ++j) {
        const double e = eta[static_cast<size_t>(j)];
        for (int i = 0; i < out.ni; ++i) {
            const size_t p = static_cast<size_t>(out.index(i, j));
            const double theta = lo[static_cast<size_t>(i)] + (hi[static_cast<size_t>(i)] - lo[static_cast<size_t>(i)]) * e;
            const double mi = m[static_cast<size_t>(i)];
            switch (row.layout) {
            case CFDLayout::axial:
                out.x[p] = mi * row.rMean;
                out.y[p] = theta * row.rMean;
                break;
            case CFDLayout::centrifugal: {
                const double r = std::exp(mi);
                out.x[p] = r * std::cos(theta);
                out.y[p] = r * std::sin(theta);
                break;
            }
            case CFDLayout::centripetal: {
                const double r = std::exp(-mi);
                out.x[p] = r * std::cos(theta);
                // The radius falls as m grows here, which would turn the cells over. The minus
                // sign mirrors them back to the same orientation as in the other layouts.
                out.y[p] = -r * std::sin(theta);
                break;
            }
            }
        }
    }

    // 8. Results
    out.firstCell = eta[1] * normalWidth;
    // A length for axial rows, where neighbouring passages are shifted along y, but an angle in
    // radians for radial rows, where they are rotated.
    out.pitchAngle = axial ? pitch * row.rMean : pitch;
    out.trailingRadius = radiusAt(row, mTE);
    out.outletRadius = radiusAt(row, m.back());
    out.inletRadius = radiusAt(row, m.front());
    return out;
}

} // namespace PassageMesher
