/*
 * Pins down how a CO2 Brayton cycle design screens its inputs, with exact expected texts, and how
 * it turns accepted inputs into the values the calculation starts from. Most tests are tables: a
 * row changes a fresh set of default inputs, the loop runs it through inputWarnings or prepare,
 * and the result is compared with the row. Warnings come back as a list of messages that are
 * rendered to text only when a unit system is chosen, whereas refusals are thrown as CycleError
 * and end the run. Rows rely on the defaults for whatever they leave alone, so changing a default
 * can break rows that never mention it.
 */
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BraytonCycle/BraytonDesign.hpp"
#include "BraytonCycle/Combustion.hpp"

namespace {

using BraytonDesign::inputWarnings;
using BraytonDesign::prepare;

// Matches a cooling inlet of 294.05 K: 294.05 + 10 K cooler approach = 304.05 K, or 30.9 °C, just
// under the critical temperature. The text is compared character by character, degree sign
// included.
const char* const belowCriticalText =
    "Input check: compressor inlet 30.9 °C is below the CO2 critical temperature 31.0 °C: below 73.8 bar it can "
    "condense, so the compressor sees dense, liquid-like CO2 - confirm the compressor (pump) is designed for it";
// Expected from 31.0 °C up to, but not including, 35.0 °C; the table below tests both ends. Below
// 31.0 °C the other text replaces this one, so the two never appear together in the cases here.
const char* const nearCriticalText =
    "Input check: compressor inlet 31.0 °C is within 4 K of the critical point (31.0 °C, 73.8 bar): properties "
    "change sharply here; small cooling-temperature changes have large effects on power";

// Renders the messages in one unit system and keeps their order, so a single EXPECT_EQ on the
// result checks wording, number and sequence of the warnings at once.
std::vector<std::string> textsIn(UnitSystem units, const std::vector<UnitMessage>& messages) {
    std::vector<std::string> out;
    for (const UnitMessage& m : messages) out.push_back(m.text(units));
    return out;
}

// One row of the warning table. An empty list of texts is a real expectation: the changed inputs
// must give no warning at all.
struct WarningCase {
    const char* what;
    std::function<void(CycleInputs&)> change;
    std::vector<std::string> texts;
};

// Boundaries: temperatures are built so that the K -> C subtraction gives the
// boundary exactly (294.15 + 10 - 273.15 == 31.0, 973.15 - 273.15 == 700.0).
TEST(InputWarnings, TextsAndBoundaries) {
    // Limits are tested from both sides. The usual ranges include their ends, so a compressor at
    // 50 or 92 % is silent while 49 and 93 % warn. An expander, generator or gear efficiency of 0
    // gives no warning, although 0 lies outside the usual range. At 30000001 Pa the text reads
    // "300 bar is above 300 bar", because the comparison uses the exact value and only the printed
    // one is rounded.
    const WarningCase cases[] = {
        {"defaults", [](CycleInputs&) {}, {}},
        {"inlet 30.9 C", [](CycleInputs& in) { in.T_cool_in = 294.05; }, {belowCriticalText}},
        {"inlet exactly 31.0 C", [](CycleInputs& in) { in.T_cool_in = 294.15; }, {nearCriticalText}},
        {"inlet exactly 35.0 C", [](CycleInputs& in) { in.T_cool_in = 298.15; }, {}},
        {"transcritical at 25 C",
         [](CycleInputs& in) {
             // 288.15 + 10 = 298.15 K, or 25 °C, is well below the critical temperature, yet a
             // transcritical cycle is expected to run there, so neither inlet warning may appear.
             in.cycleType = CycleType::transcritical;
             in.T_cool_in = 288.15;
         },
         {}},
        {"P_max exactly 300 bar", [](CycleInputs& in) { in.P_max = 3.0e7; }, {}},
        {"P_max above 300 bar",
         [](CycleInputs& in) { in.P_max = 30000001; },
         {"Input check: maximum pressure 300 bar is above 300 bar - check casing, heat-exchanger and seal ratings"}},
        {"P_max exactly 1.2 pc", [](CycleInputs& in) { in.P_max = 8852760; }, {}},
        {"heat source exactly 700 C", [](CycleInputs& in) { in.T_hot_in = 973.15; }, {}},
        {"heat source 701 C",
         [](CycleInputs& in) { in.T_hot_in = 974.15; },
         {"Input check: heat source 701 °C - turbine inlet above about 650 °C needs nickel superalloys"}},
        {"fired: turbine inlet + approach",
         [](CycleInputs& in) {
             // The optional spec has to exist before its members can be written. T_hot_in keeps
             // its default in this row, so the 707 °C in the text can only come from the turbine
             // inlet: 960.15 + 20 - 273.15 = 707.
             in.firedHeater = FiredHeaterSpec{};
             in.firedHeater->turbineInletTemperature = 960.15; // + 20 K approach = 707 C
         },
         {"Input check: heat source 707 °C - turbine inlet above about 650 °C needs nickel superalloys"}},
        {"compressor 92 %", [](CycleInputs& in) { in.compressorEfficiency = 92; }, {}},
        {"compressor 50 %", [](CycleInputs& in) { in.compressorEfficiency = 50; }, {}},
        {"compressor 93 %",
         [](CycleInputs& in) { in.compressorEfficiency = 93; },
         {"Input check: compressor efficiency 93% is outside the usual 50-92% range"}},
        {"compressor 49 %",
         [](CycleInputs& in) { in.compressorEfficiency = 49; },
         {"Input check: compressor efficiency 49% is outside the usual 50-92% range"}},
        {"expander 0 is skipped", [](CycleInputs& in) { in.expanderEfficiency = 0; }, {}},
        {"expander 94 %",
         [](CycleInputs& in) { in.expanderEfficiency = 94; },
         {"Input check: expander efficiency 94% is outside the usual 20-93% range"}},
        {"generator 79 %",
         [](CycleInputs& in) { in.generatorEfficiency = 79; },
         {"Input check: generator efficiency 79% is outside the usual 80-99% range"}},
        {"generator 0 is skipped", [](CycleInputs& in) { in.generatorEfficiency = 0; }, {}},
        {"gear 100 %", [](CycleInputs& in) { in.gearEfficiency = 100; }, {}},
        {"gear 89 %",
         [](CycleInputs& in) { in.gearEfficiency = 89; },
         {"Input check: gear efficiency 89% is outside the usual 90-100% range"}},
        {"gear 0 is skipped", [](CycleInputs& in) { in.gearEfficiency = 0; }, {}},
        {"electronics 84 %",
         [](CycleInputs& in) { in.electronicsEfficiency = 84; },
         {"Input check: power electronics efficiency 84% is outside the usual 85-100% range"}},
        {"effectiveness 0.97", [](CycleInputs& in) { in.recuperatorEffectiveness = 0.97; }, {}},
        {"effectiveness 0.98",
         [](CycleInputs& in) { in.recuperatorEffectiveness = 0.98; },
         {"Input check: recuperator effectiveness 0.98 is very high - 0.85-0.95 is typical"}},
        {"effectiveness 1.0 on a simple layout",
         [](CycleInputs& in) {
             // The effectiveness check does not depend on the layout, so it also warns for the
             // simple one. Exactly 1.0 is still a warning; only values above 1 are refused.
             in.layout = CycleLayout::simple;
             in.recuperatorEffectiveness = 1.0;
         },
         {"Input check: recuperator effectiveness 1.00 is very high - 0.85-0.95 is typical"}},
        {"several texts in order",
         [](CycleInputs& in) {
             // Trips a check in each group at once to fix the order of the output: compressor
             // inlet, maximum pressure, heat source, efficiencies, effectiveness. A new check in
             // inputWarnings must keep this sequence or the list comparison fails. The 1000 K
             // source prints as 727 °C, from 726.85 rounded.
             in.T_cool_in = 294.15;
             in.P_max = 3.5e7;
             in.T_hot_in = 1000;
             in.compressorEfficiency = 95;
             in.electronicsEfficiency = 50;
             in.recuperatorEffectiveness = 0.99;
         },
         {nearCriticalText,
          "Input check: maximum pressure 350 bar is above 300 bar - check casing, heat-exchanger and seal ratings",
          "Input check: heat source 727 °C - turbine inlet above about 650 °C needs nickel superalloys",
          "Input check: compressor efficiency 95% is outside the usual 50-92% range",
          "Input check: power electronics efficiency 50% is outside the usual 85-100% range",
          "Input check: recuperator effectiveness 0.99 is very high - 0.85-0.95 is typical"}},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so a change made by one row cannot leak into the next.
        CycleInputs in;
        c.change(in);
        EXPECT_EQ(textsIn(UnitSystem::si, inputWarnings(in)), c.texts);
    }
}

// The same checks on a US customary page: every temperature, difference and
// pressure in its US unit, the percentages and fractions as they are.
TEST(InputWarnings, ReadInUSCustomaryUnits) {
    // Temperatures convert with the 32 degree offset, differences without it: 30.9 °C becomes 30.9
    // × 1.8 + 32 = 87.6 °F, but the 4 K margin becomes 7.2, printed as 7 °F. Limits quoted inside
    // the text are converted too, such as 300 bar to 4351 psia and 650 °C to 1202 °F.
    CycleInputs in;
    in.T_cool_in = 294.05; // 30.9 °C at the compressor inlet
    in.P_max = 3.5e7;
    in.T_hot_in = 1000;
    in.compressorEfficiency = 95;
    EXPECT_EQ(textsIn(UnitSystem::us, inputWarnings(in)),
              (std::vector<std::string>{
                  "Input check: compressor inlet 87.6 °F is below the CO2 critical temperature 87.8 °F: below 1070 "
                  "psia it can condense, so the compressor sees dense, liquid-like CO2 - confirm the compressor "
                  "(pump) is designed for it",
                  "Input check: maximum pressure 5076 psia is above 4351 psia - check casing, heat-exchanger and seal "
                  "ratings",
                  "Input check: heat source 1340 °F - turbine inlet above about 1202 °F needs nickel superalloys",
                  "Input check: compressor efficiency 95% is outside the usual 50-92% range"}));
    // The same object is reused, so each field that caused a warning above has to be overwritten.
    // 250 bar, 900 K (about 627 °C) and 85 % are all within their limits, which leaves only the
    // critical-point text.
    in.T_cool_in = 294.15; // 31.0 °C: within 4 K (7 °F) of the critical point
    in.P_max = 2.5e7;
    in.T_hot_in = 900;
    in.compressorEfficiency = 85;
    EXPECT_EQ(textsIn(UnitSystem::us, inputWarnings(in)),
              (std::vector<std::string>{
                  "Input check: compressor inlet 87.8 °F is within 7 °F of the critical point (87.8 °F, 1070 psia): "
                  "properties change sharply here; small cooling-temperature changes have large effects on power"}));
}

// Like WarningCase, but with a single message, because the first refusal is thrown and nothing
// after it is reported.
struct ErrorCase {
    const char* what;
    std::function<void(CycleInputs&)> change;
    std::string message;
};

// Turns a thrown refusal into a plain string so that it can be compared like any other value. Only
// CycleError is caught; another exception type escapes to GoogleTest and fails the test.
std::string errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const CycleError& e) {
        // what() and the message member must hold the same text, which gets checked here for every
        // refusal that passes through this helper.
        EXPECT_STREQ(e.what(), e.message.c_str());
        return e.message;
    }
    // A marker instead of an empty string, so a missing refusal shows up clearly in the failure
    // output. The range table below compares against this exact wording for its allowed values.
    return "(no error)";
}

