// Duties taken from cycles solved by the cycle design, and the pressure
// losses handed back to it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BraytonCycle/BraytonDesign.hpp"
#include "CO2Properties/CO2.hpp"
#include "HeatExchangers/HXCycleLink.hpp"

namespace {

// Solves a recuperated, a recompression and a fired cycle, turns each into exchanger duties, and
// compares the duties with the cycle values they came from. Each solved cycle is a function-local
// static, solved on first use and shared by const reference, so a test that edits a cycle copies
// it first. The example tests check role order with roles and the balance rules with
// expectConsistent before looking at single fields. The later tests remove states or zero out
// values to see which duties disappear, and feed invented pressure drops through the loss
// calculation.
const CycleResults& recuperated() {
    static const CycleResults r = BraytonDesign::design(CycleInputs::example(), false);
    return r;
}

const CycleResults& recompression() {
    // The lambda is called on the spot, so the inputs can be edited before the solve while the
    // whole step still runs only once.
    static const CycleResults r = [] {
        CycleInputs in = CycleInputs::example();
        in.layout = CycleLayout::recompression;
        return BraytonDesign::design(in, false);
    }();
    return r;
}

const CycleResults& fired() {
    static const CycleResults r = [] {
        CycleInputs in = CycleInputs::example();
        in.firedHeater = FiredHeaterSpec{};
        in.heatSource = HeatSourceSpec::availableHeat(1.0e6);
        return BraytonDesign::design(in, false);
    }();
    return r;
}

// Keeps the order of the duties, so one comparison checks which exchangers exist, how many there
// are and their sequence.
std::vector<HXRole> roles(const std::vector<HXDuty>& duties) {
    std::vector<HXRole> out;
    for (const HXDuty& d : duties) out.push_back(d.role);
    return out;
}

// CO2 streams carry the temperatures of the properties at (pIn, h); the heater
// hot side carries exactly the CO2-side duty.
void expectConsistent(const std::vector<HXDuty>& duties) {
    for (const HXDuty& d : duties) {
        SCOPED_TRACE(std::string(rawValue(d.role)));
        for (const HXStream* s : {&d.hot, &d.cold}) {
            SCOPED_TRACE(s->label);
            EXPECT_GT(s->m, 0);
            EXPECT_GT(s->pIn, 0);
            // Oil, water and flue gas stop here; the property comparison below is for CO2 only.
            if (!s->fluid.isCO2()) continue;
            EXPECT_NEAR(s->TIn, CO2::thermoPH(s->pIn, s->hIn).T, 1e-6);
            // The cooler is left out because its outlet temperature is the compressor inlet
            // state's own, as the recuperated example checks, and not one worked out at the inlet
            // pressure.
            if (d.role != HXRole::cooler) {
                EXPECT_NEAR(s->TOut, CO2::thermoPH(s->pIn, s->hOut).T, 1e-6);
            }
        }
        // The hot inlet must not be colder than the cold outlet; the margin only absorbs rounding
        // when the two are equal.
        EXPECT_GT(d.hot.TIn, d.cold.TOut - 1e-6);
        if (d.role == HXRole::heater) {
            // The tolerance scales with the duty: at 1 MW the two sides may differ by 1 W.
            EXPECT_NEAR(d.hot.m * (d.hot.hIn - d.hot.hOut), d.cold.m * std::abs(d.cold.hOut - d.cold.hIn),
                        1e-6 * d.Q());
            EXPECT_NEAR(d.hot.fluid.temperature(d.hot.hOut), d.hot.TOut, 1e-9);
        }
        if (d.role == HXRole::cooler) {
            EXPECT_NEAR(d.cold.Q(), d.hot.Q(), 1e-6 * d.Q());
        }
    }
}

TEST(HXCycleLink, RecuperatedExample) {
    const CycleResults& c = recuperated();
    const auto duties = HXCycleLink::duties(c);
    // An assertion, not an expectation, because the lines below index the duties by position.
    ASSERT_EQ(roles(duties), (std::vector<HXRole>{HXRole::heater, HXRole::recuperator, HXRole::cooler}));
    expectConsistent(duties);
    const HXDuty& heater = duties[0];
    EXPECT_EQ(heater.hot.label, "Therminol 66");
    EXPECT_EQ(heater.hot.fluid, HXFluid::other("Therminol 66", c.inputsUsed.hotFluidCp, c.inputsUsed.T_hot_in));
    EXPECT_DOUBLE_EQ(heater.hot.pIn, 600000);
    EXPECT_EQ(heater.cold.label, "CO₂ high pressure");
    EXPECT_FALSE(heater.hotIsHP);
    EXPECT_TRUE(heater.coldIsHP);
    EXPECT_EQ(heater.cycleUA, c.UA_heater);
    EXPECT_FALSE(heater.fired);
    const HXDuty& rec = duties[1];
    EXPECT_EQ(rec.hot.label, "CO₂ low pressure");
    EXPECT_EQ(rec.cold.label, "CO₂ high pressure");
    // Exact comparison: the duty must carry the cycle's own pressure, not a recalculated one.
    EXPECT_EQ(rec.hot.pIn, c.state(StateRole::expanderOutlet)->p);
    EXPECT_EQ(rec.cold.pIn, c.state(StateRole::compressorOutlet)->p);
    EXPECT_EQ(rec.cycleUA, c.UA_recuperator);
    const HXDuty& cooler = duties[2];
    EXPECT_FALSE(cooler.hotIsHP || cooler.coldIsHP);
    EXPECT_EQ(cooler.hot.TOut, c.state(StateRole::compressorInlet)->T);
    EXPECT_EQ(cooler.cold.label, "Pressurized water");
    // The water pressure follows its outlet temperature, the hottest point of the cooling stream.
    EXPECT_EQ(cooler.cold.pIn, HXCycleLink::fluidPressure("Pressurized water", c.T_cool_out));
    EXPECT_EQ(cooler.cold.m, c.m_cool);
}

TEST(HXCycleLink, RecompressionExample) {
    const CycleResults& c = recompression();
    ASSERT_EQ(c.layout, CycleLayout::recompression);
    const auto duties = HXCycleLink::duties(c);
    ASSERT_EQ(roles(duties), (std::vector<HXRole>{HXRole::heater, HXRole::htRecuperator, HXRole::ltRecuperator,
                                                  HXRole::cooler}));
    expectConsistent(duties);
    // With a split of 0.3 and 10 kg/s in total, 7 kg/s pass the cold side of the low-temperature
    // recuperator and the cooler, while both sides of the high-temperature one carry all 10.
    const double main = (1 - c.split) * c.m_co2;
    // With no split the main flow would equal the total, and the flow checks below could not tell
    // the two apart.
    ASSERT_GT(c.split, 0);
    EXPECT_EQ(duties[1].hot.m, c.m_co2);
    EXPECT_EQ(duties[1].cold.m, c.m_co2);
    EXPECT_EQ(duties[1].cold.hIn, *c.hMix);
    EXPECT_EQ(duties[2].hot.m, c.m_co2);
    EXPECT_DOUBLE_EQ(duties[2].cold.m, main);
    EXPECT_EQ(duties[2].cold.label, "CO₂ high pressure (main flow)");
    EXPECT_EQ(duties[2].cold.hOut, *c.hLTColdOut);
    EXPECT_EQ(duties[2].hot.pIn, c.state(StateRole::htRecuperatorHotOutlet)->p);
    EXPECT_DOUBLE_EQ(duties[3].hot.m, main);
    EXPECT_EQ(duties[1].cycleUA, c.UA_HT);
    EXPECT_EQ(duties[2].cycleUA, c.UA_LT);

    // Without state 8 the recuperators go, heater and cooler stay.
    CycleResults no8 = c;
    // The space in the prefix matters: it matches a name starting with "8 " but not one starting
    // with "80".
    std::erase_if(no8.states, [](const CycleStatePoint& s) { return s.name.rfind("8 ", 0) == 0; });
    EXPECT_EQ(roles(HXCycleLink::duties(no8)), (std::vector<HXRole>{HXRole::heater, HXRole::cooler}));
}

TEST(HXCycleLink, FiredCycle) {
    const CycleResults& c = fired();
    ASSERT_TRUE(c.fired);
    const auto duties = HXCycleLink::duties(c);
    ASSERT_FALSE(duties.empty());
    expectConsistent(duties);
    const HXDuty& heater = duties[0];
    ASSERT_EQ(heater.role, HXRole::heater);
    EXPECT_EQ(heater.hot.label, "Flue gas (natural gas)");
    EXPECT_TRUE(heater.hot.fluid.isFlue());
    EXPECT_EQ(*heater.hot.fluid.combustion(), c.fired->combustion);
    EXPECT_EQ(heater.hot.pIn, 101300);
    ASSERT_TRUE(heater.fired);
    EXPECT_EQ(*heater.fired, *c.fired);

    // A fired duty has no flow test: with no flue flow it stays unbalanced
    // instead of carrying an infinite or undefined outlet.
    CycleResults noFlow = c;
    // Dividing the duty by this flow would give an infinite outlet enthalpy; the outlet
    // temperature is expected to stay at the cycle's own value.
    noFlow.m_hot = 0;
    const auto d0 = HXCycleLink::duties(noFlow);
    ASSERT_EQ(d0.front().role, HXRole::heater);
    EXPECT_TRUE(std::isfinite(d0.front().hot.hOut));
    EXPECT_TRUE(std::isfinite(d0.front().hot.TOut));
    EXPECT_EQ(d0.front().hot.TOut, c.T_hot_out);
}

TEST(HXCycleLink, DutyConditions) {
    CycleResults noStates = recuperated();
    // Losing just the first state is enough to empty the whole list.
    noStates.states.erase(noStates.states.begin());
    EXPECT_TRUE(HXCycleLink::duties(noStates).empty());

    CycleResults c = recuperated();
    // Each case starts from a fresh copy, so the edits do not add up. A zero duty removes only its
    // own exchanger.
    c.Q_recuperator = 0;
    EXPECT_EQ(roles(HXCycleLink::duties(c)), (std::vector<HXRole>{HXRole::heater, HXRole::cooler}));
    c = recuperated();
    c.Q_heater = 0;
    EXPECT_EQ(roles(HXCycleLink::duties(c)), (std::vector<HXRole>{HXRole::recuperator, HXRole::cooler}));
    c = recuperated();
    // The cooler goes when its coolant flow is zero, although its heat duty was not touched.
    c.m_cool = 0;
    EXPECT_EQ(roles(HXCycleLink::duties(c)), (std::vector<HXRole>{HXRole::heater, HXRole::recuperator}));
    c = recuperated();
    // The layout alone removes the recuperator, even though the copied results still hold its
    // duty.
    c.layout = CycleLayout::simple;
    EXPECT_EQ(roles(HXCycleLink::duties(c)), (std::vector<HXRole>{HXRole::heater, HXRole::cooler}));
    // States are found by their role: new labels change no duty, a missing
    // compressor inlet leaves none.
    c = recuperated();
    const auto before = HXCycleLink::duties(c);
    for (CycleStatePoint& s : c.states) s.name = "Renamed " + s.name;
    EXPECT_EQ(HXCycleLink::duties(c).size(), before.size());
    EXPECT_EQ(HXCycleLink::duties(c).front().cold.pIn, before.front().cold.pIn);
    std::erase_if(c.states, [](const CycleStatePoint& s) { return s.role == StateRole::compressorInlet; });
    EXPECT_TRUE(HXCycleLink::duties(c).empty());
}

TEST(HXCycleLink, FluidPressure) {
    // Names match in either case ("air"), and an unknown name gets 6 bar, the same as Therminol
    // 66. Water climbs in steps with temperature and stays at 200 bar from 590 K to 700 K.
    const struct {
        const char* name;
        double T;
        double p;
    } cases[] = {
        {"Air / clean flue gas (1 atm)", 320, 105000},
        {"air", 320, 105000},
        {"Steam (atmospheric, superheated)", 700, 105000},
        {"Solar salt (60/40 nitrate)", 800, 400000},
        {"Therminol 66", 588, 600000},
        {"unknown fluid", 400, 600000},
        {"Pressurized water", 300, 300000},  // 3 bar up to 404 − 30 K
        {"Pressurized water", 400, 2000000}, // 20 bar
        {"Pressurized water", 500, 6000000},
        {"Pressurized water", 590, 20000000},
        {"Pressurized water", 700, 20000000},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(HXCycleLink::fluidPressure(c.name, c.T), c.p) << c.name << " " << c.T;
}

TEST(HXCycleLink, PressureLosses) {
    const CycleResults& c = recuperated();
    EXPECT_EQ(HXCycleLink::pressureLosses({}, c), (HXCycleLink::Losses{0, 0, 0, 0}));

    const auto duties = HXCycleLink::duties(c);
    std::vector<HXDesign> designs;
    // One row per duty in the order heater, recuperator, cooler, hot side first, in Pa. The loop
    // indexes it by duty, so there may be at most three.
    const double drops[3][2] = {{5000, 20000}, {30000, 40000}, {15000, 60000}};
    for (std::size_t i = 0; i < duties.size(); ++i) {
        HXDesign d;
        d.duty = duties[i];
        d.dpHot = drops[i][0];
        d.dpCold = drops[i][1];
        d.dpHotNozzle = 1e9; // already inside dpHot and dpCold: never added again
        d.dpColdNozzle = 1e9;
        designs.push_back(d);
    }
    // HP: heater cold 20000 + recuperator cold 40000; LP: recuperator hot
    // 30000 + cooler hot 15000. The oil and the water add nothing.
    const auto l = HXCycleLink::pressureLosses(designs, c);
    EXPECT_DOUBLE_EQ(l.dpHP, 60000);
    EXPECT_DOUBLE_EQ(l.dpLP, 45000);
    EXPECT_DOUBLE_EQ(l.hp, 60000 / c.P_hi);
    // The low-pressure fraction is taken on the pressure before the losses: at P_lo = 8 MPa it is
    // 45000 / 8045000, about 0.56 %.
    EXPECT_DOUBLE_EQ(l.lp, 45000 / (c.P_lo + 45000));

    CycleResults zero = c;
    // Zero cycle pressures must give zero fractions, not a division by zero or a full loss of 1,
    // while the losses in Pa are still summed.
    zero.P_hi = 0;
    zero.P_lo = 0;
    const auto z = HXCycleLink::pressureLosses(designs, zero);
    EXPECT_EQ(z.hp, 0);
    EXPECT_EQ(z.lp, 0);
    EXPECT_DOUBLE_EQ(z.dpHP, 60000);
}

} // namespace
