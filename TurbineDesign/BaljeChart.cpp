#include "TurbineDesign/BaljeChart.hpp"

#include <cmath>

namespace BaljeChart {

const std::vector<Point>& optimumLine() {
    static const std::vector<Point> line = [] {
        std::vector<Point> pts;
        // One rounding per exponent (fused multiply-add), so the count does
        // not depend on accumulated steps: x_44 lies just above 0.6.
        for (int i = 0;; ++i) {
            const double x = std::fma(static_cast<double>(i), 0.05, -1.6);
            if (!(x < 0.6)) break;
            const double Ns = std::pow(10.0, x);
            const double g = std::log10(2.0 * Ns);
            double nu = g <= 0 ? 0.7 + 0.22 * g : 0.7;
            if (nu < 0.35) nu = 0.35;
            // Ns·Ds = 2√2 times the velocity ratio U/c0s.
            pts.push_back({Ns, 2.8284271247461903 * nu / Ns});
        }
        return pts;
    }();
    return line;
}

const std::vector<Region>& regions() {
    static const std::vector<Region> list{
        {"Partial-admission impulse / bucket", {0.02, 0.25}, {8, 60}},
        {"Radial inflow", {0.25, 1.0}, {2.2, 8}},
        {"Radial outflow (per stage)", {0.3, 1.5}, {1.8, 7}},
        {"Axial (per stage)", {0.5, 3.0}, {1.0, 4.0}},
    };
    return list;
}

} // namespace BaljeChart

namespace TurbineDesigner {

double chartEfficiency(TurbineKind kind, double Ns) {
    double eta = 0;
    double floor = 0.3;
    // A NaN Ns takes the lower bound here, like max(bound, Ns) with the bound
    // first; whatever the curve gives, the floor below catches a NaN.
    auto atLeast = [](double x, double lo) { return x > lo ? x : lo; };
    switch (kind) {
    case TurbineKind::radialInflow: {
        const double x = Ns - 0.55;
        eta = 0.87 - 1.07 * x * x - 0.5 * x * x * x;
        break;
    }
    case TurbineKind::axial: {
        const double l = std::log(atLeast(Ns, 0.001));
        eta = 0.88 - 0.1 * l * l;
        break;
    }
    case TurbineKind::radialOutflow: {
        const double l = std::log(atLeast(Ns, 0.001) / 0.8);
        eta = 0.85 - 0.1 * l * l;
        break;
    }
    case TurbineKind::bucket: {
        const double l = std::log10(atLeast(Ns, 0.0001) / 0.12);
        eta = 0.74 - 0.45 * l * l;
        floor = 0.2;
        break;
    }
    }
    if (std::isnan(eta)) return floor;
    return eta > floor ? eta : floor;
}

} // namespace TurbineDesigner
