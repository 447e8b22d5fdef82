/*
 * Checks how a solved cycle is turned into the results shown to the user: state points, phase
 * texts, warnings and derived figures. Most tests solve once at fixed pressures, then change
 * single values in a copy of the preparation or the solution and pass both to makeResults. A
 * threshold can thus be hit exactly without looking for inputs that lead to it. The edited copies
 * are no longer consistent cycles, so those tests look just at the output that depends on the
 * edit. The derived figures are tested on records filled by hand, without a solver.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "CO2Properties/CO2.hpp"

namespace {

using BraytonDesign::Prep;
using BraytonDesign::Sized;

// The two arguments of makeResults, kept together so that a test can copy and edit them as one.
struct Solved {
    Prep prep;
    Sized sized;
};

// Solves at a given pressure pair, 20 MPa over 8 MPa unless told otherwise, with no search for the
// best pressures. The inputs are taken by value, so a caller can go on changing its own copy for
// the next layout.
Solved solve(CycleInputs in, double P_hi = 2.0e7, double P_lo = 8.0e6) {
    Solved s{BraytonDesign::prepare(in), {}};
    // value() throws when the pair gives no solution, which fails the test here rather than
    // letting it run on an empty result.
    s.sized = BraytonDesign::evaluate(s.prep, CO2Props{false}, true, P_hi, P_lo).value();
    return s;
}

std::vector<std::string> names(const CycleResults& R) {
    std::vector<std::string> out;
    for (const CycleStatePoint& p : R.states) out.push_back(p.name);
    return out;
}

TEST(CycleResults, StatePointsInTheirPlantOrder) {
    CycleInputs in;
    in.layout = CycleLayout::simple;
    const Solved simple = solve(in);
    const CycleResults S = BraytonDesign::makeResults(simple.prep, simple.sized);
    // The order follows the flow and not the numbers: point 5 sits at index 2, before point 3 at
    // index 3. The index checks below and the volume-flow checks rely on this.
    EXPECT_EQ(names(S), (std::vector<std::string>{"1 Compressor inlet", "2 Compressor outlet", "5 Heater inlet",
                                                   "3 Expander inlet", "4 Expander outlet", "6 Cooler inlet"}));
    // Without a recuperator nothing lies between compressor and heater, so point 5 keeps the full
    // high pressure.
    EXPECT_EQ(S.states[2].p, S.P_hi);
    EXPECT_EQ(S.split, 0);
    EXPECT_EQ(S.UA_recuperator, 0);
    EXPECT_EQ(S.UA_HT, 0);
    EXPECT_EQ(S.UA_LT, 0);
    // The recompression-only enthalpies stay unset rather than zero, as zero could be taken for a
    // real enthalpy.
    EXPECT_FALSE(S.hLTColdOut);
    EXPECT_FALSE(S.hMix);

    in.layout = CycleLayout::recuperated;
    // These losses stay set for the recompression case further down, since the same inputs are
    // reused.
    in.pressureLossHP = 0.02;
    in.pressureLossLP = 0.02;
    const Solved rec = solve(in);
    const CycleResults R = BraytonDesign::makeResults(rec.prep, rec.sized);
    EXPECT_EQ(R.states[2].name, "5 Heater inlet (after recuperator)");
    EXPECT_EQ(R.states[5].name, "6 Cooler inlet (after recuperator)");
    // With 20 MPa at the compressor outlet and a 2 % loss, the expander inlet is at 19.6 MPa and
    // the heater inlet at 19.8 MPa.
    EXPECT_DOUBLE_EQ(R.states[2].p, 0.5 * (R.P_hi + R.states[3].p)); // halfway along the high-side loss
    EXPECT_DOUBLE_EQ(R.states[3].p, 0.98 * R.P_hi);

    in.layout = CycleLayout::recompression;
    in.recompressionSplit = 0.3;
    const Solved rc = solve(in);
    const CycleResults C = BraytonDesign::makeResults(rc.prep, rc.sized);
    // Stops before the lookups at index 6 and 7, which would otherwise read past the end.
    ASSERT_EQ(C.states.size(), 8u);
    EXPECT_EQ(C.states[6].name, "7 Recompressor outlet");
    EXPECT_EQ(C.states[7].name, "8 HT recuperator hot outlet (to LT recuperator)");
    // The recompressor delivers straight to the high pressure, with no loss taken off.
    EXPECT_EQ(C.states[6].p, C.P_hi);
    const double pTout = C.states[4].p;
    // Three quarters of the low-side loss still lie ahead of point 8. With P_lo at 8 MPa and an
    // expander outlet at 8 / 0.98 = 8.163 MPa, the loss fraction is 0.02, the part ahead is 0.015,
    // and the point is at 8 / 0.985 = 8.122 MPa.
    EXPECT_DOUBLE_EQ(C.states[7].p, C.P_lo / (1 - 0.75 * (1 - C.P_lo / pTout)));
    EXPECT_GT(C.states[7].p, C.P_lo);
    EXPECT_EQ(C.hLTColdOut, rc.sized.r.h2b);
    EXPECT_EQ(C.hMix, rc.sized.r.hMix);
    EXPECT_EQ(C.split, 0.3);

    // Every point: ids by position, and T, s, rho those of the CO2 state at (p, h).
    for (const CycleResults* r : {&S, &R, &C}) {
        for (std::size_t i = 0; i < r->states.size(); ++i) {
            const CycleStatePoint& pt = r->states[i];
            EXPECT_EQ(pt.id, static_cast<int>(i));
            // Pressure and enthalpy fix the state in the two-phase region too, where pressure and
            // temperature would not.
            const CO2Thermo st = CO2::thermoPH(pt.p, pt.h);
            EXPECT_NEAR(pt.T, st.T, 1e-6);
            EXPECT_NEAR(pt.s, st.s, 1e-6);
            EXPECT_NEAR(pt.rho, st.rho, 1e-6);
        }
        // Heat in, heat out and net work may miss each other by at most 0.1 % of the heater duty.
        EXPECT_NEAR(r->energyBalance, 0, 1e-3 * r->Q_heater);
        EXPECT_DOUBLE_EQ(r->efficiency, r->W_net / r->Q_heater);
        EXPECT_DOUBLE_EQ(r->expanderInletVolumeFlow, r->m_co2 / r->states[3].rho);
        EXPECT_DOUBLE_EQ(r->expanderOutletVolumeFlow, r->m_co2 / r->states[4].rho);
    }
    // With a split of 0.3, the main compressor takes the other 0.7 of the CO2 flow, and its inlet
    // volume flow must count that share alone.
    EXPECT_DOUBLE_EQ(C.compressorInletVolumeFlow, 0.7 * C.m_co2 / C.states[0].rho);
}

// The compressor-inlet phase text, set by moving point 1 of a real solution.
TEST(CycleResults, PhaseTextsAndThePumpWarning) {
    const Solved base = solve(CycleInputs{});
    struct Case {
        double P_lo, T;        // point 1 at (P_lo, T), or two-phase at quality 0.5 when T == 0
        std::string phase;
        bool pump;
    };
    // The rows lie on all sides of the critical point, near 304.1 K and 7.38 MPa. At 8 MPa, 290 K
    // is a compressed liquid and 320 K is supercritical; at 320 K, 5 MPa is still a supercritical
    // gas. The pump warning goes with the two-phase and liquid rows and not with the three
    // gas-like ones.
    const Case cases[] = {
        {5.0e6, 0, "two-phase (quality 0.50)", true},
        {8.0e6, 290, "compressed liquid (supercritical pressure)", true},
        {6.0e6, 280, "liquid", true},
        {4.0e6, 300, "gas", false},
        {5.0e6, 320, "supercritical gas", false},
        {8.0e6, 320, "supercritical", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        Solved s = base;
        // Just the pressure and enthalpy of point 1 are moved; the rest of the solution still
        // belongs to the old point.
        s.sized.r.P_lo = c.P_lo;
        if (c.T == 0) {
            const CO2Saturation sat = CO2::saturationAtP(c.P_lo);
            // Halfway between the saturated liquid and vapor enthalpies is a quality of 0.50. A
            // temperature could not express this, since it is the same for every quality at one
            // pressure.
            s.sized.r.h1 = 0.5 * (sat.liquid.h + sat.vapor.h);
        } else {
            s.sized.r.h1 = CO2::thermoTP(c.T, c.P_lo).h;
        }
        const CycleResults R = BraytonDesign::makeResults(s.prep, s.sized);
        EXPECT_EQ(R.states[0].phase, c.phase);
        const std::string pump = "Compressor inlet is " + c.phase + " - the compressor acts as a pump (transcritical cycle)";
        // Searches for the one text, because other warnings may be in the list and do not matter
        // here.
        const bool hasPump = std::find(R.warnings.begin(), R.warnings.end(), UnitMessage(pump)) != R.warnings.end();
        EXPECT_EQ(hasPump, c.pump);
    }
}

// One edit of a good solution and the complete list of SI texts it must produce, in order.
struct WarningCase {
    const char* what;
    std::function<void(Solved&)> change;
    std::vector<std::string> texts;
};

TEST(CycleResults, ResultsWarnings) {
    const Solved base = solve(CycleInputs{});
    // 2.0 kg/s × 3600 = 7200 kg/h, the figure that appears in the text below.
    const double req = 2.0; // kg/s required in the cooling-flow cases
    const std::string shortText =
        "Cooling flow is below the 7200 kg/h needed to hold the cooler approach temperature";
    const std::string plannedText =
        "The planned cooling flow cannot hold the cooler approach at any pressure; the cycle was solved without "
        "that limit";
    // The first row proves that the unchanged solution gives no warnings, so whatever appears in
    // the other rows comes from their edit. Several rows come in pairs, one on the quiet side of a
    // limit and one just past it.
    const WarningCase cases[] = {
        {"none", [](Solved&) {}, {}},
        {"net power not positive", [](Solved& s) { s.sized.W_c = s.sized.W_t; },
         {"Net power is not positive at these conditions"}},
        {"under-expansion exactly 0.5 %",
         [](Solved& s) {
             // A loss of exactly 0.5 % is still quiet; the text needs more than that.
             s.sized.r.xinfo.volumeRatioBuiltIn = 3.5;
             s.sized.r.xinfo.underExpansionLossPct = 0.5;
         },
         {}},
        {"under-expansion 0.6 %",
         [](Solved& s) {
             s.prep.expander = ExpanderType::named("Scroll expander");
             // 3.62 is shown as 3.6 and the loss of 0.6 % as 1 %, so the printed percentage is
             // coarser than the limit it was tested against.
             s.sized.r.xinfo.volumeRatioNeeded = 3.62;
             s.sized.r.xinfo.volumeRatioBuiltIn = 3.5;
             s.sized.r.xinfo.underExpansionLossPct = 0.6;
         },
         {"Scroll expander: the cycle needs volume ratio 3.6 but the machine has 3.5; under-expansion costs 1% of "
          "ideal expander work"}},
        {"under-expansion without a built-in ratio",
         [](Solved& s) { s.sized.r.xinfo.underExpansionLossPct = 5; }, {}},
        {"cooler short", [](Solved& s) { s.sized.coolerShort = true; },
         {"Near the CO2 saturation point the cooler cannot hold the approach temperature with any practical "
          "cooling flow; raise the cooler approach or the maximum pressure, or use colder cooling"}},
        {"planned flow 0.05 % short",
         [&](Solved& s) {
             // The planned flow and the flow in the solution are set alike, at about 1.999 kg/s
             // against 2 kg/s required. A shortfall this small is tolerated, while 0.2 % in the
             // next row is reported.
             s.prep.inp.m_cool = req / 1.0005;
             s.sized.mCool = req / 1.0005;
             s.sized.mCoolRequired = req;
         },
         {}},
        {"planned flow 0.2 % short",
         [&](Solved& s) {
             s.prep.inp.m_cool = req / 1.002;
             s.sized.mCool = req / 1.002;
             s.sized.mCoolRequired = req;
         },
         {shortText}},
        {"planned flow solved without the cooler limit",
         [&](Solved& s) {
             s.prep.inp.m_cool = req / 1.002;
             s.sized.mCool = req / 1.002;
             s.sized.mCoolRequired = req;
             // Marks a solution found with the cooler limit switched off, which adds the second
             // text after the shortfall text.
             s.prep.checkCooler = false;
         },
         {shortText, plannedText}},
        {"no planned flow: no cooling-flow texts",
         [&](Solved& s) {
             // A large required flow and a switched-off limit stay silent as long as the user
             // planned no flow of their own.
             s.sized.mCoolRequired = 100;
             s.prep.checkCooler = false;
         },
         {}},
        {"touching heater profiles",
         [](Solved& s) { s.sized.UA_htr = std::numeric_limits<double>::infinity(); },
         {"Heater: the temperature profiles touch or cross, so its UA cannot be given (shown as —)"}},
        {"heat source below its fluid's range",
         [](Solved& s) { s.prep.m_hot *= 0.45; },
         {"Therminol 66: -51.6 °C is below its valid range (from 0 °C)"}},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.what);
        Solved s = base;
        c.change(s);
        std::vector<std::string> texts;
        for (const UnitMessage& w : BraytonDesign::makeResults(s.prep, s.sized).warnings)
            texts.push_back(w.text(UnitSystem::si));
        // The full lists are compared, so an extra, missing or reordered text fails as well.
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(CycleResults, DerivedFigures) {
    CycleResults R;
    // Round numbers, so that each expected figure below can be worked out by hand.
    R.W_turbine = 300000;
    R.W_compressor = 100000;
    R.W_net = 200000;
    R.Q_heater = 1000000;
    R.Q_available = 1250000;
    R.efficiency = 0.2;
    R.m_co2 = 4;
    R.inputsUsed.T_hot_in = 600;
    R.inputsUsed.T_cool_in = 300;
    R.inputsUsed.generatorEfficiency = 0; // counts as 96
    R.inputsUsed.mechanicalLoss_kW = -5;  // ignored
    R.inputsUsed.auxiliary_kW = 10;
    R.inputsUsed.hoursPerYear = 8000;
    R.inputsUsed.pricePerKWh = 0;

    EXPECT_DOUBLE_EQ(R.heatUsedPercent(), 80);
    EXPECT_EQ(R.generatorEfficiencyPercent(), 96);
    EXPECT_EQ(R.mechanicalLoss(), 0);
    EXPECT_EQ(R.gearEfficiencyPercent(), 100);
    EXPECT_EQ(R.electronicsEfficiencyPercent(), 100);
    EXPECT_DOUBLE_EQ(R.shaftPowerAfterMechanicalLoss(), 200000);
    // The generator input of 0 is replaced by 96 % and the negative mechanical loss by none: 200
    // kW × 0.96 = 192 kW gross. Taking off 10 kW of auxiliaries leaves 182 kW net.
    EXPECT_DOUBLE_EQ(R.grossElectricPower(), 192000);
    EXPECT_DOUBLE_EQ(R.electricConversionEfficiency(), 0.96);
    EXPECT_DOUBLE_EQ(R.netElectricPower(), 182000);
    EXPECT_DOUBLE_EQ(R.netElectricEfficiency(), 0.182);
    // 3600 kJ per kWh divided by the cycle efficiency of 0.2. The heat rates use the shaft
    // efficiency and not the net electric one of 0.182.
    EXPECT_DOUBLE_EQ(R.heatRateKJPerKWh(), 18000);
    EXPECT_DOUBLE_EQ(R.heatRateBtuPerKWh(), 3412.142 / 0.2);
    EXPECT_DOUBLE_EQ(R.heatRateKcalPerKWh(), 859.845 / 0.2);
    EXPECT_DOUBLE_EQ(R.specificWork(), 50000);
    EXPECT_DOUBLE_EQ(R.backWorkRatio(), 1.0 / 3);
    EXPECT_DOUBLE_EQ(R.carnotEfficiency(), 0.5);
    // Efficiency over the Carnot limit: 0.2 / (1 - 300 / 600) = 0.4.
    EXPECT_DOUBLE_EQ(R.secondLawEfficiency(), 0.4);
    EXPECT_DOUBLE_EQ(R.co2FlowPerKW(), 4 * 3600 / 200.0);
    // 8000 h × 182 kW = 1,456,000 kWh, or 1456 MWh, based on the net electric power.
    EXPECT_DOUBLE_EQ(R.annualEnergyMWh(), 8000 * 182.0 / 1000);
    EXPECT_EQ(R.annualRevenue(), 0); // no price

    // Mechanical loss first, then gear, generator and electronics, then auxiliaries.
    R.inputsUsed.mechanicalLoss_kW = 20;
    R.inputsUsed.gearEfficiency = 98;
    R.inputsUsed.generatorEfficiency = 95;
    R.inputsUsed.electronicsEfficiency = 97;
    R.inputsUsed.pricePerKWh = 0.1;
    // (200 - 20) kW × 0.98 × 0.95 × 0.97 = 162.55 kW. Taking the 20 kW off after the efficiencies
    // would give 160.61 kW, so the order shows in the result.
    const double gross = 180000 * 0.98 * 0.95 * 0.97;
    EXPECT_DOUBLE_EQ(R.grossElectricPower(), gross);
    EXPECT_DOUBLE_EQ(R.netElectricPower(), gross - 10000);
    EXPECT_DOUBLE_EQ(R.annualRevenue(), 0.1 * 8000 * (gross - 10000) / 1000);

    // Nothing to divide by.
    CycleResults Z;
    // Equal temperatures make the Carnot efficiency zero, which is the divisor of the second-law
    // efficiency.
    Z.inputsUsed.T_hot_in = 300;
    Z.inputsUsed.T_cool_in = 300;
    // With no available heat on record the share used counts as 100 %, unlike the other ratios,
    // which fall back to 0.
    EXPECT_EQ(Z.heatUsedPercent(), 100);
    EXPECT_EQ(Z.electricConversionEfficiency(), 0);
    EXPECT_EQ(Z.netElectricEfficiency(), 0);
    EXPECT_EQ(Z.heatRateKJPerKWh(), 0);
    EXPECT_EQ(Z.specificWork(), 0);
    EXPECT_EQ(Z.backWorkRatio(), 0);
    EXPECT_EQ(Z.carnotEfficiency(), 0);
    EXPECT_EQ(Z.secondLawEfficiency(), 0);
    EXPECT_EQ(Z.co2FlowPerKW(), 0);
    EXPECT_EQ(Z.annualEnergyMWh(), 0);
    // A cycle that consumes power delivers no shaft power; the figure stops at zero instead of
    // going negative.
    Z.W_net = -1000;
    EXPECT_EQ(Z.shaftPowerAfterMechanicalLoss(), 0);
}

} // namespace
