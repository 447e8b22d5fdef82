/*
 * Checks how a transient run is prepared: title lookup and defaults of the records, the checks
 * that come before the simulation, and the quantities derived from the design point. Refusals are
 * provoked through run, and errorOf turns the exception into text that tables of cases compare
 * with the expected message. The derived values are read from setUp, designCp, designUA and
 * splitSections directly, mostly against formulas worked out again in the test. The plant bases
 * come from the shared fixture function basis, so a test that needs a damaged basis changes its
 * own copy. Within a table, SCOPED_TRACE names the case that failed.
 */
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "TransientFixtures.hpp"

namespace {

using namespace OffDesignTest;
using namespace TransientSimulator;

// NaN makes every ordered comparison false, so a check written as "refuse if x <= 0" would let it
// through. The tables below therefore try NaN separately from zero, negative and infinite values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives the message of an OffDesignError, or the marker "no error" when f returns normally. Other
// exception types are not caught here, so they leave the helper and make GoogleTest fail the
// running test instead of passing as a refusal.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const OffDesignError& e) {
        return e.message;
    }
    return "no error";
}

TEST(TransientRecords, TitlesSettingsAndIdentities) {
    // Titles are matched exactly, including letter case and the arrow character: "Cooling" with a
    // capital or an ASCII "->" gives nullopt. Changing a title therefore also changes which raw
    // strings can still be read back.
    EXPECT_EQ(transientScenarioFromRaw("Loss of cooling"), TransientScenario::coolingLoss);
    EXPECT_EQ(transientScenarioFromRaw("Loss of Cooling"), std::nullopt);
    EXPECT_EQ(transientScenarioFromRaw("Load reduction 100 \u2192 60 %"), TransientScenario::loadReduction);
    EXPECT_EQ(transientScenarioFromRaw("Load reduction 100 -> 60 %"), std::nullopt);
    // Round trip over the whole list: a new scenario needs a title that maps back to itself and an
    // explanation that isn't empty.
    for (TransientScenario s : allTransientScenarios) {
        EXPECT_EQ(transientScenarioFromRaw(rawValue(s)), s);
        EXPECT_FALSE(explanation(s).empty());
    }
    EXPECT_EQ(rawValue(TransientScenario::startUp), "Start-up (heat-up and loading)");
    EXPECT_EQ(rawValue(LoadFollowing::combined), "Bypass, then inventory");
    EXPECT_EQ(loadFollowingFromRaw("Turbine bypass"), LoadFollowing::bypass);
    EXPECT_EQ(loadFollowingFromRaw("inventory"), std::nullopt);

    TransientSettings s;
    EXPECT_EQ(s, TransientSettings{});
    EXPECT_EQ(s.loadFollowing, LoadFollowing::combined);
    EXPECT_EQ(s.timeStep, 0.05);
    // An explicit mass makes the settings unequal to the defaults, and reset() restores equality,
    // so "not given" is a state of its own and not a number.
    s.heaterMetal = 1200;
    EXPECT_NE(s, TransientSettings{});
    s.heaterMetal.reset();
    EXPECT_EQ(s, TransientSettings{});
    // Zero is a given duration here, not another way of writing the default.
    s.duration = 0;
    EXPECT_NE(s, TransientSettings{});

    TransientSample a;
    a.t = 12.5;
    // A sample is identified by its time, so two samples with the same t share an id.
    EXPECT_EQ(a.id(), 12.5);
    std::set<std::uint64_t> ids;
    // Each default-constructed event must get a fresh id. Ten events with a repeated id would
    // leave fewer than ten entries in the set.
    for (int i = 0; i < 10; ++i) ids.insert(TransientEvent{}.id);
    EXPECT_EQ(ids.size(), 10u);
}

// The sections with every volume replaced.
std::vector<LoopSection> withVolume(std::vector<LoopSection> sections, double volume) {
    for (LoopSection& s : sections) s.first = volume;
    return sections;
}

