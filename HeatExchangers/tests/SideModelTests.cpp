// Side models of the three constructions, the LMTD correction, the
// pressure-drop rows and the side correlations.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/HXSizingModel.hpp"

using namespace HXDesigner;

namespace {

Construction pche(HXKind kind) {
    Construction c;
    c.kind = kind;
    return c;
}

TEST(SideModels, PrintedCircuitChannels) {
    const HXSettings s;
    const Sides straight = sideModels(pche(HXKind::pcheStraight), 1000, s, 16);
    const Sides zigzag = sideModels(pche(HXKind::pcheZigzag), 1000, s, 16);
    const Sides sfin = sideModels(pche(HXKind::pcheSFin), 1000, s, 16);
    const double d = s.channelDiameter;
    // The channel is a half circle, wetted along the arc and the flat side. For d = 2 mm that is
    // 5.14 mm around an area of 1.57 mm², which gives a hydraulic diameter of 1.22 mm.
    const double wetted = std::numbers::pi * d / 2 + d;
    EXPECT_NEAR(straight.hot.perimeter, 1000 * wetted, 1e-12);
    EXPECT_NEAR(straight.hot.flowArea, 1000 * std::numbers::pi * d * d / 8, 1e-15);
    EXPECT_NEAR(straight.hot.Dh, 4 * (std::numbers::pi * d * d / 8) / wetted, 1e-15);
    EXPECT_EQ(std::get<SideModel::Channel>(sfin.cold.kind).pathFactor, 1);
    // A zigzag path is longer than the block by 1/cos 32.5°. The perimeter is counted per metre of
    // block, so it grows by this factor. The S-fin side keeps a factor of 1.
    const double factor = 1 / std::cos(32.5 * std::numbers::pi / 180);
    EXPECT_NEAR(factor, 1.186, 5e-4);
    EXPECT_NEAR(zigzag.hot.perimeter / straight.hot.perimeter, factor, 1e-12);
    EXPECT_EQ(std::get<SideModel::Channel>(zigzag.hot.kind).corr, ChannelCorr::zigzag);
    EXPECT_EQ(std::get<SideModel::Channel>(straight.hot.kind).corr, ChannelCorr::gnielinski);
    EXPECT_EQ(std::get<SideModel::Channel>(sfin.hot.kind).corr, ChannelCorr::sFin);
    EXPECT_FALSE(straight.hot.heating);
    EXPECT_TRUE(straight.cold.heating);
    EXPECT_TRUE(straight.areaOnHotSide);
    EXPECT_EQ(straight.conductanceFactor, 1);
    // Heat crosses the plate left over beneath the channel, its thickness less the channel depth
    // d/2, over the combined pitch of all 1000 channels. The result is a resistance for one metre
    // of length.
    EXPECT_NEAR(straight.wallResistance, (s.plateThickness - d / 2) / (16 * 1000 * s.channelPitch), 1e-15);

    // A zigzag side's gradient per metre of block is 1/cos θ times the straight one's.
    NodeState mean;
    mean.T = 350, mean.p = 2e7, mean.props = {150, 2000, 2.5e-5, 0.05};
    const auto a = sideCoefficient(straight.hot, mean, 5, 350);
    // Only the path factor is changed in the copy. Flow area and hydraulic diameter stay equal, so
    // mass flux and friction factor do too, and the ratio of the gradients shows the factor alone.
    SideModel zz = straight.hot;
    std::get<SideModel::Channel>(zz.kind).pathFactor = factor;
    EXPECT_NEAR(sideCoefficient(zz, mean, 5, 350).gradient / a.gradient, factor, 1e-12);

    // A plate thinner than half the channel still has a 0.1 mm wall.
    HXSettings thin;
    // With a channel depth of 1 mm, a 0.9 mm plate would leave −0.1 mm and so a negative
    // resistance. The lower bound on the wall prevents that.
    thin.plateThickness = 0.0009;
    EXPECT_NEAR(sideModels(pche(HXKind::pcheStraight), 10, thin, 16).wallResistance,
                0.0001 / (16 * 10 * thin.channelPitch), 1e-15);
}

TEST(SideModels, ShellAndTube) {
    HXSettings s;
    Construction c;
    c.kind = HXKind::shellTube;
    c.hotInTubes = false;
    c.tubeWall = 0.002;
    c.baffleRatio = 0.4;
    c.passes = 0;
    c.F = 0.9;
    // The wall of 2 mm is taken off on both sides of the tube, hence 4 mm.
    const double dOut = s.tubeOD, dIn = dOut - 0.004;
    const Sides one = sideModels(c, 1, s, 16);
    const double Ds1 = 1.01 * 1.7047 * dOut + 0.012;
    const auto& shell = std::get<SideModel::ShellKern>(one.hot.kind);
    EXPECT_NEAR(shell.Ds, Ds1, 2e-5 * Ds1);
    EXPECT_EQ(shell.B, 0.05); // 0.4 Ds is below 5 cm
    EXPECT_EQ(std::get<SideModel::Channel>(one.cold.kind).pathFactor, 1); // 0 passes count as 1
    EXPECT_TRUE(one.areaOnHotSide);                                      // the shell is the hot side
    // The correction F enters as a factor on the conductance, so a lower F needs more length for
    // the same heat.
    EXPECT_EQ(one.conductanceFactor, 0.9);
    // This is the resistance of a cylindrical wall per metre. For more than one tube it would also
    // be divided by their number.
    EXPECT_NEAR(one.wallResistance, std::log(dOut / dIn) / (2 * std::numbers::pi * 16), 1e-15);

    // Below one tube only the bundle diameter holds at one tube.
    const Sides half = sideModels(c, 0.5, s, 16);
    // The shell diameter is held at its value for one tube, while tube flow area and outer
    // perimeter go on shrinking in proportion to the count. A caller may thus pass fractional
    // counts below 1 without getting a vanishing shell.
    EXPECT_EQ(std::get<SideModel::ShellKern>(half.hot.kind).Ds, shell.Ds);
    EXPECT_NEAR(half.cold.flowArea, 0.5 * std::numbers::pi * dIn * dIn / 4, 1e-15);
    EXPECT_NEAR(half.hot.perimeter, std::numbers::pi * 0.5 * dOut, 1e-15);

    c.hotInTubes = true;
    c.passes = 4;
    // Four passes split the 400 tubes into groups of 100 in parallel. The flow area is that of 100
    // tubes, and the fluid travels the length four times. The reference area stays on the shell
    // side, which is now the cold one.
    const Sides tubes = sideModels(c, 400, s, 16);
    EXPECT_FALSE(tubes.areaOnHotSide);
    EXPECT_EQ(std::get<SideModel::Channel>(tubes.hot.kind).pathFactor, 4);
    EXPECT_NEAR(tubes.hot.flowArea, 100 * std::numbers::pi * dIn * dIn / 4, 1e-12);
    const auto& big = std::get<SideModel::ShellKern>(tubes.cold.kind);
    EXPECT_NEAR(big.B, 0.4 * big.Ds, 1e-12);
    // A fifth argument replaces the baffle ratio of the construction, here 0.9 for 0.4, without
    // changing the construction itself. At 400 tubes both spacings lie above the 5 cm minimum.
    EXPECT_NEAR(std::get<SideModel::ShellKern>(sideModels(c, 400, s, 16, 0.9).cold.kind).B, 0.9 * big.Ds, 1e-12);
}

TEST(SideModels, BowmanF) {
    // P is the cold rise over the inlet difference, and R the hot fall over the cold rise. For the
    // first row these are 50/100 = 0.5 and 50/50 = 1, for the second 30/100 = 0.3 and 60/30 = 2.
    auto duty = [](double hotIn, double hotOut, double coldIn, double coldOut) {
        HXDuty d;
        d.hot.TIn = hotIn, d.hot.TOut = hotOut, d.cold.TIn = coldIn, d.cold.TOut = coldOut;
        return d;
    };
    const struct {
        const char* name;
        HXDuty d;
        double F;
    } cases[] = {
        // P = 0.5, R = 1: the limiting form, sqrt2 P/(1 − P) / ln((2 − P(2 − sqrt2)) / (2 − P(2 + sqrt2))).
        {"R = 1", duty(400, 350, 300, 350), 0.802278},
        // P = 0.3, R = 2.
        {"R = 2", duty(400, 340, 300, 330), 0.882889},
        {"no cold rise", duty(400, 350, 300, 300), 1},
        {"no hot fall", duty(400, 400, 300, 350), 1},
        {"P at 1", duty(400, 350, 300, 400), 0},
        {"1 − P R not positive", duty(400, 300, 300, 350), 0},
    };
    // The general formula divides by R − 1, hence the separate form at R = 1. A side at constant
    // temperature needs no correction and gives 1. An unreachable duty gives 0 and not NaN: in the
    // last row P = 0.5 and R = 2, so 1 − P R is 0.
    for (const auto& c : cases) EXPECT_NEAR(bowmanF(c.d), c.F, 1e-6) << c.name;
}

TEST(SideModels, DropCheckRows) {
    const HXStream co2{"CO₂", HXFluid::co2(), 1, 8e6, 0, 0, 0, 0};
    const HXStream water{"w", HXFluid::other("Pressurized water", 4186.8, 320), 1, 3e5, 0, 0, 0, 0};
    // Values from 10000 Pa are printed in bar, smaller ones in whole pascals, so 9999.4 reads
    // "9999 Pa". CO₂ rows add the share of the inlet pressure: 81600 of 8e6 Pa is 1.02 %. The
    // verdict uses the unrounded numbers, which is why two rows with the same text differ in it. A
    // NaN drop prints a dash and fails.
    const struct {
        const HXStream* stream;
        double drop, allowance;
        const char* value;
        const char* limit;
        bool ok;
    } cases[] = {
        {&water, 10000, 70000, "0.10 bar", "≤ 0.70 bar", true},
        {&water, 9999.4, 9000, "9999 Pa", "≤ 9000 Pa", false},
        {&co2, 81600, 80000, "0.82 bar (1.02 %)", "≤ 0.80 bar", true},   // 2 % over passes
        {&co2, 81680, 80000, "0.82 bar (1.02 %)", "≤ 0.80 bar", false},  // 2.1 % over fails
        {&water, 200, 250, "200 Pa", "≤ 250 Pa", true},
        {&co2, std::nan(""), 80000, "—", "≤ 0.80 bar", false},
    };
    for (const auto& c : cases) {
        std::vector<MechanicalCheck> rows;
        dropCheck("hot side", *c.stream, rows, c.drop, c.allowance);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, "Pressure drop, hot side");
        EXPECT_EQ(rows[0].value, c.value);
        EXPECT_EQ(rows[0].limit, c.limit);
        EXPECT_EQ(rows[0].ok, c.ok) << c.drop;
        EXPECT_EQ(rows[0].note, "");
    }
}

