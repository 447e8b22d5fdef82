#include "CO2Properties/Transport.hpp"

#include "CO2Properties/Helmholtz.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace CO2 {
namespace {

// Avogadro constant (2019 SI definition), 1/mol.
constexpr double avogadro = 6.02214076e23;
// Molar mass of CO2 used by both correlations, kg/mol (Span & Wagner 1996).
constexpr double molarMass = 0.0440098;

// ---------------------------------------------------------------------------
// Viscosity: Laesecke & Muzny (2017), J. Phys. Chem. Ref. Data 46, 013107.

// Zero-density limit, Eq. (4): coefficients a0..a6 of the denominator, the
// bracket giving mPa·s.
constexpr std::array<double, 7> viscosityDiluteA = {
    1749.354893188350, -369.069300007128, 5423856.34887691, -2.21283852168356,
    -269503.247933569, 73145.021531826, 5.34368649509278};

// Reduced second viscosity virial coefficient B*(T*), Eq. (6) and Table 3,
// with T* = T / (epsilon/k), epsilon/k = 200.760 K, sigma = 0.378421 nm.
constexpr double virialEpsilonOverK = 200.760;  // K
constexpr double virialSigma = 0.378421e-9;     // m
constexpr std::array<double, 9> virialB = {
    -19.572881, 219.73999, -1015.3226, 2471.0125, -3375.1717,
    2491.6597, -787.26086, 14.085455, -0.34664158};
constexpr std::array<double, 9> virialT = {0.0, -0.25, -0.5, -0.75, -1.0,
                                           -1.25, -1.5, -2.5, -5.5};

// Residual, Eq. (8)-(9): reduced by the triple point (216.592 K) and the
// triple-point liquid density (1178.53 kg/m³), with the scale
// etaTL = rhoTL^(2/3) sqrt(R Tt) / (M^(1/6) NA^(1/3)).
constexpr double residualTt = 216.592;     // K
constexpr double residualRhoTL = 1178.53;  // kg/m³
constexpr double residualC1 = 0.360603235428487;
constexpr double residualC2 = 0.121550806591497;
constexpr double residualGamma = 8.06282737481277;
// rhoTL^(2/3)·sqrt(R·Tt) and M^(1/6) in the units of the publication.
constexpr double residualScaleNumerator = 4734.781738072084;
constexpr double residualScaleMolarMass = 0.5941893988862681;

double residualScale() {
    static const double scale =
        residualScaleNumerator / (std::cbrt(avogadro) * residualScaleMolarMass);
    return scale;
}

// ---------------------------------------------------------------------------
// Thermal conductivity: Huber et al. (2016), J. Phys. Chem. Ref. Data 45,
// 013102. Reducing values are the critical point of Span & Wagner (1996).

constexpr double criticalT = 304.1282;    // K
constexpr double criticalRho = 467.6;     // kg/m³
constexpr double criticalP = 7377300.0;   // Pa

// Dilute gas, Eq. (3) and Table 3: the bracket gives mW/(m·K).
constexpr std::array<double, 4> conductivityDiluteL = {
    1.51874307e-2, 2.80674040e-2, 2.28564190e-2, -7.41624210e-3};

// Residual, Eq. (4) and Table 4, W/(m·K).
constexpr std::array<double, 6> backgroundB1 = {
    1.00128e-2, 5.60488e-2, -8.11620e-2, 6.24337e-2, -2.06336e-2, 2.53248e-3};
constexpr std::array<double, 6> backgroundB2 = {
    4.30829e-3, -3.58563e-2, 6.71480e-2, -5.22855e-2, 1.74571e-2, -1.96414e-3};

// Critical enhancement, Eq. (5)-(8): simplified Olchowy-Sengers model with
// the parameters of Huber et al. (2016), section 3.3.
constexpr double enhancementRD = 1.02;
constexpr double enhancementXi0 = 1.50e-10;   // m
constexpr double enhancementGamma = 0.052;    // amplitude Gamma
constexpr double enhancementNuOverGamma = 0.63 / 1.239;
constexpr double enhancementQD = 1.0 / 0.40e-9;  // 1/m
constexpr double enhancementTref = 456.19;    // K, 1.5 Tc
constexpr double boltzmann = 1.380649e-23;    // J/K (2019 SI definition)

// (dp/drho)_T at the reference temperature and the given density, Pa·m³/kg.
double dpdrhoAtReference(double rho) {
    const double delta = rho / criticalRho;
    const HelmholtzDerivatives d = HelmholtzDerivatives::evaluateResidual(delta, criticalT / enhancementTref);
    return R * enhancementTref * (1.0 + 2.0 * delta * d.phir_d + delta * delta * d.phir_dd);
}

} // namespace