TEST(TransientSetup, ChecksInOrder) {
    const std::vector<LoopSection> loop = loopSections(basis(Plant::recuperated).design);
    const TransientSettings settings;
    const std::string recompression =
        "Transients are modelled for the simple and recuperated layouts (single shaft); recompression is not "
        "included yet";
    const std::string split = "Transients are modelled for a single shaft; set the shaft arrangement to single shaft";
    const std::string unconverged = "The off-design model has no converged design point";

    // This basis breaks three rules at once: layout, shaft and convergence. Only the message of
    // the check that runs first can come out, which is what fixes the order. The next two bases
    // drop one fault at a time from the front.
    OffDesignBasis rcSplit = basis(Plant::recompression);
    rcSplit.shafts = ShaftArrangement::split;
    rcSplit.designPoint.converged = false;
    OffDesignBasis splitUnconverged = basis(Plant::recuperated, ShaftArrangement::split);
    splitUnconverged.designPoint.converged = false;
    OffDesignBasis unconvergedBasis = basis(Plant::recuperated);
    unconvergedBasis.designPoint.converged = false;
    OffDesignBasis outOfRange = basis(Plant::recuperated);
    outOfRange.designPoint.T3 = 5000; // beyond the property range

    struct Case {
        const char* name;
        const OffDesignBasis* basis;
        std::vector<LoopSection> sections;
        TransientSettings settings;
        std::string message;
    };
    // Loops that lie wholly on one pressure side. Each section is split on its own, and one that
    // touches both sides goes into neither list, since it would supply volume to both.
    std::vector<LoopSection> highOnly;
    std::vector<LoopSection> lowOnly;
    for (const LoopSection& s : loop) {
        const auto sides = splitSections({s});
        if (sides.low.empty()) highOnly.push_back(s);
        if (sides.high.empty()) lowOnly.push_back(s);
    }
    const std::string volumes = "Plant volumes missing: open P&ID and Run Parameters once so the inventory is built";
    // The unconverged case also has no sections, which shows that the design point is checked
    // before the volumes. The volume cases all expect the same message: sections must leave usable
    // volume on the high side and on the low side, and zero, negative or NaN volumes count as
    // missing.
    const Case cases[] = {
        {"recompression first", &rcSplit, loop, settings, recompression},
        {"then the split shaft", &splitUnconverged, loop, settings, split},
        {"then the design point", &unconvergedBasis, {}, settings, unconverged},
        {"design states", &outOfRange, loop, settings, "Design states out of range"},
        {"no sections", &basis(Plant::recuperated), {}, settings, volumes},
        {"high side only", &basis(Plant::recuperated), highOnly, settings, volumes},
        {"low side only", &basis(Plant::recuperated), lowOnly, settings, volumes},
        {"all volumes 0", &basis(Plant::recuperated), withVolume(loop, 0), settings, volumes},
        {"all volumes NaN", &basis(Plant::recuperated), withVolume(loop, kNaN), settings, volumes},
        {"all volumes negative", &basis(Plant::recuperated), withVolume(loop, -1), settings, volumes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { run(*c.basis, c.sections, TransientScenario::generatorTrip, c.settings); }),
                  c.message);
    }
}

