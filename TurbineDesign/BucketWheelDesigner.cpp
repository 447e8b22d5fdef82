/*
 * Solves an impulse wheel in one forward pass along the pitch circle: jet speed from the enthalpy
 * drop, blade speed from the jet, diameter from blade and shaft speed, then nozzle count,
 * admission, velocity triangles and losses. Each step uses figures settled before it, so the
 * tip-speed and rpm limits are applied before the diameter is formed. The solved figures go into a
 * TurbineDesign, which BucketWheelLayout::layout completes with dimensions and checks. In
 * automatic mode the same pass is repeated as the score of a one-dimensional search over shaft
 * speed. Inputs that give no wheel leave by exception, which the search counts as a very poor
 * score.
 */
#include "TurbineDesign/BucketWheelDesigner.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "TurbineDesign/InputChecks.hpp"

#include "CO2Properties/CO2.hpp"
#include "TurbineDesign/BaljeChart.hpp"
#include "TurbineDesign/BucketWheelLayout.hpp"
#include "TurbineDesign/TurbomachineryCorrelations.hpp"

namespace {

constexpr double pi = std::numbers::pi;

using InputChecks::requireFinite;
using InputChecks::requirePositive;

// Rounds a count held as a double, refusing values no integer can hold.
int countOf(double x, const char* what) {
    // NaN, infinity and anything above 1e7 are refused before the cast, because converting a
    // double outside the range of int is undefined. The cast truncates, so callers apply ceil or
    // round first.
    if (!std::isfinite(x) || x > 1e7)
        throw TurbineError::invalid(fmt::format("The {} cannot be formed from these inputs.", what));
    return static_cast<int>(x);
}

} // namespace

