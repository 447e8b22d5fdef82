// The expander input form: the kind's geometry group and the rows that
// depend on the speed mode, values kept while hidden, unit conversions both
// ways, the steppers' bounds, the duty button and its help text, the Design
// button while a design runs, and typed text that is not a number.
#include "Kelvara/Expander/ExpanderInputForm.hpp"

#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"

#include "Kelvara/Cycle/tests/CycleModelTestSupport.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <future>

namespace {

// Its helpers work the widgets the way a user does, so the tests pass through the form's own
// signal handling on the way to the model.
class ExpanderInputFormTest : public AppTest {
protected:
    // Replaces the whole text of a row. Pressing Return also starts a design, so tests that only
    // want the value stored pass false, which calls commit directly.
    static void type(NumberRow* row, const QString& text, bool pressReturn = true)
    {
        QLineEdit* field = row->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        if (pressReturn) QTest::keyClick(field, Qt::Key_Return);
        else row->commit();
    }
    // Setting the index from code does not make QComboBox emit activated, which is reserved for a
    // user's choice. The helper emits it so that the form sees a choice.
    static void choose(QComboBox* picker, int index)
    {
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }
    // isVisible would be false for all rows of a form that was never shown, as in most of these
    // tests. isHidden tells only whether the widget itself was hidden.
    static bool shown(const QWidget* w) { return !w->isHidden(); }
};

} // namespace

TEST_F(ExpanderInputFormTest, GeometryGroupFollowsTheKindAndHiddenValuesStay)
{
    TurbineModel model;
    CycleModel cycle;
    ExpanderInputForm form(model, cycle, UnitSystem::si);
    const QStringList titles{ExpanderInputForm::radialInflowTitle, ExpanderInputForm::axialTitle,
                             ExpanderInputForm::radialOutflowTitle, ExpanderInputForm::bucketTitle};
    for (int k = 0; k < 4; ++k) {
        choose(form.kindPicker(), k);
        // The picker lists the kinds in the order of allTurbineKinds, so its index also selects
        // the expected kind.
        const TurbineKind kind = allTurbineKinds[static_cast<std::size_t>(k)];
        EXPECT_EQ(model.inputs().kind, kind);
        EXPECT_EQ(form.kindSummary()->text(), QString::fromUtf8(summary(kind).data()));
        // Checks all four groups for each kind: one is shown and the three others are hidden.
        for (const QString& title : titles)
            EXPECT_EQ(shown(form.section(title)), title == ExpanderInputForm::geometryTitle(kind)) << title.toStdString();
    }
    // Rows are looked up within a section, and a label that the section lacks gives null.
    EXPECT_TRUE(form.row(ExpanderInputForm::radialOutflowTitle, "Radius growth per stage"));
    EXPECT_FALSE(form.row(ExpanderInputForm::axialTitle, "Radius growth per stage"));

    choose(form.kindPicker(), 0);
    // The value is typed in the radial inflow group, which the next choice hides. The model must
    // keep it, and the row must show it again on return.
    type(form.row(ExpanderInputForm::radialInflowTitle, "Velocity ratio U/c₀"), "0.65", false);
    choose(form.kindPicker(), 1);
    EXPECT_DOUBLE_EQ(model.inputs().velocityRatio, 0.65);
    choose(form.kindPicker(), 0);
    EXPECT_EQ(form.row(ExpanderInputForm::radialInflowTitle, "Velocity ratio U/c₀")->text(), "0.65");
}

