// The heat-source section on a real cycle model: which rows each source and
// mode shows, the clamped burner percentages and fuel fractions, the
// combustion preview and the fluid note for the entered inlet temperature.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Common/DisclosureGroup.hpp"
#include "Kelvara/Cycle/HeatSourceInputs.hpp"

#include "BraytonCycle/HeatFluid.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

// Imitates typing: setText clears the modified flag, so it is set again before Return confirms the
// entry. Return can also start a calculation, which TearDown waits for. A missing row ends only
// this helper, not the calling test.
void enter(NumberRow* row, const QString& text)
{
    ASSERT_NE(row, nullptr);
    row->field()->setText(text);
    row->field()->setModified(true);
    QTest::keyClick(row->field(), Qt::Key_Return);
}

// Selects by exact text and then emits activated, because Qt sends that signal for a user's choice
// but not for setCurrentIndex.
void choose(QComboBox* picker, const QString& text)
{
    const int index = picker->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

// Labels serve as keys for finding rows. This list holds the rows of every mode, including ones
// that are hidden at first, so it suits checks that the whole form is gone.
const QStringList fluidRows = {"Inlet temperature", "Available heat", "Flow rate", "Return temperature",
                               "Specific heat"};
const QStringList burnerRows = {"Fuel input (LHV)", "Turbine inlet temperature", "Excess air", "Combustion air",
                                "Air preheater", "Casing loss", "Minimum stack"};

class HeatSourceInputsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Expected texts such as "10,000" need the comma as group separator, whatever the locale
        // of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // A test may end while a run is still going in the background. Waiting up to 60 seconds
        // lets it finish before the model is destroyed, and the spy's wait keeps the event loop
        // turning so that the end can be reported.
        if (model.running()) {
            QSignalSpy done(&model, &CycleModel::runningChanged);
            done.wait(60000);
        }
        // The default locale belongs to the whole process, so it is put back for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
        AppTest::TearDown();
    }

    bool shown(const QString& label) { return shown(inputs.row(label)); }
    // The form itself is never put on screen, so this asks whether the widget would be visible if
    // the form were. Hidden parents count too: a row in a hidden form is reported as not shown.
    bool shown(QWidget* widget) { return widget && widget->isVisibleTo(&inputs); }

    // The comma expression creates the application first and then yields true. Members are
    // initialised in the order they are declared, so this one has to stay above the form: Qt
    // cannot build widgets without an application.
    bool applicationReady = (testApplication(), true);
    CycleModel model;
    // Declared after the model it uses, and so destroyed before it.
    HeatSourceInputs inputs{model, UnitSystem::si};
};

} // namespace

TEST_F(HeatSourceInputsTest, SourcePickerSwapsTheFormsAndKeepsTheValues)
{
    EXPECT_TRUE(inputs.heatingFluidButton()->isChecked());
    EXPECT_TRUE(shown(inputs.heatingFluidForm()));
    EXPECT_FALSE(shown(inputs.firedHeaterForm()));
    // The model keeps the flow per second and the row shows it per hour: 10000 / 3600 is about
    // 2.78 in the model and reads "10,000" in the form.
    model.setHotFlow(10000 / 3600.0);
    const double flow = model.hotFlow();

    inputs.burnerButton()->click();
    EXPECT_TRUE(model.useFiredHeater());
    EXPECT_FALSE(shown(inputs.heatingFluidForm()));
    for (const QString& label : fluidRows) EXPECT_FALSE(shown(label)) << label.toStdString();
    for (const QString& label : burnerRows) EXPECT_TRUE(shown(label)) << label.toStdString();
    EXPECT_FALSE(inputs.fuelGroup()->isExpanded());
    // Opened on purpose, so that the check at the end can tell a group closed by the change of
    // source from one that was never opened.
    inputs.fuelGroup()->setExpanded(true);

    inputs.heatingFluidButton()->click();
    EXPECT_FALSE(model.useFiredHeater());
    EXPECT_TRUE(shown("Flow rate"));
    EXPECT_EQ(model.hotFlow(), flow);
    EXPECT_EQ(inputs.row("Flow rate")->text(), "10,000");

    // Shown again, the burner form starts with its fuel composition closed.
    inputs.burnerButton()->click();
    EXPECT_FALSE(inputs.fuelGroup()->isExpanded());
    // A picker stores; it does not calculate.
    EXPECT_FALSE(model.running());
}

