/*
 * Turns a meanline turbine design into the list of blade rows for a two-dimensional flow check,
 * with the meanline figures to compare against. build picks the rows by turbine kind, through
 * nozzleRing or stageRows, then fills in what needs finished rows: the exit correction and the
 * exit density and speed. Row ids follow the flow and fix the design station at which a row ends.
 * The remaining functions give blade angles, transformed coordinates and names derived from a row.
 */
#include "CFD/CFDPlan.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180.0;

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A count from a geometry value: the whole part, or the default when the value
// is absent, not finite, below 1 or beyond the integer range.
int countValue(const std::optional<double>& value, int fallback) {
    // The limits are tested before the cast because converting a double beyond the integer range
    // is undefined. A value of 17.9 becomes 17, while 0.5 gives the default.
    if (!value || !std::isfinite(*value) || *value < 1.0 || *value >= static_cast<double>(INT_MAX))
        return fallback;
    return static_cast<int>(std::trunc(*value));
}

// Unlike countValue, this replaces only an absent value; a zero or non-finite length passes
// through.
double lengthValue(const std::optional<double>& value, double fallback) { return value ? *value : fallback; }

// Carter's rule for the deviation of the exit flow from the blade metal angle,
// limited to 4° and signed by the sense of turning.
double exitCorrection(const CFDRow& row) {
    const double camber = std::fabs(row.metalOut - row.metalIn);
    const double stagger = 0.5 * (row.metalIn + row.metalOut);
    // For radial rows the log of the radius ratio times the mean radius stands in for the radial
    // length: from 50 to 60 mm it gives 0.1823 × 55 = 10.03 mm.
    const double meridional = row.layout == CFDLayout::axial
                                  ? row.axialChord
                                  : std::fabs(std::log(row.rTE) - std::log(row.rLE)) * row.rMean;
    // The floor on the cosine limits the chord to 6.7 times the meridional length once the stagger
    // passes about 81°.
    const double chord = meridional / std::max(0.15, std::cos(stagger * deg));
    const double pitch = 2.0 * pi * row.rMean / row.count;
    const double solidity = chord / pitch;
    const double m = 0.23 + std::fabs(row.metalOut) / 500.0;
    // Turning from 0° to 10° at a solidity of 1 gives m = 0.25 and a deviation of 2.5°. Turning to
    // 70° gives m = 0.37 and 25.9°, which the next step cuts to 4°.
    const double deviation = m * camber / std::sqrt(std::max(0.3, solidity));
    const double magnitude = std::min(deviation, 4.0);
    // std::min hands back a NaN given as its first argument, so a row with unusable radii has to
    // be caught here.
    if (!std::isfinite(magnitude)) return 0.0;
    // The sign makes the blade turn further than the flow should: from 0° to 70° the correction is
    // positive, from 40° to −60° negative.
    return row.metalOut >= row.metalIn ? magnitude : -magnitude;
}

CFDRow nozzleRing(const TurbineDesign& d) {
    const TurbineStation& s0 = d.stations[0];
    const TurbineStation& s1 = d.stations[1];
    CFDRow row;
    row.id = 0;
    row.name = "Nozzle ring";
    row.isRotor = false;
    row.layout = CFDLayout::centripetal;
    row.count = row.meanlineCount = countValue(CFDPlan::geometryValue("Nozzle", "Vane count", d), 17);
    // Geometry values are diameters, hence the halving; the defaults put the leading edge at 1.3
    // times the radius of station 1 and the trailing edge at that radius.
    row.rLE = 0.5 * lengthValue(CFDPlan::geometryValue("Nozzle", "Leading-edge diameter", d), 2.6 * s1.r);
    row.rTE = 0.5 * lengthValue(CFDPlan::geometryValue("Nozzle", "Trailing-edge diameter", d), 2.0 * s1.r);
    row.rMean = 0.5 * (row.rLE + row.rTE);
    row.axialChord = 0;
    row.metalIn = 0;
    row.metalOut = s1.alpha();
    row.thicknessRatio = 0.1;
    row.height = lengthValue(CFDPlan::geometryValue("Nozzle", "Vane height", d), 0.003);
    row.omega = 0;
    row.meanInletP0 = s0.p0;
    row.meanInletT0 = s0.T0;
    row.meanInletAlpha = 0;
    row.meanExitP = s1.p;
    // The ring stands still, so relative and absolute angles and Mach numbers are the same.
    row.meanExitAlpha = row.meanExitBeta = s1.alpha();
    row.meanExitMach = row.meanExitMachRel = s1.mach();
    row.meanMassFlow = d.inputs.massFlow;
    return row;
}

