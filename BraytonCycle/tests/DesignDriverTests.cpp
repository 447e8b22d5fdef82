/*
 * Tests the design driver from its helpers up to whole designs. The first half feeds made-up
 * numbers to the functions that compare layouts, merge warnings and work out the fired heater. The
 * second half calls design, which searches for the pressures, and passes the answers to
 * expectSoundCycle for checks that hold whatever the optimum is. Exact values are expected just
 * where an input or a formula fixes them. Warnings are compared as rendered text, so their wording
 * and order are part of what is tested.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/DesignDriver.hpp"
#include "CO2Properties/CO2.hpp"

namespace {

using namespace BraytonDesign;

// The messages as an SI page shows them.
std::vector<std::string> textsIn(UnitSystem units, const std::vector<UnitMessage>& messages) {
    std::vector<std::string> out;
    for (const UnitMessage& m : messages) out.push_back(m.text(units));
    return out;
}

// Looks for the complete SI text, so a change in wording or rounding makes this false.
bool has(const std::vector<UnitMessage>& messages, const std::string& text) {
    const std::vector<std::string> texts = textsIn(UnitSystem::si, messages);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// rfind with start position 0 can match nowhere but at the beginning, so a text that merely
// contains the prefix does not count.
bool anyStartsWith(const std::vector<UnitMessage>& messages, const std::string& prefix) {
    const std::vector<std::string> texts = textsIn(UnitSystem::si, messages);
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

TEST(DesignDriver, ComparisonLayoutAndThreshold) {
    // Simple and recompression are both measured against recuperated, which is itself measured
    // against simple. A layout is never compared with itself.
    EXPECT_EQ(comparisonLayout(CycleLayout::simple), CycleLayout::recuperated);
    EXPECT_EQ(comparisonLayout(CycleLayout::recompression), CycleLayout::recuperated);
    EXPECT_EQ(comparisonLayout(CycleLayout::recuperated), CycleLayout::simple);

    struct Case {
        double W_alt;
        bool text;
    };
    // The other layout must make more than 1.02 times the net power.
    for (const Case& c : {Case{101500, false}, Case{102000, false}, Case{102000.01, true}, Case{102500, true}}) {
        SCOPED_TRACE(c.W_alt);
        const CycleResults::Alternative alt{CycleLayout::recuperated, c.W_alt, 0.205, 500000, 2.4e7, 8.5e6};
        // Against 100 kW the limit is 102 kW: exactly 102000 W gives no text and 102000.01 W does.
        EXPECT_EQ(comparisonWarning(100000, alt).has_value(), c.text);
    }
    // 0.12345 is shown as 12.3% and 830400 W as 830 kW.
    const CycleResults::Alternative simple{CycleLayout::simple, 102500, 0.12345, 830400, 2.4e7, 8.5e6};
    EXPECT_EQ(comparisonWarning(100000, simple),
              "A simple cycle would make more power here: 102.5 kW at 12.3% (it uses 830 kW of the heat)");
}

TEST(DesignDriver, WarningOrderAndTheCriticalTemperatureFilter) {
    // The middle entry is the one the filter may take out; its neighbors show that the others keep
    // their places.
    const std::vector<UnitMessage> results = {"Therminol 66: ...", "Compressor inlet is liquid - the compressor acts as a pump (transcritical cycle)",
                                              "Net power is not positive at these conditions"};
    // Built with the temperatures as quantities rather than as finished text, so the filter has to
    // recognize the message by its wording.
    const UnitMessage critical("Input check: compressor inlet {} is below the CO2 critical temperature {}: ...",
                               {quantityValue(302.15, Quantity::temperature, 3), quantityValue(CO2::Tc, Quantity::temperature, 3)});
    const UnitMessage other = "Input check: maximum pressure 350 bar is above 300 bar - ...";
    // Without the critical-temperature text nothing is dropped: input checks come first, then the
    // results' texts, then the comparison.
    EXPECT_EQ(mergeWarnings({other}, results, std::string("A recuperated cycle ...")),
              (std::vector<UnitMessage>{other, results[0], results[1], results[2], "A recuperated cycle ..."}));
    // Both texts would speak of a cold compressor inlet, so the results' one gives way to the more
    // specific input check.
    EXPECT_EQ(mergeWarnings({critical, other}, results, std::nullopt),
              (std::vector<UnitMessage>{critical, other, results[0], results[2]}));
}

TEST(DesignDriver, FiredHeaterTexts) {
    FiredHeaterSpec burnerSettings;
    burnerSettings.minimumStackTemperature = 623.15; // 350 C
    FiredSummary f;
    // Real combustion figures are needed for the dew point. The flame temperature is then
    // overwritten, to make the text show a round 1800 °C.
    f.combustion = Combustion::compute(burnerSettings);
    f.combustion.adiabaticTemperature = 2073.15;
    f.flueLeavingHeater = 773.15;
    f.stackTemperature = 598.15; // 325 C: below the minimum and above 300 C
    f.fuelInput = 1.0e6;
    // The product with the cycle efficiency, 0.6 × 0.25, gives the 15.0 % in the first text, and 1
    // - 0.6 gives the 40 % wasted in the third.
    f.furnaceEfficiency = 0.6;
    CycleResults R;
    R.W_net = 150000;
    R.efficiency = 0.25;
    const double dewC = f.combustion.waterDewPoint() - 273.15;
    // The expected texts take the dew point from the same function, so they could not expose a
    // wrong value; this range check does.
    ASSERT_GT(dewC, 40);
    ASSERT_LT(dewC, 70);
    const std::vector<UnitMessage> messages = firedWarnings(burnerSettings, f, R);
    ASSERT_EQ(messages.size(), 3u);
    // Each temperature reads in the page's units; the percentages are the same in both.
    struct Case {
        UnitSystem units;
        std::vector<std::string> texts;
    };
    // The same messages are rendered twice. 1800 °C becomes 3272 °F, 325 °C becomes 617 °F, and
    // the dew point loses its decimal in °F, while the percentages must not change.
    const Case cases[] = {
        {UnitSystem::si,
         {"Fired heater: flame 1800 °C, flue leaves the heater at 500 °C and the stack at 325 °C; 60.0 % of the "
          "fuel heat reaches the CO2, so the fuel-to-shaft efficiency is 15.0 % (cycle 25.0 %)",
          "Stack 325 °C is below the 350 °C minimum (water dew point " + fmt::format("{:.1f}", dewC) +
              " °C): lower the air-preheater effectiveness",
          "Stack at 325 °C wastes 40 % of the fuel: add a combustion-air preheater, a bottoming cycle or heat "
          "recovery (CHP)"}},
        {UnitSystem::us,
         {"Fired heater: flame 3272 °F, flue leaves the heater at 932 °F and the stack at 617 °F; 60.0 % of the "
          "fuel heat reaches the CO2, so the fuel-to-shaft efficiency is 15.0 % (cycle 25.0 %)",
          "Stack 617 °F is below the 662 °F minimum (water dew point " + fmt::format("{:.0f}", dewC * 1.8 + 32) +
              " °F): lower the air-preheater effectiveness",
          "Stack at 617 °F wastes 40 % of the fuel: add a combustion-air preheater, a bottoming cycle or heat "
          "recovery (CHP)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.units));
        EXPECT_EQ(textsIn(c.units, messages), c.texts);
    }

    f.stackTemperature = 573.15; // exactly 300 C, above the minimum
    burnerSettings.minimumStackTemperature = 393.15;
    // A stack at exactly 300 °C is not called wasteful, and it is above the new minimum of 120 °C,
    // so just the summary text is left.
    EXPECT_EQ(firedWarnings(burnerSettings, f, R).size(), 1u);
}

TEST(DesignDriver, FiredFiguresWithAndWithoutPreheat) {
    FiredHeaterSpec burnerSettings;
    CycleResults R;
    R.m_hot = 0.5;
    R.T_hot_out = 650;
    R.Q_heater = 8.0e5;
    // The second argument is the air temperature at the burner. With no preheating it equals the
    // outside air, and the flue reaches the stack as it left the heater.
    const FiredSummary none = firedFigures(burnerSettings, burnerSettings.airTemperature, R);
    EXPECT_EQ(none.airAfterPreheater, burnerSettings.airTemperature);
    EXPECT_EQ(none.stackTemperature, none.flueLeavingHeater);
    // The hot flow is the flue, which is fuel plus its air. If a kilogram of fuel took 19 kg of
    // air, 0.5 kg/s of flue would mean 0.025 kg/s of fuel.
    EXPECT_DOUBLE_EQ(none.fuelFlow * (1 + none.combustion.airPerFuel), 0.5);
    EXPECT_DOUBLE_EQ(none.airFlow, none.combustion.airPerFuel * none.fuelFlow);
    EXPECT_DOUBLE_EQ(none.fuelInput, none.fuelFlow * none.combustion.lhvPerKg());
    // Compares the heat that reached the CO2 with the heat in the fuel.
    EXPECT_DOUBLE_EQ(none.furnaceEfficiency, 8.0e5 / none.fuelInput);
    EXPECT_DOUBLE_EQ(none.co2Emission, none.combustion.co2PerKgFuel() * none.fuelFlow);

    burnerSettings.airPreheaterEffectiveness = 1.0; // limited to 0.95
    const FiredSummary pre = firedFigures(burnerSettings, 400, R);
    // 288.15 + 0.95 × 361.85 = 631.9 K. Combustion was still computed with air at 400 K: the two
    // temperatures are reported separately, and bringing them together is left to the loop around
    // this function.
    EXPECT_DOUBLE_EQ(pre.airAfterPreheater, 288.15 + 0.95 * (650 - 288.15));
    EXPECT_EQ(pre.combustion.airAtBurner, 400);
    // The heat the air takes leaves the flue: the stack is cooler, by the
    // heat balance of the preheater.
    EXPECT_LT(pre.stackTemperature, 650);
    const double airHeat =
        pre.airFlow * (Combustion::airEnthalpy(pre.airAfterPreheater) - Combustion::airEnthalpy(288.15));
    const double flueHeat = 0.5 * (pre.combustion.flueEnthalpy(650) - pre.combustion.flueEnthalpy(pre.stackTemperature));
    // The tolerance is relative to the heat moved, so it does not depend on the size of the
    // heater.
    EXPECT_NEAR(flueHeat, airHeat, 1e-6 * airHeat);

    // A flue no hotter than the air: no preheat.
    R.T_hot_out = 280;
    // The effectiveness is still at its limit here. Applied to a flue at 280 K, it would cool the
    // air to 288.15 - 0.95 × 8.15 = 280.4 K, so the preheater has to be left out altogether.
    const FiredSummary cold = firedFigures(burnerSettings, 288.15, R);
    EXPECT_EQ(cold.airAfterPreheater, 288.15);
    EXPECT_EQ(cold.stackTemperature, 280);
}

// ---------------------------------------------------------------------------
// Whole designs.

void expectSoundCycle(const CycleResults& R) {
    // Heat in = net work + heat rejected.
    EXPECT_NEAR(R.Q_heater, R.W_net + R.Q_cooler, 1e-3 * R.Q_heater);
    // The stored balance must be this very difference; the check above sets how far it may be from
    // zero.
    EXPECT_DOUBLE_EQ(R.energyBalance, R.Q_heater - R.Q_cooler - R.W_net);
    EXPECT_GT(R.W_net, 0);
    EXPECT_GT(R.m_co2, 0);
    EXPECT_LE(R.P_hi, R.inputsUsed.P_max);
    // Pressure pairs too close together are not accepted as a solution, however the search arrives
    // at them.
    EXPECT_GT(R.P_hi, 1.15 * R.P_lo);
    EXPECT_GT(R.solveSeconds, 0);
    EXPECT_EQ(R.states.size(), R.layout == CycleLayout::recompression ? 8u : 6u);
    for (const CycleStatePoint& p : R.states) {
        SCOPED_TRACE(p.name);
        const CO2Thermo st = CO2::thermoPH(p.p, p.h);
        EXPECT_NEAR(p.T, st.T, 1e-6 * st.T);
        // The absolute part keeps the tolerance usable when the entropy is close to zero, where a
        // purely relative one would vanish.
        EXPECT_NEAR(p.s, st.s, 1e-6 * std::abs(st.s) + 1e-6);
        EXPECT_NEAR(p.rho, st.rho, 1e-6 * st.rho);
    }
    // The conductances are left out of this list because they may be infinite; they are checked in
    // the next loop.
    for (double v : {R.W_turbine, R.W_compressor, R.Q_heater, R.Q_recuperator, R.Q_cooler, R.efficiency, R.T_hot_out,
                     R.T_cool_out, R.dTmin_heater, R.dTmin_cooler,
                     R.compressorInletVolumeFlow, R.expanderInletVolumeFlow, R.expanderOutletVolumeFlow,
                     R.m_cool, R.volumeRatioNeeded})
        EXPECT_TRUE(std::isfinite(v));
    // A conductance is finite, or +infinity with a text saying which one.
    for (const auto& [name, ua] : {std::pair<const char*, double>{"Heater", R.UA_heater}, {"Gas cooler", R.UA_cooler},
                                   {"HT recuperator", R.UA_HT}, {"LT recuperator", R.UA_LT}}) {
        EXPECT_FALSE(std::isnan(ua));
        // Touching profiles leave no temperature difference to divide by. The infinity is allowed,
        // but it must come with a warning that names the exchanger.
        if (std::isinf(ua)) {
            EXPECT_TRUE(anyStartsWith(R.warnings, std::string(name) + ": the temperature profiles touch or cross"));
        }
    }
    // The search may undercut the approach slightly: for 10 K, anything from 0.98 × 10 - 0.05 =
    // 9.75 K upward passes.
    EXPECT_GE(R.dTmin_heater, 0.98 * R.inputsUsed.approachHeater - 0.05);
    if (R.layout == CycleLayout::recompression) {
        // The bounds apply to a split found by the search and to the ones the tests here
        // prescribe.
        EXPECT_GE(R.split, 0.05);
        EXPECT_LE(R.split, 0.50);
        EXPECT_DOUBLE_EQ(R.UA_recuperator, R.UA_HT + R.UA_LT);
        EXPECT_TRUE(R.hMix && R.hLTColdOut);
    }
}

TEST(CycleDesign, ExampleAndDefaultsSolveForEveryLayout) {
    for (const bool example : {true, false}) {
        for (CycleLayout layout : allCycleLayouts) {
            SCOPED_TRACE(std::string(example ? "example " : "defaults ") + std::string(rawValue(layout)));
            CycleInputs in = example ? CycleInputs::example() : CycleInputs{};
            in.layout = layout;
            // The second argument asks for the comparison with another layout; the tests that pass
            // false expect no alternative.
            const CycleResults R = design(in, true);
            expectSoundCycle(R);
            EXPECT_EQ(R.layout, layout);
            // Without a fired heater the driver has nothing to fill in, so the inputs come back
            // unchanged.
            EXPECT_EQ(R.inputsUsed, in);
            ASSERT_TRUE(R.alternative);
            EXPECT_EQ(R.alternative->layout, comparisonLayout(layout));
            EXPECT_GT(R.alternative->W_net, 0);
            const bool better = R.alternative->W_net > 1.02 * R.W_net;
            // The comparison text starts with "A simple" or "A recuperated". The space in the
            // prefix keeps out other words that begin with A.
            EXPECT_EQ(anyStartsWith(R.warnings, "A "), better);
            if (better) {
                // The comparison is merged last, so it closes the list when no fired-heater texts
                // follow.
                EXPECT_EQ(R.warnings.back(), *comparisonWarning(R.W_net, *R.alternative));
            }
        }
    }
}

TEST(CycleDesign, TranscriticalSolvesWithoutComparison) {
    CycleInputs in;
    in.cycleType = CycleType::transcritical;
    in.T_cool_in = 288.15; // 25 C at the compressor inlet
    const CycleResults R = design(in, true);
    expectSoundCycle(R);
    EXPECT_EQ(R.cycleType, CycleType::transcritical);
    // The comparison was asked for but is not made for this cycle type.
    EXPECT_FALSE(R.alternative);
    // The low pressure is not searched: it is the saturation pressure at 25 °C plus 1.5 bar, which
    // keeps the compressor inlet on the liquid side.
    EXPECT_NEAR(R.P_lo, CO2::saturationAtT(298.15).p + 150000, 1e-6);
    EXPECT_TRUE(has(R.warnings, "Compressor inlet is " + R.states[0].phase +
                                    " - the compressor acts as a pump (transcritical cycle)"));
}

TEST(CycleDesign, GivenSplitAndTheCriticalTemperatureText) {
    CycleInputs in = CycleInputs::example();
    in.layout = CycleLayout::recompression;
    in.recompressionSplit = 0.25;
    const CycleResults R = design(in, false);
    expectSoundCycle(R);
    // A split that is given is used as it is and not refined by the search, hence the exact
    // comparison.
    EXPECT_EQ(R.split, 0.25);
    EXPECT_FALSE(R.alternative);

    // 29 C at the compressor inlet: the input text speaks of the critical
    // temperature, and the results' compressor-inlet text is dropped.
    CycleInputs cold = CycleInputs::example();
    cold.T_cool_in = 292.15;
    const CycleResults C = design(cold, false);
    expectSoundCycle(C);
    ASSERT_FALSE(C.warnings.empty());
    // Input checks come before the results' texts, so this one must be in front.
    EXPECT_TRUE(C.warnings.front().mentions("below the CO2 critical temperature"));
    EXPECT_FALSE(anyStartsWith(C.warnings, "Compressor inlet is"));
}

TEST(CycleDesign, HighSideLossesStillSolve) {
    CycleInputs in = CycleInputs::example();
    in.pressureLossHP = 0.03;
    in.pressureLossLP = 0.03;
    const CycleResults R = design(in, false);
    expectSoundCycle(R);
    // The 3 % loss is taken off between compressor outlet and expander inlet. The search therefore
    // still holds P_hi itself to the maximum pressure.
    EXPECT_DOUBLE_EQ(R.states[3].p, 0.97 * R.P_hi);
}

// Each row changes default inputs in one respect and expects a CycleError with exactly this
// message, numbers included.
TEST(CycleDesign, ErrorsReachTheCaller) {
    struct Case {
        const char* what;
        std::function<void(CycleInputs&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"source barely above the approaches",
         [](CycleInputs& in) { in.T_hot_in = in.T_cool_in + in.approachHeater + in.approachCooler + 11; },
         "No workable pressure pair - check temperatures and maximum pressure"},
        {"split of 1",
         [](CycleInputs& in) {
             in.layout = CycleLayout::recompression;
             in.recompressionSplit = 1.0;
         },
         "Recompression split must be between 0 and 1"},
        {"transcritical with warm cooling",
         [](CycleInputs& in) {
             in.cycleType = CycleType::transcritical;
             // 293.75 K is 20.6 °C; with the 10 K approach the compressor inlet would be at 30.6
             // °C, just 0.1 K over the limit of 30.5 °C.
             in.T_cool_in = 293.75;
         },
         "A transcritical (condensing) cycle needs the compressor inlet at or below 30.5 °C; cooling at 20.6 °C plus a "
         "10.0 K approach gives 30.6 °C. Choose the Brayton cycle or colder cooling."},
        {"maximum pressure", [](CycleInputs& in) { in.P_max = 8.0e6; },
         "Maximum pressure must be well above the CO2 critical pressure (73.8 bar)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CycleInputs in;
        c.change(in);
        try {
            design(in, true);
            // Reached when design returns normally. An error of another type is not caught here
            // and fails the test by itself.
            ADD_FAILURE() << "no error";
        } catch (const CycleError& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
}

// A planned cooling flow far too small for the approach: every pair fails the
// cooler limit, the search is repeated without it, and the results say so.
TEST(CycleDesign, PlannedCoolingFlowThatCannotHoldTheApproach) {
    CycleInputs in = CycleInputs::example();
    // 0.05 kg/s is 180 kg/h.
    in.m_cool = 0.05;
    const CycleResults R = design(in, false);
    expectSoundCycle(R);
    // The planned flow is kept and not raised to what the approach needs; the needed flow is
    // reported beside it.
    EXPECT_EQ(R.m_cool, 0.05);
    // So little water heats up until its profile meets that of the CO2. expectSoundCycle accepts
    // the infinity because the matching warning is present.
    EXPECT_TRUE(std::isinf(R.UA_cooler));
    EXPECT_GT(R.m_cool_required, 0.05);
    EXPECT_TRUE(anyStartsWith(R.warnings, "Cooling flow is below the "));
    EXPECT_TRUE(has(R.warnings,
                    "The planned cooling flow cannot hold the cooler approach at any pressure; the cycle was solved "
                    "without that limit"));
}

TEST(CycleDesign, SameAnswerFromEightThreadsAtOnce) {
    const CycleInputs in = CycleInputs::example();
    // Sized before the threads start, so that each can write its own element without the vector
    // moving.
    std::vector<CycleResults> results(8);
    {
        // The threads join when this block ends, so the results are complete before they are read
        // below.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&, i] { results[i] = design(in, false); });
    }
    // The solvers' shared warm starts make the last digits depend on timing,
    // and a golden-section tie may go either way: compare within tolerances.
    const CycleResults& first = results.front();
    for (const CycleResults& R : results) {
        expectSoundCycle(R);
        EXPECT_NEAR(R.W_net, first.W_net, 1e-4 * first.W_net);
        EXPECT_NEAR(R.efficiency, first.efficiency, 1e-4);
        // The pressures get wider limits than the power, 2 bar here and 0.5 bar for P_lo, because
        // near its maximum the power hardly changes with pressure.
        EXPECT_NEAR(R.P_hi, first.P_hi, 2e5);
        EXPECT_NEAR(R.P_lo, first.P_lo, 5e4);
        EXPECT_NEAR(R.m_co2, first.m_co2, 1e-3 * first.m_co2);
        EXPECT_EQ(R.warnings, first.warnings);
    }
}

TEST(CycleDesign, FiredHeaterWithoutPreheater) {
    CycleInputs in = CycleInputs::example();
    in.firedHeater = FiredHeaterSpec{};
    // With a fired heater the available heat is the heat in the fuel, as the check on fuelInput
    // shows.
    in.heatSource = HeatSourceSpec::availableHeat(1.0e6);
    const CycleResults R = design(in, false);
    expectSoundCycle(R);
    ASSERT_TRUE(R.fired);
    const FiredSummary& f = *R.fired;
    // The input left this unset; the driver fills in the outside air temperature, so here
    // inputsUsed differs from what was passed in.
    EXPECT_EQ(R.inputsUsed.firedAirAtBurner, 288.15);
    EXPECT_EQ(f.airAfterPreheater, 288.15);
    EXPECT_EQ(f.stackTemperature, f.flueLeavingHeater);
    EXPECT_EQ(f.flueFlow, R.m_hot);
    EXPECT_EQ(f.flueLeavingHeater, R.T_hot_out);
    EXPECT_NEAR(f.fuelInput, 1.0e6, 1e-3);
    EXPECT_DOUBLE_EQ(f.furnaceEfficiency, R.Q_heater / f.fuelInput);
    // The hot source is the flame, so the inlet temperature given by the user is replaced by the
    // adiabatic flame temperature.
    EXPECT_EQ(R.inputsUsed.T_hot_in, f.combustion.adiabaticTemperature);
    // The fired texts close the list.
    const std::vector<UnitMessage> texts = firedWarnings(*in.firedHeater, f, R);
    // Guards the iterator arithmetic below, which would start before the beginning of a shorter
    // list.
    ASSERT_GE(R.warnings.size(), texts.size());
    EXPECT_TRUE(std::equal(texts.begin(), texts.end(), R.warnings.end() - texts.size()));
    EXPECT_FALSE(R.alternative);
}

TEST(CycleDesign, FiredHeaterLoopDescribesTheReturnedSolution) {
    CycleInputs in = CycleInputs::example();
    in.firedHeater = FiredHeaterSpec{};
    in.firedHeater->airPreheaterEffectiveness = 0.7;
    in.heatSource = HeatSourceSpec::availableHeat(1.0e6);
    // Far from any sensible start, so a value carried over from the input would show in the checks
    // below.
    in.firedAirAtBurner = 999; // replaced by the loop
    const CycleResults R = design(in, true);
    expectSoundCycle(R);
    ASSERT_TRUE(R.fired);
    ASSERT_TRUE(R.alternative);
    const FiredSummary& f = *R.fired;
    // The summary and the fuel-to-shaft text belong to the returned cycle.
    EXPECT_EQ(f.flueFlow, R.m_hot);
    EXPECT_EQ(f.flueLeavingHeater, R.T_hot_out);
    // The burner air temperature stored in the inputs must be the one the combustion figures were
    // computed with, or the summary would describe a different pass of the loop.
    EXPECT_EQ(f.combustion.airAtBurner, *R.inputsUsed.firedAirAtBurner);
    EXPECT_DOUBLE_EQ(f.furnaceEfficiency, R.Q_heater / f.fuelInput);
    EXPECT_GT(f.airAfterPreheater, 288.15);
    EXPECT_LT(f.stackTemperature, f.flueLeavingHeater);
    // The loop may end before the preheater outlet and the burner air agree to within 1.5 K.
    // Either ending is accepted, but the warning must appear in exactly the unsettled case.
    const bool settled = std::abs(f.airAfterPreheater - f.combustion.airAtBurner) < 1.5;
    EXPECT_EQ(anyStartsWith(R.warnings, "Fired heater: the burner air temperature had not settled"), !settled);
    // The first fired text holds the fuel-to-shaft efficiency. Building it again from the returned
    // summary and results shows that it was not left over from an earlier pass.
    EXPECT_TRUE(has(R.warnings, firedWarnings(*in.firedHeater, f, R).front().text(UnitSystem::si)));
}

} // namespace
