/*
 * Gives the meanline designers their closed-form correlations and the searches built on CO2
 * property calls. Nozzle choking is found by scanning pressure along an isentrope and then
 * narrowing the best bracket, while stations combine a static state with its velocities. Shaft
 * work runs in two steps: sizeShaft settles diameter and length together, and shaftChecks turns
 * that Shaft into labelled pass or fail rows. The functions share no mutable state, so the only
 * order to keep is sizing before checking.
 */
#include "TurbineDesign/TurbomachineryCorrelations.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace TC {

namespace {

// Reciprocal of the golden ratio: after a bracket shrinks by this factor, one of its two inner
// points is already in place for the next pass.
constexpr double kGolden = 0.6180339887;

// Mass flux ρ·√(2(h0 − h)) of the isentropic static state at exp(x); a state
// that cannot be formed counts as no flux.
double fluxAt(double x, double h0, double s0) {
    try {
        const CO2Thermo st = CO2::thermoPS(std::exp(x), s0);
        // Only states below the total enthalpy carry flow; the test also keeps the root real.
        if (st.h < h0) return st.rho * std::sqrt(2.0 * (h0 - st.h));
        return 0.0;
    } catch (const CO2Error&) {
        return 0.0;
    }
}

} // namespace

ChokedFlow chokedFlow(double p0, double h0, double s0, double pRef) {
    // Equal steps in ln p are equal pressure ratios. For p0 = 24.78 MPa and pRef = 8.769 MPa the
    // range is 1.754 to 24.755 MPa, so each of the 60 steps is about 4.5 %.
    const double xLo = std::log(std::max(100000.0, 0.2 * pRef));
    const double xHi = std::log(0.999 * p0);
    const double step = (xHi - xLo) / 60.0;

    double xBest = xHi;
    double fBest = 0.0;
    for (int i = 0; i <= 60; ++i) {
        const double x = xLo + i * step;
        const double f = fluxAt(x, h0, s0);
        if (f > fBest) { // ties keep the earlier, lower pressure
            fBest = f;
            xBest = x;
        }
    }

    // The peak is sought within one step either side of the best grid point. At the upper end this
    // reaches past p0, where fluxAt returns 0 and pushes the bracket back down.
    double a = xBest - step;
    double b = xBest + step;
    double c = b - kGolden * (b - a);
    double d = a + kGolden * (b - a);
    double fc = fluxAt(c, h0, s0);
    double fd = fluxAt(d, h0, s0);
    // Each pass reuses one of the two fluxes and evaluates one new state. Thirty passes shrink the
    // bracket by about 5e-7, far finer than the grid.
    for (int it = 0; it < 30; ++it) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - kGolden * (b - a);
            fc = fluxAt(c, h0, s0);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + kGolden * (b - a);
            fd = fluxAt(d, h0, s0);
        }
    }

    const double pCrit = std::exp((a + b) / 2.0);
    const CO2Thermo st = CO2::thermoPS(pCrit, s0);
    // Clamped so that a final state at or above h0 gives zero velocity instead of a NaN.
    const double dh = std::max(0.0, h0 - st.h);
    const double v = std::sqrt(2.0 * dh);
    return {pCrit, st.rho * v, v};
}

CO2State statePH(double p, double h) { return CO2::statePH(p, h); }

double pressureHS(double h, double s) { return CO2::thermoHS(h, s).p; }

double diskFrictionPower(double rho, double mu, double omega, double r, double gapRatio) {
    // Written as negated comparisons so that NaN also returns 0; a plain "<= 0" test would let it
    // through.
    if (!(rho > 0) || !(mu > 0) || !(omega > 0) || !(r > 0)) return 0.0;
    const double Re = rho * omega * r * r / mu;
    const double G = gapRatio > 0.001 ? gapRatio : 0.001; // NaN counts as 0.001 too
    double Cm;
    // Re selects laminar or turbulent flow, and the larger coefficient selects merged or separate
    // boundary layers. With G = 0.02, Re = 1e5 gives max(0.0031, 0.0079) and Re = 1e6 gives
    // max(0.0049, 0.0044).
    if (Re < 300000.0) {
        Cm = std::max(2.0 * std::numbers::pi / (G * Re), 3.7 * std::pow(G, 0.1) / std::sqrt(Re));
    } else {
        Cm = std::max(0.08 / (std::pow(G, 1.0 / 6.0) * std::pow(Re, 0.25)),
                      0.102 * std::pow(G, 0.1) / std::pow(Re, 0.2));
    }
    return 0.5 * Cm * rho * omega * omega * omega * std::pow(r, 5);
}

TurbineStation station(int id, std::string name, double r, double p, double h,
                       double cm, double ctheta, double U) {
    const CO2State st = CO2::statePH(p, h);
    // The total state has the static entropy and this raised enthalpy. h0 keeps the kinetic energy
    // even when p0 and T0 fall back to static values.
    const double h0 = h + (cm * cm + ctheta * ctheta) / 2.0;
    double p0 = p;
    double T0 = st.T;
    try {
        const CO2Thermo tot = CO2::thermoHS(h0, st.s);
        p0 = tot.p;
        T0 = tot.T;
    } catch (const CO2Error&) {
        // The static values stand in for a total state that cannot be formed.
    }
    TurbineStation s;
    s.id = id;
    s.name = std::move(name);
    s.r = r;
    s.p = p;
    s.T = st.T;
    s.h = h;
    s.s = st.s;
    s.rho = st.rho;
    s.p0 = p0;
    s.T0 = T0;
    s.h0 = h0;
    s.cm = cm;
    s.ctheta = ctheta;
    s.U = U;
    s.a = st.speedOfSound.value_or(0.0);
    return s;
}