TEST_F(ExpanderInputFormTest, SpeedModeDecidesTheSpeedRowTheToggleAndTheInnerRadius)
{
    TurbineModel model;
    CycleModel cycle;
    ExpanderInputForm form(model, cycle, UnitSystem::si);
    choose(form.kindPicker(), 2);  // radial outflow
    NumberRow* speed = form.row(ExpanderInputForm::speedTitle, "Speed");
    NumberRow* inner = form.row(ExpanderInputForm::radialOutflowTitle, "Inner radius");
    // Both pointers are used in the loop below, and a label that is not found would give null.
    ASSERT_TRUE(speed && inner);
    struct Case {
        int mode;
        bool hold;
        bool speedRow, toggle, innerRow;
    };
    // Mode 0 hides the speed row and offers the toggle; the inner radius then follows the toggle.
    // In mode 1 the speed row is shown and both others are hidden, even with the toggle still on,
    // as the third case has it.
    for (const Case c : {Case{0, false, false, true, false}, Case{0, true, false, true, true},
                         Case{1, true, true, false, false}, Case{1, false, true, false, false}}) {
        choose(form.speedPicker(), c.mode);
        form.holdInnerRadius()->setChecked(c.hold);
        // The toggle's state reaches the model even in mode 1, where the toggle itself is hidden.
        EXPECT_EQ(model.inputs().rotFixInnerRadius, c.hold);
        EXPECT_EQ(shown(speed), c.speedRow) << c.mode << c.hold;
        EXPECT_EQ(shown(form.holdInnerRadius()), c.toggle) << c.mode << c.hold;
        EXPECT_EQ(shown(inner), c.innerRow) << c.mode << c.hold;
    }
}

TEST_F(ExpanderInputFormTest, TypedValuesAreStoredInSIAndShownInTheUnitsOfThePage)
{
    TurbineModel model;
    CycleModel cycle;
    ExpanderInputForm form(model, cycle, UnitSystem::si);
    const QString duty = ExpanderInputForm::dutyTitle;
    struct Case {
        UnitSystem units;
        QString section;
        QString label;
        QString typed;
        // A pointer to member, so that one loop can check a different input field in each case.
        double TurbineInputs::*field;
        double stored;
    };
    // Worked values: 500 °F is (500 − 32) / 1.8 + 273.15 = 533.15 K, and 500 °C is 773.15 K. 3600
    // kg/h is 1 kg/s, while 3600 lb/h is 1 lb/s, or 0.45359237 kg/s.
    const Case cases[] = {
        {UnitSystem::us, duty, "Inlet temperature", "500", &TurbineInputs::T01, 533.15},
        {UnitSystem::si, duty, "Inlet temperature", "500", &TurbineInputs::T01, 773.15},
        {UnitSystem::si, duty, "Inlet pressure", "200", &TurbineInputs::p01, 2e7},
        {UnitSystem::si, duty, "CO₂ flow", "3600", &TurbineInputs::massFlow, 1.0},
        {UnitSystem::us, duty, "CO₂ flow", "3600", &TurbineInputs::massFlow, 0.45359237},
        {UnitSystem::si, ExpanderInputForm::radialInflowTitle, "Tip clearance", "0.3", &TurbineInputs::tipClearance, 0.0003},
        // Never converted.
        {UnitSystem::us, ExpanderInputForm::speedTitle, "Speed limit", "90000", &TurbineInputs::maxRPM, 90000},
        {UnitSystem::us, ExpanderInputForm::radialInflowTitle, "Nozzle exit angle", "72", &TurbineInputs::nozzleExitAngle, 72},
    };
    for (const Case& c : cases) {
        // The units must be set before typing, since the typed number is read in the unit the row
        // shows at that moment.
        form.setUnits(c.units);
        type(form.row(c.section, c.label), c.typed, false);
        // The tolerance is relative because the stored values run from 0.0003 to 2e7.
        EXPECT_NEAR(model.inputs().*c.field, c.stored, 1e-9 * c.stored) << c.label.toStdString();
        // After the value is stored, the row's text must give back the typed number at six digits,
        // so the conversion has to work in both directions.
        EXPECT_EQ(form.row(c.section, c.label)->text(), NumberRow::formatNumber(c.typed.toDouble(), 6))
            << c.label.toStdString();
    }
    // The stored 200 bar reads in psia once the page shows US customary.
    form.setUnits(UnitSystem::si);
    type(form.row(duty, "Inlet pressure"), "200", false);
    form.setUnits(UnitSystem::us);
    EXPECT_EQ(form.row(duty, "Inlet pressure")->unitText(), "psia");
    EXPECT_EQ(form.row(duty, "Inlet pressure")->text(), NumberRow::formatNumber(2e7 / 6894.757293168, 6));
    // Showing 2900.75 psia must not write the rounded number back; the model still holds exactly
    // 2e7 Pa.
    EXPECT_DOUBLE_EQ(model.inputs().p01, 2e7);

    // Text that is not a number keeps the stored value and says so.
    NumberRow* pressure = form.row(duty, "Exit pressure");
    const double before = model.inputs().pExit;
    type(pressure, "abc", false);
    EXPECT_DOUBLE_EQ(model.inputs().pExit, before);
    EXPECT_TRUE(pressure->message().contains("is not a number")) << pressure->message().toStdString();
}

