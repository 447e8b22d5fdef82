// Relief-area and control-valve sizing equations, free of any CO2 state call
// so that they can be checked on their own.
#include <algorithm>
#include <cmath>

#include "PlantDesign/RunParameterDesign.hpp"

namespace RunParameterDesign {
namespace {

constexpr double molarMassCO2 = 44.0098; // kg/kmol
constexpr double dischargeCoefficient = 0.975;
constexpr double pressureDropRatioFactor = 0.70; // xT, IEC 60534-2-1
constexpr double gasConstantN6 = 2.73;           // kg/h, kPa, kg/m3
constexpr double liquidConstantN1 = 0.0865;      // m3/h, kPa
constexpr double waterDensity = 999.1;           // reference, kg/m3
constexpr double designTravel = 0.7;             // design flow at about 70 % travel

bool finitePositive(double x) { return std::isfinite(x) && x > 0; }

} // namespace

double criticalFlowArea(double W, double Pr, double Tr, double k, double Z) {
    if (std::isnan(k)) return 0;
    k = std::clamp(k, 1.001, 3.0);
    // API 520 Part I, critical flow of a gas: C from k, area in mm² with W in
    // kg/h and Pr in kPa, backpressure and combination factors 1.
    const double C = 0.03948 * std::sqrt(k * std::pow(2 / (k + 1), (k + 1) / (k - 1)));
    const double areaMM2 = (W * 3600) / (C * dischargeCoefficient * Pr / 1000) *
                           std::sqrt(Tr * Z / molarMassCO2);
    const double area = areaMM2 * 1e-6;
    return std::isfinite(area) && area > 0 ? area : 0;
}

ValveSizing gasValveSizing(double W, double P1, double dp, double rho, double k) {
    if (!finitePositive(dp) || !finitePositive(P1) || !finitePositive(rho) || !finitePositive(k))
        return {0, 0, false};
    const double Fk = k / 1.4;
    const double x = dp / P1;
    const double xChoked = Fk * pressureDropRatioFactor;
    const bool choked = xChoked <= x;
    const double xs = std::min(x, xChoked);
    const double Y = std::max(0.667, 1 - xs / (3 * xChoked));
    const double cv = (W * 3600) / (gasConstantN6 * Y * std::sqrt(xs * P1 / 1000 * rho));
    if (!std::isfinite(cv)) return {0, 0, choked};
    return {cv, cv / designTravel, choked};
}

double gasValveFlow(double cv, double P1, double dp, double rho, double k) {
    if (!finitePositive(cv) || !finitePositive(dp) || !finitePositive(P1) || !finitePositive(rho) ||
        !finitePositive(k))
        return 0;
    const double Fk = k / 1.4;
    const double xChoked = Fk * pressureDropRatioFactor;
    const double xs = std::min(dp / P1, xChoked);
    const double Y = std::max(0.667, 1 - xs / (3 * xChoked));
    const double W = cv * gasConstantN6 * Y * std::sqrt(xs * P1 / 1000 * rho) / 3600;
    return std::isfinite(W) ? W : 0;
}

ValveSizing liquidValveSizing(double W, double rho, double dp) {
    if (!finitePositive(dp) || !finitePositive(rho)) return {0, 0, false};
    const double Q = W / rho * 3600; // m3/h
    const double cv = Q / liquidConstantN1 * std::sqrt((rho / waterDensity) / (dp / 1000));
    if (!std::isfinite(cv)) return {0, 0, false};
    return {cv, cv / designTravel, false};
}

} // namespace RunParameterDesign
