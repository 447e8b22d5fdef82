// The "Part load" tab: its texts, its states while a comparison runs and
// after, and the tank duty that the page hands on to the cycle's plant.
#include "Kelvara/OffDesign/PartLoadTab.hpp"

#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/OffDesign/OffDesignModel.hpp"
#include "Kelvara/OffDesign/OffDesignView.hpp"

#include "OffDesign/tests/OffDesignFixtures.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"

#include <QChart>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using OffDesignTest::Plant;

// Checks every 5 ms and runs the Qt event loop in between, so that queued signals and results can
// arrive; a plain sleep would hold them back. The limit counts only the waits: 120000 ms is 24000
// rounds, and the time spent in the predicate comes on top. The last check after the loop catches
// a condition that became true during the final wait.
template <class Predicate>
bool waitFor(Predicate done, int ms = 120000)
{
    for (int i = 0; i < ms / 5 && !done(); ++i) QTest::qWait(5);
    return done();
}

// Built once per key and kept until the program ends. References stay valid as the map grows,
// since std::map leaves its entries in place.
const OffDesignBasis& handMade(Plant plant, ShaftArrangement shafts = ShaftArrangement::single)
{
    static std::map<std::pair<Plant, ShaftArrangement>, OffDesignBasis> built;
    auto it = built.find({plant, shafts});
    if (it == built.end())
        it = built.emplace(std::make_pair(plant, shafts), OffDesignTest::handMadeBasis(OffDesignTest::cycle(plant), shafts)).first;
    return it->second;
}

// Builds on hand-made maps at once; the other solvers stay the real ones
// unless given.
void fakeBuild(OffDesignModel& model, Plant plant, OffDesignModel::Solvers solvers = {})
{
    // The lambda returns by value, so each build gets its own copy of the shared basis. The shaft
    // arrangement that the model passes in is ignored: the basis is the single-shaft one.
    solvers.make = [plant](const CycleResults&, const std::optional<CompressorDesign>&,
                           const std::optional<CompressorDesign>&, ShaftArrangement) { return handMade(plant); };
    // Only the build step is replaced here. A part-load function that the caller put into the
    // solvers is passed on with it.
    model.setSolvers(solvers);
}

// Part load that returns the design point marked, at once.
OffDesignModel::Solvers instantPartLoad()
{
    // The efficiency falls linearly with the load, by a factor of 1 at full load and 0.75 at half
    // load, so the chart gets distinct values. Power, flow and pressures stay at the design
    // values.
    OffDesignModel::Solvers solvers;
    solvers.partLoad = [](const OffDesignBasis& basis, ControlStrategy s, double load, const OffDesignCondition&) {
        OffDesignPoint p = basis.designPoint;
        p.strategy = s;
        p.loadFraction = load;
        p.efficiency *= 0.5 + 0.5 * load;
        return p;
    };
    return solvers;
}

class PartLoadTabTest : public AppTest {};

} // namespace

