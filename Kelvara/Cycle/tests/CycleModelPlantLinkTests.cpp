// The plant link: every store of results or plant options rebuilds the run
// parameters and the P&ID; values pushed by other pages stay with the cycle
// they were made for and are cleared when the cycle link key changes.
#include "Kelvara/Cycle/tests/CycleModelTestSupport.hpp"

#include "Kelvara/Cycle/CycleLinkKey.hpp"
#include "PlantDesign/PIDLayout.hpp"

#include <QSignalSpy>

#include <limits>

namespace {

// Checks when a cycle model rebuilds its run parameters and drawing, and when it drops the values
// pushed into its plant options. Each test builds its own model, brings it to a starting state and
// then stores results or options again. Where signals are counted, the spies are attached after
// that set-up, so the counts cover only the step under test. otherCycle() supplies the change of
// cycle: its net power is scaled by 1.05, which is enough to give it another link key.
class PlantLinkTest : public AppTest {
protected:
    const CycleModel::ComponentVolumes volumes = {{"E-101", {0.012}}, {"E-102", {0.034, 0.051}},
                                                  {"E-104", {0.02}}};
};

// Each rebuild stores the run parameters once.
int rebuilds(const QSignalSpy& plantStores) { return static_cast<int>(plantStores.size()); }

} // namespace

TEST_F(PlantLinkTest, PlantAndPidFollowTheResultsAndThePushedValues)
{
    CycleModel model;
    model.setResults(solvedExample());
    // Asserted rather than expected, because the lines below dereference both and the test has to
    // stop here if either is absent.
    ASSERT_TRUE(model.plant());
    ASSERT_TRUE(model.pid());
    EXPECT_FALSE(model.plant()->lines.empty());
    EXPECT_FALSE(model.plant()->equipment.empty());
    EXPECT_FALSE(model.pid()->elements.empty());
    // The drawing is the layout of these results and these run parameters.
    EXPECT_EQ(model.pid()->svgText(), PIDLayout::build(*model.results(), *model.plant()).svgText());
    EXPECT_FALSE(model.plant()->inventory.tankVolumeControl);
    EXPECT_EQ(model.plant()->inventory.designedVolumeShare, 0);

    // These are two separate pushes, each with its own rebuild. The checks below read the plant
    // left by the last one, which has to take in the values of both.
    model.setInventoryControl(850.0, 0.6);
    model.setComponentVolumes(volumes);
    EXPECT_TRUE(model.plant()->inventory.tankVolumeControl);
    EXPECT_GT(model.plant()->inventory.designedVolumeShare, 0);
    EXPECT_EQ(model.pid()->svgText(), PIDLayout::build(*model.results(), *model.plant()).svgText());

    // A new cycle: the last rebuild sees the cleared options.
    model.setResults(otherCycle());
    ASSERT_TRUE(model.plant());
    // If the last rebuild had run before the pushed values were cleared, these two checks would
    // still show the inventory of the old cycle.
    EXPECT_FALSE(model.plant()->inventory.tankVolumeControl);
    EXPECT_EQ(model.plant()->inventory.designedVolumeShare, 0);
    EXPECT_EQ(model.pid()->svgText(), PIDLayout::build(*model.results(), *model.plant()).svgText());
}

TEST_F(PlantLinkTest, TheSameCycleKeepsThePushedValuesAndRebuildsOnce)
{
    CycleModel model;
    model.setResults(solvedExample());
    model.setComponentVolumes(volumes);
    model.setInventoryControl(850.0, 0.6);

    QSignalSpy plant(&model, &CycleModel::plantChanged);
    QSignalSpy pid(&model, &CycleModel::pidChanged);
    QSignalSpy options(&model, &CycleModel::plantOptionsChanged);
    QSignalSpy key(&model, &CycleModel::plantLinkKeyChanged);
    // solvedExample() hands out a reference to one shared result, so the edit is made on a copy.
    // The solve time is not part of the link key, so the key stays equal and nothing is cleared.
    CycleResults again = solvedExample();
    again.solveSeconds += 1;  // recalculated: the same cycle
    model.setResults(again);

    EXPECT_EQ(rebuilds(plant), 1);
    EXPECT_EQ(pid.size(), 1);
    EXPECT_EQ(options.size(), 0);
    EXPECT_EQ(key.size(), 0);
    EXPECT_EQ(model.plantOptions().componentVolumes, volumes);
    EXPECT_EQ(model.plantOptions().inventoryControlMass, 850.0);
    EXPECT_EQ(model.plantOptions().inventoryControlLoad, 0.6);
}