// A non-CO2 channel side and the mass flow that gives a chosen Re.
struct ChannelAtRe {
    SideModel side;
    NodeState mean;
    // Solves Re = (m / A) Dh / μ for m. With the values of channel() below, Re 2300 needs 2300 ×
    // 5e-4 × 0.01 / 0.0012 = 9.58 kg/s.
    double mFor(double Re) const { return Re * mean.props.mu * side.flowArea / side.Dh; }
};

ChannelAtRe channel(ChannelCorr corr) {
    ChannelAtRe c;
    // After the correlation come the laminar Nusselt number, the laminar product f·Re and the path
    // factor. The path factor of 1 lets the tests read friction factors directly from the
    // gradient.
    c.side.kind = SideModel::Channel{corr, 4.089, 63.1, 1};
    c.side.Dh = 0.0012;
    c.side.flowArea = 0.01;
    c.side.perimeter = 30;
    c.mean.T = 350;
    c.mean.p = 6e5;
    c.mean.props = {900, 2200, 5e-4, 0.12};
    return c;
}

TEST(Correlations, LaminarTransitionAndTurbulentMeet) {
    for (ChannelCorr corr : {ChannelCorr::gnielinski, ChannelCorr::zigzag, ChannelCorr::sFin}) {
        SCOPED_TRACE(static_cast<int>(corr));
        const ChannelAtRe c = channel(corr);
        const double Pr = 2200 * 5e-4 / 0.12;
        // Recovers Nu and f from the returned coefficient and gradient by inverting Nu = h Dh / k
        // and dp/dx = f G² / (2 ρ Dh). The wall is at the bulk temperature of 350 K.
        auto nuF = [&](double Re) {
            const SideResult r = sideCoefficient(c.side, c.mean, c.mFor(Re), 350);
            const double G = c.mFor(Re) / c.side.flowArea;
            const double f = r.gradient * c.side.Dh * 2 * c.mean.props.rho / (G * G);
            return std::pair{r.h * c.side.Dh / c.mean.props.k, f};
        };
        const auto turbulent = channelCorrelation(corr, 4000, Pr);
        // The points lie just on either side of the two regime limits. A jump in Nu or f there
        // would show up as a jump in the drop or the heat transfer while the search varies the
        // channel count.
        const auto at2300 = nuF(2300), above2300 = nuF(2300 * (1 + 1e-9));
        const auto below4000 = nuF(4000 * (1 - 1e-9)), at4000 = nuF(4000);
        EXPECT_NEAR(at2300.first, 4.089, 1e-9);
        EXPECT_NEAR(at2300.second, 63.1 / 2300, 1e-12);
        EXPECT_NEAR(above2300.first, 4.089, 1e-6);
        EXPECT_NEAR(above2300.second, 63.1 / 2300, 1e-9);
        EXPECT_NEAR(below4000.first, turbulent.first, 1e-6 * turbulent.first);
        EXPECT_NEAR(at4000.first, turbulent.first, 1e-9 * turbulent.first);
        EXPECT_NEAR(at4000.second, turbulent.second, 1e-12);
        // Between the limits both quantities are blended linearly in Re. 3150 is halfway, (3150 −
        // 2300) / 1700 = 0.5, so each is the mean of its laminar value and its turbulent value at
        // 4000.
        const auto mid = nuF(3150);
        EXPECT_NEAR(mid.first, (4.089 + turbulent.first) / 2, 1e-9 * mid.first);
        EXPECT_NEAR(mid.second, (63.1 / 2300 + turbulent.second) / 2, 1e-12);
        // Re <= 1 keeps f·Re undivided.
        EXPECT_NEAR(nuF(0.5).second, 63.1, 1e-9);
    }
    const ChannelAtRe g = channel(ChannelCorr::gnielinski), z = channel(ChannelCorr::zigzag),
                      f = channel(ChannelCorr::sFin);
    // The note names the regime only for Gnielinski channels. The two Ngo correlations already
    // give their own name at 3150, although their values are blended there as well.
    const struct {
        const ChannelAtRe* c;
        double Re;
        const char* note;
    } notes[] = {{&g, 2000, "Laminar"},   {&g, 3150, "Transition"},  {&g, 5000, "Gnielinski"},
                 {&z, 2000, "Laminar"},   {&z, 3150, "Ngo zigzag"},  {&f, 3150, "Ngo S-fin"}};
    for (const auto& n : notes) {
        const SideResult r = sideCoefficient(n.c->side, n.c->mean, n.c->mFor(n.Re), 350);
        EXPECT_EQ(r.note, n.note) << n.Re;
        EXPECT_NEAR(r.Re, n.Re, 1e-9 * n.Re);
    }
}