// Calls the text functions directly, without a tab or a model. What the control value means
// depends on the strategy: a pressure drop in Pa for the throttle, a fraction for the others.
TEST_F(PartLoadTabTest, Texts)
{
    using namespace PartLoadText;
    // A throttle drop is a difference: psi, never psia; the fractions read the same in both systems.
    EXPECT_EQ(control(ControlStrategy::throttle, 1250000, UnitSystem::si), QStringLiteral("\u0394P 12.5 bar"));
    // 1250000 Pa is 12.5 bar or 181.3 psi. Three significant digits are shown, so the 1e5 Pa
    // further down reads 1.00 bar and 14.5 psi.
    EXPECT_EQ(control(ControlStrategy::throttle, 1250000, UnitSystem::us), QStringLiteral("\u0394P 181 psi"));
    for (UnitSystem units : allUnitSystems) {
        EXPECT_EQ(control(ControlStrategy::inventory, 0.72, units), QStringLiteral("low side 72 %"));
        EXPECT_EQ(control(ControlStrategy::bypass, 0.3, units), QStringLiteral("bypass 30 %"));
        EXPECT_EQ(control(ControlStrategy::speed, 0.8, units), QStringLiteral("speed 80 %"));
    }
    // In display units, 10 kg/s is 36000 kg/h or 79366 lb/h, and 2e7 and 8e6 Pa are 200 and 80
    // bar, or 2901 and 1160 psia.
    OffDesignPoint point;
    point.loadFraction = 0.5;
    point.W_net = 600000;
    point.efficiency = 0.21;
    point.m = 10;
    point.P_hi = 2e7;
    point.P_lo = 8e6;
    point.controlValue = 1e5;
    // A basis with default members is enough, because the cells checked below take their values
    // from the point.
    const OffDesignBasis simple{};
    const QStringList si = row(point, ControlStrategy::throttle, simple, UnitSystem::si);
    const QStringList us = row(point, ControlStrategy::throttle, simple, UnitSystem::us);
    ASSERT_EQ(si.size(), 9);
    ASSERT_EQ(us.size(), 9);
    // Cells 3 to 5 are the flow, the two pressures and the control value; the first three and the
    // last three are left out.
    EXPECT_EQ(si.mid(3, 3), (QStringList{"36000 kg/h", "200 / 80 bar", "\u0394P 1.00 bar"}));
    EXPECT_EQ(us.mid(3, 3), (QStringList{"79366 lb/h", "2901 / 1160 psia", "\u0394P 14.5 psi"}));

    struct Case {
        Plant plant;
        ShaftArrangement shafts;
        QString header;
        QString cell;
    };
    // One column serves both the split and the spool speed. With neither, its header is a single
    // blank and its cell is empty; with both, the two values share the cell.
    const Case cases[] = {
        {Plant::simple, ShaftArrangement::single, " ", ""},
        {Plant::recompression, ShaftArrangement::single, "RC split", "32.5 %"},
        {Plant::recuperated, ShaftArrangement::split, "Spool speed", "96 %"},
        {Plant::recompression, ShaftArrangement::split, "Split / spool", "32.5 % / 96 %"},
    };
    for (const Case& c : cases) {
        // Only the layout and the shafts are filled in, as they decide which header and cell are
        // chosen.
        OffDesignBasis basis{};
        basis.layout = OffDesignTest::cycle(c.plant).layout;
        basis.shafts = c.shafts;
        OffDesignPoint p;
        p.split = 0.325;
        p.compressorSpeed = 0.96;
        EXPECT_EQ(splitSpoolHeader(basis), c.header);
        EXPECT_EQ(splitSpoolCell(p, basis), c.cell);
    }

    // The pairs hold a load and the mass in the loop at that load. What goes to the tank is the
    // mass at 100 % load less the mass at the row's load: 1000 - 900 = 100 kg at 90 %. At 80 % the
    // loop holds more than at full load, 1000 - 1050 = -50, and the row shows 0 kg instead of a
    // negative mass.
    OffDesignSolver::InventoryDuty duty;
    duty.mass = 100;
    duty.load = 0.9;
    duty.masses = {{1.0, 1000}, {0.9, 900}, {0.8, 1050}};
    const auto rows = tankRows(duty, UnitSystem::si);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{"100 %", "1000 kg", "0 kg"}));
    EXPECT_EQ(rows[1], (QStringList{"90 %", "900.0 kg", "100.0 kg"}));
    EXPECT_EQ(rows[2], (QStringList{"80 %", "1050 kg", "0 kg"}));
    // 900 kg is 1984 lb and 100 kg is 220.5 lb. The table shows four significant digits, while the
    // sentence below rounds the same mass to three and says 220 lb.
    EXPECT_EQ(tankRows(duty, UnitSystem::us)[1], (QStringList{"90 %", "1984 lb", "220.5 lb"}));

    Inventory inventory{};
    // The volume for control is left unset on purpose, and the sentence then gives it as 0.
    inventory.tankVolumeLetDown = 1.234;
    inventory.tankVolume = 1.5;
    EXPECT_EQ(tankSentence(duty, inventory, UnitSystem::si),
              QStringLiteral("Inventory control moves 100 kg of CO\u2082 to the tank to reach 90 % load. Tank TK-101: "
                             "0 m\u00b3 for control, 1.23 m\u00b3 to let the whole charge down; sized at 1.50 m\u00b3 "
                             "(see P&ID and Run Parameters \u2192 Inventory)."));
    // 100 kg = 220.5 lb, 1.234 m³ = 43.58 ft³, 1.5 m³ = 52.97 ft³.
    EXPECT_EQ(tankSentence(duty, inventory, UnitSystem::us),
              QStringLiteral("Inventory control moves 220 lb of CO\u2082 to the tank to reach 90 % load. Tank TK-101: "
                             "0 ft\u00b3 for control, 43.6 ft\u00b3 to let the whole charge down; sized at 53.0 ft\u00b3 "
                             "(see P&ID and Run Parameters \u2192 Inventory)."));
    EXPECT_EQ(volumeSource(inventory),
              QStringLiteral("Loop volumes are estimated; design the exchangers to use their actual volumes."));
    // Until a share is set, the text calls all the volumes estimated; 0.6 makes it name the
    // designed part, 60 %.
    inventory.designedVolumeShare = 0.6;
    EXPECT_EQ(volumeSource(inventory), QStringLiteral("Loop volumes: 60 % from the Heat Exchangers designs, the rest estimated."));
}

