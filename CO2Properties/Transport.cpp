#include "CO2Properties/Transport.hpp"

#include "CO2Properties/Helmholtz.hpp"
#include "CO2Properties/HelmholtzAtTau.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace CO2 {
namespace {

// Avogadro constant (2019 SI definition), 1/mol. The molar mass is CO2::M of
// the Span-Wagner equation, as in both publications.
constexpr double avogadro = 6.02214076e23;

// ---------------------------------------------------------------------------
// Viscosity: Laesecke & Muzny (2017), J. Phys. Chem. Ref. Data 46, 013107.

// Zero-density limit: coefficients a0..a6 of the denominator of
// eta0 = 1.0055 sqrt(T) / (a0 + a1 T^(1/6) + a2 exp(a3 T^(1/3))
//        + (a4 + a5 T^(1/3)) / exp(T^(1/3)) + a6 sqrt(T)), in mPa·s.
constexpr std::array<double, 7> viscosityDiluteA = {
    1749.354893188350, -369.069300007128, 5423856.34887691, -2.21283852168356,
    -269503.247933569, 73145.021531826, 5.34368649509278};

// Reduced second viscosity virial coefficient B* = sum b_i T*^t_i, with
// T* = T / (epsilon/k), epsilon/k = 200.760 K and sigma = 0.378421 nm.
constexpr double virialEpsilonOverK = 200.760;  // K
constexpr double virialSigma = 0.378421e-9;     // m
constexpr std::array<double, 9> virialB = {
    -19.572881, 219.73999, -1015.3226, 2471.0125, -3375.1717,
    2491.6597, -787.26086, 14.085455, -0.34664158};
constexpr std::array<double, 9> virialT = {0.0, -0.25, -0.5, -0.75, -1.0,
                                           -1.25, -1.5, -2.5, -5.5};

// Residual: reduced by the triple-point temperature and the triple-point
// liquid density, scaled by etaTL = rhoTL^(2/3) sqrt(R Tt) / (M^(1/6) NA^(1/3)).
constexpr double residualTt = 216.592;     // K
constexpr double residualRhoTL = 1178.53;  // kg/m³
constexpr double residualC1 = 0.360603235428487;
constexpr double residualC2 = 0.121550806591497;
constexpr double residualGamma = 8.06282737481277;
// rhoTL^(2/3)·sqrt(R·Tt) with rhoTL in kg/m³ and R = 8.31451 J/(mol·K), and
// M^(1/6) with M in kg/mol; etaTL = 9.436076010328344e-05 Pa·s.
constexpr double residualScaleNumerator = 4734.781738072084;
constexpr double residualScaleMolarMass = 0.5941893988862681;

double residualScale() {
    static const double scale =
        residualScaleNumerator / (std::cbrt(avogadro) * residualScaleMolarMass);
    return scale;
}

// ---------------------------------------------------------------------------
// Thermal conductivity: Huber, Sykioti, Assael & Perkins (2016), J. Phys.
// Chem. Ref. Data 45, 013102, reduced by the critical point of Span & Wagner.

// Dilute gas: lambda0 = sqrt(Tr) / sum L_k / Tr^k, in mW/(m·K).
constexpr std::array<double, 4> conductivityDiluteL = {
    1.51874307e-2, 2.80674040e-2, 2.28564190e-2, -7.41624210e-3};

// Residual: sum (B1_i + B2_i Tr) rhor^i, i = 1..6, in W/(m·K).
constexpr std::array<double, 6> backgroundB1 = {
    1.00128e-2, 5.60488e-2, -8.11620e-2, 6.24337e-2, -2.06336e-2, 2.53248e-3};
constexpr std::array<double, 6> backgroundB2 = {
    4.30829e-3, -3.58563e-2, 6.71480e-2, -5.22855e-2, 1.74571e-2, -1.96414e-3};

// Critical enhancement: the simplified crossover model of Olchowy & Sengers
// (1989) with the parameters Huber et al. fitted for CO2.
constexpr double enhancementRD = 1.02;
constexpr double enhancementXi0 = 1.50e-10;   // m
constexpr double enhancementGamma = 0.052;    // amplitude Gamma
constexpr double enhancementNuOverGamma = 0.63 / 1.239;  // universal exponents
constexpr double enhancementQD = 1.0 / 0.40e-9;  // 1/m, qD^-1 = 0.40 nm
constexpr double enhancementTref = 456.19;    // K, 1.5 Tc
constexpr double boltzmann = 1.380649e-23;    // J/K (2019 SI definition)

// (dp/drho)_T at the reference temperature and the given density, Pa·m³/kg.
// Only phir_d and phir_dd enter, so the density-only evaluation suffices (its
// delta derivatives are those of the full one, at about a third of the cost).
// The reference temperature is fixed: its tau factors are formed once.
double dpdrhoAtReference(double rho) {
    static const HelmholtzAtTau reference(Tc / enhancementTref);
    const double delta = rho / rhoc;
    const HelmholtzDerivatives d = reference.deltaDerivatives(delta);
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

    // Every exponent is a multiple of -1/4: one real power, then integer ones.
    const double quarter = 1.0 / std::sqrt(std::sqrt(T / virialEpsilonOverK));
    double bStar = 0.0;
    for (std::size_t i = 0; i < virialB.size(); ++i)
        bStar += virialB[i] * integerPower(quarter, static_cast<int>(-4.0 * virialT[i]));
    // B_eta = B*·NA·sigma³ in m³/mol; rho/M in mol/m³.
    const double eta1rho = eta0 * bStar * avogadro * virialSigma * virialSigma *
                           virialSigma * rho / M;

    const double tr = T / residualTt;
    const double rr = rho / residualRhoTL;
    const double residual =
        residualScale() * ((rr * rr + std::pow(rr, residualGamma)) / (tr - residualC2) +
                           residualC1 * tr * rr * rr * rr);

    return eta0 + eta1rho + residual;
}

double conductivityDiluteGas(double T) {
    const double tr = T / Tc;
    const auto& l = conductivityDiluteL;
    const double denominator = l[0] + l[1] / tr + l[2] / (tr * tr) + l[3] / (tr * tr * tr);
    return 0.001 * std::sqrt(tr) / denominator;
}

double conductivityBackground(double T, double rho) {
    const double tr = T / Tc;
    const double rr = rho / rhoc;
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
    // the state and at Tref (same density), Huber et al. (2016).
    const double scale = pc * rho / (rhoc * rhoc);
    const double chi = scale / dpdrho;
    const double chiRef = scale / dpdrhoAtReference(rho);
    const double deltaChi = chi - chiRef * enhancementTref / T;
    if (!(deltaChi > 0.0)) return 0.0;

    const double xi = enhancementXi0 * std::pow(deltaChi / enhancementGamma, enhancementNuOverGamma);
    const double y = enhancementQD * xi;
    if (y < 1e-12) return 0.0;

    constexpr double twoOverPi = 2.0 / std::numbers::pi;
    const double omega = twoOverPi * ((cp - cv) / cp * std::atan(y) + cv / cp * y);
    const double densityRatio = rhoc / rho;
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
