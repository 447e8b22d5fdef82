// The cycle model's state: defaults, change signals, the solver inputs formed
// from the heat-source choices, and the reset to the example.
#include "Kelvara/Cycle/tests/CycleModelTestSupport.hpp"

#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Checks the state a cycle model keeps for its page: what a fresh model holds, which stores emit a
// signal, how the solver inputs are put together and what loading the example resets. Every test
// that needs a model creates its own, so no state passes from one test to the next except the
// solved example, which is computed once and shared read-only. Several tests lean on the defaults:
// storing a default again must count as no change, and the reset is recognised by their return. A
// changed default therefore has to be changed in the signal table as well.
class CycleModelTest : public AppTest {};

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

// The numbers are compared exactly, without a tolerance, because they are stored constants and not
// results of a calculation.
TEST_F(CycleModelTest, FreshModelHoldsTheDefaults)
{
    CycleModel model;
    EXPECT_EQ(model.inputs(), CycleInputs::example());
    EXPECT_EQ(model.heatMode(), HeatMode::flow);
    // The same literal is stored again in the signal table below, where it has to match to the
    // last digit to count as unchanged.
    EXPECT_EQ(model.hotFlow(), 2.5199576111111113);
    EXPECT_EQ(model.availableHeat(), 1e6);
    EXPECT_FALSE(model.useReturnTemperature());
    EXPECT_FALSE(model.useFiredHeater());
    EXPECT_EQ(model.fuelInput(), 1.5e6);
    EXPECT_EQ(model.returnTemperature(), 423.15);

    const FiredHeaterSpec& burnerSettings = model.firedSpec();
    // The six shares of the default fuel add up to one: 0.95 + 0.025 + 0.005 + 0.002 + 0.008 +
    // 0.01 = 1.
    EXPECT_EQ(burnerSettings.fuel.methane, 0.95);
    EXPECT_EQ(burnerSettings.fuel.ethane, 0.025);
    EXPECT_EQ(burnerSettings.fuel.propane, 0.005);
    EXPECT_EQ(burnerSettings.fuel.butane, 0.002);
    EXPECT_EQ(burnerSettings.fuel.carbonDioxide, 0.008);
    EXPECT_EQ(burnerSettings.fuel.nitrogen, 0.01);
    EXPECT_EQ(burnerSettings.excessAir, 0.15);
    EXPECT_EQ(burnerSettings.airTemperature, 288.15);
    EXPECT_EQ(burnerSettings.airPreheaterEffectiveness, 0);
    EXPECT_EQ(burnerSettings.casingLoss, 0.015);
    EXPECT_EQ(burnerSettings.turbineInletTemperature, 823.15);
    EXPECT_EQ(burnerSettings.minimumStackTemperature, 393.15);

    EXPECT_FALSE(model.results());
    EXPECT_TRUE(model.plantLinkKey().empty());
    EXPECT_TRUE(model.path().empty());
    EXPECT_EQ(model.plantOptions(), PlantOptions{});
    EXPECT_FALSE(model.plant());
    EXPECT_FALSE(model.pid());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.running());

    EXPECT_EQ(model.sweepVariable(), SweepVariable::heatSourceTemperature);
    EXPECT_EQ(model.sweepFrom(), 533.15);
    EXPECT_EQ(model.sweepTo(), 643.15);
    EXPECT_EQ(model.sweepSteps(), 6);
    EXPECT_TRUE(model.sweep().empty());
    EXPECT_FALSE(model.sweepRunning());
    EXPECT_EQ(model.sweepProgress(), 0);
}

// The strings are written out here so that renaming one fails the test. Reading back is exact:
// another letter case, the enumerator's own name or a trailing space gives no value instead of the
// nearest match.
TEST(CycleModelEnumTest, RawValuesRoundTripAndNothingElseIsRead)
{
    EXPECT_EQ(rawValue(HeatMode::flow), "Heat-source flow rate");
    EXPECT_EQ(rawValue(HeatMode::available), "Available heat");
    // Going through the list of all modes also checks that no two of them share a raw value, since
    // the second would then read back as the first.
    for (HeatMode mode : allHeatModes) EXPECT_EQ(heatModeFromRaw(rawValue(mode)), mode);
    EXPECT_EQ(heatModeFromRaw("available heat"), std::nullopt);
    EXPECT_EQ(heatModeFromRaw("flow"), std::nullopt);
    EXPECT_EQ(heatModeFromRaw(""), std::nullopt);

    EXPECT_EQ(rawValue(SweepVariable::heatSourceTemperature), "Heat-source temperature");
    EXPECT_EQ(rawValue(SweepVariable::coolingTemperature), "Cooling temperature");
    EXPECT_EQ(rawValue(SweepVariable::maxPressure), "Maximum pressure");
    for (SweepVariable variable : allSweepVariables) EXPECT_EQ(sweepVariableFromRaw(rawValue(variable)), variable);
    EXPECT_EQ(sweepVariableFromRaw("maxPressure"), std::nullopt);
    EXPECT_EQ(sweepVariableFromRaw("Maximum pressure "), std::nullopt);
}

