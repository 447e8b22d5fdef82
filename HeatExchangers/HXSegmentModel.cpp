// Node states, slice mean states, the evaluation of one geometry over the
// nodes and the pressure profile of a run.
#include <algorithm>
#include <cmath>

#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/HXSizingModel.hpp"

namespace HXDesigner {

namespace {

// The state's cp, viscosity and conductivity may be absent; the fallbacks keep the mixture
// formulas supplied with nonzero viscosities.
FluidProps saturatedProps(const CO2State& s) {
    return FluidProps{s.rho, s.cp.value_or(2500), s.viscosity.value_or(5e-5), s.conductivity.value_or(0.08)};
}

} // namespace

// CO2 is resolved from pressure and enthalpy, because between the saturation lines temperature and
// pressure no longer fix the state. Another fluid gets its temperature from enthalpy alone; its
// pressure is merely stored.
NodeState nodeState(const HXStream& stream, double p, double h) {
    NodeState n;
    n.p = p;
    n.h = h;
    if (stream.fluid.isCO2()) {
        const CO2State s = CO2::statePH(p, h);
        n.T = s.T;
        if (s.phase == CO2Phase::twoPhase && s.quality) {
            const CO2Saturation sat = CO2::saturationAtP(p);
            const double x = *s.quality;
            const FluidProps liq = saturatedProps(sat.liquid);
            const FluidProps vap = saturatedProps(sat.vapor);
            n.twoPhase = NodeState::TwoPhase{x, liq, vap};
            // Homogeneous mixture: harmonic weighting of density and viscosity;
            // a large cp stands for the latent heat.
            n.props.rho = 1 / ((1 - x) / liq.rho + x / vap.rho);
            // Harmonic weighting leans towards the thinner phase: 6e-5 and 2e-5 Pa s at x = 0.5
            // give 3e-5, not the arithmetic 4e-5.
            n.props.mu = 1 / ((1 - x) / liq.mu + x / vap.mu);
            n.props.cp = 100000;
            n.props.k = liq.k;
        } else {
            n.props = FluidProps{s.rho, s.cp.value_or(2000), s.viscosity.value_or(3e-5), s.conductivity.value_or(0.05)};
        }
        return n;
    }
    n.T = stream.fluid.temperature(h);
    n.props = stream.fluid.props(n.T);
    return n;
}

// Represents a slice by the averages of its two end nodes, except for cp and the phase data, which
// depend on whether either end is two-phase.
NodeState meanState(const NodeState& a, const NodeState& b) {
    NodeState m;
    m.T = (a.T + b.T) / 2;
    m.p = (a.p + b.p) / 2;
    m.h = (a.h + b.h) / 2;
    m.props.rho = (a.props.rho + b.props.rho) / 2;
    m.props.mu = (a.props.mu + b.props.mu) / 2;
    m.props.k = (a.props.k + b.props.k) / 2;
    if (!a.twoPhase && !b.twoPhase) {
        // The enthalpy change over the temperature change is the slice's effective cp, which
        // catches a peak between the nodes: 30000 J/kg over 5 K gives 6000. Nearly equal
        // temperatures would make the quotient meaningless, so the end values are averaged
        // instead.
        m.props.cp = std::abs(a.T - b.T) > 1e-6 ? std::abs((a.h - b.h) / (a.T - b.T)) : (a.props.cp + b.props.cp) / 2;
        return m;
    }
    m.props.cp = a.props.cp;
    // One two-phase end is enough to mark the slice as two-phase, with that end's quality. With
    // both, the qualities are averaged, 0.4 and 0.2 giving 0.3, and the saturated properties come
    // from a.
    const NodeState::TwoPhase& phases = a.twoPhase ? *a.twoPhase : *b.twoPhase;
    const double x = a.twoPhase && b.twoPhase ? (a.twoPhase->x + b.twoPhase->x) / 2 : phases.x;
    m.twoPhase = NodeState::TwoPhase{x, phases.liq, phases.vap};
    return m;
}

// Only CO2 uses the pressure, and a CO2Error from its property call becomes an empty result.
std::optional<double> enthalpyAt(const HXStream& stream, double T, double p) {
    if (stream.fluid.isCO2()) {
        try {
            return CO2::thermoTP(T, p).h;
        } catch (const CO2Error&) {
            return std::nullopt;
        }
    }
    if (const Combustion* c = stream.fluid.combustion()) return c->flueEnthalpy(T);
    return stream.fluid.heatFluid()->enthalpy(T);
}

// Gives n + 1 nodes at equal duty steps from the hot inlet, so pressures needs n + 1 entries, and
// n and the mass flow must not be zero. With Q = 1 MW, n = 4 and 5 kg/s, enthalpy falls 50000 J/kg
// per node.
std::vector<NodeState> hotNodes(const HXDuty& duty, int n, const std::vector<double>& pressures) {
    const double Q = duty.Q();
    std::vector<NodeState> out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        out.push_back(nodeState(duty.hot, pressures[static_cast<std::size_t>(i)],
                                duty.hot.hIn - i * Q / (n * duty.hot.m)));
    return out;
}

// Starts at the cold outlet, so that index i names the same cross-section as in hotNodes;
// pressures must run in that order too. The step uses the hot stream's duty, so the last node
// meets hIn only if both streams balance.
std::vector<NodeState> coldNodes(const HXDuty& duty, int n, const std::vector<double>& pressures) {
    const double Q = duty.Q();
    std::vector<NodeState> out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        out.push_back(nodeState(duty.cold, pressures[static_cast<std::size_t>(i)],
                                duty.cold.hOut - i * Q / (n * duty.cold.m)));
    return out;
}

Slices slices(const std::vector<NodeState>& hot, const std::vector<NodeState>& cold) {
    Slices s;
    const std::size_t N = std::min(hot.size(), cold.size());
    // The sizes are unsigned, so N - 1 on an empty list would wrap to a huge count.
    const std::size_t count = N > 0 ? N - 1 : 0;
    s.hot.reserve(count);
    s.cold.reserve(count);
    for (std::size_t g = 0; g < count; ++g) {
        s.hot.push_back(meanState(hot[g], hot[g + 1]));
        s.cold.push_back(meanState(cold[g], cold[g + 1]));
    }
    // One slot per slice, which evaluate hands by pointer to sideCoefficient; a cache therefore
    // belongs to the node lists it was formed from.
    s.hotBulk.resize(count);
    s.coldBulk.resize(count);
    return s;
}

// Marches from the hot inlet and finds the length each slice needs to pass its share of the duty,
// summing lengths and drops. Returns nothing when the temperatures come too close or cross, but an
// empty run for fewer than two nodes.
std::optional<Run> evaluate(const Sides& sides, const HXDuty& duty, const std::vector<NodeState>& hot,
                            const std::vector<NodeState>& cold, bool keepSegments, Slices* cache) {
    const std::size_t N = std::min(hot.size(), cold.size());
    Run run;
    if (N < 2) return run;
    // Dividing by the slices actually given lets a thinned grid carry the full duty: 21 nodes
    // instead of 41 make each slice twice as large.
    const double dQ = duty.Q() / static_cast<double>(N - 1);
    const int passes = sides.hot.isCO2 || sides.cold.isCO2 ? 3 : 1;
    const double Ph = sides.hot.perimeter, Pc = sides.cold.perimeter;
    if (keepSegments) run.segs.reserve(N - 1);

    for (std::size_t g = 0; g + 1 < N; ++g) {
        const double dT1 = hot[g].T - cold[g].T;
        const double dT2 = hot[g + 1].T - cold[g + 1].T;
        // The negated tests also reject NaN, and they keep the logarithm below finite.
        if (!(dT1 > 0.001) || !(dT2 > 0.001)) return std::nullopt;
        // Equal end differences would give 0/0, hence the plain mean; 20 K and 10 K give 14.43 K.
        const double lmtd = std::abs(dT1 - dT2) < 1e-6 ? (dT1 + dT2) / 2 : (dT1 - dT2) / std::log(dT1 / dT2);

        // Declared outside the branch so that the references below stay valid for the whole slice.
        NodeState localHot, localCold;
        BulkEnthalpy localHotBulk, localColdBulk;
        if (!cache) {
            localHot = meanState(hot[g], hot[g + 1]);
            localCold = meanState(cold[g], cold[g + 1]);
        }
        const NodeState& mh = cache ? cache->hot[g] : localHot;
        const NodeState& mc = cache ? cache->cold[g] : localCold;
        BulkEnthalpy* bh = cache ? &cache->hotBulk[g] : &localHotBulk;
        BulkEnthalpy* bc = cache ? &cache->coldBulk[g] : &localColdBulk;
        const double Th = mh.T, Tc = mc.T;
        const double Tw0 = (Th + Tc) / 2;
        SideResult rh = sideCoefficient(sides.hot, mh, duty.hot.m, Tw0, bh);
        SideResult rc = sideCoefficient(sides.cold, mc, duty.cold.m, Tw0, bc);

        double UAp = 0, Twh = Tw0, Twc = Tw0;
        for (int i = 0; i < passes; ++i) {
            // Conductance per metre of flow length, from film, wall and film in series. With Ph h
            // = 2000, Pc h = 1000 W/(m K), wall 0.0005 m K/W and factor 1, it is 500 W/(m K). At
            // Th - Tc = 100 K the films then take 25 K and 50 K, leaving 25 K across the wall.
            UAp = sides.conductanceFactor / (1 / (Ph * rh.h) + sides.wallResistance + 1 / (Pc * rc.h));
            const double q = UAp * (Th - Tc);
            Twh = Th - q / (Ph * rh.h);
            Twc = Tc + q / (Pc * rc.h);
            // Only a CO2 side is re-evaluated at its new wall temperature; the other keeps its
            // first coefficient.
            if (passes == 3 && i < 2) {
                if (sides.hot.isCO2) rh = sideCoefficient(sides.hot, mh, duty.hot.m, Twh, bh);
                if (sides.cold.isCO2) rc = sideCoefficient(sides.cold, mc, duty.cold.m, Twc, bc);
            }
        }
        // With three passes the coefficients of the last pass were formed from
        // the wall temperatures of pass 1; UA', q' and the wall temperatures
        // of pass 2 above are the slice's.

        const double L = dQ / lmtd / UAp;
        // L is the required UA over the conductance per metre: 25000 W at 50 K needs 500 W/K, so 1
        // m at 500 W/(m K).
        const double dph = rh.gradient * L, dpc = rc.gradient * L;
        run.reHot.first = std::min(run.reHot.first, rh.Re);
        run.reHot.second = std::max(run.reHot.second, rh.Re);
        run.reCold.first = std::min(run.reCold.first, rc.Re);
        run.reCold.second = std::max(run.reCold.second, rc.Re);

        if (keepSegments) {
            HXSegment s;
            s.id = static_cast<int>(g);
            s.qFrom = static_cast<double>(g) * dQ;
            s.qTo = static_cast<double>(g + 1) * dQ;
            s.xFrom = run.length;
            s.xTo = run.length + L;
            s.ThIn = hot[g].T;
            s.ThOut = hot[g + 1].T;
            // In counterflow the cold stream enters the slice at the far node, g + 1.
            s.TcIn = cold[g + 1].T;
            s.TcOut = cold[g].T;
            s.ph = mh.p;
            s.pc = mc.p;
            s.hHot = rh.h;
            s.hCold = rc.h;
            s.UA = dQ / lmtd;
            // U is referred to the same side's surface as the area, so U times area gives back UA.
            s.area = L * (sides.areaOnHotSide ? Ph : Pc);
            s.U = s.UA / s.area;
            s.dpHot = dph;
            s.dpCold = dpc;
            s.ReHot = rh.Re;
            s.ReCold = rc.Re;
            s.PrHot = rh.Pr;
            s.PrCold = rc.Pr;
            s.TwallHot = Twh;
            s.TwallCold = Twc;
            s.noteHot = std::move(rh.note);
            s.noteCold = std::move(rc.note);
            run.segs.push_back(std::move(s));
        }
        // Advanced after the segment is stored, since xFrom and xTo read the length before this
        // slice.
        run.length += L;
        run.dpHot += dph;
        run.dpCold += dpc;
    }
    return run;
}

// Both lists are indexed from the hot inlet, ready for hotNodes and coldNodes. The run must have
// been evaluated with its segments kept: a missing segment counts as zero drop and would leave the
// profile flat.
std::pair<std::vector<double>, std::vector<double>> pressureProfile(const Run& run, const HXDuty& duty, int n,
                                                                    double hotNozzleDrop, double coldNozzleDrop) {
    const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
    std::vector<double> ph(count + 1), pc(count + 1);
    auto segDrop = [&run](std::size_t i, bool hotSide) {
        if (i >= run.segs.size()) return 0.0;
        return hotSide ? run.segs[i].dpHot : run.segs[i].dpCold;
    };
    // Half the nozzle drop is taken before the core; the other half does not appear in the node
    // pressures.
    ph[0] = duty.hot.pIn - hotNozzleDrop / 2;
    for (std::size_t i = 0; i < count; ++i) ph[i + 1] = ph[i] - segDrop(i, true);
    pc[count] = duty.cold.pIn - coldNozzleDrop / 2;
    // The cold stream enters at the last node, so its pressure is followed backwards. Inlet 200000
    // Pa, nozzle drop 2000 and slice drops 100 and 300 give 198600, 198700 and 199000.
    for (std::size_t i = count; i-- > 0;) pc[i] = pc[i + 1] - segDrop(i, false);
    return {std::move(ph), std::move(pc)};
}

} // namespace HXDesigner