// A CO2 channel side at pressure p with the bulk at Tb.
ChannelAtRe co2Channel(double p, double Tb, bool heating) {
    // The channel dimensions are kept and only the fluid is replaced. mFor() therefore uses the
    // CO₂ viscosity at the bulk temperature, and the requested Re is met for this fluid.
    ChannelAtRe c = channel(ChannelCorr::gnielinski);
    c.side.isCO2 = true;
    c.side.heating = heating;
    const CO2State s = CO2::stateTP(Tb, p);
    c.mean.T = Tb;
    c.mean.p = p;
    c.mean.props = {s.rho, *s.cp, *s.viscosity, *s.conductivity};
    return c;
}

TEST(Correlations, NearCriticalFactor) {
    EXPECT_NEAR(pseudoCriticalTemperature(80e5), 307.78, 0.005);
    // At 80 bar the window reaches from about 282.8 K to 347.8 K, 25 K below to 40 K above the
    // pseudocritical temperature. Bulk and wall at 250 and 270 K, or at 350 and 360 K, lie outside
    // it together and get no factor. Neither do pressures of 73.8 and 150 bar, nor a wall within
    // 0.04 K of the bulk.
    const struct {
        const char* name;
        double p, Tb, Tw;
        bool heating;
        const char* word; // empty: no factor
    } cases[] = {
        {"heated inside the window", 80e5, 290, 330, true, "Jackson"},
        {"cooled inside the window", 80e5, 330, 290, false, "Dang & Hihara"},
        {"both below Tpc - 25 K", 80e5, 250, 270, true, ""},
        {"both above Tpc + 40 K", 80e5, 350, 360, false, ""},
        {"at 73.8 bar", 73.8e5, 300, 320, true, ""},
        {"at 150 bar", 150e5, 330, 350, true, ""},
        {"wall at the bulk", 80e5, 300, 300.04, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelAtRe ch = co2Channel(c.p, c.Tb, c.heating);
        const SideResult r = sideCoefficient(ch.side, ch.mean, ch.mFor(2e4), c.Tw);
        if (*c.word) {
            // The note reads "Gnielinski × ", then the name of the correction, then its ratio. A
            // heated side takes Jackson, a cooled one Dang & Hihara. The ratio is not returned
            // separately, so it is parsed from behind the last space.
            EXPECT_EQ(r.note.rfind(std::string("Gnielinski × ") + c.word + " ", 0), 0u) << r.note;
            const double ratio = std::stod(r.note.substr(r.note.rfind(' ') + 1));
            EXPECT_GE(ratio, 0.25);
            EXPECT_LE(ratio, 3.0);
        } else {
            EXPECT_EQ(r.note, "Gnielinski");
        }
    }
    // No factor at or below Re 4000, nor on a side that is not CO2.
    ChannelAtRe ch = co2Channel(80e5, 300, true);
    // Re 3900 is still in the blended range, where the factor is left out.
    EXPECT_EQ(sideCoefficient(ch.side, ch.mean, ch.mFor(3900), 320).note, "Transition");
    ch.side.isCO2 = false;
    EXPECT_EQ(sideCoefficient(ch.side, ch.mean, ch.mFor(2e4), 320).note, "Gnielinski");

    // The ratio stays within its limits across the window.
    for (double Tb = 285; Tb <= 345; Tb += 10)
        for (double dT : {-30.0, -5.0, 5.0, 30.0}) {
            // The sign of the wall difference sets the direction of the heat flow, so the heating
            // flag always agrees with the temperatures given.
            const ChannelAtRe c = co2Channel(90e5, Tb, dT > 0);
            const SideResult r = sideCoefficient(c.side, c.mean, c.mFor(5e4), Tb + dT);
            // Points without a factor carry no number to parse and are passed over.
            if (r.note == "Gnielinski") continue;
            const double ratio = std::stod(r.note.substr(r.note.rfind(' ') + 1));
            EXPECT_GE(ratio, 0.25) << Tb << " " << dT;
            EXPECT_LE(ratio, 3.0) << Tb << " " << dT;
        }
}

TEST(Correlations, TwoPhaseShellAndFinBank) {
    ChannelAtRe c = channel(ChannelCorr::gnielinski);
    c.side.isCO2 = true;
    c.mean.p = 5e6;
    const FluidProps liq{800, 3000, 8e-5, 0.1}, vap{150, 2500, 2e-5, 0.03};
    // Only the quality varies between calls, at a fixed flow of 2 kg/s and a wall at 300 K.
    auto at = [&](double x) {
        NodeState m = c.mean;
        m.twoPhase = NodeState::TwoPhase{x, liq, vap};
        return sideCoefficient(c.side, m, 2.0, 300);
    };
    // The quality is held between 0.001 and 0.999, so both ends of the dome return exactly the
    // values at these limits.
    EXPECT_EQ(at(1.0).h, at(0.999).h);
    EXPECT_EQ(at(0.0).h, at(0.001).h);
    EXPECT_GT(at(0.5).h, at(0.001).h);
    EXPECT_EQ(at(0.5).note, "Shah condensation");
    // The Prandtl number belongs to the saturated liquid, 8e-5 × 3000 / 0.1 = 2.4. The mean
    // properties of the node, which would give about 9.2, are not used.
    EXPECT_NEAR(at(0.5).Pr, liq.mu * liq.cp / liq.k, 1e-12);

    SideModel shell;
    shell.kind = SideModel::ShellKern{0.014, 0.5, 0.2};
    shell.Dh = 0.014;
    shell.flowArea = 0.02;
    NodeState water;
    water.props = {990, 4180, 6e-4, 0.6};
    // This flow gives the shell a Reynolds number of 5. It is raised to 10, so doubling the flow
    // to a true 10 returns the same coefficient.
    const double mFor5 = 5 * 6e-4 * 0.02 / 0.014;
    const SideResult slow = sideCoefficient(shell, water, mFor5, 300);
    EXPECT_EQ(slow.Re, 10);
    EXPECT_EQ(slow.note, "Kern");
    EXPECT_EQ(slow.h, sideCoefficient(shell, water, 2 * mFor5, 300).h);

    SideModel bank;
    bank.kind = SideModel::FinBank{0.0254, 1.0, 2.0, 0.9, 200, 0.0159, 0.0004, 0.00214, 0.0603, 0.06};
    NodeState air;
    air.props = {1.1, 1007, 1.9e-5, 0.027};
    // The flow is practically zero, and the Reynolds number of the fin bank is held at its lower
    // limit of 100. The fin efficiency in the note has to start with "0.", that is, lie below 1.
    const SideResult fins = sideCoefficient(bank, air, 1e-6, 300);
    EXPECT_EQ(fins.Re, 100);
    EXPECT_EQ(fins.note.rfind("Briggs & Young, fin η 0.", 0), 0u) << fins.note;

    // Both questions are answered from the notes of the segments, on either side, and an empty run
    // answers no to both. Rewording a note in the correlations would silently change these
    // answers.
    EXPECT_FALSE(twoPhaseUsed({}));
    EXPECT_FALSE(nearPseudoCritical({}));
    HXSegment s;
    s.noteCold = "Gnielinski × Dang & Hihara 0.85";
    EXPECT_TRUE(nearPseudoCritical({s}));
    EXPECT_FALSE(twoPhaseUsed({s}));
    s.noteHot = "Shah condensation";
    EXPECT_TRUE(twoPhaseUsed({s}));
}

} // namespace