TurbineDesign designBucketAtSpeed(const TurbineInputs& in) {
    InputChecks::requireTurbineInputs(in);
    requireFinite(in.nozzleVelocityCoeff, "Nozzle velocity coefficient");
    InputChecks::requireRange(in.bucketVelocityCoeff, "Bucket velocity coefficient",
                              in.bucketVelocityCoeff > 0 && in.bucketVelocityCoeff <= 1, "above 0 and at most 1");
    requireFinite(in.impulseVelocityRatio, "Velocity ratio U/c1");
    requireFinite(in.nozzleAngle, "Nozzle angle");

    // 1. Inlet and isentropic exit.
    const CO2State inlet = CO2::stateTP(in.T01, in.p01);
    const double h01 = inlet.h, s01 = inlet.s;
    const double h2s = CO2::thermoPS(in.pExit, s01).h;
    const double dhIs = h01 - h2s;
    // Written as !(x > limit) so that a NaN from the property calls is refused too. The drop must
    // exceed 100 J/kg because later steps divide by it.
    if (!(dhIs > 100) || !(in.massFlow > 0))
        throw TurbineError::invalid("No expansion: the exit pressure must be below the inlet pressure.");
    const double mdot = in.massFlow;
    const double lm = in.lossMultiplier;

    // The wheel diameter follows from the speed and the tip-speed limit; zero
    // or negative limits leave no wheel to size.
    requirePositive(in.rpm, "Shaft speed (rpm)");
    requirePositive(in.maxRPM, "Shaft speed limit (rpm)");
    requirePositive(in.maxTipSpeed, "Tip speed limit");
    if (!(in.nozzleAngle > 0 && in.nozzleAngle < 90))
        throw TurbineError::invalid("Nozzle angle must lie between 0° and 90° from the wheel tangent.");

    // 2. Nozzle.
    const double phi = std::clamp(in.nozzleVelocityCoeff, 0.8, 1.0);
    // The loss multiplier scales the nozzle loss, but its cap keeps the loss just below dhIs, so
    // the root for c1 stays real and above zero. With phi = 0.95 the loss share is 0.0975 and the
    // multiplier is capped near 10.26. The 1e-9 avoids a division by zero at phi = 1.
    const double dhN = dhIs * (1 - phi * phi) * std::min(lm, 1 / (1 - phi * phi + 1e-9));
    const double c1 = std::sqrt(2 * (dhIs - dhN));
    const double h1 = h01 - c1 * c1 / 2;
    const double rho1 = CO2::thermoPH(in.pExit, h1).rho;

    // 3. Choking.
    const TC::ChokedFlow choke = TC::chokedFlow(in.p01, h01, s01, in.pExit);
    // A critical pressure above the exit pressure means the flow is sonic at the throat and
    // expands further behind it. The throat is then sized from the critical mass flux taken at 98
    // %; otherwise the throat is the exit area itself.
    const bool choked = choke.pCrit > in.pExit;
    const double A1 = mdot / (rho1 * c1);
    const double Astar = choked ? mdot / (0.98 * choke.massFlux) : A1;

    std::vector<std::string> warnings;
    // 4. Velocity ratio and blade speed.
    const double alpha1 = in.nozzleAngle * pi / 180;
    // Without bucket friction the work is 2U(c1·cos α1 − U), which peaks at U = c1·cos α1 / 2. At
    // 20° this gives U/c1 = 0.470. An input ratio of zero or below selects this optimum.
    const double nuOpt = std::cos(alpha1) / 2;
    double nu = in.impulseVelocityRatio > 0 ? in.impulseVelocityRatio : nuOpt;
    double U = nu * c1;
    // The limit applies at the bucket tips while U is at the pitch circle, hence the factor 1.08:
    // a 400 m/s limit holds U to 370.4 m/s. The true ratio, 1 + hb/D, is known only once the
    // nozzles are sized, and layout checks it then.
    if (U > in.maxTipSpeed / 1.08) {
        U = in.maxTipSpeed / 1.08;
        nu = U / c1;
        warnings.push_back(fmt::format("Bucket speed limited by tip speed: U/c1 = {:.2f} (optimum {:.2f}).", nu, nuOpt));
    }
    // 5. Shaft speed.
    double omega = in.rpm * pi / 30;
    // Clipping has to come before the diameter: at a given U, a lower speed needs a larger wheel.
    if (omega > in.maxRPM * pi / 30) {
        warnings.push_back(fmt::format("Speed {:.0f} rpm is above the {:.0f} rpm limit; designed at the limit.",
                                       in.rpm, in.maxRPM));
        omega = in.maxRPM * pi / 30;
    }
    // 6. Pitch diameter.
    const double D = 2 * U / omega;
    if (!(D > 0) || !std::isfinite(D))
        throw TurbineError::invalid("The pitch diameter cannot be formed; check the speed and the tip-speed limit.");

    // 7. Nozzle ring.
    const int n = std::max(1, countOf(std::ceil(A1 / (pi / 4 * std::pow(0.15 * D, 2))), "nozzle count"));
    // The count keeps each exit diameter within 15 % of D, and de is then recomputed so that n
    // nozzles add up to A1 exactly. With D = 0.1 m and A1 = 5e-4 m², the ratio 2.83 rounds up to 3
    // nozzles of 14.6 mm.
    const double de = std::sqrt(4 * A1 / (n * pi));
    // 8. Admission.
    double eps = n * 1.05 * de / (std::sin(alpha1) * pi * D);
    // eps is the share of the pitch circumference covered by the jets, each spread over de / sin
    // α1 along the tangent plus 5 %. Three 14.6 mm jets at 20° on a 0.1 m wheel give 0.43. At 1
    // the ventilation loss vanishes and the axial chart curve is used.
    if (eps >= 1) {
        warnings.push_back("Full admission: the nozzle ring covers the whole wheel (an impulse stage rather than a "
                           "partial-admission bucket wheel).");
        eps = 1;
    }
    // 9. Buckets.
    const double hb = 1.2 * de;
    const double cb = std::max(0.004, 1.2 * hb);
    // Buckets are spaced 0.6 chords apart, with at least 12. For the same 0.1 m wheel the chord is
    // 21 mm, the pitch 12.6 mm, and Z = 25.
    const int Z = std::max(12, countOf(std::round(pi * D / (0.6 * cb)), "bucket count"));

    // 10. Triangles.
    const double c1u = c1 * std::cos(alpha1), c1m = c1 * std::sin(alpha1);
    const double w1u = c1u - U;
    const double w1 = std::hypot(w1u, c1m);
    // atan2 still gives the right angle, above 90°, when U exceeds c1u and w1u turns negative.
    const double beta1 = std::atan2(c1m, w1u);
    const double w2 = in.bucketVelocityCoeff * w1;
    // The jet leaves at the mirrored inlet angle, slowed by the bucket coefficient. With c1 = 300
    // m/s at 20°, U = 141 m/s and a coefficient of 0.9, w1u is 140.9, c2u is 14.2, and the work is
    // about 37.7 kJ/kg.
    const double c2u = U - w2 * std::cos(beta1);
    const double c2m = w2 * std::sin(beta1);

    // 11. Bucket exit.
    const double h2 = h1 + (w1 * w1 - w2 * w2) / 2;
    // The relative kinetic energy lost in the buckets reappears as heat, so h2 lies above h1
    // although the pressure is the same.
    const CO2State exit = CO2::statePH(in.pExit, h2);
    const double rho2 = exit.rho, s2 = exit.s;
    const double mu2 = exit.viscosity.value_or(3e-5);

    // 12.–15. Work and losses.
    const double W = U * (c1u - c2u);
    // Ventilation grows with the idle arc: (1 − eps) / eps is 1 at half admission and 3 at a
    // quarter.
    const double dhV = eps < 1 ? 0.0915 * (1 - eps) / eps * nu * nu * nu / std::sin(alpha1) * lm * dhIs : 0.0;
    const double dhTip = std::min(0.4, 0.93 * in.tipClearance / hb) * lm * W;
    const double Pdf = 2 * lm * TC::diskFrictionPower(rho2, mu2, omega, D / 2, 0.05);
    const double dhDf = Pdf / mdot;

    // 16. Net work.
    const double wnet = W - dhV - dhTip - dhDf;
    if (!(wnet > 0))
        throw TurbineError::invalid("Ventilation and friction exceed the bucket work; raise the admission or lower the speed.");

    // 17. Leaving loss and total-to-total drop.
    const double KE2 = (c2m * c2m + c2u * c2u) / 2;
    const double h02 = h2 + KE2;
    // These start values are the fallback when a property call fails: the total-to-total drop then
    // equals dhIs, and etaTT equals etaTS.
    double p02 = in.pExit;
    try {
        p02 = CO2::thermoHS(h02, s2).p;
    } catch (const CO2Error&) {
    }
    double dhIsTT = dhIs;
    try {
        dhIsTT = h01 - CO2::thermoPS(p02, s01).h;
    } catch (const CO2Error&) {
    }

    // 18. Performance.
    const double P = mdot * wnet;
    const double Q2 = mdot / rho2;
    const double Ns = omega * std::sqrt(Q2) / std::pow(dhIs, 0.75);
    const double Ds = D * std::pow(dhIs, 0.25) / std::sqrt(Q2);

    TurbineDesign d;
    d.inputs = in;
    // This is the speed after clipping, so it can be lower than inputs.rpm.
    d.rpm = 30 * omega / pi;
    d.dhIsTS = dhIs;
    d.dhIsTT = dhIsTT;
    d.eulerWork = W;
    d.diskFrictionPower = Pdf;
    d.shaftPower = P;
    d.etaTS = wnet / dhIs;
    d.etaTT = wnet / dhIsTT;
    // 19. Chart efficiency.
    d.etaChart = eps < 1 ? TurbineDesigner::chartEfficiency(TurbineKind::bucket, Ns)
                         : 0.95 * TurbineDesigner::chartEfficiency(TurbineKind::axial, Ns);
    d.specificSpeed = Ns;
    d.specificDiameter = Ds;
    // Referred to the velocity of the full isentropic drop, so it is lower than nu, which is
    // referred to the real jet speed c1.
    d.velocityRatio = U / std::sqrt(2 * dhIs);
    d.referenceDiameter = D;
    d.exitVolumeFlow = Q2;
    d.reaction = 0;

    // 20. Stations, triangles, losses, nozzle.
    int id = 0;
    d.stations.push_back(TC::station(id++, "0 Nozzle inlet", D / 2, in.p01, h01, 0, 0, 0));
    if (choked) {
        const double hStar = CO2::thermoPS(choke.pCrit, s01).h;
        d.stations.push_back(TC::station(id++, "t Nozzle throat (sonic)", D / 2, choke.pCrit, hStar, choke.velocity, 0, 0));
    }
    d.stations.push_back(TC::station(id++, "1 Nozzle exit / bucket inlet", D / 2, in.pExit, h1, c1m, c1u, U));
    d.stations.push_back(TC::station(id++, "2 Bucket exit", D / 2, in.pExit, h2, c2m, c2u, U));
    // The throat station shifts the bucket inlet from index 1 to 2. The reference points into the
    // vector, so no station may be added while it is in use.
    const TurbineStation& s1 = d.stations[choked ? 2 : 1];
    const double M1 = s1.a > 0 ? std::sqrt(s1.cm * s1.cm + s1.ctheta * s1.ctheta) / s1.a : 0;

    d.triangles = {{0, "Bucket inlet", U, c1m, c1u}, {1, "Bucket exit", U, c2m, c2u}};
    d.losses = {{"Nozzle", dhN, 0},
                {"Bucket friction and turning", lm * (w1 * w1 - w2 * w2) / 2, 0},
                {"Partial-admission ventilation", dhV, 0},
                {"Bucket tip leakage", dhTip, 0},
                {"Disk friction (both faces)", dhDf, 0},
                {"Exit kinetic energy (leaving loss)", KE2, 0}};
    // The fractions are left at 0 in the rows above and filled here as shares of the isentropic
    // drop.
    for (auto& l : d.losses) l.fraction = l.dh / dhIs;

    NozzleResult nz;
    nz.criticalPressure = choke.pCrit;
    nz.criticalPressureRatio = choke.pCrit / in.p01;
    nz.throatArea = Astar;
    nz.exitArea = A1;
    nz.exitMach = M1;
    nz.supersonic = choked;
    nz.count = n;
    d.nozzle = nz;
    d.warnings = warnings;

    BucketWheelLayout::Wheel wheel;
    wheel.D = D;
    wheel.U = U;
    wheel.omega = omega;
    wheel.c1 = c1;
    wheel.alpha1 = alpha1;
    wheel.nu = nu;
    wheel.beta1 = beta1;
    wheel.eps = eps;
    wheel.nozzles = n;
    wheel.de = de;
    wheel.A1 = A1;
    wheel.Astar = Astar;
    wheel.choked = choked;
    wheel.M1 = M1;
    wheel.hb = hb;
    wheel.cb = cb;
    wheel.Z = Z;
    wheel.P = P;
    // Must come after inputs and warnings are set: layout reads the first and appends to the
    // second.
    BucketWheelLayout::layout(d, wheel);
    return d;
}