// Stator and rotor of stage b (from 1).
void stageRows(const TurbineDesign& d, int b, std::vector<CFDRow>& rows) {
    // Neighbouring stages share a station: stage 1 uses 0, 1 and 2, stage 2 uses 2, 3 and 4. The
    // caller must make sure that station 2b exists.
    const TurbineStation& in = d.stations[static_cast<size_t>(2 * b - 2)];
    const TurbineStation& mid = d.stations[static_cast<size_t>(2 * b - 1)];
    const TurbineStation& out = d.stations[static_cast<size_t>(2 * b)];
    const std::string group = fmt::format("Stage {}", b);
    const int statorCount = countValue(CFDPlan::geometryValue(group, "Stator vanes", d), 20);
    const int rotorCount = countValue(CFDPlan::geometryValue(group, "Rotor blades", d), 20);
    const double statorChord = lengthValue(CFDPlan::geometryValue(group, "Stator chord", d), 0.003);
    const double rotorChord = lengthValue(CFDPlan::geometryValue(group, "Rotor chord", d), 0.003);
    const double statorHeight = lengthValue(CFDPlan::geometryValue(group, "Stator blade height", d), 0.003);
    const double rotorHeight =
        lengthValue(CFDPlan::geometryValue(group, "Rotor blade height (exit)", d), statorHeight);
    // The first stage is taken to receive flow without swirl, whatever station 0 holds.
    const double alphaIn = b > 1 ? in.alpha() : 0.0;

    CFDRow stator;
    // Ids count through the machine from 0, so stage 2 has rows 2 and 3. build relies on this when
    // it takes station id + 1 as the exit of a row.
    stator.id = 2 * (b - 1);
    stator.name = fmt::format("S{} stator", b);
    stator.isRotor = false;
    stator.metalIn = alphaIn;
    stator.metalOut = mid.alpha();
    stator.thicknessRatio = 0.12;
    stator.height = statorHeight;
    stator.omega = 0;
    stator.meanInletP0 = in.p0;
    stator.meanInletT0 = in.T0;
    stator.meanInletAlpha = alphaIn;
    stator.meanExitP = mid.p;
    stator.meanExitAlpha = stator.meanExitBeta = mid.alpha();
    stator.meanExitMach = stator.meanExitMachRel = mid.mach();
    stator.meanMassFlow = d.inputs.massFlow;

    CFDRow rotor;
    rotor.id = 2 * (b - 1) + 1;
    rotor.name = fmt::format("R{} rotor", b);
    rotor.isRotor = true;
    // Rotor blades meet the flow in the rotating frame, so their metal angles come from the
    // relative angles beta, where the stator uses alpha.
    rotor.metalIn = mid.beta();
    rotor.metalOut = out.beta();
    rotor.thicknessRatio = 0.1;
    rotor.height = rotorHeight;
    // Revolutions per minute to radians per second: 30000 rpm gives 3141.6 rad/s.
    rotor.omega = pi * d.rpm / 30.0;
    rotor.meanInletP0 = mid.p0;
    rotor.meanInletT0 = mid.T0;
    rotor.meanInletAlpha = mid.alpha();
    rotor.meanExitP = out.p;
    rotor.meanExitAlpha = out.alpha();
    rotor.meanExitBeta = out.beta();
    rotor.meanExitMach = out.mach();
    rotor.meanExitMachRel = out.machRel();
    rotor.meanMassFlow = d.inputs.massFlow;

    if (d.inputs.kind == TurbineKind::axial) {
        stator.layout = rotor.layout = CFDLayout::axial;
        stator.rLE = stator.rTE = stator.rMean = mid.r;
        rotor.rLE = rotor.rTE = rotor.rMean = mid.r;
        stator.count = stator.meanlineCount = statorCount;
        rotor.count = rotor.meanlineCount = rotorCount;
        // The chord is projected on the axis at the mean of the inlet and outlet angles: 3 mm
        // turning from 0° to 70° leaves 3 × cos 35° = 2.46 mm.
        stator.axialChord = statorChord * std::cos(0.5 * (alphaIn + mid.alpha()) * deg);
        rotor.axialChord = rotorChord * std::cos(0.5 * (mid.beta() + out.beta()) * deg);
    } else {
        stator.layout = rotor.layout = CFDLayout::centrifugal;
        const double r1 = mid.r;
        const double r2 = out.r;
        // The blades stop 0.4 % short of the station radii at both ends: between 50 and 60 mm they
        // run from 50.2 to 59.76 mm.
        rotor.rLE = 1.004 * r1;
        rotor.rTE = 0.996 * r2;
        // Stage 1 has no rotor upstream to set its inner radius, so a logarithmic length of 0.1 is
        // assumed.
        const double rIn = b > 1 ? in.r : r1 * 0.9048374180359595; // r1 · e^−0.1
        const double L = std::log(r1 / rIn);
        // The vanes leave 12 % of the logarithmic length free at either end and fill the middle 76
        // %; for stage 1 that is 0.076.
        stator.rLE = rIn * std::exp(0.12 * L);
        stator.rTE = r1 * std::exp(-0.12 * L);
        stator.rMean = 0.5 * (stator.rLE + stator.rTE);
        rotor.rMean = 0.5 * (rotor.rLE + rotor.rTE);
        stator.axialChord = rotor.axialChord = 0;

        // Blade counts for the loading the radial space allows; a row whose
        // logarithmic length is zero or not finite keeps its design count.
        auto raised = [](const CFDRow& row, double a1, double a2, int designCount) {
            // Needs the edge radii set above. The design count is a lower bound: a smaller Zweifel
            // count never reduces it.
            const auto nz = CFDPlan::zweifelBladeCount(std::log(row.rTE / row.rLE), a1, a2, 0.85);
            return nz && *nz > designCount ? *nz : designCount;
        };
        // The design count is kept beside the count used for the flow check, so that a raised row
        // can still be compared with the design.
        stator.meanlineCount = statorCount;
        rotor.meanlineCount = rotorCount;
        stator.count = raised(stator, alphaIn, mid.alpha(), statorCount);
        rotor.count = raised(rotor, mid.beta(), out.beta(), rotorCount);
        if (stator.count > statorCount)
            stator.note = fmt::format("Vane count raised from {} to {} (Zweifel 0.85 for the radial space available)",
                                      statorCount, stator.count);
        if (rotor.count > rotorCount)
            rotor.note = fmt::format("Blade count raised from {} to {} (Zweifel 0.85 for the radial space available)",
                                     rotorCount, rotor.count);
    }
    // Stator before rotor keeps the list in flow order, with a row's position equal to its id.
    rows.push_back(std::move(stator));
    rows.push_back(std::move(rotor));
}

} // namespace

