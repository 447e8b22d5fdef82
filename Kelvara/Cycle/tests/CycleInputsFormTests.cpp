// The cycle input column on a real cycle model: every row round-trips
// between SI and US customary without moving the stored value, typed values
// land in the model as the bindings convert them, clamps and optional
// defaults, visibility per layout, cycle type and cooling fluid, the
// expander caption, and Return as the only thing that calculates.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Cycle/CycleInputsForm.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Common/DisclosureGroup.hpp"
#include "Kelvara/Cycle/HeatSourceInputs.hpp"

#include "BraytonCycle/ExpanderCatalogue.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

// Everything the column edits, for comparisons before and after.
struct EditedState {
    // Inputs are held in the model's own units, never as shown text, so comparing two snapshots is
    // independent of the unit system the form is in.
    CycleInputs inputs;
    HeatMode heatMode;
    double hotFlow;
    double availableHeat;
    bool useReturnTemperature;
    bool useFiredHeater;
    FiredHeaterSpec firedSpec;
    double fuelInput;
    double returnTemperature;

    // Copies the values out of the model, so later edits leave the snapshot as it was and two
    // snapshots taken at different times can be compared.
    explicit EditedState(const CycleModel& model)
        : inputs(model.inputs())
        , heatMode(model.heatMode())
        , hotFlow(model.hotFlow())
        , availableHeat(model.availableHeat())
        , useReturnTemperature(model.useReturnTemperature())
        , useFiredHeater(model.useFiredHeater())
        , firedSpec(model.firedSpec())
        , fuelInput(model.fuelInput())
        , returnTemperature(model.returnTemperature())
    {
    }
    // Compares member by member, doubles included, with no tolerance: a change in the last bit of
    // one value makes two snapshots unequal. A field added to the struct joins the comparison by
    // itself, but it must also be filled in the constructor.
    bool operator==(const EditedState&) const = default;
};

// Commits `text` as if typed into the row and confirmed with Return.
void enter(NumberRow* row, const QString& text)
{
    // A fatal assertion leaves only this helper. The calling test records the failure and carries
    // on, so a test that goes on to use the row itself needs its own check.
    ASSERT_NE(row, nullptr);
    row->field()->setText(text);
    // QLineEdit::setText clears the modified flag, so the flag must be set after the text. Without
    // it the Return would look like one pressed on an untouched field, which leaves an optional
    // value absent.
    row->field()->setModified(true);
    QTest::keyClick(row->field(), Qt::Key_Return);
}

// Chooses the picker entry with that text, as a click would.
void choose(QComboBox* picker, const QString& text)
{
    const int index = picker->findText(text);
    // findText gives -1 for an unknown entry. Stopping here keeps a misspelt name from clearing
    // the picker's selection and passing that on to the form.
    ASSERT_GE(index, 0) << text.toStdString();
    picker->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // helper emits it by hand after the index is in place.
    emit picker->activated(index);
}

// Google Test builds a new fixture for each test, so every test starts with its own model and
// form. The tests drive the form's widgets and read the model, or change the model and read the
// widgets.
class CycleInputsFormTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Expected texts such as "3,625.94" and typed ones such as "20,000" use the comma for
        // grouping and the point for decimals, whatever the machine's own locale is. Fixture
        // members are already constructed when SetUp runs.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // A calculation started by a test finishes before the model goes.
        if (model.running()) {
            // The end of a run is delivered through this thread's event loop, which turns only
            // inside wait, so the signal cannot slip by between the check and the spy. Most tests
            // press Return through enter and may leave a run going.
            QSignalSpy done(&model, &CycleModel::runningChanged);
            done.wait(60000);
        }
        QLocale::setDefault(QLocale::c());
        AppTest::TearDown();
    }

    // Section and label are both needed: "Inlet temperature" and "Flow rate" style labels occur
    // under the heat source as well as under cooling.
    NumberRow* row(const QString& section, const QString& label) { return form.row(section, label); }
    // Asks whether the widget would be visible if the form were. Most tests never show the form,
    // so isVisible would be false for every row.
    bool shown(QWidget* widget) { return widget->isVisibleTo(&form); }

    // The application exists before the widgets below are made.
    bool applicationReady = (testApplication(), true);
    // Members are constructed in the order declared and destroyed in reverse. The model must stand
    // before the form, which is built on it and has to go first.
    CycleModel model;
    CycleInputsForm form{model, UnitSystem::si};
};

} // namespace

