// The common part of every segment-sized design: kind switches, material and
// stresses, allowances, nodes and nozzles, the solve handed to the
// construction, and the results shared by all constructions.
#include "HeatExchangers/HXDesigner.hpp"

#include "HeatExchangers/HXConstructions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "HeatExchangers/HXConstructions.hpp"

namespace HXDesigner {

namespace {

std::string role(const HXDuty& duty) { return std::string(rawValue(duty.role)); }

// CO2 is tested first because its allowance scales with the inlet pressure, while the other two
// are fixed values in Pa: a fraction of 0.01 at 20 MPa allows 200 kPa.
double allowance(const HXStream& s, const HXSettings& settings) {
    if (s.fluid.isCO2()) return settings.co2DPFraction * s.pIn;
    if (s.fluid.isGas()) return settings.gasDP;
    return settings.liquidDP;
}

// Geometry that would leave a count or a diameter without a finite value.
void checkGeometry(const HXDuty& duty, const HXSettings& s, HXKind kind) {
    auto need = [&duty](bool ok, std::string_view label, std::string_view what) {
        if (!ok) throw HXError::invalid(fmt::format("{}: {} must be {}", role(duty), label, what));
    };
    // A NaN fails the comparison and an infinity fails isfinite, so both are refused along with
    // zero and negative values.
    auto positive = [&need](double x, std::string_view label) { need(x > 0 && std::isfinite(x), label, "above 0"); };
    if (isPCHE(kind)) {
        positive(s.channelDiameter, "Channel diameter");
        positive(s.channelPitch, "Channel pitch");
        positive(s.plateThickness, "Plate thickness");
        // A semicircular channel of diameter d is d/2 deep: the plate must
        // keep a wall under it, and the pitch a ridge beside it.
        need(s.plateThickness > s.channelDiameter / 2, "Plate thickness",
             "above half the channel diameter (the channel depth)");
        // With a 2 mm channel the pitch must exceed 2 mm and the plate 1 mm.
        need(s.channelPitch > s.channelDiameter, "Channel pitch", "above the channel diameter");
        need(std::isfinite(s.blockMaxWidth), "Block width max.", "a number");
        need(std::isfinite(s.blockMaxHeight), "Block height max.", "a number");
        need(std::isfinite(s.zigzagAngle) && std::abs(s.zigzagAngle) < 90, "Zigzag half-angle", "below 90°");
    } else if (kind == HXKind::shellTube) {
        positive(s.tubeOD, "Tube OD");
        need(s.tubePitchRatio > 1 && std::isfinite(s.tubePitchRatio), "Pitch / OD", "above 1");
    } else if (kind == HXKind::finnedTube) {
        positive(s.finTubeOD, "Tube OD (root)");
        positive(s.finHeight, "Fin height");
        positive(s.finThickness, "Fin thickness");
        // Keeps finGap positive and finsPerMetre finite in prepareFinned().
        need(s.finPitch > s.finThickness && std::isfinite(s.finPitch), "Fin pitch", "above the fin thickness");
        positive(s.finTubeLength, "Tube length");
        positive(s.faceVelocity, "Face velocity");
        positive(s.transversePitch, "Transverse pitch");
        // The fins block their height on both sides of the tube, averaged over the fin pitch. A 25
        // mm tube with 12 mm fins, 0.5 mm thick at 2.5 mm pitch, blocks 25 + 4.8 mm, so the
        // transverse pitch must exceed 29.8 mm. The same difference is the numerator of
        // freeFlowFraction.
        need(s.transversePitch - s.finTubeOD - 2 * s.finHeight * s.finThickness / s.finPitch > 0, "Transverse pitch",
             "wide enough to leave free flow between the finned tubes");
        need(s.longitudinalPitch >= 0 && std::isfinite(s.longitudinalPitch), "Row pitch", "0 or more");
    }
}

void checkStream(const HXDuty& duty, const HXStream& s, std::string_view side) {
    const std::pair<double, std::string_view> fields[] = {
        {s.m, "mass flow"},       {s.pIn, "inlet pressure"}, {s.hIn, "inlet enthalpy"},
        {s.hOut, "outlet enthalpy"}, {s.TIn, "inlet temperature"}, {s.TOut, "outlet temperature"},
    };
    // Only finiteness is tested here; flows and duties that are zero or negative are refused in
    // prepare().
    for (const auto& [value, field] : fields)
        if (!std::isfinite(value))
            throw HXError::invalid(fmt::format("{}: {} stream {} must be a finite number", role(duty), side, field));
}

// Tubes per row, fin bank and fin material of a finned-tube exchanger.
void prepareFinned(Preparation& p, const HXDuty& duty) {
    // Relies on prepare() having set the gas flags, the design pressures and Sw, and on
    // checkGeometry() having passed, since the fin pitch, tube length, face velocity and
    // transverse pitch are divisors below.
    const HXSettings& s = p.settings;
    // With gas on both sides the hot gas goes over the fins and the cold gas into the tubes.
    const bool gasIsHot = p.hotGas;
    const HXStream& gas = gasIsHot ? duty.hot : duty.cold;
    p.tubeSidePressure = gasIsHot ? p.designCold : p.designHot;
    p.tubeWall = HXMechanical::tubeWall(p.tubeSidePressure, s.finTubeOD, p.Sw);
    p.gasDensity = gas.fluid.props(gas.TIn).rho;

    FinBankGeometry g;
    g.tubeOD = s.finTubeOD;
    g.tubeID = s.finTubeOD - 2 * p.tubeWall.chosen;
    // The negated test also refuses a NaN bore.
    if (!(g.tubeID > 0))
        throw HXError::invalid(role(duty) + ": the tube wall for this pressure leaves no bore; use a larger tube or a stronger alloy");
    g.finOD = s.finTubeOD + 2 * s.finHeight;
    g.finsPerMetre = 1 / s.finPitch;
    g.finThickness = s.finThickness;
    g.finHeight = s.finHeight;
    g.finGap = s.finPitch - s.finThickness;
    // Both faces of a fin give 2 × π/4 × (finOD² − tubeOD²), hence the π/2, and the rim adds π ×
    // finOD × thickness. For 25 mm tubes, 49 mm fins 0.5 mm thick and 400 fins per metre this is
    // about 1.15 m² per metre of tube.
    g.finAreaPerMetre = g.finsPerMetre * ((g.finOD * g.finOD - g.tubeOD * g.tubeOD) * std::numbers::pi / 2 +
                                          std::numbers::pi * g.finOD * s.finThickness);
    // Adds the bare tube between the fins: at 0.5 mm thickness and 2.5 mm pitch, 80 % of the tube
    // surface stays exposed.
    g.outsideAreaPerMetre = g.finAreaPerMetre + std::numbers::pi * g.tubeOD * (1 - s.finThickness / s.finPitch);
    // Volume flow over face velocity gives the face area, then tube length gives the width and
    // transverse pitch the count. 50 kg/s at 1 kg/m³ and 5 m/s needs 10 m²; with 10 m tubes that
    // is 1 m wide, and at 60 mm pitch 16.7 tubes, rounded down to 16. The width and face area are
    // then recomputed from the whole count.
    const double perRow = std::floor(gas.m / (p.gasDensity * s.faceVelocity) / s.finTubeLength / s.transversePitch);
    g.tubesPerRow = std::max(1, wholeCount(perRow, duty, "tubes per row"));
    g.bundleWidth = s.transversePitch * g.tubesPerRow;
    g.faceArea = g.bundleWidth * s.finTubeLength;
    g.freeFlowFraction = (s.transversePitch - g.tubeOD - 2 * s.finHeight * s.finThickness / s.finPitch) /
                         s.transversePitch;

    // The fin material follows the hot inlet temperature alone, even when the gas is the cold
    // stream.
    p.aluminiumFins = aluminiumFins(duty.hot.TIn);
    p.search.construction.finBank = g;
    p.search.construction.finK = p.aluminiumFins ? 200 : 25;
    p.search.construction.gasIsHot = gasIsHot;
}

void prepareShellTube(Preparation& p, const HXDuty& duty) {
    const bool hotCO2 = duty.hot.fluid.isCO2(), coldCO2 = duty.cold.fluid.isCO2();
    // When exactly one stream is CO2 it goes into the tubes. Otherwise the stream with the higher
    // inlet pressure does, and equal pressures put the hot one there.
    const bool hotInTubes = hotCO2 != coldCO2 ? hotCO2 : duty.hot.pIn >= duty.cold.pIn;
    p.search.construction.hotInTubes = hotInTubes;
    p.tubeSidePressure = hotInTubes ? p.designHot : p.designCold;
    p.tubeWall = HXMechanical::tubeWall(p.tubeSidePressure, p.settings.tubeOD, p.Sw);
    // On a 20 mm tube the wall may reach 6 mm, which leaves an 8 mm bore.
    if (p.tubeWall.chosen > 0.3 * p.settings.tubeOD)
        throw HXError::invalid(role(duty) +
                               ": Tube wall for this pressure exceeds 30 % of the tube OD; use a smaller tube or a "
                               "stronger alloy");
    p.search.construction.tubeWall = p.tubeWall.chosen;
}

// Internal volume per metre of flow length of a CO2 side.
double crossSection(const SideModel& side) {
    // pathFactor stretches the length, since the channel path can be longer than the straight flow
    // length. On the shell side 55 % of the shell's circular section counts, about 0.43 m² for a 1
    // m shell.
    if (const auto* ch = std::get_if<SideModel::Channel>(&side.kind)) return side.flowArea * ch->pathFactor;
    if (const auto* sh = std::get_if<SideModel::ShellKern>(&side.kind)) return 0.55 * std::numbers::pi * sh->Ds * sh->Ds / 4;
    return 0;
}

std::string capitalised(std::string_view word) {
    std::string s(word);
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

} // namespace

// Only adds warnings; the design stands either way. The pair holds the lowest and the highest Re
// over the segments, so one segment outside a limit is enough to raise a message.
void reynoldsWarnings(std::vector<std::string>& warnings, std::string_view word, const SideModel& side,
                      std::pair<double, double> re) {
    if (re.first < 2300) warnings.push_back(fmt::format("Laminar flow on the {} side (Re down to {:.0f}).", word, re.first));
    if (const auto* ch = std::get_if<SideModel::Channel>(&side.kind)) {
        if ((ch->corr == ChannelCorr::zigzag || ch->corr == ChannelCorr::sFin) && (re.first < 3500 || re.second > 23000))
            warnings.push_back(fmt::format("{} side Re {:.0f}–{:.0f} is outside the 3,500–22,000 range of the Ngo correlation.",
                                           capitalised(word), re.first, re.second));
    }
}

void checkSettings(const HXDuty& duty, const HXSettings& s) {
    checkStream(duty, duty.hot, "hot");
    checkStream(duty, duty.cold, "cold");
    // The value is passed beside its test because a comparison such as x > 0 lets infinity
    // through.
    auto need = [&duty](double x, bool ok, std::string_view label, std::string_view range) {
        if (!std::isfinite(x) || !ok)
            throw HXError::invalid(fmt::format("{}: {} must be {}", role(duty), label, range));
    };
    need(s.designPressureFactor, s.designPressureFactor >= 1, "Design pressure factor", "at least 1 × inlet");
    need(s.co2DPFraction, s.co2DPFraction > 0 && s.co2DPFraction < 1, "CO₂ pressure-drop allowance",
         "above 0 and below 100 % of the inlet pressure");
    need(s.liquidDP, s.liquidDP > 0, "Liquid pressure-drop allowance", "above 0");
    need(s.gasDP, s.gasDP > 0, "Gas pressure-drop allowance", "above 0");
    // Tests the kind as requested, before prepare() replaces it, so a finned request that later
    // becomes shell-and-tube must still carry a valid fan efficiency.
    if (s.kind == HXKind::finnedTube || s.kind == HXKind::firedHeater) {
        // A fired-heater kind on a duty without flue gas is sized as finned tubes.
        need(s.fanEfficiency, s.fanEfficiency > 0 && s.fanEfficiency <= 1, "Fan efficiency",
             "above 0 and at most 1");
    }
}

// The order matters: the kind must be settled before the geometry is checked, the stresses and
// design pressures must exist before the tube wall is sized, and the nodes and allowances before
// the nozzles. The search inputs are completed last from all of these.
Preparation prepare(const HXDuty& duty, const HXSettings& settings) {
    checkSettings(duty, settings);
    Preparation p;
    p.settings = settings;
    if (p.settings.kind == HXKind::firedHeater) p.settings.kind = HXKind::finnedTube;
    // A request for 5 segments runs with 10, and one for 500 with 200.
    p.n = std::clamp(settings.segments, 10, 200);
    p.Q = duty.Q();
    // The negated tests also catch NaN. Past this point both flows are above 0 and Q is above 1 W,
    // which the node enthalpies below rely on when they divide by the flows.
    if (!(duty.hot.m > 0) || !(p.Q > 1) || !(duty.cold.m > 0))
        throw HXError::invalid(role(duty) + ": no heat duty in this cycle");

    p.hotGas = duty.hot.fluid.isGas();
    p.coldGas = duty.cold.fluid.isGas();
    // A reference, so a switch below changes p.settings itself and everything that reads the
    // settings afterwards sees the effective kind.
    HXKind& kind = p.settings.kind;
    if (kind == HXKind::finnedTube && !p.hotGas && !p.coldGas) {
        p.warnings.push_back("Finned tubes need a gas (air or flue gas) on one side; switched to shell-and-tube.");
        kind = HXKind::shellTube;
    } else if ((p.hotGas || p.coldGas) && kind != HXKind::finnedTube) {
        // Here the chosen kind is kept and only a warning is given, unlike the switch above.
        p.warnings.push_back(fmt::format("A gas near atmospheric pressure is a poor match for {}; finned tubes are normal.",
                                         shortLabel(kind)));
    }

    p.material = settings.materialName == "Auto" ? HXMaterial::automatic(duty.hot.TIn)
                                                 : HXMaterial::named(settings.materialName);
    // Conductivity is taken at the mean of the two inlet temperatures, but the stress below at the
    // hot inlet, the temperature that governs strength.
    p.kWall = p.material.conductivity((duty.hot.TIn + duty.cold.TIn) / 2);
    p.S = p.material.allowableStress(duty.hot.TIn);
    if (p.S <= 0)
        p.warnings.push_back(fmt::format("{} has no allowable stress at {:.0f} °C; choose a higher-temperature alloy.",
                                         p.material.name, duty.hot.TIn - 273.15));
    // The floor keeps the wall formulas from working with a zero stress, so an alloy that is too
    // hot still yields a design, with the warning above attached.
    p.Sw = std::max(p.S, 2e7);

    p.designHot = settings.designPressureFactor * duty.hot.pIn;
    p.designCold = settings.designPressureFactor * duty.cold.pIn;
    p.allowHot = allowance(duty.hot, settings);
    p.allowCold = allowance(duty.cold, settings);

    // Runs on the effective kind, so settings that belong to another construction cannot stop this
    // one.
    checkGeometry(duty, p.settings, kind);
    Construction& c = p.search.construction;
    c.kind = kind;
    c.hotIsCO2 = duty.hot.fluid.isCO2();
    c.coldIsCO2 = duty.cold.fluid.isCO2();
    if (kind == HXKind::finnedTube) prepareFinned(p, duty);
    else if (kind == HXKind::shellTube) prepareShellTube(p, duty);
    const double ratio = settings.baffleSpacingRatio;
    // A positive ratio is held within 0.2 to 1.0, so 0.1 becomes 0.2. Zero or less means no choice
    // was made: the ratio is set to 0.4 and, for shell-and-tube, autoBaffles is turned on.
    c.baffleRatio = ratio > 0 ? std::clamp(ratio, 0.2, 1.0) : 0.4;
    p.search.autoBaffles = kind == HXKind::shellTube && !(ratio > 0);

    // Nodes at the inlet pressures, the hot node first at each k.
    const std::size_t count = static_cast<std::size_t>(p.n) + 1;
    p.hot.reserve(count);
    p.cold.reserve(count);
    for (int k = 0; k <= p.n; ++k) {
        // Both lists run from the hot inlet end, so node 0 pairs the hot inlet with the cold
        // outlet, as in counterflow. Each step moves Q/n: with 10 MW, 40 segments and 50 kg/s, the
        // hot enthalpy falls by 5 kJ/kg per node.
        p.hot.push_back(nodeState(duty.hot, duty.hot.pIn, duty.hot.hIn - k * p.Q / (p.n * duty.hot.m)));
        p.cold.push_back(nodeState(duty.cold, duty.cold.pIn, duty.cold.hOut - k * p.Q / (p.n * duty.cold.m)));
    }

    // Each nozzle is sized at its stream's inlet density, which is the first hot node but the last
    // cold node.
    p.hotNozzle = HXMechanical::nozzle(duty.hot, kind, p.hot.front().props.rho, p.allowHot);
    p.coldNozzle = HXMechanical::nozzle(duty.cold, kind, p.cold.back().props.rho, p.allowCold);

    SearchInputs& in = p.search;
    in.duty = duty;
    in.settings = p.settings;
    in.n = p.n;
    in.kWall = p.kWall;
    in.hotNozzleDrop = p.hotNozzle.drop;
    in.coldNozzleDrop = p.coldNozzle.drop;
    in.hotAllowance = p.allowHot;
    in.coldAllowance = p.allowCold;
    const bool finned = kind == HXKind::finnedTube;
    // Only the gas over the fins goes unlimited. With gas on both sides that is the hot one,
    // matching the choice in prepareFinned().
    in.hotLimited = !(finned && p.hotGas);
    in.coldLimited = !(finned && !p.hotGas && p.coldGas);
    return p;
}

HXDesign design(const HXDuty& duty, const HXSettings& settings) {
    // Has to come before prepare(), which does not handle flue-gas duties.
    if (duty.hot.fluid.isFlue()) return designFired(duty, settings);

    Preparation prep = prepare(duty, settings);
    const HXKind kind = prep.settings.kind;
    KindResult kr;
    if (kind == HXKind::shellTube) {
        kr = sizeShellTube(prep, duty);
    } else {
        // The solver gets a copy, so prep.search keeps the values prepare() gave it.
        SearchInputs in = prep.search;
        const SizingResult solved = sizingRun(true, in, prep.hot, prep.cold);
        kr = kind == HXKind::finnedTube ? finishFinned(prep, duty, solved) : finishPCHE(prep, duty, solved);
    }

    HXDesign d;
    d.duty = duty;
    d.settings = prep.settings;
    d.material = prep.material;
    d.Q = prep.Q;
    const int n = prep.n;
    for (const HXSegment& s : kr.run.segs) {
        d.UA += s.UA;
        d.area += s.area;
    }

    d.tq.reserve(static_cast<std::size_t>(n) + 1);
    // Starting from infinity lets the first finite difference win. The strict comparison in the
    // loop keeps the node nearest the hot inlet when several tie, and pinchAt is its share of the
    // duty, from 0 to 1.
    d.pinch = std::numeric_limits<double>::infinity();
    d.pinchAt = 0;
    for (int k = 0; k <= n; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        const double Th = kr.hot[i].T, Tc = kr.cold[i].T;
        d.tq.push_back(TQPoint{k, d.Q * k / n, Th, Tc});
        if (Th - Tc < d.pinch) {
            d.pinch = Th - Tc;
            d.pinchAt = static_cast<double>(k) / n;
        }
    }

    // LMTD of the stream ends; not a number when the ends cannot give one.
    const double dT1 = duty.hot.TIn - duty.cold.TOut, dT2 = duty.hot.TOut - duty.cold.TIn;
    // Equal end differences would give 0/0, so the common difference is used instead. Differences
    // of 30 K and 10 K give 20 / ln 3 = 18.2 K.
    d.LMTD = std::abs(dT1 - dT2) < 1e-6 ? dT1 : (dT1 - dT2) / std::log(dT1 / dT2);

    const double inf = std::numeric_limits<double>::infinity();
    const auto hHot = enthalpyAt(duty.hot, duty.cold.TIn, duty.hot.pIn);
    const auto hCold = enthalpyAt(duty.cold, duty.hot.TIn, duty.cold.pIn);
    // The most heat each stream could exchange if it reached the other's inlet temperature at its
    // own inlet pressure. A missing enthalpy counts as infinite, so the other stream sets the
    // limit; if both are missing, the effectiveness is reported as 0. With limits of 12 and 15 MW,
    // a duty of 10.8 MW gives 0.9.
    const double qHot = hHot ? duty.hot.m * (duty.hot.hIn - *hHot) : inf;
    const double qCold = hCold ? duty.cold.m * (*hCold - duty.cold.hIn) : inf;
    const double Qmax = std::min(qHot, qCold);
    d.effectiveness = Qmax > 0 && std::isfinite(Qmax) ? d.Q / Qmax : 0;

    // CO2 volumes and inventory, side by side over the final segments.
    double volHot = 0, volCold = 0;
    const double secHot = kr.sides.hot.isCO2 ? crossSection(kr.sides.hot) : 0;
    const double secCold = kr.sides.cold.isCO2 ? crossSection(kr.sides.cold) : 0;
    for (const HXSegment& s : kr.run.segs) {
        const double dx = s.xTo - s.xFrom;
        // A segment's id is also the index of its node on the hot inlet side. Nodes g and g + 1
        // bound it, and their mean density turns its volume into CO2 mass.
        const std::size_t g = static_cast<std::size_t>(s.id);
        if (kr.sides.hot.isCO2) {
            const double v = dx * secHot;
            volHot += v;
            d.co2Inventory += v * (kr.hot[g].props.rho + kr.hot[g + 1].props.rho) / 2;
        }
        if (kr.sides.cold.isCO2) {
            const double v = dx * secCold;
            volCold += v;
            d.co2Inventory += v * (kr.cold[g].props.rho + kr.cold[g + 1].props.rho) / 2;
        }
    }
    d.co2VolumeHot = volHot * 1.15;
    d.co2VolumeCold = volCold * 1.15;

    d.checks = std::move(kr.checks);
    d.checks.push_back(HXMechanical::materialTemperatureCheck(prep.material, duty.hot.TIn));
    d.checks.push_back(HXMechanical::pinchCheck(d.pinch, d.pinchAt));
    d.dpHotNozzle = prep.hotNozzle.drop;
    d.dpColdNozzle = prep.coldNozzle.drop;
    // The segment drops and the nozzle drop are added before the check, so the allowance covers
    // both.
    d.dpHot = kr.run.dpHot + d.dpHotNozzle;
    d.dpCold = kr.run.dpCold + d.dpColdNozzle;
    dropCheck("hot side", duty.hot, d.checks, d.dpHot, prep.allowHot);
    dropCheck("cold side", duty.cold, d.checks, d.dpCold, prep.allowCold);

    // Warnings from the preparation come first, then those of the construction, then the ones
    // found on the finished solution.
    d.warnings = std::move(prep.warnings);
    for (std::string& w : kr.warnings) d.warnings.push_back(std::move(w));
    reynoldsWarnings(d.warnings, "hot", kr.sides.hot, kr.run.reHot);
    reynoldsWarnings(d.warnings, "cold", kr.sides.cold, kr.run.reCold);
    if (d.pinch < 2)
        d.warnings.push_back(
            "Internal pinch below 2 K: the exchanger becomes very large; relax the cycle approach or effectiveness.");

    d.correlationsUsed = std::move(kr.notes);
    if (nearPseudoCritical(kr.run.segs))
        d.correlationsUsed.push_back("Near the pseudo-critical line: Jackson (2002) heating, Dang & Hihara (2004) cooling");
    if (twoPhaseUsed(kr.run.segs))
        d.correlationsUsed.push_back("Two-phase CO₂: Shah (1979) condensation, homogeneous friction");

    d.geometry = std::move(kr.geometry);
    d.geometry.push_back(GeometryItem{"Nozzles", "Hot-side nozzle bore", prep.hotNozzle.bore, GeometryKind::length, ""});
    d.geometry.push_back(GeometryItem{"Nozzles", "Cold-side nozzle bore", prep.coldNozzle.bore, GeometryKind::length, ""});
    // The segment areas are all counted on one side. The other side's area scales with the wetted
    // perimeters: 100 m² on the hot side becomes 150 m² on the cold side when the cold perimeter
    // is 1.5 times the hot one.
    if (kr.sides.areaOnHotSide) {
        d.areaHot = d.area;
        d.areaCold = d.area * kr.sides.cold.perimeter / kr.sides.hot.perimeter;
    } else {
        d.areaCold = d.area;
        d.areaHot = d.area * kr.sides.hot.perimeter / kr.sides.cold.perimeter;
    }
    d.hotOutletPressure = duty.hot.pIn - d.dpHot;
    d.coldOutletPressure = duty.cold.pIn - d.dpCold;

    d.mass = kr.mass;
    d.envelope = kr.envelope;
    d.shape = std::move(kr.shape);
    d.fanPower = kr.fanPower;
    // Moved last, because the correlation notes above still read the segments.
    d.segments = std::move(kr.run.segs);
    return d;
}

} // namespace HXDesigner
