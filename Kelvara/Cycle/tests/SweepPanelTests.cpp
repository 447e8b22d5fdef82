// The sweep panel: range reset on a new variable, unit conversion of the
// range fields, the stepper's bounds, the run button's state and the charts
// that follow the model's points.
#include "Kelvara/Cycle/SweepPanel.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QValueAxis>
#include <QXYSeries>

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with a fresh model. The
// panels are locals of the test bodies and are destroyed before the model they refer to.
class SweepPanelTest : public AppTest {
protected:
    CycleModel model;

    static QString xTitle(QChart* chart) { return chart->axes(Qt::Horizontal).first()->titleText(); }
    // The cast is unchecked: the chart must hold at least one series, and the first must be a
    // line, spline or scatter series.
    static QList<QPointF> plotted(QChart* chart)
    {
        return static_cast<QXYSeries*>(chart->series().first())->points();
    }
    // setText() does not emit editingFinished, so it is emitted by hand, as Enter or a loss of
    // focus would do.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        emit field->editingFinished();
    }
    // Uses the enum value as the picker index, so the entries must stand in enum order.
    // setCurrentIndex() does not emit activated, which Qt reserves for a user's choice, so it is
    // emitted here. That also lets a test choose the current entry again, where setCurrentIndex()
    // alone would do nothing.
    void choose(SweepPanel& panel, SweepVariable variable)
    {
        const int index = static_cast<int>(variable);
        panel.variablePicker()->setCurrentIndex(index);
        emit panel.variablePicker()->activated(index);
    }
};

} // namespace

TEST_F(SweepPanelTest, ShowsTheModelsRangeUntilAnotherVariableIsChosen)
{
    // These inputs set the reset ranges expected below: 600 K leads to 540 to 660 K, and 303.15 K
    // to 293.15 to 318.15 K.
    model.updateInputs([](CycleInputs& inputs) {
        inputs.T_hot_in = 600;
        inputs.T_cool_in = 303.15;
    });
    SweepPanel panel(model, UnitSystem::si);
    // First shown: the model's own range, not a reset one.
    EXPECT_EQ(panel.variablePicker()->currentText(), "Heat-source temperature");
    EXPECT_EQ(panel.fromField()->text(), "260");
    EXPECT_EQ(panel.toField()->text(), "370");
    EXPECT_EQ(panel.fromUnit()->text(), "°C");

    struct Case {
        SweepVariable variable;
        double from, to;
        QString fromText, toText, unit;
    };
    // The model holds K and Pa while the fields show °C and bar, so 15e6 Pa reads 150 and 540 K
    // reads 266.85. The last case returns to the first variable and finds a reset range, not the
    // 260 to 370 shown at the start.
    const Case cases[] = {
        {SweepVariable::coolingTemperature, 293.15, 318.15, "20", "45", "°C"},
        {SweepVariable::maxPressure, 15e6, 30e6, "150", "300", "bar"},
        {SweepVariable::heatSourceTemperature, 540, 660, "266.85", "386.85", "°C"},
    };
    for (const Case& c : cases) {
        choose(panel, c.variable);
        EXPECT_EQ(model.sweepVariable(), c.variable);
        EXPECT_DOUBLE_EQ(model.sweepFrom(), c.from);
        EXPECT_DOUBLE_EQ(model.sweepTo(), c.to);
        EXPECT_EQ(panel.fromField()->text(), c.fromText);
        EXPECT_EQ(panel.toField()->text(), c.toText);
        EXPECT_EQ(panel.toUnit()->text(), c.unit);
    }

    // Choosing the entry already chosen keeps an edited range.
    model.setSweepFrom(500);
    choose(panel, SweepVariable::heatSourceTemperature);
    EXPECT_EQ(model.sweepFrom(), 500);
}

TEST_F(SweepPanelTest, RangeFieldsConvertUnitsAndKeepTheStoredValueOnBadText)
{
    // The fields follow the user's locale, here with a grouping comma.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SweepPanel panel(model, UnitSystem::us);
    choose(panel, SweepVariable::maxPressure);
    EXPECT_EQ(panel.fromField()->text(), "2,175.57");  // 15 MPa in psia, six digits
    EXPECT_EQ(panel.toField()->text(), "4,351.13");
    EXPECT_EQ(panel.fromUnit()->text(), "psia");

    // Typed without the grouping comma, which is accepted. 4000 psia is stored as about 27.579
    // MPa.
    type(panel.toField(), "4000");
    EXPECT_NEAR(model.sweepTo(), 4000 * 6894.757293168, 1e-6);
    // Text that is not a number leaves the stored bound alone, and the field is written again from
    // it, now with the comma.
    type(panel.toField(), "a lot");
    EXPECT_NEAR(model.sweepTo(), 4000 * 6894.757293168, 1e-6);
    EXPECT_EQ(panel.toField()->text(), "4,000");

    // "From" above "To" is taken as it stands.
    type(panel.fromField(), "5000");
    // 5000 psia against 4000 psia: the bounds are neither swapped nor limited.
    EXPECT_GT(model.sweepFrom(), model.sweepTo());

    // Switching the units changes the text, not the stored bounds.
    const double stored = model.sweepTo();
    panel.setUnits(UnitSystem::si);
    // The 27.579 MPa stored above is 275.79 bar. The comparison of the bound below is exact, so a
    // round trip through the rounded field text would fail it.
    EXPECT_EQ(panel.toField()->text(), "275.79");
    EXPECT_EQ(panel.toUnit()->text(), "bar");
    EXPECT_EQ(model.sweepTo(), stored);

    choose(panel, SweepVariable::coolingTemperature);
    type(panel.fromField(), "25");
    EXPECT_NEAR(model.sweepFrom(), 298.15, 1e-9);
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow. The checks above are all EXPECT, so a failed one still reaches this line.
    QLocale::setDefault(QLocale::c());
}