std::string_view rawValue(CFDLayout layout) {
    switch (layout) {
    case CFDLayout::axial: return "axial";
    case CFDLayout::centrifugal: return "centrifugal";
    case CFDLayout::centripetal: return "centripetal";
    }
    // Reached only by a value that is none of the enumerators.
    return "axial";
}

std::optional<CFDLayout> cfdLayoutFromRaw(std::string_view text) {
    // Comparing against rawValue keeps both directions in step; the match is exact, including
    // case.
    for (auto l : {CFDLayout::axial, CFDLayout::centrifugal, CFDLayout::centripetal})
        if (rawValue(l) == text) return l;
    return std::nullopt;
}

std::string_view turbomachineryKind(CFDLayout layout) {
    switch (layout) {
    case CFDLayout::axial: return "AXIAL";
    case CFDLayout::centrifugal: return "CENTRIFUGAL";
    case CFDLayout::centripetal: return "CENTRIPETAL";
    }
    return "AXIAL";
}

// The limit keeps the angle away from 90°, where its tangent grows without bound: 80° plus a
// correction of 4° gives 82°.
double CFDRow::bladeExitAngle() const { return std::clamp(metalOut + exitCorrection, -82.0, 82.0); }

double CFDRow::mPrimeLE() const {
    switch (layout) {
    case CFDLayout::axial: return 0.0;
    case CFDLayout::centrifugal: return std::log(rLE);
    // Radii fall along a centripetal row, so the negated log makes the coordinate grow from
    // leading to trailing edge: from 65 to 50 mm it rises by ln 1.3 = 0.262.
    case CFDLayout::centripetal: return -std::log(rLE);
    }
    return 0.0;
}

double CFDRow::mPrimeTE() const {
    switch (layout) {
    // The leading edge is at 0 here, so this is the whole length of the row, made dimensionless by
    // the mean radius as the logs are for radial rows.
    case CFDLayout::axial: return axialChord / rMean;
    case CFDLayout::centrifugal: return std::log(rTE);
    case CFDLayout::centripetal: return -std::log(rTE);
    }
    return 0.0;
}

double CFDRow::pitchAngle() const { return 2.0 * pi / count; }

std::optional<double> CFDPlan::geometryValue(std::string_view group, std::string_view name,
                                             const TurbineDesign& design) {
    // The first entry with this exact group and name wins, even if its value is empty.
    for (const auto& item : design.geometry)
        if (item.group == group && item.name == name) return item.value;
    return std::nullopt;
}