// Each property with a store of the value it already holds and a store of
// another value. Plain values signal only on a real change; the records and
// lists signal on every store.
TEST_F(CycleModelTest, EachPropertySignalsByItsRule)
{
    // The signal is held as a member pointer, so one loop can spy on any property. everyStore
    // selects the expected counts: false for values that are compared before they signal, true for
    // those that signal regardless.
    struct Case {
        const char* name;
        void (CycleModel::*signal)();
        std::function<void(CycleModel&)> storeSame;
        std::function<void(CycleModel&)> storeOther;
        bool everyStore;
    };
    // Each of these records differs from its default in a single field, so the comparison behind
    // the setter has to look at the fields to notice the change.
    FiredHeaterSpec otherSpec;
    otherSpec.excessAir = 0.2;
    PlantOptions otherOptions;
    otherOptions.fillTime = 900;
    CycleInputs otherInputs = CycleInputs::example();
    otherInputs.P_max = 2e7;

    // storeSame has to store exactly what a fresh model holds, since every row starts from one.
    // storeOther may store anything that differs from it.
    const std::vector<Case> cases = {
        {"heatMode", &CycleModel::heatModeChanged, [](CycleModel& m) { m.setHeatMode(HeatMode::flow); },
         [](CycleModel& m) { m.setHeatMode(HeatMode::available); }, false},
        {"hotFlow", &CycleModel::hotFlowChanged, [](CycleModel& m) { m.setHotFlow(2.5199576111111113); },
         [](CycleModel& m) { m.setHotFlow(3); }, false},
        {"availableHeat", &CycleModel::availableHeatChanged, [](CycleModel& m) { m.setAvailableHeat(1e6); },
         [](CycleModel& m) { m.setAvailableHeat(2e6); }, false},
        {"useReturnTemperature", &CycleModel::useReturnTemperatureChanged,
         [](CycleModel& m) { m.setUseReturnTemperature(false); }, [](CycleModel& m) { m.setUseReturnTemperature(true); },
         false},
        {"useFiredHeater", &CycleModel::useFiredHeaterChanged, [](CycleModel& m) { m.setUseFiredHeater(false); },
         [](CycleModel& m) { m.setUseFiredHeater(true); }, false},
        {"firedSpec", &CycleModel::firedSpecChanged, [](CycleModel& m) { m.setFiredSpec(FiredHeaterSpec{}); },
         [otherSpec](CycleModel& m) { m.setFiredSpec(otherSpec); }, false},
        {"fuelInput", &CycleModel::fuelInputChanged, [](CycleModel& m) { m.setFuelInput(1.5e6); },
         [](CycleModel& m) { m.setFuelInput(2e6); }, false},
        {"returnTemperature", &CycleModel::returnTemperatureChanged, [](CycleModel& m) { m.setReturnTemperature(423.15); },
         [](CycleModel& m) { m.setReturnTemperature(450); }, false},
        {"plantOptions", &CycleModel::plantOptionsChanged, [](CycleModel& m) { m.setPlantOptions(PlantOptions{}); },
         [otherOptions](CycleModel& m) { m.setPlantOptions(otherOptions); }, false},
        {"sweepVariable", &CycleModel::sweepVariableChanged,
         [](CycleModel& m) { m.setSweepVariable(SweepVariable::heatSourceTemperature); },
         [](CycleModel& m) { m.setSweepVariable(SweepVariable::maxPressure); }, false},
        {"sweepFrom", &CycleModel::sweepFromChanged, [](CycleModel& m) { m.setSweepFrom(533.15); },
         [](CycleModel& m) { m.setSweepFrom(500); }, false},
        {"sweepTo", &CycleModel::sweepToChanged, [](CycleModel& m) { m.setSweepTo(643.15); },
         [](CycleModel& m) { m.setSweepTo(700); }, false},
        {"sweepSteps", &CycleModel::sweepStepsChanged, [](CycleModel& m) { m.setSweepSteps(6); },
         [](CycleModel& m) { m.setSweepSteps(10); }, false},
        {"inputs", &CycleModel::inputsChanged, [](CycleModel& m) { m.setInputs(CycleInputs::example()); },
         [otherInputs](CycleModel& m) { m.setInputs(otherInputs); }, true},
        {"results", &CycleModel::resultsChanged, [](CycleModel& m) { m.setResults(std::nullopt); },
         [](CycleModel& m) { m.setResults(solvedExample()); }, true},
        {"path", &CycleModel::pathChanged, [](CycleModel& m) { m.setPath({}); },
         [](CycleModel& m) { m.setPath({PathPoint{0, 0, 300, 1200}}); }, true},
    };

    // Three stores per row: the default, another value, and that other value again. The running
    // count is 0, 1, 1 for compared values and 1, 2, 3 for those that signal on every store. The
    // third store shows that the comparison is with the value held now, not with the default.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleModel model;
        QSignalSpy spy(&model, c.signal);
        c.storeSame(model);
        EXPECT_EQ(spy.size(), c.everyStore ? 1 : 0);
        c.storeOther(model);
        EXPECT_EQ(spy.size(), c.everyStore ? 2 : 1);
        c.storeOther(model);
        EXPECT_EQ(spy.size(), c.everyStore ? 3 : 1);
    }
}