// Which pushed values make a new cycle clear them: volumes, a mass, and also a
// load left on its own.
TEST_F(PlantLinkTest, ANewCycleClearsThePushedValues)
{
    // An empty map or an absent optional means the row does not push that value: it equals what
    // the model already holds, so the setter stores nothing.
    struct Case {
        const char* name;
        CycleModel::ComponentVolumes volumes;
        std::optional<double> mass;
        std::optional<double> load;
    };
    const std::vector<Case> cases = {
        {"volumes", volumes, std::nullopt, std::nullopt},
        {"mass", {}, 850.0, std::nullopt},
        {"mass and load", {}, 850.0, 0.6},
        {"lone load", {}, std::nullopt, 0.6},
        {"everything", volumes, 850.0, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleModel model;
        model.setResults(solvedExample());
        model.setComponentVolumes(c.volumes);
        model.setInventoryControl(c.mass, c.load);

        QSignalSpy plant(&model, &CycleModel::plantChanged);
        QSignalSpy options(&model, &CycleModel::plantOptionsChanged);
        QSignalSpy key(&model, &CycleModel::plantLinkKeyChanged);
        // Starts at -1 so that a results signal that never arrives can be told from one that
        // arrives before any rebuild, which would give 0.
        int rebuildsBeforeResultsSignal = -1;
        // Connected without a context object, the lambda runs directly inside the emission, so it
        // reads the count as it stands at that moment within setResults.
        QObject::connect(&model, &CycleModel::resultsChanged,
                         [&] { rebuildsBeforeResultsSignal = rebuilds(plant); });
        model.setResults(otherCycle());

        EXPECT_TRUE(model.plantOptions().componentVolumes.empty());
        EXPECT_FALSE(model.plantOptions().inventoryControlMass);
        EXPECT_FALSE(model.plantOptions().inventoryControlLoad);
        EXPECT_EQ(model.plantLinkKey(), cycleLinkKey(otherCycle()));
        EXPECT_EQ(key.size(), 1);
        // One store per cleared field, each with its rebuild; the results
        // signal comes after the last.
        EXPECT_EQ(options.size(), 3);
        // Three in every row, however few values were pushed: with the lone load, the volumes and
        // the mass are already empty but are still stored and signalled. The results add no fourth
        // rebuild of their own.
        EXPECT_EQ(rebuilds(plant), 3);
        EXPECT_EQ(rebuildsBeforeResultsSignal, 3);
        EXPECT_EQ(model.plantOptions(), PlantOptions{});
    }
}

// With nothing to clear, the results store does the single rebuild itself. The key must still be
// replaced, or the next results would be compared with the wrong cycle.
TEST_F(PlantLinkTest, ANewCycleWithNothingPushedStoresTheKeyAndRebuildsOnce)
{
    CycleModel model;
    model.setResults(solvedExample());
    QSignalSpy plant(&model, &CycleModel::plantChanged);
    QSignalSpy options(&model, &CycleModel::plantOptionsChanged);
    model.setResults(otherCycle());
    EXPECT_EQ(model.plantLinkKey(), cycleLinkKey(otherCycle()));
    EXPECT_EQ(rebuilds(plant), 1);
    EXPECT_EQ(options.size(), 0);
}

// A model without results has an empty link key, so the first results already count as a change of
// cycle.
TEST_F(PlantLinkTest, ValuesPushedBeforeTheFirstCycleAreCleared)
{
    CycleModel model;
    model.setComponentVolumes(volumes);
    model.setInventoryControl(850.0, 0.6);
    model.setResults(solvedExample());
    EXPECT_EQ(model.plantOptions(), PlantOptions{});
    EXPECT_EQ(model.plantLinkKey(), cycleLinkKey(solvedExample()));
}

// Storing no results empties the link key. That is a change of key too, so the volumes are cleared
// along with the plant.
TEST_F(PlantLinkTest, RemovingTheResultsRemovesThePlant)
{
    CycleModel model;
    model.setResults(solvedExample());
    model.setComponentVolumes(volumes);
    model.setResults(std::nullopt);
    EXPECT_FALSE(model.plant());
    EXPECT_FALSE(model.pid());
    EXPECT_TRUE(model.plantLinkKey().empty());
    EXPECT_TRUE(model.plantOptions().componentVolumes.empty());
}

TEST_F(PlantLinkTest, PushingTheStoredValuesAgainDoesNothing)
{
    CycleModel model;
    model.setResults(solvedExample());
    model.setComponentVolumes(volumes);
    model.setInventoryControl(850.0, std::nullopt);

    QSignalSpy plant(&model, &CycleModel::plantChanged);
    QSignalSpy options(&model, &CycleModel::plantOptionsChanged);
    model.setComponentVolumes(volumes);
    model.setInventoryControl(850.0, std::nullopt);
    EXPECT_EQ(rebuilds(plant), 0);
    EXPECT_EQ(options.size(), 0);

    // Absent and present differ; so does a NaN from itself.
    model.setInventoryControl(850.0, 0.0);
    // Only the load changed, from absent to zero, but a push that differs in either value stores
    // both, and each store rebuilds: 2.
    EXPECT_EQ(rebuilds(plant), 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    model.setInventoryControl(nan, 0.0);
    model.setInventoryControl(nan, 0.0);
    // The count runs on from 2. The first NaN push adds 2 for the changed mass, and the second
    // adds 2 more because the stored NaN does not equal the new one: 6.
    EXPECT_EQ(rebuilds(plant), 6);
}

TEST_F(PlantLinkTest, ANewMassWithTheSameLoadStoresBothWithARebuildEach)
{
    CycleModel model;
    model.setResults(solvedExample());
    model.setInventoryControl(850.0, 0.6);
    QSignalSpy plant(&model, &CycleModel::plantChanged);
    QSignalSpy options(&model, &CycleModel::plantOptionsChanged);
    model.setInventoryControl(900.0, 0.6);
    EXPECT_EQ(rebuilds(plant), 2);
    EXPECT_EQ(options.size(), 2);
    EXPECT_EQ(model.plantOptions().inventoryControlMass, 900.0);
    EXPECT_EQ(model.plantOptions().inventoryControlLoad, 0.6);
}

// Rebuilding and signalling follow separate rules. setPlantOptions rebuilds on every store but
// signals only when the record differs, while updatePlantOptions does both even if the edit leaves
// the value as it was.
TEST_F(PlantLinkTest, StoringOptionsRebuildsEvenWhenNothingChanged)
{
    CycleModel model;
    model.setResults(solvedExample());
    QSignalSpy plant(&model, &CycleModel::plantChanged);
    QSignalSpy options(&model, &CycleModel::plantOptionsChanged);

    model.setPlantOptions(model.plantOptions());
    EXPECT_EQ(options.size(), 0);
    EXPECT_EQ(rebuilds(plant), 1);

    PlantOptions longer = model.plantOptions();
    longer.pipeLengthPerLine = 12;
    model.setPlantOptions(longer);
    EXPECT_EQ(options.size(), 1);
    EXPECT_EQ(rebuilds(plant), 2);

    // A field edit always tells its observers.
    model.updatePlantOptions([](PlantOptions& o) { o.pipeLengthPerLine = 12; });
    EXPECT_EQ(options.size(), 2);
    EXPECT_EQ(rebuilds(plant), 3);
}