TEST_F(ExpanderInputFormTest, TypedValuesAreHeldWithinTheDesignersRanges)
{
    TurbineModel model;
    TurbineInputs axial;
    axial.kind = TurbineKind::axial;
    // Set before the form is built, so the form has to start from the axial kind that the model
    // already holds.
    model.setInputs(axial);
    CycleModel cycle;
    ExpanderInputForm form(model, cycle, UnitSystem::si);
    const QString stages = ExpanderInputForm::axialTitle;
    const struct {
        QString section;
        QString label;
        QString typed;
        double TurbineInputs::*field;
        double stored;
    } cases[] = {
        {ExpanderInputForm::dutyTitle, "CO₂ flow", "-5", &TurbineInputs::massFlow, 0.001},
        {ExpanderInputForm::speedTitle, "Speed limit", "0", &TurbineInputs::maxRPM, 1},
        {stages, "Flow coefficient cm/U", "0.0000001", &TurbineInputs::flowCoefficient, 0.05},
        {stages, "Flow coefficient cm/U", "5", &TurbineInputs::flowCoefficient, 2},
        {stages, "Aspect ratio h/c", "0", &TurbineInputs::aspectRatio, 0.1},
        {stages, "Zweifel coefficient", "9", &TurbineInputs::zweifel, 2},
        {stages, "Tip clearance", "-0.5", &TurbineInputs::tipClearance, 0},
        {ExpanderInputForm::materialTitle, "Safety factor", "0", &TurbineInputs::safetyFactor, 1},
        {ExpanderInputForm::materialTitle, "Loss multiplier", "-1", &TurbineInputs::lossMultiplier, 0},
    };
    for (const auto& c : cases) {
        // Committed without Return, so no design is started for these extreme inputs.
        type(form.row(c.section, c.label), c.typed, false);
        EXPECT_DOUBLE_EQ(model.inputs().*c.field, c.stored) << c.label.toStdString() << " " << c.typed.toStdString();
    }
}

TEST_F(ExpanderInputFormTest, SteppersStayWithinTheirBounds)
{
    TurbineModel model;
    CycleModel cycle;
    ExpanderInputForm form(model, cycle, UnitSystem::si);
    CountStepper* vanes = form.vaneStepper();
    EXPECT_EQ(vanes->text(), "Nozzle vanes: 17");
    // More clicks than the range allows: 17 + 40 would be 57 at one vane per click, but the count
    // must stop at 41. A disabled button ignores click(), so the extra ones do nothing.
    for (int i = 0; i < 40; ++i) vanes->upButton()->click();
    EXPECT_EQ(model.inputs().nozzleVaneCount, 41);
    EXPECT_FALSE(vanes->upButton()->isEnabled());
    // The same at the lower end, where 60 clicks from 41 would go below zero without the bound at
    // 7.
    for (int i = 0; i < 60; ++i) vanes->downButton()->click();
    EXPECT_EQ(model.inputs().nozzleVaneCount, 7);
    EXPECT_EQ(vanes->text(), "Nozzle vanes: 7");
    // Clicks the axial stepper without choosing that kind first; click() works on a hidden button
    // too.
    CountStepper* stages = form.stageStepper(TurbineKind::axial);
    for (int i = 0; i < 20; ++i) stages->downButton()->click();
    EXPECT_EQ(model.inputs().stages, 1);
    for (int i = 0; i < 20; ++i) stages->upButton()->click();
    EXPECT_EQ(model.inputs().stages, 12);
    // Both stage steppers edit the one field.
    EXPECT_EQ(form.stageStepper(TurbineKind::radialOutflow)->text(), "Stages: 12");
}

