// The exchanger settings form: kinds offered per duty, groups per
// construction, rows in display units with their floors, tube-pass
// rounding, the Design and Reset buttons and Return designing.
#include "Kelvara/Exchangers/HXSettingsForm.hpp"

#include "HeatExchangers/tests/HXFixtures.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Works the settings form as a user would and checks what reaches the HeatExchangerModel. A typed
// value goes from a NumberRow through its commit into the model's settings in SI units, held to
// its range on the way, and the rows and buttons then follow the model's state. The form tests
// load a cycle, take its duties, wait, and select a role before they build the form. That order
// matters because taking duties fills in the recommended settings and may move the selection.
class HXSettingsFormTest : public AppTest {
protected:
    static void waitIdle(const HeatExchangerModel& model)
    {
        // The event loop has to run for a background design to be delivered. The loop is bounded,
        // so a stuck run ends the wait and not the test program.
        for (int i = 0; i < 60000 && (model.running() || model.iterating()); ++i) QTest::qWait(5);
    }
    static void type(NumberRow* row, const QString& text)
    {
        // A fatal check in a helper only leaves the helper: a missing row is recorded and not
        // dereferenced, while the calling test goes on.
        ASSERT_NE(row, nullptr);
        row->field()->setText(text);
        // QLineEdit::setText clears the modified flag, so it has to be raised again after the text
        // is set and before the commit.
        row->field()->setModified(true);  // as typing does
        row->commit();
    }
};

TEST(HXSettingsFormRules, KindsPassesAndButtonText)
{
    // A burner duty leaves a single choice. The recuperator has four kinds, and the air cooler has
    // five with the finned tubes last.
    EXPECT_EQ(HXSettingsForm::allowedKinds(HXFixtures::duty(HXFixtures::fired(), HXRole::heater)),
              std::vector<HXKind>{HXKind::firedHeater});
    EXPECT_EQ(HXSettingsForm::allowedKinds(HXFixtures::duty(HXFixtures::recuperated(), HXRole::recuperator)).size(), 4u);
    const auto air = HXSettingsForm::allowedKinds(HXFixtures::duty(HXFixtures::airCooled(), HXRole::cooler));
    ASSERT_EQ(air.size(), 5u);
    EXPECT_EQ(air.back(), HXKind::finnedTube);
    // Halves round up and the result is held between 0 and 8: 2.5 gives 3, 0.4 gives 0 and 12
    // gives 8. NaN counts as 0. A value such as 1e300 must be limited before it becomes an int,
    // since that conversion is undefined outside the int range.
    const std::pair<double, int> passes[] = {{2.5, 3}, {0.4, 0}, {12, 8}, {-1, 0}, {1, 1}, {std::nan(""), 0}, {1e300, 8}};
    for (const auto& [typed, stored] : passes) EXPECT_EQ(HXSettingsForm::tubePasses(typed), stored) << typed;
    EXPECT_EQ(HXSettingsForm::designText(HXRole::htRecuperator, false), "Design ht recuperator");
    EXPECT_EQ(HXSettingsForm::designText(HXRole::htRecuperator, true), "Designing…");
}