// Every setting is checked against its physical range at entry, refused with
// a message naming it.
TEST(TransientSetup, RefusesSettingsOutsideTheirRange) {
    const OffDesignBasis& B = basis(Plant::recuperated);
    const std::vector<LoopSection> loop = loopSections(B.design);
    struct Case {
        const char* name;
        TransientScenario scenario;
        // A plain function pointer is enough because the lambdas capture nothing; kNaN and kInf
        // are namespace-scope constants and need no capture.
        void (*change)(TransientSettings&);
        const char* prefix; // empty: accepted
    };
    // The pairs of cases mark the limits: a time step of 0.25 runs while 0.3 is refused. At a step
    // of 1e-4, 2000000 steps cover 200 s, so the step-count case relies on the default duration of
    // a generator trip being longer than that.
    const Case cases[] = {
        {"time step 0", TransientScenario::generatorTrip, [](TransientSettings& s) { s.timeStep = 0; }, "Time step"},
        {"time step -1", TransientScenario::generatorTrip, [](TransientSettings& s) { s.timeStep = -1; },
         "Time step"},
        {"time step NaN", TransientScenario::generatorTrip, [](TransientSettings& s) { s.timeStep = kNaN; },
         "Time step"},
        {"time step inf", TransientScenario::generatorTrip, [](TransientSettings& s) { s.timeStep = kInf; },
         "Time step"},
        {"duration 0", TransientScenario::generatorTrip, [](TransientSettings& s) { s.duration = 0; }, "Duration"},
        {"duration inf", TransientScenario::generatorTrip, [](TransientSettings& s) { s.duration = kInf; },
         "Duration"},
        {"heat-up rate 0 on a default start-up", TransientScenario::startUp,
         [](TransientSettings& s) { s.heatUpRate = 0; }, "Heat-up rate"},
        {"inertia 0", TransientScenario::generatorTrip, [](TransientSettings& s) { s.inertiaH = 0; },
         "Shaft inertia constant H"},
        {"inertia NaN", TransientScenario::generatorTrip, [](TransientSettings& s) { s.inertiaH = kNaN; },
         "Shaft inertia constant H"},
        {"too many steps", TransientScenario::generatorTrip, [](TransientSettings& s) { s.timeStep = 1e-4; },
         "Time step and duration need more than 2000000 steps"},
        {"heat-up rate 0 with a duration", TransientScenario::startUp,
         [](TransientSettings& s) {
             // A zero rate is accepted once a duration is given, while the same rate on a default
             // start-up is refused above.
             s.heatUpRate = 0;
             s.duration = 2;
         },
         ""},
        {"time step of a day", TransientScenario::generatorTrip, [](TransientSettings& s) { s.timeStep = 1e6; },
         "Time step"},
        {"time step above the plant's lags", TransientScenario::loadReduction,
         [](TransientSettings& s) { s.timeStep = 0.3; }, "Time step"},
        {"largest time step", TransientScenario::generatorTrip, [](TransientSettings& s) { s.timeStep = 0.25; },
         ""},
        {"heat-up rate NaN", TransientScenario::loadReduction, [](TransientSettings& s) { s.heatUpRate = kNaN; },
         "Heat-up rate"},
        {"heat-up rate negative with a duration", TransientScenario::startUp,
         [](TransientSettings& s) {
             // Giving a duration excuses only a rate of zero; a negative rate is still refused.
             s.heatUpRate = -3;
             s.duration = 2;
         },
         "Heat-up rate"},
        {"inventory rate -1", TransientScenario::loadReduction, [](TransientSettings& s) { s.inventoryRate = -1; },
         "Inventory rate"},
        {"inventory rate 0", TransientScenario::loadReduction, [](TransientSettings& s) { s.inventoryRate = 0; },
         "Inventory rate"},
        {"inventory rate NaN", TransientScenario::loadReduction,
         [](TransientSettings& s) { s.inventoryRate = kNaN; }, "Inventory rate"},
        {"heater metal NaN", TransientScenario::generatorTrip, [](TransientSettings& s) { s.heaterMetal = kNaN; },
         "Heater metal mass"},
        {"recuperator metal negative", TransientScenario::generatorTrip,
         [](TransientSettings& s) { s.recuperatorMetal = -5; }, "Recuperator metal mass"},
        {"cooler metal inf", TransientScenario::generatorTrip, [](TransientSettings& s) { s.coolerMetal = kInf; },
         "Gas cooler metal mass"},
        {"no metal at all", TransientScenario::generatorTrip,
         [](TransientSettings& s) {
             // Zero metal is a valid explicit choice, unlike a negative or NaN mass, and the run
             // must get through its 5 s without dividing its way into an error.
             s.heaterMetal = 0;
             s.recuperatorMetal = 0;
             s.coolerMetal = 0;
             s.duration = 5;
         },
         ""},
        {"overspeed trip NaN", TransientScenario::generatorTrip, [](TransientSettings& s) { s.overspeedTrip = kNaN; },
         "Overspeed trip"},
        {"overspeed trip at design speed", TransientScenario::generatorTrip,
         [](TransientSettings& s) { s.overspeedTrip = 1; }, "Overspeed trip"},
        {"high-pressure trip NaN", TransientScenario::generatorTrip,
         [](TransientSettings& s) { s.highPressureTrip = kNaN; }, "High-pressure trip"},
        {"high-pressure trip below design", TransientScenario::generatorTrip,
         [](TransientSettings& s) { s.highPressureTrip = 0.9; }, "High-pressure trip"},
        {"turbine-inlet margin NaN", TransientScenario::coolingLoss,
         [](TransientSettings& s) { s.turbineInletTripMargin = kNaN; }, "Turbine-inlet trip margin"},
        {"compressor-inlet margin NaN", TransientScenario::coolingLoss,
         [](TransientSettings& s) { s.compressorInletTripMargin = kNaN; }, "Compressor-inlet trip margin"},
        {"compressor-inlet margin negative", TransientScenario::coolingLoss,
         [](TransientSettings& s) { s.compressorInletTripMargin = -8; }, "Compressor-inlet trip margin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransientSettings s;
        c.change(s);
        // Starts from default settings with one change per case, so a refusal can be traced to
        // that change.
        const std::string message = errorOf([&] { run(B, loop, c.scenario, s); });
        if (*c.prefix) {
            // rfind with start position 0 can match only at the beginning, so this tests that the
            // message starts with the setting's name. The rest of the wording is free to change,
            // and the full message is printed on failure.
            EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << message;
        } else {
            EXPECT_EQ(message, "no error");
        }
    }
}

TEST(TransientSetup, MetalMassesAndConductances) {
    const OffDesignBasis& fluid = basis(Plant::recuperated);
    const OffDesignBasis& fired = basis(Plant::fired);
    const TransientDesign a = setUp(fluid, TransientSettings{});
    const TransientDesign b = setUp(fired, TransientSettings{});
    // Masses that are not given scale with the design conductances. With UAh = 100000, the heater
    // gets 6000 for a fluid-heated plant and 20000 for a fired one.
    EXPECT_DOUBLE_EQ(a.heaterMetal, fluid.UAh * 0.06);
    EXPECT_DOUBLE_EQ(b.heaterMetal, fired.UAh * 0.2);
    EXPECT_DOUBLE_EQ(a.recuperatorMetal, fluid.UAr * 0.004);
    EXPECT_DOUBLE_EQ(a.coolerMetal, fluid.UAc * 0.006);
    TransientSettings given;
    // Given masses replace the estimates outright and are not scaled by the conductances.
    given.heaterMetal = 10;
    given.recuperatorMetal = 20;
    given.coolerMetal = 30;
    const TransientDesign c = setUp(fluid, given);
    EXPECT_EQ(c.heaterMetal, 10);
    EXPECT_EQ(c.recuperatorMetal, 20);
    EXPECT_EQ(c.coolerMetal, 30);

    EXPECT_DOUBLE_EQ(a.Wref, fluid.designPoint.W_net);
    EXPECT_TRUE(a.recuperated);
    EXPECT_FALSE(a.fired);
    EXPECT_TRUE(b.fired);
    EXPECT_DOUBLE_EQ(b.fuelInput, fired.design.fired->fuelInput);
    EXPECT_DOUBLE_EQ(a.furnaceEfficiency, 0.85);
    EXPECT_EQ(b.UA_htr, fired.UAh); // a fired heater keeps the basis value
    EXPECT_EQ(b.cpHeatSource, 1100);

    // The open recycle valve passes half the design flow at the design
    // pressure difference; the open bypass the design flow at the design
    // turbine pressure drop.
    const OffDesignPoint& dp = fluid.designPoint;
    const double rho2 = CO2::thermoTP(dp.T2, dp.P_hi).rho;
    EXPECT_NEAR(a.K_rec * std::sqrt((dp.P_hi - dp.P_lo) * rho2), 0.5 * dp.m, 1e-9 * dp.m);
    // The turbine sees less than the full pressure difference. Its inlet lies below P_hi by the
    // recuperator cold-side and heater drops, and its outlet above P_lo by the recuperator
    // hot-side and cooler drops. With 20 and 8 MPa and 0.1 MPa for each drop, that is 19.8 - 8.2 =
    // 11.6 MPa. Using P_hi - P_lo instead would give a bypass coefficient that is too small.
    const double P3 = dp.P_hi - fluid.dpRecC - fluid.dpHeat;
    const double rho3 = CO2::thermoTP(dp.T3, P3).rho;
    const double dPT = P3 - (dp.P_lo + fluid.dpRecH + fluid.dpCool);
    EXPECT_NEAR(a.K_byp * std::sqrt(dPT * rho3), dp.m, 1e-9 * dp.m);

    // A simple cycle: no recuperator conductance, 1500 J/(kg K) both sides.
    const TransientDesign s = setUp(basis(Plant::simple), TransientSettings{});
    EXPECT_FALSE(s.recuperated);
    EXPECT_EQ(s.UA_rec, 0);
    EXPECT_EQ(s.cpRecCold, 1500);
    EXPECT_EQ(s.cpRecHot, 1500);
}

TEST(TransientSetup, DesignCpBranches) {
    CycleStatePoint hot;
    hot.T = 400;
    hot.p = 8e6;
    hot.h = 500000;
    CycleStatePoint cold = hot;
    cold.T = 300;
    cold.h = 380000;
    // The mean value is the enthalpy difference over the temperature difference: (500000 - 380000)
    // / (400 - 300) = 1200.
    EXPECT_DOUBLE_EQ(designCp(hot, cold), 1200);
    // Temperatures within 0.5 K: the centred CO2 difference at the first point.
    CycleStatePoint near = hot;
    // The enthalpy is still that of the hot point, so a plain quotient would give 0 / 0.3 = 0. The
    // expected value uses the properties 1 K either side of 400 K and is never below 400.
    near.T = 400.3;
    const double centred = 0.5 * (CO2::thermoTP(401, 8e6).h - CO2::thermoTP(399, 8e6).h);
    EXPECT_NEAR(designCp(hot, near), std::max(400.0, centred), 1e-6);
    // A state the properties cannot evaluate.
    CycleStatePoint broken = hot;
    // 100 K is far below the triple point of CO2. The two points are only 0.2 K apart, so the
    // property-based branch is taken, and its failure must end in the fallback of 1500 instead of
    // an exception.
    broken.T = 100;
    CycleStatePoint broken2 = broken;
    broken2.T = 100.2;
    EXPECT_EQ(designCp(broken, broken2), 1500);
}

TEST(TransientSetup, DesignConductanceBranches) {
    // Counter-flow effectiveness (Incropera, Table 11.3) as the inverse check.
    auto effectiveness = [](double NTU, double Cr) {
        // For equal capacity rates the general formula becomes 0 / 0, so its limit NTU / (1 + NTU)
        // is used near a ratio of 1.
        if (Cr >= 0.999) return NTU / (1 + NTU);
        const double e = std::exp(-NTU * (1 - Cr));
        return (1 - e) / (1 - Cr * e);
    };
    struct Case {
        double Q, C1, C2, dT;
    };
    // The first case has Cmin = 100 and a largest possible duty of 100 * 80 = 8000, so the
    // effectiveness is 0.75 and UA about 183. The second swaps the sides to show that their order
    // doesn't matter. The third is balanced: 5000 / 6000 gives NTU = 5 and UA = 500. The fallback
    // of -1 could not pass this check.
    for (const Case& c : {Case{6000, 100, 200, 80}, Case{3000, 200, 100, 40}, Case{5000, 100, 100, 60}}) {
        const double UA = designUA(c.Q, c.C1, c.C2, c.dT, -1);
        const double Cmin = std::min(c.C1, c.C2);
        EXPECT_NEAR(effectiveness(UA / Cmin, Cmin / std::max(c.C1, c.C2)) * Cmin * c.dT, c.Q, 1e-6 * c.Q);
    }
    // Too small a temperature difference, or a capacity rate that is zero or negative, returns the
    // last argument unchanged.
    EXPECT_EQ(designUA(1000, 100, 200, 0.1, 42), 42);
    EXPECT_EQ(designUA(1000, 0, 200, 50, 42), 42);
    EXPECT_EQ(designUA(1000, 100, -5, 50, 42), 42);
    // A duty beyond the limit is held at an effectiveness of 0.9995.
    EXPECT_NEAR(designUA(1e9, 100, 100, 50, 42), 100 * 0.9995 / 0.0005, 1e-6);
}

TEST(TransientSetup, SectionsBySide) {
    const SectionsBySide sides = splitSections({
        {2.0, {1, 0}},    // both sides: half each, with that side's codes
        {1.0, {2, 3, 6}}, // high side
        {3.0, {4, 5, 7}}, // low side
        {4.0, {10}},      // no known code: dropped
        {5.0, {}},
        {6.0, {3, 4, 12}},
    });
    // The sizes are asserted because the lines below index the vectors; a wrong size stops the
    // test before an access out of bounds.
    ASSERT_EQ(sides.high.size(), 3u);
    ASSERT_EQ(sides.low.size(), 3u);
    EXPECT_EQ(sides.high[0], (LoopSection{1.0, {1}}));
    EXPECT_EQ(sides.low[0], (LoopSection{1.0, {0}}));
    EXPECT_EQ(sides.high[1], (LoopSection{1.0, {2, 3, 6}}));
    EXPECT_EQ(sides.low[1], (LoopSection{3.0, {4, 5, 7}}));
    // Code 12 is unknown and takes no share: the volume of 6 is halved between the two sides, not
    // divided by three. Both lists also keep the order of the input.
    EXPECT_EQ(sides.high[2], (LoopSection{3.0, {3}}));
    EXPECT_EQ(sides.low[2], (LoopSection{3.0, {4}}));
    // The recompression cycle's LT recuperator cold outlet and mixer outlet
    // lie on the high side.
    const SectionsBySide rc = splitSections({{2.0, {8, 9, 7}}});
    ASSERT_EQ(rc.high.size(), 1u);
    // The split is by side and not by number of codes: two high-side codes against one low-side
    // code still give 1.0 each.
    EXPECT_EQ(rc.high[0], (LoopSection{1.0, {8, 9}}));
    EXPECT_EQ(rc.low[0], (LoopSection{1.0, {7}}));
}

} // namespace