double diskCentreStress(double rho, double U) { return 0.4125 * rho * U * U; }

std::string formatMPa(double pascal) {
    return std::isfinite(pascal) ? fmt::format("{:.0f} MPa", pascal / 1e6) : "—";
}

std::string formatBar(double pascal) {
    return std::isfinite(pascal) ? fmt::format("{:.1f} bar", pascal / 1e5) : "—";
}

MechanicalCheck materialTemperatureCheck(const RotorMaterial& material, double T) {
    return {"Material temperature", fmt::format("{:.0f} °C", T - 273.15),
            fmt::format("{:.0f} °C", material.maxTemperature - 273.15), T <= material.maxTemperature, ""};
}

Shaft sizeShaft(double torque, double rotorMass, double L0, double k, double omega,
                const RotorMaterial& material, bool betweenBearings) {
    const double pi = std::numbers::pi;
    // Solid round shaft in torsion, d³ = 16·T/(π·τ). With 100 N·m and a yield of 1000 MPa, τ is
    // 180 MPa and d is 14.1 mm; the sign of the torque does not matter.
    const double dTorque = std::max(0.006, std::cbrt(16.0 * std::abs(torque) / (pi * 0.18 * material.yield20)));
    // Mass at mid-span of a simply supported shaft, or at the end of a
    // cantilever: static deflection stiffness 48·E·I/L³ or 3·E·I/L³.
    const double K = (betweenBearings ? 48.0 : 3.0) * material.modulus;
    // The floor keeps the division by mass in the critical speed finite for a massless rotor.
    const double mass = std::max(0.001, rotorMass);
    // Stiffness the shaft must supply, (1.27·ω)²·m, which leaves a margin over the 1.249 that
    // shaftChecks accepts.
    const double A = std::pow(1.27 * omega, 2) * mass;

    double d = dTorque;
    double dStiffness = 0.0;
    // Length depends on diameter and the needed diameter on length, so both are iterated. The
    // diameter grows only with L to the power 3/4, which damps the loop; it stops at a change
    // below 0.1 µm or after 12 passes.
    for (int n = 0; n < 12; ++n) {
        const double L = L0 + k * d;
        dStiffness = std::pow(A * L * L * L / K * 64.0 / pi, 0.25);
        const double next = std::max(dTorque, dStiffness);
        const bool settled = std::abs(next - d) < 1e-7;
        d = next;
        if (settled) break;
    }
    // Length is taken again from the last d, so the critical speed belongs to the diameter
    // returned.
    const double L = L0 + k * d;
    const double omegaC = std::sqrt(K * (pi * std::pow(d, 4) / 64.0) / (L * L * L) / mass);
    return {d, dTorque, dStiffness, omegaC * 30.0 / pi, L};
}

std::vector<MechanicalCheck> shaftChecks(const Shaft& shaft, bool betweenBearings, double torque,
                                         double runningRPM, double rotorDiameter) {
    std::vector<MechanicalCheck> rows;
    const bool fits = shaft.d <= 0.6 * rotorDiameter;
    std::string note;
    if (!fits)
        note = "Shaft larger than 60 % of the rotor: use a between-bearing layout";
    else if (betweenBearings)
        note = fmt::format("Torque {:.1f} N·m; bearing span {:.0f} mm", torque, shaft.overhang * 1000);
    else
        note = fmt::format("Torque {:.1f} N·m; overhang {:.0f} mm", torque, shaft.overhang * 1000);
    rows.push_back({"Shaft diameter at rotor", fmt::format("{:.1f} mm", shaft.d * 1000),
                    fmt::format("torque needs {:.1f} mm, stiffness {:.1f} mm", shaft.dTorque * 1000,
                                shaft.dStiffness * 1000),
                    fits, note});
    // The floor of 1 rpm only protects the displayed ratio; the pass test uses the speed as given,
    // with 1.249 leaving room for rounding against the 1.25 label.
    rows.push_back({betweenBearings ? "First bending critical (between bearings, rigid)"
                                    : "First bending critical (overhung, rigid bearings)",
                    fmt::format("{:.0f} rpm ({:.2f} × running)", shaft.rpmCritical,
                                shaft.rpmCritical / std::max(1.0, runningRPM)),
                    "≥ 1.25 × running (stiff rotor)",
                    shaft.rpmCritical >= 1.249 * runningRPM,
                    "First estimate; confirm with a rotordynamic analysis including bearing stiffness"});
    return rows;
}

double soderbergLoss(double deflectionDeg, double aspectRatio, double Re) {
    // The Reynolds factor reaches its cap of 2 at Re = 6250, since (100000/6250)^0.25 = 2. A
    // non-positive or NaN Re applies no correction.
    const double f = Re > 0 ? std::min(2.0, std::pow(100000.0 / Re, 0.25)) : 1.0;
    const double e = std::abs(deflectionDeg) / 100.0;
    // At 80° deflection, aspect ratio 1.5 and Re = 100000 this is 1.043 · 1.0784 − 1 = 0.125.
    return ((0.993 + 0.075 / std::max(0.2, aspectRatio)) * (1.0 + 0.04 + 0.06 * e * e) - 1.0) * f;
}

} // namespace TC