TEST_F(SweepPanelTest, StepperStaysBetweenTwoAndFifteen)
{
    SweepPanel panel(model, UnitSystem::si);
    EXPECT_EQ(panel.stepsStepper()->value(), 6);
    EXPECT_EQ(panel.stepsStepper()->text(), "Points: 6");
    // Out-of-range values are brought to the nearest bound before they reach the model: 40 gives
    // 15 and 0 gives 2. Further down the link is tested the other way, from model to stepper.
    panel.stepsStepper()->setValue(40);
    EXPECT_EQ(model.sweepSteps(), 15);
    panel.stepsStepper()->setValue(0);
    EXPECT_EQ(model.sweepSteps(), 2);
    model.setSweepSteps(9);
    EXPECT_EQ(panel.stepsStepper()->value(), 9);
}

TEST_F(SweepPanelTest, RunButtonProgressAndChartsFollowTheSweep)
{
    SweepPanel panel(model, UnitSystem::si);
    EXPECT_TRUE(panel.charts()->isHidden());
    EXPECT_TRUE(panel.progressBar()->isHidden());
    EXPECT_TRUE(panel.runButton()->isEnabled());
    EXPECT_EQ(panel.runButton()->text(), "Run sweep");

    // A cycle calculation disables the button too.
    model.calculate();
    EXPECT_FALSE(panel.runButton()->isEnabled());
    // The waiting loops process events so that the end of the work can reach the panel, and give
    // up after 120 seconds so that a stuck calculation fails the test instead of blocking it.
    QElapsedTimer timer;
    timer.start();
    while (model.running() && timer.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(panel.runButton()->isEnabled());

    choose(panel, SweepVariable::maxPressure);
    model.setSweepFrom(5e6);  // below the critical pressure: no cycle
    model.setSweepTo(20e6);
    // With two points the sweep tries just the ends, 5 and 20 MPa. The lower one gives no cycle,
    // which is why a single point is expected later.
    model.setSweepSteps(2);
    panel.runButton()->click();
    // Checked before any event is processed, so the click itself must have put the panel into its
    // running state.
    EXPECT_EQ(panel.runButton()->text(), "Running…");
    EXPECT_FALSE(panel.runButton()->isEnabled());
    EXPECT_FALSE(panel.progressBar()->isHidden());
    timer.restart();
    while (model.sweepRunning() && timer.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Ends the test if the sweep is empty, since front() on an empty vector is undefined.
    ASSERT_EQ(model.sweep().size(), 1u);
    EXPECT_EQ(panel.runButton()->text(), "Run sweep");
    EXPECT_TRUE(panel.progressBar()->isHidden());
    EXPECT_FALSE(panel.charts()->isHidden());

    const SweepPoint point = model.sweep().front();
    ASSERT_EQ(plotted(panel.powerChart()).size(), 1);
    // 20e6 Pa is 200 bar. The powers are plotted in kW from W, and the efficiency in percent from
    // a fraction.
    EXPECT_DOUBLE_EQ(plotted(panel.powerChart()).first().x(), 200.0);  // bar
    EXPECT_DOUBLE_EQ(plotted(panel.powerChart()).first().y(), point.W_net / 1000);
    EXPECT_DOUBLE_EQ(plotted(panel.efficiencyChart()).first().y(), 100 * point.efficiency);
    EXPECT_EQ(xTitle(panel.powerChart()), "Maximum pressure (bar)");
    EXPECT_EQ(panel.powerChart()->axes(Qt::Vertical).first()->titleText(), "Net power (kW)");
    EXPECT_EQ(panel.efficiencyChart()->axes(Qt::Vertical).first()->titleText(), "Cycle efficiency (%)");

    // The charts convert the points they already have, with no new sweep: 20 MPa moves from x =
    // 200 to about 2900.75.
    panel.setUnits(UnitSystem::us);
    EXPECT_EQ(xTitle(panel.efficiencyChart()), "Maximum pressure (psia)");
    EXPECT_NEAR(plotted(panel.efficiencyChart()).first().x(), 20e6 / 6894.757293168, 1e-9);

    // Another variable: the old points go, with their charts.
    choose(panel, SweepVariable::coolingTemperature);
    EXPECT_TRUE(model.sweep().empty());
    EXPECT_TRUE(panel.charts()->isHidden());
}