TEST_F(CycleInputsFormTest, SectionsStandInColumnOrder)
{
    const QStringList titles = {"Project", "Heat source", "Cooling", "Cycle", "Machines",
                                "Drivetrain and electrical"};
    for (const QString& title : titles) ASSERT_NE(form.section(title), nullptr) << title.toStdString();
    // Comparing neighbours is enough: six titles give five pairs, and if each section stands
    // before the next, the whole order holds.
    for (int i = 1; i < titles.size(); ++i) {
        EXPECT_LT(form.columnLayout()->indexOf(form.section(titles[i - 1])),
                  form.columnLayout()->indexOf(form.section(titles[i])));
    }
    // Every number row is there: heat source 5 fluid + 7 burner + 6 fuel,
    // cooling 4, cycle 6, machines 2, drivetrain 7.
    EXPECT_EQ(form.rows().size(), 18u + 4u + 6u + 2u + 7u);
}

// Covers two different things: switching units must only redraw the rows, while confirming a shown
// number may round the stored value once, and only once.
TEST_F(CycleInputsFormTest, UnitSwitchingRoundTripsEveryFieldWithoutDrift)
{
    model.setUseReturnTemperature(true);
    model.updateInputs([](CycleInputs& in) {
        // With the constant heat capacity chosen on both sides and the return temperature in use,
        // the values behind these choices take part in the round trip too.
        in.hotFluidName = "Constant Cp (as entered)";
        in.coolFluidName = "Constant Cp (as entered)";
        // Has more digits than a row shows: 12.3456789 kg/s is 44444.44404 kg/h, shown as
        // 44,444.4. Were the model rewritten from the text on a unit switch, it would come back as
        // 12.3456667 and the comparison would fail.
        in.m_cool = 12.3456789;
        in.pressureLossHP = 0.0234567;
    });
    const EditedState before(model);
    std::vector<QString> siTexts;
    for (NumberRow* r : form.rows()) siTexts.push_back(r->text());

    // Several passes let a small error per switch add up, and the form ends in SI again, so the
    // texts can be compared with those saved above.
    for (int pass = 0; pass < 3; ++pass) {
        form.setUnits(UnitSystem::us);
        form.setUnits(UnitSystem::si);
    }
    EXPECT_TRUE(EditedState(model) == before);
    const std::vector<NumberRow*> rows = form.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->text(), siTexts[i]) << rows[i]->label().toStdString();

    // Confirming the shown number in either system stores it to the shown
    // digits, and confirming the result again changes nothing.
    for (UnitSystem units : allUnitSystems) {
        form.setUnits(units);
        for (NumberRow* r : form.rows()) {
            SCOPED_TRACE(r->label().toStdString() + " in " + rawValue(units));
            // Copied before the commit, because the row's text is written anew from the model
            // afterwards.
            const QString shown = r->text();
            const double shownValue = *NumberRow::parseNumber(shown);
            enter(r, shown);
            // Taken after the first commit, which may have rounded the value or made an optional
            // present. The second commit is measured against this state, not against the one
            // before both.
            const EditedState once(model);
            EXPECT_EQ(r->text(), shown);
            enter(r, r->text());
            EXPECT_TRUE(EditedState(model) == once);
            EXPECT_NEAR(*NumberRow::parseNumber(r->text()), shownValue, 1e-9 * std::fabs(shownValue));
        }
    }
    // Six significant digits keep every SI value within 5e-6 of itself.
    const EditedState after(model);
    // Rounding to six digits moves a number by at most half a unit in the sixth, which is 0.000005
    // for 1.00000 and relatively less for larger leading digits. That is where the bound comes
    // from.
    EXPECT_NEAR(after.hotFlow, before.hotFlow, 5e-6 * before.hotFlow);
    EXPECT_NEAR(after.inputs.P_max, before.inputs.P_max, 5e-6 * before.inputs.P_max);
    EXPECT_NEAR(after.inputs.T_hot_in, before.inputs.T_hot_in, 5e-6 * before.inputs.T_hot_in);
    EXPECT_NEAR(after.inputs.m_cool, before.inputs.m_cool, 5e-6 * before.inputs.m_cool);
    EXPECT_NEAR(after.inputs.pressureLossHP, before.inputs.pressureLossHP, 5e-6 * before.inputs.pressureLossHP);
}

