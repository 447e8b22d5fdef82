#pragma once
// The direct-fired heater of a natural-gas fired cycle: a vertical cylindrical
// firebox lined with one circle of vertical radiant tubes carrying the CO2, a
// burner on the firebox axis, a convection box on top with bare shield rows
// and then finned rows, and a stack on top of that. The CO2 runs against the
// gas: into the top (coldest) convection row, down the bank, then through the
// radiant tubes and out.
//
// The radiant section is a well-stirred furnace (Lobo & Evans 1939; Hottel's
// exchange-area method) with a single gray gas and a re-radiating refractory;
// the bridgewall temperature is where the heat the flue releases down to it
// equals what the tubes can absorb at the target flux.
//
// Free functions without state; every call may run on any thread.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "BraytonCycle/Combustion.hpp"
#include "HeatExchangers/HXRecords.hpp"
#include "HeatExchangers/HXSettings.hpp"

namespace FiredHeaterDesigner {

// The firebox sized for a radiant tube area.
struct FireboxGeometry {
    double tubes = 0;      // tube count before rounding
    double tubeCircle = 0; // m, diameter of the circle through the tube centres
    double height = 0;     // m
    double diameter = 0;   // m, firebox inside diameter
    double coldPlane = 0;  // m², effective cold-plane area alpha·A_cp
    double refractory = 0; // m², re-radiating refractory
    double area = 0;       // m², the radiant tube area it was built for
    double beamLength = 0; // m, mean beam length
};

// The radiant balance at one trial gas temperature.
struct RadiantBalance {
    double residual = 0;      // W: absorbed at the trial temperature minus released down to it
    FireboxGeometry geometry;
    double radiantDuty = 0;   // W
    double hRadiantIn = 0;    // J/kg, CO2 entering the radiant tubes
    double TRadiantIn = 0;    // K
    double emissivity = 0;
    double exchangeFactor = 0;
    bool failed = false;      // the CO2 state at the radiant inlet failed; every other field is 0
};

// Which case fixed the bridgewall temperature of a radiant pass.
enum class BridgewallCase {
    radiantOnly, // the radiant section takes the whole duty
    fluxLow,     // held at its lower bound
    fluxHigh,    // held at its upper bound: the flux cannot be reached
    balanced,    // the radiant balance closes between the bounds
};

// The radiant section after its three passes.
struct RadiantSection {
    HXMaterial material;    // the tube wall
    double P_d = 0;         // Pa, design pressure
    double k_w = 0;         // W/(m·K), radiant tube wall conductivity
    double h_f = 0;         // J/kg, flue at the flame temperature
    double T_lo = 0;        // K, bounds of the bridgewall search
    double T_hi = 0;
    double R = 0;           // m²·K/W, film and wall resistance the last pass balanced with
    double rho_out = 100;   // kg/m³, CO2 leaving the heater
    double mu_out = 4e-5;   // Pa·s
    BridgewallCase bridgewallCase = BridgewallCase::balanced;
    double T_bw = 0;        // K, bridgewall
    double Q_r = 0;         // W, radiant duty
    double h_ri = 0;        // J/kg, CO2 entering the radiant tubes
    double T_ri = 0;        // K
    double A = 0;           // m², radiant tube area (outside)
    FireboxGeometry geometry;
    double emissivity = 0;
    double exchangeFactor = 0;
    double beamLength = 0;  // m
    int N_t = 0;            // radiant tubes
    double t = 0;           // m, tube wall
    double d_i = 0;         // m, tube inside diameter
    int n_p = 0;            // CO2 passes in parallel
    double G = 0;           // kg/(m²·s), CO2 mass velocity
    double L_t = 0;         // m, exposed tube length = radiant height
    double L_path = 0;      // m, CO2 path per tube
    double h_i = 0;         // W/(m²·K), CO2 film
    double f_pk = 0;        // peak-to-average flux factor
    double T_d = 0;         // K, design metal temperature of the tubes at the peak flux
};

// Absorption factor of one row of tubes before a refractory wall, by the
// pitch-to-diameter ratio (Hottel; API 560 / Lobo–Evans charts): the share of
// the cold-plane area that counts.
inline constexpr std::array<double, 5> absorptionPitchRatio{1.0, 1.5, 2.0, 2.5, 3.0};
inline constexpr std::array<double, 5> absorptionFactor{1.0, 0.95, 0.88, 0.81, 0.74};

// Peak-to-average flux on the fired face of a single row of tubes against a
// wall, by the pitch-to-diameter ratio (API 530 practice).
inline constexpr std::array<double, 4> peakPitchRatio{1.5, 2.0, 2.5, 3.0};
inline constexpr std::array<double, 4> peakFluxFactor{2.1, 1.8, 1.65, 1.5};

// Piecewise-linear lookup, held at the end values outside the table.
double interpolate(std::span<const double> xs, std::span<const double> ys, double x);

// The firebox whose tubes give the area A.
FireboxGeometry firebox(const HXSettings& settings, double A);

// Gray-gas emissivity of the flue's CO2 and water at temperature T (K) over a
// beam length L (m); not clamped.
double gasEmissivity(const Combustion& combustion, double T, double L);

// The radiant balance at the trial gas temperature T (K): m_g flue flow, h_f
// flue enthalpy at the flame, Q duty, m_c CO2 flow, p CO2 pressure, R film
// and wall resistance on the outside area (m²·K/W).
RadiantBalance radiantBalance(double T, double m_g, double h_f, double Q, double m_c, double p, double R,
                              const Combustion& combustion, const HXStream& cold, const HXSettings& settings);

// The wall material: by the CO2 outlet temperature + 90 K when the settings
// say exactly "Auto", else the material of that name.
const HXMaterial& wallMaterial(const HXSettings& settings, double T_co);

// Whole radiant tubes from the firebox's real count: rounded half away from
// zero, and never fewer than four.
int radiantTubeCount(double tubes);

// The checks of the duty and the settings and the three radiant passes.
// Throws HXError for a duty that is not a fired heater's, for settings that
// leave the geometry undefined, for a flame too cool for the CO2 outlet and
// when the CO2 state at a search bound fails.
RadiantSection radiantSection(const HXDuty& duty, const HXSettings& settings);

// Sizes the heater for a duty whose hot stream is natural-gas flue gas.
// Throws HXError with the reason; never returns a partial design.
HXDesign design(const HXDuty& duty, const HXSettings& settings);

} // namespace FiredHeaterDesigner
