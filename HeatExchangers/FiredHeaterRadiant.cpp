// The radiant section of the direct-fired heater: firebox geometry, gas
// emissivity and the radiant balance at a trial bridgewall temperature.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/FiredHeaterCorrelations.hpp"
#include "HeatExchangers/FiredHeaterDesigner.hpp"

namespace FiredHeaterDesigner {

namespace {

constexpr double pi = std::numbers::pi;
// Convective coefficient of the flue on the radiant tubes, W/(m²·K).
constexpr double fireboxConvection = 10;

} // namespace

double interpolate(std::span<const double> xs, std::span<const double> ys, double x) {
    if (xs.empty()) return 0;
    if (x <= xs[0]) return ys[0];
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        if (xs[i + 1] >= x) return ys[i] + (x - xs[i]) * (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
    }
    return ys[xs.size() - 1];
}

FireboxGeometry firebox(const HXSettings& settings, double A) {
    const double d_o = settings.radiantTubeOD;
    const double r_p = settings.radiantPitchRatio;
    const double r_h = settings.fireboxHeightToDiameter;
    const double s = r_p * d_o;
    FireboxGeometry g;
    // N tubes of length r_h·D_c on a circle D_c = N·s/π give the area A.
    g.tubes = std::sqrt(A / (d_o * r_h * s));
    g.tubeCircle = g.tubes * s / pi;
    g.height = r_h * g.tubeCircle;
    g.diameter = g.tubeCircle + 3 * d_o;
    g.coldPlane = interpolate(absorptionPitchRatio, absorptionFactor, r_p) * g.tubes * s * g.height;
    const double enclosure = 2 * (pi * g.diameter * g.diameter / 4) + pi * g.diameter * g.height;
    g.refractory = std::max(0.1, enclosure - g.coldPlane);
    g.area = A;
    // Mean beam length of the whole enclosure, 3.6·V/A (Hottel).
    g.beamLength = 3.6 * (pi * g.diameter * g.diameter * g.height / 4) / enclosure;
    return g;
}

double gasEmissivity(const Combustion& combustion, double T, double L) {
    const auto x = combustion.flueMoleFractions();
    // Partial pressures in atm at atmospheric pressure.
    return 1 - std::exp(-0.45 * std::pow(1300 / T, 0.6) * (x[0] + x[1]) * L);
}

RadiantBalance radiantBalance(double T, double m_g, double h_f, double Q, double m_c, double p, double R,
                              const Combustion& combustion, const HXStream& cold, const HXSettings& settings) {
    const double q_t = settings.radiantFlux;
    RadiantBalance b;
    b.radiantDuty = std::min(Q, (h_f - combustion.flueEnthalpy(T)) * m_g);
    b.hRadiantIn = cold.hOut - b.radiantDuty / m_c;
    try {
        b.TRadiantIn = CO2::statePH(p, b.hRadiantIn).T;
    } catch (const CO2Error&) {
        RadiantBalance failed;
        failed.failed = true;
        return failed;
    }
    const double A = std::max(0.5, b.radiantDuty / q_t);
    b.geometry = firebox(settings, A);
    const double T_t = (cold.TOut + b.TRadiantIn) / 2 + q_t * R;
    const double eps = std::clamp(gasEmissivity(combustion, T, b.geometry.beamLength), 0.05, 0.95);
    b.emissivity = eps;
    // Gray gas, cold plane a and re-radiating refractory A_R (Hottel's
    // total exchange area of a single-zone furnace).
    const double a = b.geometry.coldPlane;
    const double A_R = b.geometry.refractory;
    const double G = eps * a + 1 / (1 / ((1 - eps) * a) + 1 / (eps * A_R));
    // Surface resistance of the tubes, emissivity 0.85 (oxidised alloy).
    const double R_tot = 1 / G + 0.15 / (0.85 * a);
    b.exchangeFactor = 1 / (a * R_tot);
    b.residual = fireboxConvection * A * (T - T_t) + stefanBoltzmann * (std::pow(T, 4) - std::pow(T_t, 4)) / R_tot -
                 b.radiantDuty;
    return b;
}

} // namespace FiredHeaterDesigner
