// The exchanger page model without a window: taking duties and the settings
// that still fit, background designs of all roles and of one role, runs out
// of order, the CO₂ volumes handed to the plant, and the pressure-drop loop
// with its failures, stale outcomes and the removal of the losses.
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"

#include "BraytonCycle/BraytonDesign.hpp"
#include "HeatExchangers/HXDesigner.hpp"
#include "HeatExchangers/tests/HXFixtures.hpp"
#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Cycle/CycleLinkKey.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Projects/ProjectStore.hpp"
#include "Kelvara/Shell/ContentView.hpp"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Roles = std::vector<HXRole>;

// Follows HeatExchangerModel from taking duties to handing results on, first alone and then joined
// to a cycle and plant by ContentView. takeDuties stores key, roles and settings at once and
// designs in the background; a run's outcome is kept only if no newer run has started. Designs
// carry the key of the cycle they were made for, and only those matching the cycle shown give
// volumes to the plant. iterate adds the pressure-drop loop and writes its outcome back as a whole
// or not at all. Outcomes arrive through the event loop, so waitIdle comes before they are read.
class HeatExchangerModelTest : public AppTest {
protected:
    static void waitIdle(const HeatExchangerModel& model)
    {
        // Both flags count: takeDuties and design raise running, while iterate raises iterating.
        for (int i = 0; i < 60000 && (model.running() || model.iterating()); ++i) QTest::qWait(5);
        // Unlike a plain wait, reaching the limit is recorded as a failure here. A fatal check
        // leaves only this helper, so the calling test still goes on.
        ASSERT_FALSE(model.running());
        ASSERT_FALSE(model.iterating());
    }

    static void waitIdle(const CycleModel& cycle)
    {
        for (int i = 0; i < 60000 && cycle.running(); ++i) QTest::qWait(5);
        ASSERT_FALSE(cycle.running());
    }

    // Roles come out in the order of the design map. Tests compare the list directly with roles(),
    // so the two orders have to agree.
    static Roles designRoles(const HeatExchangerModel& model)
    {
        Roles out;
        for (const auto& [role, d] : model.designs()) out.push_back(role);
        return out;
    }

    // HXCycleLink::pressureLosses takes a plain list, so the designs are copied out of the map.
    // The tests use it to work out the expected losses independently of the model's stored value.
    static std::vector<HXDesign> designList(const HeatExchangerModel& model)
    {
        std::vector<HXDesign> out;
        for (const auto& [role, d] : model.designs()) out.push_back(d);
        return out;
    }

    // Settings that stop any design at once.
    static HXSettings broken()
    {
        HXSettings s;
        s.kind = HXKind::pcheStraight;
        // A zero diameter is refused before any sizing, with the message "Channel diameter must be
        // above 0" that the failure tests look for.
        s.channelDiameter = 0;
        return s;
    }
};

TEST_F(HeatExchangerModelTest, NoResultsNoDutyAndEqualStores)
{
    HeatExchangerModel model;
    // The spies are attached before the first call, so the counts below cover everything the model
    // emits.
    QSignalSpy key(&model, &HeatExchangerModel::cycleKeyChanged);
    QSignalSpy running(&model, &HeatExchangerModel::runningChanged);
    QSignalSpy settings(&model, &HeatExchangerModel::settingsChanged);
    QSignalSpy selected(&model, &HeatExchangerModel::selectedChanged);

    // With no results there is nothing to take, and a role without a duty cannot be designed. Both
    // calls must leave the key and the running flag alone and emit nothing.
    model.takeDuties(std::nullopt);
    model.design(HXRole::cooler, HXFixtures::recuperated());
    EXPECT_EQ(model.cycleKey(), "");
    EXPECT_TRUE(model.duties().empty());
    EXPECT_FALSE(model.running());
    EXPECT_EQ(key.size(), 0);
    EXPECT_EQ(running.size(), 0);

    EXPECT_EQ(model.selected(), HXRole::recuperator);
    model.setSelected(HXRole::recuperator);
    // Setting the whole map compares it with the stored one first, so an equal map is silent. The
    // same holds for selecting the role that is already selected.
    model.setSettings(HeatExchangerModel::SettingsMap{});
    EXPECT_EQ(selected.size(), 0);
    EXPECT_EQ(settings.size(), 0);
    model.setSettings(HXRole::cooler, HXSettings{});  // one entry: always signals
    model.setSettings(HXRole::cooler, HXSettings{});
    EXPECT_EQ(settings.size(), 2);
    // A role that has never been set gives default settings and not an error.
    EXPECT_EQ(model.settingsFor(HXRole::heater), HXSettings{});
}

