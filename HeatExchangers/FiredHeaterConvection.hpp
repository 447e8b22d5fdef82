#pragma once
// The convection bank of the direct-fired heater: a rectangular box on top of
// the firebox with horizontal tubes in rows across the rising flue, on an
// equilateral triangular pitch. The first rows are bare shield rows; each
// further row carries annular fins of the first material whose tip stays
// within its limit, or stays bare when none does. The CO2 runs down through
// the bank, against the flue, and leaves it into the radiant tubes. The bank
// is built row by row upward from the firebox until it has taken its duty,
// at most 80 rows.
//
// Pure functions of their arguments; nothing here throws.
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "BraytonCycle/Combustion.hpp"
#include "HeatExchangers/HXMaterial.hpp"
#include "HeatExchangers/HXSettings.hpp"

namespace FiredHeaterDesigner {

// A fin material with the tip temperature it may reach (API 560 practice).
struct FinMaterial {
    std::string_view name;
    double maxTip;       // K
    double conductivity; // W/(m·K)
    double density;      // kg/m³
};

// The fin materials in the order they are tried.
inline constexpr std::array<FinMaterial, 3> finMaterials{{
    {"Carbon steel", 727.15, 45, 7850},
    {"11–13 Cr", 866.15, 25, 7750},
    {"18Cr-8Ni stainless", 1088.15, 18, 7900},
}};

inline constexpr int maxConvectionRows = 80;

// What the radiant section hands to the bank.
struct ConvectionInputs {
    double Q_conv = 0;   // W, duty left for the bank
    double T_bw = 0;     // K, flue entering the bank (bridgewall)
    double h_ri = 0;     // J/kg, CO2 leaving the bank into the radiant tubes
    double T_ri = 0;     // K, its temperature
    double D = 0;        // m, firebox inside diameter
    double P_d = 0;      // Pa, design pressure
    double m_g = 0;      // kg/s flue
    double m_c = 0;      // kg/s CO2
    double p = 0;        // Pa, CO2 pressure
    double h_ci = 0;     // J/kg, CO2 entering the heater (and the bank)
    Combustion combustion;
    HXMaterial material; // tube wall
};

// The bank's geometry, the same for every row.
struct BankLayout {
    double d_c = 0;   // m, tube outside diameter
    double t_c = 0;   // m, tube wall
    double d_ic = 0;  // m, tube inside diameter
    double L = 0;     // m, tube length = box length
    double S_T = 0;   // m, transverse pitch
    double S_L = 0;   // m, row pitch
    double S_D = 0;   // m, diagonal pitch
    int n_r = 0;      // tubes per row
    double W = 0;     // m, box width
    int n_cs = 0;     // CO2 streams in parallel
    double G_c = 0;   // kg/(m²·s), CO2 mass velocity
    double A_fb = 0;  // m², free flow area of a bare row
    double A_ff = 0;  // m², free flow area of a finned row
    double L_b = 0;   // m, mean beam length between the tubes
    double D_f = 0;   // m, fin outer diameter
    double N_f = 0;   // fins per metre
    double A_of = 0;  // m² per m of finned tube, outside
    double A_ob = 0;  // m² per m of bare tube, outside
    double phi_f = 0; // fin share of A_of
    double r_r = 0;   // corrected fin radius ratio
    double phi = 0;   // Schmidt factor
    double L_c = 0;   // m, corrected fin height
};

// One convection row.
struct Row {
    bool bare = true;
    std::string fin; // fin material name, or "Bare"
    double Qr = 0;   // W
    double Tg1 = 0;  // K, flue entering (from below)
    double Tg2 = 0;  // K, flue leaving
    double Tc1 = 0;  // K, CO2 leaving, toward the firebox
    double Tc2 = 0;  // K, CO2 entering
    double U = 0;    // W/(m²·K) on the outside area
    double area = 0; // m², outside area actually used
    double hg = 0;   // W/(m²·K), effective gas side eta_o·h_g
    double hi = 0;   // W/(m²·K), CO2 film
    double dpG = 0;  // Pa, flue
    double dpC = 0;  // Pa, CO2
    double tip = 0;  // K, fin tip; 0 for a bare row
    double metal = 0;// K, tube outer wall
    double frac = 1; // share of the full row needed
    double ReG = 0;  // flue Reynolds number on the tube OD at the narrowest gap
    double PrG = 0;  // flue Prandtl number
    double ReC = std::numeric_limits<double>::quiet_NaN(); // CO2 in the tubes; NaN when its state failed
    double PrC = std::numeric_limits<double>::quiet_NaN();
};

struct ConvectionBank {
    BankLayout layout;
    std::vector<Row> rows;     // from the firebox upward
    int shieldCount = 0;       // bare rows
    double duty = 0;           // W, Q_done
    double area = 0;           // m², outside
    double dpFlue = 0;         // Pa
    double dpCO2 = 0;          // Pa, rows plus return bends
    double maxTip = 0;         // K, 0 without a finned row
    double maxMetal = 0;       // K, 0 without a row
    std::string finList;       // distinct fin materials, sorted, " + "
    double finMass = 0;        // kg
    int tubeCount = 0;         // rows × tubes per row
    double insideArea = 0;     // m²
    bool shortfall = false;    // the bank fell more than 0.5 % short of its duty
};

// The convection tube wall: ASME VIII-1 at the allowable stress of
// T_ri + 60 K, at least 3.5 mm, in whole tenths of a millimetre.
double convectionTubeWall(const ConvectionInputs& in, const HXSettings& settings);

// The layout for these inputs. Expects settings whose tube OD, flue mass
// velocity and fin pitch are above 0 and a tube that keeps a bore.
BankLayout bankLayout(const ConvectionInputs& in, const HXSettings& settings);

// One row of the given kind (a fin material of the table, or bare when `fin`
// is null), from the flue and CO2 state at its lower end: four fixed passes
// of the row balance, the last of which makes the row.
struct RowStart {
    double T_g1 = 0;  // K
    double h_g = 0;   // J/kg flue
    double T_c1 = 0;  // K
    double h_c = 0;   // J/kg CO2
    double rho_c1 = 0;// kg/m³
    double mu_c1 = 0; // Pa·s
    double Q_done = 0;// W taken by the rows below
};
Row convectionRow(const ConvectionInputs& in, const HXSettings& settings, const BankLayout& layout,
                  const RowStart& start, const FinMaterial* fin);

// The whole bank.
ConvectionBank convectionBank(const ConvectionInputs& in, const HXSettings& settings);

// Flue temperature of an enthalpy: 55 halvings of 200...3600 K.
double flueTemperature(const Combustion& combustion, double h);

} // namespace FiredHeaterDesigner