// Builds a new tab for each state, as the tab takes its state from the model when it is
// constructed. Whatever has to last from one tab to the next, such as the chosen strategies, is
// therefore kept in the model.
TEST_F(PartLoadTabTest, StatesOfTheTab)
{
    OffDesignModel model;
    fakeBuild(model, Plant::recuperated, instantPartLoad());
    model.rebuild(OffDesignTest::cycle(Plant::recuperated), std::nullopt);
    // The basis may be dereferenced only once the build has ended, so a timeout has to stop the
    // test here.
    ASSERT_TRUE(waitFor([&] { return !model.building(); }));
    const OffDesignBasis& basis = *model.basis();

    {
        PartLoadTab tab(model, basis, std::nullopt);
        EXPECT_TRUE(tab.runButton()->isEnabled());
        EXPECT_EQ(tab.runButton()->text(), QStringLiteral("Run comparison"));
        EXPECT_EQ(tab.findChildren<QLabel*>(QStringLiteral("intro")).size(), 1);
        EXPECT_FALSE(tab.chart());
        // Clearing a box writes through to the model at once; the next tab finds the empty
        // selection there.
        for (ControlStrategy s : allControlStrategies) tab.strategyBox(s)->setChecked(false);
        EXPECT_TRUE(model.strategies().empty());
    }
    {
        PartLoadTab tab(model, basis, std::nullopt);
        EXPECT_FALSE(tab.runButton()->isEnabled()); // nothing selected
        // This choice outlives the tab, and the run below uses it.
        tab.strategyBox(ControlStrategy::bypass)->setChecked(true);
    }
    // No event loop runs between the start and the checks on the next tab, so even the instant
    // solver must still be seen as running.
    model.runPartLoad();
    {
        // Running, nothing finished yet: button and progress only.
        PartLoadTab tab(model, basis, std::nullopt);
        EXPECT_EQ(tab.runButton()->text(), QStringLiteral("Running…"));
        EXPECT_FALSE(tab.runButton()->isEnabled());
        EXPECT_TRUE(tab.findChildren<QLabel*>(QStringLiteral("intro")).isEmpty());
    }
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning(); }));
    PartLoadTab tab(model, basis, std::nullopt);
    ASSERT_TRUE(tab.chart());
    // Line series are counted by type, so that other kinds of series in the chart do not matter.
    // One strategy was selected, which gives one line and one group box.
    int lines = 0;
    for (QAbstractSeries* series : tab.chart()->series()) {
        if (series->type() == QAbstractSeries::SeriesTypeLine) ++lines;
    }
    EXPECT_EQ(lines, 1);
    const auto boxes = tab.findChildren<QGroupBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front()->title(), QStringLiteral("Turbine bypass"));
}