TurbineDesign designBucketTurbine(const TurbineInputs& in) {
    if (in.speedMode == SpeedMode::fixed) return designBucketAtSpeed(in);
    requireFinite(in.maxRPM, "Shaft speed limit (rpm)");

    TurbineInputs trial = in;
    trial.speedMode = SpeedMode::fixed;
    // Each call overwrites trial.rpm. A speed that gives no wheel scores −1, below any solved
    // design, whose efficiency is positive, so the search moves on instead of stopping.
    auto score = [&](double x) {
        trial.rpm = std::exp(x);
        try {
            return designBucketAtSpeed(trial).etaTS;
        } catch (const std::exception&) {
            return -1.0;
        }
    };
    constexpr double g = 0.6180339887;
    double a = 7.313220387090301; // ln 1500
    // The 2000 rpm minimum keeps b above a when the speed limit is low; speeds above the limit are
    // clipped inside designBucketAtSpeed.
    double b = std::log(std::max(2000.0, in.maxRPM));
    // For a 50000 rpm limit the first two trial speeds are about 5725 and 13100 rpm.
    double c = b - g * (b - a), dd = a + g * (b - a);
    double fc = score(c), fd = score(dd);
    for (int i = 0; i < 40; ++i) {
        // The better inner point is reused, so each pass costs one new design. Ties, including two
        // failures, keep the lower-speed part.
        if (fd > fc) {
            a = c;
            c = dd;
            fc = fd;
            dd = a + g * (b - a);
            fd = score(dd);
        } else {
            b = dd;
            dd = c;
            fd = fc;
            c = b - g * (b - a);
            fc = score(c);
        }
        // The bracket shrinks by 0.618 a pass; from 1500–50000 rpm it takes 22 passes to get
        // within 0.01 % in speed.
        if (b - a < 1e-4) break;
    }
    const double rpm = std::exp((a + b) / 2);
    trial.rpm = rpm;
    // Solved again outside the try block, so inputs that fail at the final speed reach the caller
    // with their own message.
    TurbineDesign d = designBucketAtSpeed(trial);
    if (rpm > 0.98 * in.maxRPM)
        d.warnings.push_back(fmt::format("Best efficiency is at the {:.0f} rpm speed limit; a faster generator would raise it.",
                                         in.maxRPM));
    // Restores the caller's automatic speed mode, which trial had replaced, and records the speed
    // found.
    d.inputs = in;
    d.inputs.rpm = rpm;
    return d;
}