TEST_F(CycleInputsFormTest, RowsShowTheExampleInBothUnitSystems)
{
    // A temperature and a temperature difference convert differently: 600 °F is (600 − 32) · 5/9 =
    // 315.556 °C, but a rise of 10 K is 10 · 9/5 = 18 °F with no offset. An empty unit marks a
    // dimensionless row.
    struct Case {
        QString section;
        QString label;
        QString si;
        QString siUnit;
        QString us;
        QString usUnit;
    };
    // The example: oil at 600 °F and 20 000 lb/h, water at 80 °F rising
    // 10 K, approaches 20 K and 10 K.
    const std::vector<Case> cases = {
        {"Heat source", "Inlet temperature", "315.556", "°C", "600", "°F"},
        {"Heat source", "Flow rate", "9,071.85", "kg/h", "20,000", "lb/h"},
        {"Cooling", "Inlet temperature", "26.6667", "°C", "80", "°F"},
        {"Cooling", "Temperature rise", "10", "K", "18", "°F"},
        {"Cooling", "Flow rate (0 = auto)", "0", "kg/h", "0", "lb/h"},
        {"Cycle", "Heater approach", "20", "K", "36", "°F"},
        {"Cycle", "Recuperator effectiveness", "0.9", "", "0.9", ""},
        {"Cycle", "HP-side pressure loss", "0", "%", "0", "%"},
        {"Machines", "Compressor efficiency", "80", "%", "80", "%"},
        {"Drivetrain and electrical", "Generator efficiency", "96", "%", "96", "%"},
    };
    model.loadExample();
    for (UnitSystem units : allUnitSystems) {
        form.setUnits(units);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.section.toStdString() + " / " + c.label.toStdString());
            NumberRow* r = row(c.section, c.label);
            // Ends the test at a missing row, since the lines below dereference it.
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->text(), units == UnitSystem::si ? c.si : c.us);
            EXPECT_EQ(r->unitText(), units == UnitSystem::si ? c.siUnit : c.usUnit);
        }
    }
    // 25 MPa in bar and psia; available heat and fuel input in kW either way.
    model.updateInputs([](CycleInputs& in) { in.P_max = 25e6; });
    form.setUnits(UnitSystem::si);
    EXPECT_EQ(row("Cycle", "Maximum pressure")->text(), "250");
    EXPECT_EQ(row("Cycle", "Maximum pressure")->unitText(), "bar");
    form.setUnits(UnitSystem::us);
    // 25,000,000 Pa divided by 6894.757293168 Pa per psi is 3625.943, which six digits cut to
    // 3,625.94.
    EXPECT_EQ(row("Cycle", "Maximum pressure")->text(), "3,625.94");
    EXPECT_EQ(row("Cycle", "Maximum pressure")->unitText(), "psia");
    EXPECT_EQ(row("Heat source", "Available heat")->text(), "1,000");
    EXPECT_EQ(row("Heat source", "Available heat")->unitText(), "kW");
    EXPECT_EQ(row("Heat source", "Fuel input (LHV)")->unitText(), "kW");
}