// NaN is unequal even to itself, so a setter that compares with the stored value sees a change on
// both stores. Observers must therefore expect repeated signals while a field holds NaN.
TEST_F(CycleModelTest, NotANumberAlwaysCountsAsAChange)
{
    CycleModel model;
    QSignalSpy hotFlow(&model, &CycleModel::hotFlowChanged);
    QSignalSpy sweepTo(&model, &CycleModel::sweepToChanged);
    model.setHotFlow(notANumber);
    model.setHotFlow(notANumber);
    model.setSweepTo(notANumber);
    model.setSweepTo(notANumber);
    EXPECT_EQ(hotFlow.size(), 2);
    EXPECT_EQ(sweepTo.size(), 2);
    // An equality check would fail here even with the right value stored, so the test asks for NaN
    // directly.
    EXPECT_TRUE(std::isnan(model.hotFlow()));
}

// Both edits are made inside one call and stored together, so observers get one signal and never
// see the first loss changed without the second.
TEST_F(CycleModelTest, UpdateInputsStoresTheEditedCopyOnce)
{
    CycleModel model;
    QSignalSpy spy(&model, &CycleModel::inputsChanged);
    model.updateInputs([](CycleInputs& inputs) {
        inputs.pressureLossHP = 0.02;
        inputs.pressureLossLP = 0.01;
    });
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(model.inputs().pressureLossHP, 0.02);
    EXPECT_EQ(model.inputs().pressureLossLP, 0.01);
}

// The heat source, return temperature and fired heater of the solve come from
// the heat-source choices alone, whatever `inputs` holds in those fields.
TEST_F(CycleModelTest, EffectiveInputsFollowTheHeatSourceChoices)
{
    // The first four members are the choices made on the page, and the last two are what the
    // solver should then receive.
    struct Case {
        const char* name;
        bool fired;
        HeatMode mode;
        bool useReturn;
        HeatSourceSpec heatSource;
        std::optional<double> returnTemperature;
    };
    // The return temperature follows its switch only in flow mode. With available heat it is
    // passed on even with the switch off, and with the burner it is left out even with the switch
    // on. The burner also overrides the mode: both of its rows expect the fuel input, 2.2e6, as
    // available heat.
    const std::vector<Case> cases = {
        {"flow", false, HeatMode::flow, false, HeatSourceSpec::flow(3.5), std::nullopt},
        {"flow with return", false, HeatMode::flow, true, HeatSourceSpec::flow(3.5), 430.0},
        {"available heat", false, HeatMode::available, false, HeatSourceSpec::availableHeat(8e5), 430.0},
        {"available heat, return on", false, HeatMode::available, true, HeatSourceSpec::availableHeat(8e5), 430.0},
        {"burner, flow mode", true, HeatMode::flow, true, HeatSourceSpec::availableHeat(2.2e6), std::nullopt},
        {"burner, available mode", true, HeatMode::available, false, HeatSourceSpec::availableHeat(2.2e6),
         std::nullopt},
    };
    FiredHeaterSpec burnerSettings;
    // Differs from the default of 823.15, so the burner rows can tell the model's own settings
    // from the default heater planted in the inputs below.
    burnerSettings.turbineInletTemperature = 800;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleModel model;
        // Left behind by another page; never reaches the solve.
        model.updateInputs([](CycleInputs& inputs) {
            // None of the planted heat source, return temperature or heater matches an expected
            // value in the table, so a field taken over from the inputs by mistake shows up in
            // every row.
            inputs.heatSource = HeatSourceSpec::availableHeat(1);
            inputs.T_hot_return = 300;
            inputs.firedHeater = FiredHeaterSpec{};
            inputs.firedAirAtBurner = 500;
            inputs.pressureLossHP = 0.03;
        });
        model.setUseFiredHeater(c.fired);
        model.setHeatMode(c.mode);
        model.setUseReturnTemperature(c.useReturn);
        // All the amounts are set in every row, used or not, and they differ from each other. The
        // number that reaches the solver therefore shows which setting it was taken from.
        model.setHotFlow(3.5);
        model.setAvailableHeat(8e5);
        model.setReturnTemperature(430);
        model.setFuelInput(2.2e6);
        model.setFiredSpec(burnerSettings);

        const CycleInputs solver = model.effectiveInputs();
        EXPECT_EQ(solver.heatSource, c.heatSource);
        EXPECT_EQ(solver.T_hot_return, c.returnTemperature);
        if (c.fired) {
            EXPECT_EQ(solver.firedHeater, burnerSettings);
        } else {
            // The inputs hold a heater at this point, so this passes only if the heater is
            // actively removed when the burner is off.
            EXPECT_FALSE(solver.firedHeater);
        }
        // Every other field is taken as it stands.
        EXPECT_EQ(solver.firedAirAtBurner, 500.0);
        EXPECT_EQ(solver.pressureLossHP, 0.03);
        // Puts the three replaced fields back to what the inputs hold and compares the whole
        // record. In the first row the flow of 3.5 becomes the planted available heat of 1 again.
        // Any other field altered on the way to the solver makes the comparison fail, without
        // being listed here.
        CycleInputs rest = solver;
        rest.heatSource = model.inputs().heatSource;
        rest.T_hot_return = model.inputs().T_hot_return;
        rest.firedHeater = model.inputs().firedHeater;
        EXPECT_EQ(rest, model.inputs());
    }
}

