/*
 * Sizes the flue-gas convection bank of a fired heater and rates it row by row. convectionBank
 * fixes the layout once through bankLayout, then calls convectionRow upward from the firebox and
 * passes the flue and CO2 state along in a RowStart. Both enthalpies fall on the way up, because
 * the CO2 flows against the flue and the march follows it backward from its outlet. Row results
 * are summed only after the march ends, so a bank that stops early still gets totals and a
 * shortfall flag.
 */
#include "HeatExchangers/FiredHeaterConvection.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>

#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/FiredHeaterCorrelations.hpp"
#include "HeatExchangers/FiredHeaterDesigner.hpp"
#include "HeatExchangers/HXFluid.hpp"

namespace FiredHeaterDesigner {

namespace {

constexpr double pi = std::numbers::pi;

// Gas-side fouling on the outside area, m²·K/W.
constexpr double flueFouling = 0.0002;
// CO2 mass velocity that one tube stream is laid out for, kg/(m²·s).
constexpr double co2StreamMassVelocity = 600;

// Turns a property failure into an empty result, so the march can stop or use a fallback value
// instead of unwinding; only CO2Error is caught.
std::optional<CO2State> co2StatePH(double p, double h) {
    try {
        return CO2::statePH(p, h);
    } catch (const CO2Error&) {
        return std::nullopt;
    }
}

} // namespace

double flueTemperature(const Combustion& combustion, double h) { return combustion.flueTemperature(h); }

double convectionTubeWall(const ConvectionInputs& in, const HXSettings& s) {
    return tubeWall(in.P_d, s.convTubeOD, in.material.allowableStress(in.T_ri + 60));
}

// The assignments build on each other: the wall gives the bore, the pitches give the tube count,
// and the tube count limits the CO2 streams.
BankLayout bankLayout(const ConvectionInputs& in, const HXSettings& s) {
    BankLayout b;
    b.d_c = s.convTubeOD;
    b.t_c = convectionTubeWall(in, s);
    b.d_ic = b.d_c - 2 * b.t_c;
    // A length of 0 or less means automatic: the firebox diameter held within 1.5 to 6 m, so 8 m
    // gives 6 m.
    b.L = s.convTubeLength > 0 ? s.convTubeLength : std::clamp(in.D, 1.5, 6.0);
    b.S_T = 2 * b.d_c;
    b.S_L = std::sqrt(3.0) * b.d_c;
    // With pitches of 2 and sqrt(3) diameters the diagonal is sqrt(1 + 3) = 2 diameters, equal to
    // S_T, which makes the triangle equilateral.
    b.S_D = std::sqrt(b.S_T * b.S_T / 4 + b.S_L * b.S_L);
    // The first quotient is the box width that gives the wanted mass velocity in the gaps, and
    // dividing by S_T turns it into tubes. For 10 kg/s at 2 kg/(m²·s), 5 m tubes and half the
    // width open, that is 2 m, or 10 tubes at 0.2 m pitch.
    const int tubes = roundedCount(in.m_g / (s.convMassVelocity * b.L * (1 - b.d_c / b.S_T)) / b.S_T,
                                   "number of convection tubes per row",
                                   "flue mass velocity, convection tube OD and convection tube length");
    b.n_r = tubes < 3 ? 2 : tubes;
    b.W = b.n_r * b.S_T;
    const double boreArea = pi * b.d_ic * b.d_ic / 4;
    const int streams = roundedCount(in.m_c / (co2StreamMassVelocity * boreArea), "number of CO₂ streams",
                                     "convection tube OD");
    // There can't be more streams than tubes in a row. When that limit applies, the real mass
    // velocity in the next line rises above the layout value.
    b.n_cs = streams < 2 ? 1 : std::min(streams, b.n_r);
    b.G_c = in.m_c / (b.n_cs * boreArea);
    const double hn = s.convFinHeight, sn = s.convFinPitch, tn = s.convFinThickness;
    b.A_fb = (b.S_T - b.d_c) * b.L * b.n_r;
    // The fins block a strip on both sides of each tube, their height times the share of the
    // length they fill. A 0.1 m gap with 20 mm fins, 1 mm thick at 5 mm pitch, loses 2 * 0.02 *
    // 0.2 = 8 mm.
    b.A_ff = ((b.S_T - b.d_c) - 2 * hn * tn / sn) * b.L * b.n_r;
    // 3.4 times gas volume over tube surface, which comes to about 2.9 tube diameters at these
    // pitches.
    b.L_b = 3.4 * (b.S_T * b.S_L - pi * b.d_c * b.d_c / 4) / (pi * b.d_c);
    b.D_f = b.d_c + 2 * hn;
    b.N_f = 1 / sn;
    // Both faces of each fin plus its rim, per metre of tube.
    const double finArea = b.N_f * (pi / 2 * (b.D_f * b.D_f - b.d_c * b.d_c) + pi * b.D_f * tn);
    b.A_of = pi * b.d_c * (1 - tn * b.N_f) + finArea;
    b.A_ob = pi * b.d_c;
    b.phi_f = finArea / b.A_of;
    b.r_r = (b.d_c / 2 + hn + tn / 2) / (b.d_c / 2);
    b.phi = (b.r_r - 1) * (1 + 0.35 * std::log(b.r_r));
    b.L_c = hn + tn / 2;
    return b;
}

Row convectionRow(const ConvectionInputs& in, const HXSettings& s, const BankLayout& b, const RowStart& start,
                  const FinMaterial* fin) {
    const bool bare = fin == nullptr;
    const double hn = s.convFinHeight, sn = s.convFinPitch, tn = s.convFinThickness;
    const double G_max = in.m_g / (bare ? b.A_fb : b.A_ff);
    const double perRowLength = b.n_r * b.L;

    Row row;
    row.bare = bare;
    row.fin = bare ? "Bare" : std::string(fin->name);
    row.Tg1 = start.T_g1;
    row.Tc1 = start.T_c1;
    // Starting guesses for the upper end; each pass replaces them from its own heat balance.
    double T_g2 = start.T_g1 - 10;
    double T_c2 = start.T_c1 - 5;
    for (int run = 0; run < 4; ++run) {
        const double T_gm = (start.T_g1 + T_g2) / 2;
        const double T_cm = (start.T_c1 + T_c2) / 2;
        const FluidProps gas = FluidProps::flueGas(in.combustion, T_gm);
        const double Re = b.d_c * G_max / gas.mu;
        const double Pr = gas.cp * gas.mu / gas.k;

        // Non-luminous radiation of the gas between the tubes.
        const double eps_b = gasEmissivity(in.combustion, T_gm, b.L_b);
        const double T_s = T_cm + 20;
        double h_rad = 0;
        if (eps_b > 0) {
            const double e = std::min(0.5, eps_b);
            const double q = stefanBoltzmann * e * (std::pow(T_gm, 4) - std::pow(T_s, 4));
            // Expresses radiation as a film coefficient so it can be added to convection. At a
            // difference of 1 K or less the flux is divided by 1 instead, which avoids a division
            // by nearly zero.
            h_rad = T_gm - T_s > 1 ? q / (T_gm - T_s) : q;
        }

        double h_g, f, eta_o, A_o, tip;
        if (bare) {
            // Zukauskas (1972), staggered bank; Jakob (1938) friction.
            h_g = h_rad + 0.35 * std::pow(b.S_T / b.S_L, 0.2) * std::pow(Re, 0.6) * std::pow(Pr, 0.36) * gas.k / b.d_c;
            f = (0.25 + 0.118 / std::pow((b.S_T - b.d_c) / b.d_c, 1.08)) * std::pow(Re, -0.16);
            eta_o = 1;
            A_o = b.A_ob;
            tip = 0;
        } else {
            // Briggs & Young (1963) heat transfer, Robinson & Briggs (1966)
            // friction, Schmidt (1949) fin efficiency.
            h_g = h_rad + 0.134 * std::pow(Re, 0.681) * std::cbrt(Pr) * std::pow((sn - tn) / hn, 0.2) *
                              std::pow((sn - tn) / tn, 0.1134) * gas.k / b.d_c;
            const double m = std::sqrt(2 * h_g / (fin->conductivity * tn));
            const double X = m * (b.d_c / 2) * b.phi;
            // tanh(X) / X tends to 1 as X goes to 0, so the limit is used where the quotient could
            // become 0 / 0.
            const double eta_fin = X > 1e-6 ? std::tanh(X) / X : 1;
            // Only the fin share of the surface is penalised: a fin efficiency of 0.8 on 90 % of
            // the area gives 0.82.
            eta_o = 1 - (1 - eta_fin) * b.phi_f;
            f = 18.93 * std::pow(Re, -0.316) * std::pow(b.S_T / b.d_c, -0.927) * std::pow(b.S_T / b.S_D, 0.515);
            // The fin root is taken 30 K above the CO2. With gas at 900 K, CO2 at 600 K and a cosh
            // of 1.2, the tip is 900 - 270 / 1.2 = 675 K; a longer fin moves it toward the gas
            // temperature.
            tip = T_gm - (T_gm - (T_cm + 30)) / std::cosh(m * b.L_c);
            A_o = b.A_of;
        }

        // These values stand when the CO2 state fails or lacks a transport property; ReC and PrC
        // then stay NaN to show it.
        double h_i = 3000, rho_c = start.rho_c1, mu_c = start.mu_c1;
        row.ReG = Re;
        row.PrG = Pr;
        row.ReC = row.PrC = std::numeric_limits<double>::quiet_NaN();
        try {
            const CO2State c = CO2::stateTP(T_cm, in.p);
            if (c.viscosity && c.cp && c.conductivity) {
                const double Rec = b.d_ic * b.G_c / *c.viscosity;
                const double Prc = *c.viscosity * *c.cp / *c.conductivity;
                h_i = gnielinskiNusselt(Rec, Prc) * *c.conductivity / b.d_ic;
                row.ReC = Rec;
                row.PrC = Prc;
                rho_c = c.rho;
                mu_c = *c.viscosity;
            }
        } catch (const CO2Error&) {
        }

        const double k_w = in.material.conductivity(T_cm + 30);
        const double wall = std::log(b.d_c / b.d_ic) / (2 * pi * k_w);
        // Fouling, gas film, wall and CO2 film in series, each per metre of tube, so the total
        // length divided by the sum gives UA.
        const double Rp = flueFouling / A_o + 1 / (A_o * eta_o * h_g) + wall + 1 / (pi * b.d_ic * h_i);
        const double UA = perRowLength / Rp;

        // Uses the arithmetic mean of the two end differences. The floors of 0.5 K and 0.1 K keep
        // Q above 0 for a positive UA even if the temperatures cross, and Q is a divisor below.
        double Q = UA * std::max(0.1, (std::max(0.5, T_g2 - T_c2) + (start.T_g1 - start.T_c1)) / 2);
        double frac = 1;
        // Trims the row that would overshoot: with 1000 kW wanted, 950 done and 80 available, it
        // takes 50 kW and frac becomes 0.625. Area and pressure drops are scaled by the same
        // share.
        if (start.Q_done + Q > in.Q_conv) {
            frac = (in.Q_conv - start.Q_done) / Q;
            Q = in.Q_conv - start.Q_done;
        }
        T_g2 = flueTemperature(in.combustion, start.h_g - Q / in.m_g);
        try {
            // The CO2 enters the row at its upper end, so its enthalpy there is lower by the row's
            // heat. If the state fails, the previous estimate of T_c2 remains.
            T_c2 = CO2::statePH(in.p, start.h_c - Q / in.m_c).T;
        } catch (const CO2Error&) {
        }
        const double f_c = tubeFriction(b.d_ic * b.G_c / mu_c);
        const double q1 = Q / (perRowLength * frac);

        row.Qr = Q;
        row.Tg2 = T_g2;
        row.Tc2 = T_c2;
        row.U = UA / (A_o * perRowLength);
        row.area = A_o * perRowLength * frac;
        row.hg = eta_o * h_g;
        row.hi = h_i;
        row.dpG = 2 * f * G_max * G_max / gas.rho * frac;
        // One stream passes n_r / n_cs tubes in each row: 12 tubes on 4 streams make three tube
        // lengths.
        row.dpC = (double(b.n_r) / b.n_cs) * b.L * frac * (f_c / b.d_ic) * b.G_c * b.G_c / (2 * rho_c);
        row.tip = tip;
        row.metal = T_cm + q1 / (pi * b.d_ic * h_i) + q1 * wall;
        row.frac = frac;
    }
    return row;
}

ConvectionBank convectionBank(const ConvectionInputs& in, const HXSettings& s) {
    ConvectionBank bank;
    bank.layout = bankLayout(in, s);
    const BankLayout& b = bank.layout;

    // With no duty left the bank has a layout but no rows, and its duty of 0 does not count as a
    // shortfall.
    if (0.9999 * in.Q_conv > 0) {
        RowStart start;
        start.h_g = in.combustion.flueEnthalpy(in.T_bw);
        start.h_c = in.h_ri;
        do {
            start.T_g1 = flueTemperature(in.combustion, start.h_g);
            const std::optional<CO2State> c1 = co2StatePH(in.p, start.h_c);
            // Keeps the rows built so far; the missing duty then shows up in the shortfall test.
            if (!c1) break;
            start.T_c1 = c1->T;
            start.rho_c1 = c1->rho;
            start.mu_c1 = c1->viscosity.value_or(4e-5);
            const int index = int(bank.rows.size());
            std::optional<Row> row;
            // The first shieldRows rows are bare whatever the temperature. Above them the
            // materials are tried in table order, each with a full row calculation, since the tip
            // temperature depends on the fin's own conductivity.
            if (index >= s.shieldRows) {
                for (const FinMaterial& fin : finMaterials) {
                    Row candidate = convectionRow(in, s, b, start, &fin);
                    if (candidate.tip <= fin.maxTip) {
                        row = std::move(candidate);
                        break;
                    }
                }
            }
            if (!row) row = convectionRow(in, s, b, start, nullptr);
            // Moves the start to the top of this row. Q_done must advance too, because the next
            // row trims itself against it.
            start.Q_done += row->Qr;
            start.h_g -= row->Qr / in.m_g;
            start.h_c -= row->Qr / in.m_c;
            bank.rows.push_back(std::move(*row));
        } while (0.9999 * in.Q_conv > start.Q_done && int(bank.rows.size()) < maxConvectionRows);
        // The loop ends at 99.99 % of the duty, so a rounding remainder does not add another row.
        bank.duty = start.Q_done;
    }
    // Covers an early stop as well as the row limit: of 1000 kW, 994 counts as short and 996 does
    // not.
    bank.shortfall = 0.995 * in.Q_conv > bank.duty;

    // A set, so each material is listed once and in sorted order, however the rows alternate.
    std::set<std::string> fins;
    for (const Row& r : bank.rows) {
        if (r.bare) {
            // Counts every bare row, including those higher up where no fin material stayed within
            // its limit.
            ++bank.shieldCount;
        } else {
            fins.insert(r.fin);
            double density = 7850;
            for (const FinMaterial& m : finMaterials)
                if (m.name == r.fin) density = m.density;
            // Annulus area times thickness and density for the fins on the used share of the row.
            bank.finMass += r.frac * b.n_r * b.L * b.N_f * (pi / 4) * (b.D_f * b.D_f - b.d_c * b.d_c) *
                            s.convFinThickness * density;
        }
        bank.area += r.area;
        bank.dpFlue += r.dpG;
        bank.dpCO2 += r.dpC;
        bank.maxTip = std::max(bank.maxTip, r.tip);
        bank.maxMetal = std::max(bank.maxMetal, r.metal);
    }
    for (const std::string& name : fins) {
        if (!bank.finList.empty()) bank.finList += " + ";
        bank.finList += name;
    }
    // Return bends: half a velocity head per row.
    const std::optional<CO2State> inlet = co2StatePH(in.p, in.h_ci);
    // The bend loss uses the density at the heater inlet, or 300 kg/m³ if that state fails. Ten
    // rows at 600 kg/(m²·s) and 500 kg/m³ add 0.5 * 10 * 360 = 1800 Pa.
    const double rho_ci = inlet ? inlet->rho : 300;
    const int nRows = int(bank.rows.size());
    bank.dpCO2 += 0.5 * nRows * b.G_c * b.G_c / (2 * rho_ci);
    // Tubes and inside area count whole rows, even if the last one is only partly needed.
    bank.tubeCount = nRows * b.n_r;
    bank.insideArea = pi * b.d_ic * b.L * nRows * b.n_r;
    return bank;
}

} // namespace FiredHeaterDesigner
