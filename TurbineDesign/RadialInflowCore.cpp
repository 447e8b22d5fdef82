// Meanline core of the radial-inflow turbine: one evaluation of nozzle ring,
// rotor inlet and rotor exit at a given shaft speed and tip speed, with the
// work found by a relaxed fixed-point iteration on the loss set.
#include "TurbineDesign/RadialInflowDesigner.hpp"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "TurbineDesign/InputChecks.hpp"

namespace RadialInflowDesigner {

namespace {

constexpr double pi = std::numbers::pi;

using InputChecks::requireFinite;
using InputChecks::requirePositive;

} // namespace

void validate(const TurbineInputs& in) {
    InputChecks::requireTurbineInputs(in);
    requirePositive(in.velocityRatio, "Velocity ratio U2/c0s");
    requireFinite(in.nozzleExitAngle, "Nozzle exit angle");
    if (!(in.nozzleExitAngle > 0 && in.nozzleExitAngle < 90))
        throw TurbineError::invalid("Nozzle exit angle must lie between 0° and 90° from radial.");
    requireFinite(in.exitHubToShroud, "Exit hub-to-shroud ratio");
    if (!(in.exitHubToShroud >= 0 && in.exitHubToShroud < 1))
        throw TurbineError::invalid("Exit hub-to-shroud ratio must be at least 0 and below 1.");
    requirePositive(in.maxExitShroudToTip, "Exit shroud-to-tip radius ratio");
    requirePositive(in.exitFlowCoefficient, "Exit flow coefficient φ3");
    if (in.nozzleVaneCount < 1) throw TurbineError::invalid("Nozzle vane count must be at least 1.");
    InputChecks::requireRange(in.backfaceGapRatio, "Back-face gap ratio", in.backfaceGapRatio >= 0, "0 or more");
}

int bladeCount(double alpha2Deg) {
    requireFinite(alpha2Deg, "Nozzle exit angle");
    // Glassman: Z = (π/30)·(110 − α2)·tan α2, α2 in degrees in the first
    // factor. Clamped as a double so that no out-of-range value reaches int.
    const double z = std::ceil((pi / 30.0) * (110.0 - alpha2Deg) * std::tan(alpha2Deg * TC::deg));
    if (!(z >= 8.0)) return 8;
    if (z > 32.0) return 32;
    return static_cast<int>(z);
}

Core core(const TurbineInputs& in, double omega, double U2, double h01, double s01, double dhIs) {
    validate(in);
    requirePositive(omega, "Shaft speed");
    requirePositive(U2, "Tip speed");
    requirePositive(dhIs, "Isentropic enthalpy drop");

    const double LM = in.lossMultiplier;
    const double mdot = in.massFlow;
    const double nu = in.exitHubToShroud;
    const double phi3 = in.exitFlowCoefficient;
    const double eps = in.tipClearance;

    Core c;
    c.omega = omega;
    c.U2 = U2;
    c.r2 = U2 / omega;
    const double r2 = c.r2;

    const CO2State inlet = CO2::statePH(in.p01, h01);
    const double rho01 = inlet.rho;
    const double mu01 = inlet.viscosity.value_or(3e-5);

    const double alpha2 = in.nozzleExitAngle;
    const double tanA = std::tan(alpha2 * TC::deg);
    const int Z = bladeCount(alpha2);
    c.Z = Z;
    c.tTE = std::max(0.01 * r2, 0.0004);

    // The blades accept without incidence a tangential velocity of
    // U2·(1 − 0.63·π/Z) (Stanitz slip).
    const double wthetaOpt = -0.63 * pi * U2 / Z;
    const double areaFactor = pi * (1.0 - nu * nu);
    const double r3sMax = in.maxExitShroudToTip * r2;

    double W = 0.85 * dhIs;
    double b2 = 0.05 * r2;
    double cm3 = phi3 * U2;
    bool converged = false;

    for (int pass = 1; pass <= 60; ++pass) {
        // 1. Rotor inlet velocities, no exit swirl.
        const double ct2 = W / U2;
        const double cm2 = ct2 / tanA;
        const double c2sq = ct2 * ct2 + cm2 * cm2;

        // 2. Nozzle ring from the previous pass's blade height.
        const double r1 = r2 + std::max(2.0 * b2, 0.04 * r2);
        const double r0 = 1.3 * r1;
        const double chordN = (r0 - r1) / std::cos((alpha2 + 40.0) / 2.0 * TC::deg);

        // 3. Nozzle loss (Soderberg).
        const double Re = rho01 * std::sqrt(c2sq) * chordN / mu01;
        const double zetaN = TC::soderbergLoss(std::abs(alpha2 - 40.0), b2 / chordN, Re);
        const double lossNozzle = 0.5 * c2sq * zetaN * LM;

        // 4. Rotor inlet state: the nozzle loss is the enthalpy shortfall of
        // the isentropic expansion.
        const double h2 = h01 - c2sq / 2.0;
        double p2;
        try {
            p2 = CO2::thermoHS(h2 - lossNozzle, s01).p;
        } catch (const CO2Error&) {
            throw TurbineError::invalid(
                "Nozzle expansion leaves the property range; reduce the nozzle angle or the velocity ratio.");
        }
        const double rho2 = CO2::thermoPH(p2, h2).rho;

        // 5. Inlet blade height without blockage.
        b2 = mdot / (rho2 * 2.0 * pi * r2 * cm2);

        // 6. Incidence loss.
        const double w2sq = cm2 * cm2 + (ct2 - U2) * (ct2 - U2);
        const double beta2 = std::atan2(ct2 - U2, cm2);
        const double beta2opt = std::atan2(wthetaOpt, cm2);
        const double sInc = std::sin(beta2 - beta2opt);
        const double lossInc = 0.5 * LM * w2sq * sInc * sInc;

        // 7. Exit area: raise the exit velocity while the annulus would exceed
        // the largest shroud radius.
        const double h03 = h01 - W;
        double h3 = 0, rho3 = 0, r3s = 0;
        bool areaLimited = false;
        for (int e = 1; e <= 8; ++e) {
            h3 = h03 - cm3 * cm3 / 2.0;
            rho3 = CO2::thermoPH(in.pExit, h3).rho;
            r3s = std::sqrt(mdot / (areaFactor * rho3 * cm3));
            if (r3s <= r3sMax) break;
            cm3 = mdot / (rho3 * r3sMax * r3sMax * areaFactor);
            areaLimited = true;
            if (e == 8) r3s = r3sMax;
        }

        // 8. Exit geometry.
        const double r3h = nu * r3s;
        const double r3m = std::sqrt((r3s * r3s + r3h * r3h) / 2.0);
        const double b3 = r3s - r3h;
        const double U3 = omega * r3m;
        const double w3sq = U3 * U3 + cm3 * cm3;
        const double beta3 = std::atan(U3 / cm3);
        const double cosB3 = std::cos(beta3);

        // 9. Rotor length and passage.
        const double Lz = std::max({0.64 * r2, 1.3 * b3, 1.5 * b2});
        const double Lm = std::max(0.2 * r2, (pi / 4.0) * ((r2 - r3s - b3 / 2.0) + (Lz - b2 / 2.0)));
        const double Dh = 0.5 * (4.0 * pi * r2 * b2 / (2.0 * pi * r2 + Z * b2) +
                                 2.0 * pi * (r3s * r3s - r3h * r3h) / (pi * b3 + Z * b3));

        // 10. Passage loss (Baines, Kp = 0.11), chord taken as Lm.
        const double lossPassage = 0.11 * LM *
            (Lm / Dh + 0.68 * (1.0 - (r3m / r2) * (r3m / r2)) * cosB3 / (b3 / Lm)) * (w2sq + w3sq) / 2.0;

        // 11. Tip clearance (Baines: Ka = 0.4, Kr = 0.75, Kar = −0.3), equal
        // axial and radial clearance; never negative.
        const double Cx = (1.0 - r3s / r2) / (cm2 * b2);
        const double Cr = (r3s / r2) * std::max(0.0, Lz - b2) / (cm3 * r3m * b3);
        const double clear = (U2 * U2 * U2 * Z / (8.0 * pi)) *
            (0.4 * eps * Cx + 0.75 * eps * Cr - 0.3 * eps * std::sqrt(Cx * Cr));
        const double lossClear = LM * (clear > 0 ? clear : 0.0);

        // 12. Trailing-edge blockage and exit kinetic energy.
        const double te = Z * c.tTE / (2.0 * pi * r3m * cosB3);
        const double lossTE = 0.5 * w3sq * LM * te * te;
        const double lossExit = cm3 * cm3 / 2.0;

        // 13. New work.
        const double Wnew = dhIs - (lossNozzle + lossInc + lossPassage + lossClear + lossTE) - lossExit;
        if (!(Wnew > 0.05 * dhIs)) {
            // In optimum-speed mode only the speed limit holds the speed down.
            const char* remedy = in.speedMode == SpeedMode::fixed
                                     ? "Raise the speed or use the optimum-speed mode."
                                     : "Raise the speed limit, or choose another turbine kind (axial stages or a "
                                       "bucket wheel).";
            throw TurbineError::invalid(fmt::format(
                "Losses exceed the available work at {:.0f} rpm: the {:.0f} mm wheel is too large for this "
                "flow (inlet blade height {:.2f} mm). {}",
                omega * 30.0 / pi, 2000.0 * r2, 1000.0 * b2, remedy));
        }

        c.ct2 = ct2;
        c.cm2 = cm2;
        c.h2 = h2;
        c.p2 = p2;
        c.b2 = b2;
        c.r1 = r1;
        c.r0 = r0;
        c.beta2opt = beta2opt;
        c.cm3 = cm3;
        c.h3 = h3;
        c.rho3 = rho3;
        c.r3s = r3s;
        c.r3h = r3h;
        c.r3m = r3m;
        c.U3 = U3;
        c.Lz = Lz;
        c.lossNozzle = lossNozzle;
        c.lossInc = lossInc;
        c.lossPassage = lossPassage;
        c.lossClear = lossClear;
        c.lossTE = lossTE;
        c.lossExit = lossExit;

        if (std::abs(Wnew - W) < 1e-7 * dhIs) {
            c.dh0 = Wnew;
            converged = true;
            break;
        }
        W = (W + Wnew) / 2.0;
        if (!areaLimited) cm3 = phi3 * U2;
        if (pass == 60) c.dh0 = W;
    }
    if (!converged) c.warnings.push_back("Meanline work iteration did not fully converge.");

    if (c.r3s >= in.maxExitShroudToTip * r2 - 1e-9) {
        c.warnings.push_back(fmt::format(
            "Exit area limited by r3s/r2 = {:.2f}: exit velocity raised to {:.0f} m/s (φ3 = {:.2f}). "
            "Consider a lower speed.",
            in.maxExitShroudToTip, c.cm3, c.cm3 / U2));
    }
    if (in.pExit >= c.p2) {
        c.warnings.push_back(
            "Rotor-inlet static pressure is at or below the exit pressure (negative rotor reaction); lower the "
            "nozzle angle or raise the velocity ratio.");
    }

    // Overhung shaft: rotor mass as 35 % of a solid cylinder r2 × Lz.
    const RotorMaterial& material = RotorMaterial::named(in.materialName);
    const double mass = 0.35 * material.density * pi * r2 * r2 * c.Lz;
    const double torque = mdot * c.dh0 / omega;
    c.shaft = TC::sizeShaft(torque, mass, 0.5 * c.Lz, 1.5, omega, material, false);
    return c;
}

} // namespace RadialInflowDesigner
