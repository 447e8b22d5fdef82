// Seeding the cycle page from a library starting point: the eighteen steps,
// their values in the cases that matter, one change per changed field, and
// results that belong to the applied inputs.
#include "Kelvara/Cycle/tests/CycleModelTestSupport.hpp"
#include "Kelvara/Common/LibraryRecords.hpp"

#include <QSignalSpy>

namespace {

using ApplyPresetTest = AppTest;

// The layout text is matched with its case: "Simple" gives the simple layout, but "simple" and an
// empty text fall back to recuperated. An effectiveness of 0 means not given and keeps the page's
// 0.85, while 0.93 replaces it.
TEST_F(ApplyPresetTest, LayoutTextsAndTheRecuperatorEffectiveness)
{
    struct Case {
        const char* text;
        CycleLayout layout;
    };
    for (const Case& c : {Case{"Recuperated", CycleLayout::recuperated}, Case{"recuperated", CycleLayout::recuperated},
                          Case{"Simple", CycleLayout::simple}, Case{"simple", CycleLayout::recuperated},
                          Case{"Recompression", CycleLayout::recompression}, Case{"", CycleLayout::recuperated}}) {
        CycleModel page;
        // Starting from recompression shows that the fallback really sets recuperated and does not
        // just leave the layout alone.
        page.updateInputs([](CycleInputs& in) { in.layout = CycleLayout::recompression; in.recuperatorEffectiveness = 0.85; });
        CyclePreset preset;
        preset.layout = QString::fromLatin1(c.text);
        preset.recuperatorEffectiveness = 0;
        page.applyPreset(preset, QStringLiteral("Entry"));
        EXPECT_EQ(page.inputs().layout, c.layout) << c.text;
        EXPECT_EQ(page.inputs().recuperatorEffectiveness, 0.85) << "0 keeps the page's value";
        // Applying a preset starts a calculation, so the test waits for it before the page goes
        // out of scope.
        waitForCalculation(page);
    }
    CycleModel page;
    CyclePreset preset;
    preset.recuperatorEffectiveness = 0.93;
    page.applyPreset(preset, QStringLiteral("Entry"));
    EXPECT_EQ(page.inputs().recuperatorEffectiveness, 0.93);
    waitForCalculation(page);
}

TEST_F(ApplyPresetTest, HeatSourceTemperaturesAndFluid)
{
    struct Case {
        const char* what;
        const char* layout;
        double turbineInlet, compressorInlet, approachHeater, approachCooler;
        double T_hot_in, T_cool_in, returnTemperature;
        bool hotGas;
    };
    // The hot inlet is the turbine inlet plus the heater approach (773.15 + 25 = 798.15), and the
    // cooling inlet is the compressor inlet less the cooler approach (308.15 - 10 = 298.15). The
    // recuperated and recompression return temperatures lie 180 below the turbine inlet (700 gives
    // 520); the simple one lies 55 above the compressor inlet (308.15 gives 363.15). A hot inlet
    // of exactly 633 keeps the fluid, while 720 and 798.15 switch it to flue gas.
    const Case cases[] = {
        {"recuperated, 773.15 K", "Recuperated", 773.15, 308.15, 25, 10, 798.15, 298.15, 593.15, true},
        {"exactly 633 K keeps the fluid", "Recuperated", 608, 308.15, 25, 10, 633, 298.15, 428, false},
        {"simple", "Simple", 773.15, 308.15, 25, 10, 798.15, 298.15, 363.15, true},
        {"recompression uses the turbine inlet", "Recompression", 700, 310, 20, 12, 720, 298, 520, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CycleModel page;
        // The approaches come from the page and not from the preset, so they have to be in place
        // before it is applied.
        page.updateInputs([&](CycleInputs& in) {
            in.approachHeater = c.approachHeater;
            in.approachCooler = c.approachCooler;
            in.hotFluidName = "Therminol 66";
            in.hotFluidCp = 2100;
        });
        // The fired heater is switched on here so that the check below proves an unfired preset
        // switches it off. The return temperature switch and the hot flow are set to show that the
        // preset leaves them alone.
        page.setUseFiredHeater(true);
        page.setUseReturnTemperature(false);
        page.setHotFlow(7.5);
        CyclePreset preset;
        preset.layout = QString::fromLatin1(c.layout);
        preset.turbineInlet = c.turbineInlet;
        preset.compressorInlet = c.compressorInlet;
        preset.heaterDuty = 750000;
        page.applyPreset(preset, QStringLiteral("Entry"));
        EXPECT_DOUBLE_EQ(page.inputs().T_hot_in, c.T_hot_in);
        EXPECT_DOUBLE_EQ(page.inputs().T_cool_in, c.T_cool_in);
        EXPECT_DOUBLE_EQ(page.returnTemperature(), c.returnTemperature);
        EXPECT_EQ(page.inputs().hotFluidName, c.hotGas ? "Air / clean flue gas (1 atm)" : "Therminol 66");
        // The heat capacity stays at 2100 even in the cases where the fluid name is replaced.
        EXPECT_EQ(page.inputs().hotFluidCp, 2100);
        EXPECT_FALSE(page.useFiredHeater());
        EXPECT_EQ(page.heatMode(), HeatMode::available);
        EXPECT_EQ(page.availableHeat(), 750000);
        EXPECT_FALSE(page.useReturnTemperature());  // left as it was
        EXPECT_EQ(page.hotFlow(), 7.5);
        waitForCalculation(page);
    }
}

// The fired counterpart of the test above: the duty goes into the fuel input and the turbine inlet
// into the burner's settings, while the heat mode, the available heat and the hot source stay as
// they were.
TEST_F(ApplyPresetTest, AFiredStartingPointSetsTheBurnerOnly)
{
    CycleModel page;
    // Flow mode and 1.25e6 are values an unfired preset would overwrite, with the available mode
    // and the duty, so finding them unchanged shows that this path was not taken.
    page.setHeatMode(HeatMode::flow);
    page.setAvailableHeat(1.25e6);
    FiredHeaterSpec burner;
    // An unusual excess air shows that the preset changes the turbine inlet within the existing
    // burner settings and does not replace them as a whole.
    burner.excessAir = 0.3;
    page.setFiredSpec(burner);
    const CycleInputs before = page.inputs();
    CyclePreset preset;
    preset.fired = true;
    preset.turbineInlet = 823.15;
    preset.heaterDuty = 500000;
    page.applyPreset(preset, QStringLiteral("Fired unit"));
    EXPECT_TRUE(page.useFiredHeater());
    // The fuel input is the heater duty divided by 0.85: 500000 / 0.85 = 588235.29.
    EXPECT_DOUBLE_EQ(page.fuelInput(), 500000 / 0.85);
    EXPECT_NEAR(page.fuelInput(), 588235.294117647, 1e-6);
    EXPECT_EQ(page.firedSpec().turbineInletTemperature, 823.15);
    EXPECT_EQ(page.firedSpec().excessAir, 0.3);
    EXPECT_EQ(page.heatMode(), HeatMode::flow);
    EXPECT_EQ(page.availableHeat(), 1.25e6);
    EXPECT_EQ(page.inputs().T_hot_in, before.T_hot_in);
    EXPECT_EQ(page.inputs().hotFluidName, before.hotFluidName);
    waitForCalculation(page);
}

TEST_F(ApplyPresetTest, LossTermsBecomePresentAndTheNameIsNeverDoubled)
{
    CycleModel page;
    page.updateInputs([](CycleInputs& in) {
        // Each loss term starts with a value that costs power. The first preset names no
        // mechanical, gear, electronics or auxiliary loss, and these must then become 0 kW or 100
        // %, unlike the recuperator effectiveness, which keeps the page's value when the preset
        // has none.
        in.mechanicalLoss_kW = 12;
        in.gearEfficiency = 97;
        in.electronicsEfficiency = 95;
        in.auxiliary_kW = 30;
        in.customer = "Acme";
        in.cycleType = CycleType::transcritical;
    });
    CyclePreset preset;
    preset.maxPressure = 2.3e7;
    preset.expanderName = QStringLiteral("Axial turbine");
    preset.expanderEfficiency = 87;
    preset.compressorEfficiency = 79;
    preset.generatorEfficiency = 97.5;
    page.applyPreset(preset, QStringLiteral("PG-2 recuperated skid"));
    const CycleInputs& in = page.inputs();
    EXPECT_EQ(in.mechanicalLoss_kW, 0.0);
    EXPECT_EQ(in.gearEfficiency, 100.0);
    EXPECT_EQ(in.electronicsEfficiency, 100.0);
    EXPECT_EQ(in.auxiliary_kW, 0);
    EXPECT_EQ(in.P_max, 2.3e7);
    EXPECT_EQ(in.expanderName, "Axial turbine");
    EXPECT_EQ(in.expanderEfficiency, 87.0);
    EXPECT_EQ(in.compressorEfficiency, 79);
    EXPECT_EQ(in.generatorEfficiency, 97.5);
    // The cycle type returns to Brayton although the preset does not name one, whereas the
    // customer is kept.
    EXPECT_EQ(in.cycleType, CycleType::brayton);
    EXPECT_EQ(in.customer, "Acme");
    EXPECT_EQ(in.project, "PG-2 recuperated skid (from the component library)");
    waitForCalculation(page);

    // The preset gives losses in watts and the page holds kilowatts, so 4500 becomes 4.5 and 6000
    // becomes 6. Efficiencies are per cent on both sides and pass unchanged.
    preset.mechanicalLoss = 4500;
    preset.gearEfficiency = 98.2;
    preset.auxiliary = 6000;
    page.applyPreset(preset, QStringLiteral("PG-2 recuperated skid"));
    // The name was already on the page from the first application; the suffix must still appear
    // just once.
    EXPECT_EQ(page.inputs().project, "PG-2 recuperated skid (from the component library)");
    EXPECT_EQ(page.inputs().mechanicalLoss_kW, 4.5);
    EXPECT_EQ(page.inputs().gearEfficiency, 98.2);
    EXPECT_EQ(page.inputs().auxiliary_kW, 6);
    waitForCalculation(page);
}

TEST_F(ApplyPresetTest, EveryChangedFieldIsOneChange)
{
    CycleModel page;
    const CycleInputs before = page.inputs();
    // The spies are connected before the preset is applied, so they see each signal it causes.
    QSignalSpy inputs(&page, &CycleModel::inputsChanged);
    QSignalSpy mode(&page, &CycleModel::heatModeChanged);
    QSignalSpy heat(&page, &CycleModel::availableHeatChanged);
    QSignalSpy results(&page, &CycleModel::resultsChanged);
    CyclePreset preset;
    page.applyPreset(preset, QStringLiteral("Entry"));
    const CycleInputs& after = page.inputs();

    // The example differs from the default starting point in these fields.
    int changed = 0;
    // Each comparison adds 0 or 1, so the expected number of signals follows from the real
    // differences and not from a fixed figure. A further input field that applyPreset() changes
    // needs its own line here, or the signal count will exceed the sum.
    changed += before.project != after.project;
    changed += before.layout != after.layout;
    changed += before.cycleType != after.cycleType;
    changed += before.P_max != after.P_max;
    changed += before.expanderName != after.expanderName;
    changed += before.expanderEfficiency != after.expanderEfficiency;
    changed += before.compressorEfficiency != after.compressorEfficiency;
    changed += before.recuperatorEffectiveness != after.recuperatorEffectiveness;
    changed += before.generatorEfficiency != after.generatorEfficiency;
    changed += before.mechanicalLoss_kW != after.mechanicalLoss_kW;
    changed += before.gearEfficiency != after.gearEfficiency;
    changed += before.electronicsEfficiency != after.electronicsEfficiency;
    changed += before.auxiliary_kW != after.auxiliary_kW;
    changed += before.T_cool_in != after.T_cool_in;
    changed += before.T_hot_in != after.T_hot_in;
    changed += before.hotFluidName != after.hotFluidName;
    // Guards the next check, which would prove little if the preset changed almost nothing.
    EXPECT_GT(changed, 5);
    EXPECT_EQ(inputs.count(), changed);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(heat.count(), 1);
    // Read before the wait: the one signal so far belongs to the clearing of the old results, and
    // the new solve is still running.
    EXPECT_EQ(results.count(), 1);
    EXPECT_FALSE(page.results());
    EXPECT_TRUE(page.running());
    ASSERT_TRUE(waitForCalculation(page));

    // The same starting point again changes no input.
    inputs.clear();
    // The spy was emptied first, so this counts only the second application, where each field
    // already has its value.
    page.applyPreset(preset, QStringLiteral("Entry"));
    EXPECT_EQ(inputs.count(), 0);
    waitForCalculation(page);
}

TEST_F(ApplyPresetTest, ASolveUnderWayIsFollowedByOneOfTheAppliedInputs)
{
    CycleModel page;
    page.calculate();
    // Makes sure the preset really arrives during a solve; otherwise the test would pass without
    // trying the overlap.
    ASSERT_TRUE(page.running());
    CyclePreset preset;
    preset.maxPressure = 2.15e7;
    page.applyPreset(preset, QStringLiteral("Entry"));
    ASSERT_TRUE(waitForCalculation(page));
    ASSERT_TRUE(page.results()) << page.errorMessage().value_or("");
    // The results must come from a solve of the applied inputs, not from the one that was under
    // way. The pressure of 2.15e7 shows it directly, since the first solve started before that
    // value was set.
    EXPECT_EQ(page.results()->inputsUsed, page.effectiveInputs());
    EXPECT_EQ(page.results()->inputsUsed.P_max, 2.15e7);
}

} // namespace