TEST_F(HeatExchangerModelTest, VolumesAndDesignKeyText)
{
    auto design = [](HXRole role, double hot, double cold) {
        HXDesign d;
        d.duty.role = role;
        d.co2VolumeHot = hot;
        d.co2VolumeCold = cold;
        return d;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A design's list holds the cold volume before the hot one and leaves out zeros. The
    // recuperator with hot 0.07 and cold 0.05 gives [0.05, 0.07], while the heater and the cooler
    // give one value each.
    HeatExchangerModel::DesignMap designs{{HXRole::heater, design(HXRole::heater, 0, 0.12)},
                                          {HXRole::recuperator, design(HXRole::recuperator, 0.07, 0.05)},
                                          {HXRole::cooler, design(HXRole::cooler, 0.3, 0)}};
    // Each design carries the key of the cycle it was made for, held apart from the design itself;
    // volumesOf compares it with the key passed in.
    std::map<HXRole, std::string> keys{{HXRole::heater, "K"}, {HXRole::recuperator, "K"}, {HXRole::cooler, "K"}};
    const auto volumes = HeatExchangerModel::volumesOf(designs, keys, "K");
    // The text joins the tag entries with semicolons and appends the cycle key, so it changes when
    // either the volumes or the cycle change.
    EXPECT_EQ(HeatExchangerModel::designKeyText(volumes, "K"), "E-101=[0.12];E-102=[0.05, 0.07];E-104=[0.3]K");
    // Designs of another cycle hand over nothing.
    EXPECT_TRUE(HeatExchangerModel::volumesOf(designs, keys, "other").empty());
    EXPECT_EQ(HeatExchangerModel::designKeyText({}, "other"), "other");

    // A heater's hot side is not CO₂; all-zero and NaN lists are left out;
    // the LT recuperator fills E-103 and whole values keep ".0".
    HeatExchangerModel::DesignMap more{{HXRole::heater, design(HXRole::heater, 0.4, 0)},
                                       {HXRole::ltRecuperator, design(HXRole::ltRecuperator, 2, 0.00001)},
                                       {HXRole::cooler, design(HXRole::cooler, nan, 0)}};
    std::map<HXRole, std::string> moreKeys{{HXRole::heater, ""}, {HXRole::ltRecuperator, ""}, {HXRole::cooler, ""}};
    // The heater's only volume, 0.4, is on its hot side, and the cooler has just NaN and 0, so
    // E-101 and E-104 disappear. Only E-103 is left, with cold 0.00001 before hot 2.
    EXPECT_EQ(HeatExchangerModel::designKeyText(HeatExchangerModel::volumesOf(more, moreKeys, ""), ""),
              "E-103=[1e-05, 2.0]");
}

TEST_F(HeatExchangerModelTest, TakesDutiesAndDesignsAcrossLayouts)
{
    HeatExchangerModel model;
    // Attached before the first take to catch both the change of cycle and the later arrival of
    // the volumes.
    QSignalSpy designKey(&model, &HeatExchangerModel::designKeyChanged);
    const CycleResults& recuperated = HXFixtures::recuperated();
    const CycleResults& recompression = HXFixtures::recompression();

    model.takeDuties(recuperated);
    EXPECT_TRUE(model.running());
    // Key, roles, settings, selection and the losses in the cycle are in place as soon as
    // takeDuties returns. Only the designs and what follows from them need the wait below.
    EXPECT_EQ(model.cycleKey(), cycleLinkKey(recuperated));
    EXPECT_EQ(model.roles(), (Roles{HXRole::heater, HXRole::recuperator, HXRole::cooler}));
    for (const HXDuty& d : model.duties()) EXPECT_EQ(model.settings().at(d.role), HXSettings::recommended(d));
    EXPECT_EQ(model.selected(), HXRole::recuperator);
    EXPECT_EQ(model.lossesInCycle(), (HeatExchangerModel::LossPair{recuperated.inputsUsed.pressureLossHP,
                                                                   recuperated.inputsUsed.pressureLossLP}));
    waitIdle(model);
    EXPECT_EQ(designRoles(model), model.roles());
    EXPECT_TRUE(model.errors().empty());
    ASSERT_TRUE(model.lossesFromDesigns());
    // The stored losses must equal those worked out anew from the same designs and the same cycle.
    EXPECT_EQ(*model.lossesFromDesigns(), HXCycleLink::pressureLosses(designList(model), recuperated));
    ASSERT_NE(model.selectedDesign(), nullptr);
    EXPECT_EQ(model.selectedDesign()->duty.role, HXRole::recuperator);
    auto volumes = model.componentVolumes();
    // Each role fills a plant tag: heater E-101, recuperator E-102 and cooler E-104. E-103 belongs
    // to the LT recuperator and has to be absent in this layout.
    EXPECT_TRUE(volumes.contains("E-101") && volumes.contains("E-102") && volumes.contains("E-104"));
    EXPECT_FALSE(volumes.contains("E-103"));
    EXPECT_EQ(volumes.at("E-102"), (std::vector<double>{model.designs().at(HXRole::recuperator).co2VolumeCold,
                                                        model.designs().at(HXRole::recuperator).co2VolumeHot}));
    // At least two changes: one when the new cycle key is taken, and one when the finished designs
    // bring their volumes.
    EXPECT_GE(designKey.size(), 2);

    // A new take hands the plant no volumes of the designs still shown.
    model.setSelected(HXRole::cooler);
    model.takeDuties(recompression);
    // The three old designs stay on show until the new run ends. They carry the old cycle's key,
    // so they give no volumes and the design key falls back to the bare cycle key.
    EXPECT_EQ(designRoles(model).size(), 3u);
    EXPECT_TRUE(model.componentVolumes().empty());
    EXPECT_EQ(model.designKey(), cycleLinkKey(recompression));
    // Taken again at once: only the newest run stores its designs.
    model.takeDuties(recompression);
    waitIdle(model);
    // The single recuperator has given way to two, and no design of the earlier layout may be left
    // among the new ones.
    EXPECT_EQ(model.roles(), (Roles{HXRole::heater, HXRole::htRecuperator, HXRole::ltRecuperator, HXRole::cooler}));
    EXPECT_EQ(designRoles(model), model.roles());
    EXPECT_TRUE(model.componentVolumes().contains("E-103"));
    // The cooler exists in both layouts, so the selection survives the change.
    EXPECT_EQ(model.selected(), HXRole::cooler);

    // Back to the recuperated cycle with the HT recuperator selected, taken
    // twice so that a slower older run would be dropped.
    model.setSelected(HXRole::htRecuperator);
    model.takeDuties(recompression);
    model.takeDuties(recuperated);
    // The recuperated layout has no HT recuperator, so the selection moves to the heater at once,
    // without waiting for the designs.
    EXPECT_EQ(model.selected(), HXRole::heater);
    waitIdle(model);
    // Settings of roles that the present cycle lacks are kept, so a user who returns to the other
    // layout finds them again.
    EXPECT_TRUE(model.settings().contains(HXRole::htRecuperator));
    EXPECT_TRUE(model.settings().contains(HXRole::ltRecuperator));
    EXPECT_EQ(designRoles(model), (Roles{HXRole::heater, HXRole::recuperator, HXRole::cooler}));
    EXPECT_TRUE(model.errors().empty());
    EXPECT_EQ(model.designKey(), HeatExchangerModel::designKeyText(model.componentVolumes(), cycleLinkKey(recuperated)));
}

TEST_F(HeatExchangerModelTest, SettingsThatNoLongerFitAreReplaced)
{
    // Material and segment count are set as well as the kind, so kept settings can be told from
    // the recommended ones in every field.
    HXSettings shell;
    shell.kind = HXKind::shellTube;
    shell.materialName = "Inconel 617";
    shell.segments = 30;
    struct Case {
        const char* name;
        const CycleResults& cycle;
        HXRole role;
        HXKind kind;
        bool kept;
    };
    const Case cases[] = {
        {"CO₂ recuperator as shell and tube", HXFixtures::recuperated(), HXRole::recuperator, HXKind::shellTube, true},
        {"CO₂ recuperator as finned tubes", HXFixtures::recuperated(), HXRole::recuperator, HXKind::finnedTube, false},
        {"oil heater as fired heater", HXFixtures::recuperated(), HXRole::heater, HXKind::firedHeater, false},
        {"burner heater as PCHE", HXFixtures::fired(), HXRole::heater, HXKind::pcheStraight, false},
        {"air cooler as finned tubes", HXFixtures::airCooled(), HXRole::cooler, HXKind::finnedTube, true},
        {"water cooler as finned tubes", HXFixtures::recuperated(), HXRole::cooler, HXKind::finnedTube, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeatExchangerModel model;
        HXSettings user = shell;
        user.kind = c.kind;
        // The settings are stored before any duty exists, so it is takeDuties that has to decide
        // whether the kind fits.
        model.setSettings(c.role, user);
        model.takeDuties(c.cycle);
        const HXDuty duty = HXFixtures::duty(c.cycle, c.role);
        // A kind that does not fit replaces the whole set and not just the kind, so the user's
        // material and segment count go too. Finned tubes are kept for the air cooler and replaced
        // for the water cooler.
        EXPECT_EQ(model.settings().at(c.role), c.kept ? user : HXSettings::recommended(duty));
        // Lets the run started by takeDuties end before this round's model is destroyed.
        waitIdle(model);
    }
}

TEST_F(HeatExchangerModelTest, OneRoleDesignReplacesOnlyItsOwnEntry)
{
    HeatExchangerModel model;
    const CycleResults& cycle = HXFixtures::recuperated();
    model.takeDuties(cycle);
    waitIdle(model);
    // Copied before the second run, to compare with the entry the model holds afterwards.
    const HXDesign heater = model.designs().at(HXRole::heater);

    model.setSettings(HXRole::cooler, broken());
    model.design(HXRole::cooler, cycle);
    EXPECT_TRUE(model.running());
    waitIdle(model);
    // The failed design takes the cooler's earlier one away, so no design stays on show beside an
    // error for the same role.
    EXPECT_EQ(designRoles(model), (Roles{HXRole::heater, HXRole::recuperator}));
    ASSERT_TRUE(model.errors().contains(HXRole::cooler));
    EXPECT_EQ(model.errors().at(HXRole::cooler), "Gas cooler: Channel diameter must be above 0");
    // The losses are worked out again from the two designs that are left, and the failed cooler no
    // longer gives the plant a volume.
    EXPECT_EQ(*model.lossesFromDesigns(), HXCycleLink::pressureLosses(designList(model), cycle));
    EXPECT_FALSE(model.componentVolumes().contains("E-104"));
    EXPECT_EQ(model.designs().at(HXRole::heater).Q, heater.Q);

    // Without results the losses stay as they were.
    const auto losses = model.lossesFromDesigns();
    model.setSettings(HXRole::cooler, HXSettings::recommended(HXFixtures::duty(cycle, HXRole::cooler)));
    // The duty is already stored, so the role can be designed without cycle results. The losses
    // need those results, so the earlier figures stay even though the cooler's design is back and
    // its error cleared.
    model.design(HXRole::cooler, std::nullopt);
    waitIdle(model);
    EXPECT_TRUE(model.errors().empty());
    EXPECT_EQ(designRoles(model), model.roles());
    EXPECT_EQ(model.lossesFromDesigns(), losses);
    EXPECT_TRUE(model.componentVolumes().contains("E-104"));
}

TEST(LoopStatusText, Figures)
{
    // The arguments are the two losses as fractions, the count, the net power in W and the
    // efficiency: 1234560 W prints as 1234.6 kW and 0.2345 as 23.45 %. One iteration takes the
    // singular, and a value that is not a number becomes a dash before its percent sign.
    EXPECT_EQ(loopStatusText(0.012, 0.008, 3, 1234560, 0.2345),
              "Cycle re-solved with HP 1.20 % and LP 0.80 % pressure loss (3 iterations). Net power now 1234.6 kW, "
              "efficiency 23.45 %.");
    EXPECT_EQ(loopStatusText(0, 0, 1, 1e6, 0.3),
              "Cycle re-solved with HP 0.00 % and LP 0.00 % pressure loss (1 iteration). Net power now 1000.0 kW, "
              "efficiency 30.00 %.");
    EXPECT_EQ(loopStatusText(std::nan(""), 0, 2, 1e6, 0.3),
              "Cycle re-solved with HP — % and LP 0.00 % pressure loss (2 iterations). Net power now 1000.0 kW, "
              "efficiency 30.00 %.");
}

TEST(PressureDropLoopTest, LossesAlreadyInTheCycleEndAfterOnePass)
{
    // Solve once, put the designs' losses into the inputs, solve again and
    // design: the losses of those designs are the ones the cycle carries.
    CycleInputs inputs = CycleInputs::example();
    // Called directly, the loop runs in this thread and returns one outcome that holds the
    // results, the designs and the counts.
    const auto first = pressureDropLoop(inputs, {});
    ASSERT_TRUE(first.settled);
    inputs.pressureLossHP = first.hp;
    inputs.pressureLossLP = first.lp;
    const auto again = pressureDropLoop(inputs, {});
    // The starting losses already come from matching designs, so the first pass finds a change
    // below the limit and ends the loop.
    EXPECT_EQ(again.passes, 1);
    // One solve, and a second only when the settled losses moved at all.
    const bool moved = again.hp != first.hp || again.lp != first.lp;
    EXPECT_EQ(again.solves, moved ? 2 : 1);
    EXPECT_TRUE(again.settled);
    // Settling is judged on the sum of the HP and LP changes, not on each of them alone.
    EXPECT_LT(std::abs(again.hp - first.hp) + std::abs(again.lp - first.lp), loopSettledChange);

    // Settled or not, the stored cycle was solved with the losses the loop
    // leaves in the inputs, so a revision saved after it carries results.
    for (const auto* outcome : {&first, &again}) {
        EXPECT_EQ(outcome->results.inputsUsed.pressureLossHP, outcome->hp);
        EXPECT_EQ(outcome->results.inputsUsed.pressureLossLP, outcome->lp);
    }
    // There is one solve before each pass and a last one with the final losses, so three passes
    // would take four solves.
    EXPECT_EQ(first.solves, first.passes + 1);
    // The designs belong to designedFor, the cycle before the last solve, so their losses have to
    // be worked out from that one and not from results.
    EXPECT_EQ(HXCycleLink::pressureLosses(first.designs, first.designedFor).hp, first.hp);

    // A loop that cannot settle stops after five passes and six solves; its
    // designs belong to the cycle before the last solve.
    const auto never = pressureDropLoop(CycleInputs::example(), {}, 0.0);
    EXPECT_EQ(never.passes, 5);
    EXPECT_EQ(never.solves, 6);
    EXPECT_FALSE(never.settled);
    EXPECT_EQ(never.results.inputsUsed.pressureLossHP, never.hp);
    // The last solve used losses that its designs were not made with, so this cycle has to differ
    // from the stored one.
    EXPECT_NE(never.designedFor.inputsUsed.pressureLossHP, never.hp);
    EXPECT_EQ(HXCycleLink::pressureLosses(never.designs, never.designedFor).hp, never.hp);

    HXSettings bad;
    bad.channelDiameter = 0;
    // Here the error leaves the function as an exception. The model's iterate turns the same kind
    // of failure into a status text, as FailingLoopChangesNothing shows.
    EXPECT_THROW(pressureDropLoop(CycleInputs::example(), {{HXRole::recuperator, bad}}), HXError);
}

// Runs the model inside a ContentView, which owns it together with the cycle model and passes
// designs on to the plant options. The accessors return references into that view, so nothing
// taken from them by reference may be used after TearDown.
class LoopTest : public HeatExchangerModelTest {
protected:
    void SetUp() override
    {
        HeatExchangerModelTest::SetUp();
        AppSettings::instance().setAcceptedAgreementVersion(1);
        content = std::make_unique<ContentView>();
    }
    void TearDown() override { content.reset(); }

    CycleModel& cycle() { return content->cycleModel(); }
    HeatExchangerModel& hx() { return content->heatExchangerModel(); }

    // Brings both models to rest on one layout: solve, wait, take the duties and wait again. The
    // first wait is needed because takeDuties works from the cycle's stored results.
    void solveAndTake(CycleLayout layout)
    {
        cycle().updateInputs([layout](CycleInputs& in) { in.layout = layout; });
        cycle().calculate();
        waitIdle(cycle());
        // Leaves the helper before duties are taken from results that are not there.
        ASSERT_TRUE(cycle().hasResults());
        hx().takeDuties(cycle().results());
        waitIdle(hx());
    }

    std::unique_ptr<ContentView> content;
};

TEST_F(LoopTest, SettledLoopOnBothExamples)
{
    for (CycleLayout layout : {CycleLayout::recuperated, CycleLayout::recompression}) {
        SCOPED_TRACE(static_cast<int>(layout));
        solveAndTake(layout);
        // The cooler is not the default selection, so finding it selected at the end shows that
        // the loop did not reset it.
        hx().setSelected(HXRole::cooler);
        // Copied before the loop, which must design with the user's settings and not replace them.
        const auto settings = hx().settings();
        hx().iterate(cycle());
        // The flag and the status text are up as soon as iterate returns, before any result can
        // arrive.
        EXPECT_TRUE(hx().iterating());
        EXPECT_EQ(hx().status(), std::optional<std::string>("Iterating cycle and exchangers…"));
        waitIdle(hx());

        ASSERT_TRUE(hx().status());
        EXPECT_EQ(hx().status()->rfind("Cycle re-solved with HP ", 0), 0u) << *hx().status();
        // The same pair has to stand in the exchanger model, in the cycle's inputs and in the
        // inputs its results were solved with. The comparison is exact because the value is handed
        // on and not worked out again.
        const auto [hp, lp] = hx().lossesInCycle();
        EXPECT_EQ(cycle().inputs().pressureLossHP, hp);
        EXPECT_EQ(cycle().inputs().pressureLossLP, lp);
        const CycleResults& results = *cycle().results();
        EXPECT_EQ(results.inputsUsed.pressureLossHP, hp);
        EXPECT_EQ(results.inputsUsed.pressureLossLP, lp);
        // A revision saved now belongs to these results and keeps their summary.
        EXPECT_TRUE(ProjectStore::makeRevision(1, QString(), cycle()).summary.has_value());
        ASSERT_TRUE(hx().lossesFromDesigns());
        EXPECT_EQ(*hx().lossesFromDesigns(), HXCycleLink::pressureLosses(designList(hx()), results));
        EXPECT_EQ(hx().lossesFromDesigns()->hp, hp);
        // The page must count as up to date after the loop, without the user taking the duties
        // again.
        EXPECT_EQ(hx().cycleKey(), cycle().resultsLinkKey());
        // The diagram path is rebuilt from the stored results and compared point by point, so a
        // path left over from the earlier solve would fail.
        const auto path = CycleModel::buildPath(results);
        ASSERT_EQ(cycle().path().size(), path.size());
        for (std::size_t i = 0; i < path.size(); ++i) EXPECT_NEAR(cycle().path()[i].T, path[i].T, 1e-9);
        EXPECT_TRUE(hx().errors().empty());
        EXPECT_EQ(hx().selected(), HXRole::cooler);
        EXPECT_EQ(hx().settings(), settings);
        EXPECT_EQ(designRoles(hx()), hx().roles());

        // ContentView passes the volumes on to the plant without a further call. E-103 may be
        // filled only in the layout with two recuperators.
        const auto& plantVolumes = cycle().plantOptions().componentVolumes;
        EXPECT_EQ(plantVolumes, hx().componentVolumes());
        EXPECT_EQ(plantVolumes.contains("E-103"), layout == CycleLayout::recompression);
        EXPECT_TRUE(plantVolumes.contains("E-102"));
    }
}

// The plant's fired heater coil takes the metal temperature of the heater
// design made for the cycle shown, and drops it with that cycle.
TEST_F(LoopTest, FiredHeaterDesignSetsThePlantCoilTemperature)
{
    FiredHeaterSpec burner;
    // 973.15 K is 700 °C. The burner is set up before the solve, so that the heater duty taken
    // afterwards is a fired one.
    burner.turbineInletTemperature = 973.15;
    cycle().setUseFiredHeater(true);
    cycle().setFiredSpec(burner);
    cycle().setFuelInput(12e6);
    solveAndTake(CycleLayout::recompression);
    ASSERT_TRUE(cycle().results()->fired);
    ASSERT_TRUE(hx().designs().contains(HXRole::heater));
    const std::optional<double> metal = hx().heaterMetalTemperature();
    ASSERT_TRUE(metal);
    EXPECT_GT(*metal, cycle().results()->states[3].T);
    EXPECT_EQ(cycle().plantOptions().heaterMetalTemperature, metal);
    ASSERT_TRUE(cycle().plant());
    const auto& equipment = cycle().plant()->equipment;
    const auto heater = std::find_if(equipment.begin(), equipment.end(),
                                     [](const EquipmentItem& e) { return e.tag == "E-101"; });
    ASSERT_NE(heater, equipment.end());
    // The design temperature is the metal temperature rounded up to a multiple of 5 °C: 741.2 °C
    // would give 745 °C, and an exact multiple stays as it is. The offset of 273.15 is taken off
    // before rounding and put back after, so the steps fall on whole Celsius values.
    EXPECT_NEAR(heater->designTemperature, std::ceil((*metal - 273.15) / 5) * 5 + 273.15, 1e-9);

    // The cycle is solved again at 650 °C but its duties are not taken. The heater design still
    // exists, yet belongs to the earlier cycle, so the plant must stop using its temperature.
    burner.turbineInletTemperature = 923.15;
    cycle().setFiredSpec(burner);
    cycle().calculate();
    waitIdle(cycle());
    EXPECT_FALSE(cycle().plantOptions().heaterMetalTemperature);
}

TEST_F(LoopTest, FailingLoopChangesNothing)
{
    solveAndTake(CycleLayout::recuperated);
    // Full copies of the state before the loop, since the models would otherwise be compared with
    // themselves.
    const CycleInputs inputs = cycle().inputs();
    const CycleResults results = *cycle().results();
    const auto path = cycle().path();
    const auto key = hx().cycleKey();
    const auto roles = designRoles(hx());
    const auto losses = hx().lossesFromDesigns();

    // Broken only after the first designs have succeeded, so it is the loop that meets the error.
    hx().setSettings(HXRole::cooler, broken());
    hx().iterate(cycle());
    waitIdle(hx());
    EXPECT_EQ(hx().status(), std::optional<std::string>("Could not re-solve: Gas cooler: Channel diameter must be above 0"));
    // The loop solves the cycle before it designs, yet none of that may show: inputs, results,
    // path, key, designs and losses all stay as they were when one role fails.
    EXPECT_EQ(cycle().inputs(), inputs);
    EXPECT_EQ(*cycle().results(), results);
    EXPECT_EQ(cycle().path(), path);
    EXPECT_EQ(hx().cycleKey(), key);
    EXPECT_EQ(designRoles(hx()), roles);
    EXPECT_EQ(hx().lossesFromDesigns(), losses);
}

TEST_F(LoopTest, StaleAndUnsettledLoops)
{
    solveAndTake(CycleLayout::recuperated);
    const CycleInputs inputs = cycle().inputs();

    // New results while the loop runs: its outcome belongs to the old cycle.
    hx().iterate(cycle());
    // The event loop does not turn between the two calls, so the new results are in place before
    // the loop's outcome can be delivered.
    cycle().setResults(HXFixtures::recompression());
    waitIdle(hx());
    EXPECT_EQ(hx().status(), std::optional<std::string>("The cycle changed while the loop ran; its outcome was not applied."));
    // The dropped loop must not write its losses into the inputs, nor put its own results over the
    // newer ones.
    EXPECT_EQ(cycle().inputs(), inputs);
    EXPECT_EQ(cycle().results()->layout, CycleLayout::recompression);

    // Unsettled after five passes: the re-solved cycle is stored, the designs
    // keep the key of the cycle they were made for (here the same to six
    // digits, so the plant still takes their volumes).
    cycle().calculate();
    waitIdle(cycle());
    hx().takeDuties(cycle().results());
    waitIdle(hx());
    // A tolerance of 0.0 makes the loop run to its limit of five passes.
    hx().iterate(cycle(), 0.0);
    waitIdle(hx());
    ASSERT_TRUE(hx().status());
    EXPECT_NE(hx().status()->find("(5 iterations)"), std::string::npos) << *hx().status();
    EXPECT_NE(hx().status()->find("The losses had not settled after 5 passes."), std::string::npos);
    // Even unsettled, the inputs and the stored results carry the same losses, so they belong
    // together.
    EXPECT_EQ(cycle().inputs().pressureLossHP, hx().lossesInCycle().first);
    EXPECT_EQ(cycle().results()->inputsUsed.pressureLossHP, hx().lossesInCycle().first);
    for (const auto& [role, key] : hx().designCycleKeys()) EXPECT_EQ(key, hx().cycleKey());
    // The cycle key has limited precision, so the last solve may or may not change it. The
    // expected value covers both cases: the volumes are passed on when the keys agree and held
    // back when they differ.
    EXPECT_EQ(cycle().plantOptions().componentVolumes,
              hx().cycleKey() == cycle().resultsLinkKey() ? hx().componentVolumes() : HeatExchangerModel::ComponentVolumes{});
    EXPECT_EQ(designRoles(hx()), hx().roles());
}

TEST_F(LoopTest, ARunStartedWhileTheLoopRunsOwnsThePage)
{
    solveAndTake(CycleLayout::recuperated);
    const CycleInputs inputs = cycle().inputs();
    QSignalSpy iterating(&hx(), &HeatExchangerModel::iteratingChanged);
    // Serves as the context of the connection, which ends with it. The lambda refers to a vector
    // of this test, so it must not be called once the test body has ended.
    QObject guard;
    std::vector<std::string> statuses;
    QObject::connect(&hx(), &HeatExchangerModel::statusChanged, &guard,
                     [&] { statuses.push_back(hx().status().value_or(std::string())); });

    // A design started while the loop runs: the loop's outcome is not applied.
    hx().iterate(cycle());
    ASSERT_TRUE(hx().iterating());
    // Starting a design makes it the newest run, so the loop still in progress loses its right to
    // write to either model.
    hx().design(HXRole::cooler, cycle().results());
    waitIdle(hx());
    EXPECT_EQ(hx().status(), std::optional<std::string>(
                                 "The exchangers were designed again while the loop ran; its outcome was not applied."));
    EXPECT_EQ(cycle().inputs(), inputs);
    EXPECT_TRUE(hx().designs().contains(HXRole::cooler));
    EXPECT_EQ(iterating.count(), 2);  // up, then down once

    // A newer loop: the older one delivers nothing and the flag stays up
    // until the newer ends; only the newer (unsettled) one is applied.
    iterating.clear();
    // Spy and list are emptied here, so the counts below belong to the two overlapping loops only.
    statuses.clear();
    hx().iterate(cycle());
    hx().iterate(cycle(), 0.0);
    waitIdle(hx());
    // Two changes for two loops: the second start finds the flag already up, and the older loop's
    // end must not lower it.
    EXPECT_EQ(iterating.count(), 2);
    std::vector<std::string> applied;
    // The "Iterating…" texts are skipped; only a status that reports an applied outcome counts,
    // and there must be exactly one.
    for (const std::string& text : statuses)
        if (text.starts_with("Cycle re-solved")) applied.push_back(text);
    ASSERT_EQ(applied.size(), 1u);
    // This wording identifies the newer loop, which was started with a tolerance of 0.0.
    EXPECT_NE(applied.front().find("had not settled"), std::string::npos) << applied.front();
    EXPECT_EQ(cycle().inputs().pressureLossHP, hx().lossesInCycle().first);
}

TEST_F(LoopTest, RemovingTheLossesKeepsTheDesigns)
{
    solveAndTake(CycleLayout::recuperated);
    hx().iterate(cycle());
    waitIdle(hx());
    const auto key = hx().cycleKey();
    const auto losses = hx().lossesFromDesigns();
    const auto inCycle = hx().lossesInCycle();
    // Without a loss in the inputs, the zeros expected below would prove nothing.
    ASSERT_GT(cycle().inputs().pressureLossHP, 0);

    // Sets both losses to zero and starts a new solve, but does not take its duties.
    hx().removeLosses(cycle());
    EXPECT_EQ(cycle().inputs().pressureLossHP, 0);
    EXPECT_EQ(cycle().inputs().pressureLossLP, 0);
    EXPECT_TRUE(cycle().running());
    EXPECT_EQ(hx().status(), std::optional<std::string>("Pressure losses removed from the cycle; press Solve on the "
                                                        "Brayton Cycle page or Take from cycle here."));
    waitIdle(cycle());
    EXPECT_EQ(cycle().results()->inputsUsed.pressureLossHP, 0);
    // The designs shown were made for the cycle that carried the losses, so the key, the designs'
    // losses and the losses noted at that time stay together until duties are taken again. Only
    // the cycle side has gone to zero.
    EXPECT_EQ(hx().cycleKey(), key);
    EXPECT_EQ(hx().lossesFromDesigns(), losses);
    EXPECT_EQ(hx().lossesInCycle(), inCycle);
    EXPECT_FALSE(hx().iterating());
    EXPECT_EQ(designRoles(hx()), hx().roles());
}

} // namespace
