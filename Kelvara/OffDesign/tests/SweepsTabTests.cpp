// The "Sweeps" tab: conversions of the swept values, the picker per plant,
// the range fields, the stepper, and the charts and table drawn in the terms
// of the variable the sweep ran with.
#include "Kelvara/OffDesign/SweepsTab.hpp"

#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"

#include "OffDesign/tests/OffDesignFixtures.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <map>

namespace {

using OffDesignTest::Plant;

// Waits in steps of 5 ms while the Qt event loop runs, which the model needs to deliver its
// results. Returns whether the condition held at the end, so callers can assert on it.
template <class Predicate>
bool waitFor(Predicate done, int ms = 60000)
{
    for (int i = 0; i < ms / 5 && !done(); ++i) QTest::qWait(5);
    return done();
}

// Keyed by plant alone, as the sweeps here use a single shaft. The entries stay in place as the
// map grows, so the references remain valid.
const OffDesignBasis& handMade(Plant plant)
{
    static std::map<Plant, OffDesignBasis> built;
    auto it = built.find(plant);
    if (it == built.end())
        it = built.emplace(plant, OffDesignTest::handMadeBasis(OffDesignTest::cycle(plant), ShaftArrangement::single)).first;
    return it->second;
}

// A model on a hand-made basis whose sweeps return points marked by value;
// points at `failAt` do not converge.
void fakeModel(OffDesignModel& model, Plant plant, std::optional<double> failAt = std::nullopt, bool failAll = false)
{
    OffDesignModel::Solvers solvers;
    solvers.make = [plant](const CycleResults&, const std::optional<CompressorDesign>&,
                           const std::optional<CompressorDesign>&, ShaftArrangement) { return handMade(plant); };
    // Apart from its swept value, each point is the design point. `failAt` is compared exactly, so
    // it must equal a value that the sweep really visits, such as the midpoint of a range with
    // three steps.
    solvers.sweep = [failAt, failAll](const OffDesignBasis& basis, OffDesignVariable, const std::vector<double>& values,
                                      const OffDesignCondition&) {
        std::vector<OffDesignPoint> points;
        for (double v : values) {
            OffDesignPoint p = basis.designPoint;
            p.x = v;
            p.converged = !failAll && !(failAt && *failAt == v);
            if (!p.converged) p.warnings = {"No operating point"};
            points.push_back(p);
        }
        return points;
    };
    model.setSolvers(solvers);
    model.rebuild(OffDesignTest::cycle(plant), std::nullopt);
    // The callers dereference the basis right after this returns, so the build has to be finished
    // by then.
    waitFor([&] { return !model.building(); });
}

class SweepsTabTest : public AppTest {};

} // namespace

// The model keeps temperatures in kelvin and flows as fractions, while the fields show °C, °F or
// percent. Both directions are checked, as a value typed in has to come back as the same number.
TEST_F(SweepsTabTest, Conversions)
{
    using namespace SweepText;
    const auto T = OffDesignVariable::coolingTemperature;
    const auto flow = OffDesignVariable::heatSourceFlow;
    // (80 - 32) / 1.8 + 273.15 = 299.8167 K. A tolerance is used because neither this result nor
    // the expected number is exact.
    EXPECT_NEAR(siValue(T, UnitSystem::us, 80), 299.8166666667, 1e-9);
    EXPECT_DOUBLE_EQ(siValue(T, UnitSystem::si, 25), 298.15);
    EXPECT_DOUBLE_EQ(siValue(flow, UnitSystem::us, 40), 0.4);
    EXPECT_DOUBLE_EQ(displayValue(flow, UnitSystem::si, 1.2), 120);
    EXPECT_NEAR(displayValue(T, UnitSystem::us, 299.8166666667), 80, 1e-9);
    EXPECT_EQ(unit(flow, UnitSystem::us), QStringLiteral("%"));
    EXPECT_EQ(unit(T, UnitSystem::us), QStringLiteral("°F"));

    OffDesignPoint p;
    p.converged = true;
    // The swept value and T1 are the same temperature but differ in digits: the first cell shows
    // one decimal, the T1 cell two.
    p.x = 308.15;
    p.T1 = 308.15;
    p.T3 = 823.15;
    p.W_net = 123456;
    const QStringList si = row(p, T, UnitSystem::si);
    EXPECT_EQ(si[0], QStringLiteral("35.0 °C"));
    EXPECT_EQ(si[1], QStringLiteral("123.5 kW"));
    EXPECT_EQ(si[5], QStringLiteral("35.00 °C"));
    EXPECT_EQ(si[6], QStringLiteral("550.0 °C"));
    // Flow and pressures follow the unit system too.
    p.m = 2.0;
    // 25e6 and 8e6 Pa are 250 and 80 bar, or 3626 and 1160 psia.
    p.P_hi = 25e6;
    p.P_lo = 8e6;
    const QStringList us = row(p, T, UnitSystem::us);
    EXPECT_EQ(row(p, T, UnitSystem::si)[3], QStringLiteral("7200 kg/h"));
    EXPECT_EQ(us[3], QStringLiteral("15873 lb/h"));
    EXPECT_EQ(row(p, T, UnitSystem::si)[4], QStringLiteral("250 / 80 bar"));
    EXPECT_EQ(us[4], QStringLiteral("3626 / 1160 psia"));
    // A point that did not converge keeps its swept value, so its row can still be told apart. Its
    // power is replaced by a dash although W_net still holds a number.
    p.converged = false;
    p.x = 0.4;
    EXPECT_EQ(row(p, flow, UnitSystem::si)[0], QStringLiteral("40.0 %"));
    EXPECT_EQ(row(p, flow, UnitSystem::si)[1], QStringLiteral("\u2014"));
}