TEST_F(CycleInputsFormTest, TypedValuesAreStoredInSI)
{
    form.setUnits(UnitSystem::us);
    enter(row("Heat source", "Inlet temperature"), "600");
    // Absolute temperature: 459.67 is added before scaling, giving 588.706 K. The rise and the
    // approach below are differences and only scale, so 18 °F becomes 10 K and 9 °F becomes 5 K.
    EXPECT_DOUBLE_EQ(model.inputs().T_hot_in, (600 + 459.67) * 5 / 9);
    enter(row("Cooling", "Temperature rise"), "18");
    EXPECT_DOUBLE_EQ(model.inputs().coolRise, 10);
    enter(row("Cycle", "Cooler approach"), "9");
    EXPECT_DOUBLE_EQ(model.inputs().approachCooler, 5);
    enter(row("Cycle", "Maximum pressure"), "3600");
    EXPECT_DOUBLE_EQ(model.inputs().P_max, 3600 * 6894.757293168);
    enter(row("Heat source", "Flow rate"), "20,000");
    // The grouping comma must be accepted on input, as the rows print it themselves. 20,000 lb/h ·
    // 0.45359237 / 3600 gives 2.51995761 kg/s; the tolerance leaves room for about two steps of a
    // double at that size.
    EXPECT_NEAR(model.hotFlow(), 2.5199576111111113, 1e-15);

    form.setUnits(UnitSystem::si);
    enter(row("Cooling", "Flow rate (0 = auto)"), "36000");
    // The row works per hour and the model per second: 36000 / 3600 = 10 kg/s.
    EXPECT_DOUBLE_EQ(model.inputs().m_cool, 10);
    enter(row("Drivetrain and electrical", "Operating hours"), "8000");
    // Hours, price, auxiliary load and effectiveness are stored just as typed, so the comparisons
    // here can be exact.
    EXPECT_EQ(model.inputs().hoursPerYear, 8000);
    enter(row("Drivetrain and electrical", "Electricity price"), "0.12");
    EXPECT_EQ(model.inputs().pricePerKWh, 0.12);
    enter(row("Drivetrain and electrical", "Auxiliary load"), "15");
    EXPECT_EQ(model.inputs().auxiliary_kW, 15);
    enter(row("Cycle", "Recuperator effectiveness"), "0.85");
    EXPECT_EQ(model.inputs().recuperatorEffectiveness, 0.85);
}

TEST_F(CycleInputsFormTest, PressureLossesAreClampedPercentages)
{
    // The model holds pressure losses as fractions and the row shows percent, so 0.02 reads as 2.
    model.updateInputs([](CycleInputs& in) { in.pressureLossHP = 0.02; });
    EXPECT_EQ(row("Cycle", "HP-side pressure loss")->text(), "2");
    enter(row("Cycle", "HP-side pressure loss"), "35");
    // 35 % would be 0.35; it is stored as the upper limit 0.2, and the row then shows the 20 that
    // was really kept. A negative entry ends at 0.
    EXPECT_DOUBLE_EQ(model.inputs().pressureLossHP, 0.2);
    EXPECT_EQ(row("Cycle", "HP-side pressure loss")->text(), "20");
    enter(row("Cycle", "LP-side pressure loss"), "-1");
    EXPECT_EQ(model.inputs().pressureLossLP, 0);
    enter(row("Cycle", "LP-side pressure loss"), "1.5");
    EXPECT_DOUBLE_EQ(model.inputs().pressureLossLP, 0.015);
}