double viscosityDiluteGas(double T) {
    const auto& a = viscosityDiluteA;
    const double t6 = std::pow(T, 1.0 / 6.0);
    const double t3 = std::cbrt(T);
    const double sqrtT = std::sqrt(T);
    const double denominator = a[0] + a[1] * t6 + a[2] * std::exp(a[3] * t3) +
                               (a[4] + a[5] * t3) / std::exp(t3) + a[6] * sqrtT;
    return 0.001 * 1.0055 * sqrtT / denominator;
}

double viscosity(double T, double rho) {
    const double eta0 = viscosityDiluteGas(T);

    const double tStar = T / virialEpsilonOverK;
    double bStar = 0.0;
    for (std::size_t i = 0; i < virialB.size(); ++i)
        bStar += virialB[i] * std::pow(tStar, virialT[i]);
    // B_eta = B*·NA·sigma³ in m³/mol; rho/M in mol/m³.
    const double eta1rho = eta0 * bStar * avogadro * virialSigma * virialSigma *
                           virialSigma * rho / molarMass;

    const double tr = T / residualTt;
    const double rr = rho / residualRhoTL;
    const double residual =
        residualScale() * ((rr * rr + std::pow(rr, residualGamma)) / (tr - residualC2) +
                           residualC1 * tr * rr * rr * rr);

    return eta0 + eta1rho + residual;
}

double conductivityDiluteGas(double T) {
    const double tr = T / criticalT;
    const auto& l = conductivityDiluteL;
    const double denominator = l[0] + l[1] / tr + l[2] / (tr * tr) + l[3] / (tr * tr * tr);
    return 0.001 * std::sqrt(tr) / denominator;
}

double conductivityBackground(double T, double rho) {
    const double tr = T / criticalT;
    const double rr = rho / criticalRho;
    double sum = 0.0;
    double rrPower = 1.0;
    for (std::size_t i = 0; i < backgroundB1.size(); ++i) {
        rrPower *= rr;
        sum += (backgroundB1[i] + backgroundB2[i] * tr) * rrPower;
    }
    return sum;
}

double conductivityCritical(double T, double rho, double cp, double cv, double dpdrho, double eta) {
    // Reduced symmetrised susceptibility chi = pc·rho/rhoc² · (drho/dp)_T at
    // the state and at Tref (same density), Huber et al. (2016) Eq. (8).
    const double scale = criticalP * rho / (criticalRho * criticalRho);
    const double chi = scale / dpdrho;
    const double chiRef = scale / dpdrhoAtReference(rho);
    const double deltaChi = chi - chiRef * enhancementTref / T;
    if (!(deltaChi > 0.0)) return 0.0;

    const double xi = enhancementXi0 * std::pow(deltaChi / enhancementGamma, enhancementNuOverGamma);
    const double y = enhancementQD * xi;
    if (y < 1e-12) return 0.0;

    constexpr double twoOverPi = 2.0 / std::numbers::pi;
    const double omega = twoOverPi * ((cp - cv) / cp * std::atan(y) + cv / cp * y);
    const double densityRatio = criticalRho / rho;
    const double omega0 =
        twoOverPi * (1.0 - std::exp(-1.0 / (1.0 / y + y * y * densityRatio * densityRatio / 3.0)));
    return rho * cp * enhancementRD * boltzmann * T / (6.0 * std::numbers::pi * eta * xi) *
           (omega - omega0);
}

double conductivity(double T, double rho, double cp, double cv, double dpdrho, double eta) {
    return conductivityDiluteGas(T) + conductivityBackground(T, rho) +
           conductivityCritical(T, rho, cp, cv, dpdrho, eta);
}

double conductivity(double T, double rho) {
    const Core c = core(T, rho);
    return conductivity(T, rho, c.cp, c.cv, c.dpdrho, viscosity(T, rho));
}

} // namespace CO2