std::optional<int> CFDPlan::zweifelBladeCount(double logLength, double inletAngle, double exitAngle,
                                              double zweifel) {
    // Worked case: from 0° to 70° the loading is 0.643, so s = 0.85 / 0.643 = 1.322. Over a log
    // length of 0.076 that needs 2π / (1.322 × 0.076) = 62.5, hence 63 blades.
    const double c2 = std::cos(exitAngle * deg);
    const double loading = 2.0 * c2 * c2 * std::fabs(std::tan(inletAngle * deg) - std::tan(exitAngle * deg));
    // With almost no turning the loading nears zero; the floor stops the spacing from growing
    // without limit.
    const double s = zweifel / std::max(0.05, loading);
    const double count = std::ceil(2.0 * pi / (s * logLength));
    if (!std::isfinite(logLength) || logLength == 0.0 || !std::isfinite(count) ||
        count >= static_cast<double>(INT_MAX))
        return std::nullopt;
    // A negative log length makes the count negative; it is raised to 0 and then to the minimum of
    // five blades.
    return std::max(static_cast<int>(std::max(count, 0.0)), 5);
}

CFDPlan CFDPlan::build(const TurbineDesign& design) {
    const TurbineKind kind = design.inputs.kind;
    const size_t stations = design.stations.size();
    CFDPlan plan;
    switch (kind) {
    case TurbineKind::bucket:
        throw CFDPlanError::unsupported(
            "The bucket (impulse) turbine has a free jet into open buckets; the 2-D passage check covers "
            "the ROT, axial and radial-inflow nozzle designs.");
    case TurbineKind::radialInflow:
        if (stations < 2) throw CFDPlanError::unsupported("Radial-inflow design has no nozzle stations");
        plan.rows.push_back(nozzleRing(design));
        plan.notes.push_back("Radial-inflow turbine: the nozzle ring is verified in the r–θ plane. The rotor turns "
                             "the flow from radial to axial and needs a 3-D (meridional) model, which is not part "
                             "of this 2-D check.");
        break;
    case TurbineKind::axial:
    case TurbineKind::radialOutflow: {
        if (stations < 3) throw CFDPlanError::unsupported("Expander design has no blade rows");
        // Whole division: five stations make two stages, and a sixth would be left unused.
        const int stages = static_cast<int>((stations - 1) / 2);
        for (int b = 1; b <= stages; ++b) stageRows(design, b, plan.rows);
        plan.notes.push_back(kind == TurbineKind::axial
                                 ? "Axial rows as linear cascades at the mean radius (no radial variation)."
                                 : "Radial-outflow rows in the r–θ plane at constant blade height; the chord of "
                                   "each row follows from the radial space between the meanline rotor radii, so "
                                   "some blade counts are raised to keep the loading (Zweifel 0.85).");
        break;
    }
    }

    for (CFDRow& row : plan.rows) {
        // Uses the angles, radii and blade count of the row, so it has to wait until stageRows has
        // settled any raised count.
        row.exitCorrection = exitCorrection(row);
        // A row ends at the station after its id: the stator of stage 2, id 2, at station 3.
        const size_t exitStation = kind == TurbineKind::radialInflow ? 1 : static_cast<size_t>(row.id + 1);
        const TurbineStation& s = design.stations[exitStation];
        row.meanExitRho = s.rho;
        row.meanExitSpeed = std::hypot(s.cm, s.ctheta);
    }

    plan.machine = std::string(rawValue(kind));
    plan.inletP0 = design.inputs.p01;
    plan.inletT0 = design.inputs.T01;
    plan.exitP = design.inputs.pExit;
    plan.massFlow = design.inputs.massFlow;
    plan.rpm = design.rpm;
    plan.meanEtaTS = design.etaTS;
    plan.meanEtaTT = design.etaTT;
    plan.meanPower = design.shaftPower;

    // Tip clearance, disk friction and leakage need the third dimension; the
    // 2-D reference efficiencies add them back.
    double excluded = 0;
    for (const LossItem& loss : design.losses) {
        // Lower case lets the search below find a loss however its name is capitalised, and a part
        // of the name is enough.
        const std::string name = lowerCase(loss.name);
        if (name.find("tip clearance") != std::string::npos || name.find("disk friction") != std::string::npos ||
            name.find("leakage") != std::string::npos) {
            plan.excludedLosses.push_back(fmt::format("{} {:.1f} %", name, loss.fraction * 100.0));
            // Fractions add up as efficiency points: an efficiency of 0.80 with excluded losses of
            // 0.02 and 0.015 gives a two-dimensional reference of 0.835.
            excluded += loss.fraction;
        }
    }
    plan.meanEtaTS2D = plan.meanEtaTS + excluded;
    plan.meanEtaTT2D = plan.meanEtaTT + excluded;
    return plan;
}