TEST_F(ExpanderInputFormTest, DutyButtonNeedsACycleAndDesignsItsDuty)
{
    TurbineModel model;
    CycleModel cycle;
    ExpanderInputForm form(model, cycle, UnitSystem::si);
    EXPECT_FALSE(form.dutyButton()->isEnabled());
    EXPECT_EQ(form.dutyButton()->toolTip(), "Solve a cycle on the Brayton Cycle page first");
    // The form must follow the cycle model by itself: the button is enabled as soon as results
    // arrive, with no call to the form.
    cycle.setResults(solvedExample());
    EXPECT_TRUE(form.dutyButton()->isEnabled());
    EXPECT_EQ(form.dutyButton()->toolTip(), "Expander inlet (state 3), exit pressure and CO₂ flow");
    // One click both copies the duty into the inputs and starts the design, so running is already
    // true on return.
    form.dutyButton()->click();
    EXPECT_TRUE(model.dutyFromCycle());
    EXPECT_TRUE(model.running());
    EXPECT_DOUBLE_EQ(model.inputs().massFlow, solvedExample().m_co2);
    // Runs the event loop for up to 6000 · 5 ms = 30 s, so that the design ends before the model
    // is destroyed.
    for (int i = 0; i < 6000 && model.running(); ++i) QTest::qWait(5);
}

TEST_F(ExpanderInputFormTest, ReturnStoresThenDesignsAndTheButtonWaitsForTheRun)
{
    TurbineModel model;
    CycleModel cycle;
    // Holds the designer until the test releases it. Without this the run could end before the
    // button's waiting state is checked.
    std::promise<void> release;
    // Shared, because a plain future cannot be copied and the designer lambda has to be copyable
    // to be stored.
    std::shared_future<void> released = release.get_future().share();
    model.setDesigner([released](const TurbineInputs& in) {
        released.wait();
        // The inputs alone are enough here, as the test asks only which inputs the run received.
        TurbineDesign d;
        d.inputs = in;
        return d;
    });
    ExpanderInputForm form(model, cycle, UnitSystem::si);
    form.show();
    type(form.row(ExpanderInputForm::dutyTitle, "CO₂ flow"), "7200", true);
    // 7200 kg/h is 2 kg/s. The design's inputs must show the same 2.0 below, which proves that
    // Return stored the value before the run took its inputs.
    EXPECT_DOUBLE_EQ(model.inputs().massFlow, 2.0);
    EXPECT_TRUE(model.running());
    EXPECT_EQ(form.designButton()->text(), "Designing…");
    EXPECT_FALSE(form.designButton()->isEnabled());
    // From here the designer can return. The loop then lets the event loop deliver the result to
    // the model and the form.
    release.set_value();
    for (int i = 0; i < 6000 && model.running(); ++i) QTest::qWait(5);
    ASSERT_TRUE(model.design());
    EXPECT_DOUBLE_EQ(model.design()->inputs.massFlow, 2.0);
    EXPECT_EQ(form.designButton()->text(), "Design");
    EXPECT_TRUE(form.designButton()->isEnabled());
}