TEST_F(HeatSourceInputsTest, SpecifyAndToggleChooseTheFlowAndReturnRows)
{
    // Flow mode, toggle off: flow and toggle, no return temperature.
    EXPECT_TRUE(shown("Flow rate"));
    EXPECT_FALSE(shown("Available heat"));
    EXPECT_TRUE(shown(inputs.returnTemperatureToggle()));
    EXPECT_FALSE(shown("Return temperature"));

    inputs.returnTemperatureToggle()->click();
    EXPECT_TRUE(model.useReturnTemperature());
    EXPECT_TRUE(shown("Return temperature"));
    // Switched off again, so that the next part can show the row appearing without the toggle's
    // help.
    inputs.returnTemperatureToggle()->click();
    EXPECT_FALSE(shown("Return temperature"));

    // Available heat: its row and the return temperature, whatever the toggle; no toggle.
    choose(inputs.specifyPicker(), "Available heat");
    EXPECT_EQ(model.heatMode(), HeatMode::available);
    EXPECT_TRUE(shown("Available heat"));
    EXPECT_FALSE(shown("Flow rate"));
    EXPECT_FALSE(shown(inputs.returnTemperatureToggle()));
    EXPECT_TRUE(shown("Return temperature"));
    // The mode forces the row into view without touching the stored flag. That is why the row
    // disappears again as soon as flow mode returns.
    EXPECT_FALSE(model.useReturnTemperature());
    EXPECT_EQ(inputs.row("Return temperature")->text(), "150");

    choose(inputs.specifyPicker(), "Heat-source flow rate");
    EXPECT_EQ(model.heatMode(), HeatMode::flow);
    EXPECT_FALSE(shown("Return temperature"));

    // The model changed from elsewhere (a loaded revision) shows at once.
    model.setHeatMode(HeatMode::available);
    // The picker follows a change of the model as well as the other way round, and within the same
    // call, since no events are processed here.
    EXPECT_EQ(inputs.specifyPicker()->currentText(), "Available heat");
    EXPECT_TRUE(shown("Available heat"));
}

TEST_F(HeatSourceInputsTest, SpecificHeatShowsForTheConstantCpFluidOnly)
{
    EXPECT_FALSE(shown("Specific heat"));
    choose(inputs.fluidPicker(), "Constant Cp (as entered)");
    EXPECT_EQ(model.inputs().hotFluidName, "Constant Cp (as entered)");
    EXPECT_TRUE(shown("Specific heat"));
    EXPECT_EQ(inputs.row("Specific heat")->text(), "2.3");
    EXPECT_EQ(inputs.row("Specific heat")->unitText(), "kJ/(kg·K)");
    inputs.setUnits(UnitSystem::us);
    EXPECT_EQ(inputs.row("Specific heat")->unitText(), "Btu/(lb·°F)");
    enter(inputs.row("Specific heat"), "0.5");
    // Entered in Btu/(lb·°F) and stored in J/(kg·K): 0.5 times 4186.8 gives 2093.4.
    EXPECT_DOUBLE_EQ(model.inputs().hotFluidCp, 2093.4);
    choose(inputs.fluidPicker(), "Solar salt (60/40 nitrate)");
    EXPECT_FALSE(shown("Specific heat"));
}