TEST_F(SweepsTabTest, PickerRangeAndStepper)
{
    OffDesignModel fired;
    fakeModel(fired, Plant::fired);
    {
        SweepsTab tab(fired, *fired.basis(), UnitSystem::si);
        // A fired plant offers three variables and the recuperated one below four.
        ASSERT_EQ(tab.variablePicker()->count(), 3);
        EXPECT_EQ(tab.variablePicker()->itemText(0), QStringLiteral("Turbine inlet temperature"));
        // On a fired plant this variable goes by the name of the turbine inlet temperature, in the
        // picker as well as in the description. The next tab is built afterwards so that it picks
        // up the choice.
        fired.setSweepVariable(OffDesignVariable::heatSourceTemperature);
    }
    SweepsTab firedTab(fired, *fired.basis(), UnitSystem::si);
    EXPECT_EQ(firedTab.findChild<QLabel*>(QStringLiteral("description"))->text(),
              QStringLiteral("Turbine inlet temperature varies; fuel follows."));

    OffDesignModel model;
    fakeModel(model, Plant::recuperated);
    {
        SweepsTab tab(model, *model.basis(), UnitSystem::us);
        EXPECT_EQ(tab.variablePicker()->count(), 4);
        // Choosing the heat-source flow resets the range to 40 … 120 %.
        const int index = tab.variablePicker()->findData(static_cast<int>(OffDesignVariable::heatSourceFlow));
        tab.variablePicker()->setCurrentIndex(index);
        // Setting the index from code does not send `activated`, which QComboBox reserves for a
        // choice by the user, so the test sends it by hand.
        emit tab.variablePicker()->activated(index);
        // The model holds fractions; the next tab shows the same range as 40 and 120 with the unit
        // %.
        EXPECT_EQ(model.sweepFrom(), 0.4);
        EXPECT_EQ(model.sweepTo(), 1.2);
    }
    {
        SweepsTab tab(model, *model.basis(), UnitSystem::us);
        EXPECT_EQ(tab.fromField()->text(), QStringLiteral("40"));
        EXPECT_EQ(tab.toField()->text(), QStringLiteral("120"));
        EXPECT_EQ(tab.findChild<QLabel*>(QStringLiteral("sweepUnit"))->text(), QStringLiteral("%"));
        // Values outside the range are pulled to the nearest limit, 99 to 15 and 1 to 3, and the
        // model receives the limited number.
        tab.stepper()->setValue(99);
        EXPECT_EQ(model.sweepSteps(), 15);
        tab.stepper()->setValue(1);
        EXPECT_EQ(model.sweepSteps(), 3);
        EXPECT_EQ(tab.stepper()->text(), QStringLiteral("3 points"));
    }
    model.setSweepVariable(OffDesignVariable::coolingTemperature);
    SweepsTab tab(model, *model.basis(), UnitSystem::us);
    tab.fromField()->field()->setText(QStringLiteral("80"));
    // setText clears the modified flag of a QLineEdit, so it is set again to make the text count
    // as typed by the user before the commit.
    tab.fromField()->field()->setModified(true);
    ASSERT_TRUE(tab.fromField()->commit());
    EXPECT_NEAR(model.sweepFrom(), 299.8166666667, 1e-9);
}

// The results must keep the variable they were computed with. If the tab used the current choice
// instead, 300.15 K would be shown as a percentage of flow.
TEST_F(SweepsTabTest, PointsShownByTheVariableTheyRanWith)
{
    OffDesignModel model;
    fakeModel(model, Plant::recuperated, 306.15);
    // Three steps from 300.15 to 312.15 K give 27, 33 and 39 °C. The middle one, 306.15 K, is the
    // point set to fail.
    model.setSweepFrom(300.15);
    model.setSweepTo(312.15);
    model.setSweepSteps(3);
    model.runSweep();
    ASSERT_TRUE(waitFor([&] { return !model.sweepRunning(); }));
    // Chosen since: the range follows the flow, the points stay temperatures.
    model.setSweepVariable(OffDesignVariable::heatSourceFlow);
    SweepsTab tab(model, *model.basis(), UnitSystem::si);
    ASSERT_TRUE(tab.powerChart() && tab.efficiencyChart());
    auto* x = qobject_cast<QValueAxis*>(tab.powerChart()->axes(Qt::Horizontal).front());
    EXPECT_EQ(x->titleText(), QStringLiteral("Cooling / ambient temperature, °C"));
    // The axis may reach beyond the points, for instance to round numbers, but it has to include
    // the first and the last.
    EXPECT_LE(x->min(), 27.0);
    EXPECT_GE(x->max(), 39.0);
    QStringList cells;
    for (QLabel* label : tab.findChildren<QLabel*>()) cells << label->text();
    EXPECT_TRUE(cells.contains(QStringLiteral("27.0 °C")));
    EXPECT_TRUE(cells.contains(QStringLiteral("33.0 °C"))); // the failed point keeps its row
    EXPECT_TRUE(cells.contains(QStringLiteral("No operating point")));

    // With no converged point there is nothing to draw, so the chart is missing, but the tab
    // itself must still be built and keep its description.
    OffDesignModel failing;
    fakeModel(failing, Plant::recuperated, std::nullopt, true);
    failing.runSweep();
    ASSERT_TRUE(waitFor([&] { return !failing.sweepRunning(); }));
    SweepsTab none(failing, *failing.basis(), UnitSystem::si);
    EXPECT_FALSE(none.powerChart());
    ASSERT_TRUE(none.findChild<QLabel*>(QStringLiteral("description")));
}