// Everything is first moved away from its default, so that a field which is reset can be told from
// one which is kept.
TEST_F(CycleModelTest, LoadExampleResetsThePageButKeepsTheBurnerAndPlantSettings)
{
    CycleModel model;
    model.updateInputs([](CycleInputs& inputs) { inputs.P_max = 2e7; });
    model.setHeatMode(HeatMode::available);
    model.setHotFlow(4);
    model.setUseReturnTemperature(true);
    model.setUseFiredHeater(true);
    FiredHeaterSpec burnerSettings;
    burnerSettings.excessAir = 0.3;
    model.setFiredSpec(burnerSettings);
    model.setFuelInput(3e6);
    model.setAvailableHeat(7e5);
    model.setReturnTemperature(410);
    PlantOptions options;
    // The fill time is not among the values cleared with a change of link key, so it outlasts both
    // the results stored below and their removal by the reset. Pushed component volumes would not.
    options.fillTime = 600;
    model.setPlantOptions(options);
    model.setSweepSteps(9);
    model.setResults(solvedExample());
    // The path is stored separately from the results, so it is filled here to give the reset
    // something to clear.
    model.setPath(CycleModel::buildPath(solvedExample()));

    QSignalSpy results(&model, &CycleModel::resultsChanged);
    // No sweep has been run, so the list is already empty. The reset is still expected to signal
    // it once.
    QSignalSpy sweep(&model, &CycleModel::sweepChanged);
    model.loadExample();

    EXPECT_EQ(model.inputs(), CycleInputs::example());
    EXPECT_EQ(model.heatMode(), HeatMode::flow);
    EXPECT_EQ(model.hotFlow(), CycleModel::defaultHotFlow);
    EXPECT_FALSE(model.useReturnTemperature());
    EXPECT_FALSE(model.results());
    EXPECT_TRUE(model.path().empty());
    EXPECT_TRUE(model.sweep().empty());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.plant());
    EXPECT_FALSE(model.pid());
    EXPECT_TRUE(model.plantLinkKey().empty());
    // One signal means that the reset removes the results in a single store, so observers do not
    // react to a state in between.
    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(sweep.size(), 1);

    // Kept: the next calculation of the example is a fired one.
    EXPECT_TRUE(model.useFiredHeater());
    EXPECT_EQ(model.firedSpec(), burnerSettings);
    EXPECT_EQ(model.fuelInput(), 3e6);
    // Of the heat-source numbers only the flow goes back to its default. The available heat and
    // the return temperature stay as entered, although the mode and the switch that select them
    // are reset.
    EXPECT_EQ(model.availableHeat(), 7e5);
    EXPECT_EQ(model.returnTemperature(), 410);
    EXPECT_EQ(model.plantOptions(), options);
    EXPECT_EQ(model.sweepSteps(), 9);
    EXPECT_TRUE(model.effectiveInputs().firedHeater);
}