TEST(InputWarnings, ErrorsStopTheChecks) {
    const std::string tooClose =
        "Heat source (70.0 °C) is too close to the cooling temperature (30.0 °C) for these approach temperatures - raise "
        "the heat-source temperature or lower the cooling temperature";
    // The effectiveness rows separate two kinds of mistake: 1.01 and 90 get the hint that a
    // fraction is wanted, while 1e30 is too large to be a mistyped percentage and is quoted back
    // instead.
    const ErrorCase cases[] = {
        // 30 C cooling + 20 + 10 + 10 K: a source at exactly 70 C is too close.
        {"source exactly at the limit",
         [](CycleInputs& in) {
             in.T_cool_in = 303.15;
             in.T_hot_in = 343.15;
         },
         tooClose},
        {"P_max just below 1.2 pc, after a warning",
         [](CycleInputs& in) {
             // This inlet alone would give the near-critical warning. With the pressure 1 Pa under
             // 8852760, the lowest value accepted in the warning table, the call must throw, and
             // the warning is lost with it.
             in.T_cool_in = 294.15;
             in.P_max = 8852759;
         },
         "Maximum pressure must be well above the CO2 critical pressure (73.8 bar)"},
        {"effectiveness 1.01", [](CycleInputs& in) { in.recuperatorEffectiveness = 1.01; },
         "Recuperator effectiveness is a fraction: enter 0.90, not 90"},
        {"effectiveness 90 on a simple layout",
         [](CycleInputs& in) {
             // Refused even though the simple layout is chosen, so the fraction rule holds
             // whatever the layout.
             in.layout = CycleLayout::simple;
             in.recuperatorEffectiveness = 90;
         },
         "Recuperator effectiveness is a fraction: enter 0.90, not 90"},
        {"effectiveness 1e30", [](CycleInputs& in) { in.recuperatorEffectiveness = 1e30; },
         "Recuperator effectiveness 1e+30 is not a fraction from 0 to 1"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        CycleInputs in;
        c.change(in);
        EXPECT_EQ(errorOf([&] { inputWarnings(in); }), c.message);
    }
    // The counterpart of the first row: 343.65 K is 0.5 K above the 343.15 K limit for this
    // cooling temperature, and that is enough to pass.
    CycleInputs justAbove;
    justAbove.T_cool_in = 303.15;
    justAbove.T_hot_in = 343.65;
    EXPECT_NO_THROW(inputWarnings(justAbove));
}

// Inputs no cycle can have are refused by the checks and by the preparation,
// before anything else, naming the field and its allowed range.
TEST(InputRanges, ImpossibleValuesAreRefusedWithTheirRange) {
    using Set = void (*)(CycleInputs&, double);
    // Setter and value are kept apart so that the trace can print the number. The setters capture
    // nothing, which is what lets the lambdas convert to plain function pointers.
    struct Case {
        const char* field;
        Set set;
        double value;
        const char* message; // empty: allowed
    };
    // NaN compares false with everything, so a plain test for too low or too high would let it
    // through. For NaN and infinity the expected text says "must be a number" and quotes no value.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values are set in internal units but refused in display units: -10 kg/s reads as -10 × 3600
    // = -36000 kg/h, and 100 K as -173.1 °C. For 1.7e308 kg/s the factor 3600 overflows a double,
    // so a dash stands in place of the number. Whether an end belongs to the range differs by
    // field: an efficiency of 100 % is allowed, while a casing loss of 1 is not.
    const Case cases[] = {
        {"compressorEfficiency", [](CycleInputs& in, double v) { in.compressorEfficiency = v; }, 150,
         "Compressor efficiency 150% is out of range: it must be above 0% and at most 100%"},
        {"compressorEfficiency", [](CycleInputs& in, double v) { in.compressorEfficiency = v; }, 1e23,
         "Compressor efficiency 1e+23% is out of range: it must be above 0% and at most 100%"},
        {"compressorEfficiency", [](CycleInputs& in, double v) { in.compressorEfficiency = v; }, 100, ""},
        {"expanderEfficiency", [](CycleInputs& in, double v) { in.expanderEfficiency = v; }, -5,
         "Expander efficiency -5% is out of range: it must be above 0% and at most 100%"},
        {"generatorEfficiency", [](CycleInputs& in, double v) { in.generatorEfficiency = v; }, -5,
         "Generator efficiency -5% is out of range: it must be above 0% and at most 100%"},
        {"gearEfficiency", [](CycleInputs& in, double v) { in.gearEfficiency = v; }, 101,
         "Gear efficiency 101% is out of range: it must be above 0% and at most 100%"},
        {"electronicsEfficiency", [](CycleInputs& in, double v) { in.electronicsEfficiency = v; }, nan,
         "Power electronics efficiency must be a number above 0% and at most 100%"},
        {"recuperatorEffectiveness", [](CycleInputs& in, double v) { in.recuperatorEffectiveness = v; }, -5,
         "Recuperator effectiveness -5 is out of range: it must be from 0 to 1"},
        {"recuperatorEffectiveness", [](CycleInputs& in, double v) { in.recuperatorEffectiveness = v; }, 0, ""},
        {"pressureLossHP", [](CycleInputs& in, double v) { in.pressureLossHP = v; }, -0.5,
         "High-side pressure loss -0.5 is out of range: it must be at least 0 and below 1"},
        {"pressureLossLP", [](CycleInputs& in, double v) { in.pressureLossLP = v; }, 1.5,
         "Low-side pressure loss 1.5 is out of range: it must be at least 0 and below 1"},
        {"pressureLossLP", [](CycleInputs& in, double v) { in.pressureLossLP = v; }, 0.5, ""},
        {"m_cool", [](CycleInputs& in, double v) { in.m_cool = v; }, -10,
         "Cooling flow -36000 kg/h is out of range: it must be from 0 kg/h to 3.600e+09 kg/h"},
        {"heatSource", [](CycleInputs& in, double v) { in.heatSource = HeatSourceSpec::flow(v); }, 1.7e308,
         "Heat-source flow — kg/h is out of range: it must be from 0 kg/h to 3.600e+09 kg/h"},
        {"heatSource", [](CycleInputs& in, double v) { in.heatSource = HeatSourceSpec::flow(v); }, -2,
         "Heat-source flow -7200 kg/h is out of range: it must be from 0 kg/h to 3.600e+09 kg/h"},
        {"approachHeater", [](CycleInputs& in, double v) { in.approachHeater = v; }, -3,
         "Heater approach -3.000 K is out of range: it must be at least 0 K"},
        {"approachCooler", [](CycleInputs& in, double v) { in.approachCooler = v; }, inf,
         "Cooler approach must be a number at least 0 K"},
        {"P_max", [](CycleInputs& in, double v) { in.P_max = v; }, 1e23,
         "Maximum pressure 1.000e+18 bar is out of range: it must be above 0 bar and at most 8000 bar"},
        {"T_hot_in", [](CycleInputs& in, double v) { in.T_hot_in = v; }, 1e30,
         "Heat-source inlet temperature 1.000e+30 °C is out of range: it must be from -56.56 °C to 1727 °C"},
        {"T_cool_in", [](CycleInputs& in, double v) { in.T_cool_in = v; }, nan,
         "Cooling inlet temperature must be a number from -56.56 °C to 1727 °C"},
        {"T_hot_return", [](CycleInputs& in, double v) { in.T_hot_return = v; }, 100,
         "Heat-source return temperature -173.1 °C is out of range: it must be from -56.56 °C to 1727 °C"},
        {"coolRise", [](CycleInputs& in, double v) { in.coolRise = v; }, 0,
         "Cooling temperature rise 0 K is out of range: it must be above 0 K"},
        {"auxiliary_kW", [](CycleInputs& in, double v) { in.auxiliary_kW = v; }, -1,
         "Auxiliary load -1 kW is out of range: it must be at least 0 kW"},
        {"mechanicalLoss_kW", [](CycleInputs& in, double v) { in.mechanicalLoss_kW = v; }, -1,
         "Mechanical loss -1 kW is out of range: it must be at least 0 kW"},
        {"hoursPerYear", [](CycleInputs& in, double v) { in.hoursPerYear = v; }, -1,
         "Operating hours -1 h/year is out of range: it must be from 0 h/year to 8784 h/year"},
        {"hoursPerYear", [](CycleInputs& in, double v) { in.hoursPerYear = v; }, 8760, ""},
        {"pricePerKWh", [](CycleInputs& in, double v) { in.pricePerKWh = v; }, inf,
         "Electricity price must be a number"},
        {"firedHeater.turbineInletTemperature",
         [](CycleInputs& in, double v) {
             // Each fired-heater setter creates the spec first, since the default inputs have none
             // to write into. The other members of the spec keep their defaults, so only the field
             // under test can be the reason for the refusal.
             in.firedHeater = FiredHeaterSpec{};
             in.firedHeater->turbineInletTemperature = v;
         },
         3000, "Turbine inlet temperature 2727 °C is out of range: it must be from -56.56 °C to 1727 °C"},
        {"firedHeater.casingLoss",
         [](CycleInputs& in, double v) {
             in.firedHeater = FiredHeaterSpec{};
             in.firedHeater->casingLoss = v;
         },
         1, "Casing loss 1 is out of range: it must be at least 0 and below 1"},
        {"firedHeater.fuel.methane",
         [](CycleInputs& in, double v) {
             in.firedHeater = FiredHeaterSpec{};
             in.firedHeater->fuel.methane = v;
         },
         -0.1, "Methane share -0.1 is out of range: it must be from 0 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " = " << c.value);
        CycleInputs in;
        c.set(in, c.value);
        // An empty message stands for an allowed value and becomes the marker that errorOf returns
        // when nothing is thrown. Warnings do not count here: a compressor at 100 % is outside the
        // usual range but is not refused.
        const std::string expected = *c.message ? c.message : "(no error)";
        // Both entry points must refuse with the same text, so prepare cannot rely on
        // inputWarnings having been called before it.
        EXPECT_EQ(errorOf([&] { inputWarnings(in); }), expected);
        EXPECT_EQ(errorOf([&] { prepare(in); }), expected);
    }
}

// The same refusals on a US customary page: the value and its range in the
// page's units and number format, never in K or Pa.
TEST(InputRanges, RangesReadInTheUnitsOfThePage) {
    // Only the US text is stored; the SI text is taken from what() of the same exception.
    struct Case {
        std::function<void(CycleInputs&)> change;
        const char* us;
    };
    // The heater approach is a temperature difference, so -3 K becomes -5.400 °F with no offset,
    // while the inlet temperature range is shifted as well as scaled: -56.56 °C becomes -69.80 °F.
    // Large numbers switch to exponent form, as in 7.937e+09 lb/h.
    const Case cases[] = {
        {[](CycleInputs& in) { in.P_max = 1e23; },
         "Maximum pressure 1.450e+19 psia is out of range: it must be above 0 psia and at most 116030 psia"},
        {[](CycleInputs& in) { in.T_hot_in = -1e9; },
         "Heat-source inlet temperature -1.800e+09 °F is out of range: it must be from -69.80 °F to 3140 °F"},
        {[](CycleInputs& in) { in.approachHeater = -3; },
         "Heater approach -5.400 °F is out of range: it must be at least 0 °F"},
        {[](CycleInputs& in) { in.m_cool = -10; },
         "Cooling flow -79366 lb/h is out of range: it must be from 0 lb/h to 7.937e+09 lb/h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.us);
        CycleInputs in;
        c.change(in);
        // Written out rather than passed through errorOf, because the exception itself is needed
        // to render its message in either unit system.
        try {
            inputWarnings(in);
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const CycleError& e) {
            EXPECT_EQ(e.unitMessage().text(UnitSystem::us), c.us);
            EXPECT_EQ(e.unitMessage().text(UnitSystem::si), e.what());
        }
    }
}

TEST(Preparation, HeatSourceModes) {
    CycleInputs in; // Therminol 66 at 588.7 K, 2.52 kg/s
    // Built from the same name, heat capacity and temperature that prepare is given, so the
    // enthalpies below are comparable and p.hot can be tested for equality.
    const HeatFluid oil = HeatFluid::named(in.hotFluidName, in.hotFluidCp, in.T_hot_in);

    // Flow without a return temperature: the heat counts down to the
    // compressor inlet temperature, but no return limit is set.
    BraytonDesign::Prep p = prepare(in);
    EXPECT_EQ(p.m_hot, in.heatSource.value);
    // 309.8 K is the compressor inlet for the default inputs, written as a number; it has to
    // follow any change to the default cooling temperature or cooler approach.
    EXPECT_DOUBLE_EQ(p.Q_avail, in.heatSource.value * (oil.enthalpy(in.T_hot_in) - oil.enthalpy(309.8)));
    EXPECT_FALSE(p.T_hot_min);
    EXPECT_EQ(p.hot, oil);
    EXPECT_EQ(p.cool, HeatFluid::named(in.coolFluidName, in.coolFluidCp, in.T_cool_in + 60));
    EXPECT_TRUE(p.checkCooler);
    // Without a fired heater the inputs are carried over unchanged. The fired case further down
    // replaces several of them.
    EXPECT_EQ(p.inp, in);

    // A return temperature does two things: the heat is counted down to 400 K instead of the
    // compressor inlet, and 400 K becomes the lower limit for the source.
    in.T_hot_return = 400;
    p = prepare(in);
    EXPECT_DOUBLE_EQ(p.Q_avail, in.heatSource.value * (oil.enthalpy(in.T_hot_in) - oil.enthalpy(400)));
    EXPECT_EQ(p.T_hot_min, 400);

    // The reverse of flow mode: the heat is given and the flow is derived from it by dividing by
    // the enthalpy drop to 400 K. The return temperature set above is still in place, and this
    // mode cannot work without it.
    in.heatSource = HeatSourceSpec::availableHeat(500000);
    p = prepare(in);
    EXPECT_DOUBLE_EQ(p.m_hot, 500000 / (oil.enthalpy(in.T_hot_in) - oil.enthalpy(400)));
    EXPECT_EQ(p.Q_avail, 500000);
}

TEST(Preparation, Errors) {
    // Refusals that only the preparation makes, together with a compressor efficiency of 0, which
    // has no catalogue value to fall back on as the expander has.
    const ErrorCase cases[] = {
        {"available heat without return",
         [](CycleInputs& in) { in.heatSource = HeatSourceSpec::availableHeat(5e5); },
         "Available-heat mode needs the heat-source return (outlet) temperature"},
        {"return at the inlet",
         [](CycleInputs& in) {
             // With the return equal to the inlet the enthalpy drop is zero, and available-heat
             // mode would divide by it to get the flow.
             in.heatSource = HeatSourceSpec::availableHeat(5e5);
             in.T_hot_return = in.T_hot_in;
         },
         "Return temperature must be below the heat-source inlet temperature"},
        {"no available heat",
         [](CycleInputs& in) {
             // The valid return temperature is needed here: without it the missing return would be
             // reported instead of the zero heat.
             in.heatSource = HeatSourceSpec::availableHeat(0);
             in.T_hot_return = 400;
         },
         "Heat-source flow (or available heat) must be greater than zero"},
        {"no flow", [](CycleInputs& in) { in.heatSource = HeatSourceSpec::flow(0); },
         "Heat-source flow (or available heat) must be greater than zero"},
        {"split 0",
         [](CycleInputs& in) {
             // The split is checked only for the recompression layout, so each split row sets that
             // layout too. Both ends, 0 and 1, are refused.
             in.layout = CycleLayout::recompression;
             in.recompressionSplit = 0;
         },
         "Recompression split must be between 0 and 1"},
        {"split 1",
         [](CycleInputs& in) {
             in.layout = CycleLayout::recompression;
             in.recompressionSplit = 1;
         },
         "Recompression split must be between 0 and 1"},
        {"split -0.2",
         [](CycleInputs& in) {
             in.layout = CycleLayout::recompression;
             in.recompressionSplit = -0.2;
         },
         "Recompression split must be between 0 and 1"},
        {"no compressor efficiency", [](CycleInputs& in) { in.compressorEfficiency = 0; },
         "Compressor efficiency 0% is out of range: it must be above 0% and at most 100%"},
        {"fired, no fuel",
         [](CycleInputs& in) {
             // With a fired heater the heat source describes the fuel, so a zero flow is reported
             // as missing fuel input rather than as missing heat-source flow.
             in.firedHeater = FiredHeaterSpec{};
             in.heatSource = HeatSourceSpec::flow(0);
         },
         "Fuel input must be greater than zero"},
        {"fired, turbine inlet 200 K below the flame",
         [](CycleInputs& in) {
             // The small positive fuel flow gets past the fuel check. The turbine inlet is derived
             // from the computed flame temperature, so the row stays 200 K below the flame even if
             // the combustion model changes.
             in.firedHeater = FiredHeaterSpec{};
             in.heatSource = HeatSourceSpec::flow(0.01);
             in.firedHeater->turbineInletTemperature =
                 Combustion::compute(*in.firedHeater).adiabaticTemperature - 200;
         },
         "Turbine inlet temperature is too close to the flame temperature"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        CycleInputs in;
        c.change(in);
        EXPECT_EQ(errorOf([&] { prepare(in); }), c.message);
    }

    // A split stored with another layout is never used, so it is no error.
    CycleInputs recuperated;
    recuperated.recompressionSplit = 1.5;
    EXPECT_NO_THROW(prepare(recuperated));
    // A split inside the range must reach the result unchanged.
    CycleInputs valid;
    valid.layout = CycleLayout::recompression;
    valid.recompressionSplit = 0.35;
    EXPECT_EQ(prepare(valid).split, 0.35);
}

TEST(Preparation, MachinesFromTheCatalogue) {
    // The entered efficiency is a percentage, or absent; the expected one is a fraction.
    struct Case {
        const char* expander;
        std::optional<double> entered;
        double eta_t;
        std::optional<double> Vi;
    };
    // An absent efficiency and an entered 0 both mean "use the catalogue value", 0.85 for the
    // radial turbine, while 77 overrides it and gives 0.77. The custom entry falls back to 0.80 in
    // the same way.
    const Case cases[] = {
        {"Radial inflow turbine", std::nullopt, 0.85, std::nullopt},
        {"Radial inflow turbine", 0.0, 0.85, std::nullopt},
        {"Radial inflow turbine", 77.0, 0.77, std::nullopt},
        {"Custom (efficiency as entered)", std::nullopt, 0.80, std::nullopt},
        {"Custom (efficiency as entered)", 0.0, 0.80, std::nullopt},
        {"screw", std::nullopt, 0.70, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expander);
        CycleInputs in;
        in.expanderName = c.expander;
        in.expanderEfficiency = c.entered;
        // The same in every row, so the 0.78 expected below also shows that the choice of expander
        // leaves the compressor efficiency alone.
        in.compressorEfficiency = 78;
        const BraytonDesign::Prep p = prepare(in);
        EXPECT_DOUBLE_EQ(p.eta_t, c.eta_t);
        EXPECT_DOUBLE_EQ(p.eta_c, 0.78);
        EXPECT_EQ(p.Vi, c.Vi);
        EXPECT_EQ(p.expander, ExpanderType::named(c.expander));
    }
}

TEST(Preparation, FiredHeaterBurnsTheFuelFirst) {
    CycleInputs in;
    in.firedHeater = FiredHeaterSpec{};
    in.heatSource = HeatSourceSpec::availableHeat(1.0e6);
    in.T_hot_return = 400; // ignored when fired
    in.T_hot_in = 500;     // replaced by the flame temperature
    const Combustion c = Combustion::compute(*in.firedHeater);
    const BraytonDesign::Prep p = prepare(in);
    // The available heat is read as fuel input: dividing by the heating value per kg gives the
    // fuel flow. Each kg of fuel leaves with its air, so the hot stream is fuel × (1 +
    // airPerFuel).
    const double fuel = 1.0e6 / c.lhvPerKg();
    EXPECT_DOUBLE_EQ(p.m_hot, fuel * (1 + c.airPerFuel));
    // The heat is recovered through a division and a multiplication, so a tiny rounding difference
    // is allowed instead of demanding equality.
    EXPECT_NEAR(p.Q_avail, 1.0e6, 1e-6);
    // The prepared copy of the inputs, not the caller's values, describes the hot stream from here
    // on: flame temperature as inlet, flue gas as fluid, and no return limit.
    EXPECT_EQ(p.inp.T_hot_in, c.adiabaticTemperature);
    EXPECT_EQ(p.inp.hotFluidName, "Air / clean flue gas (1 atm)");
    EXPECT_FALSE(p.inp.T_hot_return);
    EXPECT_FALSE(p.T_hot_min);
    EXPECT_EQ(p.hot, c.flueGasFluid());

    // The burner air temperature of a loop pass heats the flame.
    in.firedAirAtBurner = 600;
    const BraytonDesign::Prep hotter = prepare(in);
    EXPECT_EQ(hotter.inp.T_hot_in, Combustion::compute(*in.firedHeater, 600.0).adiabaticTemperature);
    // The equality above would also hold if the burner air temperature had no effect on the
    // combustion at all; this comparison rules that out.
    EXPECT_GT(hotter.inp.T_hot_in, p.inp.T_hot_in);
}

} // namespace