TEST_F(HeatSourceInputsTest, BurnerPercentagesAreClampedFractions)
{
    inputs.burnerButton()->click();
    struct Case {
        QString label;
        QString typed;
        // A pointer to the member lets one loop check different fields of the burner settings.
        double FiredHeaterSpec::*field;
        double stored;
        QString shownAfter;
    };
    // Typed percentages are stored as fractions within limits: excess air from 0 to 2, preheater
    // up to 0.95, casing loss up to 0.1. So 250 is stored as 2.0 and the row then reads "200",
    // showing the value in use and not the one typed.
    const std::vector<Case> cases = {
        {"Excess air", "250", &FiredHeaterSpec::excessAir, 2.0, "200"},
        {"Excess air", "-5", &FiredHeaterSpec::excessAir, 0.0, "0"},
        {"Excess air", "15", &FiredHeaterSpec::excessAir, 0.15, "15"},
        {"Air preheater", "99", &FiredHeaterSpec::airPreheaterEffectiveness, 0.95, "95"},
        {"Casing loss", "12", &FiredHeaterSpec::casingLoss, 0.1, "10"},
        {"Casing loss", "1.5", &FiredHeaterSpec::casingLoss, 0.015, "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString() + " " + c.typed.toStdString());
        enter(inputs.row(c.label), c.typed);
        EXPECT_DOUBLE_EQ(model.firedSpec().*c.field, c.stored);
        EXPECT_EQ(inputs.row(c.label)->text(), c.shownAfter);
    }
    EXPECT_EQ(inputs.row("Air preheater")->unitText(), "% eff.");
    EXPECT_EQ(inputs.row("Casing loss")->unitText(), "% of fuel");

    // Temperatures of the burner are unit-bound, the fuel input in kW.
    inputs.setUnits(UnitSystem::us);
    enter(inputs.row("Turbine inlet temperature"), "1000");
    // Fahrenheit to kelvin: (1000 + 459.67) * 5 / 9 is about 810.93 K.
    EXPECT_DOUBLE_EQ(model.firedSpec().turbineInletTemperature, (1000 + 459.67) * 5 / 9);
    enter(inputs.row("Fuel input (LHV)"), "2000");
    // The fuel input stays in kilowatts in US units too, so 2000 becomes 2e6 W.
    EXPECT_DOUBLE_EQ(model.fuelInput(), 2e6);
}

TEST_F(HeatSourceInputsTest, FuelFractionsStayAtOrAboveZeroAndNeedNotAddUp)
{
    inputs.burnerButton()->click();
    inputs.fuelGroup()->setExpanded(true);
    EXPECT_EQ(inputs.row("Methane CH₄")->text(), "95");
    EXPECT_EQ(inputs.row("Butane C₄H₁₀")->text(), "0.2");
    enter(inputs.row("Ethane C₂H₆"), "-3");
    // Only the lower end is limited: -3 becomes 0, while 150 below is kept as 1.5.
    EXPECT_EQ(model.firedSpec().fuel.ethane, 0);
    enter(inputs.row("Nitrogen"), "150");
    EXPECT_DOUBLE_EQ(model.firedSpec().fuel.nitrogen, 1.5);
    // The other fractions stay as entered. The form does not scale them to a sum of one.
    EXPECT_DOUBLE_EQ(model.firedSpec().fuel.methane, 0.95);
}

TEST_F(HeatSourceInputsTest, PreviewFollowsTheBurnerSettingsButNotThePreheater)
{
    const FiredHeaterSpec burnerSettings = model.firedSpec();
    const Combustion combustion = Combustion::compute(burnerSettings);
    // Built from the same combustion calculation as the preview, so the test checks the text and
    // its conversions: J/kg divided by 1e6 to MJ/kg, and kelvin less 273.15 to °C.
    const QString expected = QStringLiteral("LHV %1 MJ/kg · air/fuel %2 · flame %3 °C (no preheat)")
                                 .arg(combustion.lhvMolar / combustion.fuelMolarMass / 1e6, 0, 'f', 2)
                                 .arg(combustion.airPerFuel, 0, 'f', 1)
                                 .arg(combustion.adiabaticTemperature - 273.15, 0, 'f', 0);
    EXPECT_EQ(inputs.previewLabel()->text(), expected);
    EXPECT_TRUE(expected.startsWith("LHV 4"));  // natural gas: about 47 MJ/kg

    inputs.burnerButton()->click();
    const QString before = inputs.previewLabel()->text();
    enter(inputs.row("Air preheater"), "60");
    // The flame temperature is given without preheat, so the preheater must leave the whole line
    // unchanged.
    EXPECT_EQ(inputs.previewLabel()->text(), before);
    enter(inputs.row("Excess air"), "50");
    EXPECT_NE(inputs.previewLabel()->text(), before);
    // A new reference is taken after the excess air has changed, so that the next comparison shows
    // the effect of the combustion air alone.
    const QString leaner = inputs.previewLabel()->text();
    enter(inputs.row("Combustion air"), "200");
    EXPECT_NE(inputs.previewLabel()->text(), leaner);
    // MJ/kg and °C whatever the units.
    inputs.setUnits(UnitSystem::us);
    EXPECT_TRUE(inputs.previewLabel()->text().contains("MJ/kg"));
    EXPECT_TRUE(inputs.previewLabel()->text().contains("°C"));
}

TEST_F(HeatSourceInputsTest, WaterNoteNamesTheLevelTheInletTemperatureNeeds)
{
    choose(inputs.fluidPicker(), "Pressurized water");
    struct Case {
        double T_hot_in;
        QString note;
    };
    // Liquid-water levels 3, 20, 60 and 200 bar serve up to 404, 478, 544 and
    // 613 K, chosen with 30 K to spare above the highest temperature.
    for (const Case& c : {Case{360, "Liquid water at 3 bar, set automatically"},
                          Case{430, "Liquid water at 20 bar, set automatically"},
                          Case{500, "Liquid water at 60 bar, set automatically"},
                          Case{588.7, "Liquid water at 200 bar, set automatically"}}) {
        model.updateInputs([&](CycleInputs& in) { in.T_hot_in = c.T_hot_in; });
        EXPECT_EQ(inputs.noteLabel()->text(), c.note);
    }
    choose(inputs.fluidPicker(), "Therminol 66");
    EXPECT_EQ(inputs.noteLabel()->text(),
              QStringLiteral("Thermal oil, 0 °C to 345 °C"));
    inputs.setUnits(UnitSystem::us);
    // The limits are converted along with the units: 0 °C is 32 °F and 345 °C is 653 °F.
    EXPECT_EQ(inputs.noteLabel()->text(), QStringLiteral("Thermal oil, 32.0 °F to 653 °F"));
    choose(inputs.fluidPicker(), "Pressurized water");
    // The inlet temperature is still 588.7 K from the last case, so the level is 200 bar again,
    // which is about 2901 psia.
    EXPECT_EQ(inputs.noteLabel()->text(), QStringLiteral("Liquid water at 2901 psia, set automatically"));
}

TEST_F(HeatSourceInputsTest, ReturnInAHeatSourceRowCalculates)
{
    QSignalSpy running(&model, &CycleModel::runningChanged);
    // Return both stores the number and starts a calculation, unlike the pickers, which only
    // store. The run is left going and TearDown waits for it.
    enter(inputs.row("Inlet temperature"), "320");
    EXPECT_DOUBLE_EQ(model.inputs().T_hot_in, 320 + 273.15);
    EXPECT_TRUE(model.running());
}