TEST_F(CycleInputsFormTest, ExpanderRowShowsTheCataloguedDefaultUntilAValueIsTyped)
{
    // The rest of the test means something only while the efficiency is absent, because a present
    // value hides the default of the chosen expander.
    ASSERT_FALSE(model.inputs().expanderEfficiency.has_value());
    NumberRow* efficiency = row("Machines", "Expander efficiency");
    struct Case {
        QString expander;
        QString shown;
        QString caption;
    };
    // The default is a figure of its own and not the middle of the typical range: 60-75 has its
    // middle at 67.5, yet the screw expander shows 70.
    const std::vector<Case> cases = {
        {"Screw expander", "70", "Typical 60-75%. Twin-screw; built-in volume ratio about 5"},
        {"Custom (efficiency as entered)", "80", "Typical -. Uses the efficiency you enter"},
        {"Radial inflow turbine", "85",
         "Typical 80-90%. High-speed radial turbine; best for 50 kW and up; needs high-speed generator or gearbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expander.toStdString());
        choose(form.expanderPicker(), c.expander);
        EXPECT_EQ(model.inputs().expanderName, c.expander.toStdString());
        EXPECT_EQ(efficiency->text(), c.shown);
        EXPECT_EQ(form.expanderCaption()->text(), c.caption);
        EXPECT_FALSE(model.inputs().expanderEfficiency.has_value());
    }

    // A name that matches nothing: the custom entry's caption and 80, no selection.
    model.updateInputs([](CycleInputs& in) { in.expanderName = "Steam engine"; });
    // An unmatched name is kept in the model while the picker goes to -1, so no entry appears
    // chosen that the inputs do not contain.
    EXPECT_EQ(form.expanderPicker()->currentIndex(), -1);
    EXPECT_EQ(efficiency->text(), "80");
    EXPECT_EQ(form.expanderCaption()->text(), "Typical -. Uses the efficiency you enter");

    enter(efficiency, "78");
    // Stored as the percentage itself, 78 and not 0.78, unlike the pressure losses. Once present,
    // it outranks the default, so the choice of another expander below leaves it alone.
    EXPECT_EQ(model.inputs().expanderEfficiency, 78.0);
    choose(form.expanderPicker(), "Scroll expander");
    EXPECT_EQ(efficiency->text(), "78");
    EXPECT_EQ(model.inputs().expanderEfficiency, 78.0);
}

TEST_F(CycleInputsFormTest, OptionalDrivetrainFieldsBecomePresentOneByOne)
{
    NumberRow* mechanical = row("Drivetrain and electrical", "Mechanical losses");
    NumberRow* gear = row("Drivetrain and electrical", "Gear efficiency");
    NumberRow* electronics = row("Drivetrain and electrical", "Electronics efficiency");
    EXPECT_EQ(mechanical->text(), "0");
    EXPECT_EQ(gear->text(), "100");
    EXPECT_EQ(electronics->text(), "100");
    EXPECT_EQ(mechanical->unitText(), "kW");
    EXPECT_EQ(gear->unitText(), "%");

    // Each optional is stored by its own row. Committing one must not turn the shown defaults of
    // its neighbours, 0 and 100, into entered values.
    enter(gear, "97");
    EXPECT_EQ(model.inputs().gearEfficiency, 97.0);
    EXPECT_FALSE(model.inputs().mechanicalLoss_kW.has_value());
    EXPECT_FALSE(model.inputs().electronicsEfficiency.has_value());

    // Return without typing leaves an optional absent.
    QTest::keyClick(mechanical->field(), Qt::Key_Return);
    // The field was never marked as modified, so the shown 0 is taken as a default and not as an
    // entry.
    EXPECT_FALSE(model.inputs().mechanicalLoss_kW.has_value());
}

TEST_F(CycleInputsFormTest, VisibilityFollowsLayoutCycleTypeAndCoolingFluid)
{
    NumberRow* effectiveness = row("Cycle", "Recuperator effectiveness");
    choose(form.layoutPicker(), "Simple");
    EXPECT_EQ(model.inputs().layout, CycleLayout::simple);
    EXPECT_FALSE(shown(effectiveness));
    choose(form.layoutPicker(), "Recuperated");
    EXPECT_TRUE(shown(effectiveness));
    EXPECT_EQ(effectiveness->text(), "0.9");
    EXPECT_EQ(effectiveness->unitText(), "");
    choose(form.layoutPicker(), "Recompression");
    EXPECT_TRUE(shown(effectiveness));

    // The cycle type only stores its choice; every row of the section stays.
    for (const QString type : {"Transcritical", "Brayton"}) {
        choose(form.cycleTypePicker(), type);
        // Compares the text of the stored enumeration value with the picker's entry, which ties
        // the two spellings together.
        EXPECT_EQ(QString::fromUtf8(rawValue(model.inputs().cycleType).data()), type);
        for (const QString label : {"Maximum pressure", "Heater approach", "Cooler approach", "HP-side pressure loss",
                                    "LP-side pressure loss"}) {
            EXPECT_TRUE(shown(row("Cycle", label))) << label.toStdString();
        }
    }

    NumberRow* coolCp = row("Cooling", "Specific heat");
    EXPECT_FALSE(shown(coolCp));
    choose(form.coolFluidPicker(), "Constant Cp (as entered)");
    EXPECT_TRUE(shown(coolCp));
    // The stored 4186.8 J/(kg·K) reads as 4.1868 in SI and as 1 Btu/(lb·°F) in US units, so one
    // value checks both conversions.
    EXPECT_EQ(coolCp->text(), "4.1868");
    EXPECT_EQ(coolCp->unitText(), "kJ/(kg·K)");
    form.setUnits(UnitSystem::us);
    EXPECT_EQ(coolCp->text(), "1");
    EXPECT_EQ(coolCp->unitText(), "Btu/(lb·°F)");
    choose(form.coolFluidPicker(), "Ethylene glycol 30%");
    EXPECT_FALSE(shown(coolCp));
    // Hiding the row leaves its value in the model, so it is still there when the constant heat
    // capacity is chosen again.
    EXPECT_EQ(model.inputs().coolFluidCp, 4186.8);
}

TEST_F(CycleInputsFormTest, OnlyReturnInANumberRowCalculates)
{
    choose(form.layoutPicker(), "Simple");
    choose(form.coolFluidPicker(), "Pressurized water");
    choose(form.expanderPicker(), "Axial turbine");
    // keyClicks inserts into whatever text is present, so the field is emptied first to make the
    // project exactly "Plant A".
    form.projectField()->clear();
    QTest::keyClicks(form.projectField(), "Plant A");
    EXPECT_FALSE(model.running());
    // No Return was pressed: the project text reaches the model while it is being typed, unlike a
    // number row, which waits for its commit.
    EXPECT_EQ(model.inputs().project, "Plant A");

    // Created only now, so that it counts the signals of this one run and nothing from the choices
    // above.
    QSignalSpy running(&model, &CycleModel::runningChanged);
    enter(row("Cycle", "Heater approach"), "25");
    EXPECT_EQ(model.inputs().approachHeater, 25);
    EXPECT_TRUE(model.running());
    // A second Return while it runs stores the value and starts nothing more.
    enter(row("Cycle", "Cooler approach"), "12");
    EXPECT_EQ(model.inputs().approachCooler, 12);
    // The second condition covers a run that ended before the wait began, for which no further
    // signal would come.
    ASSERT_TRUE(running.wait(60000) || !model.running());
    EXPECT_FALSE(model.running());
    // One signal for the start and one for the end. A second run begun by the other Return would
    // have added to them.
    EXPECT_EQ(running.count(), 2);
}

TEST_F(CycleInputsFormTest, PendingTypingIsCommittedBeforeACalculationFromElsewhere)
{
    NumberRow* approach = row("Cycle", "Heater approach");
    approach->field()->setText("30");
    approach->field()->setModified(true);
    NumberRow* pressure = row("Cycle", "Maximum pressure");
    pressure->field()->setText("lots");
    // Two fields are left pending without Return, one readable and one not, to show that the bad
    // one does not hold back the good one.
    pressure->field()->setModified(true);
    const double pMax = model.inputs().P_max;

    EXPECT_FALSE(form.commitPendingEdits());
    EXPECT_EQ(model.inputs().approachHeater, 30);
    EXPECT_EQ(model.inputs().P_max, pMax);
    // The refused text gives way to the stored pressure: 3600 psi · 6894.757293168 = 24,821,126
    // Pa, or 248.211 bar.
    EXPECT_EQ(pressure->text(), "248.211");
    EXPECT_FALSE(pressure->message().isEmpty());
    // The first call put the stored number back into the refused field, so nothing unreadable is
    // pending and the second call succeeds.
    EXPECT_TRUE(form.commitPendingEdits());
    // Committing pending edits only stores them; starting the calculation is left to the caller.
    EXPECT_FALSE(model.running());
}

TEST_F(CycleInputsFormTest, ProjectFieldsFollowTheModel)
{
    form.customerField()->clear();
    QTest::keyClicks(form.customerField(), "Brenmoor");
    EXPECT_EQ(model.inputs().customer, "Brenmoor");
    model.updateInputs([](CycleInputs& in) { in.project = "Loaded revision"; });
    // A change made in the model is written back to the fields. The customer typed earlier
    // survives because it had already reached the model.
    EXPECT_EQ(form.projectField()->text(), "Loaded revision");
    EXPECT_EQ(form.customerField()->text(), "Brenmoor");
}

TEST_F(CycleInputsFormTest, FitsTheColumnWidthOfTheCyclePage)
{
    // The page gives the column 370 points; every row must fit without clipping.
    form.resize(370, form.sizeHint().height());
    // The minimum size hint is the narrowest width the layout accepts, so above 370 the column
    // would have to clip or scroll.
    EXPECT_LE(form.minimumSizeHint().width(), 370);
    // Pictures for viewing are written only when this variable names a folder; an ordinary run
    // ends with the width check.
    const QString folder = qEnvironmentVariable("KELVARA_RENDER_DIR");
    if (!folder.isEmpty()) {
        form.show();
        form.grab().save(QDir(folder).filePath("CycleInputsForm-fluid.png"));
        form.heatSource()->burnerButton()->click();
        form.heatSource()->fuelGroup()->setExpanded(true);
        // The burner rows and the opened fuel group change the height the form asks for, so it is
        // resized again before the second picture.
        form.resize(370, form.sizeHint().height());
        form.grab().save(QDir(folder).filePath("CycleInputsForm-burner.png"));
    }
}