TEST_F(HXSettingsFormTest, RowsInDisplayUnitsAndFloors)
{
    HeatExchangerModel model;
    CycleModel cycle;
    cycle.setResults(HXFixtures::recuperated());
    model.takeDuties(cycle.results());
    waitIdle(model);
    model.setSelected(HXRole::recuperator);
    HXSettingsForm form(model, cycle);
    EXPECT_EQ(form.groupTitles(), (QStringList{"Recuperator: construction", "Pressure-drop allowance (sets the size)", "Geometry"}));
    // row() returns null for a label the form does not carry, and a duty between two CO₂ streams
    // has no gas side.
    EXPECT_EQ(form.row("Gas stream"), nullptr);
    ASSERT_NE(form.row("Zigzag half-angle"), nullptr);
    EXPECT_EQ(form.row("Channel diameter")->text(), "2");
    EXPECT_EQ(form.row("Liquid stream")->text(), "0.7");
    EXPECT_EQ(form.row("Liquid stream")->unitText(), "bar");
    // The settings stay in SI and only the display changes: 2 mm / 25.4 = 0.0787402 in, and 0.7
    // bar = 70000 Pa / 6894.757 = 10.1526 psi.
    form.setUnits(UnitSystem::us);
    EXPECT_EQ(form.row("Channel diameter")->text(), "0.0787402");
    EXPECT_EQ(form.row("Liquid stream")->text(), "10.1526");
    EXPECT_EQ(form.row("Liquid stream")->unitText(), "psi"); // a drop: psi, never psia
    // Back to SI so that the numbers typed below are read as millimetres, bar and percent.
    form.setUnits(UnitSystem::si);

    // The row is in percent and the setting is a fraction. Zero is lifted to the floor of 0.05 %,
    // stored as 0.0005, and the row must then show the held value and not the one typed.
    type(form.row("CO₂ streams"), "0");
    EXPECT_DOUBLE_EQ(model.settings().at(HXRole::recuperator).co2DPFraction, 0.0005);
    EXPECT_EQ(form.row("CO₂ streams")->text(), "0.05");
    type(form.row("Channel diameter"), "1.5");
    EXPECT_DOUBLE_EQ(model.settings().at(HXRole::recuperator).channelDiameter, 0.0015);
    // Values outside the designer's ranges are held at the form's floors and ceilings.
    const struct {
        const char* row;
        const char* typed;
        // A pointer to member lets one loop read a different setting for each case. The stored
        // values are in SI: −1 bar is held at 100 Pa, and 120 % at a fraction of 0.5.
        double HXSettings::*field;
        double stored;
    } held[] = {
        {"Design pressure", "0", &HXSettings::designPressureFactor, 1},
        {"Design pressure", "-1", &HXSettings::designPressureFactor, 1},
        {"CO₂ streams", "120", &HXSettings::co2DPFraction, 0.5},
        {"Liquid stream", "-1", &HXSettings::liquidDP, 100},
    };
    for (const auto& h : held) {
        // The row is looked up by label for each entry, because a pointer kept from an earlier
        // step may belong to a row the form has since rebuilt.
        type(form.row(h.row), h.typed);
        EXPECT_DOUBLE_EQ(model.settings().at(HXRole::recuperator).*h.field, h.stored) << h.row << " " << h.typed;
    }

    // Straight channels: no angle row, the stored angle kept.
    HXSettings s = model.settingsFor(HXRole::recuperator);
    s.kind = HXKind::pcheStraight;
    model.setSettings(HXRole::recuperator, s);
    EXPECT_EQ(form.row("Zigzag half-angle"), nullptr);
    // Hiding the row must not reset its value, so that going back to the zigzag kind finds the old
    // angle.
    EXPECT_EQ(model.settings().at(HXRole::recuperator).zigzagAngle, 32.5);

    // Tube passes and baffle spacing have rows only for this kind, so the switch must come before
    // they are typed.
    s.kind = HXKind::shellTube;
    model.setSettings(HXRole::recuperator, s);
    type(form.row("Tube passes"), "2.5");
    EXPECT_EQ(model.settings().at(HXRole::recuperator).tubePasses, 3);

    // Return stores and designs.
    form.row("Baffle spacing / Ds")->field()->setText("0.4");
    form.row("Baffle spacing / Ds")->field()->setModified(true);
    // No commit is called here: the key press alone has to store the value and start the design.
    QTest::keyClick(form.row("Baffle spacing / Ds")->field(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(model.settings().at(HXRole::recuperator).baffleSpacingRatio, 0.4);
    // Read before the event loop turns again, while the run cannot yet have been delivered.
    EXPECT_TRUE(model.running());
    EXPECT_EQ(form.designButton()->text(), "Designing…");
    EXPECT_FALSE(form.designButton()->isEnabled());
    waitIdle(model);
    // Designed with the stored settings: a shell-and-tube design, or its error.
    if (model.designs().contains(HXRole::recuperator))
        EXPECT_EQ(model.designs().at(HXRole::recuperator).settings.kind, HXKind::shellTube);
    else
        EXPECT_TRUE(model.errors().contains(HXRole::recuperator));
}

TEST_F(HXSettingsFormTest, FiredHeaterAndAirCoolerGroups)
{
    HeatExchangerModel model;
    CycleModel cycle;
    cycle.setResults(HXFixtures::fired());
    model.takeDuties(cycle.results());
    waitIdle(model);
    model.setSelected(HXRole::heater);
    HXSettingsForm form(model, cycle);
    // A fired heater has no pressure-drop group; its radiant and convection sections take that
    // place.
    EXPECT_EQ(form.groupTitles(), (QStringList{"Primary heater: construction", "Radiant section", "Convection section"}));
    EXPECT_EQ(form.kindChoices(), std::vector<HXKind>{HXKind::firedHeater});
    // 2 lies below the floor, so 5000 is stored and the row shows it divided by 1000, as 5.
    type(form.row("Average flux"), "2");
    EXPECT_DOUBLE_EQ(model.settings().at(HXRole::heater).radiantFlux, 5000);
    EXPECT_EQ(form.row("Average flux")->text(), "5");

    // A second pair of models keeps the heater's settings and selection out of the air cooler's
    // part.
    HeatExchangerModel air;
    CycleModel airCycle;
    airCycle.setResults(HXFixtures::airCooled());
    air.takeDuties(airCycle.results());
    waitIdle(air);
    air.setSelected(HXRole::cooler);
    HXSettingsForm airForm(air, airCycle);
    ASSERT_NE(airForm.row("Gas stream"), nullptr);
    // The gas side's drop is entered in Pa, where the liquid side's is in bar.
    EXPECT_EQ(airForm.row("Gas stream")->unitText(), "Pa");
    airForm.setUnits(UnitSystem::us);
    ASSERT_NE(airForm.row("Face velocity"), nullptr);
    // 3 m/s × 3.28084 = 9.84252 ft/s.
    EXPECT_EQ(airForm.row("Face velocity")->text(), "9.84252");
    // Switching an open form rebuilds the rows that carry a unit: no mm or Pa is left.
    ASSERT_NE(airForm.row("Gas stream"), nullptr);
    EXPECT_EQ(airForm.row("Gas stream")->unitText(), "psi");
    for (NumberRow* row : airForm.rows()) {
        EXPECT_NE(row->unitText(), "mm") << row->label().toStdString();
        EXPECT_NE(row->unitText(), "Pa") << row->label().toStdString();
    }
}

TEST_F(HXSettingsFormTest, ResetRestoresTheRecommendedSettingsAndDesigns)
{
    HeatExchangerModel model;
    CycleModel cycle;
    cycle.setResults(HXFixtures::recuperated());
    model.takeDuties(cycle.results());
    waitIdle(model);
    model.setSelected(HXRole::cooler);
    // settingsFor hands back a set to edit, and nothing changes in the model until setSettings
    // stores it. Three fields are moved off the recommended values so that a partial reset would
    // be noticed.
    HXSettings odd = model.settingsFor(HXRole::cooler);
    odd.kind = HXKind::shellTube;
    odd.materialName = "Inconel 617";
    odd.segments = 20;
    model.setSettings(HXRole::cooler, odd);
    HXSettingsForm form(model, cycle);
    form.resetButton()->click();
    // Read straight after the click: the recommended settings are stored at once, while the design
    // that uses them is still running.
    const HXSettings s = model.settings().at(HXRole::cooler);
    EXPECT_EQ(s.kind, HXKind::pcheStraight);
    EXPECT_EQ(s.materialName, "Auto");
    EXPECT_EQ(s.segments, 60);
    EXPECT_TRUE(model.running());
    waitIdle(model);

    // No duty for the selected role: only the cycle link.
    model.setSelected(HXRole::ltRecuperator);
    EXPECT_TRUE(form.groupTitles().isEmpty());
    EXPECT_TRUE(form.designButton()->isHidden());
}

} // namespace
