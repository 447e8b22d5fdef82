// The sides of printed-circuit, shell-and-tube and finned-tube exchangers as
// sets of identical parallel passages, the multi-pass LMTD correction and the
// pressure-drop check rows.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "HeatExchangers/HXSizingModel.hpp"

namespace HXDesigner {

namespace {

constexpr double pi = std::numbers::pi;

// Both sides get the same m channels and the same geometry; only the fluid flag and the heating
// direction differ.
Sides pcheSides(const Construction& c, double m, const HXSettings& s, double kWall) {
    const double d = s.channelDiameter, p = s.channelPitch, t = s.plateThickness;
    const ChannelCorr corr = c.kind == HXKind::pcheZigzag   ? ChannelCorr::zigzag
                             : c.kind == HXKind::pcheSFin ? ChannelCorr::sFin
                                                            : ChannelCorr::gnielinski;
    // A zigzag channel is longer than the core: at 32.5 degrees the fluid travels 1 / cos = 1.186
    // m per metre of core, which also stretches the heated surface.
    const double pathFactor = c.kind == HXKind::pcheZigzag ? 1 / std::cos(s.zigzagAngle * pi / 180) : 1.0;
    const double area = pi * d * d / 8;   // semicircular channel
    const double wetted = pi * d / 2 + d;
    SideModel side;
    side.kind = SideModel::Channel{corr, 4.089, 63.1, pathFactor};
    // A 2 mm channel has 1.571 mm² of area and 5.142 mm of wetted edge, the flat side included, so
    // Dh is 1.22 mm.
    side.Dh = 4 * area / wetted;
    side.flowArea = m * area;
    side.perimeter = m * wetted * pathFactor;

    Sides out;
    out.hot = side;
    out.hot.isCO2 = c.hotIsCO2;
    out.hot.heating = false;
    out.cold = side;
    out.cold.isCO2 = c.coldIsCO2;
    out.cold.heating = true;
    // The channel is d / 2 deep, so t - d / 2 of metal is left beneath it, 0.6 mm at the defaults.
    // The floor of 0.1 mm keeps the resistance positive when the channel is nearly as deep as the
    // plate.
    out.wallResistance = std::max(0.0001, t - d / 2) / (kWall * m * p * pathFactor);
    out.areaOnHotSide = true;
    out.conductanceFactor = 1;
    return out;
}

// Everything on the shell side follows from the tube count: m sets the bundle diameter, that sets
// the shell, and the shell diameter times the baffle ratio sets the spacing.
Sides shellTubeSides(const Construction& c, double m, const HXSettings& s, double kWall,
                     std::optional<double> trialRatio) {
    const double dOut = s.tubeOD, dIn = dOut - 2 * c.tubeWall, Pt = dOut * s.tubePitchRatio;
    // Inverts the tube-count law m = 0.319 (Db / dOut)^2.142. 100 tubes of 19.05 mm give a bundle
    // of 0.279 m and a shell of 0.294 m. A trial m below 1 counts as one tube.
    const double Db = dOut * std::pow(std::max(1.0, m) / 0.319, 1 / 2.142);
    const double Ds = 1.01 * Db + 0.012;
    // A trial ratio overrides the stored one, and the spacing never falls below 50 mm.
    const double B = std::max(0.05, trialRatio.value_or(c.baffleRatio) * Ds);
    const int passes = std::max(1, c.passes);
    const double De = 1.1 * (Pt * Pt - 0.917 * dOut * dOut) / dOut;
    const double As = (Pt - dOut) * Ds * B / Pt;

    SideModel tube;
    tube.kind = SideModel::Channel{ChannelCorr::gnielinski, 4.36, 64, static_cast<double>(passes)};
    tube.Dh = dIn;
    // Passes share out the tubes: 100 tubes in 4 passes leave 25 side by side, and the path factor
    // makes the fluid run the length 4 times. The heated perimeter still counts all m tubes.
    tube.flowArea = (m / passes) * pi * dIn * dIn / 4;
    tube.perimeter = pi * m * dIn;
    SideModel shell;
    shell.kind = SideModel::ShellKern{De, Ds, B};
    shell.Dh = De;
    shell.flowArea = As;
    shell.perimeter = pi * m * dOut;

    Sides out;
    out.hot = c.hotInTubes ? tube : shell;
    out.cold = c.hotInTubes ? shell : tube;
    out.hot.isCO2 = c.hotIsCO2;
    out.hot.heating = false;
    out.cold.isCO2 = c.coldIsCO2;
    out.cold.heating = true;
    out.wallResistance = std::log(dOut / dIn) / (2 * pi * kWall * m);
    // The wall resistance is per metre of the whole bundle, so only this flag ties the reference
    // area to a side: the shell side, whichever stream flows there.
    out.areaOnHotSide = !c.hotInTubes; // the outside of the tubes
    out.conductanceFactor = c.F;
    return out;
}

// Needs c.finBank to be filled beforehand. The gas flow area comes from that fixed bank and does
// not change with m; m changes the tube flow area and the number of rows the gas crosses.
Sides finnedSides(const Construction& c, double m, const HXSettings& s, double kWall) {
    const FinBankGeometry& g = *c.finBank;
    const double pt = s.transversePitch, pl = s.longitudinalPitch;
    SideModel gas;
    SideModel::FinBank bank;
    bank.Do = g.tubeOD;
    bank.Amin = g.freeFlowFraction * g.faceArea;
    // One metre of flow length holds m metres of tube, and a row uses tubesPerRow × finTubeLength
    // of it. With m = 20, 10 tubes per row and 6 m tubes, that is 0.33 rows per metre.
    bank.rowsPerX = m / (g.tubesPerRow * s.finTubeLength);
    bank.finAreaFraction = g.finAreaPerMetre / g.outsideAreaPerMetre;
    bank.finK = c.finK;
    bank.finH = g.finHeight;
    bank.finT = g.finThickness;
    bank.finS = g.finGap;
    bank.pt = pt;
    bank.pd = std::sqrt((pt / 2) * (pt / 2) + pl * pl);
    gas.kind = bank;
    gas.Dh = g.tubeOD;
    gas.flowArea = bank.Amin;
    gas.perimeter = g.outsideAreaPerMetre * m;
    gas.isCO2 = false;

    SideModel tube;
    tube.kind = SideModel::Channel{ChannelCorr::gnielinski, 4.36, 64, 1};
    tube.Dh = g.tubeID;
    tube.flowArea = m * pi * g.tubeID * g.tubeID / 4;
    tube.perimeter = pi * m * g.tubeID;
    tube.isCO2 = true;

    Sides out;
    out.hot = c.gasIsHot ? gas : tube;
    out.cold = c.gasIsHot ? tube : gas;
    out.hot.heating = false;
    out.cold.heating = true;
    out.wallResistance = std::log(g.tubeOD / g.tubeID) / (2 * pi * kWall * m);
    out.areaOnHotSide = c.gasIsHot;
    out.conductanceFactor = 1;
    return out;
}

} // namespace

Sides sideModels(const Construction& c, double m, const HXSettings& settings, double kWall,
                 std::optional<double> trialBaffleRatio) {
    switch (c.kind) {
    case HXKind::shellTube: return shellTubeSides(c, m, settings, kWall, trialBaffleRatio);
    case HXKind::finnedTube:
    case HXKind::firedHeater: return finnedSides(c, m, settings, kWall);
    default: return pcheSides(c, m, settings, kWall);
    }
}

// A result of 1 means no correction is needed, and 0 means this pass arrangement cannot do the
// duty. Callers have to tell 0 apart from a small but usable factor.
double bowmanF(const HXDuty& duty) {
    const double t = duty.cold.TOut - duty.cold.TIn;
    const double hotDrop = duty.hot.TIn - duty.hot.TOut;
    // Written as negated comparisons so that a temperature that is not a number also ends here.
    if (!(t > 0) || !(hotDrop > 0)) return 1;
    const double P = t / (duty.hot.TIn - duty.cold.TIn);
    if (!(P > 0 && P < 1)) return 0;
    const double R = hotDrop / t;
    double F = 0;
    // At R = 1 the general formula becomes 0 / 0, so its limit is used nearby. P = 0.5 gives L =
    // ln(1.707 / 0.293) = 1.763 and F = 0.80.
    if (std::abs(R - 1) < 0.0001) {
        const double L = std::log((2 - P * (2 - std::numbers::sqrt2)) / (2 - P * (2 + std::numbers::sqrt2)));
        if (!(L > 0 && std::isfinite(L))) return 0;
        F = std::numbers::sqrt2 * P / (1 - P) / L;
    } else {
        // P × R is the hot stream's drop over the inlet difference, so it must stay below 1 for
        // the logarithm to exist.
        if (!(1 - P * R > 0)) return 0;
        const double S = std::sqrt(R * R + 1);
        const double A = 2 - P * (R + 1 - S), C = 2 - P * (R + 1 + S);
        if (!(A > 0 && C > 0)) return 0;
        F = S / (R - 1) * std::log((1 - P) / (1 - P * R)) / std::log(A / C);
    }
    if (!std::isfinite(F)) return 0;
    return std::clamp(F, 0.0, 1.0);
}

void dropCheck(std::string_view sideWord, const HXStream& stream, std::vector<MechanicalCheck>& checks, double drop,
               double allowance) {
    MechanicalCheck c;
    c.name = fmt::format("Pressure drop, {}", sideWord);
    // From 10000 Pa upwards values are shown in bar: 70000 reads 0.70 bar, 250 reads 250 Pa.
    if (!std::isfinite(drop)) c.value = "—";
    else c.value = drop >= 10000 ? fmt::format("{:.2f} bar", drop / 100000) : fmt::format("{:.0f} Pa", drop);
    if (stream.fluid.isCO2() && std::isfinite(drop)) c.value += fmt::format(" ({:.2f} %)", 100 * drop / stream.pIn);
    c.limit = allowance >= 10000 ? fmt::format("≤ {:.2f} bar", allowance / 100000)
                                 : fmt::format("≤ {:.0f} Pa", allowance);
    // The 2 % margin lets 71400 Pa pass against 70000. A drop that is not a number fails, since
    // the comparison is then false.
    c.ok = drop <= 1.02 * allowance;
    checks.push_back(std::move(c));
}

} // namespace HXDesigner