// At the results' width in the smallest window, and wider, the Run button
// and every strategy box show their whole text (the button once read "Ru").
TEST_F(PartLoadTabTest, TheButtonAndTheBoxesKeepTheirWholeTextAtEveryWidth)
{
    // The instant solver is enough here: the test is about the layout and never starts a
    // comparison.
    OffDesignModel model;
    fakeBuild(model, Plant::recuperated, instantPartLoad());
    model.rebuild(OffDesignTest::cycle(Plant::recuperated), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !model.building(); }));
    PartLoadTab tab(model, *model.basis(), std::nullopt);
    // Qt holds back resize events for hidden widgets, so the widths measured below mean something
    // only once the tab is shown.
    tab.show();
    // The results column of the smallest window is about 480 px wide; the
    // tab must fit in it, or its right edge (the button) is cut off.
    EXPECT_LE(tab.minimumSizeHint().width(), 420);
    // The narrowest width equals the limit checked above for the minimum size, which makes it the
    // tightest case.
    for (int width : {420, 480, 560, 900}) {
        SCOPED_TRACE(width);
        tab.resize(width, 600);
        // Lets the layout follow the new size; without it the loop could measure the positions of
        // the previous width.
        QCoreApplication::processEvents();
        QPushButton* run = tab.runButton();
        // The size hint is the width that the button needs for its whole text, so anything
        // narrower would cut the text off.
        EXPECT_GE(run->width(), run->sizeHint().width());
        EXPECT_LE(run->geometry().right(), tab.width());
        for (ControlStrategy s : allControlStrategies) {
            QCheckBox* box = tab.strategyBox(s);
            EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
            // Clear of the button.
            const QRect boxArea(box->mapTo(&tab, QPoint(0, 0)), box->size());
            // The box is mapped to the tab first, since its own geometry is relative to its direct
            // parent. The button's geometry is used as it is, which counts on the button being a
            // direct child of the tab.
            EXPECT_FALSE(boxArea.intersects(run->geometry())) << box->text().toStdString();
        }
    }
}

// Follows the duty from the part-load results through the view into the plant options and on to
// the tank volume. Only the build is faked; the part-load solver is the real one, which is why the
// wait allows two minutes.
TEST_F(PartLoadTabTest, TankDutyReachesThePlantAndComesToRest)
{
    CycleModel cycle;
    CompressorModel compressor;
    OffDesignModel model;
    fakeBuild(model, Plant::recuperated);
    cycle.setResults(OffDesignTest::cycle(Plant::recuperated));
    ASSERT_TRUE(cycle.plant());
    model.rebuild(cycle.results(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !model.building(); }));
    OffDesignView view(model, cycle, compressor);
    // Created after the view, so a signal sent while the view is being set up is not counted.
    QSignalSpy options(&cycle, &CycleModel::plantOptionsChanged);

    // No inventory-control results: nothing happens.
    view.updateInventoryAndTank();
    EXPECT_EQ(options.count(), 0);
    // Finished results alone are not enough: without inventory control among them there is no
    // duty, so the options must stay untouched.
    model.setStrategies({ControlStrategy::bypass});
    model.runPartLoad();
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning(); }));
    EXPECT_EQ(options.count(), 0);
    EXPECT_FALSE(cycle.plantOptions().inventoryControlMass);

    // A real inventory-control comparison: the duty reaches the tank.
    model.setStrategies({ControlStrategy::inventory});
    model.runPartLoad();
    ASSERT_TRUE(waitFor([&] { return !model.partLoadRunning(); }));
    // The test does not call the update itself here. The view has to react to the finished run,
    // and this short wait lets queued calls get through.
    QTest::qWait(20);
    ASSERT_TRUE(model.inventoryDuty());
    ASSERT_TRUE(cycle.plantOptions().inventoryControlMass);
    // Compared exactly, because the value is handed on and not computed again.
    EXPECT_EQ(*cycle.plantOptions().inventoryControlMass, model.inventoryDuty()->mass);
    EXPECT_EQ(cycle.plantOptions().inventoryControlLoad, model.inventoryDuty()->load);
    EXPECT_GT(model.inventoryDuty()->mass, 0);
    // Shows that the plant was worked out anew with the duty, not just that the option was stored.
    ASSERT_TRUE(cycle.plant()->inventory.tankVolumeControl);
    EXPECT_GT(*cycle.plant()->inventory.tankVolumeControl, 0);

    // At rest: another update with unchanged data stores nothing.
    const int stores = options.count();
    EXPECT_GE(stores, 1);
    view.updateInventoryAndTank();
    EXPECT_EQ(options.count(), stores);

    // Without plant data nothing changes.
    cycle.setResults(std::nullopt);
    // Taken after the results are gone, to show that the update leaves the duty alone. The spy is
    // cleared because removing the results may itself have sent a signal.
    const auto duty = model.inventoryDuty();
    options.clear();
    view.updateInventoryAndTank();
    EXPECT_EQ(options.count(), 0);
    EXPECT_EQ(model.inventoryDuty(), duty);
}
